// The person page's later panels offscreen on SQLite and MariaDB: the batch
// import through its worker with the operator's answers, the failed-line
// list; the camera panel; the terminal photo panel; the second
// classification list; the import template.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <optional>
#include <thread>

#include "devices/terminal_table.h"
#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/face_snapshot.h"
#include "persons/person_csv.h"
#include "persons/person_model.h"
#include "persons_fixture.h"

namespace {

QString csvLine(const QStringList& v) {
    QStringList cells;
    for (int i = 0; i < 18; ++i) cells << persons::csvCell(persons::csvFields()[i], v.value(i));
    return cells.join(",") + "\r\n";
}

QStringList personRow(const QString& code, const QString& name, const QString& photo = {}) {
    return {code, name, "", "", "研发部", "工程师", "无", "人脸模式", "0", "", "男", "", "", "", "", "", photo, ""};
}

class PersonPage2 : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(GetParam(), pf, &why)) << why;
        folder = QString::fromStdString(pf.str());
        texts::CurrentLanguage = 0;
        texts::CurrentScene = 0;
        texts::LoadPublicTexts();
        app::BasicSettings s;
        s.checkFaceOff = true;
        app::setBasicSettings(s);
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            shown << QString(text).remove('\r');
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
        page = std::make_unique<TfrmPerson1>(pdb.conn);
        page->resize(1280, 720);
        page->Timer_InitFormTimer();
    }
    void TearDown() override {
        page.reset();
        app::setMessageBoxResponder({});
        if (handle) VexaFaceDetUninit(handle);
        app::FaceDetectionAvailable = false;
        app::FaceDetectionHandle = nullptr;
    }
    void initFaceDetection() {
        facemodel::writeFaceDetModels(pf.path() / "faceDet");
        ASSERT_EQ(VexaFaceDetInit(&handle, (pf.str() + "faceDet/").c_str(), 1), 0);
        app::FaceDetectionHandle = handle;
        app::FaceDetectionAvailable = true;
        app::BasicSettings s;
        s.checkFaceOff = false;
        app::setBasicSettings(s);
    }
    // White quadrants are the stand-in models' faces.
    static QImage faces(int n) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        if (n >= 1) p.fillRect(32, 0, 32, 24, Qt::white);
        if (n >= 2) p.fillRect(0, 24, 32, 24, Qt::white);
        return img;
    }
    void runImport(const QString& csv, const QString& photos) {
        page->RzBitBtn5Click();
        page->RzButtonEdit2->setText(csv);
        page->RzButtonEdit3->setText(photos);
        QSignalSpy locks(page.get(), &TfrmPerson1::lockMainWindow);
        QSignalSpy done(page.get(), &TfrmPerson1::importFinished);
        page->RzBmpButton22Click();
        ASSERT_TRUE(page->importRunning());
        EXPECT_FALSE(page->GroupBox5->isEnabled());
        EXPECT_FALSE(page->RzPanel2->isEnabled());
        ASSERT_TRUE(done.wait(30000));
        ASSERT_EQ(locks.size(), 2);
        EXPECT_EQ(locks[0][0].toBool(), false);
        EXPECT_EQ(locks[1][0].toBool(), true);
        EXPECT_TRUE(page->GroupBox5->isEnabled());
        EXPECT_TRUE(page->RzButtonEdit2->text().isEmpty());
        // The display timer shows the result.
        for (int i = 0; i < 2000 && page->tmrShowInfo->isActive(); ++i) QTest::qWait(10);
    }

    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    QString folder;
    std::unique_ptr<TfrmPerson1> page;
    QStringList shown;
    QList<int> answers;
    void* handle = nullptr;
};

