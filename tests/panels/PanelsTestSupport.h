/*
 * Panel host for tests that keeps user settings in a fresh temporary folder and registers itself
 * as the SxPanelHost instance for its lifetime. Saves are only counted and opened URLs only
 * recorded.
 */
#pragma once

#include "panels/SxPanelHost.h"
#include "toolkit/ToolkitTestSupport.h"

/** User settings in a temporary file, registered while it exists. */
struct FakePanelHost  : SxPanelHost
{
    FakePanelHost()
        : folder (juce::File::createTempFile ("panels-settings")),
          settings (folder.getChildFile ("settings.xml"), juce::PropertiesFile::Options())
    {
        folder.createDirectory();
        SxPanelHost::setInstance (this);
    }

    ~FakePanelHost() override
    {
        /* Unregisters before deleting the folder, so the instance slot is cleared before the
           settings go. */
        SxPanelHost::setInstance (nullptr);
        folder.deleteRecursively();
    }

    juce::PropertiesFile* getUserSettings() override    { return &settings; }
    void saveUserSettings() override                    { ++saves; }
    void openURL (const juce::String& url) override     { openedUrls.add (url); }

    juce::File folder;
    juce::PropertiesFile settings;
    int saves = 0;
    juce::StringArray openedUrls;
};
