#include "ShellTestSupport.h"

#include "shell/DocumentView.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxUiImages.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    /** A window on the desktop holding the view at (0, 0) and two zoom buttons below
        it, taking file drops the way the main component does. */
    struct ViewWindow  : DesktopWindow,
                         juce::FileDragAndDropTarget
    {
        ViewWindow (int viewWidth = 400, int viewHeight = 300)
            : DesktopWindow (viewWidth, viewHeight + 40)
        {
            view.setBounds (0, 0, viewWidth, viewHeight);
            addAndMakeVisible (view);

            zoomIn.setComponentID ("zoomInButton");
            zoomOut.setComponentID ("zoomOutButton");
            other.setComponentID ("cropButton");

            int x = 0;

            for (auto* b : { &zoomIn, &zoomOut, &other })
            {
                b->setBounds (x, viewHeight + 5, 60, 30);
                b->addListener (&view);
                addAndMakeVisible (b);
                x += 70;
            }
        }

        bool isInterestedInFileDrag (const juce::StringArray&) override     { return true; }
        void filesDropped (const juce::StringArray& files, int, int) override { dropped.addArray (files); }

        GenericAppDocument view;
        juce::TextButton zoomIn { "+" }, zoomOut { "-" }, other { "crop" };
        juce::StringArray dropped;
    };

    /** Counts what the view hands to its tool. */
    struct CountingTool  : SxTool
    {
        void mouseDown (const juce::MouseEvent&, SxToolDocument& v) override    { ++downs; document = dynamic_cast<GenericAppDocument*> (&v); }
        void mouseDrag (const juce::MouseEvent&, SxToolDocument&) override      { ++drags; }
        void mouseUp (const juce::MouseEvent&, SxToolDocument&) override        { ++ups; }
        void updateCursor() override                        { ++cursorUpdates; }
        void paintBeforeImage (juce::Graphics&) override    { ++paintsBefore; }
        void paintOverImage (juce::Graphics& g, const SxRect& r) override
        {
            ++paintsOver;
            lastBounds = r;
            g.setColour (juce::Colours::yellow);
            g.fillRect ((int) r.left, (int) r.top, 2, 2);
        }

        int downs = 0, drags = 0, ups = 0, cursorUpdates = 0, paintsBefore = 0, paintsOver = 0;
        GenericAppDocument* document = nullptr;
        SxRect lastBounds;
    };

    struct CountingInterceptor  : GenericAppDocumentMouseInterceptCallback
    {
        void documentMouseDown (const juce::MouseEvent&) override   { ++downs; }
        void documentMouseUp (const juce::MouseEvent&) override     { ++ups; }
        int downs = 0, ups = 0;
    };

    /** An image of one straight-alpha colour. */
    SxRetained<SxImageRgbaBytes> makeImage (int w, int h, uint32_t colour)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (w, h));
        image->fill (colour);
        return image;
    }

    juce::Colour pixelAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    void expectGrey (juce::Colour c, int level, const juce::String& where)
    {
        EXPECT_NEAR (c.getRed(), level, 1) << where;
        EXPECT_NEAR (c.getGreen(), level, 1) << where;
        EXPECT_NEAR (c.getBlue(), level, 1) << where;
    }
}

TEST (DocumentView, ZoomStepsThroughTheButtons)
{
    ViewWindow w;
    auto image = makeImage (200, 100, sxPackColour (255, 10, 20, 30));
    w.view.setDocumentImage (image.get());
    MouseDriver mouse (w);

    const struct { float from; bool in; float to; } cases[] = {
        { 8.0f, true, 8.0f }, { 4.0f, true, 8.0f }, { 3.0f, true, 4.0f }, { 1.5f, true, 2.0f },
        { 1.0f, true, 2.0f }, { 0.8f, true, 1.0f }, { 0.6f, true, 0.75f }, { 0.3f, true, 0.5f },
        { 0.2f, true, 0.25f }, { 0.05f, true, 0.125f },
        { 0.125f, false, 0.125f }, { 0.25f, false, 0.125f }, { 0.4f, false, 0.25f }, { 0.75f, false, 0.5f },
        { 1.0f, false, 0.75f }, { 1.5f, false, 1.0f }, { 3.0f, false, 2.0f }, { 8.0f, false, 4.0f },
        { 12.0f, false, 8.0f }, { 16.0f, false, 8.0f }, { 20.0f, false, 16.0f },
    };

    for (auto& c : cases)
    {
        // The centre of the view stays where it is, and the offset is not limited.
        const SxPoint offset (-900.0f, 700.0f);
        w.view.setZoomAndOffset (c.from, offset);
        mouse.click (c.in ? w.zoomIn.getBounds().getCentre() : w.zoomOut.getBounds().getCentre());

        const auto label = juce::String (c.from) + (c.in ? " in" : " out");
        EXPECT_FLOAT_EQ (w.view.getZoom(), c.to) << label;
        EXPECT_FLOAT_EQ (w.view.getViewOffset().x, (offset.x - 200.0f) / c.from * c.to + 200.0f) << label;
        EXPECT_FLOAT_EQ (w.view.getViewOffset().y, (offset.y - 150.0f) / c.from * c.to + 150.0f) << label;
    }

    // Another button's clicks are not the view's business.
    w.view.setZoomAndOffset (2.0f, {});
    mouse.click (w.other.getBounds().getCentre());
    EXPECT_FLOAT_EQ (w.view.getZoom(), 2.0f);
}

