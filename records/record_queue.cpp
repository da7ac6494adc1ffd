// Record queue thread, heartbeat and photo-registration messages.
#include "records/record_queue.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "records/pass_intake.h"

namespace records {
namespace {

// A registration with this personId updates no FC_person row; HandleImageRegJson fetches a picture
// file for it instead.
constexpr const char* kPersonPhotoId = "9999999";

void radiro(const QString& line) { app::WriteDayLog(line, "RADiro.txt"); }
void recordData(const QString& line) { app::WriteDayLog(line, "recorddata.txt"); }

// A member as text whether the terminal sent it as text or as a number.
bool memberText(const QJsonObject& o, const QString& key, QString* out) {
    // Numbers are written without exponent or decimals, so a time of 1798675200123 becomes exactly
    // those digits. On false *out keeps what it held, which is an empty string for the callers
    // here.
    const QJsonValue v = o.value(key);
    if (v.isString()) {
        *out = v.toString();
        return true;
    }
    if (v.isDouble()) {
        *out = QString::number(v.toDouble(), 'f', 0);
        return true;
    }
    return false;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

// The queue is built on the first call, which C++ guarantees to happen once even when several
// threads arrive together.
MessageQueue& recordMessageQueue() {
    static MessageQueue q;
    return q;
}
PictureQueue& pictureMessageQueue() {
    static PictureQueue q;
    return q;
}

// Works on the raw text rather than on parsed JSON, so a body that fails to parse can be logged
// too. "feature":"abcd" comes out as "feature":"<4 chars>", and the text between matches is copied
// unchanged.
QString loggableBody(const QString& body) {
    static const QRegularExpression re(R"RX("(feature|featureKey)"\s*:\s*"([^"]*)")RX");
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += body.mid(last, m.capturedStart() - last);
        out += "\"" + m.captured(1) + "\":\"<" + QString::number(m.capturedLength(2)) + " chars>\"";
        last = m.capturedEnd();
    }
    out += body.mid(last);
    return out;
}

// The terminal's table entry is updated first, and FC_device is written only if something differs
// from it. Heartbeats that bring no news therefore cost no SQL.
void HandleHeartbeatJson(db::Connection& c, const QString& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    if (!doc.isObject()) {
        app::WriteSDKDataLog("Error10014:body is not JSON,recvText:" + body);
        return;
    }
    const QJsonObject o = doc.object();
    // The version is read from the member "verson" when that spelling occurs in the body,
    // otherwise from "version".
    const bool verson = body.contains("verson");
    QString deviceKey, ip, time, personCount, faceCount, version;
    struct Key {
        const char* name;
        const char* logName;
        QString* out;
    };
    const Key keys[] = {{"deviceKey", "deviceKey", &deviceKey}, {"ip", "ip", &ip},
                        {"time", "time", &time},                {"personCount", "personCount", &personCount},
                        {"faceCount", "faceCount", &faceCount}, {verson ? "verson" : "version", "version", &version}};
    // A missing member is only logged here. What ends the handling is a time that is not a number
    // or an empty ip, tested below.
    for (const Key& k : keys)
        if (!memberText(o, k.name, k.out))
            app::WriteSDKDataLog(QString("Error10014_1:") + k.logName + "字段错误,recvText:" + body);
    bool timeOk = false;
    // The terminal sends milliseconds, while DevTime holds seconds: 1798675200123 is stored as
    // 1798675200.
    const qint64 ms = time.toLongLong(&timeOk);
    if (!timeOk) {
        app::WriteSDKDataLog("Error10014:time is not a number,recvText:" + body);
        return;
    }
    if (ip.isEmpty()) return;
    bool found = false, changed = false;
    QString oldState, sn, ver, persons, faces;
    const QString onLine = QString::fromUtf8(kOnLineText);
    // The callback copies what the UPDATE needs into locals, so the database work runs after
    // withEntry has returned and not inside it.
    app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) {
        found = true;
        // Reset by every valid heartbeat of a known terminal, also when nothing else changed.
        e.SilentTicks = 0;
        e.DevTime = ms / 1000;
        oldState = e.DevState;
        // The state is only compared here. It is set at the end, after the UPDATE has succeeded,
        // so after a failed write the entry still differs and the next heartbeat tries again.
        if (e.DevState != onLine) changed = true;
        // An empty deviceKey, like an empty version below, leaves the stored value alone.
        if (!deviceKey.isEmpty() && deviceKey != e.DevSN) {
            e.DevSN = deviceKey;
            changed = true;
        }
        if (personCount != e.PersonCount) {
            e.PersonCount = personCount;
            changed = true;
        }
        if (faceCount != e.FaceCount) {
            e.FaceCount = faceCount;
            changed = true;
        }
        if (!version.isEmpty() && version != e.DevVersion) {
            e.DevVersion = version;
            changed = true;
        }
        sn = e.DevSN;
        ver = e.DevVersion;
        persons = e.PersonCount;
        faces = e.FaceCount;
    });
    if (!found || !changed) return;
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_State = :s, Dev_SN = :sn, Dev_Version = :v, Dev_personCount = :pc, "
             "Dev_faceCount = :fc WHERE Dev_IP = :ip");
    q.bind("s", onLine);
    q.bind("sn", sn);
    q.bind("v", ver);
    q.bind("pc", persons);
    q.bind("fc", faces);
    q.bind("ip", ip);
    if (!q.execSql()) {
        app::WriteSDKDataLog("Error10013:" + q.lastError());
        return;
    }
    devices::refreshPages();
    app::WriteDayLog("设备在线2:" + ip + ",设备前面状态：" + oldState, "DevState.txt");
    app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) { e.DevState = onLine; });
}

