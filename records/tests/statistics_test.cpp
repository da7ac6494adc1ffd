// Entry/exit statistics over 100,000 generated rows on SQLite and MariaDB:
// per hour, per day of a range and per month, against counts made here,
// with passes at 00:00:00 and 23:59:58; area and terminal conditions; the
// year list from the records; and a screenshot of the chart.
#include <gtest/gtest.h>

#include <QBarSet>
#include <QChartView>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QValueAxis>
#include <map>
#include <set>

#include "base/helpers.h"
#include "devices/record_handler.h"
#include "records/pass_intake.h"
#include "foundation/data/basic_settings.h"
#include "foundation/ui/msgbox.h"
#include "query_env.h"
#include "records/TfrmInOutStatistics1.h"
#include "records/inout_stats.h"
#include "testing/testkit.h"

namespace {

using rectest::GenRow;

// Checks the slot functions alone, then the statistics page on generated rows, and last the page
// on passes pushed by fixture terminals. The expected numbers come from count(), which walks the
// same rows in memory that were inserted into the database, or from a small table of days. Both
// sides turn local dates into stored seconds through at(), so slot bounds, queries and counts
// share one time scale. Page tests set the mode and call its change handler before setting dates
// and pressing the query button, as the handlers are called directly.
qint64 at(const QDate& d, const QTime& t) { return app::LocalToStoredSeconds(QDateTime(d, t)); }

// Slots are half-open: `end` is the first second no longer inside and equals the next slot's
// start, so a pass on a boundary belongs to exactly one slot.
TEST(StatSlots, DayRangeAndYearBounds) {
    const auto day = records::daySlots(QDate(2026, 11, 15));
    ASSERT_EQ(day.size(), 24u);
    EXPECT_EQ(day[9].start, at(QDate(2026, 11, 15), QTime(9, 0)));
    EXPECT_EQ(day[8].end, day[9].start);
    EXPECT_EQ(day[23].label, "23点");
    EXPECT_EQ(day[23].end, at(QDate(2026, 11, 16), QTime(0, 0)));

    const auto y2024 = records::yearSlots(2024);
    ASSERT_EQ(y2024.size(), 12u);
    // Index 1 is February: 29 days in 2024, but 28 in 2100, which is divisible by 100 and not by
    // 400 and so is no leap year.
    EXPECT_EQ(y2024[1].end - y2024[1].start, 29 * 86400);
    EXPECT_EQ(records::yearSlots(2100)[1].end - records::yearSlots(2100)[1].start, 28 * 86400);
    EXPECT_EQ(y2024[2].start, at(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(y2024[11].label, "12月");

    // A range covers every second of its days, 00:00:00 to 23:59:59.
    const auto one = records::rangeSlots(QDate(2026, 11, 15), QDate(2026, 11, 15));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].start, at(QDate(2026, 11, 15), QTime(0, 0)));
    EXPECT_EQ(one[0].end - 1, at(QDate(2026, 11, 15), QTime(23, 59, 59)));
    EXPECT_EQ(one[0].label, "11-15");
    // A range that ends before it starts gives no slots at all.
    EXPECT_TRUE(records::rangeSlots(QDate(2026, 11, 16), QDate(2026, 11, 15)).empty());
}

// The parameter selects the engine, false for SQLite and true for MariaDB, and every TEST_P below
// runs once on each.
class Statistics : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        app::setBasicSettings(app::BasicSettings{});
        env = std::make_unique<rectest::QueryEnv>(GetParam(), 100000, QDate(2026, 11, 1), 30);
        ASSERT_TRUE(env->ok) << env->error.toStdString();
        // Edge passes: midnight and 23:59:58 of the 15th, the first second of
        // December, one stranger at midnight, one pass in 2019.
        std::vector<GenRow> edge;
        // Copies the first generated row, so person, temperature and pictures stay filled, and
        // replaces what the statistics look at. The id is taken before the row is appended: the
        // five rows get 200000 to 200004.
        auto add = [&](const QDateTime& t, const char* dir, const char* type) {
            GenRow r = env->data.front();
            r.id = 200000 + qint64(edge.size());
            r.time = app::LocalToStoredSeconds(t);
            r.direction = dir;
            r.type = type;
            r.devArea = "一号楼东区";
            r.devName = "门2";
            r.devIp = "10.0.0.2";
            edge.push_back(r);
        };
        add(QDateTime(QDate(2026, 11, 15), QTime(0, 0)), "入口", "职员");
        add(QDateTime(QDate(2026, 11, 15), QTime(23, 59, 58)), "出口", "职员");
        add(QDateTime(QDate(2026, 12, 1), QTime(0, 0)), "入口", "访客");
        add(QDateTime(QDate(2026, 11, 15), QTime(0, 0)), "入口", "陌生人");
        add(QDateTime(QDate(2019, 6, 1), QTime(12, 0)), "入口", "职员");
        QString error;
        ASSERT_TRUE(rectest::insertRows(DM->ADOConn1, edge, &error)) << error.toStdString();
        // The edge rows go into the in-memory copy too; otherwise count() would miss what the
        // database now holds.
        env->data.insert(env->data.end(), edge.begin(), edge.end());
        // Message boxes are answered at once instead of waiting for a user, and their text is kept
        // for the checks. The responder captures this fixture, so TearDown removes it before the
        // fixture goes.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << QString(text).remove('\r');
            return 1;
        });
    }
    void TearDown() override {
        app::setMessageBoxResponder({});
        env.reset();
    }
    // Counts of the rows in [s, e) as the page counts them.
    std::pair<int, int> count(qint64 s, qint64 e, const QString& area = {}, const QString& dev = {}) {
        int in = 0, out = 0;
        for (const auto& r : env->data) {
            if (r.time < s || r.time >= e || r.type == "陌生人") continue;
            if (!area.isEmpty() && !r.devArea.startsWith(area)) continue;
            if (!dev.isEmpty() && r.devName != dev) continue;
            if (r.direction == "入口") ++in;
            if (r.direction == "出口") ++out;
        }
        return {in, out};
    }
    std::unique_ptr<rectest::QueryEnv> env;
    QStringList messages;
};

