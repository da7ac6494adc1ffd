// The person list on SQLite and MariaDB: pages of 0, 23 and 30 persons at 10
// and 15 a page, the last page, marks of a page and of all, the search
// conditions, and the next-code proposal.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "persons/person_list.h"
#include "persons/person_store.h"
#include "persons_fixture.h"

namespace {

using persons::PageCount;
using persons::PersonFilter;

class PersonList : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(GetParam(), pf, &why)) << why;
    }
    // Codes of the rows `q` stands on, in order.
    static QStringList codes(db::Query& q) {
        QStringList out;
        for (; !q.eof(); q.next()) out << q.fieldText("Per_PersonCode");
        return out;
    }
    // `n` persons over three departments; codes 1000.. so text and number
    // order agree.
    QStringList fill(int n) {
        struct P {
            QString dep, code;
        };
        std::vector<P> all;
        const QString deps[] = {"研发部", "财务部", "Admin"};
        for (int i = 0; i < n; ++i) {
            const QString code = QString::number(1000 + i);
            pdb.addPerson(code, "人" + code, deps[i % 3]);
            all.push_back({deps[i % 3], code});
        }
        // Page order: department, then code, both descending (binary order of
        // the texts, as both engines compare these).
        std::sort(all.begin(), all.end(), [](const P& a, const P& b) {
            if (a.dep != b.dep) return a.dep.toUtf8() > b.dep.toUtf8();
            return a.code > b.code;
        });
        QStringList out;
        for (const P& p : all) out << p.code;
        return out;
    }
    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
};

TEST_P(PersonList, PagesShowTheRowsOfTheFullOrderOnEveryEngine) {
    struct Row {
        int persons, size, pages, lastRows;
    };
    const Row rows[] = {{0, 10, 0, 0}, {23, 10, 3, 3}, {23, 15, 2, 8}, {30, 10, 3, 0}, {30, 15, 2, 0}};
    int have = 0;
    QStringList order;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.persons << " persons, " << r.size << " a page");
        if (r.persons != have) {
            ASSERT_TRUE(pdb.exec("DELETE FROM FC_person"));
            order = fill(r.persons);
            have = r.persons;
        }
        const PersonFilter all;
        const int count = persons::countPersons(pdb.conn, all);
        ASSERT_EQ(count, r.persons);
        const PageCount pc = persons::countPages(count, r.size);
        EXPECT_EQ(pc.pages, r.pages);
        EXPECT_EQ(pc.lastRows, r.lastRows);
        db::Query q(pdb.conn);
        for (int p = 0; p < std::max(pc.pages, 1); ++p) {
            SCOPED_TRACE(p);
            ASSERT_TRUE(persons::openPage(q, all, pc, p)) << q.lastError().toStdString();
            EXPECT_EQ(codes(q), order.mid(p * r.size, r.size));
        }
        if (pc.pages > 0) {
            // The last page: the remainder, or a full page.
            ASSERT_TRUE(persons::openPage(q, all, pc, pc.pages - 1));
            EXPECT_EQ(codes(q).size(), r.lastRows > 0 ? r.lastRows : r.size);
        }
    }
}

TEST_P(PersonList, MarkingThePageMarksExactlyItsRowsAndAllMarksEveryone) {
    const QStringList order = fill(23);
    const PersonFilter all;
    const PageCount pc = persons::countPages(23, 10);
    ASSERT_TRUE(persons::markPage(pdb.conn, all, pc, 2, true));
    EXPECT_EQ(persons::countMarked(pdb.conn), 3);
    db::Query q(pdb.conn);
    ASSERT_TRUE(persons::openAll(q, persons::markedFilter()));
    EXPECT_EQ(codes(q), order.mid(20, 3));
    // The stored mark is the engine's: -1 embedded, 1 MariaDB.
    EXPECT_EQ(pdb.count("FC_person", QString("Per_Check = %1").arg(GetParam() == db::Engine::MySql ? 1 : -1)), 3);
    ASSERT_TRUE(persons::markPage(pdb.conn, all, pc, 2, false));
    EXPECT_EQ(persons::countMarked(pdb.conn), 0);

    const PageCount full = persons::countPages(30, 10);
    ASSERT_TRUE(pdb.exec("DELETE FROM FC_person"));
    fill(30);
    ASSERT_TRUE(persons::markPage(pdb.conn, all, full, 2, true));
    EXPECT_EQ(persons::countMarked(pdb.conn), 10);

    ASSERT_TRUE(persons::clearAllMarks(pdb.conn));
    ASSERT_TRUE(persons::markFiltered(pdb.conn, persons::departmentFilter({"研发部"}), true));
    EXPECT_EQ(persons::countMarked(pdb.conn), 10);
    EXPECT_EQ(pdb.count("FC_person", "Per_Check <> 0 AND Per_Address1 <> '研发部'"), 0);
    ASSERT_TRUE(persons::markFiltered(pdb.conn, PersonFilter{}, true));
    EXPECT_EQ(persons::countMarked(pdb.conn), 30);
    ASSERT_TRUE(persons::clearAllMarks(pdb.conn));
    EXPECT_EQ(persons::countMarked(pdb.conn), 0);
    const int key = pdb.addPerson("5000", "单个");
    ASSERT_TRUE(persons::markPerson(pdb.conn, key, true));
    EXPECT_EQ(persons::countMarked(pdb.conn), 1);
}

