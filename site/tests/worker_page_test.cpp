// The worker page offscreen on SQLite and MariaDB: each check of the editor
// with its message, the face photo's JPEG quality by the source size, the
// save names, the edit of a marked worker on another page, delete and
// assignment through the page (a failed one told), the work-type panel (an
// emptied name refused), photos replaced only with their row, photos with
// 0, 1 and 2 faces on the stand-in models (crop of a wide one, the switch
// that turns the check off, PNG, "Jpg"), no camera, and the import and
// export panels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "base/inifile.h"
#include "base/paths.h"
#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "foundation/data/basic_settings.h"
#include "foundation/grid/tests/frozen_check.h"
#include "foundation/texts/texts.h"
#include "persons/TfrmFaceCapture.h"
#include "persons/person_csv.h"
#include "site/TfrmWorker1.h"
#include "site/tests/site_fixture.h"
#include "testing/widgetkit.h"

using namespace site_test;

namespace {

// Drives the worker form through its handlers and checks the messages, the rows in FC_WorkerInfo
// and the files in the program folder. Page seeds one unit and one team, builds the form and can
// fill the editor with valid values; a test then spoils a value or a condition and saves. File
// choosers are replaced by lambdas on the form, and answers to questions are put into
// boxes.answers before the click that asks. Detection publishes the face models through
// application globals, so it has to live as long as the steps that use them.
class WorkerPage : public ::testing::TestWithParam<Backend> {};

// Callers append names without a slash, as in folderOf(d) + "in/face.jpg", so the folder text has
// to end in one.
QString folderOf(Db& d) { return QString::fromStdString(d.folder().str()); }

// White quadrants are the stand-in models' faces.
QImage faces(int n, int w = 64, int h = 48) {
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the fill the dark quadrants could be anything.
    img.fill(Qt::black);
    QPainter p(&img);
    // At 64 x 48 the first face covers x 32 to 63, y 0 to 23 and the second x 0 to 31, y 24 to 47.
    // They meet at a corner only and share no edge.
    if (n >= 1) p.fillRect(w / 2, 0, w / 2, h / 2, Qt::white);
    if (n >= 2) p.fillRect(0, h / 2, w / 2, h / 2, Qt::white);
    return img;
}

// Returns the path so that a call can stand inside another. With no format given, QImage takes it
// from the file's suffix.
QString saved(const QImage& img, const QString& path, const char* format = nullptr) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(img.save(path, format)) << path.toStdString();
    return path;
}

// A JPEG file padded after its end marker to exactly `size` bytes.
QString jpegOfSize(const QString& path, qint64 size) {
    saved(faces(1, 200, 150), path, "JPG");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    // The picture has to be no larger than the wanted size, or the padding length below would be
    // negative.
    EXPECT_LE(f.size(), size);
    f.seek(f.size());
    // The zeros come after the JPEG's end marker, so the file grows while the picture stays the
    // same. That lets a test set the source size without touching the image.
    f.write(QByteArray(int(size - f.size()), '\0'));
    return path;
}

// Holds the face check open for its own lifetime: the constructor writes the models, loads them
// and publishes the handle, and the destructor puts the globals back. Two of these must not
// overlap, because the first to go would clear what the other published.
struct Detection {
    void* handle = nullptr;
    explicit Detection(const QString& programFolder, bool checkOff = false) {
        // The models must be on disk before the init call is given their folder.
        facemodel::writeFaceDetModels((programFolder + "faceDet").toStdString());
        EXPECT_EQ(VexaFaceDetInit(&handle, (programFolder + "faceDet/").toUtf8().constData(), 1), 0);
        app::FaceDetectionHandle = handle;
        app::FaceDetectionAvailable = true;
        app::BasicSettings s;
        s.checkFaceOff = checkOff;
        app::setBasicSettings(s);
    }
    ~Detection() {
        // The flag and the shared handle are cleared before the models are unloaded, so nothing
        // finds a handle that is already released.
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
        VexaFaceDetUninit(handle);
        app::setBasicSettings({});
    }
};

// Sets up the data first and the form second. It keeps a reference to the Db, which therefore has
// to outlive it; the tests declare the Db first.
class Page {
public:
    Page(Db& d, bool idRequired = false) : d_(d) {
        // Written before the form exists, so the rule is in the settings at whatever point of its
        // start the form reads it.
        ini::writeString(app::settingsPath().toStdString(), "Person", "PerID", idRequired ? "1" : "0");
        unit_ = addUnit(d, "一局");
        // Unit and team are added before the form loads its lists, which is why index 1 names them
        // later; index 0 is "无".
        addTeam(d, "木工班", unit_);
        p = std::make_unique<TfrmWorker1>(d.conn());
        p->resize(1280, 720);
        p->Timer_InitFormTimer();
    }
    // A valid editor: name, unit, team, work type, dates and a photo file.
    void fillValid(const QString& name, const QString& id = {}) {
        // The editor should already be open, which the tests do with RzBitBtn1Click or by
        // continuing after a save.
        p->Edit_Name->setText(name);
        p->RzCBox_PName->setCurrentIndex(1);
        // The team list depends on the unit, so the change handler has to run between the choice
        // of the unit and the choice of the team.
        p->RzCBox_PNameChange();
        p->RzCBox_TName->setCurrentIndex(1);
        p->RzCBox_WorkType->setCurrentIndex(1);
        p->Edit_ID->setText(id);
        p->DTPicker_Birthday->setDate(QDate(1990, 1, 1));
        p->DTPicker_InData->setDate(QDate(2024, 1, 1));
        // Choosing a photo while no Detection is alive raises the question about the missing
        // models, so tests clear boxes.texts after this call when they count messages.
        choosePhoto(saved(faces(1), folderOf(d_) + "in/face.jpg"));
    }
    void choosePhoto(const QString& file) {
        // Stands in for the file dialog; the button handler then gets this path as the operator's
        // choice.
        p->choosePhotoFile = [file] { return file; };
        p->RzBmpButton6Click();
    }
    std::unique_ptr<TfrmWorker1> p;

private:
    Db& d_;
    int unit_ = 0;
};

