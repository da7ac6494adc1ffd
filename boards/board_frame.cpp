// Board frames.
#include "boards/board_frame.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>

#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "boards/vxkt_frame.h"

namespace boards {
namespace {

// Writes the lowest byte first, two upper-case digits per byte: 0x12345678 becomes "78563412". The
// field width of 2 keeps the leading zero of a small byte, without which the later fields of the
// header would shift.
QString hexLe32(std::uint32_t v) {
    QString s;
    for (int i = 0; i < 4; ++i) s += QString("%1").arg((v >> (8 * i)) & 0xFF, 2, 16, QChar('0')).toUpper();
    return s;
}

QString messageName(int id) {
    switch (id) {
    case kTitle: return "push_tvboard_title";
    case kNotice: return "push_tvboard_notice";
    case kCompareRecord: return "push_compare_record";
    case kGroupState: return "push_group_state";
    case kJobState: return "push_job_state";
    case kAccessState: return "push_access_state";
    case kServiceOnLine: return "push_tvboard_serviceOnLine";
    case kGetTcpIp: return "push_tvboard_gettcpip";
    default: return {};
    }
}

// One generator per thread, so drawing a sequence needs no lock. It is seeded from the clock in
// milliseconds on the thread's first frame.
std::mt19937& generator() {
    thread_local std::mt19937 rng(static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()));
    return rng;
}

void logLine(const QString& text) { app::WriteColonLog(text, "TvDevlog.txt"); }

}  // namespace

QString quoteJson(const QString& v) {
    QString e;
    e.reserve(v.size() + 2);
    e += '"';
    for (const QChar c : v) {
        if (c == '"' || c == '\\') {
            e += '\\';
            e += c;
        } else if (c.unicode() < 0x20 && c != '\r' && c != '\n') {
            e += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
        } else {
            e += c;
        }
    }
    e += '"';
    return e;
}

QString BuildFrameHeader(const QString& command, std::int64_t storedNow, std::mt19937& rng) {
    std::uniform_int_distribution<int> draw(0, 99999998);
    const QString digits = QString("%1").arg(draw(rng), 8, 10, QChar('0'));
    bool ok = false;
    // The decimal digits are read again as hexadecimal, which is what keeps each nibble at 9 or
    // below: a draw of 1234 gives "00001234", the value 0x00001234, and "34120000" in the header.
    // Eight digits always fit 32 bits, so the conversion cannot fail.
    const std::uint32_t sequence = digits.toUInt(&ok, 16);
    return "56584B54" + QString("02") + command + "0000" + hexLe32(static_cast<std::uint32_t>(storedNow)) +
           hexLe32(sequence);
}

std::string HexTextToBytes(const QString& hex) {
    std::string out;
    auto value = [](QChar c) { return c.isDigit() ? c.unicode() - '0' : (c.toUpper().unicode() - 'A' + 10); };
    auto isHex = [](QChar c) { return c.isDigit() || (c.toUpper() >= 'A' && c.toUpper() <= 'F'); };
    for (qsizetype i = 0; i < hex.size();) {
        if (!isHex(hex[i])) {
            ++i;
            continue;
        }
        // Two digits pair up only when they are direct neighbours: "4A 5" gives the bytes 0x4A and
        // 0x05, and "A-41" gives 0x0A and 0x41.
        if (i + 1 < hex.size() && isHex(hex[i + 1])) {
            out.push_back(static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1])));
            i += 2;
        } else {
            out.push_back(static_cast<char>(value(hex[i])));
            ++i;
        }
    }
    return out;
}

std::string HexTextToBytesSkipZero(const QString& hex) {
    std::string out;
    // Pairs sit at fixed even positions, so unlike in HexTextToBytes a separator is not stepped
    // over but shifts the pairs after it. A single digit left at the end is dropped. "410042"
    // gives "AB".
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const QString pair = hex.mid(i, 2);
        if (pair == "00") continue;
        bool ok = false;
        const int b = pair.toInt(&ok, 16);
        if (ok) out.push_back(static_cast<char>(b));
    }
    return out;
}

