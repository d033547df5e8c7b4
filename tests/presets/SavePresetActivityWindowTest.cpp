/*
 * Checks that SavePresetActivityWindow saves on its worker thread. A recording host takes the
 * place of the main component and notes, for each savePreset call, the name, the kind and whether
 * it ran on the message thread, and it returns whatever answer the test sets. Each case builds a
 * fresh window, sets its host, name and kind, runs the thread, and expects exactly one call off
 * the message thread, with saved following the host's answer.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "common/UniqueTempFolder.h"
#include "presets/SavePresetActivityWindow.h"

namespace
{
    /** Records where and with what the window's work calls the host. */
    struct SavingHost  : FakePresetHost
    {
        using FakePresetHost::FakePresetHost;

        bool savePreset (const juce::String& name, int kind) override
        {
            // Noting the calling thread here lets the test prove the save ran on the worker and
            // not on the message thread.
            calls.push_back ({ name, kind, juce::MessageManager::existsAndIsCurrentThread() });
            return answer;
        }

        struct Call { juce::String name; int kind; bool onMessageThread; };
        std::vector<Call> calls;
        bool answer = true;
    };
}

TEST (SavePresetActivityWindow, SavesOnceOnTheWorkerWithTheNameAndKind)
{
    UniqueTempFolder temp;
    SavingHost host (temp.getFolder().getChildFile ("Ostrelle.plist"));

    // presetKind is a bool that reaches the host as 0 or 1. The third case repeats false with a
    // failing host, which shows that saved copies the host's return value.
    const struct { bool kind; int expectedKind; bool answer; } cases[] = {
        { false, 0, true }, { true, 1, true }, { false, 0, false },
    };

    for (auto& c : cases)
    {
        host.calls.clear();
        host.answer = c.answer;

        auto window = std::make_unique<SavePresetActivityWindow>();
        EXPECT_EQ (window->getContainer()->getMessage(), "Saving Preset...");
        EXPECT_TRUE (window->presetName.isEmpty());
        window->appComponent = &host;
        window->presetName = "Warm";
        window->presetKind = c.kind;

        EXPECT_TRUE (window->runThread (5));
        ASSERT_EQ (host.calls.size(), 1u);
        EXPECT_EQ (host.calls[0].name, "Warm");
        EXPECT_EQ (host.calls[0].kind, c.expectedKind);
        EXPECT_FALSE (host.calls[0].onMessageThread);
        EXPECT_EQ (window->saved, c.answer);
    }

    // Without a main component the work does nothing.
    host.calls.clear();
    // This window never gets an appComponent, so its work makes no call and saved stays false.
    SavePresetActivityWindow orphan;
    EXPECT_TRUE (orphan.runThread (5));
    EXPECT_TRUE (host.calls.empty());
    EXPECT_FALSE (orphan.saved);
}
