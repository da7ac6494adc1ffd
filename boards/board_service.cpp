// Board service: start and stop, the UDP side and the sweep, the board
// workers and the four service threads.
#include "boards/board_service.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "boards/board_frame.h"
#include "boards/board_records.h"
#include "boards/board_statistics.h"
#include "boards/vxkt_frame.h"
#include "db/connection.h"

namespace boards {
namespace {

TvBoardService* g_running = nullptr;  // UI thread

void logLine(const QString& text) { TvLogWrite(text, "TvDevlog.txt"); }

std::vector<char>& frameBuffer() {
    thread_local std::vector<char> b(kBoardFrameBuffer + 1);
    return b;
}

bool isGroup(int id) { return id == kGroupAll || id == kGroupCounts; }

QString dayTime(const QDateTime& t) { return t.toString("yyyy-MM-dd hh:mm:ss"); }

// The service log's share of what peers send: the first bytes of a
// datagram (2 KB of hex text), a few lines per address and second for the
// first addresses of a second, a heartbeat line a minute per board.
constexpr std::size_t kLoggedDatagramBytes = 1024;
constexpr int kDatagramLinesPerSecond = 3;
constexpr std::size_t kLoggedAddressesPerSecond = 32;
// A beating board's on-line state is written again after this long.
constexpr std::chrono::seconds kHeartbeatStateEvery{5};
// An address registers once in this time, and once again at every sweep.
constexpr std::chrono::seconds kRegisterEvery{10};
constexpr std::size_t kRegistrationsHeld = 4096;

// True when a line is due (the first, then one a minute); *count is the
// number of events it stands for.
bool lineDue(std::chrono::steady_clock::time_point& at, int& pending, int* count) {
    const auto now = std::chrono::steady_clock::now();
    ++pending;
    if (at != std::chrono::steady_clock::time_point{} && now - at < std::chrono::minutes(1)) return false;
    at = now;
    *count = pending;
    pending = 0;
    return true;
}
QString timesText(int n) { return n > 1 ? " (" + QString::number(n) + "次)" : QString(); }

}  // namespace

void TvLogWrite(const QString& text, const QString& fileName) { app::WriteColonLog(text, fileName); }

QString firstLocalIpv4() {
    ifaddrs* list = nullptr;
    QString found;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i && found.isEmpty(); i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            if ((ntohl(a->sin_addr.s_addr) >> 24) == 127) continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            found = text;
        }
        ::freeifaddrs(list);
    }
    return found.isEmpty() ? QString("127.0.0.1") : found;
}

BoardServiceConfig readBoardServiceConfig(const QString& iniPath) {
    const std::string p = iniPath.toStdString();
    BoardServiceConfig c;
    for (auto [key, port] : {std::pair{"UdpPort", &c.udpPort}, std::pair{"BoardPort", &c.boardPort},
                             std::pair{"TcpPort", &c.tcpPort}}) {
        std::string warning;
        *port = ini::readPort(p, "TvBoard", key, *port, &warning);
        if (!warning.empty()) app::WriteDayLog("端口设置无效:" + QString::fromStdString(warning), "InitSoft.txt");
    }
    c.localIp = ini::readString(p, "TvBoard", "LocalIp", "");
    c.idleTimeout = std::chrono::seconds(std::max(1, ini::readInt(p, "TvBoard", "IdleTimeout", 120)));
    c.newBoardsPerMinute = std::max(0, ini::readInt(p, "TvBoard", "NewBoardsPerMinute", c.newBoardsPerMinute));
    c.maxBoards = std::max(0, ini::readInt(p, "TvBoard", "MaxBoards", c.maxBoards));
    return c;
}

std::shared_ptr<SweepObserver> makeSweepObserver() {
    return std::shared_ptr<SweepObserver>(new SweepObserver, [](SweepObserver* o) { o->deleteLater(); });
}

TvBoardService* runningBoardService() { return g_running; }

TvBoardService::TvBoardService(BoardServiceConfig config)
    : config_(std::move(config)),
      tcp_(receiveRing_, [this](const std::string& ip) { return knownBoard(ip); },
           [this](const std::string& ip, bool connected) {
               if (!connected) return;
               logLine("connect Ip=" + QString::fromStdString(ip));
               seen(QString::fromStdString(ip));
               std::lock_guard lock(knownLock_);
               if (returning_.count(ip)) returned_.push_back(ip);
           },
           BoardTcpLimits{config_.idleTimeout, config_.sendTimeout}) {}

