#pragma once

#include <juce_graphics/juce_graphics.h>
#include <atomic>

/**
    The addresses of the maker's web service, which the user settings may change (so
    tests point them at a server of their own), and the rules for what the service's
    replies may name.

    Everything a feed or list names is untrusted: a link or picture address is used
    only when it is https, or plain http toward the very host (and port) the feed came
    from; identifiers that become file names must be short and plain.
*/
namespace SxOnlineAddresses
{
    /** Settings keys and their defaults. */
    extern const char* const notificationFeedKey;
    extern const char* const defaultNotificationFeed;
    extern const char* const shareNotificationFeedKey;
    extern const char* const defaultShareNotificationFeed;
    extern const char* const newsletterKey;
    extern const char* const defaultNewsletter;
    extern const char* const recommendedAppsKey;
    extern const char* const defaultRecommendedApps;

    /** The largest feed, list or descriptor text read, and the largest picture. */
    constexpr size_t maxDescriptorBytes = 256 * 1024;
    constexpr size_t maxPictureBytes = 8 * 1024 * 1024;

    /** Pictures wider or taller than this are not decoded. */
    constexpr int maxPictureSide = 4096;

    /** How long one request may take. */
    constexpr int requestTimeoutMs = 20000;

    /** Whether the text is usable as part of a file name: 1 to 64 characters, each a
        letter, a digit, '.', '_' or '-'. */
    bool isSafeIdentifier (const juce::String& identifier);

    /** "scheme://host[:port]" in lower case, or empty when the address has no plain
        authority (user names, blanks, no host). */
    juce::String originOf (const juce::String& address);

    /** Whether an address named by a reply may be requested or opened: https, or http
        to the origin of the configured address it came from. */
    bool isAllowedRemoteAddress (const juce::String& address, const juce::String& configuredAddress);

    /** Fetches a descriptor (feed, list or entry) and parses it as XML: null when no
        whole 2xx reply came within the cap or it is not XML. abort stops the request. */
    std::unique_ptr<juce::XmlElement> fetchDescriptor (const juce::String& address, const std::atomic<bool>* abort);

    /** Fetches a picture within the cap and decodes it (null image on any failure). */
    juce::Image fetchPicture (const juce::String& address, const std::atomic<bool>* abort);

    /** Decodes downloaded bytes through the system's bounded decoders; a null image
        when nothing decodes or a side is over maxPictureSide. */
    juce::Image decodePicture (const juce::MemoryBlock& bytes);
}
