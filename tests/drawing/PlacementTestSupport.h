#pragma once

#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "common/MessagePumps.h"
#include "drawing/placement/SxPlacementHost.h"
#include "drawing/placement/SxPlacementTool.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxUiImages.h"

#include <memory>
#include <vector>

namespace placementtest
{
    /** The main component's side: the working image, renders, undo, the clock. */
    struct FakeHost  : SxPlacementHost
    {
        FakeHost()                                      { SxPlacementHost::setInstance (this); }
        ~FakeHost() override                            { SxPlacementHost::setInstance (nullptr); }

        SxPoint getSourceImageSize() override           { return sourceSize; }
        void renderRegion (const SxRect& area, bool interactive) override
        {
            renders.push_back (area);
            interactiveFlags.push_back (interactive);
        }
        void saveUndoState() override                   { ++undoSnapshots; }
        bool isRendering() override                     { return busy; }
        int getMainComponentHeight() override           { return mainHeight; }
        SxToolDocument* getDocumentView() override      { return view; }
        juce::Time getCurrentTime() override            { return now; }

        SxPoint sourceSize { 400.0f, 300.0f };
        std::vector<SxRect> renders;
        std::vector<bool> interactiveFlags;
        int undoSnapshots = 0;
        bool busy = false;
        int mainHeight = 600;
        SxToolDocument* view = nullptr;
        juce::Time now = juce::Time::getCurrentTime();
    };

    //==============================================================================
    /** The test document view in a window on the virtual desktop, showing a blank image
        of the given size at zoom 1; events sent through the window's peer reach the
        selected tool as in the application. */
    struct TestView  : SxToolTestView
    {
        TestView (int width, int height, SxPoint shownImageSize) : window (width, height)
        {
            setBounds (0, 0, width, height);
            setWantsKeyboardFocus (true);
            window.addAndMakeVisible (*this);
            setBlankImage ((int) shownImageSize.x, (int) shownImageSize.y, SxPixel { 255, 90, 90, 90 });
        }

        ~TestView() override
        {
            selectTool (nullptr);
            window.removeChildComponent (this);
        }

        /** Makes the tool the selected one of this view. */
        void use (SxTool& t)                            { selectTool (&t); }

        /** What the tool paints over a plain grey view. */
        juce::Image paintTool()
        {
            juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colour (60, 60, 60));
            if (auto* tool = getCurrentTool())
                tool->paintOverImage (g, getImageViewBounds());
            return image;
        }

