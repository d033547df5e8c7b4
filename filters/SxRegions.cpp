/*
 * Provides mask geometry helpers. These are an even-odd scan-line polygon fill into a byte mask,
 * and a stack-based flood fill that either labels connected pixels at or above a threshold or
 * writes a grade for each one. findRegions drives the labelling fill to collect one bounding
 * rectangle and seed point per connected area, or a single rectangle in total. simplifyMaskRegions
 * posterises a copy of a mask, counts its regions and, if there are too many, median-filters the
 * copy and counts again. It commits the copy only when the count fits.
 */
#include "SxRegions.h"

#include "SxMedianFilter.h"
#include "SxPalettes.h"

#include <algorithm>
#include <cmath>
#include <list>

//==============================================================================
LabelBuffer::LabelBuffer (int w, int h)
{
    // An invalid size leaves the buffer without labels and with its default dimensions.
    if (sxIsValidImageSize (w, h))
    {
        labels.assign ((size_t) w * (size_t) h, 0);
        width = w;
        height = h;
    }
}

void LabelBuffer::clear() noexcept
{
    std::fill (labels.begin(), labels.end(), (int16_t) 0);
}

//==============================================================================
namespace
{
    /** Polygons are expected within these coordinates; the scan range starts from them. */
    constexpr float coordinateLimit = 100000.0f;

    // x is the edge's column on the current row, and yMax is the row at which the edge is dropped.
    // dx and dy are the edge's total run and rise, with dy always positive, and error carries the
    // leftover fraction between rows.
    struct PolygonEdge
    {
        int x, yMax, dx, dy, error;
    };

    /** One step of an edge's integer walk to the next scan line. */
    void advanceEdge (PolygonEdge& edge) noexcept
    {
        // Horizontal edges are never stored, so dy is never zero here. For example, dx = 5 and dy
        // = 2 move x by 2 and then by 3, for a total of 5 over two rows.
        const int q = edge.dx / edge.dy;
        int e = 2 * edge.dx + edge.error - 2 * edge.dy * q;
        int x = edge.x + q;

        if (e > edge.dy || e < -edge.dy)
        {
            if (edge.dx <= 0)
            {
                e += 2 * edge.dy;
                x -= 1;
            }
            else
            {
                e -= 2 * edge.dy;
                x += 1;
            }
        }

        edge.x = x;
        edge.error = e;
    }
}

void fillPolygonAlpha (SxImageAlphaByte& mask, std::vector<SxPoint>& points, float value)
{
    if (points.empty())
        return;

    // Closes the caller's outline in place by appending the first point, so the vector is changed
    // by the call.
    if (points.front().x != points.back().x || points.front().y != points.back().y)
        points.push_back (points.front());

    // The negated comparison also rejects NaN coordinates. A single bad point abandons the whole
    // fill.
    for (const auto& p : points)
        if (! (std::abs (p.x) <= coordinateLimit && std::abs (p.y) <= coordinateLimit))
            return;

    int minY = 100000, maxY = 0;

    for (const auto& p : points)
    {
        minY = std::min (minY, (int) p.y);
        maxY = std::max (maxY, (int) p.y);
    }

    if (maxY < minY)
        return;

    // Each bucket is a stack: the last edge pushed joins the active list first.
    std::vector<std::vector<PolygonEdge>> buckets ((size_t) (maxY - minY + 1));
    const size_t n = points.size();

    for (size_t j = 0; j < n; ++j)
    {
        const auto& a = points[j];
        const auto& b = points[(j + 1) % n];
        const int ya = (int) a.y, yb = (int) b.y;

        if (ya == yb)
            continue;

        const auto& lower = ya < yb ? a : b;
        const auto& upper = ya < yb ? b : a;
        const int yMin = std::min (ya, yb), yMax = std::max (ya, yb);
        // Each edge starts at its lower end's column and is stored in the bucket of its lower row.
        buckets[(size_t) (yMin - minY)].push_back ({ (int) lower.x, yMax, (int) upper.x - (int) lower.x, yMax - yMin, 0 });
    }

    // Values up to 1 are read as a fraction of full scale and larger values as a byte level. For
    // example, 0.5 becomes 127.5 before clampToByte.
    const uint8_t fill = value <= 1.0f ? SxPixel::clampToByte (value * 255.0f) : SxPixel::clampToByte (value);
    std::list<PolygonEdge> active;

    for (int y = minY; y <= maxY; ++y)
    {
        for (auto it = active.begin(); it != active.end();)
        {
            // An edge is dropped on reaching its yMax row, so an edge from row 10 to row 20 takes
            // part on rows 10 to 19. The upper vertex is therefore counted only once where two
            // edges meet.
            if (it->yMax == y)
            {
                it = active.erase (it);
                continue;
            }

            // Edges already active step to the current row before new edges join. A new edge is
            // drawn at its starting column on its first row.
            if (it->dx != 0)
                advanceEdge (*it);

            ++it;
        }

        // Crossing edges of a self-intersecting outline can change order while walking.
        active.sort ([] (const PolygonEdge& a, const PolygonEdge& b) { return a.x < b.x; });

        auto& bucket = buckets[(size_t) (y - minY)];

        for (auto e = bucket.rbegin(); e != bucket.rend(); ++e)
        {
            auto pos = std::find_if (active.begin(), active.end(), [&] (const PolygonEdge& a)
            {
                // A new edge goes before the first edge lying further right. At an equal column,
                // it goes before any edge whose slope is at least as far to the right, so edges
                // sharing a vertex stay in the order they will diverge.
                return a.x > e->x || (a.x == e->x && (int64_t) e->dy * a.dx >= (int64_t) e->dx * a.dy);
            });

            active.insert (pos, *e);
        }

        // Rows outside the mask are still walked, so the edges reaching visible rows have the
        // correct columns.
        if (y < 0 || y >= mask.height)
            continue;

        auto* row = mask.getLinePointer (y);

        for (auto left = active.begin(); left != active.end();)
        {
            auto right = std::next (left);

            if (right == active.end())
                break;

            // Pairs are filled by the even-odd rule, strictly between the two edge columns. The
            // boundary columns themselves are not written.
            const int from = std::max (left->x + 1, 0);
            const int to = std::min (right->x - 1, mask.width - 1);

            for (int x = from; x <= to; ++x)
                row[x] = fill;

            left = std::next (right);
        }
    }
}