TEST_P(PersonPage2, ImportRunsOnItsWorkerAndListsTheFailedLines) {
    QDir().mkpath(folder + "pics/Pic");
    faces(1).save(folder + "pics/Pic/1.jpg");
    QString text = csvLine(persons::csvFields());
    text += csvLine(personRow("1", "甲", "Pic\\1.jpg"));
    text += csvLine(personRow("x/y", "坏"));
    for (int i = 2; i <= 5; ++i) text += csvLine(personRow(QString::number(i), "缺", "Pic\\none.jpg"));
    QFile f(folder + "in.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();

    // The file name must hold "csv" in lower case.
    page->RzBitBtn5Click();
    page->RzButtonEdit2->setText(folder + "IN.CSV");
    page->RzBmpButton22Click();
    EXPECT_FALSE(page->importRunning());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QString(texts::PersonText(0)).remove('\r'));

    shown.clear();
    answers = {1, 1};  // start, then go on without photos
    runImport(folder + "in.csv", folder + "pics/");
    const persons::ImportOutcome& out = page->lastImport();
    EXPECT_EQ(out.stored, 5);
    EXPECT_EQ(pdb.count("FC_person"), 5);
    EXPECT_EQ(page->RzProgressStatus2->value(), 100);
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[1], QString(texts::PersonText(9)).remove('\r'));
    EXPECT_EQ(shown.last(), QString(texts::PersonText(10) + "【5】").remove('\r'));
    // A line without an end of validity gets now, stored as yyyy-MM-dd HH:mm:ss.
    {
        db::Query q(pdb.conn);
        q.setSql("SELECT Per_JudgeDatetime FROM FC_person WHERE Per_PersonCode = '1'");
        ASSERT_TRUE(q.open() && !q.eof());
        const QString stored = q.fieldText("Per_JudgeDatetime").replace('T', ' ').left(19);
        const QDateTime when = QDateTime::fromString(stored, "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(when.isValid()) << stored.toStdString();
        EXPECT_LT(std::abs(when.secsTo(QDateTime::currentDateTime())), 600) << stored.toStdString();
    }
    // The failed lines, shown and saved.
    ASSERT_GE(page->ListImportIssues->count(), 5);
    EXPECT_TRUE(page->ListImportIssues->item(0)->text().startsWith("第3行 [x/y]"));
    ASSERT_TRUE(page->btnSaveImportIssues->isEnabled());
    page->chooseIssueFile = [this] { return folder + "issues.txt"; };
    page->saveImportIssues();
    const QString saved = QString::fromStdString(testkit::readFile((pf.path() / "issues.txt").string()));
    EXPECT_TRUE(saved.contains("第3行 [x/y]"));
    // The log of the import.
    const QString log = QString::fromStdString(testkit::readFile(
        (pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "RADiro.txt").string()));
    EXPECT_TRUE(log.contains("开始人工导入，导入总数6")) << log.toStdString();
    EXPECT_TRUE(log.contains("导入结束"));
    // New departments and positions reach the page's lists.
    EXPECT_GE(page->RzComboBox2->findText("工程师"), 0);
}

TEST_P(PersonPage2, ImportTemplateGetsItsEndingAndTheSampleRow) {
    const QString proposed = folder + "模板";
    page->chooseCsvFile = [&](const QString&) { return proposed; };
    page->RzBmpButton3Click();
    const QByteArray data = QByteArray::fromStdString(testkit::readFile((proposed + ".csv").toStdString()));
    const auto rows = persons::parsePersonCsv(data);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 18);
    EXPECT_EQ(rows[1], persons::csvSampleRow(false));
    // Each title of the header names its column's content: the file reads
    // back by its header (the template column before the pass mode).
    std::map<QString, QString> byTitle;
    for (int i = 0; i < 18; ++i) byTitle[rows[0][i]] = rows[1][i];
    EXPECT_EQ(byTitle[QString::fromUtf8("权限模板")], "测试模板");
    EXPECT_EQ(byTitle[QString::fromUtf8("通行模式")], "人脸模式");
    EXPECT_EQ(byTitle[QString::fromUtf8("人员姓名")], "张三");
    EXPECT_EQ(byTitle[QString::fromUtf8("有效期")], "2099-12-31 23:59:59");
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(rows[0][i], page->model->headerData(persons::PersonModel::columnOf(persons::csvFields()[i]),
                                                      Qt::Horizontal, Qt::DisplayRole)
                                  .toString())
            << persons::csvFields()[i].toStdString();
    // A name ending in CSV keeps it.
    page->chooseCsvFile = [&](const QString&) { return folder + "T.CSV"; };
    page->RzBmpButton3Click();
    EXPECT_TRUE(QFile::exists(folder + "T.CSV"));
    EXPECT_FALSE(QFile::exists(folder + "T.CSV.csv"));
}

// Persons stored before the page opened are listed at once: the first
// page of every person, departments outside the tree included.
TEST_P(PersonPage2, OpensOnTheFirstPageOfEveryPerson) {
    EXPECT_EQ(page->model->rowCount(), 0);
    for (int i = 0; i < 12; ++i) pdb.addPerson(QString::number(200 + i), "人" + QString::number(i), "研发部");
    pdb.addPerson("300", "外", "不在树上的部门");
    page = std::make_unique<TfrmPerson1>(pdb.conn);
    page->resize(1280, 720);
    page->Timer_InitFormTimer();
    EXPECT_EQ(page->pageCount().count, 13);
    EXPECT_EQ(page->model->rowCount(), 10);
    EXPECT_EQ(page->Label_RecordT->text(), "共13条");
    EXPECT_TRUE(page->DBGridEh1->isEnabled());
    EXPECT_TRUE(page->RzBBtn_Next->isEnabled());
}

