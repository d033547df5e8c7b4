/*
 * Drives the Adjust page that three effect-style classes build, checking its rows, tooltips and
 * bindings to EffectStyleSettings fields. ThumbnailArchive installs a temporary content archive so
 * the image lists have thumbnails. ShownStyle puts one style in a LayerManager with counting hosts
 * and shows its page in a desktop window, so mouse input follows the framework's full path. Each
 * user edit is expected to end in exactly one undo snapshot and one render request. Deleting the
 * controls must leave every page pointer null while the style keeps working.
 */
#include "layers/LayerTestSupport.h"
#include "layers/styles/StyleTestArchive.h"
#include "toolkit/OverlayTestSupport.h"

#include "core/util/SxRandom.h"
#include "presets/EffectStyleAdjustPage.h"
#include "presets/LayerEditors.h"
#include "presets/LayerPanelControls.h"
#include "layers/styles/EffectStyle.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSlider.h"

#include "toolkit/controls/GenericImageList.h"
#include "toolkit/controls/SxColorChipSelectionSlider.h"
#include "toolkit/controls/SxColorPickerImageList.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelImageList.h"

#include <gtest/gtest.h>

namespace
{
    /** The style's editor, which holds the page's rows. */
    EffectStyleEditor& editorOf (EffectStyle& style)
    {
        // EffectStyleEditor::of returns null when the style has no editor; the jassert stops only
        // debug builds.
        auto* editor = EffectStyleEditor::of (style);
        jassert (editor != nullptr);
        return *editor;
    }

    /** A content archive holding the full-size groups and their thumbnail groups. */
    struct ThumbnailArchive
    {
        // Each image goes into both a full-size group and its thumbnail group under the same name;
        // the lists read the thumbnail groups.
        ThumbnailArchive()
        {
            SxContentArchiveWriter writer;
            const auto overlay = styletest::encodePng (*styletest::makeOverlay (48, 36));
            const auto border = styletest::encodePng (*styletest::makeBorder (60, 60, 4));

            for (auto* name : { "grunge-01.jpg", "grunge-02.jpg", "grunge-03.jpg" })
            {
                writer.addEntry ("Patinelle_Overlays", name, overlay);
                writer.addEntry ("Patinelle_Thumbnail_Overlays", name, overlay);
            }

            for (auto* name : { "border-01.png", "border-02.png" })
            {
                writer.addEntry ("Patinelle_OldBorders", name, border);
                writer.addEntry ("Patinelle_Thumbnail_OldBorders", name, border);
            }

            writer.writeTo (file.getFile());
            // The archive file is global, and the colour image cache is cleared so images from an
            // earlier test cannot be served.
            setContentArchiveFile (file.getFile());
            getContentColorImageCache().clear();
        }

        ~ThumbnailArchive()
        {
            // Resets the global archive to an empty file and clears the cache again, before the
            // temporary file is deleted.
            setContentArchiveFile ({});
            getContentColorImageCache().clear();
        }

        juce::TemporaryFile file { ".bin" };
    };

    /** Counts the undo snapshots a layer asks its host for. */
    struct CountingLayerHost  : LayerCallback
    {
        void saveUndoState() override   { ++snapshots; }
        int snapshots = 0;
    };

    /** One style in a stack with counting hosts, its page built and shown in a window
        on the desktop, so mouse events take the framework's whole path. */
    struct ShownStyle
    {
        explicit ShownStyle (const char* className)
        {
            // A fixed seed makes any random values drawn while the style is created the same on
            // every run.
            seedRandomFloat (7);
            style = createEffectStyle (className);
            // The callback is set before the layer is added, so every render request from then on
            // is counted.
            manager.callback = &renders;
            manager.addLayer (style);
            style->layerCallback = &host;
            // createControls builds the page; its first and only tab component is the Adjust page.
            style->createControls();

            page = style->getTabComponents().front();
            window.addAndMakeVisible (page);
            page->setBounds (0, 0, 256, 700);
        }

        ~ShownStyle()
        {
            // The page leaves the window before deleteControls deletes it, so the window never
            // holds a dead child.
            window.removeChildComponent (page);
            style->deleteControls();
        }

        /** Dispatches until every asynchronous report posted so far has arrived. */
        void settle()
        {
            EXPECT_TRUE (pumpPostedMessages());
        }

        juce::Point<int> centreOf (juce::Component& c)
        {
            // MouseDriver works in window coordinates, so the component's centre is converted into
            // them.
            return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
        }

