// The worker register's core on SQLite and MariaDB: the list filters, the
// delete that hands terminal rows to the download queue, the assignment,
// the work types with their guards, photo names, and the import and export
// (old template, missing photos, a line twice, teams of two units, a stored
// photo kept, apostrophes, GBK and UTF-8 files, a round trip with photos,
// a photo replaced only with its row).
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringEncoder>

#include "db/connection.h"
#include "persons/person_csv.h"
#include "site/tests/site_fixture.h"
#include "site/worker_csv.h"
#include "site/worker_import.h"
#include "site/workers.h"

using namespace site_test;

namespace {

// Runs the worker functions of site:: against a database and checks the rows, files and results
// they leave. Each TEST_P opens with SITE_DB, which provides the database d for the engine in the
// test's parameter. Rows go in through addWorkerRow, mark sets the selection flag that the
// marked-row functions act on, and d.texts and d.count read the outcome back. The import tests
// write a CSV and photos below d's folder and hand both to importFile, which fixes the clock and
// answers the photo question. The plain TESTs on photo names and CSV cells need no database, so
// they run once, not once per engine.
class Workers : public ::testing::TestWithParam<Backend> {};

// Inserts by SQL and not through site::insertWorker, so a test controls exactly what is stored.
// The face argument is a QVariant because a missing photo has two stored forms: the default
// QVariant gives NULL, an empty string gives an empty text. The row starts unmarked.
int addWorkerRow(Db& d, const QString& name, const QString& unit, const QString& team, const QString& id = {},
                 const QString& workType = "电工", const QString& isTeam = "否", const QVariant& face = QVariant()) {
    d.exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_IDNum, WI_WorkType, WI_IsTeam, WI_FacePath, "
           "WI_Select) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
           {name, unit, team, id, workType, isTeam, face});
    // The highest id is the new row's, as ids grow and no other insert comes between the two
    // statements.
    return d.count("SELECT MAX(WI_AutoId) FROM FC_WorkerInfo");
}

// The stored form of a set flag depends on the engine, so the value comes from db::flagValue and
// is not written as a literal.
void mark(Db& d, int id) {
    d.exec("UPDATE FC_WorkerInfo SET WI_Select = ? WHERE WI_AutoId = ?", {db::flagValue(d.conn().engine(), true), id});
}

// Adds WHERE only when the filter has a condition, because the keyword with nothing after it would
// be a syntax error. The same w goes to grid::run, which needs it for the values behind the
// placeholders. The names come back in QString order, so an expected list has to be sorted the
// same way before the two are compared.
QStringList names(Db& d, const grid::Where& w) {
    db::Query q(d.conn());
    const QString where = w.empty() ? QString() : " WHERE " + w.sql();
    EXPECT_TRUE(grid::run(q, "SELECT WI_Name FROM FC_WorkerInfo" + where + " ORDER BY WI_Name", w));
    QStringList out;
    for (; !q.eof(); q.next()) out << q.fieldText("WI_Name");
    out.sort();  // collations differ between the engines
    return out;
}

