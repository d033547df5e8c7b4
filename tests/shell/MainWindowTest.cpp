/*
 * Drives the main window the way a user would: keys go through the window's peer, clicks and drags
 * through MouseDriver, and messages are pumped until panels, renders or zoom animations settle.
 * CountingComponent replaces the actions that would open dialogs or pages with counters, so keys,
 * buttons and menus can be checked by count. MainWindowTest starts the component fully, including
 * initialiseComplete, and waits for both panels to finish opening before each test. Separate tests
 * check the command table, with its keys, menus and enabling rules over five states, and the
 * layout when the tool strip is on.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "core/images/SxImage.h"
#include "layers/LayerManager.h"
#include "presets/PresetManager.h"
#include "shell/WindowCommands.h"
#include "shell/DocumentView.h"
#include "shell/OstrelleAppComponent.h"
#include "shell/SxPanTool.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    /** The product component with the actions that would open dialogs counted instead. */
    struct CountingComponent  : OstrelleAppComponent
    {
        // Each override only counts, so a key, button or menu entry can be checked without opening
        // a dialog or a page.
        void undo() override                    { ++undos; }
        void redo() override                    { ++redos; }
        void saveImage() override               { ++saves; }
        void openImageWithChooser() override    { ++choosers; }
        void openProductsPage() override        { ++pagesOpened; }
        void openInfoPage() override            { ++pagesOpened; }
        int undos = 0, redos = 0, saves = 0, choosers = 0, pagesOpened = 0;
    };

    /** A second tool, to see the space bar hand the previous one back. */
    struct OtherTool  : SxTool
    {
        // Has only a name. It is selected before the space bar is held, to see it become the
        // current tool again on release.
        OtherTool() : SxTool ("otherTool") {}
    };

    /** The main component in a 1024-wide window on the virtual desktop, started up. */
    struct MainWindowTest  : ::testing::Test
    {
        // Ends start-up in the constructor and waits up to 5000 for panelsSettled (true), so each
        // test begins with both panels open and still.
        MainWindowTest()
        {
            SxUiImages::useResourceStore();
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());
            component.initialiseComplete();
            pumpMessagesUntil ([this] { return panelsSettled (true); }, 5000);
        }

        // Clears any key state hook a test installed, then detaches the component.
        ~MainWindowTest() override
        {
            GenericAppCommands::setKeyStateForTesting ({});
            window.removeChildComponent (&component);
        }

        // True only when both panels are at their target places and nothing is moving: no effect
        // panel slide, neither the show timer nor the hide timer running, and no preset browser
        // slide.
        bool panelsSettled (bool open)
        {
            auto* panel = component.findChildWithID ("effectControlComponent");
            auto* browser = component.findChildWithID ("presetControlComponent");
            // Open means the panel's left edge is 256 in from the right and the browser's bottom
            // is at the component's bottom. Closed means both lie wholly outside, to the right and
            // below.
            const bool placed = open ? panel->getX() == component.getWidth() - 256 && browser->getBottom() == component.getHeight()
                                     : panel->getX() >= component.getWidth() && browser->getY() >= component.getHeight();
            return placed && ! component.getWindowLayout().isEffectPanelSliding()
                     && ! component.isTimerRunning (GenericAppComponent::showEffectPanelTimer)
                     && ! component.isTimerRunning (GenericAppComponent::hideEffectPanelTimer)
                     && ! component.getPresetManager()->isSliding();
        }

        // Writes a 400 by 300 photograph, then waits for both the render to end and the controls
        // to be enabled before the test goes on.
        void openPhotograph()
        {
            const auto file = document_test::writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 400, 300);
            ASSERT_TRUE (component.getDocuments().open (file, false));
            ASSERT_TRUE (pumpMessagesUntil ([this] { return ! component.isRenderRunning() && component.areControlsEnabled(); }));
        }

        // Focus goes to the component first, and the key then reaches the peer as a real key press
        // would. pumpPendingMessages runs whatever the key posted.
        void press (int keyCode, int modifiers = 0)
        {
            component.grabKeyboardFocus();
            window.peer().handleKeyPress (juce::KeyPress (keyCode, juce::ModifierKeys (modifiers), 0));
            pumpPendingMessages();
        }

        // The centre of a direct child in window coordinates, which are the coordinates
        // MouseDriver clicks in.
        juce::Point<int> centreOf (const juce::String& id)
        {
            auto* c = component.findChildWithID (id);
            return window.getLocalArea (c, c->getLocalBounds()).getCentre();
        }

        GenericAppDocument& view()      { return *component.getDocument(); }

        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        CountingComponent component;
        MouseDriver mouse { window };
        // Modifier flags that tests combine with | when calling press.
        static constexpr int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    };
}