TEST_P(WorkerPage, EachCheckOfTheEditorWithItsMessage) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    addWorker(d, "老李", "一局", "木工班");
    // Without a WHERE, as there is just one worker at this point. His number is the one the
    // "idTaken" row runs into.
    d.exec("UPDATE FC_WorkerInfo SET WI_IDNum = '110000000000000001'");
    Page page(d);
    TfrmWorker1& p = *page.p;
    // spoil runs after fillValid, so each row differs from a valid editor in one value and the
    // message can be laid to that value.
    struct Row {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    };
    // The date rule is tested on both sides: born one day after the entry date is refused, born on
    // the same day is saved. That last row is the only one that stores a worker. The path none.txt
    // was not created, so choosing it leaves the editor without a photo.
    const Row rows[] = {
        {"emptyName", [&] { p.Edit_Name->clear(); }, "人员姓名不能为空！"},
        {"unitNone", [&] { p.RzCBox_PName->setCurrentIndex(0); }, "\"参建单位\"不能为【无】！"},
        {"teamNone", [&] { p.RzCBox_TName->setCurrentIndex(0); }, "\"班组名称\"不能为【无】！"},
        {"workTypeNone", [&] { p.RzCBox_WorkType->setCurrentIndex(0); }, "\"当前工种\"不能为【无】！"},
        {"bornAfterEntry", [&] { p.DTPicker_Birthday->setDate(p.DTPicker_InData->date().addDays(1)); },
         "入场时间不能小于出生日期！"},
        {"noPhoto", [&] { page.choosePhoto(folderOf(d) + "in/none.txt"); }, "您本次人员注册尚未选择【人脸照片】！"},
        {"idTaken", [&] { p.Edit_ID->setText("110000000000000001"); }, "身份证号已经存在，请确定身份证号是否正确！"},
        {"sameDayAccepted", [&] { p.DTPicker_Birthday->setDate(p.DTPicker_InData->date()); }, "保存数据成功！"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        p.RzBitBtn1Click();
        page.fillValid("张三");
        r.spoil();
        // Drops what filling the editor said, so the message compared below comes from the save.
        boxes.texts.clear();
        p.RzBBtn_SaveClick();
        EXPECT_EQ(boxes.last(), r.message);
    }
    // Without a required ID number the photo is named by the stamp.
    const auto stored = d.texts("SELECT WI_FacePath, WI_TID FROM FC_WorkerInfo WHERE WI_Name = '张三'");
    ASSERT_EQ(stored.size(), 1u);
    // texts() joins the columns with a semicolon: the pattern covers the photo path with its
    // 11-digit stamp, then WI_TID, which is 0 for a new worker.
    EXPECT_TRUE(QRegularExpression("^PerPic/张三_\\d{11}\\.jpg;0$").match(stored[0]).hasMatch()) << stored[0].toStdString();
    EXPECT_TRUE(QFile::exists(folderOf(d) + stored[0].section(';', 0, 0)));
    // The list shows the saved worker's unit and team.
    EXPECT_EQ(p.grid()->bar().count, 2);
}

TEST_P(WorkerPage, RequiredIdNumberAndTheInputRules) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d, true);
    TfrmWorker1& p = *page.p;
    // isHidden tells whether the label itself was hidden; isVisible would be false anyway, because
    // the page is not shown in this test.
    EXPECT_FALSE(p.Label47->isHidden());
    struct Row {
        const char* name;
        const char* id;
        const char* message;
    };
    // With the number required, an empty one and one of 17 digits are refused, while 15 digits are
    // enough to save.
    const Row rows[] = {{"empty", "", "身份证号不能为空！"},
                        {"seventeen", "11000000000000000", "您输入的不是有效身份证号！"},
                        {"fifteen", "110000000000000", "保存数据成功！"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        p.RzBitBtn1Click();
        page.fillValid("王五", r.id);
        p.RzBBtn_SaveClick();
        EXPECT_EQ(boxes.last(), r.message);
    }
    // A lower-case x is refused and the digits stay; an upper-case X passes.
    p.RzBitBtn1Click();
    p.Edit_ID->setText("11000000000000000x");
    // Cleared after setText, so the message checked next comes from the explicit call of the
    // handler.
    boxes.texts.clear();
    p.Edit_IDChange();
    EXPECT_EQ(boxes.last(), "您的身份证号码中有非法字符串");
    // 17 digits and an x went in; the x is cut and the 17 digits stay, which alone would not pass
    // the length check of the save.
    EXPECT_EQ(p.Edit_ID->text(), "11000000000000000");
    page.fillValid("赵六", "11000000000000000X");
    boxes.texts.clear();
    p.Edit_IDChange();
    EXPECT_TRUE(boxes.texts.isEmpty());
    p.Edit_Phone->setText("138-0000");
    p.Edit_PhoneChange();
    EXPECT_EQ(boxes.last(), "您的手机号码中有非法字符串！");
    // The handler removes the dash and keeps the other characters in order: "138-0000" becomes
    // "1380000".
    EXPECT_EQ(p.Edit_Phone->text(), "1380000");
    p.RzBBtn_SaveClick();
    // With an ID number the plain save names the photo by name and number, where the empty number
    // led to a stamp.
    EXPECT_EQ(d.texts("SELECT WI_FacePath, WI_Phone FROM FC_WorkerInfo WHERE WI_IDNum = '11000000000000000X'"),
              (std::vector<QString>{"PerPic/赵六_11000000000000000X.jpg;1380000"}));
}

