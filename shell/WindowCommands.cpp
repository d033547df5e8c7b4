/*
 * Drives the application's commands and the main window's keyboard handling. A static table gives
 * each command a name, description, default key and an enablement rule. getCommandInfo turns an
 * entry into the framework's command info, checking its rule against a State snapshot of the host;
 * perform routes each ID to an Actions call or to the document view; getMenuForIndex builds the
 * menus from the same IDs. keyPressed and keyStateChanged pass keys to the active layer and then
 * to the selected tool, and treat a held space bar as a temporary switch to the pan tool.
 * selectTool and showOriginal keep the current tool and the shown image in step with the view.
 */
#include "WindowCommands.h"
#include "DocumentView.h"
#include "document/DocumentSession.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/SxUrlLauncher.h"
#include "presets/PresetManager.h"

namespace
{
    // Modifier masks for the table; keyText reads them back as Ctrl, Shift and Alt.
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int ctrlShift = ctrl | juce::ModifierKeys::shiftModifier;
    constexpr int ctrlShiftAlt = ctrlShift | juce::ModifierKeys::altModifier;
    using Rule = GenericAppCommands::Rule;
}

const std::vector<GenericAppCommands::Command>& GenericAppCommands::table()
{
    // Each entry holds the ID, menu name, description, key code (0 for none) with its modifiers,
    // and the rule for when it is active. The table is built on the first call and kept for the
    // rest of the program, so find can return pointers into it.
    static const std::vector<Command> commands {
        { getPhoto,             "Get Photo...",         "",                                         'o', ctrl,          Rule::openPhoto },
        { openProject,          "Open Project",         "Opens a Project File",                     0,   0,             Rule::alwaysOutsideHost },
        { savePreset,           "Save Preset",          "Saves your current effect into a preset",  's', ctrlShift,     Rule::controlsEnabled },
        { savePhoto,            "Save Photo...",        "Saves your current photo",                 's', ctrl,          Rule::controlsEnabled },
        { saveProject,          "Save Project",         "Saves your current effect into a project", 0,   0,             Rule::controlsEnabledOutsideHost },
        { newProject,           "New Project",          "Start a new workspace",                    'n', ctrl,          Rule::alwaysOutsideHost },
        { preferences,          "Preferences",          "Preferences",                              0,   0,             Rule::always },
        { undo,                 "Undo",                 "This will revert your last change",        'z', ctrl,          Rule::controlsEnabled },
        { redo,                 "Redo",                 "This will Apply your last change back",    'z', ctrlShift,     Rule::controlsEnabled },
        { cut,                  "Cut",                  "",                                         'x', ctrl,          Rule::controlsEnabled },
        { copy,                 "Copy",                 "",                                         'c', ctrl,          Rule::controlsEnabled },
        { paste,                "Paste",                "",                                         'v', ctrl,          Rule::controlsEnabled },
        { pasteAndMatchStyle,   "Paste and Match Style", "",                                        'v', ctrlShiftAlt,  Rule::controlsEnabled },
        { deleteItem,           "Delete",               "",                                         0,   0,             Rule::controlsEnabled },
        { selectAll,            "Select All",           "Selects All",                              'a', ctrl,          Rule::controlsEnabled },
        { zoomIn,               "Zoom In",              "",                                         '=', ctrl,          Rule::controlsOrExclusivePanel },
        { zoomOut,              "Zoom Out",             "",                                         '-', ctrl,          Rule::controlsOrExclusivePanel },
        { fitInWindow,          "Fit In Window",        "",                                         '0', ctrl,          Rule::controlsOrExclusivePanel },
        { actualSize,           "Actual Size",          "",                                         '1', ctrl,          Rule::controlsOrExclusivePanel },
        { hidePanels,           "Hide Panels",          "",                                         juce::KeyPress::tabKey, 0, Rule::controlsOrExclusivePanel },
        { about,                "About ",               "",                                         0,   0,             Rule::always },
        { info,                 "Quorvant Info",        "",                                         0,   0,             Rule::always },
        { productTips,          "Product Tips",         "",                                         0,   0,             Rule::controlsEnabled },
        { productTipsAlternate, "Product Tips",         "",                                         0,   0,             Rule::controlsEnabled },
        { products,             "Quorvant Products",    "",                                         0,   0,             Rule::always },
        { checkForUpdates,      "Check for Updates",    "",                                         0,   0,             Rule::always },
        { revealPresetFolder,   "Reveal Preset Folder", "",                                         0,   0,             Rule::always },
        { defineDefaults,       "Define Current Settings as Defaults", "",                          0,   0,             Rule::controlsEnabled },
        { resetDefaults,        "Reset Default Settings", "",                                       0,   0,             Rule::controlsEnabled },
        { penGesture,           "Pen Gesture",          "",                                         0,   0,             Rule::notWhileBusyWithPhotograph },
    };

    return commands;
}

