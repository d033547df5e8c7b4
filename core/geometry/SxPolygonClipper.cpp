/*
 * Clips two contour-list polygons by difference, intersection, exclusive-or or union into a newly
 * allocated GpcPolygon. gpcPolygonClip first rejects bad arguments, settles trivial empty cases,
 * and routes degenerate inputs (self-touching contours, vertices on the other polygon's edges) to
 * exact::clip, which splits every edge at its contacts and keeps pieces with differing even-odd
 * sides. Other inputs take Sweep: markNonOverlapping negates contour counts, buildEdgeTable
 * restores them while building bounds and scanbeam y values, run sweeps the beams growing
 * OutContour chains, and assembleResult copies them into malloc'd arrays. Result arrays are freed
 * with gpcFreePolygon, and gpcAddContour appends a copied contour.
 */
#include "SxPolygonClipper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace
{
    // Per-edge arrays index the clip polygon as 0 and the subject as 1; an Edge's type is the
    // index of the polygon it came from.
    enum { clipIndex = 0, subjIndex = 1 };
    // Index into an edge's per-side state: above is the beam just above the current boundary yb,
    // below is the one under it.
    enum { above = 0, below = 1 };
    // Within a run of coincident edges, every edge but the last in active order is a tail and the
    // last is the head, which carries the run's combined flags.
    enum { unbundled = 0, bundleHead = 1, bundleTail = 2 };
    // Per polygon, whether a horizontal stretch of boundary is pending along the current row, and
    // at which side. The table below is indexed by the current state and by 2 * (exists - 1) +
    // parity, i.e. columns 0 to 5.
    enum { hNone = 0, hBottom = 1, hTop = 2 };

    // The tolerance used when testing coincident edges and when rejecting near-parallel crossings.
    constexpr double epsilon = DBL_EPSILON;

    // One vertex of an output chain, singly linked from the chain's left end to its right end.
    struct OutVertex
    {
        double x, y;
        OutVertex* next;
    };

    // A growing output boundary, open at both ends. owner points to the contour that now holds
    // this chain after merges; active is cleared for every contour merged away, and hole records
    // which way the chain was closed.
    struct OutContour
    {
        int active;
        int hole;
        OutVertex* left;
        OutVertex* right;
        OutContour* next;
        OutContour* owner;
    };

    // One edge of a bound. Its bottom endpoint always has the smaller y. xBottom and xTop are its
    // x at the current beam's bottom and top; prev and next link the x-ordered active edge list,
    // pred and succ its neighbours in the same bound, and nextBound the other bounds rising from
    // the same local minimum.
    struct Edge
    {
        GpcVertex vertex;       // scratch while the table is built
        GpcVertex bottom, top;
        double xBottom, xTop, dx;
        int type;
        int bundle[2][2];       // [above/below][clip/subject]
        int side[2];            // [clip/subject]
        int state[2];           // [above/below]
        OutContour* out[2];     // [above/below]
        Edge* prev;
        Edge* next;
        Edge* pred;
        Edge* succ;
        Edge* nextBound;
    };

    // A local minimum y with the bounds rising from it; the list is kept in ascending y.
    struct LocalMinimum
    {
        double y;
        Edge* firstBound;
        LocalMinimum* next;
    };

    // A node of an unbalanced binary tree of distinct vertex y values, the scanbeam boundaries.
    struct TreeNode
    {
        double y;
        TreeNode* less;
        TreeNode* more;
    };

    // A crossing of two active edges inside the current beam. y is measured from the beam's
    // bottom, and edges[0] is the edge that was left at the bottom.
    struct Intersection
    {
        Edge* edges[2];
        double x, y;
        Intersection* next;
    };

    // A scratch entry for crossing detection; the list runs from the largest xTop down through
    // prev.
    struct SortedEdge
    {
        Edge* edge;
        double xBottom, xTop, dx;
        SortedEdge* prev;
    };

    // Next horizontal state, [current][2 (exists - 1) + parity].
    constexpr int nextHorizontalState[3][6] = {
        { hBottom, hTop,  hTop,  hBottom, hNone,   hNone   },
        { hNone,   hNone, hNone, hNone,   hTop,    hTop    },
        { hNone,   hNone, hNone, hNone,   hBottom, hBottom },
    };

    // These wrap indices around a contour of n vertices, e.g. previousIndex(0, 5) is 4.
    int previousIndex (int i, int n) noexcept  { return (i - 1 + n) % n; }
    int nextIndex (int i, int n) noexcept      { return (i + 1) % n; }

    // A vertex whose two neighbours share its y is the middle of a horizontal run and can start no
    // rising edge. In (0,0), (1,0), (2,0) the middle vertex is dropped.
    bool keptVertex (const GpcVertex* v, int i, int n) noexcept
    {
        return v[previousIndex (i, n)].y != v[i].y || v[nextIndex (i, n)].y != v[i].y;
    }

    //==============================================================================
    // Everything one clip allocates lives here and goes with it, so no exit path
    // (including running out of memory) can leak.
    struct Sweep
    {
        int operation;
        std::vector<std::vector<Edge>> edgeTables;
        std::deque<LocalMinimum> minimumPool;
        std::deque<TreeNode> treePool;
        std::deque<Intersection> intersectionPool;
        std::deque<SortedEdge> sortedPool;
        std::deque<OutContour> contourPool;
        std::deque<OutVertex> vertexPool;

        // Head of the ascending local-minimum list, walked once in order by run.
        LocalMinimum* minima = nullptr;
        TreeNode* tree = nullptr;
        int treeEntries = 0;
        // Every contour started in this clip, newest first, including those later merged away.
        OutContour* outList = nullptr;

        explicit Sweep (int op) : operation (op) {}

        //==============================================================================
        void addToTree (double y)
        {
            TreeNode** node = &tree;
            while (*node != nullptr)
            {
                if ((*node)->y > y)       node = &(*node)->less;
                else if ((*node)->y < y)  node = &(*node)->more;
                else                      return;
            }
            treePool.push_back ({ y, nullptr, nullptr });
            *node = &treePool.back();
            ++treeEntries;
        }

        // Appends the tree's values in ascending order, giving the sorted beam boundaries.
        void collectTree (const TreeNode* node, std::vector<double>& table) const
        {
            // Iterative in-order walk: a degenerate tree can be as deep as it has nodes.
            std::vector<const TreeNode*> stack;
            while (node != nullptr || ! stack.empty())
            {
                while (node != nullptr) { stack.push_back (node); node = node->less; }
                node = stack.back();
                stack.pop_back();
                table.push_back (node->y);
                node = node->more;
            }
        }

        // Finds the entry for y or inserts one at its sorted position, so all bounds starting at
        // the same y share one entry.
        LocalMinimum* minimumAt (double y)
        {
            LocalMinimum** node = &minima;
            while (*node != nullptr && (*node)->y < y)
                node = &(*node)->next;

            if (*node == nullptr || (*node)->y > y)
            {
                minimumPool.push_back ({ y, nullptr, *node });
                *node = &minimumPool.back();
            }
            return *node;
        }

        // Bounds at one minimum are kept left to right by bottom x, and by slope when their bottom
        // x is equal, which is the order addActiveEdge will also keep.
        static void insertBound (Edge** list, Edge* e) noexcept
        {
            while (*list != nullptr)
            {
                if (e->bottom.x < (*list)->bottom.x)
                    break;
                if (e->bottom.x == (*list)->bottom.x && e->dx < (*list)->dx)
                    break;
                list = &(*list)->nextBound;
            }
            e->nextBound = *list;
            *list = e;
        }

        // Turns each non-marked contour into bounds: chains of edges climbing from a local minimum
        // to a local maximum, each chain attached to its minimum. Each kept vertex starts at most
        // one edge, so total slots always suffice and no edge moves later.
        void buildEdgeTable (GpcPolygon& polygon, int type)
        {
            size_t total = 0;
            for (int c = 0; c < polygon.numContours; ++c)
            {
                const auto& contour = polygon.contours[c];
                for (int i = 0; i < contour.numVertices; ++i)
                    if (keptVertex (contour.vertices, i, contour.numVertices))
                        ++total;
            }

            edgeTables.emplace_back (total);
            auto& table = edgeTables.back();
            Edge* edges = table.data();
            size_t nextFree = 0;

            for (int c = 0; c < polygon.numContours; ++c)
            {
                auto& contour = polygon.contours[c];
                // A negative count is a mark from markNonOverlapping. Its sign is restored here
                // and the contour adds no edges, so building the table also undoes the marks.
                if (contour.numVertices < 0)
                {
                    contour.numVertices = -contour.numVertices;
                    continue;
                }

                int n = 0;
                for (int i = 0; i < contour.numVertices; ++i)
                {
                    if (keptVertex (contour.vertices, i, contour.numVertices))
                    {
                        // The kept vertices are staged in the vertex field of the first n slots.
                        // That field is unused by edges already built for earlier contours, so
                        // they are not disturbed.
                        edges[n].vertex = contour.vertices[i];
                        addToTree (contour.vertices[i].y);
                        ++n;
                    }
                }

                auto y = [edges] (int i) { return edges[i].vertex.y; };

                for (int pass = 0; pass < 2; ++pass)
                {
                    const bool forward = pass == 0;
                    auto step = [forward, n] (int i) { return forward ? nextIndex (i, n) : previousIndex (i, n); };

                    for (int minimum = 0; minimum < n; ++minimum)
                    {
                        const double yPrev = y (previousIndex (minimum, n)), yNext = y (nextIndex (minimum, n));
                        const double yMin = y (minimum);
                        // The asymmetric tests let each end of a flat bottom start exactly one
                        // bound. For A(0,0) then B(2,0) with the contour rising after B: the
                        // forward pass takes B (prev equal, next higher), and the backward pass
                        // takes A.
                        const bool isMinimum = forward ? (yPrev >= yMin && yNext > yMin)
                                                       : (yPrev > yMin && yNext >= yMin);
                        if (! isMinimum)
                            continue;

                        // The bound is extended while y strictly rises, so it stops at the next
                        // local maximum or before a horizontal edge.
                        int count = 1;
                        int top = step (minimum);
                        while (y (step (top)) > y (top))
                        {
                            ++count;
                            top = step (top);
                        }

                        Edge* e = edges + nextFree;
                        nextFree += (size_t) count;

                        // Only the bound's first edge gets its below state here; each later edge
                        // inherits it from its predecessor when the sweep swaps it in.
                        e[0].state[below] = unbundled;
                        e[0].bundle[below][clipIndex] = 0;
                        e[0].bundle[below][subjIndex] = 0;

                        int v = minimum;
                        for (int k = 0; k < count; ++k)
                        {
                            e[k].xBottom = edges[v].vertex.x;
                            e[k].bottom = edges[v].vertex;
                            v = step (v);
                            e[k].top = edges[v].vertex;
                            // Each edge of a bound strictly rises, so top.y - bottom.y is positive
                            // and dx is finite.
                            e[k].dx = (e[k].top.x - e[k].bottom.x) / (e[k].top.y - e[k].bottom.y);
                            e[k].type = type;
                            e[k].out[above] = nullptr;
                            e[k].out[below] = nullptr;
                            e[k].next = nullptr;
                            e[k].prev = nullptr;
                            e[k].succ = (count > 1 && k < count - 1) ? &e[k + 1] : nullptr;
                            e[k].pred = (count > 1 && k > 0) ? &e[k - 1] : nullptr;
                            e[k].nextBound = nullptr;
                            // Under difference the clip side starts at 1, matching the inverted
                            // clip parity set up in run.
                            e[k].side[clipIndex] = operation == GpcOperation::difference ? 1 : 0;
                            e[k].side[subjIndex] = 0;
                        }

                        // The bound is filed under its minimum's y, keeping that minimum's bounds
                        // in x and slope order.
                        insertBound (&minimumAt (y (minimum))->firstBound, e);
                    }
                }
            }
        }

        //==============================================================================
        OutVertex* newVertex (double x, double y, OutVertex* next)
        {
            vertexPool.push_back ({ x, y, next });
            return &vertexPool.back();
        }

        // A new chain of one vertex becomes its own owner, is linked at the front of outList and
        // is attached to the edge's above side.
        void startContour (Edge* edge, double x, double y)
        {
            auto* v = newVertex (x, y, nullptr);
            contourPool.push_back ({ 1, 0, v, v, outList, nullptr });
            OutContour* c = &contourPool.back();
            c->owner = c;
            outList = c;
            edge->out[above] = c;
        }

        void prepend (OutContour* p, double x, double y)
        {
            if (p == nullptr) return;
            // The new vertex goes at the left end of the owner's chain, so contours merged earlier
            // still reach the live chain.
            p->owner->left = newVertex (x, y, p->owner->left);
        }

        void append (OutContour* p, double x, double y)
        {
            if (p == nullptr) return;
            auto* v = newVertex (x, y, nullptr);
            // The new vertex is appended at the right end of the owning chain.
            p->owner->right->next = v;
            p->owner->right = v;
        }

        void redirect (OutContour* formerOwner, OutContour* newOwner) noexcept
        {
            // Every contour owned by formerOwner, including formerOwner itself, is deactivated and
            // repointed, so only the surviving owner stays active for assembleResult.
            for (auto* c = outList; c != nullptr; c = c->next)
            {
                if (c->owner == formerOwner)
                {
                    c->active = 0;
                    c->owner = newOwner;
                }
            }
        }

        void mergeLeft (OutContour* p, OutContour* q) noexcept
        {
            if (p == nullptr || q == nullptr) return;
            // The joined chain runs through p's vertices and then q's, from p's left end to q's
            // right end. When both already share an owner, the chain has simply closed and only
            // the hole flag changes.
            q->owner->hole = 1;

            if (p->owner != q->owner)
            {
                p->owner->right->next = q->owner->left;
                q->owner->left = p->owner->left;
                redirect (p->owner, q->owner);
            }
        }

        void mergeRight (OutContour* p, OutContour* q) noexcept
        {
            if (p == nullptr || q == nullptr) return;
            // The joined chain runs through q's vertices and then p's; the flag is set to 0 for a
            // closing that encloses the result rather than a hole.
            q->owner->hole = 0;

            if (p->owner != q->owner)
            {
                q->owner->right->next = p->owner->left;
                q->owner->right = p->owner->right;
                redirect (p->owner, q->owner);
            }
        }

        //==============================================================================
        int combine (int clipValue, int subjValue) const noexcept
        {
            // Difference shares the AND of intersection because the clip's inside and outside are
            // swapped through its starting parity, giving subject AND NOT clip.
            switch (operation)
            {
                case GpcOperation::difference:
                case GpcOperation::intersection:  return clipValue && subjValue;
                case GpcOperation::exclusiveOr:   return clipValue ^ subjValue;
                default:                          return clipValue || subjValue;
            }
        }

        static void addActiveEdge (Edge** table, Edge* edge) noexcept
        {
            Edge* prev = nullptr;
            Edge** link = table;
            while (*link != nullptr)
            {
                if (edge->xBottom < (*link)->xBottom)
                    break;
                if (edge->xBottom == (*link)->xBottom && edge->dx < (*link)->dx)
                    break;
                prev = *link;
                link = &(*link)->next;
            }
            edge->prev = prev;
            edge->next = *link;
            if (*link != nullptr)
                (*link)->prev = edge;
            *link = edge;
        }

        void addIntersection (Intersection** table, Edge* e0, Edge* e1, double x, double y)
        {
            // Crossings stay in ascending y; an equal y goes after the ones already there, so ties
            // keep their insertion order.
            while (*table != nullptr && ! ((*table)->y > y))
                table = &(*table)->next;

            intersectionPool.push_back ({ { e0, e1 }, x, y, *table });
            *table = &intersectionPool.back();
        }

        void addSortedEdge (SortedEdge** list, Intersection** intersections, Edge* edge, double dy)
        {
            // Each new edge is tested against entries with larger xTop. An edge that starts right
            // of s but ends left of it crosses s: for s from x 0 to 4 and the edge from 2 to 0
            // over dy 2, den = 6 and r = 1/3, giving x 1.333 at y 0.667.
            for (;;)
            {
                SortedEdge* s = *list;
                if (s == nullptr)
                {
                    sortedPool.push_back ({ edge, edge->xBottom, edge->xTop, edge->dx, nullptr });
                    *list = &sortedPool.back();
                    return;
                }

                const double den = (s->xTop - s->xBottom) - (edge->xTop - edge->xBottom);
                // A larger or equal xTop means the edge crosses neither s nor anything after it.
                // Equal slopes or a near-zero den count as parallel and record no crossing.
                if (edge->xTop >= s->xTop || edge->dx == s->dx || std::fabs (den) <= epsilon)
                {
                    sortedPool.push_back ({ edge, edge->xBottom, edge->xTop, edge->dx, s });
                    *list = &sortedPool.back();
                    return;
                }

                const double r = (edge->xBottom - s->xBottom) / den;
                const double x = s->xBottom + r * (s->xTop - s->xBottom);
                addIntersection (intersections, s->edge, edge, x, r * dy);
                list = &s->prev;
            }
        }

        Intersection* buildIntersectionTable (Edge* active, double dy)
        {
            Intersection* table = nullptr;
            SortedEdge* sorted = nullptr;
            for (Edge* e = active; e != nullptr; e = e->next)
                if (e->state[above] == bundleHead || e->bundle[above][clipIndex] || e->bundle[above][subjIndex])
                    addSortedEdge (&sorted, &table, e, dy);

            // The sorted entries are only needed while this beam's crossings are found.
            sortedPool.clear();
            return table;
        }

        //==============================================================================
        static Edge* firstOfBundle (Edge* e) noexcept
        {
            Edge* first = e;
            // A bundle's edges are contiguous in the active list, with the head last, so walking
            // back over tails reaches its first edge.
            if (e->state[above] == bundleHead)
                while (first->prev != nullptr && first->prev->state[above] == bundleTail)
                    first = first->prev;
            return first;
        }

        static void link (Edge* a, Edge* b) noexcept
        {
            if (a != nullptr) a->next = b;
            if (b != nullptr) b->prev = a;
        }

        // Swaps the bundles of e0 and e1 in the active edge table.
        static void swapBundles (Edge*& active, Edge* e0, Edge* e1) noexcept
        {
            // t0 to e0 and t1 to e1 are the two bundle runs. The checks for b0 == e1 and b1 == e0
            // cover the runs lying directly next to each other, and active is reset when either
            // run was at the front.
            Edge* t0 = firstOfBundle (e0);
            Edge* t1 = firstOfBundle (e1);
            Edge* b0 = t0->prev;
            Edge* b1 = t1->prev;
            Edge* n0 = e0->next;
            Edge* n1 = e1->next;

            if (b0 != nullptr)
            {
                if (b0 != e1) link (b0, t1);
                if (b1 != nullptr)
                {
                    if (b1 != e0) link (b1, t0);
                }
                else
                {
                    active = t0;
                    t0->prev = nullptr;
                }
            }
            else
            {
                if (b1 != nullptr && b1 != e0) link (b1, t0);
                active = t1;
                t1->prev = nullptr;
            }

            link (e0, b0 != e1 ? n1 : t1);
            link (e1, b1 != e0 ? n0 : t0);
        }

        //==============================================================================
        void run (const std::vector<double>& beams)
        {
            Edge* active = nullptr;
            LocalMinimum* nextMinimum = minima;
            // yt and dy keep their previous values when there is no next boundary; the loop leaves
            // before they are used again.
            double yt = 0.0, dy = 0.0;

            for (size_t beam = 0; beam < beams.size();)
            {
                const double yb = beams[beam++];
                const bool hasNext = beam < beams.size();
                if (hasNext)
                {
                    yt = beams[beam];
                    dy = yt - yb;
                }

                // Every minimum's y is a kept vertex y and therefore a boundary, so exact equality
                // meets each minimum once, in order.
                if (nextMinimum != nullptr && nextMinimum->y == yb)
                {
                    for (Edge* e = nextMinimum->firstBound; e != nullptr; e = e->nextBound)
                        addActiveEdge (&active, e);
                    nextMinimum = nextMinimum->next;
                }

                // previousX stops a second vertex at the same x on one row. carried passes an open
                // contour from one edge to the next along a horizontal piece of output.
                double previousX = -DBL_MAX;
                OutContour* carried = nullptr;

                // Bundles of coincident edges above the boundary.
                for (Edge* e = active; e != nullptr; e = e->next)
                {
                    // An edge ending at yb has nothing above it, so its above flags are 0 and it
                    // never bundles as a reference.
                    e->bundle[above][e->type] = e->top.y != yb ? 1 : 0;
                    e->bundle[above][1 - e->type] = 0;
                    e->state[above] = unbundled;
                }

                if (active != nullptr)
                {
                    Edge* reference = active;
                    for (Edge* e = active->next; e != nullptr; e = e->next)
                    {
                        if (! e->bundle[above][e->type])
                            continue;

                        if (std::fabs (reference->xBottom - e->xBottom) <= epsilon
                             && std::fabs (reference->dx - e->dx) <= epsilon
                             && reference->top.y != yb)
                        {
                            // XOR makes two coincident edges of the same polygon cancel, since
                            // together they flip nothing. The head gathers both polygons' flags
                            // and the tail keeps none, so the parity walk sees the run once.
                            e->bundle[above][e->type] ^= reference->bundle[above][e->type];
                            e->bundle[above][1 - e->type] = reference->bundle[above][1 - e->type];
                            e->state[above] = bundleHead;
                            reference->bundle[above][clipIndex] = 0;
                            reference->bundle[above][subjIndex] = 0;
                            reference->state[above] = bundleTail;
                        }
                        reference = e;
                    }
                }

                int horizontal[2] = { hNone, hNone };
                // Per polygon, whether the region to the left of the current edge is inside; the
                // clip starts inside under difference, which inverts it.
                int p[2] = { operation == GpcOperation::difference ? 1 : 0, 0 };

                for (Edge* edge = active; edge != nullptr; edge = edge->next)
                {
                    int exists[2];
                    for (int k = 0; k < 2; ++k)
                        exists[k] = edge->bundle[above][k] + (edge->bundle[below][k] << 1);

                    if (exists[clipIndex] == 0 && exists[subjIndex] == 0)
                        continue;

                    edge->side[clipIndex] = p[clipIndex];
                    edge->side[subjIndex] = p[subjIndex];

                    int aboveLeft[2], aboveRight[2], belowLeft[2], belowRight[2];
                    for (int k = 0; k < 2; ++k)
                    {
                        aboveLeft[k] = p[k];
                        aboveRight[k] = p[k] ^ edge->bundle[above][k];
                        // A pending horizontal of polygon k lies along the row to the left, so the
                        // region below-left differs from above-left by one crossing.
                        belowLeft[k] = p[k] ^ (horizontal[k] != hNone ? 1 : 0);
                        belowRight[k] = belowLeft[k] ^ edge->bundle[below][k];
                    }

                    const bool hClip = horizontal[clipIndex] != hNone, hSubj = horizontal[subjIndex] != hNone;
                    const bool both = exists[clipIndex] && exists[subjIndex] && p[clipIndex] == p[subjIndex];
                    // For intersection and difference, an edge can bound the result only where the
                    // other polygon is inside on its left or along a pending horizontal. For union
                    // the same holds only where the other is outside. Exclusive-or always counts.
                    bool contributing;
                    switch (operation)
                    {
                        case GpcOperation::difference:
                        case GpcOperation::intersection:
                            contributing = (exists[clipIndex] && (p[subjIndex] || hSubj))
                                        || (exists[subjIndex] && (p[clipIndex] || hClip)) || both;
                            break;
                        case GpcOperation::exclusiveOr:
                            contributing = true;
                            break;
                        default:
                            contributing = (exists[clipIndex] && (! p[subjIndex] || hSubj))
                                        || (exists[subjIndex] && (! p[clipIndex] || hClip)) || both;
                            break;
                    }

                    for (int k = 0; k < 2; ++k)
                    {
                        p[k] ^= edge->bundle[above][k];
                        if (exists[k] != 0)
                            horizontal[k] = nextHorizontalState[horizontal[k]][2 * (exists[k] - 1) + p[k]];
                    }

                    if (! contributing)
                        continue;

                    // Four bits tell whether the result covers the quadrants around the vertex: 1
                    // below-left, 2 below-right, 4 above-left, 8 above-right. For example, 8 is a
                    // new bottom-left corner of the result and 1 a top where two chains meet.
                    const int vertexClass = combine (belowLeft[0], belowLeft[1])
                                          + 2 * combine (belowRight[0], belowRight[1])
                                          + 4 * combine (aboveLeft[0], aboveLeft[1])
                                          + 8 * combine (aboveRight[0], aboveRight[1]);
                    const double x = edge->xBottom;

                    // Left boundaries of the result grow at a chain's left end (prepend) and right
                    // boundaries at its right end (append). 8 and 7 start chains, 1 and 14 join
                    // the carried chain to the edge's below chain, 6 and 9 join and start again,
                    // and 10 and 5 continue straight through.
                    switch (vertexClass)
                    {
                        case 8: case 7:
                            startContour (edge, x, yb);
                            previousX = x;
                            carried = edge->out[above];
                            break;
                        case 4:
                            if (x != previousX) { append (carried, x, yb); previousX = x; }
                            edge->out[above] = carried;
                            carried = nullptr;
                            break;
                        case 2:
                            prepend (edge->out[below], x, yb);
                            previousX = x;
                            carried = edge->out[below];
                            break;
                        case 1:
                            if (x != previousX) { prepend (carried, x, yb); previousX = x; }
                            mergeRight (carried, edge->out[below]);
                            carried = nullptr;
                            break;
                        case 11:
                            if (x != previousX) { prepend (carried, x, yb); previousX = x; }
                            edge->out[above] = carried;
                            carried = nullptr;
                            break;
                        case 13:
                            append (edge->out[below], x, yb);
                            previousX = x;
                            carried = edge->out[below];
                            edge->out[below] = nullptr;
                            break;
                        case 14:
                            if (x != previousX) { append (carried, x, yb); previousX = x; }
                            mergeLeft (carried, edge->out[below]);
                            carried = nullptr;
                            edge->out[below] = nullptr;
                            break;
                        case 6:
                            if (x != previousX) { append (carried, x, yb); previousX = x; }
                            mergeLeft (carried, edge->out[below]);
                            edge->out[below] = nullptr;
                            startContour (edge, x, yb);
                            carried = edge->out[above];
                            break;
                        case 9:
                            if (x != previousX) { prepend (carried, x, yb); previousX = x; }
                            mergeRight (carried, edge->out[below]);
                            edge->out[below] = nullptr;
                            startContour (edge, x, yb);
                            carried = edge->out[above];
                            break;
                        case 10:
                            // A straight edge passing a beam boundary adds no vertex; only its
                            // real bottom endpoint is recorded.
                            if (edge->bottom.y == yb)
                                prepend (edge->out[below], x, yb);
                            edge->out[above] = edge->out[below];
                            previousX = x;
                            break;
                        case 5:
                            if (edge->bottom.y == yb)
                                append (edge->out[below], x, yb);
                            edge->out[above] = edge->out[below];
                            previousX = x;
                            break;
                        default:
                            break;
                    }
                }

                // Terminating edges leave; the others get their x at the next boundary.
                for (Edge* edge = active; edge != nullptr; edge = edge->next)
                {
                    if (edge->top.y == yb)
                    {
                        Edge* prev = edge->prev;
                        Edge* next = edge->next;
                        if (prev != nullptr) prev->next = next; else active = next;
                        if (next != nullptr) next->prev = prev;

                        // When a finishing bundle head sits on a tail that continues, that tail
                        // takes over the head's contour and becomes unbundled, or becomes the head
                        // when more tails precede it.
                        if (edge->state[below] == bundleHead && prev != nullptr && prev->state[below] == bundleTail)
                        {
                            prev->out[below] = edge->out[below];
                            prev->state[below] = unbundled;
                            if (prev->prev != nullptr && prev->prev->state[below] == bundleTail)
                                prev->state[below] = bundleHead;
                        }
                    }
                    else
                    {
                        // An edge ending exactly at yt takes its stored top x, so no rounding from
                        // dx reaches the vertex.
                        edge->xTop = edge->top.y == yt ? edge->top.x
                                                       : edge->bottom.x + edge->dx * (yt - edge->bottom.y);
                    }
                }

                if (! hasNext)
                    break;

                // Crossings come back in ascending y within the beam, so active order is updated
                // one swap at a time.
                Intersection* crossings = buildIntersectionTable (active, dy);

                for (Intersection* it = crossings; it != nullptr; it = it->next)
                {
                    Edge* e0 = it->edges[0];
                    Edge* e1 = it->edges[1];

                    // Only crossings where both bundles carry boundary above can change the
                    // output; the rest just swap position.
                    if ((e0->bundle[above][clipIndex] || e0->bundle[above][subjIndex])
                         && (e1->bundle[above][clipIndex] || e1->bundle[above][subjIndex]))
                    {
                        OutContour* pc = e0->out[above];
                        OutContour* qc = e1->out[above];
                        const double ix = it->x;
                        const double iy = it->y + yb;

                        int in[2], right[2], left[2], up[2];
                        for (int k = 0; k < 2; ++k)
                        {
                            const int a0 = e0->bundle[above][k], a1 = e1->bundle[above][k];
                            // in[k] says whether polygon k covers the region just below the
                            // crossing, between the edges. Left, right and up then flip that by
                            // the edges that bound each region.
                            in[k] = (a0 && ! e0->side[k]) || (a1 && e1->side[k])
                                 || (! a0 && ! a1 && e0->side[k] && e1->side[k]);
                            right[k] = in[k] ^ a1;
                            left[k] = in[k] ^ a0;
                            up[k] = in[k] ^ a1 ^ a0;
                        }

                        // The same quadrant bits as the vertex class: 1 below, 2 right, 4 left, 8
                        // above the crossing, with the same meaning for each case.
                        const int crossingClass = combine (in[0], in[1]) + 2 * combine (right[0], right[1])
                                                + 4 * combine (left[0], left[1]) + 8 * combine (up[0], up[1]);

                        switch (crossingClass)
                        {
                            case 8: case 7:
                                startContour (e0, ix, iy);
                                e1->out[above] = e0->out[above];
                                break;
                            case 4:
                                if (pc != nullptr) { append (pc, ix, iy); e1->out[above] = pc; e0->out[above] = nullptr; }
                                break;
                            case 2:
                                if (qc != nullptr) { prepend (qc, ix, iy); e0->out[above] = qc; e1->out[above] = nullptr; }
                                break;
                            case 1:
                                if (pc != nullptr && qc != nullptr)
                                {
                                    prepend (pc, ix, iy);
                                    mergeRight (pc, qc);
                                    e0->out[above] = e1->out[above] = nullptr;
                                }
                                break;
                            case 11:
                                if (pc != nullptr) { prepend (pc, ix, iy); e1->out[above] = pc; e0->out[above] = nullptr; }
                                break;
                            case 13:
                                if (qc != nullptr) { append (qc, ix, iy); e0->out[above] = qc; e1->out[above] = nullptr; }
                                break;
                            case 14:
                                if (pc != nullptr && qc != nullptr)
                                {
                                    append (pc, ix, iy);
                                    mergeLeft (pc, qc);
                                    e0->out[above] = e1->out[above] = nullptr;
                                }
                                break;
                            case 6:
                                if (pc != nullptr && qc != nullptr)
                                {
                                    append (pc, ix, iy);
                                    mergeLeft (pc, qc);
                                    startContour (e0, ix, iy);
                                    e1->out[above] = e0->out[above];
                                }
                                break;
                            case 9:
                                if (pc != nullptr && qc != nullptr)
                                {
                                    prepend (pc, ix, iy);
                                    mergeRight (pc, qc);
                                    startContour (e0, ix, iy);
                                    e1->out[above] = e0->out[above];
                                }
                                break;
                            default:
                                break;
                        }
                    }

                    // After crossing, each edge has the other edge's polygon on its opposite side,
                    // so its side flag for that polygon flips.
                    for (int k = 0; k < 2; ++k)
                    {
                        const int a0 = e0->bundle[above][k], a1 = e1->bundle[above][k];
                        if (a0) e1->side[k] ^= 1;
                        if (a1) e0->side[k] ^= 1;
                    }

                    swapBundles (active, e0, e1);
                }

                // The crossings are only valid for this beam; the pool is reset for the next one.
                intersectionPool.clear();

                for (Edge* edge = active; edge != nullptr;)
                {
                    Edge* next = edge->next;
                    Edge* succ = edge->succ;

                    // An edge reaching yt hands its contour, bundle state and flags to the next
                    // edge of its bound, which takes its place in the active list. Edges without a
                    // successor stay until they are removed at the next boundary.
                    if (edge->top.y == yt && succ != nullptr)
                    {
                        succ->out[below] = edge->out[above];
                        succ->state[below] = edge->state[above];
                        succ->bundle[below][clipIndex] = edge->bundle[above][clipIndex];
                        succ->bundle[below][subjIndex] = edge->bundle[above][subjIndex];
                        Edge* prev = edge->prev;
                        if (prev != nullptr) prev->next = succ; else active = succ;
                        if (next != nullptr) next->prev = succ;
                        succ->prev = prev;
                        succ->next = next;
                    }
                    else
                    {
                        edge->out[below] = edge->out[above];
                        edge->state[below] = edge->state[above];
                        edge->bundle[below][clipIndex] = edge->bundle[above][clipIndex];
                        edge->bundle[below][subjIndex] = edge->bundle[above][subjIndex];
                        // Continuing edges begin the next beam at the x they reached.
                        edge->xBottom = edge->xTop;
                    }
                    edge->out[above] = nullptr;
                    edge = next;
                }
            }
        }
    };

    //==============================================================================
    struct Box
    {
        // Starts inverted, so the first vertex sets all four extremes.
        double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    };

    std::vector<Box> contourBoxes (const GpcPolygon& polygon)
    {
        std::vector<Box> boxes ((size_t) polygon.numContours);
        for (int c = 0; c < polygon.numContours; ++c)
        {
            auto& b = boxes[(size_t) c];
            for (int i = 0; i < polygon.contours[c].numVertices; ++i)
            {
                const auto& v = polygon.contours[c].vertices[i];
                if (v.x < b.minX) b.minX = v.x;
                if (v.y < b.minY) b.minY = v.y;
                if (v.x > b.maxX) b.maxX = v.x;
                if (v.y > b.maxY) b.maxY = v.y;
            }
        }
        return boxes;
    }

    // Marks contours that cannot contribute by negating their counts.
    void markNonOverlapping (GpcPolygon& subject, GpcPolygon& clip, int operation)
    {
        const auto s = contourBoxes (subject);
        const auto c = contourBoxes (clip);
        const size_t ns = s.size(), nc = c.size();
        std::vector<char> overlap (ns * nc);

        for (size_t i = 0; i < ns; ++i)
            for (size_t j = 0; j < nc; ++j)
                overlap[j * ns + i] = ! (s[i].maxX < c[j].minX || s[i].minX > c[j].maxX)
                                   && ! (s[i].maxY < c[j].minY || s[i].minY > c[j].maxY);

        for (size_t j = 0; j < nc; ++j)
        {
            bool any = false;
            for (size_t i = 0; i < ns && ! any; ++i)
                any = overlap[j * ns + i] != 0;
            if (! any)
                clip.contours[j].numVertices = -clip.contours[j].numVertices;
        }

        if (operation == GpcOperation::intersection)
        {
            for (size_t i = 0; i < ns; ++i)
            {
                bool any = false;
                for (size_t j = 0; j < nc && ! any; ++j)
                    any = overlap[j * ns + i] != 0;
                if (! any)
                    subject.contours[i].numVertices = -subject.contours[i].numVertices;
            }
        }
    }

    // Used only when a clip fails part way. buildEdgeTable undoes marks as it reaches each
    // contour, but a failure may stop it before it has done so.
    void restoreMarks (GpcPolygon& polygon) noexcept
    {
        for (int c = 0; c < polygon.numContours; ++c)
            if (polygon.contours[c].numVertices < 0)
                polygon.contours[c].numVertices = -polygon.contours[c].numVertices;
    }

    bool allFinite (const GpcPolygon& polygon) noexcept
    {
        for (int c = 0; c < polygon.numContours; ++c)
            for (int i = 0; i < polygon.contours[c].numVertices; ++i)
                if (! std::isfinite (polygon.contours[c].vertices[i].x) || ! std::isfinite (polygon.contours[c].vertices[i].y))
                    return false;
        return true;
    }

    // Drops the references without freeing them.
    void clearPolygon (GpcPolygon* polygon) noexcept
    {
        polygon->numContours = 0;
        polygon->hole = nullptr;
        polygon->contours = nullptr;
    }

    // Copies the live output contours into result (each chain reversed), or leaves it
    // empty; false when memory runs out, with nothing allocated left behind.
    bool assembleResult (const OutContour* list, GpcPolygon* result)
    {
        int count = 0;
        std::vector<int> sizes;
        // Only active contours count, walked from their owner's chain. Chains of one or two
        // vertices are dropped, and sizes keeps one entry per list contour so the second pass can
        // skip them in step.
        for (auto* c = list; c != nullptr; c = c->next)
        {
            int n = 0;
            if (c->active)
                for (auto* v = c->owner->left; v != nullptr; v = v->next)
                    ++n;
            sizes.push_back (n > 2 ? n : 0);
            if (n > 2)
                ++count;
        }

        clearPolygon (result);
        if (count == 0)
            return true;

        GpcPolygon built {};
        // calloc zeroes the arrays, so a partly filled result can be freed by gpcFreePolygon,
        // which frees only the numContours vertex arrays already filled.
        built.hole = (int*) std::calloc ((size_t) count, sizeof (int));
        built.contours = (GpcVertexList*) std::calloc ((size_t) count, sizeof (GpcVertexList));
        if (built.hole == nullptr || built.contours == nullptr)
        {
            std::free (built.hole);
            std::free (built.contours);
            return false;
        }

        size_t index = 0;
        for (auto* c = list; c != nullptr; c = c->next, ++index)
        {
            const int n = sizes[index];
            if (n == 0)
                continue;

            auto* vertices = (GpcVertex*) std::malloc ((size_t) n * sizeof (GpcVertex));
            if (vertices == nullptr)
            {
                gpcFreePolygon (&built);
                return false;
            }

            // The hole flag is read from the owner, which holds the flag set by the last merge.
            built.hole[built.numContours] = c->owner->hole;
            built.contours[built.numContours] = { n, vertices };
            ++built.numContours;

            int slot = n - 1;
            for (auto* v = c->owner->left; v != nullptr && slot >= 0; v = v->next)
                vertices[slot--] = { v->x, v->y };
        }

        *result = built;
        return true;
    }
}

