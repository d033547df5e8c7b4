/*
 * Checks that SxAppHost answers "Ostrelle" for both names while no instance is registered, then a
 * registered instance's answers, including its data folder's name; the instance is cleared at the
 * end.
 */
#include <gtest/gtest.h>

#include "core/util/SxAppHost.h"

TEST (AppHost, FallbackAndRegisteredAnswers)
{
    // A leftover instance from an earlier test would fail this line, so every test that registers
    // one must clear it again.
    ASSERT_EQ (SxAppHost::getInstance(), nullptr);
    EXPECT_EQ (SxAppHost::applicationName(), "Ostrelle");
    EXPECT_EQ (SxAppHost::contentName(), "Ostrelle");

    struct Fake : SxAppHost
    {
        juce::String getApplicationName() const override   { return "Generic"; }
        juce::String getContentName() const override       { return "Content"; }
    } fake;

    SxAppHost::setInstance (&fake);
    EXPECT_EQ (SxAppHost::applicationName(), "Generic");
    EXPECT_EQ (SxAppHost::contentName(), "Content");
    EXPECT_EQ (SxAppHost::applicationDataFolder().getFileName(), "Generic");
    SxAppHost::setInstance (nullptr);
}