int ReadResultField(const QString& body) {
    const QJsonDocument d = QJsonDocument::fromJson(body.toUtf8());
    if (!d.isObject() || !d.object().contains("result")) return -1;
    const QJsonValue v = d.object().value("result");
    // A board may give the result as a number or as text; 0 and "0" both read as 0. Other JSON
    // types yield an empty string below, which fails to parse and ends as -1.
    if (v.isDouble()) return v.toInt();
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : -1;
}

QString FileToBase64Text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray b = f.readAll().toBase64();
    b.replace('\r', "").replace('\n', "");
    return QString::fromLatin1(b);
}

namespace {

// The payload of a message built from the record's fields; `withPicture`
// false leaves the notice picture or snapshot out. False for an identifier
// outside the table.
bool buildPayload(const TMySendData& r, std::int64_t now, bool withPicture, QString* payload, bool* hasPicture) {
    const QString pf = app::ProgramFolder();
    *hasPicture = false;
    // An unreadable or empty file yields an empty text and leaves *hasPicture false, so the
    // message still goes out with an empty picture field and BuildBoardMessage has nothing to drop
    // on a retry.
    auto picture = [&](const QString& relative) {
        if (!withPicture || relative.isEmpty()) return QString();
        QString b = FileToBase64Text(pf + app::normalizeStoredPath(relative));
        *hasPicture = !b.isEmpty();
        return b;
    };
    switch (r.messageId) {
    case kTitle:
        *payload = "{\"companyname\":" + quoteJson(r.companyName) + ",\"projectname\":" + quoteJson(r.projectName) +
                   ",\"timestamp\":" + quoteJson(QString::number(now)) + "}";
        return true;
    case kNotice:
        *payload = "{\"mode\":" + quoteJson(r.noticeFlag) + ",\"modename\":" +
                   quoteJson(r.modelSelect == "1" ? QString("出勤") : QString("在场")) + ",\"notice_data\":" +
                   quoteJson(r.noticeFlag == "1" ? picture(r.notice) : r.notice) + "}";
        return true;
    case kCompareRecord:
        *payload = "{\"personName\":" + quoteJson(r.personName) + ",\"personJob\":" + quoteJson(r.personJob) +
                   ",\"snapTime\":" + quoteJson(r.passTime) + ",\"inoutFlag\":" + quoteJson(r.direction) +
                   ",\"snapPic\":" + quoteJson(picture(r.snapPath)) + "}";
        return true;
    // The producers hand these over as finished JSON. The text is pasted into the body without
    // quoting, so it must already be a valid JSON value.
    case kGroupState:
    case kJobState:
    case kAccessState:
    case kServiceOnLine:
    case kGetTcpIp:
        *payload = r.payload;
        return true;
    case kHeartbeatReply:
        payload->clear();
        return true;
    default:
        return false;
    }
}

std::string buildFrame(const TMySendData& r, std::int64_t now, const QString& payload) {
    const bool heartbeat = r.messageId == kHeartbeatReply;
    // The body is converted to UTF-8 before it is measured, because the length field counts bytes
    // and a Chinese character takes several. A heartbeat reply has no body and a length of 0.
    const QByteArray body =
        heartbeat ? QByteArray() : ("{\"message\": \"" + messageName(r.messageId) + "\",\"data\":" + payload + "}").toUtf8();
    std::string frame = HexTextToBytes(BuildFrameHeader(heartbeat ? "01" : "04", now, generator()));
    const std::uint32_t len = static_cast<std::uint32_t>(body.size());
    // The length follows the 16 header bytes, lowest byte first: a body of 300 bytes is written as
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
    frame.append(body.constData(), static_cast<std::size_t>(body.size()));
    return frame;
}

}  // namespace

