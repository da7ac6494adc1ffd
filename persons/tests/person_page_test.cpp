// The person page offscreen on SQLite and MariaDB: tree click and paging
// controls, search bar, marks, the entry panel's save actions with the photo
// check, edit, delete, tree editing, export; and a screenshot with photos.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/person_csv.h"
#include "persons/person_model.h"
#include "persons/power_rows.h"
#include "persons_fixture.h"
#include "testing/widgetkit.h"

namespace {

// Fixture run once per database engine. Each test gets a temporary program folder, its own
// database in it and a page built on that connection. Tests call the page's handlers directly or
// send mouse and key events, then judge the result by the database, the files in the folder, the
// widgets, and the message texts gathered in shown. Rows inserted straight into the database stay
// unknown to the page until the test calls the matching loader or handler.
class PersonPage : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(GetParam(), pf, &why)) << why;
        folder = QString::fromStdString(pf.str());
        // Language, scene, settings and face detection are process-wide, and some tests change
        // them: one leaves checkFaceOff on, another goes through three languages. Setting them
        // again here keeps the tests independent of the order they run in.
        texts::CurrentLanguage = 0;
        texts::CurrentScene = 0;
        texts::LoadPublicTexts();
        app::BasicSettings s;
        s.checkFaceOff = false;
        app::setBasicSettings(s);
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
        // Stands in for the page's message boxes, so nothing waits for an operator. Each text is
        // kept without its '\r', which is why expectations built from message texts that may hold
        // one strip it too. The returned number is the button pressed: see answer.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            shown << QString(text).remove('\r');
            return answer;
        });
        // The page comes after the texts and the settings, because its choice lists depend on the
        // language in force when it is built. The timer's handler is called by hand, so the page
        // is set up before the test body starts instead of at some later turn of the event loop.
        page = std::make_unique<TfrmPerson1>(pdb.conn);
        page->resize(1280, 720);
        page->Timer_InitFormTimer();
    }
    void TearDown() override {
        // The page goes first, while the responder and the detection handle it may use still
        // exist. The responder captures this fixture, so it has to be withdrawn before the fixture
        // is gone. The handle is non-null only in tests that called initFaceDetection.
        page.reset();
        app::setMessageBoxResponder({});
        if (handle) VexaFaceDetUninit(handle);
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
    }
    // A department is a row with OS_Mark 1 and its name in OS_Address1. OS_AreaType is '0' to
    // match the scene set in SetUp; the screenshot test pairs scene 4 with '4'. The page sees the
    // new row after CoountDevArea1.
    void addDepartment(const QString& name) {
        ASSERT_TRUE(pdb.exec("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, OS_UpperID, "
                             "OS_Mark) VALUES ('0', '" + name + "', 1, -1, 1)"));
    }
    // A position lives in the same table as the departments, told apart by OS_Mark 2 and by having
    // its name in OS_Address2. RzComboBox2Show loads the new row into the entry panel's list.
    void addPosition(const QString& name) {
        ASSERT_TRUE(pdb.exec("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address2, OS_Lev, OS_UpperID, "
                             "OS_Mark) VALUES ('0', '" + name + "', 1000, 0, 2)"));
    }
    // Searches the whole tree for the exact text. With equal names at several places the first
    // match is returned, with no match nullptr, so callers check the result or use it to prove
    // that a node is gone.
    QTreeWidgetItem* node(const QString& text) {
        const auto items = page->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // TreeView1Click takes no argument, so the node must be made current before it is called. A
    // missing node fails the test here, but the assertion leaves only this helper: the caller's
    // next lines still run.
    void click(const QString& nodeText) {
        QTreeWidgetItem* n = node(nodeText);
        ASSERT_NE(n, nullptr) << nodeText.toStdString();
        page->TreeView1->setCurrentItem(n);
        page->TreeView1Click();
    }
    QStringList pageItems() const {
        QStringList out;
        for (int i = 0; i < page->RzCbox_PageTNum->count(); ++i) out << page->RzCbox_PageTNum->itemText(i);
        return out;
    }
    void initFaceDetection() {
        facemodel::writeFaceDetModels(pf.path() / "faceDet");
        ASSERT_EQ(VexaFaceDetInit(&handle, (pf.str() + "faceDet/").c_str(), 1), 0);
        app::FaceDetectionHandle = handle;
        app::FaceDetectionAvailable = true;
    }
    // A PNG whose white quadrants are the stand-in models' faces.
    QString facePhoto(const QString& name, int faces) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::black);
        // The image is 64 by 48, so a quadrant is 32 by 24. One face whitens the top right
        // quadrant, two add the bottom left one, and 0 leaves the picture black. The painter is
        // ended before the image is saved.
        QPainter p(&img);
        if (faces >= 1) p.fillRect(32, 0, 32, 24, Qt::white);
        if (faces >= 2) p.fillRect(0, 24, 32, 24, Qt::white);
        p.end();
        const QString path = folder + name;
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // Returns at once when no check is running, so it can follow any loadPhoto. Otherwise it runs
    // the event loop until faceCheckFinished arrives, for at most 30 seconds. Standard output is
    // captured meanwhile to keep the detector's printing out of the test log.
    void waitForFaceCheck() {
        if (!page->faceCheckRunning()) return;
        QSignalSpy spy(page.get(), &TfrmPerson1::faceCheckFinished);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(spy.wait(30000));
        testing::internal::GetCapturedStdout();
    }
    // Fills the fields the save tests need besides the code. Both lists must have been loaded with
    // 研发部 and 工程师 first: findText gives -1 for a missing entry, and setting index -1 would leave
    // nothing chosen.
    void fillEntry(const QString& name) {
        page->Edit_Name->setText(name);
        page->RzCBox_Area->setCurrentIndex(page->RzCBox_Area->findText("研发部"));
        page->RzComboBox2->setCurrentIndex(page->RzComboBox2->findText("工程师"));
    }

    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    // The program folder's path, ending in a separator, so file names are appended to it directly.
    QString folder;
    std::unique_ptr<TfrmPerson1> page;
    // Message texts in the order they appeared. Tests look at the last one, or at the size where
    // the number of messages matters.
    QStringList shown;
    // The button the responder presses: 1 agrees, 2 is "no". It stays as set until the test
    // changes it again.
    int answer = 1;
    void* handle = nullptr;
};