TEST_P(Statistics, PerHourOfADay) {
    TfrmInOutStatistics1 page;
    page.RzComboBox1->setCurrentIndex(0);
    // The handler is called by hand after the index is set, so the page is in the new mode before
    // the dates are filled in.
    page.RzComboBox1Change();
    page.DateTimePicker1->setDate(QDate(2026, 11, 15));
    page.RzBmpButton1Click();
    ASSERT_EQ(page.points().size(), 24u);
    EXPECT_EQ(page.pointsPerPage(), 25);
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE(n);
        // An hour is 3600 stored seconds: slot 9 runs from 09:00:00 up to but not including
        // 10:00:00.
        const auto [in, out] = count(at(QDate(2026, 11, 15), QTime(n, 0)), at(QDate(2026, 11, 15), QTime(n, 0)) + 3600);
        EXPECT_EQ(page.points()[size_t(n)].label, QString("%1点").arg(n));
        EXPECT_EQ(page.points()[size_t(n)].in, in);
        EXPECT_EQ(page.points()[size_t(n)].out, out);
        // The bars are checked as well as the points, since the two are kept separately.
        EXPECT_EQ(int(page.inSet->at(n)), in);
    }
    EXPECT_EQ(page.Chart4->title(), "人员进出【2026-11-15】数据统计");
}

