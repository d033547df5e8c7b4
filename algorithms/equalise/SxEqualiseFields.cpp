#include "SxFourierEqualise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

/*  Local means of cos (omega (u - o)) and sin (omega (u - o)) over the neighbours'
    luminances u, in fixed point: running-sum box windows, or an iterated, biased
    five-point diffusion. */

void fourierHeBuildFieldTable (const FourierHeSettings& s, FourierHeTerm& term, float amplitude)
{
    const double scale = (double) (float) (amplitude * term.fieldScale);

    for (int i = 0; i < 256; ++i)
    {
        const double angle = term.omega * (double) ((float) i - s.inputOffset);
        const double f = term.isCosine != 0 ? std::cos (angle) : std::sin (angle);
        term.fieldTable[i] = (int32_t) (f * scale + 0.5);
    }

    if (s.twoByteInput)
    {
        for (int i = 0; i < 256; ++i)
        {
            term.fineTables[0][i] = std::cos (term.omega * (double) i / 256.0);
            term.fineTables[1][i] = std::sin (term.omega * (double) i / 256.0);
            const double angle = term.omega * (double) ((float) i - s.inputOffset);
            term.fineTables[2][i] = std::cos (angle);
            term.fineTables[3][i] = std::sin (angle);
        }
    }
}

namespace
{
    /** The field value of a two-byte pixel h + l / 256 for the table's amplitude. */
    int32_t fineFieldValue (const FourierHeTerm& term, double scale, int h, int l) noexcept
    {
        const double cosL = term.fineTables[0][l], sinL = term.fineTables[1][l];
        const double cosH = term.fineTables[2][h], sinH = term.fineTables[3][h];
        const double f = term.isCosine != 0 ? cosH * cosL - sinH * sinL : sinH * cosL + cosH * sinL;
        return (int32_t) (f * scale + 0.5);
    }

    /** One row's horizontal window sums, shifted right by shift: the sums of span
        consecutive values are formed as running sums, and every column receives the sum
        whose window centre is clamped into the row, so the half + 1 border columns on each
        side repeat the first and the last full window. value (i) gives the i-th mapped
        value; the mapped row itself is never stored. Needs 2 half + 1 <= width. */
    template <typename ValueAt>
    void summedRow (int32_t* row, int width, int half, int shift, ValueAt&& value) noexcept
    {
        const int span = 2 * half + 1;
        const int sums = width - span + 1;
        int64_t running = 0;

        for (int i = 0; i < span; ++i)
            running += value (i);

        for (int j = 0; j < sums; ++j)
        {
            row[j + half] = (int32_t) running >> shift;

            if (j + 1 < sums)
                running += (int64_t) value (j + span) - value (j);
        }

        for (int c = 0; c < half; ++c)
            row[c] = row[half];

        for (int c = width - half; c < width; ++c)
            row[c] = row[width - 1 - half];
    }
}

namespace
{
    bool windowFits (int width, int height, int halfWidth, int halfHeight) noexcept
    {
        return width > 0 && height > 0 && halfWidth >= 0 && halfHeight >= 1
                && 2 * halfWidth + 1 <= width && 2 * halfHeight + 1 <= height;
    }

