// No pass is lost or stored twice: 32 fixture terminals push 20,000 passes
// in bursts while the links of two of them drop and come back; those two
// send again what was not acknowledged, and a few acknowledged ones as
// well, as a terminal does when it cannot tell what arrived.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <set>

#include "devices/record_handler.h"
#include "foundation/data/basic_settings.h"
#include "intake_fixture.h"
#include "records/pass_intake.h"

namespace {

// Runs one driver thread per terminal against a single intake and then compares the table with
// what was sent. The id made from terminal and index ties everything together: it is pushed, it
// comes back in the acknowledgement, and it is the IO_PersonId of the row. Each driver returns
// once its ids are all acknowledged or its time is up. The rows are counted only after the threads
// have joined and the drain has stopped.
constexpr int kTerminals = 32;
constexpr int kPerTerminal = 625;  // 20,000 passes
constexpr int kBurst = 50;
// Must stay below kPerTerminal, or no link is ever dropped and the check on resent passes fails.
// Index 300 is the first pass of the seventh burst, so the drop falls inside a burst.
constexpr int kDropAt = 300;
constexpr int kResentAcked = 20;

// Terminal 3 and index 41 give "t3_41". The last query of the test relies on this form to find the
// passes of terminal 0.
std::string idOf(int t, int i) { return "t" + std::to_string(t) + "_" + std::to_string(i); }

// Passes are one second apart, so no two passes of one terminal share a time. Index 624, the last,
// gives 08:10:24.
std::string timeOf(int i) {
    return QDateTime(QDate(2026, 12, 31), QTime(8, 0, 0)).addSecs(i).toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

// Each driver works on its own terminal from its own thread. Just the first two, with t_ below 2,
// drop their link.
class TerminalDriver {
public:
    TerminalDriver(rectest::Site& site, int t) : site_(site), t_(t) {}

    void run() {
        for (int i = 0; i < kPerTerminal; ++i) {
            send(i);
            if (i % kBurst == kBurst - 1) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (t_ < 2 && i == kDropAt) dropAndResend(i);
        }
        // Whatever stays unacknowledged for 5 s is sent again, for up to
        // two minutes (a loaded machine acknowledges late, not never).
        for (int round = 1; round <= 240 && !allAcked(); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (round % 10 == 0)
                for (int i : unacked()) send(i);
        }
    }
    bool allAcked() { return unacked().empty(); }
    int resent() const { return resent_; }

private:
    // A push that fails, as while the link is down, is tried again every 25 ms, 400 times or about
    // ten seconds. After that the pass is left to the resend loop in run(). Id and time depend
    // only on the index, so a resend carries the same pass again.
    void send(int i) {
        rectest::PushedPass p{idOf(t_, i), timeOf(i), 4, 4, ""};
        if (i % 10 == 0) p.imagePath = site_.pictureUrl(t_, "/snap/1.jpg");
        const std::string json = rectest::pushJson(p);
        for (int tries = 0; tries < 400 && !site_.terminal(t_).pushRecord(json); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Reads the acknowledgements afresh on each call. The set absorbs an id that was acknowledged
    // more than once.
    std::vector<int> unacked() {
        std::set<std::string> acked;
        for (const std::string& a : site_.terminal(t_).acks()) acked.insert(a);
        std::vector<int> out;
        for (int i = 0; i < kPerTerminal; ++i)
            if (!acked.count(idOf(t_, i))) out.push_back(i);
        return out;
    }
    void dropAndResend(int last) {
        devfixture::Terminal& term = site_.terminal(t_);
        // Taken before the drop, so that a quick reconnection still shows as a changed count. The
        // wait ends after 300 steps of 50 ms, 15 seconds, whether or not the terminal is back.
        const int before = term.connections();
        term.dropConnection();
        for (int w = 0; w < 300 && term.connections() == before; ++w)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::set<std::string> acked;
        for (const std::string& a : term.acks()) acked.insert(a);
        // With last = 300 this covers indexes 280 to 300, 21 passes. The lower bound is held at 0
        // for a drop near the start.
        for (int i = std::max(0, last - kResentAcked); i <= last; ++i) {
            send(i);  // acknowledged or not: the terminal cannot tell
            ++resent_;
        }
        // The older passes, 0 to 279, go again only where no acknowledgement was seen. The two
        // ranges don't overlap, so each pass is counted once in resent_.
        for (int i = 0; i < last - kResentAcked; ++i)
            if (!acked.count(idOf(t_, i))) {
                send(i);
                ++resent_;
            }
    }
    rectest::Site& site_;
    int t_;
    // Counts the sends made after the drop, not those of the final loop in run(). It is read after
    // the thread has joined, so it needs no lock.
    int resent_ = 0;
};

TEST(NoLoss, TwentyThousandPassesFromThirtyTwoTerminalsWithTwoLinksDropping) {
    rectest::Site site(false);
    ASSERT_TRUE(site.ok()) << site.error();
    app::setBasicSettings(app::BasicSettings{});
    records::PassIntake intake(nullptr);
    devices::setRecordHandler(&intake);
    ASSERT_TRUE(site.addTerminals(kTerminals, 0)) << site.error();
    const auto jpeg = rectest::jpegBytes(48, 64, 0x808080);
    for (int t = 0; t < kTerminals; ++t) site.ftp(t).put("/snap/1.jpg", jpeg);
    site.startDrain();

    std::vector<std::unique_ptr<TerminalDriver>> drivers;
    std::vector<std::thread> threads;
    for (int t = 0; t < kTerminals; ++t) drivers.push_back(std::make_unique<TerminalDriver>(site, t));
    // The lambda refers to the element inside `drivers`, so the vector has to be complete before
    // the first thread starts and must not grow afterwards.
    for (auto& d : drivers) threads.emplace_back([&d] { d->run(); });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kTerminals; ++t) EXPECT_TRUE(drivers[t]->allAcked()) << "terminal " << t;
    // Each of the two sends at least 21 passes again, so the sum is at least 42 against the limit
    // of 40.
    EXPECT_GT(drivers[0]->resent() + drivers[1]->resent(), 2 * kResentAcked);

    constexpr int kAll = kTerminals * kPerTerminal;
    EXPECT_TRUE(site.waitRows(kAll, 60000));
    // Gives surplus rows time to appear before the exact count; waiting for 20,000 rows alone
    // would not notice them.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    site.stopDrain();
    devices::setRecordHandler(nullptr);
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut"), kAll);
    // Together with the count above this rules out a lost pass hidden by a doubled one: both the
    // rows and the distinct pairs of terminal and id must be 20,000.
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM (SELECT DISTINCT IO_DevIP, IO_PersonId FROM FC_InOut) x"), kAll);
    // Indexes 0, 10, up to 620 carry a picture. That is 625 / 10 rounded up, (625 + 9) / 10 = 63
    // per terminal and 2,016 in all.
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_snapPicPath <> ''"), kTerminals * ((kPerTerminal + 9) / 10));
    // Every pass from its own terminal.
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_DevIP = '127.0.0.20' AND IO_PersonId LIKE 't0\\_%' "
                         "ESCAPE '\\'"),
              kPerTerminal);
}

}  // namespace
