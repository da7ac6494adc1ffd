// The IDLectorim program itself: installed as the build lays out IDC/ in a
// temporary program folder, with the simulated reader chosen by the
// settings, served through its shared memory; and the main program's start
// helper starting it from there.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <QDir>
#include <QFileInfo>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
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

const char* const kCard =
    "name=张三\nsex=男\nnation=汉\nbirth=19900102\naddress=北京市\nid=110101199001021234\n"
    "authority=北京市公安局\nstart=20150101\nend=20350101\n";

CardFields cardFields() {
    return {"张三", "男", "汉", "1990-01-02", "北京市", "110101199001021234", "北京市公安局", "2015.01.01",
            "2035.01.01"};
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

// A program folder holding a copy of the built IDC/ folder; the settings
// file of the main program picks the back-end and the simulated reader.
struct InstalledService {
    testkit::TempProgramFolder pf;
    fs::path idc;
    explicit InstalledService(int deviceType) : idc(pf.path() / "IDC") {
        fs::copy(cardreader::testing::builtServiceFolder(), idc, fs::copy_options::recursive);
        ini::writeStrings(pf.ini().string(), kSettingsSection,
                          {{"DeviceType", std::to_string(deviceType)},
                           {"debug", "1"},
                           {"CvrLibrary", kSimLibrary},
                           {"SynLibrary", kSimLibrary},
                           {"KioskLibrary", kSimLibrary}});
    }
    std::string startLog() const { return testkit::readFile(idc / "CVR.txt"); }
    std::string datedLog() const { return testkit::readFile(logPathFor(idc.string() + "/", std::time(nullptr))); }
};

SharedArea::Answer awaitAnswer(SharedArea& area, int slot) {
    SharedArea::Answer a;
    a.result = -99;
    waitFor([&] { return area.takeAnswer(slot, a) == AreaCode::Ok; }, 10000);
    return a;
}

// Running IDLectorim processes whose executable lies in `folder`.
QList<qint64> servicesIn(const fs::path& folder) {
    const QString prefix = QDir(QString::fromStdString(folder.string())).canonicalPath() + "/";
    QList<qint64> out;
    for (qint64 pid : app::FindProcessIds("IDLectorim"))
        if (QFileInfo("/proc/" + QString::number(pid) + "/exe").symLinkTarget().startsWith(prefix)) out << pid;
    return out;
}

// Ends what a failed test left running from `folder`.
struct Reaper {
    fs::path folder;
    ~Reaper() {
        for (qint64 pid : servicesIn(folder)) kill(static_cast<pid_t>(pid), SIGKILL);
    }
};

}  // namespace

TEST(CardReaderProcess, BuildLaysOutTheServiceFolder) {
    const fs::path idc = cardreader::testing::builtServiceFolder();
    EXPECT_TRUE(fs::is_regular_file(idc / "IDLectorim"));
    EXPECT_TRUE(fs::is_regular_file(idc / kSimLibrary));
    EXPECT_TRUE(fs::is_directory(idc / "LOG"));
    EXPECT_TRUE(fs::is_directory(idc / "Lib"));
    EXPECT_FALSE(fs::exists(testkit::buildProgramFolder() / "IDLectorim"));
}