    /** Builds the pass's table for the window's amplitude, maps every source row into
        buffer rows 1..height and replaces each by its shifted horizontal window sums. */
    void mapAndSumRows (const FourierHeSettings& s, const uint8_t* source, const uint8_t* sourceLow,
                        int32_t* buffer, int width, int height, FourierHeTerm& term, int halfWidth)
    {
        // Amplitude: a row sum of 2 hw + 1 table entries stays below 255 x 2^23.
        int g = 0;
        std::frexp ((double) (2 * halfWidth + 1) * (double) term.fieldScale / (255.0 * 8388608.0), &g);
        const float amplitude = (float) std::ldexp (1.0, -g);
        fourierHeBuildFieldTable (s, term, amplitude);

        const size_t w = (size_t) width;
        const double scale = (double) (float) (amplitude * term.fieldScale);
        const int shift = std::max (0, term.areaShift - g);

        // Each row is mapped on the fly while its sums run.
        for (int y = 0; y < height; ++y)
        {
            int32_t* row = buffer + (size_t) (y + 1) * w;
            const uint8_t* in = source + (size_t) y * w;

            if (s.twoByteInput && sourceLow != nullptr)
            {
                const uint8_t* low = sourceLow + (size_t) y * w;
                summedRow (row, width, halfWidth, shift, [&] (int x) { return fineFieldValue (term, scale, in[x], low[x]); });
            }
            else
            {
                const int32_t* table = term.fieldTable;
                summedRow (row, width, halfWidth, shift, [in, table] (int x) { return table[in[x]]; });
            }
        }
    }
}

namespace
{
    /** Per column, the sum of the first span image rows (buffer rows 1..span). */
    std::vector<int64_t> firstColumnSums (const int32_t* buffer, size_t width, int span)
    {
        std::vector<int64_t> running (width, 0);

        for (int r = 0; r < span; ++r)
        {
            const int32_t* row = buffer + (size_t) (r + 1) * width;

            for (size_t x = 0; x < width; ++x)
                running[x] += row[x];
        }

        return running;
    }
}

void fourierHeWindowFilter (const FourierHeSettings& s, const uint8_t* source, const uint8_t* sourceLow,
                            int32_t* buffer, int width, int height, FourierHeTerm& term,
                            int halfWidth, int halfHeight)
{
    if (! windowFits (width, height, halfWidth, halfHeight))
        return;

    mapAndSumRows (s, source, sourceLow, buffer, width, height, term, halfWidth);
    const size_t w = (size_t) width;

    // Vertical running sums of whole rows: the first in buffer row 0, each next one in
    // the row below, replacing the image row that leaves the window.
    const int span = 2 * halfHeight + 1;
    const int sums = height - span + 1;
    auto running = firstColumnSums (buffer, w, span);

    for (int j = 0; j < sums; ++j)
    {
        int32_t* target = buffer + (size_t) j * w;             // holds image row j - 1 (leaving is row j)
        const int32_t* leaving = buffer + (size_t) (j + 1) * w;
        const int32_t* entering = j + 1 < sums ? buffer + (size_t) (j + span + 1) * w : nullptr;

        for (size_t x = 0; x < w; ++x)
        {
            const int32_t out = leaving[x];
            target[x] = (int32_t) running[x];

            if (entering != nullptr)
                running[x] += (int64_t) entering[x] - out;
        }
    }

    // Bottom to top: row y takes the sum of its clamped centre, which lies at or above it.
    for (int y = height - 1; y >= 0; --y)
    {
        const int from = std::clamp (y, halfHeight, height - 1 - halfHeight) - halfHeight;

        if (from != y)
            std::memcpy (buffer + (size_t) y * w, buffer + (size_t) from * w, w * sizeof (int32_t));
    }
}

