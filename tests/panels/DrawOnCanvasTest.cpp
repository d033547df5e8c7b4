/*
 * Tests for the draw-on-canvas component and the dialog that hosts it, driven through pen calls on
 * white alpha masks. The canvas records each press as a stroke of points spaced one step apart and
 * stamps a brush dab into the mask at each point, scaled to the mask's size. The helpers measure
 * the ink's weighted centre and compare masks byte for byte. The dialog tests check that Cancel or
 * an outside click restores the mask it was given, while Apply reports the strokes to the owner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PanelsTestSupport.h"
#include "drawing/strokes/SxBrush.h"
#include "panels/SxDrawOnCanvas.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    // Callback owner that keeps the last reported sender and strokes and counts the reports, so
    // tests can check both whether a report came and what it held.
    struct StrokeOwner  : SxDrawOnCanvasComponentCallback
    {
        void canvasStrokesChanged (juce::Component* sender, SxCanvasStrokes s) override
        {
            lastSender = sender;
            strokes = std::move (s);
            ++reports;
        }

        juce::Component* lastSender = nullptr;
        SxCanvasStrokes strokes;
        int reports = 0;
    };

    SxImageAlphaByte whiteMask (int w, int h)
    {
        SxImageAlphaByte mask (w, h);
        // Fills the mask as one run of w * h bytes from row 0, so the mask's rows must be
        // contiguous with no padding.
        std::fill (mask.getLinePointer (0), mask.getLinePointer (0) + (size_t) w * (size_t) h, (uint8_t) 255);
        return mask;
    }

    /** The centre of the changed (lowered) bytes, or (-1, -1). */
    juce::Point<float> centreOfInk (const SxImageAlphaByte& mask)
    {
        // Each byte below 255 counts with weight 255 minus its value, so darker ink pulls the
        // centre harder; a byte of 200, for example, weighs 55.
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.getLinePointer (y)[x] < 255)
                {
                    const double w = 255 - mask.getLinePointer (y)[x];
                    sx += x * w; sy += y * w; n += w;
                }
        return n > 0 ? juce::Point<float> ((float) (sx / n), (float) (sy / n)) : juce::Point<float> (-1, -1);
    }

    bool sameBytes (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // Sizes are compared first; the byte run is then read as contiguous, like the fill in
        // whiteMask.
        return a.width == b.width && a.height == b.height
            && std::equal (a.getLinePointer (0), a.getLinePointer (0) + (size_t) a.width * (size_t) a.height, b.getLinePointer (0));
    }
}

// A press and release with no movement must give one stroke of one point, one dab and one report
// to the owner.
TEST (DrawOnCanvas, AClickStampsOneDabAndRecordsAOnePointStroke)
{
    StrokeOwner owner;
    SxDrawOnCanvasComponent canvas ("canvas", &owner);
    canvas.setSize (700, 250);
    auto mask = whiteMask (700, 250);
    canvas.setMask (&mask);

    canvas.penDown (100, 50);
    canvas.penUp();

    ASSERT_EQ (canvas.getStrokes().size(), 1u);
    EXPECT_EQ (canvas.getStrokes()[0].size(), 1u);
    EXPECT_EQ (canvas.getDabsStamped(), 1);
    EXPECT_EQ (owner.reports, 1);
    EXPECT_EQ (owner.strokes.size(), 1u);

    const auto ink = centreOfInk (mask);
    EXPECT_NEAR (ink.x, 100.0f, 1.0f);
    EXPECT_NEAR (ink.y, 50.0f, 1.0f);

    // The dirty area is the dab's half side plus one around the point.
    const int half = canvas.getBrush()->getDab (1.0f, 0.0f)->width / 2 + 1;
    // The dirty rect is the point plus and minus the half side on both axes, so a dab 20 wide
    // gives 11 and a rect from (89, 39) to (111, 61).
    EXPECT_EQ (canvas.getLastDirtyRect(), SxRect (100.0f - half, 50.0f - half, 100.0f + half, 50.0f + half));
    // The display image mirrors the mask: the red channel at the pressed pixel equals the mask
    // byte there.
    EXPECT_EQ (canvas.getDisplayImage().getPixelAt (100, 50).getRed(), mask.getLinePointer (50)[100]);
}

// With the canvas's owner null, pen events still record and stamp without any report.
TEST (DrawOnCanvas, DragsRecordPointsOneStepApartAndShortMovesWait)
{
    SxDrawOnCanvasComponent canvas ("canvas", nullptr);
    canvas.setSize (700, 250);
    auto mask = whiteMask (700, 250);
    canvas.setMask (&mask);
    // The spacing between recorded points is the dab width divided by seven.
    const float step = (float) canvas.getBrush()->getDab (1.0f, 0.0f)->width / 7.0f;

    canvas.penDown (100, 100);
    // Half a step from the press is too short, so no point is added yet.
    canvas.penMoveTo (100 + step * 0.5f, 100);
    EXPECT_EQ (canvas.getStrokes()[0].size(), 1u);

    // 3.5 steps from the press adds three points at whole steps; the last half step waits for
    // later movement.
    canvas.penMoveTo (100 + step * 3.5f, 100);
    const auto& points = canvas.getStrokes()[0];
    ASSERT_EQ (points.size(), 4u);

    for (size_t i = 1; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].x - points[i - 1].x, step, 1e-3f);
        EXPECT_EQ (points[i].y, 100.0f);
    }

    // One dab for the press and one for each of the three interpolated points.
    EXPECT_EQ (canvas.getDabsStamped(), 4);
}