//==============================================================================
TEST (Commands, TableKeysMenusAndRules)
{
    // Each row gives a command ID, its name for the product, its key text and its menu name. An
    // empty string means the command has no key or is in no menu.
    const struct { int id; const char* name; const char* keys; const char* menu; } expected[] = {
        { 0x2011, "Get Photo...", "Ctrl+O", "File" },   { 0x5000, "Open Project", "", "" },
        { 0x2000, "Save Preset", "Ctrl+Shift+S", "File" }, { 0x2001, "Save Photo...", "Ctrl+S", "File" },
        { 0x5001, "Save Project", "", "" },             { 0x5002, "New Project", "Ctrl+N", "" },
        { 0x2010, "Preferences", "", "File" },          { 0x2002, "Undo", "Ctrl+Z", "Edit" },
        { 0x2003, "Redo", "Ctrl+Shift+Z", "Edit" },     { 0x2004, "Cut", "Ctrl+X", "" },
        { 0x2005, "Copy", "Ctrl+C", "" },               { 0x2006, "Paste", "Ctrl+V", "" },
        { 0x2007, "Paste and Match Style", "Ctrl+Shift+Alt+V", "" }, { 0x2008, "Delete", "", "" },
        { 0x2009, "Select All", "Ctrl+A", "" },         { 0x3001, "Zoom In", "Ctrl+=", "Window" },
        { 0x3002, "Zoom Out", "Ctrl+-", "Window" },     { 0x3003, "Fit In Window", "Ctrl+0", "Window" },
        { 0x3004, "Actual Size", "Ctrl+1", "Window" },  { 0x3005, "Hide Panels", "Tab", "Window" },
        { 0x4008, "About Ostrelle", "", "Help" },       { 0x4001, "Quorvant Info", "", "Help" },
        { 0x4004, "Product Tips", "", "" },             { 0x4007, "Product Tips", "", "" },
        { 0x4002, "Quorvant Products", "", "Help" },    { 0x4005, "Check for Updates", "", "" },
        { 0x4006, "Reveal Preset Folder", "", "" },     { 0x4101, "Define Current Settings as Defaults", "", "" },
        { 0x4102, "Reset Default Settings", "", "" },   { 0x11101, "Pen Gesture", "", "" },
    };

    // The table must have exactly as many commands as there are rows here, so an added or removed
    // command fails the test.
    ASSERT_EQ (GenericAppCommands::table().size(), std::size (expected));

    for (auto& e : expected)
    {
        const auto* c = GenericAppCommands::find (e.id);
        ASSERT_NE (c, nullptr) << e.id;
        // nameOf is given the product name, which appears in the About entry's text.
        EXPECT_EQ (GenericAppCommands::nameOf (*c, "Ostrelle"), e.name);
        EXPECT_EQ (GenericAppCommands::keyText (*c), e.keys) << e.name;
        EXPECT_EQ (GenericAppCommands::menuOf (e.id), e.menu) << e.name;
    }

    using Rule = GenericAppCommands::Rule;
    // Five states: none has nothing set; busy shows a photograph with the controls disabled; ready
    // has both; exclusive shows a photograph with an exclusive panel; host has everything,
    // including insideHost.
    GenericAppCommands::State none, busy, ready, exclusive, host;
    busy.photographShown = true;
    ready.photographShown = ready.controlsEnabled = true;
    exclusive.photographShown = exclusive.exclusivePanel = true;
    host.controlsEnabled = host.photographShown = host.insideHost = true;

    // The columns follow the five states in order. For example, openPhoto is true before a
    // photograph and when ready, but false while busy, with the exclusive panel open, and inside a
    // host.
    const struct { Rule rule; bool before, whileBusy, enabled, withExclusive, insideHost; } rules[] = {
        { Rule::always,                     true,  true,  true,  true,  true },
        { Rule::controlsEnabled,            false, false, true,  false, true },
        { Rule::controlsOrExclusivePanel,   false, false, true,  true,  true },
        { Rule::openPhoto,                  true,  false, true,  false, false },
        { Rule::notWhileBusyWithPhotograph, true,  false, true,  false, true },
        { Rule::alwaysOutsideHost,          true,  true,  true,  true,  false },
        { Rule::controlsEnabledOutsideHost, false, false, true,  false, false },
    };

    for (auto& r : rules)
    {
        // The rule's number labels any failing row.
        SCOPED_TRACE ((int) r.rule);
        EXPECT_EQ (GenericAppCommands::isActive (r.rule, none), r.before);
        EXPECT_EQ (GenericAppCommands::isActive (r.rule, busy), r.whileBusy);
        EXPECT_EQ (GenericAppCommands::isActive (r.rule, ready), r.enabled);
        EXPECT_EQ (GenericAppCommands::isActive (r.rule, exclusive), r.withExclusive);
        EXPECT_EQ (GenericAppCommands::isActive (r.rule, host), r.insideHost);
    }
}

