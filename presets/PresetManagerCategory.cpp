/*
 * Lists, sorts and opens the contents of one preset category, where each category is a sub-folder
 * of the presets root and has its own tab in the browser. When the "Projects" category is switched
 * on, saved projects are shown first in it, and clicking one or adding one is handled here rather
 * than in PresetManager. A project save or open only records the file in pendingProjectFile, shows
 * the host's overlay and starts a 100 ms timer. timerCallback then does the work, so the overlay
 * can paint first. pendingProjectFile lives at namespace scope, so every category browser reads
 * and writes the same value.
 */
#include "PresetManagerCategory.h"

#include "core/storage/SxFileRead.h"
#include "PresetBrowserHost.h"
#include "PresetCategoryHost.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"
#include "layers/LayerHost.h"
#include "layers/PresetFileWriter.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxRoundRectangleButton.h"
#include "core/util/SxPresetFolders.h"

namespace
{
    /** Shared by every category browser: the project a pending save or open handles. */
    juce::File pendingProjectFile;

    // Appends the platform separator, so callers can add a file name straight onto the result.
    juce::String withSeparator (const juce::File& folder)
    {
        return folder.getFullPathName() + juce::File::getSeparatorString();
    }

    juce::String projectPattern()
    {
        auto* host = PresetCategoryHost::getInstance();
        // With extension "abc" this gives "*.abc*", which also matches names like "x.abc.bak".
        // With no host it is "*.*", which matches any name containing a dot.
        return "*." + (host != nullptr ? host->getProjectExtension() : juce::String()) + "*";
    }

    juce::Array<juce::File> plainFiles (const juce::File& folder, const juce::String& pattern)
    {
        // A FIFO or device named like a preset would block the reading of its preview.
        return SxFileRead::listRegularFiles (folder, pattern);
    }

    /** Scrolls the tab row so that the tile sits in its middle, as a tab click does. */
    void centreTile (SxScroller* scroller, juce::Component* tile)
    {
        // A tile or scroller that is not there leaves the scroll position as it is.
        if (scroller == nullptr || tile == nullptr)
            return;

        // Example: a tile at x 400 that is 100 wide, in a view 300 wide, gives 400 + 50 - 150 =
        // 300, which puts the tile's centre at the view's centre.
        const int x = (int) ((float) tile->getX() + (float) tile->getWidth() * 0.5f
                             - (float) scroller->getViewWidth() * 0.5f);
        scroller->scrollToAnimated ({ x, 0 }, false, true);
    }
}

//==============================================================================
PresetImageListCategory::PresetImageListCategory()
    : PresetImageList ("presetImageList", false),
      presetsRoot (withSeparator (SxPresetFolders::folder (SxPresetFolders::Kind::effect)))
{
}

juce::String PresetImageListCategory::getPresetFolder (const juce::String& subFolder)
{
    // folderName is taken relative to presetsRoot. For example, root "/p/", folderName "Bass" and
    // subFolder "x" give "/p/Bass/x/".
    auto folder = juce::File (presetsRoot).getChildFile (folderName);

    if (subFolder.isNotEmpty())
        folder = folder.getChildFile (subFolder);

    return withSeparator (folder);
}

bool PresetImageListCategory::isProjectsCategory() const
{
    // Both conditions must hold: the host has projects, and the folder's last component is exactly
    // "Projects" (a case-sensitive compare). The const_cast is there only because getPresetFolder
    // is not const.
    return PresetCategoryHost::projects()
        && juce::File (const_cast<PresetImageListCategory*> (this)->getPresetFolder ({})).getFileName()
             == PresetManagerCategory::projectsFolderName;
}

juce::Array<juce::File> PresetImageListCategory::listPresetFiles (const juce::String& subFolder)
{
    const juce::File folder (getPresetFolder (subFolder));
    auto files = plainFiles (folder, "*.pre*");

    // In the projects category the presets-only listing above is replaced: projects come first,
    // then the presets are appended.
    if (isProjectsCategory())
    {
        files = plainFiles (folder, projectPattern());
        files.addArray (plainFiles (folder, "*.pre*"));
    }

    return files;
}

