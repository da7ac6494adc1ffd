// A small FTP server on 127.0.0.1 serving pictures from memory: USER, PASS,
// PWD, CWD, TYPE, SIZE, EPSV, PASV, RETR and QUIT, passive mode only.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devfixture {

class FtpServer {
public:
    ~FtpServer();
    bool start(std::uint16_t port);
    void stop();
    std::uint16_t port() const { return port_; }
    // Serves bytes under an absolute path such as "/snap/1.jpg".
    void put(const std::string& path, std::vector<std::uint8_t> bytes);
    int retrieved() const { return retrieved_; }

private:
    void acceptLoop();
    void serve(int fd);
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> retrieved_{0};
    std::mutex m_;
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::vector<std::thread> threads_;
    std::vector<int> fds_;
};

}  // namespace devfixture