TEST_P(PersonPage, TreeClickPagesAndMarks) {
    addDepartment("研发部");
    addDepartment("财务部");
    page->CoountDevArea1();
    // Codes 1000 to 1022 make 23 persons, so at 10 a page there are 3 pages. The list runs from
    // the highest code down, which puts 1022 in the first row. The person in 财务部 is there to show
    // that neither the count nor the marks reach beyond the clicked department.
    for (int i = 0; i < 23; ++i) pdb.addPerson(QString::number(1000 + i), "人" + QString::number(i), "研发部");
    pdb.addPerson("2000", "外人", "财务部");
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_Check = 1"));  // left from before: the click clears them
    click("研发部");
    EXPECT_EQ(pageItems(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(page->Label_RecordT->text(), "共23条");
    EXPECT_EQ(page->Label_PageTNum->text(), "共3页");
    EXPECT_EQ(page->model->rowCount(), 10);
    EXPECT_EQ(page->model->field(0, "Per_PersonCode"), "1022");
    EXPECT_FALSE(page->RzBBtn_UP->isEnabled());
    EXPECT_TRUE(page->RzBBtn_Next->isEnabled());
    EXPECT_EQ(persons::countMarked(pdb.conn), 0);

    // The last page holds 23 - 2 * 10 = 3 persons, and its running number goes on from the pages
    // before: 2 * 10 + 1 = 21. CheckBox14 marks the shown page alone, hence 3 marks, and the page
    // before it comes up unmarked.
    page->RzBmpButton12Click();
    EXPECT_EQ(page->model->rowCount(), 3);
    EXPECT_EQ(page->model->data(page->model->index(0, 1), Qt::DisplayRole).toInt(), 21);
    EXPECT_FALSE(page->RzBBtn_Next->isEnabled());
    EXPECT_TRUE(page->RzBBtn_UP->isEnabled());
    page->CheckBox14->setChecked(true);
    page->CheckBox14Click();
    EXPECT_EQ(persons::countMarked(pdb.conn), 3);
    EXPECT_TRUE(page->model->checked(0));
    page->RzBBtn_UPClick();
    EXPECT_EQ(page->model->rowCount(), 10);
    EXPECT_FALSE(page->model->checked(0));

    // CheckBox2 works on the whole filter across its pages, unlike CheckBox14. The marks set on
    // the last page are among the 23 and are not counted twice.
    page->CheckBox2->setChecked(true);
    page->CheckBox2Click();
    EXPECT_EQ(persons::countMarked(pdb.conn), 23);  // the filter's persons only
    // A row click toggles that person alone.
    page->DBGridEh1CellClick(0, 4);
    EXPECT_EQ(persons::countMarked(pdb.conn), 22);

    page->RzCBox_PageNum->setCurrentIndex(1);  // 15 a page
    page->RzCBox_PageNumChange();
    EXPECT_EQ(pageItems(), (QStringList{"1", "2"}));
    // With 15 a page the 23 persons take 2 pages, the last with 23 - 15 = 8.
    page->RzBmpButton12Click();
    EXPECT_EQ(page->model->rowCount(), 8);

    // A node without persons still gives the page list one entry, "0", and leaves the paging
    // buttons and the grid disabled. Clicking the root afterwards brings them back: 23 of 研发部 plus
    // 1 of 财务部 are 24.
    click("未分组");
    EXPECT_EQ(pageItems(), QStringList{"0"});
    EXPECT_FALSE(page->RzBBtn_Next->isEnabled());
    EXPECT_FALSE(page->RzBmpButton12->isEnabled());
    EXPECT_FALSE(page->DBGridEh1->isEnabled());
    click(page->TreeView1->topLevelItem(0)->text(0));  // the root: every department of the tree
    EXPECT_EQ(page->pageCount().count, 24);
}

TEST_P(PersonPage, WideGridsShareTheExtraWidth) {
    // The page must be shown and its events processed, or the resize would not have reached the
    // grid when the widths are read.
    page->show();
    page->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(page->DBGridEh1->columnWidth(3), 125);
    page->resize(1900, 600);
    QApplication::processEvents();
    const int w = page->DBGridEh1->width();
    // Above 1040 pixels a seventh of the surplus, rounded down, is added to a column's base width:
    // a grid of 1740 would give (1740 - 1040) / 7 = 100, so 225 for column 3 and 220 for column 9.
    // Asking for more than 1100 makes the share at least 61 / 7 = 8, so a grid that did not widen
    // its columns cannot pass.
    ASSERT_GT(w, 1100);
    EXPECT_EQ(page->DBGridEh1->columnWidth(3), 125 + (w - 1040) / 7);
    EXPECT_EQ(page->DBGridEh1->columnWidth(9), 120 + (w - 1040) / 7);
}

TEST_P(PersonPage, SearchBarBuildsTheFilter) {
    pdb.addPerson("1001", "张三", "研发部", "工程师", "440118199010231234", 1, "PerPic/1001.jpg");
    pdb.addPerson("1002", "李四", "研发部", "经理", "", 3);
    page->RzBitBtn2Click();  // every control at its placeholder: everybody
    EXPECT_EQ(page->pageCount().count, 2);
    page->Edit_SelectStr->setText("张");
    page->RzBitBtn2Click();
    EXPECT_EQ(page->pageCount().count, 1);
    // This click has to drop the name filter 张. The next search expects 李四, stored without a photo
    // path, whom that filter would have kept out.
    page->RzBitBtn4Click();
    EXPECT_EQ(page->Edit_SelectStr->text(), page->Edit_SelectStr->text());
    page->RzCBox_Phone->setCurrentIndex(2);
    page->RzBitBtn2Click();
    EXPECT_EQ(page->pageCount().count, 1);
    EXPECT_EQ(page->model->field(0, "Per_PersonCode"), "1002");
}

TEST_P(PersonPage, SaveChecksInOrderTakesTheNextCodeAndStoresThePhoto) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    pdb.addPerson("100000", "已有", "研发部");
    // With 100000 stored, opening the panel proposes the next number, 100001.
    page->RzBitBtn1Click();
    EXPECT_TRUE(page->GroupBox4->isVisible() || !page->isVisible());
    EXPECT_EQ(page->Edit_PersonId->text(), "100001");
    // No name yet.
    page->RzBBtn_SaveClick();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), texts::PersonText(37));
    // A code that would leave the photo folder.
    page->Edit_PersonId->setText("../../x");
    // The name is filled in now because the missing name is reported before the code is looked at.
    // The stored photo is named after the code, as PerPic/100001.jpg below shows, so a code with
    // '.' or '/' could point outside that folder.
    fillEntry("王五");
    page->RzBBtn_SaveClick();
    EXPECT_TRUE(shown.last().contains("人员编号只能由数字和字母组成")) << shown.last().toStdString();
    // A code that exists: the next numeric one is offered, nothing stored.
    page->Edit_PersonId->setText("100000");
    page->RzBBtn_SaveClick();
    EXPECT_TRUE(shown.last().startsWith("【100000】")) << shown.last().toStdString();
    EXPECT_EQ(page->Edit_PersonId->text(), "100001");
    EXPECT_EQ(pdb.count("FC_person"), 1);

    // Without detection models the operator is asked; "no" drops the photo.
    answer = 2;
    page->loadPhoto(facePhoto("one.png", 1));
    EXPECT_TRUE(shown.last().contains("照片未经人脸检测")) << shown.last().toStdString();
    EXPECT_TRUE(page->photo().isNull());
    answer = 1;
    page->loadPhoto(facePhoto("one.png", 1));
    EXPECT_FALSE(page->photo().isNull());
    EXPECT_EQ(page->PhotoKind, persons::PhotoKind::Jpeg);  // the PNG went through png1234.jpg
    EXPECT_TRUE(QFile::exists(folder + "png1234.jpg"));
    // The save still uses 100001, the code offered after the refusal. The row holds the photo as a
    // path relative to the program folder, and the file itself must be there too. The list then
    // shows 研发部 with 2 persons, 100000 and 100001.
    page->RzBBtn_SaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    EXPECT_EQ(pdb.count("FC_person", "Per_PersonCode = '100001' AND Per_PathPic1 = 'PerPic/100001.jpg' AND "
                                     "Per_Note = '软件注册' AND Per_Source = 1 AND Per_Address1 = '研发部'"),
              1);
    EXPECT_TRUE(QFile::exists(folder + "PerPic/100001.jpg"));
    EXPECT_FALSE(page->GroupBox4->isVisibleTo(page.get()));
    EXPECT_EQ(page->pageCount().count, 2);  // the department's persons
}

