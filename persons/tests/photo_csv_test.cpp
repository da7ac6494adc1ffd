// Photo routines (code checks, paths, JPEG quality, PNG to JPEG, type probe,
// the one-face check with generated bitmaps and stand-in models), the entry
// checks in their order, and the CSV export read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringEncoder>

#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "persons/person_csv.h"
#include "persons/person_store.h"
#include "persons/photo.h"
#include "persons_fixture.h"

namespace {

using persons::PhotoKind;

TEST(PhotoRules, CodesThatMayBuildAFileName) {
    struct Row {
        const char* code;
        bool safe;
    };
    const Row rows[] = {{"100000", true}, {"Ab09", true},   {"", false},       {"../x", false},  {"a/b", false},
                        {"a\\b", false},  {"a b", false},   {"张三", false},   {"a.jpg", false}, {"-1", false},
                        {"a_b", false},   {"x\n", false}};
    for (const Row& r : rows) EXPECT_EQ(persons::isSafeFileCode(r.code), r.safe) << r.code;
    EXPECT_FALSE(persons::isSafeFileCode(QString(51, 'a')));
}

TEST(PhotoRules, StoredPathsStayBelowPerPic) {
    struct Row {
        const char* stored;
        const char* safe;
    };
    const Row rows[] = {{"PerPic\\10000.jpg", "PerPic/10000.jpg"}, {"PerPic/a/b.jpg", "PerPic/a/b.jpg"},
                        {"perpic/x.jpg", "PerPic/x.jpg"},          {"PerPic/../../etc/x", ""},
                        {"/etc/passwd", ""},                       {"C:\\x.jpg", ""},
                        {"Other/x.jpg", ""},                       {"PerPic", ""},
                        {"", ""}};
    for (const Row& r : rows) EXPECT_EQ(persons::safePhotoPath(r.stored), r.safe) << r.stored;
}

TEST(PhotoRules, JpegQualityBySize) {
    struct Row {
        PhotoKind kind;
        const char* size;
        int quality;
    };
    const Row rows[] = {
        {PhotoKind::Jpeg, "400001", 15}, {PhotoKind::Jpeg, "400000", 20}, {PhotoKind::Jpeg, "100001", 20},
        {PhotoKind::Jpeg, "100000", 25}, {PhotoKind::Jpeg, "50001", 25},  {PhotoKind::Jpeg, "50000", 30},
        {PhotoKind::Jpeg, "30001", 30},  {PhotoKind::Jpeg, "30000", 35},  {PhotoKind::Jpeg, "1", 35},
        {PhotoKind::Jpeg, "0", 25},      {PhotoKind::Jpeg, "abc", 25},    {PhotoKind::Bmp, "1000001", 40},
        {PhotoKind::Bmp, "1000000", 50}, {PhotoKind::Bmp, "400001", 50},  {PhotoKind::Bmp, "400000", 60},
        {PhotoKind::Bmp, "0", 60},       {PhotoKind::Bmp, "x", 60},       {PhotoKind::Png, "5", -1},
    };
    for (const Row& r : rows) EXPECT_EQ(persons::jpegQuality(r.kind, r.size), r.quality) << int(r.kind) << " " << r.size;
}

TEST(PhotoRules, ImageTypeByTheFirstTwoBytes) {
    struct Row {
        QByteArray data;
        const char* type;
    };
    const Row rows[] = {{"BM..", "BMP"},           {"\xFF\xD8\xFF", "JPEG"}, {"GIF89a", "GIF"},
                        {"\x89PNG", "PNG"},        {"II*\0", "TIFF"},        {"8BPS", "PSD"},
                        {QByteArray("\x0A\x05", 2), "PCX"}, {"zz", "ERR"},   {"", "Error"}};
    for (const Row& r : rows) EXPECT_EQ(persons::CheckImgType(r.data), r.type) << r.type;
}

TEST(PhotoFiles, PngBecomesAJpegCopyAndSaveWritesTheFolder) {
    testkit::TempProgramFolder pf;
    const QString folder = QString::fromStdString(pf.str());
    QImage png(120, 90, QImage::Format_ARGB32);
    png.fill(QColor(200, 30, 30, 255));
    const QString pngPath = folder + "photo.PNG";
    ASSERT_TRUE(png.save(pngPath, "PNG"));
    const persons::LoadedPhoto l = persons::loadPhotoFile(pngPath, folder);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.kind, PhotoKind::Jpeg);
    EXPECT_EQ(l.loadedFile, folder + "png1234.jpg");
    EXPECT_EQ(l.fileSize, QFileInfo(folder + "png1234.jpg").size());
    QFile f(folder + "png1234.jpg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(persons::CheckImgType(f.read(2)), "JPEG");
    EXPECT_EQ(l.image.size(), QSize(120, 90));
    EXPECT_EQ(persons::loadPhotoFile(pngPath, folder, true).kind, PhotoKind::Png);

    // Unknown and broken files.
    EXPECT_FALSE(persons::loadPhotoFile(folder + "notes.txt", folder).recognised);
    testkit::writeFile(pf.path() / "broken.jpg", "not a picture");
    const persons::LoadedPhoto broken = persons::loadPhotoFile(folder + "broken.jpg", folder);
    EXPECT_TRUE(broken.recognised);
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.image.isNull());