// Linear search of the table; any ID not in it gives nullptr, and getCommandInfo then leaves the
// result untouched.
const GenericAppCommands::Command* GenericAppCommands::find (int commandID)
{
    for (auto& c : table())
        if (c.id == commandID)
            return &c;

    return nullptr;
}

// Example for openPhoto: a photograph shown while controls are disabled blocks it, and so does
// running inside a host; with no photograph and outside a host it is active whatever the controls
// are.
bool GenericAppCommands::isActive (Rule rule, const State& s)
{
    switch (rule)
    {
        case Rule::always:                      return true;
        case Rule::controlsEnabled:             return s.controlsEnabled;
        case Rule::controlsOrExclusivePanel:    return s.controlsEnabled || s.exclusivePanel;
        case Rule::notWhileBusyWithPhotograph:  return ! (s.photographShown && ! s.controlsEnabled);
        case Rule::openPhoto:                   return ! (s.photographShown && ! s.controlsEnabled) && ! s.insideHost;
        case Rule::alwaysOutsideHost:           return ! s.insideHost;
        case Rule::controlsEnabledOutsideHost:  return s.controlsEnabled && ! s.insideHost;
    }

    // Reached only for a value outside the enumeration, which counts as inactive.
    return false;
}

juce::String GenericAppCommands::nameOf (const Command& command, const juce::String& applicationName)
{
    // Only the about entry gets the application name, appended after the trailing space in its
    // name.
    return command.id == about ? juce::String (command.name) + applicationName : juce::String (command.name);
}

// Example: 'v' with ctrl, shift and alt gives "Ctrl+Shift+Alt+V"; the tab key gives "Tab"; a
// command with key code 0 gives an empty string.
juce::String GenericAppCommands::keyText (const Command& command)
{
    if (command.keyCode == 0)
        return {};

    juce::StringArray parts;

    if ((command.modifiers & juce::ModifierKeys::ctrlModifier) != 0)   parts.add ("Ctrl");
    if ((command.modifiers & juce::ModifierKeys::shiftModifier) != 0)  parts.add ("Shift");
    if ((command.modifiers & juce::ModifierKeys::altModifier) != 0)    parts.add ("Alt");

    parts.add (command.keyCode == juce::KeyPress::tabKey ? juce::String ("Tab")
                                                         : juce::String::charToString ((juce::juce_wchar) command.keyCode).toUpperCase());
    return parts.joinIntoString ("+");
}

// Names a command's menu by its ID; any ID not listed gives an empty string.
juce::String GenericAppCommands::menuOf (int id)
{
    switch (id)
    {
        case getPhoto: case savePhoto: case savePreset: case preferences:        return "File";
        case undo: case redo:                                                   return "Edit";
        case zoomIn: case zoomOut: case fitInWindow: case actualSize: case hidePanels:   return "Window";
        case about: case info: case products:                                   return "Help";
        default:                                                                return {};
    }
}

//==============================================================================
GenericAppCommands::GenericAppCommands (DocumentSession& s, Host& o, Actions& a)  : session (s), owner (o), actions (a) {}

GenericAppCommands::~GenericAppCommands() = default;

void GenericAppCommands::registerWith (juce::ApplicationCommandTarget& target)
{
    manager.registerAllCommandsForTarget (&target);

    if (auto* app = juce::JUCEApplication::getInstance())
        manager.registerAllCommandsForTarget (app);

    // Keys reach the component's commands even when no window is active (tests, a
    // window behind a dialog); the application's own commands follow the chain.
    manager.setFirstCommandTarget (&target);
}

