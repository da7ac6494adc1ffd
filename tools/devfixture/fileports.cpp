// File ports: one thread serves both listeners, one link at a time.
#include "fileports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "wire.h"

namespace devfixture {
namespace {

// Closes with a reset instead of an orderly end.
void resetClose(int fd) {
    // Linger on with a zero timeout makes close() drop unsent data and send RST, so the peer's
    // read fails instead of seeing end of file.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

}  // namespace

FilePorts::~FilePorts() { stop(); }

bool FilePorts::start(std::uint16_t uploadPort, std::uint16_t downloadPort) {
    upListen_ = listenLoopback(uploadPort);
    downListen_ = listenLoopback(downloadPort);
    // When only one port could be opened, stop() closes that one again; no thread exists yet, so
    // it has nothing to join.
    if (upListen_ < 0 || downListen_ < 0) {
        stop();
        return false;
    }
    upPort_ = uploadPort;
    downPort_ = downloadPort;
    // stop() leaves the flag true, so it must be cleared before the thread starts, or loop() would
    // return at once.
    stop_ = false;
    thread_ = std::thread(&FilePorts::loop, this);
    return true;
}

void FilePorts::stop() {
    stop_ = true;
    // Join before closing: loop() polls and accepts on both listeners until it returns.
    if (thread_.joinable()) thread_.join();
    if (upListen_ >= 0) ::close(upListen_);
    if (downListen_ >= 0) ::close(downListen_);
    upListen_ = downListen_ = -1;
}

void FilePorts::loop() {
    while (!stop_) {
        pollfd p[2] = {{upListen_, POLLIN, 0}, {downListen_, POLLIN, 0}};
        // The 20 ms timeout bounds how long an idle loop takes to notice stop_.
        if (::poll(p, 2, 20) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & POLLIN)) continue;
            int fd = ::accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (i == 0) serveUpload(fd);
            else serveDownload(fd);
        }
    }
}

void FilePorts::serveUpload(int fd) {
    long cut;
    {
        // The cut is read once per link, so a later setUploadCutAfter() applies from the next
        // upload on.
        std::lock_guard lock(m_);
        cut = uploadCut_;
    }
    std::vector<std::uint8_t> got;
    std::uint8_t buf[65536];
    bool reset = false;
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        long n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
        // Checked after a whole chunk is stored, so the record can exceed the cut: with a cut of
        // 10 and a first read of 64 bytes, all 64 are kept. A cut of 0 still waits for the first
        // bytes.
        if (cut >= 0 && static_cast<long>(got.size()) >= cut) {
            reset = true;
            break;
        }
    }
    if (reset) resetClose(fd);
    else ::close(fd);
    {
        // Bytes and count change under one lock, after the link is closed, so whoever
        // waitUploads() wakes finds that upload's bytes. Uploads that were cut or interrupted
        // count too.
        std::lock_guard lock(m_);
        uploaded_ = std::move(got);
        ++uploads_;
    }
    cv_.notify_all();
}

void FilePorts::serveDownload(int fd) {
    std::vector<std::uint8_t> bytes;
    long cut;
    {
        std::lock_guard lock(m_);
        // Sending works on a copy, so a slow receiver doesn't hold m_ and setDownload() can swap
        // the file meanwhile.
        bytes = download_;
        cut = downloadCut_;
    }
    ++downloads_;
    // For a 100-byte file, a cut of 40 sends 40 bytes; a cut of 500 sends all 100, and the link
    // still ends in a reset.
    const std::size_t end = cut >= 0 ? std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(cut)) : bytes.size();
    std::size_t off = 0;
    while (off < end && !stop_) {
        long n = ::send(fd, bytes.data() + off, end - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
    }
    if (cut >= 0) {
        // A reset discards whatever is still queued, so the pause gives the bytes before the cut
        // time to reach the receiver.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        resetClose(fd);
    } else {
        ::close(fd);
    }
}

void FilePorts::setUploadCutAfter(long n) {
    std::lock_guard lock(m_);
    uploadCut_ = n;
}

void FilePorts::setDownload(std::vector<std::uint8_t> bytes, long cutAfter) {
    std::lock_guard lock(m_);
    download_ = std::move(bytes);
    downloadCut_ = cutAfter;
}

std::vector<std::uint8_t> FilePorts::uploaded() const {
    std::lock_guard lock(m_);
    return uploaded_;
}

int FilePorts::uploads() const {
    std::lock_guard lock(m_);
    return uploads_;
}

bool FilePorts::waitUploads(int n, int ms) const {
    std::unique_lock lock(m_);
    // Counts uploads since construction, not since the call; returns false if fewer than n have
    // ended when the time is up.
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return uploads_ >= n; });
}

}  // namespace devfixture
