// The live monitor: channels bound from the tree and stored in FC_device,
// a fixture terminal's pass routed to its channel (and a pass of an unbound
// terminal dropped), the door opened on the fixture after confirmation, and
// a screenshot.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTreeWidget>

#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "intake_fixture.h"
#include "query_env.h"
#include "records/TfrmRealTime1.h"
#include "records/live_channels.h"
#include "records/pass_intake.h"

namespace {

// Drives the monitor page against two live fixture terminals in one long test whose stages build
// on each other. A pass pushed by a terminal travels through the drain and the handler to the hub,
// and from there to the page's channel, so a check first waits for the stored row and then runs
// the event loop. The page's own effects are read from its labels, from FC_device and from the
// commands a terminal has received. Message boxes are answered by a responder, which has to be in
// place before the first button click.
constexpr std::uint32_t kGateCommand = 0x00015002;

// Stands in for the operator: the responder keeps each message text in `messages` and returns
// `answer`, so a test sets `answer` before it clicks a button that asks.
class Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        site = std::make_unique<rectest::Site>(false);
        ASSERT_TRUE(site->ok()) << site->error();
        texts::LoadPublicTexts();
        app::BasicSettings s;
        s.temperatureCheck = true;
        app::setBasicSettings(s);
        records::setPassHub(&hub);
        // Carriage returns are taken out so that the expected texts can be compared without them.
        // The lambda holds `this`, which is why TearDown replaces the responder before the fixture
        // goes away.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << QString(text).remove('\r');
            return answer;
        });
        // The terminals that the test inserts by hand name this area in Dev_Area.
        ASSERT_TRUE(site->exec("INSERT INTO FC_DevArea (DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID) VALUES "
                               "(1, '1', '一号楼', '0')"));
    }
    void TearDown() override {
        if (site) site->stopDrain();
        // The page goes while the hub and the site still exist. The handler, hub, responder and
        // settings outlive a single test, so each is then put back to its empty state.
        page.reset();
        devices::setRecordHandler(nullptr);
        records::setPassHub(nullptr);
        app::setMessageBoxResponder({});
        site.reset();
        app::setBasicSettings(app::BasicSettings{});
    }
    records::PassHub hub;
    std::unique_ptr<rectest::Site> site;
    std::unique_ptr<TfrmRealTime1> page;
    QStringList messages;
    // In this test 1 stands for yes and 2 for no.
    int answer = 1;
};

