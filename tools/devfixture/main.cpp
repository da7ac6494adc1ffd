// devfixture: a terminal on 127.0.0.1 for trying the program and the device
// library by hand. Options and commands: devfixture --help.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "ftp.h"
#include "terminal.h"

namespace {

// Printed whole by --help. The option and command words are compared literally in main, so a word
// changed here needs the same change there. The defaults in brackets repeat main's initial values,
// such as 30000 for the control port and 40000 for the picture port.
const char* kHelp =
    "devfixture: a face terminal on a loopback address, for trying the program by hand.\n"
    "\n"
    "  devfixture [--address A] [--port P] [--pic-port Q] [--ftp-port F] [--snapshot FILE]\n"
    "             [--user U --password W] [--keep-unacked]\n"
    "\n"
    "  --address A      loopback address to listen on (127.0.0.1; any of 127.0.0.0/8)\n"
    "  --port P         control port (30000; the program connects on its [Device] CtrlPort)\n"
    "  --pic-port Q     picture port offered to the program (40000)\n"
    "  --ftp-port F     picture server for the snapshots of pushed passes (none: passes\n"
    "                   carry no snapshot)\n"
    "  --snapshot FILE  JPEG served as every snapshot (a small built-in picture otherwise)\n"
    "  --user, --password  the login the terminal asks for\n"
    "  --keep-unacked   keep pushed passes until acknowledged and push them again to a\n"
    "                   link that registers for pushes, and 5 s after they went\n"
    "                   unacknowledged (as a terminal does)\n"
    "\n"
    "Commands on standard input, one a line (the terminal runs until input ends):\n"
    "  push N [PERSON[,PERSON...]] [snap|nosnap] [NAME]\n"
    "                   push N passes now, one second apart, the persons in turn\n"
    "                   (default 1001), with a snapshot unless nosnap (needs --ftp-port)\n"
    "  acks             print the acknowledgements received and the passes still unacknowledged\n"
    "  drop             close every open link (the program reconnects)\n"
    "  silent | talk    stop answering anything / answer again\n"
    "  report           send one report message (0x30015027)\n"
    "  counts           print heartbeats, picture heartbeats, time syncs and connections\n"
    "  persons          print the number of persons in the register\n"
    "  person ID        print \"person ID NAME\" when the register holds that person, else \"no person ID\"\n";

}  // namespace

// Parses the options, loads the snapshot, opens the listeners and then obeys standard input until
// it ends. The exit code is 0 after --help or the end of input, 1 when the snapshot yields no
// bytes or a port cannot be opened, and 2 for a bad option.
int main(int argc, char** argv) {
    int port = 30000, pic = 40000, ftpPort = 0;
    bool keepUnacked = false;
    std::string user, password, address = "127.0.0.1", snapshotFile;
    // The options without a value are tested first and continue. Any other word takes the next one
    // as its value, so "--port 30001" uses up two arguments, the second through ++i.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (a == "--keep-unacked") {
            keepUnacked = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "devfixture: %s needs a value (see --help)\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        // atoi gives 0 for text that is no number; for --ftp-port that means no picture server at
        // all.
        if (a == "--port") port = std::atoi(v.c_str());
        else if (a == "--pic-port") pic = std::atoi(v.c_str());
        else if (a == "--ftp-port") ftpPort = std::atoi(v.c_str());
        else if (a == "--address") address = v;
        else if (a == "--user") user = v;
        else if (a == "--password") password = v;
        else if (a == "--snapshot") snapshotFile = v;
        else {
            std::fprintf(stderr, "devfixture: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    std::vector<std::uint8_t> jpeg;
    if (!snapshotFile.empty()) {
        std::ifstream in(snapshotFile, std::ios::binary);
        jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A missing file and an empty one look the same here, since both leave no bytes.
        if (jpeg.empty()) {
            std::fprintf(stderr, "devfixture: cannot read %s\n", snapshotFile.c_str());
            return 1;
        }
    }
    // Declared before the terminal, so it is destroyed after it: the terminal holds a plain
    // pointer to this server once attachFtp has run.
    devfixture::FtpServer ftp;
    devfixture::Terminal t;
    // The login is set before start(), so the first link already meets it. Without --user, a
    // --password given alone has no effect.
    if (!user.empty()) t.requireLogin(user, password);
    t.setResendUnacknowledged(keepUnacked);
    if (ftpPort > 0) {
        if (!ftp.start(static_cast<std::uint16_t>(ftpPort), address)) {
            std::fprintf(stderr, "devfixture: cannot listen on %s:%d (pictures)\n", address.c_str(), ftpPort);
            return 1;
        }
        t.attachFtp(&ftp);
    }
    if (!t.start(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(pic), address)) {
        std::fprintf(stderr, "devfixture: cannot listen on %s:%d/%d\n", address.c_str(), port, pic);
        return 1;
    }
    std::printf("devfixture listening on %s:%d (pictures %d)\n", address.c_str(), port, pic);
    // Standard output may be a pipe, which is buffered; the flush lets a script that waits for
    // this line go on at once. The flush after each command serves the same end.
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        if (cmd == "drop") t.dropConnection();
        else if (cmd == "silent") t.setSilent(true);
        else if (cmd == "talk") t.setSilent(false);
        else if (cmd == "report") t.push(0x30015027, devfixture::word(1));
        // The heartbeats, picture heartbeats, time syncs and connections seen so far.
        else if (cmd == "counts") {
            std::printf("heartbeats %d pictureheartbeats %d timesyncs %d connections %d\n", t.received(0xFFFFFFFE),
                        t.pictureHeartbeats(), t.received(0x00010000), t.connections());
        } else if (cmd == "acks") {
            std::printf("acks %zu unacked %zu\n", t.ackCount(), t.unacknowledged());
        } else if (cmd == "persons") {
            std::printf("persons %d\n", t.personCount());
        } else if (cmd == "person") {
            std::string id;
            words >> id;
            devfixture::Person p;
            if (t.person(id, p)) std::printf("person %s %s\n", id.c_str(), p.name.c_str());
            else std::printf("no person %s\n", id.c_str());
        } else if (cmd == "push") {
            devfixture::Terminal::Passes p;
            std::string persons, snap;
            // The words are positional: "push 3 1001,1002 nosnap" pushes for 1001, 1002 and 1001
            // again. To give a name, the persons and the snap word must come before it.
            words >> p.count >> persons >> snap >> p.name;
            // Zero, a negative number or a word that is no number ends up as one pass.
            if (p.count <= 0) p.count = 1;
            if (p.name.empty()) p.name = "访客";
            if (!persons.empty()) {
                // Persons from the command replace the list Passes starts with. Empty parts are
                // dropped, so "1001,,1002" gives two persons, while a lone "," leaves none and
                // pushPasses() then returns 0.
                p.persons.clear();
                std::stringstream list(persons);
                for (std::string one; std::getline(list, one, ',');)
                    if (!one.empty()) p.persons.push_back(one);
            }
            // Only the exact word nosnap turns the snapshot off; a missing or different word keeps
            // it. An empty jpeg makes pushPasses() serve its built-in picture.
            p.snapshot = snap != "nosnap" && ftpPort > 0;
            p.jpeg = jpeg;
            std::printf("pushed %d\n", t.pushPasses(p));
        } else if (!cmd.empty()) {
            std::printf("unknown command %s (see --help)\n", cmd.c_str());
        }
        std::fflush(stdout);
    }
    // The terminal stops first because its link threads can still put pictures into the FTP
    // server.
    t.stop();
    ftp.stop();
    return 0;
}
