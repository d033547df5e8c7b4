/*
 * Drives LayerManager over the Stack fixture: a StaticImageLayer base over its own photograph,
 * with FakeLayer effects above whose red byte adds up what each layer contributed. The render
 * tests check which image comes back, which layers ran, and what scale, dirty area and mask
 * reached them, with and without detaching the result. Further tests cover invalidation,
 * insertion, removal, effect swapping, registered prototypes that must outlive the manager, and
 * selection. The FakeManagerCallback in each Stack counts what the manager asks of its host.
 */
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "layers/StaticImageLayer.h"

namespace
{
    /** A stack [base, fakes...] over its own photograph. */
    struct Stack
    {
        // Fake number i adds 10 * (i + 1) to red, so over a photo red of 100 two fakes give 100 +
        // 10 + 20 = 130 at the top. Each layer is made with new and passed to addLayer; the Stack
        // never deletes them itself.
        explicit Stack (int fakes, int w = 8, int h = 6)
            : photo (SxRetained<SxImageRgbaBytes>::adopt (makeImage (w, h)))
        {
            manager.callback = &host;
            base = new StaticImageLayer();
            base->sourceImage = photo.get();
            manager.addLayer (base);

            for (int i = 0; i < fakes; ++i)
            {
                auto* f = new FakeLayer();
                f->add = 10 * (i + 1);
                manager.addLayer (f);
                layer.push_back (f);
            }
        }

        // Declared first, so it is built before the manager and destroyed after it, while the base
        // layer still points at its image.
        SxRetained<SxImageRgbaBytes> photo;
        FakeManagerCallback host;
        LayerManager manager;
        StaticImageLayer* base = nullptr;
        std::vector<FakeLayer*> layer;
    };
}

TEST (LayerManager, RenderCachesAndHandsOverOnlyWhatItMayGive)
{
    Stack s (2);

    // Two renders without changes: the layers render once, the same image comes back.
    auto* first = s.manager.render (nullptr, false, false);
    auto* second = s.manager.render (nullptr, false, false);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first, s.layer[1]->outputImage.get());
    EXPECT_EQ (s.layer[0]->renders, 1);
    EXPECT_EQ (s.layer[1]->renders, 1);
    EXPECT_EQ (first->getPixel (0, 0).r, 100 + 10 + 20);

    // Detached: the top layer forgets its image and renders again next time.
    auto detached = SxRetained<SxImageRgbaBytes>::adopt (s.manager.render (nullptr, false, true));
    // Detaching hands the same image to the caller, who adopts it, and clears the top layer's
    // reference. The next render reruns only that layer, because the one below still has its
    // output cached.
    EXPECT_EQ (detached.get(), first);
    EXPECT_EQ (s.layer[1]->outputImage.get(), nullptr);
    s.manager.render (nullptr, false, false);
    EXPECT_EQ (s.layer[1]->renders, 2);
    EXPECT_EQ (s.layer[0]->renders, 1);

    // All layers above hidden: the caller gets a copy of the photograph, never the photograph.
    s.layer[0]->setVisible (false);
    s.layer[1]->setVisible (false);
    // With every fake hidden, a kept render returns the photograph itself, but a detached one
    // returns a new image with the photo's red 100. The reference count of 1 shows the photo still
    // has only its one holder.
    EXPECT_EQ (s.manager.render (nullptr, false, false), s.photo.get());
    auto copy = SxRetained<SxImageRgbaBytes>::adopt (s.manager.render (nullptr, false, true));
    ASSERT_NE (copy.get(), nullptr);
    EXPECT_NE (copy.get(), s.photo.get());
    EXPECT_EQ (copy->getPixel (3, 3).r, 100);
    EXPECT_EQ (s.photo->getReferenceCount(), 1);
}