TEST (DrawOnCanvas, FarAndNonFinitePointsAreHeldToTheCanvasReach)
{
    // Replayed events may hold any number: a far point once interpolated points until
    // memory ran out, and 1e30 overflowed the point count.
    SxDrawOnCanvasComponent canvas ("canvas", nullptr);
    canvas.setSize (700, 250);
    auto mask = whiteMask (700, 250);
    canvas.setMask (&mask);
    const float step = (float) canvas.getBrush()->getDab (1.0f, 0.0f)->width / 7.0f;

    canvas.penDown (100, 100);
    // NaN and infinite moves are dropped and leave the stroke at its single press point.
    canvas.penMoveTo (std::numeric_limits<float>::quiet_NaN(), 100);
    canvas.penMoveTo (std::numeric_limits<float>::infinity(), 100);
    EXPECT_EQ (canvas.getStrokes()[0].size(), 1u);

    canvas.penMoveTo (1.0e30f, -1.0e30f);
    const auto& points = canvas.getStrokes()[0];
    ASSERT_FALSE (points.empty());

    // Held one canvas width beyond the right edge and one beyond the top: no more
    // points than that distance holds.
    EXPECT_LE (points.back().x, 700.0f + 700.0f);
    EXPECT_GE (points.back().y, -700.0f);
    // The clamped end lies 1300 to the right of x = 100 and 800 above y = 100, so the point count
    // can be at most that distance in steps plus two.
    EXPECT_LE ((float) points.size(), std::hypot (1300.0f, 800.0f) / step + 2.0f);

    // A press at a point that is not finite starts no stroke.
    canvas.penUp();
    canvas.penDown (std::numeric_limits<float>::quiet_NaN(), 0);
    // The NaN press adds no stroke, so the count stays at the one from before.
    EXPECT_EQ (canvas.getStrokes().size(), 1u);
}

TEST (DrawOnCanvas, MasksOfOtherSizesAreDrawnAtScaledPositions)
{
    // Each mask size is paired with where a press at (100, 50) on the 700 x 250 canvas should land
    // in that mask.
    const struct { int w, h; float x, y; } cases[] = {
        { 1400, 500, 200.0f, 100.0f },   // twice the canvas: doubled
        { 350, 125, 50.0f, 25.0f },      // half the canvas: halved, never all at (0, 0)
        { 700, 250, 100.0f, 50.0f },
    };

    for (auto& c : cases)
    {
        SxDrawOnCanvasComponent canvas ("canvas", nullptr);
        canvas.setSize (700, 250);
        auto mask = whiteMask (c.w, c.h);
        canvas.setMask (&mask);
        canvas.penDown (100, 50);
        canvas.penUp();

        const auto ink = centreOfInk (mask);
        EXPECT_NEAR (ink.x, c.x, 1.0f) << c.w;
        EXPECT_NEAR (ink.y, c.y, 1.0f) << c.w;
    }
}

TEST (DrawOnCanvas, ClearFillsTheWholeMaskAndWithoutAMaskNothingIsDrawn)
{
    SxDrawOnCanvasComponent canvas ("canvas", nullptr);
    canvas.setSize (700, 250);
    // With no mask set, the press still records a stroke.
    canvas.penDown (10, 10);    // no mask: recorded, not drawn
    EXPECT_EQ (canvas.getStrokes().size(), 1u);

    // A fresh mask is all zero, so clearing must set every byte to 255, not only those under
    // earlier ink.
    SxImageAlphaByte mask (700, 250);    // all 0, also outside any drawing
    canvas.setMask (&mask);
    canvas.clearCanvas();
    EXPECT_TRUE (canvas.getStrokes().empty());
    EXPECT_TRUE (sameBytes (mask, whiteMask (700, 250)));
    // The display image's far corner turns white as well, so the clear covers the display as well
    // as the mask.
    EXPECT_EQ (canvas.getDisplayImage().getPixelAt (699, 249), juce::Colours::white);
}

TEST (DrawOnCanvas, RedrawStampsTheStrokesScaledFromTheReferenceCanvas)
{
    SxDrawOnCanvasComponent canvas ("canvas", nullptr);
    canvas.setSize (700, 250);
    auto mask = whiteMask (1400, 500);
    canvas.setMask (&mask);
    // Setting strokes records them but leaves the mask untouched until redrawStrokes runs.
    canvas.setStrokes ({ { SxPoint (300, 100) } });
    EXPECT_TRUE (sameBytes (mask, whiteMask (1400, 500)));

    canvas.redrawStrokes();
    const auto ink = centreOfInk (mask);
    // The point (300, 100) on the 700 x 250 canvas is doubled for the 1400 x 500 mask, giving
    // (600, 200).
    EXPECT_NEAR (ink.x, 600.0f, 1.0f);
    EXPECT_NEAR (ink.y, 200.0f, 1.0f);
}

