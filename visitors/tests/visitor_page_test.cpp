// The visitor register page offscreen, on a real SQLite file and the MariaDB
// fixture: adding with a photo file, bad input (a clear message, the editor
// kept, nothing written), the photo kinds and the face check, the edit and
// review runs over two marked visitors, delete, export, the status line.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>

#include "facedet/vexafacedet.h"

#include "facemodel.h"
#include "foundation/data/basic_settings.h"
#include "persons/TfrmFaceCapture.h"
#include "visitor_fixture.h"
#include "visitors/TFrmVisitorManage.h"
#include "visitors/visitor_download.h"
#include "visitors/visitor_notices.h"
#include "testing/widgetkit.h"

namespace {

using visitortest::Engine;

const QString kUncheckedQuestion = "人脸检测模块不可用（未找到检测模型），照片未经人脸检测。是否继续使用该照片？";

class VisitorPage : public visitortest::VisitorDb {
protected:
    void SetUp() override {
        VisitorDb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        app::BasicSettings s;
        app::setBasicSettings(s);
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
        page = std::make_unique<TFrmVisitorManage>();
        page->clock = [this] { return now; };
        page->resize(1280, 760);
        page->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        page.reset();
        if (handle) VexaFaceDetUninit(handle);
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
        VisitorDb::TearDown();
    }
    void initFaceDetection() {
        facemodel::writeFaceDetModels(pf.path() / "faceDet");
        ASSERT_EQ(VexaFaceDetInit(&handle, (pf.str() + "faceDet/").c_str(), 1), 0);
        app::FaceDetectionHandle = handle;
        app::FaceDetectionAvailable = true;
    }
    // The editor opened for adding, with a name and a face photo.
    void addOne(const QString& name, const QString& photoFile) {
        page->RzBmpButton1Click();
        page->edtName->setText(name);
        page->loadFacePhotoFile(photoFile);
    }
    QStringList pictures() { return QDir(folder + "image").entryList(QDir::Files); }
    QString lastBox() const { return boxes.isEmpty() ? QString() : boxes.back(); }