TEST_P(WorkerPage, JpegQualityFollowsTheSourceSize) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    struct Row {
        const char* name;
        qint64 size;
        int quality;
    };
    // The first step lies right after 30000 bytes: 30000 still gives quality 35, 30001 gives 30.
    // At 450000 it is down to 15.
    const Row rows[] = {{"small", 30000, 35}, {"justAbove", 30001, 30}, {"large", 450000, 15}};
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        p.RzBitBtn1Click();
        // Each round needs its own number, since a new worker with a number already stored is
        // refused; n fills the last digit.
        page.fillValid("甲", QString("11000000000000010%1").arg(n++));
        // Replaces the photo fillValid chose, so PhotoSourceSize is the byte count of the padded
        // file.
        page.choosePhoto(jpegOfSize(folderOf(d) + "in/" + r.name + ".jpg", r.size));
        ASSERT_EQ(p.PhotoSourceSize, r.size);
        // Taken before the save, so the comparison has the image that was encoded, whatever the
        // save does to the editor.
        const QImage img = p.photo();
        p.RzBBtn_SaveClick();
        ASSERT_EQ(boxes.last(), "保存数据成功！");
        const QString rel = d.texts("SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_IDNum = ?", {p.Edit_ID->text()}).at(0);
        QFile stored(folderOf(d) + rel), want(folderOf(d) + "want.jpg");
        // Quality can't be read back from the row. The same image is encoded again at the expected
        // quality, and equal bytes show that the save used it.
        ASSERT_TRUE(persons::SaveAsJPG(img, want.fileName(), r.quality));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        ASSERT_TRUE(want.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), want.readAll());
    }
}

TEST_P(WorkerPage, SaveAndContinueEditAnotherPageDeleteAndAssign) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    // Save and continue twice: both stored, the lists kept, the fields empty.
    p.RzBitBtn1Click();
    page.fillValid("甲", "110000000000000001");
    p.RzBBtn_AllSaveClick();
    EXPECT_EQ(boxes.last(), "人员新增成功！");
    EXPECT_TRUE(p.Edit_Name->text().isEmpty());
    EXPECT_TRUE(p.photo().isNull());
    // The fields are emptied for the next person, but the team stays chosen, so a whole team can
    // be entered in a row.
    EXPECT_EQ(p.RzCBox_TName->currentIndex(), 1);
    page.fillValid("乙", "110000000000000002");
    p.RzBBtn_AllSaveClick();
    // Save and continue names the file by the ID number alone, unlike the plain save, which puts
    // the name in front.
    EXPECT_EQ(d.texts("SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_Name = '乙'"),
              (std::vector<QString>{"PerPic/110000000000000002.jpg"}));
    p.RzBitBtn21Click();

    // Ten more workers after the two saved above make 12, enough to spill on to a second page.
    for (int i = 0; i < 10; ++i) addWorker(d, QString("工%1").arg(i), "一局", "木工班");
    p.RzBitBtn2Click();
    ASSERT_EQ(p.grid()->bar().count, 12);
    // Only a worker on page 2 is marked: the editor opens on him.
    const QString onPage2 = p.grid()->model().rows.back()[3];
    p.grid()->next();
    p.grid()->toggleRow(0);
    const QString marked = p.grid()->model().rows[0][3];
    // Back on page 1 the mark is out of sight, so the editor must find the marked worker by his
    // stored mark and not by the rows shown.
    p.grid()->first();
    p.RzBBtn_EditClick();
    EXPECT_FALSE(p.GroupBox4->isHidden());
    EXPECT_EQ(p.Edit_Name->text(), marked);
    // Edit-save to an ID number another worker has is accepted.
    p.Edit_ID->setText("110000000000000001");
    page.choosePhoto(saved(faces(1), folderOf(d) + "in/b.jpg"));
    p.RzBBtn_EditSaveClick();
    EXPECT_EQ(boxes.last(), "保存数据成功！");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_IDNum = '110000000000000001'"), 2);
    Q_UNUSED(onPage2);

    // Edit-save without a photo asks; "no" stops, "yes" meets the photo check.
    p.grid()->toggleRow(0);
    p.RzBBtn_EditClick();
    p.RzCBox_WorkType->setCurrentIndex(1);  // the rows added above name none
    page.choosePhoto(folderOf(d) + "in/none.txt");
    boxes.answers = {2};
    // Choosing the missing file may have spoken already; the list is compared as a whole below, so
    // it must start empty.
    boxes.texts.clear();
    p.RzBBtn_EditSaveClick();
    EXPECT_EQ(boxes.texts, QStringList{"您本次人员注册尚未选择照片，是否继续操作！"});
    boxes.answers = {1};
    p.RzBBtn_EditSaveClick();
    // "Yes" does not get past the missing photo: the save goes on to its own check and stops there
    // with a different text.
    EXPECT_EQ(boxes.last(), "您本次人员注册尚未选择照片！");
    p.RzBitBtn21Click();

    // Delete three marked workers, one on page 2: page 1 again with fresh counts.
    d.exec("UPDATE FC_WorkerInfo SET WI_Select = 0");
    p.RzBitBtn2Click();
    p.grid()->toggleRow(0);
    p.grid()->toggleRow(1);
    p.grid()->next();
    p.grid()->toggleRow(0);
    const int first = p.grid()->model().keys[0].toInt();
    // A permission row for one of the marked workers. The delete must keep it and turn its values
    // from 1;1 into 3;2.
    d.exec("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_Opper, Pow_per_IsOK) VALUES (1, ?, 1, 1)", {first});
    boxes.answers = {1};
    p.RzBBtn_DelClick();
    EXPECT_TRUE(boxes.texts.contains("您确定要删除所有选择 3 人员信息吗？"));
    // 12 workers less the three marked ones leaves 9, and the listing, its count and its page must
    // follow.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo"), 9);
    EXPECT_EQ(p.grid()->bar().count, 9);
    EXPECT_EQ(p.grid()->currentPage(), 0);
    EXPECT_EQ(p.grid()->model().rowCount(), 9);
    EXPECT_EQ(d.texts("SELECT Pow_Opper, Pow_per_IsOK FROM FC_Power"), (std::vector<QString>{"3;2"}));

    // Batch assignment: its guards, then the move and the list of the new team.
    boxes.texts.clear();
    // The deleted workers took their marks with them, so nobody is chosen and the panel must not
    // open.
    p.RzBitBtn3Click();
    EXPECT_EQ(boxes.last(), "您先选择要分配人员");
    const int unit2 = addUnit(d, "二局");
    addTeam(d, "水电班", unit2);
    // The page learns of the new unit and team only by reloading its lists.
    p.CoountDevArea11();
    p.grid()->toggleRow(0);
    p.RzBitBtn3Click();
    EXPECT_FALSE(p.RzPanel34->isHidden());
    // The panel opens with no unit chosen, and the handler has to stop before it moves anyone.
    p.Button11Click();
    EXPECT_EQ(boxes.last(), "请先选择【参建单位】");
    p.RzCBox_PName2->setCurrentIndex(p.RzCBox_PName2->findData("二局"));
    p.RzCBox_PName2Change();
    p.RzCBox_TName2->setCurrentIndex(1);
    p.Button11Click();
    EXPECT_EQ(boxes.last(), "人员分组操作完成");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_PName = '二局' AND WI_TName = '水电班'"), 1);
    // After the move the listing shows the new team, which has this one worker, and no longer all
    // nine.
    EXPECT_EQ(p.grid()->bar().count, 1);
    p.Button12Click();
    EXPECT_TRUE(p.RzPanel34->isHidden());
}

