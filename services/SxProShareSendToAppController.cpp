/*
 * Sends the current photograph to another application. A background FindQuorvantAppsThread scans a
 * folder for offered applications and loads each one's sibling PNG icon, then publishes the files
 * and icons together under listLock. A share-list number from 100 to 199 picks an application by
 * its index in that list. saveForApplication has the owner render the picture, shows an overlay,
 * and runs a SaveFileActivityWindow whose worker calls saveAndOpen to write a free-named file in
 * the output folder. Afterwards the overlays go and the application is started with the file's
 * path. The icon helpers convert between a picture with alpha and a colour image with a brightness
 * mask.
 */
#include "SxProShareSendToAppController.h"

#include "core/images/SxImage.h"
#include "core/storage/SxFileRead.h"
#include "platform/SxAppLauncher.h"
#include "platform/SxApplicationSearch.h"

#include <cstring>

namespace
{
    // The icon file is opened with a 2 MiB cap, and icons larger than 1024 pixels on a side are
    // refused before decoding.
    constexpr juce::int64 maximumIconFileBytes = 2 * 1024 * 1024;
    constexpr int maximumIconSide = 1024;
    // Share-list numbers of send-to entries; 100 maps to the first application found, and 199 to
    // the hundredth.
    constexpr int firstSendToId = 100, lastSendToId = 199;

    /** The width and height a PNG's header announces; false when it is no PNG. */
    bool readPngSize (juce::InputStream& in, int& width, int& height)
    {
        // Bytes 0-7 hold the PNG signature, 8-11 the first chunk's length, 12-15 its type
        // ("IHDR"), 16-19 the width and 20-23 the height, both big-endian.
        juce::uint8 header[24] = {};

        if (in.read (header, (int) sizeof (header)) != (int) sizeof (header))
            return false;

        const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

        if (std::memcmp (header, signature, sizeof (signature)) != 0 || std::memcmp (header + 12, "IHDR", 4) != 0)
            return false;

        // A stored size above the int range turns negative here, and the caller's <= 0 check
        // refuses it.
        width = (int) juce::ByteOrder::bigEndianInt (header + 16);
        height = (int) juce::ByteOrder::bigEndianInt (header + 20);
        return true;
    }
}

//==============================================================================
namespace SxSendToApps
{
    juce::Image bitmapToImage (const juce::Image& picture)
    {
        // Every pixel of the result is made fully opaque; the transparency is carried separately
        // by the mask.
        if (! picture.isValid() || picture.getWidth() <= 0 || picture.getHeight() <= 0)
            return {};

        juce::Image result (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < result.getHeight(); ++y)
            for (int x = 0; x < result.getWidth(); ++x)
                target.setPixelColour (x, y, source.getPixelColour (x, y).withAlpha ((juce::uint8) 255));

        return result;
    }

