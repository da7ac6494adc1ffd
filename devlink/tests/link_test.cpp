// The library against the terminal fixture over 127.0.0.1: connection and
// login, every network/time/maintenance/information setting and query,
// heartbeat, reconnect, silence, split/merged frames and the codes of bad
// handles and time-outs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "terminal_env.h"

using devfixture::Terminal;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

namespace {

// Control-state changes seen by the callback.
struct States {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> seen;
    bool waitFor(int state, std::chrono::milliseconds within) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, within, [&] {
            return !seen.empty() && seen.back() == state;
        });
    }
    static void cb(int, int state, void* user) {
        auto* s = static_cast<States*>(user);
        {
            std::lock_guard lock(s->m);
            s->seen.push_back(state);
        }
        s->cv.notify_all();
    }
};

struct Reports {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<int, Bytes>> seen;
    static void cb(int, int type, void* data, void* user) {
        auto* r = static_cast<Reports*>(user);
        static const std::pair<int, int> kLen[] = {{0, 36}, {1, 4}, {2, 1028}, {3, 4}, {7, 4}, {11, 176}, {12, 64}};
        std::size_t len = 0;
        for (auto [t, l] : kLen) if (t == type) len = static_cast<std::size_t>(l);
        auto* p = static_cast<std::uint8_t*>(data);
        {
            std::lock_guard lock(r->m);
            r->seen.emplace_back(type, Bytes(p, p + len));
        }
        r->cv.notify_all();
    }
    bool waitCount(std::size_t n, std::chrono::milliseconds within) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, within, [&] { return seen.size() >= n; });
    }
};

class DevlinkTerminal : public TerminalTest {
protected:
    States states;
    Reports reports;
};

template <class T>
Bytes bytesOf(const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    return Bytes(p, p + sizeof v);
}

DvkTimeRecord goodTime() {
    DvkTimeRecord t{};
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = 13;
    t.minute = 14;
    t.second = 15;
    t.timeZone = 20;
    return t;
}

DvkSntpRecord goodSntp() {
    DvkSntpRecord s{};
    std::strcpy(s.server, "pool.ntp.example");
    s.interval = 0x0102;
    return s;
}

}  // namespace

TEST_F(DevlinkTerminal, LibraryFrameCodes) {
    EXPECT_EQ(Dvk_Init(), 3);
    EXPECT_EQ(Dvk_DelCamera(32), 1);
    EXPECT_EQ(Dvk_DelCamera(7), 0) << "a free slot";
    char buf[64];
    int len = 10;
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(Dvk_GetSdkVersion(buf, &len), 0);
    EXPECT_EQ(len, 10);
    EXPECT_EQ(std::string(buf, 10), "SDK_5.0.0.");
    EXPECT_EQ(buf[10], 'z');
    len = 64;
    EXPECT_EQ(Dvk_GetSdkVersion(buf, &len), 0);
    EXPECT_EQ(len, 37);
    EXPECT_STREQ(buf, "SDK_5.0.0.7 build_Beta_20200422_0930");
    EXPECT_EQ(Dvk_GetSdkVersion(nullptr, &len), 6);
    len = 0;
    EXPECT_EQ(Dvk_GetSdkVersion(buf, &len), 6);
    EXPECT_EQ(Dvk_QueryConnState(h), 12);
    EXPECT_EQ(Dvk_QueryConnState(32), 4);
    EXPECT_EQ(Dvk_DisConnCamera(32), 6);
    EXPECT_EQ(Dvk_DisConnCamera(h), 0) << "a slot that is not connected";
}

TEST_F(DevlinkTerminal, ThirtyThreeAddsOneFails) {
    std::vector<int> handles{h};
    for (int i = 1; i < 32; ++i) {
        int x = Dvk_AddCamera("127.0.0.1");
        ASSERT_GE(x, 0) << i;
        handles.push_back(x);
    }
    EXPECT_EQ(Dvk_AddCamera("127.0.0.1"), -1);
    EXPECT_EQ(Dvk_DelCamera(handles[5]), 0);
    EXPECT_EQ(Dvk_AddCamera("127.0.0.1"), handles[5]) << "a freed slot is taken again";
}