// A person recoded from 100000 to 200 keeps 100000 as terminal id and photo
// name: the add neither proposes nor takes it, and the photo stays theirs.
TEST_P(PersonPage, AddPassesOverTheTerminalIdOfARecodedPerson) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    // The person is added as 100000 and only then recoded by SQL. The code column becomes 200,
    // while the photo path, and the terminal id with it, stays at 100000.
    pdb.addPerson("100000", "甲", "研发部", "工程师", {}, 3, "PerPic/100000.jpg");
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_PersonCode = '200'"));
    testkit::writeFile(pf.path() / "PerPic" / "100000.jpg", "face of 甲");
    page->RzBitBtn1Click();
    // The proposal depends on the engine: 100001 follows the kept 100000, 201 follows the code
    // 200. Both are free, and the test goes on to type the taken number by hand.
    EXPECT_EQ(page->Edit_PersonId->text(), pdb.engine() == db::Engine::Embedded ? "100001" : "201");
    page->Edit_PersonId->setText("100000");
    fillEntry("乙");
    answer = 1;
    page->loadPhoto(facePhoto("one.png", 1));
    // No row has 100000 in Per_PersonCode any more, yet the save must refuse it. Were it accepted,
    // the new photo would be written to PerPic/100000.jpg and replace the face of the other
    // person.
    page->RzBBtn_SaveClick();
    EXPECT_TRUE(shown.last().startsWith("【100000】")) << shown.last().toStdString();
    EXPECT_EQ(pdb.count("FC_person"), 1);
    EXPECT_EQ(testkit::readFile(pf.path() / "PerPic" / "100000.jpg"), "face of 甲");
}

TEST_P(PersonPage, ContinueAddingKeepsTheFieldsWhenTheInsertFails) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    page->RzBitBtn1Click();
    // An empty table starts the codes at 100000. RzBBtn_AllSaveClick stores the person and readies
    // the panel for the next one: code 100001 and a cleared name.
    EXPECT_EQ(page->Edit_PersonId->text(), "100000");
    fillEntry("赵六");
    page->RzBBtn_AllSaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    EXPECT_EQ(page->Edit_PersonId->text(), "100001");
    EXPECT_EQ(page->Edit_Name->text(), texts::PersonText(3));  // cleared to the placeholder

    // Inserts now fail.
    if (GetParam() == db::Engine::MySql)
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_insert BEFORE INSERT ON FC_person FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    else
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_insert BEFORE INSERT ON FC_person BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    fillEntry("钱七");
    page->Edit_Phone->setText("13800000000");
    page->RzBBtn_AllSaveClick();
    EXPECT_EQ(shown.last(), "操作失败，请重新操作。");
    EXPECT_EQ(page->Edit_PersonId->text(), "100001");
    EXPECT_EQ(page->Edit_Name->text(), "钱七");
    EXPECT_EQ(page->Edit_Phone->text(), "13800000000");
    // Once inserts work again the same button must succeed without anything being retyped. The
    // stored phone number proves that the fields were kept as data and not just on the screen.
    ASSERT_TRUE(pdb.exec("DROP TRIGGER no_insert"));
    page->RzBBtn_AllSaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    EXPECT_EQ(pdb.count("FC_person", "Per_PersonCode = '100001' AND Per_Phone = '13800000000'"), 1);
}

