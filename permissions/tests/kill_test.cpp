// A sender process killed in the middle of 1,000 rows and started again: the
// rest is sent, nothing is sent twice but the row under way, nothing is lost.
// The child is the program permissions_kill_child.
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "perm_db.h"
#include "sender_env.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child the
// parent's environment.
extern char** environ;

namespace {

using permtest::Engine;
// The terminal fixture counts received messages by these numbers, one for person updates and one
// for deletes.
constexpr std::uint32_t kUpdateId = 0x00021002;
constexpr std::uint32_t kDeleteId = 0x00021003;

// The strings are copied because argv needs writable character pointers. posix_spawn returns an
// error number, so any value but 0 is a failure. The caller has to collect the child with waitpid.
pid_t spawnChild(const std::string& arg) {
    std::string program = VQ_KILL_CHILD_PROGRAM;
    std::string a = arg;
    char* argv[] = {program.data(), a.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// Exit status of the child, -1 when it did not end within `limit`.
int waitChild(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // A child ended by a signal gives 128, which keeps it apart from the child's own exit
        // codes. WNOHANG returns at once while the child runs, so the time limit is kept.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    // A killed child still has to be collected, or it would remain as a zombie process.
    waitpid(pid, nullptr, 0);
    return -1;
}

// The terminal runs in the test process, so it survives the kill and keeps its persons and message
// counts across both children.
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
        // A short-lived connection puts the 100 persons on the terminal, so the cancels have
        // something to delete. It is closed before the child connects.
        TDemoFun_Unit w;
        const int h = permtest::connectHandle(w, term.port());
        ASSERT_GE(h, 0);
        for (int i = 0; i < kDeletes; ++i)
            ASSERT_EQ(w.PersonUpdate(h, QString("D%1").arg(i, 3, 10, QChar('0')), "旧人", "1", "1", "2", "FFFFFFFF",
                                     "FFFFFFFF", "", "", "", "FE"),
                      0);
        w.DisConnCamera(h);
    }
    // The setup itself sent updates, so this number is subtracted wherever messages are counted
    // below.
    const int setupUpdates = term.received(kUpdateId);
    ASSERT_TRUE(tdb.conn.beginTransaction());
    for (int i = 0; i < kAdds + kDeletes; ++i) {
        // Indices from 900 on are the cancels: 900 stands for D000 and 999 for D099, the persons
        // already on the terminal. Only the adds get a photo.
        const bool del = i >= kAdds;
        const QString id = del ? QString("D%1").arg(i - kAdds, 3, 10, QChar('0')) : QString("A%1").arg(i, 3, 10, QChar('0'));
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = tdb.addPerson(id, "人员" + id, del ? QString() : face);
        v.opper = del ? perm::kOpCancel : perm::kOpAdd;
        ASSERT_GT(perm::InsertPowerRow(tdb.conn, v, 0), 0);
    }
    // The child uses a connection of its own and would not see rows that are not yet committed.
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
    // The kill comes after about 300 of the 1000 messages, or after 60 seconds if fewer arrive, so
    // it falls in the middle of the work.
    while (term.received(kUpdateId) - setupUpdates + term.received(kDeleteId) < 300 &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // SIGKILL cannot be caught, so the child has no chance to finish a row or tidy up.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    // Some rows must be left, or the child had already finished, but fewer than 1000, or it had
    // not stored any result.
    const int leftPending = tdb.count("Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2");
    EXPECT_GT(leftPending, 0) << "the child ended before the kill";
    EXPECT_LT(leftPending, kAdds + kDeletes);

    const pid_t again = spawnChild(arg);
    ASSERT_GT(again, 0);
    // Exit status 0 means the second child's pass started one sender and that sender ended.
    EXPECT_EQ(waitChild(again, std::chrono::seconds(240)), 0);

    EXPECT_EQ(tdb.count("Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2"), 0);
    EXPECT_EQ(tdb.count("Pow_Opper = 3"), 0);
    // Only the adds remain as rows, all delivered with person and picture; the delivered cancels
    // have removed theirs.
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