TEST_F (MainWindowTest, TopBarAndPanelsAtA1024WideClientArea)
{
    ASSERT_TRUE (panelsSettled (true));
    // A snapshot of the component at scale 1, so pixel positions match component coordinates.
    const auto shot = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    // The bar's ground between its buttons, and the effect panel down its whole width.
    EXPECT_EQ (shot.getPixelAt (200, 2), juce::Colour (65, 65, 65));

    // The panel runs from 768 = 1024 - 256 to the last column, and column 767 lies outside it.
    for (int x : { 768, 900, 1023 })
        EXPECT_EQ (shot.getPixelAt (x, 400), juce::Colour (52, 52, 52)) << x;

    EXPECT_NE (shot.getPixelAt (767, 400), juce::Colour (52, 52, 52));

    // Buttons are 50 by 30 at y 1 inside the 33-high bar. The document view starts at y 30 and is
    // 769 wide, so it overlaps the bar by 3 rows and the panel at 768 by one column.
    const struct { const char* id; juce::Rectangle<int> bounds; } places[] = {
        { "topBar", { 0, 0, 1024, 33 } },                  { "getPhotoButton", { 16, 1, 50, 30 } },
        { "savePhotoButton", { 82, 1, 50, 30 } },          { "cropButton", { 296, 1, 50, 30 } },
        { "undoButton", { 358, 1, 50, 30 } },              { "zoomInButton", { 420, 1, 50, 30 } },
        { "panTool", { 482, 1, 50, 30 } },                 { "zoomOutButton", { 544, 1, 50, 30 } },
        { "redoButton", { 606, 1, 50, 30 } },              { "originalButton", { 668, 1, 50, 30 } },
        { "infoButton", { 844, 1, 50, 30 } },              { "productsButton", { 898, 1, 50, 30 } },
        { "randomizeButton", { 956, 1, 50, 30 } },         { "effectControlComponent", { 768, 33, 256, 527 } },
        { "presetControlComponent", { 0, 560, 1024, 140 } }, { "arrowRightButton", { 735, 33, 41, 30 } },
        { "documentView", { 0, 30, 769, 531 } },
    };

    for (auto& p : places)
    {
        auto* c = component.findChildWithID (p.id);
        ASSERT_NE (c, nullptr) << p.id;
        EXPECT_EQ (c->getBounds(), p.bounds) << p.id;
    }

    auto* undo = dynamic_cast<juce::Button*> (component.findChildWithID ("undoButton"));
    EXPECT_EQ (undo->getTooltip(), "Undo the last edit");

    // The layout follows the window: the info button keeps its distance from the right.
    component.setSize (1300, 700);
    EXPECT_EQ (component.findChildWithID ("infoButton")->getX(), 1300 - 180);
    EXPECT_EQ (component.findChildWithID ("effectControlComponent")->getX(), 1300 - 256);
    EXPECT_EQ (component.findChildWithID ("documentView")->getWidth(), 1300 - 256 + 1);
}

