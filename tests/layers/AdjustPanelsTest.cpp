/*
 * Tests the adjust page that each effect style builds, for the Antique, Faded and Patinelle
 * styles. ThumbnailArchive writes a temporary content archive holding overlay and border images
 * under both their full-size and thumbnail groups and points the content loader at it; ShownStyle
 * creates a style in a LayerManager with counting hosts, builds its controls and places the first
 * tab page in a desktop window so MouseDriver events travel the framework's whole path. The tests
 * compare each page's rows with expected tables, check tooltips and value bindings, check that a
 * slider drag and a segment click each write one value with one undo snapshot and one render
 * request, and check that deleteControls leaves no pointer into a deleted page.
 */
#include "LayerTestSupport.h"
#include "layers/styles/StyleTestArchive.h"
#include "toolkit/ToolkitTestSupport.h"

#include "core/util/SxRandom.h"
#include "layers/panel/EffectStyleAdjustPage.h"
#include "layers/styles/EffectStyle.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSlider.h"

#include <gtest/gtest.h>

namespace
{
    /** A content archive holding the full-size groups and their thumbnail groups. */
    struct ThumbnailArchive
    {
        ThumbnailArchive()
        {
            SxContentArchiveWriter writer;
            // One encoded overlay and one encoded border image are shared by every entry of their
            // groups.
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

            // The cache is cleared after switching archives so no image decoded from an earlier
            // archive is served.
            writer.writeTo (file.getFile());
            setContentArchiveFile (file.getFile());
            getContentColorImageCache().clear();
        }

        ~ThumbnailArchive()
        {
            // Unsets the archive and clears the cache again so later tests start without these
            // images.
            setContentArchiveFile ({});
            getContentColorImageCache().clear();
        }

        // A member, so the archive file lives exactly as long as the fixture.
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
        // A fixed seed makes the style's random start values the same on every run.
        explicit ShownStyle (const char* className)
        {
            seedRandomFloat (7);
            style = createEffectStyle (className);
            // Render requests go to renders; undo snapshots from the style go to host.
            manager.callback = &renders;
            manager.addLayer (style);
            style->layerCallback = &host;
            style->createControls();

            // The first tab component is the adjust page; it is sized to the window's 256 by 700.
            page = style->getTabComponents().front();
            window.addAndMakeVisible (page);
            page->setBounds (0, 0, 256, 700);
        }

        // The page is taken out of the window before deleteControls tears the controls down, so
        // the window never holds a deleted child.
        ~ShownStyle()
        {
            window.removeChildComponent (page);
            style->deleteControls();
        }

        /** Dispatches for a while so that every asynchronous report has arrived. */
        void settle()
        {
            // Waits until the snapshot count passes its value at entry, for up to 2000, then
            // dispatches for another 200 with a predicate that never holds, so reports that follow
            // the snapshot also arrive; with no new snapshot the first wait runs to its limit.
            const auto snapshots = host.snapshots;
            pumpMessagesUntil ([&] { return host.snapshots > snapshots; }, 2000);
            pumpMessagesUntil ([] { return false; }, 200);
        }

        juce::Point<int> centreOf (juce::Component& c)
        {
            // The component's centre in window coordinates, where mouse events are sent.
            return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
        }

        // Declared first, so the archive is in place before the style is created and outlives
        // every other member.
        ThumbnailArchive archive;
        FakeToolkitHost toolkitHost;
        FakeLayerHost layerHost;
        CountingLayerHost host;
        FakeManagerCallback renders;
        LayerManager manager;
        DesktopWindow window { 256, 700 };
        // Sends its mouse events into window.
        MouseDriver mouse { window };
        EffectStyle* style = nullptr;
        SxMainTabComponent* page = nullptr;
    };

    using Rows = std::vector<std::pair<juce::String, juce::String>>;
}