// A fresh snapshot on each call, so enablement reflects the host at the moment the framework asks.
GenericAppCommands::State GenericAppCommands::getState() const
{
    State s;
    s.controlsEnabled = owner.areControlsEnabled();
    s.exclusivePanel = owner.isExclusivePanelOpen();
    // A photograph counts as shown only when there is a view and it holds a document image.
    s.photographShown = owner.getDocument() != nullptr && owner.getDocument()->getDocumentImage() != nullptr;
    s.insideHost = owner.isHost (1);
    return s;
}

void GenericAppCommands::getCommandInfo (int commandID, juce::ApplicationCommandInfo& result) const
{
    const auto* command = find (commandID);

    if (command == nullptr)
        return;

    juce::String description (command->description);
    juce::String name = nameOf (*command, owner.getApplicationName());

    // Inside a host the command is renamed, and its description is picked by further host checks,
    // falling back to a generic text when none matches.
    if (commandID == savePhoto && owner.isHost (1))
    {
        name = "Apply to Photo...";
        description = owner.isHost (4) ? "Save your changes and go back to Lightroom."
                    : owner.isHost (3) ? "Save your changes and go back to Aperture."
                    : owner.isHost (8) ? "Save your changes and go back to Photos."
                                       : "Save your changes and go back to Host.";
    }

    result.setInfo (name, description, "General", 0);
    // The rule is checked against the state at the time the info is requested.
    result.setActive (isActive (command->rule, getState()));

    if (command->keyCode != 0)
        result.addDefaultKeypress (command->keyCode, juce::ModifierKeys (command->modifiers));
}

// Returns true for every listed ID, including those that do nothing, so the framework treats them
// as handled; an unlisted ID returns false and is left to the rest of the command chain.
bool GenericAppCommands::perform (int commandID)
{
    auto* view = owner.getDocument();

    switch (commandID)
    {
        case savePreset:        actions.showSavePresetDialog(); break;
        case savePhoto:         actions.saveImage(); break;
        case undo:              actions.undo(); break;
        case redo:              actions.redo(); break;
        case selectAll:         actions.selectAllInTool(); break;
        case preferences:       actions.showPreferences(); break;
        case getPhoto:          actions.openImageWithChooser(); break;
        // The four view commands do nothing without a view but still report themselves handled.
        case zoomIn:            if (view != nullptr) view->zoomIn(); break;
        case zoomOut:           if (view != nullptr) view->zoomOut(); break;
        case fitInWindow:       if (view != nullptr) view->zoomToFit (false); break;
        case actualSize:        if (view != nullptr) view->zoomToActualSize(); break;
        case hidePanels:        toggleSidePanels(); break;
        case info:              actions.openInfoPage(); break;
        case products:          actions.openProductsPage(); break;
        case productTips:       actions.showProductTips(); break;
        case productTipsAlternate:  actions.showProductTipsAlternate(); break;
        case about:             actions.showAboutBox(); break;
        case defineDefaults:    actions.saveStartupLayerSettings(); break;
        case openProject:       actions.openProjectWithChooser(); break;
        case saveProject:       actions.saveProjectWithChooser(); break;
        case newProject:        actions.createNewProject(); break;

        case revealPresetFolder:
            // Opens the preset manager's root folder; without a preset manager nothing opens.
            if (auto* browser = owner.getPresetManager())
                SxUrlLauncher::openFolder (juce::File (browser->getPresetsRoot()));
            break;

        case resetDefaults:
            if (auto* user = owner.getUserSettings())
            {
                // Forgets the stored start-up layer settings and writes the file only if that left
                // unsaved changes.
                user->removeValue ("startupLayerSettings");
                user->saveIfNeeded();
            }
            break;

        case penGesture:
            // Goes only to the selected layer, and only when a layer manager and a selection both
            // exist.
            if (auto* manager = owner.getLayerManager())
                if (auto* layer = manager->getSelectedLayer())
                    layer->penGesture();
            break;

        // Listed so they count as handled, although nothing runs.
        case cut: case copy: case paste: case pasteAndMatchStyle: case deleteItem: case checkForUpdates:
            break;

        default:
            return false;
    }

    return true;
}