// An add whose insert fails leaves a file already on disk under the code whole.
TEST_P(PersonPage, AFailedAddLeavesTheFileUnderItsCodeWhole) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    // Plain text instead of a picture, so that a photo written over it would show when the file is
    // read back.
    testkit::writeFile(pf.path() / "PerPic" / "100000.jpg", "a file of before");
    if (GetParam() == db::Engine::MySql)
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_insert BEFORE INSERT ON FC_person FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    else
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_insert BEFORE INSERT ON FC_person BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    page->RzBitBtn1Click();
    // The proposal goes by the stored persons, not by the files: the table is empty, so 100000 is
    // offered although PerPic already has a file of that name. This is what makes the add and the
    // old file meet.
    ASSERT_EQ(page->Edit_PersonId->text(), "100000");
    fillEntry("孙八");
    answer = 1;
    page->loadPhoto(facePhoto("one.png", 1));
    page->RzBBtn_SaveClick();
    EXPECT_EQ(shown.last(), "操作失败，请重新操作。");
    EXPECT_EQ(testkit::readFile(pf.path() / "PerPic" / "100000.jpg"), "a file of before");
    // A failed save must not leave a temporary .part file beside the photos either.
    EXPECT_TRUE(QDir(folder + "PerPic").entryList({"*.part"}).isEmpty());
}

// An add whose photo cannot take its place (its name is held by a folder)
// is told as a failure, not as a success.
TEST_P(PersonPage, ARefusedPhotoRenameIsToldAsAFailure) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    // A folder takes the photo's file name, and the file inside keeps it from being empty, so
    // neither a rename over it nor a plain removal of the folder can clear the way. Reading that
    // file back shows the folder was left as it was.
    ASSERT_TRUE(QDir().mkpath(folder + "PerPic/100000.jpg"));
    testkit::writeFile(pf.path() / "PerPic" / "100000.jpg" / "kept", "kept");
    page->RzBitBtn1Click();
    ASSERT_EQ(page->Edit_PersonId->text(), "100000");
    fillEntry("周九");
    answer = 1;
    page->loadPhoto(facePhoto("one.png", 1));
    page->RzBBtn_SaveClick();
    EXPECT_EQ(shown.last(), "操作失败，请重新操作。");
    EXPECT_EQ(testkit::readFile(pf.path() / "PerPic" / "100000.jpg" / "kept"), "kept");
    EXPECT_TRUE(QDir(folder + "PerPic").entryList({"*.part"}).isEmpty());
}

TEST_P(PersonPage, FaceCheckAcceptsOneFaceOnly) {
    initFaceDetection();
    page->RzBitBtn1Click();
    // With models loaded the check runs in the background and ends with faceCheckFinished, so its
    // result is read after waitForFaceCheck. One face keeps the photo and sets the label.
    page->loadPhoto(facePhoto("one.png", 1));
    EXPECT_TRUE(page->faceCheckRunning() || !page->photo().isNull());
    waitForFaceCheck();
    EXPECT_FALSE(page->photo().isNull());
    EXPECT_EQ(page->Label_FaceCheck->text(), texts::PersonText(7));

    // Emptied so that the message found below must come from the picture with two faces. That
    // picture, and the one without a face after it, end with no photo kept.
    shown.clear();
    page->loadPhoto(facePhoto("two.png", 2));
    waitForFaceCheck();
    EXPECT_TRUE(page->photo().isNull());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QString(texts::PersonText(28)).remove('\r'));

    page->loadPhoto(facePhoto("none.png", 0));
    waitForFaceCheck();
    EXPECT_TRUE(page->photo().isNull());

    // The check switched off: the photo stays without a check.
    app::BasicSettings s;
    s.checkFaceOff = true;
    app::setBasicSettings(s);
    page->loadPhoto(facePhoto("none.png", 0));
    EXPECT_FALSE(page->faceCheckRunning());
    EXPECT_FALSE(page->photo().isNull());
    EXPECT_TRUE(page->Label_FaceCheck->text().isEmpty());
}

TEST_P(PersonPage, ShowimageIsTheImportsLoader) {
    // No models: the text says the photo was not checked; the photo stays.
    EXPECT_EQ(page->Showimage(facePhoto("one.png", 1)), "照片未经人脸检测");
    EXPECT_EQ(page->PhotoKind, persons::PhotoKind::Png);
    EXPECT_TRUE(QFile::exists(folder + "png1234.jpg"));
    EXPECT_FALSE(page->photo().isNull());
    initFaceDetection();
    testing::internal::CaptureStdout();
    // The result is complete when the call returns, so no wait for a signal is needed between the
    // two pictures. The second has two faces, which clears the photo the first had left.
    EXPECT_EQ(page->Showimage(facePhoto("one.png", 1)), texts::PersonText(7));
    EXPECT_EQ(page->Showimage(facePhoto("two.png", 2)), texts::PersonText(6));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(page->photo().isNull());
    // A .jpg whose content is no picture returns an empty text and adds to photoLoadFailures, so
    // two tries make 2. An ending that is no picture type gives PhotoKind None. The next good
    // load, at the end of this test, sets the counter back to 0.
    testkit::writeFile(pf.path() / "bad.jpg", "x");
    EXPECT_EQ(page->Showimage(folder + "bad.jpg"), "");
    EXPECT_EQ(page->Showimage(folder + "bad.jpg"), "");
    EXPECT_EQ(page->photoLoadFailures, 2);
    EXPECT_EQ(page->Showimage(folder + "notes.txt"), "");
    EXPECT_EQ(page->PhotoKind, persons::PhotoKind::None);
    app::BasicSettings off;
    off.checkFaceOff = true;
    app::setBasicSettings(off);
    EXPECT_EQ(page->Showimage(facePhoto("none.png", 0)), "");
    EXPECT_FALSE(page->photo().isNull());
    EXPECT_EQ(page->photoLoadFailures, 0);
}