void fourierHeWindowAccumulate (const FourierHeSettings& s, const uint8_t* source, const uint8_t* input, int32_t* buffer,
                                int width, int height, FourierHeTerm& term, int halfWidth, int halfHeight,
                                const int32_t combine[256], int16_t* accumulator)
{
    if (! windowFits (width, height, halfWidth, halfHeight) || term.shift >= 32)
        return;

    mapAndSumRows (s, source, nullptr, buffer, width, height, term, halfWidth);

    const size_t w = (size_t) width;
    const int span = 2 * halfHeight + 1;
    const int sums = height - span + 1;
    const int shift = term.shift;
    const uint32_t rounding = shift > 0 ? (uint32_t) 1 << (shift - 1) : 0u;
    auto running = firstColumnSums (buffer, w, span);

    for (int j = 0; j < sums; ++j)
    {
        // The image rows whose clamped window centre is row j + hh take this sum.
        const int first = j == 0 ? 0 : j + halfHeight;
        const int last = j == sums - 1 ? height - 1 : j + halfHeight;

        for (int y = first; y <= last; ++y)
        {
            const uint8_t* v = input + (size_t) y * w;
            int16_t* acc = accumulator + (size_t) y * w;

            for (size_t x = 0; x < w; ++x)
            {
                const int32_t field = (int32_t) running[x] >> 16;
                const auto product = (uint32_t) ((int64_t) combine[v[x]] * (int64_t) field) + rounding;
                const auto added = (int32_t) product;
                acc[x] = (int16_t) (acc[x] + (int16_t) (shift > 0 ? added >> shift : added));
            }
        }

        if (j + 1 < sums)
        {
            const int32_t* leaving = buffer + (size_t) (j + 1) * w;
            const int32_t* entering = buffer + (size_t) (j + span + 1) * w;

            for (size_t x = 0; x < w; ++x)
                running[x] += (int64_t) entering[x] - leaving[x];
        }
    }
}

void fourierHeBiasedDiffusion (const FourierHeSettings& s, const uint8_t* source, int16_t* buffer,
                               int width, int height, FourierHeTerm& term, const uint8_t* horizontalBias,
                               const uint8_t* verticalBias, int iterations)
{
    if (width <= 0 || height <= 0)
        return;

    fourierHeBuildFieldTable (s, term, 1.0f);

    const size_t w = (size_t) width;

    // The image starts in rows 1..height; each sweep writes one row off its input.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer[(size_t) (y + 1) * w + (size_t) x] = (int16_t) term.fieldTable[source[(size_t) y * w + (size_t) x]];

    int offset = 1;

    auto newValue = [&] (const int16_t* up, const int16_t* mid, const int16_t* down, int x, int y) -> int16_t
    {
        const int bh = horizontalBias[(size_t) y * w + (size_t) (x - 1)];
        const int bv = verticalBias[(size_t) y * w + (size_t) (x - 1)];
        const int sum = 1024 * mid[x] + (511 - 2 * bh) * mid[x - 1] + (2 * bh + 1) * mid[x + 1]
                      + (511 - 2 * bv) * up[x] + (2 * bv + 1) * down[x];
        return (int16_t) (sum >> 11);
    };

    for (int it = 0; it < iterations; ++it)
    {
        if (offset == 1)
        {
            // Top to bottom, image row y moves from buffer row y + 1 to row y.
            for (int y = 0; y < height; ++y)
            {
                int16_t* out = buffer + (size_t) y * w;
                const int16_t* mid = buffer + (size_t) (y + 1) * w;

                if (y == 0 || y == height - 1 || width < 3)
                {
                    std::memmove (out, mid, w * sizeof (int16_t));
                    continue;
                }

                const int16_t* up = buffer + (size_t) y * w;    // image row y - 1, overwritten element by element
                const int16_t* down = buffer + (size_t) (y + 2) * w;
                out[0] = mid[0];

                for (int x = 1; x < width - 1; ++x)
                    out[x] = newValue (up, mid, down, x, y);

                out[width - 1] = mid[width - 1];
            }

            offset = 0;
        }
        else
        {
            // Bottom to top, image row y moves from buffer row y to row y + 1.
            for (int y = height - 1; y >= 0; --y)
            {
                int16_t* out = buffer + (size_t) (y + 1) * w;
                const int16_t* mid = buffer + (size_t) y * w;

                if (y == 0 || y == height - 1 || width < 3)
                {
                    std::memmove (out, mid, w * sizeof (int16_t));
                    continue;
                }

                const int16_t* up = buffer + (size_t) (y - 1) * w;
                const int16_t* down = buffer + (size_t) (y + 1) * w;   // image row y + 1, overwritten element by element
                out[0] = mid[0];

                for (int x = 1; x < width - 1; ++x)
                    out[x] = newValue (up, mid, down, x, y);

                out[width - 1] = mid[width - 1];
            }

            offset = 1;
        }
    }

    if (offset == 1)
        std::memmove (buffer, buffer + w, w * (size_t) height * sizeof (int16_t));
}

