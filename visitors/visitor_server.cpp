// Visitor server thread.
#include "visitors/visitor_server.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <optional>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "base/helpers.h"
#include "base/log.h"
#include "base/staged_file.h"
#include "boards/vxkt_frame.h"
#include "visitors/visitor_settings.h"
#include "db/connection.h"
#include "devices/device_table.h"

namespace app {
namespace {

void putLe32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string fromHex(const std::string& hex) {
    return QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

void VisitorLogWrite(const QString& text, const QString& fileName) {
    WriteDayLog(text, fileName);  // date-time "::" text
}

QString jsonText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// A JSON string literal of `v`, quotes included.
QString jsonString(const QString& v) {
    const QString a = QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    return a.mid(1, a.size() - 2);
}

// Only ids of [0-9A-Za-z_-] go into a picture path (no separator, dot, NUL
// or line break can reach a file name).
bool safeFileStem(const QString& id) {
    if (id.isEmpty()) return false;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == '-';
        if (!ok) return false;
    }
    return true;
}

// What the visitor log keeps of a body: its first 2 KB (whole characters)
// and, when cut, its length.
constexpr std::size_t kLoggedBodyBytes = 2048;
QString loggedBody(const std::string& body) {
    if (body.size() <= kLoggedBodyBytes) return QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    std::size_t cut = kLoggedBodyBytes;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return QString::fromUtf8(body.data(), static_cast<qsizetype>(cut)) +
           QString("...(共%1字节)").arg(static_cast<qulonglong>(body.size()));
}

std::atomic<std::size_t> g_notStored{0};

}  // namespace

std::size_t VisitorRecordsNotStored() { return g_notStored.load(); }

std::string visitorReplyFrame(std::uint32_t sequence, const QString& data, const QDateTime& now, bool stored) {
    const QByteArray body = (stored ? QString("{\"result\": 0,\"desc\": \"success\",\"data\":" + data + "}")
                                    : QString("{\"result\": 1,\"desc\": \"not stored\",\"data\":" + data + "}"))
                                .toUtf8();
    std::string f(kVxktMagic, 4);
    f += std::string("\x02\x04\x00\x00", 4);
    putLe32(f, static_cast<std::uint32_t>(LocalToStoredSeconds(now)));
    putLe32(f, sequence);
    putLe32(f, static_cast<std::uint32_t>(body.size()));
    f.append(body.constData(), static_cast<std::size_t>(body.size()));
    return f;
}

bool SaveBase64File(const QString& base64, const QString& path) {
    // Written beside and renamed over the target: a write that fails (a full
    // disk) leaves no file, neither a partial one nor an empty one.
    QSaveFile f(path);
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        f.cancelWriting();
        QFile::remove(path);  // an older picture of this id is no longer the visitor's
        return false;
    }
    return true;
}

ThreadVisitorServer::ThreadVisitorServer(VisitorRing& ring, VisitorIntakeServer& server, QString pictureFolder)
    : ring_(ring), server_(server), pictureFolder_(std::move(pictureFolder)) {}

ThreadVisitorServer::~ThreadVisitorServer() { stop(); }

void ThreadVisitorServer::start() {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { run(); });
}

void ThreadVisitorServer::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void ThreadVisitorServer::run() {
    while (running_) {
        if (auto e = ring_.popWait(std::chrono::milliseconds(50))) handle(*e, QDateTime::currentDateTime());
    }
    db::releaseThreadConnection();
}

std::map<QString, QString> ThreadVisitorServer::lastSeen() const {
    std::lock_guard lock(mutex_);
    return lastSeen_;
}

QString ThreadVisitorServer::terminalId() const {
    std::lock_guard lock(mutex_);
    return terminalId_;
}

