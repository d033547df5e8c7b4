/*
 * Builds a threshold matrix from a spot function and screens each colour channel with it. Every
 * pixel is mapped into a rotated, oversampled cell, and its output byte is the triangle-weighted
 * share of the nearby thresholds that lie below its value. A Screen holds one run's settings; it
 * is filled at the start of halftone and only read afterwards. thresholdByMask is a simpler path
 * where one mask sample per pixel decides each channel outright.
 */
#include "SxHalftone.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    // Spot functions take cell coordinates in -1..1. Round is 1 at the centre and -1 at the
    // corners, so when ranked the corners get the lowest thresholds.
    double roundSpot (double x, double y)       { return 1.0 - (x * x + y * y); }
    double lineSpot (double, double y)          { return std::abs (y); }

    double diamondSpot (double x, double y)
    {
        const double d = std::abs (x) + std::abs (y);
        // Piecewise in d = |x| + |y|, divided by 4: d^2 / 2 up to the inner diamond (0.5 at d =
        // 1), then rising to 1 at a corner (d = 2 gives (8 - 4) / 4). The values stay in 0..1 and
        // are used directly as thresholds.
        return (d <= 1.0 ? 2.0 * d * d : 2.0 * d * d - 4.0 * (d - 1.0) * (d - 1.0)) / 4.0;
    }

    double euclideanSpot (double x, double y)
    {
        const double ax = std::abs (x), ay = std::abs (y);
        // Inside |x| + |y| <= 1 this is a round dot; outside it is an inverted dot around the
        // nearest corner. Both give 0 on the diamond's edge, for example at (1, 0), so the surface
        // has no step.
        return ax + ay > 1.0 ? (ax - 1.0) * (ax - 1.0) + (ay - 1.0) * (ay - 1.0) - 1.0 : 1.0 - (x * x + y * y);
    }

    double psDiamondSpot (double x, double y)
    {
        const double ax = std::abs (x), ay = std::abs (y), s = ax + ay;

        // Round core up to |x| + |y| = 0.75, then a sloped plane up to 1.23, then the corner dot
        // of the Euclidean spot.
        if (s <= 0.75)
            return 1.0 - (x * x + y * y);

        if (s <= 1.23)
            return 1.0 - (0.76 * ay + ax);

        return (ax - 1.0) * (ax - 1.0) + (ay - 1.0) * (ay - 1.0) - 1.0;
    }

    // Indexed by the spot number of makeSpotThreshold and halftone; only Diamond is balanced.
    const HalftoneSpot spots[numHalftoneSpots] = {
        { "Round", roundSpot, false },
        { "Line", lineSpot, false },
        { "Diamond", diamondSpot, true },
        { "PS Square (Euclidean Dot)", euclideanSpot, false },
        { "PS Diamond", psDiamondSpot, false },
    };

    /** The settings of one halftone run. */
    struct Screen
    {
        // cell is the matrix side in oversampled positions and reach is the half-width of the
        // coverage window. When intensity is set, all three channels share channel 0's angle and
        // cell position.
        int cell = 0, reach = 0;
        bool intensity = true;
        double sine[3] {}, cosine[3] {};
        std::vector<uint8_t> matrix;
        std::vector<int64_t> weights;     // per offset -reach..reach
        // The sum of all weight products, (reach + 1)^4, so a window that lies fully below the
        // value gives exactly 255.
        int64_t divisor = 1;

        int wrap (int64_t v) const noexcept
        {
            // The remainder is made non-negative so that negative rotated positions still index
            // 0..cell - 1; for example, -3 with cell 8 gives 5.
            const int64_t r = v % cell;
            return (int) (r < 0 ? r + cell : r);
        }

        void cellPosition (int channel, double X, double Y, int& u, int& w) const noexcept
        {
            const double S = sine[channel], C = cosine[channel];
            // Rotates (X, Y) by the channel's angle and rounds to the nearest position; the cell
            // repeats, so both axes wrap.
            u = wrap ((int64_t) std::floor (S * Y + C * X + 0.5));
            w = wrap ((int64_t) std::floor (C * Y - S * X + 0.5));
        }

        uint8_t coverage (int value, int u, int w) const noexcept
        {
            int64_t sum = 0;

            // Each matrix entry below the value adds the product of its row and column triangle
            // weights. With reach 1 the weights are 1, 2, 1 and the divisor is 16, so the centre
            // alone gives 4 x 255 / 16 = 63 after truncation.
            for (int dy = -reach; dy <= reach; ++dy)
            {
                const auto* row = matrix.data() + (size_t) wrap (w + dy) * (size_t) cell;
                const int64_t wy = weights[(size_t) (dy + reach)];

                for (int dx = -reach; dx <= reach; ++dx)
                    if (row[wrap (u + dx)] < value)
                        sum += wy * weights[(size_t) (dx + reach)] * 255;
            }

            return (uint8_t) (sum / divisor);
        }
    };
}

const HalftoneSpot& getHalftoneSpot (int index) noexcept
{
    // Out-of-range indices clamp to the first or last spot: -3 gives Round and 9 gives PS Diamond.
    return spots[std::clamp (index, 0, numHalftoneSpots - 1)];
}

