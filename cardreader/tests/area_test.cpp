// The shared request area and the dispatcher pass, in one process: a client
// posts into the real shared memory, the service pass answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cardreader/service.h"
#include "cardreader/tests/fixtures.h"
#include "testing/testkit.h"

using namespace cardreader;
using cardreader::testing::AreaName;

namespace {

// Records the operations it is asked for; its mode and number are the result.
class RecordingReader : public Reader {
public:
    explicit RecordingReader(const std::string& folder) : Reader(options(folder)) {}
    std::vector<std::string> calls;
    int openReader() override { calls.push_back("open"); return 1; }
    int closePort() override { calls.push_back("close"); return 1; }
    int readContent(int mode) override {
        calls.push_back("content " + std::to_string(mode));
        return mode;
    }
    int authenticate() override { calls.push_back("auth"); return 1; }
    int readBaseMsg(int number, std::string& out) override {
        calls.push_back("base " + std::to_string(number));
        out = "record" + std::to_string(number);
        return 1;
    }

private:
    static ReaderOptions options(const std::string& folder) {
        ReaderOptions o;
        o.workFolder = folder;
        return o;
    }
};

struct CardReaderArea : ::testing::Test {
    AreaName name;
    testkit::TempProgramFolder pf;
    SharedArea service, client;
    void SetUp() override {
        ASSERT_TRUE(service.open(name.str()));
        ASSERT_TRUE(client.open(name.str()));
        client.setClientAlive(1);
    }
};

}  // namespace

TEST_F(CardReaderArea, ClientPostsServiceAnswers) {
    RecordingReader reader(pf.str());
    ASSERT_EQ(client.post(3, kReadBaseMsg, "x|7|y"), AreaCode::Ok);
    bool gone = true;
    EXPECT_EQ(servePass(service, reader, &gone), 1);
    EXPECT_FALSE(gone);
    SharedArea::Answer a;
    ASSERT_EQ(client.takeAnswer(3, a), AreaCode::Ok);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.output, "record7");
    EXPECT_EQ(client.layout()->requests[3].argument[0], '\0');
    EXPECT_EQ(client.takeAnswer(3, a), AreaCode::NotDone);  // taken once
}

TEST_F(CardReaderArea, LowestSlotFirstInOnePass) {
    RecordingReader reader(pf.str());
    client.post(5, kReadContent, "a|5");
    client.post(2, kReadContent, "a|2");
    EXPECT_EQ(servePass(service, reader, nullptr), 2);
    EXPECT_EQ(reader.calls, (std::vector<std::string>{"content 2", "content 5"}));
}

TEST_F(CardReaderArea, ContentModeFromArgument) {
    RecordingReader reader(pf.str());
    client.post(0, kReadContent, "a|3");
    client.post(1, kReadContent, "");
    client.post(2, kReadBaseMsg, "");
    servePass(service, reader, nullptr);
    EXPECT_EQ(reader.calls, (std::vector<std::string>{"content 3", "content 1", "base 0"}));
}

TEST_F(CardReaderArea, SlotsNotPostedAreNeverTouched) {
    RecordingReader reader(pf.str());
    AreaLayout* raw = client.layout();
    raw->requests[4].command = kOpenPort;
    raw->requests[4].state = kDone;
    raw->requests[4].result = 42;
    raw->requests[6].command = kOpenPort;
    raw->requests[6].state = 0;
    raw->requests[7].command = kOpenPort;
    raw->requests[7].state = 9;
    EXPECT_EQ(servePass(service, reader, nullptr), 0);
    EXPECT_TRUE(reader.calls.empty());
    EXPECT_EQ(raw->requests[4].result, 42);
    EXPECT_EQ(raw->requests[7].state, 9);
}

TEST_F(CardReaderArea, BadRequestsGetTheirCode) {
    RecordingReader reader(pf.str());
    // Unknown commands: -1, state 2, output untouched.
    for (std::int32_t cmd : {7, -1, 5, 0x7fffffff}) {
        SCOPED_TRACE(cmd);
        ASSERT_EQ(client.post(9, cmd, "a|1"), AreaCode::Ok);
        std::strcpy(client.layout()->requests[9].output, "keep");
        servePass(service, reader, nullptr);
        EXPECT_EQ(client.layout()->requests[9].state, kDone);
        EXPECT_EQ(client.layout()->requests[9].result, -1);
        EXPECT_STREQ(client.layout()->requests[9].output, "keep");
        SharedArea::Answer a;
        EXPECT_EQ(client.takeAnswer(9, a), AreaCode::Ok);
    }
    EXPECT_TRUE(reader.calls.empty());
    // Slot numbers out of range.
    SharedArea::Answer a;
    for (int slot : {-1, 20, 1000}) {
        EXPECT_EQ(client.post(slot, kOpenPort, ""), AreaCode::BadSlot);
        EXPECT_EQ(client.takeAnswer(slot, a), AreaCode::BadSlot);
        EXPECT_EQ(service.finish(slot, 1, nullptr), AreaCode::BadSlot);
    }
    // An argument without its terminating zero is read within its field.
    AreaLayout* raw = client.layout();
    std::memset(raw->requests[0].argument, '9', kTextSize);
    raw->requests[0].command = kReadContent;
    raw->requests[0].state = kPosted;
    servePass(service, reader, nullptr);
    EXPECT_EQ(raw->requests[0].state, kDone);
    EXPECT_EQ(reader.calls.back(), "content 1");  // 1028 nines is no int: default
    // A second post into a posted slot is refused.
    client.post(1, kOpenPort, "");
    EXPECT_EQ(client.post(1, kOpenPort, ""), AreaCode::Busy);
    // An area that is not mapped.
    SharedArea none;
    EXPECT_EQ(none.post(0, kOpenPort, ""), AreaCode::NotMapped);
    EXPECT_EQ(servePass(none, reader, nullptr), 0);
    for (AreaCode c : {AreaCode::Ok, AreaCode::NotMapped, AreaCode::BadSlot, AreaCode::NotDone, AreaCode::Busy})
        EXPECT_STRNE(areaCodeText(c), "unknown code");
}