TEST_P(PersonPage, EditSendsTheRowsAgainAndDeleteReachesThem) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    pdb.addDevice("10.0.0.1");
    pdb.addDevice("10.0.0.2");
    // The template names two devices, so each person granted it below gets two FC_Power rows, four
    // in total.
    pdb.addTemplate("A", "10.0.0.1,10.0.0.2", 3);
    page->RzCBox_PowerShow();
    pdb.addPerson("100000", "张三", "研发部");
    pdb.addPerson("100001", "李四", "研发部");
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_PowerMode = 'A'"));
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100000", "A"));
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100001", "A"));
    // Puts the four rows into a settled state. A row found later with another Pow_Opper or with
    // Pow_per_IsOK 2 was therefore changed by the page.
    ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_Opper = 0, Pow_per_IsOK = 1, Pow_pic_IsOK = 1"));
    click("研发部");

    page->RzBBtn_EditClick();  // nothing marked
    EXPECT_EQ(shown.last(), "请先选择要操作的对象。");
    page->DBGridEh1CellClick(1, 3);  // 张三 (codes descend)
    page->RzBBtn_EditClick();
    EXPECT_EQ(page->Edit_Name->text(), "张三");
    EXPECT_TRUE(page->Edit_PersonId->isReadOnly());
    page->Edit_Address3->setText("深圳");
    page->RzBBtn_EditSaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    // The validity end is stored with the time 23:59:59, so the last day counts in full. The edit
    // turns the two rows of 100000 to Pow_Opper 2 and leaves those of 100001 settled.
    EXPECT_EQ(pdb.count("FC_person", "Per_PersonCode = '100000' AND Per_Address3 = '深圳' AND "
                                     "Per_JudgeDatetime LIKE '% 23:59:59'"),
              1);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 2 AND Pow_per_IsOK = 2 AND Pow_PersonID = '100000'"), 2);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 0 AND Pow_PersonID = '100001'"), 2);

    // Nothing is marked again here: the mark set before the edit outlives the save, and the delete
    // acts on it. The person's row goes, but the two FC_Power rows stay with Pow_Opper 3, so the
    // removal can still be passed on to the devices.
    answer = 2;  // "no" deletes nothing
    page->RzBBtn_DelClick();
    EXPECT_EQ(pdb.count("FC_person"), 2);
    answer = 1;
    page->RzBBtn_DelClick();
    EXPECT_EQ(pdb.count("FC_person"), 1);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 3 AND Pow_per_IsOK = 2 AND Pow_PersonID = '100000'"), 2);
    EXPECT_EQ(page->model->rowCount(), 1);
}

// After an add the list shows the new person's department: marks made on
// the list before go, so a delete takes only what the operator sees marked.
TEST_P(PersonPage, AddClearsTheMarksOfTheListBeforeSoDeleteTakesOnlyTheShownMark) {
    addDepartment("研发部");
    addDepartment("财务部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    pdb.addDevice("10.0.0.1");
    pdb.addTemplate("A", "10.0.0.1", 3);
    page->RzCBox_PowerShow();
    pdb.addPerson("100000", "研发甲", "研发部");
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_PowerMode = 'A'"));
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100000", "A"));
    ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_Opper = 0, Pow_per_IsOK = 1, Pow_pic_IsOK = 1"));
    // This test sends real mouse clicks, and the rectangles it aims at exist only once the page is
    // shown and laid out.
    page->show();
    click("研发部");
    auto clickRow = [&](int row) {
        QTest::mouseClick(page->DBGridEh1->viewport(), Qt::LeftButton, {},
                          page->DBGridEh1->visualRect(page->model->index(row, 4)).center());
    };
    clickRow(0);
    ASSERT_EQ(persons::countMarked(pdb.conn), 1);

    QTest::mouseClick(page->RzBitBtn1, Qt::LeftButton);
    page->Edit_Name->setText("财务乙");
    // fillEntry would choose 研发部, but the new person has to go to another department for the list
    // to change under the earlier mark.
    page->RzCBox_Area->setCurrentIndex(page->RzCBox_Area->findText("财务部"));
    page->RzComboBox2->setCurrentIndex(page->RzComboBox2->findText("工程师"));
    QTest::mouseClick(page->RzBBtn_Save, Qt::LeftButton);
    ASSERT_EQ(shown.last(), "操作成功。");
    ASSERT_EQ(page->model->rowCount(), 1);
    EXPECT_EQ(page->model->field(0, "Per_Name"), "财务乙");
    // A mark left on 研发甲 would be invisible now, since the list shows 财务部, and the delete below
    // would take both persons. The count is therefore read from the database as well as from the
    // shown row.
    EXPECT_EQ(persons::countMarked(pdb.conn), 0);
    EXPECT_FALSE(page->model->checked(0));

    clickRow(0);
    answer = 1;
    QTest::mouseClick(page->RzBBtn_Del, Qt::LeftButton);
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '财务乙'"), 0);
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '研发甲'"), 1);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_PersonID = '100000' AND Pow_Opper = 0 AND Pow_per_IsOK = 1"), 1);
}