void PresetImageListCategory::sortPresetFiles (juce::Array<juce::File>& files)
{
    if (! isProjectsCategory())
    {
        sortNatural (files);
        return;
    }

    // Projects first, then presets, each group in natural name order.
    const auto pattern = projectPattern();
    juce::Array<juce::File> projects, presets;

    for (auto& f : files)
        (f.getFileName().matchesWildcard (pattern, ! juce::File::areFileNamesCaseSensitive()) ? projects : presets).add (f);

    sortNatural (projects);
    sortNatural (presets);
    projects.addArray (presets);
    files = projects;
}

//==============================================================================
PresetManagerCategory::PresetManagerCategory() = default;

PresetManagerCategory::~PresetManagerCategory()
{
    // Stops both pending project timers, so neither callback fires while the browser is being
    // destroyed.
    stopTimer (saveProjectTimerId);
    stopTimer (openProjectTimerId);
}

juce::File PresetManagerCategory::getPendingProjectFile()
{
    return pendingProjectFile;
}

PresetImageListCategory* PresetManagerCategory::categoryList() const
{
    return dynamic_cast<PresetImageListCategory*> (getPresetList());
}

void PresetManagerCategory::setProjectsCategoryEnabled (bool on)
{
    projectsCategoryEnabled = on;
}

juce::Array<juce::File> PresetManagerCategory::getCategoryFolders()
{
    const juce::File root (getPresetsRoot());
    juce::Array<juce::File> folders;

    // Lists only the root's direct sub-folders. A missing root gives no folders, though "Projects"
    // can still be added below.
    if (root.isDirectory())
        folders = root.findChildFiles (juce::File::findDirectories, false, "*");

    // The sort is stable, so two folders whose names differ only in case keep the order
    // findChildFiles gave them.
    std::stable_sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().toLowerCase() < b.getFileName().toLowerCase();
    });

    if (projectsCategoryEnabled)
    {
        const auto projects = root.getChildFile (projectsFolderName);
        // Removed first and then inserted at the front, so an existing "Projects" folder is not
        // listed twice.
        folders.removeAllInstancesOf (projects);

        if (! projects.isDirectory())
            SxSafeFile::makePrivateFolder (projects);

        folders.insert (0, projects);
    }

    return folders;
}

std::vector<juce::String> PresetManagerCategory::getTabNames()
{
    std::vector<juce::String> names;

    // The full folder name: a name cut at its last dot would name a folder that does
    // not exist, and the category would show nothing.
    for (auto& folder : getCategoryFolders())
        names.push_back (folder.getFileName());

    // The fallback keeps the list non-empty, which createPresetList relies on when it calls
    // front().
    if (names.empty())
        names.push_back (fallbackTabName);

    return names;
}

juce::String PresetManagerCategory::getPresetFolder()
{
    auto* list = getPresetList();
    // With no list yet, folderName is empty and the result is the presets root itself.
    return withSeparator (juce::File (getPresetsRoot()).getChildFile (list != nullptr ? list->folderName : juce::String()));
}

void PresetManagerCategory::selectEffectByName (const juce::String&) {}

//==============================================================================
PresetImageList* PresetManagerCategory::createPresetList()
{
    auto* list = new PresetImageListCategory();
    list->presetsRoot = getPresetsRoot();
    // The list starts on the first tab's folder. buildUI may then move it to the last saved
    // category.
    list->folderName = getTabNames().front();
    return list;
}

PresetManager::PanelVariant PresetManagerCategory::getPanelVariant() const
{
    PanelVariant v;
    v.tabRowRightMargin = 150;
    v.arrowHoverImages = true;
    v.layerModeCaption = false;
    v.effectGroupStrip = false;
    return v;
}

