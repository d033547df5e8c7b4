#include "EffectStyle.h"

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentImageCache.h"
#include "core/resources/SxContentShapes.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "EffectStyleParameters.h"
#include "StyleGrainPicture.h"
#include "layers/LayerControls.h"

#include <cmath>
#include <future>
#include <mutex>
#include <vector>

namespace
{
    constexpr uint8_t ageTintTable[11][3] =
    {
        { 139, 180, 146 }, { 163, 180, 142 }, { 176, 180, 142 }, { 180, 164, 142 },
        { 180, 177, 158 }, { 162, 162, 180 }, { 152, 172, 162 }, { 129, 172, 139 },
        { 170, 172, 110 }, { 162, 172, 129 }, { 133, 130, 55 }
    };

    constexpr uint8_t paperTintTable[11][3] =
    {
        { 70, 109, 55 }, { 108, 109, 55 }, { 109, 92, 55 }, { 171, 133, 46 },
        { 171, 91, 36 }, { 110, 69, 46 }, { 49, 94, 76 }, { 167, 172, 125 },
        { 79, 82, 104 }, { 104, 80, 102 }, { 133, 130, 55 }
    };

    juce::String contentNameAt (const char* group, int index)
    {
        const auto names = getContentImageNames (group, false);
        return index >= 0 && index < (int) names.size() ? names[(size_t) index] : juce::String();
    }

    using DecodedPicture = SxRetained<SxImageRgbaBytes>;

    /** The picture for a render of that size (0: any size, the whole picture): content is
        stretched over the render, so a render smaller than the picture needs it only
        at (or just above) its own size. */
    DecodedPicture decodeContentPicture (const juce::String& group, const juce::String& name, int width, int height)
    {
        return DecodedPicture::adopt (width > 0 && height > 0 ? loadContentImageAtLeast (group, name, width, height)
                                                              : loadContentImage (group, name));
    }

    /** Pictures being decoded ahead of the render that will ask for them. */
    struct Prefetched
    {
        struct Entry
        {
            juce::String group, name;
            int width, height;      // the render size it was decoded for
            std::future<DecodedPicture> picture;
        };

        std::mutex lock;
        std::vector<Entry> entries;
        std::future<void> grain;

        static Prefetched& get()
        {
            // Never destroyed: dropPrefetchedContent empties it before the process ends.
            static auto* p = new Prefetched();
            return *p;
        }

        /** The future of a prefetched picture of that name, taken out; invalid when none. */
        std::future<DecodedPicture> take (const juce::String& group, const juce::String& name, int width, int height)
        {
            const std::lock_guard<std::mutex> guard (lock);

            for (auto it = entries.begin(); it != entries.end(); ++it)
            {
                if (it->group == group && it->name == name && it->width == width && it->height == height)
                {
                    auto picture = std::move (it->picture);
                    entries.erase (it);
                    return picture;
                }
            }

            return {};
        }

        /** Waits for a grain decode started ahead, so it is not decoded twice. */
        void waitForGrain()
        {
            std::future<void> started;

            {
                const std::lock_guard<std::mutex> guard (lock);
                started = std::move (grain);
            }

            if (started.valid())
                started.get();
        }
    };
}

//==============================================================================
EffectStyle::EffectStyle (EffectStyleKind styleKind)
    : kind (styleKind)
{
    ageColor = 0;
    paperAgeColor = 0;
    paperColor = 0;
    resetSettings();
}

EffectStyle::~EffectStyle() = default;

uint32_t EffectStyle::ageTint (int index) noexcept
{
    return index >= 0 && index <= 10 ? sxPackColour (255, ageTintTable[index][0], ageTintTable[index][1], ageTintTable[index][2]) : 0;
}

uint32_t EffectStyle::paperTint (int index) noexcept
{
    return index >= 0 && index <= 10 ? sxPackColour (255, paperTintTable[index][0], paperTintTable[index][1], paperTintTable[index][2]) : 0;
}

juce::String EffectStyle::dropImageExtension (const juce::String& name)
{
    return dropStyleImageExtension (name);
}

void EffectStyle::dropContentImages()
{
    overlayImage.reset();
    borderImage.reset();

    // A byte a pixel of the last full-size render: made again (a copy of rows) when needed.
    grainPicture.reset();
}

//==============================================================================
void EffectStyle::resetSettings()
{
    dropContentImages();

    resetStyleParameters (kind, *this);
    randomize();
}

void EffectStyle::randomize()
{
    dropContentImages();
    randomizeStyleParameters (kind, *this);

    if (hasPaperAge())
    {
        if (! tabComponents.empty())
            updateControls();
    }
    else
    {
        updateControls();
    }
}

//==============================================================================
void EffectStyle::imageListSelectionChanged (GenericImageList* list, int index)
{
    // The editor knows the panel's lists: the overlay's chooses the overlay, the
    // border's the border.
    if (list == nullptr)
        return;

    if (auto* e = findEditor())
        e->contentListChosen (list, index);
}

void EffectStyle::chooseOverlay (int index)
{
    chooseContent (overlayGroup, index, backGroundFileName, overlayImage);
}