//==============================================================================
TEST (AdjustPanels, EachStyleStacksItsRowsInTableOrder)
{
    // Expected rows of the Antique page as pairs of row id and label, top to bottom.
    const Rows antique {
        { "mergeStyleSegment", "Texture Style" }, { "imageAgeSlider", "Image Age" }, { "paperAgeSlider", "Paper Age" },
        { "fadeOutSlider", "Fade Out" }, { "imageStrengthSlider", "Image Strength" },
        { "imageEnhanceSlider", "Enhance Image" }, { "textureStrengthSlider", "Texture Strength" },
        { "ovleryImageList", "Worn Paper" }, { "borderImageList", "Old Border" } };

    // Faded drops Antique's first row, the texture style segment, leaving eight rows.
    const Rows faded (antique.begin() + 1, antique.end());

    // Patinelle starts from Faded, drops "Paper Age" at index 1 and relabels what is then index 4,
    // textureStrengthSlider, as "Paper Strength": seven rows.
    Rows patinelle (faded);
    patinelle.erase (patinelle.begin() + 1);
    patinelle[4].second = "Paper Strength";

    // Holds references to the tables above, which outlive the loop.
    const struct { const char* cls; const Rows& rows; } cases[] = {
        { "Antique", antique }, { "Faded", faded }, { "Patinelle", patinelle } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cls);
        ShownStyle shown (c.cls);

        EXPECT_EQ (shown.page->getName(), "Adjust");
        // describe lists every row's id and label in stacking order, so both order and labels must
        // match.
        EXPECT_EQ (EffectStyleAdjustPage::describe (*shown.page), c.rows);

        // The tab button shows the adjust icon at half size and carries no text.
        auto* tab = shown.page->getTabButton();
        ASSERT_NE (tab, nullptr);
        EXPECT_EQ (tab->getBounds().getWidth(), 24);
        EXPECT_EQ (tab->getBounds().getHeight(), 24);
        EXPECT_TRUE (tab->title.isEmpty());

        // Only the Antique page has a texture style segment, matching its table.
        EXPECT_EQ (shown.style->mergeStyleControl != nullptr, juce::String (c.cls) == "Antique");
    }
}

TEST (AdjustPanels, TooltipsAndBindingsFollowTheTables)
{
    // value points to the EffectStyleSettings member the row should edit.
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
        // A row that is not an SxSlider casts to null and stops the case.
        auto* row = dynamic_cast<SxSlider*> (EffectStyleAdjustPage::findRow (*shown.page, c.row));
        ASSERT_NE (row, nullptr);

        EXPECT_EQ (row->getSlider()->getTooltip(), c.tooltip);
        // The slider's value pointer must be the address of the style's own field, so the slider
        // edits that field directly.
        EXPECT_EQ (row->getSlider()->getValuePointer(), &(static_cast<EffectStyleSettings&> (*shown.style).*c.value));
        // The shown value starts equal to the field.
        EXPECT_FLOAT_EQ ((float) row->getSlider()->getValue(), shown.style->*c.value);
    }
}

TEST (AdjustPanels, ASliderReleaseWritesOnceWithOneSnapshotAndOneRender)
{
    ShownStyle shown ("Patinelle");
    auto* row = dynamic_cast<SxSlider*> (EffectStyleAdjustPage::findRow (*shown.page, "textureStrengthSlider"));
    ASSERT_NE (row, nullptr);

    auto* slider = row->getSlider();
    // Sets a known value and pushes it to the controls before dragging.
    shown.style->textureStrength = 0.2f;
    shown.style->updateControls();
    ASSERT_FLOAT_EQ ((float) slider->getValue(), 0.2f);

    const auto area = shown.window.getLocalArea (slider, slider->getLocalBounds());
    // The drag runs from a fifth to four fifths of the slider's width along its vertical centre.
    const juce::Point<int> from (area.getX() + area.getWidth() / 5, area.getCentreY());
    const juce::Point<int> to (area.getX() + area.getWidth() * 4 / 5, area.getCentreY());

    // A move long after the previous event, so the press starts a fresh gesture.
    shown.mouse.move (from, 1000);
    shown.mouse.down (from);

    // Six steps of 30 each; step 6 lands exactly on to.
    for (int step = 1; step <= 6; ++step)
        shown.mouse.drag (from + (to - from) * step / 6, 30);

    // Nothing is written while the slider is dragged.
    pumpPendingMessages();
    // Pending messages were dispatched and still neither the value nor the snapshot count moved
    // mid-drag.
    EXPECT_FLOAT_EQ (shown.style->textureStrength, 0.2f);
    EXPECT_EQ (shown.host.snapshots, 0);

    shown.mouse.up (to);
    // settle waits for the snapshot that the release causes.
    shown.settle();

    // The "Paper Strength" row moves textureStrength.
    EXPECT_GT (shown.style->textureStrength, 0.6f);
    // Exactly one snapshot, one render request and a pending render after the release.
    EXPECT_EQ (shown.host.snapshots, 1);
    EXPECT_EQ (shown.renders.renderRequests, 1);
    EXPECT_TRUE (shown.style->needsRender());
}

