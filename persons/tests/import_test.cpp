// The batch person import on SQLite and MariaDB: an exported register read
// back into an empty database, old-template lines, departments, templates,
// the photo question, refused codes and photo paths, GBK and UTF-8 files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <map>

#include "persons/person_csv.h"
#include "persons/person_import.h"
#include "persons/photo.h"
#include "persons_fixture.h"

namespace {

using persons::ImportOutcome;

// The titles stand in cell order, and the numeric indexes in the tests below rely on it: 0 is the
// code, 2 the ID number, 3 the card, 4 the department, 16 the photo, 17 the note.
const QStringList kTitles{"编号", "姓名", "身份证", "卡号", "部门", "职位", "模板", "通行", "有效", "有效期",
                          "性别", "生日", "电话", "民族", "地址", "联系", "照片", "备注"};

// One CSV line of 18 quoted values.
QString line(const QStringList& v) {
    QStringList cells;
    // QStringList::value gives an empty string past the end of the list, so a short list still
    // yields 18 cells. A line with too few cells has to be written by hand, as the old-template
    // test does.
    for (int i = 0; i < 18; ++i) cells << persons::csvCell(persons::csvFields()[i], v.value(i));
    return cells.join(",") + "\r\n";
}

// Builds a line that passes every check, so a test changes just the field it is about. The ID and
// card numbers are the same for every row, so tests that store several rows also rely on the
// import accepting repeated ones.
QStringList row(const QString& code, const QString& name, const QString& dep = "软件部", const QString& photo = {},
                const QString& templ = "无", const QString& pos = "工程师") {
    return {code, name, "440118199010231234", "1234", dep, pos, templ, "人脸模式", "1", "2099-12-31 23:59:59", "男",
            "1990-10-23", "15099912345", "汉", "广东省深圳市", "南头关", photo, "备注"};
}

// Each test runs once per engine, with its own program folder and a photo folder inside it. The
// tests go through the real files and tables, and the helpers read the results back with plain
// SQL.
class Import : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(GetParam(), pf, &why)) << why;
        // The paths are joined by plain concatenation, so the program folder text has to end in a
        // slash, and photos keeps one too.
        program = QString::fromStdString(pf.str());
        photos = program + "photos/";
        QDir().mkpath(photos + "Pic");
    }
    // Writes under the program folder and replaces a file of the same name. The QFile closes when
    // the function returns, so the bytes are on disk before the import opens the path.
    QString writeCsv(const QString& text, bool gbk = false, const QString& name = "in.csv") {
        const QString path = program + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes;
        if (gbk) {
            // The GB18030 branch writes no byte order mark, while the other branch puts the UTF-8
            // mark first. The reader therefore has to tell the two encodings apart by content
            // alone.
            QStringEncoder enc("GB18030");
            bytes = enc.encode(text);
        } else {
            bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        }
        f.write(bytes);
        return path;
    }
    // The suffix of rel picks the image format, and missing folders are made on the way. Different
    // sizes or colours let a test tell which picture ended up in the store.
    void photo(const QString& rel, int w = 40, int h = 50, QColor c = Qt::red) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        const QString path = photos + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(img.save(path));
    }
    // Answer 1 means continue without photos, and any other number means stop. The current time is
    // fixed so that a default validity date can be compared as text.
    ImportOutcome run(const QString& csv, int answer = 1, int* asked = nullptr, const QString& startNode = {}) {
        persons::ImportOptions o;
        o.csvPath = csv;
        o.photoFolder = photos;
        o.programFolder = program;
        o.scene = 0;
        o.startNode = startNode;
        o.nowText = "2026-12-31 12:00:00";
        persons::ImportHooks h;
        h.askContinueWithoutPhotos = [answer, asked] {
            // The caller's counter is raised on every call of the hook, so a test sees how often
            // the question came up, not just its effect.
            if (asked) ++*asked;
            return answer == 1;
        };
        return persons::runPersonImport(pdb.conn, o, h);
    }
    // The column name goes straight into the SQL, so it may be an expression, while the code is
    // bound.
    QString field(const QString& code, const QString& column) {
        db::Query q(pdb.conn);
        q.setSql("SELECT " + column + " AS v FROM FC_person WHERE Per_PersonCode = :c");
        q.bind("c", code);
        EXPECT_TRUE(q.open());
        return q.eof() ? QString("<none>") : q.fieldText("v");
    }
    // Looks at rows with OS_Mark 1 only, because positions and enterprises share the table under
    // marks 2 and 3. Returns -1 when the department does not exist, and then leaves upper
    // untouched.
    int departmentLevel(const QString& name, int* upper = nullptr) {
        db::Query q(pdb.conn);
        q.setSql("SELECT OS_Lev, OS_UpperID FROM FC_OrganizationalStructure WHERE OS_Mark = 1 AND OS_Address1 = :n");
        q.bind("n", name);
        EXPECT_TRUE(q.open());
        if (q.eof()) return -1;
        if (upper) *upper = q.fieldInt("OS_UpperID");
        return q.fieldInt("OS_Lev");
    }

    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    QString program, photos;
};

