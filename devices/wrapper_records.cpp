// Records of the device library wrapper.
#include "devices/wrapper_records.h"

#include <arpa/inet.h>
#include <iconv.h>

#include <QStringList>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/helpers.h"

namespace devices {

static_assert(sizeof(T_PersonInfo) == 364);
static_assert(offsetof(T_PersonInfo, acNeam) == 36 && offsetof(T_PersonInfo, type) == 56 &&
              offsetof(T_PersonInfo, icNum) == 60 && offsetof(T_PersonInfo, idNum) == 64 &&
              offsetof(T_PersonInfo, startTime) == 96 && offsetof(T_PersonInfo, expireTime) == 100 &&
              offsetof(T_PersonInfo, periods) == 104 && offsetof(T_PersonInfo, passWeek) == 119 &&
              offsetof(T_PersonInfo, reserved) == 120 && offsetof(T_PersonInfo, faceCount) == 360);
static_assert(offsetof(T_FaceBinInfo, imageLen) == 36 && offsetof(T_FaceBinInfo, image) == 40 &&
              sizeof(T_FaceBinInfo) == 40 + sizeof(void*) + 32);
static_assert(offsetof(PersonDeleteRequest, ids) == 0 && offsetof(T_PersonIds, ids) == sizeof(void*) &&
              sizeof(PersonDeleteRequest) == 2 * sizeof(void*) + 128);
static_assert(offsetof(T_PersonDelRsp, bufLen) == 4 && offsetof(T_PersonDelRsp, InvalidIdBuff) == 8 &&
              sizeof(PersonDeleteReply) == 8 + sizeof(void*) + 200);
static_assert(sizeof(DvkNetRecord) == 40 && offsetof(DvkNetRecord, ip) == 4 && offsetof(DvkNetRecord, mask) == 8 &&
              offsetof(DvkNetRecord, gateway) == 12 && offsetof(DvkNetRecord, dns1) == 16 &&
              offsetof(DvkNetRecord, dns2) == 20);
static_assert(sizeof(PersonCountReply) == 204);
static_assert(sizeof(DvkVersionRecord) == 516 && offsetof(DvkVersionRecord, app) == 128 &&
              offsetof(DvkVersionRecord, serial) == 384);
static_assert(sizeof(DvkGateRecord) == 4);
static_assert(sizeof(FaceRegSnapOptRecord) == 129);
static_assert(sizeof(T_OffLineClient) == 32);

namespace {

std::atomic<TextCoding> g_coding{TextCoding::Utf8};

// GBK bytes of one character; "?" when GBK has none.
QByteArray gbkOf(const QString& ch) {
    static thread_local iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray in = ch.toUtf8();
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    char out[8];
    char* ip = in.data();
    std::size_t il = static_cast<std::size_t>(in.size());
    char* op = out;
    std::size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return "?";
    return QByteArray(out, static_cast<qsizetype>(op - out));
}

QString fromGbk(const char* p, std::size_t n) {
    static thread_local iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1) || n == 0) return QString::fromLatin1(p, static_cast<qsizetype>(n));
    std::string in(p, n);
    std::string out(n * 3 + 4, '\0');
    char* ip = in.data();
    std::size_t il = n;
    char* op = out.data();
    std::size_t ol = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (il > 0 && ol > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1)) break;
        // An undecodable byte becomes "?" and the rest goes on.
        *op++ = '?';
        --ol;
        ++ip;
        --il;
    }
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(op - out.data()));
}

// "hh:nn" -> hour, minute (characters 1-2 and 4-5; not a number counts 0).
void timeItem(const QString& item, std::uint8_t& hour, std::uint8_t& minute) {
    const QString t = item.trimmed();
    hour = static_cast<std::uint8_t>(t.mid(0, 2).toInt());
    minute = static_cast<std::uint8_t>(t.mid(3, 2).toInt());
}

}  // namespace

void setLibraryTextCoding(TextCoding coding) { g_coding = coding; }
TextCoding libraryTextCoding() { return g_coding; }

QByteArray encodeCut(const QString& text, std::size_t maxBytes, TextCoding coding) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        const QByteArray bytes = coding == TextCoding::Utf8 ? ch.toUtf8() : gbkOf(ch);
        if (static_cast<std::size_t>(out.size() + bytes.size()) > maxBytes) break;
        out += bytes;
        i += len;
    }
    return out;
}