//==============================================================================
/*  The exact even-odd clip for inputs the scanbeam sweep gets wrong: a contour that
    crosses or touches itself or another contour of its polygon, and a vertex lying
    exactly on the other polygon's edge (which includes edges overlapping along a line
    and three edges through one point). Every edge is split where it meets another,
    each piece is kept where the result differs on its two sides (decided by the
    even-odd rule a hair to either side), and the kept pieces are joined into contours
    with the result on their right, so external contours run clockwise (y up) and
    holes anticlockwise, as the sweep gives them. Ordinary inputs (simple polygons
    crossing each other properly) still take the sweep, whose output stays as it was.
*/
namespace
{
namespace exact
{
    struct Point { double x, y; };
    using Ring = std::vector<Point>;

    double cross (const Point& o, const Point& a, const Point& b) noexcept
    {
        // Twice the signed area of o, a, b, positive when b is left of the direction o to a with y
        // up. For example, o(0,0), a(1,0) and b(0,1) give 1.
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    }

    bool same (const Point& a, const Point& b) noexcept    { return a.x == b.x && a.y == b.y; }

    /** Whether p, known to be on the line through a and b, lies within the segment. */
    bool withinBox (const Point& p, const Point& a, const Point& b) noexcept
    {
        return p.x >= std::min (a.x, b.x) && p.x <= std::max (a.x, b.x)
            && p.y >= std::min (a.y, b.y) && p.y <= std::max (a.y, b.y);
    }

