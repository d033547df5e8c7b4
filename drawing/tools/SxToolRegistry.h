#pragma once

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "toolkit/base/SxTool.h"

#include <functional>
#include <memory>

class SxToolTestView;

//==============================================================================
/**
    One tool ready to be driven outside the application: the tool itself and an
    owner standing in for the addon or panel that would own it. The owner answers the
    tool's questions with plain defaults and reports each call it receives as one
    line, so a replay of mouse and key events shows what the tool told its owner.

    Each tool's own source file registers a factory of its rig under the tool's name
    (a static SxToolRegistration), and `sxtool tool-replay --tool NAME` finds it there.
*/
class SxToolTestRig
{
public:
    virtual ~SxToolTestRig() = default;

    /** The tool under test (owned by the rig). */
    virtual SxTool& getTool() = 0;

    /** Called once the view shows its image, before the tool is selected: masks and
        pictures the owner hands the tool are made at the image's size here. */
    virtual void attach (SxToolTestView& view)            { juce::ignoreUnused (view); }

    /** What the tool painted into its owner's mask, when it paints masks. */
    virtual SxImageAlphaByte* getResultMask()              { return nullptr; }

    /** What the tool painted into its owner's colour picture, when it paints one. */
    virtual SxImageRgbaBytes* getResultImage()             { return nullptr; }

    /** Where the rig's "key: value" lines go (one per call, without a newline). */
    void setLog (std::function<void (const juce::String&)> sink)   { log = std::move (sink); }

    /** "x,y" with at most two decimals. */
    static juce::String describePoint (const SxPoint& p);

    /** "x,y pressure" with the pen pressure (aux1) too. */
    static juce::String describePenPoint (const SxPoint& p);

    /** A number with at most two decimals and no trailing zeros ("1", "72.5"). */
    static juce::String describeNumber (float v);

    /** "left,top,right,bottom". */
    static juce::String describeRect (const SxRect& r);

protected:
    /** Reports one owner call as "callback: " and the text. */
    void report (const juce::String& call) const           { reportLine ("callback: " + call); }

    /** Sends a whole "key: value" line to the log (nothing when there is none). */
    void reportLine (const juce::String& line) const       { if (log) log (line); }

private:
    std::function<void (const juce::String&)> log;
};

//==============================================================================
/** The tools that can be driven by name: each registers a factory of its rig. */
namespace SxToolRegistry
{
    using Factory = std::function<std::unique_ptr<SxToolTestRig>()>;

    /** Adds a tool under a name; false (and nothing added) when the name is taken. */
    bool add (const juce::String& name, const juce::String& description, Factory factory);

    /** A new rig of the tool of that name; null for an unknown name. */
    std::unique_ptr<SxToolTestRig> create (const juce::String& name);

    /** The registered names, sorted. */
    juce::StringArray getNames();

    /** The description given with the name; empty for an unknown name. */
    juce::String getDescription (const juce::String& name);
}

/** Registers a tool from its own source file: `static SxToolRegistration r ("brush", ...)`. */
struct SxToolRegistration
{
    SxToolRegistration (const char* name, const char* description, SxToolRegistry::Factory factory)
    {
        SxToolRegistry::add (name, description, std::move (factory));
    }
};
