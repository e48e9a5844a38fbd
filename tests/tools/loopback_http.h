// A small server on 127.0.0.1 for tests: it answers every GET with one fixed
// document and counts the requests it was sent, or plays one of the ways a
// server can keep a client waiting.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
    enum class Behaviour
    {
        Answer,  // the whole body, then close
        Late,    // the whole body after kLateAnswer, then close (a slow server)
        Silent,  // accept, then never send a byte (an FTP client waits for a greeting)
        Trickle, // the head, then the body one byte a second, over and over
        Endless, // the head, then the body over and over as fast as it is taken
    };

    static constexpr int kLateAnswer = 3000; // ms

    // Listens on a free port of 127.0.0.1 and serves `body` as `contentType`.
    LoopbackHttpServer(std::string body, std::string contentType,
                       Behaviour behaviour = Behaviour::Answer);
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
    // Keeps sending the body to `client`, a byte every `pause` ms (0: at
    // once), until it goes away or the server stops.
    void Stream(int client, int pause);

    std::string m_body;
    std::string m_contentType;
    Behaviour m_behaviour;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_silentClients;
    std::thread m_thread;
};