TEST_F (MainWindowTest, BeforeAPhotographOnlyOpeningWorks)
{
    // Undo and crop are disabled: clicks on them change nothing.
    for (auto* id : { "undoButton", "cropButton", "savePhotoButton" })
    {
        // Each disabled button is clicked anyway, and the counters below show the clicks did
        // nothing.
        EXPECT_FALSE (component.findChildWithID (id)->isEnabled()) << id;
        mouse.click (centreOf (id));
    }

    EXPECT_EQ (component.undos, 0);
    EXPECT_EQ (component.saves, 0);

    // The keys follow the same rules as the buttons, so Ctrl+Z and Ctrl+S also leave the counters
    // at 0.
    press ('z', ctrl);
    press ('s', ctrl);
    EXPECT_EQ (component.undos, 0);
    EXPECT_EQ (component.saves, 0);

    // Ctrl+O is allowed with no photograph, so the chooser counter rises, and the button then
    // raises it again.
    press ('o', ctrl);
    EXPECT_EQ (component.choosers, 1);

    mouse.click (centreOf ("getPhotoButton"));
    EXPECT_EQ (component.choosers, 2);
    mouse.click (centreOf ("productsButton"));
    EXPECT_EQ (component.pagesOpened, 1);

    // Tab does nothing while the controls are disabled.
    press (juce::KeyPress::tabKey);
    // The condition never holds, so this waits the full 300 to give any slide time to start. The
    // panels are still open afterwards.
    pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_TRUE (panelsSettled (true));
}

TEST_F (MainWindowTest, KeysWithAPhotograph)
{
    openPhotograph();

    press ('z', ctrl);
    EXPECT_EQ (component.undos, 1);
    press ('z', ctrl | shift);
    EXPECT_EQ (component.redos, 1);
    press ('s', ctrl);
    EXPECT_EQ (component.saves, 1);

    // Ctrl+1 sets the zoom to exactly 1.
    press ('1', ctrl);
    EXPECT_FLOAT_EQ (view().getZoom(), 1.0f);
    press ('0', ctrl);
    const auto size = view().getImageSize();
    // The fit is the smaller of the width and height ratios times 0.95. For example, a 769 by 531
    // view with the 400 by 300 photograph gives min (1.9225, 1.77) × 0.95 ≈ 1.6815.
    const float fit = juce::jmin ((float) view().getWidth() / size.x, (float) view().getHeight() / size.y) * 0.95f;
    EXPECT_NEAR (view().getZoom(), fit, 1.0e-4f);
    // One zoom in goes above the fit, and two zoom outs from there go below it.
    press ('=', ctrl);
    EXPECT_GT (view().getZoom(), fit);
    press ('-', ctrl);
    press ('-', ctrl);
    EXPECT_LT (view().getZoom(), fit);

    // Tab closes both panels, a second Tab opens both.
    press (juce::KeyPress::tabKey);
    // Tab closes both panels, and the user settings record the effect panel as closed; the second
    // Tab records it as open.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panelsSettled (false); }, 5000));
    EXPECT_FALSE (component.getUserSettings()->getBoolValue ("effectControlComponentOpened", true));
    press (juce::KeyPress::tabKey);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panelsSettled (true); }, 5000));
    EXPECT_TRUE (component.getUserSettings()->getBoolValue ("effectControlComponentOpened", false));

    // While the controls are held disabled (a render), neither edits nor Tab act.
    component.disableControls();
    press ('z', ctrl);
    press ('s', ctrl);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (component.undos, 1);
    EXPECT_EQ (component.saves, 1);
    // The full 300 wait shows that the Tab press did not start a slide.
    pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_TRUE (panelsSettled (true));
    component.enableControls();
}

TEST_F (MainWindowTest, HoldingTheOriginalButtonComparesWithTheUneditedPhotograph)
{
    openPhotograph();
    // With a photograph open, the view shows the preview result.
    auto* result = component.getPreviewResult();
    ASSERT_NE (result, nullptr);
    ASSERT_EQ (view().getDocumentImage(), result);

    const auto at = centreOf ("originalButton");
    mouse.move (at, 1000);
    mouse.down (at);
    // While the button is held, the view shows the working image, and releasing it brings the
    // preview result back.
    EXPECT_EQ (view().getDocumentImage(), component.getWorkingImage());
    EXPECT_TRUE (component.isShowingOriginal());

    mouse.up (at);
    EXPECT_EQ (view().getDocumentImage(), result);
    EXPECT_FALSE (component.isShowingOriginal());
}