QString boardMessageLine(const TMySendData& r, std::string_view frame) {
    const QString id = QString::number(r.messageId);
    // For a pass record only the length is logged, without the board's address; the other messages
    // are written out in full as hex, two characters per byte.
    if (r.messageId == kCompareRecord) return "[" + id + "] [] send len [" + QString::number(frame.size()) + "]";
    return "[" + id + "] [" + r.boardIp + "][" + QString::number(frame.size()) + "] send data:" +
           QString::fromLatin1(QByteArray(frame.data(), static_cast<qsizetype>(frame.size())).toHex().toUpper());
}

std::size_t BuildBoardMessage(char* dest, std::size_t size, const TMySendData& r, bool log) {
    const std::int64_t now = app::LocalToStoredSeconds(QDateTime::currentDateTime());
    const QString id = QString::number(r.messageId);
    // A null dest leaves no room. Since a frame has at least its 20 leading bytes, the size check
    // further down then refuses it before the copy is reached. A size above kBoardFrameBuffer is
    // cut to that limit.
    const std::size_t room = dest ? std::min(size, kBoardFrameBuffer) : 0;
    QString payload;
    bool hasPicture = false;
    if (!buildPayload(r, now, true, &payload, &hasPicture)) return 0;
    std::string frame = buildFrame(r, now, payload);
    // The second attempt is made only if a picture really went into the payload; otherwise the
    // same frame would be built again. The identifier has already been accepted, so the result of
    // the second buildPayload needs no check. The rebuilt frame gets a new sequence but keeps the
    // same timestamp.
    if (frame.size() > room && hasPicture) {
        logLine("[" + id + "] [" + r.boardIp + "] picture too large [" + QString::number(frame.size()) +
                "], sent without it");
        buildPayload(r, now, false, &payload, &hasPicture);
        frame = buildFrame(r, now, payload);
    }
    if (frame.size() > room) {
        logLine("[" + id + "] [" + r.boardIp + "] frame too long [" + QString::number(frame.size()) + "], not sent");
        return 0;
    }
    std::memcpy(dest, frame.data(), frame.size());
    if (log) logLine(boardMessageLine(r, frame));
    return frame.size();
}

QString directionFlag(const QString& d) { return d == "入口" ? "1" : d == "出口" ? "2" : "0"; }

ReceivedFrame readReceivedFrame(std::string_view frame) {
    ReceivedFrame out;
    const std::optional<app::VxktFrame> f = app::readVxktFrame(frame);
    if (!f) return out;
    // The sequence is stored before the body is looked at, so it is filled in even when the body
    // turns out to be unusable and the kind stays Discarded.
    out.sequence = f->sequence;
    if (f->command == app::kVxktHeartbeat) {
        out.kind = ReceivedFrame::Heartbeat;
        return out;
    }
    const QByteArray bytes = QByteArray::fromStdString(f->body);
    out.body = QString::fromUtf8(bytes);
    const QJsonDocument d = QJsonDocument::fromJson(bytes);
    // A body that is no object, or has no "message" text, returns here with `body` filled but the
    // kind still Discarded. Callers must go by `kind`, not by whether there is text.
    if (!d.isObject() || !d.object().value("message").isString()) return out;
    out.object = d.object();
    out.message = out.object.value("message").toString();
    out.result = ReadResultField(out.body);
    out.kind = ReceivedFrame::Message;
    return out;
}

std::optional<ReceivedFrame> readBoardDatagram(std::string_view datagram) {
    constexpr std::size_t kShortest = 26;
    // The size is tested first, so that the reads of byte 5 (the command) and of bytes 16 to 19
    // (the length) stay inside the datagram.
    if (datagram.size() < kShortest || datagram.compare(0, 4, std::string_view(app::kVxktMagic, 4)) != 0 ||
        static_cast<std::uint8_t>(datagram[5]) == app::kVxktHeartbeat)
        return std::nullopt;
    const std::uint32_t len = app::readLe32(reinterpret_cast<const unsigned char*>(datagram.data()) + 16);
    // The announced length comes from the network, so it is compared with what is left after the
    // header instead of being added to an offset. Extra bytes after the body do not cause a
    // refusal here.
    if (datagram.size() - app::kVxktHeaderSize < len) return std::nullopt;
    return readReceivedFrame(datagram);
}

}  // namespace boards