    QDateTime now{QDate::currentDate(), QTime(10, 0, 0)};
    std::unique_ptr<TFrmVisitorManage> page;
    void* handle = nullptr;
};

TEST_P(VisitorPage, AddWithAPhotoFileListsTheVisitorWaitingToBeSent) {
    addOne("周一", photo("face.jpg", 1, 320));
    page->RzEditIDC->setText("440305199001011234");
    page->edtPerPhone->setText("13800000000");
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
    EXPECT_FALSE(page->editorOpen());
    ASSERT_EQ(page->grid()->model().rowCount(), 1);
    EXPECT_EQ(page->grid()->model().rows[0][2], "待下发");
    EXPECT_EQ(page->grid()->model().rows[0][5], "周一");
    EXPECT_EQ(count("Vis_VerifyState = '未审核' AND Vis_IsPower = 0 AND VisS_SetTimeMode = '0'"), 1);
    const QString pid = value("SELECT Vis_PersonId FROM FC_Visitor").toString();
    EXPECT_EQ(pictures(), QStringList{pid + "snapPic.jpg"});
    // Deadline mode: valid today until the end of the day.
    EXPECT_EQ(value("SELECT VisS_SetTime FROM FC_Visitor").toString(), "00:00:00,23:59:59");
    EXPECT_EQ(visitors::storedTimeText(value("SELECT Vis_JudgeDatetime FROM FC_Visitor")),
              now.date().toString("yyyy-MM-dd") + " 23:59:59");
    // Add and continue: saved, and the editor opens empty for the next one.
    addOne("周二", photo("face2.bmp", 1, 200, "BMP"));
    page->btnAddContinuationClick();
    EXPECT_TRUE(page->editorOpen());
    EXPECT_TRUE(page->edtName->text().isEmpty());
    EXPECT_TRUE(page->facePhotoPath().isEmpty());
    EXPECT_EQ(count(), 2);
}

TEST_P(VisitorPage, BadInputSaysWhyKeepsTheEditorAndWritesNothing) {
    struct Row {
        const char* name;
        std::function<void()> setUp;
        QString message;
    };
    const QString face = photo("face.jpg", 1, 320);
    const QString text = folder + "broken.jpg";
    testkit::writeFile((text).toStdString(), "not a picture");
    const Row rows[] = {
        {"noName", [&] { page->edtName->clear(); }, "人员姓名不能为空"},
        {"idOf17", [&] { page->RzEditIDC->setText("44030519900101123"); }, "您输入的不是有效身份证号"},
        {"yesterday", [&] { page->edtValiditydate->setDate(now.date().addDays(-1)); }, "有效期不能小于当前日期"},
        {"timePassed", [&] { page->rzdtmpckrvalidTime->setTime(QTime(9, 59, 0)); }, "有效时间不能小于当前时间"},
        {"noPhoto", [&] { page->btnCancelClick(), page->edtName->setText("吴三"); }, "[吴三]访客拍照图片不存在!"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        addOne("吴三", face);
        page->edtVisitor->setText("张经理");
        r.setUp();
        boxes.clear();
        page->btnSaveClick();
        EXPECT_EQ(boxes, QStringList{r.message});
        EXPECT_TRUE(page->editorOpen());
        EXPECT_EQ(page->edtVisitor->text(), QString(r.name) == "noPhoto" ? "" : "张经理");
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(pictures().isEmpty());
    }
    // In duration mode only the date counts: a passed time of day is fine.
    addOne("吴三", face);
    page->RzRadioButton2->setChecked(true);
    page->RzRadioButton2Click();
    page->rzdtmpckrvalidTime->setTime(QTime(9, 0, 0));
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
    EXPECT_EQ(value("SELECT VisS_SetTime FROM FC_Visitor").toString(), "10:00:00,16:00:01");
    EXPECT_EQ(value("SELECT VisS_SetTimeLen FROM FC_Visitor").toString(), "6");
}

// The validity window as the operator sets it, with the page's clock at 20:30:
// a duration that ends today keeps today's date; a deadline of 00:00:00
// is stored as the last second of the day before (the same end).
TEST_P(VisitorPage, ValidityWindowsEndWhenTheOperatorChose) {
    now = QDateTime(QDate::currentDate(), QTime(20, 30, 0));
    const QString face = photo("face.jpg", 1, 320);
    const QString today = now.date().toString("yyyy-MM-dd");
    addOne("时长", face);
    page->RzRadioButton2->setChecked(true);
    page->RzRadioButton2Click();
    for (const char* hours : {"6", "2"}) {
        page->RzComboBox6->setCurrentIndex(page->RzComboBox6->findText(hours));
        page->RzComboBox6Change();
    }
    EXPECT_EQ(page->edtValiditydate->date(), now.date());
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
    EXPECT_EQ(value("SELECT VisS_SetTime FROM FC_Visitor WHERE Vis_Name = '时长'").toString(), "20:30:00,22:30:01");
    EXPECT_EQ(visitors::storedTimeText(value("SELECT Vis_JudgeDatetime FROM FC_Visitor WHERE Vis_Name = '时长'")),
              today + " 22:30:01");

    addOne("午夜", face);
    page->RzRadioButton1->setChecked(true);
    page->RzRadioButton1Click();
    page->edtValiditydate->setDate(now.date().addDays(1));
    page->rzdtmpckrvalidTime->setTime(QTime(0, 0, 0));
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
    const QVariant judge = value("SELECT Vis_JudgeDatetime FROM FC_Visitor WHERE Vis_Name = '午夜'");
    EXPECT_EQ(visitors::storedTimeText(judge), today + " 23:59:59");
    // What the terminals get: valid until tonight, not through tomorrow.
    EXPECT_EQ(app::visitorEndTime(QDateTime::fromString(visitors::storedTimeText(judge), "yyyy-MM-dd hh:mm:ss"),
                                  "00:00:00,23:59:59", "0", now),
              today + " 23:59:59");
}

TEST_P(VisitorPage, PhotoFilesByKindAndTheirMessages) {
    struct Row {
        const char* file;
        const char* format;
        QString message;  // "" accepted
    } rows[] = {
        {"a.jpg", "JPEG", ""},
        {"b.JPEG", "JPEG", ""},
        {"c.BMP", "BMP", ""},
        {"d.png", "PNG", ""},
        {"e.Jpg", "JPEG", "未识别的图片格式：e.Jpg"},
        {"f.gif", "PNG", "未识别的图片格式：f.gif"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        boxes.clear();
        page->RzBmpButton1Click();
        page->edtName->setText("郑四");
        const QString file = photo(r.file, 1, 240, r.format);
        page->photoFileChooser = [&] { return file; };
        page->RzBmpButton6Click();
        if (!r.message.isEmpty()) {
            EXPECT_EQ(boxes, QStringList{r.message});
            EXPECT_TRUE(page->imgSnap->pixmap().isNull());
            continue;
        }
        // No detection models here: the operator is asked and keeps it.
        EXPECT_EQ(boxes, QStringList{kUncheckedQuestion});
        EXPECT_FALSE(page->imgSnap->pixmap().isNull());
        EXPECT_EQ(page->lblFaceCheck->text(), "照片未经人脸检测");
        // A PNG goes through its JPEG copy in the program folder.
        EXPECT_EQ(page->facePhotoPath(), QString(r.format) == "PNG" ? folder + "png1234.jpg" : file);
        page->btnSaveClick();
        EXPECT_EQ(lastBox(), "保存数据成功！");
    }
    EXPECT_EQ(count(), 4);
    for (const QString& f : pictures()) EXPECT_EQ(QImage(folder + "image/" + f).width(), 240) << f.toStdString();
    // A file that does not decode.
    testkit::writeFile((folder + "broken.jpg").toStdString(), "not a picture");
    boxes.clear();
    page->RzBmpButton1Click();
    page->loadFacePhotoFile(folder + "broken.jpg");
    EXPECT_EQ(boxes, QStringList{"打开jpg图片失败：broken.jpg"});
}

TEST_P(VisitorPage, TheFaceCheckTakesOneFaceAndCropsAWidePhoto) {
    initFaceDetection();
    struct Row {
        const char* name;
        int faces, width;
        QString message;
        bool cropped;
    } rows[] = {
        {"none", 0, 64, "请重新拍照,照片中只能有一个人脸", false},
        {"two", 2, 64, "请重新拍照,照片中只能有一个人脸", false},
        {"one", 1, 64, "", false},
        {"oneAt1080", 1, 1080, "", false},
        {"oneAt1920", 1, 1920, "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        page->RzBmpButton1Click();
        const QString file = photo(QString(r.name) + ".jpg", r.faces, r.width);
        page->loadFacePhotoFile(file);
        EXPECT_EQ(boxes, r.message.isEmpty() ? QStringList{} : QStringList{r.message});
        EXPECT_EQ(page->imgSnap->pixmap().isNull(), !r.message.isEmpty());
        EXPECT_EQ(page->lblFaceCheck->text(), r.message.isEmpty() ? "照片符合规范。" : "照片不符合规范。");
        // The crop is written beside the file, under temp/.
        const QString crop = folder + "temp/" + QString(r.name) + ".jpg";
        EXPECT_EQ(QFileInfo::exists(crop), r.cropped);
        if (r.cropped) {
            EXPECT_LT(QImage(crop).width(), 1920);
        }
    }
    // A rejected photo is not saved although its file was chosen.
    page->RzBmpButton1Click();
    page->edtName->setText("冯五");
    page->loadFacePhotoFile(photo("group.jpg", 2, 64));
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "[冯五]访客拍照图片保存失败!");
    EXPECT_EQ(count(), 0);
    // With the check switched off a group photo is taken.
    app::BasicSettings off;
    off.checkFaceOff = true;
    app::setBasicSettings(off);
    boxes.clear();
    page->loadFacePhotoFile(photo("group.jpg", 2, 64));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(page->lblFaceCheck->text().isEmpty());
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
}

TEST_P(VisitorPage, WithoutModelsAPhotoIsTakenOnlyWhenTheOperatorSaysSo) {
    const QString group = photo("group.jpg", 2, 64);
    // "No": the photo is dropped and nothing is saved.
    page->RzBitBtn1Click();
    page->edtName->setText("陈二");
    answers = {2};
    boxes.clear();
    page->photoFileChooser = [&] { return group; };
    page->RzBmpButton6Click();
    EXPECT_EQ(boxes, QStringList{kUncheckedQuestion});
    EXPECT_TRUE(page->imgSnap->pixmap().isNull());
    page->btnSaveClick();
    EXPECT_NE(lastBox(), "保存数据成功！");
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(pictures().isEmpty());
    // "Yes": kept, said so under the photo, and stored with it.
    boxes.clear();
    page->RzBmpButton6Click();
    EXPECT_EQ(boxes, QStringList{kUncheckedQuestion});
    EXPECT_FALSE(page->imgSnap->pixmap().isNull());
    EXPECT_EQ(page->lblFaceCheck->text(), "照片未经人脸检测");
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(pictures().size(), 1);
}

TEST_P(VisitorPage, EditAndReviewWalkThroughTwoMarkedVisitors) {
    for (const char* name : {"甲", "乙"}) {
        addOne(name, photo(QString(name) + ".jpg", 1, 200));
        page->btnSaveClick();
        now = now.addSecs(60);
    }
    exec("UPDATE FC_Visitor SET Vis_IsPower = 1");
    page->btnQueryClick();
    ASSERT_EQ(page->grid()->model().rowCount(), 2);
    page->rzchckbxAutoQuery->setChecked(true);
    page->dbgrdhVistorCellClick(0, 0, {});
    page->dbgrdhVistorCellClick(1, 0, {});
    EXPECT_EQ(count("Vis_Check <> 0"), 2);
    boxes.clear();
    page->btnEditClick();
    EXPECT_FALSE(page->rzchckbxAutoQuery->isChecked());  // a listing would clear the marks
    ASSERT_TRUE(page->editorOpen());
    EXPECT_EQ(page->edtName->text(), "乙");              // the newest first
    EXPECT_FALSE(page->facePhotoPath().isEmpty());
    page->mmoRemrk->setText("一");
    page->btnEditContinuClick();
    EXPECT_EQ(boxes, QStringList{"您本次选择了多个访客，是否需要继续编辑下一个访客"});
    EXPECT_EQ(page->edtName->text(), "甲");
    page->mmoRemrk->setText("二");
    page->btnEditContinuClick();
    EXPECT_EQ(boxes.size(), 2);  // asked once
    EXPECT_EQ(lastBox(), "编辑的访客信息完成！");
    EXPECT_FALSE(page->editorOpen());
    EXPECT_EQ(count("Vis_IsPower = 0 AND Vis_Check = 0 AND Vis_Note IN ('一', '二')"), 2);

    // Review: a terminal that requires it shows the review button.
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode, VisS_SetTimeLen) "
         "VALUES ('127.0.0.2', 1, '00:00:00,23:59:59', '0', '0')");
    page->GetVisitorSet();
    EXPECT_FALSE(page->btnCheck->isHidden());
    EXPECT_FALSE(page->grid()->view->isColumnHidden(13));
    mark("1 = 1");
    boxes.clear();
    answers = {2};  // no further visitor without asking
    page->btnCheckClick();
    ASSERT_TRUE(page->editorOpen());
    EXPECT_FALSE(page->edtName->isEnabled());        // identity read-only
    EXPECT_TRUE(page->edtValiditydate->isEnabled());  // validity still editable
    page->btnNoClick();
    EXPECT_EQ(boxes, (QStringList{"您本次选择了多个访客，是否需要继续审核下一个访客", "审核的访客信息完成！"}));
    EXPECT_FALSE(page->editorOpen());
    EXPECT_EQ(count("Vis_VerifyState = '已拒绝'"), 1);
    page->btnCheckClick();
    page->btnOkClick();
    EXPECT_EQ(count("Vis_VerifyState = '已通过'"), 1);
    EXPECT_EQ(lastBox(), "审核的访客信息完成！");
    // Nothing marked: said, and the list is queried again.
    page->btnEditClick();
    EXPECT_EQ(lastBox(), "请先选择需要编辑的访客信息！");
    EXPECT_FALSE(page->editorOpen());
}

TEST_P(VisitorPage, DeleteAsksARealQuestionAndTheListDropsTheRow) {
    visitor("A", "甲", now.addSecs(-60), 1);
    visitor("B", "乙", now.addSecs(-30), 0);
    page->btnQueryClick();
    ASSERT_EQ(page->grid()->model().rowCount(), 2);
    page->RzBmpButton2Click();
    EXPECT_EQ(lastBox(), "请先选择需要删除的访客信息！");
    page->dbgrdhVistorCellClick(1, 0, {});
    answers = {2};
    page->RzBmpButton2Click();
    EXPECT_EQ(lastBox(), "您确定要删除所有选择的访客信息吗？");
    EXPECT_EQ(state("A"), 1);
    page->RzBmpButton2Click();
    EXPECT_EQ(state("A"), 5);
    ASSERT_EQ(page->grid()->model().rowCount(), 1);
    EXPECT_EQ(page->grid()->model().rows[0][5], "乙");
    // Without visitor terminals the sign-out says so and writes nothing.
    page->dbgrdhVistorCellClick(0, 0, {});
    page->RzBmpButton4Click();
    EXPECT_EQ(lastBox(), "尚未配置设备，无法进行手动签退！");
    EXPECT_EQ(state("B"), 0);
    EXPECT_FALSE(page->signOutBusy());
}

// The sign-out through the page with one visitor terminal that is off line:
// while its thread runs the tool bar, filters, grid and paging bar are
// disabled (nothing may list or mark), the progress comes back on the page's
// thread, and at the end the box, the listing and the auto refresh return;
// the missed removal leaves the visitor waiting for removal (3), listed.
TEST_P(VisitorPage, SignOutKeepsThePageStillUntilItsThreadEnds) {
    exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('127.0.0.7', '访客机', '访客区', '离线')");
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_DevName, VisS_SetTimeLen, "
         "VisS_SetTimeMode) VALUES ('127.0.0.7', 1, '00:00:00,23:59:59', '访客机', '0', '0')");
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(conn()));
    ASSERT_EQ(app::visitorTerminals().snapshot().size(), 1u);
    visitor("S1", "签一", now.addSecs(-60), 1);
    visitor("S2", "签二", now.addSecs(-30), 1);
    page->btnQueryClick();
    page->rzchckbxAutoQuery->setChecked(true);
    page->dbgrdhVistorCellClick(1, 0, {});  // S1, the older of the two
    answers = {2};
    page->RzBmpButton4Click();
    EXPECT_EQ(lastBox(), "您确定要签退所有选择的访客信息吗？");
    EXPECT_FALSE(page->signOutBusy());
    EXPECT_TRUE(page->rzchckbxAutoQuery->isChecked());
    boxes.clear();
    page->RzBmpButton4Click();
    ASSERT_TRUE(page->signOutBusy());
    EXPECT_FALSE(page->rzpnlVisitorManageTop->isEnabled());
    EXPECT_FALSE(page->filterBar->isEnabled());
    EXPECT_FALSE(page->grid()->isEnabled());
    EXPECT_FALSE(page->grid()->allButton->isEnabled());
    EXPECT_TRUE(page->GroupBox19->isVisible());
    EXPECT_FALSE(page->rzchckbxAutoQuery->isChecked());
    // A tick of the auto refresh during the run lists nothing.
    page->tmrAutoQueryTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->signOutBusy(); }, 10000));
    EXPECT_EQ(lastBox(), "签退访客信息操作完成！");
    EXPECT_TRUE(page->grid()->isEnabled());
    EXPECT_TRUE(page->rzpnlVisitorManageTop->isEnabled());
    EXPECT_FALSE(page->GroupBox19->isVisible());
    EXPECT_TRUE(page->rzchckbxAutoQuery->isChecked());
    EXPECT_EQ(state("S1"), 3);
    EXPECT_EQ(state("S2"), 1);
    EXPECT_EQ(count("Vis_Check <> 0"), 0);
    ASSERT_EQ(page->grid()->model().rowCount(), 2);
    EXPECT_EQ(page->grid()->model().rows[1][5], "签一");
    EXPECT_EQ(page->grid()->model().rows[1][2], "失败");
    app::visitorTerminals().replace({});
}