        DesktopWindow window;
    };

    //==============================================================================
    /** Mouse events through the view's peer, with increasing times and given keys. */
    struct PeerMouse
    {
        explicit PeerMouse (juce::Component& c) : view (c)   { time() += 10000; }

        /** The event clock shared with the other drivers, as the mouse source is shared. */
        static juce::int64& time()                          { return MouseDriver::nextTime(); }

        void send (SxPoint p, bool down, juce::ModifierKeys keys, int afterMs)
        {
            time() += afterMs;
            auto mods = down ? keys.withFlags (juce::ModifierKeys::leftButtonModifier) : keys;
            juce::ModifierKeys::currentModifiers = mods;
            view.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { p.x, p.y }, mods,
                                              juce::MouseInputSource::defaultPressure,
                                              juce::MouseInputSource::defaultOrientation, time());
        }

        void move (SxPoint p, juce::ModifierKeys k = {})    { send (p, false, k, 1000); }
        void down (SxPoint p, juce::ModifierKeys k = {})    { send (p, true, k, 10); }
        void drag (SxPoint p, juce::ModifierKeys k = {})    { send (p, true, k, 10); }
        void up (SxPoint p, juce::ModifierKeys k = {})
        {
            send (p, false, k, 10);
            juce::ModifierKeys::currentModifiers = {};
        }

        /** Press at from, drag in steps to to, release there. */
        void dragFromTo (SxPoint from, SxPoint to, int steps = 8, juce::ModifierKeys k = {})
        {
            move (from, k);
            down (from, k);
            for (int i = 1; i <= steps; ++i)
                drag ({ from.x + (to.x - from.x) * (float) i / (float) steps,
                        from.y + (to.y - from.y) * (float) i / (float) steps }, k);
            up (to, k);
        }

        void click (SxPoint p, juce::ModifierKeys k = {})
        {
            move (p, k);
            down (p, k);
            up (p, k);
        }

        juce::Component& view;
    };

    /** Keys through the view's peer when the view holds the keyboard focus, as the
        keyboard sends them; other programs on the shared virtual display may hold the
        focus for a while, and the view's own key handler takes them then. */
    struct PeerKeys
    {
        explicit PeerKeys (TestView& v) : view (v)
        {
            focused = pumpMessagesUntil ([this]
            {
                if (! view.hasKeyboardFocus (false))
                    view.grabKeyboardFocus();
                return view.hasKeyboardFocus (false);
            }, 2000);
        }

        bool press (const juce::KeyPress& key)
        {
            if (focused && view.hasKeyboardFocus (false))
                return view.getPeer()->handleKeyPress (key);
            return view.keyPressed (key);
        }

        void release()
        {
            if (focused && view.hasKeyboardFocus (false))
                view.getPeer()->handleKeyUpOrDown (false);
            else
                view.keyStateChanged (false);
        }

        TestView& view;
        bool focused = false;
    };

    inline const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier };
    inline const juce::ModifierKeys ctrlKey { juce::ModifierKeys::ctrlModifier };

    //==============================================================================
    /** One placement report as the owner heard it. */
    struct Report
    {
        SxPlacement* placement;
        SxPlacement before, after;
        bool isFinal;
    };

    /** The owner of a placement tool: owns the placements and records what it hears. */
    struct PlacementOwner  : SxPlacementToolCallback
    {
        SxPlacement* add (SxPoint centre, SxPoint size, bool selected = false)
        {
            owned.push_back (std::make_unique<SxPlacement> (centre, 0.0, size));
            owned.back()->isSelected = selected;
            owned.back()->update();
            return owned.back().get();
        }

        void placementChanged (SxPlacementTool*, SxPlacement* p, const SxPlacement& before, bool isFinal) override
        {
            reports.push_back ({ p, before, *p, isFinal });
        }

        std::vector<SxPlacement*> getPlacements (SxPlacementTool*) override
        {
            std::vector<SxPlacement*> list;
            for (auto& p : owned)
                list.push_back (p.get());
            return list;
        }

        void placementSelected (SxPlacementTool*, SxPlacement* p) override   { selections.push_back (p); }
        void deleteKeyPressed (SxPlacementTool*) override                    { ++deleteKeys; }
        void placementCloseRequested (SxPlacementTool*, SxPlacement* p) override  { closes.push_back (p); }

        int finalReports() const
        {
            int n = 0;
            for (auto& r : reports)
                n += r.isFinal ? 1 : 0;
            return n;
        }

        std::vector<std::unique_ptr<SxPlacement>> owned;
        std::vector<Report> reports;
        std::vector<SxPlacement*> selections, closes;
        int deleteKeys = 0;
    };

    /** Registers plain button pictures of one colour each, so a painting shows which
        button was drawn where. */
    inline void registerButtonPictures()
    {
        const struct { const char* name; juce::Colour colour; } pictures[] = {
            { "butn_close", juce::Colour (255, 0, 0) },  { "butn_edit", juce::Colour (0, 0, 255) },
            { "butn_clone", juce::Colour (0, 255, 0) },  { "butn_lock", juce::Colour (255, 255, 0) },
            { "butn_unlock", juce::Colour (255, 0, 255) }, { "butn_reset", juce::Colour (0, 255, 255) } };

        for (const auto& p : pictures)
        {
            juce::Image image (juce::Image::ARGB, 46, 46, true);
            juce::Graphics (image).fillAll (p.colour);
            SxUiImages::registerImage (p.name, image);
        }
    }

    inline bool near (float a, float b, float tolerance = 0.01f)    { return std::abs (a - b) <= tolerance; }
}
