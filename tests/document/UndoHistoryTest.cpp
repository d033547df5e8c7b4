#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "layers/Layer.h"
#include "document/SxSettingsStore.h"
#include "document/SxUndo.h"

namespace
{
    /** A document state: the value a control had. */
    SxPropertySet state (int n)
    {
        SxPropertySet set;
        set.setIntValue ("amount", n);
        return set;
    }

    /** The control value of a snapshot, or -1 for the empty answer. */
    int valueOf (SxPropertySet set)
    {
        return set.getAllProperties().size() == 0 ? -1 : set.getIntValue ("amount", -2);
    }

    /** Runs "push", "undo" and "redo" words (push N pushes state N) and collects the
        answers of undo and redo. */
    std::vector<int> run (SxUndo& undo, const juce::String& script)
    {
        std::vector<int> answers;
        auto words = juce::StringArray::fromTokens (script, false);

        for (int i = 0; i < words.size(); ++i)
        {
            if (words[i] == "push")
                undo.push (state (words[++i].getIntValue()));
            else if (words[i] == "undo")
                answers.push_back (valueOf (undo.undo()));
            else if (words[i] == "redo")
                answers.push_back (valueOf (undo.redo()));
        }

        return answers;
    }

    struct NamedStyle  : Layer
    {
        explicit NamedStyle (juce::String n) : name (std::move (n)) {}
        juce::String getEffectName() const override   { return name; }
        juce::String name;
    };
}

TEST (UndoHistory, WalksBackAndForthWithinItsBounds)
{
    const struct { const char* script; std::vector<int> answers; int current, last; } cases[] = {
        // An open (state 0) and three changes: three undos reach the opening state, the
        // fourth changes nothing; three redos return to the last change, the fourth nothing.
        { "push 0 push 1 push 2 push 3 undo undo undo undo redo redo redo redo",
          { 2, 1, 0, -1, 1, 2, 3, -1 }, 3, 3 },
        // Six changes after the open keep changes 2 to 6; undo stops at change 2.
        { "push 0 push 1 push 2 push 3 push 4 push 5 push 6 undo undo undo undo undo",
          { 5, 4, 3, 2, -1 }, 0, 4 },
        // Undo twice, then a change: redo has nothing left to reach.
        { "push 0 push 1 push 2 push 3 undo undo push 9 redo undo",
          { 2, 1, -1, 1 }, 1, 2 },
        // An empty history answers empty sets and stays at its bounds.
        { "undo redo", { -1, -1 }, -1, -1 },
        { "undo push 0 undo", { -1, -1 }, 0, 0 },
        { "push 0 undo redo", { -1, -1 }, 0, 0 },
    };

    for (auto& c : cases)
    {
        SxUndo undo;
        EXPECT_EQ (run (undo, c.script), c.answers) << c.script;
        EXPECT_EQ (undo.getCurrent(), c.current) << c.script;
        EXPECT_EQ (undo.getLast(), c.last) << c.script;
    }
}

TEST (UndoHistory, SlidingWindowHoldsTheNewestFiveAndResetEmptiesIt)
{
    SxUndo undo;
    run (undo, "push 0 push 1 push 2 push 3 push 4 push 5 push 6");

    for (int slot = 0; slot < SxUndo::capacity; ++slot)
        EXPECT_EQ (valueOf (undo.getSnapshot (slot)), slot + 2);

    EXPECT_EQ (valueOf (undo.getSnapshot (5)), -1);

    // A snapshot is a copy: changing what was pushed changes nothing stored.
    auto pushed = state (7);
    undo.push (pushed);
    pushed.setIntValue ("amount", 100);
    EXPECT_EQ (valueOf (undo.getSnapshot (4)), 7);

    undo.reset();
    EXPECT_EQ (undo.getCurrent(), -1);
    EXPECT_EQ (undo.getLast(), -1);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (undo.canRedo());

    for (int slot = 0; slot < SxUndo::capacity; ++slot)
        EXPECT_EQ (valueOf (undo.getSnapshot (slot)), -1);

    EXPECT_EQ (run (undo, "push 1 push 2 undo"), std::vector<int> { 1 });
    EXPECT_TRUE (undo.canRedo());
}

TEST (UndoHistory, FreshProjectSettingsCountSnapshotsSinceTheOpen)
{
    UniqueTempFolder temp ("undo");
    SxSettingsStore store (temp.getFolder().getChildFile ("settings.plist"));
    auto& settings = store.getUserSettings();

    settings.setValue ("freshProjectUndoCount", 7);   // left from the previous photograph

    // The open, then the new document's first snapshot.
    SxUndo::noteDocumentOpened (settings);
    EXPECT_TRUE (settings.containsKey ("freshProjectUndoCount"));
    EXPECT_EQ (settings.getIntValue ("freshProjectUndoCount", 5), 0);
    EXPECT_TRUE (settings.getBoolValue ("freshProject", false));

    SxUndo::noteSnapshotTaken (settings);
    EXPECT_EQ (settings.getIntValue ("freshProjectUndoCount", 0), 1);
    EXPECT_TRUE (settings.getBoolValue ("freshProject", false));

    // The first change: the key stays present but empty, so it reads false whatever
    // default the reader passes.
    SxUndo::noteSnapshotTaken (settings);
    EXPECT_EQ (settings.getIntValue ("freshProjectUndoCount", 0), 2);
    EXPECT_TRUE (settings.containsKey ("freshProject"));
    EXPECT_FALSE (settings.getBoolValue ("freshProject", true));

    SxUndo::noteSnapshotTaken (settings);
    EXPECT_EQ (settings.getIntValue ("freshProjectUndoCount", 0), 3);
}

TEST (UndoHistory, EffectSnapshotNamesTheStyleItRestores)
{
    NamedStyle antique ("Antique Photo"), faded ("Faded Time"), other ("Tin Type");
    const std::vector<Layer*> effects { &antique, &faded, &other };

    auto snapshot = SxUndo::makeEffectSnapshot (&faded);
    EXPECT_EQ (snapshot.getValue ("currentEffectName", {}), "Faded Time");
    EXPECT_TRUE (snapshot.containsKey ("layerOpacity"));
    EXPECT_TRUE (snapshot.containsKey ("visible"));

    // Undone while another style is active, the snapshot names its own style back.
    EXPECT_EQ (SxUndo::findEffectIndex (effects, snapshot), 1);

    SxPropertySet unknown;
    unknown.setStringValue ("currentEffectName", "No Such Style");
    EXPECT_EQ (SxUndo::findEffectIndex (effects, unknown), 0);
    EXPECT_EQ (SxUndo::findEffectIndex (effects, SxPropertySet()), 0);

    // Without an effect layer the snapshot is empty and is pushed all the same.
    EXPECT_EQ (SxUndo::makeEffectSnapshot (nullptr).getAllProperties().size(), 0);
}
