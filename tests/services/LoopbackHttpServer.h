#pragma once

#include <arpa/inet.h>
#include <atomic>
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
    };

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

        {
            std::lock_guard<std::mutex> l (lock);
            received.push_back (request);
        }

        const auto answer = "HTTP/1.1 " + std::to_string (status) + " Status\r\nContent-Type: text/plain\r\nContent-Length: "
                          + std::to_string (reply.size()) + "\r\nConnection: close\r\n\r\n" + reply;
        ::send (connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
};
