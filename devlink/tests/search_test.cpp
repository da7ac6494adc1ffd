// Device search through libPelloquin.so against discovery responders on
// 127.0.0.1, the answer reader on good and bad datagrams, and the exports
// of a library copy that has no search library beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Devlinka.h"
#include "protocol.h"
#include "search_responder.h"
#include "testing/testkit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool startResponder(devfixture::SearchResponder& r) {
    for (int i = 0; i < 10; ++i) {
        if (r.start(static_cast<std::uint16_t>(testkit::heldPort()))) return true;
    }
    return false;
}

struct Found {
    std::vector<DvkSearchRecord> records;
    std::vector<std::string> texts;
    static void record(const DvkSearchRecord* r, void* user) { static_cast<Found*>(user)->records.push_back(*r); }
    static void text(const char* t, void* user) { static_cast<Found*>(user)->texts.emplace_back(t); }
};

std::string ipText(const DvkSearchRecord& r) {
    return std::to_string(r.ip[0]) + "." + std::to_string(r.ip[1]) + "." + std::to_string(r.ip[2]) + "." +
           std::to_string(r.ip[3]);
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(startResponder(a));
        ASSERT_TRUE(startResponder(b));
        a.setIdentity("127.0.0.1", {0x02, 0, 0, 0, 0, 0x01}, "gate-east", 30001);
        b.setIdentity("127.0.0.1", {0x02, 0, 0, 0, 0, 0xA2}, "gate-west", 30002);
        setenv("PELLOQUIN_TARGETS", ("127.0.0.1:" + std::to_string(a.port()) + ",127.0.0.1:" + std::to_string(b.port())).c_str(), 1);
        setenv("PELLOQUIN_WAIT_MS", "3000", 1);
    }
    void TearDown() override {
        a.stop();
        b.stop();
        unsetenv("PELLOQUIN_TARGETS");
        unsetenv("PELLOQUIN_WAIT_MS");
    }
    devfixture::SearchResponder a, b;
};

TEST_F(SearchTest, FindsBothTerminalsWithAddressesAndMacs) {
    b.setGarbageFirst(true);   // a malformed answer first is passed over
    Found f;
    ASSERT_EQ(Dvk_FindDevice(&Found::record, &f), 0);
    ASSERT_EQ(f.records.size(), 2u);
    std::sort(f.records.begin(), f.records.end(), [](const auto& x, const auto& y) { return x.mac[5] < y.mac[5]; });
    EXPECT_EQ(ipText(f.records[0]), "127.0.0.1");
    EXPECT_EQ(f.records[0].mac[5], 0x01);
    EXPECT_STREQ(f.records[0].name, "gate-east");
    EXPECT_EQ(f.records[0].ctlPort, 30001);
    EXPECT_EQ(f.records[1].mac[5], 0xA2);
    EXPECT_STREQ(f.records[1].name, "gate-west");

    Found macs, ips, shown;
    ASSERT_EQ(Dvk_FindDeviceMac(&Found::text, &macs), 0);
    std::sort(macs.texts.begin(), macs.texts.end());
    EXPECT_EQ(macs.texts, (std::vector<std::string>{"02:00:00:00:00:01", "02:00:00:00:00:A2"}));
    ASSERT_EQ(Dvk_FindDeviceIp(&Found::text, &ips), 0);
    EXPECT_EQ(ips.texts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
    ASSERT_EQ(Dvk_FindDeviceEx(&Found::record, &shown), 0);
    EXPECT_EQ(shown.records.size(), 2u);
}

TEST_F(SearchTest, NoTerminalMeansNoCallback) {
    a.stop();
    b.stop();
    setenv("PELLOQUIN_WAIT_MS", "300", 1);
    Found f;
    EXPECT_EQ(Dvk_FindDevice(&Found::record, &f), 0);
    EXPECT_TRUE(f.records.empty());
}

TEST_F(SearchTest, AddressChangeByMac) {
    setenv("PELLOQUIN_WAIT_MS", "500", 1);
    EXPECT_EQ(Dvk_ModifyDeviceIpByMac("127.0.0.7", "255.255.255.0", "02:00:00:00:00:a2"), 0);
    EXPECT_EQ(b.ip(), "127.0.0.7");
    EXPECT_EQ(b.mask(), "255.255.255.0");
    EXPECT_EQ(a.ip(), "127.0.0.1");
    EXPECT_EQ(Dvk_ModifyDeviceIpByMac("127.0.0.8", "255.255.255.0", "02:00:00:00:00:33"), 9);
    EXPECT_EQ(Dvk_ModifyDeviceIpByMac("127.0.0.8", "255.255.255.0", "02:00:00"), 9);
    EXPECT_EQ(Dvk_ModifyDeviceIpByMac("not-an-ip", "255.255.255.0", "02:00:00:00:00:01"), 9);
    EXPECT_EQ(a.ip(), "127.0.0.1");
}

TEST(SearchLibrary, MissingLibraryGivesSixEverywhere) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Dvk_FindDevice), &info), 0);
    testkit::TempProgramFolder dir;
    const fs::path copy = dir.path() / "libDevlinka.so";
    fs::copy_file(info.dli_fname, copy);
    void* h = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto find = reinterpret_cast<int (*)(DvkFindDeviceCallback, void*)>(dlsym(h, "Dvk_FindDevice"));
    auto findMac = reinterpret_cast<int (*)(DvkFindTextCallback, void*)>(dlsym(h, "Dvk_FindDeviceMac"));
    auto findIp = reinterpret_cast<int (*)(DvkFindTextCallback, void*)>(dlsym(h, "Dvk_FindDeviceIp"));
    auto findEx = reinterpret_cast<int (*)(DvkFindDeviceCallback, void*)>(dlsym(h, "Dvk_FindDeviceEx"));
    auto modify = reinterpret_cast<int (*)(const char*, const char*, const char*)>(dlsym(h, "Dvk_ModifyDeviceIpByMac"));
    ASSERT_TRUE(find && findMac && findIp && findEx && modify);
    ASSERT_NE(reinterpret_cast<void*>(find), reinterpret_cast<void*>(&Dvk_FindDevice));   // really the copy
    Found f;
    EXPECT_EQ(find(&Found::record, &f), 6);
    EXPECT_EQ(findMac(&Found::text, &f), 6);
    EXPECT_EQ(findIp(&Found::text, &f), 6);
    EXPECT_EQ(findEx(&Found::record, &f), 6);
    EXPECT_EQ(modify("127.0.0.9", "255.0.0.0", "02:00:00:00:00:01"), 6);
    EXPECT_TRUE(f.records.empty());
    EXPECT_TRUE(f.texts.empty());
    dlclose(h);
}

