// ID-card reading: the record of each reader layout cut by bytes; and a card
// of the simulated reader served by the real IDLectorim through our client
// library into the person form, for each layout, in an installed copy of the
// program's IDC/ folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "base/helpers.h"
#include "base/inifile.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/idcard.h"
#include "persons_fixture.h"
#include "card_service.h"

namespace fs = std::filesystem;

namespace {

// The record as the reader service writes it: GBK, every field fitted to
// its byte width (cut, or blanks on the left).
enum class Layout { A, B, C };

// Widths count bytes, not characters. "张三" takes 4 bytes, so at width 16 it gets 12 blanks in
// front. A text that is too long is cut at the byte limit, which can split a character.
QByteArray fit(const QString& v, int width) {
    QStringEncoder gbk("GB18030");
    QByteArray b = gbk.encode(v);
    if (b.size() > width) return b.left(width);
    return QByteArray(width - b.size(), ' ') + b;
}

struct Fields {
    QString name, sex, nation, birth, address, id, authority, from, to;
};

// A and C come to 149 bytes (16+2+6+10+46+19+30+20); B has 32 bytes for the nation instead of 6
// and comes to 175. A and C thus cannot be told apart by length.
QByteArray buildRecord(Layout l, const Fields& f) {
    QByteArray r = fit(f.name, 16) + fit(f.sex, 2) + fit(f.nation, l == Layout::B ? 32 : 6) + fit(f.birth, 10) +
                   fit(f.address, 46) + fit(f.id, 19) + fit(f.authority, 30);
    // C fits both dates as one text. For "2015-01-01" and "长期" that is 14 bytes, so 6 blanks stand
    // before the start date; in A those blanks stand between the two dates. Two full dates fill
    // the 20 bytes either way.
    if (l == Layout::C) return r + fit(f.from + f.to, 20);
    return r + fit(f.from, 10) + fit(f.to, 10);
}

// Only the validity dates vary between the cards. The other texts are shorter than their fields,
// so the tests also show that the padding is stripped.
Fields card(const QString& from, const QString& to) {
    return {"张三", "男", "汉", "1990.10.23", "广东省深圳市南山区", "440305199010231234", "深圳市公安局南山分局", from, to};
}

TEST(IdCardRecord, EachLayoutIsCutByItsOwnPositions) {
    struct Row {
        const char* name;
        Layout layout;
        Fields fields;
        const char* from;
        const char* to;
    };
    const Row rows[] = {
        {"cvr", Layout::A, card("2015.01.01", "2035.01.01"), "2015.01.01", "2035.01.01"},
        {"cvrLongTerm", Layout::A, card("2015.01.01", "长期"), "2015.01.01", "长期"},
        {"synjones", Layout::B, card("2015.01.01", "2035.01.01"), "2015.01.01", "2035.01.01"},
        {"cvrWaiting", Layout::C, card("2015-01-01", "2035-01-01"), "2015-01-01", "2035-01-01"},
        {"cvrWaitingLongTerm", Layout::C, card("2015-01-01", "长期"), "2015-01-01", "长期"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray bytes = buildRecord(r.layout, r.fields);
        // Checks the test's own builder first, so that a wrong width here is not taken for a
        // parser error.
        ASSERT_EQ(bytes.size(), r.layout == Layout::B ? 175 : 149);
        const auto got = persons::parseIdCardRecord(bytes);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->name, "张三");
        EXPECT_EQ(got->gender, "男");
        EXPECT_EQ(got->ethnic, "汉");
        EXPECT_EQ(got->birth, "1990.10.23");
        EXPECT_EQ(got->address, "广东省深圳市南山区");
        EXPECT_EQ(got->idNumber, "440305199010231234");
        EXPECT_EQ(got->authority, "深圳市公安局南山分局");
        EXPECT_EQ(got->validFrom, r.from);
        EXPECT_EQ(got->validTo, r.to);
    }
    // A nine-character name is cut inside its last character: the rest stands.
    Fields longName = card("2015.01.01", "2035.01.01");
    longName.name = "欧阳一二三四五六七";
    // In layout B the name still takes exactly 16 bytes, so the fields after it keep their
    // positions; the ID number below proves that.
    const auto cut = persons::parseIdCardRecord(buildRecord(Layout::B, longName));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->name.startsWith("欧阳一二三四五")) << cut->name.toStdString();
    EXPECT_EQ(cut->idNumber, "440305199010231234");
    // Other lengths are no record.
    EXPECT_FALSE(persons::parseIdCardRecord(QByteArray(148, ' ')));
    EXPECT_FALSE(persons::parseIdCardRecord(QByteArray()));
}