TEST (AdjustPanels, TheTextureStyleSegmentWritesMergeStyle)
{
    ShownStyle shown ("Antique");
    auto* segment = shown.style->mergeStyleControl;
    ASSERT_NE (segment, nullptr);
    ASSERT_EQ (EffectStyleAdjustPage::findRow (*shown.page, "mergeStyleSegment"), segment);
    // Exactly two segments, Normal and Strong.
    ASSERT_EQ (segment->getSegmentsAsText(), "Normal,Strong");

    // Starts from Normal so the first click changes the value.
    shown.style->mergeStyle = 0;
    shown.style->updateControls();

    // Counts are cumulative across steps: each click adds one snapshot and one render request.
    const struct { int button; int expected; int snapshots; } steps[] = {
        { 1, 1, 1 },    // "Strong"
        { 0, 0, 2 },    // "Normal"
    };

    for (const auto& step : steps)
    {
        // Button index 1 is "Strong", 0 is "Normal".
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
    // These styles have no window, manager or counting hosts; only their controls are built and
    // torn down.
    ThumbnailArchive archive;
    FakeToolkitHost toolkitHost;
    seedRandomFloat (3);

    std::unique_ptr<EffectStyle> styles[] = {
        std::unique_ptr<EffectStyle> (createEffectStyle ("Patinelle")),
        std::unique_ptr<EffectStyle> (createEffectStyle ("Antique")),
        std::unique_ptr<EffectStyle> (createEffectStyle ("Faded")) };

    // Rows per style in the order of styles: Patinelle 7, Antique 9, Faded 8, as in the tables of
    // the first test.
    const size_t expectedRows[] = { 7, 9, 8 };
    EffectStyle* previous = nullptr;

    // Ten rounds cycle through the three styles, so each page is built and deleted several times:
    // Patinelle in rounds 0, 3, 6 and 9, the others three times each.
    for (int i = 0; i < 10; ++i)
    {
        auto& style = *styles[(size_t) i % 3];

        // The previous style's page is deleted before the next one is built; round 0 has none.
        if (previous != nullptr)
            previous->deleteControls();

        style.createControls();
        ASSERT_EQ (style.getTabComponents().size(), 1u);
        EXPECT_EQ (EffectStyleAdjustPage::describe (*style.getTabComponents().front()).size(), expectedRows[(size_t) i % 3]);

        // A change reaches the page while it exists; after deleteControls nothing points into it.
        style.randomize();
        previous = &style;
    }

    // Round 9 left Patinelle's page; it is deleted here.
    previous->deleteControls();

    for (auto& style : styles)
    {
        // Every control pointer of every style must be null after deleteControls.
        EXPECT_TRUE (style->getTabComponents().empty());
        EXPECT_EQ (style->mergeStyleControl, nullptr);
        EXPECT_EQ (style->overlayList, nullptr);
        EXPECT_EQ (style->borderList, nullptr);
        EXPECT_EQ (style->overlayChooser, nullptr);
        EXPECT_EQ (style->borderChooser, nullptr);

        // Without a page these touch no control.
        style->updateControls();
        style->randomize();
    }
}