TEST_F(DevlinkTerminal, ConnectsAndKeepsVersions) {
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(Dvk_QueryConnState(h), 0);
    DvkVersionRecord v{};
    ASSERT_EQ(Dvk_QuerySysVersion(h, &v), 0);
    EXPECT_STREQ(v.protocol, "1.0.4");
    EXPECT_STREQ(v.app, "app-1.2.3");
    EXPECT_STREQ(v.hardware, "hw-7");
    EXPECT_STREQ(v.serial, "SN000123");
    EXPECT_EQ(v.value448, 0x01020304u);
    EXPECT_GE(term.received(0x2001F001), 2) << "also queried right after connecting";

    EXPECT_EQ(Dvk_DisConnCamera(h), 0);
    EXPECT_TRUE(term.waitReceived(0x00000002, 1, 1000));
    EXPECT_EQ(Dvk_QueryConnState(h), 12);
}

TEST_F(DevlinkTerminal, ConnectingAConnectedSlotKeepsItsLink) {
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(connect(), 3);
    EXPECT_EQ(Dvk_ConnCameraEx(h, term.port(), 3, "a", "b"), 3);
    EXPECT_EQ(Dvk_QueryConnState(h), 0);
    EXPECT_EQ(term.connections(), 1);
    DvkTimeRecord t{};
    EXPECT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
}

TEST_F(DevlinkTerminal, NothingListening) {
    Terminal other;
    ASSERT_TRUE(startTerminal(other));
    const int port = other.port();
    other.stop();
    EXPECT_EQ(Dvk_ConnCamera(h, port, 1), 2);
    EXPECT_EQ(Dvk_QueryConnState(h), 12);
    EXPECT_EQ(Dvk_ConnCamera(5, port, 1), 4) << "slot not added";
}

