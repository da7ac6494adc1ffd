// The ring: order, exactly-once delivery, no overwrite when full.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "base/ring.h"

namespace {

// With 70 entries a round in a ring of 100, round two pushes 70 to 139 and so passes the end of
// the storage. Popping must still give 0 to 209 without a gap.
TEST(Ring, DeliversInOrderAcrossTheWrap) {
    app::Ring<int, 100> r;
    int next = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 70; ++i) ASSERT_TRUE(r.push(round * 70 + i));
        for (int i = 0; i < 70; ++i) {
            auto v = r.pop();
            ASSERT_TRUE(v);
            EXPECT_EQ(*v, next++);
        }
    }
    EXPECT_FALSE(r.pop());
}

TEST(Ring, FullRingRefusesInsteadOfOverwriting) {
    app::Ring<std::string, 100> r;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(r.push(std::to_string(i)));
    EXPECT_FALSE(r.push("lost", std::chrono::milliseconds(10)));
    EXPECT_EQ(*r.pop(), "0");  // the oldest is intact
    EXPECT_TRUE(r.push("100", std::chrono::milliseconds(10)));
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(*r.pop(), std::to_string(i));
}

TEST(Ring, WriterWaitsForTheReader) {
    app::Ring<int, 4> r;
    for (int i = 0; i < 4; ++i) r.push(i);
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        r.pop();
    });
    // The ring stays full until the pop some 30 ms later, so true means that the push waited for
    // room; the 5 seconds are only the limit.
    EXPECT_TRUE(r.push(4, std::chrono::seconds(5)));
    reader.join();
}

TEST(Ring, ManyWritersOneReaderEveryEntryOnceAndInOrderPerWriter) {
    constexpr int kWriters = 8, kEach = 2000;
    app::Ring<std::pair<int, int>, 100> r;
    std::vector<std::thread> ws;
    for (int w = 0; w < kWriters; ++w)
        ws.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                while (!r.push({w, i}, std::chrono::milliseconds(50))) {
                }
        });
    // Starting at -1 makes 0 the first entry expected from each writer. Demanding exactly last + 1
    // catches a lost, repeated or swapped entry.
    std::vector<int> last(kWriters, -1);
    int got = 0;
    while (got < kWriters * kEach) {
        auto v = r.popWait(std::chrono::seconds(5));
        ASSERT_TRUE(v);
        ASSERT_EQ(v->second, last[static_cast<std::size_t>(v->first)] + 1);
        last[static_cast<std::size_t>(v->first)] = v->second;
        ++got;
    }
    for (auto& t : ws) t.join();
    EXPECT_FALSE(r.pop());
    // Only accepted pushes count: 8 * 2000 = 16000, however often a writer was refused and tried
    // again.
    EXPECT_EQ(r.written(), static_cast<std::size_t>(kWriters * kEach));
}

}  // namespace
