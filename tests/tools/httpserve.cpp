// Serves one file on 127.0.0.1 until it is stopped, for tests run from a
// shell. Prints the port it listens on, then waits. With "late", each answer
// comes a few seconds after its request, as from a slow server.
// Usage: httpserve FILE CONTENT-TYPE [late]
#include "loopback_http.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool late = argc == 4 && std::string(argv[3]) == "late";
    if (argc != 3 && !late) {
        std::fprintf(stderr, "usage: httpserve FILE CONTENT-TYPE [late]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "httpserve: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream body;
    body << file.rdbuf();

    const LoopbackHttpServer server(body.str(), argv[2],
                                    late ? LoopbackHttpServer::Behaviour::Late
                                         : LoopbackHttpServer::Behaviour::Answer);
    if (!server.IsListening()) {
        std::perror("httpserve");
        return 1;
    }
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    pause();
    return 0;
}