TEST (DocumentView, PanKeepsPartOfTheImageInSight)
{
    ViewWindow w;
    auto image = makeImage (200, 100, sxPackColour (255, 10, 20, 30));
    w.view.setDocumentImage (image.get());

    const struct { float zoom, ox, oy, dx, dy; float ox2, oy2, dx2, dy2; } cases[] = {
        { 1.0f,  10.0f,  10.0f,    5.0f,   -3.0f,   15.0f,  7.0f,    5.0f,  -3.0f },  // free
        { 1.0f,  10.0f,  10.0f,  400.0f,    0.0f,  355.0f, 10.0f,    0.0f,   0.0f },  // left edge stops at w - 45
        { 1.0f,  10.0f,  10.0f,    0.0f,  290.0f,   10.0f, 255.0f,   0.0f,   0.0f },  // top edge at h - 45
        { 1.0f,  10.0f,  10.0f, -500.0f,    0.0f, -155.0f, 10.0f,    0.0f,   0.0f },  // right edge stops at 45
        { 2.0f,  10.0f,  10.0f,    0.0f, -500.0f,   10.0f, -155.0f,  0.0f,   0.0f },  // bottom edge at 45, zoomed
        { 1.0f, 354.0f,  10.0f,    1.0f,    0.0f,  355.0f, 10.0f,    0.0f,   0.0f },  // reaching the limit blocks too
    };

    for (auto& c : cases)
    {
        w.view.setZoomAndOffset (c.zoom, { c.ox, c.oy });
        SxPoint delta (c.dx, c.dy);
        w.view.panBy (delta);
        const auto label = juce::String (c.dx) + "," + juce::String (c.dy);
        EXPECT_FLOAT_EQ (w.view.getViewOffset().x, c.ox2) << label;
        EXPECT_FLOAT_EQ (w.view.getViewOffset().y, c.oy2) << label;
        EXPECT_FLOAT_EQ (delta.x, c.dx2) << label;
        EXPECT_FLOAT_EQ (delta.y, c.dy2) << label;
    }

    // setZoom without animation keeps the centre, then applies the same limits.
    w.view.setZoomAndOffset (1.0f, { 300.0f, 0.0f });
    w.view.setZoom (2.0f, false);
    EXPECT_FLOAT_EQ (w.view.getZoom(), 2.0f);
    EXPECT_FLOAT_EQ (w.view.getViewOffset().x, 355.0f);
    EXPECT_FLOAT_EQ (w.view.getViewOffset().y, -150.0f);
}