namespace {

// libcurl passes a size of 1, so the item count of fwrite equals the bytes written. A smaller
// count, as on a full disk, makes libcurl stop the transfer with a write error.
std::size_t writeToFile(char* data, std::size_t size, std::size_t n, void* user) {
    return std::fwrite(data, size, n, static_cast<FILE*>(user));
}

}  // namespace

// Blocks the calling thread until the transfer ends. error must not be null, since each failure
// path writes to it.
bool FetchTerminalFile(const QString& ip, int port, const QString& remote, const QString& local, QString* error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        *error = "curl_easy_init failed";
        return false;
    }
    FILE* f = std::fopen(QFile::encodeName(local).constData(), "wb");
    if (!f) {
        curl_easy_cleanup(curl);
        *error = "cannot write " + local;
        return false;
    }
    QString path = remote;
    // Without the slash the path would run straight into the port number in the URL.
    if (!path.startsWith('/')) path.prepend('/');
    const QByteArray url = ("ftp://" + ip + ":" + QString::number(port) + path).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // Bounds the whole transfer, not just the connect. It runs inside a round of MyThread1, and 10
    // s stays below the 15 s without a stamp after which the service replaces the thread.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Keeps libcurl from using signals for its time-outs, which is needed when transfers run
    // outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Closing flushes the last buffered bytes, so the file is complete before the caller announces
    // it. It also has to precede the removal below, because Windows does not delete a file that is
    // still open this way.
    std::fclose(f);
    if (rc != CURLE_OK) {
        *error = QString::fromUtf8(curl_easy_strerror(rc));
        QFile::remove(local);
        return false;
    }
    return true;
}