TEST_F(DevlinkTerminal, LoginResults) {
    term.requireLogin("admin", "s3cret");
    EXPECT_EQ(connect(), 18);
    struct Row { const char* name; const char* user; const char* password; int forced; int want; };
    const Row rows[] = {
        {"wrongUser", "root", "s3cret", -1, 19},
        {"wrongPassword", "admin", "nope", -1, 20},
        {"deviceInternal", "admin", "s3cret", 100000, 1006},
        {"otherCode", "admin", "s3cret", 33, 33},
        {"right", "admin", "s3cret", -1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        term.forceLoginResult(r.forced);
        EXPECT_EQ(Dvk_ConnCameraEx(h, term.port(), 3, r.user, r.password), r.want);
        EXPECT_EQ(Dvk_QueryConnState(h), r.want == 0 ? 0 : 12);
    }
}

TEST_F(DevlinkTerminal, BeyondMaxClients) {
    term.setBeyondMaxClient(true);
    EXPECT_EQ(connect(), 13);
    EXPECT_EQ(Dvk_ConnCameraEx(h, term.port(), 3, "", ""), 13);
    EXPECT_EQ(term.connections(), 2) << "no second attempt";
    EXPECT_EQ(Dvk_QueryConnState(h), 12);
}

TEST_F(DevlinkTerminal, SettingsReachTheTerminalAndReadBack) {
    ASSERT_EQ(connect(), 0);

    DvkNetRecord net{};
    net.mode = 5;
    net.flag = 1;
    net.ip = 0xC0A80436;
    net.mask = 0xFFFFFF00;
    net.gateway = 0xC0A80401;
    net.dns1 = 0x08080808;
    net.dns2 = 0x01020304;
    ASSERT_EQ(Dvk_NETSetup(h, &net), 0);
    Bytes w = term.stored(0x00011000);
    ASSERT_EQ(w.size(), 40u);
    EXPECT_EQ(w[0], 0) << "byte 0 always 0";
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(Bytes(w.begin() + 4, w.begin() + 8), (Bytes{192, 168, 4, 54}));
    EXPECT_EQ(Bytes(w.begin() + 20, w.begin() + 24), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(net.mode, 5) << "caller's record untouched";
    DvkNetRecord back{};
    ASSERT_EQ(Dvk_QueryNETSetup(h, &back), 0);
    EXPECT_EQ(back.ip, 0xC0A80436u);
    EXPECT_EQ(back.dns2, 0x01020304u);

    DvkTimeRecord t = goodTime();
    ASSERT_EQ(Dvk_TimeSetup(h, &t), 0);
    EXPECT_EQ(term.stored(0x00010000), (Bytes{0x07, 0xE8, 2, 29, 13, 14, 15, 0, 0, 20, 0, 0}));
    DvkTimeRecord tb{};
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &tb), 0);
    EXPECT_EQ(bytesOf(tb), bytesOf(t));

    DvkSntpRecord s = goodSntp();
    ASSERT_EQ(Dvk_SntpSetup(h, &s), 0);
    EXPECT_EQ(term.stored(0x00010001)[68], 0x01);
    EXPECT_EQ(term.stored(0x00010001)[69], 0x02);
    DvkSntpRecord sb{};
    ASSERT_EQ(Dvk_QuerySntpSetup(h, &sb), 0);
    EXPECT_EQ(bytesOf(sb), bytesOf(s));

    DvkRebootTimeRecord rt{2, 1, 3, 0, 0x00021E00};
    ASSERT_EQ(Dvk_RebootTimeSetup(h, &rt), 0);
    EXPECT_EQ(term.stored(0x0001E007), (Bytes{2, 1, 3, 0, 0x00, 0x02, 0x1E, 0x00}));
    DvkRebootTimeRecord rtb{};
    ASSERT_EQ(Dvk_QueryRebootTimeSetup(h, &rtb), 0);
    EXPECT_EQ(rtb.timeOfDay, 0x00021E00u);

    DvkMacRecord mac{{9, 8, 7, 6}, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};
    ASSERT_EQ(Dvk_MACSetup(h, &mac), 0);
    EXPECT_EQ(term.stored(0x00011001), bytesOf(mac));
    DvkMacRecord macb{};
    ASSERT_EQ(Dvk_QueryMACSetup(h, &macb), 0);
    EXPECT_EQ(bytesOf(macb), bytesOf(mac));

    DvkWirelessRecord wl{};
    std::strcpy(reinterpret_cast<char*>(wl.data), "ssid");
    wl.words[0] = 0x11223344;
    ASSERT_EQ(Dvk_SetWirelessSetup(h, &wl), 0);
    const Bytes ww = term.stored(0x00011021);
    EXPECT_EQ(Bytes(ww.begin() + 132, ww.begin() + 136), (Bytes{0x11, 0x22, 0x33, 0x44}));
    DvkWirelessRecord wlb{};
    ASSERT_EQ(Dvk_QueryWirelessSetup(h, &wlb), 0);
    EXPECT_EQ(bytesOf(wlb), bytesOf(wl));

    DvkHttpPushRecord hp{};
    hp.v2 = 0x0A0B;
    hp.v20 = 0x0C0D;
    hp.v22 = 0x0E0F;
    hp.rest[0] = 0x77;
    ASSERT_EQ(Dvk_SetHttpPushSetup(h, &hp), 0);
    Bytes hw = term.stored(0x00015053);
    EXPECT_EQ(Bytes(hw.begin() + 2, hw.begin() + 4), (Bytes{0x0A, 0x0B}));
    EXPECT_EQ(Bytes(hw.begin() + 20, hw.begin() + 24), (Bytes{0x0C, 0x0D, 0x0E, 0x0F}));
    DvkHttpPushRecord hpb{};
    ASSERT_EQ(Dvk_QueryHttpPushSetup(h, &hpb), 0);
    EXPECT_EQ(bytesOf(hpb), bytesOf(hp));

    DvkCloudRecord cl{};
    cl.data[0] = 1;
    cl.data[203] = 0xEE;
    ASSERT_EQ(Dvk_SetCloudParam(h, &cl), 0);
    EXPECT_EQ(term.stored(0x0001507C), bytesOf(cl));
    DvkCloudRecord clb{};
    ASSERT_EQ(Dvk_QueryCloudParam(h, &clb), 0);
    EXPECT_EQ(bytesOf(clb), bytesOf(cl));

    DvkHttpAppidRecord ap{};
    std::strcpy(reinterpret_cast<char*>(ap.data), "appid-42");
    ASSERT_EQ(Dvk_HttpAppidSetup(h, &ap), 0);
    DvkHttpAppidRecord apb{};
    ASSERT_EQ(Dvk_QueryHttpAppidSetup(h, &apb), 0);
    EXPECT_EQ(bytesOf(apb), bytesOf(ap));

    std::uint32_t customer = 0x01020304;
    ASSERT_EQ(Dvk_SetCustomerNo(h, &customer), 0);
    EXPECT_EQ(term.stored(0x00010005), bytesOf(customer)) << "passed as laid out";
    std::uint32_t cb = 0;
    ASSERT_EQ(Dvk_QueryCustomerNo(h, &cb), 0);
    EXPECT_EQ(cb, customer);

    DvkProduceDateRecord pd{};
    std::strcpy(reinterpret_cast<char*>(pd.data), "2026-12-31");
    ASSERT_EQ(Dvk_SetProduceDate(h, &pd), 0);
    EXPECT_EQ(term.stored(0x00015042), bytesOf(pd));

    DvkDevInfoRecord di{};
    std::strcpy(di.text0, "Gate-1");
    std::strcpy(di.text244, "east");
    di.direction = 2;
    ASSERT_EQ(Dvk_DevInfoSetup(h, &di), 0);
    EXPECT_EQ(term.stored(0x00010002)[176], 2);
    DvkDevInfoRecord dib{};
    ASSERT_EQ(Dvk_QueryDevSetup(h, &dib), 0);
    EXPECT_EQ(bytesOf(dib), bytesOf(di));
}