TEST(CardReaderProcess, ServesCardThroughSharedMemory) {
    InstalledService svc(0);
    testkit::writeFile(svc.idc / "SimCard.txt", kCard);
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
    EXPECT_EQ(read.output, buildRecord(Layout::A, cardFields()));
    EXPECT_EQ(awaitAnswer(client, 2).result, -1);

    // The client leaves: the service ends.
    client.setClientAlive(0);
    EXPECT_TRUE(p.waitExit(10000));
    // The start-up lines go to CVR.txt, the rest to the dated file.
    const std::string start = svc.startLog(), dated = svc.datedLog();
    EXPECT_NE(start.find("[srv] :card reader server create\n"), std::string::npos) << start;
    EXPECT_NE(start.find("[srv] :card reader server create temp:" + svc.idc.string() + "/\n"), std::string::npos)
        << start;
    EXPECT_NE(dated.find("[srv] :iPort=1001\n"), std::string::npos) << dated;
    EXPECT_NE(dated.find("ReadBaseMsg ok,OutStr="), std::string::npos) << dated;
    EXPECT_EQ(dated.find("card reader server create"), std::string::npos) << dated;
    // Both logs are the owner's only, as every other log.
    for (const fs::path& f : {svc.idc / "CVR.txt", fs::path(logPathFor(svc.idc.string() + "/", std::time(nullptr)))}) {
        SCOPED_TRACE(f.string());
        EXPECT_EQ(fs::status(f).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
}

TEST(CardReaderProcess, MappingFailureIsLoggedAndNothingIsServed) {
    InstalledService svc(9);
    cardreader::testing::AreaName name;
    // A folder in the place of the shared-memory object: it cannot be mapped.
    struct Blocker {
        fs::path path;
        ~Blocker() { fs::remove(path); }
    } blocker{fs::path("/dev/shm") / name.str()};
    ASSERT_TRUE(fs::create_directory(blocker.path));
    ServiceProcess p;
    ASSERT_TRUE(p.start(svc.idc / "IDLectorim", name.str()));
    EXPECT_TRUE(waitFor([&] { return svc.datedLog().find("iPort=") != std::string::npos; }, 10000));
    EXPECT_NE(svc.startLog().find("[srv] :server Create share data fail:" + name.str() + "\n"), std::string::npos)
        << svc.startLog();
    EXPECT_FALSE(p.waitExit(300));  // keeps running without requests
    kill(p.pid, SIGTERM);
    EXPECT_TRUE(p.waitExit(10000));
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

// The main program's start helper: IDC/IDLectorim of the program folder,
// started once, serving a card from the simulated reader to a client.
TEST(CardReaderStart, MainProgramStartsTheServiceFromItsFolder) {
    InstalledService svc(0);
    testkit::writeFile(svc.idc / "SimCard.txt", kCard);
    app::setProgramFolder(QString::fromStdString(svc.pf.str()));
    const Reaper reaper{svc.idc};
    cardreader::testing::AreaName name;
    SharedArea client;
    ASSERT_TRUE(client.open(name.str()));
    client.setClientAlive(1);

    app::StartIDCardReaderService(QString::fromStdString(name.str()));
    ASSERT_TRUE(waitFor([&] { return client.serviceUp() == 1; }, 10000));
    ASSERT_EQ(servicesIn(svc.idc).size(), 1);
    // Running: a second start leaves it alone.
    app::StartIDCardReaderService(QString::fromStdString(name.str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(servicesIn(svc.idc).size(), 1);

    ASSERT_EQ(client.post(0, kReadBaseMsg, ""), AreaCode::Ok);
    const SharedArea::Answer read = awaitAnswer(client, 0);
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.output, buildRecord(Layout::A, cardFields()));
    // Its working folder is IDC/: the photo and its log are there.
    EXPECT_TRUE(fs::exists(svc.idc / "zp.bmp"));
    EXPECT_NE(svc.datedLog().find("ReadBaseMsg ok,OutStr="), std::string::npos);

    client.setClientAlive(0);
    EXPECT_TRUE(waitFor([&] { return servicesIn(svc.idc).isEmpty(); }, 10000));
}

TEST(CardReaderStart, NothingStartsWithoutTheServiceFolder) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    // A service beside the program, not in IDC/, is not the installed one.
    fs::copy_file(cardreader::testing::builtServiceFolder() / "IDLectorim", pf.path() / "IDLectorim");
    const Reaper reaper{pf.path()};
    cardreader::testing::AreaName name;
    SharedArea client;
    ASSERT_TRUE(client.open(name.str()));
    client.setClientAlive(1);
    app::StartIDCardReaderService(QString::fromStdString(name.str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(client.serviceUp(), 0);
    EXPECT_TRUE(servicesIn(pf.path()).isEmpty());
}
