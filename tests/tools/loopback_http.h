// A small HTTP server on 127.0.0.1 for tests: it answers every GET with one
// fixed document and counts the requests it was sent.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class LoopbackHttpServer
{
public:
    // Listens on a free port of 127.0.0.1 and serves `body` as `contentType`.
    LoopbackHttpServer(std::string body, std::string contentType);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const { return m_listener >= 0; }
    int Port() const { return m_port; }
    // http://127.0.0.1:<port><path>
    std::string Url(const std::string& path) const;
    int Requests() const { return m_requests; }

private:
    void Serve();

    std::string m_body;
    std::string m_contentType;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