// An answer with the given entries after the 12-byte head.
Bytes answer(std::uint8_t kind, std::uint32_t nonce, const Bytes& entries) {
    Bytes b = {'P', 'L', 'Q', '!', 1, kind, 0, 0, static_cast<std::uint8_t>(nonce >> 24), static_cast<std::uint8_t>(nonce >> 16),
               static_cast<std::uint8_t>(nonce >> 8), static_cast<std::uint8_t>(nonce)};
    b.insert(b.end(), entries.begin(), entries.end());
    return b;
}

TEST(SearchAnswer, ReaderTakesGoodAnswersAndRefusesBadOnes) {
    const Bytes ip = {1, 4, 10, 0, 0, 7}, mac = {4, 6, 2, 0, 0, 0, 0, 9};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes b;
        for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    const Bytes longName = [] {
        Bytes n = {6, 100};
        n.resize(102, 'x');
        return n;
    }();
    struct Row { const char* name; Bytes data; std::uint32_t nonce; bool ok; };
    const Row rows[] = {
        {"good", answer(1, 77, join({ip, mac, {5, 2, 0x75, 0x30}})), 77, true},
        {"unknownTagSkipped", answer(1, 77, join({{99, 3, 1, 2, 3}, ip, mac})), 77, true},
        {"longNameCut", answer(1, 77, join({ip, mac, longName})), 77, true},
        {"otherNonce", answer(1, 78, join({ip, mac})), 77, false},
        {"noMac", answer(1, 77, ip), 77, false},
        {"macTooShort", answer(1, 77, join({ip, {4, 5, 1, 2, 3, 4, 5}})), 77, false},
        {"entryPastEnd", answer(1, 77, join({ip, mac, {6, 9, 'a'}})), 77, false},
        {"halfEntry", answer(1, 77, join({ip, mac, {6}})), 77, false},
        {"probeNotAnswer", Bytes{'P', 'L', 'Q', '?', 1, 1, 0, 0, 0, 0, 0, 77}, 77, false},
        {"shortHead", Bytes{'P', 'L', 'Q', '!', 1}, 77, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        pelloquin::Answer a;
        EXPECT_EQ(pelloquin::parseAnswer(r.data.data(), r.data.size(), 1, r.nonce, a), r.ok);
        if (!r.ok) continue;
        EXPECT_EQ(a.rec.ip[0], 10);
        EXPECT_EQ(a.rec.mac[5], 9);
        EXPECT_LT(strnlen(a.rec.name, sizeof a.rec.name), sizeof a.rec.name);
    }
}

}  // namespace
