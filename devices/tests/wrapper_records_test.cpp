// Request and reply records of the device library wrapper, byte for byte,
// and the wrapper's calls against the terminal fixture.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstring>

#include <Devlinka.h>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"
#include "devices/wrapper_records.h"
#include "terminal.h"
#include "testing/testkit.h"

namespace {

using devices::TextCoding;

std::uint32_t u32At(const void* rec, std::size_t off) {
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(rec) + off, 4);
    return v;
}
const std::uint8_t* bytes(const void* rec) { return static_cast<const std::uint8_t*>(rec); }
bool allZero(const void* rec, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (bytes(rec)[i] != 0) return false;
    return true;
}
QByteArray fieldBytes(const void* rec, std::size_t off, std::size_t width) {
    const char* p = reinterpret_cast<const char*>(bytes(rec) + off);
    return QByteArray(p, static_cast<qsizetype>(strnlen(p, width)));
}

// Stored seconds of a local wall-clock time under the fixed UTC+8 rule.
std::uint32_t stored(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<std::uint32_t>(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch() -
                                      28800);
}

struct PersonRow {
    const char* name;
    devices::PersonFields in;
    TextCoding coding;
    // expected
    QByteArray nameBytes;
    std::int32_t type;
    std::uint32_t card, start, end;
    std::uint8_t periods[15];
    std::uint8_t week;
};

const QString kTen = "欧阳诸葛司马上官东方";  // 10 Chinese characters
const QString kEleven = kTen + "夏";

QByteArray gbk(const QString& s) { return devices::encodeCut(s, 1000, TextCoding::Gbk); }

std::vector<PersonRow> personRows() {
    return {
        {"noLimitsAndEveryDay",
         {"P001", "张三", "1", "12345", "110101199001011234", "FFFFFFFF", "00000000", "", "FE"},
         TextCoding::Gbk, gbk("张三"), 1, 12345, 0xFFFFFFFFu, 0, {}, 0xFE},
        {"datesAndTwoPeriods",
         {"P002", "李四", "2", "778899", "", "2026-01-01 08:00:00", "2026-12-31", "08:30,12:00,13:15,18:45", "7C"},
         TextCoding::Gbk, gbk("李四"), 2, 778899, stored(2026, 1, 1, 8, 0, 0), stored(2026, 12, 31, 0, 0, 0),
         {1, 8, 30, 12, 0, 1, 13, 15, 18, 45, 0, 0, 0, 0, 0}, 0x7C},
        {"threePeriodsAndIgnoredSeventh",
         {"P003", "王五", "x", "12AB", "", "00000000", "FFFFFFFF", "00:00,01:01,02:02,03:03,04:04,05:05,06:06", "FF"},
         TextCoding::Gbk, gbk("王五"), 3, 0, 0, 0xFFFFFFFFu, {1, 0, 0, 1, 1, 1, 2, 2, 3, 3, 1, 4, 4, 5, 5}, 0xFF},
        {"singleTimeGivesNoPeriod",
         {"P004", "赵六", "", "-5", "", "FFFFFFFF", "FFFFFFFF", "08:00", "0"},
         TextCoding::Gbk, gbk("赵六"), 3, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, {}, 0},
        {"oddItemCountOpensTheLastPeriodWithoutEnd",
         {"P005", "钱七", "3", "1", "", "FFFFFFFF", "FFFFFFFF", "07:00,08:00,09:30", "01"},
         TextCoding::Gbk, gbk("钱七"), 3, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, {1, 7, 0, 8, 0, 1, 9, 30, 0, 0}, 1},
        {"tenChineseCharactersFillTheGbkName",
         {"P006", kTen, "1", "1", "", "FFFFFFFF", "FFFFFFFF", "", "FE"},
         TextCoding::Gbk, gbk(kTen), 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, {}, 0xFE},
        {"elevenChineseCharactersCutToTen",
         {"P007", kEleven, "1", "1", "", "FFFFFFFF", "FFFFFFFF", "", "FE"},
         TextCoding::Gbk, gbk(kTen), 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, {}, 0xFE},
        {"utf8NameCutOnACharacterBoundary",
         {"P008", kTen, "1", "1", "", "FFFFFFFF", "FFFFFFFF", "", "FE"},
         TextCoding::Utf8, kTen.left(6).toUtf8(), 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, {}, 0xFE},
        {"mixedNameDoesNotSplitAWideCharacter",
         {"P009", "Abcdefghijklmnopqr张", "1", "1", "", "FFFFFFFF", "FFFFFFFF", "", "FE"},
         TextCoding::Utf8, "Abcdefghijklmnopqr", 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, {}, 0xFE},
    };
}

