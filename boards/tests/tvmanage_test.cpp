// The board register page offscreen on SQLite and MariaDB: the list with its
// states, find, show and edit with the validation messages, the IP typing
// check, the notice picture, delete one and all, the save that sends the
// full set to a fixture board; and its captions in three languages.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "base/paths.h"
#include "board_site.h"
#include "boards/TfrmTvManage.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/clickable.h"
#include "foundation/ui/msgbox.h"

namespace {

using boardtest::Engine;
using boardtest::waitFor;

// A noisy picture saved as JPEG at `quality`.
QByteArray noiseJpeg(int w, int h, int quality) {
    // The generator has a fixed seed, so the same width, height and quality give the same picture
    // on each run. Random pixels compress badly, which makes the file size a matter of dimensions
    // and quality; the picture test relies on this to land below or above a size limit.
    QImage img(w, h, QImage::Format_RGB888);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, rng.generate() | 0xFF000000u);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", quality);
    return b;
}

// Runs each test once per database engine against a fresh site with two terminal boards' rows and
// three terminals. The tests call the page's click handlers directly, then compare three things:
// what the widgets show, which message texts were collected, and what the table holds. A test that
// needs live boards also starts the site's service; the others work on the page and the database
// alone.
class TvManage : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        site = std::make_unique<boardtest::Site>(GetParam());
        ASSERT_TRUE(site->ok()) << site->error();
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->ADOConn1.open(db::sharedSpec())) << dm->ADOConn1.lastError().toStdString();
        // Answers each message box at once, so no test waits for a user. Only the text is kept;
        // the title and the button list are ignored. The lambda holds `this`, which is why
        // TearDown takes it out again.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << text;
            return answer;
        });
        ASSERT_TRUE(site->exec("INSERT INTO FC_DevArea (DA_AreaName, DA_AreaLev, DA_AreaID) VALUES ('一号区', '1', '-1')"));
        for (const char* ip : {"192.168.1.1", "192.168.1.10", "192.168.1.11"})
            ASSERT_TRUE(site->exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES (:ip, :n, "
                                   "'一号区', '在线')",
                                   {{"ip", ip}, {"n", QString("门") + ip}}));
        // The first board is listed online and linked to one terminal. The second is offline, has
        // no linked terminal and carries a picture notice whose file does not exist.
        site->addBoard("甲看板", "127.0.0.121", "P1", ",192.168.1.10", "1", 1);
        site->addBoard("乙看板", "127.0.0.122", "P2", "", "2", 0, "1", "AdPic/gone.jpg");
    }
    // Takes things down in the reverse order of SetUp: the page goes before the data module, and
    // that before the site with its database. A reset of an empty pointer does nothing, so this
    // also holds after a SetUp that stopped halfway.
    void TearDown() override {
        page.reset();
        app::setMessageBoxResponder({});
        dm.reset();
        site.reset();
    }
    // Builds a new page on each call, so language and rows must be in place before it. The events
    // are processed once so that the show has taken effect when the test looks at the widgets.
    void open() {
        page = std::make_unique<TfrmTvManage>();
        page->resize(1100, 700);
        page->show();
        QCoreApplication::processEvents();
    }
    // Compares the whole caption, state prefix included: "[在线]甲看板" is found, "甲看板" is not. Returns
    // null when no item matches.
    QTreeWidgetItem* node(QTreeWidget* t, const QString& text) {
        QTreeWidgetItemIterator it(t);
        for (; *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    // Goes through the tree's current item, as a click would, so the page fills its detail fields
    // itself. The assertion leaves only this helper; the calling test runs on and keeps its former
    // selection.
    void select(const QString& text) {
        QTreeWidgetItem* n = node(page->TreeView1, text);
        ASSERT_NE(n, nullptr) << text.toStdString();
        page->TreeView1->setCurrentItem(n);
    }
    QStringList ticked() {
        QStringList out;
        QTreeWidgetItemIterator it(page->RzCheckTree1);
        for (; *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked && (*it)->text(0).contains(';'))
                out << (*it)->text(0).section(';', 1);
        return out;
    }
    void tick(const QString& ip, bool on) {
        QTreeWidgetItemIterator it(page->RzCheckTree1);
        for (; *it; ++it)
            if ((*it)->text(0).section(';', 1) == ip) (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The column is joined into the statement because a column name cannot be a bound parameter;
    // the board name is bound. After a rename the row is found only under its new name.
    QString field(const QString& column, const QString& name) {
        return site->text("SELECT " + column + " FROM FC_TvBulletinBoardModelInfo WHERE TV_ModelName = :n", {{"n", name}});
    }
    std::unique_ptr<boardtest::Site> site;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmTvManage> page;
    // Collects texts until a test clears it. Tests read it with value(i), which gives an empty
    // string when there is no such message, so a missing message fails a comparison instead of
    // ending the run.
    QStringList messages;
    // The button number returned for each box: 1 agrees, 2 declines, as the delete test uses it.
    int answer = 1;
};

TEST_P(TvManage, ListsStatesFindsAndShowsLinkedTerminalsExactly) {
    open();
    QTreeWidgetItem* root = page->TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "所有电视看板");
    // The order follows the name without its state: 乙 (U+4E59) sorts before 甲 (U+7532). Sorted by
    // the full caption, 在 (U+5728) would come before 离 (U+79BB) and the two would be swapped.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "[离线]乙看板");  // by name
    EXPECT_EQ(root->child(1)->text(0), "[在线]甲看板");
    // A part of the name is enough; the search makes the hit the current item, and the fields
    // checked below are filled from it.
    page->Edit_Address1->setText("乙");
    page->btnSearchTvClick();
    ASSERT_NE(page->TreeView1->currentItem(), nullptr);
    EXPECT_EQ(page->TreeView1->currentItem()->text(0), "[离线]乙看板");
    // A picture notice whose file is gone: "图片公告" with an empty picture.
    EXPECT_TRUE(page->rbmodelPic->isChecked());
    EXPECT_TRUE(page->rzpnlpic->isVisibleTo(page.get()));
    EXPECT_TRUE(page->imgIDC->pixmap().isNull());
    EXPECT_EQ(page->cbbModelSelect->currentIndex(), 2);
    select("[在线]甲看板");
    EXPECT_EQ(page->edtModelName->text(), "甲看板");
    EXPECT_EQ(page->edtTvDevIP->text(), "127.0.0.121");
    EXPECT_EQ(ticked(), QStringList{"192.168.1.10"}) << "192.168.1.1 is not in ,192.168.1.10";
    EXPECT_TRUE(page->rbModelWord->isChecked());
    EXPECT_EQ(page->mmoNotice->toPlainText(), "通知");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST_P(TvManage, EditValidatesSavesAndSendsTheFullSet) {
    auto& board = site->board("127.0.0.121", "P1");
    ASSERT_TRUE(site->start());
    ASSERT_TRUE(waitFor([&] { return board.connected(); }, 10000));
    // Waits until the board has had its first set, so that the later counts are less likely to
    // meet messages from the connection itself.
    ASSERT_TRUE(waitFor([&] { return board.count("push_group_state") >= 1; }, 20000));
    open();
    page->btnEditClick();
    EXPECT_EQ(messages.value(0), "请选择电视看板!");
    select("[在线]甲看板");
    page->btnEditClick();
    EXPECT_EQ(page->editMode(), "edt");
    EXPECT_FALSE(page->leftBar->isEnabled());
    // A second click during an edit is refused with a message and leaves the edit open.
    page->btnEditClick();
    EXPECT_EQ(messages.value(1), "添加尚未完成!");
    struct Row {
        const char* name;
        QString model, ip;
        int templ;
        const char* message;
    };
    // Each row spoils one field and sets the others to valid values, so the message can only come
    // from that field. "127.0.0" passes the typing check, since it may still grow into an address,
    // and is refused only at the save.
    const Row rows[] = {
        {"noName", "", "127.0.0.121", 1, "模板名称不能为空!"},
        {"noAddress", "甲", "", 1, "Ip地址不能为空!"},
        {"partAddress", "甲", "127.0.0", 1, "您输入的IP地址有误"},
        {"noTemplate", "甲", "127.0.0.121", 0, "请选择所属模板!"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        messages.clear();
        page->edtModelName->setText(r.model);
        page->edtTvDevIP->setText(r.ip);
        page->cbbModelSelect->setCurrentIndex(r.templ);
        page->btnSaveClick();
        EXPECT_EQ(messages.value(0), r.message);
        // The lookup uses the old name: finding it proves that the refused save did not rename the
        // row.
        EXPECT_EQ(field("TV_ModelName", "甲看板"), "甲看板") << "nothing saved";
        EXPECT_EQ(page->editMode(), "edt");
    }
    // Without a tick: the message, nothing saved, and still the full set.
    messages.clear();
    // Forgets what the board received so far, so the count below starts with this save.
    board.clear();
    // This was the board's only linked terminal, so none is left ticked.
    tick("192.168.1.10", false);
    page->edtModelName->setText("甲");
    page->edtTvDevIP->setText("127.0.0.121");
    page->cbbModelSelect->setCurrentIndex(1);
    page->btnSaveClick();
    EXPECT_EQ(messages.value(0), "请选择设备!");
    EXPECT_TRUE(waitFor([&] { return board.count("push_tvboard_title") + board.count("push_group_state") >= 1; }, 20000));
    // A whole save: the row, then the full set with the new notice.
    messages.clear();
    board.clear();
    tick("192.168.1.1", true);
    tick("192.168.1.11", true);
    // The blanks around the name must be gone in the table, or the lookups by "东门看板" below find no
    // row.
    page->edtModelName->setText("  东门看板 ");
    page->cbbModelSelect->setCurrentIndex(2);
    page->rbModelWord->setChecked(true);
    // The text widget turns the pair "\r\n" into one line break, so the board is sent a single
    // "\n".
    page->mmoNotice->setPlainText("今日停电\r\n注意安全");
    page->btnSaveClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(field("TV_LinkedDev", "东门看板"), ",192.168.1.1,192.168.1.11");
    EXPECT_EQ(field("TV_ModelSelect", "东门看板"), "2");
    EXPECT_EQ(field("TV_NoticeFlag", "东门看板"), "2");
    EXPECT_EQ(field("TV_SendFlag", "东门看板"), "0");
    EXPECT_EQ(page->editMode(), "");
    EXPECT_TRUE(page->leftBar->isEnabled());
    ASSERT_TRUE(waitFor([&] { return board.count("push_tvboard_notice") >= 1; }, 20000));
    bool found = false;
    // Checks each notice received since the clear, not just the first.
    for (const auto& m : board.messages())
        if (m.name == "push_tvboard_notice") {
            found = true;
            EXPECT_EQ(m.data.at("notice_data"), "今日停电\n注意安全");
            EXPECT_EQ(m.data.at("modename"), "在场");
        }
    EXPECT_TRUE(found);
}

TEST_P(TvManage, AddressTypingIsCheckedAsItComes) {
    open();
    struct Row {
        const char* typed;
        const char* kept;
        const char* message;
    };
    const Row rows[] = {
        {"192.168.1.300", "192.168.1", "您输入的IP地址有误"},
        {"10.0.0.1.5", "10.0.0.1", "您输入的IP地址有误"},
        {"192.16a8.1.7", "192.168.1.7", "您的IP地址中有输入非法字符串"},
        {"10..2", "10", "您输入的IP地址有误"},
        {"172.16.0.", "172.16.0.", ""},
        {"8.8.8.8", "8.8.8.8", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        messages.clear();
        page->edtTvDevIP->clear();
        page->edtTvDevIP->setText(r.typed);
        EXPECT_EQ(page->edtTvDevIP->text(), r.kept);
        EXPECT_EQ(messages.value(0), r.message);
    }
    // Typed key by key: each key is checked when it comes.
    messages.clear();
    page->edtTvDevIP->clear();
    QTest::keyClicks(page->edtTvDevIP, "192.168.1.300");
    EXPECT_EQ(page->edtTvDevIP->text(), "192.168.1");
    EXPECT_EQ(messages, QStringList{"您输入的IP地址有误"});
}

TEST_P(TvManage, NoticePicturesAreRecompressedIntoAdPic) {
    open();
    select("[离线]乙看板");
    page->btnEditClick();
    const QString dir = QString::fromStdString(site->folder().str()) + "chosen/";
    QDir().mkpath(dir);
    // Exactly 180,000 bytes: quality 20.
    QByteArray jpeg = noiseJpeg(330, 330, 90);
    ASSERT_LT(jpeg.size(), 180000);
    // Zeros after the end of the JPEG data do not change the decoded picture, so the file reaches
    // the exact size with its image intact. The check above keeps the number of added bytes
    // positive.
    jpeg.append(QByteArray(180000 - jpeg.size(), '\0'));
    QFile f(dir + "告示.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    QString chosen = dir + "告示.jpg";
    // Stands in for the file dialog. It holds `chosen` by reference, so a later assignment changes
    // what the next click picks.
    page->chooseFile = [&] { return chosen; };
    page->imgIDCClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(page->picturePath(), "AdPic/告示.jpg");
    QFile stored(QString::fromStdString(site->folder().str()) + "AdPic/告示.jpg");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray copy = stored.readAll();
    QImage loaded;
    // Builds the expected file by the same steps, decoding and then encoding at 20. Equal bytes
    // show the quality used, which the size alone would not.
    ASSERT_TRUE(loaded.loadFromData(jpeg, "JPEG"));
    QByteArray want;
    QBuffer buf(&want);
    buf.open(QIODevice::WriteOnly);
    loaded.save(&buf, "JPEG", 20);
    EXPECT_EQ(copy, want) << "quality 20";
    EXPECT_LE(copy.size(), 200000);
    EXPECT_EQ(QFileInfo(chosen).size(), 180000) << "the chosen file stays as it was";
    EXPECT_FALSE(page->imgIDC->pixmap().isNull());
    // This board has no linked terminal, and a save without a tick is refused.
    tick("192.168.1.1", true);
    page->btnSaveClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(field("TV_Notice", "乙看板"), "AdPic/告示.jpg");
    EXPECT_EQ(field("TV_NoticeFlag", "乙看板"), "1");
    // Too large even at quality 15; a name of no known kind.
    select("[离线]乙看板");
    // The save ended the edit, so it has to be opened again before another picture is chosen.
    page->btnEditClick();
    QFile big(dir + "big.jpg");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(noiseJpeg(1400, 1000, 95));
    big.close();
    chosen = dir + "big.jpg";
    page->imgIDCClick();
    EXPECT_EQ(messages.value(0), "图片过大(200K)：big.jpg");
    // A refused picture also clears the preview; the one stored before is no longer shown.
    EXPECT_TRUE(page->imgIDC->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(site->folder().str()) + "AdPic/big.jpg"));
    messages.clear();
    // No such file is written, so the refusal can rest on the name alone.
    chosen = dir + "a.gif";
    page->imgIDCClick();
    EXPECT_EQ(messages.value(0), "未识别的图片格式：a.gif");
}

TEST_P(TvManage, DeletesOneOrAll) {
    open();
    page->btnDelClick();
    EXPECT_EQ(messages.value(0), "请先选择需要删除的电视看板信息！");
    select("[在线]甲看板");
    answer = 2;  // no
    page->btnDelClick();
    // The question names the board without its state prefix.
    EXPECT_EQ(messages.value(1), "您确定要删除[甲看板]的电视看板信息吗？");
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "2");
    answer = 1;
    page->btnDelClick();
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "1");
    EXPECT_EQ(page->TreeView1->topLevelItem(0)->childCount(), 1);
    // With the root item selected, the same button deletes every board.
    select("所有电视看板");
    page->btnDelClick();
    EXPECT_EQ(messages.last(), "您确定要删除所有的电视看板信息吗？");
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "0");
    EXPECT_EQ(page->TreeView1->topLevelItem(0)->childCount(), 0);
}

TEST_P(TvManage, CaptionsInThreeLanguages) {
    struct Row {
        int language;
        const char* save;
        const char* sweep;
        const char* online;
        const char* picture;
        const char* message;
    };
    const Row rows[] = {{0, "保存", "搜索看板", "[在线]甲看板", "图片公告", "请选择电视看板!"},
                        {1, "保存", "搜索看板", "[在線]甲看板", "圖片公告", "請選擇電視看板!"},
                        {2, "Save", "Find boards", "[Online]甲看板", "Picture notice", "请选择电视看板!"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        texts::CurrentLanguage = r.language;
        texts::LoadPublicTexts();
        open();
        EXPECT_EQ(page->btnSave->text(), r.save);
        EXPECT_EQ(page->btnSearch->text(), r.sweep);
        EXPECT_EQ(page->TreeView1->topLevelItem(0)->child(1)->text(0), r.online);
        EXPECT_EQ(page->rbmodelPic->text(), r.picture);
        EXPECT_EQ(page->cbbModelSelect->itemText(1), texts::PageCaption("出勤模板"));
        // The comparison above would also pass if both sides came back untranslated; the literal
        // text rules that out.
        if (r.language == 2) {
            EXPECT_EQ(page->cbbModelSelect->itemText(1), "Attendance template");
        }
        const std::filesystem::path shot =
            testkit::buildProgramFolder().parent_path() / ("TfrmTvManage-" + std::to_string(r.language) + ".png");
        EXPECT_TRUE(page->grab().save(QString::fromStdString(shot.string()), "PNG")) << shot;
        // The operator messages stay Chinese in every language.
        page->btnEditClick();
        EXPECT_EQ(messages.last(), r.message);
        page.reset();
    }
    // The language is global to the process, so it is put back for whatever runs next.
    texts::CurrentLanguage = 0;
    texts::LoadPublicTexts();
}

// A listener of the service that cannot bind is named on the page until it
// listens.
TEST_P(TvManage, AListenerThatCannotBindIsShown) {
    // A port the system picks and this test holds: no other test can have it.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system pick a free one; getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(held, 4), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const int port = ntohs(a.sin_port);
    // The port and the short retry have to be set before the start. The service keeps trying after
    // the failed start, so it can listen soon after the socket is closed.
    site->config.tcpPort = port;
    site->config.listenRetry = std::chrono::milliseconds(200);
    EXPECT_FALSE(site->start());
    open();
    EXPECT_TRUE(page->lblListen->isVisible());
    EXPECT_TRUE(page->lblListen->text().contains("看板服务端口无法监听")) << page->lblListen->text().toStdString();
    EXPECT_TRUE(page->lblListen->text().contains("TCP " + QString::number(port))) << page->lblListen->text().toStdString();
    ::close(held);
    ASSERT_TRUE(waitFor([&] { return site->service->listenerProblems().isEmpty(); }, 15000));
    // Calls the timer's handler by hand, so the label is refreshed without waiting for the next
    // tick.
    page->Timer1Timer();
    EXPECT_FALSE(page->lblListen->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, TvManage, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const auto& info) { return info.param == Engine::Embedded ? "SQLite" : "MariaDB"; });

}  // namespace
