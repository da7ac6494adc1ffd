// The visitor register's core on a real SQLite file and the MariaDB fixture:
// filters (NULL against empty, the time range), the fixed condition in every
// statement form of the paged grid, saves with their pictures, validation,
// validity windows, and what a saved visitor sends to a terminal.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "visitor_fixture.h"
#include "visitors/visitor_download.h"
#include "visitors/visitor_register.h"

namespace {

using visitortest::Engine;
using visitortest::VisitorDb;

// Local midnight that the tests offset in seconds: 9 * 3600 is 09:00, and 86399 is 23:59:59, the
// last second of the same day.
const QDateTime kDay(QDate(2026, 12, 30), QTime(0, 0, 0));

class Register : public VisitorDb {
protected:
    // Rows of the filter, by visitor id, in the list's order.
    QStringList listed(const visitors::VisitorFilter& f) {
        // The same condition object goes to pageSql, which builds the statement, and to run, which
        // executes it, so both must receive the one w. A failed query is reported here and the
        // test continues with whatever rows were read.
        const grid::Where w = visitors::visitorWhere(conn().engine(), f);
        db::Query q(conn());
        const grid::Member m = visitors::visitorMember();
        EXPECT_TRUE(grid::run(q, grid::pageSql(conn().engine(), m, w, 0, 50, 50), w)) << q.lastError().toStdString();
        QStringList out;
        for (; !q.eof(); q.next()) out << q.fieldText("Vis_PersonId");
        return out;
    }
};

TEST_P(Register, FiltersMatchNullsButNotEmptyTextsAndTheTimeRangeIsInclusive) {
    // A and B differ in what they leave blank: A has nulls for identity number, phone and card, B
    // has empty texts. The three "MatchesNullNotEmpty" cases below therefore list A and leave out
    // B.
    visitor("A", "张三", kDay.addSecs(9 * 3600), 0, QVariant(), QVariant(), QVariant());  // NULL numbers
    visitor("B", "李四", kDay.addSecs(10 * 3600), 1, "", "", "");                     // empty texts
    visitor("C", "张小三", kDay.addSecs(11 * 3600), 2, "440305199001011234", "13800000000", "IC100", "已通过");
    // D has a null state and still appears in the unfiltered list, so null counts as listed. Its
    // name holds a literal percent sign for the wildcard case.
    visitor("D", "王%五", kDay.addSecs(12 * 3600), QVariant(), "110", "139", "IC2", "已拒绝");
    visitor("E", "签退", kDay.addSecs(13 * 3600), 4);
    visitor("F", "删除", kDay.addSecs(14 * 3600), 5);
    const QDateTime from = kDay, to = kDay.addSecs(86399);
    struct Row {
        const char* name;
        visitors::VisitorFilter f;
        QStringList want;
    };
    // Starts from a filter covering the whole day with no text conditions, so each table row
    // states just the field it changes.
    auto f = [&](auto change) {
        visitors::VisitorFilter x{from, to, {}, {}, {}, {}, {}};
        change(x);
        return x;
    };
    // Expected ids run newest first. For "endBoundIncluded" the end is 10:00:00, exactly B's time,
    // so B (10:00) and A (09:00) remain, while C at 11:00 is out.
    const Row rows[] = {
        {"noFilterHidesSignedOutAndDeleted", f([](auto&) {}), {"D", "C", "B", "A"}},
        {"nameContains", f([](auto& x) { x.name = "三"; }), {"C", "A"}},
        {"percentIsAPlainCharacter", f([](auto& x) { x.name = "%"; }), {"D"}},
        {"idNumberMatchesNullNotEmpty", f([](auto& x) { x.idNumber = "4403"; }), {"C", "A"}},
        {"phoneMatchesNullNotEmpty", f([](auto& x) { x.phone = "138"; }), {"C", "A"}},
        {"cardMatchesNullNotEmpty", f([](auto& x) { x.cardNumber = "IC"; }), {"D", "C", "A"}},
        {"reviewState", f([](auto& x) { x.verifyState = "已通过"; }), {"C"}},
        {"equalStartAndEnd", f([&](auto& x) { x.start = x.end = kDay.addSecs(10 * 3600); }), {"B"}},
        {"endBoundIncluded", f([&](auto& x) { x.end = kDay.addSecs(10 * 3600); }), {"B", "A"}},
        {"otherDay", f([&](auto& x) { x.start = x.start.addDays(1), x.end = x.end.addDays(1); }), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(listed(r.f), r.want);
    }
    // Reversed ends: nothing is listed (the page says so).
    EXPECT_TRUE(visitors::startAfterEnd({kDay.addSecs(86400), to, {}, {}, {}, {}, {}}));
    // Equal ends are a valid range of one second, not a reversed one; the "equalStartAndEnd" case
    // above finds B with it.
    EXPECT_FALSE(visitors::startAfterEnd({to, to, {}, {}, {}, {}, {}}));
    // A listing first removes the rows without a visitor id.
    visitor(QString(), "无编号", kDay.addSecs(15 * 3600));
    ASSERT_TRUE(visitors::deleteRowsWithoutId(conn()));
    // The seventh row, the one without an id, is gone. The six left include the signed-out E and
    // the deleted F, which the cleanup must not touch.
    EXPECT_EQ(count(), 6);
}

// Walks the three pages by each kind of movement, then checks marks and export. A statement form
// that lost the fixed condition would bring S or X rows into a page, a count or a mark.
TEST_P(Register, EveryPageFormOfTheGridKeepsSignedOutAndDeletedRowsOut) {
    // 25 listed visitors, each beside a signed-out and a deleted one at the same time.
    for (int i = 1; i <= 25; ++i) {
        // One minute per step makes L25 the newest. The three rows of a step share their time, so
        // the time alone cannot tell a listed row from its hidden neighbours.
        const QDateTime t = kDay.addSecs(i * 60);
        // Every third visitor gets a null state and the others 1 or 2, so listed rows with and
        // without a state are spread over all pages.
        visitor(QString("L%1").arg(i, 2, 10, QChar('0')), "访客", t, i % 3 == 0 ? QVariant() : QVariant(i % 3));
        visitor(QString("S%1").arg(i), "签退", t, 4);
        visitor(QString("X%1").arg(i), "删除", t, 5);
    }
    // The first two columns have no database field, which puts the person id at index 2, where the
    // shown() helper reads it.
    grid::PagedGrid g(conn(), visitors::visitorMember(),
                      {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40}, {"Vis_PersonId", {"编号", "Id"}, 90},
                       {"Vis_IsPower", {"状态", "State"}, 90}},
                      grid::BarOrder::ListAfter);
    visitors::VisitorFilter f{kDay, kDay.addSecs(86399), {}, {}, {}, {}, {}};
    ASSERT_TRUE(g.query(visitors::visitorWhere(conn().engine(), f)));
    EXPECT_EQ(g.bar().count, 25);
    // The 25 rows make pages of ten, ten and five, so the last page is short. Paging from the end
    // must return L05 to L01, not the last ten rows.
    EXPECT_EQ(g.bar().pages, 3);
    auto shown = [&] {
        QStringList ids;
        for (const auto& r : g.model().rows) ids << r[2];
        return ids;
    };
    // Counts downwards to match the list order: ids(25, 16) gives L25 to L16. The two-digit
    // padding must agree with the ids inserted above.
    auto ids = [](int from, int to) {
        QStringList out;
        for (int i = from; i >= to; --i) out << QString("L%1").arg(i, 2, 10, QChar('0'));
        return out;
    };
    EXPECT_EQ(shown(), ids(25, 16));
    g.next();  // sought from the shown keys
    EXPECT_EQ(shown(), ids(15, 6));
    g.last();  // read from the end
    EXPECT_EQ(shown(), ids(5, 1));
    g.up();
    EXPECT_EQ(shown(), ids(15, 6));
    // The list index starts at zero, so 2 is the third page. The handler is called by hand after
    // the index is set.
    g.pageList->setCurrentIndex(2);
    g.pageChange();
    EXPECT_EQ(shown(), ids(5, 1));
    // The page check marks exactly the five of the last page.
    g.pageCheck->setChecked(true);
    // In Qt, setChecked() does not emit clicked(), so the click handler is called directly, once
    // the box already has its new state.
    g.pageCheckClick();
    EXPECT_EQ(count("Vis_Check <> 0"), 5);
    // Together with the count above, this proves that the five marked rows are all listed ones.
    EXPECT_EQ(count("Vis_Check <> 0 AND Vis_PersonId LIKE 'L%'"), 5);
    // Select-all marks the 25 listed ones only; the export reads them, newest first.
    g.allButtonClick();
    // Five rows were already marked, so select-all completes a partial selection here instead of
    // clearing it.
    EXPECT_EQ(count("Vis_Check <> 0"), 25);
    EXPECT_EQ(count("Vis_Check <> 0 AND Vis_IsPower IN (4, 5)"), 0);
    std::vector<QStringList> rows;
    ASSERT_TRUE(visitors::exportRows(conn(), g.where(), &rows));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(visitors::countMarked(conn()), 25);
    // A mark by key, then a new listing clears every mark of the table.
    g.allButtonClick();
    // The second press of select-all has cleared the 25 marks, so toggling sets one instead of
    // removing it. The grid still shows the last page, whose row 0 is L05.
    g.toggleRow(0);
    EXPECT_EQ(value("SELECT Vis_PersonId FROM FC_Visitor WHERE Vis_Check <> 0").toString(), "L05");
    // Marks the signed-out rows directly in the table, as the grid does not show them. The next
    // query must clear these too, so clearing cannot be limited to the listed rows.
    exec("UPDATE FC_Visitor SET Vis_Check = :on WHERE Vis_IsPower = 4", {{"on", db::flagValue(conn().engine(), true)}});
    ASSERT_TRUE(g.query(visitors::visitorWhere(conn().engine(), f)));
    EXPECT_EQ(count("Vis_Check <> 0"), 0);
}

// Larger sources get a lower quality. A JPEG of 450000 bytes gives 15 and one of exactly 400000
// gives 20; a BMP of 500000 gives 50 and one of 400000 gives 60. Size 0 is a case of its own for
// JPEG: it gives 25, not the 35 of a small file. The extension's case does not matter, PNG yields
// -1, and GIF or no extension yields 0.
TEST(VisitorPictures, QualityFollowsTheSourceKindAndSize) {
    struct Row {
        const char* file;
        qint64 size;
        int quality;
    } rows[] = {
        {"a.jpg", 450000, 15}, {"a.JPG", 400000, 20}, {"a.jpg", 100001, 20}, {"a.jpg", 60000, 25},
        {"a.jpg", 40000, 30},  {"a.jpg", 30000, 35},  {"a.jpg", 0, 25},      {"a.jpeg", 450000, 15},
        {"a.JPEG", 20000, 35}, {"a.bmp", 1200000, 40}, {"a.BMP", 500000, 50}, {"a.bmp", 400000, 60},
        {"a.bmp", 0, 60},      {"a.png", 5000, -1},   {"a.gif", 5000, 0},    {"a", 5000, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(visitors::visitorJpegQuality(r.file, r.size), r.quality) << r.file << " " << r.size;
}

TEST(VisitorChecks, ValidationAndIds) {
    const QDateTime now(QDate(2027, 1, 1), QTime(10, 0, 0));
    using visitors::Invalid;
    // The last member of the check says whether the time is a deadline. With now at 10:00:00,
    // 09:59:59 is refused as a deadline, but 09:00:00 passes when the flag is false. Identity
    // numbers of 15 or 18 characters pass once blanks are taken out: 10 + 8 characters around the
    // inner blank make 18. An empty date stands for today.
    struct Row {
        const char* name;
        visitors::ValidityCheck v;
        Invalid want;
    } rows[] = {
        {"ok", {"王五", "", now.date(), QTime(23, 59, 59), true}, Invalid::None},
        {"noName", {"  ", "", now.date(), QTime(23, 59, 59), true}, Invalid::NameEmpty},
        {"yesterday", {"王五", "", now.date().addDays(-1), QTime(23, 59, 59), true}, Invalid::DateBeforeToday},
        {"emptyDateIsToday", {"王五", "", QDate(), QTime(23, 0, 0), true}, Invalid::None},
        {"timePassedDeadline", {"王五", "", now.date(), QTime(9, 59, 59), true}, Invalid::TimeBeforeNow},
        {"timePassedDuration", {"王五", "", now.date(), QTime(9, 0, 0), false}, Invalid::None},
        {"id15", {"王五", "110101900101123", now.date(), QTime(23, 0, 0), true}, Invalid::None},
        {"id18Blanks", {"王五", " 1101011990 0101123X ", now.date(), QTime(23, 0, 0), true}, Invalid::None},
        {"id17", {"王五", "11010119900101123", now.date(), QTime(23, 0, 0), true}, Invalid::BadIdNumber},
    };
    for (const Row& r : rows) EXPECT_EQ(visitors::validateVisitor(r.v, now), r.want) << r.name;
    // Letters, digits, underscore and hyphen pass, while empty text, dots, slashes, blanks and
    // Chinese characters do not. The strictness matters because saveVisitor builds the picture
    // file names from this id.
    EXPECT_TRUE(visitors::isSafeVisitorId("0A9F_x-1"));
    for (const char* bad : {"", "../x", "a/b", "a b", "访客", "a.b"}) EXPECT_FALSE(visitors::isSafeVisitorId(bad)) << bad;
}

TEST(VisitorWindows, DurationsAndSettings) {
    const QDate d(2027, 1, 1);
    // The end is start plus hours plus one second, so 10:00:00 and 2 hours give 12:00:01. Past
    // midnight the window splits in two: 20:30:00 and 6 hours run to 23:59:59, then from 00:00:00
    // to 02:30:01. The last two rows fix the border, as 17:59:58 ends exactly at 23:59:59 while
    // one second later reaches 00:00:00 of the next day and needs the second part.
    struct Row {
        QTime at;
        int hours;
        const char* window;
    } rows[] = {
        {QTime(10, 0, 0), 2, "10:00:00,12:00:01"},
        {QTime(20, 30, 0), 6, "20:30:00,23:59:59,00:00:00,02:30:01"},
        {QTime(17, 59, 58), 6, "17:59:58,23:59:59"},  // ends today at 23:59:59, not tomorrow
        {QTime(17, 59, 59), 6, "17:59:59,23:59:59,00:00:00,00:00:00"},
    };
    for (const Row& r : rows) EXPECT_EQ(app::durationWindow(QDateTime(d, r.at), r.hours), r.window);
    // The end is the last time in the text, whether the window has one part or two.
    EXPECT_EQ(visitors::windowEnd("20:30:00,23:59:59,00:00:00,02:30:01"), "02:30:01");
    EXPECT_EQ(visitors::windowEnd("10:00:00,12:00:01"), "12:00:01");
    const visitors::TimeSetting day = visitors::parseTimeSetting("1", "08:00:00,18:00:00", d);
    EXPECT_EQ(day.hours, 10);
    EXPECT_FALSE(day.endsTomorrow);
    EXPECT_EQ(day.window(), "08:00:00,18:00:00");
    // From 20:00 to 06:00 is ten hours across midnight, although the two written parts add up to
    // only 9:59:59.
    const visitors::TimeSetting night = visitors::parseTimeSetting("1", "20:00:00,23:59:59,00:00:00,06:00:00", d);
    EXPECT_EQ(night.hours, 10);
    EXPECT_TRUE(night.endsTomorrow);
    EXPECT_EQ(night.end, "06:00:00");
    // Mode "0" is the deadline form: the end is the day's closing time.
    const visitors::TimeSetting deadline = visitors::parseTimeSetting("0", "00:00:00,17:30:00", d);
    EXPECT_EQ(deadline.end, "17:30:00");
}

class Saves : public VisitorDb {
protected:
    // A complete row with no autoId, as for a new visitor. The blanks around the identity number
    // are deliberate, since the insert test expects them gone from the table. The window matches
    // the fixture's now: 10:00:00 plus two hours and one second, and judge is that same instant.
    visitors::VisitorRow row(const QString& name) {
        visitors::VisitorRow r;
        r.name = name;
        r.idNumber = " 440305199001011234 ";
        r.gender = "女";
        r.ethnic = "汉族";
        r.birthday = "1990-01-01";
        r.expireDate = "2035-01-01";
        r.phone = "13800000000";
        r.setTimeMode = "1";
        r.setTimeLen = "2";
        r.setTime = "10:00:00,12:00:01";
        r.judge = QDateTime(QDate(2027, 1, 1), QTime(12, 0, 1));
        return r;
    }
    QImage picture(int w = 320, int h = 240) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        return img;
    }
    // The trailing slash is required, because the expected paths join this text and the file name
    // directly.
    QString pictures() { return folder + "image/"; }
    const QDateTime now{QDate(2027, 1, 1), QTime(10, 0, 0)};
};

TEST_P(Saves, InsertWritesTheRowAndBothPicturesAndATerminalGetsItsEndTime) {
    visitors::VisitorRow r = row("周一");
    const QString face = photo("face.jpeg", 1, 640, "JPEG");  // ".jpeg" is a JPEG too
    const QString card = photo("card.bmp", 0, 102, "BMP");
    // Each picture is passed as the loaded image together with the path of its source file. The
    // row is passed by reference, and the new id and both stored paths are read back from it
    // below.
    const visitors::SaveResult s =
        visitors::saveVisitor(conn(), r, {QImage(face), face}, {QImage(card), card}, pictures(), now);
    ASSERT_TRUE(s.ok()) << s.error.toStdString();
    EXPECT_TRUE(visitors::isSafeVisitorId(r.personId));
    EXPECT_EQ(r.personId.size(), 32);
    EXPECT_EQ(r.facePath, pictures() + r.personId + "snapPic.jpg");
    EXPECT_EQ(r.idPath, pictures() + r.personId + "comparePic.jpg");
    // The 640 pixel width survives the save, so a picture of this size is not scaled down.
    EXPECT_EQ(QImage(r.facePath).width(), 640);
    EXPECT_FALSE(QImage(r.idPath).isNull());
    EXPECT_EQ(QDir(pictures()).entryList(QDir::Files).size(), 2);  // no side files left
    EXPECT_EQ(count("Vis_IsPower = 0 AND Vis_VerifyState = '未审核' AND Vis_IdNum = '440305199001011234' AND "
                    "Vis_ID = Vis_IdNum AND Vis_Check = 0 AND VisS_SetTimeMode = '1' AND VisS_SetTimeLen = '2' AND "
                    "VisS_SetTime = '10:00:00,12:00:01' AND Vis_FaceId1 = ''"),
          1);
    EXPECT_EQ(value("SELECT Vis_CreateTimeInt FROM FC_Visitor").toLongLong(), app::LocalToStoredSeconds(now));
    // What the terminal receives: the end of the window, today.
    app::TDevInfo_Visitor t;
    // The terminal's own window, 08:00 to 18:00, differs from the visitor's on purpose: the
    // 12:00:01 expected below can only come from the visitor's row.
    t.ip = "127.0.0.2";
    t.VisS_SetTime = "08:00:00,18:00:00";
    t.VisS_SetTimeMode = "1";
    const std::vector<app::TDownVisitorInfo> sent = app::collectVisitors(conn(), t, now);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].endTime, "2027-01-01 12:00:01");
    EXPECT_EQ(sent[0].passPeriod, "00:00:00,12:00:01");
    EXPECT_EQ(sent[0].picturePath, r.facePath);
    EXPECT_EQ(sent[0].idNum, "440305199001011234");
}