    /** The contours as rings without repeated neighbours (the closing vertex included);
        rings of fewer than three points enclose nothing and are left out. */
    std::vector<Ring> ringsOf (const GpcPolygon& polygon)
    {
        std::vector<Ring> rings;

        for (int c = 0; c < polygon.numContours; ++c)
        {
            const auto& contour = polygon.contours[c];
            Ring ring;

            for (int i = 0; i < std::abs (contour.numVertices); ++i)
            {
                const Point p { contour.vertices[i].x, contour.vertices[i].y };

                if (ring.empty() || ! same (ring.back(), p))
                    ring.push_back (p);
            }

            while (ring.size() > 1 && same (ring.front(), ring.back()))
                ring.pop_back();

            if (ring.size() >= 3)
                rings.push_back (std::move (ring));
        }

        return rings;
    }

    struct Segment
    {
        // polygon, ring and index locate the edge for adjacency tests; minX and maxX bound the
        // pair search.
        Point a, b;
        int polygon, ring, index, ringSize;
        double minX, maxX;
    };

    std::vector<Segment> segmentsOf (const std::vector<Ring> (&polygons)[2])
    {
        std::vector<Segment> segments;

        for (int p = 0; p < 2; ++p)
            for (int r = 0; r < (int) polygons[p].size(); ++r)
            {
                const auto& ring = polygons[p][(size_t) r];

                for (size_t i = 0; i < ring.size(); ++i)
                {
                    const auto& a = ring[i];
                    const auto& b = ring[(i + 1) % ring.size()];
                    // Each ring is closed implicitly: the last segment runs from the last point
                    // back to the first.
                    segments.push_back ({ a, b, p, r, (int) i, (int) ring.size(), std::min (a.x, b.x), std::max (a.x, b.x) });
                }
            }

        // With segments sorted by minX, forPairs can stop scanning as soon as a later segment
        // starts right of the current one's maxX.
        std::sort (segments.begin(), segments.end(), [] (const Segment& u, const Segment& v) { return u.minX < v.minX; });
        return segments;
    }