// Indices 0 to 3 give the file, edit, window and help items; any other index gives an empty menu.
// Several items depend on host queries, so each call builds the menu anew.
juce::PopupMenu GenericAppCommands::getMenuForIndex (int menuIndex) const
{
    juce::PopupMenu menu;
    // addCommandItem needs a non-const manager pointer, which this const method casts to.
    auto* m = const_cast<juce::ApplicationCommandManager*> (&manager);
    const auto add = [&menu, m] (int id) { menu.addCommandItem (m, id); };

    switch (menuIndex)
    {
        case 0:
            add (getPhoto); add (savePhoto); menu.addSeparator();
            if (owner.hasProjects())            { add (openProject); add (saveProject); }
            if (owner.hasNewProjectCommand())   add (newProject);
            menu.addSeparator(); add (savePreset); menu.addSeparator();
            add (preferences); menu.addSeparator();
            // Quit and the edit commands below come from the framework's standard command IDs
            // rather than this table.
            add (juce::StandardApplicationCommandIDs::quit);
            break;

        case 1:
            add (undo); add (redo); menu.addSeparator();
            add (juce::StandardApplicationCommandIDs::cut);
            add (juce::StandardApplicationCommandIDs::copy);
            add (juce::StandardApplicationCommandIDs::paste);
            if (owner.isLayerMode())            add (selectAll);
            add (juce::StandardApplicationCommandIDs::deselectAll);
            break;

        case 2:
            add (zoomIn); add (zoomOut); add (fitInWindow); add (actualSize); menu.addSeparator();
            add (hidePanels);
            break;

        case 3:
            add (about); menu.addSeparator();
            if (owner.isLayerMode() || owner.canRevealPresetFolder())   { add (revealPresetFolder); menu.addSeparator(); }
            if (owner.usesStartupSettings())    { add (defineDefaults); add (resetDefaults); menu.addSeparator(); }
            add (info);
            if (owner.hasProductTips())         add (productTips);
            if (owner.hasProductTipsAlternate()) add (productTipsAlternate);
            add (products);
            break;

        default:
            break;
    }

    return menu;
}

void GenericAppCommands::toggleSidePanels()
{
    actions.toggleSidePanels();
}

//==============================================================================
namespace
{
    // Held from the space bar's press to its release: the tool it stood in for.
    bool spacePanning = false;
    // A SafePointer, so a tool deleted while space is held reads as null and nothing is reselected
    // on release.
    juce::Component::SafePointer<SxTool> toolBeforeSpace;
    // When set, it replaces the real keyboard state in keyIsHeld.
    std::function<bool (int)> keyStateForTesting;

    bool keyIsHeld (int keyCode)
    {
        return keyStateForTesting ? keyStateForTesting (keyCode) : juce::KeyPress::isKeyCurrentlyDown (keyCode);
    }

    // In layer mode the selected layer, otherwise the effect layer; null without a layer manager.
    Layer* activeLayer (GenericAppCommands::Host& owner)
    {
        auto* manager = owner.getLayerManager();

        if (manager == nullptr)
            return nullptr;

        return owner.isLayerMode() ? manager->getSelectedLayer() : manager->getEffectLayer();
    }

    // True when there is no view, or when a modal component is up that does not contain the view;
    // with no modal component, keys always reach the view.
    bool blocksView (GenericAppCommands::Host& owner)
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (modal == nullptr)
            return false;

        auto* view = owner.getDocument();
        return view == nullptr || ! modal->isParentOf (view);
    }
}

// The view must exist, hold an image and not sit behind a modal component. A bare space is
// consumed here, because the switch to panning happens in keyStateChanged. Then the active layer
// gets the key, and only if it declines does the selected tool, and only while no render is busy.
bool GenericAppCommands::keyPressed (const juce::KeyPress& key)
{
    auto* view = owner.getDocument();

    if (view == nullptr || view->getDocumentImage() == nullptr || blocksView (owner))
        return false;

    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        return true;

    auto* layer = activeLayer (owner);

    if (layer == nullptr)
        return false;

    if (layer->keyPressed (key))
        return true;

    auto* tool = currentTool;
    return tool != nullptr && tool->isSelected() && ! owner.isRenderBusy() && tool->keyPressed (key, *view);
}