//==============================================================================
namespace
{
    /** The scan-line flood fill shared by the labelling and the graded marking: Region
        says whether a position qualifies and marks it. */
    template <typename Region>
    void scanLineFill (int width, int height, Region& region, SxRect& bounds, int x, int y)
    {
        // A seed outside the image returns this one-point rectangle and marks nothing.
        bounds = SxRect ((float) x, (float) y, (float) x, (float) y);

        if (x < 0 || y < 0 || x >= width || y >= height)
            return;

        std::vector<std::pair<int, int>> stack;
        stack.emplace_back (x, y);
        // Limits the number of stack entries processed to one fewer than the pixel count, with a
        // minimum of one.
        int64_t budget = std::max<int64_t> (1, (int64_t) width * height - 1);
        int minX = x, maxX = x, minY = y, maxY = y;

        auto visit = [&] (int px, int py, bool& pushedAbove, bool& pushedBelow)
        {
            region.mark (px, py);
            minX = std::min (minX, px);
            maxX = std::max (maxX, px);
            minY = std::min (minY, py);
            maxY = std::max (maxY, py);

            // The flag allows one push for each unbroken run of qualifying pixels above or below.
            // A pixel that does not qualify resets the flag, so the next run gets its own seed.
            auto look = [&] (int ny, bool& pushed)
            {
                if (ny < 0 || ny >= height)
                    return;

                if (region.qualifies (px, ny))
                {
                    if (! pushed)
                        stack.emplace_back (px, ny);

                    pushed = true;
                }
                else
                {
                    pushed = false;
                }
            };

            look (py - 1, pushedAbove);
            look (py + 1, pushedBelow);
        };

        while (! stack.empty() && budget-- > 0)
        {
            const auto [sx, sy] = stack.back();
            stack.pop_back();

            bool above = false, below = false;

            // Scans right from the seed and then left from the column before it. Marked pixels no
            // longer qualify, so a seed popped after its run was filled stops at once.
            for (int px = sx; px < width && region.qualifies (px, sy); ++px)
                visit (px, sy, above, below);

            // Resets the flags so the leftward run pushes its own seeds rather than relying on
            // pushes made by the rightward run.
            above = below = false;

            for (int px = sx - 1; px >= 0 && region.qualifies (px, sy); --px)
                visit (px, sy, above, below);
        }

        bounds = SxRect ((float) minX, (float) minY, (float) maxX, (float) maxY);
    }

    struct LabelledRegion
    {
        const SxImageAlphaByte& mask;
        LabelBuffer& labels;
        int threshold;
        int16_t label;

        bool qualifies (int x, int y) const noexcept
        {
            // A label of 0 means unvisited, so a fill run with label 0 would never see its pixels
            // as done.
            return (int) mask.data[(size_t) y * (size_t) mask.width + (size_t) x] >= threshold
                   && labels.getLabel (x, y) == 0;
        }

        void mark (int x, int y) noexcept     { labels.getLinePointer (y)[x] = label; }
    };

    struct GradedRegion
    {
        const SxImageAlphaByte& mask;
        SxImageAlphaByte& marks;
        int threshold;

        bool qualifies (int x, int y) const noexcept
        {
            const size_t i = (size_t) y * (size_t) mask.width + (size_t) x;
            return (int) mask.data[i] >= threshold && marks.data[i] == 0;
        }

        void mark (int x, int y) noexcept
        {
            const int value = mask.data[(size_t) y * (size_t) mask.width + (size_t) x];

            // A threshold of 255 leaves only full values, which count as the top grade.
            const int w = threshold >= 255 ? 255
                                           : (int) ((double) (value - threshold) / (double) (255 - threshold) * 255.0);
            marks.data[(size_t) y * (size_t) marks.width + (size_t) x] = (uint8_t) (w >= 255 ? 255 : w + 1);
        }
    };
}