    bool adjacent (const Segment& u, const Segment& v) noexcept
    {
        if (u.polygon != v.polygon || u.ring != v.ring)
            return false;

        // Neighbours in a ring differ by 1, or by ringSize - 1 across the wrap between the first
        // and last segments.
        const int d = std::abs (u.index - v.index);
        return d == 1 || d == u.ringSize - 1;
    }

    /** Calls visit for every pair of segments whose x ranges overlap. */
    template <typename Visit>
    void forPairs (const std::vector<Segment>& segments, Visit&& visit)
    {
        // visit returning false ends the whole walk, not just the inner loop.
        for (size_t i = 0; i < segments.size(); ++i)
            for (size_t j = i + 1; j < segments.size() && segments[j].minX <= segments[i].maxX; ++j)
                if (! visit (i, j))
                    return;
    }

    /** Whether the sweep cannot be trusted with these inputs (see above). */
    bool needsExactClip (const std::vector<Ring> (&polygons)[2])
    {
        const auto segments = segmentsOf (polygons);
        bool degenerate = false;

        // degenerate is overwritten for each visited pair, so it ends true only when a pair
        // stopped the walk.
        forPairs (segments, [&] (size_t i, size_t j)
        {
            const auto& u = segments[i];
            const auto& v = segments[j];

            // Segments whose y ranges do not meet cannot touch.
            if (std::max (u.a.y, u.b.y) < std::min (v.a.y, v.b.y) || std::max (v.a.y, v.b.y) < std::min (u.a.y, u.b.y))
                return true;

            // d1 and d2 give the sides of v's ends relative to u, and d3 and d4 the sides of u's
            // ends relative to v; zero means on the line.
            const double d1 = cross (u.a, u.b, v.a), d2 = cross (u.a, u.b, v.b);
            const double d3 = cross (v.a, v.b, u.a), d4 = cross (v.a, v.b, u.b);
            const bool touches = (d1 == 0 && withinBox (v.a, u.a, u.b)) || (d2 == 0 && withinBox (v.b, u.a, u.b))
                              || (d3 == 0 && withinBox (u.a, v.a, v.b)) || (d4 == 0 && withinBox (u.b, v.a, v.b));
            const bool crosses = ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));

            // Adjacent segments always share an endpoint, so touching alone means nothing for
            // them. Only a collinear fold back with opposite directions, where the dot product is
            // negative, is degenerate.
            if (u.polygon != v.polygon)
                degenerate = touches;                                  // proper crossings are the sweep's work
            else if (adjacent (u, v))
                degenerate = d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0  // folding back along itself
                               && (u.b.x - u.a.x) * (v.b.x - v.a.x) + (u.b.y - u.a.y) * (v.b.y - v.a.y) < 0;
            else
                degenerate = touches || crosses;

            return ! degenerate;
        });

