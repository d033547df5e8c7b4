/*
 * Tests cutting an image into a top and a bottom half for two-thread rendering. It checks the row
 * arithmetic of HalfImageSplit, then renderLayerInTwoHalves on test layers whose half hooks record
 * the rows and thread they received, and finally a style layer. Each render test compares the
 * joined halves with a one-thread render of the same layer from renderWhole. The vertical-mean
 * layer reads one row on each side, so it shows whether the overlap gives each half enough rows
 * from across the seam. A plain layer, a null layer and a layer with no input are expected to be
 * refused.
 */
#include <gtest/gtest.h>

#include "layers/HalfImageRender.h"
#include "layers/styles/StyleHalfRenderLayer.h"
#include "layers/styles/StyleTestArchive.h"
#include "core/util/SxRandom.h"

#include <atomic>

namespace
{
    /** A photograph whose every pixel differs from its neighbours above and below. */
    SxRetained<SxImageRgbaBytes> makeRows (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (w, h));

        // Green and blue change with y, so neighbouring rows differ and the mean changes from row
        // to row; the uint8_t casts wrap, e.g. x = 40, y = 0 gives green 280 stored as 24.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel (sxPackColour (255, (uint8_t) (x * 7 + y * 13), (uint8_t) (y * 31), (uint8_t) (x ^ y)), x, y);

        return image;
    }

    /**
        A layer whose result at each pixel is the mean of the pixel and its neighbours
        above and below (edge rows repeat): a half needs one row of the other side to
        match the whole render at the seam. Records the half sizes it was given.
    */
    class VerticalMeanLayer  : public HalfRenderLayer
    {
    public:
        SX_DECLARE_CLASS_NAME ("VerticalMeanLayer")
        Layer* createInstance() const override               { return new VerticalMeanLayer(); }

        /** The reference: the whole image on one thread. */
        void render (RenderParams& params) override
        {
            // The reference path runs the same preparation as the half path, then averages from a
            // copy: averaging in place would read rows above that were already overwritten.
            Layer::render (params);
            prepareHalfRender (params);
            SxImageRgbaBytes source (*outputImage);
            mean (source, *outputImage);
        }

        // The mean reads from view and writes into copy, so the result lands in copy; its height
        // and the running thread are recorded for the tests to check.
        void renderTopHalf (RenderParams*, SxImageRgbaBytes* copy, SxImageRgbaBytes* view) override
        {
            topRows = copy->height;
            topThread = juce::Thread::getCurrentThreadId();
            topName = juce::Thread::getCurrentThread()->getThreadName();
            mean (*view, *copy);
        }

        void renderBottomHalf (RenderParams*, SxImageRgbaBytes* copy, SxImageRgbaBytes* view) override
        {
            bottomRows = copy->height;
            bottomThread = juce::Thread::getCurrentThreadId();
            bottomName = juce::Thread::getCurrentThread()->getThreadName();
            mean (*view, *copy);
        }

        // The overlap is given in unscaled rows; the split scales it by params.scale, so 8 at
        // scale 0.5 gives 4 rows (see SplitTable).
        float getHalfOverlap() override                      { return overlap; }
        SxImageRgbaBytes* getHalfRenderImage() override      { return outputImage.get(); }
        void prepareHalfRender (RenderParams& params) override   { copyInputToHalfRenderImage (*this, params); }

        // Edge rows clamp to themselves, so a half cut with no overlap treats its seam row as an
        // image edge, e.g. a column 10, 40, 70 gives 20 at the top instead of the 40 a neighbour
        // above would give; integer division truncates and alpha comes from the centre row alone.
        static void mean (const SxImageRgbaBytes& source, SxImageRgbaBytes& dest)
        {
            const int h = source.height;

            for (int y = 0; y < h; ++y)
            {
                const auto* above = source.getLinePointer (juce::jmax (0, y - 1));
                const auto* row = source.getLinePointer (y);
                const auto* below = source.getLinePointer (juce::jmin (h - 1, y + 1));
                auto* out = dest.getLinePointer (y);

                for (int x = 0; x < source.width; ++x)
                {
                    out[x].r = (uint8_t) ((above[x].r + row[x].r + below[x].r) / 3);
                    out[x].g = (uint8_t) ((above[x].g + row[x].g + below[x].g) / 3);
                    out[x].b = (uint8_t) ((above[x].b + row[x].b + below[x].b) / 3);
                    out[x].a = row[x].a;
                }
            }
        }

        // Tests set overlap before rendering; -1 rows and null thread IDs mean a half never ran.
        float overlap = 0.0f;
        int topRows = -1, bottomRows = -1;
        juce::Thread::ThreadID topThread = nullptr, bottomThread = nullptr;
        juce::String topName, bottomName;
    };

    /** A layer whose result depends on each pixel alone. */
    class InvertLayer  : public VerticalMeanLayer
    {
    public:
        // Each pixel depends on itself alone, so halves with no overlap must match the whole
        // render exactly; overlap and the half-render image come from VerticalMeanLayer.
        void render (RenderParams& params) override
        {
            Layer::render (params);
            prepareHalfRender (params);
            outputImage->invertColours();
        }

        void renderTopHalf (RenderParams*, SxImageRgbaBytes* copy, SxImageRgbaBytes*) override       { topRows = copy->height; copy->invertColours(); }
        void renderBottomHalf (RenderParams*, SxImageRgbaBytes* copy, SxImageRgbaBytes*) override    { bottomRows = copy->height; copy->invertColours(); }
    };

    // One-thread reference render through render() rather than the half path; the returned image
    // is the layer's output image.
    template <typename LayerType>
    SxRetained<SxImageRgbaBytes> renderWhole (SxImageRgbaBytes& photo, float overlap)
    {
        LayerType layer;
        layer.overlap = overlap;
        RenderParams params;
        params.inputImage = &photo;
        layer.render (params);
        return layer.outputImage;
    }
}