// A new person whose birth date box was never touched has no birthday; one
// set by hand is stored.
TEST_P(PersonPage2, BirthdayIsStoredOnlyWhenOneWasSet) {
    ASSERT_TRUE(pdb.exec("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, OS_UpperID, "
                         "OS_Mark) VALUES ('0', '研发部', 1, -1, 1)"));
    page->CoountDevArea1();
    page->RzComboBox2Show();
    auto add = [&](const QString& name, std::optional<QDate> birthday) {
        page->RzBitBtn1Click();
        page->Edit_Name->setText(name);
        page->RzCBox_Area->setCurrentIndex(page->RzCBox_Area->findText("研发部"));
        page->RzComboBox2->setCurrentIndex(0);
        if (birthday) page->DTPicker_Birthday->setDate(*birthday);
        answers = {1, 1};  // no template, no photo: go on
        page->RzBBtn_AllSaveClick();
    };
    add("无生日", std::nullopt);
    add("有生日", QDate(1990, 10, 23));
    add("下一位", std::nullopt);  // continue adding: the last person's date is not this one's
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '无生日' AND (Per_Birthday IS NULL OR Per_Birthday = '')"), 1);
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '有生日' AND Per_Birthday = '1990-10-23'"), 1);
    EXPECT_EQ(pdb.count("FC_person", "Per_Name = '下一位' AND (Per_Birthday IS NULL OR Per_Birthday = '')"), 1);
    // The form's end of validity is stored as yyyy-MM-dd HH:mm:ss too.
    db::Query q(pdb.conn);
    q.setSql("SELECT Per_JudgeDatetime FROM FC_person WHERE Per_Name = '有生日'");
    ASSERT_TRUE(q.open() && !q.eof());
    const QString until = q.fieldText("Per_JudgeDatetime").replace('T', ' ').left(19);
    EXPECT_TRUE(QDateTime::fromString(until, "yyyy-MM-dd HH:mm:ss").isValid()) << until.toStdString();
}

// A chosen photo that gives no picture says why.
TEST_P(PersonPage2, PhotoThatCannotBeOpenedSaysWhy) {
    QFile junk(folder + "junk.jpg");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();
    QImage big(640, 640, QImage::Format_RGB32);  // 1.6 MB decoded
    big.fill(Qt::gray);
    ASSERT_TRUE(big.save(folder + "big.jpg"));
    QFile locked(folder + "locked.jpg");
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.write(QByteArray(100, 'x'));
    locked.close();
    locked.setPermissions(QFileDevice::Permissions{});
    const int limit = QImageReader::allocationLimit();
    struct Case {
        const char* name;
        QString file;
        int limitMb;
        const char* says;
    };
    const Case cases[] = {
        {"notAnImage", folder + "junk.jpg", limit, "不是可读取的图片"},
        {"tooLarge", folder + "big.jpg", 1, "超过解码上限"},
        {"unreadable", folder + "locked.jpg", limit, "文件无法读取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString(c.name) == "unreadable" && QFileInfo(c.file).isReadable()) continue;  // root reads anything
        QImageReader::setAllocationLimit(c.limitMb);
        shown.clear();
        page->RzBitBtn1Click();
        page->loadPhoto(c.file);
        QImageReader::setAllocationLimit(limit);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().startsWith(QString(texts::PersonText(26)).remove('\r')));
        EXPECT_TRUE(shown.last().contains(QString::fromUtf8(c.says))) << shown.last().toStdString();
        EXPECT_TRUE(page->photo().isNull());
    }
}

TEST_P(PersonPage2, CameraPanelWithoutCameraAndWithAnInjectedSource) {
    page->RzBitBtn1Click();
    page->RzBmpButton5Click();  // no camera on this machine
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QString(texts::PersonText(25)).remove('\r'));
    EXPECT_FALSE(page->RzP_4->isVisible());

    initFaceDetection();
    QImage next = faces(2);
    page->cameraFrameSource = [&] { return next; };
    page->RzBmpButton5Click();
    EXPECT_TRUE(page->RzP_4->isVisibleTo(page.get()));
    page->SnapShotClick();
    shown.clear();
    testing::internal::CaptureStdout();
    page->SnapShot_1Click();  // two faces: refused, the panel stays
    EXPECT_EQ(shown.value(0), QString(texts::PersonText(28)).remove('\r'));
    EXPECT_TRUE(page->photo().isNull());
    EXPECT_TRUE(page->RzP_4->isVisibleTo(page.get()));
    next = faces(1);
    page->SnapShotClick();
    page->SnapShot_1Click();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(page->photo().isNull());
    EXPECT_EQ(page->photo().size(), QSize(64, 48));
    EXPECT_EQ(page->PhotoKind, persons::PhotoKind::Jpeg);
    EXPECT_FALSE(page->RzP_4->isVisibleTo(page.get()));
}

