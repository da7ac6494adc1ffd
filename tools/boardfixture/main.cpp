// boardfixture: a display board on a loopback address, for trying the board
// service by hand.
//   boardfixture --address 127.0.0.x --port P --mac A1:B2:C3:D4:E5:F6 [--heartbeat MS]
// P is the boards' datagram port. Commands on standard input: drop, silent,
// talk, reconnect, garbage, split, overlong, counts. Runs until its
// standard input closes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "board_fixture.h"

int main(int argc, char** argv) {
    std::string address = "127.0.0.2", mac = "A1:B2:C3:D4:E5:F6";
    int port = 0, beat = 10000;  // --port is required
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--address") address = argv[i + 1];
        else if (a == "--port") port = std::atoi(argv[i + 1]);
        else if (a == "--mac") mac = argv[i + 1];
        else if (a == "--heartbeat") beat = std::atoi(argv[i + 1]);
    }
    if (port <= 0) {
        std::fprintf(stderr, "boardfixture: --port PORT is required\n");
        return 2;
    }
    boardfixture::Board b(address, mac);
    if (!b.start(port)) {
        std::fprintf(stderr, "boardfixture: cannot listen on %s:%d\n", address.c_str(), port);
        return 1;
    }
    b.setHeartbeatInterval(std::chrono::milliseconds(beat));
    std::printf("boardfixture listening on %s:%d as %s\n", address.c_str(), port, mac.c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "drop") b.drop();
        else if (line == "silent") b.setSilent(true);
        else if (line == "talk") b.setSilent(false);
        else if (line == "reconnect") b.reconnect();
        else if (line == "garbage") b.sendGarbage();
        else if (line == "split") b.sendSplit(boardfixture::heartbeat(), 3, std::chrono::milliseconds(30));
        else if (line == "overlong") b.sendOverlong();
        else if (line == "counts") {
            std::printf("sweeps %d connections %d connected %d heartbeatreplies %d messages %zu bad %d\n",
                        b.sweepsAnswered(), b.connections(), b.connected() ? 1 : 0, b.heartbeatReplies(),
                        b.messages().size(), b.badFrames());
            for (const auto& m : b.messages()) {
                auto notice = m.data.find("notice_data");
                std::printf("  %s %zu%s%s\n", m.name.c_str(), m.frameSize, notice == m.data.end() ? "" : " ",
                            notice == m.data.end() ? "" : notice->second.c_str());
            }
            std::fflush(stdout);
        }
    }
    b.stop();
    return 0;
}
