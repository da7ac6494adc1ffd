// Visitor server thread.
#include "visitors/visitor_server.h"

#include <QByteArray>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "base/helpers.h"
#include "base/log.h"
#include "visitors/vxkt_frame.h"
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

// The file stem of a person id: only [0-9A-Za-z_-] name a file, any other
// character becomes '_'.
QString fileStem(const QString& id) {
    QString stem;
    for (const QChar ch : id)
        stem += (ch.isDigit() || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '-') &&
                        ch.unicode() < 128
                    ? ch
                    : QChar('_');
    return stem;
}

}  // namespace

std::string visitorReplyFrame(std::uint32_t sequence, const QString& data, const QDateTime& now) {
    const QByteArray body = QString("{\"result\": 0,\"desc\": \"success\",\"data\":" + data + "}").toUtf8();
    std::string f(kVxktMagic, 4);
    f += std::string("\x02\x04\x00\x00", 4);
    putLe32(f, static_cast<std::uint32_t>(LocalToStoredSeconds(now)));
    putLe32(f, sequence);
    putLe32(f, static_cast<std::uint32_t>(body.size()));
    f.append(body.constData(), static_cast<std::size_t>(body.size()));
    return f;
}

void SaveBase64File(const QString& base64, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(QByteArray::fromBase64(base64.toLatin1()));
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
    const QString text = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    VisitorLogWrite(text, "VisitorDevlog.txt");  // one line a frame, long bodies too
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
        if (!personId.isEmpty()) {
            const QString stem = fileStem(personId);
            QDir().mkpath(pictureFolder_);
            comparePath = pictureFolder_ + stem + "comparePic.jpg";
            snapPath = pictureFolder_ + stem + "snapPic.jpg";
            const QString compare = jsonText(data, "comparePic"), snap = jsonText(data, "snapPic");
            if (!compare.isEmpty()) SaveBase64File(compare, comparePath);
            if (!snap.isEmpty()) SaveBase64File(snap, snapPath);
        }
        if (db::Connection* c = db::threadConnection("visitor")) SaveVisitorRecord(*c, data, snapPath, comparePath, now);
        server_.sendTo(conn, visitorReplyFrame(sequence, "{\"snaptime\":" + jsonString(snaptime) + ",\"opendoor\":\"1\"}", now));
    }
}

}  // namespace app
