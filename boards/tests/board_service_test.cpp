// The board service with fixture boards on loopback addresses, on SQLite and
// on the MariaDB fixture: the sweep and registration, connect and the full
// set, heartbeats and the receive rules on the wire, pass records to linked
// on-line boards, counts, off line, reconnect and restart, the peer filter,
// and a stop in the middle of runs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include "base/helpers.h"
#include "board_site.h"
#include "boards/board_frame.h"
#include "boards/board_records.h"
#include "boards/board_store.h"
#include "base/inifile.h"
#include "base/paths.h"

namespace {

using boardtest::Engine;
using boardtest::waitFor;
using namespace std::chrono_literals;

// One datagram from `source` (a loopback address) to the service.
void sendDatagram(const std::string& source, int port, const std::string& bytes) {
    // Opens a socket for this one datagram. Failures are silent here; a caller notices them only
    // because the effect it waits for does not come.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &src.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Binding before sending is what makes the service see `source` as the sender. Without it the
    // system would choose the source address itself.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) == 0)
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (fd >= 0) ::close(fd);
}

// The message a board answers a sweep with. The identifier goes into the JSON without escaping, so
// callers must pass one without quotes or backslashes.
std::string registration(const std::string& device) {
    return boardfixture::message("push_tvboard_gettcpip", "{\"device\":\"" + device + "\"}");
}

// The lines of today's log file `name` in the program folder.
QStringList logLines(const char* name) {
    // The file is read afresh at each call, so a test can take a count, do something and compare
    // with a second count.
    const std::string text =
        testkit::readFile((app::ProgramFolder() + "LOG/" + QDate::currentDate().toString("yyyyMMdd") + "/" + name).toStdString());
    QStringList out;
    for (const QString& l : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split('\n'))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}
// Counts lines and not occurrences: a line that holds the text twice adds one.
int linesWith(const QStringList& lines, const QString& part) {
    int n = 0;
    for (const QString& l : lines) n += l.contains(part);
    return n;
}

// A port of 127.0.0.1 that the system picks and the caller holds (so no
// other test can take it); its number in *port. -1 when none.
int holdPort(int type, int* port) {
    // The returned descriptor belongs to the caller. The port stays taken until it is closed, and
    // closing it is how a test frees the port at a moment of its choice.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port was left 0 for bind, so the number chosen is known only after getsockname. The
    // steps run in this order and the first failure skips the rest; a socket already open is then
    // closed.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 4) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// Every test runs once per engine on a Site of its own. SetUp does not start the service: a test
// first changes the config, adds rows and creates fixture boards, then calls start, so that the
// service finds them from its first run on.
class BoardService : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        site = std::make_unique<boardtest::Site>(GetParam());
        ASSERT_TRUE(site->ok()) << site->error();
    }
    void TearDown() override { site.reset(); }
    // The project starts nine days before today, which is where the 9 safe days expected in the
    // tests come from. The far end date keeps the count running to today. A failed ASSERT in here
    // leaves this helper but not the calling test.
    void addProject() {
        ASSERT_TRUE(site->exec("INSERT INTO FC_ProjectInfo (PI_Name, PI_Company, PI_StartDate, PI_EndDate) "
                               "VALUES ('一号楼', '建工集团', :s, '2099-12-31')",
                               {{"s", QDate::currentDate().addDays(-9).toString("yyyy-MM-dd")}}));
    }
    // Returns the newest message of that name, or null. The pointer leads into `keep`, so it holds
    // only until `keep` is filled again: a test that calls this twice with the same vector must be
    // done with the first result.
    static const boardfixture::Message* last(const boardfixture::Board& b, const std::string& name,
                                             std::vector<boardfixture::Message>& keep) {
        keep = b.messages();
        for (auto it = keep.rbegin(); it != keep.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    // A pointer, so that a test with several cases can throw the site away and build a new one in
    // the middle.
    std::unique_ptr<boardtest::Site> site;
};

TEST_P(BoardService, SweepRegistersBoardsThatConnectAndGetTheFullSet) {
    addProject();
    // The row has the identifier of the second board below but another address, 127.0.0.99. The
    // sweep has to match it by identifier and correct the address, not add a second row.
    site->addBoard("东门看板", "127.0.0.99", "A1B2C3D4E5F7", ",127.0.0.21", "1", 0);
    // Raised beforehand so that the 0 read after the registration shows a real change and not the
    // value the row started with.
    site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_SendFlag = 1");
    // This board has no row. It reports its identifier with colons, while the table is expected to
    // hold it without them.
    auto& fresh = site->board("127.0.0.31", "A1:B2:C3:D4:E5:F6");
    auto& known = site->board("127.0.0.32", "A1:B2:C3:D4:E5:F7");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    EXPECT_GE(fresh.sweepsAnswered(), 1);
    // Two boards and two rows: the known one was updated in place and the new one inserted.
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "2");
    EXPECT_EQ(site->text("SELECT TV_ModelName FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'A1B2C3D4E5F6'"),
              "模板A1B2C3D4E5F6");
    EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'A1B2C3D4E5F6'"),
              "127.0.0.31");
    EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'A1B2C3D4E5F7'"),
              "127.0.0.32");
    EXPECT_EQ(site->text("SELECT TV_ModelName FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'A1B2C3D4E5F7'"),
              "东门看板");
    EXPECT_EQ(site->text("SELECT TV_SendFlag FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'A1B2C3D4E5F7'"), "0");
    EXPECT_EQ(site->boardState("127.0.0.31"), "1");
    EXPECT_EQ(site->boardState("127.0.0.32"), "1");
    for (auto* b : {&fresh, &known}) {
        SCOPED_TRACE(b->address());
        // The access counts are the last message of the full set, so once they are in, the ones
        // before them can be checked.
        ASSERT_TRUE(waitFor([b] { return b->count("push_access_state") >= 1; }, 20000));
        // Neighbouring messages of the same name are folded into one, which leaves the order of
        // the kinds whatever the number of repeats.
        std::vector<std::string> order;
        for (const auto& m : b->messages())
            if (order.empty() || order.back() != m.name) order.push_back(m.name);
        // The new row has no notice; the known one's send flag went back to 0 with the registration.
        std::vector<std::string> want{"push_tvboard_title", "push_tvboard_notice", "push_group_state",
                                      "push_job_state", "push_access_state"};
        if (b == &fresh) want.erase(want.begin() + 1);
        // Only the beginning is compared, because later runs may add messages after the first set.
        // The min keeps the range inside `order` when fewer kinds came than expected; the
        // comparison then fails instead of reading past the end.
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + std::min(order.size(), want.size())), want);
        std::vector<boardfixture::Message> keep;
        const auto* title = last(*b, "push_tvboard_title", keep);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->data.at("projectname"), "一号楼");
        EXPECT_EQ(title->data.at("companyname"), "建工集团");
        if (b == &known) {
            const auto* notice = last(*b, "push_tvboard_notice", keep);
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->data.at("mode"), "2");
            EXPECT_EQ(notice->data.at("modename"), "出勤");
            EXPECT_EQ(notice->data.at("notice_data"), "通知");
        }
        // This refills `keep`, so title and notice must not be used from here on.
        const auto* access = last(*b, "push_access_state", keep);
        ASSERT_NE(access, nullptr);
        ASSERT_EQ(access->items.size(), 4u);
        // The first item is the safe days: nine, from the start date that addProject sets.
        EXPECT_EQ(access->items[0].at("produce_num"), "9");
    }
    const auto table = site->service->connectionTable();
    EXPECT_EQ(table.size(), 2u);
    for (const auto& e : table) EXPECT_TRUE(e.connected) << e.ip;
}