TEST_P(Saves, UpdateSendsAgainAndAFailedSaveLeavesNothingBehind) {
    visitors::VisitorRow r = row("周二");
    const QString face = photo("face.jpg", 1, 320);
    ASSERT_TRUE(visitors::saveVisitor(conn(), r, {QImage(face), face}, {}, pictures(), now).ok());
    // Puts the row into state 1 with a mark, so the edit below has something to reset: it must
    // return to state 0 and lose the mark.
    exec("UPDATE FC_Visitor SET Vis_IsPower = 1, Vis_Check = :on", {{"on", db::flagValue(conn().engine(), true)}});
    const QByteArray before = QByteArray::fromStdString(testkit::readFile(r.facePath.toStdString()));
    // An edit: sent again, unmarked, review state unchanged without a verdict.
    visitors::VisitorRow e = r;
    // An edit names its row by the automatic key; the row as first inserted does not carry it, so
    // it is read from the table.
    e.autoId = value("SELECT Vis_AutoId FROM FC_Visitor").toString();
    e.note = "改过";
    // The picture's source path is the stored file itself, so this save reads from and replaces
    // the same file.
    ASSERT_TRUE(visitors::saveVisitor(conn(), e, {picture(), r.facePath}, {}, pictures(), now).ok());
    EXPECT_EQ(count("Vis_IsPower = 0 AND Vis_Check = 0 AND Vis_Note = '改过' AND Vis_VerifyState = '未审核'"), 1);
    // With a verdict set, the review state follows it; the save before had none and left 未审核 in
    // place.
    e.verdict = "已拒绝";
    ASSERT_TRUE(visitors::saveVisitor(conn(), e, {picture(), r.facePath}, {}, pictures(), now).ok());
    EXPECT_EQ(count("Vis_VerifyState = '已拒绝'"), 1);
    // Taken after the last good save. Every failing case below must leave the stored face picture
    // with exactly these bytes.
    const QByteArray edited = QByteArray::fromStdString(testkit::readFile(r.facePath.toStdString()));

    struct Row {
        const char* name;
        visitors::PictureSource face, idCard;
        QString autoId;
        visitors::SaveFault want;
    };
    const QString gif = folder + "face.gif";
    // The copy has JPEG content under a .gif name, so the refusal in "unknownKind" comes from the
    // extension and not from an unreadable picture.
    QFile::copy(face, gif);
    // The cases fail at successively later points. In "idBoxEmpty" the face is good and the
    // identity picture fails; in "rowGone" both pictures are good and the update finds no row
    // 99999. In these two a new face picture may already have been prepared, so they show that the
    // old one stays in place.
    const Row rows[] = {
        {"noFaceFile", {QImage(face), folder + "missing.jpg"}, {}, e.autoId, visitors::SaveFault::FacePictureMissing},
        {"rejectedPhotoEmptyBox", {QImage(), face}, {}, e.autoId, visitors::SaveFault::FacePictureFailed},
        {"unknownKind", {QImage(face), gif}, {}, e.autoId, visitors::SaveFault::FacePictureFailed},
        {"idBoxEmpty", {QImage(face), face}, {QImage(), face}, e.autoId, visitors::SaveFault::IdPictureFailed},
        {"rowGone", {QImage(face), face}, {QImage(face), face}, "99999", visitors::SaveFault::Database},
    };
    for (const Row& x : rows) {
        SCOPED_TRACE(x.name);
        visitors::VisitorRow w = e;
        w.autoId = x.autoId;
        w.note = "不该写入";
        EXPECT_EQ(visitors::saveVisitor(conn(), w, x.face, x.idCard, pictures(), now).fault, x.want);
        EXPECT_EQ(count("Vis_Note = '不该写入'"), 0);
        // One file in the folder means that neither a comparePic.jpg nor a temporary file was left
        // by the failed save.
        EXPECT_EQ(QDir(pictures()).entryList(QDir::Files), QStringList{r.personId + "snapPic.jpg"});
        EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(r.facePath.toStdString())), edited);
    }
    // Gives the byte comparison its meaning: the failing saves offer the first photo again, so a
    // wrongly replaced file would look like before, and that has to differ from edited.
    EXPECT_NE(before, edited);
    // An id that cannot name a file is refused before anything is written.
    visitors::VisitorRow bad = e;
    bad.personId = "../../x";
    EXPECT_EQ(visitors::saveVisitor(conn(), bad, {QImage(face), face}, {}, pictures(), now).fault,
              visitors::SaveFault::UnsafeId);
}