// Delete and sign-out put the auto refresh back as it was, whatever they end in.
TEST_P(VisitorPage, DeleteAndSignOutPutTheAutoRefreshBack) {
    visitor("A", "甲", now.addSecs(-60), 1);
    page->btnQueryClick();
    page->rzchckbxAutoQuery->setChecked(true);
    page->RzBmpButton2Click();   // nothing marked
    EXPECT_EQ(lastBox(), "请先选择需要删除的访客信息！");
    EXPECT_TRUE(page->rzchckbxAutoQuery->isChecked());
    page->RzBmpButton4Click();
    EXPECT_EQ(lastBox(), "请先选择需要签退的访客信息！");
    EXPECT_TRUE(page->rzchckbxAutoQuery->isChecked());
    page->dbgrdhVistorCellClick(0, 0, {});
    page->rzchckbxAutoQuery->setChecked(true);
    answers = {2};   // No
    page->RzBmpButton2Click();
    EXPECT_EQ(lastBox(), "您确定要删除所有选择的访客信息吗？");
    EXPECT_TRUE(page->rzchckbxAutoQuery->isChecked());
    // The delete itself fails.
    if (GetParam() == Engine::Sqlite)
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON FC_Visitor BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON FC_Visitor FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    page->RzBmpButton2Click();
    EXPECT_TRUE(lastBox().startsWith("删除访客信息操作失败：")) << lastBox().toStdString();
    EXPECT_EQ(state("A"), 1);
    EXPECT_TRUE(page->rzchckbxAutoQuery->isChecked());
    exec("DROP TRIGGER refuse");
    page->rzchckbxAutoQuery->setChecked(false);
    page->RzBmpButton2Click();   // deleted: the box stays off as it was
    EXPECT_EQ(state("A"), 5);
    EXPECT_FALSE(page->rzchckbxAutoQuery->isChecked());
}

