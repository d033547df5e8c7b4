/*
 * Loads images from one settable folder for the toolkit's image widgets. The folder lives in a
 * function-local static shared by set, get and loadImage; loadImage resolves a file name against
 * get(), loads it through the resource store and returns a framework image.
 */
#include "SxImageComponent.h"

#include "core/resources/SxResourceStore.h"

namespace
{
    juce::File& folderSetting()
    {
        // Function-local static, built on first use; until set is called it holds a default File,
        // which get maps to the executable's folder.
        static juce::File folder;
        return folder;
    }
}

void SxImageFileFolder::set (const juce::File& folder)
{
    folderSetting() = folder;
}

juce::File SxImageFileFolder::get()
{
    const auto& folder = folderSetting();
    // A default-constructed File marks "unset", so set(juce::File()) falls back to the
    // executable's directory.
    return folder != juce::File() ? folder
                                  : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

juce::Image SxImageFileFolder::loadImage (const juce::String& fileName)
{
    if (fileName.isEmpty())
        return {};

    // Any failure to load, such as a missing file or unreadable data, comes back as nullptr and
    // gives a null image.
    auto* loaded = loadImageByName (get().getChildFile (fileName).getFullPathName());

    if (loaded == nullptr)
        return {};

    auto image = loaded->toJuceImage();
    // The conversion happens before release, and the loaded object is not used after release.
    loaded->release();
    return image;
}

SxImageComponent::SxImageComponent (juce::String name)
{
    setName (name);
}

SxImageComponent::~SxImageComponent()
{
    deleteAllChildren();
}

void SxImageComponent::update() {}

void SxImageComponent::setImageFileName (juce::String name)
{
    imageFileName = name;
    const auto image = SxImageFileFolder::loadImage (name);

    if (image.isValid())
        setImage (image);
}
