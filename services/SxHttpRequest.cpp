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
        juce::MemoryBlock bytes;
        bool tooLong = false;
    };

    extern "C" size_t collectReply (char* data, size_t size, size_t count, void* user)
    {
        auto& reply = *static_cast<ReplyBuffer*> (user);
        const size_t n = size * count;

        if (reply.bytes.getSize() + n > SxHttpRequest::maxReplyBytes)
        {
            reply.tooLong = true;
            return 0;   // ends the transfer
        }

        reply.bytes.append (data, n);
        return n;
    }

    SxHttpRequest::Response perform (const juce::String& address, const juce::String& headerText,
                                     const juce::MemoryBlock* body, int timeoutMs)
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
        const auto url = address.toStdString();
        curl_easy_setopt (curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmin (timeoutMs, 15000));
        curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) timeoutMs);
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, collectReply);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, &reply);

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
            response.body = juce::String::fromUTF8 (static_cast<const char*> (reply.bytes.getData()), (int) reply.bytes.getSize());
        }
        else
        {
            response.error = reply.tooLong ? juce::String ("reply too long") : juce::String (curl_easy_strerror (result));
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

    Response post (const juce::String& address, const SxHttpForm& form, const juce::String& extraHeaders, int timeoutMs)
    {
        auto headers = extraHeaders;

        if (! headers.endsWithChar ('\n'))
            headers << "\r\n";

        juce::MemoryBlock body;
        createHeadersAndPostData (form, makeBoundary(), headers, body);
        return perform (address, headers, &body, timeoutMs);
    }

    Response get (const juce::String& address, const juce::String& extraHeaders, int timeoutMs)
    {
        return perform (address, extraHeaders, nullptr, timeoutMs);
    }
}
