// A small FTP server on 127.0.0.1 serving pictures from memory: USER, PASS,
// PWD, CWD, TYPE, SIZE, EPSV, PASV, RETR, NLST and QUIT, passive mode only.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devfixture {

class FtpServer {
public:
    ~FtpServer();
    // Listens on address:port (a 127.0.0.0/8 address; the passive data
    // ports open on the same address).
    bool start(std::uint16_t port, const std::string& address = "127.0.0.1");
    void stop();
    std::uint16_t port() const { return port_; }
    // Serves bytes under an absolute path such as "/snap/1.jpg".
    void put(const std::string& path, std::vector<std::uint8_t> bytes);
    int retrieved() const { return retrieved_; }
    int sessions() const { return sessions_; }  // control connections accepted
    // NLST of dir ("/a/b") answers this text instead of the names below it.
    void setListing(const std::string& dir, std::string text);
    // Credentials of the newest login.
    std::string lastUser();
    std::string lastPassword();

private:
    void acceptLoop();
    void serve(int fd, std::atomic<bool>* done);
    void reapFinished();  // joins sessions that ended; m_ held
    struct Session {
        std::thread thread;
        std::unique_ptr<std::atomic<bool>> done;
    };
    std::string address_ = "127.0.0.1";
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> retrieved_{0};
    std::atomic<int> sessions_{0};
    std::mutex m_;
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::map<std::string, std::string> listings_;
    std::string lastUser_, lastPassword_;
    std::vector<Session> threads_;
    std::vector<int> fds_;
};

}  // namespace devfixture