TEST (HalfImageRender, SplitTable)
{
    // Each row encodes: half = height / 2; clamped = overlap × scale truncated and held to [0,
    // half]; top = half + clamped; bottomStart = half − clamped; bottom = height − bottomStart,
    // e.g. 100 rows with overlap 8 give 58 top rows and a bottom half starting at row 42.
    struct Case { int height; float overlap, scale; int half, clamped, top, bottomStart, bottom; };

    const Case cases[] = {
        { 100,  0.0f, 1.0f, 50,  0,  50, 50,  50 },
        { 101,  0.0f, 1.0f, 50,  0,  50, 50,  51 },     // odd: the bottom half has one row more
        { 100,  8.0f, 1.0f, 50,  8,  58, 42,  58 },
        { 100,  8.0f, 0.5f, 50,  4,  54, 46,  54 },
        { 100,  7.9f, 1.0f, 50,  7,  57, 43,  57 },     // truncated
        { 100, 80.0f, 1.0f, 50, 50, 100,  0, 100 },     // held to the half
        { 100, -3.0f, 1.0f, 50,  0,  50, 50,  50 },
        {   1,  5.0f, 1.0f,  0,  0,   0,  0,   1 },
        {   0,  5.0f, 1.0f,  0,  0,   0,  0,   0 },
    };

    for (auto& c : cases)
    {
        const auto s = HalfImageSplit::forHeight (c.height, c.overlap, c.scale);
        SCOPED_TRACE (juce::String (c.height) + " rows, overlap " + juce::String (c.overlap) + " x " + juce::String (c.scale));
        EXPECT_EQ (c.half, s.half);
        EXPECT_EQ (c.clamped, s.overlap);
        EXPECT_EQ (c.top, s.topRows);
        EXPECT_EQ (c.bottomStart, s.bottomStart);
        EXPECT_EQ (c.bottom, s.bottomRows);
    }

    // An infinite overlap is expected to give 0, not to be held to the half of 5.
    EXPECT_EQ (0, HalfImageSplit::forHeight (10, std::numeric_limits<float>::infinity(), 1.0f).overlap);
}

TEST (HalfImageRender, NoOverlapEqualsTheOneThreadRenderForPixelLayers)
{
    // 65 rows split 32 over 33, and 2 rows give one row to each half.
    for (int h : { 64, 65, 2 })
    {
        auto photo = makeRows (23, h);
        auto whole = renderWhole<InvertLayer> (*photo, 0.0f);

        InvertLayer layer;
        RenderParams params;
        params.inputImage = photo.get();
        ASSERT_TRUE (renderLayerInTwoHalves (&layer, params));

        SCOPED_TRACE (h);
        // The bottom half takes the odd row.
        EXPECT_EQ (h / 2, layer.topRows);
        EXPECT_EQ (h - h / 2, layer.bottomRows);
        ASSERT_NE (nullptr, getHalfRenderOutput (layer));
        EXPECT_TRUE (whole->equals (*getHalfRenderOutput (layer)));
    }
}