std::vector<uint8_t> makeSpotThreshold (int spot, int m)
{
    // An m below 2 would divide by zero in the (m - 1) coordinate scale below.
    if (spot < 0 || spot >= numHalftoneSpots || m < 2 || m > maxHalftoneCell)
        return {};

    const auto& s = spots[spot];
    const size_t count = (size_t) m * (size_t) m;
    std::vector<double> values (count);

    for (int y = 0; y < m; ++y)
    {
        for (int x = 0; x < m; ++x)
        {
            // Maps column 0 to -1 and column m - 1 to 1, so both cell edges are sampled; for m = 3
            // the positions are -1, 0 and 1.
            const double sx = ((double) x / (double) (m - 1) - 0.5) * 2.0;
            const double sy = ((double) y / (double) (m - 1) - 0.5) * 2.0;
            values[(size_t) y * (size_t) m + (size_t) x] = std::clamp (s.function (sx, sy), -1.0, 1.0);
        }
    }

    std::vector<uint8_t> matrix (count);

    // Balanced values are scaled straight to 0..254, and every negative value becomes 0.
    if (s.balanced)
    {
        for (size_t i = 0; i < count; ++i)
            matrix[i] = (uint8_t) std::clamp ((int) (values[i] * 254.0), 0, 254);

        return matrix;
    }

    // Ranked spots spread the thresholds evenly whatever the function's shape; stable_sort keeps
    // equal values in row order.
    std::vector<size_t> order (count);
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return values[a] < values[b]; });

    // Rank i gets 255 x i / m^2. For m = 2 the thresholds are 0, 63, 127 and 191, so a value of
    // 255 covers every position.
    for (size_t rank = 0; rank < count; ++rank)
        matrix[order[rank]] = (uint8_t) ((uint64_t) 255 * rank / count);

    return matrix;
}

void halftone (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float cellSize,
               int oversample, int screenType, int spot)
{
    if (source.isNull() || destination.width != source.width || destination.height != source.height)
        return;

    // The cell side in oversampled positions, at least oversample and at most maxHalftoneCell; for
    // example, cellSize 8 with oversample 4 gives 32.
    const double side = std::min ((double) std::max (std::abs (cellSize), 1.0f) * oversample, (double) maxHalftoneCell);
    Screen screen;
    // side == side is false only for NaN. A cell of 0 or 1 makes makeSpotThreshold return empty,
    // so cellSize 1.4 with oversample 1 rounds to 1 and the source is copied.
    screen.cell = oversample >= 1 && oversample <= maxHalftoneCell && side == side ? (int) std::lround (side) : 0;
    screen.matrix = makeSpotThreshold (spot, screen.cell);

    if (screen.matrix.empty())
    {
        if (&source != &destination)
            destination.copyFrom (source);

        return;
    }

    // The window half-width: oversample 4 gives reach 2, weights 1, 2, 3, 2, 1 and divisor 81.
    screen.reach = oversample / 2;
    // Types 0 and 3 use one angle for all channels, so their cell position is computed once per
    // pixel below.
    screen.intensity = screenType == 0 || screenType == 3;
    const double angles[3] = { screenType == 3 ? 45.0 : 15.0,
                               screen.intensity ? (screenType == 3 ? 45.0 : 15.0) : 75.0,
                               screen.intensity ? (screenType == 3 ? 45.0 : 15.0) : 0.0 };

    for (int c = 0; c < 3; ++c)
    {
        const double radians = juce::MathConstants<double>::pi * angles[c] / 180.0;
        screen.sine[c] = std::sin (radians);
        screen.cosine[c] = std::cos (radians);
    }

    for (int d = -screen.reach; d <= screen.reach; ++d)
        screen.weights.push_back (screen.reach - std::abs (d) + 1);

    const int64_t e1 = screen.reach + 1;
    screen.divisor = e1 * e1 * e1 * e1;

    for (int row = 0; row < source.height; ++row)
    {
        const auto* in = source.getLinePointer (row);
        auto* out = destination.getLinePointer (row);
        // Each pixel advances oversample positions in the cell, so one cell spans about cellSize
        // pixels.
        const double Y = (double) row * oversample;

        for (int col = 0; col < source.width; ++col)
        {
            const double X = (double) col * oversample;
            const SxPixel p = in[col];
            int u[3], w[3];
            screen.cellPosition (0, X, Y, u[0], w[0]);

            for (int c = 1; c < 3; ++c)
            {
                if (screen.intensity)
                {
                    u[c] = u[0];
                    w[c] = w[0];
                }
                else
                {
                    screen.cellPosition (c, X, Y, u[c], w[c]);
                }
            }

            out[col].a = p.a;
            out[col].r = screen.coverage (p.r, u[0], w[0]);
            out[col].g = screen.coverage (p.g, u[1], w[1]);
            out[col].b = screen.coverage (p.b, u[2], w[2]);
        }
    }
}

void thresholdByMask (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte& mask)
{
    if (source.isNull() || destination.width != source.width || destination.height != source.height
        || mask.width != destination.width || mask.height != destination.height)
        return;

    for (int y = 0; y < destination.height; ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = destination.getLinePointer (y);

        for (int x = 0; x < destination.width; ++x)
        {
            // A channel becomes 255 only when it is strictly above the mask sample; an equal value
            // gives 0.
            const int t = mask.getSample ((float) x, (float) y, 1);
            const SxPixel p = in[x];
            out[x] = { p.a, (uint8_t) (t < p.r ? 255 : 0), (uint8_t) (t < p.g ? 255 : 0), (uint8_t) (t < p.b ? 255 : 0) };
        }
    }
}
