#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
    /** tests/data: ctest names it; run by hand, it sits beside the build folder. */
    juce::File testData()
    {
        const auto named = juce::SystemStats::getEnvironmentVariable ("OSTRELLE_TEST_DATA", {});

        if (named.isNotEmpty())
            return juce::File (named);

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("tests/data");
    }

    /** The actions the log names, in order: the code after "action: N ". */
    std::vector<int> loggedCodes (const juce::StringArray& lines)
    {
        std::vector<int> codes;

        for (auto& line : lines)
            if (line.startsWith ("action: "))
                codes.push_back (line.fromFirstOccurrenceOf ("action: ", false, false)
                                     .fromFirstOccurrenceOf (" ", false, false).getIntValue());

        return codes;
    }
}

// The application's window driven by its automated test addon over a real photograph:
// a few hundred presets, randomisations, crops, slider moves, undos, redos and saves end
// without a fault, and (in the sanitizer build) without a sanitizer report or a leak.
// The working image keeps the photograph's own size (512) instead of the product's 1301,
// which makes each of the ~250 renders cheaper while every path stays the same.
TEST (UiDrive, SeededRunOverAPhotographEndsCleanly)
{
    const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("sxtool");
    const auto photo = testData().getChildFile ("astronaut.jpg");
    ASSERT_TRUE (tool.existsAsFile());
    ASSERT_TRUE (photo.existsAsFile());

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { tool.getFullPathName(), "ui-drive", "--seed", "1", "--steps", "300",
                                                  "--working-size", "512", photo.getFullPathName() },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (600000));
    const auto exitCode = child.getExitCode();

    EXPECT_EQ (exitCode, 0u) << output;

    for (auto report : { "AddressSanitizer", "LeakSanitizer", "runtime error:", "sxtool:" })
        EXPECT_FALSE (output.contains (report)) << report << "\n" << output;

    juce::StringArray lines;
    lines.addLines (output);
    EXPECT_TRUE (lines.contains ("actions: 300")) << output;
    EXPECT_TRUE (lines.contains ("label: Testing Action Count : 300")) << output;

    // The log starts as the fixed queue runs: two presets, a local and a global
    // randomisation, a crop (applied in the next step, uncounted), a code that does
    // nothing, and so on, and repeats it.
    const std::vector<int> queue { 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1 };
    const auto codes = loggedCodes (lines);
    ASSERT_EQ (codes.size(), 300u) << output;

    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ (codes[i], queue[i % queue.size()]) << "action " << i + 1;

    // The log's own lines (the window's logger writes to the same output).
    juce::StringArray log;
    for (auto& line : lines)
        if (line.startsWith ("action: ") || line.startsWith ("crop-apply: "))
            log.add (line);

    const auto firstCrop = log.indexOf ("action: 5 5 Crop");
    ASSERT_GE (firstCrop, 0) << output;
    EXPECT_EQ (log[firstCrop + 1], "crop-apply: 5");
    EXPECT_TRUE (output.contains ("action: 1 2 Clicking Preset : ")) << output;

    // Every 21 actions one save ran through the save command to a written file.
    EXPECT_TRUE (lines.contains ("saves: 14")) << output;
}