        LayerPanelControls controls;
        ThumbnailArchive archive;
        FakeToolkitHost toolkitHost;
        FakeLayerHost layerHost;
        CountingLayerHost host;
        FakeManagerCallback renders;
        LayerManager manager;
        DesktopWindow window { 256, 700 };
        MouseDriver mouse { window };
        EffectStyle* style = nullptr;
        SxMainTabComponent* page = nullptr;
    };

    using Rows = std::vector<std::pair<juce::String, juce::String>>;
}

//==============================================================================
TEST (AdjustPanels, EachStyleStacksItsRowsInTableOrder)
{
    // Pairs of component id and label, in the order the Antique page stacks them.
    const Rows antique {
        { "mergeStyleSegment", "Texture Style" }, { "imageAgeSlider", "Image Age" }, { "paperAgeSlider", "Paper Age" },
        { "fadeOutSlider", "Fade Out" }, { "imageStrengthSlider", "Image Strength" },
        { "imageEnhanceSlider", "Enhance Image" }, { "textureStrengthSlider", "Texture Strength" },
        { "ovleryImageList", "Worn Paper" }, { "borderImageList", "Old Border" } };

    // Faded drops the texture-style segment: eight rows.
    const Rows faded (antique.begin() + 1, antique.end());

    Rows patinelle (faded);
    // Removing Faded's second row (paper age) leaves seven, and index 4 is then
    // textureStrengthSlider, which Patinelle labels "Paper Strength".
    patinelle.erase (patinelle.begin() + 1);
    patinelle[4].second = "Paper Strength";

    const struct { const char* cls; const Rows& rows; } cases[] = {
        { "Antique", antique }, { "Faded", faded }, { "Patinelle", patinelle } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cls);
        ShownStyle shown (c.cls);

        EXPECT_EQ (shown.page->getName(), "Adjust");
        EXPECT_EQ (EffectStyleAdjustPage::describe (*shown.page), c.rows);

        // The tab button shows the adjust icon at half size and carries no text.
        auto* tab = shown.page->getTabButton();
        ASSERT_NE (tab, nullptr);
        // 24 by 24 is the adjust icon at half size.
        EXPECT_EQ (tab->getBounds().getWidth(), 24);
        EXPECT_EQ (tab->getBounds().getHeight(), 24);
        EXPECT_TRUE (tab->title.isEmpty());

        // Only Antique builds the merge-style segment; the others leave the pointer null.
        EXPECT_EQ (editorOf (*shown.style).mergeStyleControl != nullptr, juce::String (c.cls) == "Antique");
    }
}

TEST (AdjustPanels, TooltipsAndBindingsFollowTheTables)
{
    struct Case { const char* cls; const char* row; float EffectStyleSettings::* value; const char* tooltip; };

    const Case cases[] = {
        { "Antique", "fadeOutSlider", &EffectStyleSettings::imageFadeOut,
          "Controls how the edge of the image fades into the backgound. Move the slider to the right to fade more." },
        { "Antique", "imageStrengthSlider", &EffectStyleSettings::imageFade, "Controls how the image fades into the paper." },
        { "Faded", "imageEnhanceSlider", &EffectStyleSettings::contrast,
          "Enhances the image by making it more vibrant and contrasted." },
        { "Patinelle", "textureStrengthSlider", &EffectStyleSettings::textureStrength,
          "Controls how strong the texture is on the paper. Move the slider right for a stronger texture." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cls) + " " + c.row);
        ShownStyle shown (c.cls);
        // The cast is null when the row is missing or is not an SxSlider, and the ASSERT then
        // stops this case.
        auto* row = dynamic_cast<SxSlider*> (EffectStyleAdjustPage::findRow (*shown.page, c.row));
        ASSERT_NE (row, nullptr);

        EXPECT_EQ (row->getSlider()->getTooltip(), c.tooltip);
        // Maps the slider's value pointer back to the settings entry it edits, so the binding can
        // be compared as a member pointer.
        const auto* bound = editorOf (*shown.style).findBoundSetting (row->getSlider()->getValuePointer());
        ASSERT_NE (bound, nullptr);
        EXPECT_EQ (bound->floatField, c.value);
        // 0.005 allows for the slider rounding the stored float.
        EXPECT_NEAR (row->getSlider()->getValue(), shown.style->*c.value, 0.005);
    }
}