void ThreadVisitorServer::handle(const TDataStr& entry, const QDateTime& now) {
    const std::string frame = fromHex(entry.data);
    if (frame.size() < kVxktHeaderSize || frame.compare(0, 4, std::string(kVxktMagic, 4)) != 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame.data());
    const QString sender = QString::fromStdString(entry.peer);
    if (bytes[5] == 0x01) {  // heartbeat: remembered, not answered
        const QString time = now.toString("yyyy-MM-dd hh:mm:ss");
        {
            std::lock_guard lock(mutex_);
            lastSeen_[sender] = time;
        }
        if (onHeartbeat) onHeartbeat(sender, time);
        return;
    }
    const std::uint32_t sequence = readLe32(bytes + 12);
    const std::uint32_t length = readLe32(bytes + 16);
    if (frame.size() < kVxktHeaderSize + length) return;
    std::string body = frame.substr(kVxktHeaderSize, length);
    body.erase(std::remove(body.begin(), body.end(), '\0'), body.end());
    VisitorLogWrite(loggedBody(body), "VisitorDevlog.txt");  // one line a frame
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    if (!doc.isObject()) return;
    const QJsonObject msg = doc.object();
    const QString name = jsonText(msg, "message");
    const std::uint64_t conn = entry.conn;  // the reply goes back the way the request came
    if (name == "register") {
        const QUuid id = QUuid::createUuid();
        QString idText;
        {
            std::lock_guard lock(mutex_);
            if (!id.isNull()) terminalId_ = id.toString(QUuid::WithoutBraces).toUpper();
            idText = terminalId_;
        }
        const QString data =
            "{\"uuid\":" + jsonString(idText) + ",\"passwd\":" + jsonString(devices::defaultDevicePassword()) + "}";
        server_.sendTo(conn, visitorReplyFrame(sequence, data, now));
    } else if (name == "login") {
        server_.sendTo(conn, visitorReplyFrame(sequence, "{}", now));
    } else if (name == "visitor_snapshot_identity") {
        const QJsonObject data = msg.value("data").toObject();
        const QString snaptime = jsonText(data, "snaptime");
        if (!StrToDateTimeEx(snaptime)) return;  // no picture, no row, no reply
        const QString personId = jsonText(data, "personId");
        QString comparePath, snapPath;
        // A verified visitor's pictures replace the registered ones once its
        // row is stored; any other result's go under names of their own, for
        // its visit record only.
        const bool verified = jsonText(data, "result") == "1";
        std::optional<StagedFile> stagedCompare, stagedSnap;
        if (safeFileStem(personId)) {
            QDir().mkpath(pictureFolder_);
            static std::atomic<unsigned> visits{0};
            const QString stem =
                verified ? personId
                         : personId + "_" + now.toString("yyyyMMddhhmmsszzz") + "_" + QString::number(++visits);
            comparePath = pictureFolder_ + stem + "comparePic.jpg";
            snapPath = pictureFolder_ + stem + "snapPic.jpg";
            const QString compare = jsonText(data, "comparePic"), snap = jsonText(data, "snapPic");
            auto write = [&](const QString& base64, QString& path, std::optional<StagedFile>& staged) {
                if (base64.isEmpty()) return;
                if (verified) staged.emplace(path);
                // A picture that could not be written: the row says it has none.
                if (!SaveBase64File(base64, staged ? staged->stagingPath() : path)) path.clear();
            };
            write(compare, comparePath, stagedCompare);
            write(snap, snapPath, stagedSnap);
        }
        db::Connection* c = db::threadConnection("visitor");
        QString error = "数据库未连接";
        const bool stored = c && SaveVisitorRecord(*c, data, snapPath, comparePath, now, &error);
        if (stored) {
            // A picture that cannot take its place is told in the log.
            auto place = [](std::optional<StagedFile>& staged, const QString& path) {
                if (staged && !path.isEmpty() && !staged->commit())
                    VisitorLogWrite("访客照片未能保存:" + staged->target(), "VisitorDevlog.txt");
            };
            place(stagedCompare, comparePath);
            place(stagedSnap, snapPath);
        }
        if (!stored) {
            ++g_notStored;
            QString id = personId.left(64);
            for (QChar& ch : id)
                if (ch.category() == QChar::Other_Control) ch = ' ';  // one line in the log
            VisitorLogWrite("访客记录未能保存:" + id + " " + error, "VisitorDevlog.txt");
        }
        // The door opens either way (the terminal has verified the visitor);
        // a row that was not stored is told as such.
        server_.sendTo(conn, visitorReplyFrame(sequence, "{\"snaptime\":" + jsonString(snaptime) + ",\"opendoor\":\"1\"}",
                                               now, stored));
    }
}

}  // namespace app
