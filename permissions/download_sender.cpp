// Scheduler pass and per-terminal sender of the automatic person download.
#include "permissions/download_sender.h"

#include <pthread.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <exception>

#include "base/log.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"

namespace perm {
namespace {

// Downloads pending person rows to the terminals in the background. Timer_MyTh021 runs a pass on
// its own thread; the pass loads the rows of each free online terminal, claims the terminal
// through DownBusy and launches one MyThread022 for it. That sender takes its list row by row,
// calls the terminal, writes the outcome back and finally clears DownBusy, without which later
// passes would go on skipping the terminal. configure has to come first, as a pass without
// settings starts nothing. PersonDownloadHold stops passes and senders alike.
constexpr const char* kOnlineState = "在线";

QString nowText() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

// Where the terminal stands now: its current login handle, or -1 when the
// entry is gone or off line (a reconnect gives a new handle). Found by its
// key: an edit or a network change gives the entry another address.
int currentHandle(int devAutoId) {
    int handle = -1;
    app::terminalTable().withAutoId(devAutoId, [&](app::TDevInfo_FirstMain& e) {
        if (e.DevState == kOnlineState) handle = e.LoginHandle;
    });
    return handle;
}

}  // namespace

DownloadNotifier& downloadNotifier() {
    static DownloadNotifier* n = new DownloadNotifier;   // lives as long as the process
    return *n;
}

QString ProgressText(int n, int k, const QString& ip) {
    return QString("同步总数:%1,当前数:%2,设备:%3").arg(n).arg(k).arg(ip);
}

// PersonUpdate and PersonDelete keep a reference to w, so w must outlive the returned calls and
// every copy of them.
PersonCalls WrapperCalls(TDemoFun_Unit& w) {
    PersonCalls c;
    c.PersonUpdate = [&w](int handle, const QString& personId, const QString& name, const QString& kind,
                          const QString& card, const QString& idCard, const QString& from, const QString& to,
                          const QString& photo, const QString& unused, const QString& periods, const QString& week) {
        return w.PersonUpdate(handle, personId, name, kind, card, idCard, from, to, photo, unused, periods, week);
    };
    c.PersonDelete = [&w](int handle, const QString& personId) { return w.PersonDelete(handle, personId); };
    c.ResultText = [](int code) { return TDemoFun_Unit::ResultText(code); };
    return c;
}

// ---- sender -----------------------------------------------------------------

MyThread022::MyThread022(std::shared_ptr<const SenderSettings> settings, int devAutoId, QString ip,
                         std::vector<TDownPerInfo> list)
    : settings_(std::move(settings)), devAutoId_(devAutoId), ip_(std::move(ip)), list_(std::move(list)) {}

void MyThread022::WriteLog(const QString& text) {
    app::WriteLogFile(text, QDate::currentDate().toString("yyyyMMdd") + "DownPerInfo.txt");
}

SendResult SendPersonUpdate(const SenderSettings& s, const TDownPerInfo& row, int handle) {
    SendResult res;
    QString photo;
    bool photoThere = false;
    if (!row.photoPath.trimmed().isEmpty()) {
        QString rel = row.photoPath.trimmed();
        // The photo path is joined to programFolder without a separator, so the folder must end in
        // a slash and rel must not start with one: "\photo\12.jpg" becomes "photo/12.jpg".
        rel.replace('\\', '/');
        while (rel.startsWith('/')) rel.remove(0, 1);
        photo = s.programFolder + rel;
        photoThere = QFileInfo(photo).isFile();
        // Taken before the call: a file replaced during it counts as not sent.
        res.photo = {photo, photoThere ? PhotoDigest(photo) : QByteArray()};
    }
    res.code = s.calls.PersonUpdate(handle, row.personId, row.name.trimmed(), "1", row.cardNumber, row.idCardNumber,
                                    row.startTime, row.expireTime, photo, QString(), row.passPeriod, row.weekMask);
    // Person and face are judged apart. Code 0 with the photo file missing gives the person
    // kStateOnTerminal but the face kStateNone with kPhotoMissingNote; an empty photoPath gives
    // the same states without the note. Any other code leaves both pending with the same text.
    if (res.code == 0) {
        res.personState = res.faceState = kStateOnTerminal;
        if (!photoThere) {
            // The person is there, the face is not: never report it as sent.
            res.faceState = kStateNone;
            if (!photo.isEmpty()) res.faceNote = kPhotoMissingNote;
        }
    } else {
        res.personState = res.faceState = kStatePending;
        res.personNote = res.faceNote = s.calls.ResultText(res.code);
    }
    return res;
}

// Returning false ends the whole run, and only a cancel whose database row could not be removed
// does that. A failed terminal call returns true and leaves the decision to stop to the failure
// counter.
bool MyThread022::sendOne(db::Connection* conn, const TDownPerInfo& row, int handle, FailureCounter& failures,
                          SenderOutcome& out) {
    const PersonCalls& calls = settings_->calls;
    const QString now = nowText();
    if (row.opper == kOpSkip) {
        ++out.skipped;
        return true;
    }
    if (row.personId.isEmpty()) {
        // Nobody to address on the terminal: the row says why and waits for a
        // manual send (its code keeps it out of later passes).
        QString error;
        if (conn && !WriteSendResult(*conn, row, {}, kStatePending, kStatePending, kNoPersonNumberNote,
                                     kNoPersonNumberNote, kNoPersonNumberCode, now, &error))
            app::WriteSDKDataLog("Error10030:" + error);
        if (row.opper != kOpCancel) failures.onSendResult(kNoPersonNumberCode);
        ++out.failed;
        return true;
    }
    if (row.opper == kOpCancel) {
        // The terminal comes before the database: if the row went first and this call failed, no
        // record would be left that the person still has to be removed. Cancel rows report nothing
        // to failures.
        const int r = calls.PersonDelete(handle, row.personId);
        if (r == 0) {
            QString error;
            if (!conn || !DeleteCancelledRow(*conn, row.powAutoId, &error)) {
                app::WriteSDKDataLog("Error10030:" + error);
                return false;   // the row stays cancel pending
            }
            ++out.deleted;
        } else {
            ++out.failed;
        }
        WriteLog(QString("从【%1】删除人员【%2,%3】信息%4,Loginhandle:%5")
                     .arg(ip_, row.personId, row.name, r == 0 ? "成功" : "失败")
                     .arg(handle));
        return true;
    }
    // Add or update.
    const SendResult res = SendPersonUpdate(*settings_, row, handle);
    const int r = res.code;
    const int personState = res.personState, faceState = res.faceState;
    const QString personNote = res.personNote, faceNote = res.faceNote;
    // Counts the terminal's answer only; a write-back that fails below does not change it.
    ++(r == 0 ? out.sent : out.failed);
    failures.onSendResult(r);
    WriteLog(QString("[%1]Person_Update--[%2][%3] personId=%4").arg(ip_).arg(r).arg(personNote, row.personId));
    QString error;
    if (!conn || !WriteSendResult(*conn, row, res.photo, personState, faceState, personNote, faceNote, r, now, &error))
        app::WriteSDKDataLog("Error10030:write-back " + error);   // the row stays as it was: pending
    return true;
}

SenderOutcome MyThread022::Execute() {
    SenderOutcome out;
    db::Connection* conn = db::threadConnection("MyThread022");
    const int n = static_cast<int>(list_.size());
    WriteLog(ip_ + "开始同步人员信息:" + QString::number(n));
    // Made at the first row, so an empty list never counts as busy, and declared outside the try
    // so that the closing block can give it back before testing for idle.
    std::unique_ptr<SenderBusy> busy;
    try {
        FailureCounter failures;
        for (int k = 1; k <= n; ++k) {
            if (failures.shouldStop()) {
                WriteLog("[" + ip_ + "]续超过3条下载失败，本设备终止下载");
                out.stoppedByFailures = true;
                break;
            }
            // The mark is raised before the hold is tested. The other way round,
            // WaitForSendersIdle could find no sender between the two steps while this one went on
            // to its terminal.
            if (!busy) busy = std::make_unique<SenderBusy>();
            if (PersonDownloadHold().held()) {
                out.stoppedByHold = true;
                break;
            }
            const int handle = currentHandle(devAutoId_);
            if (handle < 0) {
                // Off line or gone: the rest waits for a pass that finds it back.
                out.stoppedOffline = true;
                break;
            }
            emit downloadNotifier().progress(ProgressText(n, k, ip_));
            // A hold taken during this pause is noticed only at the next row; the busy mark covers
            // the pause and the call, so waiters still see this sender.
            if (settings_->pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settings_->pauseMs));
            if (!sendOne(conn, list_[static_cast<std::size_t>(k - 1)], handle, failures, out)) break;
        }
    } catch (const std::exception& e) {
        app::WriteSDKDataLog(QString("Error10030:") + e.what());
    } catch (...) {
        app::WriteSDKDataLog("Error10030:unknown");
    }
    try {
        // Must come before the idle test below, or this sender would count itself and sendersIdle
        // would not be sent. The block stands after the first try so that it also runs when a row
        // threw.
        busy.reset();
        app::terminalTable().forEach([this](app::TDevInfo_FirstMain& e) {
            if (e.AutoId == devAutoId_) e.DownBusy = false;
        });
        if (!PersonDownloadBusy()) emit downloadNotifier().sendersIdle();
        WriteLog(ip_ + "开始同步人员结束:");
        emit downloadNotifier().terminalFinished(ip_);
    } catch (const std::exception& e) {
        app::WriteSDKDataLog(QString("Error10030_1:") + e.what());
    }
    return out;
}