// Works on a copy, so rows read without ORDER BY can be compared whatever order the engine
// returns. Duplicates stay, so a row stored twice still shows as a difference.
std::vector<QString> sorted(std::vector<QString> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_P(Workers, FiltersCombineByAnd) {
    SITE_DB(d, GetParam());
    // 张三 and 张小三 share a character but differ in unit and team, while 张三 and 李四 share the unit and
    // the first digits of their numbers. This overlap is what lets a combined filter return fewer
    // rows than each of its parts.
    addWorkerRow(d, "张三", "一局", "木工班", "110101199001010011", "木工", "是", "PerPic/a.jpg");
    addWorkerRow(d, "李四", "一局", "木工班", "110101199001010022", "电工", "否", "");
    addWorkerRow(d, "王五", "二局", "水电班", "220101199001010033", "电工", "否");  // NULL photo
    addWorkerRow(d, "张小三", "二局", "水电班", "", "电工", "是", "PerPic/missing.jpg");
    using F = site::WorkerFilter;
    struct Row {
        const char* name;
        F filter;
        QStringList want;
    };
    // The filter's values go by position: text, unit, team, work type, leader, photo. In
    // textAndUnitAndLeader the text 三 leaves 张三 and 张小三, and the unit 二局 then drops 张三. In
    // percentIsText an unescaped % would match all four workers, so the expected empty list shows
    // that it is searched for as a character. The photo filter looks at the stored path, not the
    // disk: PerPic/missing.jpg counts as a photo.
    const Row rows[] = {
        {"nothing", {}, {"张三", "张小三", "李四", "王五"}},
        {"partOfName", {"三", {}, {}, {}, {}, F::Any}, {"张三", "张小三"}},
        {"partOfId", {"0101199001010022", {}, {}, {}, {}, F::Any}, {"李四"}},
        {"idPrefixNamesBoth", {"1101", {}, {}, {}, {}, F::Any}, {"张三", "李四"}},
        {"unit", {{}, "二局", {}, {}, {}, F::Any}, {"张小三", "王五"}},
        {"unitAndTeam", {{}, "一局", "木工班", {}, {}, F::Any}, {"张三", "李四"}},
        {"workType", {{}, {}, {}, "电工", {}, F::Any}, {"张小三", "李四", "王五"}},
        {"leader", {{}, {}, {}, {}, "是", F::Any}, {"张三", "张小三"}},
        {"withPhotoEvenMissingFile", {{}, {}, {}, {}, {}, F::WithPhoto}, {"张三", "张小三"}},
        {"withoutPhotoEmptyOrNull", {{}, {}, {}, {}, {}, F::WithoutPhoto}, {"李四", "王五"}},
        {"textAndUnitAndLeader", {"三", "二局", {}, {}, "是", F::Any}, {"张小三"}},
        {"percentIsText", {"%", {}, {}, {}, {}, F::Any}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QStringList want = r.want;
        want.sort();
        EXPECT_EQ(names(d, site::workerWhere(r.filter)), want);
    }
}

TEST_P(Workers, DeleteHandsTheTerminalRowsToTheQueueThenDeletesInOneGo) {
    SITE_DB(d, GetParam());
    const int a = addWorkerRow(d, "甲", "一局", "班"), b = addWorkerRow(d, "乙", "一局", "班"),
              c = addWorkerRow(d, "丙", "一局", "班"), keep = addWorkerRow(d, "丁", "一局", "班");
    // Every worker gets a row for devices 1 and 2, eight in all, each starting with 1 in both
    // columns. Any other value found later was therefore set by the delete.
    for (int id : {a, b, c, keep})
        for (int dev : {1, 2})
            d.exec("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_Opper, Pow_per_IsOK) VALUES (?, ?, 1, 1)", {dev, id});
    for (int id : {a, b, c}) mark(d, id);
    int deleted = 0;
    QString error;
    ASSERT_TRUE(site::deleteMarkedWorkers(d.conn(), &deleted, &error)) << error.toStdString();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(d.texts("SELECT WI_Name FROM FC_WorkerInfo"), (std::vector<QString>{"丁"}));
    // Three marked workers on two devices make six rows. They must outlive the workers, since they
    // are what the queue still has to carry out.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Power WHERE Pow_Opper = 3 AND Pow_per_IsOK = 2"), 6);
    // The unmarked worker's rows keep 1 and 1. The texts helper joins the columns of a row with a
    // semicolon.
    EXPECT_EQ(d.texts("SELECT Pow_Opper, Pow_per_IsOK FROM FC_Power WHERE Per_AutoId = ?", {keep}),
              (std::vector<QString>{"1;1", "1;1"}));
}

TEST_P(Workers, FirstMarkedIsTakenFromTheWholeTableInListOrder) {
    SITE_DB(d, GetParam());
    const int a = addWorkerRow(d, "甲", "A局", "班");
    const int b = addWorkerRow(d, "乙", "B局", "班");
    site::Worker w;
    // The result is a count and not a success flag: 0 says that the query found no marked row, 1
    // that w was filled.
    EXPECT_EQ(site::firstMarkedWorker(d.conn(), &w), 0);
    mark(d, a);
    mark(d, b);
    ASSERT_EQ(site::firstMarkedWorker(d.conn(), &w), 1);
    EXPECT_EQ(w.name, "乙");  // units descending
    EXPECT_EQ(w.id, b);
}

TEST_P(Workers, AssignmentMovesOnlyTheMarked) {
    SITE_DB(d, GetParam());
    const int a = addWorkerRow(d, "甲", "一局", "旧班");
    addWorkerRow(d, "乙", "一局", "旧班");
    // A known value in WI_TID lets the final check show that the assignment rewrites the unit and
    // team names and leaves this column alone, in the marked row too.
    d.exec("UPDATE FC_WorkerInfo SET WI_TID = 7");
    mark(d, a);
    ASSERT_TRUE(site::assignMarkedWorkers(d.conn(), "二局", "新班"));
    EXPECT_EQ(d.texts("SELECT WI_Name, WI_PName, WI_TName, WI_TID FROM FC_WorkerInfo ORDER BY WI_AutoId"),
              (std::vector<QString>{"甲;二局;新班;7", "乙;一局;旧班;7"}));
}

TEST_P(Workers, WorkTypeNamesAndGuards) {
    SITE_DB(d, GetParam());
    // The numbering starts at 1 and the counts below are exact only when the table is empty, so
    // types that came with the database go first.
    d.exec("DELETE FROM FC_WordMode");
    QString name;
    ASSERT_TRUE(site::addWorkType(d.conn(), &name));
    EXPECT_EQ(name, "新建工种1");
    ASSERT_TRUE(site::addWorkType(d.conn(), &name));
    EXPECT_EQ(name, "新建工种2");
    ASSERT_TRUE(site::addWorkType(d.conn(), &name));
    EXPECT_EQ(name, "新建工种3");
    // A gap is filled: the count + 1 would repeat "新建工种3".
    d.exec("DELETE FROM FC_WordMode WHERE WM_Name = '新建工种2'");
    ASSERT_TRUE(site::addWorkType(d.conn(), &name));
    EXPECT_EQ(name, "新建工种2");
    // Three rows after four additions and one removal. The 0 in WM_Default marks them as added
    // types, which deleteWorkTypes may remove when no worker uses them.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WordMode WHERE WM_Default = 0"), 3);

    // A row with WM_Default 1 is a default type: it can be renamed but not deleted.
    d.exec("INSERT INTO FC_WordMode (WM_Code, WM_Name, WM_Default) VALUES (10, '钢筋工', 1)");
    // The worker holds the type as text. A rename that changed FC_WordMode alone would leave this
    // worker with a type that no longer exists.
    addWorkerRow(d, "甲", "一局", "班", {}, "钢筋工");
    // A default type renames with its workers and stays a default type.
    EXPECT_EQ(site::renameWorkType(d.conn(), "钢筋工", "钢筋"), site::WorkTypeRename::Renamed);
    EXPECT_EQ(d.texts("SELECT WM_Default FROM FC_WordMode WHERE WM_Name = '钢筋'"), (std::vector<QString>{"1"}));
    EXPECT_EQ(d.texts("SELECT WI_WorkType FROM FC_WorkerInfo"), (std::vector<QString>{"钢筋"}));
    // The name of another type, or the unchanged name: refused, nothing changed.
    EXPECT_EQ(site::renameWorkType(d.conn(), "钢筋", "新建工种1"), site::WorkTypeRename::NameTaken);
    EXPECT_EQ(site::renameWorkType(d.conn(), "钢筋", "钢筋"), site::WorkTypeRename::NameTaken);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WordMode WHERE WM_Name = '钢筋'"), 1);

    // Puts 新建工种3 in use, which the third row of the table below depends on.
    addWorkerRow(d, "乙", "一局", "班", {}, "新建工种3");
    using D = site::WorkTypeDelete;
    struct Row {
        const char* name;
        QStringList ticked;
        D::Stop stop;
        QString at;
        int deleted;
    };
    // The order of these rows matters, as each works on the types the one before left. The second
    // deletes 新建工种1 and then stops at 钢筋, and that one deletion stays, so deleted is 1. The third
    // stops at 新建工种3 before it reaches 新建工种2, which is why the fourth can still delete it.
    const Row rows[] = {
        {"defaultFirstDeletesNothing", {"钢筋", "新建工种1"}, D::Default, "钢筋", 0},
        {"addedFirstThenStops", {"新建工种1", "钢筋"}, D::Default, "钢筋", 1},
        {"usedByAWorker", {"新建工种3", "新建工种2"}, D::InUse, "新建工种3", 0},
        {"free", {"新建工种2"}, D::None, "", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const D got = site::deleteWorkTypes(d.conn(), r.ticked);
        EXPECT_EQ(got.stop, r.stop);
        EXPECT_EQ(got.name, r.at);
        EXPECT_EQ(got.deleted, r.deleted);
    }
    // What remains is the type in use and the default type.
    EXPECT_EQ(sorted(d.texts("SELECT WM_Name FROM FC_WordMode")), sorted({"新建工种3", "钢筋"}));
}

TEST(WorkerPhotoNames, OnlyLettersDigitsAndTheIdsDigitsReachAPath) {
    struct Row {
        const char* name;
        const char* worker;
        const char* id;
        const char* face;
        const char* faceContinue;
        const char* idCard;
    };
    // The id keeps its digits and a capital X, so 1/2 becomes 12. In the last row x../ leaves
    // nothing, and the time stamp takes the id's place, as it does for an empty id. The worker's
    // name loses dots, slashes and spaces: ../../etc/x becomes etcx. The second form of the face
    // name leaves out the worker's name, and the card photo has _1 before the extension.
    const Row rows[] = {
        {"plain", "张三", "11010119900101001X", "PerPic/张三_11010119900101001X.jpg", "PerPic/11010119900101001X.jpg",
         "PerPic/张三_11010119900101001X_1.jpg"},
        {"noId", "张三", "", "PerPic/张三_01120000000.jpg", "PerPic/01120000000.jpg", "PerPic/张三_01120000000_1.jpg"},
        {"pathInName", "../../etc/x", "1/2", "PerPic/etcx_12.jpg", "PerPic/12.jpg", "PerPic/etcx_12_1.jpg"},
        {"lowerXIsNoDigit", "A b", "x../", "PerPic/Ab_01120000000.jpg", "PerPic/01120000000.jpg",
         "PerPic/Ab_01120000000_1.jpg"},
    };
    // The stamp starts with day 01 and hour 12 and goes on with zeros for the smaller parts of the
    // time. Year and month are not in it.
    const QString stamp = site::photoStamp(QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0)));
    EXPECT_EQ(stamp, "01120000000");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(site::faceFileName(r.worker, r.id, stamp), r.face);
        EXPECT_EQ(site::faceFileNameContinue(r.id, stamp), r.faceContinue);
        EXPECT_EQ(site::idCardFileName(r.worker, r.id, stamp), r.idCard);
    }
}

