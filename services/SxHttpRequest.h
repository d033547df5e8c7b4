#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

//==============================================================================
/**
    What an HTTP request sends besides its address: form parameters, attached files
    and raw post data, as the framework's URL carries them.
*/
struct SxHttpForm
{
    struct FilePart
    {
        juce::String parameterName, filename, mimeType;
        juce::MemoryBlock data;
    };

    juce::StringArray parameterNames, parameterValues;
    std::vector<FilePart> files;
    juce::MemoryBlock postData;

    void addParameter (const juce::String& name, const juce::String& value);
    void addFile (const juce::String& parameterName, const juce::String& filename,
                  const juce::String& mimeType, juce::MemoryBlock data);
};

//==============================================================================
/**
    HTTP requests of the online services, sent with libcurl.

    A POST's header text and body are built as the framework builds them (multipart
    when files are attached, else URL-encoded parameters followed by the post data)
    and then get two lines of their own: "Host: " with the maker's domain, and
    "Connection: keep-alive". GET requests carry neither. The lines are written in
    their standard form: a blank before the colon or around the hyphen makes servers
    refuse the request, and the Host line takes the place of the one the library would
    send (never a second one).

    Only http and https addresses are requested; redirects are not followed; the
    reply is read up to maxReplyBytes.
*/
namespace SxHttpRequest
{
    /** The maker's domain, named by the Host line of every POST. */
    extern const char* const makerDomain;

    /** The largest reply kept; longer replies fail. */
    constexpr size_t maxReplyBytes = 4 * 1024 * 1024;

    /** The framework's POST step and the two lines: appends to headers and fills body.
        boundary separates the parts of a multipart body (see makeBoundary). */
    void createHeadersAndPostData (const SxHttpForm& form, const juce::String& boundary,
                                   juce::String& headers, juce::MemoryBlock& body);

    /** A new multipart boundary: the lower-case hexadecimal text of a random 64-bit
        number. */
    juce::String makeBoundary();

    /** Whether the address may be requested: http or https with a host, no blanks or
        control characters. */
    bool isAllowedAddress (const juce::String& address);

    /** What came back. */
    struct Response
    {
        bool completed = false;     ///< a reply was read (whatever its status)
        int statusCode = 0;
        juce::String body;
        juce::String error;         ///< why no reply was read
        juce::MemoryBlock data;     ///< the reply's bytes (fetch only)
    };

    /** Sends a POST: the caller's header text (may be empty) gets "\r\n" when it does
        not end a line, then the lines of createHeadersAndPostData. Blocks until the
        reply is read, the request fails, timeoutMs passes or abort (when given)
        becomes true. */
    Response post (const juce::String& address, const SxHttpForm& form,
                   const juce::String& extraHeaders = {}, int timeoutMs = 60000,
                   const std::atomic<bool>* abort = nullptr);

    /** Sends a GET with the caller's header lines only. */
    Response get (const juce::String& address, const juce::String& extraHeaders = {}, int timeoutMs = 60000);

    /** A GET whose reply is kept as bytes (in data; body stays empty), for pictures.
        A reply longer than maxBytes fails as soon as it passes the cap (or at once when
        its announced length does), and the transfer ends within a fraction of a second
        once abort (when given) becomes true, so a worker can be stopped at shutdown. */
    Response fetch (const juce::String& address, size_t maxBytes, int timeoutMs,
                    const std::atomic<bool>* abort = nullptr);
}
