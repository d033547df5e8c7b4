#pragma once

#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "core/util/SxAppHost.h"

/**
    Test fixture base that registers itself as the application host, with the
    application's data folder "App" inside a fresh temporary folder (root) that is
    removed afterwards.
*/
struct TempAppFolderHost : ::testing::Test, SxAppHost
{
    UniqueTempFolder temp { "apphost" };
    juce::File root = temp.getFolder();
    juce::File appFolder = root.getChildFile ("App");

    juce::String getApplicationName() const override     { return "App"; }
    juce::File getApplicationDataFolder() const override { return appFolder; }

    void SetUp() override
    {
        ASSERT_TRUE (appFolder.createDirectory());
        SxAppHost::setInstance (this);
    }

    void TearDown() override
    {
        SxAppHost::setInstance (nullptr);
    }
};
