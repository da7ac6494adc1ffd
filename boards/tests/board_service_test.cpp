// The board service with fixture boards on loopback addresses, on SQLite and
// on the MariaDB fixture: the sweep and registration, connect and the full
// set, heartbeats and the receive rules on the wire, pass records to linked
// on-line boards, counts, off line, reconnect and restart, the peer filter,
// and a stop in the middle of runs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <thread>

#include "base/helpers.h"
#include "board_site.h"
#include "boards/board_frame.h"
#include "boards/board_records.h"
#include "boards/board_store.h"

namespace {

using boardtest::Engine;
using boardtest::waitFor;
using namespace std::chrono_literals;

class BoardService : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        site = std::make_unique<boardtest::Site>(GetParam());
        ASSERT_TRUE(site->ok()) << site->error();
    }
    void TearDown() override { site.reset(); }
    void addProject() {
        ASSERT_TRUE(site->exec("INSERT INTO FC_ProjectInfo (PI_Name, PI_Company, PI_StartDate, PI_EndDate) "
                               "VALUES ('一号楼', '建工集团', :s, '2099-12-31')",
                               {{"s", QDate::currentDate().addDays(-9).toString("yyyy-MM-dd")}}));
    }
    static const boardfixture::Message* last(const boardfixture::Board& b, const std::string& name,
                                             std::vector<boardfixture::Message>& keep) {
        keep = b.messages();
        for (auto it = keep.rbegin(); it != keep.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    std::unique_ptr<boardtest::Site> site;
};

TEST_P(BoardService, SweepRegistersBoardsThatConnectAndGetTheFullSet) {
    addProject();
    site->addBoard("东门看板", "127.0.0.99", "A1B2C3D4E5F7", ",127.0.0.21", "1", 0);
    site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_SendFlag = 1");
    auto& fresh = site->board("127.0.0.31", "A1:B2:C3:D4:E5:F6");
    auto& known = site->board("127.0.0.32", "A1:B2:C3:D4:E5:F7");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    EXPECT_GE(fresh.sweepsAnswered(), 1);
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
        ASSERT_TRUE(waitFor([b] { return b->count("push_access_state") >= 1; }, 5000));
        std::vector<std::string> order;
        for (const auto& m : b->messages())
            if (order.empty() || order.back() != m.name) order.push_back(m.name);
        // The new row has no notice; the known one's send flag went back to 0 with the registration.
        std::vector<std::string> want{"push_tvboard_title", "push_tvboard_notice", "push_group_state",
                                      "push_job_state", "push_access_state"};
        if (b == &fresh) want.erase(want.begin() + 1);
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
        const auto* access = last(*b, "push_access_state", keep);
        ASSERT_NE(access, nullptr);
        ASSERT_EQ(access->items.size(), 4u);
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
    ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0"));
    struct Step {
        const char* name;
        std::function<bool()> send;
        int replies;  // heartbeat replies expected after it
    };
    const std::string bad = boardfixture::frame(0x04, "{bad json");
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
        EXPECT_TRUE(waitFor([&] { return b.heartbeatReplies() >= s.replies; }, 3000)) << b.heartbeatReplies();
    }
    EXPECT_TRUE(waitFor([&] { return site->boardState("127.0.0.33") == "1"; }, 3000));
    EXPECT_TRUE(b.connected());
    // A length above the cap closes the connection.
    ASSERT_TRUE(b.sendOverlong());
    EXPECT_TRUE(waitFor([&] { return b.closedByPeer(); }, 3000));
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
    ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0 WHERE TV_DevIP = '127.0.0.43'"));
    for (auto* x : {&a, &b, &c, &d}) x->clear();
    testkit::writeFile(site->folder().path() / "image" / "s.jpg", "JPEGBYTES");
    app::QueueBoardRecord("张\"三\\", "木工", "2026-12-31 07:30:05", "出口", "image\\s.jpg", "127.0.0.21");
    ASSERT_TRUE(waitFor([&] { return a.count("push_compare_record") == 1 && d.count("push_compare_record") == 1; }, 5000));
    for (auto* x : {&a, &b, &c, &d})
        ASSERT_TRUE(waitFor([&] { return x->count("push_access_state") + x->count("push_job_state") >= 1; }, 5000))
            << x->address();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(b.count("push_compare_record"), 0) << "127.0.0.21 is not 127.0.0.210 nor 127.0.0.211";
    EXPECT_EQ(c.count("push_compare_record"), 0) << "linked but off line";
    for (auto* x : {&a, &b, &c, &d}) EXPECT_EQ(x->count("push_group_state"), 1) << x->address() << ": one run per pass";
    std::vector<boardfixture::Message> keep;
    const auto* m = last(a, "push_compare_record", keep);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data.at("personName"), "张\"三\\");
    EXPECT_EQ(m->data.at("personJob"), "木工");
    EXPECT_EQ(m->data.at("snapTime"), "07:30:05");
    EXPECT_EQ(m->data.at("inoutFlag"), "2");
    EXPECT_EQ(m->data.at("snapPic"), QByteArray("JPEGBYTES").toBase64().toStdString());
    const auto* g = last(b, "push_group_state", keep);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items.size(), 0u) << "no team in FC_TeamInfo";
}