TEST (DocumentView, FitActualSizeResizeAndMapping)
{
    GenericAppDocument view;

    // Nothing to fit without an image; the first size only is recorded.
    view.setSize (400, 300);
    view.zoomToFit (false);
    view.zoomToActualSize();
    EXPECT_FLOAT_EQ (view.getZoom(), 1.0f);
    EXPECT_TRUE (view.getViewOffset().isOrigin());
    EXPECT_EQ (view.getImageViewBounds(), SxRect (0, 0, 0, 0));
    EXPECT_EQ (view.getImageSize().x, 0.0f);

    auto image = makeImage (800, 200, sxPackColour (255, 1, 2, 3));
    view.setDocumentImage (image.get());
    EXPECT_EQ (view.getDropPlaceholder(), nullptr);
    EXPECT_EQ (view.getImageBounds(), SxRect (0, 0, 799, 199));
    EXPECT_FLOAT_EQ (view.getImageScale(), 800.0f / 1024.0f);

    view.zoomToFit (false);
    EXPECT_FLOAT_EQ (view.getZoom(), 400.0f * 0.95f / 800.0f);
    EXPECT_FLOAT_EQ (view.getViewOffset().x, (400.0f - 800.0f * view.getZoom()) * 0.5f);
    EXPECT_FLOAT_EQ (view.getViewOffset().y, (300.0f - 200.0f * view.getZoom()) * 0.5f);

    view.zoomToActualSize();
    EXPECT_FLOAT_EQ (view.getZoom(), 1.0f);
    EXPECT_EQ (view.getViewOffset().x, -200.0f);
    EXPECT_EQ (view.getViewOffset().y, 50.0f);

    // A resize by (dw, dh) moves the image by half of it.
    view.setSize (500, 260);
    EXPECT_EQ (view.getViewOffset().x, -150.0f);
    EXPECT_EQ (view.getViewOffset().y, 30.0f);

    // Mapping both ways, with the point's other fields carried along.
    view.setZoomAndOffset (2.0f, { 10.0f, -20.0f });
    SxPoint p (5.0f, 7.0f);
    p.aux1 = 0.5f;
    p.aux3 = 42;
    const auto v = view.imageToView (p);
    EXPECT_EQ (v.x, 20.0f);
    EXPECT_EQ (v.y, -6.0f);
    EXPECT_EQ (v.aux1, 0.5f);
    EXPECT_EQ (v.aux3, 42);
    const auto back = view.viewToImage (v);
    EXPECT_EQ (back.x, 5.0f);
    EXPECT_EQ (back.y, 7.0f);
    EXPECT_EQ (view.imageRectToView ({ 0, 0, 10, 10 }), SxRect (10, -20, 30, 0));
    EXPECT_EQ (view.viewRectToImage ({ 10, -20, 30, 0 }), SxRect (0, 0, 10, 10));

    // The rectangle in the view: the image fitted into int (size x zoom), moved by the offset.
    EXPECT_EQ (view.getImageViewBounds(), SxRect (10, -20, 1609, 378));

    // Pixels under view points; outside the image transparent black.
    image->setPixel (sxPackColour (200, 9, 8, 7), 3, 4);
    EXPECT_EQ (view.getPixelAtViewPoint (SxPoint (17.5f, -11.0f)).toWord(), sxPackColour (200, 9, 8, 7));
    EXPECT_EQ (view.getPixelAtViewPoint (juce::Point<float> (17.5f, -11.0f)), sxPackColour (200, 9, 8, 7));
    EXPECT_EQ (view.getPixelAtViewPoint (SxPoint (9.0f, 0.0f)).toWord(), 0u);
    EXPECT_EQ (view.getPixelAtViewPoint (SxPoint (1610.0f, 0.0f)).toWord(), 0u);
    EXPECT_EQ (view.getPixelAtViewPoint (SxPoint (1e30f, 1e30f)).toWord(), 0u);

    // The colour picker finds the view.
    EXPECT_EQ (SxColorPickerDocument::getInstance(), &view);
    int rw = 0, rh = 0;
    EXPECT_TRUE (view.getRenderedImageSize (rw, rh));
    EXPECT_EQ (rw, 800);
    EXPECT_EQ (rh, 200);

    view.setDocumentImage (nullptr);
    EXPECT_FALSE (view.getRenderedImageSize (rw, rh));
    EXPECT_EQ (view.getPixelAtViewPoint (SxPoint (17.5f, -11.0f)).toWord(), 0u);
}

TEST (DocumentView, FirstResizeMovesNothing)
{
    GenericAppDocument view;
    view.setZoomAndOffset (1.0f, { 12.0f, 34.0f });
    view.setSize (640, 480);
    EXPECT_EQ (view.getViewOffset().x, 12.0f);
    EXPECT_EQ (view.getViewOffset().y, 34.0f);
    view.setSize (600, 500);
    EXPECT_EQ (view.getViewOffset().x, -8.0f);
    EXPECT_EQ (view.getViewOffset().y, 44.0f);
}

