/*
 * Tests the brush size sliders and their preview. BrushScene builds a window with a fake host,
 * registers the slider thumb image, places the slider in a panel at the left and drags it with
 * mouse events. A drag opens a preview call-out in the window that closes on a timer after the
 * last change. Tests compare the window's child count with the count taken before any slider
 * existed, to see the preview added and removed. The preview box test renders a snapshot and reads
 * pixel alpha.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ToolkitTestSupport.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxBrushSizeSlider.h"

namespace
{
    /** A desktop window as the main component with a brush slider at its left. */
    template <typename SliderType>
    struct BrushScene
    {
        // window is declared first, so it already exists when host and mouse receive it in their
        // initialisers.
        BrushScene() : window (500, 300), host (&window), mouse (window)
        {
            SxUiImages::registerImage (SxSliderLookAndFeel::thumbImageName, solidImage (38, 38, { 255, 0, 255 }));
            window.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 256, 300);
            // The child count before any slider or preview exists; later checks compare against
            // it.
            childrenBefore = window.getNumChildComponents();
        }

        ~BrushScene()
        {
            // The slider goes first so its preview closes while the window and host still exist;
            // clearing the images keeps the thumb from leaking into other tests.
            slider.reset();
            window.removeChildComponent (&panel);
            SxUiImages::clearRegisteredImages();
        }

        template <typename... Args>
        SliderType& make (Args&&... args)
        {
            slider = std::make_unique<SliderType> (std::forward<Args> (args)...);
            panel.addAndMakeVisible (*slider);
            slider->setBounds (0, 20, 256, 34);
            return *slider;
        }

        /** Drags the inner slider through the peer from fraction a to fraction b. */
        void drag (float a, float b)
        {
            auto* inner = slider->getSlider();
            const auto origin = inner->getScreenPosition() - window.getScreenPosition();
            const int y = origin.y + inner->getHeight() / 2;
            // Fractions map into the inner slider with 10 px spared at each end; for a 256 wide
            // slider, 0.5 gives origin.x + 10 + 118.
            auto xAt = [&] (float f) { return origin.x + 10 + (int) (f * (float) (inner->getWidth() - 20)); };

            mouse.move ({ xAt (a), y }, 1000);
            mouse.down ({ xAt (a), y });
            // Passing through the midpoint makes the drag change the value more than once.
            mouse.drag ({ xAt ((a + b) * 0.5f), y });
            mouse.drag ({ xAt (b), y });
            mouse.up ({ xAt (b), y });
            pumpPendingMessages();
        }

        DesktopWindow window;
        FakeToolkitHost host;
        MouseDriver mouse;
        juce::Component panel;
        std::unique_ptr<SliderType> slider;
        int childrenBefore = 0;
    };
}

TEST (SxBrushSizeSlider, PreviewClosesOneSecondAfterTheLastChange)
{
    BrushScene<SxBrushSizeSlider> scene;
    auto& slider = scene.make ("brushSize");
    slider.getSlider()->setRange (0.0, 100.0, 1.0);

    scene.drag (0.1f, 0.6f);
    ASSERT_TRUE (slider.getPreviewCallOut().isShown());
    auto* callOut = slider.getPreviewCallOut().getCallOut();
    EXPECT_EQ (callOut->getParentComponent(), &scene.window);
    EXPECT_EQ (slider.getPreviewCallOut().getPreview()->getBrushSize(), (int) slider.getSlider()->getValue());
    // The preview does not go modal, so the slider keeps taking input.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // A change within the second moves the closing to a second after it.
    juce::Thread::sleep (500);
    scene.drag (0.6f, 0.3f);
    const auto lastChange = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (slider.getPreviewCallOut().getPreview()->getBrushSize(), (int) slider.getSlider()->getValue());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! slider.getPreviewCallOut().isShown(); }, 5000));
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - lastChange) / 1000.0;
    // Measured from the second drag: about 1 s, not the 0.5 s that was left on the first timer.
    EXPECT_NEAR (elapsed, 1.0, 0.2);
    EXPECT_EQ (scene.window.getNumChildComponents(), scene.childrenBefore);
}

TEST (SxBrushSizeSlider, KeepsItsUnitRangeSoTheDiscIsZeroOrOne)
{
    BrushScene<SxBrushSizeSlider> scene;
    auto& slider = scene.make ("brushSize");
    scene.drag (0.2f, 0.99f);
    ASSERT_TRUE (slider.getPreviewCallOut().isShown());
    // With no range set, the value stays within 0..1 even near the right end, so the disc size is
    // 0 or 1.
    EXPECT_LE (slider.getPreviewCallOut().getPreview()->getBrushSize(), 1);
}

TEST (SxBrushSizeSlider, GoingAwayClosesThePreview)
{
    BrushScene<SxProBrushSizeSlider> scene;
    auto& slider = scene.make ("brushSize", nullptr, "Size");
    slider.setRange (1.0, 200.0, 1.0);
    scene.drag (0.1f, 0.5f);
    ASSERT_TRUE (slider.getPreviewCallOut().isShown());
    EXPECT_EQ (scene.window.getNumChildComponents(), scene.childrenBefore + 1);
    // The number box shows the slider's value as an integer.
    EXPECT_EQ (slider.getNumberBox()->getDisplay()->getText(), juce::String ((int) slider.getSlider()->getValue()));

    scene.slider.reset();
    EXPECT_EQ (scene.window.getNumChildComponents(), scene.childrenBefore);
    // The closing timer must not fire on a dead slider: past the time it would have.
    EXPECT_TRUE (pumpPastTimer (SxBrushPreviewCallOut::closeDelayMs));
}

TEST (SxBrushPreviewBox, DrawsADiscOfTheBrushSizeAtTheDocumentZoom)
{
    juce::Component main;
    FakeToolkitHost host (&main);
    auto* box = new SxBrushPreviewBox (50);
    // The box attaches itself to the host's main component when it is constructed.
    EXPECT_EQ (box->getParentComponent(), &main);
    box->setBounds (0, 0, 150, 150);

    const auto image = box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
    // Diameter 50 x 1 x 0.9 - 2 = 43 around (75, 75).
    EXPECT_EQ (image.getPixelAt (75, 75).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (75 + 20, 75).getAlpha(), 255);
    // A 43 px diameter is a radius of 21.5, so a pixel 20 px from the centre is inside and one 23
    // px away is outside.
    EXPECT_EQ (image.getPixelAt (75 + 23, 75).getAlpha(), 0);
    delete box;
}