TEST_P(Import, ExportedRegisterImportsBackWithTheSameRowsAndPhotos) {
    // The source register: three persons with photos in two departments,
    // exported with their photos.
    const QStringList codes{"10001", "10002", "10003"};
    // The widths 30, 31 and 32 make each picture recognisable after the round trip, so photos
    // swapped between persons would show.
    for (int i = 0; i < codes.size(); ++i) {
        pdb.addPerson(codes[i], "人员" + QString::number(i), i == 2 ? "测试组" : "研发部", "工程师",
                      "44011819901023123" + QString::number(i), 1, "PerPic\\" + codes[i] + ".jpg");
        QImage img(30 + i, 40, QImage::Format_RGB32);
        img.fill(QColor(10 * i, 100, 200));
        QDir().mkpath(program + "PerPic");
        ASSERT_TRUE(img.save(program + "PerPic/" + codes[i] + ".jpg"));
    }
    pdb.exec("UPDATE FC_person SET Per_Gender = '女', Per_Phone = '13800000000', Per_IsJudge = 1, "
             "Per_JudgeDatetime = '2030-01-01 00:00:00', Per_PowerMode = '无', Per_Note = 'n', "
             "Per_InOutMode = '人脸模式'");
    // The photo path is not in this list because its form changes: the source rows hold a
    // backslash, the imported ones a forward slash. It is checked separately below.
    const QStringList columns{"Per_Name", "Per_ID", "Per_Address1", "Per_Address2", "Per_Gender", "Per_Phone",
                              "Per_PowerMode", "Per_IsJudge", "Per_JudgeDatetime", "Per_Note", "Per_InOutMode"};
    // The values are read before the export and the deletes, since afterwards the import is the
    // only source of the rows. The key is column name plus code.
    std::map<QString, QString> before;
    for (const QString& col : columns)
        for (const QString& code : codes) before[col + code] = field(code, col);
    db::Query q(pdb.conn);
    q.setSql("SELECT * FROM FC_person ORDER BY Per_AutoId");
    ASSERT_TRUE(q.open());
    const QString exportDir = program + "export";
    const QString csv = persons::OutPutDBGridToCSVEX(kTitles, q, exportDir, program, QDate(2026, 12, 31));
    ASSERT_FALSE(csv.isEmpty());
    q.close();

    // An empty database and picture store; the photos from the export's PerPic.
    pdb.exec("DELETE FROM FC_person");
    // Emptying this table removes positions as well as departments, so the level and OS_Mark 2
    // checks below prove that the import creates both again.
    pdb.exec("DELETE FROM FC_OrganizationalStructure");
    // With the old pictures gone, a file found in PerPic after the run can only have come from the
    // import.
    QDir(program + "PerPic").removeRecursively();
    // The chosen folder is itself named PerPic, the name the stored photo paths begin with. The
    // photo path test at the end of the file covers that overlap on its own.
    photos = exportDir + "/PerPic/";
    const ImportOutcome out = run(csv);
    EXPECT_EQ(out.status, ImportOutcome::Done);
    EXPECT_EQ(out.stored, 3);
    EXPECT_TRUE(out.issues.empty()) << persons::importIssueLines(out.issues).join("\n").toStdString();
    for (const QString& col : columns)
        for (const QString& code : codes)
            EXPECT_EQ(field(code, col), before[col + code]) << col.toStdString() << " " << code.toStdString();
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(field(codes[i], "Per_PathPic1"), "PerPic/" + codes[i] + ".jpg");
        const QImage back(program + "PerPic/" + codes[i] + ".jpg");
        ASSERT_FALSE(back.isNull()) << codes[i].toStdString();
        // Only the size is compared, because saving as JPEG may change pixel values.
        EXPECT_EQ(back.size(), QSize(30 + i, 40));
    }
    EXPECT_EQ(departmentLevel("研发部"), 1);
    EXPECT_EQ(departmentLevel("测试组"), 1);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 2 AND OS_Address2 = '工程师'"), 1);
    EXPECT_EQ(field("10001", "Per_Source"), "2");

    // A second run updates in place: no new rows.
    const ImportOutcome again = run(csv);
    // Updated rows count as stored too, so the number is 3 again while the table still holds three
    // persons.
    EXPECT_EQ(again.stored, 3);
    EXPECT_EQ(pdb.count("FC_person"), 3);
}