void PresetManagerCategory::panelBuilt (bool effectGroupStrip)
{
    // The button is only added when the panel has an effect-group strip, and it starts disabled.
    if (! effectGroupStrip)
        return;

    auto* b = new SxRoundRectangleButton ("changeAppButton", "Change App", "Choose which application you would like to use.", 0,
                                          SxRoundRectangleButton::packColour (79, 195, 212),
                                          SxRoundRectangleButton::packColour (129, 129, 129),
                                          SxRoundRectangleButton::packColour (49, 49, 49),
                                          SxRoundRectangleButton::packColour (59, 59, 59));
    addAndMakeVisible (b);
    b->setBounds ("50, 3, left + 120, top + 22");
    b->addListener (this);
    b->setEnabled (false);
    changeAppButton = b;
}

void PresetManagerCategory::buildUI()
{
    // Once the panel exists, a rebuild only reloads the thumbnails, and the tab row is kept as it
    // was.
    if (getPresetList() != nullptr && getTabStrip() != nullptr)
    {
        getPresetList()->reload();
        return;
    }

    PresetManager::buildUI();

    // The last category is only restored in layer mode.
    if (! PresetBrowserHost::layerMode())
        return;

    auto* strip = getTabStrip();
    const int tiles = strip != nullptr ? strip->getNumTiles() : 0;
    int index = 0;

    if (auto* settings = PresetBrowserHost::settings())
        index = settings->getIntValue (lastCategoryKey, 0);

    // Tab 0 already sits at the left edge, so only a later tab is scrolled into the middle.
    if (strip != nullptr && index > 0 && index < tiles)
        centreTile (getTabScroller(), strip->getTile (index));

    // The categories may have changed since the index was stored.
    if (! juce::isPositiveAndBelow (index, tiles))
        index = 0;

    selectEffectTab (index);
}

void PresetManagerCategory::selectEffectTab (int index)
{
    // Builds the panel on demand, so a tab can be selected before anything has been shown.
    if (getPresetList() == nullptr || getTabStrip() == nullptr)
        buildUI();

    auto* list = getPresetList();
    auto* strip = getTabStrip();

    // An index outside the tab row is ignored, and the list keeps its folder.
    if (list == nullptr || strip == nullptr || ! juce::isPositiveAndBelow (index, strip->getNumTiles()))
        return;

    // The tab's own caption: folders made since the row was built do not shift it.
    strip->selectButton (index);
    list->folderName = strip->getCaption (index);
    list->reload();
}

void PresetManagerCategory::selectTabByName (const juce::String& name)
{
    auto* strip = getTabStrip();

    if (strip == nullptr)
        return;

    const auto& captions = strip->getCaptions();

    // The first caption that matches exactly (case-sensitive) is selected as if it were clicked,
    // so the choice is saved and the host is told. With no match, nothing happens.
    for (int i = 0; i < captions.size(); ++i)
    {
        if (captions[i] == name)
        {
            segmentSelected (i, strip, strip->getTile (i));
            return;
        }
    }
}

//==============================================================================
void PresetManagerCategory::segmentSelected (int index, PresetSegmentController* strip, juce::Button* tile)
{
    // A disabled browser ignores every tab click.
    if (! isBrowserEnabled() || strip == nullptr || tile == nullptr)
        return;

    if (strip == getTabStrip())
    {
        centreTile (getTabScroller(), tile);

        // The setting is written only when it is missing or differs, so clicking the same tab
        // again writes nothing.
        if (auto* settings = PresetBrowserHost::settings())
            if (! settings->containsKey (lastCategoryKey) || settings->getIntValue (lastCategoryKey) != index)
                PresetBrowserHost::writeSetting (lastCategoryKey, index);

        selectEffectTab (index);

        if (host != nullptr)
            host->presetFolderChanged (index, 0, true);
    }
    else if (strip == getGroupStrip())
    {
        if (host != nullptr)
            host->selectEffectGroup (index, 0, true);
    }
}

void PresetManagerCategory::presetImageClicked (const juce::File& file)
{
    // A project is recognised by its parent folder's name alone, whether or not projects are
    // enabled.
    if (file.getParentDirectory().getFileName() != projectsFolderName)
    {
        PresetManager::presetImageClicked (file);
        return;
    }

    pendingProjectFile = file;

    // A click during the delay replaces the file but keeps the running timer, so the last file
    // clicked within 100 ms is the one opened.
    if (isTimerRunning (openProjectTimerId))
        return;

    if (auto* h = PresetCategoryHost::getInstance())
        h->showActivityOverlay ("Laoding Project...");

    startTimer (openProjectTimerId, projectDelayMs);
}