TEST(WrapperRecords, PersonRecordFromTableRows) {
    for (const PersonRow& row : personRows()) {
        SCOPED_TRACE(row.name);
        T_PersonInfo rec;
        std::memset(&rec, 0xAA, sizeof rec);
        ASSERT_TRUE(devices::buildPersonRecord(row.in, rec, row.coding));
        ASSERT_EQ(sizeof rec, 364u);
        EXPECT_EQ(fieldBytes(&rec, 0, 36), row.in.personId.toLatin1());
        EXPECT_TRUE(allZero(&rec, static_cast<std::size_t>(row.in.personId.size()), 36));
        EXPECT_EQ(fieldBytes(&rec, 36, 20), row.nameBytes);
        EXPECT_TRUE(allZero(&rec, 36 + static_cast<std::size_t>(row.nameBytes.size()), 56));
        EXPECT_EQ(static_cast<std::int32_t>(u32At(&rec, 56)), row.type);
        EXPECT_EQ(u32At(&rec, 60), row.card);
        EXPECT_EQ(fieldBytes(&rec, 64, 32), row.in.idNumber.toLatin1());
        EXPECT_EQ(u32At(&rec, 96), row.start);
        EXPECT_EQ(u32At(&rec, 100), row.end);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes(&rec) + 104), 15),
                  QByteArray(reinterpret_cast<const char*>(row.periods), 15));
        EXPECT_EQ(bytes(&rec)[119], row.week);
        EXPECT_TRUE(allZero(&rec, 120, 364));
    }
}

TEST(WrapperRecords, TenCharacterGbkNameIsTwentyBytesWithoutTerminator) {
    const QByteArray b = devices::encodeCut(kTen, 20, TextCoding::Gbk);
    EXPECT_EQ(b.size(), 20);
    EXPECT_EQ(devices::fieldText(b.constData(), 20, TextCoding::Gbk), kTen);
    // An odd width never leaves half a GBK character.
    EXPECT_EQ(devices::encodeCut(kTen, 19, TextCoding::Gbk).size(), 18);
    EXPECT_EQ(devices::encodeCut("身份证号码Ab", 11, TextCoding::Gbk), gbk("身份证号码A"));
}

TEST(WrapperRecords, UnreadableValidityRefusesTheRecord) {
    T_PersonInfo rec;
    QString error;
    EXPECT_FALSE(devices::buildPersonRecord({"P1", "A", "1", "1", "", "2026-13-45", "FFFFFFFF", "", "FE"}, rec,
                                            TextCoding::Utf8, &error));
    EXPECT_TRUE(error.contains("2026-13-45"));
    EXPECT_TRUE(allZero(&rec, 0, sizeof rec));
}

TEST(WrapperRecords, WeekMaskFromTheBitText) {
    struct Row {
        const char* bits;
        std::uint8_t mask;
    };
    constexpr Row rows[] = {{"11111110", 0xFE}, {"00000000", 0x00}, {"10000000", 0x80}, {"01111111", 0x7F}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bits);
        T_PersonInfo rec;
        ASSERT_TRUE(devices::buildPersonRecord(
            {"P", "N", "1", "1", "", "FFFFFFFF", "FFFFFFFF", "", app::BitTextToHex(r.bits)}, rec, TextCoding::Utf8));
        EXPECT_EQ(rec.passWeek, r.mask);
    }
}

