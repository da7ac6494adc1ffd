// devfixture: a terminal on 127.0.0.1 for trying the device library by hand.
//   devfixture --port P --pic-port Q [--address 127.x.y.z] [--user U --password W]
// Commands on standard input: drop, silent, talk, report, counts, person ID.
// Runs until its standard input closes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "terminal.h"

int main(int argc, char** argv) {
    int port = 30000, pic = 40000;
    std::string user, password, address = "127.0.0.1";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--port") port = std::atoi(argv[i + 1]);
        else if (a == "--pic-port") pic = std::atoi(argv[i + 1]);
        else if (a == "--address") address = argv[i + 1];
        else if (a == "--user") user = argv[i + 1];
        else if (a == "--password") password = argv[i + 1];
    }
    devfixture::Terminal t;
    if (!user.empty()) t.requireLogin(user, password);
    if (!t.start(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(pic), address)) {
        std::fprintf(stderr, "devfixture: cannot listen on %s:%d/%d\n", address.c_str(), port, pic);
        return 1;
    }
    std::printf("devfixture listening on %s:%d (pictures %d)\n", address.c_str(), port, pic);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "drop") t.dropConnection();
        else if (line == "silent") t.setSilent(true);
        else if (line == "talk") t.setSilent(false);
        else if (line == "report") t.push(0x30015027, devfixture::word(1));
        // The heartbeats, picture heartbeats, time syncs and connections seen so far.
        else if (line == "counts") {
            std::printf("heartbeats %d pictureheartbeats %d timesyncs %d connections %d\n", t.received(0xFFFFFFFE),
                        t.pictureHeartbeats(), t.received(0x00010000), t.connections());
            std::fflush(stdout);
        }
        // "person ID": whether the register holds that person, with its name.
        else if (line.rfind("person ", 0) == 0) {
            devfixture::Person p;
            const std::string id = line.substr(7);
            if (t.person(id, p)) std::printf("person %s %s\n", id.c_str(), p.name.c_str());
            else std::printf("no person %s\n", id.c_str());
            std::fflush(stdout);
        }
    }
    t.stop();
    return 0;
}