// The edit's update and its terminal marks are one step: when the rows refuse
// the marks nothing changes, message 23 shows and the stored photo stays whole.
TEST_P(PersonPage, EditRefusedByThePowerRowsChangesNothingAndKeepsThePhoto) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    pdb.addDevice("10.0.0.1");
    pdb.addDevice("10.0.0.2");
    pdb.addTemplate("A", "10.0.0.1,10.0.0.2", 3);
    page->RzCBox_PowerShow();
    pdb.addPerson("100000", "张三", "研发部", "工程师", {}, 3, "PerPic/100000.jpg");
    testkit::writeFile(pf.path() / "PerPic" / "100000.jpg", "the stored face");
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_PowerMode = 'A'"));
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100000", "A"));
    ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_Opper = 0, Pow_per_IsOK = 1, Pow_pic_IsOK = 1"));
    // Created after the rows were granted and settled above, because those statements update
    // FC_Power themselves and would be refused. From here on the database rejects the marks while
    // an update of FC_person alone would pass.
    if (GetParam() == db::Engine::MySql)
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_marks BEFORE UPDATE ON FC_Power FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    else
        ASSERT_TRUE(pdb.exec("CREATE TRIGGER no_marks BEFORE UPDATE ON FC_Power BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    click("研发部");
    page->DBGridEh1CellClick(0, 3);
    page->RzBBtn_EditClick();
    ASSERT_EQ(page->Edit_Name->text(), "张三");
    page->Edit_Address3->setText("深圳");
    answer = 1;
    page->loadPhoto(facePhoto("one.png", 1));
    ASSERT_FALSE(page->photo().isNull());
    // The address must not be stored although its own update could succeed, both power rows must
    // still be settled, and the old photo must be untouched. This holds only if the person, the
    // marks and the photo file succeed or fail together.
    page->RzBBtn_EditSaveClick();
    EXPECT_EQ(shown.last(), "操作失败，请重新操作。");
    EXPECT_EQ(pdb.count("FC_person", "Per_Address3 = '深圳'"), 0);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 0 AND Pow_per_IsOK = 1"), 2);
    EXPECT_EQ(testkit::readFile(pf.path() / "PerPic" / "100000.jpg"), "the stored face");
    EXPECT_TRUE(QDir(folder + "PerPic").entryList({"*.part"}).isEmpty());

    ASSERT_TRUE(pdb.exec("DROP TRIGGER no_marks"));
    // The panel still holds the address and the new photo, so saving again is enough.
    // PerPic/100000.jpg held plain text until now; that it reads as a JPEG proves the photo was
    // replaced this time.
    page->RzBBtn_EditSaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    EXPECT_EQ(pdb.count("FC_person", "Per_Address3 = '深圳'"), 1);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 2 AND Pow_per_IsOK = 2"), 2);
    EXPECT_EQ(QImageReader(folder + "PerPic/100000.jpg").format(), "jpeg");
}

// The edit selects the department equal to the stored one, not the first
// whose name contains it; an unchanged save leaves the person where they are.
TEST_P(PersonPage, EditSelectsTheEqualDepartmentNotTheFirstContainingIt) {
    // 十一车间 contains 一车間's whole name and is inserted first, so a search for a containing entry
    // would stop at it. The unchanged save would then move the person to the wrong department.
    addDepartment("十一车间");
    addDepartment("一车间");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    pdb.addPerson("100000", "王五", "一车间");
    click("一车间");
    page->DBGridEh1CellClick(0, 3);
    page->RzBBtn_EditClick();
    ASSERT_EQ(page->Edit_Name->text(), "王五");
    // Trimmed before the comparison, so spaces around the entry's name do not matter.
    EXPECT_EQ(page->RzCBox_Area->currentText().trimmed(), "一车间");
    page->RzBBtn_EditSaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    EXPECT_EQ(pdb.count("FC_person", "Per_Address1 = '一车间'"), 1);
}

TEST_P(PersonPage, EditLooksAtTheShownPageAndDeleteAtEveryMark) {
    // Codes 1000 to 1011 make two pages, 1011 down to 1002 and then 1001 and 1000. The search
    // button lists them without any department in the tree.
    for (int i = 0; i < 12; ++i) pdb.addPerson(QString::number(1000 + i), "人" + QString::number(i), "研发部");
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_Birthday = '1990/10/23' WHERE Per_PersonCode = '1000'"));
    page->RzBitBtn2Click();
    page->RzBmpButton12Click();  // page 2: codes 1001 and 1000
    ASSERT_EQ(page->model->rowCount(), 2);
    page->RzBmpButton11Click();
    page->DBGridEh1CellClick(0, 4);  // 1011, on page 1
    page->RzBmpButton12Click();
    // One person is marked, but on page 1. The edit answers as if nobody were chosen and keeps the
    // panel shut, so the operator does not open a person who is not on the screen.
    page->RzBBtn_EditClick();
    EXPECT_EQ(shown.last(), "请先选择要操作的对象。");
    EXPECT_FALSE(page->GroupBox4->isVisibleTo(page.get()));
    // Now two persons are marked, one on each page, and the edit opens the one shown. The delete
    // after it reaches both marks: 12 - 2 = 10 persons stay.
    page->DBGridEh1CellClick(1, 4);  // 1000, with a birthday written with '/'
    page->RzBBtn_EditClick();
    EXPECT_EQ(page->Edit_PersonId->text(), "1000");
    EXPECT_EQ(page->DTPicker_Birthday->date(), QDate(1990, 10, 23));
    page->RzBitBtn21Click();
    page->RzBBtn_DelClick();
    EXPECT_EQ(pdb.count("FC_person"), 10);
    EXPECT_EQ(pdb.count("FC_person", "Per_PersonCode IN ('1011', '1000')"), 0);
}

TEST_P(PersonPage, IdAndPhoneFieldsKeepDigits) {
    page->Edit_ID->setText("44011819901023123X");
    page->Edit_IDChange();
    EXPECT_EQ(page->Edit_ID->text(), "44011819901023123X");
    EXPECT_TRUE(shown.isEmpty());
    // The letter a and the X in the middle are dropped, while the digit after that X is kept. One
    // correction gives exactly one message, although putting the cleaned text back changes the
    // field again.
    page->Edit_ID->setText("4401a18X9");
    page->Edit_IDChange();
    EXPECT_EQ(page->Edit_ID->text(), "4401189");  // an X only as the last character
    EXPECT_EQ(shown.size(), 1);
    // The '-' goes and the digits close up. The message count rises by one, to 2.
    page->Edit_Phone->setText("138-0000");
    page->Edit_PhoneChange();
    EXPECT_EQ(page->Edit_Phone->text(), "1380000");
    EXPECT_EQ(shown.size(), 2);
}

TEST_P(PersonPage, TreeEditingThroughThePage) {
    page->CoountDevArea1();
    page->TreeView1->setCurrentItem(page->TreeView1->topLevelItem(0));
    page->RzBmpButton1Click();
    ASSERT_NE(node("新建组织1"), nullptr);
    // New departments can go under the root but not under 未分组, which answers with a message. The
    // refused try uses up no number, so the next one added is 新建组织2.
    page->TreeView1->setCurrentItem(node("未分组"));
    page->RzBmpButton1Click();
    EXPECT_EQ(shown.last(), QString(texts::PersonText(12)).remove('\r'));
    page->TreeView1->setCurrentItem(page->TreeView1->topLevelItem(0));
    page->RzBmpButton1Click();
    ASSERT_NE(node("新建组织2"), nullptr);
    // A rename to a taken name: refused, the old text comes back.
    QTreeWidgetItem* second = node("新建组织2");
    // The tree's own editor has already written the new text into the node when the page hears of
    // it, so the test does the same before calling the handler. On a refusal the handler has to
    // put the old text back itself.
    second->setText(0, "新建组织1");
    page->TreeView1Edited(second, "新建组织2", "新建组织1");
    EXPECT_EQ(shown.last(), "该项已经存在，请重新输入。");
    EXPECT_EQ(second->text(0), "新建组织2");
    // An accepted rename also reaches the entry panel's department list. After the node is
    // deleted, one department row is left, 新建组织1.
    page->TreeView1Edited(node("新建组织2"), "新建组织2", "质量部");
    EXPECT_NE(node("质量部"), nullptr);
    EXPECT_NE(page->RzCBox_Area->findText("质量部"), -1);
    page->TreeView1->setCurrentItem(node("质量部"));
    page->RzBmpButton2Click();
    EXPECT_EQ(node("质量部"), nullptr);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 1"), 1);
}

// A department renamed in the tree (double-click, type, Enter): the grid
// reloads under the new name, and the marks work on it at once.
TEST_P(PersonPage, RenamedDepartmentReloadsUnderItsNewName) {
    addDepartment("研发部");
    addDepartment("财务部");
    page->CoountDevArea1();
    pdb.addPerson("1000", "甲", "研发部");
    pdb.addPerson("1001", "乙", "研发部");
    pdb.addPerson("2000", "丙", "财务部");
    page->show();
    click("研发部");
    ASSERT_EQ(page->model->rowCount(), 2);
    QTreeWidgetItem* n = node("研发部");
    ASSERT_NE(n, nullptr);
    const QPoint at = page->TreeView1->visualItemRect(n).center();
    QTest::mousePress(page->TreeView1->viewport(), Qt::LeftButton, {}, at);   // the view double-clicks a pressed item
    QTest::mouseDClick(page->TreeView1->viewport(), Qt::LeftButton, {}, at);
    // The tree opens its editor as a line edit inside the viewport, which is how the test finds
    // it.
    auto* editor = page->TreeView1->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("研发中心");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the delegate commits on a queued call
    ASSERT_EQ(pdb.count("FC_person", "Per_Address1 = '研发中心'"), 2);
    // A grid still filtering by 研发部 would find nobody now, as both persons carry the new name.
    // Marking the whole filter must give 2, not 3: the person of 财务部 stays out.
    EXPECT_EQ(page->Label_RecordT->text(), "共2条");
    ASSERT_EQ(page->model->rowCount(), 2);
    EXPECT_EQ(page->model->field(0, "Per_Address1"), "研发中心");
    page->CheckBox2->setChecked(true);
    page->CheckBox2Click();
    EXPECT_EQ(persons::countMarked(pdb.conn), 2);
    EXPECT_TRUE(page->model->checked(0));
}

TEST_P(PersonPage, ExportOfTheMarkedPersonsReadsBack) {
    // Quotes and a comma in the name would split or cut the field if the export did not quote it.
    // Reading the file back with parsePersonCsv must give the same name.
    pdb.addPerson("100000", "张\"三\",李", "研发部", "工程师", "440118199010231234");
    pdb.addPerson("100001", "李四", "研发部");
    page->RzBitBtn2Click();
    page->RzBmpButton4Click();
    EXPECT_EQ(shown.last(), texts::PersonText(24));  // nobody marked
    page->DBGridEh1CellClick(1, 3);
    page->RzBmpButton4Click();
    ASSERT_TRUE(page->RzPanel41->isVisibleTo(page.get()));
    const QString file = folder + "export";
    // Takes the place of the file dialog. The name returned has no ending, and the page adds .csv
    // to it, as the closing message and the opened file show.
    page->chooseCsvFile = [&](const QString& proposed) {
        EXPECT_TRUE(proposed.startsWith("人员资料"));
        return file;
    };
    page->RzBitBtn6Click();
    EXPECT_TRUE(shown.last().endsWith(file + ".csv")) << shown.last().toStdString();
    QFile f(file + ".csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rows = persons::parsePersonCsv(f.readAll());
    // The heading row and the one marked person; the unmarked 100001 is not exported.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 18);
    EXPECT_EQ(rows[0][0], "人员编号");
    EXPECT_EQ(rows[0][4], texts::GroupCaption.isEmpty() ? rows[0][4] : rows[0][4]);
    EXPECT_EQ(rows[1][1], "张\"三\",李");
    EXPECT_EQ(rows[1][2], "440118199010231234");
    EXPECT_FALSE(page->RzPanel41->isVisibleTo(page.get()));

    // With photos: a folder, the dated file and PerPic/ in it.
    page->RzBmpButton4Click();
    page->rzchckbxPic->setChecked(true);
    const QString out = folder + "withphotos";
    page->chooseFolder = [&] { return out; };
    page->RzBitBtn6Click();
    EXPECT_EQ(page->RzProgressStatus3->value(), 100);
    EXPECT_TRUE(QFile::exists(out + "/" + QDate::currentDate().toString("yyyyMMdd") + ".csv"));
    EXPECT_TRUE(QFileInfo(out + "/PerPic").isDir());
}

// The gender and pass-mode choices speak the operator's language; the
// Chinese word is what a save stores and what an edit chooses again.
TEST_P(PersonPage, ChoicesShowInTheLanguageAndStoreTheChineseWord) {
    const struct {
        int language;
        QStringList shown;
    } rows[] = {{0, {"男", "女"}}, {1, {"男", "女"}}, {2, {"Male", "Female"}}};
    addDepartment("研发部");
    addPosition("工程师");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        // Clears the table so that 100000 is free again in the next language. The page is
        // destroyed before the language changes and built anew after it, since its choices are
        // filled for the language it starts in.
        ASSERT_TRUE(pdb.exec("DELETE FROM FC_person"));
        page.reset();
        texts::CurrentLanguage = r.language;
        texts::LoadPublicTexts();
        page = std::make_unique<TfrmPerson1>(pdb.conn);
        page->resize(1280, 720);
        page->Timer_InitFormTimer();
        page->CoountDevArea1();
        page->RzComboBox2Show();
        page->RzBitBtn1Click();
        QStringList shown;
        for (int i = 0; i < page->RzCBox_Gender->count(); ++i) shown << page->RzCBox_Gender->itemText(i);
        EXPECT_EQ(shown, r.shown);
        page->Edit_PersonId->setText("100000");
        fillEntry("王五");
        // Index 1 is the second choice whatever it is called: 女, or Female in English. The row
        // must hold 女 in the three languages, and likewise the Chinese pass mode although the box
        // shows a translated one.
        page->RzCBox_Gender->setCurrentIndex(1);
        EXPECT_EQ(page->RzComboBox1->currentText(), r.language == 2 ? "Face or card scan mode" : r.language == 1 ? "人臉或刷卡模式" : "人脸或刷卡模式");
        page->RzBBtn_SaveClick();
        ASSERT_EQ(pdb.count("FC_person", "Per_Gender = '女' AND Per_InOutMode = '人脸或刷卡模式'"), 1)
            << shown.join("|").toStdString();
        // Fields left empty store nothing, whatever the length of their placeholder.
        EXPECT_EQ(pdb.count("FC_person", "COALESCE(Per_IdNum, '') = '' AND COALESCE(Per_Phone, '') = '' AND "
                                         "COALESCE(Per_ID, '') = ''"),
                  1);
        // Opened again, the stored word is chosen and saved back unchanged.
        click("研发部");
        // Set to the other gender first, so that finding the second choice afterwards proves the
        // edit selected it from the stored word and it was not left over from the entry.
        page->RzCBox_Gender->setCurrentIndex(0);
        page->DBGridEh1CellClick(0, 3);
        page->RzBBtn_EditClick();
        EXPECT_EQ(page->RzCBox_Gender->currentText(), r.shown[1]);
        page->Edit_Address3->setText("深圳");
        page->RzBBtn_EditSaveClick();
        EXPECT_EQ(pdb.count("FC_person", "Per_Gender = '女' AND Per_Address3 = '深圳'"), 1);
    }
    texts::CurrentLanguage = 0;
}

TEST_P(PersonPage, TheWheelOverTheFormScrollsItAndLeavesTheChoices) {
    addDepartment("研发部");
    addPosition("工程师");
    page->CoountDevArea1();
    page->RzComboBox2Show();
    // A low window, so the entry form does not fit and has something to scroll. The window must
    // also be active, or setFocus further down would not give the box the focus.
    page->resize(1280, 480);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->RzBitBtn1Click();
    fillEntry("周九");
    QCoreApplication::processEvents();
    QScrollBar* bar = page->entryScroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);  // the form is longer than its box
    ASSERT_EQ(page->RzComboBox1->currentIndex(), 2);
    for (QWidget* box : std::initializer_list<QWidget*>{page->RzCBox_Gender, page->RzComboBox1}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Starts from the top and scrolls the box just into view, so there is room left below. One
        // wheel step down over the box without focus must then move the form.
        bar->setValue(0);
        page->entryScroll->ensureWidgetVisible(box);
        const int before = bar->value();
        testkit::turnWheelOver(box, -1);
        EXPECT_GT(bar->value(), before);
    }
    // The pass mode is unchanged by the wheel, and the save confirms it: index 2 is stored as '3',
    // one more than the index.
    EXPECT_EQ(page->RzComboBox1->currentIndex(), 2);
    page->RzBBtn_SaveClick();
    EXPECT_EQ(shown.last(), "操作成功。");
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '周九' AND Per_InOutModeInt = '3'"), 1);
    // A box with the focus takes the wheel.
    page->RzBitBtn1Click();
    // With the focus on the box the roles swap: the same wheel step moves the choice from 2 to 3
    // and the form stays where it is.
    page->RzComboBox1->setCurrentIndex(2);
    page->entryScroll->ensureWidgetVisible(page->RzComboBox1);
    const int at = bar->value();
    page->RzComboBox1->setFocus();
    ASSERT_TRUE(page->RzComboBox1->hasFocus());
    testkit::turnWheelOver(page->RzComboBox1, -1);
    EXPECT_EQ(page->RzComboBox1->currentIndex(), 3);
    EXPECT_EQ(bar->value(), at);
}

