// Board frames.
#include "boards/board_frame.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"

namespace boards {
namespace {

QString hexLe32(std::uint32_t v) {
    QString s;
    for (int i = 0; i < 4; ++i) s += QString("%1").arg((v >> (8 * i)) & 0xFF, 2, 16, QChar('0')).toUpper();
    return s;
}

// A value inside a JSON string. Texts go in as they stand (line breaks
// included, as the boards expect); only '"' and '\' are escaped, which would
// otherwise end the string and break the whole message.
QString quoted(const QString& v) {
    QString e = v;
    e.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + e + "\"";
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

std::mt19937& generator() {
    thread_local std::mt19937 rng(static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()));
    return rng;
}

}  // namespace

QString BuildFrameHeader(const QString& command, std::int64_t storedNow, std::mt19937& rng) {
    std::uniform_int_distribution<int> draw(0, 99999998);
    const QString digits = QString("%1").arg(draw(rng), 8, 10, QChar('0'));
    bool ok = false;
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

std::size_t BuildBoardMessage(char* dest, std::size_t size, const TMySendData& r) {
    const std::int64_t now = app::LocalToStoredSeconds(QDateTime::currentDateTime());
    QString payload;
    const QString pf = app::ProgramFolder();
    switch (r.messageId) {
    case kTitle:
        payload = "{\"companyname\":" + quoted(r.companyName) + ",\"projectname\":" + quoted(r.projectName) +
                  ",\"timestamp\":" + quoted(QString::number(now)) + "}";
        break;
    case kNotice: {
        const QString notice =
            r.noticeFlag == "1" ? FileToBase64Text(pf + app::normalizeStoredPath(r.notice)) : r.notice;
        payload = "{\"mode\":" + quoted(r.noticeFlag) + ",\"modename\":" +
                  quoted(r.modelSelect == "1" ? QString("出勤") : QString("在场")) + ",\"notice_data\":" +
                  quoted(notice) + "}";
        break;
    }
    case kCompareRecord:
        payload = "{\"personName\":" + quoted(r.personName) + ",\"personJob\":" + quoted(r.personJob) +
                  ",\"snapTime\":" + quoted(r.passTime) + ",\"inoutFlag\":" + quoted(r.direction) +
                  ",\"snapPic\":" + quoted(r.snapPath.isEmpty() ? QString() : FileToBase64Text(pf + app::normalizeStoredPath(r.snapPath))) + "}";
        break;
    case kGroupState:
    case kJobState:
    case kAccessState:
    case kServiceOnLine:
    case kGetTcpIp:
        payload = r.payload;
        break;
    case kHeartbeatReply:
        break;
    default:
        return 0;
    }
    const bool heartbeat = r.messageId == kHeartbeatReply;
    const QByteArray body =
        heartbeat ? QByteArray() : ("{\"message\": \"" + messageName(r.messageId) + "\",\"data\":" + payload + "}").toUtf8();
    std::string frame = HexTextToBytes(BuildFrameHeader(heartbeat ? "01" : "04", now, generator()));
    const std::uint32_t len = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
    frame.append(body.constData(), static_cast<std::size_t>(body.size()));
    const QString id = QString::number(r.messageId);
    if (!dest || frame.size() > size || frame.size() > kBoardFrameBuffer) {
        app::WriteColonLog("[" + id + "] [" + r.boardIp + "] frame too long [" + QString::number(frame.size()) + "], not sent",
                           "TvDevlog.txt");
        return 0;
    }
    std::memcpy(dest, frame.data(), frame.size());
    if (r.messageId == kCompareRecord)
        app::WriteColonLog("[" + id + "] [] send len [" + QString::number(frame.size()) + "]", "TvDevlog.txt");
    else
        app::WriteColonLog("[" + id + "] [" + r.boardIp + "][" + QString::number(frame.size()) + "] send data:" +
                               QString::fromLatin1(QByteArray::fromStdString(frame).toHex().toUpper()),
                           "TvDevlog.txt");
    return frame.size();
}

}  // namespace boards