void fourierHeFilterField (FourierHeSettings& s, FourierHeTerm& term, FourierHeBuffers& b)
{
    if (s.biasedDiffusion != 0)
    {
        const uint8_t* horizontal = b.horizontalBias;
        const uint8_t* vertical = b.verticalBias;
        std::vector<uint8_t> even;

        if (horizontal == nullptr || vertical == nullptr)
        {
            even.assign ((size_t) b.width * (size_t) b.height, 128);
            horizontal = vertical = even.data();
        }

        const int iterations = term.isCosine != 0 ? s.cosWidth[term.index] : s.sinWidth[term.index];
        fourierHeBiasedDiffusion (s, b.fieldSource, reinterpret_cast<int16_t*> (b.working.data.get()),
                                  b.width, b.height, term, horizontal, vertical, iterations);
        return;
    }

    const int k = (int) term.index;
    const int hw = term.isCosine != 0 ? s.cosWidth[k] : s.sinWidth[k];
    const int hh = term.isCosine != 0 ? s.cosHeight[k] : s.sinHeight[k];
    fourierHeWindowFilter (s, b.fieldSource, b.fieldSourceLow, reinterpret_cast<int32_t*> (b.working.data.get()),
                           b.width, b.height, term, hw, hh);
}

void fourierHeDiagnosticField (FourierHeContext& context)
{
    auto& s = context.settings;
    auto& term = context.term;
    auto& b = context.buffers;
    const int n = s.termCount;
    const bool cosine = s.diagnosticMode == 1 || s.diagnosticMode == 2;

    fourierHeScaleTerm (s, term, n, cosine);

    if (s.verbose)
    {
        char line[160];

        if (s.biasedDiffusion != 0)
            std::snprintf (line, sizeof (line), "%5u: %5d %5d  %12.6g %12.6g", (unsigned) n, s.cosWidth[n], s.sinWidth[n],
                           s.series[n], s.addback[n]);
        else
            std::snprintf (line, sizeof (line), "%5u: %5d %5d %5d %5d  %12.6g %12.6g", (unsigned) n, s.cosWidth[n],
                           s.cosHeight[n], s.sinWidth[n], s.sinHeight[n], s.series[n], s.addback[n]);

        // The line is formed for the report but, as the summary says, not written out.
        juce::ignoreUnused (line);
    }

    const size_t pixels = (size_t) b.width * (size_t) b.height;
    auto* out = b.output;

    if (s.diagnosticMode == 2 || s.diagnosticMode == 4)
    {
        fourierHeFilterField (s, term, b);

        if (b.elementSize == 4)
        {
            const auto* field = reinterpret_cast<const int32_t*> (b.working.data.get());

            for (size_t i = 0; i < pixels; ++i)
                out[i] = (int16_t) (field[i] >> 17);
        }
        else
        {
            const auto* field = reinterpret_cast<const int16_t*> (b.working.data.get());

            for (size_t i = 0; i < pixels; ++i)
                out[i] = (int16_t) (field[i] >> 1);
        }

        return;
    }

    // Raw modes: the mapped table values themselves.
    fourierHeBuildFieldTable (s, term, 1.0f);
    const double scale = (double) term.fieldScale;

    for (size_t i = 0; i < pixels; ++i)
    {
        int32_t value;

        if (s.twoByteInput)
            value = fineFieldValue (term, scale, b.fieldSource[i], b.fieldSourceLow[i]);
        else
            value = term.fieldTable[b.fieldSource[i]];

        out[i] = (int16_t) ((int16_t) value >> 1);
    }
}
