// Passes of 200 persons fed from four threads, with the rules reloaded
// meanwhile, or fed in batches (as the record intake drains its rings),
// leave the same rows as the same passes fed in order, one by one.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <thread>

#include "attendance/attendance.h"
#include "attendance/tests/engine_fixture.h"
#include "tools/attendance_replay/replay.h"

namespace attendance_test {
namespace {

constexpr int kPersons = 200;
const char* const kDepartments[] = {"一部", "二部", "三部", "四部"};
const char* const kShifts[] = {"DAY", "TWO", "NIGHT", "FLEX"};

// Worlds to be compared must both be filled here, so that they differ only in how the passes are
// fed. Person i belongs to department i % 4, and the shift of a department moves on by one each
// day: the first has DAY on the 4th, TWO on the 5th and NIGHT on the 6th.
void setUp(World& w) {
    for (const char* s : {"DAY", "TWO", "NIGHT", "FLEX", "OVL2"}) w.addShift(shift(s));
    for (int i = 0; i < kPersons; ++i) w.addPerson(QString("c%1").arg(i, 3, 10, QChar('0')), kDepartments[i % 4]);
    std::string lines;
    for (int d = 4; d <= 6; ++d)
        for (int k = 0; k < 4; ++k)
            lines += QString("@%1 2024-03-%2 %3;").arg(kDepartments[k]).arg(d, 2, 10, QChar('0')).arg(kShifts[(k + d) % 4]).toStdString();
    // Some persons on a shift of their own, with overlapping windows.
    for (int i = 0; i < kPersons; i += 7) lines += QString("c%1 2024-03-05 OVL2;").arg(i, 3, 10, QChar('0')).toStdString();
    w.schedule(lines);
    // The rules are loaded after the shifts were added, so the passes fed next are judged by them.
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
}

// Passes of every person over three days, in file order; a few repeated
// and a few out of order within a day.
std::vector<attendance_replay::PassLine> passes() {
    std::vector<attendance_replay::PassLine> out;
    // The fixed seed yields the same passes on every call, so both engines and all feeds work on
    // the same input.
    unsigned seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after short
        // periods.
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    // Minutes since midnight. The last entry, 06:05, comes after 21:40 and so puts an early pass
    // behind the later ones of the same day.
    const int clock[] = {7 * 60 + 40, 12 * 60, 12 * 60 + 25, 17 * 60, 21 * 60 + 40, 6 * 60 + 5};
    for (int d = 4; d <= 7; ++d)
        for (int i = 0; i < kPersons; ++i)
            for (int k = 0; k < 6; ++k) {
                // About one pass in five is left out, which leaves days with incomplete punches.
                if (rnd(5) == 0) continue;
                attendance_replay::PassLine p;
                p.line = static_cast<int>(out.size()) + 1;
                p.personId = QString("c%1").arg(i, 3, 10, QChar('0'));
                p.devIP = "10.0.0.1";
                // The shift runs from -10 to +19 minutes, so 07:40 becomes 07:30 to 07:59. The
                // extremes are 05:55 and 21:59, so a time never leaves its day. The ranges around
                // 12:00 and 12:25 overlap, so these two passes can swap their order.
                const int m = clock[k] + rnd(30) - 10;
                p.time = QDateTime(QDate(2024, 3, d), QTime(m / 60, m % 60, rnd(60)));
                out.push_back(p);
                if (rnd(10) == 0) out.push_back(p);
            }
    return out;
}

// Turns a result into sorted lines of text, so that two worlds compare equal whatever order their
// rows were written in.
QStringList table(World& w, const QString& sql) {
    QSqlQuery q(w.conn().database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // Automatic ids depend on the order of insertion, which differs between threads. The
            // test ignores case, so Per_AutoID is left out as well.
            if (r.fieldName(i).endsWith("_AutoId", Qt::CaseInsensitive)) continue;
            const QVariant v = q.value(i);
            // Two decimals keep differences in the last bits of a sum from counting as different
            // rows.
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
        }
        rows << cells.join('|');
    }
    rows.sort();
    return rows;
}

class Concurrency : public ::testing::TestWithParam<Backend> {};

TEST_P(Concurrency, FourThreadsMatchTheOrderedFeed) {
    const auto all = passes();
    World ordered(GetParam());
    if (!ordered.ok()) GTEST_SKIP();
    setUp(ordered);
    for (const auto& p : all) ASSERT_TRUE(feedPass(ordered.conn(), p));

    World threaded(GetParam(), 1);
    ASSERT_TRUE(threaded.ok());
    setUp(threaded);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, reloads{0};
    std::thread reloader([&] {
        // Each thread opens a connection of its own under its own name, since a Qt SQL connection
        // may only be used by the thread that created it.
        db::Connection c("attendance-reloader");
        if (!c.open(threaded.spec())) {
            ++failures;
            return;
        }
        while (!done.load()) {
            if (!attendance::InitFC_CheckWork(c)) ++failures;
            ++reloads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            db::Connection c(QString("attendance-worker-%1").arg(t));
            if (!c.open(threaded.spec())) {
                ++failures;
                return;
            }
            // Persons are split by number modulo 4, the same rule that gives them their
            // department. The passes of one person therefore stay in order on one thread, and each
            // thread feeds a single department: c007 goes to thread 3.
            for (const auto& p : all)
                if (p.personId.mid(1).toInt() % 4 == t && !feedPass(c, p)) ++failures;
        });
    // The workers are joined before the flag is set, so the rules keep being reloaded until the
    // last pass is fed.
    for (auto& w : workers) w.join();
    done = true;
    reloader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(reloads.load(), 0);

    const QString work = "SELECT * FROM FC_WorkRecord";
    const QString sign = "SELECT * FROM FC_SupplementarySign";
    const QString dept = "SELECT * FROM FC_DepartmentWorkRecord";
    const QStringList a = table(ordered, work), b = table(threaded, work);
    // Guards against two empty or nearly empty tables passing as equal.
    EXPECT_GT(a.size(), 500);
    EXPECT_EQ(a, b);
    EXPECT_EQ(table(ordered, sign), table(threaded, sign));
    EXPECT_EQ(table(ordered, dept), table(threaded, dept));
    EXPECT_EQ(threaded.count("SELECT COUNT(*) FROM FC_DepartmentWorkRecord"), 12);  // 4 departments, 3 scheduled days
    EXPECT_TRUE(threaded.log("ErrorCW.txt").isEmpty()) << threaded.log("ErrorCW.txt").toStdString();
}

// Each batch in one DepartmentDayBatch: the department rows are recomputed
// once per department and day at its end, from the same member rows.
TEST_P(Concurrency, BatchesMatchOneByOne) {
    const auto all = passes();
    World single(GetParam());
    if (!single.ok()) GTEST_SKIP();
    setUp(single);
    for (const auto& p : all) ASSERT_TRUE(feedPass(single.conn(), p));
    const QString work = "SELECT * FROM FC_WorkRecord";
    const QString sign = "SELECT * FROM FC_SupplementarySign";
    const QString dept = "SELECT * FROM FC_DepartmentWorkRecord";
    // The reference tables are read once and serve all batch sizes.
    const QStringList rows[] = {table(single, work), table(single, sign), table(single, dept)};
    ASSERT_EQ(rows[2].size(), 12);  // 4 departments, 3 scheduled days

    struct Case {
        const char* name;
        std::size_t size;  // passes per batch; 0 = all in one
    };
    // Batches of 7 and 64 take no account of persons or days, so a person's day can be split
    // between two batches.
    const Case cases[] = {{"SevenAtATime", 7}, {"AsTheIntakeDrains", 64}, {"AllInOne", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World batched(GetParam(), 1);
        ASSERT_TRUE(batched.ok());
        setUp(batched);
        const std::size_t size = k.size == 0 ? all.size() : k.size;
        for (std::size_t from = 0; from < all.size(); from += size) {
            // Its scope is one turn of the loop: the department rows are written when it is
            // destroyed, before the next batch begins.
            attendance::DepartmentDayBatch batch(batched.conn());
            for (std::size_t i = from; i < std::min(all.size(), from + size); ++i)
                ASSERT_TRUE(feedPass(batched.conn(), all[i]));
            // Nothing of the department rows is written before the first batch ends.
            if (from == 0) {
                // Counted while the batch is still open; in the AllInOne case that is after every
                // pass has been fed.
                EXPECT_EQ(batched.count("SELECT COUNT(*) FROM FC_DepartmentWorkRecord"), 0);
            }
        }
        EXPECT_EQ(table(batched, work), rows[0]);
        EXPECT_EQ(table(batched, sign), rows[1]);
        EXPECT_EQ(table(batched, dept), rows[2]);
        EXPECT_TRUE(batched.log("ErrorCW.txt").isEmpty()) << batched.log("ErrorCW.txt").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Concurrency, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace attendance_test