// Two messages share this form: an ordinary personId stores the face feature in FC_person and
// returns, while kPersonPhotoId goes on to fetch a photo and announce it through hub. The body is
// shortened once at the top because the error lines quote it.
void HandleImageRegJson(db::Connection& c, const QString& body, PassHub* hub) {
    const QString logged = loggableBody(body);
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    if (!doc.isObject()) {
        app::WriteSDKDataLog("Error10017:body is not JSON,recvText:" + logged);
        return;
    }
    const QJsonObject o = doc.object();
    QString personId;
    if (!body.contains("personId") || !memberText(o, "personId", &personId)) {
        app::WriteSDKDataLog("Error10017_1:personId字段错误,recvText:" + logged);
        return;
    }
    if (personId != kPersonPhotoId) {
        QString feature, featureKey;
        if (!memberText(o, "feature", &feature))
            app::WriteSDKDataLog("Error10017_1:feature字段错误,recvText:" + logged);
        if (!memberText(o, "featureKey", &featureKey))
            app::WriteSDKDataLog("Error10017_1:featureKey字段错误,recvText:" + logged);
        db::Query q(c);
        q.setSql("UPDATE FC_person SET Per_feature = :f, Per_featureKey = :k WHERE Per_PersonId = :id");
        q.bind("f", feature);
        q.bind("k", featureKey);
        q.bind("id", personId);
        if (!q.execSql()) app::WriteSDKDataLog("Error10016:" + q.lastError());
        return;
    }
    QString imgPath, ip;
    memberText(o, "newImgPath", &imgPath);
    memberText(o, "ip", &ip);
    // Only a terminal of the device table is asked for a file, and only at
    // its own address.
    bool registered = false;
    if (!ip.isEmpty()) app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain&) { registered = true; });
    if (!registered) {
        app::WriteSDKDataLog("Error10015:ip " + ip + " is not a registered terminal");
        return;
    }
    const qsizetype at = imgPath.indexOf("data");
    if (at < 0) {
        app::WriteSDKDataLog("Error10015:newImgPath without data folder:" + imgPath);
        return;
    }
    // The path is kept from the character before the first "data": "/mnt/data/a.jpg" becomes
    // "/data/a.jpg". When "data" stands at the very start, qMax holds the index at 0 and
    // FetchTerminalFile adds the slash.
    const QString remote = imgPath.mid(qMax<qsizetype>(0, at - 1));
    // Two dots in a row are refused anywhere in the path, so it cannot climb out of its folder; a
    // file name such as "a..jpg" is refused as well.
    if (remote.contains("..")) {
        app::WriteSDKDataLog("Error10015:newImgPath refused:" + imgPath);
        return;
    }
    const QString pf = app::ProgramFolder();
    QDir().mkpath(pf + "SaveFacePic");
    QDir().mkpath(pf + "data/face");
    // Named after the clock, with a counter when two photos share a second.
    const QString stem = pf + "data/face/" + QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    QString local = stem + ".jpg";
    for (int n = 1; QFile::exists(local); ++n) local = stem + "_" + QString::number(n) + ".jpg";
    const int port = app::ReadPortSetting("Device", "FtpPort", 21);
    QString error;
    if (!FetchTerminalFile(ip, port, remote, local, &error)) {
        app::WriteSDKDataLog("Error10015:" + error);
        return;
    }
    // This runs on the queue thread, so the signal is posted to the thread hub lives on and
    // emitted there. The QPointer is tested again at that moment, as hub may be gone by then.
    if (hub)
        QMetaObject::invokeMethod(hub, [h = QPointer<PassHub>(hub), local] { if (h) emit h->photoTaken(local); },
                                  Qt::QueuedConnection);
}

MyThread1::MyThread1(PassHub* hub, int maxRounds, std::function<void()> onEnd)
    : hub_(hub), maxRounds_(maxRounds), onEnd_(std::move(onEnd)) {}

// Destroying a std::thread that is still joinable ends the program, so the join here is required.
MyThread1::~MyThread1() { stop(); }

// A thread that ended by itself stays joinable until stop() joins it, so until then a second
// start() does nothing. The flags are set before the thread exists because Execute reads run_ at
// once.
void MyThread1::start() {
    if (thread_.joinable()) return;
    run_ = true;
    finished_ = false;
    thread_ = std::thread(&MyThread1::Execute, this);
}

// The loop looks at run_ between rounds, so the join can last as long as the round in progress,
// including an FTP transfer. Must not be called from the thread itself, which cannot join itself.
void MyThread1::stop() {
    run_ = false;
    if (thread_.joinable()) thread_.join();
}

// Both queues get a turn in each round, so a full main queue cannot hold up the pictures. A
// message is logged once popped; with a null connection that is all that happens to it.
void MyThread1::round(db::Connection* c) {
    if (auto m = pictureMessageQueue().pop()) {
        if (m->kind == "imgreg") {
            recordData("拍照注册1：StartUrlNum:" + QString::number(pictureMessageQueue().written()) +
                       ",EndUrlNum:" + QString::number(pictureMessageQueue().size()) + loggableBody(m->body));
            if (c) HandleImageRegJson(*c, m->body, hub_);
        }
    }
    if (auto m = recordMessageQueue().pop()) {
        const QString indexes = QString::number(recordMessageQueue().written()) +
                                ",EndNum:" + QString::number(recordMessageQueue().size());
        if (m->kind == "heartbeat") {
            recordData("心跳数据：StartNum:" + indexes + m->body);
            if (c) HandleHeartbeatJson(*c, m->body);
        } else if (m->kind == "imgreg") {
            recordData("拍照注册2：StartNum:" + indexes + loggableBody(m->body));
            if (c) HandleImageRegJson(*c, m->body, hub_);
        } else if (m->kind == "attendance") {
            // Attendance messages are logged here and not processed further.
            recordData("识别记录：StartNum:" + indexes + loggableBody(m->body));
        }
    }
}

