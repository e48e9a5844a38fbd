/*
 * Runs a one-thread HTTP responder on the loopback interface. The constructor opens the listener
 * and starts the thread, which takes clients one at a time: it accepts, reads the request head,
 * then answers according to the behaviour chosen at construction. A client being streamed to holds
 * the thread until it goes away or the server stops, so later ones wait in the listen queue. Waits
 * are cut into short polls so that the destructor's stop flag is noticed.
 */
#include "loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

LoopbackHttpServer::LoopbackHttpServer(std::string body, std::string contentType,
                                       Behaviour behaviour)
    : m_body(std::move(body))
    , m_contentType(std::move(contentType))
    , m_behaviour(behaviour)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 8) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&LoopbackHttpServer::Serve, this);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: the thread uses the listener and adds to m_silentClients, so both are
    // closed only after it has been joined.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    for (int client : m_silentClients)
        close(client);
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::Serve()
{
    while (!m_stopping) {
        pollfd waiting = {m_listener, POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (m_behaviour == Behaviour::Silent) {
            // Kept open, since closing it would end the client's wait; these connections are not
            // counted in m_requests.
            m_silentClients.push_back(client);
            continue;
        }

        // Read the request head; its content does not matter.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable = {client, POLLIN, 0};
            if (poll(&readable, 1, 5000) <= 0)
                break;
            const ssize_t got = read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // Counts a client even if its head was cut short by a timeout or a hang-up.
        ++m_requests;

        if (m_behaviour != Behaviour::Answer && m_behaviour != Behaviour::Late) {
            // No Content-Length here, because the body repeats without end.
            const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: " + m_contentType
                + "\r\nConnection: close\r\n\r\n";
            if (send(client, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size()))
                Stream(client, m_behaviour == Behaviour::Trickle ? 1000 : 0);
            close(client);
            continue;
        }

        // Sleeps in 100 ms steps, 30 of them for kLateAnswer's 3000, so a stop cuts the delay
        // short.
        for (int waited = 0; m_behaviour == Behaviour::Late && waited < kLateAnswer && !m_stopping;
             waited += 100)
            poll(nullptr, 0, 100);
        const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: " + m_contentType
            + "\r\nContent-Length: " + std::to_string(m_body.size())
            + "\r\nConnection: close\r\n\r\n" + m_body;
        std::size_t sent = 0;
        while (sent < response.size()) {
            const ssize_t put = write(client, response.data() + sent, response.size() - sent);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        close(client);
    }
}

void LoopbackHttpServer::Stream(int client, int pause)
{
    for (std::size_t at = 0; !m_stopping && !m_body.empty();) {
        // Waits for room to write, or for the pause; either way it looks at
        // m_stopping at least every tenth of a second.
        pollfd writable = {client, short(pause > 0 ? 0 : POLLOUT), 0};
        for (int waited = 0; waited < pause && !m_stopping; waited += 100)
            poll(&writable, 1, 100);
        if (pause == 0 && poll(&writable, 1, 100) <= 0)
            continue;
        // Sends up to the body's end, then wraps: with 10 bytes, a send that takes 4 moves at to
        // 4, and the next 6 bring it back to 0.
        const std::size_t size = pause > 0 ? 1 : m_body.size() - at;
        const ssize_t put = send(client, m_body.data() + at, size, MSG_NOSIGNAL);
        if (put <= 0)
            return;
        at = (at + std::size_t(put)) % m_body.size();
    }
}