TEST_P(VisitorPage, ListingRulesAndTheStatusLine) {
    visitor("A", "甲", now.addSecs(-60), 2);
    visitor("E", "空", now.addSecs(-50), QVariant());
    // Start after end: said, nothing listed.
    page->DateTimePicker1->setDate(now.date().addDays(1));
    page->btnQueryClick();
    EXPECT_EQ(lastBox(), "开始时间不能大于结束时间");
    EXPECT_FALSE(page->grid()->listed());
    page->DateTimePicker1->setDate(now.date());
    page->btnQueryClick();
    ASSERT_EQ(page->grid()->model().rowCount(), 2);
    EXPECT_EQ(page->grid()->model().rows[0][2], "");      // no state: an empty cell
    EXPECT_EQ(page->grid()->model().rows[1][2], "失败");
    // The status line: a heartbeat, then silence of 60 s.
    visitors::visitorNotices().heartbeatSeen("127.0.0.9", "2027-01-01 09:59:00");
    QCoreApplication::processEvents();
    EXPECT_EQ(page->RzPanelRZConnState->text(), "[127.0.0.9]设备连接成功:2027-01-01 09:59:00");
    QString seen = now.addSecs(-59).toString("yyyy-MM-dd hh:mm:ss");
    visitors::visitorNotices().setLastSeenSource([&seen] { return visitors::VisitorNotices::LastSeen{{"127.0.0.9", seen}}; });
    page->tmr_RZDevStateCheckTimer();
    EXPECT_EQ(page->RzPanelRZConnState->text(), "[127.0.0.9]设备连接成功:2027-01-01 09:59:00");
    seen = now.addSecs(-60).toString("yyyy-MM-dd hh:mm:ss");
    page->tmr_RZDevStateCheckTimer();
    EXPECT_EQ(page->RzPanelRZConnState->text(), "[127.0.0.9]设备断线");
    EXPECT_TRUE(page->tmr_RZDevStateCheck->isActive());
    visitors::visitorNotices().setLastSeenSource({});
}

