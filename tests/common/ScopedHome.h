/*
 * Redirects HOME to a fresh temporary folder and removes XDG_CONFIG_HOME while it lives, so
 * configuration lands under config(); the destructor restores both.
 */
#pragma once

#include "UniqueTempFolder.h"

#include <cstdlib>

/** Points HOME at a fresh folder (so ~/.config lands there) while it lives. */
struct ScopedHome
{
    ScopedHome()
    {
        if (auto* h = getenv ("HOME"))            oldHome = h;
        if (auto* x = getenv ("XDG_CONFIG_HOME")) oldXdg = x;

        setenv ("HOME", folder.getFolder().getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedHome()
    {
        setenv ("HOME", oldHome.toRawUTF8(), 1);

        /* XDG_CONFIG_HOME is set again only if it held something; an empty one stays unset. */
        if (oldXdg.isNotEmpty())
            setenv ("XDG_CONFIG_HOME", oldXdg.toRawUTF8(), 1);
    }

    juce::File config() const                   { return folder.getFolder().getChildFile (".config"); }

    UniqueTempFolder folder { "ostrelle-home" };
    juce::String oldHome, oldXdg;
};