TEST_P(BoardService, HeartbeatsAreAnsweredAndTheReceiveRulesHoldOnTheWire) {
    site->addBoard("看板", "127.0.0.33", "B1", "");
    auto& b = site->board("127.0.0.33", "B1");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // The connect has set the state to on line. Putting it back to 0 makes the later return to 1
    // the work of the heartbeats.
    ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0"));
    struct Step {
        const char* name;
        std::function<bool()> send;
        // A running total since the connect, not the number for this step alone.
        int replies;  // heartbeat replies expected after it
    };
    const std::string bad = boardfixture::frame(0x04, "{bad json");
    // The totals go 1, 2, 3, then 5, as two heartbeats in one write get two replies, then 6, as
    // the heartbeat behind a bad body is still answered. The last step sends no heartbeat and
    // leaves the total at 6.
    const Step steps[] = {
        {"heartbeat", [&] { return b.sendHeartbeat(); }, 1},
        {"garbageFirst", [&] { return b.sendGarbage(); }, 2},
        {"split", [&] { return b.sendSplit(boardfixture::heartbeat(), 3, 30ms); }, 3},
        {"twoInOneWrite", [&] { return b.sendRaw(boardfixture::heartbeat() + boardfixture::heartbeat()); }, 5},
        {"badJsonThenHeartbeat", [&] { return b.sendRaw(bad + boardfixture::heartbeat()); }, 6},
        {"zeroByteInAMessage",
         [&] { return b.sendRaw(boardfixture::frame(0x04, std::string("{\"message\":\"r\0\",\"result\":0}", 26))); }, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.send());
        EXPECT_TRUE(waitFor([&] { return b.heartbeatReplies() >= s.replies; }, 20000)) << b.heartbeatReplies();
    }
    EXPECT_TRUE(waitFor([&] { return site->boardState("127.0.0.33") == "1"; }, 20000));
    // Garbage, a split frame and bad bodies have all gone over this connection by now, and none of
    // them may close it.
    EXPECT_TRUE(b.connected());
    // A length above the cap closes the connection.
    ASSERT_TRUE(b.sendOverlong());
    EXPECT_TRUE(waitFor([&] { return b.closedByPeer(); }, 20000));
    // The steps only wait for at least their total. This exact check at the end shows that no
    // reply was sent too many.
    EXPECT_EQ(b.heartbeatReplies(), 6);
}

TEST_P(BoardService, APassReachesOnlyLinkedOnLineBoardsAndRefreshesEveryConnectedOnce) {
    site->addWorker("王五", "钢筋班", "木工", "1", "0");
    site->addBoard("A", "127.0.0.41", "MA", ",127.0.0.21");
    site->addBoard("B", "127.0.0.42", "MB", ",127.0.0.210,127.0.0.2,127.0.0.211");
    site->addBoard("C", "127.0.0.43", "MC", ",127.0.0.21");
    site->addBoard("D", "127.0.0.44", "MD", ",127.0.0.7,127.0.0.21");
    auto& a = site->board("127.0.0.41", "MA");
    auto& b = site->board("127.0.0.42", "MB");
    auto& c = site->board("127.0.0.43", "MC");
    auto& d = site->board("127.0.0.44", "MD");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // Let the runs after the connects settle, then C goes off line in the table.
    std::this_thread::sleep_for(500ms);
    // Only the row changes; C's TCP connection stays open. That separates the two rules: records
    // go by the state in the table, the refreshed counts go to each connected board.
    ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0 WHERE TV_DevIP = '127.0.0.43'"));
    // Drops what the connects brought, so the counts below start from nothing and belong to the
    // one pass.
    for (auto* x : {&a, &b, &c, &d}) x->clear();
    // The file lies under image/ while the record names it with a backslash, so the service has to
    // translate the path to find it.
    testkit::writeFile(site->folder().path() / "image" / "s.jpg", "JPEGBYTES");
    // The quote and the backslash in the name have to survive the escaping all the way to the
    // board.
    app::QueueBoardRecord("张\"三\\", "木工", "2026-12-31 07:30:05", "出口", "image\\s.jpg", "127.0.0.21");
    ASSERT_TRUE(waitFor([&] { return a.count("push_compare_record") == 1 && d.count("push_compare_record") == 1; }, 20000));
    for (auto* x : {&a, &b, &c, &d})
        ASSERT_TRUE(waitFor([&] { return x->count("push_access_state") + x->count("push_job_state") >= 1; }, 20000))
            << x->address();
    // Nothing signals that a message will not come. This pause gives a wrong record or a second
    // run of the counts time to show before the checks for 0 and 1.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(b.count("push_compare_record"), 0) << "127.0.0.21 is not 127.0.0.210 nor 127.0.0.211";
    EXPECT_EQ(c.count("push_compare_record"), 0) << "linked but off line";
    for (auto* x : {&a, &b, &c, &d}) EXPECT_EQ(x->count("push_group_state"), 1) << x->address() << ": one run per pass";
    std::vector<boardfixture::Message> keep;
    const auto* m = last(a, "push_compare_record", keep);
    ASSERT_NE(m, nullptr);
    // The record carries the time without the date, the exit as direction 2, and the picture's
    // bytes as Base64.
    EXPECT_EQ(m->data.at("personName"), "张\"三\\");
    EXPECT_EQ(m->data.at("personJob"), "木工");
    EXPECT_EQ(m->data.at("snapTime"), "07:30:05");
    EXPECT_EQ(m->data.at("inoutFlag"), "2");
    EXPECT_EQ(m->data.at("snapPic"), QByteArray("JPEGBYTES").toBase64().toStdString());
    // Reuses `keep`, which ends the life of m; its checks are done.
    const auto* g = last(b, "push_group_state", keep);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items.size(), 0u) << "no team in FC_TeamInfo";
}