TEST_P(VisitorPage, ExportWritesTheMarkedVisitorsWholeOrSaysWhy) {
    addOne("=cmd", photo("face.jpg", 1, 200));
    page->RzEditIDC->setText("440305199001011234");
    page->btnSaveClick();
    page->btnSelectExportClick();
    EXPECT_EQ(lastBox(), "请先选择需要导出的访客信息！");
    page->dbgrdhVistorCellClick(0, 0, {});
    page->btnSelectExportClick();
    ASSERT_TRUE(page->RzPanel17->isVisible());
    // The data file alone.
    exportFile = folder + "out/visitors";
    QDir().mkpath(folder + "out");
    page->RzBitBtn1Click();
    EXPECT_EQ(boxes.mid(boxes.size() - 2), (QStringList{"数据导出成功！", "文件保存至" + folder + "out"}));
    const QByteArray csv = QByteArray::fromStdString(testkit::readFile((folder + "out/visitors.csv").toStdString()));
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF\"人脸\",\"证件照片\",\"姓名\",\"身份证号\""));
    EXPECT_TRUE(csv.contains("\"'=cmd\",\"'440305199001011234\""));
    EXPECT_TRUE(csv.endsWith("\r\n"));
    EXPECT_EQ(count("Vis_Check <> 0"), 1);  // a row mark stays; the boxes were not ticked
    // A file that cannot be written: said, nothing left.
    page->btnSelectExportClick();
    exportFile = folder + "missing/dir/visitors.csv";
    page->RzBitBtn1Click();
    EXPECT_TRUE(lastBox().startsWith("导出失败：")) << lastBox().toStdString();
    EXPECT_FALSE(QFileInfo::exists(exportFile));
    // Data and pictures into a folder: the date-named file beside SaveFacePic.
    page->btnSelectExportClick();
    page->chkExportPictures->setChecked(true);
    const QString target = folder + "pictures";
    QDir().mkpath(target);
    page->exportFolderChooser = [&] { return target; };
    page->RzBitBtn1Click();
    EXPECT_EQ(lastBox(), "文件保存至" + target);
    EXPECT_TRUE(QFileInfo::exists(target + "/" + now.toString("yyyyMMdd") + ".csv"));
    const QString pid = value("SELECT Vis_PersonId FROM FC_Visitor").toString();
    EXPECT_TRUE(QFileInfo::exists(target + "/SaveFacePic/image/" + pid + "snapPic.jpg"));
    // Pictures only: no data file.
    QFile::remove(target + "/" + now.toString("yyyyMMdd") + ".csv");
    page->btnSelectExportClick();
    page->chkExportData->setChecked(false);
    page->chkExportPictures->setChecked(true);
    page->RzBitBtn1Click();
    EXPECT_FALSE(QFileInfo::exists(target + "/" + now.toString("yyyyMMdd") + ".csv"));
}

