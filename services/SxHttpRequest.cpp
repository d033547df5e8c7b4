/*
 * Sends HTTP GET and POST requests through libcurl, which is loaded and resolved on the first
 * request and then shared by every later one. post, get and fetch all go through perform, which
 * runs performHere on a thread of its own and joins it. performHere checks the address with
 * isAllowedAddress, sets up a curl handle, collects the reply in a capped buffer and turns the
 * curl result into a Response. For a POST, createHeadersAndPostData first builds the header text
 * and body from an SxHttpForm, using a boundary from makeBoundary. Failures come back as text in
 * Response::error, with completed left false.
 */
#include "SxHttpRequest.h"

// Only the library's types and constants are taken from its header: the library itself
// is loaded when the first request is made, so a process that never goes online (the
// batch render, most window sessions) does not pay for loading it and its dependencies.
#include <curl/curl.h>
#include <dlfcn.h>
#include <system_error>
#include <thread>
#include <type_traits>

// Names and values are kept in two parallel arrays at the same index, and createHeadersAndPostData
// reads them in pairs, so both must be added together; a repeated name is kept as a separate
// entry.
void SxHttpForm::addParameter (const juce::String& name, const juce::String& value)
{
    parameterNames.add (name);
    parameterValues.add (value);
}

void SxHttpForm::addFile (const juce::String& parameterName, const juce::String& filename,
                          const juce::String& mimeType, juce::MemoryBlock data)
{
    // The block is moved into the list, so its bytes are not copied again here.
    files.push_back ({ parameterName, filename, mimeType, std::move (data) });
}

namespace
{
    /** The few entry points of libcurl the requests use, resolved once. */
    struct CurlLibrary
    {
        // Each pointer stays null until the constructor resolves it, and is only called through
        // getCurl, which hands the library out only when problem is empty.
        CURLcode (*globalInit) (long) = nullptr;
        CURL* (*easyInit)() = nullptr;
        CURLcode (*easySetopt) (CURL*, CURLoption, ...) = nullptr;
        CURLcode (*easyPerform) (CURL*) = nullptr;
        CURLcode (*easyGetinfo) (CURL*, CURLINFO, ...) = nullptr;
        const char* (*easyStrerror) (CURLcode) = nullptr;
        void (*easyCleanup) (CURL*) = nullptr;
        curl_slist* (*slistAppend) (curl_slist*, const char*) = nullptr;
        void (*slistFreeAll) (curl_slist*) = nullptr;

        juce::String problem;   ///< why the library cannot be used; empty when it can