// ---- downloader and scheduler pass --------------------------------------------

Downloader::~Downloader() {
    shutdown(std::chrono::seconds(5));
    std::lock_guard lock(m_);
    for (Worker& w : workers_)
        if (w.thread.joinable()) w.thread.detach();
}

void Downloader::configure(SenderSettings s) {
    std::lock_guard lock(m_);
    scene_.store(s.scene, std::memory_order_relaxed);
    // A new object replaces the old one instead of changing it: running senders keep the settings
    // they started with, and the next pass picks up the new ones.
    settings_ = std::make_shared<const SenderSettings>(std::move(s));
}

bool Downloader::configured() const { return settings() != nullptr; }

std::shared_ptr<const SenderSettings> Downloader::settings() const {
    std::lock_guard lock(m_);
    return settings_;
}

// The caller must hold m_. A worker sets done as part of its last locked step, so once it is seen
// here the thread no longer needs m_, and the join cannot deadlock.
void Downloader::reap() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load(std::memory_order_acquire)) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void Downloader::launch(std::string name, std::function<void()> body) {
    std::lock_guard lock(m_);
    reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Counted here under m_, not in the new thread, so waitIdle cannot see zero between the launch
    // and the thread's first step.
    ++running_;
    Worker w;
    w.done = done;
    w.thread = std::thread([this, name = std::move(name), body = std::move(body), done] {
        // Linux refuses thread names longer than 15 characters plus the terminator, so a longer
        // one is cut.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        try {
            body();
        } catch (...) {
        }
        // Runs on the worker itself and before running_ drops, so when waitIdle returns true,
        // every launched worker has passed this step.
        db::releaseThreadConnection();
        std::lock_guard l(m_);
        done->store(true, std::memory_order_release);
        --running_;
        cv_.notify_all();
    });
    workers_.push_back(std::move(w));
}