TEST_F(Monitor, BindsChannelsRoutesPassesAndOpensTheDoor) {
    records::PassIntake intake(&hub);
    devices::setRecordHandler(&intake);
    ASSERT_TRUE(site->addTerminals(2)) << site->error();
    // These five exist only as FC_device rows, with no fixture terminal behind them. With the two
    // live ones they make seven terminals to choose from, more than the four channels can take.
    for (int i = 3; i <= 7; ++i)
        ASSERT_TRUE(site->exec(QString("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES "
                                       "('10.1.0.%1', 'x%1', '一号楼', '离线')").arg(i)));
    site->ftp(0).put("/s.jpg", rectest::jpegBytes(140, 200, 0xE04020));
    site->ftp(1).put("/s.jpg", rectest::jpegBytes(140, 200, 0x40C040));
    site->startDrain();
    page = std::make_unique<TfrmRealTime1>();
    page->resize(1500, 850);
    page->show();
    const QString ip0 = QString::fromStdString(rectest::Site::ip(0)), ip1 = QString::fromStdString(rectest::Site::ip(1));
    ASSERT_NE(page->terminalNode(ip0), nullptr);

    // Nothing checked: message 24, nothing bound.
    page->RzBitBtn2Click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "请先选择要操作的对象。");

    // Six checked: message 31, the first four in tree order bound and stored.
    std::vector<QString> ips{ip0, ip1};
    // The vector is kept in the order the tree is expected to have, so that ips[i] is the terminal
    // expected on channel i.
    for (int i = 3; i <= 7; ++i) ips.push_back(QString("10.1.0.%1").arg(i));
    for (const QString& ip : ips) page->terminalNode(ip)->setCheckState(0, Qt::Checked);
    // Seven were checked and one is taken back, which leaves six, still over the limit of four.
    page->terminalNode("10.1.0.7")->setCheckState(0, Qt::Unchecked);
    page->RzBitBtn2Click();
    EXPECT_EQ(messages.last(), "实时视频最多展示4路。");
    const records::ChannelTable& t = records::channelTable();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(t[size_t(i)].bound);
        EXPECT_EQ(t[size_t(i)].ip, ips[size_t(i)]);
        // The table counts channels from 0 but Dev_PlayVideoNum counts from 1: ips[0] is stored
        // with 1 and ips[3] with 4.
        EXPECT_EQ(site->count(QString("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_IP = '%1' AND Dev_Video = 1 AND "
                                      "Dev_PlayVideoNum = %2").arg(ips[size_t(i)]).arg(i + 1)),
                  1);
    }
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_Video = 1"), 4);
    EXPECT_EQ(page->channels[0].video->text(), "实时视频不可用");
    EXPECT_FALSE(page->channels[0].videoNote->isHidden());

    // A rebuilt page finds the same binding.
    page = std::make_unique<TfrmRealTime1>();
    page->resize(1500, 850);
    page->show();
    EXPECT_EQ(page->terminalNode(ip1)->checkState(0), Qt::Checked);
    EXPECT_EQ(page->terminalNode("10.1.0.6")->checkState(0), Qt::Unchecked);
    // The index counts from 0, so 1 here is the second channel.
    EXPECT_EQ(records::channelOf(records::channelTable(), ip1), 1);

    // A pass of terminal 1 goes to channel 2 with its snapshot.
    rectest::PushedPass p{"", "2026-12-31 08:30:01", 4, 4, "37.6"};
    p.imagePath = site->pictureUrl(1, "/s.jpg");
    ASSERT_TRUE(site->terminal(1).pushRecord(rectest::pushJson(p)));
    ASSERT_TRUE(site->waitRows(1, 10000));
    // The row can be in the database before the page has heard of the pass, so events are run for
    // a while before the labels are read.
    rectest::pump(400);
    EXPECT_EQ(page->channels[1].rows[0][1]->text(), "陌生人");  // no code: the type is the name
    EXPECT_EQ(page->channels[1].rows[2][1]->text(), "2026-12-31 08:30:01");
    EXPECT_EQ(page->channels[1].rows[2][3]->text(), "37.6");
    EXPECT_FALSE(page->channels[1].snapshot->pixmap().isNull());
    // The first channel stays empty, which shows that the pass went to one channel and not to all
    // of them.
    EXPECT_TRUE(page->channels[0].rows[0][1]->text().isEmpty());

    // Release terminal 0: Dev_Video 0, then its passes no longer reach a
    // bound channel after a rebuild.
    for (QTreeWidgetItemIterator it(page->RzCheckTree2); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
    page->terminalNode(ip0)->setCheckState(0, Qt::Checked);
    answer = 2;  // the operator says no first
    page->RzBmpButton1Click();
    // After a no the row still has Dev_Video = 1, so the second click below finds the same state
    // to release.
    EXPECT_EQ(site->count(QString("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_IP = '%1' AND Dev_Video = 1").arg(ip0)), 1);
    answer = 1;
    page->RzBmpButton1Click();
    EXPECT_EQ(site->count(QString("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_IP = '%1' AND Dev_Video = 1").arg(ip0)), 0);
    page->CoountDevArea();
    rectest::PushedPass q{"", "2026-12-31 08:31:00", 4, 4, "36.6"};
    q.imagePath = site->pictureUrl(0, "/s.jpg");
    ASSERT_TRUE(site->terminal(0).pushRecord(rectest::pushJson(q)));
    // The wait for the second row matters: without it the check for an absent pass would also hold
    // when the pass had simply not arrived yet.
    ASSERT_TRUE(site->waitRows(2, 10000));
    rectest::pump(400);
    // No other pass in this test has this time, so its absence from the four channels means the
    // pass was stored but not shown.
    for (const auto& c : page->channels) EXPECT_NE(c.rows[2][1]->text(), "2026-12-31 08:31:00");

    // Open door: asked first; "no" sends nothing, "yes" sends the gate
    // command to the checked terminal, which is then unchecked.
    for (QTreeWidgetItemIterator it(page->RzCheckTree2); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
    page->terminalNode(ip1)->setCheckState(0, Qt::Checked);
    // Later counts are compared with this one, so gate commands received earlier would not disturb
    // the check.
    const int before = site->terminal(1).received(kGateCommand);
    answer = 2;
    page->RzBmpButton3Click();
    EXPECT_TRUE(messages.last().startsWith("确定要打开所选设备的门吗？"));
    EXPECT_EQ(site->terminal(1).received(kGateCommand), before);
    answer = 1;
    page->RzBmpButton3Click();
    // The command crosses a connection, so the terminal gets up to three seconds to count one
    // more.
    ASSERT_TRUE(site->terminal(1).waitReceived(kGateCommand, before + 1, 3000));
    const auto body = site->terminal(1).lastBody(kGateCommand);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body[0], 1);  // open
    // Terminal 0 is never checked when the door button is clicked, so its count must be zero.
    EXPECT_EQ(site->terminal(0).received(kGateCommand), 0);
    EXPECT_EQ(page->terminalNode(ip1)->checkState(0), Qt::Unchecked);

    rectest::pump(100);
    // The picture is written next to the program folder, not into it.
    const QString out =
        QString::fromStdString((testkit::buildProgramFolder().parent_path() / "record_monitor.png").string());
    EXPECT_TRUE(page->grab().save(out, "PNG")) << out.toStdString();
}

}  // namespace