TEST_F(DevlinkTerminal, CommandsAndDirectQueries) {
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(Dvk_RebootCamera(h), 0);
    EXPECT_EQ(Dvk_SetupRestore(h), 0);
    EXPECT_EQ(Dvk_ReStoreConfig(h), 0);
    EXPECT_TRUE(term.waitReceived(0x00014001, 1, 2000));
    EXPECT_TRUE(term.waitReceived(0x0001E003, 1, 2000));
    EXPECT_TRUE(term.waitReceived(0x0001E00C, 1, 2000));

    struct Row { const char* name; std::function<int(int)> call; std::uint32_t id; };
    const Row rows[] = {
        {"store", Dvk_StoreConfig, 0x0001E00B},
        {"formatTF", Dvk_DiskFomatTF, 0x0001E022},
        {"testTF", Dvk_TestTF, 0x0001E021},
        {"testUSB", Dvk_TestUSB, 0x0001E023},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(h), 0);
        term.setSettingResult(r.id, 17);
        EXPECT_EQ(r.call(h), 17) << "the terminal's own code passes through";
    }

    DvkHardInfoRecord hi{};
    ASSERT_EQ(Dvk_QueryHardInfo(h, &hi), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(hi.data), "board-x");

    std::uint32_t run = 1;
    ASSERT_EQ(Dvk_QueryDevRunTime(h, &run), 0);
    EXPECT_EQ(term.lastBody(0x00015069), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(run, 1000u);

    DvkLogCountQuery lq{{1, 2, 3, 4}, {10, 20, 30, 40}};
    DvkLogCountResult lr{};
    ASSERT_EQ(Dvk_QueryLogCount(h, &lq, &lr), 0);
    EXPECT_EQ(term.lastBody(0x2001F009)[7], 10);
    EXPECT_EQ(lr.v[0], 10u);
    EXPECT_EQ(lr.v[3], 40u);
    EXPECT_EQ(lr.v[4], 42u);

    DvkLogPageQuery pq{{0, 0, 0, 0}, {1, 2, 3, 4, 5}};
    DvkLogPageResult pr{};
    ASSERT_EQ(Dvk_QueryLogInfo(h, &pq, &pr), 0);
    EXPECT_EQ(pr.v[4], 5u);
    EXPECT_STREQ(reinterpret_cast<char*>(pr.data), "log line");
    EXPECT_EQ(pr.tail[0], 7u);
    EXPECT_EQ(pr.tail[2], 9u);

    DvkTcpClientInfo tc{};
    ASSERT_EQ(Dvk_QueryTcpClientInfo(h, &tc), 0);
    EXPECT_EQ(tc.entries[0].word, 0x7F000001u);
    EXPECT_EQ(tc.entries[4].half, 30004);
}

TEST_F(DevlinkTerminal, RangeChecksSendNothing) {
    ASSERT_EQ(connect(), 0);
    struct Row { const char* name; int y, m, d; };
    const Row bad[] = {{"feb29of1900", 1900, 2, 29}, {"feb29of2100", 2100, 2, 29}, {"feb30", 2023, 2, 30},
                       {"month0", 2023, 0, 1}, {"year1899", 1899, 1, 1}};
    for (const auto& r : bad) {
        SCOPED_TRACE(r.name);
        DvkTimeRecord t = goodTime();
        t.year = static_cast<std::uint16_t>(r.y);
        t.month = static_cast<std::uint8_t>(r.m);
        t.day = static_cast<std::uint8_t>(r.d);
        EXPECT_EQ(Dvk_TimeSetup(h, &t), 6);
    }
    DvkTimeRecord t2000 = goodTime();
    t2000.year = 2000;
    EXPECT_EQ(Dvk_TimeSetup(h, &t2000), 0);
    EXPECT_EQ(term.received(0x00010000), 1);

    DvkSntpRecord s = goodSntp();
    s.server[0] = 0;
    EXPECT_EQ(Dvk_SntpSetup(h, &s), 6);
    s = goodSntp();
    s.interval = 0;
    EXPECT_EQ(Dvk_SntpSetup(h, &s), 6);
    DvkDevInfoRecord di{};
    di.direction = 4;
    EXPECT_EQ(Dvk_DevInfoSetup(h, &di), 6);
    EXPECT_EQ(term.received(0x00010001), 0);
    EXPECT_EQ(term.received(0x00010002), 0);
    EXPECT_EQ(Dvk_NETSetup(h, nullptr), 6);
    EXPECT_EQ(Dvk_QueryNETSetup(h, nullptr), 6);
}

