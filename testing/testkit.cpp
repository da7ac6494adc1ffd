// Test kit: temporary program folders, fixture server address, free ports.
#include "testing/testkit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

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

int freeTcpPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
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
