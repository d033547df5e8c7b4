#pragma once

#include "drawing/tools/SxToolRegistry.h"
#include "drawing/tools/SxToolReplay.h"
#include "drawing/tools/SxToolTestView.h"
#include "toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace tooltest
{
    /** A desktop window holding a test document view that fills it, so events sent
        through the window's peer reach the view (and its tool) by the framework's path. */
    struct ViewWindow
    {
        explicit ViewWindow (int width = 400, int height = 300) : window (width, height)
        {
            view.setBounds (0, 0, width, height);
            window.addAndMakeVisible (view);
        }

        ~ViewWindow()
        {
            view.selectTool (nullptr);
        }

        /** One pointer event through the peer, with the pen pressure and modifiers given. */
        void send (juce::Point<float> p, bool buttonDown, float pressure = juce::MouseInputSource::defaultPressure,
                   int extraModifiers = 0, int afterMs = 10)
        {
            MouseDriver::nextTime() += afterMs;
            const auto mods = juce::ModifierKeys ((buttonDown ? juce::ModifierKeys::leftButtonModifier : 0) | extraModifiers);
            // The framework takes the keyboard modifiers of mouse events from its global
            // state, not from the peer call: set them for this event only.
            juce::ModifierKeys::currentModifiers = mods;
            window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods, pressure,
                                            juce::MouseInputSource::defaultOrientation, MouseDriver::nextTime());
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutFlags (extraModifiers);
        }

        /** A move to the point well apart from any earlier click, then press and release. */
        void click (juce::Point<float> p, int extraModifiers = 0)
        {
            send (p, false, juce::MouseInputSource::defaultPressure, extraModifiers, 1000);
            send (p, true, juce::MouseInputSource::defaultPressure, extraModifiers);
            send (p, false, juce::MouseInputSource::defaultPressure, extraModifiers);
        }

        DesktopWindow window;
        SxToolTestView view;
    };

    /** Replays a script given as JSON text through a rig of the named tool on a blank
        image; returns the lines it logged (fails the test on a bad script). */
    inline juce::StringArray replay (SxToolTestRig& rig, SxToolTestView& view, const juce::String& json)
    {
        SxToolReplayScript script;
        const auto error = parseToolReplayScript (json, script);
        EXPECT_TRUE (error.isEmpty()) << error;

        if (view.getImage() == nullptr)
            view.setBlankImage (script.imageWidth, script.imageHeight, SxPixel { 255, 128, 128, 128 });

        juce::StringArray lines;
        runToolReplay (rig, view, script, [&lines] (const juce::String& line) { lines.add (line); });
        return lines;
    }

    /** The lines that start with the prefix. */
    inline juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& prefix)
    {
        juce::StringArray found;

        for (const auto& l : lines)
            if (l.startsWith (prefix))
                found.add (l);

        return found;
    }
}