        return degenerate;
    }

    /** Even-odd inside test (the point lies on no edge). */
    bool inside (const std::vector<Ring>& rings, const Point& p) noexcept
    {
        bool in = false;

        for (const auto& ring : rings)
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            {
                const auto& a = ring[i];
                const auto& b = ring[j];

                if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                    in = ! in;
            }

        return in;
    }

    /** The points of the arrangement: every vertex, and the crossings, a crossing that
        falls (within rounding) on a point already there taking that point. */
    struct PointSet
    {
        std::vector<Point> points;
        double tolerance = 0;

        int add (const Point& p, bool snap)
        {
            // Crossings are computed and may round, so they merge with any point within tolerance;
            // vertices merge only when exactly equal.
            if (snap)
                for (size_t i = 0; i < points.size(); ++i)
                    if (std::fabs (points[i].x - p.x) <= tolerance && std::fabs (points[i].y - p.y) <= tolerance)
                        return (int) i;

            for (size_t i = 0; i < points.size(); ++i)
                if (same (points[i], p))
                    return (int) i;

            points.push_back (p);
            return (int) points.size() - 1;
        }
    };

    bool clip (int operation, const std::vector<Ring> (&polygons)[2], GpcPolygon& built)
    {
        const auto segments = segmentsOf (polygons);
        PointSet pointSet;
        double extent = 0;

        for (const auto& s : segments)
            extent = std::max ({ extent, std::fabs (s.a.x), std::fabs (s.a.y) });

        // The tolerance scales with the largest coordinate, e.g. an extent of 1000 gives 1e-9;
        // extents below 1 use 1e-12. Every point is some segment's start, so the starts alone give
        // the extent.
        pointSet.tolerance = std::max (extent, 1.0) * 1e-12;

        std::vector<std::vector<int>> splits (segments.size());

        for (size_t i = 0; i < segments.size(); ++i)
        {
            // Each segment's own ends come first in its split list.
            splits[i].push_back (pointSet.add (segments[i].a, false));
            splits[i].push_back (pointSet.add (segments[i].b, false));
        }

        forPairs (segments, [&] (size_t i, size_t j)
        {
            const auto& u = segments[i];
            const auto& v = segments[j];
            const double d1 = cross (u.a, u.b, v.a), d2 = cross (u.a, u.b, v.b);
            const double d3 = cross (v.a, v.b, u.a), d4 = cross (v.a, v.b, u.b);

            if (((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0)))
            {
                // t is the fraction along u. For u (0,0)-(2,0) and v (1,-1)-(1,1): d3 = 2 and d4 =
                // -2, so t = 0.5 and the crossing is (1,0).
                const double t = d3 / (d3 - d4);
                const int k = pointSet.add ({ u.a.x + t * (u.b.x - u.a.x), u.a.y + t * (u.b.y - u.a.y) }, true);
                splits[i].push_back (k);
                splits[j].push_back (k);
                return true;
            }

            // A vertex lying on the other segment splits it there, covering T-contacts and
            // collinear overlaps.
            if (d1 == 0 && withinBox (v.a, u.a, u.b)) splits[i].push_back (pointSet.add (v.a, false));
            if (d2 == 0 && withinBox (v.b, u.a, u.b)) splits[i].push_back (pointSet.add (v.b, false));
            if (d3 == 0 && withinBox (u.a, v.a, v.b)) splits[j].push_back (pointSet.add (u.a, false));
            if (d4 == 0 && withinBox (u.b, v.a, v.b)) splits[j].push_back (pointSet.add (u.b, false));
            return true;
        });

        const auto& pts = pointSet.points;

        // The pieces, each once whichever edges it came from.
        std::vector<std::pair<int, int>> pieces;

        for (size_t i = 0; i < segments.size(); ++i)
        {
            auto& list = splits[i];
            const auto& s = segments[i];
            const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
            const auto along = [&] (int k) { return (pts[(size_t) k].x - s.a.x) * dx + (pts[(size_t) k].y - s.a.y) * dy; };
            // Split points are ordered by projection onto the segment's direction, and repeated
            // indices are removed.
            std::sort (list.begin(), list.end(), [&] (int p, int q) { return along (p) < along (q); });
            list.erase (std::unique (list.begin(), list.end()), list.end());

            for (size_t k = 0; k + 1 < list.size(); ++k)
                pieces.emplace_back (std::min (list[k], list[k + 1]), std::max (list[k], list[k + 1]));
        }

        std::sort (pieces.begin(), pieces.end());
        pieces.erase (std::unique (pieces.begin(), pieces.end()), pieces.end());

        const auto inResult = [&] (const Point& p)
        {
            // Index 1 is the subject and index 0 the clip, as set up by gpcPolygonClip.
            const bool s = inside (polygons[1], p), c = inside (polygons[0], p);

            switch (operation)
            {
                case GpcOperation::difference:    return s && ! c;
                case GpcOperation::intersection:  return s && c;
                case GpcOperation::exclusiveOr:   return s != c;
                default:                          return s || c;
            }
        };

        const auto distanceToPiece = [&] (const Point& p, const std::pair<int, int>& piece)
        {
            const auto& a = pts[(size_t) piece.first];
            const auto& b = pts[(size_t) piece.second];
            const double dx = b.x - a.x, dy = b.y - a.y, lengthSquared = dx * dx + dy * dy;
            // The projection is clamped to the piece, so the distance is to the nearest point on
            // it; a zero-length piece uses its first point.
            const double t = lengthSquared > 0 ? std::clamp (((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0) : 0.0;
            return std::hypot (p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        };

        // The boundary, directed with the result on its right.
        std::vector<std::pair<int, int>> boundary;

        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const auto& a = pts[(size_t) pieces[i].first];
            const auto& b = pts[(size_t) pieces[i].second];
            const Point middle { (a.x + b.x) / 2, (a.y + b.y) / 2 };
            const double length = std::hypot (b.x - a.x, b.y - a.y);

            // The negated test also skips NaN lengths.
            if (! (length > 0))
                continue;

            // Starting at half the length keeps the probes within a quarter length of the middle.
            double clearance = length / 2;

            for (size_t j = 0; j < pieces.size(); ++j)
                if (j != i)
                    clearance = std::min (clearance, distanceToPiece (middle, pieces[j]));

            if (! (clearance > 0))
                continue;   // another piece through the middle: a sliver of rounding, no area

            // The probes sit a quarter of the clearance off the middle, closer than any other
            // piece, so they sample the two faces this piece separates. For (0,0)-(2,0) alone,
            // they are (1,0.25) on the left and (1,-0.25) on the right.
            const double h = clearance / 4;
            const Point left { middle.x - (b.y - a.y) / length * h, middle.y + (b.x - a.x) / length * h };
            const Point right { middle.x + (b.y - a.y) / length * h, middle.y - (b.x - a.x) / length * h };
            const bool inLeft = inResult (left), inRight = inResult (right);

            if (inLeft != inRight)
                boundary.push_back (inRight ? pieces[i] : std::make_pair (pieces[i].second, pieces[i].first));
        }

        // Joined into contours: at a point where several leave, the sharpest turn to the
        // right, so regions that only touch come out as contours of their own.
        std::vector<std::vector<size_t>> leaving (pts.size());

        for (size_t i = 0; i < boundary.size(); ++i)
            leaving[(size_t) boundary[i].first].push_back (i);

        std::vector<bool> used (boundary.size(), false);
        std::vector<Ring> contours;

        for (size_t start = 0; start < boundary.size(); ++start)
        {
            if (used[start])
                continue;

            Ring contour;
            size_t edge = start;

            // The step limit bounds the walk even if the boundary does not close.
            for (size_t steps = 0; steps <= boundary.size(); ++steps)
            {
                used[edge] = true;
                const auto& from = pts[(size_t) boundary[edge].first];
                const auto& to = pts[(size_t) boundary[edge].second];
                contour.push_back (from);

                // The contour closes when the walk returns to its starting point.
                if (boundary[edge].second == boundary[start].first)
                    break;

                // atan2 lies within ±π, so the initial 10 loses to any candidate. A negative turn
                // is to the right with y up: arriving along +x, a candidate going -y (-π/2) beats
                // one going +y (+π/2).
                double best = 10.0;
                size_t next = boundary.size();

                for (auto candidate : leaving[(size_t) boundary[edge].second])
                {
                    if (used[candidate])
                        continue;

                    const auto& after = pts[(size_t) boundary[candidate].second];
                    const double inX = to.x - from.x, inY = to.y - from.y, outX = after.x - to.x, outY = after.y - to.y;
                    const double turn = std::atan2 (inX * outY - inY * outX, inX * outX + inY * outY);

                    if (turn < best)
                    {
                        best = turn;
                        next = candidate;
                    }
                }

                if (next == boundary.size())
                    break;   // cannot happen for a closed boundary; stop rather than loop

                edge = next;
            }

            // Points in a straight line with their neighbours say nothing.
            for (bool removed = true; removed && contour.size() >= 3;)
            {
                removed = false;

                for (size_t i = 0; i < contour.size() && contour.size() >= 3; ++i)
                {
                    const auto& prev = contour[(i + contour.size() - 1) % contour.size()];
                    const auto& next = contour[(i + 1) % contour.size()];

                    if (cross (prev, contour[i], next) == 0)
                    {
                        contour.erase (contour.begin() + (std::ptrdiff_t) i);
                        removed = true;
                        break;
                    }
                }
            }

            if (contour.size() >= 3)
                contours.push_back (std::move (contour));
        }

        // built starts empty, so an empty result is a valid polygon with no contours.
        built = {};

        if (contours.empty())
            return true;

        built.hole = (int*) std::calloc (contours.size(), sizeof (int));
        built.contours = (GpcVertexList*) std::calloc (contours.size(), sizeof (GpcVertexList));

        if (built.hole == nullptr || built.contours == nullptr)
        {
            std::free (built.hole);
            std::free (built.contours);
            built = {};
            return false;
        }

        for (const auto& contour : contours)
        {
            auto* vertices = (GpcVertex*) std::malloc (contour.size() * sizeof (GpcVertex));

            if (vertices == nullptr)
            {
                gpcFreePolygon (&built);
                return false;
            }

            // The shoelace sum is twice the signed area. For (0,0), (0,1), (1,1), (1,0) it is -2,
            // a clockwise outer contour.
            double area = 0;

            for (size_t i = 0; i < contour.size(); ++i)
            {
                vertices[i] = { contour[i].x, contour[i].y };
                const auto& q = contour[(i + 1) % contour.size()];
                area += contour[i].x * q.y - q.x * contour[i].y;
            }

            // The result lies on the right: an anticlockwise contour goes round a hole.
            built.hole[built.numContours] = area > 0 ? 1 : 0;
            built.contours[built.numContours] = { (int) contour.size(), vertices };
            ++built.numContours;
        }

        return true;
    }
}
}

