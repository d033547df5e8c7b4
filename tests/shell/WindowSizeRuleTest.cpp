#include <gtest/gtest.h>

#include "shell/SxWindowSizeRule.h"

TEST (WindowSizeRule, ContentSizeFollowsTheTotalDisplayWidth)
{
    const struct { int total, width, height; } cases[] = {
        { 2000, 1024, 601 },    // w0 600: both floors
        { 8000, 1920, 1560 },   // height from w0 2400, not from the clamped width
        { 3400, 1024, 663 },    // w0 1020: width raised, height 663 above the floor
        { 3387, 1024, 660 },
        { 6400, 1920, 1248 },
        { 0, 1024, 601 },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxWindowSizeRule::contentSize (c.total), juce::Point<int> (c.width, c.height)) << c.total;
}