// Gender and ethnic group show in the operator's language in the editor and
// the list, while the Chinese word is what is stored; a name of the nation
// file or the database without an English name shows as it stands.
TEST_P(VisitorPage, GenderAndEthnicGroupShowInTheLanguageAndStoreTheChineseWord) {
    const struct {
        int language;
        QStringList genders;
        const char *han, *uyghur;
    } rows[] = {{0, {"男", "女"}, "汉族", "维吾尔族"},
                {1, {"男", "女"}, "漢族", "維吾爾族"},
                {2, {"Male", "Female"}, "Han", "Uyghur"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        exec("DELETE FROM FC_Visitor");
        page.reset();
        texts::CurrentLanguage = r.language;
        page = std::make_unique<TFrmVisitorManage>();
        page->clock = [this] { return now; };
        page->show();
        QCoreApplication::processEvents();
        // The page wrote the nation file; one name is added to it.
        ASSERT_TRUE(app::WriteIniValue(folder + "iniconfig/Nation.ini", "NationCode", "58", "穿青人"));
        addOne("郑六", photo("face.jpg", 1, 200));
        QStringList genders;
        for (int i = 0; i < page->cbbGender->count(); ++i) genders << page->cbbGender->itemText(i);
        EXPECT_EQ(genders, r.genders);
        ASSERT_EQ(page->cbbnation->count(), 58);
        EXPECT_EQ(page->cbbnation->itemText(0), r.han);
        EXPECT_EQ(page->cbbnation->itemText(57), "穿青人");
        page->cbbGender->setCurrentIndex(1);
        page->cbbnation->setCurrentIndex(4);
        EXPECT_EQ(page->cbbnation->currentText(), r.uyghur);
        page->btnSaveClick();
        EXPECT_EQ(lastBox(), texts::InLanguage("保存数据成功！", "Saved!"));
        EXPECT_EQ(count("Vis_Gender = '女' AND Vis_Ethnic = '维吾尔族'"), 1);
        ASSERT_EQ(page->grid()->model().rowCount(), 1);
        EXPECT_EQ(page->grid()->model().rows[0][14], r.genders[1]);
        EXPECT_EQ(page->grid()->model().rows[0][16], r.uyghur);
        // Opened for editing, the stored words are chosen and saved back unchanged.
        mark("1 = 1");
        page->btnEditClick();
        ASSERT_TRUE(page->editorOpen());
        EXPECT_EQ(page->cbbGender->currentText(), r.genders[1]);
        EXPECT_EQ(page->cbbnation->currentText(), r.uyghur);
        page->mmoRemrk->setText("改");
        page->btnEditContinuClick();
        EXPECT_EQ(count("Vis_Gender = '女' AND Vis_Ethnic = '维吾尔族' AND Vis_Note = '改'"), 1);
        // A stored name without an English name shows as stored.
        exec("UPDATE FC_Visitor SET Vis_Ethnic = '穿青人', Vis_Gender = '男'");
        page->btnQueryClick();
        EXPECT_EQ(page->grid()->model().rows[0][14], r.genders[0]);
        EXPECT_EQ(page->grid()->model().rows[0][16], "穿青人");
    }
    texts::CurrentLanguage = 0;
}

TEST_P(VisitorPage, TheWheelOverTheFormScrollsItAndLeavesTheChoices) {
    page->resize(1280, 440);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    addOne("钱九", photo("face.jpg", 1, 320));
    QScrollBar* bar = page->ScrollBox1->verticalScrollBar();
    QCoreApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);  // the form is longer than its box
    const QDate birthday(1990, 5, 6);
    page->edtbirthday->setDate(birthday);
    ASSERT_EQ(page->cbbGender->currentIndex(), 0);
    for (QWidget* box : std::initializer_list<QWidget*>{page->cbbGender, page->edtbirthday}) {
        SCOPED_TRACE(box->objectName().toStdString());
        bar->setValue(0);
        page->ScrollBox1->ensureWidgetVisible(box);
        const int before = bar->value();
        ASSERT_LT(before, bar->maximum());
        testkit::turnWheelOver(box, -1);
        EXPECT_GT(bar->value(), before);
    }
    EXPECT_EQ(page->cbbGender->currentIndex(), 0);
    EXPECT_EQ(page->edtbirthday->date(), birthday);
    page->btnSaveClick();
    EXPECT_EQ(lastBox(), "保存数据成功！");
    EXPECT_EQ(value("SELECT Vis_Gender FROM FC_Visitor").toString(), "男");
    // A box with the focus takes the wheel.
    addOne("孙十", photo("face.jpg", 1, 320));
    bar->setValue(0);
    page->cbbGender->setFocus();
    ASSERT_TRUE(page->cbbGender->hasFocus());
    testkit::turnWheelOver(page->cbbGender, -1);
    EXPECT_EQ(page->cbbGender->currentIndex(), 1);
    EXPECT_EQ(bar->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, VisitorPage, testing::Values(Engine::Sqlite, Engine::MariaDb), visitortest::engineName);

}  // namespace