TEST (LayerManager, RenderParametersAndDirtyArea)
{
    Stack s (1);
    s.host.scale = 2.5f;

    s.manager.render (nullptr, false, false);
    EXPECT_FLOAT_EQ (s.layer[0]->lastScale, 2.5f);
    // An 8 x 6 photo gives the whole-image area (0, 0, 7, 5), so rectangles here carry inclusive
    // right and bottom coordinates. The mask handed up is the base layer's own.
    EXPECT_EQ (s.layer[0]->lastDirty, SxRect (0, 0, 7, 5));
    EXPECT_EQ (s.layer[0]->lastMask, s.base->maskImage.get());

    // Pending parameters serve exactly one render; the next uses the callback's scale.
    RenderParams pending;
    pending.scale = 0.25f;
    s.manager.setPendingRenderParams (pending);
    // Without this the cached outputs would be returned, render would not run and lastScale would
    // not move.
    s.manager.setAllNeedRender();
    s.manager.render (nullptr, false, false);
    EXPECT_FLOAT_EQ (s.layer[0]->lastScale, 0.25f);
    s.manager.setAllNeedRender();
    s.manager.render (nullptr, false, false);
    EXPECT_FLOAT_EQ (s.layer[0]->lastScale, 2.5f);

    // A given area wins, and the base clips it to the photograph.
    const SxRect area (-4, 2, 30, 3);
    s.manager.setAllNeedRender();
    s.manager.render (&area, true, false);
    // (-4, 2, 30, 3) clipped to the 8 x 6 photo keeps x from 0 to 7 and y from 2 to 3. The true
    // second argument reaches the layer as regionFlag.
    EXPECT_EQ (s.layer[0]->lastDirty, SxRect (0, 2, 7, 3));
    EXPECT_TRUE (s.layer[0]->renderParams.regionFlag);
}

TEST (LayerManager, NothingRendersWithoutAPhotograph)
{
    LayerManager empty;
    EXPECT_EQ (empty.render (nullptr, false, true), nullptr);

    Stack s (1);
    // With the base's source gone, every mix of area and detach below returns null and no fake
    // ever renders.
    s.base->sourceImage = nullptr;
    const SxRect area (0, 0, 3, 3);

    for (auto* a : { (const SxRect*) nullptr, &area })
    {
        EXPECT_EQ (s.manager.render (a, false, false), nullptr);
        EXPECT_EQ (s.manager.render (a, false, true), nullptr);
    }

    EXPECT_EQ (s.layer[0]->renders, 0);
}

TEST (LayerManager, BaseLayerMaskFollowsTheSource)
{
    auto small = SxRetained<SxImageRgbaBytes>::adopt (makeImage (4, 3));
    auto large = SxRetained<SxImageRgbaBytes>::adopt (makeImage (9, 7));
    StaticImageLayer base;
    base.sourceImage = small.get();

    RenderParams p;
    // The base returns its source itself and fills an unset dirty area with the whole 4 x 3 image,
    // (0, 0, 3, 2). It also allocates a mask of the source's size.
    EXPECT_EQ (base.getRenderedImage (p), small.get());
    EXPECT_EQ (p.dirtyArea, SxRect (0, 0, 3, 2));
    ASSERT_NE (base.maskImage, nullptr);
    EXPECT_EQ (p.mask, base.maskImage.get());
    EXPECT_EQ (base.maskImage->width, 4);

    // A 9 x 7 source brings a mask of the new size, and the given area is clipped to (5, 5, 8, 6).
    base.sourceImage = large.get();
    RenderParams q;
    q.dirtyArea = SxRect (5, 5, 100, 100);
    base.getRenderedImage (q);
    // The new mask may well sit where the freed one was, so only its size tells.
    EXPECT_EQ (base.maskImage->width, 9);
    EXPECT_EQ (base.maskImage->height, 7);
    EXPECT_EQ (q.dirtyArea, SxRect (5, 5, 8, 6));
    EXPECT_FALSE (base.needsRender());
    EXPECT_EQ (base.getDisplayName(), "Layer");
}

TEST (LayerManager, EachRenderHandsUpTheBaseMaskClearedOverItsArea)
{
    // Large enough that the whole-image clear works block by block: marks in the first,
    // a middle and the last block, and one outside a smaller dirty area.
    const int w = 700, h = 300;
    auto photo = SxRetained<SxImageRgbaBytes>::adopt (makeImage (w, h));
    StaticImageLayer base;
    base.sourceImage = photo.get();

    RenderParams first;
    base.getRenderedImage (first);
    ASSERT_NE (base.maskImage, nullptr);

    const auto paint = [&]
    {
        for (const auto& xy : { std::make_pair (0, 0), std::make_pair (350, 150), std::make_pair (w - 1, h - 1) })
            base.maskImage->getLinePointer (xy.second)[xy.first] = 200;
    };

    const auto count = [&]
    {
        int set = 0;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                set += base.maskImage->getLinePointer (y)[x] != 0 ? 1 : 0;

        return set;
    };

    paint();
    RenderParams whole;
    base.getRenderedImage (whole);
    EXPECT_EQ (whole.mask, base.maskImage.get());
    EXPECT_EQ (count(), 0);

    paint();
    RenderParams part;
    part.dirtyArea = SxRect (300.0f, 100.0f, 400.0f, 200.0f);
    base.getRenderedImage (part);
    // The area from (300, 100) to (400, 200) holds only the centre mark, so the marks at (0, 0)
    // and (699, 299) stay set: two.
    EXPECT_EQ (count(), 2);
    EXPECT_EQ (base.maskImage->getLinePointer (150)[350], 0);
}