// Five data lines give four persons. The first three vary the department and template fields, the
// fourth carries unusable or empty values to bring out the defaults, and the fifth has no code and
// is refused.
TEST_P(Import, DepartmentPathsTemplatesAndDefaults) {
    pdb.addDevice("10.0.0.5");
    pdb.addTemplate("测试模板", "10.0.0.5", 3);
    QString text = line(kTitles);
    // A comma separates the levels of a department path: "总部,研发部" gives 总部 at level 1 and 研发部 at
    // level 2 under it. The person gets the last element only.
    text += line(row("1", "甲", "总部,研发部", {}, "测试模板"));
    text += line(row("2", "乙", "", {}, ""));
    // A path that begins with the name for ungrouped persons ends there: the person is stored as
    // 未分组 and no department 其他 is made.
    text += line(row("3", "丙", "未分组,其他", {}, "无"));
    QStringList r4 = row("4", "丁", "总部,研发部");
    // Index 7 is the pass mode, 8 the validity flag, 9 the validity date and 17 the note.
    r4[7] = "未知模式";
    r4[8] = "yes";
    r4[9] = "";
    r4[17] = "";
    text += line(r4);
    text += line(row("", "无编号"));
    const ImportOutcome out = run(writeCsv(text));
    EXPECT_EQ(out.status, ImportOutcome::Done);
    EXPECT_EQ(out.stored, 4);
    int upper = 0;
    EXPECT_EQ(departmentLevel("总部"), 1);
    // The id is looked up by name so that the parent link of 研发部 is compared with the actual row,
    // not with an assumed number.
    const int top = [&] {
        db::Query q(pdb.conn);
        q.setSql("SELECT OS_AutoId FROM FC_OrganizationalStructure WHERE OS_Address1 = '总部'");
        return q.open() ? q.fieldInt("OS_AutoId") : -1;
    }();
    EXPECT_EQ(departmentLevel("研发部", &upper), 2);
    EXPECT_EQ(upper, top);
    EXPECT_EQ(field("1", "Per_Address1"), "研发部");
    EXPECT_EQ(field("2", "Per_Address1"), "未分组");
    EXPECT_EQ(field("3", "Per_Address1"), "未分组");
    EXPECT_EQ(departmentLevel("其他"), -1);
    // Templates: a named one grants its terminals; "无" and empty grant nothing.
    EXPECT_EQ(field("1", "Per_PowerMode"), "测试模板");
    // The only row belongs to person 1, as the named template lists a single terminal.
    EXPECT_EQ(pdb.count("FC_Power"), 1);
    // An empty template field and "无" grant nothing alike but are stored differently: the empty
    // one becomes "全天候通行", while "无" is kept as written.
    EXPECT_EQ(field("2", "Per_PowerMode"), "全天候通行");
    EXPECT_EQ(field("3", "Per_PowerMode"), "无");
    // Pass mode, validity flag and date, note defaults.
    EXPECT_EQ(field("4", "Per_InOutMode"), "人脸或刷卡模式");
    // The mode is stored as text and as a number that must agree. An unknown text falls back to
    // the mode numbered 3, while "人脸模式" is 1.
    EXPECT_EQ(field("4", "Per_InOutModeInt"), "3");
    EXPECT_EQ(field("1", "Per_InOutModeInt"), "1");
    EXPECT_EQ(field("4", "Per_IsJudge"), "0");
    // The empty date takes the fixed current time of the run. The replace and the prefix
    // comparison accept a date text with a T in the middle or a fraction at the end.
    EXPECT_TRUE(field("4", "Per_JudgeDatetime").replace('T', ' ').startsWith("2026-12-31 12:00:00"));
    EXPECT_EQ(field("4", "Per_Note"), "批量导入");
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '无编号'"), 0);
}

// The second data line has three cells instead of 18. Reading ends there, so the good line after
// it is not imported, and the line before it is not rolled back.
TEST_P(Import, OldTemplateLineStopsTheReadingAndKeepsWhatWasStored) {
    QString text = line(kTitles);
    text += line(row("1", "甲"));
    text += "\"2\",\"乙\",\"x\"\r\n";
    text += line(row("3", "丙"));
    const ImportOutcome out = run(writeCsv(text));
    EXPECT_EQ(out.status, ImportOutcome::OldTemplate);
    EXPECT_EQ(out.stored, 1);
    EXPECT_EQ(pdb.count("FC_person"), 1);
}