TEST_P(Saves, DeleteAndTheNewestMarked) {
    visitor("A", "甲", kDay.addSecs(60), 1);
    visitor("B", "乙", kDay.addSecs(120), 0);
    visitor("C", "丙", kDay.addSecs(180), 4);
    mark("Vis_PersonId IN ('A', 'B', 'C')");
    visitors::LoadedVisitor v;
    // C is the newest of the three marked rows, but state 4 keeps it out, so the choice falls on
    // B, created at 00:02 against A's 00:01.
    ASSERT_TRUE(visitors::loadNewestMarked(conn(), &v));
    EXPECT_EQ(v.personId, "B");  // the signed-out one is not listed
    EXPECT_EQ(v.judge, QDateTime(kDay.date().addDays(1), QTime(23, 59, 59)));
    EXPECT_EQ(visitors::countMarked(conn()), 2);
    // Deleting changes the state to 5 and keeps the rows. It returns the number changed, which
    // equals the count of listed marked rows just before.
    EXPECT_EQ(visitors::deleteMarked(conn()), 2);
    EXPECT_EQ(count("Vis_IsPower = 5"), 2);
    EXPECT_EQ(count("Vis_Check <> 0"), 1);  // the signed-out row keeps its stale mark until a listing
    EXPECT_FALSE(visitors::loadNewestMarked(conn(), &v));
}