TEST (LayerManager, FullSizeRendersReleaseLowerOutputs)
{
    Stack s (3);
    s.manager.fullSize = true;
    // With fullSize set, lower fakes release their outputs, and only the top keeps its result.
    auto* result = s.manager.render (nullptr, false, false);

    EXPECT_EQ (s.layer[0]->outputImage.get(), nullptr);   // index 1, used by index 2
    EXPECT_EQ (s.layer[1]->outputImage.get(), nullptr);
    EXPECT_EQ (s.layer[2]->outputImage.get(), result);
    EXPECT_EQ (result->getPixel (0, 0).r, 100 + 10 + 20 + 30);
    EXPECT_NE (s.base->sourceImage, nullptr);
}

TEST (LayerManager, SecondPassResultIsCopiedWhenDetached)
{
    Stack s (2);
    s.layer[1]->secondPass = true;
    auto* kept = s.manager.render (nullptr, false, false);
    EXPECT_EQ (kept, s.layer[1]->secondaryImage.get());

    auto detached = SxRetained<SxImageRgbaBytes>::adopt (s.manager.render (nullptr, false, true));
    // Detached, the result is an image other than the layer's secondaryImage. Unlike the plain
    // detached render, the top layer's outputImage stays.
    EXPECT_NE (detached.get(), s.layer[1]->secondaryImage.get());
    EXPECT_NE (s.layer[1]->outputImage.get(), nullptr);
}

TEST (LayerManager, Invalidation)
{
    Stack s (3);
    s.manager.render (nullptr, false, false);
    // Manager index 2 stops depending on what lies below, so invalidation passing upward skips it
    // yet still reaches index 3.
    s.layer[1]->dependsOnLayersBelow = false;

    struct Case { int from; bool above; std::vector<bool> expected; bool result; };
    // Each case gives the start index, whether invalidateAbove is used, the expected needsRender
    // of indices 0 to 3, and invalidateAbove's result. That result is true only when some layer
    // got marked.
    const Case cases[] = {
        { 0, false, { true,  true,  false, true  }, false },  // from the base: base + dependents
        { 2, false, { false, false, true,  true  }, false },
        { 2, true,  { false, false, false, true  }, true  },
        { 3, true,  { false, false, false, false }, false },  // the top layer has nothing above
        { 1, true,  { false, false, false, true  }, true  },
    };

    for (auto& c : cases)
    {
        for (auto* l : s.manager.getLayers())
            l->renderNeeded = false;

        auto* layer = s.manager.getLayers()[(size_t) c.from];
        const int before = s.host.renderRequests;

        if (c.above)
            EXPECT_EQ (s.manager.invalidateAbove (layer, false), c.result) << c.from;
        else
            s.manager.invalidateFrom (layer, false);

        // Passing false as the last argument never asks the host for a render.
        EXPECT_EQ (s.host.renderRequests, before);

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (s.manager.getLayers()[i]->needsRender(), c.expected[i]) << c.from << " " << i;
    }

    // A layer outside the stack is still marked itself; a render is requested when asked.
    FakeLayer loose;
    loose.renderNeeded = false;
    s.manager.invalidateFrom (&loose, true);
    EXPECT_TRUE (loose.needsRender());
    EXPECT_EQ (s.host.renderRequests, 1);
    EXPECT_FALSE (s.host.lastAreaGiven);

    // A changed layer reports through layerChanged.
    s.layer[2]->renderNeeded = false;
    const SxRect area (1, 1, 2, 2);
    s.layer[2]->layerChanged (&area);
    EXPECT_TRUE (s.layer[2]->needsRender());
    // layerChanged marks the layer and passes the area along with its render request.
    EXPECT_TRUE (s.host.lastAreaGiven);
}

TEST (LayerManager, InsertionAndRemoval)
{
    Stack s (1);
    auto* a = s.layer[0];
    auto* inserted = new FakeLayer();
    s.manager.insertLayerAfter (inserted, 0);
    EXPECT_EQ (s.manager.getLayers(), (std::vector<Layer*> { s.base, inserted, a }));
    EXPECT_EQ (inserted->layerManager, &s.manager);

    auto* outside = new FakeLayer();
    s.manager.insertLayerAfter (outside, 17);
    EXPECT_EQ (s.manager.getLayers().back(), outside);

    FakeLayer absentReference;
    auto* notInserted = new FakeLayer();
    // The reference is not in the stack, so nothing is inserted and the test deletes the layer
    // itself.
    s.manager.insertLayerBefore (notInserted, &absentReference);
    EXPECT_EQ (s.manager.getLayers().size(), 4u);
    delete notInserted;

    EXPECT_EQ (s.manager.findLayer (a), 2u);
    // A layer that is not found gives the layer count, 4; a null pointer gives 0.
    EXPECT_EQ (s.manager.findLayer (&absentReference), 4u);
    EXPECT_EQ (s.manager.findLayer (nullptr), 0u);

    // With the first argument false the base stays, and a second call on the base alone changes
    // nothing.
    s.manager.removeLayers (false, true);
    EXPECT_EQ (s.manager.getLayers(), (std::vector<Layer*> { s.base }));
    s.manager.removeLayers (false, true);
    EXPECT_EQ (s.manager.getLayers().size(), 1u);
}