void labelRegion (const SxImageAlphaByte& mask, LabelBuffer& labels, int threshold,
                  SxRect& bounds, int x, int y, int16_t label)
{
    // Mismatched sizes or an empty mask leave the labels and bounds untouched.
    if (mask.isNull() || labels.width != mask.width || labels.height != mask.height)
        return;

    LabelledRegion region { mask, labels, threshold, label };
    scanLineFill (mask.width, mask.height, region, bounds, x, y);
}

void fillRegionGraded (const SxImageAlphaByte& mask, SxImageAlphaByte& marks, int threshold,
                       SxRect& bounds, int x, int y)
{
    if (mask.isNull() || marks.width != mask.width || marks.height != mask.height)
        return;

    GradedRegion region { mask, marks, threshold };
    scanLineFill (mask.width, mask.height, region, bounds, x, y);
}

//==============================================================================
void findRegions (const SxImageAlphaByte& mask, LabelBuffer* labels, std::vector<SxRect>& rects,
                  std::vector<SxPoint>& seeds, uint8_t threshold, bool separate, const SxRect* area)
{
    if (mask.isNull() || (labels != nullptr && (labels->width != mask.width || labels->height != mask.height)))
        return;

    int left = 0, top = 0, right = mask.width - 1, bottom = mask.height - 1;

    if (area != nullptr)
    {
        // The optional area is clipped to the mask. Its right and bottom edges are inclusive.
        left = std::max (left, (int) area->left);
        top = std::max (top, (int) area->top);
        right = std::min (right, (int) area->right);
        bottom = std::min (bottom, (int) area->bottom);
    }

    if (separate)
    {
        std::unique_ptr<LabelBuffer> temporary;

        if (labels == nullptr)
        {
            temporary = std::make_unique<LabelBuffer> (mask.width, mask.height);
            labels = temporary.get();

            if (labels->isNull())
                return;
        }

        // Labels start at 1 for each call and count up per region in scan order, top-left first.
        labels->clear();
        int next = 1;

        for (int y = top; y <= bottom; ++y)
        {
            const auto* row = mask.getLinePointer (y);

            for (int x = left; x <= right; ++x)
            {
                // Collection stops at 1000 rectangles, leaving later regions unlabelled.
                if (rects.size() >= 1000)
                    return;

                // Skips pixels already claimed by an earlier region's fill, so each connected area
                // yields one rectangle and one seed.
                if (row[x] < threshold || labels->getLabel (x, y) != 0)
                    continue;

                SxRect bounds;
                labelRegion (mask, *labels, threshold, bounds, x, y, (int16_t) next++);
                rects.push_back (bounds);
                seeds.emplace_back ((float) x, (float) y);
            }
        }

        return;
    }

    SxRect box;
    bool found = false;

    for (int y = top; y <= bottom; ++y)
    {
        const auto* row = mask.getLinePointer (y);

        for (int x = left; x <= right; ++x)
        {
            if (row[x] < threshold)
                continue;

            box.expandToInclude (SxPoint ((float) x, (float) y));
            found = true;

            // In the single-box mode every qualifying pixel gets label 1. The buffer is not
            // cleared first, so existing labels elsewhere remain.
            if (labels != nullptr)
                labels->getLinePointer (y)[x] = 1;
        }
    }

    if (found)
        rects.push_back (box);
}

//==============================================================================
bool simplifyMaskRegions (SxImageAlphaByte& mask, int maxRegions)
{
    if (mask.isNull())
        return false;

    SxImageAlphaByte copy (mask);
    // Reduces the copy to two levels, so the regions counted are the areas at the upper level.
    posterizeAlpha (copy, 2);

    const auto above = copy.getBoundsAbove (200);

    // When the bright area's bounds touch all four image edges, the copy is inverted. The regions
    // counted are then those of the other level.
    if ((int) above.left == 0 && (int) above.top == 0
        && (int) above.right == copy.width - 1 && (int) above.bottom == copy.height - 1)
        copy.invertInRect (nullptr);

    LabelBuffer labels (copy.width, copy.height);
    std::vector<SxRect> rects;
    std::vector<SxPoint> seeds;
    findRegions (copy, &labels, rects, seeds, 200, true, nullptr);

    if ((int) rects.size() > maxRegions)
    {
        // The radius is 5 / 1024 of the larger side, truncated. For example, a 2048-pixel side
        // gives 10.
        const int radius = (int) ((float) std::max (copy.width, copy.height) * 0.0009765625f * 5.0f);
        medianFilterAlpha (copy, copy, radius);
        rects.clear();
        seeds.clear();
        labels.clear();
        findRegions (copy, &labels, rects, seeds, 200, true, nullptr);
    }

    // On failure the mask keeps its original contents. On success it receives the posterised copy,
    // which may have been inverted and median-filtered.
    if ((int) rects.size() > maxRegions || rects.empty())
        return false;

    mask.copyFrom (copy);
    return true;
}