TEST (HalfImageRender, TheOverlapGivesEachHalfItsContextAcrossTheSeam)
{
    auto photo = makeRows (17, 40);
    auto whole = renderWhole<VerticalMeanLayer> (*photo, 0.0f);

    // Without context the rows at the seam repeat their own edge: they differ.
    VerticalMeanLayer bare;
    RenderParams p0;
    p0.inputImage = photo.get();
    ASSERT_TRUE (renderLayerInTwoHalves (&bare, p0));
    // The two seam rows (19 and 20) each lose their neighbour across the seam, so the join cannot
    // equal the whole render.
    EXPECT_FALSE (whole->equals (*bare.outputImage));

    // One row at scale 1 (two at 0.5 scale rounds down to one) is all a 3-row mean needs.
    for (auto [overlap, scale] : { std::pair<float, float> { 1.0f, 1.0f }, { 2.0f, 0.5f }, { 6.0f, 1.0f } })
    {
        // The overlaps are 1 row, 2 × 0.5 = 1 row, and 6 rows, which is more than the mean needs
        // but must still give the same result.
        VerticalMeanLayer layer;
        layer.overlap = overlap;
        RenderParams params;
        params.inputImage = photo.get();
        params.scale = scale;
        ASSERT_TRUE (renderLayerInTwoHalves (&layer, params));
        EXPECT_TRUE (whole->equals (*layer.outputImage)) << overlap << " x " << scale;

        // Both halves ran, on two threads, neither of them the caller's.
        EXPECT_NE (layer.topThread, layer.bottomThread);
        EXPECT_NE (juce::Thread::getCurrentThreadId(), layer.topThread);
        // The test expects the half threads to carry these names.
        EXPECT_EQ (juce::String ("DualCoreEffectTopThread"), layer.topName);
        EXPECT_EQ (juce::String ("DualCoreEffectBottomThread"), layer.bottomName);
    }
}

TEST (HalfImageRender, AnOverlapLargerThanTheHalfIsHeldToIt)
{
    // With overlap 1000, 9 rows give half 4, clamped 4, top 8 and bottom 9; 10 rows give 10 and
    // 10; 1 row gives half 0, so the top half has no rows and its hook never runs.
    for (int h : { 9, 10, 1 })
    {
        auto photo = makeRows (5, h);
        auto whole = renderWhole<VerticalMeanLayer> (*photo, 0.0f);

        VerticalMeanLayer layer;
        layer.overlap = 1000.0f;
        RenderParams params;
        params.inputImage = photo.get();
        ASSERT_TRUE (renderLayerInTwoHalves (&layer, params));

        // Each half saw the whole image: the join is the whole render.
        EXPECT_EQ (h == 1 ? -1 : 2 * (h / 2), layer.topRows) << h;
        EXPECT_EQ (h, layer.bottomRows);
        EXPECT_TRUE (whole->equals (*layer.outputImage)) << h;
    }
}

TEST (HalfImageRender, LayersThatDoNotTakePartAreLeftAlone)
{
    auto photo = makeRows (4, 4);
    Layer plain;
    RenderParams params;
    params.inputImage = photo.get();
    // A plain Layer has no half-render support, and a null layer pointer is refused the same way.
    EXPECT_FALSE (renderLayerInTwoHalves (&plain, params));
    EXPECT_FALSE (renderLayerInTwoHalves (nullptr, params));

    // No input: nothing to cut.
    VerticalMeanLayer layer;
    RenderParams empty;
    // Nothing is split when params has no input image, and topRows staying -1 shows that neither
    // half ran.
    EXPECT_FALSE (renderLayerInTwoHalves (&layer, empty));
    EXPECT_EQ (-1, layer.topRows);
}

TEST (HalfImageRender, AStyleRendersInHalvesJoinedAtTheSeam)
{
    styletest::TestArchive archive;
    auto photo = makeRows (60, 41);

    std::unique_ptr<EffectStyle> style (createEffectStyle ("Antique"));
    ASSERT_NE (nullptr, style);
    style->imageFadeOut = 0.9f;
    // The style layer is given an overlap of 4 rows, and its render() goes through the half split
    // itself, so the result is read with getHalfRenderOutput.
    StyleHalfRenderLayer layer (std::move (style), 4.0f);
    EXPECT_EQ (juce::String ("Antique Photo"), layer.getEffectName());

    RenderParams params;
    params.inputImage = photo.get();
    layer.render (params);

    auto* out = getHalfRenderOutput (layer);
    ASSERT_NE (nullptr, out);
    EXPECT_EQ (60, out->width);
    EXPECT_EQ (41, out->height);

    // The picture was rendered: it is no longer the photograph.
    EXPECT_FALSE (out->equals (*photo));

    // createInstance must build a StyleHalfRenderLayer again, not a plain layer.
    std::unique_ptr<Layer> copy (layer.createInstance());
    ASSERT_NE (nullptr, dynamic_cast<StyleHalfRenderLayer*> (copy.get()));
}