TEST_P(BoardService, CountsFollowEachBoardsTemplate) {
    addProject();
    ASSERT_TRUE(site->exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('钢筋班')"));
    ASSERT_TRUE(site->exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('空班')"));
    // On site: 5 entered, 3 left -> 2 present.
    for (int i = 0; i < 5; ++i) site->addWorker("工" + QString::number(i), "钢筋班", "钢筋工", "1", i < 3 ? "0" : "");
    // Two attended today (a pass today and a work record), one passed without a record.
    for (int i = 1; i <= 3; ++i) {
        const qint64 t = app::LocalToStoredSeconds(QDateTime(QDate::currentDate(), QTime(8, 0, i)));
        ASSERT_TRUE(site->exec("INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) VALUES (:p, :t, :s)",
                               {{"p", QString::number(i)}, {"t", t},
                                {"s", QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:0" + QString::number(i)}}));
        if (i < 3) {
            ASSERT_TRUE(site->exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) VALUES (:p, 0)", {{"p", i}}));
        }
    }
    site->addBoard("出勤", "127.0.0.51", "M1", "", "1");
    site->addBoard("通行", "127.0.0.52", "M2", "", "2");
    auto& att = site->board("127.0.0.51", "M1");
    auto& pass = site->board("127.0.0.52", "M2");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    ASSERT_TRUE(waitFor([&] { return att.count("push_access_state") && pass.count("push_access_state"); }, 5000));
    std::vector<boardfixture::Message> keep;
    const auto* g = last(att, "push_group_state", keep);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items.size(), 1u) << g->body << ": the empty team is left out";
    EXPECT_EQ(g->items[0].at("group"), "钢筋班");
    EXPECT_EQ(g->items[0].at("total"), "5");
    EXPECT_EQ(g->items[0].at("current"), "2");
    g = last(pass, "push_group_state", keep);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items.size(), 1u);
    EXPECT_EQ(g->items[0].at("current"), "2");
    const auto* j = last(pass, "push_job_state", keep);
    ASSERT_NE(j, nullptr);
    bool found = false;
    for (const auto& item : j->items) found = found || item.at("job") == "钢筋工";
    EXPECT_TRUE(found) << j->body;
    auto nums = [&](boardfixture::Board& b) {
        std::vector<std::string> out;
        for (const auto& item : last(b, "push_access_state", keep)->items)
            out.push_back(item.at("produce_name") + "=" + item.at("produce_num"));
        return out;
    };
    EXPECT_EQ(nums(att), (std::vector<std::string>{"安全生产天数=9", "劳工总数=5", "今日出勤=2", "今未出勤=3"}));
    EXPECT_EQ(nums(pass), (std::vector<std::string>{"安全生产天数=9", "在场人数=2", "进场人数=5", "出场人数=3"}));
}

// A frame that cannot be built (a notice longer than the send buffer) is
// left out; the rest of the run still goes to every board.
TEST_P(BoardService, ARefusedMessageNeverStopsTheRestOfARun) {
    addProject();
    site->addBoard("A长", "127.0.0.65", "N1", "", "1", 0, "2", QString(300000, QChar(u'长')));
    site->addBoard("B短", "127.0.0.66", "N2", "", "1", 0, "2", "短通知");
    auto& longer = site->board("127.0.0.65", "N1");
    auto& shorter = site->board("127.0.0.66", "N2");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    for (auto* b : {&longer, &shorter})
        EXPECT_TRUE(waitFor([b] { return b->count("push_access_state") >= 1; }, 5000)) << b->address();
    EXPECT_EQ(longer.count("push_tvboard_notice"), 0);
    EXPECT_GE(longer.count("push_group_state"), 1);
    EXPECT_GE(shorter.count("push_tvboard_notice"), 1);
}

TEST_P(BoardService, SilentAndDroppedBoardsGoOffLine) {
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
    dropped.drop();
    EXPECT_TRUE(waitFor([&] { return quiet.closedByPeer(); }, 4000)) << "a silent connection is closed";
    EXPECT_TRUE(waitFor([&] { return site->boardState("127.0.0.61") == "0" && site->boardState("127.0.0.62") == "0"; },
                        6000));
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
    ASSERT_TRUE(waitFor([&] { return b.count("push_tvboard_title") == 1 && b.count("push_access_state") == 1; }, 5000));
    ASSERT_TRUE(b.reconnect());
    EXPECT_TRUE(waitFor([&] { return b.count("push_tvboard_title") == 2 && b.count("push_access_state") == 2; }, 5000));
    EXPECT_EQ(site->service->connectionTable().size(), 1u);
    EXPECT_EQ(b.connections(), 2);
}

TEST_P(BoardService, PassesWaitingInTheRingOutlastARestart) {
    site->addBoard("看板", "127.0.0.81", "P1", ",127.0.0.21");
    auto& b = site->board("127.0.0.81", "P1");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    site->service->TvBoardServiceStop();
    EXPECT_TRUE(waitFor([&] { return !b.connected(); }, 2000));
    for (int i = 0; i < 3; ++i)
        app::QueueBoardRecord("工人" + QString::number(i), "木工", "2026-12-31 08:00:0" + QString::number(i), "入口", "",
                              "127.0.0.21");
    EXPECT_EQ(app::boardRecordRing().size(), 3u);
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(waitFor([&] { return b.count("push_compare_record") == 3; }, 10000)) << b.count("push_compare_record");
    std::vector<std::string> names;
    for (const auto& m : b.messages())
        if (m.name == "push_compare_record") names.push_back(m.data.at("personName"));
    EXPECT_EQ(names, (std::vector<std::string>{"工人0", "工人1", "工人2"}));
}

TEST_P(BoardService, OnlyBoardsOfTheTableConnectAndSameLastNumbersKeepTheirOwn) {
    site->addBoard("甲", "127.0.0.57", "L1", "");
    site->addBoard("乙", "127.0.1.57", "L2", "");
    auto& first = site->board("127.0.0.57", "L1");
    boardfixture::Board second("127.0.1.57", "L2");
    boardfixture::Board stranger("127.0.0.58", "X9");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(site->allConnected());
    ASSERT_TRUE(second.connectTo("127.0.0.1", site->service->tcpPort()));
    ASSERT_TRUE(stranger.connectTo("127.0.0.1", site->service->tcpPort()));
    EXPECT_TRUE(waitFor([&] { return stranger.closedByPeer(); }, 3000)) << "not a board of the table";
    ASSERT_TRUE(waitFor([&] { return second.count("push_group_state") >= 1; }, 5000));
    ASSERT_TRUE(first.sendHeartbeat());
    ASSERT_TRUE(second.sendHeartbeat());
    EXPECT_TRUE(waitFor([&] { return first.heartbeatReplies() == 1 && second.heartbeatReplies() == 1; }, 3000));
    EXPECT_TRUE(first.connected());
    EXPECT_EQ(site->service->connectionTable().size(), 2u);
    second.stop();
    stranger.stop();
}

TEST_P(BoardService, AStopInTheMiddleOfRunsEndsEverything) {
    site->addWorker("王五", "钢筋班", "木工", "1", "0");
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
    std::this_thread::sleep_for(100ms);
    const auto t0 = std::chrono::steady_clock::now();
    site->service->TvBoardServiceStop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(site->service->running());
    for (const auto& b : site->boards()) EXPECT_TRUE(waitFor([&] { return !b->connected(); }, 2000)) << b->address();
}

INSTANTIATE_TEST_SUITE_P(Engines, BoardService, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const auto& info) { return info.param == Engine::Embedded ? "SQLite" : "MariaDB"; });

}  // namespace
