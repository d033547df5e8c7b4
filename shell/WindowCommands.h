#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class DocumentSession;
class GenericAppDocument;
class LayerManager;
class PresetManager;
class SxTool;

//==============================================================================
/**
    The main window's commands: their IDs, names, descriptions, default keys, the rule
    that says when each is active, what each does, and the four menus built from them.

    The table itself is plain data (`sxtool commands` prints it); the main component
    is the command target and menu-bar model and forwards to this.
*/
class GenericAppCommands
{
public:
    /** Command IDs, grouped: 0x2000 document and edit, 0x3000 view, 0x4000 help,
        0x4100 start-up settings, 0x5000 projects. */
    enum CommandIDs
    {
        savePreset = 0x2000, savePhoto = 0x2001, undo = 0x2002, redo = 0x2003,
        cut = 0x2004, copy = 0x2005, paste = 0x2006, pasteAndMatchStyle = 0x2007,
        deleteItem = 0x2008, selectAll = 0x2009, preferences = 0x2010, getPhoto = 0x2011,
        zoomIn = 0x3001, zoomOut = 0x3002, fitInWindow = 0x3003, actualSize = 0x3004, hidePanels = 0x3005,
        info = 0x4001, products = 0x4002, productTips = 0x4004, checkForUpdates = 0x4005,
        revealPresetFolder = 0x4006, productTipsAlternate = 0x4007, about = 0x4008,
        defineDefaults = 0x4101, resetDefaults = 0x4102,
        openProject = 0x5000, saveProject = 0x5001, newProject = 0x5002,
        penGesture = 0x11101
    };

    /** When a command is active. */
    enum class Rule
    {
        always,
        controlsEnabled,
        controlsOrExclusivePanel,
        notWhileBusyWithPhotograph,     ///< unless a photograph is shown while the controls are disabled
        openPhoto,                      ///< as above, and never inside an image host
        alwaysOutsideHost,
        controlsEnabledOutsideHost
    };

    /** The states the rules read. */
    struct State
    {
        bool controlsEnabled = false;
        bool exclusivePanel = false;
        bool photographShown = false;
        bool insideHost = false;
    };

    struct Command
    {
        int id;
        const char* name;           ///< "About " gets the application name appended
        const char* description;    ///< empty: none
        int keyCode;                ///< 0: no default key
        int modifiers;              ///< juce::ModifierKeys flags
        Rule rule;
    };

    /** Every command in registration order. */
    static const std::vector<Command>& table();

    /** Every command's ID, in the table's order. */
    static void addAllIds (juce::Array<juce::CommandID>& ids)   { for (auto& c : table()) ids.add (c.id); }

    /** The command with that ID, or null. */
    static const Command* find (int commandID);

    static bool isActive (Rule rule, const State& state);

    /** The command's name as the menus show it. */
    static juce::String nameOf (const Command& command, const juce::String& applicationName);

    /** The default key as text ("Ctrl+Shift+Z"), empty without one. */
    static juce::String keyText (const Command& command);

    /** Which of this application's menus shows the command ("File", ...); empty when
        none does. */
    static juce::String menuOf (int commandID);

    /** The menu names. */
    static juce::StringArray menuNames()                    { return { "File", "Edit", "Window", "Help" }; }

    //==============================================================================
    /** What the commands run: the window's operations of the same names. */
    class Actions
    {
    public:
        virtual ~Actions() = default;

        virtual void showSavePresetDialog() = 0;
        virtual void saveImage() = 0;
        virtual void undo() = 0;
        virtual void redo() = 0;
        virtual void selectAllInTool() = 0;
        virtual void showPreferences() = 0;
        virtual void openImageWithChooser() = 0;
        virtual void openInfoPage() = 0;
        virtual void openProductsPage() = 0;
        virtual void showProductTips() = 0;
        virtual void showProductTipsAlternate() = 0;
        virtual void showAboutBox() = 0;
        virtual void toggleSidePanels() = 0;
        virtual void saveStartupLayerSettings() = 0;
        virtual void openProjectWithChooser() = 0;
        virtual bool saveProjectWithChooser (bool openPending = false) = 0;
        virtual void createNewProject() = 0;
    };

    /** What the commands and keys read of the window: which commands it offers, whether
        they are active now, and the view, layers and tools the keys go to. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual juce::String getApplicationName() const = 0;
        virtual bool isHost (int kind) const = 0;
        virtual bool isLayerMode() const = 0;
        virtual bool hasProjects() const = 0;
        virtual bool hasNewProjectCommand() const = 0;
        virtual bool canRevealPresetFolder() const = 0;
        virtual bool usesStartupSettings() const = 0;
        virtual bool hasProductTips() const = 0;
        virtual bool hasProductTipsAlternate() const = 0;

        virtual bool areControlsEnabled() const noexcept = 0;
        virtual bool isExclusivePanelOpen() const noexcept = 0;
        virtual bool isRenderBusy() const noexcept = 0;
        virtual GenericAppDocument* getDocument() const noexcept = 0;
        virtual LayerManager* getLayerManager() const noexcept = 0;
        virtual PresetManager* getPresetManager() const noexcept = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual void repaintDocument() = 0;

        virtual SxTool* getPanTool() = 0;
        virtual void toolSelected (SxTool* tool) = 0;
    };

    GenericAppCommands (DocumentSession& session, Host& owner, Actions& actions);
    ~GenericAppCommands();

    /** Registers the commands of the component and of the application object and
        listens for their keys on the component. */
    void registerWith (juce::ApplicationCommandTarget& target);

    juce::ApplicationCommandManager& getManager() noexcept  { return manager; }

    State getState() const;

    void getCommandInfo (int commandID, juce::ApplicationCommandInfo& result) const;

    /** Runs the command; false for an ID not in the table. */
    bool perform (int commandID);

    /** The menu of that index (0..3; else an empty menu). */
    juce::PopupMenu getMenuForIndex (int menuIndex) const;

    /** Opens both side panels when both are hidden, else closes each open one. */
    void toggleSidePanels();

    //==============================================================================
    /** The main component's own keys: the active layer and then the current tool are
        offered the key while a photograph is shown and nothing modal blocks the view. */
    bool keyPressed (const juce::KeyPress& key);

    /** Tab opens or closes the panels; the space bar, while held outside a text field,
        makes the pan tool current and gives the previous tool back on release. */
    bool keyStateChanged (bool isKeyDown);

    /** ctrl+A to the selected tool when an image is shown, no render runs and nothing
        is modal. */
    void selectAllInTool();

    /** Makes the tool current (null: none) unless the active layer refuses; the
        previous one is deselected and the view follows. */
    void selectTool (SxTool* tool);

    /** The tool that receives the view's events (null: none). */
    SxTool* getCurrentTool() const noexcept                 { return currentTool; }

    /** Forgets the tool when it is the current one (it is going). */
    void clearCurrentTool (SxTool* tool) noexcept           { if (currentTool == tool) currentTool = nullptr; }
    void forgetCurrentTool() noexcept                       { currentTool = nullptr; }

    /** The working image (true) or the layer manager's result (false) in the view. */
    void showOriginal (bool show);
    bool isShowingOriginal() const noexcept                 { return showingOriginal; }

    /** Test hook: answers whether a key is held in place of the keyboard's own state
        (empty: the keyboard's). */
    static void setKeyStateForTesting (std::function<bool (int keyCode)> isKeyDown);

private:
    DocumentSession& session;
    Host& owner;
    Actions& actions;
    juce::ApplicationCommandManager manager;
    SxTool* currentTool = nullptr;
    bool showingOriginal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppCommands)
};