TvBoardService::~TvBoardService() { TvBoardServiceStop(); }

bool TvBoardService::pause(std::chrono::milliseconds d) {
    std::unique_lock lock(waitLock_);
    return !waitCv_.wait_for(lock, d, [this] { return stopping_.load(); });
}

bool TvBoardService::TvBoardServiceStart() {
    if (running_) return true;
    stopping_ = false;
    swept_ = false;
    localIp_ = config_.localIp.empty() ? firstLocalIpv4() : QString::fromStdString(config_.localIp);
    minuteStart_ = std::chrono::steady_clock::now();
    addedThisMinute_ = 0;
    // 1. The UDP listener; a failure is logged once, the listener thread
    // tries again and the start goes on.
    udpPort_ = 0;
    if (!openUdp()) logLine("udp 端口" + QString::number(config_.udpPort) + "无法监听");
    udpThread_ = std::thread([this] { udpLoop(); });
    running_ = true;
    g_running = this;
    for (int i = 0; i < std::max(1, config_.workers); ++i) workers_.emplace_back([this] { workerLoop(); });
    // 2. The sweep.
    startWorker(kServiceOnLine);
    // 4. The TCP listener; when it cannot bind, the receive thread tries again.
    tcpBound_ = tcp_.start(config_.bindIp, config_.tcpPort);
    if (!tcpBound_) logLine("TCP 端口" + QString::number(config_.tcpPort) + "无法监听");
    // 5. The four threads.
    setChartMonth(statistics(), QDate::currentDate());
    threads_.emplace_back([this] { ThreadTcpServer(); });
    threads_.emplace_back([this] { ThreadPushRecord(); });
    threads_.emplace_back([this] { MyThreadStatistic(); });
    threads_.emplace_back([this] { MyThreadTvOnline(); });
    return tcpBound_;
}

