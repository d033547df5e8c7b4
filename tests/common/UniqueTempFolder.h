#pragma once

#include <juce_core/juce_core.h>
#include <stdlib.h>

/**
    A fresh folder under the system's temporary folder, made atomically with mkdtemp so
    that test processes running side by side never share one; removed with everything in
    it when this object goes.
*/
class UniqueTempFolder
{
public:
    explicit UniqueTempFolder (const char* prefix = "ostrelle-test")
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }

    ~UniqueTempFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    UniqueTempFolder (const UniqueTempFolder&) = delete;
    UniqueTempFolder& operator= (const UniqueTempFolder&) = delete;

    const juce::File& getFolder() const noexcept   { return folder; }

private:
    juce::File folder;
};
