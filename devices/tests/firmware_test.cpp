// Firmware package checks on crafted packages, and the upload worker
// against the fixture terminal's file port: a whole upload and a cut one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <mutex>

#include <Devlinka.h>

#include "devices/firmware.h"
#include "fileports.h"
#include "foundation/texts/texts.h"
#include "terminal.h"
#include "testing/testkit.h"

namespace {

using namespace devices;

struct Entry {
    QByteArray name;
    QByteArray data;
    std::uint8_t type = 1;
};

// 64-byte file header (signature, count), 200-byte entries, then the data.
QByteArray package(const QList<Entry>& entries, std::uint8_t sigLast = 0x89) {
    QByteArray b(64 + 200 * entries.size(), '\0');
    b[0] = char(0xEF);
    b[1] = char(0xCD);
    b[2] = char(0xAB);
    b[3] = char(sigLast);
    b[4] = char(entries.size() & 0xFF);
    b[5] = char(entries.size() >> 8);
    for (int k = 0; k < entries.size(); ++k) {
        const int at = 64 + 200 * k;
        const auto len = static_cast<std::uint32_t>(entries[k].data.size());
        for (int i = 0; i < 4; ++i) b[at + i] = char((len >> (8 * i)) & 0xFF);
        b[at + 4] = char(entries[k].type);
        const QByteArray n = " " + entries[k].name + "\t";   // blanks and control characters dropped
        std::memcpy(b.data() + at + 8, n.constData(), static_cast<std::size_t>(std::min<qsizetype>(n.size(), 127)));
    }
    for (const Entry& e : entries) b += e.data;
    return b;
}

class Firmware : public ::testing::Test {
protected:
    void SetUp() override {
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
    }
    QString file(const QByteArray& bytes, const QString& name = "fw.bin") {
        const QString p = QDir(QString::fromStdString(dir.str())).filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    testkit::TempProgramFolder dir;
};

const QString kSoft = "210_FR300_20261201";   // device software text
const QString kHard = "AZC9";                 // device hardware text
const QString kType = "FR300-E";

TEST_F(Firmware, VerdictsOfCraftedPackages) {
    const Entry good{"PKG_V210_HWA#C_FR300.bin", "x"};
    const QString invalid = texts::DeviceText(58);
    struct Row {
        const char* what;
        QByteArray bytes;
        QString first;    // JudgeUpDateFile
        QString second;   // JudgeUpDateFileEX
    };
    const QList<Row> rows = {
        {"matching entry", package({good}), "0", invalid},
        {"fewer than four parts", package({{"V210_HWA#C_FR300.img", "x"}}), "0", invalid},
        {"signature 88 without a type list", package({good}, 0x88), invalid, invalid},
        {"signature 88 with the type in DevTypeList.ini",
         package({good, {"DevTypeList.ini", "FR100\r\nFR300-E\r\n", 2}}, 0x88), invalid, "0"},
        {"type list not naming the terminal", package({{"DevTypeList.ini", "FR100\nFR200", 2}}), "0", invalid},
        {"wrong model", package({{"PKG_V210_HWA#C_FR500.bin", "x"}}),
         texts::DeviceText(56) + kSoft + ",升级型号：FR500", invalid},
        {"wrong software", package({{"PKG_V310_HWA#C_FR300.bin", "x"}}),
         texts::DeviceText(55) + "210,\n" + texts::DeviceText(57) + "310", invalid},
        {"'#' matches any second character", package({{"PKG_V210_HWA#C_FR300", "x"}}), "0", invalid},
        {"D instead of '#' needs D", package({{"PKG_V210_HWADC_FR300", "x"}}),
         texts::DeviceText(54) + "AZC,\n" + texts::DeviceText(57) + "ADC", invalid},
        {"the second description entry decides (good last)",
         package({{"PKG_V210_HWA#C_FR500.bin", "x"}, good}), "0", invalid},
        {"the second description entry decides (bad last)",
         package({good, {"PKG_V210_HWA#C_FR500.bin", "x"}}), texts::DeviceText(56) + kSoft + ",升级型号：FR500", invalid},
        {"other entry types are not checked", package({{"PKG_V999_HWXXX_FR999", "x", 3}, good}), "0", invalid},
        {"empty file", QByteArray(), invalid, invalid},
        {"shorter than the file header", package({good}).left(40), invalid, invalid},
        {"entries cut off", package({good, good}).left(64 + 200 + 50), invalid, invalid},
        {"type list data past the end",
         package({{"DevTypeList.ini", "FR300-E"}}, 0x88).left(64 + 200 + 3), invalid, invalid},
        {"count claims 65535 entries", [&good] {
             QByteArray b = package({good});
             b[4] = char(0xFF);
             b[5] = char(0xFF);
             return b;
         }(), invalid, invalid},
    };
    for (const Row& r : rows) {
        const QString p = file(r.bytes);
        EXPECT_EQ(JudgeUpDateFile(p, kSoft, kHard, {}).verdict, r.first) << r.what;
        EXPECT_EQ(JudgeUpDateFileEX(p, kType, kHard), r.second) << r.what;
    }
    EXPECT_EQ(JudgeUpDateFile(file(package({good})), kSoft, "ADC", {}).verdict, "0");
    EXPECT_EQ(JudgeUpDateFile(file(package({{"PKG_V210_HWADC_FR300", "x"}})), kSoft, "ADC", {}).verdict, "0");
    // A terminal without a type text matches no list.
    EXPECT_EQ(JudgeUpDateFileEX(file(package({{"DevTypeList.ini", "FR300", 2}})), "", kHard), invalid);
    EXPECT_EQ(JudgeUpDateFile("/nonexistent/fw.bin", kSoft, kHard, {}).verdict, invalid);
}

TEST_F(Firmware, LinesAndExpectedDuration) {
    const QString p = file(package({{"PKG_V210_HWA#C_FR300.bin", "x"}, {"PKG_V210_HWA#C_FR900.bin", "x"}}));
    UpgradeVerdict v = JudgeUpDateFile(p, kSoft, kHard, {});
    EXPECT_EQ(v.seconds, 50);
    EXPECT_EQ(v.lines, QStringList({"acFileName:PKG_V210_HWA#C_FR300.bin", "updataTime:50",
                                    "acFileName:PKG_V210_HWA#C_FR900.bin", "updataTime:50"}));
    v = JudgeUpDateFile(p, kSoft, kHard, {"FR300", "FR900"});
    EXPECT_EQ(v.seconds, 80);
    EXPECT_EQ(v.lines[1], "updataTime:48");
}

class Upgrade : public Firmware {
protected:
    void SetUp() override {
        Firmware::SetUp();
        for (int i = 0; i < 10 && !ports.start(static_cast<std::uint16_t>(testkit::heldPort()),
                                                static_cast<std::uint16_t>(testkit::heldPort()));
             ++i) {
        }
        ASSERT_NE(ports.uploadPort(), 0);
        setenv("DEVLINKA_UPLOAD_PORT", std::to_string(ports.uploadPort()).c_str(), 1);
        setenv("DEVLINKA_DOWNLOAD_PORT", std::to_string(ports.downloadPort()).c_str(), 1);
        testkit::usePrivatePicturePorts();
        ASSERT_EQ(Dvk_Init(), 0);
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = term.start(static_cast<std::uint16_t>(testkit::heldPort()), static_cast<std::uint16_t>(testkit::heldPort()));
        ASSERT_TRUE(up);
        h = Dvk_AddCamera("127.0.0.1");
        ASSERT_EQ(Dvk_ConnCamera(h, term.port(), 3), 0);
    }
    void TearDown() override {
        Dvk_UNinit();
        term.stop();
        ports.stop();
    }
    struct Outcome {
        std::mutex m;
        QStringList lines, labels;
        std::vector<int> percents;
        int code = -99;
    };
    void run(int handle, const QString& path, Outcome& o) {
        MyThread32::Callbacks cb;
        cb.label = [&](const QString& t) { std::lock_guard l(o.m); o.labels << t; };
        cb.line = [&](const QString& t) { std::lock_guard l(o.m); o.lines << t; };
        cb.progress = [&](int p) { std::lock_guard l(o.m); o.percents.push_back(p); };
        cb.done = [&](int c) { std::lock_guard l(o.m); o.code = c; };
        MyThread32 w(handle, path, cb);
        w.start();
        w.join();
    }
    devfixture::FilePorts ports;
    devfixture::Terminal term;
    int h = -1;
};

TEST_F(Upgrade, WholeUploadReportsFullProgressAndSuccess) {
    QByteArray bytes = package({{"PKG_V210_HWA#C_FR300.bin", QByteArray(400000, 'z')}});
    const QString p = file(bytes, "FR300_update.bin");
    Outcome o;
    run(h, p, o);
    EXPECT_EQ(o.code, 0);
    ASSERT_TRUE(ports.waitUploads(1, 3000));
    EXPECT_EQ(ports.uploaded().size(), static_cast<std::size_t>(bytes.size()));
    ASSERT_FALSE(o.percents.empty());
    EXPECT_EQ(o.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(o.percents.begin(), o.percents.end()));
    EXPECT_EQ(o.lines, QStringList({texts::DeviceText(65)}));
    EXPECT_EQ(upgradeResultLine(o.code), texts::DeviceText(62));
}

TEST_F(Upgrade, CutUploadIsReportedAsFailed) {
    ports.setUploadCutAfter(100000);
    const QString p = file(package({{"PKG_V210_HWA#C_FR300.bin", QByteArray(600000, 'z')}}), "FR300_update.bin");
    Outcome o;
    run(h, p, o);
    EXPECT_NE(o.code, 0);
    EXPECT_NE(upgradeResultLine(o.code), texts::DeviceText(62));
    if (!o.percents.empty()) {
        EXPECT_LT(o.percents.back(), 100);
    }
}

TEST_F(Upgrade, NoTerminalSendsNothing) {
    Outcome o;
    run(-1, file(package({}), "x.bin"), o);
    ASSERT_EQ(o.lines.size(), 1);
    EXPECT_TRUE(o.lines[0].endsWith("," + texts::DeviceText(63)));
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(ports.uploads(), 0);
}

}  // namespace
