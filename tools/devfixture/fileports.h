// The terminal's file ports on 127.0.0.1: an upload port that takes a file
// until the sender closes, and a download port that hands out one file and
// closes; each can cut its link on purpose.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace devfixture {

class FilePorts {
public:
    ~FilePorts();
    // False when either port is taken.
    bool start(std::uint16_t uploadPort, std::uint16_t downloadPort);
    void stop();
    std::uint16_t uploadPort() const { return upPort_; }
    std::uint16_t downloadPort() const { return downPort_; }

    // Resets the upload link once n bytes have arrived (-1: never).
    void setUploadCutAfter(long n);
    // The file handed out on the download port; after cutAfter bytes
    // (-1: never) the link is reset instead of closed.
    void setDownload(std::vector<std::uint8_t> bytes, long cutAfter = -1);

    // Bytes of the last upload (as far as it got) and the number of uploads.
    std::vector<std::uint8_t> uploaded() const;
    int uploads() const;
    int downloads() const { return downloads_; }
    bool waitUploads(int n, int ms) const;

private:
    void loop();
    void serveUpload(int fd);
    void serveDownload(int fd);

    int upListen_ = -1, downListen_ = -1;
    std::uint16_t upPort_ = 0, downPort_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    long uploadCut_ = -1;
    std::vector<std::uint8_t> download_;
    long downloadCut_ = -1;
    std::vector<std::uint8_t> uploaded_;
    int uploads_ = 0;
    std::atomic<int> downloads_{0};
};

}  // namespace devfixture