void putText(char* field, std::size_t width, const QString& text, TextCoding coding) {
    std::memset(field, 0, width);
    const QByteArray b = encodeCut(text, width, coding);
    std::memcpy(field, b.constData(), static_cast<std::size_t>(b.size()));
}

QString fieldText(const char* field, std::size_t width, TextCoding coding) {
    const std::size_t n = strnlen(field, width);
    return coding == TextCoding::Utf8 ? QString::fromUtf8(field, static_cast<qsizetype>(n)) : fromGbk(field, n);
}

std::optional<std::int32_t> validityValue(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare("FFFFFFFF", Qt::CaseInsensitive) == 0) return -1;
    if (t == "00000000" || t.isEmpty()) return 0;
    const std::optional<QDateTime> dt = app::StrToDateTimeEx(t);
    if (!dt) return std::nullopt;
    return static_cast<std::int32_t>(app::LocalToStoredSeconds(*dt));
}

bool buildPersonRecord(const PersonFields& f, T_PersonInfo& rec, TextCoding coding, QString* error) {
    std::memset(&rec, 0, sizeof rec);
    const std::optional<std::int32_t> start = validityValue(f.startTime);
    const std::optional<std::int32_t> end = validityValue(f.endTime);
    if (!start || !end) {
        if (error) *error = "无效的日期:" + (start ? f.endTime : f.startTime);
        return false;
    }
    putText(rec.acPersonId, sizeof rec.acPersonId, f.personId, coding);
    putText(rec.acNeam, sizeof rec.acNeam, f.name, coding);
    putText(rec.idNum, sizeof rec.idNum, f.idNumber, coding);
    bool ok = false;
    const int type = f.personType.trimmed().toInt(&ok);
    rec.type = ok ? type : 3;
    const unsigned card = f.icCard.trimmed().toUInt(&ok);
    rec.icNum = ok ? card : 0;
    rec.startTime = static_cast<std::uint32_t>(*start);
    rec.expireTime = static_cast<std::uint32_t>(*end);
    if (f.passPeriods.contains(',')) {
        const QStringList items = f.passPeriods.split(',');
        for (int i = 0; i < 6 && i < items.size(); ++i) {
            std::uint8_t* p = rec.periods[i / 2];
            if (i % 2 == 0) {
                p[0] = 1;
                timeItem(items[i], p[1], p[2]);
            } else {
                timeItem(items[i], p[3], p[4]);
            }
        }
    }
    rec.passWeek = static_cast<std::uint8_t>(app::HexTextToInt(f.passWeek) & 0xFF);
    return true;
}

void buildFaceRecord(const QString& personId, const QByteArray& picture, T_FaceBinInfo& rec, TextCoding coding) {
    std::memset(&rec, 0, sizeof rec);
    putText(rec.acFaceID, sizeof rec.acFaceID, personId, coding);
    rec.imageLen = static_cast<std::uint32_t>(picture.size());
    rec.image = picture.isEmpty() ? nullptr : reinterpret_cast<std::uint8_t*>(const_cast<char*>(picture.constData()));
}

void buildPersonDelete(const QByteArray& idText, char* buffer, PersonDeleteRequest& req, PersonDeleteReply& reply) {
    std::memset(&req, 0, sizeof req);
    std::memset(&reply, 0, sizeof reply);
    std::memset(buffer, 0, 36);
    req.ids.count = 1;
    req.ids.ids = idText.constData();
    reply.rsp.bufLen = 36;
    reply.rsp.InvalidIdBuff = buffer;
}

std::uint32_t hostOrderAddress(const QString& dotted) {
    in_addr a{};
    if (inet_pton(AF_INET, dotted.trimmed().toLatin1().constData(), &a) != 1) return 0;
    return ntohl(a.s_addr);
}

void buildNetRecord(const QString& ip, const QString& mask, const QString& gateway, const QString& dns1,
                    const QString& dns2, DvkNetRecord& rec) {
    std::memset(&rec, 0, sizeof rec);
    rec.mode = 0;
    rec.flag = 1;
    rec.ip = hostOrderAddress(ip);
    rec.mask = hostOrderAddress(mask);
    rec.gateway = hostOrderAddress(gateway);
    rec.dns1 = hostOrderAddress(dns1);
    rec.dns2 = hostOrderAddress(dns2);
}

int personCount(const PersonCountReply& reply) { return reply.num.personTotal; }

QString versionText(const DvkVersionRecord& rec, TextCoding coding) {
    return fieldText(rec.serial, sizeof rec.serial, coding) + "|" + fieldText(rec.app, sizeof rec.app, coding);
}