// 72000 rounds with a 50 ms pause each make a life of at least 3600 s, longer by the time the
// messages take. The pause also limits each queue to about 20 messages a second.
void MyThread1::Execute() {
    radiro("识别记录线程开启：");
    for (int n = 0; run_ && n < maxRounds_; ++n) {
        // Stamped before the work, so a round that hangs leaves an ageing stamp for
        // Timer_protectMyThTimer to notice.
        lastRoundMs_ = nowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The try block sits inside the loop, so an exception costs the current round and not the
        // thread.
        try {
            round(db::threadConnection("识别记录线程"));
        } catch (const std::exception& e) {
            recordData(QString("识别记录线程异常：") + e.what());
        }
    }
    radiro("识别记录线程退出：");
    // Released here because the connection belongs to the thread that asked for it, so this has to
    // happen before the thread ends.
    db::releaseThreadConnection();
    // Set before onEnd_, so that the start timer finds a finished thread and replaces it instead
    // of moving it to stalled_. run_ is still true only when the rounds ran out; after stop()
    // there is no onEnd_ call.
    finished_ = true;
    if (run_ && onEnd_) onEnd_();
}

RecordQueueService::RecordQueueService(PassHub* hub, QObject* parent) : QObject(parent), hub_(hub) {
    Timer_StartRecodTh = new QTimer(this);
    Timer_StartRecodTh->setInterval(1000);
    Timer_protectMyTh = new QTimer(this);
    Timer_protectMyTh->setInterval(15000);
    connect(Timer_StartRecodTh, &QTimer::timeout, this, &RecordQueueService::Timer_StartRecodThTimer);
    connect(Timer_protectMyTh, &QTimer::timeout, this, &RecordQueueService::Timer_protectMyThTimer);
}

RecordQueueService::~RecordQueueService() { stop(); }

void RecordQueueService::start() {
    Timer_StartRecodTh->start();
    Timer_protectMyTh->start();
}

// The timers stop first so that neither starts a thread during the joins. Clearing stalled_
// destroys each replaced thread and so joins it too, which means this call waits for all of them.
void RecordQueueService::stop() {
    Timer_StartRecodTh->stop();
    Timer_protectMyTh->stop();
    if (thread_) thread_->stop();
    thread_.reset();
    stalled_.clear();
}

void RecordQueueService::Timer_StartRecodThTimer() {
    // Stopping itself makes the repeating timer fire once per start().
    Timer_StartRecodTh->stop();
    // Destroying a running thread would join it and block the UI thread for as long as it hangs.
    // Moving it aside keeps the object alive while its thread still uses it.
    if (thread_ && !thread_->finished()) stalled_.push_back(std::move(thread_));  // left to end by itself
    // After its rounds: a new thread about a second later. The service
    // outlives the thread (it joins it before it goes).
    thread_ = std::make_unique<MyThread1>(hub_, 72000, [this] {
        // The callback runs on the queue thread, and a QTimer may only be started from its own
        // thread, hence the queued call.
        QMetaObject::invokeMethod(this, [this] { Timer_StartRecodTh->start(); }, Qt::QueuedConnection);
    });
    thread_->start();
}

// Checked every 15 s, so a stall shows up between 15 and about 30 s after the last stamp, and the
// replacement starts a second later. With no thread at all the start timer is armed as well.
void RecordQueueService::Timer_protectMyThTimer() {
    // A running thread stamps every round; none for 15 s (stalled or ended)
    // starts a new one through the start timer.
    if (thread_ && !thread_->finished() && nowMs() - thread_->lastRoundMs() < 15000) return;
    Timer_StartRecodTh->start();
    radiro("保护开启记录线程开启：");
}

}  // namespace records
