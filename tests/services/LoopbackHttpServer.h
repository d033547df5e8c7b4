#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

/**
    A small HTTP/1.1 server on 127.0.0.1 and a free port, for the tests of the code
    that speaks HTTP: it records every request (request line, header lines in order,
    body bytes) and answers each with a fixed reply, closing the connection.
*/
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string requestLine;
        std::vector<std::string> headerLines;
        std::string body;

        /** The value of the first header of that name (any letter case), or "". */
        std::string header (const std::string& name) const
        {
            for (auto& line : headerLines)
            {
                const auto colon = line.find (':');

                if (colon != std::string::npos && equalsIgnoringCase (line.substr (0, colon), name))
                {
                    auto value = line.substr (colon + 1);
                    return value.substr (value.find_first_not_of (' ') == std::string::npos ? value.size() : value.find_first_not_of (' '));
                }
            }

            return {};
        }

        /** The request target: path and query, as the request line names it. */
        std::string target() const
        {
            const auto first = requestLine.find (' ');
            const auto last = requestLine.rfind (' ');
            return first == std::string::npos || last <= first ? std::string() : requestLine.substr (first + 1, last - first - 1);
        }

        /** The target's path, without the query. */
        std::string path() const
        {
            const auto t = target();
            return t.substr (0, t.find ('?'));
        }
    };

    /** One answer of a handler. With streamBytes above 0 the body is that many zero
        bytes sent piece by piece until the client hangs up (announced as the
        Content-Length unless announceLength is false). */
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        long long streamBytes = 0;
        bool announceLength = true;
        int pauseMs = 0;        ///< wait after the header before the body (the server ending cuts it short)
    };

    /** Answers each request through the handler instead of the fixed reply. */
    void setHandler (std::function<Reply (const Request&)> h)
    {
        std::lock_guard<std::mutex> l (lock);
        handler = std::move (h);
    }

    explicit LoopbackHttpServer (int replyStatus = 200, std::string replyBody = "ok")
        : status (replyStatus), reply (std::move (replyBody))
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = 0;

        if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listener, 8) != 0)
            return;

        socklen_t length = sizeof (address);
        ::getsockname (listener, (sockaddr*) &address, &length);
        port = ntohs (address.sin_port);
        worker = std::thread ([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        stopping = true;

        if (worker.joinable())
            worker.join();

        if (listener >= 0)
            ::close (listener);
    }

    int getPort() const noexcept                { return port; }
    std::string url (const std::string& path) const { return "http://127.0.0.1:" + std::to_string (port) + path; }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> l (lock);
        return received;
    }

    static bool equalsIgnoringCase (const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower ((unsigned char) a[i]) != std::tolower ((unsigned char) b[i]))
                return false;

        return true;
    }

private:
    int listener = -1, port = 0, status;
    std::string reply;
    std::atomic<bool> stopping { false };
    std::thread worker;
    mutable std::mutex lock;
    std::vector<Request> received;
    std::function<Reply (const Request&)> handler;

    void serve()
    {
        while (! stopping)
        {
            pollfd p { listener, POLLIN, 0 };

            if (::poll (&p, 1, 50) <= 0)
                continue;

            const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection >= 0)
            {
                handle (connection);
                ::close (connection);
            }
        }
    }

    bool readMore (int connection, std::string& data)
    {
        pollfd p { connection, POLLIN, 0 };

        if (::poll (&p, 1, 5000) <= 0)
            return false;

        char buffer[16384];
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return false;

        data.append (buffer, (size_t) n);
        return true;
    }

    void handle (int connection)
    {
        std::string data;

        while (data.find ("\r\n\r\n") == std::string::npos)
            if (! readMore (connection, data))
                return;

        const auto headerEnd = data.find ("\r\n\r\n");
        Request request;
        size_t pos = 0;
        bool first = true;

        while (pos < headerEnd)
        {
            auto end = data.find ("\r\n", pos);
            auto line = data.substr (pos, end - pos);
            pos = end + 2;

            if (first)
                request.requestLine = line;
            else
                request.headerLines.push_back (line);

            first = false;
        }

        const auto lengthText = request.header ("Content-Length");
        const size_t length = lengthText.empty() ? 0 : (size_t) std::stoull (lengthText);
        request.body = data.substr (headerEnd + 4);

        while (request.body.size() < length)
        {
            std::string more;

            if (! readMore (connection, more))
                break;

            request.body += more;
        }

        std::function<Reply (const Request&)> h;

        {
            std::lock_guard<std::mutex> l (lock);
            received.push_back (request);
            h = handler;
        }

        if (h)
        {
            answerWith (connection, h (request));
            return;
        }

        const auto answer = "HTTP/1.1 " + std::to_string (status) + " Status\r\nContent-Type: text/plain\r\nContent-Length: "
                          + std::to_string (reply.size()) + "\r\nConnection: close\r\n\r\n" + reply;
        ::send (connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    void answerWith (int connection, const Reply& r)
    {
        const long long length = r.streamBytes > 0 ? r.streamBytes : (long long) r.body.size();
        auto head = "HTTP/1.1 " + std::to_string (r.status) + " Status\r\nContent-Type: " + r.contentType + "\r\n";

        if (r.announceLength)
            head += "Content-Length: " + std::to_string (length) + "\r\n";

        head += "Connection: close\r\n\r\n";

        if (::send (connection, head.data(), head.size(), MSG_NOSIGNAL) < 0)
            return;

        for (int waited = 0; waited < r.pauseMs && ! stopping; waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        if (r.streamBytes <= 0)
        {
            ::send (connection, r.body.data(), r.body.size(), MSG_NOSIGNAL);
            return;
        }

        std::vector<char> zeros (65536, 0);

        for (long long sent = 0; sent < r.streamBytes && ! stopping;)
        {
            const auto n = ::send (connection, zeros.data(), (size_t) std::min<long long> ((long long) zeros.size(), r.streamBytes - sent), MSG_NOSIGNAL);

            if (n <= 0)
                break;

            sent += n;
        }
    }
};