    juce::Image iconToImage (const SxAppIcon& icon)
    {
        if (! icon.colour.isValid() || ! icon.mask.isValid())
            return {};

        auto result = icon.colour.convertedToFormat (juce::Image::ARGB);
        // When the colour image already is ARGB, the conversion shares its pixels, so it is
        // duplicated before writing to leave the icon untouched.
        result.duplicateIfShared();
        const juce::Image::BitmapData mask (icon.mask, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);
        // Only the area the colour image and the mask share is masked; pixels outside it keep
        // their own alpha.
        const int w = juce::jmin (result.getWidth(), icon.mask.getWidth());
        const int h = juce::jmin (result.getHeight(), icon.mask.getHeight());

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // A brighter mask pixel means more transparency: white (1.0) clears the pixel,
                // black leaves it, and 0.25 keeps three quarters of its alpha.
                const float b = mask.getPixelColour (x, y).getBrightness();

                if (b > 0.0f)
                    pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).withMultipliedAlpha (1.0f - b));
            }

        return result;
    }

    SxAppIcon iconFromPicture (const juce::Image& picture)
    {
        SxAppIcon icon;
        icon.colour = bitmapToImage (picture);

        if (! icon.colour.isValid())
            return {};

        icon.mask = juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), true);
        const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData mask (icon.mask, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                // Grey is 255 minus alpha, so iconToImage restores the alpha: alpha 192 gives grey
                // 63, brightness about 0.247, and alpha back to about 192.
                const auto grey = (juce::uint8) (255 - source.getPixelColour (x, y).getAlpha());
                mask.setPixelColour (x, y, juce::Colour (grey, grey, grey));
            }

        return icon;
    }

    SxAppIcon getAssociatedIcon (const juce::File& application)
    {
        // The icon is the PNG next to the application with the same stem, for "Editor.exe" the
        // file "Editor.png".
        const auto iconFile = application.getSiblingFile (application.getFileNameWithoutExtension() + ".png");

        // An application that is itself that PNG gets no icon.
        if (iconFile == application)
            return {};

        const auto stream = SxFileRead::openStream (iconFile, maximumIconFileBytes);

        if (stream == nullptr)
            return {};

        auto& in = *stream;
        int width = 0, height = 0;

        // The header is read first: a small file may still announce a huge picture.
        if (! readPngSize (in, width, height)
             || width <= 0 || height <= 0 || width > maximumIconSide || height > maximumIconSide)
            return {};

        // The decoder needs the whole file from its first byte, including the header just read.
        in.setPosition (0);
        juce::PNGImageFormat png;
        const auto picture = png.decodeImage (in);

        if (! picture.isValid())
            return {};

        return iconFromPicture (picture.convertedToFormat (juce::Image::ARGB));
    }

    juce::File chooseFreeFile (const juce::File& folder, const juce::String& name)
    {
        // An empty name becomes "image"; taken names get a counter: "photo.png", then
        // "photo(1).png", "photo(2).png" and so on.
        const auto stem = name.isNotEmpty() ? name : juce::String ("image");
        auto candidate = folder.getChildFile (stem + ".png");

        // The search ends once n reaches 1000000, returning the last name tried whether or not it
        // exists.
        for (int n = 1; candidate.exists() && n < 1000000; ++n)
            candidate = folder.getChildFile (stem + "(" + juce::String (n) + ").png");

        return candidate;
    }

    juce::File outputFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userPicturesDirectory).getChildFile ("Quorvant");
    }

    bool launchApplication (const juce::String& imagePath, const juce::File& application)
    {
        // The image's path is the only argument the application is given.
        const bool started = SxAppLauncher::launch (application, juce::StringArray (imagePath));
        juce::Logger::writeToLog (started ? "Yohoo!" : "The process could not be started...");
        return started;
    }
}

//==============================================================================
FindQuorvantAppsThread::FindQuorvantAppsThread (SxProShareSendToAppController& c)
    : juce::Thread ({}), controller (c)
{
}

FindQuorvantAppsThread::~FindQuorvantAppsThread()
{
    // Waits up to ten seconds; the search itself does not check for a stop request.
    stopThread (10000);
}

void FindQuorvantAppsThread::run()
{
    controller.findApplications();
}

//==============================================================================
SaveFileActivityWindow::SaveFileActivityWindow (SxProShareSendToAppController& c, const juce::String& n,
                                                const juce::File& app, SxImageRgbaBytes* image)
    : ThreadedActivityWindow ("Saving...", stopTimeoutMs),
      controller (c), name (n), application (app),
      rendered (SxRetained<SxImageRgbaBytes>::adopt (image))
{
}

SaveFileActivityWindow::~SaveFileActivityWindow()
{
    // The worker must be gone before the image it may still hold is released.
    stopThread (-1);
}

void SaveFileActivityWindow::run()
{
    // An empty string means the file was written; otherwise it holds the reason shown to the user.
    error = controller.saveAndOpen (*this);
}

//==============================================================================
SxProShareSendToAppController::SxProShareSendToAppController (SxSendToAppHost* o, const juce::File& folder,
                                                              const juce::File& own)
    : SxComponent ("SxProShareSendToAppController"), owner (o), searchFolder (folder), ownExecutable (own)
{
    // The search starts as soon as the controller exists, so the list is usually ready before the
    // share list opens.
    searchThread = std::make_unique<FindQuorvantAppsThread> (*this);
    searchThread->startThread();
}

SxProShareSendToAppController::~SxProShareSendToAppController()
{
    searchThread.reset();
    owner = nullptr;
}

void SxProShareSendToAppController::findApplications()
{
    {
        const juce::ScopedLock sl (listLock);

        // A list already found is kept; only an empty result leads to a new scan.
        if (! found.empty())
            return;
    }

    std::vector<juce::File> files;
    std::vector<juce::String> owners;
    std::vector<juce::Image> pictures;

    for (auto& file : SxApplicationSearch::offeredFiles (SxApplicationSearch::scan (searchFolder, ownExecutable)))
    {
        files.push_back (file);
        const auto image = SxSendToApps::iconToImage (SxSendToApps::getAssociatedIcon (file));

        // Every offered file is listed, but only the first icon for each full path is kept for
        // getAppIcon.
        if (std::find (owners.begin(), owners.end(), file.getFullPathName()) == owners.end())
        {
            owners.push_back (file.getFullPathName());
            pictures.push_back (image);
        }
    }

    // Published in one step: the share list never sees a half-made list.
    const juce::ScopedLock sl (listLock);
    found = std::move (files);
    iconOwners = std::move (owners);
    icons = std::move (pictures);
}