TEST (DocumentView, TransparencyShowsTheChequerboardAndTheBackgroundColour)
{
    SxUiImages::useResourceStore();
    UniqueTempFolder temp ("docview");
    juce::PropertiesFile settings (temp.getFolder().getChildFile ("s.plist"), juce::PropertiesFile::Options());

    GenericAppDocument view;
    view.setUserSettings (&settings);
    view.setSize (200, 150);

    auto image = makeImage (64, 48, 0);
    SxRect opaquePart (40, 0, 63, 47);
    image->fillRect (opaquePart, sxPackColour (255, 0, 200, 0));
    view.setDocumentImage (image.get());
    view.setZoomAndOffset (1.0f, { 20.0f, 30.0f });

    auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

    // Squares of 8 pixels from the image's top-left corner, the first one light.
    const struct { int x, y, level; } squares[] = {
        { 20, 30, 164 }, { 27, 37, 164 }, { 28, 30, 123 }, { 20, 38, 123 }, { 28, 38, 164 }, { 59, 77, 123 }
    };

    for (auto& s : squares)
        expectGrey (pixelAt (shot, s.x, s.y), s.level, juce::String (s.x) + "," + juce::String (s.y));

    // The opaque part is the image itself.
    EXPECT_NEAR (pixelAt (shot, 70, 40).getGreen(), 200, 1);

    // The view paints nothing beyond the image and its frame.
    EXPECT_EQ (pixelAt (shot, 1, 60).getAlpha(), 0);
    EXPECT_EQ (pixelAt (shot, 150, 140).getAlpha(), 0);
    EXPECT_GT (pixelAt (shot, 60, 79).getAlpha(), 0);     // the soft frame under the image
    EXPECT_GT (pixelAt (shot, 84, 60).getAlpha(), 0);     // and to its right

    settings.setValue ("backgroundColor.red", 0);
    settings.setValue ("backgroundColor.green", 0);
    settings.setValue ("backgroundColor.blue", 255);
    settings.setValue ("backgroundColor.alpha", 255);
    shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (pixelAt (shot, 20, 30), juce::Colour (0, 0, 255));
    EXPECT_EQ (pixelAt (shot, 28, 30), juce::Colour (0, 0, 255));

    // A chosen colour fills the whole view, so it shows whatever the photograph.
    EXPECT_EQ (pixelAt (shot, 1, 60), juce::Colour (0, 0, 255));
    EXPECT_EQ (pixelAt (shot, 150, 140), juce::Colour (0, 0, 255));
    settings.setNeedsToBeSaved (false);
}