TEST_P(Statistics, PerDayOfARangeCoversWholeDays) {
    TfrmInOutStatistics1 page;
    page.RzComboBox1->setCurrentIndex(1);
    page.RzComboBox1Change();
    page.DateTimePicker1->setDate(QDate(2026, 11, 14));
    page.DateTimePicker3->setDate(QDate(2026, 11, 16));
    page.RzBmpButton1Click();
    ASSERT_EQ(page.points().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const QDate d = QDate(2026, 11, 14).addDays(k);
        const auto [in, out] = count(at(d, QTime(0, 0)), at(d.addDays(1), QTime(0, 0)));
        EXPECT_EQ(page.points()[size_t(k)].label, d.toString("MM-dd"));
        // In this mode a day without passes is stored as -1 in the points, not 0; the other two
        // modes are checked against the plain count.
        EXPECT_EQ(page.points()[size_t(k)].in, in == 0 ? -1 : in);
        EXPECT_EQ(page.points()[size_t(k)].out, out == 0 ? -1 : out);
    }
    // The midnight and 23:59:58 passes of the 15th are in its slot.
    const auto [in15, out15] = count(at(QDate(2026, 11, 15), QTime(0, 0)), at(QDate(2026, 11, 16), QTime(0, 0)));
    // The inner span starts one second after midnight and stops before 23:59:55, so it lacks both
    // edge passes. The whole day must then count more entries, through the one at 00:00:00, and
    // more exits, through the one at 23:59:58.
    const auto [inInner, outInner] = count(at(QDate(2026, 11, 15), QTime(0, 0, 1)), at(QDate(2026, 11, 15), QTime(23, 59, 55)));
    EXPECT_GT(in15, inInner);
    EXPECT_GT(out15, outInner);

    // One day: 10 points a page; an area with its sub-area and a terminal.
    page.DateTimePicker1->setDate(QDate(2026, 11, 15));
    page.DateTimePicker3->setDate(QDate(2026, 11, 15));
    page.RzCBox_DevArea->setCurrentIndex(0);  // 一号楼
    page.RzCBox_DevAreaChange();
    // 一号楼 with its sub-area has two terminals, 门1 and 门2; the third entry is the one at index 0,
    // ahead of them.
    ASSERT_EQ(page.RzCBox_Dev->count(), 3);
    page.RzBmpButton1Click();
    EXPECT_EQ(page.pointsPerPage(), 10);
    // The first area entry counts every area.
    const auto all = count(at(QDate(2026, 11, 15), QTime(0, 0)), at(QDate(2026, 11, 16), QTime(0, 0)));
    // No -1 has to be allowed for here or below: the edge passes of the 15th guarantee at least
    // one entry and one exit, also for 门2 alone.
    EXPECT_EQ(page.points()[0].in, all.first);
    page.RzCBox_DevArea->setCurrentIndex(1);  // 一号楼东区
    page.RzCBox_DevAreaChange();
    page.RzCBox_Dev->setCurrentIndex(1);  // 门2
    page.RzBmpButton1Click();
    const auto east = count(at(QDate(2026, 11, 15), QTime(0, 0)), at(QDate(2026, 11, 16), QTime(0, 0)), "一号楼东区", "门2");
    EXPECT_EQ(page.points()[0].in, east.first);
    EXPECT_EQ(page.points()[0].out, east.second);

    // End before start: the message, the chart unchanged; a future end is now.
    page.DateTimePicker1->setDate(QDate(2026, 11, 16));
    page.DateTimePicker3->setDate(QDate(2026, 11, 15));
    page.RzBmpButton1Click();
    EXPECT_EQ(messages.last(), "开始时间不能大于结束时间,请重新选择起始和结束时间");
    // The refused query leaves the points of the last good one, the 东区 count, in place.
    EXPECT_EQ(page.points()[0].in, east.first);
    page.DateTimePicker1->setDate(QDate::currentDate());
    page.DateTimePicker3->setDate(QDate::currentDate().addDays(20));
    page.RzBmpButton1Click();
    // The picker itself is set back to today, so the user sees the range that was really counted.
    EXPECT_EQ(page.DateTimePicker3->date(), QDate::currentDate());
}

