// Pure rules of one pass: type texts, temperature, pass time, snapshot
// names and their copy, the pass built from a ring slot, loggable bodies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "records/pass_record.h"
#include "records/record_queue.h"
#include "testing/testkit.h"

namespace {

// Feeds fixed inputs to the record functions and compares exact results; there is no database, and
// disk is touched only in a temporary program folder. snapshotRelativePath builds the name that
// copySnapshot then stores, so the copy test runs the two in that order. passFromSlot is tried
// once with its flag set and once without, on one slot that is changed in between. The seven words
// here all differ, so a wrong branch in passTypeText shows up as a wrong word.
const records::PassTexts kTexts{"陌生人", "无权限人员", "业主", "职工", "职员", "访客", "未知状态"};

// Scene matters for passType 1: scenes 0 and 3 give 业主, 1 gives 职工, 2 gives 职员. With passType 0
// the record type decides: 3, 4 and 5 mean a stranger, while 1 falls through to the unknown word.
TEST(PassTypeText, FollowsPassTypeRecordTypeAndScene) {
    struct Row {
        const char* name;
        int passType, recordType, scene;
        const char* text;
    };
    const Row rows[] = {
        {"stranger", 4, 1, 2, "陌生人"},         {"withoutPermission", 2, 1, 2, "无权限人员"},
        {"officeStaffMember", 1, 1, 2, "职员"},  {"communityOwner", 1, 1, 0, "业主"},
        {"siteStaff", 1, 1, 1, "职工"},          {"schoolOwner", 1, 1, 3, "业主"},
        {"visitor", 3, 1, 2, "访客"},            {"zeroWithRecordType4", 0, 4, 2, "陌生人"},
        {"zeroWithRecordType3", 0, 3, 2, "陌生人"}, {"zeroWithRecordType5", 0, 5, 2, "陌生人"},
        {"zeroWithRecordType1", 0, 1, 2, "未知状态"}, {"nineWithRecordType6", 9, 6, 2, "未知状态"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(records::passTypeText(r.passType, r.recordType, r.scene, kTexts), QString::fromUtf8(r.text));
    }
}

TEST(PassValues, TemperatureAndPassTime) {
    // Empty or non-numeric text reads as 0 instead of failing; blanks around a number are ignored.
    EXPECT_DOUBLE_EQ(records::readTemperature(""), 0);
    EXPECT_DOUBLE_EQ(records::readTemperature("abc"), 0);
    EXPECT_DOUBLE_EQ(records::readTemperature(" 37.3 "), 37.3);
    EXPECT_EQ(records::temperatureText(36.55), "36.5");  // one decimal; 36.55 is stored below .55
    EXPECT_EQ(records::temperatureText(0), "0.0");
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(records::readPassTime("2021.03.05 08:00:00"));
    EXPECT_EQ(records::readPassTime("2021.03.05 08:00:00")->toString("yyyy-MM-dd HH:mm:ss"), "2021-03-05 08:00:00");
    EXPECT_FALSE(records::readPassTime("0"));
    EXPECT_FALSE(records::readPassTime("not a time"));
}

// Each unsafe character becomes one underscore, so "../../etc/x" gives six before "etc". 张三 gives
// two: characters count, not UTF-8 bytes.
TEST(SnapshotName, OnlySafeCharactersAndThePassTimeWithMilliseconds) {
    struct Row {
        const char* name;
        const char* id;
        const char* file;
    };
    const Row rows[] = {
        {"plain", "P-01_a", "P-01_a"},     {"dotsAndSlashes", "../../etc/x", "______etc_x"},
        {"backslash", "..\\a", "___a"},   {"empty", "", ""},
        {"chinese", "张三", "__"},         {"spaceAndColon", "a b:c", "a_b_c"},
    };
    const QDateTime t(QDate(2026, 12, 31), QTime(8, 5, 9));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The 7 milliseconds are padded to 007; without padding, names would vary in length.
        EXPECT_EQ(records::snapshotRelativePath(QString::fromUtf8(r.id), t, 7),
                  "SaveFacePic/202612/20261231/" + QString::fromUtf8(r.file) + "_20261231080509007.jpg");
    }
}

TEST(SnapshotCopy, SecondPassOfTheSameNameGetsACounterAndStaysInside) {
    testkit::TempProgramFolder pf;
    // Joined below by plain concatenation, so this path has to end with a separator.
    const QString root = QString::fromStdString(pf.str());
    testkit::writeFile(pf.path() / "a.jpg", "first");
    testkit::writeFile(pf.path() / "b.jpg", "second");
    const QString rel = records::snapshotRelativePath("../x", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 0);
    QString error;
    const QString r1 = records::copySnapshot(root, root + "a.jpg", rel, &error);
    const QString r2 = records::copySnapshot(root, root + "b.jpg", rel, &error);
    EXPECT_EQ(r1, "SaveFacePic/202601/20260102/___x_20260102030405000.jpg");
    EXPECT_EQ(r2, "SaveFacePic/202601/20260102/___x_20260102030405000_1.jpg");
    // Reading both files back shows that the second copy did not overwrite the first.
    EXPECT_EQ(testkit::readFile((root + r1).toStdString()), "first");
    EXPECT_EQ(testkit::readFile((root + r2).toStdString()), "second");
    // A missing source is a failure with its reason, not a path.
    EXPECT_TRUE(records::copySnapshot(root, root + "missing.jpg", rel, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PassFromSlot, RealtimeTimeIsRebuiltAndPushedCardIsRead) {
    app::TDevImageCB slot;
    slot.ip = "10.0.0.1";
    slot.record.personId = "  p9 ";
    // Seventeen digits: the first fourteen become passTime, the last three, 123, become
    // passMillis.
    slot.record.snapTime = "20261231235958123";
    slot.record.personType = 2;
    slot.record.temperature = "37.0";
    const records::TMyImageInfo rt = records::passFromSlot(slot, true);
    EXPECT_EQ(rt.personId, "p9");
    EXPECT_EQ(rt.passTime, "2026-12-31 23:59:58");
    EXPECT_EQ(rt.passMillis, 123);
    EXPECT_EQ(rt.listText, QString::fromUtf8("黑名单"));
    EXPECT_FALSE(rt.hasCard());

    slot.record.snapTime = "2026-12-31 10:00:00";
    const char name[] = "李四";
    // sizeof counts the terminating zero, which ends the name inside the buffer.
    std::memcpy(slot.extra.data(), name, sizeof name);
    const records::TMyImageInfo pushed = records::passFromSlot(slot, false);
    EXPECT_EQ(pushed.passTime, "2026-12-31 10:00:00");
    EXPECT_EQ(pushed.cardName, QString::fromUtf8("李四"));
    EXPECT_FALSE(pushed.hasCard()) << "a card needs its ID number as well";
}

// The value's length stands in for it: the twelve characters of "feature" become "<12 chars>",
// while personId stays readable.
TEST(LoggableBody, FaceFeaturesNeverReachTheLog) {
    const QString body = R"({"personId":"7","feature":"QUJDREVGR0g=","featureKey":"k123"})";
    const QString logged = records::loggableBody(body);
    EXPECT_FALSE(logged.contains("QUJDREVGR0g=")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("k123"));
    EXPECT_TRUE(logged.contains(R"("personId":"7")"));
    EXPECT_TRUE(logged.contains("<12 chars>"));
}

}  // namespace