TEST_P(Import, HeaderOnlyStoresNothing) {
    const ImportOutcome out = run(writeCsv(line(kTitles)));
    EXPECT_EQ(out.status, ImportOutcome::Done);
    // The title line is not counted as read, so a file without data is a normal, finished import.
    EXPECT_EQ(out.read, 0);
    EXPECT_EQ(pdb.count("FC_person"), 0);
}

// Persons 1 and 7 have real photos, and 2 to 6 name a missing file. Persons 2, 3 and 4 are stored
// without a photo, and the fourth miss, at person 5, brings the question before that line is
// stored.
TEST_P(Import, FourMissingPhotosBringTheQuestionForThisImportOnly) {
    photo("Pic/1.jpg");
    photo("Pic/7.jpg");
    QString text = line(kTitles);
    text += line(row("1", "甲", "部", "Pic\\1.jpg"));
    for (int i = 2; i <= 6; ++i) text += line(row(QString::number(i), "缺" + QString::number(i), "部", "Pic\\none.jpg"));
    text += line(row("7", "庚", "部", "Pic\\7.jpg"));
    const QString csv = writeCsv(text);

    // "No": the import ends at the fifth line; what was stored stays.
    int asked = 0;
    ImportOutcome out = run(csv, 2, &asked);
    // The question comes once per import: with "yes" the further miss at person 6 does not bring
    // it back.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(out.status, ImportOutcome::Stopped);
    EXPECT_EQ(out.stored, 4);  // 1 with its photo, 2-4 without
    EXPECT_EQ(field("1", "Per_PathPic1"), "PerPic/1.jpg");
    EXPECT_EQ(field("5", "Per_PathPic1"), "<none>");

    // A new import asks again; "yes" stores the rest without photos.
    asked = 0;
    out = run(csv, 1, &asked);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(out.status, ImportOutcome::Done);
    // Persons 1 to 4 are already there from the stopped run and are updated, 5 to 7 are new, and
    // all seven count as stored.
    EXPECT_EQ(out.stored, 7);
    EXPECT_EQ(field("7", "Per_PathPic1"), "");  // photos no longer processed
    EXPECT_FALSE(QFile::exists(program + "PerPic/7.jpg"));
    // The issues name the lines.
    const QStringList lines = persons::importIssueLines(out.issues);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("第3行 [2]")) << lines.first().toStdString();
}

TEST_P(Import, UnsafeCodesAndPhotoPathsOutsideTheFolderAreRefused) {
    photo("Pic/ok.jpg");
    // The file really exists one level above the photo folder, so the refusals below come from the
    // path check and not from a missing file.
    QFile::copy(photos + "Pic/ok.jpg", program + "secret.jpg");
    QString text = line(kTitles);
    // The code becomes the file name of the stored photo, so one with a path separator could name
    // a place outside PerPic. Such a line is refused as a whole.
    text += line(row("..\\x", "坏1", "部", "Pic\\ok.jpg"));
    text += line(row("a/b", "坏2", "部", "Pic\\ok.jpg"));
    text += line(row("11", "外1", "部", "..\\secret.jpg"));
    text += line(row("12", "外2", "部", program + "secret.jpg"));
    text += line(row("13", "好", "部", "Pic\\ok.jpg"));
    const ImportOutcome out = run(writeCsv(text));
    // A refused photo path costs only the photo: persons 11 and 12 are stored without one, and 13
    // with its own.
    EXPECT_EQ(out.stored, 3);
    EXPECT_EQ(pdb.count("FC_person", "Per_Name LIKE '坏%'"), 0);
    EXPECT_EQ(field("11", "Per_PathPic1"), "");
    EXPECT_EQ(field("12", "Per_PathPic1"), "");
    EXPECT_EQ(field("13", "Per_PathPic1"), "PerPic/13.jpg");
    EXPECT_FALSE(QFile::exists(program + "x.jpg"));
    EXPECT_FALSE(QFile::exists(program + "PerPic/11.jpg"));
    int refusedCodes = 0, refusedPaths = 0;
    for (const auto& i : out.issues) {
        // The stored flag of an issue tells the two outcomes apart: false when the line was
        // refused, true when the person was stored but something was left out.
        if (!i.stored && i.reason.contains("人员编号")) ++refusedCodes;
        if (i.stored && i.reason.contains("照片路径")) ++refusedPaths;
    }
    EXPECT_EQ(refusedCodes, 2);
    EXPECT_EQ(refusedPaths, 2);
    EXPECT_EQ(out.issues.front().line, 2);
}

