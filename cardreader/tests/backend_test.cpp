// Reader back-ends over the simulated reader and without their libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>

#include "cardreader/record.h"
#include "cardreader/service.h"
#include "cardreader/tests/fixtures.h"
#include "testing/testkit.h"

using namespace cardreader;

namespace {

const char* const kCard =
    "name=张三\nsex=男\nnation=汉\nnationCode=01\nbirth=19900102\n"
    "address=北京市东城区景山前街4号\nid=110101199001021234\nauthority=北京市公安局东城分局\n"
    "start=20150101\nend=20350101\n";

struct ReaderFolder {
    testkit::TempProgramFolder pf;
    ServiceLog log;
    explicit ReaderFolder(bool withSim) {
        if (withSim) cardreader::testing::installSimReader(pf.path());
        log.path = logPathFor(pf.str(), std::time(nullptr));
        log.debug = true;
    }
    std::unique_ptr<Reader> start(int type, int limitMs = 30000) {
        ReaderOptions o;
        o.deviceType = type;
        o.workFolder = pf.str();
        o.port = portFromComPort("");
        o.placementLimitMs = limitMs;
        o.pollPauseMs = 20;
        o.log = &log;
        auto r = makeReader(std::move(o));
        r->startUp();
        return r;
    }
    void card(const std::string& text) { testkit::writeFile(pf.path() / "SimCard.txt", text); }
    void traceCalls() { testkit::writeFile(pf.path() / "SimCalls.txt", ""); }
    std::string calls() const { return testkit::readFile(pf.path() / "SimCalls.txt"); }
    std::string logText() const { return testkit::readFile(log.path); }
    bool logged(const std::string& s) const { return logText().find(s) != std::string::npos; }
};

int count(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) n += l == line;
    return n;
}

}  // namespace