TEST_P(BoardService, CountsFollowEachBoardsTemplate) {
    addProject();
    // Two teams, of which the second gets no workers and should therefore be missing from the
    // payload.
    ASSERT_TRUE(site->exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('钢筋班')"));
    ASSERT_TRUE(site->exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('空班')"));
    // On site: 5 entered, 3 left -> 2 present.
    for (int i = 0; i < 5; ++i) site->addWorker("工" + QString::number(i), "钢筋班", "钢筋工", "1", i < 3 ? "0" : "");
    // Two attended today (a pass today and a work record), one passed without a record.
    for (int i = 1; i <= 3; ++i) {
        // The passes are dated today, at 08:00:01 to 08:00:03, because attendance is counted for
        // the current day. The person numbers 1 to 3 rely on the new tables numbering the workers
        // from 1.
        const qint64 t = app::LocalToStoredSeconds(QDateTime(QDate::currentDate(), QTime(8, 0, i)));
        ASSERT_TRUE(site->exec("INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) VALUES (:p, :t, :s)",
                               {{"p", QString::number(i)}, {"t", t},
                                {"s", QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:0" + QString::number(i)}}));
        // Persons 1 and 2 get a work record, person 3 does not. Three passed today, but only two
        // may count as attended.
        if (i < 3) {
            ASSERT_TRUE(site->exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) VALUES (:p, 0)", {{"p", i}}));
        }
    }
    // The two boards differ in their template: 1 shows attendance, 2 shows who is on site. Both
    // are fed from the same data.
    site->addBoard("出勤", "127.0.0.51", "M1", "", "1");
    site->addBoard("通行", "127.0.0.52", "M2", "", "2");
    auto& att = site->board("127.0.0.51", "M1");
    auto& pass = site->board("127.0.0.52", "M2");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    ASSERT_TRUE(waitFor([&] { return att.count("push_access_state") && pass.count("push_access_state"); }, 20000));
    std::vector<boardfixture::Message> keep;
    const auto* g = last(att, "push_group_state", keep);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items.size(), 1u) << g->body << ": the empty team is left out";
    EXPECT_EQ(g->items[0].at("group"), "钢筋班");
    EXPECT_EQ(g->items[0].at("total"), "5");
    // For the attendance template, current means attended today: persons 1 and 2.
    EXPECT_EQ(g->items[0].at("current"), "2");
    g = last(pass, "push_group_state", keep);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items.size(), 1u);
    // For the passage template, current means on site: 5 entered less 3 left. It equals the
    // attendance figure by the choice of data, so the access payloads below are what tells the two
    // templates apart.
    EXPECT_EQ(g->items[0].at("current"), "2");
    const auto* j = last(pass, "push_job_state", keep);
    ASSERT_NE(j, nullptr);
    // Looks for the job among the items instead of checking their number, so other jobs in the
    // list do not matter.
    bool found = false;
    for (const auto& item : j->items) found = found || item.at("job") == "钢筋工";
    EXPECT_TRUE(found) << j->body;
    // Turns the newest access payload into name=number texts. It uses the result of last without a
    // null check, which holds because both boards were waited on for this message.
    auto nums = [&](boardfixture::Board& b) {
        std::vector<std::string> out;
        for (const auto& item : last(b, "push_access_state", keep)->items)
            out.push_back(item.at("produce_name") + "=" + item.at("produce_num"));
        return out;
    };
    // Absent is 5 workers less 2 attended, 3; the other template gives 5 entered less 3 left, 2
    // present.
    EXPECT_EQ(nums(att), (std::vector<std::string>{"安全生产天数=9", "劳工总数=5", "今日出勤=2", "今未出勤=3"}));
    EXPECT_EQ(nums(pass), (std::vector<std::string>{"安全生产天数=9", "在场人数=2", "进场人数=5", "出场人数=3"}));
}

// A frame that cannot be built (a notice longer than the send buffer) is
// left out; the rest of the run still goes to every board.
TEST_P(BoardService, ARefusedMessageNeverStopsTheRestOfARun) {
    addProject();
    // 300,000 characters of three UTF-8 bytes each make a notice of 900,000 bytes, more than the
    // send buffer takes. The board with the short notice shows that the same run still delivers a
    // normal one.
    site->addBoard("A长", "127.0.0.65", "N1", "", "1", 0, "2", QString(300000, QChar(u'长')));
    site->addBoard("B短", "127.0.0.66", "N2", "", "1", 0, "2", "短通知");
    auto& longer = site->board("127.0.0.65", "N1");
    auto& shorter = site->board("127.0.0.66", "N2");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    for (auto* b : {&longer, &shorter})
        EXPECT_TRUE(waitFor([b] { return b->count("push_access_state") >= 1; }, 20000)) << b->address();
    // The notice is missing, yet the group counts, which come after it in the set, did arrive.
    EXPECT_EQ(longer.count("push_tvboard_notice"), 0);
    EXPECT_GE(longer.count("push_group_state"), 1);
    EXPECT_GE(shorter.count("push_tvboard_notice"), 1);
}

TEST_P(BoardService, SilentAndDroppedBoardsGoOffLine) {
    // Set before start, and far below the waits further down. The third board beats every 200 ms,
    // about five times in each time-out, so it stays well inside the limit.
    site->config.idleTimeout = 1000ms;
    site->addBoard("静", "127.0.0.61", "S1", "");
    site->addBoard("断", "127.0.0.62", "S2", "");
    site->addBoard("跳", "127.0.0.63", "S3", "");
    auto& quiet = site->board("127.0.0.61", "S1");
    auto& dropped = site->board("127.0.0.62", "S2");
    auto& beating = site->board("127.0.0.63", "S3");
    beating.setHeartbeatInterval(200ms);
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // Two ways to go off line: this board closes its side, while the quiet one keeps its
    // connection open and says nothing until the service closes it.
    dropped.drop();
    EXPECT_TRUE(waitFor([&] { return quiet.closedByPeer(); }, 20000)) << "a silent connection is closed";
    EXPECT_TRUE(waitFor([&] { return site->boardState("127.0.0.61") == "0" && site->boardState("127.0.0.62") == "0"; },
                        6000));
    // The time-out has passed for the quiet board by now, so this shows that heartbeats keep a
    // connection alive under the same limit.
    EXPECT_EQ(site->boardState("127.0.0.63"), "1");
    EXPECT_TRUE(beating.connected());
}

TEST_P(BoardService, AReconnectingBoardGetsTheFullSetAgainOnItsEntry) {
    addProject();
    site->addBoard("看板", "127.0.0.71", "R1", "");
    auto& b = site->board("127.0.0.71", "R1");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // The first full set ends with the access counts; a reconnection before
    // that would take the rest of the first set on its new link.
    ASSERT_TRUE(waitFor([&] { return b.count("push_tvboard_title") == 1 && b.count("push_access_state") == 1; }, 20000));
    // The title and access counts must then stand at exactly 2, one full set for each connection.
    ASSERT_TRUE(b.reconnect());
    EXPECT_TRUE(waitFor([&] { return b.count("push_tvboard_title") == 2 && b.count("push_access_state") == 2; }, 20000));
    // The new connection takes over the entry of its address; a second entry would make the size
    // 2.
    EXPECT_EQ(site->service->connectionTable().size(), 1u);
    EXPECT_EQ(b.connections(), 2);
}

TEST_P(BoardService, PassesWaitingInTheRingOutlastARestart) {
    site->addBoard("看板", "127.0.0.81", "P1", ",127.0.0.21");
    auto& b = site->board("127.0.0.81", "P1");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // The records below are queued with no service running. They have to wait in the ring, which
    // does not depend on the service, until the next start.
    site->service->TvBoardServiceStop();
    EXPECT_TRUE(waitFor([&] { return !b.connected(); }, 20000));
    for (int i = 0; i < 3; ++i)
        app::QueueBoardRecord("工人" + QString::number(i), "木工", "2026-12-31 08:00:0" + QString::number(i), "入口", "",
                              "127.0.0.21");
    // All three are still there: neither the stop nor the missing service has taken any out.
    EXPECT_EQ(app::boardRecordRing().size(), 3u);
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(waitFor([&] { return b.count("push_compare_record") == 3; }, 10000)) << b.count("push_compare_record");
    // The names are collected in the order of arrival, which has to be the order of queueing.
    std::vector<std::string> names;
    for (const auto& m : b.messages())
        if (m.name == "push_compare_record") names.push_back(m.data.at("personName"));
    EXPECT_EQ(names, (std::vector<std::string>{"工人0", "工人1", "工人2"}));
}

TEST_P(BoardService, OnlyBoardsOfTheTableConnectAndSameLastNumbersKeepTheirOwn) {
    // Both addresses end in 57. If connections were kept by the last number alone, the two boards
    // would share one entry.
    site->addBoard("甲", "127.0.0.57", "L1", "");
    site->addBoard("乙", "127.0.1.57", "L2", "");
    auto& first = site->board("127.0.0.57", "L1");
    // These two are created outside the site, so the test itself connects them and stops them at
    // the end. The stranger has no row in the table.
    boardfixture::Board second("127.0.1.57", "L2");
    boardfixture::Board stranger("127.0.0.58", "X9");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    ASSERT_TRUE(second.connectTo("127.0.0.1", site->service->tcpPort()));
    ASSERT_TRUE(stranger.connectTo("127.0.0.1", site->service->tcpPort()));
    EXPECT_TRUE(waitFor([&] { return stranger.closedByPeer(); }, 20000)) << "not a board of the table";
    ASSERT_TRUE(waitFor([&] { return second.count("push_group_state") >= 1; }, 20000));
    ASSERT_TRUE(first.sendHeartbeat());
    ASSERT_TRUE(second.sendHeartbeat());
    // Exactly one reply each: a reply sent to the wrong one of the two would give 2 and 0.
    EXPECT_TRUE(waitFor([&] { return first.heartbeatReplies() == 1 && second.heartbeatReplies() == 1; }, 20000));
    EXPECT_TRUE(first.connected());
    // The stranger's attempt leaves no entry behind.
    EXPECT_EQ(site->service->connectionTable().size(), 2u);
    second.stop();
    stranger.stop();
}

TEST_P(BoardService, AStopInTheMiddleOfRunsEndsEverything) {
    site->addWorker("王五", "钢筋班", "木工", "1", "0");
    // Eight boards, all linked to the terminal of the 60 passes queued below, make up to 480
    // records to send, enough work for the stop to fall into the middle of it.
    for (int i = 0; i < 8; ++i) {
        const std::string ip = "127.0.0." + std::to_string(100 + i);
        site->addBoard("B" + QString::number(i), QString::fromStdString(ip), "Z" + QString::number(i), ",127.0.0.21");
        site->board(ip, "Z" + std::to_string(i));
    }
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    for (int i = 0; i < 60; ++i)
        app::QueueBoardRecord("工人", "木工", "2026-12-31 08:00:00", "入口", "", "127.0.0.21");
    site->service->startWorker(boards::kServiceOnLine);
    site->service->startWorker(boards::kGroupAll);
    // Gives the runs time to get going, so the stop meets work in progress.
    std::this_thread::sleep_for(100ms);
    const auto t0 = std::chrono::steady_clock::now();
    site->service->TvBoardServiceStop();
    // A stop that first worked off everything queued, or waited on a blocked thread, could go past
    // this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(site->service->running());
    for (const auto& b : site->boards()) EXPECT_TRUE(waitFor([&] { return !b->connected(); }, 20000)) << b->address();
}

// Sweep answers from the LAN: a flood of new identifiers from many
// addresses adds no more rows than the bounds allow, each refusal is not
// a line of its own, and the registered board is still served.
TEST_P(BoardService, AFloodOfNewIdentifiersAddsBoundedRows) {
    // rowsAtMost counts the board that is registered from the start as well.
    struct Case {
        const char* name;
        int perMinute, inAll, rowsAtMost;
    };
    // Each case lets one bound act. With 20 a minute and 256 in all, the rate stops the flood at 1
    // + 20 = 21 rows. With 1000 a minute the rate is out of reach for 400 identifiers, and the
    // total of 30 stops it.
    const Case cases[] = {{"perMinute", 20, 256, 1 + 20}, {"inAll", 1000, 30, 30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The old site goes before the new one is built, so the two do not exist side by side and
        // each case starts from its own table and config.
        site.reset();
        site = std::make_unique<boardtest::Site>(GetParam());
        ASSERT_TRUE(site->ok()) << site->error();
        site->config.newBoardsPerMinute = k.perMinute;
        site->config.maxBoards = k.inAll;
        site->addBoard("看板", "127.0.0.35", "K1", "");
        auto& b = site->board("127.0.0.35", "K1");
        ASSERT_TRUE(site->start());
        ASSERT_TRUE(site->allConnected());
        // 400 different identifiers from 200 addresses, two from each, so a bound that only
        // counted per address would not hold them back.
        for (int i = 0; i < 400; ++i)
            sendDatagram("127.0.2." + std::to_string(1 + i % 200), site->service->udpPort(),
                         registration("F" + std::to_string(i)));
        // The board answers a sweep after the flood: its row is on line again.
        // On a loaded machine the flood may still fill the service's receive
        // buffer when the first sweep's answer comes: the operator searches again.
        ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0 WHERE TV_DevIP = '127.0.0.35'"));
        bool online = false;
        // Up to six sweeps of 15 seconds each; the loop ends at the first one that brings the row
        // back on line.
        for (int sweep = 0; sweep < 6 && !online; ++sweep) {
            site->service->startWorker(boards::kServiceOnLine);
            online = waitFor([&] { return site->boardState("127.0.0.35") == "1"; }, 15000);
        }
        EXPECT_TRUE(online);
        const int rows = site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo").toInt();
        // The upper bound alone would also pass if all newcomers were refused. More than one row
        // shows that some were still let in.
        EXPECT_LE(rows, k.rowsAtMost);
        EXPECT_GT(rows, 1);
        EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'K1'"), "127.0.0.35");
        // Hundreds of refusals, but a single line about them.
        EXPECT_EQ(linesWith(logLines("TvDevlog.txt"), "新电视看板过多"), 1);
        ASSERT_TRUE(b.sendHeartbeat());
        EXPECT_TRUE(waitFor([&] { return b.heartbeatReplies() >= 1; }, 10000));
    }
}

// A sweep answer with a connected board's identifier from another address
// moves nothing: the board keeps its row, its connection and its reconnect;
// the other address gets no TCP address and cannot connect.
TEST_P(BoardService, AnotherAddressCannotTakeAConnectedBoardsRow) {
    site->addBoard("真", "127.0.0.91", "H1", "");
    auto& real = site->board("127.0.0.91", "H1");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // Same identifier as the connected board, other address. It is created after the connect, so
    // the row it claims is in use.
    auto& impostor = site->board("127.0.0.92", "H1");
    // Its row serves as a marker: once M1 is in the table, the service has been working on the
    // answers to this sweep, and the short pause below covers the rest.
    site->board("127.0.0.93", "M1");  // answers after the other address
    site->service->startWorker(boards::kServiceOnLine);
    ASSERT_TRUE(waitFor([&] { return impostor.sweepsAnswered() >= 1; }, 10000));
    ASSERT_TRUE(waitFor([&] { return site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'M1'") == "1"; },
                        10000));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'H1'"), "127.0.0.91");
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'H1'"), "1");
    EXPECT_EQ(impostor.connections(), 0);
    // Passes in two cases: the connection is refused outright, or it is accepted and then closed.
    // It fails only when the connection comes about and stays open.
    EXPECT_FALSE(impostor.connectTo("127.0.0.1", site->service->tcpPort()) &&
                 !waitFor([&] { return impostor.closedByPeer(); }, 20000))
        << "the other address is no board of the table";
    EXPECT_TRUE(real.connected());
    // The row still has the old address, so a new connection from there has to be accepted and
    // served.
    ASSERT_TRUE(real.reconnect());
    ASSERT_TRUE(real.sendHeartbeat());
    EXPECT_TRUE(waitFor([&] { return real.heartbeatReplies() >= 1; }, 20000));
    EXPECT_FALSE(real.closedByPeer());
}

// What a peer sends reaches the log in short lines and a few a second.
TEST_P(BoardService, DatagramsAreLoggedInBoundedLines) {
    ASSERT_TRUE(site->start());
    const int port = site->service->udpPort();
    // 60,000 bytes still fit into one UDP datagram but are far more than a log line should carry.
    sendDatagram("127.0.3.1", port, std::string(60000, 'x'));
    for (int i = 0; i < 100; ++i) sendDatagram("127.0.3.1", port, "garbage " + std::to_string(i));
    // Comes from another address after the flood. When its row exists the service has got past the
    // datagrams before it, and the log can be read.
    sendDatagram("127.0.3.2", port, registration("G1"));
    ASSERT_TRUE(waitFor([&] { return site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'G1'") == "1"; },
                        10000));
    const QStringList lines = logLines("TvDevlog.txt");
    // The key is the first 19 characters of the line, the date and time down to the second.
    std::map<QString, int> perSecond;
    int longest = 0;
    for (const QString& l : lines) {
        longest = std::max(longest, static_cast<int>(l.size()));
        if (l.contains("[127.0.3.1] udp AData")) ++perSecond[l.left(19)];
    }
    // 2048 for the logged data and 200 to spare for the time, the address and the other text of
    // the line.
    EXPECT_LE(longest, 2048 + 200);
    EXPECT_GE(linesWith(lines, "[127.0.3.1] udp AData"), 1);
    // The large datagram either has its own line with the full size, or it fell under the limit
    // and is covered by a line about datagrams not recorded.
    EXPECT_TRUE(linesWith(lines, "Size[:60000]") == 1 || linesWith(lines, "数据报未记录") >= 1);
    for (const auto& [second, n] : perSecond) EXPECT_LE(n, 3) << second.toStdString();
    // The flood of the first address does not use up the second one's lines: the limit applies to
    // each sender.
    EXPECT_EQ(linesWith(lines, "[127.0.3.2] udp AData"), 1);
}

// Boards that beat as fast as they can: every heartbeat is answered, a
// quiet board's too, but each board's state is written every few seconds
// and its heartbeat logged once a minute.
TEST_P(BoardService, AHeartbeatFloodWritesAndLogsBoundedly) {
    // The two engines need different trigger texts: SQLite wants BEGIN and END round the
    // statement, MariaDB wants FOR EACH ROW. Both add one row to tv_writes for each board row
    // updated, so the writes are counted in the database itself, whoever makes them.
    const bool sqlite = GetParam() == Engine::Embedded;
    ASSERT_TRUE(site->exec("CREATE TABLE tv_writes (n INTEGER)"));
    ASSERT_TRUE(site->exec(sqlite ? "CREATE TRIGGER tv_written AFTER UPDATE ON FC_TvBulletinBoardModelInfo "
                                    "BEGIN INSERT INTO tv_writes VALUES (1); END"
                                  : "CREATE TRIGGER tv_written AFTER UPDATE ON FC_TvBulletinBoardModelInfo "
                                    "FOR EACH ROW INSERT INTO tv_writes VALUES (1)"))
        << site->c().lastError().toStdString();
    std::vector<boardfixture::Board*> loud;
    for (int i = 0; i < 4; ++i) {
        const std::string ip = "127.0.0." + std::to_string(140 + i);
        site->addBoard("响" + QString::number(i), QString::fromStdString(ip), "HB" + QString::number(i), "");
        loud.push_back(&site->board(ip, "HB" + std::to_string(i)));
    }
    site->addBoard("静", "127.0.0.149", "HQ", "");
    auto& quiet = site->board("127.0.0.149", "HQ");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    std::this_thread::sleep_for(500ms);  // the writes of the connects are done
    // Starts the count after the connects, so that it covers just the heartbeats.
    ASSERT_TRUE(site->exec("DELETE FROM tv_writes"));
    const auto t0 = std::chrono::steady_clock::now();
    std::string burst;
    // One burst is 250 heartbeats. Each of the four loud boards sends it four times, 1,000 apiece
    // and 4,000 in all.
    for (int i = 0; i < 250; ++i) burst += boardfixture::heartbeat();
    std::vector<std::thread> senders;
    for (auto* b : loud)
        senders.emplace_back([b, &burst] {
            for (int i = 0; i < 4; ++i) b->sendRaw(burst);
        });
    // Sent while the other four are flooding: its reply must not have to wait for them to finish.
    ASSERT_TRUE(quiet.sendHeartbeat());
    EXPECT_TRUE(waitFor([&] { return quiet.heartbeatReplies() == 1; }, 10000));
    // The threads use `burst` by reference, so they have to end before it goes out of scope.
    for (auto& t : senders) t.join();
    for (auto* b : loud)
        EXPECT_TRUE(waitFor([&] { return b->heartbeatReplies() == 1000; }, 30000)) << b->address() << " " << b->heartbeatReplies();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int writes = site->text("SELECT COUNT(*) FROM tv_writes").toInt();
    // One write per board in five seconds, with two to spare, for five boards. A test of 10
    // seconds may have 5 * (10 / 5 + 2) = 20 writes, against 4,000 heartbeats.
    EXPECT_LE(writes, static_cast<int>(5 * (seconds / 5 + 2))) << seconds << " s";
    const QStringList lines = logLines("TvDevlog.txt");
    for (auto* b : loud) {
        // One line at the start and one more for each full minute, so a test under a minute allows
        // a single line per board.
        EXPECT_LE(linesWith(lines, QString::fromStdString("[" + b->address() + "] tcp rev HEARTBEAT")),
                  1 + static_cast<int>(seconds / 60))
            << b->address();
        // The replies too: a line a minute, with the count of the replies it stands for.
        EXPECT_LE(linesWith(lines, QString::fromStdString("[10008] [" + b->address() + "][20] send data:")),
                  1 + static_cast<int>(seconds / 60))
            << b->address();
    }
    EXPECT_GE(linesWith(lines, "[10008] [127.0.0.149][20] send data:56584B54"), 1) << "the quiet board's reply";
    EXPECT_LT(lines.size(), 1000) << "4,000 heartbeats";
}

// A board that answers sweeps in a loop with its own identifier from its
// own address: its row is written and its TCP address sent a bounded number
// of times, the repeats are counted in a line, and another board that
// answers meanwhile gets its row.
TEST_P(BoardService, ABoardThatRegistersInALoopIsHandledBoundedly) {
    const bool sqlite = GetParam() == Engine::Embedded;
    ASSERT_TRUE(site->exec("CREATE TABLE tv_writes (n INTEGER)"));
    ASSERT_TRUE(site->exec(sqlite ? "CREATE TRIGGER tv_written AFTER UPDATE ON FC_TvBulletinBoardModelInfo "
                                    "BEGIN INSERT INTO tv_writes VALUES (1); END"
                                  : "CREATE TRIGGER tv_written AFTER UPDATE ON FC_TvBulletinBoardModelInfo "
                                    "FOR EACH ROW INSERT INTO tv_writes VALUES (1)"));
    site->addBoard("看板", "127.0.0.36", "K2", "");
    auto& b = site->board("127.0.0.36", "K2");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // The first sweep makes the board register by itself. Waiting for that run to end keeps its
    // writes and log lines out of the comparison.
    ASSERT_TRUE(waitFor([&] { return site->service->runsDone(boards::kServiceOnLine) >= 1; }, 15000));
    // Writes and replies before the loop; the checks below look at the increase only.
    const int writesBefore = site->text("SELECT COUNT(*) FROM tv_writes").toInt();
    const int repliesBefore = linesWith(logLines("TvDevlog.txt"), "[TvTcpDev.Create]电视看板[10007]");
    const auto t0 = std::chrono::steady_clock::now();
    const std::string again = registration("K2");
    int sent = 0;
    while (std::chrono::steady_clock::now() - t0 < 2s) {
        sendDatagram("127.0.0.36", site->service->udpPort(), again);
        // A pause of 1 ms after each 20 datagrams keeps the sender from taking the processor for
        // itself while still sending far more than the bound allows.
        if (++sent % 20 == 0) std::this_thread::sleep_for(1ms);
    }
    // The second board answers right after the loop, from its own address. Its write falls under
    // the same bound.
    auto& other = site->board("127.0.0.37", "K3");
    sendDatagram("127.0.0.37", site->service->udpPort(), registration("K3"));
    ASSERT_TRUE(waitFor([&] { return site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'K3'") == "127.0.0.37"; },
                        20000));
    EXPECT_TRUE(waitFor([&] { return other.connected(); }, 20000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Four to start with and two for each second begun. At 2.5 seconds that is 4 + 2 * 3 = 10,
    // however many datagrams were sent.
    const int bound = 4 + 2 * static_cast<int>(seconds + 1);
    EXPECT_LE(site->text("SELECT COUNT(*) FROM tv_writes").toInt() - writesBefore, bound) << sent << " sent";
    const QStringList lines = logLines("TvDevlog.txt");
    EXPECT_LE(linesWith(lines, "[TvTcpDev.Create]电视看板[10007]") - repliesBefore, bound) << sent << " sent";
    // The repeats have to be mentioned, but in summary: two lines, plus one for each full minute.
    EXPECT_GE(linesWith(lines, "登记过于频繁"), 1);
    EXPECT_LE(linesWith(lines, "登记过于频繁"), 2 + static_cast<int>(seconds / 60));
    EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'K2'"), "127.0.0.36");
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'K2'"), "1");
    EXPECT_EQ(site->boardState("127.0.0.36"), "1");
    EXPECT_TRUE(b.connected());
}

// A board that sends heartbeats and reads nothing: its replies pile up
// until the send time-out closes it; then nothing of them stays queued.
TEST_P(BoardService, ABoardThatTakesNothingLeavesNoRepliesQueued) {
    // Has to be set before the start. Three seconds leave the queue time to grow and still end the
    // test soon.
    site->config.sendTimeout = 3000ms;
    site->addBoard("不读", "127.0.0.38", "T1", "");
    auto& b = site->board("127.0.0.38", "T1");
    // With a small receive buffer the replies back up on the service's side after little traffic.
    b.setReceiveBuffer(2048);
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // Reading stops only after the board has taken this part of the full set, so the connection is
    // known to work up to here.
    ASSERT_TRUE(waitFor([&] { return b.count("push_job_state") >= 1; }, 10000));
    b.setReading(false);
    std::string burst;
    for (int i = 0; i < 500; ++i) burst += boardfixture::heartbeat();
    // Adds up what the connection table reports as queued for this address; without an entry it is
    // 0.
    auto queued = [&] {
        std::size_t n = 0;
        for (const auto& e : site->service->connectionTable()) n += e.ip == "127.0.0.38" ? e.queued : 0;
        return n;
    };
    // The flood may block on the board's side: the queue is watched beside it.
    std::atomic<std::size_t> most{0};
    // Shared with the watching thread, so both this flag and the highest value are atomic.
    std::atomic<bool> closed{false};
    // Samples the queue each millisecond and keeps the highest value, as the queue is empty again
    // once the connection is closed.
    std::thread watch([&] {
        while (!closed) {
            most = std::max(most.load(), queued());
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    while (!b.closedByPeer() && std::chrono::steady_clock::now() - t0 < 30s) b.sendRaw(burst);
    // The thread has to be stopped and joined before the ASSERT below can leave the test:
    // destroying a thread that is still joinable ends the whole program.
    closed = true;
    watch.join();
    ASSERT_TRUE(b.closedByPeer());
    EXPECT_GT(most.load(), std::size_t(20000)) << "replies backed up";
    // The entry stays in the table after the close and is marked as not connected; the empty check
    // guards the access to its first element.
    EXPECT_TRUE(waitFor([&] { return !site->service->connectionTable().empty() && !site->service->connectionTable()[0].connected; }, 10000));
    EXPECT_EQ(queued(), 0u);
    EXPECT_GE(linesWith(logLines("TvDevlog.txt"), "看板不接收数据 DisConnect Ip=127.0.0.38"), 1);
}

// A board's row taken by another address while the board was away: when
// the board connects again from the address the row had, the row is its
// again and the newcomer's connection goes.
TEST_P(BoardService, AReturningBoardTakesItsRowBackFromANewcomer) {
    site->addBoard("真", "127.0.0.95", "R5", "");
    auto& real = site->board("127.0.0.95", "R5");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    // Tells whether the table has a live connection for the address. An entry that is kept after a
    // disconnect gives false, and so does a missing one.
    auto connectedAt = [&](const std::string& ip) {
        for (const auto& e : site->service->connectionTable())
            if (e.ip == ip) return e.connected;
        return false;
    };
    real.drop();
    // The newcomer can take the row only while the board is away, so the service must have noticed
    // the drop before the newcomer registers.
    ASSERT_TRUE(waitFor([&] { return !connectedAt("127.0.0.95"); }, 10000));
    auto& newcomer = site->board("127.0.0.96", "R5");
    sendDatagram("127.0.0.96", site->service->udpPort(), registration("R5"));
    ASSERT_TRUE(waitFor([&] { return newcomer.connected() && connectedAt("127.0.0.96"); }, 15000));
    // The starting point for the rest: the row has really moved to the newcomer.
    ASSERT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'R5'"), "127.0.0.96");
    newcomer.setHeartbeatInterval(100ms);
    // The newcomer's address is what the table knows now (the peer filter too).
    ASSERT_TRUE(waitFor([&] { return site->service->lastSeen().count("127.0.0.96") > 0; }, 10000));
    ASSERT_TRUE(real.reconnect());
    // The returning board sends no registration of its own here; its connection from the earlier
    // address is enough to bring the row back.
    EXPECT_TRUE(waitFor([&] { return site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'R5'") == "127.0.0.95"; },
                        15000));
    EXPECT_TRUE(waitFor([&] { return newcomer.closedByPeer(); }, 15000));
    EXPECT_TRUE(real.sendHeartbeat());
    EXPECT_TRUE(waitFor([&] { return real.heartbeatReplies() >= 1; }, 10000));
    EXPECT_FALSE(real.closedByPeer());
    // The row moved there and back; no copy was left for either address.
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'R5'"), "1");
    EXPECT_EQ(site->boardState("127.0.0.95"), "1");
    // The newcomer answers again: the row stays with the connected board.
    newcomer.setHeartbeatInterval(0ms);
    sendDatagram("127.0.0.96", site->service->udpPort(), registration("R5"));
    // As with any address outside the table, a refused connection and one closed soon after both
    // pass.
    EXPECT_FALSE(newcomer.connectTo("127.0.0.1", site->service->tcpPort()) &&
                 !waitFor([&] { return newcomer.closedByPeer(); }, 10000));
    EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = 'R5'"), "127.0.0.95");
    EXPECT_TRUE(connectedAt("127.0.0.95"));
}

// A listener whose port is held at the start binds within seconds once
// the port is free; meanwhile the service names it.
TEST_P(BoardService, AListenerWhosePortIsHeldListensOnceItIsFree) {
    // Both listeners in turn, each with a new site, because the config has to be set before the
    // start.
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "TCP" : "UDP");
        site.reset();
        site = std::make_unique<boardtest::Site>(GetParam());
        ASSERT_TRUE(site->ok()) << site->error();
        int port = 0;
        // The port is taken before the service starts, so its first attempt to bind is certain to
        // fail.
        const int held = holdPort(tcp ? SOCK_STREAM : SOCK_DGRAM, &port);
        ASSERT_GE(held, 0);
        (tcp ? site->config.tcpPort : site->config.udpPort) = port;
        // A short retry interval, so the listener is tried again soon after the port is freed.
        site->config.listenRetry = 200ms;
        site->addBoard("看板", "127.0.0.151", "W1", "");
        auto& b = site->board("127.0.0.151", "W1");
        // The two differ: start reports failure when the TCP port is held, but succeeds when only
        // the UDP port is.
        EXPECT_EQ(site->start(), !tcp);
        EXPECT_EQ(site->service->listenerProblems(),
                  QStringList{QString(tcp ? "TCP " : "UDP ") + QString::number(port)});
        ::close(held);
        ASSERT_TRUE(waitFor([&] { return site->service->listenerProblems().isEmpty(); }, 15000));
        if (tcp) {
            EXPECT_EQ(site->service->tcpPort(), port);
            // Connects by hand and tries again until it works, as the start that failed did not
            // bring the board in.
            ASSERT_TRUE(waitFor([&] { return b.connectTo("127.0.0.1", port); }, 20000));
            ASSERT_TRUE(b.sendHeartbeat());
            EXPECT_TRUE(waitFor([&] { return b.heartbeatReplies() >= 1; }, 20000));
        } else {
            EXPECT_EQ(site->service->udpPort(), port);
            ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_DevIP = '' WHERE TV_DeviceID = 'W1'"));
            site->service->startWorker(boards::kServiceOnLine);
            EXPECT_TRUE(waitFor([&] { return site->boardState("127.0.0.151") == "1"; }, 15000)) << "the sweep's answer";
        }
    }
}

// A fixture board that cannot bind the boards' port stops the test with a
// message instead of letting it wait for a board that never answers.
TEST_P(BoardService, ABoardThatCannotStartStopsTheTestAtOnce) {
    // Takes the boards' port on this address first. The fixture board then fails in its
    // constructor call, and the exception names the cause at once.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(site->boardPort()));
    ::inet_pton(AF_INET, "127.0.0.152", &a.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_THROW(site->board("127.0.0.152", "X1"), std::runtime_error);
    ::close(fd);
}

// Runs each test of the fixture on both engines and puts the engine's name at the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, BoardService, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const auto& info) { return info.param == Engine::Embedded ? "SQLite" : "MariaDB"; });

}  // namespace

namespace {

// [TvBoard] ports: a value that is no port gives the default and a warning.
TEST(BoardServiceSettings, PortsAreReadAsPorts) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    const std::string ini = pf.ini().string();
    // The defaults are taken from the config type itself, so the test goes on working when they
    // change.
    const boards::BoardServiceConfig defaults;
    // Above the highest port 65535, negative, zero, and no number at all.
    for (const char* bad : {"70000", "-1", "0", "abc"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(ini::writeStrings(ini, "TvBoard", {{"UdpPort", bad}, {"BoardPort", bad}, {"TcpPort", bad}}));
        // The log grows from one round to the next, so the lines are counted before and after. The
        // difference of 3 is one warning for each of the three keys.
        const int before = linesWith(logLines("InitSoft.txt"), "端口设置无效");
        const boards::BoardServiceConfig c = boards::readBoardServiceConfig(QString::fromStdString(ini));
        EXPECT_EQ(c.udpPort, defaults.udpPort);
        EXPECT_EQ(c.boardPort, defaults.boardPort);
        EXPECT_EQ(c.tcpPort, defaults.tcpPort);
        const QStringList lines = logLines("InitSoft.txt");
        EXPECT_EQ(linesWith(lines, "端口设置无效") - before, 3);
        for (const char* key : {"UdpPort", "BoardPort", "TcpPort"})
            EXPECT_GE(linesWith(lines, QString("[TvBoard] ") + key + "=" + bad), 1) << key;
    }
    // Three different valid numbers, so that two keys read into each other's field would be
    // noticed.
    ASSERT_TRUE(ini::writeStrings(ini, "TvBoard", {{"UdpPort", "9100"}, {"BoardPort", "9101"}, {"TcpPort", "9102"}}));
    const boards::BoardServiceConfig c = boards::readBoardServiceConfig(QString::fromStdString(ini));
    EXPECT_EQ(c.udpPort, 9100);
    EXPECT_EQ(c.boardPort, 9101);
    EXPECT_EQ(c.tcpPort, 9102);
}

}  // namespace