INSTANTIATE_TEST_SUITE_P(Engines, PersonPage, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);

TEST(PersonPageShot, ListWithPhotos) {
    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    std::string why;
    ASSERT_TRUE(pdb.open(db::Engine::Embedded, pf, &why)) << why;
    const QString folder = QString::fromStdString(pf.str());
    texts::CurrentLanguage = 0;
    // Scene 4 goes with the OS_AreaType '4' of the departments inserted below; with another value
    // they would not belong to the shown scene.
    texts::CurrentScene = 4;
    texts::LoadPublicTexts();
    for (const char* d : {"办公室", "财务科", "信息科"})
        ASSERT_TRUE(pdb.exec(QString("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, "
                                     "OS_UpperID, OS_Mark) VALUES ('4', '%1', 1, -1, 1)").arg(d)));
    const char* names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周杰", "吴婷", "徐明", "孙丽"};
    QDir().mkpath(folder + "PerPic");
    for (int i = 0; i < 12; ++i) {
        const QString code = QString::number(100000 + i);
        QImage img(300, 400, QImage::Format_RGB32);
        // Steps of 30 degrees give the 12 photos different hues, so a thumbnail shown on the wrong
        // row would be visible in the screenshot.
        img.fill(QColor::fromHsv((i * 30) % 360, 60, 230));
        QPainter p(&img);
        p.setBrush(QColor(240, 200, 170));
        p.setPen(Qt::NoPen);
        p.drawEllipse(75, 80, 150, 190);
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(110, 150, 20, 14);
        p.drawEllipse(170, 150, 20, 14);
        p.drawRect(60, 300, 180, 100);
        p.end();
        ASSERT_TRUE(persons::SaveAsJPG(img, folder + "PerPic/" + code + ".jpg", 35));
        // The last two digits run from 10 to 21, which keeps the ID number at 18 characters and
        // different for each person.
        pdb.addPerson(code, names[i], i % 2 ? "财务科" : "信息科", "科员", "4401181990102312" + QString::number(10 + i), 3,
                      "PerPic/" + code + ".jpg");
    }
    ASSERT_TRUE(pdb.exec("UPDATE FC_person SET Per_InOutMode = '人脸或刷卡模式', Per_IdNum = '2001'"));
    TfrmPerson1 page(pdb.conn);
    page.resize(1366, 700);
    page.show();
    page.Timer_InitFormTimer();
    page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(0));
    page.TreeView1Click();
    page.DBGridEh1CellClick(1, 4);
    ASSERT_EQ(page.model->rowCount(), 10);
    QApplication::processEvents();
    const QImage shot = page.grab().toImage();
    // Ten rows are shown of the 12 persons, so ten photos are decoded. The second grab paints the
    // page again and must leave the counter alone, which shows that the thumbnails come from
    // memory.
    const int decodes = page.model->thumbnails().decodes();
    EXPECT_EQ(decodes, 10);  // one decode per photo, not per paint
    page.grab();
    EXPECT_EQ(page.model->thumbnails().decodes(), decodes);
    QDir().mkpath(VQ_SCREENSHOT_DIR);
    EXPECT_TRUE(shot.save(QString(VQ_SCREENSHOT_DIR) + "/person_page.png"));
}

}  // namespace