// The 2019 edge pass alone puts that year at the head of the list. The list runs at least to the
// current year, hence the larger of 2026 and today's year as its end.
TEST_P(Statistics, PerMonthAndYearListFollowsRecords) {
    TfrmInOutStatistics1 page;
    QStringList years;
    for (int i = 0; i < page.RzComboBox2->count(); ++i) years << page.RzComboBox2->itemText(i);
    EXPECT_EQ(years.first(), "2019");
    EXPECT_EQ(years.last(), QString::number(std::max(2026, QDate::currentDate().year())));
    page.RzComboBox1->setCurrentIndex(2);
    page.RzComboBox1Change();
    page.RzComboBox2->setCurrentIndex(page.RzComboBox2->findText("2026"));
    page.RzBmpButton1Click();
    ASSERT_EQ(page.points().size(), 12u);
    EXPECT_EQ(page.pointsPerPage(), 13);
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const QDate first(2026, m, 1);
        // The month ends at the first second of the next one; for December, addMonths(1) gives 1
        // January 2027.
        const auto [in, out] = count(at(first, QTime(0, 0)), at(first.addMonths(1), QTime(0, 0)));
        EXPECT_EQ(page.points()[size_t(m - 1)].label, QString("%1月").arg(m));
        EXPECT_EQ(page.points()[size_t(m - 1)].in, in);
        EXPECT_EQ(page.points()[size_t(m - 1)].out, out);
    }
    // The generated rows cover only the 30 days of November, so December holds just the visitor's
    // edge pass. It counts because visitors, unlike strangers, are included.
    EXPECT_EQ(page.points()[11].in, 1);  // the first second of December

    // One screenshot is enough, so the MariaDB run stops here.
    if (GetParam()) return;
    page.resize(1300, 650);
    page.show();
    page.RzComboBox1->setCurrentIndex(0);
    page.RzComboBox1Change();
    page.DateTimePicker1->setDate(QDate(2026, 11, 15));
    page.RzBmpButton1Click();
    rectest::pump(200);
    const QString out =
        QString::fromStdString((testkit::buildProgramFolder().parent_path() / "record_statistics.png").string());
    EXPECT_TRUE(page.grab().save(out, "PNG")) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Statistics, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MariaDB" : "SQLite"; });

}  // namespace

namespace {

// A month of passes pushed by two fixture terminals (门1 an entrance, 门2 an
// exit) through the device library into the record handler, as the running
// program takes them; then the month on the page.
class StatisticsFedByTerminals : public ::testing::Test {
protected:
    void SetUp() override {
        app::setBasicSettings(app::BasicSettings{});
        site = std::make_unique<rectest::Site>(false);
        ASSERT_TRUE(site->ok()) << site->error();
        ASSERT_TRUE(site->exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1) "
                               "VALUES ('P001', 'C001', '张三', '研发部')"));
        ASSERT_TRUE(site->addTerminals(2, 0)) << site->error();
        intake = std::make_unique<records::PassIntake>();
        // The handler is in place before the drain starts, so no pushed pass is taken without one.
        devices::setRecordHandler(intake.get());
        site->startDrain();
    }
    // The order matters: the drain stops first, then the handler pointer is withdrawn, and only
    // then is the intake it pointed to destroyed. The site goes last.
    void TearDown() override {
        if (site) site->stopDrain();
        devices::setRecordHandler(nullptr);
        intake.reset();
        site.reset();
    }
    std::unique_ptr<rectest::Site> site;
    std::unique_ptr<records::PassIntake> intake;
};