TEST(WrapperRecords, FaceRecordCarriesIdLengthAndPointer) {
    const QByteArray picture(1234, 'x');
    T_FaceBinInfo rec;
    devices::buildFaceRecord("P001", picture, rec, TextCoding::Utf8);
    EXPECT_EQ(sizeof rec, 40 + sizeof(void*) + 32);
    EXPECT_EQ(fieldBytes(&rec, 0, 36), "P001");
    EXPECT_EQ(u32At(&rec, 36), 1234u);
    const std::uint8_t* p;
    std::memcpy(&p, bytes(&rec) + 40, sizeof p);
    EXPECT_EQ(p, reinterpret_cast<const std::uint8_t*>(picture.constData()));
    EXPECT_TRUE(allZero(&rec, 40 + sizeof(void*), sizeof rec));
    devices::buildFaceRecord("P001", QByteArray(), rec, TextCoding::Utf8);
    EXPECT_EQ(u32At(&rec, 36), 0u);
    EXPECT_EQ(rec.image, nullptr);
}

TEST(WrapperRecords, DeleteRequestAndReply) {
    const QByteArray id = "P001";
    char buffer[36];
    std::memset(buffer, 0x55, sizeof buffer);
    devices::PersonDeleteRequest req;
    devices::PersonDeleteReply reply;
    devices::buildPersonDelete(id, buffer, req, reply);
    EXPECT_EQ(sizeof req, 2 * sizeof(void*) + 128);
    EXPECT_EQ(u32At(&req, 0), 1u);
    const char* p;
    std::memcpy(&p, bytes(&req) + sizeof(void*), sizeof p);
    EXPECT_EQ(p, id.constData());
    EXPECT_TRUE(allZero(&req, 2 * sizeof(void*), sizeof req));
    EXPECT_EQ(sizeof reply, 8 + sizeof(void*) + 200);
    EXPECT_EQ(u32At(&reply, 0), 0u);
    EXPECT_EQ(u32At(&reply, 4), 36u);
    char* b;
    std::memcpy(&b, bytes(&reply) + 8, sizeof b);
    EXPECT_EQ(b, buffer);
    EXPECT_TRUE(allZero(buffer, 0, 36));
    EXPECT_TRUE(allZero(&reply, 8 + sizeof(void*), sizeof reply));
}

TEST(WrapperRecords, NetworkRecordInHostOrder) {
    DvkNetRecord rec;
    devices::buildNetRecord("192.168.4.54", "255.255.255.0", "192.168.4.1", "8.8.8.8", "bad", rec);
    ASSERT_EQ(sizeof rec, 40u);
    EXPECT_EQ(bytes(&rec)[0], 0);
    EXPECT_EQ(bytes(&rec)[1], 1);
    EXPECT_EQ(bytes(&rec)[2], 0);
    EXPECT_EQ(bytes(&rec)[3], 0);
    EXPECT_EQ(u32At(&rec, 4), 0xC0A80436u);
    EXPECT_EQ(u32At(&rec, 8), 0xFFFFFF00u);
    EXPECT_EQ(u32At(&rec, 12), 0xC0A80401u);
    EXPECT_EQ(u32At(&rec, 16), 0x08080808u);
    EXPECT_EQ(u32At(&rec, 20), 0u);
    EXPECT_TRUE(allZero(&rec, 24, 40));
}

TEST(WrapperRecords, SmallRecords) {
    devices::PersonCountReply count{};
    EXPECT_EQ(sizeof count, 204u);
    count.num.personTotal = 70001;
    EXPECT_EQ(devices::personCount(count), 70001);

    DvkVersionRecord v{};
    ASSERT_EQ(sizeof v, 516u);
    std::memcpy(reinterpret_cast<char*>(&v) + 384, "SN123", 5);
    std::memcpy(reinterpret_cast<char*>(&v) + 128, "V2.1.0", 6);
    EXPECT_EQ(devices::versionText(v, TextCoding::Utf8), "SN123|V2.1.0");

    DvkGateRecord g;
    devices::buildGateRecord(1, g);
    EXPECT_EQ(sizeof g, 4u);
    EXPECT_EQ(u32At(&g, 0), 1u);

    devices::FaceRegSnapOptRecord s;
    devices::buildSnapOptRecord(2, s);
    EXPECT_EQ(sizeof s, 129u);
    EXPECT_EQ(s.data[0], 2);
    EXPECT_TRUE(allZero(&s, 1, 129));

    T_OffLineClient c;
    devices::buildOffLineClient(c);
    EXPECT_EQ(sizeof c, 32u);
    EXPECT_EQ(c.ucRegState, 1);
    EXPECT_TRUE(allZero(&c, 1, 32));
}