TEST (AdjustPanels, ASliderReleaseWritesOnceWithOneSnapshotAndOneRender)
{
    ShownStyle shown ("Patinelle");
    auto* row = dynamic_cast<SxSlider*> (EffectStyleAdjustPage::findRow (*shown.page, "textureStrengthSlider"));
    ASSERT_NE (row, nullptr);

    auto* slider = row->getSlider();
    shown.style->textureStrength = 0.2f;
    // updateControls pushes the value set directly on the style into the slider.
    shown.style->updateControls();
    ASSERT_FLOAT_EQ ((float) slider->getValue(), 0.2f);

    const auto area = shown.window.getLocalArea (slider, slider->getLocalBounds());
    // The drag runs from one fifth to four fifths of the track, far enough to carry the value from
    // 0.2 to above 0.6.
    const juce::Point<int> from (area.getX() + area.getWidth() / 5, area.getCentreY());
    const juce::Point<int> to (area.getX() + area.getWidth() * 4 / 5, area.getCentreY());

    shown.mouse.move (from, 1000);
    shown.mouse.down (from);

    // Six equal steps, each step/6 of the way, with the last landing on `to`.
    for (int step = 1; step <= 6; ++step)
        shown.mouse.drag (from + (to - from) * step / 6, 30);

    // Nothing is written while the slider is dragged.
    pumpPendingMessages();
    EXPECT_FLOAT_EQ (shown.style->textureStrength, 0.2f);
    EXPECT_EQ (shown.host.snapshots, 0);

    shown.mouse.up (to);
    shown.settle();

    // The "Paper Strength" row moves textureStrength.
    EXPECT_GT (shown.style->textureStrength, 0.6f);
    EXPECT_EQ (shown.host.snapshots, 1);
    EXPECT_EQ (shown.renders.renderRequests, 1);
    // The style is marked for a render as well as asking the manager for one.
    EXPECT_TRUE (shown.style->needsRender());
}

TEST (AdjustPanels, TheTextureStyleSegmentWritesMergeStyle)
{
    ShownStyle shown ("Antique");
    auto* segment = editorOf (*shown.style).mergeStyleControl;
    ASSERT_NE (segment, nullptr);
    ASSERT_EQ (EffectStyleAdjustPage::findRow (*shown.page, "mergeStyleSegment"), segment);
    ASSERT_EQ (segment->getSegmentsAsText(), "Normal,Strong");

    shown.style->mergeStyle = 0;
    // Starting at 0 ("Normal") makes the first click a real change.
    shown.style->updateControls();

    // Snapshot and render counts are running totals over the steps.
    const struct { int button; int expected; int snapshots; } steps[] = {
        { 1, 1, 1 },    // "Strong"
        { 0, 0, 2 },    // "Normal"
    };

    for (const auto& step : steps)
    {
        auto* button = segment->getSegments()->getButtons()[(size_t) step.button];
        shown.mouse.click (shown.centreOf (*button));
        shown.settle();

        EXPECT_EQ (shown.style->mergeStyle, step.expected);
        EXPECT_EQ (shown.host.snapshots, step.snapshots);
        EXPECT_EQ (shown.renders.renderRequests, step.snapshots);
    }
}

TEST (AdjustPanels, SwitchingStylesRebuildsAndForgetsThePages)
{
    // No manager, host or window here: pages are only built and deleted, as when the user switches
    // styles.
    LayerPanelControls controls;
    ThumbnailArchive archive;
    FakeToolkitHost toolkitHost;
    seedRandomFloat (3);

    std::unique_ptr<EffectStyle> styles[] = {
        std::unique_ptr<EffectStyle> (createEffectStyle ("Patinelle")),
        std::unique_ptr<EffectStyle> (createEffectStyle ("Antique")),
        std::unique_ptr<EffectStyle> (createEffectStyle ("Faded")) };

    const size_t expectedRows[] = { 7, 9, 8 };
    EffectStyle* previous = nullptr;

    // Ten passes over three styles build each page more than once, each time after the previous
    // style's page was deleted.
    for (int i = 0; i < 10; ++i)
    {
        auto& style = *styles[(size_t) i % 3];

        if (previous != nullptr)
            previous->deleteControls();

        style.createControls();
        ASSERT_EQ (style.getTabComponents().size(), 1u);
        EXPECT_EQ (EffectStyleAdjustPage::describe (*style.getTabComponents().front()).size(), expectedRows[(size_t) i % 3]);

        // A change reaches the page while it exists; after deleteControls nothing points into it.
        style.randomize();
        previous = &style;
    }

    previous->deleteControls();

    for (auto& style : styles)
    {
        EXPECT_TRUE (style->getTabComponents().empty());
        EXPECT_EQ (editorOf (*style).mergeStyleControl, nullptr);
        EXPECT_EQ (editorOf (*style).overlayList, nullptr);
        EXPECT_EQ (editorOf (*style).borderList, nullptr);
        EXPECT_EQ (editorOf (*style).overlayChooser, nullptr);
        EXPECT_EQ (editorOf (*style).borderChooser, nullptr);

        // Without a page these touch no control.
        style->updateControls();
        style->randomize();
    }
}