bool TvBoardService::openUdp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(config_.udpPort));
    socklen_t len = sizeof a;
    if (fd < 0 || ::inet_pton(AF_INET, config_.bindIp.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    udpFd_ = fd;
    udpPort_ = ntohs(a.sin_port);
    udpBound_ = true;
    return true;
}

QStringList TvBoardService::listenerProblems() const {
    QStringList out;
    if (!running_) return out;
    if (!udpBound_) out << "UDP " + QString::number(config_.udpPort);
    if (!tcpBound_) out << "TCP " + QString::number(config_.tcpPort);
    return out;
}

void TvBoardService::TvBoardServiceStop() {
    if (!running_) return;
    {
        std::lock_guard lock(waitLock_);
        stopping_ = true;
    }
    waitCv_.notify_all();
    {
        std::lock_guard lock(jobLock_);
        jobs_.clear();
        groupsWaiting_.clear();
    }
    jobCv_.notify_all();
    if (udpThread_.joinable()) udpThread_.join();
    if (udpFd_ >= 0) ::close(udpFd_);
    udpFd_ = -1;
    udpBound_ = false;
    // The receive thread may be starting the listener again: it ends first.
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    tcp_.stop();
    tcpBound_ = false;
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    {
        std::lock_guard lock(udpClientLock_);
        if (udpClientFd_ >= 0) ::close(udpClientFd_);
        udpClientFd_ = -1;
    }
    app::setBoardRecordReaderRunning(false);
    if (g_running == this) g_running = nullptr;
    running_ = false;
}

// ---------------------------------------------------------------------------
// Sending

bool TvBoardService::SendToBoards(const QString& ip, const char* bytes, std::size_t len) {
    return tcp_.send(ip.toStdString(), std::string_view(bytes, len));
}

bool TvBoardService::isConnected(const QString& ip) const { return tcp_.connected(ip.toStdString()); }

bool TvBoardService::sendFrame(const QString& ip, const char* bytes, std::size_t len) {
    return SendToBoards(ip, bytes, len);
}

int TvBoardService::SendHeartbeatReply(const QString& ip) {
    char buf[512];
    TMySendData r;
    r.messageId = kHeartbeatReply;
    r.boardIp = ip;
    const std::size_t n = BuildBoardMessage(buf, sizeof buf, r, false);
    if (n == 0) return -1;
    // However fast a board beats: its replies make a line a minute.
    int count = 0;
    bool due = false;
    {
        std::lock_guard lock(replyLogLock_);
        LineDue& d = replyLogged_[ip];
        due = lineDue(d.at, d.count, &count);
    }
    if (due) logLine(boardMessageLine(r, std::string_view(buf, n)) + timesText(count));
    SendToBoards(ip, buf, n);
    return 0;
}

void TvBoardService::UdpSendFrame(const QString& host, int port, const char* bytes, std::size_t len, bool closeAfter) {
    logLine("udp in MessageSend ");
    {
        std::lock_guard lock(udpClientLock_);
        if (udpClientFd_ < 0) udpClientFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (udpClientFd_ >= 0 && ::inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr) == 1)
            ::sendto(udpClientFd_, bytes, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (closeAfter && udpClientFd_ >= 0) {
            ::close(udpClientFd_);
            udpClientFd_ = -1;
        }
    }
    logLine("udp out MessageSend end");
}

// ---------------------------------------------------------------------------
// UDP side

void TvBoardService::udpLoop() {
    std::vector<char> buf(65536);
    refreshKnownBoards("TvBoardUdp");  // the first answers are judged by the table too
    while (!stopping_) {
        if (udpFd_ < 0) {
            if (!pause(config_.listenRetry)) break;
            if (openUdp()) logLine("udp 端口" + QString::number(udpPort_) + "开始监听");
            continue;
        }
        pollfd p{udpFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(udpFd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
        const std::string_view d(buf.data(), static_cast<std::size_t>(n));
        if (logDatagram(ip)) {
            // The first bytes and the length: a long datagram never makes a long line.
            const std::string_view shown = d.substr(0, kLoggedDatagramBytes);
            logLine("[" + QString(ip) + "] udp AData[:" + QString::fromStdString(app::toHexText(shown)) +
                    (shown.size() < d.size() ? "..." : "") + "] Size[:" + QString::number(n) + "]");
        }
        HandleBoardUdpMessage(d, ip);
    }
    db::releaseThreadConnection();
}

bool TvBoardService::logDatagram(const QString& ip) {
    const std::int64_t second = QDateTime::currentSecsSinceEpoch();
    if (second != logSecond_) {
        if (datagramsNotLogged_ > 0)
            logLine("udp 数据过多，" + QString::number(datagramsNotLogged_) + "个数据报未记录");
        logSecond_ = second;
        linesThisSecond_.clear();
        datagramsNotLogged_ = 0;
    }
    // Lines for many addresses in one second: the first ones are kept.
    const bool room = linesThisSecond_.size() < kLoggedAddressesPerSecond || linesThisSecond_.count(ip);
    if (room && ++linesThisSecond_[ip] <= kDatagramLinesPerSecond) return true;
    ++datagramsNotLogged_;
    return false;
}

bool TvBoardService::mayAddBoard(db::Connection& c, const QString& sender) {
    const auto now = std::chrono::steady_clock::now();
    if (now - minuteStart_ >= std::chrono::minutes(1)) {
        minuteStart_ = now;
        addedThisMinute_ = 0;
    }
    bool ok = addedThisMinute_ < config_.newBoardsPerMinute;
    if (ok) {
        const int rows = countBoards(c);
        ok = rows >= 0 && rows < config_.maxBoards;
    }
    if (ok) {
        ++addedThisMinute_;
        return true;
    }
    // Refusals: one line a minute.
    if (lastRefusalLog_ != std::chrono::steady_clock::time_point{} && now - lastRefusalLog_ < std::chrono::minutes(1)) {
        ++refusalsNotLogged_;
        return false;
    }
    logLine("[" + sender + "] 新电视看板过多，不再登记(每分钟" + QString::number(config_.newBoardsPerMinute) + "个，共" +
            QString::number(config_.maxBoards) + "个)" +
            (refusalsNotLogged_ > 0 ? "，另有" + QString::number(refusalsNotLogged_) + "次未记录" : QString()));
    lastRefusalLog_ = now;
    refusalsNotLogged_ = 0;
    return false;
}

void TvBoardService::HandleBoardUdpMessage(std::string_view datagram, const QString& sender) {
    const std::optional<ReceivedFrame> f = readBoardDatagram(datagram);
    if (!f || f->kind != ReceivedFrame::Message || f->message != "push_tvboard_gettcpip") return;
    const QJsonValue v = f->object.value("data").toObject().value("device");
    QString device = v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    if (sender.isEmpty()) return;
    device.remove(':');
    // A board without an identifier would share a row with every other one.
    if (device.trimmed().isEmpty()) {
        logLine("[" + sender + "] udp 无设备标识，忽略");
        return;
    }
    // The limits come first, from what is held of the table: an address
    // registers once in a while, new rows come so many a minute.
    if (!registrationDue(sender)) return;
    QStringList rows;
    bool back = false;
    {
        std::lock_guard lock(knownLock_);
        if (auto it = devices_.find(device); it != devices_.end()) rows = it->second;
        auto r = returning_.find(sender.toStdString());
        back = r != returning_.end() && r->second == device;
    }
    db::Connection* c = db::threadConnection("TvBoardUdp");
    if (!c) {
        logLine("[" + sender + "] 电视看板登记失败");
        return;
    }
    if (rows.isEmpty() && !mayAddBoard(*c, sender)) return;
    // The row of a board connected from another address stays with it,
    // unless this is the address the row had before that one took it.
    QStringList others;
    for (const QString& ip : rows) {
        if (ip == sender || ip.isEmpty()) continue;
        if (!back && tcp_.connected(ip.toStdString())) {
            if (logDatagram(sender)) logLine("[" + sender + "] 设备标识" + device + "属于在线看板" + ip + "，拒绝登记");
            return;
        }
        others << ip;
    }
    if (!RegisterBoard(*c, device, sender)) logLine("[" + sender + "] 电视看板登记失败");
    registered(device, sender, others, back);
    startWorker(kGetTcpIp, sender, device);
}

bool TvBoardService::registrationDue(const QString& sender) {
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t sweep = sweeps_;
    auto it = registeredAt_.find(sender);
    if (it != registeredAt_.end() && it->second.sweep == sweep && now - it->second.at < kRegisterEvery) {
        int count = 0;
        if (lineDue(lastRepeatLog_, repeatsNotLogged_, &count))
            logLine("[" + sender + "] udp 登记过于频繁，" + QString::number(count) + "次未处理");
        return false;
    }
    if (registeredAt_.size() >= kRegistrationsHeld)
        for (auto i = registeredAt_.begin(); i != registeredAt_.end();)
            i = now - i->second.at >= kRegisterEvery ? registeredAt_.erase(i) : std::next(i);
    registeredAt_[sender] = Registered{now, sweep};
    return true;
}

void TvBoardService::registered(const QString& device, const QString& ip, const QStringList& others, bool back) {
    std::vector<std::string> closing;
    {
        std::lock_guard lock(knownLock_);
        ++knownChanges_;
        devices_[device] = QStringList{ip};
        known_.insert(ip.toStdString());
        if (back) {
            // The board is back: the newcomer's connection and address go.
            returning_.erase(ip.toStdString());
            for (const QString& o : others) {
                bool inUse = false;
                for (const auto& [d, ips] : devices_) inUse = inUse || ips.contains(o);
                if (!inUse) known_.erase(o.toStdString());
                closing.push_back(o.toStdString());
            }
        } else if (!others.isEmpty()) {
            // Re-pointed while its board was away: the first address is the one remembered.
            bool held = false;
            for (const auto& [from, d] : returning_) held = held || d == device;
            if (!held && returning_.size() < static_cast<std::size_t>(std::max(1, config_.maxBoards)))
                returning_[others.front().toStdString()] = device;
        }
    }
    for (const std::string& o : closing) tcp_.disconnect(o, "设备标识已归还原地址 DisConnect Ip=");
}

void TvBoardService::takeBackReturned() {
    std::vector<std::pair<std::string, QString>> back;
    {
        std::lock_guard lock(knownLock_);
        for (const std::string& ip : returned_)
            if (auto it = returning_.find(ip); it != returning_.end()) back.emplace_back(ip, it->second);
        returned_.clear();
    }
    for (const auto& [ip, device] : back) {
        db::Connection* c = db::threadConnection("ThreadTcpServer");
        const QString address = QString::fromStdString(ip);
        if (!c || !RegisterBoard(*c, device, address)) {
            logLine("[" + address + "] 电视看板登记失败");
            continue;
        }
        QStringList others;
        {
            std::lock_guard lock(knownLock_);
            if (auto it = devices_.find(device); it != devices_.end())
                for (const QString& o : it->second)
                    if (o != address) others << o;
        }
        logLine("[" + address + "] 看板回到原地址，取回设备标识" + device);
        registered(device, address, others, true);
    }
}

// ---------------------------------------------------------------------------
// Board workers

void TvBoardService::startWorker(int id, const QString& ip, const QString& deviceId,
                                 std::shared_ptr<SweepObserver> observer) {
    logLine("[TvTcpDev.Create]电视看板[" + QString::number(id) + "]: 启动");
    {
        std::lock_guard lock(jobLock_);
        if (!running_ || stopping_) return;
        if (isGroup(id) && !groupsWaiting_.insert(id).second) return;  // that run is still to come
        if (jobs_.size() >= config_.maxQueuedRuns) {
            if (isGroup(id)) groupsWaiting_.erase(id);
            int count = 0;
            LineDue& d = busyLogged_[id];
            if (lineDue(d.at, d.count, &count))
                logLine("[TvTcpDev.Create]电视看板[" + QString::number(id) + "]: 任务过多，未启动" + timesText(count));
            return;
        }
        jobs_.push_back(Job{id, ip, deviceId, std::move(observer)});
    }
    jobCv_.notify_one();
}

int TvBoardService::runsDone(int id) const {
    std::lock_guard lock(jobLock_);
    auto it = runsDone_.find(id);
    return it == runsDone_.end() ? 0 : it->second;
}

void TvBoardService::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobLock_);
            jobCv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!pause(std::chrono::milliseconds(50))) break;
        if (isGroup(job.id)) {
            // One run of a group at a time, so that counts never arrive out of order.
            std::lock_guard run(groupRunLock_[job.id == kGroupAll ? 0 : 1]);
            {
                std::lock_guard lock(jobLock_);
                groupsWaiting_.erase(job.id);
            }
            runJob(job);
        } else {
            runJob(job);
        }
        std::lock_guard lock(jobLock_);
        ++runsDone_[job.id];
    }
    db::releaseThreadConnection();
}