        // Loads the library, resolves every entry point and runs the global initialisation; the
        // first failure leaves a sentence in problem.
        CurlLibrary()
        {
            // Never closed: requests may run on several threads until the process ends.
            auto* handle = dlopen ("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
            {
                // dlerror can return null, and then the message simply has no reason in brackets.
                const auto* reason = dlerror();
                problem = "the HTTP library libcurl.so.4 could not be loaded"
                          + (reason != nullptr ? " (" + juce::String (reason) + ")" : juce::String());
                return;
            }

            bool complete = true;

            // The cast takes the field's own function-pointer type from the reference, so dlsym's
            // result becomes exactly that type. All names are still tried after a miss, but one
            // null is enough to leave complete false.
            const auto resolve = [&] (auto& entry, const char* name)
            {
                entry = reinterpret_cast<std::remove_reference_t<decltype (entry)>> (dlsym (handle, name));
                complete = complete && entry != nullptr;
            };

            resolve (globalInit, "curl_global_init");
            resolve (easyInit, "curl_easy_init");
            resolve (easySetopt, "curl_easy_setopt");
            resolve (easyPerform, "curl_easy_perform");
            resolve (easyGetinfo, "curl_easy_getinfo");
            resolve (easyStrerror, "curl_easy_strerror");
            resolve (easyCleanup, "curl_easy_cleanup");
            resolve (slistAppend, "curl_slist_append");
            resolve (slistFreeAll, "curl_slist_free_all");

            // globalInit is only called once every symbol resolved, because otherwise it could
            // itself be null.
            if (! complete)
                problem = "the HTTP library libcurl.so.4 lacks functions the requests need";
            else if (globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
                problem = "the HTTP library could not be initialised";
        }
    };

    /** The loaded library, or null with the reason in problem. Loading and
        curl_global_init (which must not race with itself) happen once, on the first
        request, whichever thread makes it. */
    const CurlLibrary* getCurl (juce::String& problem)
    {
        // C++ runs the construction of a function-local static once, and other threads wait for
        // it, which gives the single load. A failed load is never retried for the life of the
        // process.
        static const CurlLibrary library;

        if (library.problem.isNotEmpty())
        {
            problem = library.problem;
            return nullptr;
        }

        return &library;
    }

    // Shared by the write and progress callbacks of one transfer as their user pointer; it lives
    // on performHere's stack for the whole transfer.
    struct ReplyBuffer
    {
        juce::MemoryOutputStream bytes;    // grows geometrically, unlike appending to a block
        size_t maxBytes = SxHttpRequest::maxReplyBytes;
        bool tooLong = false;
        // Null means the transfer cannot be stopped from outside.
        const std::atomic<bool>* abort = nullptr;
    };

    // libcurl hands over each received chunk of size * count bytes. Returning fewer bytes than
    // given makes libcurl end the transfer with a write error. Example: with maxBytes 100 and 90
    // bytes stored, a 20-byte chunk gives 110 > 100, so tooLong is set and none of the chunk is
    // kept.
    extern "C" size_t collectReply (char* data, size_t size, size_t count, void* user)
    {
        auto& reply = *static_cast<ReplyBuffer*> (user);
        const size_t n = size * count;

        if (reply.bytes.getDataSize() + n > reply.maxBytes)
        {
            reply.tooLong = true;
            return 0;   // ends the transfer
        }

        reply.bytes.write (data, n);
        return n;
    }

    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which performHere
    // reports as "stopped"; the four transfer counts are not used.
    extern "C" int checkAbort (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto& reply = *static_cast<ReplyBuffer*> (user);
        return reply.abort != nullptr && reply.abort->load() ? 1 : 0;
    }

    SxHttpRequest::Response performHere (const juce::String& address, const juce::String& headerText,
                                         const juce::MemoryBlock* body, int timeoutMs, size_t maxBytes,
                                         const std::atomic<bool>* abort, bool keepBytes)
    {
        SxHttpRequest::Response response;

        // The address is checked before libcurl is touched, so a refused address never loads the
        // library.
        if (! SxHttpRequest::isAllowedAddress (address))
        {
            response.error = "refused address";
            return response;
        }

        const auto* api = getCurl (response.error);

        if (api == nullptr)
            return response;

        // Each request gets a handle of its own, freed by easyCleanup at the end; handles are not
        // reused.
        CURL* curl = api->easyInit();

        if (curl == nullptr)
        {
            response.error = "cannot start a request";
            return response;
        }

        curl_slist* lines = nullptr;

        // Each non-blank line of the header text becomes one header; fromLines splits on "\n" and
        // "\r\n", so the "\r\n" endings written by createHeadersAndPostData are dropped here.
        for (auto& line : juce::StringArray::fromLines (headerText))
            if (line.trim().isNotEmpty())
                lines = api->slistAppend (lines, line.toRawUTF8());

        ReplyBuffer reply;
        reply.maxBytes = maxBytes;
        reply.abort = abort;
        const auto url = address.toStdString();
        api->easySetopt (curl, CURLOPT_URL, url.c_str());
        // Restricting protocols repeats the isAllowedAddress rule inside libcurl. NOSIGNAL keeps
        // libcurl from using signals for timeouts, as it must when requests run on several
        // threads.
        api->easySetopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
        api->easySetopt (curl, CURLOPT_NOSIGNAL, 1L);
        // Redirects are not followed, so a 3xx reply comes back completed with its status.
        api->easySetopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
        // The connection phase is capped at 15 seconds: timeoutMs 60000 gives 15000 to connect and
        // 60000 overall, while timeoutMs 5000 gives 5000 for both.
        api->easySetopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmin (timeoutMs, 15000));
        api->easySetopt (curl, CURLOPT_TIMEOUT_MS, (long) timeoutMs);
        api->easySetopt (curl, CURLOPT_WRITEFUNCTION, collectReply);
        api->easySetopt (curl, CURLOPT_WRITEDATA, &reply);
        // An announced length over the cap ends the transfer before its body is read.
        api->easySetopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBytes);