TEST_F(DevlinkTerminal, RefusedSettingKeepsTerminalState) {
    ASSERT_EQ(connect(), 0);
    term.setSettingResult(0x00011000, 9);
    DvkNetRecord net{};
    net.ip = 0x0A000001;
    EXPECT_EQ(Dvk_NETSetup(h, &net), 9);
    EXPECT_EQ(term.stored(0x00011000), Bytes(40, 0));
}

TEST_F(DevlinkTerminal, ShortAndEmptyReplies) {
    ASSERT_EQ(connect(), 0);
    term.setEmptyReply(0x00010000, true);
    DvkTimeRecord t{};
    t.year = 1;
    EXPECT_EQ(Dvk_QueryTimeSetup(h, &t), 5);
    EXPECT_EQ(t.year, 1);
    term.setEmptyReply(0x00010000, false);

    term.setVersionLength(515);
    DvkVersionRecord v{};
    v.kernel[0] = 'k';
    EXPECT_EQ(Dvk_QuerySysVersion(h, &v), 6);
    EXPECT_EQ(v.kernel[0], 'k');
    EXPECT_EQ(v.protocol[0], 0);
    term.setVersionLength(516);

    // A reply whose body stays short is an error, never a result.
    term.setShortBodyOnce(0x30010000);
    EXPECT_NE(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(t.year, 1);
    EXPECT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(t.year, 2020);
}

TEST_F(DevlinkTerminal, SplitMergedAndGarbageFrames) {
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(Dvk_RegReportMessEx(h, Reports::cb, &reports), 0);
    DvkTimeRecord t{};

    term.setSplitReplies(true);
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(t.year, 2020);
    term.setSplitReplies(false);

    term.sendGarbageBeforeNextReply({0x01, 0xAA, 0xBB, 0x00, 0xFF, 0xAA});
    t = {};
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(t.year, 2020);

    term.setMergeReports(true);
    t = {};
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(t.year, 2020);
    term.setSplitReplies(true);
    t = {};
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(t.day, 2);
    ASSERT_TRUE(reports.waitCount(2, 3000ms));
    EXPECT_EQ(reports.seen[0].first, 1);
    EXPECT_EQ(reports.seen[0].second, (Bytes{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(DevlinkTerminal, ReportsReachTheCallback) {
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(Dvk_RegReportMessEx(h, nullptr, &reports), 6);
    ASSERT_EQ(Dvk_RegReportMessEx(h, Reports::cb, &reports), 0);
    ASSERT_TRUE(term.push(0x30015027, {0, 0, 0, 5, 9}));   // wrong length: not delivered
    Bytes d008(176, 0);
    d008[0] = 0x01;
    d008[3] = 0x02;
    ASSERT_TRUE(term.push(0x3001D008, d008));
    ASSERT_TRUE(term.push(0x12345678, {1, 2, 3, 4}));      // not routed
    ASSERT_TRUE(term.push(0x30015034, {0, 0, 0, 3}));
    ASSERT_TRUE(reports.waitCount(2, 3000ms));
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(reports.m);
    ASSERT_EQ(reports.seen.size(), 2u);
    EXPECT_EQ(reports.seen[0].first, 11);
    std::uint32_t v0;
    std::memcpy(&v0, reports.seen[0].second.data(), 4);
    EXPECT_EQ(v0, 0x01000002u) << "be32:0 in the caller's order";
    EXPECT_EQ(reports.seen[1].first, 3);
}

TEST_F(DevlinkTerminal, HeartbeatKeepsTheLink) {
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(Dvk_SetControlCallBackEx(h, States::cb, &states), 0);
    ASSERT_TRUE(states.waitFor(2, 2000ms));
    ASSERT_TRUE(term.waitReceived(0xFFFFFFFE, 2, 9000));
    EXPECT_GE(term.pictureHeartbeats(), 1);
    EXPECT_EQ(Dvk_QueryConnState(h), 0);
    EXPECT_EQ(term.connections(), 1);
    std::lock_guard lock(states.m);
    EXPECT_EQ(states.seen, (std::vector<int>{2}));
}

TEST_F(DevlinkTerminal, DroppedLinkIsReconnectedAndReported) {
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(Dvk_SetControlCallBackEx(h, States::cb, &states), 0);
    ASSERT_TRUE(states.waitFor(2, 2000ms));
    term.dropConnection();
    ASSERT_TRUE(states.waitFor(3, 3000ms));
    ASSERT_TRUE(states.waitFor(2, 5000ms));
    EXPECT_EQ(term.connections(), 2);
    EXPECT_EQ(Dvk_QueryConnState(h), 0);
    DvkTimeRecord t{};
    EXPECT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    std::lock_guard lock(states.m);
    EXPECT_EQ(states.seen, (std::vector<int>{2, 3, 2}));
}

TEST_F(DevlinkTerminal, ReconnectLogsInWithTheCurrentAccount) {
    term.requireLogin("admin", "old");
    ASSERT_EQ(Dvk_ConnCameraEx(h, term.port(), 3, "admin", "old"), 0);
    DvkLoginChangeRecord bad{};
    std::strcpy(bad.oldUser, "admin");
    std::strcpy(bad.oldPassword, "wrong");
    std::strcpy(bad.newUser, "admin");
    std::strcpy(bad.newPassword, "new");
    EXPECT_EQ(Dvk_ModifyUserPassword(h, &bad), 8);
    EXPECT_EQ(term.password(), "old");

    ASSERT_EQ(Dvk_SetControlCallBackEx(h, States::cb, &states), 0);
    term.dropConnection();
    ASSERT_TRUE(states.waitFor(3, 3000ms));
    ASSERT_TRUE(states.waitFor(2, 5000ms)) << "re-login with the old account";

    DvkLoginChangeRecord good = bad;
    std::strcpy(good.oldPassword, "old");
    ASSERT_EQ(Dvk_ModifyUserPassword(h, &good), 0);
    EXPECT_EQ(term.password(), "new");
    term.dropConnection();
    ASSERT_TRUE(states.waitFor(3, 3000ms));
    ASSERT_TRUE(states.waitFor(2, 5000ms)) << "re-login with the new account";
    EXPECT_EQ(term.received(0x00011022), 3);
}

TEST_F(DevlinkTerminal, SilenceIsDetectedAndTimedOutRequestsAreNotSentLater) {
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(Dvk_SetControlCallBackEx(h, States::cb, &states), 0);
    ASSERT_TRUE(states.waitFor(2, 2000ms));
    term.setSilent(true);
    DvkNetRecord net{};
    net.ip = 0x0A0A0A0A;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Dvk_NETSetup(h, &net), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 4500ms);
    ASSERT_TRUE(states.waitFor(3, 15000ms)) << "heartbeat without echo breaks the link";
    term.setSilent(false);
    ASSERT_TRUE(states.waitFor(2, 8000ms));
    DvkTimeRecord t{};
    EXPECT_EQ(Dvk_QueryTimeSetup(h, &t), 0);
    EXPECT_EQ(term.received(0x00011000), 1) << "sent once, while the terminal was silent";
    EXPECT_EQ(term.stored(0x00011000), Bytes(40, 0));
}

TEST_F(DevlinkTerminal, TimeSyncFollowsThePeriod) {
    ASSERT_EQ(connect(), 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(term.received(0x00010000), 0) << "off by default";
    ASSERT_EQ(Dvk_SetSynTimePeriod(60), 0);
    ASSERT_TRUE(term.waitReceived(0x00010000, 1, 3000));
    Bytes b = term.lastBody(0x00010000);
    ASSERT_EQ(b.size(), 12u);
    EXPECT_GE(b[0] * 256 + b[1], 2024);
    EXPECT_EQ(b[7], 0);
    EXPECT_EQ(b[9], 20);
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(term.received(0x00010000), 1) << "next one only after the period";
}

TEST_F(DevlinkTerminal, TextsFollowTheCodingSwitch) {
    ASSERT_EQ(connect(), 0);
    std::uint8_t param[128] = {1};
    ASSERT_EQ(Dvk_SetSdkParam(param), 0);
    DvkDevInfoRecord di{};
    std::strcpy(di.text0, "门禁");
    ASSERT_EQ(Dvk_DevInfoSetup(h, &di), 0);
    Bytes w = term.stored(0x00010002);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 5), (Bytes{0xC3, 0xC5, 0xBD, 0xFB, 0}));
    DvkDevInfoRecord back{};
    ASSERT_EQ(Dvk_QueryDevSetup(h, &back), 0);
    EXPECT_STREQ(back.text0, "门禁");

    // Sixteen GBK bytes arrive as UTF-8 cut to whole characters, terminated.
    Bytes full(276, 0);
    for (int i = 0; i < 16; i += 2) { full[i] = 0xC3; full[i + 1] = 0xC5; }
    full[16] = 'X';
    term.setStored(0x00010002, full);
    ASSERT_EQ(Dvk_QueryDevSetup(h, &back), 0);
    EXPECT_EQ(std::strlen(back.text0), 15u);
    EXPECT_EQ(std::string(back.text0), "门门门门门");
    EXPECT_EQ(back.text16[0], 'X');
    param[0] = 0;
    ASSERT_EQ(Dvk_SetSdkParam(param), 0);
}

namespace {

struct Call {
    const char* name;
    std::function<int(int)> f;
    bool oneWay;
};

std::vector<Call> allCalls() {
    static DvkNetRecord net{};
    static DvkMacRecord mac{};
    static DvkWirelessRecord wl{};
    static DvkCloudRecord cl{};
    static DvkHttpAppidRecord ap{};
    static DvkHttpPushRecord hp{};
    static DvkTcpClientInfo tc{};
    static DvkTimeRecord tm = goodTime();
    static DvkSntpRecord sn = goodSntp();
    static DvkRebootTimeRecord rt{};
    static DvkLoginChangeRecord lc{};
    static std::uint32_t u32 = 1;
    static DvkProduceDateRecord pd{};
    static DvkDevInfoRecord di{};
    static DvkVersionRecord ver{};
    static DvkHardInfoRecord hi{};
    static DvkLogCountQuery lcq{};
    static DvkLogCountResult lcr{};
    static DvkLogPageQuery lpq{};
    static DvkLogPageResult lpr{};
    return {
        {"NETSetup", [](int h) { return Dvk_NETSetup(h, &net); }, false},
        {"QueryNETSetup", [](int h) { return Dvk_QueryNETSetup(h, &net); }, false},
        {"MACSetup", [](int h) { return Dvk_MACSetup(h, &mac); }, false},
        {"QueryMACSetup", [](int h) { return Dvk_QueryMACSetup(h, &mac); }, false},
        {"SetWirelessSetup", [](int h) { return Dvk_SetWirelessSetup(h, &wl); }, false},
        {"QueryWirelessSetup", [](int h) { return Dvk_QueryWirelessSetup(h, &wl); }, false},
        {"SetCloudParam", [](int h) { return Dvk_SetCloudParam(h, &cl); }, false},
        {"QueryCloudParam", [](int h) { return Dvk_QueryCloudParam(h, &cl); }, false},
        {"HttpAppidSetup", [](int h) { return Dvk_HttpAppidSetup(h, &ap); }, false},
        {"QueryHttpAppidSetup", [](int h) { return Dvk_QueryHttpAppidSetup(h, &ap); }, false},
        {"SetHttpPushSetup", [](int h) { return Dvk_SetHttpPushSetup(h, &hp); }, false},
        {"QueryHttpPushSetup", [](int h) { return Dvk_QueryHttpPushSetup(h, &hp); }, false},
        {"QueryTcpClientInfo", [](int h) { return Dvk_QueryTcpClientInfo(h, &tc); }, false},
        {"TimeSetup", [](int h) { return Dvk_TimeSetup(h, &tm); }, false},
        {"QueryTimeSetup", [](int h) { DvkTimeRecord x{}; return Dvk_QueryTimeSetup(h, &x); }, false},
        {"SntpSetup", [](int h) { return Dvk_SntpSetup(h, &sn); }, false},
        {"QuerySntpSetup", [](int h) { DvkSntpRecord x{}; return Dvk_QuerySntpSetup(h, &x); }, false},
        {"RebootTimeSetup", [](int h) { return Dvk_RebootTimeSetup(h, &rt); }, false},
        {"QueryRebootTimeSetup", [](int h) { return Dvk_QueryRebootTimeSetup(h, &rt); }, false},
        {"RebootCamera", [](int h) { return Dvk_RebootCamera(h); }, true},
        {"SetupRestore", [](int h) { return Dvk_SetupRestore(h); }, true},
        {"StoreConfig", [](int h) { return Dvk_StoreConfig(h); }, false},
        {"ReStoreConfig", [](int h) { return Dvk_ReStoreConfig(h); }, true},
        {"DiskFomatTF", [](int h) { return Dvk_DiskFomatTF(h); }, false},
        {"TestTF", [](int h) { return Dvk_TestTF(h); }, false},
        {"TestUSB", [](int h) { return Dvk_TestUSB(h); }, false},
        {"ModifyUserPassword", [](int h) { return Dvk_ModifyUserPassword(h, &lc); }, false},
        {"SetCustomerNo", [](int h) { return Dvk_SetCustomerNo(h, &u32); }, false},
        {"QueryCustomerNo", [](int h) { std::uint32_t x = 0; return Dvk_QueryCustomerNo(h, &x); }, false},
        {"SetProduceDate", [](int h) { return Dvk_SetProduceDate(h, &pd); }, false},
        {"DevInfoSetup", [](int h) { return Dvk_DevInfoSetup(h, &di); }, false},
        {"QueryDevSetup", [](int h) { return Dvk_QueryDevSetup(h, &di); }, false},
        {"QuerySysVersion", [](int h) { return Dvk_QuerySysVersion(h, &ver); }, false},
        {"QueryHardInfo", [](int h) { return Dvk_QueryHardInfo(h, &hi); }, false},
        {"QueryDevRunTime", [](int h) { std::uint32_t x = 1; return Dvk_QueryDevRunTime(h, &x); }, false},
        {"QueryLogCount", [](int h) { return Dvk_QueryLogCount(h, &lcq, &lcr); }, false},
        {"QueryLogInfo", [](int h) { return Dvk_QueryLogInfo(h, &lpq, &lpr); }, false},
    };
}

}  // namespace

TEST_F(DevlinkTerminal, EveryExportRejectsBadHandles) {
    States st;
    for (const auto& c : allCalls()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(32), 4);
        EXPECT_EQ(c.f(-1), 4);
        EXPECT_EQ(c.f(9), 4) << "slot not in use";
        EXPECT_EQ(c.f(h), 2) << "added, not connected";
    }
    EXPECT_EQ(Dvk_SetControlCallBackEx(32, States::cb, &st), 4);
    EXPECT_EQ(Dvk_SetControlCallBackEx(h, States::cb, &st), 2);
    EXPECT_EQ(Dvk_RegReportMessEx(32, Reports::cb, nullptr), 4);
    EXPECT_EQ(Dvk_RegReportMessEx(h, Reports::cb, nullptr), 0) << "allowed before connecting";
}

TEST_F(DevlinkTerminal, EveryExportTimesOutOnASilentTerminal) {
    // One slot per export, all on the same terminal, called in parallel.
    const auto calls = allCalls();
    std::vector<int> handles{h};
    ASSERT_EQ(connect(), 0);
    for (std::size_t i = 1; i < std::min<std::size_t>(calls.size(), 32); ++i) {
        int x = Dvk_AddCamera("127.0.0.1");
        ASSERT_GE(x, 0);
        ASSERT_EQ(Dvk_ConnCamera(x, term.port(), 3), 0);
        handles.push_back(x);
    }
    term.setSilent(true);
    std::vector<int> got(calls.size(), -100);
    for (std::size_t start = 0; start < calls.size(); start += handles.size()) {
        std::vector<std::thread> ts;
        for (std::size_t i = start; i < std::min(calls.size(), start + handles.size()); ++i) {
            ts.emplace_back([&, i] { got[i] = calls[i].f(handles[i - start]); });
        }
        for (auto& t : ts) t.join();
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(got[i], calls[i].oneWay ? 0 : 7);
    }
}

TEST_F(DevlinkTerminal, ThirtyTwoLinksInParallel) {
    std::vector<int> handles{h};
    for (int i = 1; i < 32; ++i) handles.push_back(Dvk_AddCamera("127.0.0.1"));
    for (int x : handles) ASSERT_EQ(Dvk_ConnCamera(x, term.port(), 3), 0);
    EXPECT_EQ(term.connections(), 32);
    std::atomic<int> ok{0};
    std::vector<std::thread> ts;
    for (int x : handles) {
        ts.emplace_back([&, x] {
            for (int k = 0; k < 5; ++k) {
                DvkTimeRecord t{};
                if (Dvk_QueryTimeSetup(x, &t) == 0 && t.year == 2020) ++ok;
            }
        });
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(ok, 32 * 5);
    for (int x : handles) EXPECT_EQ(Dvk_DisConnCamera(x), 0);
}