//==============================================================================
bool gpcAddContour (GpcPolygon* polygon, const GpcVertexList* contour, int hole)
{
    if (polygon == nullptr || contour == nullptr || polygon->numContours < 0 || contour->numVertices < 0)
        return false;

    const size_t count = (size_t) polygon->numContours + 1;
    auto* holes = (int*) std::malloc (count * sizeof (int));
    auto* contours = (GpcVertexList*) std::malloc (count * sizeof (GpcVertexList));
    GpcVertex* vertices = nullptr;

    if (contour->numVertices > 0)
        vertices = (GpcVertex*) std::malloc ((size_t) contour->numVertices * sizeof (GpcVertex));

    if (holes == nullptr || contours == nullptr || (contour->numVertices > 0 && vertices == nullptr))
    {
        std::free (holes);
        std::free (contours);
        std::free (vertices);
        return false;
    }

    for (int c = 0; c < polygon->numContours; ++c)
    {
        holes[c] = polygon->hole[c];
        contours[c] = polygon->contours[c];
    }

    if (vertices != nullptr)
        std::memcpy (vertices, contour->vertices, (size_t) contour->numVertices * sizeof (GpcVertex));

    holes[count - 1] = hole;
    contours[count - 1] = { contour->numVertices, vertices };

    std::free (polygon->hole);
    std::free (polygon->contours);
    polygon->hole = holes;
    polygon->contours = contours;
    polygon->numContours = (int) count;
    return true;
}

