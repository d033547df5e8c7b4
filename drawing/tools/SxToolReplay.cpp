/*
 * Turns a JSON replay script into a list of events and plays it through a test view.
 * parseToolReplayScript reads the optional view settings and each event, checking every number and
 * size against fixed bounds, and expands a "click" into a down and an up. readToolReplayScript
 * reads the file first. runToolReplay sizes the view, routes both the rig's report lines and the
 * view's render requests into one log, attaches the rig and selects its tool. It then feeds each
 * event to the view's mouse or key operations on a synthetic clock, and finally unhooks both
 * routes.
 */
#include "SxToolReplay.h"
#include "core/storage/SxJson.h"
#include "core/storage/SxFileRead.h"
#include "SxToolRegistry.h"
#include "SxToolTestView.h"

#include <cmath>

namespace
{
    // Caps on the parsed script: event count, image or view side, and the magnitude of any number
    // read through readReplayNumber.
    constexpr int maxReplayEvents = 200000;
    constexpr int maxReplaySide = 8192;
    constexpr float maxReplayCoordinate = 1.0e6f;

    // An absent key succeeds and leaves out unchanged, so callers preset their defaults in out. A
    // present value must be an integer or double that is finite and within ±1e6; anything else,
    // such as text, fails with an error naming the key.
    bool readReplayNumber (const juce::var& object, const char* name, float& out, juce::String& error)
    {
        const auto v = object.getProperty (name, juce::var());

        if (v.isVoid())
            return true;

        if (! (v.isInt() || v.isInt64() || v.isDouble()))
        {
            error = juce::String ("\"") + name + "\" is not a number";
            return false;
        }

        const double d = (double) v;

        if (! std::isfinite (d) || std::abs (d) > (double) maxReplayCoordinate)
        {
            error = juce::String ("\"") + name + "\" is out of range";
            return false;
        }

        out = (float) d;
        return true;
    }

    // Never fails. An absent key leaves out as it was, and any present value goes through var's
    // bool conversion.
    bool readReplayBool (const juce::var& object, const char* name, bool& out)
    {
        const auto v = object.getProperty (name, juce::var());

        if (! v.isVoid())
            out = (bool) v;

        return true;
    }

    // Puts the two list items into a temporary object as "a" and "b" so each passes
    // readReplayNumber's checks. Errors therefore name "a" or "b": "offset": [10, "x"] yields
    // "\"b\" is not a number". An absent key leaves a and b unchanged.
    bool readReplayPair (const juce::var& object, const char* name, float& a, float& b, juce::String& error)
    {
        const auto v = object.getProperty (name, juce::var());

        if (v.isVoid())
            return true;

        const auto* list = v.getArray();

        if (list == nullptr || list->size() != 2)
        {
            error = juce::String ("\"") + name + "\" must be a list of two numbers";
            return false;
        }

        juce::DynamicObject::Ptr holder (new juce::DynamicObject());
        holder->setProperty ("a", list->getReference (0));
        holder->setProperty ("b", list->getReference (1));
        const juce::var pair (holder.get());
        return readReplayNumber (pair, "a", a, error) && readReplayNumber (pair, "b", b, error);
    }

    bool readReplaySize (const juce::var& object, const char* name, int& w, int& h, juce::String& error)
    {
        // Starts from the caller's values, so an absent key keeps them, but they must still pass
        // the 1..8192 check below.
        float fw = (float) w, fh = (float) h;

        if (! readReplayPair (object, name, fw, fh, error))
            return false;

        if (fw < 1.0f || fh < 1.0f || fw > (float) maxReplaySide || fh > (float) maxReplaySide)
        {
            error = juce::String ("\"") + name + "\" sides must be 1.." + juce::String (maxReplaySide);
            return false;
        }

        // Fractional sides are truncated: [400.7, 300] gives 400 x 300.
        w = (int) fw;
        h = (int) fh;
        return true;
    }

    // Exact, case-sensitive match. "click" is not listed because the caller expands it itself.
    bool parseReplayType (const juce::String& text, SxToolReplayEvent::Type& type)
    {
        using T = SxToolReplayEvent::Type;
        static const std::pair<const char*, T> names[] = {
            { "down", T::down }, { "drag", T::drag }, { "up", T::up }, { "move", T::move },
            { "enter", T::enter }, { "exit", T::exit }, { "key", T::key }, { "keystate", T::keyState } };

        for (const auto& n : names)
        {
            if (text == n.first)
            {
                type = n.second;
                return true;
            }
        }

        return false;
    }