        // The progress callback is only installed when abort is given; setting NOPROGRESS to 0 is
        // what makes libcurl call it.
        if (abort != nullptr)
        {
            api->easySetopt (curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
            api->easySetopt (curl, CURLOPT_XFERINFODATA, &reply);
            api->easySetopt (curl, CURLOPT_NOPROGRESS, 0L);
        }

        // body is null for get and fetch, which therefore stay GET requests.
        if (body != nullptr)
        {
            // No "Expect: 100-continue" round trip: the body follows the headers at once.
            lines = api->slistAppend (lines, "Expect:");
            api->easySetopt (curl, CURLOPT_POST, 1L);
            api->easySetopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body->getSize());
            // libcurl reads the body through this pointer during the transfer, so body must stay
            // alive until easyPerform returns. An empty body passes "" so the pointer is never the
            // block's null data.
            api->easySetopt (curl, CURLOPT_POSTFIELDS, body->getSize() > 0 ? body->getData() : "");
        }

        // Set after the Expect line is appended, because slistAppend can return a new list head
        // (the first append to null does), and only the final pointer carries every line.
        api->easySetopt (curl, CURLOPT_HTTPHEADER, lines);

        const auto result = api->easyPerform (curl);

        // A 4xx or 5xx reply still counts as completed; callers look at statusCode.
        if (result == CURLE_OK)
        {
            long status = 0;
            api->easyGetinfo (curl, CURLINFO_RESPONSE_CODE, &status);
            response.completed = true;
            response.statusCode = (int) status;

            if (keepBytes)
                response.data = reply.bytes.getMemoryBlock();
            else
                response.body = juce::String::fromUTF8 (static_cast<const char*> (reply.bytes.getData()), (int) reply.bytes.getDataSize());
        }
        else
        {
            // tooLong is checked first because collectReply's refusal shows up as a write error,
            // not as CURLE_FILESIZE_EXCEEDED.
            response.error = (reply.tooLong || result == CURLE_FILESIZE_EXCEEDED) ? juce::String ("reply too long")
                           : result == CURLE_ABORTED_BY_CALLBACK ? juce::String ("stopped")
                           : juce::String (api->easyStrerror (result));
        }

        // The list is freed only after the transfer, since libcurl reads it while sending; this
        // runs on success and failure alike.
        api->slistFreeAll (lines);
        api->easyCleanup (curl);
        return response;
    }

    /** Every request runs on a thread of its own that is joined before the reply is
        handed back. The TLS library keeps state per thread that it frees when the
        thread ends; the framework's threads are detached and report their end before
        that clean-up has run, so a download thread could still be freeing it while
        the process's own exit clean-up freed the same (a double free at exit). A
        joined thread has finished its clean-up when the request returns. */
    SxHttpRequest::Response perform (const juce::String& address, const juce::String& headerText,
                                     const juce::MemoryBlock* body, int timeoutMs,
                                     size_t maxBytes = SxHttpRequest::maxReplyBytes,
                                     const std::atomic<bool>* abort = nullptr, bool keepBytes = false)
    {
        SxHttpRequest::Response response;

        try
        {
            // The lambda captures the arguments and response by reference, which holds because
            // join returns only after the thread has finished.
            std::thread request ([&] { response = performHere (address, headerText, body, timeoutMs, maxBytes, abort, keepBytes); });
            request.join();
        }
        catch (const std::system_error&)
        {
            // std::thread throws std::system_error when no thread can be started; the response is
            // reset so nothing partial leaks out.
            response = {};
            response.error = "cannot start a request";
        }

        return response;
    }
}

namespace SxHttpRequest
{
    // Sent as the Host value of every POST, whatever host the request address names.
    const char* const makerDomain = "quorvant.com";