void TvBoardService::runJob(const Job& job) {
    if (job.id == kServiceOnLine) return sweep(job);
    if (job.id == kGetTcpIp) return tcpAddressReply(job);
    db::Connection* c = db::threadConnection("TvTcpDev");
    if (!c) {
        logLine("[TvTcpDev.Execute]自动下载异常11：数据库未连接");
        return;
    }
    const QDate today = QDate::currentDate();
    QString error;
    bool ok = true;
    auto step = [&](int id) {
        if (!ok || stopping_) return;
        switch (id) {
        case kTitle: ok = SendTitle(*c, *this, &error); break;
        case kNotice: ok = SendNotice(*c, *this, &error); break;
        case kGroupState: ok = SendGroupState(*c, *this, today, &error); break;
        case kJobState: ok = SendJobState(*c, *this, today, &error); break;
        case kAccessState: ok = SendAccessState(*c, *this, today, &error); break;
        default: break;
        }
    };
    switch (job.id) {
    case kGroupAll:
        for (int id : {kTitle, kNotice, kGroupState, kJobState, kAccessState}) step(id);
        break;
    case kGroupCounts:
        for (int id : {kGroupState, kJobState, kAccessState}) step(id);
        break;
    default:
        step(job.id);
    }
    if (!ok) logLine("[TvTcpDev.Execute]自动下载异常11：" + (error.isEmpty() ? c->lastError() : error));
}

