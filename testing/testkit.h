// Test kit: temporary program folders, the private MariaDB server's address,
// held ports and small file helpers shared by every test binary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// A program folder of its own for one test: iniconfig/, Data/, LOG/ below a
// fresh temporary folder, removed when the object goes (set VQ_KEEP_TMP=1 to
// keep it for a post-mortem).
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }
    // The folder as the program keeps it: with a trailing '/'.
    std::string str() const { return root_.string() + "/"; }
    std::filesystem::path ini() const { return root_ / "iniconfig" / "DravikConfig.ini"; }

private:
    std::filesystem::path root_;
};

// The private MariaDB server started by the CTest fixture "mariadb".
struct MariaDbServer {
    std::string host;      // always 127.0.0.1
    int port = 0;
    std::string user;      // password user, all privileges with grant option
    std::string password;
    std::string socket;    // root logs in here
    std::string client;    // path of the mariadb client program
};

// The running fixture server, or nullopt when the fixture did not run.
std::optional<MariaDbServer> mariadb();

// A database name unique to this process and call, for tests that need a
// fresh MariaDB database ("vqt_<pid>_<n>").
std::string uniqueDatabaseName();

// A port of this test process's own: the next port of a block below the
// kernel's ephemeral range that one test process of the run holds at a time
// (a lock file per block in <tmp>/vq-held-ports, kept locked until the
// process ends; scripts take blocks from the same files). Each port handed
// out was free for TCP and UDP on every address when it was checked, no
// other test process of the run binds it, and it is never handed out twice
// in one process, so it stays free until the caller binds it. The program's
// default ports are never handed out. Several blocks are taken as needed;
// when none is free within a generous bound the process stops with a
// message.
int heldPort();

// A setting the program reads a port from, with a held port for it.
struct PortSetting {
    const char* section;
    const char* key;
    int port;
};
// Every port setting of the program (the ports it listens, sends or
// connects on), each with a port of heldPort(): written into the settings
// before the program or its services start, no test meets the program's
// default ports.
std::vector<PortSetting> programPorts();

// A TCP port of 127.0.0.1 held bound and never listened on: connections to
// it are refused for as long as the object lives, and no other process of
// the run can take it (a port merely found free can be).
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Points the device library's picture ports (DEVLINKA_PICTURE_PORT) at a
// block of 2000 ports that no other test process uses while this one runs
// (a lock file per block, below the kernel's ephemeral range); waits for a
// block when every one is taken, and stops the process with a message when
// none comes free within five minutes. The library walks its ports one
// after the other and gives a connection up after three taken ones in a row,
// so two processes walking the same ports side by side fail each other.
void usePrivatePicturePorts();

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& data);

// Folder of the built programs and libraries (Vardeliq, libDevlinka.so, ...).
std::filesystem::path buildProgramFolder();

}  // namespace testkit