TEST_P(Import, ReimportWithoutPhotoKeepsTheStoredPhoto) {
    photo("Pic/5.jpg");
    QString first = line(kTitles) + line(row("5", "戊", "部", "Pic\\5.jpg"));
    ASSERT_EQ(run(writeCsv(first, false, "a.csv")).stored, 1);
    ASSERT_EQ(field("5", "Per_PathPic1"), "PerPic/5.jpg");
    QString second = line(kTitles) + line(row("5", "戊二", "部", ""));
    ASSERT_EQ(run(writeCsv(second, false, "b.csv")).stored, 1);
    // The changed name proves that the second line was written, so the kept photo path is not just
    // the result of a skipped line.
    EXPECT_EQ(field("5", "Per_Name"), "戊二");
    EXPECT_EQ(field("5", "Per_PathPic1"), "PerPic/5.jpg");
}

// A re-import that changes a person sends the change to their terminals, as
// the edit does, whatever the template field says; a pending delete stays one.
TEST_P(Import, ReimportOfAChangedPersonMarksTheirRowsForSendingAgain) {
    pdb.addDevice("10.0.0.5");
    pdb.addDevice("10.0.0.6");
    pdb.addTemplate("测试模板", "10.0.0.5,10.0.0.6", 3);
    struct Case {
        const char* name;
        const char* code;
        const char* templ;   // of the second import
    };
    // The two cases use different codes, so the second one starts without permission rows left
    // over from the first.
    const Case cases[] = {{"sameTemplate", "7", "测试模板"}, {"emptyTemplateField", "8", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString code = k.code;
        ASSERT_EQ(run(writeCsv(line(kTitles) + line(row(code, "甲", "部", {}, "测试模板")), false, "a.csv")).stored, 1);
        const QString mine = "Pow_PersonID = '" + code + "'";
        ASSERT_EQ(pdb.count("FC_Power", mine), 2);
        // Puts the rows in the state after a finished sending: both flags at 1. The re-import has
        // to set them back to 2, the value that new rows carry.
        ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_Opper = 1, Pow_per_IsOK = 1, Pow_pic_IsOK = 1 WHERE " + mine));
        // Turns the row of the terminal with the highest id into a pending delete. The other row
        // stays an ordinary one, so a single import shows both behaviours.
        ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_Opper = 3, Pow_per_IsOK = 2 WHERE " + mine +
                             " AND Dev_AutoId = (SELECT MAX(Dev_AutoId) FROM FC_device)"));
        ASSERT_EQ(run(writeCsv(line(kTitles) + line(row(code, "甲二", "部", {}, k.templ)), false, "b.csv")).stored, 1);
        EXPECT_EQ(field(code, "Per_Name"), "甲二");
        // Exactly one row may become an update. A count of 2 would mean that the pending delete
        // was overwritten and the person would stay on that terminal.
        EXPECT_EQ(pdb.count("FC_Power", mine + " AND Pow_Opper = 2 AND Pow_per_IsOK = 2 AND Pow_pic_IsOK = 2"), 1);
        EXPECT_EQ(pdb.count("FC_Power", mine + " AND Pow_Opper = 3"), 1);
    }
}

// A line whose row write fails leaves the stored photo whole; no part file stays.
TEST_P(Import, AFailedRowWriteLeavesTheStoredPhotoWhole) {
    photo("Pic/6.jpg", 40, 50, Qt::red);
    ASSERT_EQ(run(writeCsv(line(kTitles) + line(row("6", "己", "部", "Pic/6.jpg")), false, "a.csv")).stored, 1);
    // The whole file is kept as bytes, so even a rewrite with the same picture size would be
    // noticed.
    const std::string before = testkit::readFile(pf.path() / "PerPic" / "6.jpg");
    ASSERT_FALSE(before.empty());
    // The trigger makes the update of the existing person fail inside the database. The two
    // engines need different statements to raise an error from a trigger.
    if (GetParam() == db::Engine::MySql)
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_update BEFORE UPDATE ON FC_person FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    else
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_update BEFORE UPDATE ON FC_person BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The new picture differs in size and colour from the stored one, so replacing the file too
    // early would change its bytes.
    photo("Pic/6b.jpg", 60, 70, Qt::blue);
    const ImportOutcome out = run(writeCsv(line(kTitles) + line(row("6", "己二", "部", "Pic/6b.jpg")), false, "b.csv"));
    EXPECT_EQ(out.stored, 0);
    EXPECT_EQ(field("6", "Per_Name"), "己");
    EXPECT_EQ(testkit::readFile(pf.path() / "PerPic" / "6.jpg"), before);
    EXPECT_TRUE(QDir(program + "PerPic").entryList({"*.part"}).isEmpty());
    // With the trigger gone the same line goes through and the 60 by 70 picture takes the place of
    // the old one, which shows that the trigger alone caused the failure.
    ASSERT_TRUE(pdb.exec("DROP TRIGGER no_update"));
    ASSERT_EQ(run(writeCsv(line(kTitles) + line(row("6", "己二", "部", "Pic/6b.jpg")), false, "c.csv")).stored, 1);
    EXPECT_EQ(QImage(program + "PerPic/6.jpg").size(), QSize(60, 70));
}