void TvBoardService::sweep(const Job& job) {
    logLine("启动搜索TV设备线程");
    ++sweeps_;  // every address may answer this one
    if (db::Connection* c = db::threadConnection("TvTcpDev")) setAllBoardsOffline(*c);
    SweepObserver* page = job.observer.get();
    if (page) emit page->started();
    const QStringList parts = localIp_.split('.');
    if (parts.size() != 4) {
        logLine("udp 搜索IP异常:" + localIp_);
        if (page) emit page->finished();
        swept_ = true;
        return;
    }
    const QString prefix = parts.mid(0, 3).join('.') + ".";
    TMySendData r;
    r.messageId = kServiceOnLine;
    r.payload = "{\"ip\":" + quoteJson(localIp_) + ",\"port\":" + quoteJson(QString::number(udpPort_)) + "}";
    std::vector<char>& buf = frameBuffer();
    const std::size_t n = BuildBoardMessage(buf.data(), kBoardFrameBuffer, r);
    if (n == 0) {
        if (page) emit page->finished();
        logLine("udp 搜索IP:iLen:0");
        swept_ = true;
        return;
    }
    logLine("udp 发送数据[:" + r.payload + "]");
    for (int host = 1; host <= 255; ++host) {
        if (host == 254 && page) emit page->refreshList();
        if (!pause(config_.sweepPause)) break;
        if (page) emit page->probing(host);
        const QString ip = prefix + QString::number(host);
        UdpSendFrame(ip, config_.boardPort, buf.data(), n, host == 255);
        logLine("udp 搜索IP:" + ip);
    }
    if (page) emit page->finished();
    logLine("udp 搜索完成");
    swept_ = true;
}