// The three spellings of a date must give the same day, and an empty text an invalid date. A
// portrait of 102 x 126 keeps its size, while the 200 x 100 picture comes out at 145 x 147. The
// pixels are never filled because only sizes are compared.
TEST(IdCardRecord, DatesAndPortraitSizes) {
    EXPECT_EQ(persons::cardDate("1990.10.23"), QDate(1990, 10, 23));
    EXPECT_EQ(persons::cardDate("1990-10-23"), QDate(1990, 10, 23));
    EXPECT_EQ(persons::cardDate("19901023"), QDate(1990, 10, 23));
    EXPECT_FALSE(persons::cardDate("").isValid());
    QImage small(102, 126, QImage::Format_RGB32), wide(200, 100, QImage::Format_RGB32);
    EXPECT_EQ(persons::cardPortraitImage(small).size(), QSize(102, 126));
    EXPECT_EQ(persons::cardPortraitImage(wide).size(), QSize(145, 147));
}

using cardtest::endServicesIn;

// Runs the page against the simulated reader; the parameter is the reader type written to the
// settings file. The tests call the timer handler themselves, so a run does not depend on the
// timer's interval.
class CardIntoForm : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(db::Engine::Embedded, pf, &why)) << why;
        // The reader's folder and settings must exist before the page is built and its button is
        // clicked.
        idc = cardtest::installSimulatedReader(pf.path(), pf.ini().string(), GetParam());
        texts::CurrentLanguage = 0;
        texts::CurrentScene = 0;
        texts::LoadPublicTexts();
        // Answers each message box at once and keeps its text, so no test waits for a user. It
        // captures the fixture and is therefore cleared in TearDown.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            shown << text;
            return 1;
        });
        page = std::make_unique<TfrmPerson1>(pdb.conn);
        page->resize(1280, 720);
        page->Timer_InitFormTimer();
    }
    void TearDown() override {
        // The page goes first, while the responder can still answer it. The services end last,
        // before the temporary folder they run from is removed with the fixture.
        page.reset();
        app::setMessageBoxResponder({});
        endServicesIn(idc);
    }
    // Polls as the timer does until the form shows the card or time is up.
    bool pollUntilFilled() {
        QElapsedTimer t;
        t.start();
        // Gives up after 20 seconds. The wait between polls also runs the event loop, so queued
        // work of the page can proceed.
        while (t.elapsed() < 20000) {
            page->tmr_autoReadIDCTimer();
            if (page->Edit_ID->text() == "11010819901023002X") return true;
            QTest::qWait(20);
        }
        return false;
    }

    // Members are destroyed in reverse order, so the folder outlives the database, which in turn
    // outlives the page using its connection.
    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    fs::path idc;
    std::unique_ptr<TfrmPerson1> page;
    QStringList shown;
};