TEST_P(WorkerPage, WorkTypePanel) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    // Clears the types already in the table, so the counts below start from one known default
    // type.
    d.exec("DELETE FROM FC_WordMode");
    d.exec("INSERT INTO FC_WordMode (WM_Code, WM_Name, WM_Default) VALUES (10, '电工', 1)");
    p.RzBmpButton8Click();
    ASSERT_EQ(p.RzCheckTree1->topLevelItemCount(), 1);
    p.RzBmpButton15Click();
    // Each click adds a type with the next free number: 新建工种1, then 新建工种2, three rows with the
    // default.
    p.RzBmpButton15Click();
    ASSERT_EQ(p.RzCheckTree1->topLevelItemCount(), 3);
    EXPECT_EQ(p.RzCheckTree1->topLevelItem(2)->text(0), "新建工种2");
    // A refused rename shows the old name again.
    QTreeWidgetItem* item = p.RzCheckTree1->topLevelItem(2);
    p.RzCheckTree1->setCurrentItem(item);
    p.RzBmpButton16Click();
    // Changing the item's text sends the tree's change signal, which is how the page hears of a
    // rename. The name is already taken by the row above.
    item->setText(0, "新建工种1");
    EXPECT_EQ(boxes.last(), "您要修改组织名称已经存在，请重新确定组织名称！");
    // The old name may come back after the handler has returned, so events are run until it shows,
    // for 20 s at most.
    for (int i = 0; i < 2000 && item->text(0) != "新建工种2"; ++i) QTest::qWait(10);
    EXPECT_EQ(item->text(0), "新建工种2");
    // Ticked: the default type on top stops the delete before anything goes.
    p.RzCheckTree1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    p.RzCheckTree1->topLevelItem(2)->setCheckState(0, Qt::Checked);
    p.RzBmpButton17Click();
    EXPECT_EQ(boxes.last(), "该“电工”为系统默认，不能删除");
    // The other ticked type is still there too: the default is looked for before the first row is
    // deleted.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WordMode"), 3);
    p.RzCheckTree1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    p.RzBmpButton17Click();
    EXPECT_EQ(p.RzCheckTree1->topLevelItemCount(), 2);
    p.RzBmpButton18Click();
    EXPECT_EQ(p.RzCBox_WorkType->count(), 3);  // "无" and the two left
}