// A photo whose rename the system refuses (its name is held by a folder) is
// listed among the issues of a stored line, never passed over in silence.
TEST_P(Import, ARefusedPhotoRenameIsListed) {
    photo("Pic/9.jpg", 40, 50, Qt::red);
    // A folder holds the name that the finished photo needs, and the file in it keeps the folder
    // from being empty, so a rename onto that name cannot succeed.
    ASSERT_TRUE(QDir().mkpath(program + "PerPic/9.jpg"));
    testkit::writeFile(pf.path() / "PerPic" / "9.jpg" / "kept", "kept");
    const ImportOutcome out = run(writeCsv(line(kTitles) + line(row("9", "庚", "部", "Pic/9.jpg")), false, "a.csv"));
    EXPECT_EQ(out.stored, 1);
    EXPECT_EQ(field("9", "Per_Name"), "庚");
    ASSERT_EQ(out.issues.size(), 1u);
    EXPECT_EQ(out.issues[0].code, "9");
    EXPECT_EQ(out.issues[0].line, 2);
    // The row stays although its photo could not be put in place, so the outcome counts one stored
    // line and also has one issue.
    EXPECT_TRUE(out.issues[0].stored);
    EXPECT_EQ(out.issues[0].reason, QString::fromUtf8("照片保存失败"));
    EXPECT_TRUE(QDir(program + "PerPic").entryList({"*.part"}).isEmpty());
}

// The two files use different codes but the same department path. If either were decoded wrongly,
// its department name would differ and a second row would appear, so the final count of 1 checks
// both.
TEST_P(Import, GbkAndUtf8FilesReadTheSame) {
    const QString text = line(kTitles) + line(row("21", "张三丰", "研发部,嵌入式组"));
    ASSERT_EQ(run(writeCsv(text, true, "gbk.csv")).stored, 1);
    EXPECT_EQ(field("21", "Per_Name"), "张三丰");
    EXPECT_EQ(field("21", "Per_Address1"), "嵌入式组");
    const QString text2 = line(kTitles) + line(row("22", "李四光", "研发部,嵌入式组"));
    ASSERT_EQ(run(writeCsv(text2, false, "utf8.csv")).stored, 1);
    EXPECT_EQ(field("22", "Per_Name"), "李四光");
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Address1 = '嵌入式组'"), 1);
}

TEST_P(Import, FaceCheckRejectionStoresThePersonWithoutThePhoto) {
    photo("Pic/31.jpg");
    photo("Pic/32.png", 20, 20, Qt::blue);
    const QString csv = writeCsv(line(kTitles) + line(row("31", "甲", "部", "Pic\\31.jpg")) +
                                 line(row("32", "乙", "部", "Pic\\32.png")));
    // The options are built here because run() sets neither the photo texts nor the face check
    // hook.
    persons::ImportOptions o;
    o.csvPath = csv;
    o.photoFolder = photos;
    o.programFolder = program;
    o.badPhotoText = "照片不符合规范。";
    o.goodPhotoText = "照片符合规范。";
    persons::ImportHooks h;
    h.checkFace = [](const QImage& img) {
        persons::FaceCheck f;
        f.status = img.width() == 20 ? persons::FaceCheck::OneFace : persons::FaceCheck::NotOneFace;
        return f;
    };
    const ImportOutcome out = persons::runPersonImport(pdb.conn, o, h);
    EXPECT_EQ(out.stored, 2);
    EXPECT_EQ(field("31", "Per_PathPic1"), "");
    // The source is a PNG, but the stored name is the code with .jpg.
    EXPECT_EQ(field("32", "Per_PathPic1"), "PerPic/32.jpg");
    EXPECT_EQ(field("32", "Per_FaceId3"), "照片符合规范。");
    EXPECT_FALSE(QImage(program + "PerPic/32.jpg").isNull());
    ASSERT_EQ(out.issues.size(), 1u);
    EXPECT_EQ(out.issues[0].reason, "照片不符合规范。");
}

