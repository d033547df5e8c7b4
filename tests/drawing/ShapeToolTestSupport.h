#pragma once

#include "ToolTestSupport.h"

namespace shapetest
{
    /** A view in a desktop window showing a grey image at zoom 1 with the image's
        top-left at the view's, a toolkit host whose main component is the window, and
        a pointer driven through the window's peer. */
    struct ShapeView
    {
        explicit ShapeView (int width = 400, int height = 300) : window (width, height), host (&window.window)
        {
            window.view.setBlankImage (width, height, SxPixel { 255, 128, 128, 128 });
            window.view.setZoomAndOffset (1.0f, { 0.0f, 0.0f });
        }

        ~ShapeView()
        {
            window.view.selectTool (nullptr);
        }

        void select (SxTool& tool)                      { window.view.selectTool (&tool); }

        /** Press at a, drag through the steps to b, release at b. */
        void drag (juce::Point<float> a, juce::Point<float> b, int steps = 4, int modifiers = 0)
        {
            window.send (a, false, juce::MouseInputSource::defaultPressure, modifiers, 1000);
            window.send (a, true, juce::MouseInputSource::defaultPressure, modifiers);

            for (int i = 1; i <= steps; ++i)
                window.send (a + (b - a) * ((float) i / (float) steps), true, juce::MouseInputSource::defaultPressure, modifiers);

            window.send (b, false, juce::MouseInputSource::defaultPressure, modifiers);
        }

        void click (juce::Point<float> p)               { window.click (p); }

        /** A key handed to the view as the window's key handling would. */
        bool key (int keyCode)                          { return window.view.keyPressed (juce::KeyPress (keyCode)); }

        tooltest::ViewWindow window;
        FakeToolkitHost host;
    };

    inline juce::Point<float> at (const SxPoint& p)    { return { p.x, p.y }; }
}