void SxProShareSendToAppController::restartSearch()
{
    // The new thread is made first; assigning it destroys the old one, waiting for it to end,
    // before the new one starts.
    searchThread = std::make_unique<FindQuorvantAppsThread> (*this);
    searchThread->startThread();
}

bool SxProShareSendToAppController::waitForSearch (int timeoutMs)
{
    // With no search thread there is nothing to wait for, so it reports true.
    return searchThread == nullptr || searchThread->waitForThreadToExit (timeoutMs);
}

std::vector<juce::File> SxProShareSendToAppController::getFound() const
{
    const juce::ScopedLock sl (listLock);
    // A copy is returned so callers need not hold the lock.
    return found;
}

juce::Image SxProShareSendToAppController::getAppIcon (const juce::File& application) const
{
    const juce::ScopedLock sl (listLock);
    const auto path = application.getFullPathName();

    for (size_t i = 0; i < iconOwners.size() && i < icons.size(); ++i)
        if (iconOwners[i] == path)
            return icons[i];

    return {};
}

juce::File SxProShareSendToAppController::getOutputFolder() const
{
    // A default-constructed File means no override, so the "Quorvant" folder among the user's
    // pictures is used.
    return outputFolderOverride != juce::File() ? outputFolderOverride : SxSendToApps::outputFolder();
}

void SxProShareSendToAppController::sendToApp (int id)
{
    if (owner == nullptr || id < firstSendToId || id > lastSendToId)
        return;

    const auto apps = getFound();
    // The index follows the list as it is now: number 105 sends to the sixth application found.
    const auto index = (size_t) (id - firstSendToId);

    if (index >= apps.size())
        return;

    saveForApplication (owner->getCurrentPhotographFile().getFileNameWithoutExtension(), apps[index]);
}

bool SxProShareSendToAppController::saveForApplication (const juce::String& name, const juce::File& application)
{
    // Cleared first so that any failure before the file is written leaves no file recorded.
    lastSent = juce::File();

    if (owner == nullptr)
        return false;

    auto* rendered = owner->renderFullSizeForSend();

    if (rendered == nullptr)
    {
        owner->reportSendError ("Cannot Send Image", "The image could not be rendered, so nothing was sent to "
                                                     + application.getFileNameWithoutExtension().quoted() + ".");
        return false;
    }

    owner->showSendOverlay ("Saving...");
    owner->enterSendOverlay (this);

    juce::File written;
    juce::String error;

    {
        SaveFileActivityWindow window (*this, name, application, rendered);
        window.runThread (5);
        // The results are copied out before the window and its worker are destroyed at the end of
        // the block.
        written = window.getWrittenFile();
        error = window.getError();
    }

    // The file is complete and closed; the overlays go before the application starts.
    owner->hideSendOverlay();
    owner->exitSendOverlay (this);

    if (error.isNotEmpty())
    {
        owner->reportSendError ("Cannot Send Image", "The image for " + application.getFileNameWithoutExtension().quoted()
                                                     + " could not be saved: " + error + ".");
        return false;
    }

    // Recorded before the launch, so the saved file is still known when the application cannot be
    // started.
    lastSent = written;

    if (! SxSendToApps::launchApplication (written.getFullPathName(), application))
    {
        owner->reportSendError ("Cannot Send Image", "The image was saved as " + written.getFileName().quoted()
                                                     + ", but " + application.getFileNameWithoutExtension().quoted()
                                                     + " could not be started.");
        return false;
    }

    return true;
}

juce::String SxProShareSendToAppController::saveAndOpen (SaveFileActivityWindow& window)
{
    // Runs on the window's worker thread, not the message thread.
    if (owner == nullptr || window.rendered == nullptr)
        return "there is no image to write";

    const auto folder = getOutputFolder();

    // An existing folder is used as is; otherwise it must be created successfully.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return "the folder " + folder.getFullPathName().quoted() + " cannot be created";

    const auto file = SxSendToApps::chooseFreeFile (folder, window.name);
    // The rendered image is released to the owner's writer; the written file is only recorded when
    // the writer reports no error.
    const auto error = owner->writeImageForSend (window.rendered.release(), file);

    if (error.isEmpty())
        window.written = file;

    return error;
}