void PresetManagerCategory::buttonClicked (juce::Button* b)
{
    if (b == nullptr || b->getName() != "addPresetButton")
    {
        PresetManager::buttonClicked (b);
        return;
    }

    // While a save is pending, or with projects off, the add button does nothing here, and it does
    // not fall back to the preset save dialog either.
    if (isTimerRunning (saveProjectTimerId) || ! projectsCategoryEnabled)
        return;

    auto* list = categoryList();

    if (list != nullptr && juce::File (list->getPresetFolder ({})).getFileName() == projectsFolderName)
    {
        // The dialog deletes itself and hands the name to namingDialogFinished.
        if (SxToolkitHost::mainComponent() != nullptr)
            new SxNamingDialog ("PresetSaveDialog", this, "Save Project");
    }
    else if (auto* h = PresetBrowserHost::getInstance())
    {
        h->showSavePresetDialog();
    }
}

void PresetManagerCategory::namingDialogFinished (juce::String name, SxNamingDialog*)
{
    saveProject (name);
}

void PresetManagerCategory::saveProject (const juce::String& name)
{
    auto* h = PresetCategoryHost::getInstance();
    auto* list = categoryList();

    if (h == nullptr || list == nullptr)
        return;

    // The typed name becomes a file name: it must stay a plain name inside the category.
    juce::File target;
    juce::String error;

    // fileForName fills target and error. A refused name never reaches the disk.
    if (! PresetFileWriter::fileForName (juce::File (list->getPresetFolder ({})), name, "." + h->getProjectExtension(),
                                         target, error))
    {
        reportProjectNotSaved (name, error);
        return;
    }

    if (target.exists())
    {
        // The normal cursor is shown during the replace question, and the current tool's cursor is
        // restored afterwards.
        if (auto* toolkit = SxToolkitHost::getInstance())
            if (auto* view = toolkit->getDocumentView())
                view->setMouseCursor (juce::MouseCursor::NormalCursor);

        const bool replace = h->confirmReplaceProject (name);

        if (auto* tool = LayerHost::currentTool())
            tool->updateCursor();

        if (! replace)
            return;
    }

    // The file is recorded before the timer starts, because timerCallback reads it from the shared
    // value.
    pendingProjectFile = target;
    h->showActivityOverlay ("Saving Project...");
    startTimer (saveProjectTimerId, projectDelayMs);
}

void PresetManagerCategory::reportProjectNotSaved (const juce::String& name, const juce::String& reason)
{
    juce::Logger::writeToLog ("Project not saved: " + reason);

    if (SxToolkitHost::mainComponent() != nullptr)
        new SxAlertComponent ("projectNotSavedAlert", "Project Not Saved",
                              "The project \"" + name + "\" could not be saved: " + reason + ".", nullptr);
}

void PresetManagerCategory::timerCallback (int timerID)
{
    if (timerID == saveProjectTimerId)
    {
        // Stopped first: a save that runs a modal loop must not see this timer again.
        stopTimer (saveProjectTimerId);
        auto* h = PresetCategoryHost::getInstance();

        if (h == nullptr)
            return;

        const auto target = pendingProjectFile;
        // An empty error string means the project was written. Either way the list is reloaded and
        // the overlay is hidden, and only a failure raises the alert.
        const auto error = h->writeProject (target);
        buildUI();
        h->hideActivityOverlay();

        if (error.isNotEmpty())
            reportProjectNotSaved (target.getFileNameWithoutExtension(), error);

        return;
    }

    if (timerID == openProjectTimerId)
    {
        // Stopped at once, so the open runs a single time for each click sequence.
        stopTimer (openProjectTimerId);

        if (auto* h = PresetCategoryHost::getInstance())
            h->openProject (pendingProjectFile);

        return;
    }

    // Any other timer ID belongs to PresetManager.
    PresetManager::timerCallback (timerID);
}