TEST (LayerManager, SetEffectLayerKeepsTheOldEffect)
{
    Stack s (1);
    auto* a = s.layer[0];
    a->value = 42;

    auto* fresh = new FakeLayer();
    // With false the old effect is swapped out but left alive, so the test reads its value and
    // then deletes it.
    s.manager.setEffectLayer (fresh, false);
    EXPECT_EQ (s.manager.getLayers(), (std::vector<Layer*> { s.base, fresh }));
    EXPECT_EQ (s.manager.getEffectLayer(), fresh);
    EXPECT_EQ (a->value, 42);     // still alive, settings kept
    delete a;

    Stack only (0);
    auto* b = new FakeLayer();
    only.manager.setEffectLayer (b, false);
    EXPECT_EQ (only.manager.getLayers(), (std::vector<Layer*> { only.base, b }));
}

TEST (LayerManager, RegisteredPrototypesAreNeverDeleted)
{
    ScopedPrototypes kept;
    kept.antique.value = 7;

    {
        Stack s (0);
        s.manager.setEffectLayer (&kept.antique, true);
        s.manager.setEffectLayer (&kept.faded, true);      // deleting swap: detached instead
        // A registered prototype leaves the stack with its layerManager cleared instead of being
        // deleted.
        EXPECT_EQ (kept.antique.layerManager, nullptr);
        s.manager.removeLayer (&kept.faded);
        s.manager.setEffectLayer (&kept.patinelle, false);
        s.manager.removeLayers (true, true);
        EXPECT_TRUE (s.manager.getLayers().empty());
        s.manager.addLayer (&kept.antique);
    }   // the destructor detaches it too

    EXPECT_EQ (kept.antique.layerManager, nullptr);
    EXPECT_EQ (kept.antique.value, 7);
    EXPECT_EQ (kept.patinelle.layerManager, nullptr);
}

TEST (LayerManager, Selection)
{
    Stack s (3);
    auto* sub = new FakeLayer();
    sub->parentLayer = s.layer[1];
    s.layer[1]->addSubLayer (sub);

    EXPECT_EQ (s.manager.getSelectedLayer(), nullptr);
    EXPECT_EQ (s.manager.getSelectedLayerIndex(), 0);

    s.manager.selectLayer (sub, true);
    EXPECT_EQ (s.manager.getSelectedLayer(), sub);
    EXPECT_EQ (s.host.selectionChanges, 1);

    // Inserting above a selected sub-layer goes above its parent.
    auto* above = new FakeLayer();
    s.manager.insertAboveSelected (above);
    EXPECT_EQ (s.manager.findLayer (above), 3u);

    s.manager.selectLayer (s.layer[2], false);
    // Selecting with false keeps the existing marks: sub stays selected. getSelectedLayers lists
    // the selected top-level layers in stack order, layer[0] at index 1 and layer[2] at index 4,
    // and index 1 is reported.
    s.manager.selectLayer (s.layer[0], false);
    EXPECT_TRUE (sub->isSelected());
    EXPECT_EQ (s.manager.getSelectedLayers(), (std::vector<Layer*> { s.layer[0], s.layer[2] }));
    EXPECT_EQ (s.manager.getSelectedLayerIndex(), 1);

    s.manager.deselectLayer (s.layer[2], true);
    // Deselecting layer[2] with true keeps layer[2] and clears the other top-level mark, while the
    // sub-layer's mark survives.
    EXPECT_TRUE (s.layer[2]->isSelected());
    EXPECT_FALSE (s.layer[0]->isSelected());
    EXPECT_TRUE (sub->isSelected());

    // sub's parent at index 2 has above and layer[2] over it, both visible; layer[2] is the top,
    // with nothing above.
    EXPECT_TRUE (s.manager.hasVisibleLayerAbove (sub));
    EXPECT_FALSE (s.manager.hasVisibleLayerAbove (s.layer[2]));
}
