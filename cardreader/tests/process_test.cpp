// The IDLectorim program itself, started from a temporary program folder with
// the simulated reader, served through its shared memory.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "base/inifile.h"
#include "cardreader/record.h"
#include "cardreader/tests/fixtures.h"
#include "testing/testkit.h"

extern char** environ;

using namespace cardreader;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
bool waitFor(F done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

struct ServiceProcess {
    pid_t pid = -1;
    int status = 0;
    bool start(const fs::path& exe, const std::string& area) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string exeText = exe.string(), opt = "--shared-memory", name = area;
        char* argv[] = {exeText.data(), opt.data(), name.data(), nullptr};
        return posix_spawn(&pid, exeText.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
    }
    // True when the process ended within `ms`.
    bool waitExit(int ms) {
        return waitFor([&] { return pid < 0 || waitpid(pid, &status, WNOHANG) == pid ? (pid = -1, true) : false; },
                       ms);
    }
    ~ServiceProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
};

struct InstalledService {
    testkit::TempProgramFolder pf;
    fs::path idc;
    explicit InstalledService(int deviceType) : idc(pf.path() / "IDC") {
        fs::create_directories(idc / "LOG");
        fs::copy_file(testkit::buildProgramFolder() / "IDLectorim", idc / "IDLectorim");
        cardreader::testing::installSimReader(idc);
        ini::writeStrings(pf.ini().string(), kSettingsSection,
                          {{"DeviceType", std::to_string(deviceType)}, {"debug", "1"}});
    }
};

SharedArea::Answer awaitAnswer(SharedArea& area, int slot) {
    SharedArea::Answer a;
    a.result = -99;
    waitFor([&] { return area.takeAnswer(slot, a) == AreaCode::Ok; }, 10000);
    return a;
}

}  // namespace

TEST(CardReaderProcess, ServesCardThroughSharedMemory) {
    InstalledService svc(0);
    testkit::writeFile(svc.idc / "SimCard.txt",
                       "name=张三\nsex=男\nnation=汉\nbirth=19900102\naddress=北京市\nid=110101199001021234\n"
                       "authority=北京市公安局\nstart=20150101\nend=20350101\n");
    cardreader::testing::AreaName name;
    SharedArea client;
    ASSERT_TRUE(client.open(name.str()));
    client.setClientAlive(1);

    ServiceProcess p;
    ASSERT_TRUE(p.start(svc.idc / "IDLectorim", name.str()));
    ASSERT_TRUE(waitFor([&] { return client.serviceUp() == 1; }, 10000));

    // A second copy on the same area ends at once.
    ServiceProcess second;
    ASSERT_TRUE(second.start(svc.idc / "IDLectorim", name.str()));
    EXPECT_TRUE(second.waitExit(10000));

    ASSERT_EQ(client.post(4, kOpenPort, ""), AreaCode::Ok);
    ASSERT_EQ(client.post(1, kReadBaseMsg, "0|1"), AreaCode::Ok);
    ASSERT_EQ(client.post(2, 7, ""), AreaCode::Ok);
    EXPECT_EQ(awaitAnswer(client, 4).result, 1);
    const SharedArea::Answer read = awaitAnswer(client, 1);
    EXPECT_EQ(read.result, 1);
    const CardFields want{"张三", "男", "汉", "1990-01-02", "北京市", "110101199001021234", "北京市公安局",
                          "2015.01.01", "2035.01.01"};
    EXPECT_EQ(read.output, buildRecord(Layout::A, want));
    EXPECT_EQ(awaitAnswer(client, 2).result, -1);

    // The client leaves: the service ends.
    client.setClientAlive(0);
    EXPECT_TRUE(p.waitExit(10000));
    const std::string log = testkit::readFile(logPathFor(svc.idc.string() + "/", std::time(nullptr)));
    EXPECT_NE(log.find("[srv] :card reader server create temp:"), std::string::npos) << log;
    EXPECT_NE(log.find("ReadBaseMsg ok,OutStr="), std::string::npos) << log;
}

TEST(CardReaderProcess, EndsAtOnceWithoutClient) {
    InstalledService svc(1);
    cardreader::testing::AreaName name;
    ServiceProcess p;
    ASSERT_TRUE(p.start(svc.idc / "IDLectorim", name.str()));
    EXPECT_TRUE(p.waitExit(10000));
    EXPECT_TRUE(WIFEXITED(p.status));
    SharedArea area;
    ASSERT_TRUE(area.open(name.str()));
    EXPECT_EQ(area.serviceUp(), 1);  // ended by the client word: no close step
}

TEST(CardReaderProcess, TerminateRunsTheCloseStep) {
    InstalledService svc(9);
    cardreader::testing::AreaName name;
    SharedArea client;
    ASSERT_TRUE(client.open(name.str()));
    client.setClientAlive(1);
    ServiceProcess p;
    ASSERT_TRUE(p.start(svc.idc / "IDLectorim", name.str()));
    ASSERT_TRUE(waitFor([&] { return client.serviceUp() == 1; }, 10000));
    kill(p.pid, SIGTERM);
    EXPECT_TRUE(p.waitExit(10000));
    EXPECT_EQ(client.serviceUp(), 0);
}