TEST (AdjustPanels, ListsSelectTheStyleNamesAndShowNothingForMissingOnes)
{
    ShownStyle shown ("Antique");
    auto* overlays = editorOf (*shown.style).overlayChooser;
    auto* borders = editorOf (*shown.style).borderChooser;
    ASSERT_NE (overlays, nullptr);
    ASSERT_NE (borders, nullptr);
    EXPECT_EQ (overlays, editorOf (*shown.style).overlayList->getImageList());
    EXPECT_EQ (borders, editorOf (*shown.style).borderList->getImageList());

    // The border list's face carries the same tooltip as the overlay list's.
    for (auto* list : { overlays, borders })
    {
        EXPECT_EQ (list->callback, EffectStyleEditor::of (*shown.style));
        ASSERT_NE (list->getFace(), nullptr);
        EXPECT_EQ (list->getFace()->getTooltip(), "Select an Overlay.");
    }

    EXPECT_EQ (overlays->getGroupName(), "Patinelle_Thumbnail_Overlays");
    EXPECT_EQ (borders->getGroupName(), "Patinelle_Thumbnail_OldBorders");
    EXPECT_EQ (overlays->title, "Worn Paper");
    EXPECT_EQ (borders->title, "Old Border");

    // A name matches with or without its extension and in any case, so "border-01.PNG" selects
    // index 0; an empty or unknown name selects -1. Indices follow the order the archive was
    // written.
    const struct { const char* overlay; const char* border; int overlayIndex; int borderIndex; } cases[] = {
        { "grunge-02", "border-02", 1, 1 },
        { "grunge-03.jpg", "border-01.PNG", 2, 0 },
        { "from-a-preset", "", -1, -1 },        // a texture the archive lacks, no border
        { "", "nowhere", -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.overlay) + " / " + c.border);
        shown.style->backGroundFileName = c.overlay;
        shown.style->borderFileName = c.border;
        shown.style->updateControls();

        EXPECT_EQ (overlays->getSelectedIndex(), c.overlayIndex);
        EXPECT_EQ (borders->getSelectedIndex(), c.borderIndex);
    }

    // Showing the style's values in the lists never asks for an undo snapshot.
    EXPECT_EQ (shown.host.snapshots, 0);
}

TEST (AdjustPanels, AThumbnailChoiceRendersOnceWithoutRebuildingThePage)
{
    ShownStyle shown ("Faded");
    const auto rowsBefore = shown.page->getController()->getItems();
    auto* overlays = editorOf (*shown.style).overlayChooser;
    ASSERT_NE (overlays, nullptr);

    // What the list reports when the user picks the third thumbnail.
    overlays->callback->imageListSelectionChanged (overlays, 2);
    pumpPendingMessages();

    // The stored name drops the extension: index 2 is "grunge-03.jpg", stored as "grunge-03".
    EXPECT_EQ (shown.style->backGroundFileName, "grunge-03");
    EXPECT_EQ (shown.host.snapshots, 1);
    EXPECT_EQ (shown.renders.renderRequests, 1);
    // Same rows and same chooser pointer: the page was updated in place, not rebuilt.
    EXPECT_EQ (shown.page->getController()->getItems(), rowsBefore);
    EXPECT_EQ (editorOf (*shown.style).overlayChooser, overlays);

    // The border list's report after its panel closed sets the same border again.
    editorOf (*shown.style).borderChooser->callback->imageListSelectionChanged (editorOf (*shown.style).borderChooser, 1);
    EXPECT_EQ (shown.style->borderFileName, "border-02");
    // Reporting the border already set still counts as an edit: one more snapshot and render each.
    EXPECT_EQ (shown.host.snapshots, 2);
    EXPECT_EQ (shown.renders.renderRequests, 2);
}