TEST(WrapperRecords, ResultTextsDifferFromTheCodeTableFromSixteenOn) {
    struct Row {
        int code;
        const char* text;
    };
    constexpr Row rows[] = {{0, "正常"}, {16, "超出相机最大连接数量"}, {23, "二次加密数据校验失败"},
                            {35, "设备人员已到最大人员限制"}, {1400, "升级文件类型不对"}, {14, "未知错误类型"},
                            {1100, "未知错误类型"}, {-1, "未知错误类型"}};
    for (const Row& r : rows) EXPECT_EQ(TDemoFun_Unit::ResultText(r.code), QString::fromUtf8(r.text)) << r.code;
}

TEST(WrapperRecords, FaceCropRules) {
    struct Row {
        const char* name;
        int w, h, l, t, r, b;
        bool crops;
        QRect rect;
        int tw, th;
    };
    const Row rows[] = {
        {"narrowPhotoUnchanged", 1080, 1920, 400, 600, 700, 1000, false, {}, 0, 0},
        // factor 0.2 (height > 1666): margin 80, top 520, bottom 1080, height 560, width 420
        {"largePhoto", 1200, 1800, 400, 600, 700, 1000, true, QRect(340, 520, 420, 560), 420, 560},
        // factor 0.6: margin 240, rows 360..1240, width 660 around the centre 550
        {"mediumPhoto", 1200, 1600, 400, 600, 700, 1000, true, QRect(220, 360, 660, 880), 660, 880},
        // margin 540: bottom clipped at height-1 = 1599, width 1154, left clipped at 0
        {"mediumPhotoClippedAtBottomAndLeft", 1200, 1600, 400, 600, 700, 1500, true, QRect(0, 60, 1127, 1539), 1154,
         1539},
        // crop wider than the photo: the whole width, stretched to the crop width
        {"cropWiderThanPhoto", 1100, 1600, 100, 100, 1000, 1500, true, QRect(0, 0, 1100, 1599), 1199, 1599},
        // crop at the left edge: clipped rectangle, stretched into the full crop width
        {"clippedAtLeftEdge", 1200, 1800, 0, 600, 100, 1000, true, QRect(0, 520, 260, 560), 420, 560},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto c = devices::faceCrop(r.w, r.h, r.l, r.t, r.r, r.b);
        ASSERT_EQ(c.has_value(), r.crops);
        if (!c) continue;
        EXPECT_EQ(c->rect, r.rect);
        EXPECT_EQ(c->targetWidth, r.tw);
        EXPECT_EQ(c->targetHeight, r.th);
    }
}

TEST(WrapperRecords, ShowFacePictureSavesTheCropUnderTemp) {
    testkit::TempProgramFolder pf;
    const QString path = QString::fromStdString(pf.str()) + "/photo.jpg";
    QImage big(1200, 1800, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(path));
    QImage shown = big;
    EXPECT_TRUE(TDemoFun_Unit::ShowFacePicture(path, &shown, 400, 600, 700, 1000));
    EXPECT_EQ(shown.size(), QSize(420, 560));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pf.str()) + "/temp/photo.jpg"));
    QImage narrow(1080, 1920, QImage::Format_RGB32);
    narrow.fill(Qt::blue);
    QImage before = narrow;
    EXPECT_FALSE(TDemoFun_Unit::ShowFacePicture(path, &narrow, 400, 600, 700, 1000));
    EXPECT_EQ(narrow, before);
    EXPECT_FALSE(TDemoFun_Unit::ShowFacePicture(path, nullptr, 0, 0, 1, 1));
}

