/*
 * Checks SxUrlLauncher's filter and launch. Only http, https and mailto addresses with a body, no
 * control characters and no excessive length are accepted. An accepted address reaches xdg-open
 * verbatim as a single argument, whatever shell characters it holds. The second test puts a fake
 * xdg-open first on PATH that logs its argument count and first argument.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "platform/SxUrlLauncher.h"

#include <sys/stat.h>

TEST (UrlLauncher, OnlyWebAndMailAddressesWithoutControlCharactersAreAllowed)
{
    // Shell metacharacters and spaces are allowed because the address is never passed through a
    // shell; the scheme match ignores case, and a leading dash or a missing scheme is refused.
    const struct { const char* address; bool allowed; } cases[] = {
        { "https://www.quorvant.com/products.html", true },
        { "HTTP://example.com", true },
        { "mailto:support@example.com", true },
        { "https://example.com/a b?q='x\"y'&$(id)`id`", true },
        { "https://", false },
        { "mailto:", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com", false },
        { "-https://example.com", false },
        { "example.com", false },
        { "", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxUrlLauncher::isAllowedAddress (c.address), c.allowed) << c.address;

    EXPECT_FALSE (SxUrlLauncher::isAllowedAddress ("https://example.com/\nrm"));
    EXPECT_FALSE (SxUrlLauncher::isAllowedAddress ("https://example.com/\x7f"));
    // A 9000-character path pushes the address past the length limit.
    EXPECT_FALSE (SxUrlLauncher::isAllowedAddress ("https://example.com/" + juce::String::repeatedString ("a", 9000)));
}

TEST (UrlLauncher, AddressReachesXdgOpenAsOneArgumentAndRefusedOnesSpawnNothing)
{
    UniqueTempFolder temp ("xdgopen");
    const auto log = temp.getFolder().getChildFile ("log");
    const auto script = temp.getFolder().getChildFile ("xdg-open");
    // The script writes to a temporary file and then renames it, so the polling loop below never
    // reads a half-written log.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + log.getFullPathName() + ".tmp\"\n"
                                         "mv \"" + log.getFullPathName() + ".tmp\" \"" + log.getFullPathName() + "\"\n", false, false, "\n"));
    ::chmod (script.getFullPathName().toRawUTF8(), 0755);

    const juce::String savedPath (::getenv ("PATH"));
    ::setenv ("PATH", (temp.getFolder().getFullPathName() + ":" + savedPath).toRawUTF8(), 1);

    for (auto refused : { "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x" })
        EXPECT_FALSE (SxUrlLauncher::openURL (refused));

    const juce::String address ("https://example.com/a b?q=\"x\" 'y' $(touch pwned) `touch pwned`");
    EXPECT_TRUE (SxUrlLauncher::openURL (address));

    // The launch is not waited for, so the log is polled for up to 5000 ms.
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (! log.existsAsFile() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (10);

    ::setenv ("PATH", savedPath.toRawUTF8(), 1);

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    ASSERT_GE (lines.size(), 2);
    // "1" proves the address arrived as one argument; the next line proves it arrived unchanged.
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], address);
    // A run through a shell would have created "pwned" in the working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}