// ---- import and export -------------------------------------------------------------------------

QImage oneFace(int w = 64, int h = 48) {
    // Black with a white upper right quarter. At the default size the white part covers x 32 to 63
    // and y 0 to 23.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the image is returned.
    QPainter(&img).fillRect(w / 2, 0, w / 2, h / 2, Qt::white);
    return img;
}

// QImage::save creates no folders, so the path is made first, and nothing is saved if that fails.
// The file's extension selects the format.
bool saveAt(const QImage& img, const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && img.save(path);
}

// Quotes every cell and doubles the quotes inside, so commas and line breaks in a cell do not
// split it. The loop takes each cell by value because replace changes the string it is called on.
// A cell a"b is written as "a""b".
QString quoted(const QStringList& cells) {
    QStringList q;
    for (QString c : cells) q << "\"" + c.replace("\"", "\"\"") + "\"";
    return q.join(",") + "\r\n";
}

// Gives the twenty cells of one worker in column order. The two "1" cells stand for 是 and 建筑工人 in
// the database. Id and phone start with an apostrophe, as in an exported file, and the import has
// to remove it. Tests change cells by index: 14 is the address and 19 the photo.
QStringList line(const QString& name, const QString& unit, const QString& team, const QString& id,
                 const QString& photo = {}, const QString& workType = "电工") {
    return {name, unit, team, "1", "1", workType, "'" + id, "'13800000000", "IC1", "2024-01-01", "本科", "群众", "汉",
            "1990-01-01", "住址", "公安局", "2013.02.17-2033.02.17", "联系人", "13900000000", photo};
}