namespace
{
    // A 1000 x 600 main component registered with the toolkit host, alongside settings and a
    // recording owner, for the dialog to open over.
    struct DialogScene
    {
        DialogScene()
        {
            main.setSize (1000, 600);
        }

        FakePanelHost panelHost;
        juce::Component main;
        FakeToolkitHost host { &main };
        StrokeOwner owner;
    };
}

TEST (DrawCanvasDialog, BuildsTheBoxAndCancelPutsTheMaskBack)
{
    DialogScene scene;
    auto mask = whiteMask (700, 250);
    // One byte is set off white so that the restore on Cancel is checked against real content, not
    // just against white.
    mask.getLinePointer (3)[3] = 17;
    const SxImageAlphaByte before (mask);

    SxDrawCanvasDialogComponent dialog ("dialog", &scene.owner);
    dialog.buildDialog (0, {}, &mask, "Sign");
    ASSERT_TRUE (dialog.isOpen());
    auto* box = dialog.getContainer();
    // The 800 x 396 box is centred in the 1000 x 600 main component: (1000 - 800) / 2 = 100 and
    // (600 - 396) / 2 = 102.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (100, 102, 800, 396));
    EXPECT_EQ (dialog.getCanvas()->getBounds(), juce::Rectangle<int> (50, 70, 700, 250));
    EXPECT_EQ (dialog.getApplyButton()->getBounds(), juce::Rectangle<int> (550, 330, 72, 26));

    dialog.getCanvas()->penDown (200, 100);
    dialog.getCanvas()->penMoveTo (260, 120);
    dialog.getCanvas()->penUp();
    EXPECT_FALSE (sameBytes (mask, before));    // the owner sees the drawing at once
    EXPECT_EQ (scene.owner.reports, 0);         // the canvas's reports go to the dialog

    // Cancel is driven by passing its button to controlChanged, as a click would.
    dialog.controlChanged (dialog.getCancelButton());
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_EQ (scene.main.getNumChildComponents(), 0);
    EXPECT_TRUE (sameBytes (mask, before));
    EXPECT_EQ (scene.owner.reports, 0);
    // Called after the close to check that setting the brush size with no box open is tolerated.
    dialog.setBrushSize (30.0f);    // the box is gone: nothing to reach
}

TEST (DrawCanvasDialog, ApplyHandsOverTheStrokesAndLeavesAnUntouchedMaskAlone)
{
    DialogScene scene;
    auto mask = whiteMask (700, 250);
    const SxImageAlphaByte before (mask);

    {
        SxDrawCanvasDialogComponent dialog ("dialog", &scene.owner);
        dialog.buildDialog (0, {}, &mask, "Sign");
        // Applying with nothing drawn still reports once, with empty strokes and the mask as it
        // was.
        dialog.controlChanged (dialog.getApplyButton());
        EXPECT_EQ (scene.owner.reports, 1);
        EXPECT_TRUE (scene.owner.strokes.empty());
        EXPECT_TRUE (sameBytes (mask, before));
    }

    SxDrawCanvasDialogComponent dialog ("dialog", &scene.owner);
    // The dialog is opened with a two-point stroke already present.
    dialog.buildDialog (0, { { SxPoint (1, 1), SxPoint (2, 2) } }, &mask, "Sign");
    dialog.getCanvas()->penDown (300, 100);
    dialog.getCanvas()->penUp();
    // Clear drops both the given stroke and the new click and whitens the mask, yet leaves the
    // dialog open.
    dialog.controlChanged (dialog.getClearButton());
    EXPECT_TRUE (dialog.isOpen());
    EXPECT_TRUE (sameBytes (mask, before));
    dialog.getCanvas()->penDown (300, 100);
    dialog.getCanvas()->penUp();
    dialog.controlChanged (dialog.getApplyButton());
    EXPECT_EQ (scene.owner.reports, 2);
    // Only the stroke drawn after Clear reaches the owner, with the dialog as sender.
    ASSERT_EQ (scene.owner.strokes.size(), 1u);
    EXPECT_EQ (scene.owner.lastSender, &dialog);
    EXPECT_FALSE (sameBytes (mask, before));
}

TEST (DrawCanvasDialog, AClickOutsideClosesTheBoxLikeCancel)
{
    DialogScene scene;
    auto mask = whiteMask (700, 250);
    const SxImageAlphaByte before (mask);

    SxDrawCanvasDialogComponent dialog ("dialog", &scene.owner);
    dialog.buildDialog (0, {}, &mask, "Sign");
    dialog.getCanvas()->penDown (300, 100);
    dialog.getCanvas()->penUp();
    // Stands in for a mouse release outside the modal box.
    dialog.getContainer()->mouseUpWhenModal();

    EXPECT_FALSE (dialog.isOpen());
    // Once closed, the dialog no longer hands out its canvas.
    EXPECT_EQ (dialog.getCanvas(), nullptr);
    EXPECT_TRUE (sameBytes (mask, before));
    EXPECT_EQ (scene.owner.reports, 0);
}
