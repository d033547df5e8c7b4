#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>
#include <vector>

/**
    The fingers (or the mouse) currently down on a document view, in the order they
    went down, each as its latest event. Tools read it for pinches and two-finger pans.
    Mouse events cannot be assigned, so they are kept in a list and replaced by erase
    and insert.
*/
class SxTouchList
{
public:
    void pressed (const juce::MouseEvent& e)            { touches.push_back (e); }

    /** The touch from e's source takes e's place, keeping its position in the order. */
    void moved (const juce::MouseEvent& e)
    {
        for (auto it = touches.begin(); it != touches.end(); ++it)
        {
            if (it->source.getIndex() == e.source.getIndex())
            {
                it = touches.erase (it);
                touches.insert (it, e);
                break;
            }
        }
    }

    /** With one touch (or none) the last goes whatever its source: a release then always
        ends the gesture. With several, only the released source's touches go. */
    void released (const juce::MouseEvent& e)
    {
        if (touches.size() < 2)
        {
            if (! touches.empty())
                touches.pop_back();
        }
        else
        {
            const int index = e.source.getIndex();
            touches.remove_if ([index] (const juce::MouseEvent& t) { return t.source.getIndex() == index; });
        }
    }

    std::vector<juce::MouseEvent> events() const       { return { touches.begin(), touches.end() }; }

private:
    std::list<juce::MouseEvent> touches;
};