    const QString target = folder + "PerPic/sub/100000.jpg";
    ASSERT_TRUE(persons::SaveAsJPG(l.image, target, persons::jpegQuality(PhotoKind::Jpeg, "400001")));
    EXPECT_EQ(QImage(target).size(), QSize(120, 90));
    // A higher quality gives a bigger file of the same picture.
    QImage noisy(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) noisy.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    ASSERT_TRUE(persons::SaveAsJPG(noisy, folder + "q15.jpg", 15));
    ASSERT_TRUE(persons::SaveAsJPG(noisy, folder + "q60.jpg", 60));
    EXPECT_LT(QFileInfo(folder + "q15.jpg").size(), QFileInfo(folder + "q60.jpg").size());
}

// A picture whose white quadrants are the stand-in models' faces.
QImage quadrants(bool tl, bool tr, bool bl, bool br) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    if (tl) p.fillRect(0, 0, 32, 24, Qt::white);
    if (tr) p.fillRect(32, 0, 32, 24, Qt::white);
    if (bl) p.fillRect(0, 24, 32, 24, Qt::white);
    if (br) p.fillRect(32, 24, 32, 24, Qt::white);
    return img;
}

TEST(FaceCheck, OneFaceNoneAndTwoWithGeneratedBitmaps) {
    testkit::TempProgramFolder pf;
    facemodel::writeFaceDetModels(pf.path() / "faceDet");
    void* handle = nullptr;
    ASSERT_EQ(VexaFaceDetInit(&handle, (pf.str() + "faceDet/").c_str(), 1), 0);
    testing::internal::CaptureStdout();  // the engine prints its findings
    const persons::FaceCheck one = persons::checkFace(handle, quadrants(false, true, false, false));
    const persons::FaceCheck none = persons::checkFace(handle, quadrants(false, false, false, false));
    const persons::FaceCheck two = persons::checkFace(handle, quadrants(true, false, false, true));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(one.status, persons::FaceCheck::OneFace);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.box, QRect(QPoint(32, 0), QPoint(64, 24)));
    EXPECT_EQ(none.status, persons::FaceCheck::NotOneFace);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(two.status, persons::FaceCheck::NotOneFace);
    EXPECT_EQ(two.code, 0);
    EXPECT_EQ(VexaFaceDetUninit(handle), 0);
    // Without models there is no handle: the check says it did not run.
    EXPECT_EQ(persons::checkFace(nullptr, quadrants(false, true, false, false)).status,
              persons::FaceCheck::Unavailable);
}

TEST(FaceCheck, BitmapImageIsBottomUpBgr) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.setPixel(0, 0, qRgb(10, 20, 30));  // top-left
    const QByteArray b = persons::toBmp24(img);
    ASSERT_EQ(b.size(), 54 + 12 * 2);
    EXPECT_EQ(b.left(2), "BM");
    EXPECT_EQ(quint8(b[28]), 24);
    // The top row is stored last.
    EXPECT_EQ(quint8(b[54 + 12 + 0]), 30);
    EXPECT_EQ(quint8(b[54 + 12 + 1]), 20);
    EXPECT_EQ(quint8(b[54 + 12 + 2]), 10);
}