// A save that is not stored leaves the stored photo as it was, byte for
// byte, with no staging file beside it; a stored save replaces it.
TEST_P(WorkerPage, APhotoReplacesTheStoredOneOnlyWithItsRow) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    const QString id = "110000000000000009";
    // The name the plain save gives: worker name, underscore, ID number.
    const QString face = app::ProgramFolder() + "PerPic/甲_" + id + ".jpg";
    // A file that can't be opened yields empty bytes, so the first result is checked for not being
    // empty; otherwise two missing files would compare as equal.
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    p.RzBitBtn1Click();
    page.fillValid("甲", id);
    p.RzBBtn_SaveClick();
    ASSERT_EQ(boxes.last(), "保存数据成功！");
    const QByteArray stored = bytes(face);
    ASSERT_FALSE(stored.isEmpty());
    // Checks the bytes and the folder's listing together. The listing must be this one name, so a
    // staging file or a photo under another name fails it.
    auto unchanged = [&] {
        EXPECT_TRUE(bytes(face) == stored);
        EXPECT_EQ(QDir(app::ProgramFolder() + "PerPic").entryList(QDir::Files), QStringList{"甲_" + id + ".jpg"});
    };
    // The edit-save's update fails.
    p.RzBitBtn2Click();
    p.grid()->toggleRow(0);
    p.RzBBtn_EditClick();
    // 80 x 60 instead of 64 x 48, so the new file's bytes differ from the stored one and a
    // replacement can't go unnoticed.
    page.choosePhoto(saved(faces(1, 80, 60), folderOf(d) + "in/new.jpg"));
    // Set after the row was marked, because marking writes WI_Select to the same table and would
    // be refused as well.
    refuseChanges(d, "no_update", "UPDATE", "FC_WorkerInfo");
    p.RzBBtn_EditSaveClick();
    EXPECT_TRUE(boxes.last().startsWith("编辑人员信息操作失败：")) << boxes.last().toStdString();
    unchanged();
    p.RzBitBtn21Click();
    d.exec("DROP TRIGGER no_update");
    // The worker was deleted (his photo stays); adding him again fails in the insert.
    d.exec("DELETE FROM FC_WorkerInfo");
    refuseChanges(d, "no_insert", "INSERT", "FC_WorkerInfo");
    // Both save buttons must hold to this. Save and continue would name its file by the number
    // alone, which the listing would show as a second entry.
    for (const bool continueMode : {false, true}) {
        SCOPED_TRACE(continueMode ? "save and continue" : "save");
        p.RzBitBtn1Click();
        page.fillValid("甲", id);
        page.choosePhoto(saved(faces(1, 80, 60), folderOf(d) + "in/new.jpg"));
        continueMode ? p.RzBBtn_AllSaveClick() : p.RzBBtn_SaveClick();
        EXPECT_TRUE(boxes.last().startsWith("保存数据失败：")) << boxes.last().toStdString();
        unchanged();
        p.RzBitBtn21Click();
    }
    // Stored: the new photo in place, nothing beside it.
    d.exec("DROP TRIGGER no_insert");
    p.RzBitBtn1Click();
    page.fillValid("甲", id);
    page.choosePhoto(saved(faces(1, 80, 60), folderOf(d) + "in/new.jpg"));
    p.RzBBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "保存数据成功！");
    // The counterpart of the checks above: once the insert succeeds the bytes must change, which
    // shows the earlier comparisons could have failed.
    EXPECT_FALSE(bytes(face) == stored);
    EXPECT_FALSE(QImage(face).isNull());
    EXPECT_EQ(QDir(app::ProgramFolder() + "PerPic").entryList(QDir::Files), QStringList{"甲_" + id + ".jpg"});
}

// A batch assignment that the database refuses says so, and the workers
// and the list stay as they were.
TEST_P(WorkerPage, AFailedAssignmentShowsItsError) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    for (const char* w : {"甲", "乙"}) addWorker(d, w, "一局", "木工班");
    // The inner call returns the new unit's id, which ties the team to it.
    addTeam(d, "水电班", addUnit(d, "二局"));
    p.CoountDevArea11();
    p.RzBitBtn2Click();
    ASSERT_EQ(p.grid()->bar().count, 2);
    p.grid()->toggleRow(0);
    p.RzBitBtn3Click();
    ASSERT_FALSE(p.RzPanel34->isHidden());
    p.RzCBox_PName2->setCurrentIndex(p.RzCBox_PName2->findData("二局"));
    p.RzCBox_PName2Change();
    p.RzCBox_TName2->setCurrentIndex(1);
    // The block comes after toggleRow, whose mark is itself an update of this table, and before
    // the assignment it is meant to stop.
    refuseChanges(d, "no_update", "UPDATE", "FC_WorkerInfo");
    p.Button11Click();
    EXPECT_TRUE(boxes.last().startsWith("人员分组操作失败：")) << boxes.last().toStdString();
    EXPECT_FALSE(boxes.texts.contains("人员分组操作完成"));
    EXPECT_EQ(d.texts("SELECT WI_PName, WI_TName FROM FC_WorkerInfo ORDER BY WI_Name"),
              (std::vector<QString>{"一局;木工班", "一局;木工班"}));
    EXPECT_EQ(p.grid()->bar().count, 2);
    // The panel stays open, so the operator can try again without choosing the unit and team anew.
    EXPECT_FALSE(p.RzPanel34->isHidden());
}