// Keeps the number of questions beside the outcome, so a test can tell one question for the whole
// run from one for each missing photo.
struct ImportRun {
    persons::ImportOutcome out;
    int questions = 0;
};

// The two folders have different roles: photoFolder is where the photo cells of the CSV are looked
// up, programFolder is where the import puts its own copies under PerPic. The fixed time keeps any
// name built from the clock repeatable.
ImportRun importFile(Db& d, const QString& csv, const QString& photos, bool goOn = true) {
    site::WorkerImportOptions o;
    o.csvPath = csv;
    o.photoFolder = photos;
    o.programFolder = QString::fromStdString(d.folder().str());
    o.now = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0));
    ImportRun r;
    persons::ImportHooks h;
    // The lambda counts into r by reference, so r is declared before h and outlives it.
    h.askContinueWithoutPhotos = [&r, goOn] {
        ++r.questions;
        return goOn;
    };
    r.out = site::runWorkerImport(d.conn(), o, h);
    return r;
}

// Returns void because ASSERT_TRUE can only be used in such a function. A failed open marks the
// test as failed and leaves this helper, but the caller goes on. An existing file is overwritten,
// and the destructor of f flushes and closes it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_P(Workers, ImportEdgeCases) {
    SITE_DB(d, GetParam());
    const QString dir = QString::fromStdString(d.folder().str()) + "in/";
    ASSERT_TRUE(saveAt(oneFace(), dir + "Pic/1.jpg"));
    // A stored photo that a later line without a usable photo must keep.
    addWorkerRow(d, "老王", "一局", "木工班", "110000000000000009", "电工", "否", "PerPic/old.jpg");
    QString text = quoted(site::workerCsvHeader(QStringList(20, "t")));
    text += quoted(line("甲", "一局", "木工班", "110000000000000001", "Pic\\1.jpg"));
    text += quoted(line("甲", "一局", "木工班", "110000000000000001", "Pic\\1.jpg"));  // twice: updated
    text += quoted(line("老王", "一局", "木工班", "110000000000000009", "Pic\\gone.jpg"));
    text += quoted(line("乙", "二局", "木工班", "110000000000000002"));  // the team is the first unit's
    text += quoted(line("", "一局", "木工班", "110000000000000003"));   // no name
    QStringList apostrophes = line("O'Brien", "一局", "木工班", "110000000000000004");
    apostrophes[14] = "'前'后";
    text += quoted(apostrophes);
    // Together with 老王's line these make five lines whose photo is missing, yet the question comes
    // once. After the answer to go on, 戊 is stored without a photo although Pic\1.jpg exists.
    for (int i = 5; i <= 8; ++i) text += quoted(line(QString("缺%1").arg(i), "一局", "钢筋班", QString("11000000000000000%1").arg(i), "Pic\\none.jpg"));
    text += quoted(line("戊", "一局", "钢筋班", "110000000000000010", "Pic\\1.jpg", "焊工"));  // photos skipped now
    // Three filled cells and sixteen empty ones make 19 fields, one short of the twenty a line
    // needs. This ends the import with OldTemplate, so 后 on the next line is not read in.
    text += "\"only\",\"19\",\"fields\"" + QString(",\"\"").repeated(16) + "\r\n";
    text += quoted(line("后", "一局", "木工班", "110000000000000011"));  // after the old-template line
    writeBytes(dir + "w.csv", text.toUtf8());

    const ImportRun r = importFile(d, dir + "w.csv", dir);
    // The status tells how the run ended, not that nothing was stored: the lines before the short
    // one stay in the database.
    EXPECT_EQ(r.out.status, persons::ImportOutcome::OldTemplate);
    EXPECT_EQ(r.questions, 1);
    // 甲 twice, 老王, O'Brien, the four without photos, 戊.
    EXPECT_EQ(r.out.stored, 9);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_Name = '甲'"), 1);
    EXPECT_EQ(d.texts("SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_Name = '甲'"),
              (std::vector<QString>{"PerPic/甲_110000000000000001.jpg"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(d.folder().str()) + "PerPic/甲_110000000000000001.jpg"));
    EXPECT_EQ(d.texts("SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_Name = '老王'"),
              (std::vector<QString>{"PerPic/old.jpg"}));
    EXPECT_EQ(d.texts("SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_Name = '戊'"), (std::vector<QString>{""}));
    // The team of another unit is not made twice: the line fails.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_TeamInfo WHERE TI_Name = '木工班'"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_Name = '乙'"), 0);
    // The unit named by 乙's line is there even though the line itself was refused.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits WHERE PU_Name = '二局'"), 1);
    // Only a cell's leading apostrophe goes.
    EXPECT_EQ(d.texts("SELECT WI_IDNum, WI_Phone, WI_Address FROM FC_WorkerInfo WHERE WI_Name = 'O''Brien'"),
              (std::vector<QString>{"110000000000000004;13800000000;前'后"}));
    // The cells hold 1 and 1, while the table holds the words they stand for.
    EXPECT_EQ(d.texts("SELECT WI_IsTeam, WI_Type FROM FC_WorkerInfo WHERE WI_Name = 'O''Brien'"),
              (std::vector<QString>{"是;建筑工人"}));
    // A work type that the table lacks is added by the import, and as an added type, not as a
    // default one.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WordMode WHERE WM_Name = '焊工' AND WM_Default = 0"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_Name = '后'"), 0);
    // Failed lines are listed with their line numbers.
    const QStringList issues = persons::importIssueLines(r.out.issues);
    const QString all = issues.join("\n");
    EXPECT_TRUE(all.contains("第5行")) << all.toStdString();  // 乙
    EXPECT_TRUE(all.contains("已属于其他参建单位"));
    EXPECT_TRUE(all.contains("第6行"));  // no name
    EXPECT_TRUE(all.contains("第4行"));  // 老王's missing photo, stored

    // "No" at the photo question ends at once.
    d.exec("DELETE FROM FC_WorkerInfo");
    const ImportRun stop = importFile(d, dir + "w.csv", dir, false);
    EXPECT_EQ(stop.out.status, persons::ImportOutcome::Stopped);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_Name = '戊'"), 0);

    // A header alone imports nothing.
    writeBytes(dir + "h.csv", quoted(site::workerCsvHeader(QStringList(20, "t"))).toUtf8());
    const ImportRun empty = importFile(d, dir + "h.csv", dir);
    // An import without data lines is a normal end, not an error.
    EXPECT_EQ(empty.out.status, persons::ImportOutcome::Done);
    EXPECT_EQ(empty.out.read, 0);
}