TEST(EntryChecks, RunInTheOrderOfTheSaveActions) {
    using persons::EntryFault;
    using persons::SaveAction;
    auto base = [] {
        persons::EntryCheck e;
        e.code = "100000";
        e.name = "张三";
        e.cardNumber = "1234";
        e.idNumber = "440118199010231234";
        e.department = "研发部";
        e.position = "工程师";
        e.placeholder = "请输入";
        e.noneText = "无";
        e.cardRequired = e.idRequired = true;
        return e;
    };
    struct Row {
        const char* name;
        std::function<void(persons::EntryCheck&)> change;
        SaveAction action;
        EntryFault fault;
    };
    const Row rows[] = {
        {"ok", [](auto&) {}, SaveAction::Save, EntryFault::None},
        {"everythingWrongReportsTheCode", [](auto& e) { e.code = ""; e.name = ""; e.department = "无"; },
         SaveAction::Save, EntryFault::CodeEmpty},
        {"placeholderCode", [](auto& e) { e.code = "请输入"; }, SaveAction::ContinueAdding, EntryFault::CodeEmpty},
        {"placeholderCodeInEditIsNotEmpty", [](auto& e) { e.code = "请输入"; }, SaveAction::SaveEdit,
         EntryFault::None},
        {"editedPersonKeepsAnOldCode", [](auto& e) { e.code = "A-01"; }, SaveAction::SaveEdit, EntryFault::None},
        {"pathCode", [](auto& e) { e.code = "../../x"; }, SaveAction::Save, EntryFault::CodeUnsafe},
        {"nameBeforeCard", [](auto& e) { e.name = "请输入"; e.cardNumber = ""; }, SaveAction::Save,
         EntryFault::NameEmpty},
        {"card", [](auto& e) { e.cardNumber = "请输入"; }, SaveAction::Save, EntryFault::CardEmpty},
        {"cardNotRequired", [](auto& e) { e.cardNumber = ""; e.cardRequired = false; }, SaveAction::Save,
         EntryFault::None},
        {"id", [](auto& e) { e.idNumber = ""; }, SaveAction::Save, EntryFault::IdEmpty},
        {"id17", [](auto& e) { e.idNumber = "44011819901023123"; }, SaveAction::Save, EntryFault::IdInvalid},
        {"id17NotRequired", [](auto& e) { e.idNumber = "44011819901023123"; e.idRequired = false; },
         SaveAction::Save, EntryFault::None},
        {"id15", [](auto& e) { e.idNumber = "440118901023123"; }, SaveAction::Save, EntryFault::None},
        {"departmentNone", [](auto& e) { e.department = "无"; e.position = "无"; }, SaveAction::ContinueAdding,
         EntryFault::DepartmentNone},
        {"blankDepartmentRefusedBySave", [](auto& e) { e.department = "   "; }, SaveAction::Save,
         EntryFault::DepartmentNone},
        {"blankDepartmentTakenByContinue", [](auto& e) { e.department = "   "; }, SaveAction::ContinueAdding,
         EntryFault::None},
        {"positionNone", [](auto& e) { e.position = "无"; }, SaveAction::SaveEdit, EntryFault::PositionNone},
        {"blankPositionRefusedBySave", [](auto& e) { e.position = " "; }, SaveAction::Save,
         EntryFault::PositionNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        persons::EntryCheck e = base();
        r.change(e);
        EXPECT_EQ(persons::checkEntry(e, r.action), r.fault);
    }
}

// ---- CSV -------------------------------------------------------------------

const QStringList kTitles{"人员编号", "人员姓名", "身份证号码", "卡片编号", "企业", "类型", "权限模板", "通行模式",
                          "有效期判断", "有效期", "人员姓别", "生日", "电话", "民族", "籍贯", "联系地址", "图片路径", "备注"};

TEST(PersonCsv, CellsAreQuotedWithTextAndFormulaGuards) {
    EXPECT_EQ(persons::csvCell("Per_Name", "张三"), "\"张三\"");
    EXPECT_EQ(persons::csvCell("Per_ID", "440118199010231234"), "\"'440118199010231234\"");
    EXPECT_EQ(persons::csvCell("Per_Phone", "150"), "\"'150\"");
    EXPECT_EQ(persons::csvCell("Per_Name", "say \"hi\""), "\"say \"\"hi\"\"\"");
    for (const char* f : {"=1+2", "+1", "-1", "@SUM(A1)"})
        EXPECT_EQ(persons::csvCell("Per_Note", f), QString("\"'") + f + "\"") << f;
    EXPECT_EQ(persons::csvCell("Per_ID", "=x"), "\"'=x\"");  // one apostrophe for both reasons
    // An empty ID or phone stays an empty cell, not a lone apostrophe.
    EXPECT_EQ(persons::csvCell("Per_ID", ""), "\"\"");
    EXPECT_EQ(persons::csvCell("Per_Phone", ""), "\"\"");
}

TEST(PersonCsv, EmptyListWritesTheSampleRow) {
    const QByteArray csv = persons::buildPersonCsv(kTitles, {});
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\"人员编号\",\"人员姓名\""));
    const auto rows = persons::parsePersonCsv(csv);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], kTitles);
    EXPECT_EQ(rows[1], persons::csvSampleRow(false));
    EXPECT_TRUE(QString::fromUtf8(csv).contains("\"'440118199010231234\""));
    EXPECT_EQ(persons::parsePersonCsv(persons::buildPersonCsv(kTitles, {}, true))[1][6], "测试模板(可填【无】)");
}

