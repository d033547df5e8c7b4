/*
 * Holds the default feed addresses and the checks applied to anything a feed names: identifier
 * syntax, the origin of an address and whether it may be fetched or opened. It also downloads
 * descriptors and pictures with capped sizes and timeouts. Every picture, fetched or stored,
 * passes through decodePicture, which limits the sides announced in the header, decodes JPEGs with
 * a side limit and rejects any larger result.
 */
#include "SxOnlineAddresses.h"
#include "SxHttpRequest.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxPropertySet.h"

namespace
{
    juce::uint32 bigEndian32 (const juce::uint8* p)
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
    }

    /** The sides a PNG or GIF header announces, so a small file cannot make the
        decoder allocate a huge picture; false when the header announces too much. */
    bool headerSidesAcceptable (const juce::MemoryBlock& bytes)
    {
        const auto* p = static_cast<const juce::uint8*> (bytes.getData());
        const auto n = bytes.getSize();
        const auto limit = (juce::uint32) SxOnlineAddresses::maxPictureSide;

        // A PNG header holds its width and height as big-endian words at bytes 16 and 20, and a
        // GIF holds them as little-endian 16-bit values at bytes 6 and 8. Other formats pass here
        // and rely on the checks after decoding.
        if (n >= 24 && p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G')
            return bigEndian32 (p + 16) <= limit && bigEndian32 (p + 20) <= limit;

        if (n >= 10 && p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
            return (juce::uint32) (p[6] | (p[7] << 8)) <= limit && (juce::uint32) (p[8] | (p[9] << 8)) <= limit;

        return true;
    }
}

namespace SxOnlineAddresses
{
    const char* const notificationFeedKey = "notificationFeedAddress";
    const char* const defaultNotificationFeed = "https://www.quorvant.com/notify/WinOS.quorNotification";
    const char* const shareNotificationFeedKey = "shareNotificationFeedAddress";
    const char* const defaultShareNotificationFeed = "https://www.quorvant.com/notify/v2/WinOS.quorNotification";
    const char* const newsletterKey = "newsletterAddress";
    const char* const defaultNewsletter = "https://www.quorvant.com/style/js/newsletterparams.php";
    const char* const recommendedAppsKey = "recommendedAppsAddress";
    const char* const defaultRecommendedApps = "https://www.quorvant.com/recommended/WinOS.quorRecommendedApps";

    bool isSafeIdentifier (const juce::String& identifier)
    {
        if (identifier.isEmpty() || identifier.length() > 64)
            return false;

        // The "c < 128" test limits letters and digits to ASCII.
        for (auto c : identifier)
            if (! (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128) && c != '.' && c != '_' && c != '-')
                return false;

        return true;
    }

    juce::String originOf (const juce::String& address)
    {
        if (! SxHttpRequest::isAllowedAddress (address))
            return {};

        const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
        const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
        auto end = rest.length();

        for (auto stop : { '/', '?', '#' })
        {
            const auto at = rest.indexOfChar (stop);

            if (at >= 0)
                end = juce::jmin (end, at);
        }

        const auto authority = rest.substring (0, end).toLowerCase();

        // An empty authority, one holding user information ('@') or a backslash, or one with only
        // a port is refused.
        if (authority.isEmpty() || authority.containsAnyOf ("@\\") || authority.startsWithChar (':'))
            return {};

        return scheme + "://" + authority;
    }

    bool isAllowedRemoteAddress (const juce::String& address, const juce::String& configuredAddress)
    {
        const auto origin = originOf (address);

        // Any https origin is accepted. Plain http is accepted only toward exactly the configured
        // address's origin, port included.
        if (origin.startsWith ("https://"))
            return true;

        return origin.startsWith ("http://") && origin == originOf (configuredAddress);
    }

    std::unique_ptr<juce::XmlElement> fetchDescriptor (const juce::String& address, const std::atomic<bool>* abort)
    {
        const auto reply = SxHttpRequest::fetch (address, maxDescriptorBytes, requestTimeoutMs, abort);

        // Only a completed reply with a 2xx status is read; the body is taken as UTF-8 of its
        // exact size.
        if (! reply.completed || reply.statusCode < 200 || reply.statusCode >= 300)
            return nullptr;

        return SxPropertySet::parseStoredXml (juce::String::fromUTF8 (static_cast<const char*> (reply.data.getData()),
                                                                      (int) reply.data.getSize()));
    }

    juce::Image fetchPicture (const juce::String& address, const std::atomic<bool>* abort)
    {
        const auto reply = SxHttpRequest::fetch (address, maxPictureBytes, requestTimeoutMs, abort);

        if (! reply.completed || reply.statusCode < 200 || reply.statusCode >= 300)
            return {};

        return decodePicture (reply.data);
    }

    juce::Image decodePicture (const juce::MemoryBlock& bytes)
    {
        if (bytes.getSize() == 0 || ! headerSidesAcceptable (bytes))
            return {};

        juce::MemoryInputStream stream (bytes, false);
        auto* format = SxImageFormats::findFormatForStream (stream);

        if (format == nullptr)
            return {};

        juce::Image image;

        // The detected format is used only to recognise a JPEG. A separate decoder with a side
        // limit does the decoding.
        if (auto* jpeg = dynamic_cast<SxJpegImageFormat*> (format))
        {
            SxJpegImageFormat bounded;
            bounded.setMaximumSide (maxPictureSide);
            image = bounded.decodeImage (stream);
            juce::ignoreUnused (jpeg);
        }
        else
        {
            image = format->decodeImage (stream);
        }

        // This final check catches formats whose header was not examined and any decoder that
        // ignored the limit.
        if (! image.isValid() || image.getWidth() > maxPictureSide || image.getHeight() > maxPictureSide)
            return {};

        return image;
    }
}