TEST(CardReaderBackend, MissingLibraryCodes) {
    struct Row { const char* name; int type; int open, close, content, auth, base; const char* logLine; };
    const Row rows[] = {
        {"cvr", 0, -1, -1, -1, -1, -1, "Read_Content(4) fail."},
        {"synjones", 1, -1, -1, -1, 1, 1, "Syn_ReadMsg fail."},
        {"cvrWait", 2, -1, -1, -1, -1, -1, "CVR_InitComm"},
        {"kiosk", 3, 0, 0, -1, 1, -1, "Load TKIOSKDLL.dll failed!"},
        {"otherType", 9, 0, 0, -1, 1, 1, "Read_Content fail."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReaderFolder f(false);
        auto reader = f.start(r.type);
        EXPECT_EQ(reader->openReader(), r.open);
        EXPECT_EQ(reader->closePort(), r.close);
        EXPECT_EQ(reader->readContent(1), r.content);
        EXPECT_EQ(reader->authenticate(), r.auth);
        std::string out = "stale";
        EXPECT_EQ(reader->readBaseMsg(0, out), r.base);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(f.logged(r.logLine)) << f.logText();
    }
}

TEST(CardReaderBackend, CvrServesCard) {
    ReaderFolder f(true);
    f.card(kCard);
    f.traceCalls();
    auto reader = f.start(0);
    EXPECT_EQ(reader->openReader(), 1);
    EXPECT_EQ(reader->authenticate(), 1);
    EXPECT_EQ(reader->readContent(3), 1);
    EXPECT_EQ(count(f.calls(), "CVR_Read_Content 3"), 1);
    std::string out;
    ASSERT_EQ(reader->readBaseMsg(0, out), 1);
    const CardFields want{"张三", "男", "汉", "1990-01-02", "北京市东城区景山前街4号", "110101199001021234",
                          "北京市公安局东城分局", "2015.01.01", "2035.01.01"};
    EXPECT_EQ(out, buildRecord(Layout::A, want));
    EXPECT_TRUE(f.logged("姓名=张三  len=4"));
    EXPECT_TRUE(f.logged("ReadBaseMsg ok,OutStr="));
    EXPECT_EQ(reader->closePort(), 1);
}

TEST(CardReaderBackend, CvrNoCardAndMalformedCard) {
    struct Row { const char* name; const char* card; };
    const Row rows[] = {{"noCard", nullptr},
                        {"lineWithoutEquals", "name=张三\nid=1\ngarbage\n"},
                        {"badDate", "name=张三\nid=1\nbirth=1990-01-02\n"},
                        {"notUtf8", "name=\xD5\xC5\nid=1\n"},
                        {"noId", "name=张三\n"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReaderFolder f(true);
        if (r.card) f.card(r.card);
        auto reader = f.start(0);
        EXPECT_EQ(reader->authenticate(), r.card ? 1 : -1);
        std::string out;
        EXPECT_EQ(reader->readBaseMsg(0, out), -1);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(f.logged("Read_Content(4) fail."));
    }
}

TEST(CardReaderBackend, CvrWaitReadsCardText) {
    ReaderFolder f(true);
    f.card(std::string(kCard) + "\n");
    testkit::writeFile(f.pf.path() / "SimCard.txt",
                       "name=王小红\nsex=女\nnationCode=03\nbirth=19851231\naddress=上海市\n"
                       "id=31010119851231002X\nauthority=上海市公安局\nstart=20100101\nend=20300101\n");
    testkit::writeFile(f.pf.path() / "ICINIT.INI", "[PEOPLE]\n01=汉\n03=回\n");
    auto reader = f.start(2);
    std::string out;
    ASSERT_EQ(reader->readBaseMsg(0, out), 1);
    ASSERT_EQ(out.size(), 149u);
    EXPECT_EQ(out.substr(0, 16), fitToWidth(utf8ToGbk("王小红"), 16));
    EXPECT_EQ(out.substr(16, 2), utf8ToGbk("女"));
    EXPECT_EQ(out.substr(18, 6), fitToWidth(utf8ToGbk("回"), 6));
    EXPECT_EQ(out.substr(24, 10), "1985-12-31");
    EXPECT_EQ(out.substr(80, 19), " 31010119851231002X");
    EXPECT_EQ(out.substr(129, 20), "2010-01-012030-01-01");
    EXPECT_TRUE(std::filesystem::exists(f.pf.path() / "zp.bmp"));
}

TEST(CardReaderBackend, CvrWaitTimesOutWithoutCard) {
    ReaderFolder f(true);
    auto reader = f.start(2, 300);
    std::string out;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(reader->readBaseMsg(0, out), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    EXPECT_TRUE(f.logged("放卡超时"));
}

TEST(CardReaderBackend, SynjonesServesCardAndPhoto) {
    ReaderFolder f(true);
    f.card(kCard);
    auto reader = f.start(1);
    EXPECT_EQ(reader->openReader(), 1);
    EXPECT_EQ(reader->authenticate(), 1);
    std::string out;
    ASSERT_EQ(reader->readBaseMsg(0, out), 1);
    const CardFields want{"张三", "男", "汉", "1990-01-02", "北京市东城区景山前街4号", "110101199001021234",
                          "北京市公安局东城分局", "2015-01-01", "2035/01/01"};
    EXPECT_EQ(out, buildRecord(Layout::B, want));
    EXPECT_EQ(out.substr(155, 20), "2015.01.012035.01.01");
    // Debug lines: the raw name, then the further fields as fitted.
    EXPECT_TRUE(f.logged("[srv] :CardMsg.Name=张三\n"));
    EXPECT_TRUE(f.logged("[srv] :" + std::string(30, ' ') + "汉\n")) << f.logText();
    EXPECT_TRUE(f.logged("[srv] :2035.01.01\n"));
    EXPECT_TRUE(std::filesystem::exists(f.pf.path() / "zp.jpg"));
    EXPECT_FALSE(std::filesystem::exists(f.pf.path() / "110101199001021234.jpg"));
}

TEST(CardReaderBackend, SynjonesWithoutCardAnswersEmptySuccess) {
    ReaderFolder f(true);
    testkit::writeFile(f.pf.path() / "zp.jpg", "old");
    auto reader = f.start(1);
    std::string out;
    EXPECT_EQ(reader->readBaseMsg(0, out), 1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(f.logged("Syn_ReadMsg fail."));
    EXPECT_FALSE(std::filesystem::exists(f.pf.path() / "zp.jpg"));  // the old photo is gone
}

// Whatever the back-end (a reader type change), the portrait and text of
// the last read are gone before a read: a read that writes none shows none.
TEST(CardReaderBackend, EveryBackendRemovesTheLastReadsFiles) {
    struct Row { const char* name; int type; bool sim; const char* card; };
    const Row rows[] = {
        {"cvrNoCard", 0, true, nullptr},      {"cvrWithoutLibrary", 0, false, kCard},
        {"synjonesNoCard", 1, true, nullptr}, {"cvrWaitNoCard", 2, true, nullptr},
        {"kioskNoCard", 3, true, "status=6\n"}, {"kioskWithoutLibrary", 3, false, nullptr},
        {"otherType", 9, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReaderFolder f(r.sim);
        if (r.card) f.card(r.card);
        auto reader = f.start(r.type, 200);
        for (const char* name : {"zp.jpg", "zp.bmp", "ZP.BMP", "wz.txt"}) testkit::writeFile(f.pf.path() / name, "old");
        std::string out;
        reader->readBaseMsg(0, out);
        for (const char* name : {"zp.jpg", "zp.bmp", "ZP.BMP", "wz.txt"})
            EXPECT_FALSE(std::filesystem::exists(f.pf.path() / name)) << name;
    }
}

TEST(CardReaderBackend, KioskStatuses) {
    struct Row { const char* name; const char* status; int result; const char* logLine; int backCalls; };
    const Row rows[] = {
        {"ready", "2", 1, "EnumScannerDevice =7", 0},
        {"ready22", "22", 1, "bmpfilename=", 0},
        {"retained", "6", -1, "超时未取走卡，吞卡!", 0},
        {"deviceError", "8", -1, "设备出错，请联系维护人员进行排错", 4},
        {"busyIsBounded", "7", -1, "放卡超时", 0},
        {"otherTimesOut", "1", -1, "放卡超时", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReaderFolder f(true);
        f.card(std::string("name=张三\nid=1\nstatus=") + r.status + "\n");
        f.traceCalls();
        auto reader = f.start(3, 200);
        std::string out = "x";
        EXPECT_EQ(reader->readBaseMsg(0, out), r.result);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(f.logged(r.logLine)) << f.logText();
        EXPECT_EQ(count(f.calls(), "BackIdCard 7"), r.backCalls);
        EXPECT_EQ(reader->openReader(), 0);
        EXPECT_EQ(reader->authenticate(), 1);
    }
}

TEST(CardReaderBackend, CardServedThroughTheArea) {
    ReaderFolder f(true);
    f.card(kCard);
    auto reader = f.start(0);
    cardreader::testing::AreaName name;
    SharedArea service, client;
    ASSERT_TRUE(service.open(name.str()));
    ASSERT_TRUE(client.open(name.str()));
    client.setClientAlive(1);
    ASSERT_EQ(client.post(0, kReadBaseMsg, ""), AreaCode::Ok);
    ASSERT_EQ(client.post(1, kAuthenticate, ""), AreaCode::Ok);
    EXPECT_EQ(servePass(service, *reader, nullptr), 2);
    SharedArea::Answer a;
    ASSERT_EQ(client.takeAnswer(0, a), AreaCode::Ok);
    EXPECT_EQ(a.result, 1);
    ASSERT_EQ(a.output.size(), 149u);
    EXPECT_EQ(a.output.substr(0, 16), fitToWidth(utf8ToGbk("张三"), 16));
    ASSERT_EQ(client.takeAnswer(1, a), AreaCode::Ok);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.output, "");
    // The card is taken away: the next read fails with an empty output.
    std::filesystem::remove(f.pf.path() / "SimCard.txt");
    client.post(0, kReadBaseMsg, "");
    servePass(service, *reader, nullptr);
    ASSERT_EQ(client.takeAnswer(0, a), AreaCode::Ok);
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.output, "");
}

// Every operation writes its debug line first; a read that answers 1 writes
// the record line, also when the back-end gives no fields.
TEST(CardReaderBackend, DebugLinesOfKioskAndOtherTypes) {
    struct Row { const char* name; int type; bool sim; };
    const Row rows[] = {{"kioskWithScanner", 3, true}, {"kioskWithoutLibrary", 3, false}, {"otherType", 9, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReaderFolder f(r.sim);
        f.card("name=张三\nid=1\nstatus=2\n");
        auto reader = f.start(r.type, 200);
        reader->closePort();
        reader->authenticate();
        reader->readContent(3);
        std::string out;
        const int read = reader->readBaseMsg(5, out);
        const std::string log = f.logText();
        for (const char* line : {"[srv] :ClosePort\n", "[srv] :进入Authenticate\n", "[srv] :进入Read_Content3\n",
                                 "[srv] :进入ReadBaseMsg5\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find("[srv] :ReadBaseMsg ok,OutStr=\n") != std::string::npos, read == 1) << log;
        EXPECT_EQ(read, r.sim || r.type == 9 ? 1 : -1);
    }
    // Without debug none of them is written.
    ReaderFolder quiet(true);
    quiet.log.debug = false;
    quiet.card("name=张三\nid=1\nstatus=2\n");
    auto reader = quiet.start(3, 200);
    reader->authenticate();
    std::string out;
    EXPECT_EQ(reader->readBaseMsg(0, out), 1);
    EXPECT_EQ(quiet.logText().find("进入Authenticate"), std::string::npos);
    EXPECT_EQ(quiet.logText().find("进入ReadBaseMsg"), std::string::npos);
    EXPECT_EQ(quiet.logText().find("OutStr"), std::string::npos);
}

// The library names of the settings, below the working folder.
TEST(CardReaderBackend, LibraryChosenBySettings) {
    ReaderFolder f(false);
    std::filesystem::copy_file(cardreader::testing::builtServiceFolder() / kSimLibrary, f.pf.path() / kSimLibrary);
    f.card(kCard);
    for (int type : {0, 1, 3}) {
        SCOPED_TRACE(type);
        ReaderOptions o;
        o.deviceType = type;
        o.workFolder = f.pf.str();
        o.cvrLibrary = o.synLibrary = o.kioskLibrary = kSimLibrary;
        o.placementLimitMs = 200;
        o.log = &f.log;
        auto reader = makeReader(std::move(o));
        reader->startUp();
        std::string out;
        EXPECT_EQ(reader->readBaseMsg(0, out), 1);
        EXPECT_EQ(out.empty(), type == 3);
    }
}
