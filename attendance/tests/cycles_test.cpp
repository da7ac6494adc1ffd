// Cycle shifts: the names New gives, Save with its name check, Delete,
// Search and the day list's item texts, on SQLite and MariaDB.
#include <gtest/gtest.h>

#include "attendance/cycles.h"
#include "attendance/tests/schedule_fixture.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

// An entry is what follows the first "--" of an item, less trailing blanks, so "12--A--B" keeps
// its inner "--" and gives "A--B". The search returns the index of the first name that contains
// the text; an empty text and a miss both give -1.
TEST(CycleItems, TextsAndEntries) {
    EXPECT_EQ(dayItemText(3, "A"), "3--A");
    EXPECT_EQ(entryOfItem("3--A  "), "A");
    EXPECT_EQ(entryOfItem("12--A--B"), "A--B");
    const QStringList names = {"早晚班", "夜班", "早班2"};
    // Both "早晚班" and "早班2" contain the text, so 0 shows that the first match wins.
    EXPECT_EQ(searchCycle(names, "早"), 0);
    EXPECT_EQ(searchCycle(names, "班2"), 2);
    EXPECT_EQ(searchCycle(names, ""), -1);
    EXPECT_EQ(searchCycle(names, "none"), -1);
}

class Cycles : public testing::TestWithParam<Backend> {};

TEST_P(Cycles, NewNamesNeverOneInUse) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;  // in key order
        const char* expected;           // empty: New fails
    };
    // The last row in key order sets the starting number, then numbers in use are stepped over.
    // With 3 and then 1 stored, New starts after 1 and takes 2; with 2 and then 1 it finds 2 taken
    // and takes 3. A name with the prefix but no number after it makes New fail.
    const Case cases[] = {
        {"none", {}, "新建周期1"},
        {"lastKeyDecides", {"新建周期3", "新建周期1"}, "新建周期2"},
        {"lastKeyOneBelowAName", {"新建周期2", "新建周期1"}, "新建周期3"},
        {"skipsSeveral", {"新建周期2", "新建周期3", "新建周期1"}, "新建周期4"},
        {"otherNamesIgnored", {"新建周期5", "夜班"}, "新建周期6"},
        {"prefixAlone", {"新建周期"}, ""},
        {"letterAfterPrefix", {"新建周期a"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The database is declared inside the loop because each expected name depends on exactly
        // the rows of its own case.
        SCHEDULE_DB(d, GetParam());
        for (const char* r : k.rows) d.addCycle(QString::fromUtf8(r), "");
        QString error;
        const QString name = nextNewCycleName(d.conn(), &error);
        EXPECT_EQ(name, QString::fromUtf8(k.expected)) << error.toStdString();
        if (name.isEmpty()) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST_P(Cycles, SaveRenamesAndChecksTheName) {
    SCHEDULE_DB(d, GetParam());
    d.addCycle("Week", "");
    d.addCycle("Other", "A");
    QString error;
    EXPECT_EQ(saveCycle(d.conn(), "Week", "Week", {"A", "B", "B", "C"}, &error), CycleSave::Saved);
    // The day count is the number of entries, repeats included: A, B, B, C give 4. The query
    // helper also joins columns with ";", so the work text simply runs on after the count.
    EXPECT_EQ(d.texts("SELECT CY_Name, CY_DayNum, CY_Work FROM FC_Cycle WHERE CY_Name = 'Week'"),
              (std::vector<QString>{"Week;4;A;B;B;C"}));
    EXPECT_EQ(saveCycle(d.conn(), "Week", "other", {"A"}, &error), CycleSave::NameInUse)
        << "names compare without case on every engine";
    // The row being saved is left out of the name check; otherwise a change of case alone would be
    // refused as a duplicate.
    EXPECT_EQ(saveCycle(d.conn(), "Week", "WEEK", {"A"}, &error), CycleSave::Saved) << "its own name";
    EXPECT_EQ(saveCycle(d.conn(), "WEEK", "Week2", {"X", "Y"}, &error), CycleSave::Saved);
    // Other still holds A, and the first row has kept its place by key, so a rename updates the
    // row instead of adding one.
    EXPECT_EQ(d.texts("SELECT CY_Name, CY_Work FROM FC_Cycle ORDER BY CY_AutoId"),
              (std::vector<QString>{"Week2;X;Y", "Other;A"}));
    QString work;
    // Lookup ignores case as the name check does, and the old name finds nothing after the rename.
    EXPECT_TRUE(readCycleWork(d.conn(), "week2", &work));
    EXPECT_EQ(work, "X;Y");
    EXPECT_FALSE(readCycleWork(d.conn(), "Week", &work));
}

TEST_P(Cycles, NewSaveDeleteRoundTrip) {
    SCHEDULE_DB(d, GetParam());
    QString error;
    const QString name = nextNewCycleName(d.conn(), &error);
    ASSERT_TRUE(insertCycle(d.conn(), name, &error)) << error.toStdString();
    std::vector<CycleRow> rows;
    ASSERT_TRUE(listCycles(d.conn(), &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "新建周期1");
    EXPECT_TRUE(rows[0].work.isEmpty());
    // The number comes from the stored rows, so it moves on to 2 only because the insert above was
    // made.
    EXPECT_EQ(nextNewCycleName(d.conn(), &error), "新建周期2");
    // The quote and the Chinese character have to pass through both the save and the delete by
    // name.
    EXPECT_EQ(saveCycle(d.conn(), name, "O'Neil班", {"A"}, &error), CycleSave::Saved);
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_Time) VALUES ('D', 'A', 20240101)");
    EXPECT_TRUE(deleteCycle(d.conn(), "O'Neil班", &error));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Cycle"), 0);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 1) << "schedules built from it stay";
}

INSTANTIATE_TEST_SUITE_P(Backends, Cycles, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