TEST_F(StatisticsFedByTerminals, AMonthShowsItsBarsOnTheirDays) {
    // Day of November 2026 -> entries and exits.
    std::map<int, std::pair<int, int>> passes = {{3, {2, 1}}, {10, {1, 0}}, {17, {1, 1}}, {28, {0, 1}}};
    int n = 0;
    for (const auto& [day, io] : passes)
        for (int k = 0; k < io.first + io.second; ++k) {
            // Entries come first and go through terminal 0, the exits after them through terminal
            // 1. Day 3 with {2, 1} gives entries at 08:00:00 and 08:00:01 and an exit at 08:00:02,
            // so no two passes of a day share a second.
            const int terminal = k < io.first ? 0 : 1;
            const std::string t =
                QDateTime(QDate(2026, 11, day), QTime(8, 0, k)).toString("yyyy-MM-dd hh:mm:ss").toStdString();
            ASSERT_TRUE(site->terminal(terminal).pushRecord(rectest::pushJson(rectest::PushedPass{"P001", t})));
            ++n;
        }
    // Seven passes are pushed: 3 + 1 + 2 + 1.
    ASSERT_TRUE(site->waitRows(n, 10000));
    // A row stored without a type (as rows from elsewhere come) is no stranger's.
    ASSERT_TRUE(site->exec(QString("INSERT INTO FC_InOut (IO_PersonId, IO_DevIP, IO_Direction, IO_InOutTime) "
                                   "VALUES ('P001', '127.0.0.21', '出口', %1)")
                               .arg(at(QDate(2026, 11, 10), QTime(18, 0)))));
    // Entered in the table only now, because the loop above would have pushed it through a
    // terminal.
    passes[10].second = 1;

    TfrmInOutStatistics1 page;
    page.resize(1600, 900);
    page.show();
    page.RzComboBox1->setCurrentIndex(1);
    page.RzComboBox1Change();
    page.DateTimePicker1->setDate(QDate(2026, 11, 1));
    page.DateTimePicker3->setDate(QDate(2026, 11, 30));
    page.RzBmpButton1Click();
    rectest::pump(300);
    ASSERT_EQ(page.points().size(), 30u);
    for (int d = 1; d <= 30; ++d) {
        SCOPED_TRACE(d);
        const auto it = passes.find(d);
        const int in = it == passes.end() ? 0 : it->second.first, out = it == passes.end() ? 0 : it->second.second;
        // The bar sets hold 0 for an empty day, even though the points of this mode use -1.
        EXPECT_EQ(int(page.inSet->at(d - 1)), in);
        EXPECT_EQ(int(page.outSet->at(d - 1)), out);
    }

    // Whole counts on the count axis, a step of room above the highest bar.
    QValueAxis* y = page.countAxis();
    // Qt applies a tick interval only to an axis with dynamic ticks.
    EXPECT_EQ(y->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(y->tickInterval(), 1.0);
    EXPECT_EQ(y->min(), 0.0);
    // The highest bar is 2, on day 3, and one interval of 1 above it makes 3.
    EXPECT_EQ(y->max(), 3.0);

    // Day labels: each shown one fits the room up to the next one; all of
    // them at 1600 px, every n-th on a narrow page.
    auto labelsFit = [&page] {
        QCategoryAxis* x = page.timeAxis();
        const QFontMetrics fm(x->labelsFont());
        // Each of the 30 days has an equal share of the plot, and a label may use the shares of
        // all days up to the next label.
        const qreal room = page.Chart4->plotArea().width() / 30 * page.labelStep();
        QStringList shown = x->categoriesLabels();
        // This is 30 divided by the step, rounded up: with a step of 4, labels stand on days 1, 5,
        // 9 and so on to 29, which makes 8.
        EXPECT_EQ(shown.size(), (30 + page.labelStep() - 1) / page.labelStep());
        for (const QString& l : shown) EXPECT_LT(fm.horizontalAdvance(l), room) << l.toStdString();
        return shown;
    };
    EXPECT_EQ(page.labelStep(), 1);
    EXPECT_EQ(labelsFit().value(2), "11-03");
    const QImage shot = page.chartView->grab().toImage();
    shot.save(QString::fromStdString((testkit::buildProgramFolder().parent_path() / "record_statistics_month.png").string()));

    // The bars' pixels stand on their days.
    auto barDays = [&](const QColor& colour) {
        std::set<int> days;
        for (int px = 0; px < shot.width(); ++px)
            for (int py = 0; py < shot.height(); ++py)
                if (shot.pixelColor(px, py) == colour) {
                    // Inside the plot (the legend's marks have the colours too).
                    const QPointF v = page.Chart4->mapToValue(page.chartView->mapToScene(QPoint(px, py)));
                    // Bars are centred on whole numbers from 0 to 29, so the plot reaches half a
                    // step beyond either end. A pixel outside does not end the column, since a bar
                    // may still follow further down.
                    if (v.x() < -0.5 || v.x() > 29.5 || v.y() < 0) continue;
                    // Rounding gives the day's index, and the days start at 1: x = 2.2 becomes
                    // index 2, day 3.
                    days.insert(int(std::lround(v.x())) + 1);
                    break;
                }
        return days;
    };
    EXPECT_EQ(barDays(page.inSet->color()), (std::set<int>{3, 10, 17}));
    // Day 10 appears among the exits only because of the row without a type.
    EXPECT_EQ(barDays(page.outSet->color()), (std::set<int>{3, 10, 17, 28}));

    page.resize(700, 600);
    rectest::pump(300);
    EXPECT_GT(page.labelStep(), 1);
    // The second label shown lies one step after 1 November, whatever step the page has chosen.
    EXPECT_EQ(labelsFit().value(1), QDate(2026, 11, 1 + page.labelStep()).toString("MM-dd"));
}

}  // namespace