TEST_F(CardReaderArea, ClientAliveZeroEndsAfterThePass) {
    RecordingReader reader(pf.str());
    client.post(0, kOpenPort, "");
    client.setClientAlive(0);
    bool gone = false;
    EXPECT_EQ(servePass(service, reader, &gone), 1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(client.layout()->requests[0].state, kDone);
}

TEST_F(CardReaderArea, TwentySlotsFromSeveralClientThreads) {
    RecordingReader reader(pf.str());
    std::atomic<bool> stop{false};
    std::thread serviceThread([&] {
        while (!stop.load()) {
            servePass(service, reader, nullptr);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    constexpr int kThreads = 5;
    constexpr int kRounds = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t) {
        clients.emplace_back([&, t] {
            SharedArea mine;
            if (!mine.open(name.str())) {
                ++wrong;
                return;
            }
            // Each thread owns four slots.
            for (int round = 0; round < kRounds; ++round) {
                for (int k = 0; k < 4; ++k) {
                    const int slot = t * 4 + k;
                    const int number = t * 1000 + round * 4 + k;
                    if (mine.post(slot, kReadBaseMsg, "n|" + std::to_string(number)) != AreaCode::Ok) ++wrong;
                }
                for (int k = 0; k < 4; ++k) {
                    const int slot = t * 4 + k;
                    const int number = t * 1000 + round * 4 + k;
                    SharedArea::Answer a;
                    while (mine.takeAnswer(slot, a) == AreaCode::NotDone)
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    if (a.result != 1 || a.output != "record" + std::to_string(number)) ++wrong;
                }
            }
        });
    }
    for (auto& c : clients) c.join();
    stop = true;
    serviceThread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(reader.calls.size(), static_cast<std::size_t>(kThreads * kRounds * 4));
}

TEST(CardReaderAreaOpen, LayoutOffsetsAndNames) {
    AreaName name;
    SharedArea a;
    ASSERT_TRUE(a.open(name.str()));
    const char* base = reinterpret_cast<const char*>(a.layout());
    EXPECT_EQ(reinterpret_cast<const char*>(&a.layout()->requests[19].output) - base, 1036 + 2068 * 19 + 1040);
    a.setServiceUp(1);
    SharedArea b;
    ASSERT_TRUE(b.open(name.str()));
    EXPECT_EQ(b.serviceUp(), 1);
    SharedArea bad;
    EXPECT_FALSE(bad.open(""));
    EXPECT_FALSE(bad.open("a/b"));
}

// A process killed while it set up the area's lock leaves the lock word "being
// set up": the next opener takes it over after a second instead of failing.
TEST(CardReaderAreaOpen, AbandonedLockSetUpIsTakenOver) {
    struct Row {
        const char* name;
        std::uint32_t word;
    };
    const Row rows[] = {{"first set-up", 1}, {"a take-over that died too", 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AreaName name;
        {
            SharedArea first;
            ASSERT_TRUE(first.open(name.str()));
            first.layout()->lockState = r.word;  // as the killed process left it
        }
        const auto t0 = std::chrono::steady_clock::now();
        SharedArea a, b;
        std::thread other([&] { EXPECT_TRUE(b.open(name.str())); });
        ASSERT_TRUE(a.open(name.str()));
        other.join();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
        EXPECT_EQ(a.layout()->lockState, 2u);
        // Both openers use the one lock that the take-over made.
        std::string arg(20, 'x');
        EXPECT_EQ(a.post(3, kReadContent, arg), AreaCode::Ok);
        auto req = b.takePending();
        ASSERT_TRUE(req);
        EXPECT_EQ(req->slot, 3);
        EXPECT_EQ(b.finish(3, 1, nullptr), AreaCode::Ok);
        SharedArea::Answer answer;
        EXPECT_EQ(a.takeAnswer(3, answer), AreaCode::Ok);
    }
}