    juce::ModifierKeys replayModifiers (const SxToolReplayEvent& e, bool buttonDown)
    {
        // The left-button flag is only set when the caller says the button is held. The key flags
        // come straight from the event.
        int flags = buttonDown ? juce::ModifierKeys::leftButtonModifier : 0;

        if (e.shift) flags |= juce::ModifierKeys::shiftModifier;
        if (e.ctrl)  flags |= juce::ModifierKeys::ctrlModifier;
        if (e.alt)   flags |= juce::ModifierKeys::altModifier;
        if (e.cmd)   flags |= juce::ModifierKeys::commandModifier;

        return juce::ModifierKeys (flags);
    }
}

// The script is built in a local and moved into script only at the end, so any error return leaves
// the caller's script untouched.
juce::String parseToolReplayScript (const juce::String& jsonText, SxToolReplayScript& script)
{
    juce::var root;
    const auto parsed = SxJson::parse (jsonText, root);

    if (parsed.failed())
        return "the events are not JSON: " + parsed.getErrorMessage();

    const juce::var* eventList = nullptr;
    SxToolReplayScript result;
    juce::String error;

    if (root.isArray())
    {
        // A bare array is the event list itself, with zoom, offset, view and image all at their
        // defaults.
        eventList = &root;
    }
    else if (root.isObject())
    {
        float ox = 0.0f, oy = 0.0f;

        if (! readReplayNumber (root, "zoom", result.zoom, error)
            || ! readReplayPair (root, "offset", ox, oy, error))
            return error;

        // The default zoom of 1 applies when the key is absent.
        if (! (result.zoom >= 0.01f && result.zoom <= 64.0f))
            return "\"zoom\" must be 0.01..64";

        result.offset = { ox, oy };

        // The view defaults are 0 x 0, meaning "derive from the image", and would fail
        // readReplaySize's 1.. check. The view is therefore only read when the key is present.
        if (root.hasProperty ("view") && ! readReplaySize (root, "view", result.viewWidth, result.viewHeight, error))
            return error;

        // The image defaults of 400 x 300 pass the size check, so no presence test is needed here.
        if (! readReplaySize (root, "image", result.imageWidth, result.imageHeight, error))
            return error;

        if (auto* obj = root.getDynamicObject(); obj != nullptr && obj->hasProperty ("events"))
            eventList = &obj->getProperty ("events");
    }

    // Also catches a root that is neither array nor object, and an object without an "events"
    // list.
    if (eventList == nullptr || ! eventList->isArray())
        return "no \"events\" list";

    const auto& events = *eventList->getArray();

    // Rejects the whole list before any event is parsed.
    if (events.size() > maxReplayEvents)
        return "too many events (at most " + juce::String (maxReplayEvents) + ")";

    for (int i = 0; i < events.size(); ++i)
    {
        const auto& item = events.getReference (i);
        const auto where = "event " + juce::String (i) + ": ";

        if (! item.isObject())
            return where + "not an object";

        const auto typeText = item.getProperty ("type", juce::var()).toString();
        // "click" is not a Type. It stays out of parseReplayType and is expanded into down and up
        // further below.
        const bool isClick = typeText == "click";
        SxToolReplayEvent e;

        if (! isClick && ! parseReplayType (typeText, e.type))
            return where + "unknown type \"" + typeText + "\"";

        // Per-event defaults: one click and 10 ms after the previous event.
        float x = 0.0f, y = 0.0f, clicks = 1.0f, after = 10.0f;

        if (! readReplayNumber (item, "x", x, error) || ! readReplayNumber (item, "y", y, error)
            || ! readReplayNumber (item, "pressure", e.pressure, error)
            || ! readReplayNumber (item, "orientation", e.orientation, error)
            || ! readReplayNumber (item, "tiltx", e.tiltX, error)
            || ! readReplayNumber (item, "tilty", e.tiltY, error)
            || ! readReplayNumber (item, "clicks", clicks, error)
            || ! readReplayNumber (item, "dt", after, error))
            return where + error;

        readReplayBool (item, "shift", e.shift);
        readReplayBool (item, "ctrl", e.ctrl);
        readReplayBool (item, "alt", e.alt);
        readReplayBool (item, "cmd", e.cmd);
        readReplayBool (item, "down", e.keyDown);

        e.position = { x, y };
        // Clamped after the range check: 0 or 7 clicks become 1 or 4, 2.9 becomes 2, and dt 250000
        // becomes 100000 while a negative dt becomes 0.
        e.clicks = juce::jlimit (1, 4, (int) clicks);
        e.afterMs = juce::jlimit (0, 100000, (int) after);

        // A key description is required for "key" events only, and it must be non-empty and valid.
        if (e.type == SxToolReplayEvent::Type::key)
        {
            const auto description = item.getProperty ("key", juce::var()).toString();
            e.key = juce::KeyPress::createFromDescription (description);

            if (description.isEmpty() || ! e.key.isValid())
                return where + "unknown key \"" + description + "\"";
        }

        if (isClick)
        {
            // The down keeps the event's own dt. The up that follows shares its position, pressure
            // and modifiers and comes 10 ms later.
            e.type = SxToolReplayEvent::Type::down;
            result.events.push_back (e);
            e.type = SxToolReplayEvent::Type::up;
            e.afterMs = 10;
        }

        result.events.push_back (e);
    }

    script = std::move (result);
    return {};
}