TEST_F (MainWindowTest, ArrowButtonsSlideTheEffectPanelOnce)
{
    openPhotograph();
    auto* panel = component.findChildWithID ("effectControlComponent");

    // Two quick clicks on the arrow give a single slide out, not a slide out followed by a slide
    // back.
    mouse.click (centreOf ("arrowRightButton"));
    mouse.click (centreOf ("arrowRightButton"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel->getX() >= component.getWidth() && ! component.getWindowLayout().isEffectPanelSliding(); }, 5000));
    pumpMessagesUntil ([] { return false; }, 300);
    // After waiting out any second slide, the panel sits exactly at the right edge and the
    // settings record it as closed.
    EXPECT_EQ (panel->getX(), component.getWidth());   // one slide, not two
    EXPECT_FALSE (component.getUserSettings()->getBoolValue ("effectControlComponentOpened", true));

    // The view reaches the right edge while the panel is out.
    EXPECT_EQ (view().getRight(), component.getWidth() + 1);

    // The test waits until the left arrow is enabled before clicking it to open the panel again.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return component.findChildWithID ("leftArrowButton")->isEnabled(); }, 5000));
    mouse.click (centreOf ("leftArrowButton"));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panelsSettled (true); }, 5000));
    EXPECT_TRUE (component.getUserSettings()->getBoolValue ("effectControlComponentOpened", false));
}

TEST_F (MainWindowTest, PanToolThroughThePeer)
{
    openPhotograph();
    auto* pan = dynamic_cast<SxPanTool*> (component.getPanTool());
    ASSERT_NE (pan, nullptr);

    // Choosing the style of the new document dropped the tool; the hand button takes it up.
    EXPECT_EQ (component.getCurrentTool(), nullptr);
    EXPECT_FALSE (pan->isSelected());
    // A click on the hand button makes the pan tool current and selected.
    mouse.click (centreOf ("panTool"));
    ASSERT_EQ (component.getCurrentTool(), pan);
    ASSERT_TRUE (pan->isSelected());

    // Twice the fit, so the image can move every way.
    view().zoomToFit (false);
    view().setZoom (view().getZoom() * 2.0f, false);
    const auto start = view().getViewOffset();
    // The view's origin in window coordinates; p lies 300 right and 250 down from it.
    const auto viewOrigin = window.getLocalPoint (&view(), juce::Point<int> (0, 0));
    const auto p = viewOrigin + juce::Point<int> (300, 250);

    // 8 pixels is not yet a drag.
    mouse.move (p, 1000);
    mouse.down (p);
    mouse.drag (p + juce::Point<int> (8, 0));
    mouse.up (p + juce::Point<int> (8, 0));
    // Neither coordinate of the offset changes after the 8-pixel move.
    EXPECT_EQ (view().getViewOffset().x, start.x);
    EXPECT_EQ (view().getViewOffset().y, start.y);

    // 20 pixels pans by all 20.
    mouse.move (p, 1000);
    mouse.down (p);
    mouse.drag (p + juce::Point<int> (20, 0));
    mouse.up (p + juce::Point<int> (20, 0));
    // At this zoom the offset follows the mouse one for one, in x only.
    EXPECT_EQ (view().getViewOffset().x, start.x + 20.0f);
    EXPECT_EQ (view().getViewOffset().y, start.y);

    // A press on the view's first column anchors all the same.
    const auto edge = viewOrigin + juce::Point<int> (0, 250);
    const auto before = view().getViewOffset();
    mouse.move (edge, 1000);
    mouse.down (edge);
    mouse.drag (edge + juce::Point<int> (15, 5));
    mouse.up (edge + juce::Point<int> (15, 5));
    EXPECT_EQ (view().getViewOffset().x, before.x + 15.0f);
    EXPECT_EQ (view().getViewOffset().y, before.y + 5.0f);

    // A double click far from the fit fits (animated); near the fit it zooms to twice
    // the 0.85 fit.
    const float fit85 = SxPanTool::doubleClickFit (view());
    mouse.move (p, 1000);
    mouse.down (p);
    // Two press and release pairs at the same point make the double click.
    mouse.up (p);
    mouse.down (p, 50);
    mouse.up (p);
    // The zoom is animated, so the test waits for the animation to end before reading it.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! view().isAnimatingZoom(); }, 5000));
    const auto size = view().getImageSize();
    const float fit95 = juce::jmin ((float) view().getWidth() / size.x, (float) view().getHeight() / size.y) * 0.95f;
    EXPECT_NEAR (view().getZoom(), fit95, 1.0e-4f);

    // The zoom now equals the 0.95 fit. If that is within 0.1 of the 0.85 fit, it counts as near
    // the fit, so a second double click is expected to zoom to twice the 0.85 fit. That case is
    // only tested then.
    if (std::abs (fit95 - fit85) < 0.1f)
    {
        mouse.move (p, 1000);
        mouse.down (p);
        mouse.up (p);
        mouse.down (p, 50);
        mouse.up (p);
        EXPECT_TRUE (pumpMessagesUntil ([this] { return ! view().isAnimatingZoom(); }, 5000));
        EXPECT_NEAR (view().getZoom(), 2.0f * fit85, 1.0e-4f);
    }

    // Clicking the selected tool's button deselects it; the view then gets nothing.
    mouse.click (centreOf ("panTool"));
    EXPECT_FALSE (pan->isSelected());
    // The view's tool follows the component's selection both ways: null after deselecting, the pan
    // tool after selecting again.
    EXPECT_EQ (view().getCurrentTool(), nullptr);
    mouse.click (centreOf ("panTool"));
    EXPECT_TRUE (pan->isSelected());
    EXPECT_EQ (view().getCurrentTool(), pan);
}