TEST (DocumentView, MouseGoesToTheInterceptorOrTheSelectedTool)
{
    ViewWindow w;
    MouseDriver mouse (w);
    CountingTool tool;
    w.view.setCurrentTool (&tool);

    // The placeholder does not take the press; without an image the tool gets nothing
    // and the release empties the touch list again.
    ASSERT_NE (w.view.getDropPlaceholder(), nullptr);
    tool.setSelected (true);
    mouse.move ({ 200, 150 }, 1000);
    mouse.down ({ 200, 150 });
    EXPECT_EQ (w.view.getTouches().size(), 1u);
    mouse.up ({ 200, 150 });
    EXPECT_TRUE (w.view.getTouches().empty());
    EXPECT_EQ (tool.downs, 0);

    auto image = makeImage (100, 80, sxPackColour (255, 50, 60, 70));
    w.view.setDocumentImage (image.get());

    // A selected tool gets the gesture with the view as its document.
    mouse.move ({ 100, 100 }, 1000);
    mouse.down ({ 100, 100 });
    EXPECT_EQ (w.view.getTouches().size(), 1u);
    mouse.drag ({ 120, 110 });
    ASSERT_EQ (w.view.getTouches().size(), 1u);
    EXPECT_EQ (w.view.getTouches()[0].getPosition(), juce::Point<int> (120, 110));
    mouse.up ({ 120, 110 });
    EXPECT_TRUE (w.view.getTouches().empty());
    EXPECT_EQ (tool.downs, 1);
    EXPECT_GE (tool.drags, 1);
    EXPECT_EQ (tool.ups, 1);
    EXPECT_EQ (tool.document, &w.view);

    // A tool that is not selected gets nothing; the touches are kept all the same.
    tool.setSelected (false);
    mouse.click ({ 100, 100 });
    EXPECT_EQ (tool.downs, 1);

    // While the interceptor is installed it takes every event and the touches stay.
    // (Deselecting let go of the view, so the tool is made current again.)
    tool.setSelected (true);
    w.view.setCurrentTool (&tool);
    CountingInterceptor interceptor;
    w.view.setMouseInterceptor (&interceptor);
    mouse.move ({ 100, 100 }, 1000);
    mouse.down ({ 100, 100 });
    EXPECT_TRUE (w.view.getTouches().empty());
    mouse.up ({ 100, 100 });
    EXPECT_EQ (interceptor.downs, 1);
    EXPECT_EQ (interceptor.ups, 1);
    EXPECT_EQ (tool.downs, 1);

    w.view.setMouseInterceptor (nullptr);
    mouse.click ({ 100, 100 });
    EXPECT_EQ (tool.downs, 2);

    // Zooming tells the tool to update its cursor; painting calls both hooks unless
    // they are suspended.
    const int cursorUpdates = tool.cursorUpdates;
    w.view.zoomIn();
    EXPECT_EQ (tool.cursorUpdates, cursorUpdates + 1);

    w.view.setZoomAndOffset (1.0f, { 10.0f, 20.0f });
    const int paintsBefore = tool.paintsBefore, paintsOver = tool.paintsOver;
    auto shot = w.view.createComponentSnapshot (w.view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (tool.paintsBefore, paintsBefore + 1);
    EXPECT_EQ (tool.paintsOver, paintsOver + 1);
    EXPECT_EQ (tool.lastBounds, SxRect (10, 20, 109, 99));
    EXPECT_EQ (pixelAt (shot, 10, 20), juce::Colours::yellow);

    w.view.setSuspendToolPaint (true);
    w.view.createComponentSnapshot (w.view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (tool.paintsOver, paintsOver + 1);
    w.view.setCurrentTool (nullptr);
}

TEST (DocumentView, FileDroppedOverTheViewReachesTheOwner)
{
    ViewWindow w;
    juce::ComponentPeer::DragInfo info;
    info.files.add ("/photos/holiday.jpg");
    info.position = { 200, 150 };    // over the placeholder

    EXPECT_TRUE (w.peer().handleDragDrop (info));
    EXPECT_TRUE (pumpMessagesUntil ([&w] { return w.dropped.size() == 1; }, 5000));
    EXPECT_EQ (w.dropped[0], "/photos/holiday.jpg");
}

TEST (DocumentView, ImageSettersKeepFrameworkCopiesCurrent)
{
    GenericAppDocument view;
    view.setSize (100, 100);
    auto image = makeImage (20, 10, sxPackColour (255, 100, 0, 0));
    view.setDocumentImage (image.get());
    const auto first = view.getDocumentJuceImage();

    // A region update rewrites that region only, in the same framework image.
    image->fill (sxPackColour (255, 0, 100, 0));
    view.updateImageRegion ({ 2, 3, 4, 5 });
    EXPECT_EQ (view.getDocumentJuceImage().getPixelData(), first.getPixelData());
    EXPECT_EQ (pixelAt (view.getDocumentJuceImage(), 2, 3).getGreen(), 100);
    EXPECT_EQ (pixelAt (view.getDocumentJuceImage(), 4, 5).getGreen(), 100);
    EXPECT_EQ (pixelAt (view.getDocumentJuceImage(), 5, 5).getRed(), 100);
    EXPECT_EQ (pixelAt (view.getDocumentJuceImage(), 4, 6).getRed(), 100);

    // A displayed image is held by one reference and cleared by region updates.
    auto shown = makeImage (20, 10, sxPackColour (255, 0, 0, 100));
    view.setImage (shown.get());
    EXPECT_EQ (shown->getReferenceCount(), 2);
    EXPECT_EQ (pixelAt (view.getDisplayedJuceImage(), 0, 0).getBlue(), 100);
    view.updateImageRegion ({ 0, 0, 0, 0 });
    EXPECT_EQ (view.getDisplayedImage(), nullptr);
    EXPECT_EQ (shown->getReferenceCount(), 1);

    // The mask's tint: red at alpha 89 through the mask; the same mask again redoes
    // only the dirty area.
    auto mask = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (20, 10));
    mask->getLinePointer (0)[0] = 255;
    view.setMaskImage (mask.get());
    EXPECT_EQ (pixelAt (view.getMaskTintJuceImage(), 0, 0).getAlpha(), 89);
    EXPECT_EQ (pixelAt (view.getMaskTintJuceImage(), 1, 0).getAlpha(), 0);
    mask->getLinePointer (0)[1] = 255;
    mask->getLinePointer (5)[5] = 255;
    view.setMaskImage (mask.get(), { 0, 0, 2, 2 });
    EXPECT_EQ (pixelAt (view.getMaskTintJuceImage(), 1, 0).getAlpha(), 89);
    EXPECT_EQ (pixelAt (view.getMaskTintJuceImage(), 5, 5).getAlpha(), 0);
    view.setMaskImage (nullptr);
    EXPECT_FALSE (view.getMaskTintJuceImage().isValid());
    EXPECT_EQ (mask->getReferenceCount(), 1);

    // The overlay: the same image again refreshes the dirty area only.
    auto overlay = makeImage (20, 10, 0);
    view.setOverlayImage (overlay.get());
    overlay->fill (sxPackColour (255, 255, 255, 255));
    view.setOverlayImage (overlay.get(), { 1, 0, 2, 0 });
    EXPECT_EQ (pixelAt (view.getOverlayJuceImage(), 0, 0).getAlpha(), 0);
    EXPECT_EQ (pixelAt (view.getOverlayJuceImage(), 2, 0).getAlpha(), 255);
    EXPECT_EQ (pixelAt (view.getOverlayJuceImage(), 3, 0).getAlpha(), 0);
    view.setOverlayImage (nullptr);
    EXPECT_EQ (overlay->getReferenceCount(), 1);

    // A render thread hands its results over while the message thread runs.
    auto rendered = makeImage (30, 30, sxPackColour (255, 1, 2, 3));
    std::atomic<bool> done { false };
    std::thread worker ([&] {
        view.setDocumentImage (rendered.get());
        view.updateImageRegion ({ 0, 0, 29, 29 });
        done = true;
    });
    EXPECT_TRUE (pumpMessagesUntil ([&done] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ (view.getImageSize().x, 30.0f);
    view.setDocumentImage (nullptr);
}

TEST (DocumentView, AnimatedZoomArrivesWithWholePixelOffsets)
{
    GenericAppDocument view;
    view.setSize (400, 300);
    auto image = makeImage (200, 100, sxPackColour (255, 1, 2, 3));
    view.setDocumentImage (image.get());

    view.setZoom (2.0f, true);
    EXPECT_TRUE (view.isAnimatingZoom());
    std::vector<SxPoint> offsets;

    EXPECT_TRUE (pumpMessagesUntil ([&] {
        offsets.push_back (view.getViewOffset());
        return ! view.isAnimatingZoom();
    }, 5000));

    EXPECT_FLOAT_EQ (view.getZoom(), 2.0f);
    EXPECT_EQ (view.getViewOffset().x, 0.0f);     // (400 - 400) / 2
    EXPECT_EQ (view.getViewOffset().y, 50.0f);    // (300 - 200) / 2

    for (auto& o : offsets)
        EXPECT_EQ (o.x, std::trunc (o.x));

    // Zoom toward a point: it moves half-way to the centre.
    view.setZoomAndOffset (1.0f, { 0.0f, 0.0f });
    view.animateZoomTo (2.0f, { 100.0f, 50.0f }, true);
    EXPECT_TRUE (pumpMessagesUntil ([&view] { return ! view.isAnimatingZoom(); }, 5000));
    EXPECT_EQ (view.getViewOffset().x, -200.0f + (200.0f - 100.0f));
    EXPECT_EQ (view.getViewOffset().y, -150.0f + (150.0f - 50.0f));

    view.zoomToFit (true);
    EXPECT_TRUE (pumpMessagesUntil ([&view] { return ! view.isAnimatingZoom(); }, 5000));
    EXPECT_FLOAT_EQ (view.getZoom(), 1.9f);
}

TEST (DocumentView, StoppingARenderThreadNeverDeadlocksOnTheHandOver)
{
    GenericAppDocument view;
    view.setSize (100, 100);
    auto rendered = makeImage (30, 30, sxPackColour (255, 1, 2, 3));

    struct Renderer  : juce::Thread
    {
        Renderer (GenericAppDocument& v, SxImageRgbaBytes* i) : juce::Thread ("render"), view (v), image (i) {}

        void run() override
        {
            started.signal();
            view.setDocumentImage (image);   // waits for the message thread, which is stopping us
        }

        GenericAppDocument& view;
        SxImageRgbaBytes* image;
        juce::WaitableEvent started;
    };

    Renderer renderer (view, rendered.get());
    renderer.startThread();
    ASSERT_TRUE (renderer.started.wait (10000));

    // The message thread waits for the thread without dispatching anything.
    EXPECT_TRUE (renderer.stopThread (10000));
    EXPECT_EQ (view.getDocumentImage(), nullptr);
}