void EffectStyle::chooseBorder (int index)
{
    chooseContent (borderGroup, index, borderFileName, borderImage);
}

void EffectStyle::chooseContent (const char* group, int index, juce::String& nameToSet,
                                 SxRetained<SxImageRgbaBytes>& imageToDrop)
{
    const auto chosen = contentNameAt (group, index);

    if (chosen.isEmpty())
        return;

    imageToDrop.reset();
    nameToSet = chosen;
    notifySettingsChanged();
    layerChanged (nullptr);
}

//==============================================================================
float EffectStyle::getParameter (const juce::String& key) const
{
    if (const auto* p = findStyleParameter (kind, key))
    {
        if (p->floatField != nullptr)
            return this->*(p->floatField);

        if (p->choiceField != nullptr)
            return (float) (this->*(p->choiceField));
    }

    return 0.0f;
}

bool EffectStyle::setParameter (const juce::String& key, float value)
{
    if (const auto* p = findStyleParameter (kind, key))
    {
        if (p->floatField != nullptr)
        {
            this->*(p->floatField) = value;
            return true;
        }

        if (p->choiceField != nullptr)
        {
            this->*(p->choiceField) = (int32_t) value;
            return true;
        }
    }

    return false;
}

uint32_t EffectStyle::getColourParameter (const juce::String& key) const
{
    const auto* p = findStyleParameter (kind, key);
    return p != nullptr && p->colourField != nullptr ? this->*(p->colourField) : 0;
}

bool EffectStyle::setColourParameter (const juce::String& key, uint32_t colour)
{
    const auto* p = findStyleParameter (kind, key);

    if (p == nullptr || p->colourField == nullptr)
        return false;

    this->*(p->colourField) = colour;
    return true;
}

void EffectStyle::controlChanged (juce::Component*)
{
    updateControls();
    notifySettingsChanged();
    layerChanged (nullptr);
}

void EffectStyle::createControls()
{
    Layer::createControls();

    if (tabComponents.empty())
        return;

    if (auto* controls = LayerControls::getInstance())
        controls->buildAdjustPage (*this);

    updateControls();
}

void EffectStyle::updateControls()
{
    Layer::updateControls();

    if (tabComponents.empty())
        return;

    if (auto* controls = LayerControls::getInstance())
        controls->selectContentNames (*this);
}

void EffectStyle::deleteControls()
{
    // The rows go with the page; the editor forgets its pointers into them.
    Layer::deleteControls();
}

juce::Component* EffectStyle::createToolBar()
{
    return kind == EffectStyleKind::patinelle ? Layer::createToolBar() : nullptr;
}

//==============================================================================
void EffectStyle::saveSettings (SxPropertySet& set, const bool& asChildSets)
{
    Layer::saveSettings (set, asChildSets);

    saveStyleParameters (kind, *this, set);
}

void EffectStyle::loadSettings (const SxPropertySet& set, const bool& asChildSets)
{
    dropContentImages();

    loadStyleParameters (kind, *this, set);

    updateControls();
    Layer::loadSettings (set, asChildSets);
}

//==============================================================================
void EffectStyle::sourceImageChanged (SxImageRgbaBytes* image, bool flag)
{
    Layer::sourceImageChanged (image, flag);
    releaseImages();
}

void EffectStyle::releaseImages()
{
    Layer::releaseImages();
    dropContentImages();
}

void EffectStyle::loadResources()
{
    // The overlay, the border and the grain are decoded from the archive independently
    // (each a full 1800-pixel picture): the two pictures are decoded on workers while
    // this thread readies the grain, so a render waits for the slowest, not the sum.
    const int width = outputImage != nullptr ? outputImage->width : 0;
    const int height = outputImage != nullptr ? outputImage->height : 0;

    // The border is decoded from the picture drawn nearest the render's shape; one kept
    // from a render of another shape is decoded again.
    const auto borderGroupName = contentGroupForShape (borderGroup, borderFileName, width, height);

    if (borderImageGroup != borderGroupName)
        borderImage.reset();

    const bool needsOverlay = backGroundFileName.isNotEmpty() && overlayImage == nullptr;
    const bool needsBorder = borderFileName.isNotEmpty() && borderImage == nullptr;
    const juce::String overlayGroupName (overlayGroup), overlayName (backGroundFileName);
    const juce::String borderName (borderFileName);

    std::future<DecodedPicture> overlayWork, borderWork;

    // A picture decoded ahead (prefetchContentOfNextDraw) for this size is taken as it is.
    const auto startDecoding = [width, height] (const juce::String& group, const juce::String& name)
    {
        auto ahead = Prefetched::get().take (group, name, width, height);
        return ahead.valid() ? std::move (ahead)
                             : std::async (std::launch::async, decodeContentPicture, group, name, width, height);
    };

    if (needsOverlay)
        overlayWork = startDecoding (overlayGroupName, overlayName);

    if (needsBorder)
        borderWork = startDecoding (borderGroupName, borderName);

    Prefetched::get().waitForGrain();
    loadGrain();

    if (needsOverlay)
    {
        overlayImage = overlayWork.get();

        if (overlayImage == nullptr)
            backGroundFileName = {};
    }

    if (needsBorder)
    {
        borderImage = borderWork.get();
        borderImageGroup = borderGroupName;

        if (borderImage == nullptr)
            borderFileName = {};
    }
}