void TvBoardService::tcpAddressReply(const Job& job) {
    logLine("启用TV设备");
    TMySendData r;
    r.messageId = kGetTcpIp;
    r.boardIp = job.ip;
    r.payload = "{\"device\":" + quoteJson(job.deviceId) + ",\"ip\":" + quoteJson(localIp_) +
                ",\"port\":" + quoteJson(QString::number(tcp_.port())) + "}";
    std::vector<char>& buf = frameBuffer();
    const std::size_t n = BuildBoardMessage(buf.data(), kBoardFrameBuffer, r);
    if (n == 0 || job.ip.isEmpty()) {
        logLine("udp IP:" + job.ip + "iLen:" + QString::number(n));
        return;
    }
    UdpSendFrame(job.ip, config_.boardPort, buf.data(), n, true);
    logLine("upd IP:" + job.ip);
}

// ---------------------------------------------------------------------------
// The four service threads

void TvBoardService::seen(const QString& ip) {
    std::lock_guard lock(seenLock_);
    lastSeen_[ip] = QDateTime::currentDateTime();
}

std::map<QString, QString> TvBoardService::lastSeen() const {
    std::lock_guard lock(seenLock_);
    std::map<QString, QString> out;
    for (const auto& [ip, t] : lastSeen_) out[ip] = dayTime(t);
    return out;
}

bool TvBoardService::knownBoard(const std::string& ip) {
    std::lock_guard lock(knownLock_);
    return known_.count(ip) > 0 || returning_.count(ip) > 0;
}

void TvBoardService::refreshKnownBoards(const char* thread) {
    db::Connection* c = db::threadConnection(thread);
    // A read that a registration overtook is stale: read again.
    for (int attempt = 0; c && attempt < 3; ++attempt) {
        std::uint64_t changes = 0;
        {
            std::lock_guard lock(knownLock_);
            changes = knownChanges_;
        }
        std::set<std::string> now;
        std::map<QString, QStringList> devices;
        if (!readBoardAddresses(*c, &now, &devices)) return;
        std::lock_guard lock(knownLock_);
        if (changes != knownChanges_) continue;
        known_.swap(now);
        devices_.swap(devices);
        return;
    }
}

void TvBoardService::ThreadTcpServer() {
    auto nextTry = std::chrono::steady_clock::now() + config_.listenRetry;
    while (!stopping_) {
        if (!tcpBound_ && std::chrono::steady_clock::now() >= nextTry) {
            nextTry = std::chrono::steady_clock::now() + config_.listenRetry;
            if ((tcpBound_ = tcp_.start(config_.bindIp, config_.tcpPort)))
                logLine("TCP 端口" + QString::number(tcp_.port()) + "开始监听");
        }
        if (auto e = receiveRing_.popWait(std::chrono::milliseconds(50))) handleFrame(*e);
        takeBackReturned();
    }
    db::releaseThreadConnection();
}

void TvBoardService::handleFrame(const BoardFrameEntry& e) {
    const std::string bytes = QByteArray::fromHex(QByteArray::fromStdString(e.hex)).toStdString();
    const ReceivedFrame f = readReceivedFrame(bytes);
    const QString ip = QString::fromStdString(e.ip);
    switch (f.kind) {
    case ReceivedFrame::Heartbeat: {
        seen(ip);
        const auto now = std::chrono::steady_clock::now();
        // A line a minute and a state write every few seconds per board, however fast it beats.
        int count = 0;
        LineDue& d = beatLogged_[ip];
        if (lineDue(d.at, d.count, &count))
            logLine("[" + ip + "] tcp rev HEARTBEAT [" + QString::fromStdString(e.hex) + "]" + timesText(count));
        SendHeartbeatReply(ip);
        auto written = stateWritten_.find(ip);
        if (written == stateWritten_.end() || now - written->second >= kHeartbeatStateEvery) {
            stateWritten_[ip] = now;
            if (db::Connection* c = db::threadConnection("ThreadTcpServer")) SetBoardStateByIp(*c, ip, "1");
        }
        break;
    }
    case ReceivedFrame::Message:
        seen(ip);
        logLine("[" + ip + "] tcp rev data [" + f.body + "]");
        break;
    case ReceivedFrame::Discarded:
        logLine("[" + ip + "] tcp rev 丢弃 [" + QString::number(bytes.size()) + "]");
        break;
    }
}