juce::String readToolReplayScript (const juce::File& file, SxToolReplayScript& script)
{
    juce::String reason;
    // A read failure is reported through reason, and its text is returned instead of parsing.
    const auto text = SxFileRead::readText (file, maxToolReplayFileBytes, &reason);

    if (reason.isNotEmpty())
        return reason;

    return parseToolReplayScript (text, script);
}

void runToolReplay (SxToolTestRig& rig, SxToolTestView& view, const SxToolReplayScript& script,
                    const std::function<void (const juce::String&)>& log)
{
    const auto size = view.getImageSize();
    // Without an explicit view size, the view covers the zoomed image plus any positive offset;
    // negative offsets are ignored. Example: offset (20, -5), image 400 x 300, zoom 1.5 gives 620
    // x 450.
    const int width = script.viewWidth > 0 ? script.viewWidth
                                           : (int) std::ceil (std::max (0.0f, script.offset.x) + size.x * script.zoom);
    const int height = script.viewHeight > 0 ? script.viewHeight
                                             : (int) std::ceil (std::max (0.0f, script.offset.y) + size.y * script.zoom);
    // Never below 1 x 1, even for an empty image.
    view.setSize (juce::jmax (1, width), juce::jmax (1, height));
    view.setZoomAndOffset (script.zoom, script.offset);

    rig.setLog (log);
    // The lambda holds log by reference and is cleared at the end so the view keeps no reference
    // past this call.
    view.onRenderRequest = [&log] (const SxRect& r) { log ("render: " + SxToolTestRig::describeRect (r)); };

    // attach comes before selectTool, so masks and pictures already exist at the image's size when
    // the tool is selected.
    rig.attach (view);
    view.selectTool (&rig.getTool());

    // A fixed clock, so a replay never depends on when it runs.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Each event advances the clock by its afterMs, so event times depend only on the script.
    juce::int64 now = 1000000;
    juce::Point<float> downPosition;
    juce::int64 downTime = now;
    bool buttonDown = false, dragged = false;

    using T = SxToolReplayEvent::Type;

    for (const auto& e : script.events)
    {
        now += e.afterMs;

        // Key events neither read nor change the button state and build no mouse event.
        if (e.type == T::key)
        {
            view.keyPressed (e.key);
            continue;
        }

        if (e.type == T::keyState)
        {
            view.keyStateChanged (e.keyDown);
            continue;
        }

        if (e.type == T::down)
        {
            // A press resets the drag state and becomes the origin for the events that follow
            // until the release.
            buttonDown = true;
            dragged = false;
            downPosition = e.position;
            downTime = now;
        }
        else if (buttonDown && (e.position.getDistanceFrom (downPosition) >= 4.0f || now > downTime + 300))
        {
            // The framework's own rule: a press held for more than 300 ms, or moved 4
            // pixels, is no longer a click.
            dragged = true;
        }

        // Only down and drag carry the button flag, and only while a press is active. A drag sent
        // with no preceding down has no button flag.
        const bool held = e.type == T::down || e.type == T::drag;
        // While the button is down, the event carries the press position and time as its
        // mouse-down origin; otherwise it uses its own position and time.
        const juce::MouseEvent me (source, e.position, replayModifiers (e, held && buttonDown),
                                   e.pressure, e.orientation, 0.0f, e.tiltX, e.tiltY,
                                   &view, &view, juce::Time (now),
                                   buttonDown ? downPosition : e.position, juce::Time (buttonDown ? downTime : now),
                                   e.clicks, dragged);

        switch (e.type)
        {
            case T::down:   view.mouseDown (me); break;
            case T::drag:   view.mouseDrag (me); break;
            // buttonDown is cleared only after the view handles the up, so the release still
            // carries its press origin.
            case T::up:     view.mouseUp (me); buttonDown = false; break;
            case T::move:   view.mouseMove (me); break;
            case T::enter:  view.mouseEnter (me); break;
            case T::exit:   view.mouseExit (me); break;
            case T::key:
            case T::keyState:
                break;
        }
    }

    // Both routes are unhooked, so later render requests and rig reports no longer reach log.
    view.onRenderRequest = nullptr;
    rig.setLog (nullptr);
}