// A work type emptied in the tree (nothing or blanks typed over it) is
// refused: the message, the old name back, no row changed.
TEST_P(WorkerPage, TheFirstFiveColumnsStayInSightScrolledRightAndTakeTheMark) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    for (int i = 0; i < 3; ++i) addWorker(d, QString("工%1").arg(i), "一局", "木工班");
    // The page has to be shown here: scrolling, clicks at a position and childAt below work on the
    // real layout.
    p.show();
    p.RzBitBtn2Click();
    ASSERT_EQ(p.grid()->model().rowCount(), 3);
    QTableView* grid = p.grid()->view;
    QTableView* part = frozen_check::scrolledRight(grid, 5);
    ASSERT_NE(part, nullptr);
    // A click on row 1 in column 0 of the fixed part must act like one on the grid itself: the
    // mark is set in the model and written to WI_Select.
    frozen_check::clickFrozen(grid, part, 1, 0);
    EXPECT_TRUE(p.grid()->model().marks[1]);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_Select <> 0"), 1);
    // The page check on the mark column's title is on top, not under the part.
    QCheckBox* box = p.grid()->pageCheck;
    const QPoint middle = box->mapTo(&p, box->rect().center());
    // childAt returns the topmost visible child at that point, so a part lying over the check box
    // would be returned in its place.
    EXPECT_EQ(p.childAt(middle), box);
}

TEST_P(WorkerPage, AnEmptiedWorkTypeIsRefused) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    d.exec("DELETE FROM FC_WordMode");
    d.exec("INSERT INTO FC_WordMode (WM_Code, WM_Name, WM_Default) VALUES (10, '电工', 1)");
    // Two workers use the type, so a blank name carried over to the workers would show in their
    // rows.
    for (const char* w : {"甲", "乙"}) d.exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_WorkType) VALUES (?, '电工')", {w});
    p.show();
    p.RzBmpButton8Click();
    ASSERT_EQ(p.RzCheckTree1->topLevelItemCount(), 1);
    // Blanks count as empty: three spaces must be refused just as no text is.
    for (const char* typed : {"", "   "}) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        boxes.texts.clear();
        QTreeWidgetItem* item = p.RzCheckTree1->topLevelItem(0);
        p.RzCheckTree1->setCurrentItem(item);
        p.RzBmpButton16Click();
        // The button before this opened the tree's in-place editor; the text is typed there, as an
        // operator would do it, and not set on the item.
        ASSERT_TRUE(retypeOpenEditor(p.RzCheckTree1, typed));
        EXPECT_EQ(boxes.last(), "组织名称不能为空，请重新确定组织名称！");
        for (int i = 0; i < 2000 && item->text(0) != "电工"; ++i) QTest::qWait(10);
        EXPECT_EQ(item->text(0), "电工");
        EXPECT_EQ(d.texts("SELECT WM_Name FROM FC_WordMode"), (std::vector<QString>{"电工"}));
        EXPECT_EQ(d.texts("SELECT WI_WorkType FROM FC_WorkerInfo ORDER BY WI_Name"),
                  (std::vector<QString>{"电工", "电工"}));
    }
}

TEST_P(WorkerPage, PhotosOnTheStandInModels) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    const QString in = folderOf(d) + "in/";
    {
        // Lives to the end of this block. It must be gone before the second Detection below is
        // made, or its destructor would wipe that one's handle and settings.
        Detection det(folderOf(d));
        struct Row {
            const char* name;
            QString file;
            const char* message;  // "" when taken
        };
        // The format is given where the suffix has unusual capitals, so the contents are JPEG in
        // each such case and the name alone decides. "JPEG" in capitals is taken, "Jpg" is not.
        const Row rows[] = {
            {"noFace", saved(faces(0), in + "0.jpg"), "请重新拍照,照片中只能有一个人脸"},
            {"oneFace", saved(faces(1), in + "1.jpg"), ""},
            {"twoFaces", saved(faces(2), in + "2.jpg"), "请重新拍照,照片中只能有一个人脸"},
            {"capitalJpeg", saved(faces(1), in + "1.JPEG", "JPG"), ""},
            {"mixedCase", saved(faces(1), in + "1.Jpg", "JPG"), "未识别的图片格式：1.Jpg"},
            {"png", saved(faces(1), in + "1.png"), ""},
        };
        texts::LoadPublicTexts();
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            p.RzBitBtn1Click();
            // With nothing recorded since, last() gives an empty text, which is what the accepted
            // rows expect.
            boxes.texts.clear();
            page.choosePhoto(r.file);
            EXPECT_EQ(boxes.last(), r.message);
            // *r.message is the first character: not zero means a message is expected, and then no
            // photo may be kept.
            EXPECT_EQ(p.photo().isNull(), *r.message != 0);
            // Under the photo: what the check found (nothing when the file was not read).
            const bool checked = QString(r.name) != "mixedCase";
            EXPECT_EQ(p.Label_FaceCheck->text(),
                      !checked ? QString() : *r.message ? "照片不符合规范。" : "照片符合规范。");
        }
        // A PNG is turned into a JPEG of this name in the program folder, and the kind held by the
        // page is Jpeg from then on.
        EXPECT_TRUE(QFile::exists(folderOf(d) + "png1234.jpg"));
        EXPECT_EQ(p.PhotoKind, persons::PhotoKind::Jpeg);

        // A wide photo with one face gives way to a crop around it.
        page.choosePhoto(saved(faces(1, 1920, 1080), in + "wide.jpg"));
        ASSERT_FALSE(p.photo().isNull());
        // At 1920 wide the photo is cut down and the crop written to a temp folder beside the
        // source; at 1080 wide it keeps its full size.
        EXPECT_LT(p.photo().width(), 1920);
        EXPECT_TRUE(QFile::exists(in + "temp/wide.jpg"));
        page.choosePhoto(saved(faces(1, 1080, 720), in + "narrow.jpg"));
        EXPECT_EQ(p.photo().size(), QSize(1080, 720));

        // The camera: none on this machine; a camera of the test: the same rule, one face only.
        boxes.texts.clear();
        p.RzBmpButton5Click();
        EXPECT_EQ(boxes.last(), "本机未检测到USB摄像机,请重新拔插USB摄像机");
        QImage next = faces(2);
        // Captures next by reference, so assigning another image below changes what the camera
        // delivers without a new source.
        p.capture()->cameraFrameSource = [&] { return next; };
        p.RzBmpButton5Click();
        ASSERT_TRUE(p.capture()->cameraPageShown());
        p.capture()->SnapShotClick();
        // The first click takes the frame, this one confirms it. With two faces the confirmation
        // is refused and the camera page stays open for another try.
        p.capture()->SnapShot_1Click();
        EXPECT_EQ(boxes.last(), "照片中只能有一个人脸，请重新拍照");
        EXPECT_TRUE(p.capture()->cameraPageShown());
        next = faces(1);
        p.capture()->SnapShotClick();
        p.capture()->SnapShot_1Click();
        EXPECT_FALSE(p.capture()->cameraPageShown());
        // The frame arrives in its own size, 64 x 48, without cropping or scaling.
        EXPECT_EQ(p.photo().size(), QSize(64, 48));
    }
    // With the check switched off a group photo is taken.
    Detection off(folderOf(d), true);
    boxes.texts.clear();
    page.choosePhoto(saved(faces(2), in + "g.jpg"));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(p.photo().isNull());
    EXPECT_TRUE(p.Label_FaceCheck->text().isEmpty());
}