TEST_F (MainWindowTest, SpaceHeldGivesThePanToolAndReleaseGivesTheOtherBack)
{
    openPhotograph();
    OtherTool other;
    component.toolSelected (&other);
    ASSERT_EQ (component.getCurrentTool(), &other);

    bool spaceDown = false;
    // Replaces the key state query so that only the space key reads as down, and only while
    // spaceDown is true. The fixture's destructor removes this hook.
    GenericAppCommands::setKeyStateForTesting ([&spaceDown] (int key) { return key == juce::KeyPress::spaceKey && spaceDown; });

    component.grabKeyboardFocus();
    spaceDown = true;
    // The key press and then the key state change both go through the peer, as a real press would.
    window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    window.peer().handleKeyUpOrDown (true);
    EXPECT_EQ (component.getCurrentTool(), component.getPanTool());
    EXPECT_TRUE (component.getPanTool()->isSelected());
    EXPECT_FALSE (other.isSelected());

    spaceDown = false;
    // On release, the previously selected tool comes back and the pan tool is deselected.
    window.peer().handleKeyUpOrDown (false);
    EXPECT_EQ (component.getCurrentTool(), &other);
    EXPECT_FALSE (component.getPanTool()->isSelected());

    // In a text field the space bar types: the tool stays.
    juce::TextEditor editor;
    component.addAndMakeVisible (editor);
    editor.setBounds (100, 100, 200, 24);
    editor.grabKeyboardFocus();
    spaceDown = true;
    // With focus in a text editor, the space is typed into the editor and the current tool does
    // not change.
    window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    window.peer().handleKeyUpOrDown (true);
    EXPECT_EQ (component.getCurrentTool(), &other);
    EXPECT_EQ (editor.getText(), " ");
    spaceDown = false;
    window.peer().handleKeyUpOrDown (false);
    component.removeChildComponent (&editor);
    component.toolSelected (component.getPanTool());
}