// Frees every vertex array, then both arrays, and resets the fields so the polygon can be reused
// or freed again.
void gpcFreePolygon (GpcPolygon* polygon)
{
    if (polygon == nullptr)
        return;

    for (int c = 0; c < polygon->numContours; ++c)
        std::free (polygon->contours[c].vertices);

    std::free (polygon->hole);
    std::free (polygon->contours);
    clearPolygon (polygon);
}

// Returns false for null arguments, an operation outside difference to unionOf, a non-finite
// coordinate or running out of memory. In each case result ends empty, and an input aliased with
// result is freed. The previous contents of a non-aliased result are not freed here.
bool gpcPolygonClip (int operation, GpcPolygon* subject, GpcPolygon* clip, GpcPolygon* result)
{
    if (subject == nullptr || clip == nullptr || result == nullptr)
        return false;

    // An input that is also the result is consumed either way.
    auto releaseAliasedInputs = [&]
    {
        if (result == subject) gpcFreePolygon (subject);
        if (result == clip && clip != subject) gpcFreePolygon (clip);
    };

    if (operation < GpcOperation::difference || operation > GpcOperation::unionOf
         || ! allFinite (*subject) || ! allFinite (*clip))
    {
        releaseAliasedInputs();
        clearPolygon (result);
        return false;
    }

    // A non-positive count counts as empty.
    const bool subjectEmpty = subject->numContours <= 0, clipEmpty = clip->numContours <= 0;
    const bool clipsAway = operation == GpcOperation::difference || operation == GpcOperation::intersection;

    // These cases are empty whatever the other input is. Other empty cases, such as an empty clip
    // under difference, still go through the sweep.
    if ((subjectEmpty && clipEmpty) || (subjectEmpty && clipsAway)
         || (clipEmpty && operation == GpcOperation::intersection))
    {
        releaseAliasedInputs();
        clearPolygon (result);
        return true;
    }

    try
    {
        // Inputs the sweep gets wrong take the exact clip; polygon 0 is the clip, 1 the subject.
        const std::vector<exact::Ring> rings[2] = { exact::ringsOf (*clip), exact::ringsOf (*subject) };

        if (exact::needsExactClip (rings))
        {
            GpcPolygon built {};
            const bool ok = exact::clip (operation, rings, built);
            releaseAliasedInputs();
            // result may alias an input that was just freed, so it is cleared before the new
            // polygon is stored.
            clearPolygon (result);
            *result = built;
            return ok;
        }

        Sweep sweep (operation);

        // Only for difference and intersection can a contour whose box misses the other polygon be
        // dropped without changing the result.
        if (clipsAway)
            markNonOverlapping (*subject, *clip, operation);

        if (! subjectEmpty) sweep.buildEdgeTable (*subject, subjIndex);
        if (! clipEmpty)    sweep.buildEdgeTable (*clip, clipIndex);

        // No bound was built, e.g. every contour was marked or had no rising edge, so the result
        // is empty.
        if (sweep.minima == nullptr)
        {
            releaseAliasedInputs();
            clearPolygon (result);
            return true;
        }

        std::vector<double> beams;
        // Ascending distinct y values, one boundary per entry.
        beams.reserve ((size_t) sweep.treeEntries);
        sweep.collectTree (sweep.tree, beams);
        sweep.treePool.clear();
        sweep.tree = nullptr;

        // From here on the sweep reads only its own copies of the vertices held in the edges, so
        // aliased inputs can be freed before it runs.
        releaseAliasedInputs();
        sweep.run (beams);
        return assembleResult (sweep.outList, result);
    }
    catch (const std::bad_alloc&)
    {
        // Marks may remain on contours that buildEdgeTable never reached, so they are undone
        // before the inputs go back to the caller.
        restoreMarks (*subject);
        restoreMarks (*clip);
        releaseAliasedInputs();
        clearPolygon (result);
        return false;
    }
}