bool GenericAppCommands::keyStateChanged (bool isKeyDown)
{
    // While any modal component is up, key state is left to it.
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
        return false;

    // Tab is a command ("Hide Panels"): its key mapping opens and closes the panels.
    auto* view = owner.getDocument();

    // Without a photograph, or with both the controls and the exclusive panel off, the change is
    // consumed and nothing else runs.
    if (view == nullptr || view->getDocumentImage() == nullptr || (! owner.areControlsEnabled() && ! owner.isExclusivePanelOpen()))
        return true;

    // A focused text editor keeps the space bar for typing.
    const bool typing = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;

    // Example: space goes down with the brush selected, so the brush is remembered, the pan tool
    // selected and spacePanning set; while space stays down later changes return just below; on
    // release the brush is selected again.
    if (keyIsHeld (juce::KeyPress::spaceKey) && ! typing)
    {
        // Already on the pan tool, whether by space or by the user's own choice: nothing is
        // remembered and spacePanning is left as it is, so a pan tool the user chose stays after
        // release.
        if (owner.getPanTool() != nullptr && owner.getPanTool()->isSelected())
            return true;

        toolBeforeSpace = currentTool;
        owner.toolSelected (owner.getPanTool());
        spacePanning = true;
        return true;
    }

    // Runs on the first key-state change after space is no longer held; if the remembered tool is
    // gone, the pan tool stays and the change falls through to the layer.
    if (spacePanning)
    {
        spacePanning = false;

        if (auto* previous = toolBeforeSpace.getComponent())
        {
            // Cleared before reselecting, so the next press of space starts from a clean state.
            toolBeforeSpace = nullptr;
            owner.toolSelected (previous);
            return true;
        }
    }

    auto* layer = activeLayer (owner);

    if (layer == nullptr)
        return false;

    if (layer->keyStateChanged (isKeyDown))
        return true;

    auto* tool = currentTool;

    // The tool's answer is ignored: the change is reported handled whenever a layer exists.
    if (tool != nullptr && tool->isSelected() && ! owner.isRenderBusy())
        tool->keyStateChanged (isKeyDown, *view);

    return true;
}

// Select All sends the tool a Ctrl+A key press, under the same conditions keyPressed uses plus the
// absence of any modal component.
void GenericAppCommands::selectAllInTool()
{
    auto* view = owner.getDocument();
    auto* tool = currentTool;

    if (view != nullptr && view->getDocumentImage() != nullptr && tool != nullptr && tool->isSelected()
         && ! owner.isRenderBusy() && juce::Component::getNumCurrentlyModalComponents() == 0)
        tool->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0), *view);
}

// The key state is kept at file scope, so it is shared by every instance; an empty function
// restores the real keyboard.
void GenericAppCommands::setKeyStateForTesting (std::function<bool (int)> isKeyDownFunction)
{
    keyStateForTesting = std::move (isKeyDownFunction);
}

//==============================================================================
void GenericAppCommands::selectTool (SxTool* tool)
{
    // Selecting the current tool again does nothing, and the selected layer can veto a change,
    // which leaves the old tool active.
    if (tool == currentTool)
        return;

    if (auto* layer = session.layerManager != nullptr ? session.layerManager->getSelectedLayer() : nullptr)
        if (! layer->allowToolChange (tool))
            return;

    auto* view = owner.getDocument();

    // The old tool is deselected before the new one is stored and given the view; a null tool
    // leaves the view with the normal cursor.
    if (currentTool != nullptr)
        currentTool->setSelected (false);

    currentTool = tool;

    if (view != nullptr)
        view->setCurrentTool (tool);

    if (tool != nullptr)
    {
        tool->setDocument (view);
        tool->setSelected (true);
    }
    else if (view != nullptr)
    {
        view->setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    owner.repaintDocument();
}

// Showing swaps the view to the session's working image. Hiding restores the preview result if
// there is one, otherwise a fresh render from the layer manager. With neither, the view's image is
// left as it is, but showingOriginal still becomes false.
void GenericAppCommands::showOriginal (bool show)
{
    auto* view = owner.getDocument();

    if (view == nullptr)
        return;

    if (show)
        view->setDocumentImage (session.workingImage.get());
    else if (session.previewResult != nullptr || session.layerManager != nullptr)
        view->setDocumentImage (session.previewResult != nullptr ? session.previewResult : session.layerManager->render (nullptr, false, false));

    showingOriginal = show;
}
