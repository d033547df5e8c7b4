#pragma once

#include "core/geometry/SxGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class SxToolTestRig;
class SxToolTestView;

//==============================================================================
/**
    A recorded sequence of pointer and key events for one tool, replayed through a
    test document view without a display (events are made by hand and handed to the
    view's own mouse and key operations, which pass them to the tool).

    The script is JSON:
    {
      "zoom": 1.0, "offset": [x, y],          view zoom and the image's top-left in the view
      "view": [width, height],                 the view's size (default: the zoomed image plus the offset)
      "image": [width, height],                size of the blank grey image used without an input picture
      "events": [
        { "type": "down" | "drag" | "up" | "move" | "enter" | "exit",
          "x": 10, "y": 20,                    view coordinates
          "pressure": 0.5, "orientation": 0, "tiltx": 0, "tilty": 0,   pen values (pressure 0 = a mouse)
          "shift": true, "ctrl": false, "alt": false, "cmd": false,
          "clicks": 1, "dt": 10 },             click count, milliseconds since the previous event
        { "type": "click", "x": 10, "y": 20 }, a press and release in place
        { "type": "key", "key": "shift + delete" },   a key press in the framework's description form
        { "type": "keystate", "down": true }   a key went down or up
      ]
    }
*/
struct SxToolReplayEvent
{
    enum class Type { down, drag, up, move, enter, exit, key, keyState };

    Type type = Type::move;
    juce::Point<float> position;
    float pressure = 0.0f, orientation = 0.0f, tiltX = 0.0f, tiltY = 0.0f;
    bool shift = false, ctrl = false, alt = false, cmd = false;
    int clicks = 1;
    int afterMs = 10;
    juce::KeyPress key;
    bool keyDown = true;
};

struct SxToolReplayScript
{
    float zoom = 1.0f;
    SxPoint offset { 0.0f, 0.0f };
    int viewWidth = 0, viewHeight = 0;
    int imageWidth = 400, imageHeight = 300;
    std::vector<SxToolReplayEvent> events;
};

/** Reads a script; returns an error text (empty on success). The text is untrusted:
    sizes, zoom and event count are bounded and every number must be finite. */
juce::String parseToolReplayScript (const juce::String& jsonText, SxToolReplayScript& script);

/** The largest script file read: a script is a few kilobytes. */
constexpr juce::int64 maxToolReplayFileBytes = (juce::int64) 64 * 1024 * 1024;

/** Reads a script file (a regular file of at most maxToolReplayFileBytes, through
    SxFileRead) and parses it; returns an error text (empty on success). */
juce::String readToolReplayScript (const juce::File& file, SxToolReplayScript& script);

/** Sizes the view for the script (its image must already be set), attaches the rig,
    selects its tool and replays every event. Each line the rig reports (owner calls as
    "callback: ...") and each render request the tool makes ("render: l,t,r,b") is
    passed to log. */
void runToolReplay (SxToolTestRig& rig, SxToolTestView& view, const SxToolReplayScript& script,
                    const std::function<void (const juce::String&)>& log);
