/*
 * Tests the drawing routines of the RGBA byte image and the one-byte alpha mask: rectangle fills
 * and clears, one-pixel and thick lines, circles and discs, threshold bounds, a colour angle, raw
 * rectangle copies, rounded rectangles and a nine-patch frame. Most tests draw on a small fresh
 * image and compare the set of non-zero pixels, gathered by setPixels, with a hand-written set, so
 * a stray pixel anywhere fails. Clipping is checked by drawing past the edges, with huge
 * coordinates, and by comparing a clipped drawing with a shifted copy drawn whole on a larger
 * mask.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/SxImageDrawing.h"

#include <cmath>
#include <set>
#include <utility>

namespace
{
    using PixelSet = std::set<std::pair<int, int>>;

    // Collects each pixel with a non-zero mask value as an (x, y) pair. The ordered set makes two
    // results compare equal whatever order the pixels were drawn in.
    PixelSet setPixels (const SxImageAlphaByte& mask)
    {
        PixelSet s;

        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.getValue (x, y) != 0)
                    s.insert ({ x, y });

        return s;
    }

    // A colour pixel counts when its packed word is non-zero, so a pixel of all zero bytes reads
    // as unset.
    PixelSet setPixels (const SxImageRgbaBytes& image)
    {
        PixelSet s;

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.getPixel (x, y).toWord() != 0)
                    s.insert ({ x, y });

        return s;
    }

    // Exact float equality is enough here, since the expected edges are whole numbers or inputs
    // passed through unchanged, like 5.7.
    void expectRect (const SxRect& r, float l, float t, float rt, float b)
    {
        EXPECT_EQ (r.left, l);
        EXPECT_EQ (r.top, t);
        EXPECT_EQ (r.right, rt);
        EXPECT_EQ (r.bottom, b);
    }

    // The arguments run alpha, red, green, blue, as the colour-angle and bounds tests below bear
    // out, so this is opaque pure red.
    constexpr uint32_t red = sxPackColour (255, 255, 0, 0);
}

TEST (Drawing, ColourFillRectClipsTheCallersArea)
{
    struct Case { SxRect area; SxRect clipped; int filled; };
    // Each case gives the area passed in, the area fillRect leaves in it and the count filled. For
    // example {-5,-5,2,2} clips to {0,0,2,2} and fills columns 0..2 of rows 0..2, 9 pixels, so
    // both edges are inclusive.
    const Case cases[] = {
        { { -5, -5, 2, 2 },  { 0, 0, 2, 2 },  9 },
        { emptyRect,         { 0, 0, 9, 9 },  100 },
        { { 0, 0, 0, 0 },    { 0, 0, 9, 9 },  100 },   // all-zero counts as empty
        { { 3, 4, 5.7f, 4 }, { 3, 4, 5.7f, 4 }, 3 },
        { { 30, 30, 40, 40 }, { 9, 9, 9, 9 }, 1 },     // clips onto the nearest corner
        { { 6, 2, 4, 3 },    { 6, 2, 4, 3 },  0 },     // right < left: rows skipped
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (10, 10);
        auto area = c.area;
        // fillRect takes the area by reference and writes the clipped rectangle back, so a copy is
        // passed and then compared.
        image.fillRect (area, red);
        expectRect (area, c.clipped.left, c.clipped.top, c.clipped.right, c.clipped.bottom);

        const auto filled = setPixels (image);
        EXPECT_EQ ((int) filled.size(), c.filled);

        for (auto [x, y] : filled)
        {
            EXPECT_EQ (image.getPixel (x, y).toWord(), red);
            // The casts truncate 5.7 to 5, matching the fourth case's fill of columns 3..5 in row
            // 4, three pixels.
            EXPECT_TRUE (x >= (int) c.clipped.left && x <= (int) c.clipped.right
                          && y >= (int) c.clipped.top && y <= (int) c.clipped.bottom);
        }
    }
}

TEST (Drawing, AlphaFillRectAndClearRectStayInsideTheImage)
{
    SxImageAlphaByte mask (6, 5);
    // Corners {1,1} and {3,2} cover columns 1..3 of rows 1..2, the six pixels listed.
    mask.fillRect ({ 1, 1, 3, 2 }, 9);
    EXPECT_EQ (setPixels (mask), (PixelSet { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 1, 2 }, { 2, 2 }, { 3, 2 } }));
    EXPECT_EQ (mask.getValue (2, 2), 9);

    SxImageAlphaByte clipped (6, 5);
    clipped.fillRect ({ -3, 3, 100, 1.0e12f }, 4);   // cut to rows 3..4, every column
    // Two rows of six columns gives the 12.
    EXPECT_EQ (setPixels (clipped).size(), 12u);
    clipped.fillRect (emptyRect, 7);                // the sentinel covers nothing
    EXPECT_EQ (clipped.getValue (0, 0), 0);

    SxImageRgbaBytes image (4, 4);
    image.fill (red);
    // The area clips to columns 2..3 of rows 0..1, so four of the sixteen red pixels are cleared
    // and 12 remain.
    image.clearRect ({ 2, -1, 9, 1 });
    EXPECT_EQ (setPixels (image).size(), 12u);
    EXPECT_EQ (image.getPixel (3, 1).toWord(), 0u);
    EXPECT_EQ (image.getPixel (1, 1).toWord(), red);
}

TEST (Drawing, OnePixelLinesOfBothImageTypes)
{
    struct Case { SxPoint from, to; PixelSet colour, alpha; };
    // From (0,0) to (3,1) the line takes one column at a time and reaches row 1 only at its last
    // pixel.
    const PixelSet shallow { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 1 } };
    const Case cases[] = {
        { { 2, 2 }, { 2, 2 }, { { 2, 2 } }, { { 2, 2 } } },
        { { 0, 0 }, { 3, 1 }, shallow, shallow },
        // Positions are measured from the start point, so the reverse differs.
        { { 3, 1 }, { 0, 0 }, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 1 } }, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 1 } } },
        { { 0, 0 }, { 1, 3 }, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 3 } }, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 3 } } },
        { { -2, -2 }, { 9, 9 }, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        // Both ends on pixel (0, 0): the colour line judges the truncated pixel,
        // the mask line its start point, which lies outside.
        { { -0.5f, 0 }, { -0.2f, 0 }, { { 0, 0 } }, {} },
        { { -40, 1 }, { -30, 2 }, {}, {} },
        { { -1.0e20f, 2 }, { 1.0e20f, 2 }, { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 } }, { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 } } },
    };

    // Each case runs on both image types with the same end points. Only the sub-pixel case expects
    // different sets from the two.
    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (4, 4);
        image.drawLine (c.from, c.to, red);
        EXPECT_EQ (setPixels (image), c.colour) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;

        SxImageAlphaByte mask (4, 4);
        mask.drawLine (c.from, c.to, 200);
        EXPECT_EQ (setPixels (mask), c.alpha) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST (Drawing, ThickLines)
{
    // Thickness 1 is exactly the one-pixel line.
    const std::pair<SxPoint, SxPoint> lines[] = { { { 1, 1 }, { 17, 6 } }, { { 15, 2 }, { 3, 11 } }, { { 5, 5 }, { 5, 5 } } };

    // The third pair has equal ends, so a zero-length line must also match the one-pixel one.
    for (const auto& [a, b] : lines)
    {
        SxImageAlphaByte thick (20, 12), thin (20, 12);
        thick.drawThickLine (a, b, 255, 1.0f);
        thin.drawLine (a, b, 255);
        EXPECT_EQ (setPixels (thick), setPixels (thin));
    }

    // A horizontal line grows towards smaller rows: thickness 3 covers rows 4..5,
    // thickness 4 rows 3..5, on columns 2..12 only.
    struct Case { float thickness; int firstRow, lastRow; };

    for (const auto& c : { Case { 3.0f, 4, 5 }, Case { 4.0f, 3, 5 } })
    {
        SxImageAlphaByte mask (20, 12);
        mask.drawThickLine ({ 2, 5 }, { 12, 5 }, 77, c.thickness);

        PixelSet expected;
        for (int y = c.firstRow; y <= c.lastRow; ++y)
            for (int x = 2; x <= 12; ++x)
                expected.insert ({ x, y });

        EXPECT_EQ (setPixels (mask), expected) << "thickness " << c.thickness;
        // The value passed is written as it is, not blended, even on the first row of the band.
        EXPECT_EQ (mask.getValue (7, c.firstRow), 77);
    }

    // A line that runs off the mask draws exactly the visible part of the same line
    // drawn on a mask that holds it whole.
    struct Offcut { SxPoint from, to; float thickness; };

    for (const auto& c : { Offcut { { -50, -50 }, { 70, 60 }, 5.0f }, Offcut { { 30, -8 }, { -9, 17 }, 6.5f },
                           Offcut { { -3, 30 }, { 8, -40 }, 3.0f }, Offcut { { 25, 3 }, { -30, 9 }, 9.0f } })
    {
        // An offset of 60 puts every end point inside the 140 x 140 mask. For example, (-50,-50)
        // becomes (10,10) and (70,60) becomes (130,120), so the whole mask clips nothing.
        const int offset = 60;
        SxImageAlphaByte part (20, 12), whole (140, 140);
        part.drawThickLine (c.from, c.to, 255, c.thickness);
        whole.drawThickLine ({ c.from.x + offset, c.from.y + offset }, { c.to.x + offset, c.to.y + offset }, 255, c.thickness);

        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (part.getValue (x, y), whole.getValue (x + offset, y + offset)) << x << "," << y;

        // Makes sure the comparison is not satisfied by two empty masks.
        EXPECT_FALSE (setPixels (part).empty());
    }

    // Absurdly long or wide lines draw their visible part and return.
    SxImageAlphaByte far (20, 12);
    far.drawThickLine ({ -1.0e9f, 5 }, { 1.0e9f, 5 }, 255, 3.0f);
    // 40 is 20 columns times 2 rows, the two-row band a thickness of 3 gives, as in the horizontal
    // cases above.
    EXPECT_EQ (setPixels (far).size(), 40u);
    far.drawThickLine ({ -1.0e9f, 3.0e5f }, { 1.0e9f, 3.0e5f }, 255, 1.0e9f);
    // 240 is all 20 x 12 pixels: a band a billion wide around row 300000 still covers every
    // visible row.
    EXPECT_EQ (setPixels (far).size(), 240u);
}

TEST (Drawing, CirclesAndDiscs)
{
    SxImageRgbaBytes outline (11, 11);
    outline.drawCircle ({ 5, 5 }, 2.9f, red);
    // Twelve pixels: the four on the axes two away from the centre and two beside each of them.
    // The centre is left clear.
    EXPECT_EQ (setPixels (outline), (PixelSet { { 5, 3 }, { 5, 7 }, { 3, 5 }, { 7, 5 }, { 4, 3 }, { 6, 3 }, { 4, 7 }, { 6, 7 },
                                                 { 3, 4 }, { 3, 6 }, { 7, 4 }, { 7, 6 } }));

    SxImageRgbaBytes disc (11, 11);
    disc.fillCircle ({ 5, 5 }, 2, red);
    // Rows 4..6 are five wide and rows 3 and 7 three wide, 19 pixels in all.
    const int rowWidths[] = { 0, 0, 0, 3, 5, 5, 5, 3, 0, 0, 0 };
    const auto filled = setPixels (disc);

    for (int y = 0; y < 11; ++y)
    {
        int count = 0;
        for (int x = 0; x < 11; ++x)
            count += (int) filled.count ({ x, y });
        EXPECT_EQ (count, rowWidths[y]) << "row " << y;
    }

    // Near a corner both stay inside the image.
    SxImageRgbaBytes corner (6, 6);
    corner.drawCircle ({ 0, 0 }, 3, red);
    // Only the quarter of the circle that lies inside the image is drawn, with no pixel at
    // negative coordinates.
    EXPECT_EQ (setPixels (corner), (PixelSet { { 0, 3 }, { 3, 0 }, { 1, 3 }, { 3, 1 }, { 2, 2 } }));
    corner.clear();
    corner.fillCircle ({ 1, 1 }, 2, red);
    EXPECT_EQ (setPixels (corner).size(), 15u);   // rows 0..2 four wide, row 3 three
}

TEST (Drawing, BoundsAboveThreshold)
{
    SxImageAlphaByte mask (8, 6);
    // With nothing above the threshold the bounds come back inverted: left is the width 8, top the
    // height 6, right and bottom 0.
    expectRect (mask.getBoundsAbove (0), 8, 6, 0, 0);
    mask.getLinePointer (4)[3] = 1;
    expectRect (mask.getBoundsAbove (0), 3, 4, 3, 4);
    expectRect (mask.getBoundsAbove (1), 8, 6, 0, 0);   // not above the threshold
    mask.getLinePointer (1)[6] = 50;
    // The bounds are inclusive and now span both pixels: left 3, top 1, right 6, bottom 4.
    expectRect (mask.getBoundsAbove (0), 3, 1, 6, 4);

    SxImageRgbaBytes image (8, 6);
    image.setPixel (sxPackColour (200, 0, 0, 0), 2, 5);
    image.setPixel (sxPackColour (10, 255, 255, 255), 7, 0);   // bright but nearly transparent
    // Only alpha is judged, and strictly above the threshold: alpha 10 is left out at 10 and taken
    // in at 9, whatever its colour.
    expectRect (image.getAlphaBoundsAbove (10), 2, 5, 2, 5);
    expectRect (image.getAlphaBoundsAbove (9), 2, 0, 7, 5);
}

TEST (Drawing, ColourAngle)
{
    SxImageRgbaBytes image (3, 1);
    image.setPixel (sxPackColour (10, 110, 110, 10), 0, 0);   // G - A = R - B = 100
    image.setPixel (sxPackColour (0, 0, 50, 0), 1, 0);        // only G - A
    image.setPixel (sxPackColour (255, 128, 128, 128), 2, 0); // G - A = -127, R - B = 0

    const double pi = 3.14159265358979;
    // The expected values fit atan2 (G - A, R - B): 100 over 100 gives pi/4, 50 over 0 gives pi/2
    // and -127 over 0 gives -pi/2. The fractional point reads pixel (0,0).
    EXPECT_NEAR (image.getColourAngle (0.7f, 0.2f), pi / 4, 1e-6);
    EXPECT_NEAR (image.getColourAngle (1, 0), pi / 2, 1e-6);
    EXPECT_NEAR (image.getColourAngle (2, 0), -pi / 2, 1e-6);

    // No difference at all (outside the image reads as 0): no direction, 0.
    EXPECT_EQ (image.getColourAngle (-4, 0), 0.0f);
    // Alpha 40 against green 40, and red 9 against blue 9: both differences are zero.
    image.setPixel (sxPackColour (40, 9, 40, 9), 0, 0);
    EXPECT_EQ (image.getColourAngle (0, 0), 0.0f);
}

TEST (Drawing, RawRectangleCopies)
{
    SxImageRgbaBytes source (4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel (sxPackColour (255, (uint8_t) x, (uint8_t) y, 7), x, y);

    SxImageRgbaBytes dest (6, 6);
    // Source corners {1,2} and {2,3} take columns 1..2 of rows 2..3, a 2 x 2 block placed at
    // (4,1), so source (2,3) lands on (5,2).
    dest.copyRectUnclipped (source, { 1, 2, 2, 3 }, { 4, 1 });
    EXPECT_EQ (setPixels (dest), (PixelSet { { 4, 1 }, { 5, 1 }, { 4, 2 }, { 5, 2 } }));
    EXPECT_EQ (dest.getPixel (5, 2).toWord(), source.getPixel (2, 3).toWord());

    // Parts outside either image are skipped, never written out of bounds.
    SxImageRgbaBytes cut (6, 6);
    // Source (-1,-1) maps to (4,4), so only source (0,0) both exists and lands inside, at (5,5).
    cut.copyRectUnclipped (source, { -1, -1, 3, 3 }, { 4, 4 });
    EXPECT_EQ (setPixels (cut), (PixelSet { { 5, 5 } }));
    EXPECT_EQ (cut.getPixel (5, 5).toWord(), source.getPixel (0, 0).toWord());

    // Within one image, onto an overlapping area further down.
    SxImageRgbaBytes self (4, 4);
    self.copyFrom (source);
    // Rows 0..2 are copied onto rows 1..3 of the same image. Row 3 must hold the source's row 2,
    // so each row has to be read before it is overwritten.
    self.copyRectUnclipped (self, { 0, 0, 3, 2 }, { 0, 1 });

    for (int y = 1; y < 4; ++y)
        EXPECT_EQ (self.getPixel (2, y).toWord(), source.getPixel (2, y - 1).toWord()) << "row " << y;

    SxImageAlphaByte mask (3, 2);
    mask.getLinePointer (1)[2] = 0x5a;
    SxImageRgbaBytes grey (3, 3);
    // Mask columns 1..2 of rows 0..1 go to (0,1). The one non-zero value, at mask (2,1), lands on
    // (1,2) with its byte in all four channels.
    grey.copyRectFromAlphaImage (mask, { 1, 0, 2, 1 }, { 0, 1 });
    EXPECT_EQ (grey.getPixel (1, 2).toWord(), 0x5a5a5a5au);
    EXPECT_EQ (setPixels (grey), (PixelSet { { 1, 2 } }));
    // From (2,2) the only non-zero mask pixel lies two columns and one row on, outside the 3 x 3
    // image, so (2,2) holds no colour.
    grey.copyRectFromAlphaImage (mask, { 0, 0, 2, 1 }, { 2.5f, 2.9f });
    EXPECT_EQ (grey.getPixel (2, 2).toWord(), 0u);
}

TEST (Drawing, RoundedRectanglesThroughTheFramework)
{
    const uint32_t white = 0xffffffffu;

    SxImageRgbaBytes image (10, 10);
    // With no corner rounding and a width of 1, the outline takes rows and columns 2 and 7 in
    // white, and the inside is red.
    image.drawRoundedRectangle ({ 2, 2, 7, 7 }, red, white, 0.0f, 1.0f);
    EXPECT_EQ (image.getPixel (4, 4).toWord(), red);
    EXPECT_EQ (image.getPixel (2, 2).toWord(), white);
    EXPECT_EQ (image.getPixel (7, 5).toWord(), white);
    EXPECT_EQ (image.getPixel (8, 8).toWord(), 0u);
    EXPECT_EQ (image.getPixel (1, 4).toWord(), 0u);

    SxImageAlphaByte mask (12, 12);
    // Marks row 0, which lies outside the rectangle, so the later check can tell that untouched
    // pixels keep their values.
    mask.fillRect ({ 0, 0, 11, 0 }, 33);
    mask.drawRoundedRectangle ({ 1, 2, 10, 10 }, 100, 200, 3.0f, 2.0f);
    EXPECT_EQ (mask.getValue (5, 6), 100);
    EXPECT_EQ (mask.getValue (5, 2), 200);
    EXPECT_EQ (mask.getValue (5, 0), 33);   // untouched pixels come back unchanged
    EXPECT_LT (mask.getValue (1, 2), 200);  // the rounded corner leaves the corner pixel
}

TEST (Drawing, NinePatchFrame)
{
    // Piece i is a solid colour whose red byte is 20 i + 10, so each pixel tells which
    // piece it came from (bilinear resampling of a solid colour may lose a unit).
    std::vector<std::unique_ptr<SxImageRgbaBytes>> owned;
    std::vector<const SxImageRgbaBytes*> pieces;

    for (int i = 0; i < 9; ++i)
    {
        owned.push_back (std::make_unique<SxImageRgbaBytes> (2, 2));
        owned.back()->fill (sxPackColour (255, (uint8_t) (20 * i + 10), 0, 0));
        pieces.push_back (owned.back().get());
    }

    // Adding 5 and dividing by 20 recovers the piece even after a one-unit loss: piece 3 is red
    // 70, and (70 + 5) / 20 and (69 + 5) / 20 both give 3.
    auto pieceAt = [] (const SxImageRgbaBytes& image, int x, int y)
    {
        return (image.getPixel (x, y).r + 5) / 20;
    };

    struct Probe { int x, y, piece; };

    SxImageRgbaBytes frame (10, 10);
    // The probes show the order: corners 0, 2, 6 and 8, edges 1, 3, 5 and 7, and centre 4.
    // Two-pixel corners are drawn at scale 1 across the whole 10 x 10 frame.
    drawNinePatchFrame (frame, pieces, 1.0f, { 0, 0, 9, 9 });

    for (auto p : { Probe { 0, 0, 0 }, Probe { 1, 1, 0 }, Probe { 5, 0, 1 }, Probe { 9, 1, 2 }, Probe { 0, 5, 3 },
                    Probe { 4, 4, 4 }, Probe { 9, 5, 5 }, Probe { 0, 9, 6 }, Probe { 5, 8, 7 }, Probe { 9, 9, 8 } })
        EXPECT_EQ (pieceAt (frame, p.x, p.y), p.piece) << p.x << "," << p.y;

    // Scaled corners keep their size times the scale; without a centre the middle
    // keeps what was there.
    pieces[4] = nullptr;
    SxImageRgbaBytes scaled (20, 20);
    scaled.fill (sxPackColour (255, 250, 250, 250));
    // At scale 2 each 2 x 2 corner covers 4 x 4, so (3,3) still reads piece 0, while (5,1) falls
    // on the top edge.
    drawNinePatchFrame (scaled, pieces, 2.0f, { 0, 0, 19, 19 });

    for (auto p : { Probe { 3, 3, 0 }, Probe { 5, 1, 1 }, Probe { 16, 3, 2 }, Probe { 1, 10, 3 }, Probe { 18, 10, 5 },
                    Probe { 3, 16, 6 }, Probe { 10, 18, 7 }, Probe { 16, 16, 8 } })
        EXPECT_EQ (pieceAt (scaled, p.x, p.y), p.piece) << p.x << "," << p.y;

    EXPECT_EQ (scaled.getPixel (10, 10).toWord(), sxPackColour (255, 250, 250, 250));

    // A missing edge or corner draws nothing at all.
    pieces[1] = nullptr;
    SxImageRgbaBytes untouched (10, 10);
    // With piece 1 also gone, even the corner pixel (0,0) stays zero.
    drawNinePatchFrame (untouched, pieces, 1.0f, { 0, 0, 9, 9 });
    EXPECT_EQ (untouched.getPixel (0, 0).toWord(), 0u);
}