TEST_P(PersonList, SearchConditionsCombine) {
    // 财务部 sorts after 研发部 (U+8D22 > U+7814), so it comes first.
    pdb.addPerson("1001", "张三", "研发部", "工程师", "440118199010231234", 1, "PerPic/1001.jpg");
    pdb.addPerson("1002", "李四", "研发部", "经理", "440118199010235678", 3);
    pdb.addPerson("2001", "王五", "财务部", "会计", "11010119800101001X", 3, "PerPic/2001.jpg");
    pdb.addPerson("3001", "50%折扣", "财务部", "工程师", "", 2);
    pdb.addPerson("3002", "a_b", "财务部", "工程师", "", 2);
    struct Row {
        const char* name;
        persons::SearchInput in;
        QStringList expected;  // codes, page order
    };
    const Row rows[] = {
        {"nothing", {}, {"3002", "3001", "2001", "1002", "1001"}},
        {"codePart", {"100", "", "", 0, 0}, {"1002", "1001"}},
        {"namePart", {"王", "", "", 0, 0}, {"2001"}},
        {"idPart", {"", "4401181990", "", 0, 0}, {"1002", "1001"}},
        {"idWithX", {"", "001X", "", 0, 0}, {"2001"}},
        {"position", {"", "", "工程", 0, 0}, {"3002", "3001", "1001"}},
        {"passMode", {"", "", "", 3, 0}, {"2001", "1002"}},
        {"withPhoto", {"", "", "", 0, 1}, {"2001", "1001"}},
        {"withoutPhoto", {"", "", "", 0, 2}, {"3002", "3001", "1002"}},
        {"codeAndMode", {"1", "", "", 1, 0}, {"1001"}},
        {"positionModePhoto", {"", "", "工程师", 2, 2}, {"3002", "3001"}},
        {"percentIsLiteral", {"%", "", "", 0, 0}, {"3001"}},
        {"underscoreIsLiteral", {"_", "", "", 0, 0}, {"3002"}},
        {"quoteIsAValue", {"' OR 1=1 --", "", "", 0, 0}, {}},
        {"noMatch", {"赵", "", "", 0, 0}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PersonFilter f = persons::searchFilter(r.in);
        EXPECT_EQ(persons::countPersons(pdb.conn, f), r.expected.size());
        db::Query q(pdb.conn);
        ASSERT_TRUE(persons::openPage(q, f, persons::countPages(r.expected.size(), 10), 0)) << q.lastError().toStdString();
        EXPECT_EQ(codes(q), r.expected);
    }
}

TEST_P(PersonList, DepartmentFilterTakesEveryNameGiven) {
    pdb.addPerson("1", "a", "研发部");
    pdb.addPerson("2", "b", "测试组");
    pdb.addPerson("3", "c", "财务部");
    pdb.addPerson("4", "d", " 研发部 ");
    EXPECT_EQ(persons::countPersons(pdb.conn, persons::departmentFilter({"研发部", "测试组"})), 2);
    EXPECT_EQ(persons::countPersons(pdb.conn, persons::departmentFilter({})), 0);
}

TEST_P(PersonList, NextCodeIsTheGreatestNumericCodePlusOne) {
    struct Row {
        const char* name;
        QStringList codes;
        qint64 next;
        qint64 proposedEmbedded;  // the add action on the embedded engine
    };
    const Row rows[] = {
        {"empty", {}, 100000, 100000},
        {"textOrderWouldLoop", {"99999", "100000"}, 100001, 100001},
        {"nonNumericIgnored", {"100007", "abc", "12a", "Z999999"}, 100008, 100008},
        {"smallCodes", {"5", "17"}, 18, 100000},
        {"leadingZeros", {"0099", "98"}, 100, 100000},
        {"onlyText", {"abc"}, 100000, 100000},
        {"tooLongForANumber", {"1234567890123456789012", "300"}, 301, 100000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(pdb.exec("DELETE FROM FC_person"));
        for (const QString& c : r.codes) pdb.addPerson(c, "p" + c);
        EXPECT_EQ(persons::nextPersonCode(pdb.conn), r.next);
        EXPECT_EQ(persons::proposedPersonCode(pdb.conn),
                  GetParam() == db::Engine::Embedded ? r.proposedEmbedded : r.next);
    }
}

// The first free code from 200: a number is taken when a person has it as
// code or id or names PerPic/<number>.jpg, as the single-code check says.
TEST_P(PersonList, FreeCodeSkipsNumbersTakenAsCodeIdOrPhoto) {
    struct Person {
        const char* code;
        const char* id;
        const char* pic;
    };
    struct Row {
        const char* name;
        std::vector<Person> persons;
        qint64 free;
    };
    const Row rows[] = {
        {"none", {}, 200},
        {"code", {{"200", "a1", ""}}, 201},
        {"id", {{"a1", "200", ""}}, 201},
        {"photo", {{"a1", "a2", "PerPic/200.jpg"}}, 201},
        {"photoBackslash", {{"a1", "a2", "PerPic\\200.jpg"}}, 201},
        {"photoLetterCase", {{"a1", "a2", "perpic/200.JPG"}}, 201},
        {"otherFolder", {{"a1", "a2", "Photos/200.jpg"}}, 200},
        {"leadingZero", {{"0200", "a1", "PerPic/0200.jpg"}}, 200},
        {"sign", {{"+200", " 200", ""}}, 200},
        {"below", {{"199", "a1", "PerPic/199.jpg"}}, 200},
        {"run", {{"200", "a1", ""}, {"201", "a2", ""}, {"a3", "202", ""}, {"a4", "a5", "PerPic/203.jpg"},
                 {"205", "a6", ""}},
         204},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(pdb.exec("DELETE FROM FC_person"));
        for (const Person& p : r.persons) {
            db::Query q(pdb.conn);
            q.setSql("INSERT INTO FC_person (Per_PersonCode, Per_PersonId, Per_Name, Per_PathPic1, Per_Check) "
                     "VALUES (:c, :i, 'n', :p, 0)");
            q.bind("c", QString(p.code));
            q.bind("i", QString(p.id));
            q.bind("p", QString(p.pic));
            ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
        }
        EXPECT_EQ(persons::freePersonCode(pdb.conn, 200), r.free);
        for (qint64 n = 200; n <= r.free; ++n) {
            bool ok = false;
            EXPECT_EQ(persons::codeExists(pdb.conn, QString::number(n), &ok), n < r.free) << n;
            EXPECT_TRUE(ok);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PersonList, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);

TEST(PageCounter, PagesAndLastRowsAndPageSizeText) {
    EXPECT_EQ(persons::countPages(25, 10).pages, 3);
    EXPECT_EQ(persons::countPages(25, 10).lastRows, 5);
    EXPECT_EQ(persons::countPages(0, 10).pages, 0);
    EXPECT_EQ(persons::pageSizeFromText("10条/页"), 10);
    EXPECT_EQ(persons::pageSizeFromText("50/Piece"), 50);
    EXPECT_EQ(persons::pageSizeFromText("x条"), 0);
}

TEST(PageSql, SqlServerTakesTheNestedTopFormWithTheFilterInBothSelections) {
    const PersonFilter f = persons::searchFilter({"张", "", "", 0, 0});
    const PageCount pc = persons::countPages(23, 10);
    const QString last = persons::pageSql(db::Engine::SqlServer, f, pc, 2);
    EXPECT_TRUE(last.contains("SELECT TOP 3 Per_AutoId")) << last.toStdString();
    EXPECT_TRUE(last.contains("SELECT TOP 30 Per_AutoId")) << last.toStdString();
    EXPECT_EQ(last.count(":s_name2"), 2);
    EXPECT_TRUE(last.endsWith("Per_AutoId DESC"));
    const QString first = persons::pageSql(db::Engine::SqlServer, f, pc, 0);
    EXPECT_TRUE(first.contains("SELECT TOP 10 Per_AutoId"));
    EXPECT_TRUE(persons::pageSql(db::Engine::MySql, f, pc, 2, "Per_AutoId").endsWith("LIMIT 10 OFFSET 20"));
    EXPECT_TRUE(persons::pageSql(db::Engine::MySql, f, pc, 2).contains("LIMIT 10 OFFSET 20) AS page_keys"));
}

}  // namespace
