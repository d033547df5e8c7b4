#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "common/UniqueTempFolder.h"
#include "services/SxCrashReports.h"
#include "services/SxHttpRequest.h"

namespace
{
    bool isBoundary (const std::string& text)
    {
        if (text.empty() || text.size() > 16)
            return false;

        for (char c : text)
            if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;

        return true;
    }

    /** Index of the first header line starting with the text, or -1. */
    int lineIndex (const LoopbackHttpServer::Request& r, const std::string& start)
    {
        for (size_t i = 0; i < r.headerLines.size(); ++i)
            if (r.headerLines[i].rfind (start, 0) == 0)
                return (int) i;

        return -1;
    }

    int countLines (const LoopbackHttpServer::Request& r, const std::string& name)
    {
        int n = 0;

        for (auto& line : r.headerLines)
            if (LoopbackHttpServer::equalsIgnoringCase (line.substr (0, line.find (':')), name))
                ++n;

        return n;
    }
}

TEST (HttpRequest, CrashUploadIsTheMultipartPostWithTheTwoLinesLast)
{
    LoopbackHttpServer server;
    ASSERT_GT (server.getPort(), 0);

    UniqueTempFolder folder ("ostrelle-http");
    const auto dump = folder.getFolder().getChildFile ("0123abcd-0000-4000-8000-00000000beef.dmp");
    std::string dumpBytes ("MD\0\r\n--binary\xff\x01", 16);
    ASSERT_TRUE (dump.replaceWithData (dumpBytes.data(), dumpBytes.size()));

    SxEmailCrashesThread upload (dump, server.url ("/style/js/emailcrashvtwo.php"), "Ostrelle");
    EXPECT_EQ (upload.getThreadName(), "SxInfoWizardControllerEmailThread");
    upload.run();
    EXPECT_TRUE (upload.getResponse().completed) << upload.getResponse().error;
    EXPECT_EQ (upload.getResponse().statusCode, 200);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.requestLine, "POST /style/js/emailcrashvtwo.php HTTP/1.1");

    const auto contentType = lineIndex (r, "Content-Type: multipart/form-data; boundary=");
    const auto host = lineIndex (r, "Host: ");
    const auto connection = lineIndex (r, "Connection: ");
    // The Host line takes the place of the one the library sends first; the other
    // lines keep the builder's order, the added one last.
    ASSERT_GE (contentType, 0);
    ASSERT_GE (host, 0);
    EXPECT_LT (contentType, connection);
    EXPECT_EQ (r.headerLines[(size_t) host], "Host: quorvant.com");
    EXPECT_EQ (r.headerLines[(size_t) connection], "Connection: keep-alive");
    EXPECT_EQ (countLines (r, "Host"), 1);
    EXPECT_EQ (countLines (r, "Connection"), 1);
    EXPECT_EQ (countLines (r, "Expect"), 0);

    const auto boundary = r.headerLines[(size_t) contentType].substr (std::string ("Content-Type: multipart/form-data; boundary=").size());
    EXPECT_TRUE (isBoundary (boundary)) << boundary;

    // The body rebuilt from the wire format, part by part.
    const auto sysinfo = SxCrashReports::systemDescription().toStdString();
    std::string expected = "--" + boundary;

    for (auto& [name, value] : std::vector<std::pair<std::string, std::string>> {
             { "message", "Ostrelle" }, { "filename", dump.getFileName().toStdString() }, { "sysinfo", sysinfo } })
        expected += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n--" + boundary;

    expected += "\r\nContent-Disposition: form-data; name=\"crashdump\"; filename=\"" + dump.getFileName().toStdString() + "\"\r\n";
    expected += "Content-Type: text/plain\r\nContent-Transfer-Encoding: binary\r\n\r\n" + dumpBytes + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ (r.body, expected);
    EXPECT_EQ (r.header ("Content-Length"), std::to_string (expected.size()));
}

TEST (HttpRequest, SystemDescriptionHasEightLabelledLines)
{
    const auto text = SxCrashReports::systemDescription();
    EXPECT_FALSE (text.endsWith ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));   // every line ends in CRLF

    const char* labels[] = { "App Architecture : ", "CPU Vendor : ", "CPU Speed : ", "CPU Num of Cores/Threads : ",
                             "Memory Size : ", "OS Name : ", "OS Architecture : ", "OS Type : " };
    juce::StringArray split;
    split.addTokens (text, "\n", "");
    ASSERT_EQ (split.size(), 8) << text;

    for (int i = 0; i < 8; ++i)
    {
        auto line = split[i].trimCharactersAtEnd ("\r");
        EXPECT_TRUE (line.startsWith (labels[i])) << line;
        EXPECT_EQ (split[i].endsWithChar ('\r'), i < 7);
    }

    EXPECT_EQ (split[0], "App Architecture : x64\r");
    EXPECT_TRUE (split[2].trimCharactersAtEnd ("\r").endsWith (" mhz"));
    EXPECT_TRUE (split[4].trimCharactersAtEnd ("\r").endsWith (" mbs"));
}