// A line that is not stored leaves the stored photo of its worker as it
// was, byte for byte, with no staging file beside it.
TEST_P(Workers, ImportReplacesAPhotoOnlyWithItsRow) {
    SITE_DB(d, GetParam());
    const QString pf = QString::fromStdString(d.folder().str());
    const QString dir = pf + "in/";
    ASSERT_TRUE(saveAt(oneFace(), dir + "Pic/1.jpg"));
    // Team and unit exist beforehand, so 乙's line, which names the same team under 二局, meets a
    // team that already belongs to another unit.
    addTeam(d, "木工班", addUnit(d, "一局"));
    addUnit(d, "二局");
    // The stored paths are the very names the import gives to photos of these workers, name and id
    // joined by an underscore. Copying a new photo before its row is stored would therefore
    // overwrite them.
    addWorkerRow(d, "乙", "一局", "木工班", "110000000000000002", "电工", "否", "PerPic/乙_110000000000000002.jpg");
    addWorkerRow(d, "丙", "一局", "木工班", "110000000000000003", "电工", "否", "PerPic/丙_110000000000000003.jpg");
    // The files hold a short text with their own name, not a picture, so any rewriting or mixing
    // up of the two shows in the comparison.
    for (const char* f : {"乙_110000000000000002.jpg", "丙_110000000000000003.jpg"})
        writeBytes(pf + "PerPic/" + f, QByteArray("stored ") + f);
    QString text = quoted(site::workerCsvHeader(QStringList(20, "t")));
    text += quoted(line("乙", "二局", "木工班", "110000000000000002", "Pic\\1.jpg"));  // the team is 一局's: refused
    text += quoted(line("丙", "一局", "木工班", "110000000000000003", "Pic\\1.jpg"));  // its update fails
    text += quoted(line("丁", "一局", "木工班", "110000000000000004", "Pic\\1.jpg"));  // stored
    writeBytes(dir + "w.csv", text.toUtf8());
    // From here an UPDATE of FC_WorkerInfo fails while an INSERT still works. 丙 is already stored
    // and needs the update, 丁 is new and is inserted, so one run covers a failing and a succeeding
    // line.
    refuseChanges(d, "no_update", "UPDATE", "FC_WorkerInfo");

    const ImportRun r = importFile(d, dir + "w.csv", dir);
    EXPECT_EQ(r.out.stored, 1);
    for (const char* f : {"乙_110000000000000002.jpg", "丙_110000000000000003.jpg"}) {
        QFile stored(pf + "PerPic/" + f);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << f;
        EXPECT_TRUE(stored.readAll() == QByteArray("stored ") + f) << f;
    }
    // Loading the file as a picture shows that the new photo was written whole, not just named in
    // the row.
    EXPECT_FALSE(QImage(pf + "PerPic/丁_110000000000000004.jpg").isNull());
    // The full listing would reveal any leftover file. The names stand in code point order, 丁
    // before 丙 before 乙.
    EXPECT_EQ(QDir(pf + "PerPic").entryList(QDir::Files, QDir::Name),
              (QStringList{"丁_110000000000000004.jpg", "丙_110000000000000003.jpg", "乙_110000000000000002.jpg"}));
}

