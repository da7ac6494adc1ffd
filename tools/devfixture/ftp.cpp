// FTP control and passive data connections of the picture server.
#include "ftp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "wire.h"

namespace devfixture {
namespace {

// Data listeners are opened on port 0, where the kernel picks a free port; this reads back the
// number that the passive reply has to announce.
std::uint16_t boundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void say(int fd, const std::string& line) {
    const std::string s = line + "\r\n";
    ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
}

}  // namespace

FtpServer::~FtpServer() { stop(); }

bool FtpServer::start(std::uint16_t port, const std::string& address) {
    listen_ = listenLoopback(port, address.c_str());
    if (listen_ < 0) return false;
    address_ = address;
    port_ = port;
    // The accept thread is kept as a Session too, so stop() joins it like the others. Its done
    // flag is never set, which keeps reapFinished(), running on that very thread, from joining
    // itself.
    Session s{std::thread(), std::make_unique<std::atomic<bool>>(false)};
    s.thread = std::thread(&FtpServer::acceptLoop, this);
    threads_.push_back(std::move(s));
    return true;
}

// The caller must hold m_. serve() sets done while it holds m_, so a flag seen here belongs to a
// thread that has already released the lock, and the join cannot deadlock.
void FtpServer::reapFinished() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (*it->done) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    // serve() only overwrites its entry with -1; the slots are removed here, before the next
    // descriptor is added.
    std::erase(fds_, -1);
}

void FtpServer::stop() {
    stop_ = true;
    {
        std::lock_guard lock(m_);
        // Shutdown wakes sessions blocked in recv or send but leaves the descriptors open; each
        // serve() closes its own.
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    }
    // Sessions are swapped out under the lock but joined outside it, because serve() needs m_ to
    // finish. The accept thread may add one more session after a swap, so the loop repeats until
    // nothing is left; once that thread is joined, no new ones can appear.
    for (;;) {
        std::vector<Session> ts;
        {
            std::lock_guard lock(m_);
            ts.swap(threads_);
        }
        if (ts.empty()) break;
        for (auto& t : ts) t.thread.join();
    }
    // Closed only after the accept thread, which polls it, has been joined.
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
}

void FtpServer::put(const std::string& path, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(m_);
    files_[path] = std::move(bytes);
}

void FtpServer::setListing(const std::string& dir, std::string text) {
    std::lock_guard lock(m_);
    // A listing set here replaces the names NLST would derive from files_ and is sent unchanged,
    // so the text must bring its own line ends. NLST strips trailing slashes before the lookup:
    // use "/pics", not "/pics/".
    listings_[dir] = std::move(text);
}

std::string FtpServer::lastUser() {
    std::lock_guard lock(m_);
    return lastUser_;
}

std::string FtpServer::lastPassword() {
    std::lock_guard lock(m_);
    return lastPassword_;
}

void FtpServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies are small writes: no Nagle wait behind a delayed ack.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++sessions_;
        // Held until the session is stored, so even a client that leaves at once finds its
        // descriptor in fds_ when serve() takes m_ to clean up.
        std::lock_guard lock(m_);
        reapFinished();
        fds_.push_back(fd);
        Session s{std::thread(), std::make_unique<std::atomic<bool>>(false)};
        // The flag lives on the heap, so the pointer given to the thread stays valid when threads_
        // grows and moves its Session objects.
        s.thread = std::thread(&FtpServer::serve, this, fd, s.done.get());
        threads_.push_back(std::move(s));
    }
}

