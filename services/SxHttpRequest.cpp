#include "SxHttpRequest.h"

#include <curl/curl.h>
#include <mutex>

void SxHttpForm::addParameter (const juce::String& name, const juce::String& value)
{
    parameterNames.add (name);
    parameterValues.add (value);
}

void SxHttpForm::addFile (const juce::String& parameterName, const juce::String& filename,
                          const juce::String& mimeType, juce::MemoryBlock data)
{
    files.push_back ({ parameterName, filename, mimeType, std::move (data) });
}

namespace
{
    void ensureCurlReady()
    {
        // curl_global_init is not safe to race with itself.
        static std::once_flag once;
        std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
    }

    struct ReplyBuffer
    {
        juce::MemoryOutputStream bytes;    // grows geometrically, unlike appending to a block
        size_t maxBytes = SxHttpRequest::maxReplyBytes;
        bool tooLong = false;
        const std::atomic<bool>* abort = nullptr;
    };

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

    extern "C" int checkAbort (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto& reply = *static_cast<ReplyBuffer*> (user);
        return reply.abort != nullptr && reply.abort->load() ? 1 : 0;
    }

    SxHttpRequest::Response perform (const juce::String& address, const juce::String& headerText,
                                     const juce::MemoryBlock* body, int timeoutMs,
                                     size_t maxBytes = SxHttpRequest::maxReplyBytes,
                                     const std::atomic<bool>* abort = nullptr, bool keepBytes = false)
    {
        SxHttpRequest::Response response;

        if (! SxHttpRequest::isAllowedAddress (address))
        {
            response.error = "refused address";
            return response;
        }

        ensureCurlReady();
        CURL* curl = curl_easy_init();

        if (curl == nullptr)
        {
            response.error = "cannot start a request";
            return response;
        }

        curl_slist* lines = nullptr;

        for (auto& line : juce::StringArray::fromLines (headerText))
            if (line.trim().isNotEmpty())
                lines = curl_slist_append (lines, line.toRawUTF8());

        ReplyBuffer reply;
        reply.maxBytes = maxBytes;
        reply.abort = abort;
        const auto url = address.toStdString();
        curl_easy_setopt (curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmin (timeoutMs, 15000));
        curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) timeoutMs);
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, collectReply);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, &reply);
        // An announced length over the cap ends the transfer before its body is read.
        curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBytes);

        if (abort != nullptr)
        {
            curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
            curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &reply);
            curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
        }

        if (body != nullptr)
        {
            // No "Expect: 100-continue" round trip: the body follows the headers at once.
            lines = curl_slist_append (lines, "Expect:");
            curl_easy_setopt (curl, CURLOPT_POST, 1L);
            curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body->getSize());
            curl_easy_setopt (curl, CURLOPT_POSTFIELDS, body->getSize() > 0 ? body->getData() : "");
        }

        curl_easy_setopt (curl, CURLOPT_HTTPHEADER, lines);

        const auto result = curl_easy_perform (curl);

        if (result == CURLE_OK)
        {
            long status = 0;
            curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
            response.completed = true;
            response.statusCode = (int) status;

            if (keepBytes)
                response.data = reply.bytes.getMemoryBlock();
            else
                response.body = juce::String::fromUTF8 (static_cast<const char*> (reply.bytes.getData()), (int) reply.bytes.getDataSize());
        }
        else
        {
            response.error = (reply.tooLong || result == CURLE_FILESIZE_EXCEEDED) ? juce::String ("reply too long")
                           : result == CURLE_ABORTED_BY_CALLBACK ? juce::String ("stopped")
                           : juce::String (curl_easy_strerror (result));
        }

        curl_slist_free_all (lines);
        curl_easy_cleanup (curl);
        return response;
    }
}

namespace SxHttpRequest
{
    const char* const makerDomain = "quorvant.com";

    void createHeadersAndPostData (const SxHttpForm& form, const juce::String& boundary,
                                   juce::String& headers, juce::MemoryBlock& body)
    {
        juce::MemoryOutputStream data (body, false);

        if (! form.files.empty())
        {
            headers << "Content-Type: multipart/form-data; boundary=" << boundary << "\r\n";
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

            data << "--\r\n";
        }
        else
        {
            juce::URL withParameters;

            for (int i = 0; i < form.parameterNames.size(); ++i)
                withParameters = withParameters.withParameter (form.parameterNames[i], form.parameterValues[i]);

            data << withParameters.getQueryString().fromFirstOccurrenceOf ("?", false, false) << form.postData;

            if (! headers.containsIgnoreCase ("Content-Type"))
                headers << "Content-Type: application/x-www-form-urlencoded\r\n";

            data.flush();
            headers << "Content-length: " << (juce::int64) body.getSize() << "\r\n";
        }

        headers << "Host: " << makerDomain << "\r\n"
                << "Connection: keep-alive\r\n";
    }

    juce::String makeBoundary()
    {
        return juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    }

    bool isAllowedAddress (const juce::String& address)
    {
        const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

        if ((scheme != "http" && scheme != "https") || ! address.contains ("://"))
            return false;

        for (auto c : address)
            if (c <= 0x20 || c == 0x7f)
                return false;

        const auto host = address.fromFirstOccurrenceOf ("://", false, false)
                                 .upToFirstOccurrenceOf ("/", false, false)
                                 .upToFirstOccurrenceOf ("?", false, false);
        return host.isNotEmpty() && ! host.startsWithChar (':');
    }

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
        return perform (address, extraHeaders, nullptr, timeoutMs);
    }

    Response fetch (const juce::String& address, size_t maxBytes, int timeoutMs, const std::atomic<bool>* abort)
    {
        return perform (address, {}, nullptr, timeoutMs, maxBytes, abort, true);
    }
}