TEST_P(CardIntoForm, CardFillsTheFormOnceWithItsPortrait) {
    page->RzBitBtn1Click();
    // The card says 女, which is index 1. Starting from 0 makes sure that the later check sees a
    // value set by the card.
    page->RzCBox_Gender->setCurrentIndex(0);
    page->btnReadIDCClick();
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    EXPECT_TRUE(page->tmr_autoReadIDC->isActive());
    ASSERT_TRUE(pollUntilFilled());
    EXPECT_EQ(page->Edit_Name->text(), "李四");
    EXPECT_EQ(page->RzCBox_Gender->currentIndex(), 1);
    EXPECT_EQ(page->Edit_Ethnic->text(), "汉");
    EXPECT_EQ(page->DTPicker_Birthday->date(), QDate(1990, 10, 23));
    EXPECT_EQ(page->Edit_Address4->text(), "北京市海淀区");
    EXPECT_EQ(page->Edit_IssuingAuthority->text(), "北京市公安局");
    EXPECT_EQ(page->Edit_Expiredate->text(), "2035-01-01");
    // The portrait: copied under the ID number and shown at its own size.
    const QString copy = QString::fromStdString(pf.str()) + "image/11010819901023002X.jpg";
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(QImage(copy).size(), QSize(102, 126));
    ASSERT_FALSE(page->Image1_1->pixmap().isNull());
    EXPECT_EQ(page->Image1_1->pixmap().size(), QSize(102, 126));

    // The same card again fills nothing, even after the operator's changes.
    page->Edit_Ethnic->setText("回");
    page->Edit_Address4->setText("改过的地址");
    for (int i = 0; i < 10; ++i) {
        page->tmr_autoReadIDCTimer();
        QTest::qWait(20);
    }
    EXPECT_EQ(page->Edit_Ethnic->text(), "回");
    EXPECT_EQ(page->Edit_Address4->text(), "改过的地址");
    // Stop.
    page->btnReadIDCClick();
    // The button toggles: the first click started the polling, this second one ends it and brings
    // the caption back.
    EXPECT_FALSE(page->tmr_autoReadIDC->isActive());
    EXPECT_EQ(page->btnReadIDC->text(), "读取证件信息");
}

TEST_P(CardIntoForm, PollsWithoutACardReturnAtOnceAndTheCardComesLater) {
    // The card's text is kept so that the same card can be put back once the empty polls are done.
    const std::string card = testkit::readFile(idc / "SimCard.txt");
    fs::remove(idc / "SimCard.txt");
    page->RzBitBtn1Click();
    page->btnReadIDCClick();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        page->tmr_autoReadIDCTimer();
        EXPECT_LT(t.elapsed(), 10000);  // a reader that waits for the card (30 s) never holds the poll
        // Without a card the ID field may be empty or show this one text, but never an ID number.
        EXPECT_TRUE(page->Edit_ID->text().isEmpty() || page->Edit_ID->text() == texts::PersonText(3));
        QTest::qWait(20);
    }
    // The card appears while reading is already on; the form must fill without another click on
    // the button.
    testkit::writeFile(idc / "SimCard.txt", card);
    EXPECT_TRUE(pollUntilFilled());
    EXPECT_EQ(page->Edit_Name->text(), "李四");
}

INSTANTIATE_TEST_SUITE_P(Layouts, CardIntoForm, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                             // These names become the suffixes of the test names, so they must be
                             // unique and free of blanks and punctuation.
                             return std::string(i.param == 0 ? "Cvr" : i.param == 1 ? "Synjones" : "CvrWaiting");
                         });

TEST(CardReaderMissing, NoServiceOrNoLibraryIsSaid) {
    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    std::string why;
    ASSERT_TRUE(pdb.open(db::Engine::Embedded, pf, &why)) << why;
    QStringList shown;
    app::setMessageBoxResponder([&](const QString&, const QString& text, const QStringList&) {
        shown << text;
        return 1;
    });
    texts::LoadPublicTexts();
    TfrmPerson1 page(pdb.conn);
    page.Timer_InitFormTimer();
    const fs::path idc = pf.path() / "IDC";
    fs::create_directories(idc);
    // A library without the entry points binds nothing and reads no card.
    if (!persons::cardReaderBound()) {
        // The binding belongs to the process, not to a page. If an earlier test has already bound
        // a reader, this part is skipped.
        persons::LoadIDCardReaderDll(QString::fromStdString((testkit::buildProgramFolder() / "IDC" / "libVexaCardSim.so").string()));
        EXPECT_FALSE(persons::cardReaderBound());
        QByteArray record("x");
        EXPECT_NE(persons::ReadBaseMsg(4, &record), 1);
    }
    // The library without the service.
    fs::copy_file(testkit::buildProgramFolder() / "IDC" / "libCardovan.so", idc / "libCardovan.so");
    // Only the client library was copied, so the click must give exactly one message and leave the
    // polling off.
    page.btnReadIDCClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], texts::PersonText(47));
    EXPECT_FALSE(page.tmr_autoReadIDC->isActive());
    // A record that is no record leaves the form alone.
    EXPECT_EQ(page.FillFromIDCardRecord("short"), -1);
    // The responder refers to the local list above, so it must not outlive this test.
    app::setMessageBoxResponder({});
}

}  // namespace
