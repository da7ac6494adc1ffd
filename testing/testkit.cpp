// Test kit: temporary program folders, fixture server address, held ports.
#include "testing/testkit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace testkit {

TempProgramFolder::TempProgramFolder() {
    std::string tmpl = (fs::temp_directory_path() / "vqtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    for (const char* sub : {"iniconfig", "Data", "LOG"}) fs::create_directories(root_ / sub);
}

TempProgramFolder::~TempProgramFolder() {
    const char* keep = std::getenv("VQ_KEEP_TMP");
    if (keep && *keep == '1') return;
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::optional<MariaDbServer> mariadb() {
    std::ifstream in(VQ_MARIADB_INFO_FILE);
    if (!in) return std::nullopt;
    MariaDbServer s;
    std::string key, value;
    while (in >> key >> value) {
        if (key == "host") s.host = value;
        else if (key == "port") s.port = std::atoi(value.c_str());
        else if (key == "user") s.user = value;
        else if (key == "password") s.password = value;
        else if (key == "socket") s.socket = value;
        else if (key == "client") s.client = value;
    }
    if (s.port <= 0) return std::nullopt;
    return s;
}

std::string uniqueDatabaseName() {
    static std::atomic<int> n{0};
    return "vqt_" + std::to_string(getpid()) + "_" + std::to_string(n++);
}

namespace {

// Ports the program listens on by default, and the database servers' own.
bool isDefaultPort(int port) {
    for (int p : {3306, 3316, 9000, 9801, 9851, 9888, 9899})
        if (port == p) return true;
    return false;
}

// True when nothing is bound to the port, for TCP or UDP, on any address.
bool unbound(int port) {
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (!ok) return false;
    }
    return true;
}

// Locks one of `count` block files in <tmp>/<folder> (block0, block1, ...),
// starting from one picked by the process id, and returns its number. The
// file stays open and locked until the process ends. Waits up to five minutes
// for a block when every one is taken, then stops the process with a message.
int lockBlock(const char* folder, int count) {
    std::error_code ec;
    const auto dir = fs::temp_directory_path(ec) / folder;
    fs::create_directories(dir, ec);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    const int start = static_cast<int>(getpid() % count);
    for (;;) {
        for (int i = 0; i < count; ++i) {
            const int k = (start + i) % count;
            const auto file = dir / ("block" + std::to_string(k));
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return k;  // fd kept open: the lock holds
            ::close(fd);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "testkit: no block of %d free in %s for 5 minutes\n", count, dir.c_str());
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

int heldPort() {
    // Blocks of kHeldBlock ports from kHeldFirst up, below the picture blocks.
    constexpr int kHeldFirst = 2000, kHeldBlock = 50, kHeldBlocks = 160;  // 2000..9999
    static std::mutex m;
    static int next = 0, end = 0;  // the current block's next port and end
    std::lock_guard<std::mutex> lock(m);
    for (;;) {
        while (next < end) {
            const int port = next++;
            if (!isDefaultPort(port) && unbound(port)) return port;
        }
        next = kHeldFirst + lockBlock("vq-held-ports", kHeldBlocks) * kHeldBlock;
        end = next + kHeldBlock;
    }
}

std::vector<PortSetting> programPorts() {
    std::vector<PortSetting> out;
    for (auto [section, key] : {std::pair{"Con", "ServerPort"}, std::pair{"Basic", "VisitorServerPort"},
                                std::pair{"TvBoard", "UdpPort"}, std::pair{"TvBoard", "TcpPort"},
                                std::pair{"TvBoard", "BoardPort"}, std::pair{"Device", "CtrlPort"}})
        out.push_back({section, key, heldPort()});
    return out;
}

RefusingPort::RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd_);
        throw std::runtime_error("bind failed");
    }
    port_ = ntohs(a.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) close(fd_);
}

void usePrivatePicturePorts() {
    constexpr int kFirst = 10000, kBlock = 2000, kBlocks = 11;  // 10000..31999
    static const int base = kFirst + lockBlock("vq-picture-ports", kBlocks) * kBlock;
    setenv("DEVLINKA_PICTURE_PORT", std::to_string(base).c_str(), 1);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

fs::path buildProgramFolder() { return VQ_BUILD_PROGRAM_DIR; }

}  // namespace testkit
