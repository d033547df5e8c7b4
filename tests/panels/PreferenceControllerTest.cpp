/*
 * Tests for the preference panel's image quality choice and its rebuild button. A
 * RecordingPanelHost logs each settings save, along with the quality stored at that moment, and
 * each preset rebuild, so the tests can check the order of storing, saving and rebuilding.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/SxPreferenceController.h"
#include "toolkit/OverlayTestSupport.h"
#include "toolkit/base/SegmentController.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxLabelSegmentController.h"

namespace
{
    /** Records the order of rebuilds and settings saves. */
    struct RecordingPanelHost  : FakePanelHost
    {
        void saveUserSettings() override
        {
            // Logs the quality stored at save time, or "none" if no value is stored.
            events.add ("save " + settings.getValue (SxPreferenceController::imageQualityKey, "none"));
        }

        void rebuildPresets() override    { events.add ("rebuild"); }

        juce::StringArray events;
    };
}

TEST (PreferenceController, StartsOnHighAndStoresAChoiceAtOnce)
{
    RecordingPanelHost host;
    SxPreferenceController panel;
    panel.setSize (280, 210);
    panel.buildUI();

    // With no stored value the quality starts at 2.
    EXPECT_EQ (panel.getImageQuality(), 2);
    EXPECT_EQ (panel.getQualityControl()->getCurrentIndex(), 2);
    EXPECT_EQ (panel.getQualityControl()->getBounds(), juce::Rectangle<int> (10, 35, 260, 50));
    EXPECT_EQ (panel.getRebuildButton()->getBounds(), juce::Rectangle<int> (10, 95, 260, 31));
    // The Done button is centred: (280 - 97) / 2 = 91.5, truncated to 91, and it sits 20 px above
    // the bottom.
    EXPECT_EQ (panel.getDoneButton()->getBounds(), juce::Rectangle<int> (91, 210 - 31 - 20, 97, 31));
    EXPECT_EQ (panel.findChildWithID ("preferenceControllerPanelComponent")->getBounds(), panel.getLocalBounds());

    panel.getQualityControl()->segmentChanged (0, nullptr);
    EXPECT_EQ (panel.getImageQuality(), 0);
    EXPECT_EQ (host.settings.getIntValue (SxPreferenceController::imageQualityKey, -1), 0);
    // The choice is stored and saved at once, with one save and no rebuild.
    EXPECT_EQ (host.events, juce::StringArray ("save 0"));
}

TEST (PreferenceController, EscapeStoresTheSettingAndRebuildComesFirst)
{
    RecordingPanelHost host;
    host.settings.setValue (SxPreferenceController::imageQualityKey, 1);
    DesktopWindow window (300, 240);
    SxPreferenceController panel;
    window.addAndMakeVisible (panel);
    panel.setSize (280, 210);
    panel.buildUI();
    EXPECT_EQ (panel.getImageQuality(), 1);

    ASSERT_TRUE (focusForTyping (panel));
    // Escape on the focused panel saves the current quality.
    pressKey (window, juce::KeyPress::escapeKey);
    EXPECT_EQ (host.events, juce::StringArray ("save 1"));

    panel.buttonClicked (panel.getRebuildButton());
    // The rebuild runs before its save, and the quality is saved again unchanged.
    EXPECT_EQ (host.events, juce::StringArray ({ "save 1", "rebuild", "save 1" }));
}
