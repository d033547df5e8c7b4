#pragma once

#include "PresetManager.h"
#include "toolkit/base/SxPanelComponent.h"

//==============================================================================
/**
    The thumbnails of one preset category: the presets of a sub-folder of the presets
    root, and in the "Projects" category (when the host has projects) the saved
    projects before the presets.

    folderName names the category's folder; presetsRoot is the folder the categories
    lie in (the browser sets it to its own root). Layer mode changes nothing here.
*/
class PresetImageListCategory  : public PresetImageList
{
public:
    PresetImageListCategory();

    /** presetsRoot + folderName + separator, and subFolder + separator when not empty. */
    juce::String getPresetFolder (const juce::String& subFolder) override;

    /** Every plain file matching "*.pre*" in the folder; in "Projects" (when the host
        has projects) the files matching "*.<project extension>*" first, then those. */
    juce::Array<juce::File> listPresetFiles (const juce::String& subFolder) override;

    /** Natural name order; in "Projects" the projects stay before the presets. */
    void sortPresetFiles (juce::Array<juce::File>& files) override;

    /** Whether this list shows the "Projects" category with projects on. */
    bool isProjectsCategory() const;

    /** <data>/<app>/EffectPresets/ as a path ending in a separator, unless the owner
        points it elsewhere. */
    juce::String presetsRoot;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageListCategory)
};

//==============================================================================
/**
    The style browser with one tab per preset category (each sub-folder of the presets
    root) instead of one per effect style. With the "Projects" category switched on it
    also lists saved projects, saves the current work as a project into that category
    and opens a project when its thumbnail is clicked; both run 100 ms later behind the
    host's activity overlay (PresetCategoryHost).

    Built and wired like PresetManager, then setProjectsCategoryEnabled with the host's
    projects answer. The tab row is fixed when the panel is built.

    Message thread only.
*/
class PresetManagerCategory  : public PresetManager,
                               public SxNamingDialogCallback
{
public:
    PresetManagerCategory();
    ~PresetManagerCategory() override;

    //==============================================================================
    virtual void selectTabByName (const juce::String& name);
    virtual void setProjectsCategoryEnabled (bool on);

    /** The sub-folders of the presets root in lower-case name order; with projects on,
        "Projects" first (made when missing). */
    juce::Array<juce::File> getCategoryFolders();

    bool isProjectsCategoryEnabled() const noexcept         { return projectsCategoryEnabled; }

    //==============================================================================
    /** The host's style changes leave the category tabs alone. */
    void selectEffectByName (const juce::String& name) override;

    /** The presets root, the current category and a separator. */
    juce::String getPresetFolder() override;

    /** Each category folder's full name; "User Presets" when there is none. */
    std::vector<juce::String> getTabNames() override;

    void buildUI() override;
    void selectEffectTab (int index) override;

    void presetImageClicked (const juce::File& file) override;
    void segmentSelected (int index, PresetSegmentController* strip, juce::Button* tile) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerID) override;

    /** The naming dialog's answer: saveProject with the name. */
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override;

    /** Saves the current work as a project of that name into the current category
        (after the "Replace Project?" question when one exists). A name that could leave
        the folder or hide the file is refused with an alert. */
    void saveProject (const juce::String& name);

    /** The project waiting for timer 1000 (save) or 1001 (open), shared by every
        category browser. */
    static juce::File getPendingProjectFile();

    /** Timers: 1000 saves the pending project, 1001 opens it. */
    enum { saveProjectTimerId = 1000, openProjectTimerId = 1001, projectDelayMs = 100 };

    static constexpr const char* lastCategoryKey = "LastPresetCategory";
    static constexpr const char* projectsFolderName = "Projects";
    static constexpr const char* fallbackTabName = "User Presets";

    juce::Button* getChangeAppButton() const noexcept       { return changeAppButton; }

protected:
    PresetImageList* createPresetList() override;
    PanelVariant getPanelVariant() const override;
    void panelBuilt (bool effectGroupStrip) override;

private:
    PresetImageListCategory* categoryList() const;
    void reportProjectNotSaved (const juce::String& name, const juce::String& reason);

    bool projectsCategoryEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerCategory)
};
