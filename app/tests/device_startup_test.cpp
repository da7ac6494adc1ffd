// The started program connects its terminals: two fixture terminals and one
// address where nothing listens registered in FC_device; the start-up
// sequence logs both in, marks the third off line and retries it; a dropped
// link and its return reach FC_device and the open device page.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTimer>
#include <QTest>

#include <Devlinka.h>

#include "app/TfrmFirstMain.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "devices/TfrmDevManage1.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/tile.h"
#include "terminal.h"
#include "visitors/visitor_settings.h"
#include "testing/testkit.h"

namespace {

template <typename F>
bool waitFor(F f, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (f()) return true;
        QTest::qWait(20);
    }
    return f();
}

class DeviceStartup : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        for (const auto& p : testkit::programPorts()) ini::writeString(pf.ini().string(), p.section, p.key, std::to_string(p.port));
        ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        ini::writeString(pf.ini().string(), "Device", "RetryPauseMs", "100");
        testkit::usePrivatePicturePorts();
        app::terminalTable().clear();
        app::setMessageBoxResponder([](const QString&, const QString&, const QStringList&) { return 1; });
    }
    void TearDown() override {
        app::setMessageBoxResponder({});
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
    }
    devfixture::Terminal& startTerminal(const std::string& ip) {
        terms.push_back(std::make_unique<devfixture::Terminal>());
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip);
        EXPECT_TRUE(up);
        return *terms.back();
    }
    static void addRow(db::Connection& c, const QString& ip) {
        db::Query q(c);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Area, Dev_IsCW) VALUES (:ip, :n, '在线', '', 1)");
        q.bind("ip", ip);
        q.bind("n", "门" + ip);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    static QString state(db::Connection& c, const QString& ip) {
        db::Query q(c);
        q.setSql("SELECT Dev_State FROM FC_device WHERE Dev_IP = :ip");
        q.bind("ip", ip);
        return q.open() && !q.eof() ? q.fieldText("Dev_State") : "?";
    }
    testkit::TempProgramFolder pf;
    std::uint16_t ctlPort = 0;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
};

TEST_F(DeviceStartup, StartedProgramConnectsItsTerminals) {
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected);
    devfixture::Terminal& east = startTerminal("127.0.0.2");
    startTerminal("127.0.0.3");
    addRow(dm.ADOConn1, "127.0.0.2");
    addRow(dm.ADOConn1, "127.0.0.3");
    addRow(dm.ADOConn1, "127.0.0.4");  // nothing listens there yet
    {
        TfrmFirstMain w;
        w.FormShow();
        w.Timer_ADOConnTimer();
        EXPECT_TRUE(waitFor([] { return !app::DeviceInitialising.load(); }));
        EXPECT_EQ(state(dm.ADOConn1, "127.0.0.2"), "在线");
        EXPECT_EQ(state(dm.ADOConn1, "127.0.0.3"), "在线");
        EXPECT_EQ(state(dm.ADOConn1, "127.0.0.4"), "离线");
        EXPECT_NE(w.Timer_heartbeat, nullptr);
        EXPECT_TRUE(w.Timer_heartbeat->isActive());
        // The unreachable terminal is retried: it comes up and is connected.
        startTerminal("127.0.0.4");
        EXPECT_TRUE(waitFor([&] { return state(dm.ADOConn1, "127.0.0.4") == "在线"; }));

        // The device page opens now; a dropped link and its return reach the row and the page.
        w.RzP_4Click();
        auto* page = qobject_cast<TfrmDevManage1*>(w.openPage(PageKind::DevManage));
        ASSERT_NE(page, nullptr);
        page->Timer_ShowTimer();
        auto pageState = [&](const QString& ip) {
            for (int r = 0; r < page->DBGridEh1->rowCount(); ++r)
                if (page->DBGridEh1->item(r, 4)->text() == ip) return page->DBGridEh1->item(r, 2)->text();
            return QString("?");
        };
        EXPECT_EQ(pageState("127.0.0.2"), "在线");
        // The terminal is also a visitor terminal: its entry there follows too.
        app::TDevInfo_Visitor visitor;
        visitor.ip = "127.0.0.2";
        visitor.dev.DevIP = "127.0.0.2";
        visitor.dev.DevState = "在线";
        app::visitorTerminals().replace({visitor});
        auto visitorState = [] {
            const auto list = app::visitorTerminals().snapshot();
            return list.empty() ? QString("?") : list[0].dev.DevState;
        };
        east.dropConnection();
        EXPECT_TRUE(waitFor([&] { return state(dm.ADOConn1, "127.0.0.2") == "离线"; }));
        EXPECT_TRUE(waitFor([&] { return pageState("127.0.0.2") == "离线"; }));
        EXPECT_TRUE(waitFor([&] { return visitorState() == "离线"; }));
        EXPECT_TRUE(waitFor([&] { return state(dm.ADOConn1, "127.0.0.2") == "在线"; }, 30000));
        EXPECT_TRUE(waitFor([&] { return pageState("127.0.0.2") == "在线"; }));
    }  // the window stops its threads before the library ends
    const QString log = QString::fromStdString(testkit::readFile(
        pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "DevState.txt"));
    EXPECT_TRUE(log.contains("重连摄像机成功：Dev_IP:127.0.0.4")) << log.toStdString();
}

TEST_F(DeviceStartup, EnglishKeepsTheStoredWordsChinese) {
    ini::writeString(pf.ini().string(), "Basic", "Language", "2");
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected);
    startTerminal("127.0.0.2");
    addRow(dm.ADOConn1, "127.0.0.2");
    addRow(dm.ADOConn1, "127.0.0.5");
    TfrmFirstMain w;
    w.FormShow();
    w.Timer_ADOConnTimer();
    ASSERT_EQ(texts::CurrentLanguage, 2);
    EXPECT_TRUE(waitFor([] { return !app::DeviceInitialising.load(); }));
    EXPECT_EQ(state(dm.ADOConn1, "127.0.0.2"), "在线");
    EXPECT_EQ(state(dm.ADOConn1, "127.0.0.5"), "离线");
    texts::CurrentLanguage = 0;
    texts::LoadPublicTexts();
}

}  // namespace