// Runs one control connection on its own thread: collects bytes, cuts them into lines and answers
// each in order. The folder and the passive listener belong to this session; files, listings and
// login data are shared under m_.
void FtpServer::serve(int fd, std::atomic<bool>* done) {
    say(fd, "220 picture server ready");
    std::string cwd = "/", buffer;
    int dataListen = -1;
    char chunk[1024];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        long n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t eol;
        // One read may hold several commands or only part of one; an unfinished line stays in the
        // buffer for the next read.
        while ((eol = buffer.find("\r\n")) != std::string::npos) {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 2);
            // Without a space the whole line is the command and the argument is empty. Commands
            // match in upper case only, so "quit" gets a 502.
            const std::string cmd = line.substr(0, line.find(' '));
            const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            // Turns a name into a key of files_: with cwd "/pics", "a.jpg" becomes "/pics/a.jpg",
            // while "/b.jpg" stays as it is. The root is handled apart so that the result is
            // "/a.jpg" and not "//a.jpg".
            auto full = [&](const std::string& name) {
                if (!name.empty() && name[0] == '/') return name;
                return (cwd == "/" ? std::string("/") : cwd + "/") + name;
            };
            if (cmd == "USER") {
                std::lock_guard lock(m_);
                lastUser_ = arg;
                say(fd, "331 password please");
            } else if (cmd == "PASS") {
                std::lock_guard lock(m_);
                lastPassword_ = arg;
                say(fd, "230 logged in");
            }
            else if (cmd == "PWD") say(fd, "257 \"" + cwd + "\"");
            else if (cmd == "CWD") {
                // The folder is not looked up, so changing to one that holds no files succeeds as
                // well.
                cwd = full(arg);
                say(fd, "250 ok");
            } else if (cmd == "TYPE") say(fd, "200 ok");
            else if (cmd == "SIZE") {
                std::lock_guard lock(m_);
                auto it = files_.find(full(arg));
                if (it == files_.end()) say(fd, "550 no such file");
                else say(fd, "213 " + std::to_string(it->second.size()));
            } else if (cmd == "EPSV" || cmd == "PASV") {
                // A session has one data listener at most; asking again replaces a listener that
                // was never used.
                if (dataListen >= 0) ::close(dataListen);
                dataListen = listenLoopback(0, address_.c_str());
                const std::uint16_t dp = boundPort(dataListen);
                std::string pasvHost = address_;
                std::replace(pasvHost.begin(), pasvHost.end(), '.', ',');
                if (cmd == "EPSV") say(fd, "229 Entering Extended Passive Mode (|||" + std::to_string(dp) + "|)");
                else say(fd, "227 Entering Passive Mode (" + pasvHost + "," + std::to_string(dp / 256) + "," +
                                 std::to_string(dp % 256) + ")");
            } else if (cmd == "RETR") {
                std::vector<std::uint8_t> bytes;
                bool found;
                {
                    std::lock_guard lock(m_);
                    auto it = files_.find(full(arg));
                    found = it != files_.end();
                    // Copied so that the transfer, which may wait seconds for the client, runs
                    // without m_.
                    if (found) bytes = it->second;
                }
                if (!found || dataListen < 0) {
                    say(fd, "550 no such file");
                    // Goes on to the next buffered line; a data listener that is already open
                    // stays available for another RETR or NLST.
                    continue;
                }
                say(fd, "150 sending");
                pollfd dp{dataListen, POLLIN, 0};
                // Waits up to 3 s for the client to connect; otherwise data is -1, the send loop
                // is skipped and a file with content ends in 426.
                int data = ::poll(&dp, 1, 3000) == 1 ? ::accept4(dataListen, nullptr, nullptr, SOCK_CLOEXEC) : -1;
                std::size_t off = 0;
                while (data >= 0 && off < bytes.size()) {
                    long w = ::send(data, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
                    if (w <= 0) break;
                    off += static_cast<std::size_t>(w);
                }
                // Closing the data link is what tells the client that the file is complete, so it
                // comes before the final reply. The listener serves one transfer only.
                if (data >= 0) ::close(data);
                ::close(dataListen);
                dataListen = -1;
                // Counts aborted transfers as well as complete ones.
                ++retrieved_;
                say(fd, off == bytes.size() ? "226 done" : "426 aborted");
            } else if (cmd == "NLST") {
                // Names directly below the folder, or the listing set for it.
                std::string dir = arg.empty() || arg[0] == '-' ? cwd : full(arg);
                while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                std::string text;
                {
                    std::lock_guard lock(m_);
                    auto l = listings_.find(dir);
                    if (l != listings_.end()) {
                        text = l->second;
                    } else {
                        const std::string prefix = dir == "/" ? "/" : dir + "/";
                        std::string last;
                        for (const auto& [path, bytes] : files_) {
                            if (path.compare(0, prefix.size(), prefix) != 0) continue;
                            // Keeps the part up to the next slash: for "/pics/2024/a.jpg" below
                            // "/pics/" the slash is at 10, so 4 characters from 6 give "2024".
                            // With no further slash the rest of the path is taken. A name equal to
                            // the one just before it is skipped, so neighbouring files of one
                            // subfolder give one entry.
                            const std::string name = path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
                            if (name != last) text += name + "\r\n";
                            last = name;
                        }
                    }
                }
                if (dataListen < 0) {
                    say(fd, "425 no data link");
                    continue;
                }
                say(fd, "150 listing");
                pollfd dp{dataListen, POLLIN, 0};
                int data = ::poll(&dp, 1, 3000) == 1 ? ::accept4(dataListen, nullptr, nullptr, SOCK_CLOEXEC) : -1;
                if (data >= 0) {
                    ::send(data, text.data(), text.size(), MSG_NOSIGNAL);
                    ::close(data);
                }
                ::close(dataListen);
                dataListen = -1;
                say(fd, "226 done");
            } else if (cmd == "QUIT") {
                say(fd, "221 bye");
                break;
            } else {
                say(fd, "502 not here");
            }
        }
    }
    if (dataListen >= 0) ::close(dataListen);
    // Held to the end, so that stop() never shuts down a descriptor number that was closed here
    // and reused. The done flag comes last, as reapFinished() destroys it once it is set.
    std::lock_guard lock(m_);
    for (auto& x : fds_) {
        if (x == fd) x = -1;
    }
    ::close(fd);
    *done = true;
}

}  // namespace devfixture