TEST_P(PersonPage2, TerminalPanelTreeSnapshotAndGuardedAccept) {
    pdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '一楼', '0')");
    pdb.exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.1.1.1', '门一', '一楼', '在线')");
    pdb.exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.1.1.2', '门二', '一楼', '未启用')");
    page->RzBitBtn1Click();
    page->RzBmpButton7Click();
    ASSERT_EQ(page->TreeView4->topLevelItemCount(), 1);
    QTreeWidgetItem* area = page->TreeView4->topLevelItem(0);
    ASSERT_EQ(area->childCount(), 1);  // the disabled terminal is not listed
    EXPECT_EQ(area->child(0)->text(0), "门一;10.1.1.1");
    page->TreeView4->setCurrentItem(area);
    page->TreeView4Click();
    EXPECT_TRUE(page->chosenDeviceIp.isEmpty());  // an area is no terminal
    page->TreeView4->setCurrentItem(area->child(0));
    page->TreeView4Click();
    EXPECT_EQ(page->chosenDeviceIp, "10.1.1.1");

    // A snapshot delivered from another thread lands in the panel.
    QImage snap(80, 60, QImage::Format_RGB32);
    snap.fill(Qt::green);
    ASSERT_TRUE(snap.save(folder + "snap.jpg"));
    std::thread([this] { persons::deliverFaceSnapshot(folder + "snap.jpg"); }).join();
    for (int i = 0; i < 2000 && page->Url_Image->pixmap().isNull(); ++i) QTest::qWait(10);
    ASSERT_FALSE(page->Url_Image->pixmap().isNull());

    // The terminal is not connected (no handle in the device table): refused.
    app::terminalTable().clear();
    shown.clear();
    page->RzBBtnUrl_4Click();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(page->photo().isNull());
    // An address that is not in the list: refused as well.
    page->chosenDeviceIp = "10.9.9.9";
    app::terminalTable().upsert("10.9.9.9", [](app::TDevInfo_FirstMain& e) { e.LoginHandle = 3; });
    shown.clear();
    page->RzBBtnUrl_4Click();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(page->photo().isNull());
    app::terminalTable().clear();
}

TEST_P(PersonPage2, SecondListAddRenameAndDelete) {
    page->RzBmpButton8Click();
    EXPECT_FALSE(page->DBGridEh1->isEnabled());
    const QString base = page->GroupBox17->title();
    ASSERT_FALSE(base.isEmpty());
    page->RzBmpButton15Click();
    page->RzBmpButton15Click();
    QStringList values;
    for (int i = 0; i < page->RzCheckTree1->topLevelItemCount(); ++i) values << page->RzCheckTree1->topLevelItem(i)->text(0);
    EXPECT_TRUE(values.contains(base + "1"));
    EXPECT_TRUE(values.contains(base + "2"));

    // Renaming to an existing value is refused and the old text comes back.
    QTreeWidgetItem* second = page->RzCheckTree1->findItems(base + "2", Qt::MatchExactly).first();
    page->RzCheckTree1->setCurrentItem(second);
    page->RzBmpButton16Click();
    second->setText(0, base + "1");
    EXPECT_TRUE(shown.last().contains("已经存在")) << shown.last().toStdString();
    for (int i = 0; i < 2000 && second->text(0) != base + "2"; ++i) QTest::qWait(10);
    EXPECT_EQ(second->text(0), base + "2");

    // A rename follows into the persons.
    pdb.addPerson("1", "甲", "研发部", base + "2");
    page->RzCheckTree1->setCurrentItem(second);
    page->RzBmpButton16Click();
    second->setText(0, "经理");
    EXPECT_EQ(pdb.count("FC_person", "Per_Address2 = '经理'"), 1);

    // Deleting stops at a value persons hold; the ones before it are gone.
    page->RzBmpButton18Click();
    page->RzBmpButton8Click();
    for (int i = 0; i < page->RzCheckTree1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = page->RzCheckTree1->topLevelItem(i);
        if (item->text(0) == base + "1" || item->text(0) == "经理") item->setCheckState(0, Qt::Checked);
    }
    answers = {1};
    page->RzBmpButton17Click();
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 2 AND OS_Address2 = '" + base + "1'"), 0);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 2 AND OS_Address2 = '经理'"), 1);
    page->RzBmpButton18Click();
    EXPECT_TRUE(page->RzPanel2->isEnabled());
    EXPECT_GE(page->RzComboBox2->findText("经理"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PersonPage2, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);

}  // namespace