TEST_P(Import, OfficeSceneMakesTheLastElementAnEnterprise) {
    // This calls the path function directly with scene 2, where run() uses scene 0. The last
    // element becomes an enterprise with OS_Mark 3, those before it stay ordinary departments, and
    // the returned name is the last element.
    EXPECT_EQ(persons::EnsureDepartmentPath(pdb.conn, "园区,华为", "", 2, "未分组"), "华为");
    EXPECT_EQ(departmentLevel("园区"), 1);
    EXPECT_EQ(pdb.count("FC_Enterprise", "ET_Name = '华为' AND ET_Address = '园区'"), 1);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 3 AND OS_Address1 = '华为' AND OS_Lev = 2"), 1);
    // Again: nothing new.
    persons::EnsureDepartmentPath(pdb.conn, "园区,华为", "", 2, "未分组");
    EXPECT_EQ(pdb.count("FC_Enterprise"), 1);
    // A lone enterprise: "未分组" and level 100.
    persons::EnsureDepartmentPath(pdb.conn, "中兴", "", 2, "未分组");
    EXPECT_EQ(pdb.count("FC_Enterprise", "ET_Name = '中兴' AND ET_Address = '未分组'"), 1);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 3 AND OS_Address1 = '中兴' AND OS_Lev = 100"), 1);
}

// Every line gets the entry form's checks: refused lines are listed with
// their reason, a code twice in the file keeps its first line, dates are
// stored in one form, and the count is the rows stored.
TEST_P(Import, LinesGetTheFormsChecksAndTheCountIsTheRowsStored) {
    struct Case {
        const char* name;
        int field;       // the field changed in an otherwise good line
        QString value;
        const char* reason;  // "" : stored
    };
    // The limits count characters, not bytes: 20 Chinese characters pass as a name although they
    // take 60 bytes in UTF-8. Dates are checked against the calendar, so 30 February and 31 April
    // are refused, and a name of blanks counts as empty.
    const Case cases[] = {
        {"emptyName", 1, "", "人员姓名不能为空"},
        {"blankName", 1, "   ", "人员姓名不能为空"},
        {"longName", 1, QString(300, QChar(0x5F20)), "超过20个字符"},
        {"name20", 1, QString(20, QChar(0x5F20)), ""},
        {"emptyCode", 0, "", "人员编号不能为空"},
        {"idLetters", 2, "44011819901023123A", "不是有效身份证号"},
        {"idShort", 2, "4401181990", "不是有效身份证号"},
        {"idTrailingX", 2, "44011819901023123X", ""},
        {"id15", 2, "440118901023123", ""},
        {"idEmpty", 2, "", ""},
        {"phoneLetters", 12, "150abc12345", "手机号码"},
        {"phoneLong", 12, "150999123456", "超过11个字符"},
        {"cardLong", 3, "12345678901", "超过10个字符"},
        {"ethnicLong", 13, QString(13, QChar(0x6C49)), "超过12个字符"},
        {"birthdayMonth13", 11, "1990-13-45", "出生日期"},
        {"birthdayFeb30", 11, "1990-02-30", "出生日期"},
        {"birthdaySlashes", 11, "1990/1/2", ""},
        {"birthdayEmpty", 11, "", ""},
        {"validityBad", 9, "2026-04-31 21:00:36", "有效期"},
        {"validitySlashes", 9, "2099/12/31 23:59:59", ""},
        {"departmentLong", 4, QString(51, QChar(0x90E8)), "超过50个字符"},
        {"noteLong", 17, QString(201, 'n'), "超过200个字符"},
    };
    QString text = line(kTitles);
    int stored = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QStringList r = row(QString::number(100 + i), "人" + QString::number(i));
        r[cases[i].field] = cases[i].value;
        text += line(r);
        if (!*cases[i].reason) ++stored;
    }
    // The same code again (first line of it stored), and in other letter case.
    text += line(row("500", "首"));
    text += line(row("500", "次"));
    text += line(row("A7", "大"));
    text += line(row("a7", "小"));
    // Of the last four lines two are stored: the first 500 and A7.
    stored += 2;
    const ImportOutcome out = run(writeCsv(text));
    EXPECT_EQ(out.status, ImportOutcome::Done);
    EXPECT_EQ(out.stored, stored);
    EXPECT_EQ(pdb.count("FC_person"), stored) << "the count is the rows stored";
    std::map<int, QString> reasons;
    // One reason is kept per line number, so a later issue for the same line would replace an
    // earlier one.
    for (const auto& i : out.issues) reasons[i.line] = i.reason;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int lineNo = int(i) + 2;
        if (*cases[i].reason) {
            ASSERT_TRUE(reasons.count(lineNo)) << "refused lines are listed";
            EXPECT_TRUE(reasons[lineNo].contains(QString::fromUtf8(cases[i].reason))) << reasons[lineNo].toStdString();
            // The case with the empty code has no person number to look up, since its code field
            // itself was replaced.
            if (cases[i].field != 0) {
                EXPECT_EQ(field(QString::number(100 + i), "Per_Name"), "<none>");
            }
        } else {
            EXPECT_FALSE(reasons.count(lineNo)) << reasons[lineNo].toStdString();
        }
    }
    const int dupLine = int(std::size(cases)) + 3;
    ASSERT_TRUE(reasons.count(dupLine));
    EXPECT_TRUE(reasons[dupLine].contains(QString::number(dupLine - 1))) << "names the line kept";
    EXPECT_EQ(field("500", "Per_Name"), "首");
    EXPECT_TRUE(reasons.count(dupLine + 2)) << "codes compare without regard to case";
    // Dates in one form.
    auto caseCode = [&](const char* name) {
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (QString(cases[i].name) == name) return QString::number(100 + i);
        return QString();
    };
    // The slashes become dashes and single digits are padded, so "1990/1/2" is stored as
    // "1990-01-02".
    EXPECT_EQ(field(caseCode("birthdaySlashes"), "Per_Birthday"), "1990-01-02");
    EXPECT_EQ(field(caseCode("birthdayEmpty"), "Per_Birthday"), "");
    EXPECT_TRUE(field(caseCode("validitySlashes"), "Per_JudgeDatetime").replace('T', ' ').startsWith("2099-12-31 23:59:59"));
    EXPECT_EQ(field(caseCode("idTrailingX"), "Per_ID"), "44011819901023123X");
}

