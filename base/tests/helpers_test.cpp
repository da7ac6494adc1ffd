// Shared run-time helpers: text, dates, processes, pictures, terminal table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "testing/testkit.h"

namespace {

// Checks the shared helpers by what they return, what they leave on disk and what happens to real
// child processes. Text and number helpers run through tables of cases, where SCOPED_TRACE names
// the failing row. Tests that need files work in a temporary program folder, and
// setProgramFolder() points at it first where the helper looks the folder up itself. Process tests
// start copies of sleep, wait until they can be found and collect them with waitpid.
TEST(ExtractDelimitedField, Table) {
    struct Row { const char* name; QString text; int last; int maxLen; int fieldNo; QString field; int n; };
    const QString t = "张三;192.168.1.8";
    // `last` is the index of the last character looked at: with 5, the text ends after "张三;192",
    // so field 2 is "192". Fields count from 1. A maxLen of 3 keeps three characters, yet a maxLen
    // of 1 gives an empty field, not one character.
    const Row rows[] = {
        {"secondField", t, static_cast<int>(t.size()) - 1, 100, 2, "192.168.1.8", 11},
        {"firstField", t, static_cast<int>(t.size()) - 1, 100, 1, "张三", 2},
        {"pastTheEnd", t, static_cast<int>(t.size()) - 1, 100, 3, "", 0},
        {"maxLenOne", t, static_cast<int>(t.size()) - 1, 1, 2, "", 0},
        {"cutToMaxLen", t, static_cast<int>(t.size()) - 1, 3, 2, "192", 3},
        {"lastIndexLimits", t, 5, 100, 2, "192", 3},
        {"leadingSeparator", ";a;b", 3, 100, 1, "", 0},
        {"emptyMiddle", "a;;b", 3, 100, 2, "", 0},
        {"fieldZero", t, static_cast<int>(t.size()) - 1, 100, 0, "", 0},
        {"emptyText", "", -1, 100, 1, "", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The old content shows that the output is overwritten even when no field is found.
        QString f = "stale";
        EXPECT_EQ(app::ExtractDelimitedField(r.text, r.last, ';', r.maxLen, f, r.fieldNo), r.n);
        EXPECT_EQ(f, r.field);
    }
}

TEST(TextHelpers, CountsDigitsAndHex) {
    // The result is the number of separators, not of pieces: four time ranges hold three commas,
    // so 3.
    EXPECT_EQ(app::CountSeparatedItems("08:00-09:00,12:00-13:00,17:00-18:00,20:00-21:00", ','), 3);
    EXPECT_EQ(app::CountSeparatedItems("   ", ','), 0);
    EXPECT_TRUE(app::IsBlankText(" \t"));
    EXPECT_FALSE(app::IsBlankText(" a"));
    EXPECT_TRUE(app::IsDigitText(" 0123 "));
    // Empty text passes as digits, so a caller that needs a number must check for emptiness
    // itself.
    EXPECT_TRUE(app::IsDigitText(""));
    EXPECT_FALSE(app::IsDigitText("12a"));
    EXPECT_FALSE(app::IsDigitText("-1"));
    struct Hex { QString bits; QString hex; };
    // 1111100 is 64+32+16+8+4 = 124, hex 7C. Results are padded to two digits but may grow longer,
    // as 100000000 gives 100. In "1x91" the x counts as 0 and the 9 as 1: 1011 is 11, hex 0B.
    for (const Hex& h : {Hex{"1111100", "7C"}, Hex{"", "00"}, Hex{"1", "01"}, Hex{"1x91", "0B"},
                         Hex{"1111111", "7F"}, Hex{"100000000", "100"}}) {
        SCOPED_TRACE(h.bits.toStdString());
        EXPECT_EQ(app::BitTextToHex(h.bits), h.hex);
    }
    EXPECT_EQ(app::HexTextToInt("  ff "), 255);
    // The G counts as a zero digit and does not end the number: 1*16 + 0 = 16.
    EXPECT_EQ(app::HexTextToInt("1G"), 16);
    EXPECT_EQ(app::HexTextToInt(""), 0);
    EXPECT_EQ(app::HexTextToInt("7C"), 124);
}

// Gaps are not filled, and the numbers are compared by value: as text, "9" sorts after "10" and
// the next name would be 职位10, which is already taken.
TEST(NextNumberedName, OneMoreThanTheLargestNumberAfterTheBase) {
    const struct {
        const char* base;
        QStringList names;
        const char* next;
    } cases[] = {
        {"新建区域", {}, "新建区域1"},
        {"新建区域", {"新建区域1", "新建区域二楼"}, "新建区域2"},  // a renamed one holds no number
        {"新建区域", {"新建区域1", "新建区域3", "新建区域2"}, "新建区域4"},  // the largest, not the last
        {"新建区域", {"旧新建区域9", "新建区域1x", "新建区域"}, "新建区域1"},  // contains, or more than digits
        {"职位", {"职位10", "职位9"}, "职位11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        EXPECT_EQ(app::NextNumberedName(QString::fromUtf8(c.base), c.names), QString::fromUtf8(c.next));
    }
}

// Only a run of ASCII digits right after the base is a number; numbers of any
// length count by their value.
TEST(NextNumberedName, OnlyPlainDigitsCountAndNoNumberIsTooLarge) {
    // The largest 64-bit value plus one must not wrap, so the number cannot be held in a qint64.
    // Leading zeros add nothing: 007 is 7 and gives 8, and the long run of zeros ending in 9 loses
    // against 10 although it has more digits.
    const struct {
        const char* name;
        QStringList names;
        const char* next;
    } cases[] = {
        {"blankBefore", {"新建区域 5"}, "新建区域1"},
        {"blankAfter", {"新建区域5 "}, "新建区域1"},
        {"plusSign", {"新建区域+5"}, "新建区域1"},
        {"minusSign", {"新建区域-5", "新建区域2"}, "新建区域3"},
        {"fullWidthDigit", {"新建区域５"}, "新建区域1"},
        {"arabicIndicDigit", {"新建区域\u0665"}, "新建区域1"},
        {"leadingZeros", {"新建区域007", "新建区域6"}, "新建区域8"},
        {"largestInt64", {"新建区域9223372036854775807"}, "新建区域9223372036854775808"},
        {"beyondInt64", {"新建区域99999999999999999999", "新建区域5"}, "新建区域100000000000000000000"},
        {"longerButSmaller", {"新建区域0000000000000000000000009", "新建区域10"}, "新建区域11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::NextNumberedName(QString::fromUtf8("新建区域"), c.names).toStdString(), c.next);
    }
}

TEST(StrToDateTimeEx, AcceptsEverySeparatorAndRefusesBadDates) {
    const auto a = app::StrToDateTimeEx("2024.03.15 08:30:00");
    const auto b = app::StrToDateTimeEx("2024/03/15 08:30:00");
    const auto c = app::StrToDateTimeEx("2024\\3\\15 8:30");
    // Stops the test here if a text was refused, since the lines below dereference the results.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a, *c);
    EXPECT_EQ(app::StrToDateTimeEx("2024-03-15")->time(), QTime(0, 0));
    // A good date does not rescue a bad time: "2024-03-15 25:00" is refused as a whole. "2024-03"
    // lacks its day; a missing time, as above, means midnight.
    for (const char* bad : {"2024-02-30", "2024-13-01", "abc", "", "2024-03-15 25:00", "2024-03"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(app::StrToDateTimeEx(bad));
    }
}

TEST(StoredSeconds, FixedUtcPlus8WhateverTheZone) {
    // Built in the machine's own zone, yet the expected number is fixed: the clock reading is
    // taken as UTC+8, so 08:00 becomes 00:00 UTC, 19797 whole days of 86400 seconds.
    const QDateTime local(QDate(2024, 3, 15), QTime(8, 0, 0));
    // 2024-03-15 08:00 at UTC+8 is 00:00 UTC.
    EXPECT_EQ(app::LocalToStoredSeconds(local), 1710460800);
    EXPECT_EQ(app::StoredSecondsToLocal(1710460800), local);
}

TEST(NewGuidText, Is32UpperHexDigitsAndUnique) {
    const QString a = app::NewGuidText(), b = app::NewGuidText();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    for (QChar c : a) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
}

TEST(NationCodes, WritesAllFiftySevenAndReplacesTheFile) {
    testkit::TempProgramFolder pf;
    // An older file with another section; it must be gone afterwards, which a merge of the new
    // keys would not achieve.
    testkit::writeFile(pf.path() / "iniconfig" / "Nation.ini", "[Old]\nx=1\n");
    app::WriteNationCodes(QString::fromStdString(pf.path().string()));
    const auto d = ini::load((pf.path() / "iniconfig" / "Nation.ini").string());
    EXPECT_EQ(d.sections(), std::vector<std::string>{"NationCode"});
    EXPECT_EQ(d.keys("NationCode").size(), 57u);
    EXPECT_EQ(*d.get("NationCode", "01"), "汉族");
    EXPECT_EQ(*d.get("NationCode", "56"), "基诺族");
    EXPECT_EQ(*d.get("NationCode", "57"), "其他");
}

TEST(WatchdogStop, WritesRunFlagTwoAndEndsNoProcess) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    // An unrelated key, to show that setting the run flag keeps the rest of the settings file.
    ini::writeString(pf.ini().string(), "Basic", "Scene", "1");
    EXPECT_TRUE(app::KillTaskOrStopWatchdog("VexaDaemon.exe"));
    EXPECT_EQ(ini::readString(pf.ini().string(), "Con", "RunFlag"), "2");
    EXPECT_EQ(ini::readString(pf.ini().string(), "Basic", "Scene"), "1");
}

// A copy of sleep named `name` in `folder`, sleeping a minute; its pid.
pid_t startSleeper(const testkit::TempProgramFolder& folder, const QString& name) {
    // A real copy is needed: the helpers search by program name and folder, and a changed argv[0]
    // alone would leave the executable's path at /bin/sleep.
    const QString exe = QString::fromStdString((folder.path() / name.toStdString()).string());
    EXPECT_TRUE(QFile::copy("/bin/sleep", exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
    const pid_t child = fork();
    if (child == 0) {
        execl(exe.toUtf8().constData(), name.toUtf8().constData(), "60", static_cast<char*>(nullptr));
        // Reached when execl fails. _exit ends the child at once; returning would let a second
        // copy of the test program run on.
        _exit(127);
    }
    return child;
}

TEST(Processes, FindsAndEndsAProcessByName) {
    testkit::TempProgramFolder pf;
    // The pid in the name keeps test runs side by side from finding each other's sleeper.
    const QString name = QString("vqsleeper%1").arg(getpid());
    const pid_t child = startSleeper(pf, name);
    // The child needs a moment to get from fork to exec, so the search is repeated up to 50 times,
    // 20 ms apart, about one second.
    for (int i = 0; i < 50 && !app::IsProcessRunningWmi(name + ".exe"); ++i) QThread::msleep(20);
    EXPECT_TRUE(app::IsProcessRunningWmi(name + ".exe"));
    EXPECT_TRUE(app::ListProcessNames().split(',').contains(name));
    // The name matches in any case and with the ".exe" ending, although the file on disk has
    // neither capitals nor ending.
    EXPECT_TRUE(app::KillProcessByName(name.toUpper() + ".EXE"));
    int status = 0;
    // Collects the child before the last search; until then an ended process stays in the process
    // table as a zombie. WIFSIGNALED tells a kill from a sleep that ran out.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(app::IsProcessRunningWmi(name));
    EXPECT_FALSE(app::KillProcessByName("no-such-process-here"));
}

// Ended within one folder: the same program of another folder (another
// installation, another test) goes on.
TEST(Processes, AKillInsideAFolderLeavesTheSameProgramElsewhere) {
    testkit::TempProgramFolder mine, other;
    const QString name = QString("vqscoped%1").arg(getpid());
    const pid_t a = startSleeper(mine, name), b = startSleeper(other, name);
    const QString mineDir = QString::fromStdString(mine.str()), otherDir = QString::fromStdString(other.str());
    // Both sleepers must be visible first, or the checks below could run before one of them has
    // reached exec.
    for (int i = 0; i < 50 && (app::FindProcessIdsUnder(name, mineDir).isEmpty() ||
                               app::FindProcessIdsUnder(name, otherDir).isEmpty()); ++i)
        QThread::msleep(20);
    EXPECT_EQ(app::FindProcessIdsUnder(name, mineDir), QList<qint64>{a});
    EXPECT_EQ(app::FindProcessIdsUnder(name, otherDir), QList<qint64>{b});

    EXPECT_TRUE(app::KillProcessByName(name, mineDir));
    int status = 0;
    EXPECT_EQ(waitpid(a, &status, 0), a);
    // WNOHANG returns 0 for a child that has not ended; a plain wait would block until its minute
    // is over.
    EXPECT_EQ(waitpid(b, &status, WNOHANG), 0);  // still running
    // The other sleeper still runs under this name, so falling back to a search by name alone
    // would end it and return true.
    EXPECT_FALSE(app::KillProcessByName(name, QString::fromStdString((mine.path() / "missing").string())));
    EXPECT_TRUE(app::KillProcessByName(name, otherDir));
    EXPECT_EQ(waitpid(b, &status, 0), b);
}

TEST(Pictures, ResolvesMovedProgramFolderAndConvertsBitmaps) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    QDir().mkpath(QString::fromStdString((pf.path() / "image" / "20240315").string()));
    const QString here = QString::fromStdString((pf.path() / "image" / "20240315" / "a.jpg").string());
    testkit::writeFile(here.toStdString(), "jpg");
    EXPECT_EQ(app::ResolvePicturePath(here), here);
    // The part from "image" on is kept and put below the present program folder:
    // D:\Old\image\20240315\a.jpg becomes image/20240315/a.jpg there. The result is empty when
    // that file does not exist, as for b.jpg, or when the path has no image folder.
    EXPECT_EQ(app::ResolvePicturePath("D:\\Old\\image\\20240315\\a.jpg"), here);
    EXPECT_EQ(app::ResolvePicturePath("/nowhere/old/image/20240315/b.jpg"), QString());
    EXPECT_EQ(app::ResolvePicturePath("/nowhere/old/photo.jpg"), QString());

    QImage img(64, 48, QImage::Format_RGB888);
    img.fill(QColor(200, 30, 40));
    const QString bmp = QString::fromStdString((pf.path() / "a.bmp").string());
    const QString jpg = QString::fromStdString((pf.path() / "a.jpg").string());
    ASSERT_TRUE(img.save(bmp, "BMP"));
    ASSERT_TRUE(app::ConvertBmpToJpeg(bmp, jpg, 90));
    const QImage back(jpg);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), img.size());
    // JPEG is lossy, so the red value may differ a little from the 200 that was filled in.
    EXPECT_NEAR(back.pixelColor(10, 10).red(), 200, 8);
    EXPECT_FALSE(app::ConvertBmpToJpeg(bmp + ".missing", jpg, 90));
}

// What libjpeg cannot write gives false and leaves the caller running: a
// size over its limit, a full device, a file that cannot grow. The bitmap
// stays; no partial picture is left behind.
TEST(BmpToJpeg, FailuresReturnFalseAndLeaveNoPartialFile) {
    testkit::TempProgramFolder pf;
    const auto path = [&](const char* name) { return QString::fromStdString((pf.path() / name).string()); };
    // 65500 is libjpeg's largest width or height, so 65501 is the first size refused. /dev/full
    // fails writes with "no space left". The noise compresses badly, which makes the picture
    // outgrow the 16384 bytes allowed in the last case.
    const struct {
        const char* name;
        int w, h;
        bool noise;
        const char* target;  // "" = a file in the temporary folder
        rlim_t sizeLimit;    // 0 = none
        bool ok;
    } cases[] = {
        {"widest", 65500, 1, false, "", 0, true},
        {"too wide", 65501, 1, false, "", 0, false},
        {"too tall", 1, 65501, false, "", 0, false},
        {"full device", 600, 400, true, "/dev/full", 0, false},
        {"file cannot grow", 600, 400, true, "", 16384, false},
    };
    ::signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img(c.w, c.h, QImage::Format_RGB888);
        img.fill(QColor(10, 120, 230));
        if (c.noise)
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) img.setPixel(x, y, QRandomGenerator::global()->generate());
        const QString bmp = path("card.bmp");
        ASSERT_TRUE(img.save(bmp, "BMP"));
        const QString jpg = *c.target ? QString(c.target) : path("card.jpg");
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Lowered after the bitmap is saved, because 600*400*3 = 720000 bytes would not fit under
        // the limit either. The hard limit is left alone, so the soft one can be raised again
        // without privileges.
        if (c.sizeLimit) {
            rlimit small = old;
            small.rlim_cur = c.sizeLimit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool ok = app::ConvertBmpToJpeg(bmp, jpg, 100);
        // The limit holds for the whole process, so it is put back before the checks and before
        // the next bitmap is written.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(ok, c.ok);
        EXPECT_TRUE(QFile::exists(bmp));
        // A device exists whatever the outcome, so the check for a partial picture is for ordinary
        // files.
        if (!*c.target) {
            EXPECT_EQ(QFile::exists(jpg), c.ok);
        }
        if (c.ok) {
            EXPECT_EQ(QImage(jpg).size(), img.size());
        }
        // A picture left from one case would make the existence check of the next one fail.
        QFile::remove(path("card.jpg"));
    }
    // Removing a partial picture must not extend to a device node given as the target.
    EXPECT_TRUE(QFile::exists("/dev/full"));
}

}  // namespace

// The program's port reader: the default for what is no port, and a line in
// the start-up log naming the key and the value.
TEST(ReadPortSetting, RefusedValuesAreLoggedAndTheDefaultIsUsed) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    // 84537 is above the highest port, 65535. Cut to 16 bits it would turn into 84537 - 65536 =
    // 19001, a believable port, so the range has to be checked on the full number. The key Good
    // holds that very 19001 and is accepted.
    ini::writeStrings(pf.ini().string(), "Basic", {{"VisitorServerPort", "84537"}, {"Good", "19001"}});
    EXPECT_EQ(app::ReadPortSetting("Basic", "VisitorServerPort", 9000), 9000);
    EXPECT_EQ(app::ReadPortSetting("Basic", "Good", 9000), 19001);
    // Can be read straight away, since log lines are written without a buffer.
    const std::string log = testkit::readFile(pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() /
                                              "InitSoft.txt");
    EXPECT_NE(log.find("端口设置无效:[Basic] VisitorServerPort=84537"), std::string::npos) << log;
    // An accepted value leaves no line in the log.
    EXPECT_EQ(log.find("Good"), std::string::npos) << log;
}
