// Visitor terminal threads: the collecting cycle, the per-terminal sender
// and the sign-out.
#include "visitors/visitor_download.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <map>

#include "base/helpers.h"
#include "base/log.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "permissions/download_hold.h"

namespace app {
namespace {

const QString kLog = "DownVisitorInfo.txt";
const QString kTime = "yyyy-MM-dd hh:mm:ss";

QDateTime judgeOf(const db::Query& q) {
    const QVariant v = q.field("Vis_JudgeDatetime");
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    if (const auto d = StrToDateTimeEx(t)) return *d;
    return {};
}

bool midnight(const QDateTime& d) { return !d.isValid() || d.time() == QTime(0, 0, 0); }

// A sender's answer never overwrites a sign-out (4) or a delete (5) made
// while it was sending.
void setState(db::Connection& c, const QString& personId, int state) {
    db::Query q(c);
    q.setSql("UPDATE FC_Visitor SET Vis_IsPower = :s WHERE Vis_PersonId = :pid "
             "AND (Vis_IsPower IS NULL OR Vis_IsPower NOT IN (4, 5))");
    q.bind("s", state);
    q.bind("pid", personId);
    q.execSql();
}

// Visitors on the terminals that have not ended (judged today or later, or
// never) are sent again, for a terminal that was off line when they were sent.
void resendCurrentVisitors(db::Connection& c, const QDateTime& now) {
    db::Query q(c);
    q.setSql("UPDATE FC_Visitor SET Vis_IsPower = 0 WHERE Vis_IsPower = 1 "
             "AND (Vis_JudgeDatetime IS NULL OR Vis_JudgeDatetime >= :today)");
    q.bind("today", now.date().toString("yyyy-MM-dd"));
    q.execSql();
}

// Senders inside their lists, over every VisitorDownload of the process.
std::atomic<int> g_senders{0};

// Online state of a terminal: the live device table first, else the list's copy.
QString liveState(const TDevInfo_Visitor& v) {
    QString state = v.dev.DevState;
    terminalTable().withEntry(v.ip, [&](TDevInfo_FirstMain& e) { state = e.DevState; });
    return state;
}

// Removals the terminals confirmed, by visitor: kept in memory while the
// visitor waits for the others (after a restart the terminals on line are
// asked once more). Expired (3) and refused visitors are kept apart: a
// refused one leaves the review terminals only and keeps its state.
class RemovalLedger {
public:
    struct Entry {
        std::set<QString> confirmed, asked;
    };
    void note(bool refused, const QString& personId, const QString& ip, bool confirmed) {
        std::lock_guard l(m_);
        Entry& e = book(refused)[personId];
        e.asked.insert(ip);
        if (confirmed) e.confirmed.insert(ip);
    }
    // False when the terminal confirmed it; else whether it was asked before.
    bool wanted(bool refused, const QString& personId, const QString& ip, bool* again) const {
        std::lock_guard l(m_);
        const auto& b = refused ? refused_ : expired_;
        const auto it = b.find(personId);
        *again = it != b.end() && it->second.asked.count(ip) > 0;
        return it == b.end() || !it->second.confirmed.count(ip);
    }
    // Visitors every terminal of `listed` confirmed, taken out of the book.
    std::vector<QString> takeComplete(bool refused, const std::set<QString>& listed) {
        std::lock_guard l(m_);
        std::vector<QString> done;
        auto& b = book(refused);
        for (auto it = b.begin(); it != b.end();) {
            if (std::includes(it->second.confirmed.begin(), it->second.confirmed.end(), listed.begin(), listed.end())) {
                done.push_back(it->first);
                it = b.erase(it);
            } else {
                ++it;
            }
        }
        return done;
    }
    // Forgets visitors no longer waiting for this kind of removal.
    void keepOnly(bool refused, const std::set<QString>& waiting) {
        std::lock_guard l(m_);
        std::erase_if(book(refused), [&](const auto& e) { return !waiting.count(e.first); });
    }
    void forget(const QString& personId) {
        std::lock_guard l(m_);
        expired_.erase(personId);
    }

private:
    std::map<QString, Entry>& book(bool refused) { return refused ? refused_ : expired_; }
    mutable std::mutex m_;
    std::map<QString, Entry> expired_, refused_;
};

RemovalLedger& removalLedger() {
    static RemovalLedger l;
    return l;
}

void setSignedOut(db::Connection& c, const QString& personId) {
    db::Query q(c);
    q.setSql("UPDATE FC_Visitor SET Vis_IsPower = 4 WHERE Vis_PersonId = :pid AND Vis_IsPower = 3");
    q.bind("pid", personId);
    q.execSql();
}

}  // namespace

QString visitorPassPeriod(const QDateTime& judge, const QString& setTime) {
    if (!midnight(judge)) return "00:00:00," + judge.time().toString("hh:mm:ss");
    return setTime;
}

QString visitorEndTime(const QDateTime& judge, const QString& setTime, const QString& setTimeMode,
                       const QDateTime& now) {
    if (!judge.isValid()) return now.date().toString("yyyy-MM-dd") + " 23:59:59";
    if (!midnight(judge)) return judge.toString(kTime);
    const QStringList items = setTime.split(',');
    const QString date = judge.date().toString("yyyy-MM-dd");
    if (setTimeMode != "1") return date + " " + items.value(1).trimmed();
    const QString start = items.value(0).trimmed();
    const QString end = (setTime.count(',') >= 3 ? items.value(3) : items.value(1)).trimmed();
    const QTime s = QTime::fromString(start, "hh:mm:ss"), e = QTime::fromString(end, "hh:mm:ss");
    if (s.isValid() && e.isValid() && s > e && judge.date() == now.date())
        return judge.date().addDays(1).toString("yyyy-MM-dd") + " " + end;
    return date + " " + end;
}

int markExpiredVisitors(db::Connection& c, const QDateTime& now) {
    // The cut-off is computed here and bound: the same statement on every engine.
    db::Query q(c);
    q.setSql("UPDATE FC_Visitor SET Vis_IsPower = 3 WHERE (Vis_IsPower IS NULL OR Vis_IsPower NOT IN (3, 4)) "
             "AND Vis_JudgeDatetime IS NOT NULL AND Vis_JudgeDatetime <= :cutoff");
    q.bind("cutoff", now.addDays(-1).toString(kTime));
    if (!q.execSql()) return -1;
    return q.rowsAffected();
}

std::vector<TDownVisitorInfo> collectVisitors(db::Connection& c, const TDevInfo_Visitor& t, const QDateTime& now) {
    std::vector<TDownVisitorInfo> out;
    db::Query q(c);
    const bool review = t.VisS_NeedSetFlag == 1;
    q.setSql(QString("SELECT * FROM FC_Visitor WHERE (Vis_IsPower IS NULL OR Vis_IsPower NOT IN (1, 4, 5))") +
             (review ? " AND (Vis_VerifyState IN (:ok, :no) OR Vis_IsPower = 3)" : "") +
             " ORDER BY Vis_CreateTime, Vis_AutoId");
    if (review) {
        q.bind("ok", QString("已通过"));
        q.bind("no", QString("已拒绝"));
    }
    if (!q.open()) return out;
    bool portOk = false;
    const int port = t.dev.DevPort.toInt(&portOk);
    for (; !q.eof(); q.next()) {
        TDownVisitorInfo d;
        d.personId = q.fieldText("Vis_PersonId");
        d.ip = t.ip;
        d.port = portOk ? port : 8090;
        d.password = t.dev.DevPassword;
        d.name = q.fieldText("Vis_Name");
        d.icNum = q.fieldText("Vis_IcNum");
        d.idNum = q.fieldText("Vis_ID");
        const QDateTime judge = judgeOf(q);
        d.passPeriod = visitorPassPeriod(judge, t.VisS_SetTime);
        d.endTime = visitorEndTime(judge, t.VisS_SetTime, t.VisS_SetTimeMode, now);
        d.picturePath = ResolvePicturePath(q.fieldText("Vis_PathPic1"));
        d.isPower = q.fieldText("Vis_IsPower");
        d.removeOnly = review && d.isPower != "3" && q.fieldText("Vis_VerifyState") != "已通过";
        const QString io = q.fieldText("Vis_InOutModeInt");
        d.inOutMode = io.isEmpty() ? 1 : io.toInt();
        out.push_back(d);
    }
    return out;
}

bool isVisitorDataFault(int code) { return code >= 26 && code <= 33; }

int visitorSendersRunning() { return g_senders.load(); }

// The cycle's senders; the last one to finish ends the removals that every
// listed terminal has confirmed.
struct VisitorDownload::Removals {
    std::mutex m;
    std::set<QString> listed;   // addresses of the list
    std::size_t senders = 0;    // senders of the cycle still to finish, under m
    void senderDone(db::Connection* c) {
        {
            std::lock_guard l(m);
            if (--senders > 0) return;
        }
        const std::vector<QString> done = removalLedger().takeComplete(false, listed);
        if (c)
            for (const QString& personId : done) setSignedOut(*c, personId);
    }
};

VisitorDownload::VisitorDownload(TDemoFun_Unit& dev, Callbacks cb) : dev_(dev), cb_(std::move(cb)) {}

VisitorDownload::~VisitorDownload() { waitIdle(); }

bool VisitorDownload::busy(const QString& ip) const {
    std::lock_guard l(m_);
    return busy_.count(ip) > 0;
}

bool VisitorDownload::startCycle() {
    if (cycleRunning_.exchange(true)) return false;
    if (cycle_.joinable()) cycle_.join();
    cycle_ = std::thread([this] {
        if (db::Connection* c = db::threadConnection("ThreadGetVisitorInfo")) runCycle(*c, QDateTime::currentDateTime());
        db::releaseThreadConnection();
        cycleRunning_ = false;
        if (cb_.cycleDone) cb_.cycleDone();
    });
    return true;
}

void VisitorDownload::runCycle(db::Connection& c, const QDateTime& now) {
    reap(false);
    if (running_.load() > 0) {
        WriteDayLog("[ThreadGetVisitorInfo.Execute AuToVisitor = True ]访客下载中:", kLog);
        return;
    }
    if (perm::VisitorDownloadHold().held()) return;
    try {
        const std::vector<TDevInfo_Visitor> terminals = visitorTerminals().snapshot();
        auto removals = std::make_shared<Removals>();
        // A terminal that has come on line gets the visitors sent while it was away.
        std::set<QString> listed, online;
        bool returned = false;
        for (const TDevInfo_Visitor& t : terminals) {
            if (t.ip.isEmpty()) continue;
            listed.insert(t.ip);
            if (liveState(t) != devices::kOnlineWord) continue;
            online.insert(t.ip);
            if (!online_.count(t.ip)) returned = true;
        }
        online_ = online;
        removals->listed = listed;
        if (returned) {
            markExpiredVisitors(c, now);
            resendCurrentVisitors(c, now);
        }
        // Removals every listed terminal confirmed (the list may have changed): ended.
        for (const QString& personId : removalLedger().takeComplete(false, listed)) setSignedOut(c, personId);
        // Every terminal's list is read before any sender starts, so that a
        // sender's state changes never hide a visitor from the next terminal.
        std::vector<std::pair<QString, std::vector<TDownVisitorInfo>>> work;
        bool reviewRead = false, anyRead = false;
        for (const TDevInfo_Visitor& t : terminals) {
            if (t.ip.isEmpty() || busy(t.ip) || liveState(t) != devices::kOnlineWord) continue;
            markExpiredVisitors(c, now);
            std::vector<TDownVisitorInfo> list = collectVisitors(c, t, now);
            anyRead = true;
            reviewRead = reviewRead || t.VisS_NeedSetFlag == 1;
            work.emplace_back(t.ip, std::move(list));
        }
        sortOutRemovals(work, listed, reviewRead, anyRead);
        std::erase_if(work, [](const auto& w) { return w.second.empty(); });
        std::lock_guard l(m_);
        std::erase_if(work, [&](const auto& w) { return !busy_.insert(w.first).second; });
        removals->senders = work.size();
        for (auto& [ip, list] : work) {
            ++running_;
            threads_.emplace_back([this, ip = ip, list = std::move(list), removals]() mutable {
                sender(ip, std::move(list), removals);
            });
        }
    } catch (const std::exception& e) {
        WriteDayLog(QString("[ThreadGetVisitorInfo.Execute]自动下载异常11：") + e.what(), kLog);
    }
}

void VisitorDownload::sortOutRemovals(std::vector<std::pair<QString, std::vector<TDownVisitorInfo>>>& work,
                                      const std::set<QString>& listed, bool reviewRead, bool anyRead) {
    RemovalLedger& book = removalLedger();
    // What waits for removal now; the book forgets the rest (sent again, or
    // ended otherwise). Expired ones are in every terminal's list, refused
    // ones in those of the review terminals.
    std::set<QString> expired, refused;
    for (const auto& [ip, list] : work)
        for (const TDownVisitorInfo& v : list) {
            if (v.isPower == "3") expired.insert(v.personId);
            else if (v.removeOnly) refused.insert(v.personId);
        }
    if (anyRead) book.keepOnly(false, expired);
    if (reviewRead) book.keepOnly(true, refused);
    // Each terminal is asked only what it has not confirmed; what it was
    // asked before comes after the rest of its list.
    for (auto& [ip, list] : work) {
        std::erase_if(list, [&, ip = ip](TDownVisitorInfo& v) {
            if (v.isPower != "3" && !v.removeOnly) return false;
            return !book.wanted(v.removeOnly, v.personId, ip, &v.again);
        });
        std::stable_partition(list.begin(), list.end(), [](const TDownVisitorInfo& v) { return !v.again; });
    }
    // Visitors that wait only for terminals off line: one line a cycle.
    std::set<QString> away, stillAsked;
    for (const QString& ip : listed)
        if (!online_.count(ip)) away.insert(ip);
    for (const auto& [ip, list] : work)
        for (const TDownVisitorInfo& v : list)
            if (v.isPower == "3") stillAsked.insert(v.personId);
    std::size_t waiting = 0;
    for (const QString& personId : expired) {
        if (stillAsked.count(personId)) continue;
        bool again = false;
        if (std::any_of(away.begin(), away.end(), [&](const QString& ip) { return book.wanted(false, personId, ip, &again); }))
            ++waiting;
    }
    if (waiting > 0)
        WriteDayLog("访客删除等待设备上线:" + QString::number(waiting) + ",设备:" + QStringList(away.begin(), away.end()).join(','),
                    kLog);
}

void VisitorDownload::sender(QString ip, std::vector<TDownVisitorInfo> list, std::shared_ptr<Removals> removals) {
    // This sender's own share: the person senders stay away while it runs.
    perm::DownloadHold::Token hold = perm::PersonDownloadHold().take();
    ++g_senders;  // counted before the hold is looked at: a sign-out waits for it
    db::Connection* c = db::threadConnection("TVisitorDownHttpToDevice");
    const int handle = FindDeviceHandle(ip);
    // Removals asked again are told in one line at the end, not one each.
    const bool onlyAgain = std::all_of(list.begin(), list.end(), [](const TDownVisitorInfo& v) { return v.again; });
    int again = 0, againDone = 0;
    if (!onlyAgain) WriteDayLog(ip + "开始同步访客信息:" + QString::number(list.size()), kLog);
    int failures = 0;
    try {
        for (std::size_t i = 0; i < list.size() && failures <= 3; ++i) {
            // A sign-out holds the visitor download: the list stops here.
            if (perm::VisitorDownloadHold().held()) {
                WriteDayLog(ip + "访客签退中，本设备暂停同步", kLog);
                break;
            }
            const TDownVisitorInfo& v = list[i];
            itemBusy_ = true;
            if (v.again) {
                const int r = dev_.PersonDelete(handle, v.personId);
                removalLedger().note(v.removeOnly, v.personId, ip, r == 0);
                ++again;
                if (r == 0) ++againDone;
                continue;
            }
            const QString label = "访客同步总数:" + QString::number(list.size()) + ",当前数:" + QString::number(i + 1) +
                                  ",设备:" + ip;
            if (cb_.showLabel) cb_.showLabel(label);
            WriteDayLog(label, kLog);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (v.isPower == "3" || v.removeOnly) {
                const int r = dev_.PersonDelete(handle, v.personId);
                WriteDayLog(ip + "Vis_Person_Delete--" + QString::number(r) + "] personId=" + v.personId, kLog);
                removalLedger().note(v.removeOnly, v.personId, ip, r == 0);
            } else if (v.isPower == "4") {
            } else {
                const int r = dev_.PersonUpdate(handle, v.personId, v.name.trimmed(), "3", v.icNum, v.idNum,
                                                QDateTime::currentDateTime().toString(kTime), v.endTime, v.picturePath,
                                                QString(), v.passPeriod, "FE");
                int state = 1;
                if (r == 0) {
                    failures = 0;
                } else {
                    state = 2;
                    failures = isVisitorDataFault(r) ? 0 : failures + 1;
                }
                WriteDayLog(ip + "Vis_Person_Update--" + QString::number(r) + "][" + TDemoFun_Unit::ResultText(r) +
                                "] personId=" + v.personId,
                            kLog);
                if (c) setState(*c, v.personId, state);
            }
            if (failures > 3) {
                WriteDayLog("[" + ip + "]续超过3条下载失败，本设备终止下载", kLog);
                break;
            }
        }
    } catch (const std::exception& e) {
        WriteDayLog(ip + QString("访客下载异常：") + e.what(), kLog);
    }
    if (again > 0)
        WriteDayLog(ip + "再次删除访客:" + QString::number(again) + ",成功:" + QString::number(againDone), kLog);
    itemBusy_ = false;
    removals->senderDone(c);
    db::releaseThreadConnection();
    --g_senders;
    hold.release();
    {
        std::lock_guard l(m_);
        busy_.erase(ip);
    }
    if (cb_.showLabel) cb_.showLabel(QString());
    if (!onlyAgain) WriteDayLog(ip + "开始同步访客结束:", kLog);
    --running_;
}

void VisitorDownload::reap(bool all) {
    std::vector<std::thread> done;
    {
        std::lock_guard l(m_);
        if (!all && running_.load() > 0) return;
        done.swap(threads_);
    }
    for (auto& t : done)
        if (t.joinable()) t.join();
}

void VisitorDownload::waitIdle() {
    if (cycle_.joinable()) cycle_.join();
    reap(true);
}

ThreadDeleteVisitor::ThreadDeleteVisitor(TDemoFun_Unit& dev, int tickedCount, QString operatorName, Callbacks cb)
    : dev_(dev), ticked_(tickedCount), operator_(std::move(operatorName)), cb_(std::move(cb)) {}

ThreadDeleteVisitor::~ThreadDeleteVisitor() { join(); }

void ThreadDeleteVisitor::start() {
    join();
    thread_ = std::thread([this] {
        int count = 0;
        if (db::Connection* c = db::threadConnection("ThreadDeleteVisitor")) count = run(*c);
        db::releaseThreadConnection();
        if (cb_.finished) cb_.finished(count);
    });
}

void ThreadDeleteVisitor::join() {
    if (thread_.joinable()) thread_.join();
}

int ThreadDeleteVisitor::run(db::Connection& c) {
    perm::DownloadHold::Token hold = perm::PersonDownloadHold().take();
    // No visitor sender starts or goes on while visitors leave the terminals;
    // one that is sending finishes its visitor first.
    perm::DownloadHold::Token visitorHold = perm::VisitorDownloadHold().take();
    for (int i = 0; i < waitForSendersMs / 20 && visitorSendersRunning() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteDayLog("手动签退访客开始", kLog);
    int count = 0;
    try {
        // The ticked visitors, read once: the marks are cleared as they are signed out.
        struct Ticked {
            QString personId, name;
        };
        std::vector<Ticked> ticked;
        {
            db::Query q(c);
            q.setSql("SELECT Vis_PersonId, Vis_Name FROM FC_Visitor WHERE Vis_Check <> 0 "
                     "AND (Vis_IsPower IS NULL OR Vis_IsPower NOT IN (4, 5)) ORDER BY Vis_AutoId");
            if (q.open())
                for (; !q.eof(); q.next()) ticked.push_back({q.fieldText("Vis_PersonId"), q.fieldText("Vis_Name")});
        }
        // An entry without an address (no device row) is no terminal.
        std::vector<TDevInfo_Visitor> terminals = visitorTerminals().snapshot();
        std::erase_if(terminals, [](const TDevInfo_Visitor& t) { return t.ip.isEmpty(); });
        // The rows this run reads decide the total (the starter's count may be stale).
        const int rows = ticked.empty() ? ticked_ : static_cast<int>(ticked.size());
        const int total = std::max(1, rows * std::max(1, static_cast<int>(terminals.size())));
        for (const Ticked& v : ticked) {
            // Signed out (4) only when every terminal confirmed the removal;
            // otherwise waiting for removal (3), asked again of each terminal.
            bool everywhere = true;
            for (const TDevInfo_Visitor& t : terminals) {
                const int handle = FindDeviceHandle(t.ip);
                ++count;
                if (cb_.progress)
                    cb_.progress(std::min(100, count * 100 / total), "正在签退访客【" + v.name + "】");
                const int r = dev_.PersonDelete(handle, v.personId);
                if (r != 0) everywhere = false;
                if (r == 0 || handle >= 0) removalLedger().note(false, v.personId, t.ip, r == 0);
                if (r == 0) {
                    db::Query log(c);
                    log.setSql("INSERT INTO FC_OpLog (Log_UserName, Log_Mark, Log_Time, Log_txt) "
                               "VALUES (:user, :mark, :time, :txt)");
                    log.bind("user", operator_);
                    log.bind("mark", QString("签退访客"));
                    log.bind("time", QDateTime::currentDateTime().toString(kTime));
                    log.bind("txt", "[" + t.ip + "]签退访客[" + v.personId + "," + v.name + "]");
                    log.execSql();
                }
                WriteDayLog("[" + t.ip + "] Person_delete--" + QString::number(r) + " personId=" + v.personId +
                                " Loginhandle--" + QString::number(handle),
                            kLog);
            }
            db::Query w(c);
            w.setSql("UPDATE FC_Visitor SET Vis_IsPower = :s, Vis_Check = :off WHERE Vis_PersonId = :pid");
            w.bind("s", everywhere ? 4 : 3);
            if (everywhere) removalLedger().forget(v.personId);
            w.bind("off", db::flagValue(c.engine(), false));
            w.bind("pid", v.personId);
            w.execSql();
        }
    } catch (const std::exception& e) {
        WriteDayLog(QString("签退访客异常：") + e.what(), kLog);
    }
    WriteDayLog("签退访客结束,本次签退访客数量：" + QString::number(count), kLog);
    return count;
}

}  // namespace app