void TvBoardService::ThreadPushRecord() {
    logLine("[ThreadPushRecord.Execute ] 启动识别记录推送线程");
    // Passes that waited in the ring (a restart) go out once the boards that
    // answer the start's sweep are on line again.
    while (!swept_ && pause(std::chrono::milliseconds(50))) {
    }
    app::setBoardRecordReaderRunning(true);
    while (!stopping_)
        if (auto r = app::boardRecordRing().popWait(std::chrono::milliseconds(50))) pushRecord(*r);
    app::setBoardRecordReaderRunning(false);
    db::releaseThreadConnection();
}

void TvBoardService::pushRecord(const app::TDevSendTvRecord& e) {
    const std::optional<QDateTime> t = app::StrToDateTimeEx(e.snapTime);
    if (!t) {
        logLine("[ThreadPushRecord.Execute ]时间格式错误:" + e.snapTime);
        return;
    }
    TMySendData r;
    r.messageId = kCompareRecord;
    r.personName = e.name;
    r.personJob = e.workType;
    r.passTime = t->toString("hh:mm:ss");
    r.direction = directionFlag(e.direction);
    r.snapPath = e.snapPath;
    std::vector<char>& buf = frameBuffer();
    const std::size_t n = BuildBoardMessage(buf.data(), kBoardFrameBuffer, r);
    if (n == 0) return;
    db::Connection* c = db::threadConnection("ThreadPushRecord");
    std::vector<BoardRow> boards;
    QString error;
    if (!c || !readBoards(*c, &boards, &error)) {
        logLine("[ThreadPushRecord.Execute ]" + (c ? error : QString("数据库未连接")));
        return;
    }
    bool reached = false;
    for (const BoardRow& b : boards) {
        if (b.state.trimmed() != "1" || !isLinked(b.linked, e.ip)) continue;
        SendToBoards(b.ip, buf.data(), n);
        reached = true;
    }
    // One run refreshes the counts of every connected board.
    if (reached) startWorker(kGroupCounts);
}

void TvBoardService::MyThreadStatistic() {
    while (!stopping_) {
        if (db::Connection* c = db::threadConnection("MyThreadStatistic"))
            ComputeStatistics(*c, QDate::currentDate(), statistics());
        if (!pause(config_.statisticsPause)) break;
    }
    db::releaseThreadConnection();
}

void TvBoardService::MyThreadTvOnline() {
    for (int counter = 0; !stopping_; ++counter) {
        if (!pause(config_.watchPass)) break;
        if (counter % 500 == 0) {
            for (const std::string& s : tcp_.takePending()) {
                const QString ip = QString::fromStdString(s);
                logLine("[" + ip + "] 首次连接开始发送数据");
                if (db::Connection* c = db::threadConnection("MyThreadTvOnline")) SetBoardStateByIp(*c, ip, "1");
                startWorker(kGroupAll);
                logLine("[" + ip + "] 首次连接发送数据完成");
            }
        }
        if (counter % 800 == 0) {
            counter = 0;
            refreshKnownBoards("MyThreadTvOnline");
            std::map<QString, QDateTime> seenNow;
            {
                std::lock_guard lock(seenLock_);
                seenNow = lastSeen_;
            }
            const QDateTime now = QDateTime::currentDateTime();
            for (const auto& [ip, at] : seenNow) {
                logLine("[" + ip + "] 在线检测" + dayTime(at));
                if (std::abs(at.msecsTo(now)) < config_.offlineAfter.count() || tcp_.connected(ip.toStdString()))
                    continue;
                if (db::Connection* c = db::threadConnection("MyThreadTvOnline")) SetBoardStateByIp(*c, ip, "0");
                logLine("[" + ip + "] 设备断线");
            }
        }
    }
    db::releaseThreadConnection();
}

}  // namespace boards