    void createHeadersAndPostData (const SxHttpForm& form, const juce::String& boundary,
                                   juce::String& headers, juce::MemoryBlock& body)
    {
        // The stream writes into body from its start; the block's size is only exact after the
        // stream is flushed.
        juce::MemoryOutputStream data (body, false);

        if (! form.files.empty())
        {
            headers << "Content-Type: multipart/form-data; boundary=" << boundary << "\r\n";
            // Example with boundary B and a parameter a=1: the body reads
            // "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B", then any file
            // parts in the same shape. This branch writes no length line and leaves postData out.
            data << "--" << boundary;

            for (int i = 0; i < form.parameterNames.size(); ++i)
                data << "\r\nContent-Disposition: form-data; name=\"" << form.parameterNames[i]
                     << "\"\r\n\r\n" << form.parameterValues[i] << "\r\n--" << boundary;

            for (auto& f : form.files)
            {
                data << "\r\nContent-Disposition: form-data; name=\"" << f.parameterName
                     << "\"; filename=\"" << f.filename << "\"\r\n";

                if (f.mimeType.isNotEmpty())
                    data << "Content-Type: " << f.mimeType << "\r\n";

                data << "Content-Transfer-Encoding: binary\r\n\r\n" << f.data << "\r\n--" << boundary;
            }

            // Turns the last "--B" into the closing "--B--\r\n".
            data << "--\r\n";
        }
        else
        {
            // An empty URL is used only for its parameter encoding: getQueryString gives
            // "?a=1&b=2", and the text after the "?" is kept; postData follows it unchanged.
            juce::URL withParameters;

            for (int i = 0; i < form.parameterNames.size(); ++i)
                withParameters = withParameters.withParameter (form.parameterNames[i], form.parameterValues[i]);

            data << withParameters.getQueryString().fromFirstOccurrenceOf ("?", false, false) << form.postData;

            // A Content-Type the caller already gave, in any case, is kept and not doubled.
            if (! headers.containsIgnoreCase ("Content-Type"))
                headers << "Content-Type: application/x-www-form-urlencoded\r\n";

            // Flushing trims the block to what was written, so the length line counts the body's
            // bytes and not reserved space.
            data.flush();
            headers << "Content-length: " << (juce::int64) body.getSize() << "\r\n";
        }

        // These two lines come in both branches, after the caller's own lines.
        headers << "Host: " << makerDomain << "\r\n"
                << "Connection: keep-alive\r\n";
    }

    juce::String makeBoundary()
    {
        // A new random value for each POST, written as hexadecimal text.
        return juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    }

    bool isAllowedAddress (const juce::String& address)
    {
        const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

        if ((scheme != "http" && scheme != "https") || ! address.contains ("://"))
            return false;

        // Any character up to the space, or DEL, anywhere in the address refuses it.
        for (auto c : address)
            if (c <= 0x20 || c == 0x7f)
                return false;

        const auto host = address.fromFirstOccurrenceOf ("://", false, false)
                                 .upToFirstOccurrenceOf ("/", false, false)
                                 .upToFirstOccurrenceOf ("?", false, false);
        return host.isNotEmpty() && ! host.startsWithChar (':');
    }

    // Example: extraHeaders "X-A: 1" becomes "X-A: 1\r\n", so the form's lines start on a line of
    // their own; an empty text becomes "\r\n", which performHere drops as a blank line.
    Response post (const juce::String& address, const SxHttpForm& form, const juce::String& extraHeaders, int timeoutMs,
                   const std::atomic<bool>* abort)
    {
        auto headers = extraHeaders;

        if (! headers.endsWithChar ('\n'))
            headers << "\r\n";

        juce::MemoryBlock body;
        createHeadersAndPostData (form, makeBoundary(), headers, body);
        return perform (address, headers, &body, timeoutMs, maxReplyBytes, abort);
    }

    Response get (const juce::String& address, const juce::String& extraHeaders, int timeoutMs)
    {
        // No body, the default reply cap and no abort flag.
        return perform (address, extraHeaders, nullptr, timeoutMs);
    }

    Response fetch (const juce::String& address, size_t maxBytes, int timeoutMs, const std::atomic<bool>* abort)
    {
        // keepBytes is true, so the reply lands in data and body stays empty.
        return perform (address, {}, nullptr, timeoutMs, maxBytes, abort, true);
    }
}