TEST_F (MainWindowTest, MenusAboutBoxAndTheirCommands)
{
    // Lists the non-separator item texts of the menu at index.
    const auto itemsOf = [this] (int index)
    {
        juce::StringArray items;
        const auto menu = component.getMenuForIndex (index, {});

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.add (it.getItem().text);

        return items;
    };

    EXPECT_EQ (component.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Window", "Help" }));
    EXPECT_EQ (itemsOf (0), juce::StringArray ({ "Get Photo...", "Save Photo...", "Save Preset", "Preferences" }));
    EXPECT_EQ (itemsOf (1), juce::StringArray ({ "Undo", "Redo" }));
    EXPECT_EQ (itemsOf (2), juce::StringArray ({ "Zoom In", "Zoom Out", "Fit In Window", "Actual Size", "Hide Panels" }));
    EXPECT_EQ (itemsOf (3), juce::StringArray ({ "About Ostrelle", "Quorvant Info", "Quorvant Products" }));
    // Only four menus exist, so index 4 gives an empty menu.
    EXPECT_TRUE (itemsOf (4).isEmpty());

    // Menu items are enabled by the same rules as the keys.
    const auto fileMenu = component.getMenuForIndex (0, {});

    for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
    {
        // With no photograph open, Save Photo... is disabled, just as Ctrl+S was ignored.
        if (it.getItem().text == "Save Photo...")
        {
            EXPECT_FALSE (it.getItem().isEnabled);
        }
    }

    // false runs the about command synchronously, so the box exists when the next line looks for
    // it.
    EXPECT_TRUE (component.getCommandManager().invokeDirectly (GenericAppCommands::about, false));
    auto* box = component.getWindowLayout().getAboutBox();
    ASSERT_NE (box, nullptr);
    // Centred in the 768 by 560 area left of the panel and above the browser: 768 / 2 - 200 = 184
    // and 560 / 2 - 98 = 182 for a 400 by 197 box.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (768 / 2 - 200, 560 / 2 - 98, 400, 197));
    auto* version = dynamic_cast<juce::Label*> (box->findChildWithID ("AboutBoxVersionLabel"));
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->getText(), "Version : 2.79");
    EXPECT_EQ (dynamic_cast<juce::Label*> (box->findChildWithID ("AboutBoxNameLabel"))->getText(), "Ostrelle - x64");
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), box);
    EXPECT_EQ (SxUiImages::get ("icon_png").getWidth(), 1024) << "the box's icon is the application's";

    // The next release outside it closes it.
    juce::Component::SafePointer<juce::Component> safe (box);
    // The click at 20, 600 lands outside the box. The box deletes itself, which the SafePointer
    // shows as null.
    mouse.click ({ 20, 600 });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return safe == nullptr; }, 5000));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (MainWindowToolStrip, ButtonsGatherInTheMiddleAndTheStripShowsThePanTool)
{
    // Only usesToolStrip changes, so every layout difference in this test comes from that one
    // answer.
    struct StripComponent  : OstrelleAppComponent
    {
        bool usesToolStrip() const override     { return true; }
    };

    TemporaryHome home;
    SxUiImages::useResourceStore();
    DesktopWindow window { 1024, 700 };
    StripComponent component;
    component.initialise();
    component.buildUI();
    window.addAndMakeVisible (component);
    component.setBounds (window.getLocalBounds());

    // (1024 / 2 - 25) plus each button's offset plus 140 (no manual-render button).
    const struct { const char* id; int x; } places[] = {
        { "cropButton", 307 }, { "zoomInButton", 367 }, { "undoButton", 427 },
        { "redoButton", 487 }, { "zoomOutButton", 547 }, { "originalButton", 607 },
    };

    // Worked for crop: 1024 / 2 - 25 = 487, plus an offset of -320, plus 140 gives 307. Each next
    // button sits 60 further right.
    for (auto& p : places)
    {
        auto* button = component.findChildWithID (p.id);
        ASSERT_NE (button, nullptr) << p.id;
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (p.x, 1, 50, 30)) << p.id;
    }

    // The strip runs under the top bar, left of the effect panel, and shows the pan
    // tool instead of the top bar.
    const int panelLeft = component.findChildWithID ("effectControlComponent")->getX();
    auto* area = component.findChildWithID ("subToolInsideControlComponent");
    ASSERT_NE (area, nullptr);
    // The sub-tool area starts 50 in and ends at the panel's left edge, 30 high directly under the
    // 33-high bar. The bar behind it spans from x 0 to the panel.
    EXPECT_EQ (area->getBounds(), juce::Rectangle<int> (50, 33, panelLeft - 50, 30));
    EXPECT_EQ (component.findChildWithID ("subToolBarComp")->getBounds(), juce::Rectangle<int> (0, 33, panelLeft, 30));

    auto* strip = area->findChildWithID ("toolTabController");
    ASSERT_NE (strip, nullptr);
    // No direct child of the component has the ID panTool any more. The pan tool's parent is the
    // strip, where it is a 24 by 24 button.
    EXPECT_EQ (component.findChildWithID ("panTool"), nullptr);
    ASSERT_NE (component.getPanTool(), nullptr);
    EXPECT_EQ (component.getPanTool()->getParentComponent(), strip);
    EXPECT_EQ (component.getPanTool()->getBounds(), juce::Rectangle<int> (0, 3, 24, 24));

    // Detaches the component before the window, declared earlier, is destroyed after it.
    window.removeChildComponent (&component);
}