TEST_P(Workers, ExportThenImportGivesTheSameRows) {
    SITE_DB(d, GetParam());
    const QString pf = QString::fromStdString(d.folder().str());
    ASSERT_TRUE(saveAt(oneFace(80, 60), pf + "PerPic/a.jpg"));
    // Each field carries something that a CSV or a spreadsheet can spoil: quotes in the name, a
    // comma in the unit, a leading equals sign, a leading zero in the phone, and an address with
    // an apostrophe in front, a comma and a line break.
    site::Worker tricky;
    tricky.name = "张\"三\"";
    tricky.unit = "中建,一局";
    tricky.team = "木工班";
    tricky.isTeam = "是";
    tricky.type = "管理人员";
    tricky.workType = "=SUM(A1)";
    tricky.idNum = "11010119900101001X";
    tricky.phone = "0755123";
    tricky.address = "'引号开头, 带逗号\r\n第二行";
    tricky.facePath = "PerPic/a.jpg";
    ASSERT_TRUE(site::insertWorker(d.conn(), &tricky));
    // The second worker has no id, phone, address or photo, so empty cells make the round trip as
    // well.
    site::Worker plain;
    plain.name = "李四";
    plain.unit = "二局";
    plain.team = "水电班";
    plain.isTeam = "否";
    plain.type = "建筑工人";
    plain.workType = "电工";
    ASSERT_TRUE(site::insertWorker(d.conn(), &plain));
    // The export takes its rows from markedWorkers, which returns marked ones, so both are marked.
    d.exec("UPDATE FC_WorkerInfo SET WI_Select = ?", {db::flagValue(d.conn().engine(), true)});
    std::vector<site::Worker> rows;
    ASSERT_TRUE(site::markedWorkers(d.conn(), {}, &rows));
    ASSERT_EQ(rows.size(), 2u);
    const QString out = pf + "out";
    const QString csv = site::exportWorkersWithPhotos(out, pf, QDate(2025, 3, 1),
                                                      site::workerCsvHeader(QStringList(20, "t")), rows);
    // The file is named after the date passed in, here 20250301. The test stops if this differs,
    // since everything below reads that file.
    ASSERT_EQ(csv, out + "/20250301.csv");
    EXPECT_TRUE(QFile::exists(out + "/PerPic/a.jpg"));
    // WI_FacePath is left out of the comparison, because the import gives a photo a name of its
    // own. The photo is checked separately in the loop.
    const auto before = sorted(d.texts("SELECT WI_Name, WI_PName, WI_TName, WI_IsTeam, WI_Type, WI_WorkType, "
                                       "WI_IDNum, WI_Phone, WI_Address FROM FC_WorkerInfo"));
    ASSERT_EQ(before.size(), 2u);

    // The same file as UTF-8 (as written) and recoded as GBK without the mark.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray utf8 = f.readAll();
    f.close();
    QStringEncoder gbk("GB18030");
    // The first three bytes are the UTF-8 mark and are cut off before recoding, so the importer
    // has to recognise the encoding from the content. GB18030 contains GBK.
    writeBytes(out + "/gbk.csv", gbk.encode(QString::fromUtf8(utf8.mid(3))));
    for (const QString& file : {csv, out + "/gbk.csv"}) {
        SCOPED_TRACE(file.toStdString());
        // Rows and photo are removed before each import, so what is found afterwards can only come
        // from the exported files.
        d.exec("DELETE FROM FC_WorkerInfo");
        QFile::remove(pf + "PerPic/a.jpg");
        const ImportRun r = importFile(d, file, out + "/PerPic/");  // the folder's PerPic is not doubled
        EXPECT_EQ(r.out.status, persons::ImportOutcome::Done);
        EXPECT_EQ(r.out.stored, 2);
        EXPECT_EQ(sorted(d.texts("SELECT WI_Name, WI_PName, WI_TName, WI_IsTeam, WI_Type, WI_WorkType, WI_IDNum, "
                                 "WI_Phone, WI_Address FROM FC_WorkerInfo")),
                  before);
        const auto photo = d.texts("SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_IDNum = '11010119900101001X'");
        ASSERT_EQ(photo.size(), 1u);
        EXPECT_TRUE(QFile::exists(pf + photo[0])) << photo[0].toStdString();
    }
}