TEST_P(WorkerPage, WithoutModelsAPhotoIsTakenOnlyWhenTheOperatorSaysSo) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    const QString question = "人脸检测模块不可用（未找到检测模型），照片未经人脸检测。是否继续使用该照片？";
    const QString file = saved(faces(2), folderOf(d) + "in/group.jpg");
    // "No": the photo is dropped and the save stops at the missing photo.
    p.RzBitBtn1Click();
    page.fillValid("吴一", "110000000000000011");
    // Set after fillValid, whose own photo raises the same question and would otherwise be the one
    // to get this "no".
    boxes.answers = {2};
    boxes.texts.clear();
    page.choosePhoto(file);
    EXPECT_EQ(boxes.texts, QStringList{question});
    EXPECT_TRUE(p.photo().isNull());
    // Refusing drops the photo fillValid had put in, along with its kind; an old picture must not
    // stay behind a refused one.
    EXPECT_EQ(p.PhotoKind, persons::PhotoKind::None);
    p.RzBBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "您本次人员注册尚未选择【人脸照片】！");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo"), 0);
    // "Yes": kept, said so under the photo, and stored with it.
    boxes.texts.clear();
    // The editor is still open from the refused save, so choosing the file again is enough to go
    // on with the same data.
    page.choosePhoto(file);
    EXPECT_EQ(boxes.texts, QStringList{question});
    EXPECT_FALSE(p.photo().isNull());
    EXPECT_EQ(p.Label_FaceCheck->text(), "照片未经人脸检测");
    p.RzBBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "保存数据成功！");
    EXPECT_EQ(d.texts("SELECT WI_FacePath FROM FC_WorkerInfo"),
              std::vector<QString>{"PerPic/吴一_110000000000000011.jpg"});
}