TEST (HttpRequest, FormPostPutsTheTwoLinesAfterContentLength)
{
    LoopbackHttpServer server;
    SxHttpForm form;
    form.addParameter ("email", "a b&c@example.org");
    form.addParameter ("list", "news");
    const auto response = SxHttpRequest::post (server.url ("/form"), form);
    ASSERT_TRUE (response.completed) << response.error;
    EXPECT_EQ (response.body, "ok");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.body, "email=a%20b%26c%40example.org&list=news");

    const auto type = lineIndex (r, "Content-Type: application/x-www-form-urlencoded");
    const auto length = lineIndex (r, "Content-length: ");
    const auto host = lineIndex (r, "Host: quorvant.com");
    const auto connection = lineIndex (r, "Connection: keep-alive");
    ASSERT_GE (type, 0);
    ASSERT_GE (host, 0);
    EXPECT_LT (type, length);
    EXPECT_LT (length, connection);
    EXPECT_EQ (connection, (int) r.headerLines.size() - 1);
    EXPECT_EQ (r.headerLines[(size_t) length], "Content-length: " + std::to_string (r.body.size()));
    EXPECT_EQ (countLines (r, "Content-Length"), 1);
    EXPECT_EQ (countLines (r, "Host"), 1);
}

TEST (HttpRequest, GetCarriesNeitherLine)
{
    LoopbackHttpServer server (200, "feed");
    const auto response = SxHttpRequest::get (server.url ("/notify/feed?x=1"));
    ASSERT_TRUE (response.completed) << response.error;
    EXPECT_EQ (response.body, "feed");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.requestLine, "GET /notify/feed?x=1 HTTP/1.1");
    EXPECT_EQ (r.header ("Host"), "127.0.0.1:" + std::to_string (server.getPort()));
    EXPECT_EQ (countLines (r, "Host"), 1);
    EXPECT_EQ (countLines (r, "Connection"), 0);
}

TEST (HttpRequest, BuilderLinesAndBodies)
{
    // The caller's own Content-Type (any letter case) is kept; the two lines still come last.
    SxHttpForm raw;
    raw.postData.append ("{\"a\":1}", 7);
    juce::String headers ("content-type: application/json\r\n");
    juce::MemoryBlock body;
    SxHttpRequest::createHeadersAndPostData (raw, "ab", headers, body);
    EXPECT_EQ (headers, "content-type: application/json\r\nContent-length: 7\r\nHost: quorvant.com\r\nConnection: keep-alive\r\n");
    EXPECT_EQ (body.toString(), "{\"a\":1}");

    // Parameters first, then the raw data.
    SxHttpForm both;
    both.addParameter ("k", "v");
    both.postData.append ("&z", 2);
    headers = "\r\n";
    body.reset();
    SxHttpRequest::createHeadersAndPostData (both, "ab", headers, body);
    EXPECT_EQ (body.toString(), "k=v&z");
    EXPECT_EQ (headers, "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-length: 5\r\nHost: quorvant.com\r\nConnection: keep-alive\r\n");

    // Multipart: the header text the upload hands over is exactly this.
    SxHttpForm files;
    files.addFile ("f", "n.bin", {}, juce::MemoryBlock ("xy", 2));
    headers = "\r\n";
    body.reset();
    SxHttpRequest::createHeadersAndPostData (files, "1f", headers, body);
    EXPECT_EQ (headers, "\r\nContent-Type: multipart/form-data; boundary=1f\r\nHost: quorvant.com\r\nConnection: keep-alive\r\n");
    EXPECT_EQ (body.toString(), "--1f\r\nContent-Disposition: form-data; name=\"f\"; filename=\"n.bin\"\r\n"
                                "Content-Transfer-Encoding: binary\r\n\r\nxy\r\n--1f--\r\n");

    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE (isBoundary (SxHttpRequest::makeBoundary().toStdString()));
}

TEST (HttpRequest, OnlyHttpAddressesAreRequested)
{
    struct Case { const char* address; bool allowed; };
    const Case cases[] = {
        { "https://www.quorvant.com/style/js/emailcrashvtwo.php", true },
        { "http://127.0.0.1:8080/x", true },
        { "HTTPS://host", true },
        { "file:///etc/passwd", false },
        { "ftp://host/x", false },
        { "http://", false },
        { "http://:80/x", false },
        { "http://host/a b", false },
        { "http://host/\r\nInjected: 1", false },
        { "host/x", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxHttpRequest::isAllowedAddress (c.address), c.allowed) << c.address;

    const auto refused = SxHttpRequest::get ("file:///etc/passwd");
    EXPECT_FALSE (refused.completed);
    EXPECT_EQ (refused.error, "refused address");
}

TEST (HttpRequest, NoServerIsAFailureNotAHang)
{
    int port = 0;
    {
        LoopbackHttpServer gone;
        port = gone.getPort();
    }

    const auto response = SxHttpRequest::post ("http://127.0.0.1:" + juce::String (port) + "/x", SxHttpForm(), {}, 5000);
    EXPECT_FALSE (response.completed);
    EXPECT_TRUE (response.error.isNotEmpty());
}