TEST (AdjustPanels, ColourRowsBindTheStyleColours)
{
    const struct { const char* cls; const char* row; uint32_t EffectStyleSettings::* colour; const char* chip; } cases[] = {
        { "Antique", "imageAgeSlider", &EffectStyleSettings::ageColor, "Select a new color." },
        { "Antique", "paperAgeSlider", &EffectStyleSettings::paperAgeColor, "Select a new tint color." },
        { "Faded", "paperAgeSlider", &EffectStyleSettings::paperAgeColor, "Select a new tint color." },
        { "Patinelle", "imageAgeSlider", &EffectStyleSettings::ageColor, "Select a new color." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cls) + " " + c.row);
        ShownStyle shown (c.cls);
        auto* row = dynamic_cast<SxColorChipSelectionSlider*> (EffectStyleAdjustPage::findRow (*shown.page, c.row));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->mColorPicker->getTooltip(), c.chip);
        EXPECT_EQ (row->mControlChangedCallback, EffectStyleEditor::of (*shown.style));

        // A chip change writes the style's colour and ends in one snapshot and one render.
        row->colorPickerChanged (row->mColorPicker, sxPackColour (255, 10, 20, 30));
        EXPECT_EQ (shown.style->*c.colour, sxPackColour (255, 10, 20, 30));
        EXPECT_EQ (shown.host.snapshots, 1);
        EXPECT_EQ (shown.renders.renderRequests, 1);
    }

    // Faded's paper-age row has its own tooltip.
    ShownStyle faded ("Faded");
    auto* paperAge = dynamic_cast<SxSlider*> (EffectStyleAdjustPage::findRow (*faded.page, "paperAgeSlider"));
    ASSERT_NE (paperAge, nullptr);
    EXPECT_EQ (paperAge->getSlider()->getTooltip(), "Controls the strength and tint of the paper");
}

TEST (AdjustPanels, AColourPickedInTheBorderPanelSurvivesItsPageGoingWhileThePanelIsOpen)
{
    // The border list tells the style of its panel only when the panel closes. Choosing
    // another style deletes the page first, with the panel (and perhaps the colour
    // selector) still open: the colour picked there must stay with the style.
    const struct { const char* cls; bool whileSelectorOpen; } cases[] = {
        { "Patinelle", false },     // the selector closed, the list's panel open
        { "Antique", true },        // the selector itself still open
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cls) + (c.whileSelectorOpen ? ", selector open" : ", panel open"));
        ShownStyle shown (c.cls);
        shown.toolkitHost.mainComponent = &shown.window;
        shown.toolkitHost.mainWindow = &shown.window;

        auto* list = editorOf (*shown.style).borderList->getImageList();
        ASSERT_NE (list->getFace(), nullptr);
        // The picked colour must differ from the style's current paper colour, or the final check
        // would prove nothing.
        const auto picked = packedFromColour (juce::Colour (12, 140, 200));
        ASSERT_NE (shown.style->paperColor, picked);

        // The user opens the border panel through its face...
        shown.mouse.click (shown.centreOf (*list->getFace()));
        // Waits until the slide panel exists and its opening animation has finished.
        pumpMessagesUntil ([&] { return list->getSlidePanel() != nullptr
                                     && ! list->getAnimator().isAnimating (list->getSlidePanel()); }, 5000);
        shown.settle();
        ASSERT_TRUE (list->isOpen());
        ASSERT_NE (list->getPicker(), nullptr);
        auto* chip = list->getPicker()->getPicker();

        // ... clicks the background colour chip, whose selector runs in a loop of its own,
        // and picks a colour there (what a drag in the selector broadcasts).
        bool selectorShown = false;
        // The chip click below runs the selector in a loop of its own and returns only when it
        // closes, so this posted callback runs inside that loop while the selector is shown. It
        // picks the colour, then either deletes the page or presses Escape to end the loop.
        juce::MessageManager::callAsync ([&]
        {
            selectorShown = chip->getCallOut() != nullptr;
            auto* selector = chip->getSelector();
            // Setting the colour silently and then sending one synchronous change message
            // broadcasts it once, as a drag would.
            selector->setCurrentColour (colourFromPacked (picked), juce::dontSendNotification);
            selector->sendSynchronousChangeMessage();

            if (c.whileSelectorOpen)
                shown.style->deleteControls();
            else
                pressKey (shown.window, juce::KeyPress::escapeKey);
        });

        shown.mouse.click (shown.centreOf (*chip));
        // Proves the callback ran while the selector's call-out was up.
        EXPECT_TRUE (selectorShown);

        if (! c.whileSelectorOpen)
        {
            // Escape closed only the selector; the list's panel stays open while the page is
            // deleted under it.
            ASSERT_TRUE (list->isOpen());
            EXPECT_EQ (chip->getCallOut(), nullptr);
            shown.style->deleteControls();
        }

        // The page is already deleted, so the pointer is cleared and ShownStyle's destructor does
        // not hand a dead component to the window.
        shown.page = nullptr;
        shown.settle();
        EXPECT_TRUE (shown.style->getTabComponents().empty());
        EXPECT_EQ (shown.style->paperColor, picked);
    }
}