void buildGateRecord(int value, DvkGateRecord& rec) {
    std::memset(&rec, 0, sizeof rec);
    rec.command = static_cast<std::uint8_t>(value);
}

void buildSnapOptRecord(int option, FaceRegSnapOptRecord& rec) {
    std::memset(&rec, 0, sizeof rec);
    rec.data[0] = static_cast<std::uint8_t>(option);
}

void buildOffLineClient(T_OffLineClient& rec) {
    std::memset(&rec, 0, sizeof rec);
    rec.ucRegState = 1;
}

QString resultText(int code) {
    switch (code) {
    case 0: return "正常";
    case 1: return "无效的句柄";
    case 2: return "连接失败";
    case 3: return "对象忙";
    case 4: return "对象不存在";
    case 5: return "命令无效";
    case 6: return "参数无效";
    case 7: return "请求超时";
    case 8: return "内存申请失败";
    case 9: return "数据发送失败";
    case 10: return "数据接收失败";
    case 11: return "操作失败";
    case 12: return "没有触发连接";
    case 13: return "超出相机最大连接数量";
    case 16: return "超出相机最大连接数量";
    case 18: return "连接鉴权";
    case 19: return "登录校验用户不存在";
    case 20: return "密码错误";
    case 21: return "TF卡不存在";
    case 22: return "TF卡读写错误";
    case 23: return "二次加密数据校验失败";
    case 24: return "json消息体生成失败";
    case 25: return "消息体过长";
    case 26: return "人员ID不存在";
    case 27: return "人员ID已存在";
    case 28: return "人员ID无效，为空，或者超过最大值";
    case 29: return "faceID不存在";
    case 30: return "faceID已存在";
    case 31: return "faceID无效，为空，或者超过最大值";
    case 32: return "人脸提取特征码失败";
    case 33: return "请求缺少相关参数";
    case 34: return "服务器内部错误";
    case 35: return "设备人员已到最大人员限制";
    case 1000: return "发送端口协商失败";
    case 1001: return "创建接收队列失败";
    case 1002: return "创建发送队列失败";
    case 1003: return "创建消息上报队列失败";
    case 1004: return "创建30000控制线程失败";
    case 1005: return "创建图片上报线程失败";
    case 1006: return "服务器内部错误";
    case 1007: return "权限受限";
    case 1200: return "上传服务创建失败";
    case 1201: return "上传文件不能访问";
    case 1202: return "上传服务创建socket失败";
    case 1203: return "上传服务连接相机失败";
    case 1204: return "上传文件读取失败";
    case 1205: return "上传文件发送不完整";
    case 1220: return "上传服务创建失败";
    case 1221: return "上传服务创建线程失败";
    case 1250: return "下载服务创建失败";
    case 1251: return "下载服务创建socket失败";
    case 1252: return "下载服务连接相机失败";
    case 1253: return "下载服务创建文件失败";
    case 1254: return "下载服务接收数据失败";
    case 1300: return "获取本地端口socket错误";
    case 1301: return "获取本地端口获取本地IP失败";
    case 1302: return "获取本地端口失败";
    case 1400: return "升级文件类型不对";
    default: return "未知错误类型";
    }
}

std::optional<FaceCrop> faceCrop(int width, int height, int left, int top, int right, int bottom) {
    if (width <= 1080) return std::nullopt;
    const double factor = (width > 1250 || height > 1666) ? 0.2 : 0.6;
    const int faceHeight = bottom - top;
    const int margin = static_cast<int>(std::lround(faceHeight * factor));
    const int cropTop = std::max(0, top - margin);
    const int cropBottom = std::min(bottom + margin, height - 1);
    const int cropHeight = cropBottom - cropTop;
    const int cropWidth = static_cast<int>(std::lround(cropHeight * 0.75));
    int cropLeft = 0, cropRight = width;
    if (cropWidth < width) {
        const int centre = left + static_cast<int>(std::lround((right - left) / 2.0));
        const int half = static_cast<int>(std::lround(cropWidth / 2.0));
        cropLeft = std::max(0, centre - half);
        cropRight = std::min(centre + half, width);
    }
    if (cropHeight <= 0 || cropRight <= cropLeft) return std::nullopt;
    FaceCrop c;
    c.rect = QRect(cropLeft, cropTop, cropRight - cropLeft, cropHeight);
    c.targetWidth = cropWidth;
    c.targetHeight = cropHeight;
    return c;
}

}  // namespace devices