void EffectStyle::prefetchContentOfNextDraw (int renderWidth, int renderHeight)
{
    auto& generator = getRandomFloatGenerator();

    if (&generator == &juce::Random::getSystemRandom())
        return;

    // A style of the same kind draws the same names from the same generator state. Its
    // construction draws too: the state is put back after it and after its draw.
    const auto state = generator.getSeed();
    std::unique_ptr<Layer> made (createInstance());
    auto* scratch = dynamic_cast<EffectStyle*> (made.get());
    generator.setSeed (state);

    if (scratch == nullptr)
        return;

    scratch->randomize();
    generator.setSeed (state);

    auto& ahead = Prefetched::get();
    const std::lock_guard<std::mutex> guard (ahead.lock);

    const auto start = [&ahead, renderWidth, renderHeight] (const juce::String& group, const juce::String& name)
    {
        if (name.isNotEmpty())
            ahead.entries.push_back ({ group, name, renderWidth, renderHeight,
                                       std::async (std::launch::async, decodeContentPicture, group, name,
                                                   renderWidth, renderHeight) });
    };

    start (overlayGroup, scratch->backGroundFileName);
    start (contentGroupForShape (borderGroup, scratch->borderFileName, renderWidth, renderHeight), scratch->borderFileName);

    if (! ahead.grain.valid())
        ahead.grain = std::async (std::launch::async, [] { loadContentAlphaImageCached (supportGroup, grainName); });
}

void EffectStyle::dropPrefetchedContent()
{
    auto& ahead = Prefetched::get();
    std::vector<Prefetched::Entry> left;
    std::future<void> grain;

    {
        const std::lock_guard<std::mutex> guard (ahead.lock);
        left.swap (ahead.entries);
        grain = std::move (ahead.grain);
    }

    for (auto& entry : left)
        if (entry.picture.valid())
            entry.picture.get();

    if (grain.valid())
        grain.get();
}

void EffectStyle::loadGrain()
{
    // The grain is decoded once per process (the grey content cache) and resized here
    // only when the output size changed, so it always matches the image it grains.
    if (outputImage == nullptr || grainAtOwnSize)
        return;

    const int w = outputImage->width, h = outputImage->height;

    if (grainImage != nullptr && grainImage->width == w && grainImage->height == h)
        return;

    grainImage.reset();

    if (auto* decoded = loadContentAlphaImageCached (supportGroup, grainName))
    {
        // Repeated at the output's own size, the picture needs no resize: resizing to the
        // same size would only copy it through a fresh image.
        grainImage = grainPictureForOutput (*decoded, w, h);
    }
}

const SxImageAlphaByte* EffectStyle::grainPictureFor (int width, int height)
{
    if (grainPicture == nullptr || grainPictureWidth != width || grainPictureHeight != height)
    {
        grainPicture.reset();

        if (auto* decoded = loadContentAlphaImageCached (supportGroup, grainName))
            grainPicture = grainPictureForOutput (*decoded, width, height);

        grainPictureWidth = width;
        grainPictureHeight = height;
    }

    return grainPicture.get();
}

void EffectStyle::render (RenderParams& params)
{
    Layer::render (params);

    if (params.inputImage == nullptr || params.inputImage->isNull() || outputImage == nullptr)
        return;

    // At full size the grain is enlarged a few rows at a time inside the render, never
    // as a whole image; the grain kept for the preview stays as it is.
    grainAtOwnSize = params.fullSize;
    loadResources();
    grainAtOwnSize = false;

    EffectStyleSources sources;
    sources.overlay = overlayImage.get();
    sources.border = borderImage.get();

    // At full size the archive's tile is repeated a few rows at a time where it is applied.
    if (params.fullSize)
        sources.grainRepeat = loadContentAlphaImageCached (supportGroup, grainName);
    else
        sources.grain = grainImage.get();

    renderEffectStyle (kind, takeRenderSettings(), sources, *params.inputImage, *outputImage, params.scale);
}

void EffectStyle::captureRenderSettings()
{
    const juce::SpinLock::ScopedLockType lock (renderSettingsLock);
    renderSettings = *this;
    renderSettingsCaptured = true;
}

EffectStyleSettings EffectStyle::takeRenderSettings()
{
    {
        const juce::SpinLock::ScopedLockType lock (renderSettingsLock);

        if (renderSettingsCaptured)
        {
            renderSettingsCaptured = false;
            return renderSettings;
        }
    }

    // A render nobody captured for runs on the thread that changes the settings.
    return *this;
}

//==============================================================================
EffectStyle* createEffectStyle (const juce::String& className)
{
    if (className == Antique::getStaticClassName())    return new Antique();
    if (className == Faded::getStaticClassName())      return new Faded();
    if (className == Patinelle::getStaticClassName())  return new Patinelle();
    return nullptr;
}