TEST_P(Saves, ExportCellsAndPictureCopiesStayInTheFolder) {
    visitor("A", "=HYPERLINK(1)", kDay.addSecs(3600), 0, "440305199001011234", "13800000000", "", "已通过");
    QDir().mkpath(folder + "image");
    const QString face = photo("image/AsnapPic.jpg");
    // The second path contains "image/" followed by steps up the tree, so cutting the text at that
    // folder name would still lead out of the export folder.
    exec("UPDATE FC_Visitor SET Vis_PathPic1 = :p, Vis_PathPic2 = :q, Vis_Check = :on",
         {{"p", face}, {"q", QString("/nowhere/../../image/../../etc/passwd")}, {"on", db::flagValue(conn().engine(), true)}});
    std::vector<QStringList> rows;
    grid::Where w;
    w.add(visitors::kListedCondition);
    ASSERT_TRUE(visitors::exportRows(conn(), w, &rows));
    ASSERT_EQ(rows.size(), 1u);
    const QStringList& r = rows[0];
    // The formula is still plain text in the row; the apostrophe that stops a spreadsheet from
    // evaluating it is added later by csvBytes.
    EXPECT_EQ(r[2], "=HYPERLINK(1)");
    // The leading apostrophe makes a spreadsheet keep the 18 digits as text instead of rounding
    // them as a number. An empty value, like the card number at index 5, gets none.
    EXPECT_EQ(r[3], "'440305199001011234");
    EXPECT_EQ(r[4], "'13800000000");
    EXPECT_EQ(r[5], "");
    EXPECT_EQ(r[8], "'2026-12-30 01:00:00");
    EXPECT_EQ(r[9], "'2026-12-31 23:59:59");
    EXPECT_TRUE(grid::csvBytes({"x"}, rows).contains("\"'=HYPERLINK(1)\""));
    const QString out = folder + "export";
    // The result counts the files copied: the face picture only. Its place under SaveFacePic keeps
    // the path from "image/" onwards.
    EXPECT_EQ(visitors::copyExportPictures(rows, out), 1);
    EXPECT_TRUE(QFileInfo::exists(out + "/SaveFacePic/image/AsnapPic.jpg"));
    EXPECT_FALSE(QFileInfo::exists(out + "/etc/passwd"));
}

// Both fixture classes run once per engine, while the plain TEST cases above need no database and
// run once in all.
INSTANTIATE_TEST_SUITE_P(Engines, Register, testing::Values(Engine::Sqlite, Engine::MariaDb), visitortest::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, Saves, testing::Values(Engine::Sqlite, Engine::MariaDb), visitortest::engineName);

}  // namespace