TEST(PersonCsv, GbkFilesAreRead) {
    QStringEncoder gbk("GB18030");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray bytes = gbk.encode(QString("\"编号\",\"姓名\"\r\n\"1\",\"张三,李四\"\r\n"));
    const auto rows = persons::parsePersonCsv(bytes);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (QStringList{"1", "张三,李四"}));
}

class PersonCsvExport : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(GetParam(), pf, &why)) << why;
    }
    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
};

TEST_P(PersonCsvExport, ReadBackHoldsCommasQuotesChineseAndPhotos) {
    const QString folder = QString::fromStdString(pf.str());
    persons::PersonFields a;
    a.code = "100001";
    a.name = "张\"三\",李";
    a.idNumber = "11010119800101001X";
    a.phone = "15099912345";
    a.department = "研发部, 一组";
    a.position = "=HYPERLINK(\"x\")";
    a.note = "第一行\n第二行";
    a.birthday = "1990-10-23";
    a.photoPath = "PerPic/100001.jpg";
    ASSERT_TRUE(persons::insertPerson(pdb.conn, a));
    persons::PersonFields b;
    b.code = "100002";
    b.name = "O'Neil";
    b.photoPath = "PerPic/../../escape.jpg";  // never copied outside the folder
    ASSERT_TRUE(persons::insertPerson(pdb.conn, b));
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(persons::SaveAsJPG(img, folder + "PerPic/100001.jpg", 50));
    ASSERT_TRUE(persons::SaveAsJPG(img, folder + "escape.jpg", 50));

    db::Query q(pdb.conn);
    q.setSql("SELECT * FROM FC_person ORDER BY Per_AutoId");
    ASSERT_TRUE(q.open());
    const QString file = folder + "out/人员资料.csv";
    QDir().mkpath(folder + "out");
    ASSERT_TRUE(persons::OutPutDBGridToCSV(kTitles, q, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("\"\r\n\""));
    const auto rows = persons::parsePersonCsv(bytes);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1].size(), 18);
    EXPECT_EQ(rows[0], kTitles);
    EXPECT_EQ(rows[1][0], "100001");
    EXPECT_EQ(rows[1][1], a.name);
    EXPECT_EQ(rows[1][2], a.idNumber);
    EXPECT_EQ(rows[1][4], a.department);
    EXPECT_EQ(rows[1][5], a.position);
    EXPECT_EQ(rows[1][12], a.phone);
    EXPECT_EQ(rows[1][17], a.note);
    EXPECT_EQ(rows[2][1], "O'Neil");
    EXPECT_TRUE(QString::fromUtf8(bytes).contains("\"'=HYPERLINK(\"\"x\"\")\""));

    const QString out = folder + "export";
    const QString csv = persons::OutPutDBGridToCSVEX(kTitles, q, out, folder, QDate(2024, 1, 15));
    EXPECT_EQ(csv, QDir(out).absolutePath() + "/20240115.csv");
    EXPECT_TRUE(QFile::exists(out + "/PerPic/100001.jpg"));
    EXPECT_FALSE(QFile::exists(folder + "../escape.jpg"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"20240115.csv", "PerPic"}));
    QFile g(csv);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(persons::parsePersonCsv(g.readAll()).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Engines, PersonCsvExport, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);

}  // namespace