TEST(WorkerCsv, TemplateAndCells) {
    // With no workers the result is the template: the header and one sample line, hence two rows.
    // The header function adds the hints for 1 and 0 to the fourth and fifth titles.
    const QByteArray bytes = site::workerCsv(site::workerCsvHeader(QStringList(20, "t")), {});
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto rows = persons::parsePersonCsv(bytes);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][3], "t(1是/0否)");
    EXPECT_EQ(rows[0][4], "t(1建筑工人/0管理人员)");
    EXPECT_EQ(rows[1].size(), 20);
    EXPECT_EQ(rows[1][6], "440118199010231234");  // written after an apostrophe
    EXPECT_EQ(rows[1][16], "2013.02.17-2033.02.17");
    // Looks at the raw text, because the parser has already taken the apostrophe off in rows.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains("\"'440118199010231234\""));
    site::Worker w;
    w.isTeam = "否";
    w.type = "管理人员";
    const QStringList cells = site::workerCsvCells(w);
    // The opposite case to the cells of line(): 否 and 管理人员 are both written as 0.
    EXPECT_EQ(cells[3], "0");
    EXPECT_EQ(cells[4], "0");
    EXPECT_EQ(cells[6], "'");  // also when empty
}

// Runs each TEST_P once per engine. The lambda puts the engine's name into the test name, so a
// failure shows where it happened.
INSTANTIATE_TEST_SUITE_P(Engines, Workers, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