// Nothing here waits for an earlier pass, so passes may overlap; the claim on DownBusy keeps them
// from serving one terminal twice.
void Downloader::Timer_MyTh021() {
    launch("MyThread021", [this] { RunSchedulerPass(); });
}

// Returns the number of senders started, not finished. passEnded is also sent when the pass gives
// up early or an exception was logged.
int Downloader::RunSchedulerPass() {
    int started = 0;
    const auto s = settings();
    try {
        if (!s || PersonDownloadHold().held()) {
            emit downloadNotifier().passEnded();
            return 0;
        }
        db::Connection* conn = db::threadConnection("MyThread021");
        if (!conn) {
            app::WriteDayLog("自动下载异常11：no database connection", "DownPerhttpInfo.txt");
            emit downloadNotifier().passEnded();
            return 0;
        }
        const int scene = scene_.load(std::memory_order_relaxed);
        for (const app::TDevInfo_FirstMain& e : app::terminalTable().snapshot()) {
            if (e.DownBusy || e.DevIP.isEmpty() || e.DevState != kOnlineState || e.LoginHandle < 0) continue;
            try {
                const int count = CountPendingRows(*conn, e.AutoId);
                if (count <= 0) continue;
                std::vector<TDownPerInfo> rows;
                QString error;
                if (!LoadPendingRows(*conn, e.AutoId, scene, rows, &error)) {
                    app::WriteDayLog("自动下载异常11：" + error, "DownPerhttpInfo.txt");
                    continue;
                }
                bool claimed = false;   // test and set in one step under the table's lock
                // e comes from a snapshot and may be out of date, so DownBusy is tested again on
                // the live entry. If two passes both read false, the first sets it; the second
                // finds it true, keeps claimed false and drops its rows.
                app::terminalTable().withAutoId(e.AutoId, [&](app::TDevInfo_FirstMain& t) {
                    if (!t.DownBusy) claimed = t.DownBusy = true;
                });
                if (!claimed) continue;
                const QString ip = e.DevIP;
                const int devAutoId = e.AutoId;
                // Everything is captured by value because the snapshot entry is gone before the
                // sender ends; mutable lets the rows be moved on instead of copied.
                launch("MyThread022", [s, devAutoId, ip, rows = std::move(rows)]() mutable {
                    MyThread022(s, devAutoId, ip, std::move(rows)).Execute();
                });
                ++started;
            } catch (const std::exception& ex) {
                app::WriteDayLog(QString("自动下载异常11：") + ex.what(), "DownPerhttpInfo.txt");
            }
        }
    } catch (const std::exception& ex) {
        app::WriteDayLog(QString("自动下载异常11：") + ex.what(), "DownPerhttpInfo.txt");
    }
    emit downloadNotifier().passEnded();
    return started;
}

// Counts scheduler passes as well as senders. A worker that called this would wait out the limit,
// since it is counted itself.
bool Downloader::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    const bool idle = cv_.wait_for(lock, limit, [this] { return running_ == 0; });
    if (idle) reap();
    return idle;
}

void Downloader::shutdown(std::chrono::milliseconds limit) {
    // Kept in a member so that the hold outlasts this call: later passes end at once and senders
    // stop before their next row. Taken before the wait, or new senders could keep it from ending;
    // a second call adds no share.
    if (!shutdownHold_.holds()) shutdownHold_ = PersonDownloadHold().take();
    waitIdle(limit);
}

Downloader& downloader() {
    static Downloader d;
    return d;
}

}  // namespace perm
