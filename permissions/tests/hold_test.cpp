// Counted download holds and the running-sender count, across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "permissions/download_hold.h"

using perm::DownloadHold;

TEST(DownloadHold, ReleasedOnlyWhenEveryHolderLetsGo) {
    DownloadHold hold;
    EXPECT_FALSE(hold.held());
    DownloadHold::Token a = hold.take();
    {
        // The inner scope ends b's hold through its destructor, without a call to release().
        DownloadHold::Token b = hold.take();
        EXPECT_EQ(hold.holders(), 2);
        a.release();
        EXPECT_TRUE(hold.held());   // b still holds
        a.release();                // a second release of a's share changes nothing
        EXPECT_EQ(hold.holders(), 1);
    }
    EXPECT_FALSE(hold.held());
}

TEST(DownloadHold, MovedTokenGivesBackOneShare) {
    DownloadHold hold;
    DownloadHold::Token a = hold.take();
    DownloadHold::Token b = std::move(a);
    // The moved-from token holds nothing, so its destructor gives back nothing and the share is
    // counted once.
    EXPECT_FALSE(a.holds());
    EXPECT_EQ(hold.holders(), 1);
    DownloadHold::Token c = hold.take();
    c = std::move(b);   // c's own share goes, b's share moves into c
    EXPECT_EQ(hold.holders(), 1);
    c.release();
    EXPECT_FALSE(hold.held());
}

TEST(DownloadHold, ManyThreadsTakingAndReleasingLeaveItAtZero) {
    DownloadHold hold;
    // This hold lasts through all threads, so the final count must be exactly 1. An update lost
    // among the 8 x 10000 takes and releases would leave another number.
    DownloadHold::Token mine = hold.take();
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; ++t)
        ts.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                DownloadHold::Token tk = hold.take();
                EXPECT_TRUE(hold.held());
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(hold.holders(), 1);
    mine.release();
    EXPECT_FALSE(hold.held());
}

TEST(DownloadHold, PersonAndVisitorHoldsAreApart) {
    DownloadHold::Token v = perm::VisitorDownloadHold().take();
    EXPECT_TRUE(perm::VisitorDownloadHold().held());
    EXPECT_FALSE(perm::PersonDownloadHold().held());
}

TEST(SenderBusy, FallsWhenTheLastSenderLeavesAndWaitSeesIt) {
    EXPECT_FALSE(perm::PersonDownloadBusy());
    // With a limit of 0 the call only reports the present state, which is idle.
    EXPECT_TRUE(perm::WaitForSendersIdle(std::chrono::milliseconds(0)));
    // Kept by pointer so that reset() can end this sender in mid-test.
    auto first = std::make_unique<perm::SenderBusy>();
    std::atomic<bool> holding{false}, leave{false};
    std::thread second([&] {
        perm::SenderBusy b;
        holding = true;
        while (!leave) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Waits until the second thread has registered; without this the count below could still be 1.
    for (int i = 0; i < 10000 && !holding; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(holding);
    EXPECT_EQ(perm::RunningSenders(), 2);
    first.reset();
    EXPECT_TRUE(perm::PersonDownloadBusy());   // the second still runs
    EXPECT_FALSE(perm::WaitForSendersIdle(std::chrono::milliseconds(50)));
    // The delay lets the long wait begin while a sender is still running, so it has to notice the
    // change and not merely find everything idle on entry.
    std::thread leaver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        leave = true;
    });
    EXPECT_TRUE(perm::WaitForSendersIdle(std::chrono::seconds(30)));
    leaver.join();
    second.join();
    EXPECT_FALSE(perm::PersonDownloadBusy());
}