TEST_P(WorkerPage, ImportAndExportThroughThePanels) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    const QString dir = folderOf(d) + "io/";
    QDir().mkpath(dir);
    // The template, with the CSV ending added.
    p.chooseCsvFile = [&](const QString&) { return dir + "模板"; };
    p.RzBmpButton3Click();
    EXPECT_EQ(boxes.last(), "数据成功导出至：" + dir + "模板.csv");
    QFile t(dir + "模板.csv");
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const auto rows = persons::parsePersonCsv(t.readAll());
    // A heading and one sample row. The import further down stores that sample, which is where the
    // count of 1 and the name 张三 come from.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "人员姓名");
    EXPECT_EQ(rows[0][3], "班组长(1是/0否)");

    // A name in capitals is refused; the template imports on the worker thread.
    p.RzBitBtn5Click();
    // The file need not exist: the ending is compared with its case, and the import stops there.
    p.RzButtonEdit2->setText(dir + "X.CSV");
    p.RzBmpButton22Click();
    EXPECT_EQ(boxes.last(), "请您选择正确的人员信息文件，导入文件后缀为[.csv]？");
    p.chooseImportFile = [&] { return dir + "模板.csv"; };
    p.RzButtonEdit2ButtonClick();
    // Set up before the click, because the import runs on another thread and could finish before a
    // later spy was listening.
    QSignalSpy ended(&p, &TfrmWorker1::importFinished);
    p.RzBmpButton22Click();
    EXPECT_TRUE(p.importRunning());
    // The panel is locked while the import runs, so it can't be started twice; it must be free
    // again after the signal.
    EXPECT_FALSE(p.RzPanel2->isEnabled());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_TRUE(p.RzPanel2->isEnabled());
    EXPECT_EQ(p.lastImport().stored, 1);
    // The closing message may come after importFinished, so its arrival is waited for separately,
    // about 20 s at most.
    for (int i = 0; i < 2000 && (boxes.texts.isEmpty() || boxes.last() != "人员信息导入完成,本次导入人数【1】"); ++i)
        QTest::qWait(10);
    EXPECT_EQ(boxes.last(), "人员信息导入完成,本次导入人数【1】");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_Name = '张三'"), 1);
    EXPECT_GE(p.RzCBox_PName1->findData("某某建设工程有限公司"), 0);  // the new unit reaches the lists

    // Export: needs a listing and a mark; then the file alone, or the folder with photos.
    boxes.texts.clear();
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "请先进行数据查询，然后再进行导出操作！");
    p.RzBitBtn2Click();
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "请先选择需要导出的人员信息！");
    p.grid()->toggleRow(0);
    p.RzBmpButton4Click();
    ASSERT_FALSE(p.RzPanel41->isHidden());
    // With neither the data nor the photos ticked there is nothing to export, and the panel has to
    // say so and stay open.
    p.rzchckbxPer->setChecked(false);
    p.RzBitBtn6Click();
    EXPECT_EQ(boxes.last(), "请先选择需要导出的信息，否则点击【取消】");
    p.rzchckbxPer->setChecked(true);
    QString proposed;
    p.chooseCsvFile = [&](const QString& name) {
        // Keeps the name the page proposes to the chooser, while the test returns a path of its
        // own.
        proposed = name;
        return dir + "out.csv";
    };
    p.RzBitBtn6Click();
    EXPECT_TRUE(proposed.startsWith("人员资料"));
    EXPECT_EQ(boxes.last(), "数据成功导出至：" + dir + "out.csv");
    EXPECT_TRUE(p.RzPanel41->isHidden());
    p.RzBmpButton4Click();
    p.rzchckbxPic->setChecked(true);
    // Accepts the proposed folder name, so the folder can be found afterwards by its beginning.
    p.chooseExportFolder = [&](const QString& name) { return dir + name; };
    p.RzBitBtn6Click();
    const QStringList made = QDir(dir).entryList({"人员资料*"}, QDir::Dirs);
    // The filter takes folders only, so out.csv from the first export doesn't count; the CSV
    // inside the folder is named by today's date.
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(QFile::exists(dir + made[0] + "/" + QDate::currentDate().toString("yyyyMMdd") + ".csv"));
    EXPECT_TRUE(QDir(dir + made[0] + "/PerPic").exists());
}

TEST_P(WorkerPage, EnglishNamesTheEthnicGroup) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    // Chosen before the page is built, so its titles and labels are made in English. The language
    // is shared by the whole process, which is why the last line sets it back to 0 for later
    // tests.
    texts::CurrentLanguage = 2;
    Page page(d);
    TfrmWorker1& p = *page.p;
    QStringList titles;
    for (int c = 0; c < p.grid()->model().columnCount(); ++c)
        titles << p.grid()->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(titles.contains("Ethnic group")) << titles.join('|').toStdString();
    EXPECT_FALSE(titles.contains("Nationality"));
    QStringList labels;
    // Walks the labels at every depth below the page, so it doesn't matter which panel holds the
    // one looked for.
    for (QLabel* l : p.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Ethnic group")) << labels.join('|').toStdString();
    texts::CurrentLanguage = 0;
}

TEST_P(WorkerPage, TheWheelOverTheFormScrollsItAndLeavesTheChoices) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    Page page(d);
    TfrmWorker1& p = *page.p;
    // Low enough that the form doesn't fit its scroll box; with nothing to scroll the wheel would
    // prove nothing.
    p.resize(1280, 600);
    p.show();
    p.activateWindow();
    // A widget has the keyboard focus only in the active window, and the second half of the test
    // depends on that focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.RzBitBtn1Click();
    page.fillValid("孙八", "110000000000000008");
    QScrollBar* bar = p.ScrollBox1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);  // the form is longer than its box
    bar->setValue(0);
    QCoreApplication::processEvents();
    // The box's middle must be in view, or the wheel would be turned over some other widget.
    ASSERT_TRUE(p.RzCBox_Education->visibleRegion().boundingRect().contains(p.RzCBox_Education->rect().center()));
    ASSERT_EQ(p.RzCBox_Education->currentText(), "本科");
    testkit::turnWheelOver(p.RzCBox_Education, -1);
    // The choice stays and the form moves instead; otherwise scrolling past a box would change the
    // worker's data unseen.
    EXPECT_EQ(p.RzCBox_Education->currentText(), "本科");
    EXPECT_GT(bar->value(), 0);
    p.RzBBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "保存数据成功！");
    EXPECT_EQ(d.texts("SELECT WI_Education FROM FC_WorkerInfo WHERE WI_Name = '孙八'"), std::vector<QString>{"本科"});
    // A box with the focus takes the wheel.
    p.RzBitBtn1Click();
    // Puts back the same start as in the first half, choice and scroll position, so that the focus
    // is the one difference.
    p.RzCBox_Education->setCurrentIndex(p.RzCBox_Education->findText("本科"));
    bar->setValue(0);
    p.RzCBox_Education->setFocus();
    ASSERT_TRUE(p.RzCBox_Education->hasFocus());
    testkit::turnWheelOver(p.RzCBox_Education, -1);
    EXPECT_NE(p.RzCBox_Education->currentText(), "本科");
    EXPECT_EQ(bar->value(), 0);
}

// Registers every WorkerPage case once per engine, with the engine's name as the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, WorkerPage, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