// The required card and ID numbers of the settings hold for imported lines too.
TEST_P(Import, RequiredCardAndIdNumbersAreChecked) {
    QString text = line(kTitles);
    QStringList noCard = row("1", "甲");
    noCard[3] = "";
    QStringList noId = row("2", "乙");
    noId[2] = "";
    text += line(noCard) + line(noId) + line(row("3", "丙"));
    persons::ImportOptions o;
    o.csvPath = writeCsv(text);
    o.photoFolder = photos;
    o.programFolder = program;
    o.nowText = "2026-12-31 12:00:00";
    // Both requirements are off unless set: the test before this one stores a person with an empty
    // ID number through run(), which leaves them alone.
    o.cardRequired = true;
    o.idRequired = true;
    const ImportOutcome out = persons::runPersonImport(pdb.conn, o, {});
    EXPECT_EQ(out.stored, 1);
    ASSERT_EQ(out.issues.size(), 2u);
    EXPECT_EQ(out.issues[0].reason, "卡片编号不能为空");
    EXPECT_EQ(out.issues[1].reason, "身份证号不能为空");
}

INSTANTIATE_TEST_SUITE_P(Engines, Import, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);

// Needs no database: the resolver works on a folder and a field text, and an empty result means
// the photo was refused.
TEST(ImportPhotoPath, ResolvedInsideTheChosenFolder) {
    testkit::TempProgramFolder pf;
    const QString base = QString::fromStdString(pf.str()) + "exp/PerPic";
    QDir().mkpath(base);
    QFile f(base + "/1.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    struct Row {
        const char* name;
        QString field;
        bool found;
    };
    // The parent step and the absolute path both lead to the existing 1.jpg inside the folder and
    // are still refused. The form of the field decides, not just where it ends up.
    const Row rows[] = {
        {"folderNameStartsTheField", "PerPic\\1.jpg", true},
        {"plainName", "1.jpg", true},
        {"forwardSlashes", "PerPic/1.jpg", true},
        {"parentStep", "..\\PerPic\\1.jpg", false},
        {"absolute", base + "/1.jpg", false},
        {"drive", "C:\\1.jpg", false},
        {"empty", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString got = persons::resolveImportPhoto(base, r.field);
        EXPECT_EQ(!got.isEmpty() && QFile::exists(got), r.found) << got.toStdString();
    }
    // A link inside the folder that points out of it.
    QFile::link("/etc/hostname", base + "/link.jpg");
    // The field is a plain name inside the folder, so only following the link reveals that its
    // target lies elsewhere.
    EXPECT_TRUE(persons::resolveImportPhoto(base, "link.jpg").isEmpty());
}

}  // namespace
