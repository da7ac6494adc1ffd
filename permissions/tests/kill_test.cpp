// A sender process killed in the middle of 1,000 rows and started again: the
// rest is sent, nothing is sent twice but the row under way, nothing is lost.
// The child is this test binary run with PERM_KILL_CHILD set.
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "perm_db.h"
#include "sender_env.h"

extern char** environ;

namespace {

using permtest::Engine;
constexpr std::uint32_t kUpdateId = 0x00021002;
constexpr std::uint32_t kDeleteId = 0x00021003;

// Child: "folder|engine|database|port|devAutoId".
TEST(PermissionKill, Child) {
    const char* env = std::getenv("PERM_KILL_CHILD");
    if (!env) GTEST_SKIP() << "runs only as the kill test's child";
    const QStringList a = QString::fromUtf8(env).split('|');
    ASSERT_EQ(a.size(), 5);
    app::setProgramFolder(a[0]);
    db::ConnectionSpec spec;
    if (a[1] == "sqlite") {
        spec.engine = db::Engine::Embedded;
        spec.file = a[2];
    } else {
        spec = testkit::mariaSpec(a[2]);
    }
    db::setSharedSpec(spec);
    permtest::initLibrary();
    TDemoFun_Unit wrapper;
    const int h = permtest::connectHandle(wrapper, a[3].toInt());
    ASSERT_GE(h, 0);
    permtest::enterTerminal("127.0.0.1", a[4].toInt(), h);
    perm::downloader().configure(permtest::settingsFor(wrapper, a[0].toStdString()));
    EXPECT_EQ(perm::downloader().RunSchedulerPass(), 1);
    EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(300)));
    wrapper.DisConnCamera(h);
}

pid_t spawnChild(const std::string& arg) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PERM_KILL_CHILD=", 16) != 0) envs.emplace_back(*e);
    envs.push_back("PERM_KILL_CHILD=" + arg);
    std::vector<char*> envp;
    for (auto& s : envs) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PermissionKill.Child";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

// Exit status of the child, -1 when it did not end within `limit`.
int waitChild(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class KillDuringSend : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        permtest::initLibrary();
        ASSERT_TRUE(permtest::startTerminal(term));
        ASSERT_TRUE(tdb.open(GetParam(), pf.str()));
    }
    void TearDown() override { term.stop(); }
    testkit::TempProgramFolder pf;
    devfixture::Terminal term;
    permtest::TestDatabase tdb;
};

TEST_P(KillDuringSend, RestartSendsTheRestOnceAndLosesNothing) {
    constexpr int kAdds = 900, kDeletes = 100;
    const int dev = tdb.addDevice("127.0.0.1");
    const QString face = permtest::writeFace(pf.str(), "Photo/k.jpg", 8 * 1024);
    // Persons already on the terminal whose permissions are being cancelled.
    {
        TDemoFun_Unit w;
        const int h = permtest::connectHandle(w, term.port());
        ASSERT_GE(h, 0);
        for (int i = 0; i < kDeletes; ++i)
            ASSERT_EQ(w.PersonUpdate(h, QString("D%1").arg(i, 3, 10, QChar('0')), "旧人", "1", "1", "2", "FFFFFFFF",
                                     "FFFFFFFF", "", "", "", "FE"),
                      0);
        w.DisConnCamera(h);
    }
    const int setupUpdates = term.received(kUpdateId);
    ASSERT_TRUE(tdb.conn.beginTransaction());
    for (int i = 0; i < kAdds + kDeletes; ++i) {
        const bool del = i >= kAdds;
        const QString id = del ? QString("D%1").arg(i - kAdds, 3, 10, QChar('0')) : QString("A%1").arg(i, 3, 10, QChar('0'));
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = tdb.addPerson(id, "人员" + id, del ? QString() : face);
        v.opper = del ? perm::kOpCancel : perm::kOpAdd;
        ASSERT_GT(perm::InsertPowerRow(tdb.conn, v, 0), 0);
    }
    ASSERT_TRUE(tdb.conn.commit());

    QString dbArg;
    if (GetParam() == Engine::Sqlite) {
        dbArg = "sqlite|" + tdb.conn.spec().file;
    } else {
        dbArg = "mysql|" + tdb.conn.spec().database;
    }
    const std::string arg = (QString::fromStdString(pf.str()) + "|" + dbArg + "|" + QString::number(term.port()) + "|" +
                             QString::number(dev)).toStdString();
    const pid_t first = spawnChild(arg);
    ASSERT_GT(first, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (term.received(kUpdateId) - setupUpdates + term.received(kDeleteId) < 300 &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const int leftPending = tdb.count("Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2");
    EXPECT_GT(leftPending, 0) << "the child ended before the kill";
    EXPECT_LT(leftPending, kAdds + kDeletes);

    const pid_t again = spawnChild(arg);
    ASSERT_GT(again, 0);
    EXPECT_EQ(waitChild(again, std::chrono::seconds(240)), 0);

    EXPECT_EQ(tdb.count("Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2"), 0);
    EXPECT_EQ(tdb.count("Pow_Opper = 3"), 0);
    EXPECT_EQ(tdb.count("Pow_per_IsOK = 1 AND Pow_pic_IsOK = 1 AND Pow_ServerIsOK = 0"), kAdds);
    EXPECT_EQ(term.personCount(), kAdds);
    devfixture::Person p;
    for (int i = 0; i < kAdds; ++i)
        ASSERT_TRUE(term.person(QString("A%1").arg(i, 3, 10, QChar('0')).toStdString(), p)) << i;
    for (int i = 0; i < kDeletes; ++i)
        ASSERT_FALSE(term.person(QString("D%1").arg(i, 3, 10, QChar('0')).toStdString(), p)) << i;
    // Only the row under way at the kill may have gone twice.
    EXPECT_LE(term.received(kUpdateId) - setupUpdates + term.received(kDeleteId), kAdds + kDeletes + 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, KillDuringSend, ::testing::Values(Engine::Sqlite, Engine::MariaDb),
                         permtest::engineName);

}  // namespace