TEST(WrapperRecords, TextToDateTime) {
    EXPECT_FALSE(TDemoFun_Unit::TextToDateTime("").isValid());
    EXPECT_EQ(TDemoFun_Unit::TextToDateTime("2026/03/04"), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_EQ(TDemoFun_Unit::TextToDateTime("2026.03.04 05:06:07"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_FALSE(TDemoFun_Unit::TextToDateTime("no date").isValid());
}

// The wrapper's calls against a terminal on 127.0.0.1.
class WrapperCalls : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        testkit::usePrivatePicturePorts();
        bool started = false;
        for (int i = 0; i < 10 && !started; ++i)
            started = term.start(static_cast<std::uint16_t>(testkit::heldPort()),
                                 static_cast<std::uint16_t>(testkit::heldPort()));
        ASSERT_TRUE(started);
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        devices::setLibraryTextCoding(TextCoding::Utf8);
        handle = w.AddCamera("127.0.0.1");
        ASSERT_GE(handle, 0);
        ASSERT_EQ(w.ConnCamera(handle, term.port(), 5), 0);
        app::terminalTable().clear();
    }
    void TearDown() override {
        Dvk_UNinit();
        term.stop();
    }
    QString sendLog() const {
        return QString::fromStdString(testkit::readFile(
            pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "SDKSend.txt"));
    }
    testkit::TempProgramFolder pf;
    devfixture::Terminal term;
    TDemoFun_Unit w;
    int handle = -1;
};

TEST_F(WrapperCalls, PersonUpdateAndDeleteReachTheTerminal) {
    const QString pic = QString::fromStdString(pf.str()) + "/face.jpg";
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(pic));
    ASSERT_EQ(w.PersonUpdate(handle, "P001", "张三", "1", "778899", "110101", "FFFFFFFF", "00000000", pic, "",
                             "08:00,18:00", "FE"),
              0);
    devfixture::Person p;
    ASSERT_TRUE(term.person("P001", p));
    EXPECT_EQ(p.name, "张三");
    EXPECT_EQ(p.icNum, "778899");
    ASSERT_EQ(p.faces.size(), 1u);
    EXPECT_EQ(p.faces[0].second.size(), static_cast<std::size_t>(QFile(pic).size()));
    // A missing picture still sends the person.
    EXPECT_EQ(w.PersonUpdate(handle, "P002", "李四", "1", "", "", "FFFFFFFF", "FFFFFFFF", pic + ".none", "", "", "FE"),
              0);
    EXPECT_EQ(term.personCount(), 2);
    EXPECT_EQ(w.QueryPersonNum(handle), 2);
    EXPECT_EQ(w.PersonDelete(handle, "P001"), 0);
    EXPECT_FALSE(term.person("P001", p));
    EXPECT_EQ(w.PersonUpdate(handle, "P003", "王五", "1", "", "", "2026-99-99", "FFFFFFFF", pic, "", "", "FE"), 6);
    const QString log = sendLog();
    EXPECT_TRUE(log.contains("Dvk_PersonUpdate DcHandle=[" + QString::number(handle) + "] acPersonId=[P001]  Result=[0]"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Dvk_PersonDelete DcHandle=[" + QString::number(handle) + "] acPersonId=[P001]  Result=[0]"));
    EXPECT_TRUE(log.contains("Dvk_ConnCamera DcHandle=[" + QString::number(handle) + "] usPort=[" +
                             QString::number(term.port()) + "] usTimeOut=[5] Result=[0]"));
}

TEST_F(WrapperCalls, GateSetupUsesTheTableHandleAndLogsItUnsigned) {
    EXPECT_NE(w.GateSetup(handle, "10.9.9.9", 1), 0);  // not in the table: handle -1
    EXPECT_TRUE(sendLog().contains("Dvk_GateSetup DcHandle=[4294967295] IPAddress=[10.9.9.9]")) << sendLog().toStdString();
    app::terminalTable().upsert("127.0.0.1", [&](app::TDevInfo_FirstMain& e) { e.LoginHandle = handle; });
    w.GateSetup(-1, "127.0.0.1", 1);
    EXPECT_TRUE(sendLog().contains("Dvk_GateSetup DcHandle=[" + QString::number(handle) + "] IPAddress=[127.0.0.1]"));
}

TEST_F(WrapperCalls, QueriesAndDisconnect) {
    EXPECT_EQ(w.QueryConnState(handle), 0);
    EXPECT_FALSE(w.QuerySysVersion(handle).isEmpty());
    EXPECT_EQ(w.QueryPersonNum(31), -1);
    EXPECT_TRUE(sendLog().contains("Dvk_QueryPersonNum DcHandle=[31] Result=[")) << sendLog().toStdString();
    EXPECT_EQ(w.DisConnCamera(handle), 0);
    EXPECT_NE(w.QueryConnState(handle), 0);
    EXPECT_TRUE(sendLog().contains("DisConnCamera DcHandle=[" + QString::number(handle) + "] Result=[0]"));
}

}  // namespace
