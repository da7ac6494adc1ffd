// Passes pushed by fixture terminals through the device library and the
// record rings into the handler: the FC_InOut row and its snapshot for a
// person, a visitor, a stranger and a worker, the terminal on line, the live
// pages told, attendance, repeats, snapshot names, failures. On SQLite and
// on MariaDB.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <mutex>

#include "devices/intake.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/basic_settings.h"
#include "intake_fixture.h"
#include "records/pass_intake.h"

namespace {

using rectest::PushedPass;

// Follows a pass along its whole road and reads back what it leaves: the row, the picture file,
// the page notice, the attendance call and the log lines. Most cases push through a fixture
// terminal, so a test first inserts the people it needs, then calls start(), push() and rows(),
// and only then looks at the results. Where exact record fields matter, a batch is handed straight
// to the handler on a thread of its own. The sink collects attendance calls under a lock, since
// they arrive on the handler's thread while the test reads them on its own.
class RecordingSink : public records::AttendanceSink {
public:
    void TimeWorkRecord(const records::AttendanceContext& c) override {
        std::lock_guard lock(m);
        calls.push_back(c);
    }
    // Hands out a copy made under the lock, so the caller can go through it while further calls
    // are added.
    std::vector<records::AttendanceContext> taken() {
        std::lock_guard lock(m);
        return calls;
    }
    std::mutex m;
    std::vector<records::AttendanceContext> calls;
};

// The folder is that of the current day, unlike the snapshot folders, which go by the time of the
// pass.
QString dayLog(const rectest::Site& site, const char* file) {
    return QString::fromStdString(testkit::readFile(site.pf.path() / "LOG" /
                                                    QDate::currentDate().toString("yyyyMMdd").toStdString() / file));
}

// The parameter selects the database: true for MariaDB, false for SQLite. The fixture shares its
// name with the handler, so the handler is written records::PassIntake throughout.
class PassIntake : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A skip leaves SetUp before the site exists, yet TearDown still runs, which is why
        // TearDown tests `site` first.
        if (GetParam() && !testkit::mariadb()) GTEST_SKIP() << "no MariaDB fixture";
        site = std::make_unique<rectest::Site>(GetParam());
        ASSERT_TRUE(site->ok()) << site->error();
        setScene(2);
        records::setPassHub(&hub);
        // The hub is also the receiver's context, and it belongs to the test's thread. A notice
        // emitted on the handler's thread is therefore queued and runs only when this thread
        // processes events, so `shown` needs no lock.
        QObject::connect(&hub, &records::PassHub::passStored, &hub,
                         [this](const records::StoredPass& p) { shown.push_back(p); });
        devices::setPagesRefresh([this] { ++devicesChanged; });
        intake = std::make_unique<records::PassIntake>(&hub, sink);
        devices::setRecordHandler(intake.get());
        picture = rectest::jpegBytes(64, 80, 0x3060C0);
    }
    void TearDown() override {
        // The drain has to stop first: until then its thread may still be calling the handler, the
        // hub and the refresh function that are taken away below.
        if (site) site->stopDrain();
        devices::setRecordHandler(nullptr);
        devices::setPagesRefresh(nullptr);
        records::setPassHub(nullptr);
        site.reset();
        setScene(2);
    }
    // Begins from default settings each time, so a call also resets whatever an earlier one had
    // changed.
    static void setScene(int scene, bool temperature = false) {
        app::BasicSettings s;
        s.scene = scene;
        s.temperatureCheck = temperature;
        app::setBasicSettings(s);
    }
    // The pictures are on the servers before the drain starts and before any pass names them. A
    // failed ASSERT in here or in push() leaves only the helper, not the test that called it.
    void start(int terminals) {
        ASSERT_TRUE(site->addTerminals(terminals)) << site->error();
        for (int i = 0; i < terminals; ++i) site->ftp(i).put("/snap/1.jpg", picture);
        site->startDrain();
    }
    // Takes the pass by value because it may fill in the picture's address. Without a picture the
    // imagePath of the pass is left as the caller set it.
    void push(int terminal, PushedPass p, bool withPicture = true) {
        if (withPicture) p.imagePath = site->pictureUrl(terminal, "/snap/1.jpg");
        ASSERT_TRUE(site->terminal(terminal).pushRecord(rectest::pushJson(p)));
    }
    // Waits for n rows, then lets the queued page notices arrive.
    bool rows(int n, int ms = 10000) {
        const bool ok = site->waitRows(n, ms);
        // Twenty rounds of 5 ms, about a tenth of a second. They run even when the wait for rows
        // has failed, so `shown` is as full as it can be for the checks that follow.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ok;
    }
    // Both arguments go into the statement as they are, and `where` has to single out one row for
    // the answer to mean anything.
    QString field(const QString& column, const QString& where) {
        return site->text("SELECT " + column + " AS v FROM FC_InOut WHERE " + where);
    }
    // Paths in the rows are relative to the program folder, so the folder is put in front here.
    std::string fileOf(const QString& rel) { return testkit::readFile(site->pf.path() / rel.toStdString()); }

    std::unique_ptr<rectest::Site> site;
    records::PassHub hub;
    std::vector<records::StoredPass> shown;
    // Atomic because the refresh function may be called from the drain's thread while the test
    // reads the count.
    std::atomic<int> devicesChanged{0};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    // Declared after the hub and the sink so that it is destroyed before them; it holds a plain
    // pointer to the hub.
    std::unique_ptr<records::PassIntake> intake;
    std::vector<std::uint8_t> picture;
};

TEST_P(PassIntake, PersonVisitorAndStrangerBecomeTheirRowsWithSnapshots) {
    ASSERT_TRUE(site->exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, "
                           "Per_PathPic1) VALUES ('P001', 'C001', '张三', '研发部', '工程师', 'PerPic/P001.jpg')"));
    // The visitor's photo is given with a full path on purpose. The row is expected to keep only
    // the part from the image folder on: D:/prog/image/v1.jpg becomes image/v1.jpg.
    ASSERT_TRUE(site->exec("INSERT INTO FC_Visitor (Vis_PersonId, Vis_PersonCode, Vis_Name, Vis_Address1, Vis_Address2, "
                           "Vis_PathPic1) VALUES ('V001', 'VC1', '访客甲', '三楼', '面试', 'D:/prog/image/v1.jpg')"));
    start(1);
    PushedPass person{"P001", "2026-12-31 08:01:02"};
    person.temperature = "36.66";
    push(0, person);
    push(0, PushedPass{"V001", "2026-12-31 08:01:03", 3});
    push(0, PushedPass{"", "2026-12-31 08:01:04", 4, 4, ""});
    ASSERT_TRUE(rows(3));

    // One line for each pushed pass, with `where` picking its row by person id. The stranger is
    // found by the empty id and is expected to have no code, name, addresses or face picture.
    struct Expect {
        const char* name;
        const char* where;
        const char* type, *code, *personName, *address1, *address2, *face;
    };
    const Expect expects[] = {
        {"person", "IO_PersonId = 'P001'", "职员", "C001", "张三", "研发部", "工程师", "PerPic/P001.jpg"},
        {"visitor", "IO_PersonId = 'V001'", "访客", "VC1", "访客甲", "三楼", "面试", "image/v1.jpg"},
        {"stranger", "IO_PersonId = ''", "陌生人", "", "", "", "", ""},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        const QString w = QString::fromUtf8(e.where);
        EXPECT_EQ(field("IO_type", w), QString::fromUtf8(e.type));
        EXPECT_EQ(field("IO_PersonCode", w), QString::fromUtf8(e.code));
        EXPECT_EQ(field("IO_Name", w), QString::fromUtf8(e.personName));
        EXPECT_EQ(field("IO_Address1", w), QString::fromUtf8(e.address1));
        EXPECT_EQ(field("IO_Address2", w), QString::fromUtf8(e.address2));
        EXPECT_EQ(field("IO_facePath", w), QString::fromUtf8(e.face));
        EXPECT_EQ(field("IO_DevIP", w), "127.0.0.20");
        EXPECT_EQ(field("IO_DevName", w), QString::fromUtf8("门1"));
        EXPECT_EQ(field("IO_DevArea", w), QString::fromUtf8("一号楼"));
        EXPECT_EQ(field("IO_Direction", w), QString::fromUtf8("入口"));
        const QString snap = field("IO_snapPicPath", w);
        // Month and day folders come from the time of the pass: 2026-12-31 gives 202612/20261231,
        // whatever day the test runs on.
        EXPECT_TRUE(snap.startsWith("SaveFacePic/202612/20261231/")) << snap.toStdString();
        // The stored file must equal the served picture byte for byte, so the picture is not
        // encoded again on the way.
        EXPECT_EQ(fileOf(snap), std::string(picture.begin(), picture.end()));
    }
    EXPECT_EQ(field("IO_snaptime", "IO_PersonId = 'P001'"), "2026-12-31 08:01:02");
    // In UTC the pass is at 00:01:02, 62 seconds after 1798675200, the start of that day.
    EXPECT_EQ(field("IO_InOutTime", "IO_PersonId = 'P001'"), "1798675262");  // 08:01:02 at UTC+8
    // The pushed 36.66 is rounded to one decimal.
    EXPECT_EQ(field("IO_Temperature", "IO_PersonId = 'P001'").toDouble(), 36.7);
    // The name is the person id and the time down to milliseconds. The pushed time has none, so
    // 08:01:02 ends in 080102000.
    EXPECT_EQ(field("IO_snapPicPath", "IO_PersonId = 'P001'"), "SaveFacePic/202612/20261231/P001_20261231080102000.jpg");
    EXPECT_EQ(field("IO_InOutType", "IO_PersonId = ''"), "4");
    EXPECT_GT(field("Dev_AutoId", "IO_PersonId = 'P001'").toInt(), 0);

    // The terminal turned on line, in the table and in the database.
    EXPECT_EQ(site->text("SELECT Dev_State AS v FROM FC_device WHERE Dev_IP = '127.0.0.20'"), QString::fromUtf8("在线"));
    app::terminalTable().withEntry("127.0.0.20",
                                   [](app::TDevInfo_FirstMain& e) { EXPECT_EQ(e.DevState, QString::fromUtf8("在线")); });
    // The line also quotes the state before the change, off line, so it records the switch and not
    // merely a pass.
    EXPECT_TRUE(dayLog(*site, "DevState.txt").contains(QString::fromUtf8("设备在线1:127.0.0.20,设备前面状态：离线")));
    EXPECT_GE(devicesChanged.load(), 1);

    // The live pages heard of each pass, in order, with the row's key.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].name, QString::fromUtf8("张三"));
    EXPECT_TRUE(shown[1].visitor);
    EXPECT_EQ(shown[2].typeText, QString::fromUtf8("陌生人"));
    EXPECT_EQ(QString::number(shown[0].ioAutoId), field("IO_AutoId", "IO_PersonId = 'P001'"));

    // Attendance: the person only, with the person's context.
    const auto calls = sink->taken();
    // Three passes but one call: neither the visitor nor the stranger reaches the sink.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].personId, "P001");
    EXPECT_EQ(calls[0].address1, QString::fromUtf8("研发部"));
    EXPECT_EQ(calls[0].passTime, QDateTime(QDate(2026, 12, 31), QTime(8, 1, 2)));
    const QString work = dayLog(*site, "CheckWorkdata.txt");
    EXPECT_TRUE(work.contains(QString::fromUtf8("开始考勤：Per_Name-张三,Per_Address1-研发部,IO_snaptime-2026-12-31 08:01:02")));
    // The visitor's id is looked up for attendance too, and the log tells that it was not found.
    EXPECT_TRUE(work.contains(QString::fromUtf8("personId：V001未在数据库中")));
}

TEST_P(PassIntake, RepeatsOfAPassAreDroppedWhereverTheyCome) {
    start(2);
    // Repeats of the terminal's last record stop at the callback; a record
    // repeated after others (an acknowledgement cut, the terminal sends
    // again) and a repeat of a kept type stop at the handler.
    push(0, PushedPass{"A", "2026-12-31 09:00:00", 4}, false);
    push(0, PushedPass{"A", "2026-12-31 09:00:00", 4}, false);
    push(0, PushedPass{"B", "2026-12-31 09:00:00", 4}, false);
    push(0, PushedPass{"A", "2026-12-31 09:00:00", 4}, false);
    push(0, PushedPass{"K", "2026-12-31 09:00:01", 1}, false);
    push(0, PushedPass{"K", "2026-12-31 09:00:01", 1}, false);
    // The same person and time on another terminal, and a later pass, are passes.
    push(1, PushedPass{"A", "2026-12-31 09:00:00", 4}, false);
    push(0, PushedPass{"A", "2026-12-31 09:00:05", 4}, false);
    // Eight pushes leave five rows: A, B and K once each, A on the second terminal, and A again
    // five seconds later.
    ASSERT_TRUE(rows(5));
    // Rows beyond the fifth would go unnoticed by the wait above, so a late repeat gets half a
    // second to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_InOut"), 5);
    // The two are the passes at 09:00:00 and 09:00:05; the two repeats of the first one are gone.
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_PersonId = 'A' AND IO_DevIP = '127.0.0.20'"), 2);
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_PersonId = 'K'"), 1);
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_DevIP = '127.0.0.21'"), 1);
}

TEST_P(PassIntake, WorkerOnASiteGetsStaffTypeOnSiteStateAndTheBoard) {
    // In this scene people come from FC_WorkerInfo instead of FC_person, and the pushed id is the
    // worker's WI_AutoId.
    setScene(1);
    ASSERT_TRUE(site->exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_WorkType, WI_FacePath) "
                           "VALUES ('王五', '一建', '木工班', '木工', 'WorkerPic/5.jpg')"));
    // The database assigns the number, so it is read back; the row just inserted has the highest
    // one.
    const QString id = QString::number(site->count("SELECT MAX(WI_AutoId) AS n FROM FC_WorkerInfo"));
    start(2);
    push(1, PushedPass{id.toStdString(), "2026-12-31 07:30:00"});  // terminal 2 is an exit
    // An id that is not a number can't match a WI_AutoId. The pass is still stored, as a
    // stranger's.
    push(0, PushedPass{"not-a-number", "2026-12-31 07:30:01", 4}, false);
    ASSERT_TRUE(rows(2));
    const QString w = "IO_PersonId = '" + id + "'";
    EXPECT_EQ(field("IO_type", w), QString::fromUtf8("职工"));
    EXPECT_EQ(field("IO_PersonCode", w), id);
    EXPECT_EQ(field("IO_Name", w), QString::fromUtf8("王五"));
    // The first address joins WI_PName and WI_TName with nothing between them.
    EXPECT_EQ(field("IO_Address1", w), QString::fromUtf8("一建木工班"));
    EXPECT_EQ(field("IO_Address2", w), QString::fromUtf8("木工"));
    EXPECT_EQ(field("IO_facePath", w), "WorkerPic/5.jpg");
    EXPECT_EQ(field("IO_type", "IO_PersonId = 'not-a-number'"), QString::fromUtf8("陌生人"));
    EXPECT_EQ(site->text("SELECT WI_InState AS v FROM FC_WorkerInfo WHERE WI_AutoId = " + id), "1");
    EXPECT_EQ(site->text("SELECT WI_OutState AS v FROM FC_WorkerInfo WHERE WI_AutoId = " + id), "0");
    // The board record travels through a ring of its own, so it gets up to two seconds of its own
    // instead of relying on the wait for the rows.
    auto board = app::boardRecordRing().popWait(std::chrono::seconds(2));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->name, QString::fromUtf8("王五"));
    EXPECT_EQ(board->workType, QString::fromUtf8("木工"));
    EXPECT_EQ(board->direction, QString::fromUtf8("出口"));
    EXPECT_EQ(board->ip, "127.0.0.21");
    EXPECT_EQ(board->snapPath, field("IO_snapPicPath", w));
    EXPECT_FALSE(app::boardRecordRing().pop()) << "only a known worker goes to the boards";
    ASSERT_EQ(sink->taken().size(), 1u);
    // Attendance gets the worker's id as a number as well, and only the known worker is passed on.
    EXPECT_EQ(sink->taken()[0].personNumber, id.toInt());
}

TEST_P(PassIntake, TwoStrangersInOneSecondKeepTwoPicturesAndNoIdLeavesSaveFacePic) {
    start(2);
    const auto other = rectest::jpegBytes(32, 40, 0xC03020);
    // Replaces the picture that start() put there, before any pass asks for it, so the two
    // strangers' files can be told apart by content.
    site->ftp(1).put("/snap/1.jpg", other);
    push(0, PushedPass{"", "2026-12-31 10:10:10", 4, 4, ""});
    // With no id and the same second, a name built from id and time alone would be equal for both
    // passes, and one picture would overwrite the other.
    push(1, PushedPass{"", "2026-12-31 10:10:10", 4, 4, ""});
    push(0, PushedPass{"../../../evil", "2026-12-31 10:10:11", 4, 4, ""});
    // The compiler turns each pair of backslashes into one, and the JSON reader halves them again,
    // so the id arrives as ..\..\evil2.
    push(0, PushedPass{"..\\\\..\\\\evil2", "2026-12-31 10:10:12", 4, 4, ""});  // JSON-escaped backslashes
    ASSERT_TRUE(rows(4));
    const QString s0 = field("IO_snapPicPath", "IO_PersonId = '' AND IO_DevIP = '127.0.0.20'");
    const QString s1 = field("IO_snapPicPath", "IO_PersonId = '' AND IO_DevIP = '127.0.0.21'");
    EXPECT_NE(s0, s1);
    const std::string f0 = fileOf(s0), f1 = fileOf(s1);
    EXPECT_EQ(f0, std::string(picture.begin(), picture.end()));
    EXPECT_EQ(f1, std::string(other.begin(), other.end()));
    // The pattern has no wildcard at its end, so "%evil" does not match the id that ends in evil2,
    // and each pattern finds one row.
    for (const char* like : {"%evil", "%evil2"}) {
        SCOPED_TRACE(like);
        const QString snap = field("IO_snapPicPath", QString("IO_PersonId LIKE '%1'").arg(like));
        // The file stays in the folder of the day, and its name begins with an underscore where
        // the id began with dots.
        EXPECT_TRUE(snap.startsWith("SaveFacePic/202612/20261231/_")) << snap.toStdString();
        EXPECT_FALSE(snap.contains("..")) << snap.toStdString();
        EXPECT_FALSE(fileOf(snap).empty());
    }
    // Nothing was written beside or above the snapshot folders.
    const std::string inside = (site->pf.path() / "SaveFacePic" / "202612" / "20261231").string();
    int evil = 0;
    // Walks the whole program folder: exactly two files may carry the word, and both must lie in
    // the day's snapshot folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(site->pf.path()))
        if (e.path().filename().string().find("evil") != std::string::npos) {
            ++evil;
            EXPECT_EQ(e.path().parent_path().string(), inside);
        }
    EXPECT_EQ(evil, 2);
    // Looks one level up, at the direct entries of the parent folder, where a path climbing out
    // could have landed.
    for (const auto& e : std::filesystem::directory_iterator(site->pf.path().parent_path()))
        EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << e.path();
}

TEST_P(PassIntake, CardRecordFillsTheCardColumnsAndTakesTheCardPhoto) {
    start(1);
    site->ftp(0).put("/id/1.jpg", rectest::jpegBytes(20, 24, 0x102030));
    PushedPass p{"C9", "2026-12-31 11:00:00", 4, 4};
    p.cardName = "李四";
    p.cardIdNumber = "110101199001011234";
    p.cardPhotoPath = site->pictureUrl(0, "/id/1.jpg");
    push(0, p);
    ASSERT_TRUE(rows(1));
    const QString w = "IO_PersonId = 'C9'";
    EXPECT_EQ(field("IO_person", w), QString::fromUtf8("李四"));
    EXPECT_EQ(field("IO_idNum", w), "110101199001011234");
    EXPECT_EQ(field("IO_gender", w), QString::fromUtf8("男"));
    EXPECT_EQ(field("IO_ethnic", w), QString::fromUtf8("汉"));
    EXPECT_EQ(field("IO_birthday", w), "19900101");
    EXPECT_EQ(field("IO_expiredate", w), "2020-2030");
    EXPECT_EQ(field("IO_issuingAuthority", w), QString::fromUtf8("公安局"));
    EXPECT_EQ(field("IO_address", w), QString::fromUtf8("北京市"));
    // No person is registered under C9, so the face picture can only come from the card. The
    // file's name is left open and just its folder is checked.
    EXPECT_TRUE(field("IO_facePath", w).startsWith("image/")) << field("IO_facePath", w).toStdString();
}

TEST_P(PassIntake, BadPassTimeStoresNothing) {
    start(1);
    // The pass with the unreadable time goes first, so the row of the second one also shows that
    // the handler carries on after a refusal.
    push(0, PushedPass{"T1", "yesterday", 4}, false);
    push(0, PushedPass{"T2", "2026-12-31 12:00:00", 4}, false);
    ASSERT_TRUE(rows(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_InOut"), 1);
    // The log quotes the text that could not be read as a time.
    EXPECT_TRUE(dayLog(*site, "ErrorSDK.txt").contains("JXattendanceSDK:'yesterday'"));
}

TEST_P(PassIntake, RealtimePictureBecomesAPassWithItsSnapshot) {
    start(1);
    devfixture::Terminal::OutgoingPicture pic;
    pic.name = "Li";
    pic.image = picture;
    pic.time = 1798675262;
    // A real-time picture is a different message from a pushed record, and its time is given in
    // seconds since the epoch.
    ASSERT_TRUE(site->terminal(0).pushPicture(pic));
    ASSERT_TRUE(rows(1));

    // Converted with the machine's own time zone, so the expected text is not tied to one zone.
    const QString passTime = QDateTime::fromSecsSinceEpoch(pic.time).toString("yyyy-MM-dd HH:mm:ss");
    // The site holds a single row at this point, so a condition that is always true is enough to
    // pick it.
    EXPECT_EQ(field("IO_snaptime", "1 = 1"), passTime);
    EXPECT_EQ(field("IO_type", "1 = 1"), QString::fromUtf8("未知状态"));  // pass type 0, record type 0
    const QString snap = field("IO_snapPicPath", "1 = 1");
    // Named after the person and the terminal's time with its milliseconds.
    const QString stamp = QDateTime::fromSecsSinceEpoch(pic.time).toString("yyyyMMddHHmmss");
    EXPECT_TRUE(QRegularExpression("^SaveFacePic/\\d{6}/\\d{8}/" + field("IO_PersonId", "1 = 1") + "_" + stamp +
                                   "\\d{3}\\.jpg$")
                    .match(snap)
                    .hasMatch())
        << snap.toStdString();
    EXPECT_EQ(fileOf(snap), std::string(picture.begin(), picture.end()));

    // Two real-time passes of one person within one second (their
    // milliseconds differ) are two passes, not a repeat.
    std::vector<app::TDevImageCB> batch(2);
    for (int i = 0; i < 2; ++i) {
        batch[i].ip = QString::fromStdString(rectest::Site::ip(0));
        batch[i].record.personId = "R1";
        // The time is written here as seventeen digits, the last three being milliseconds:
        // 09:00:00.100 and 09:00:00.900. Cut to whole seconds the two would look like one pass.
        batch[i].record.snapTime = i == 0 ? "20261231090000100" : "20261231090000900";
    }
    // The handler runs on a thread of its own, with that thread's database connection. The
    // connection has to be released on the same thread, before it ends.
    std::thread worker([&] {
        intake->handleRecords(batch, true);
        db::releaseThreadConnection();
    });
    worker.join();
    EXPECT_EQ(site->count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_PersonId = 'R1'"), 2);
}

// Runs each case once per engine and names the runs, so a report shows Sqlite or MariaDb instead
// of a number.
INSTANTIATE_TEST_SUITE_P(Engines, PassIntake, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MariaDb" : "Sqlite"; });

// A row the database refuses is logged, not shown and not counted; the
// passes beside it in the batch are stored.
TEST(PassIntakeFailure, RefusedInsertIsNotShownNorSentToAttendance) {
    // Runs on SQLite alone, since the trigger below uses SQLite's RAISE.
    rectest::Site site(false);
    ASSERT_TRUE(site.ok()) << site.error();
    app::setBasicSettings(app::BasicSettings{});
    ASSERT_TRUE(site.exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name) VALUES ('P1', 'C1', 'A')"));
    ASSERT_TRUE(site.exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name) VALUES ('P2', 'C2', 'B')"));
    // Refuses rows of P1 and lets the others through, which gives a failure inside a batch that is
    // otherwise good.
    ASSERT_TRUE(site.exec("CREATE TRIGGER refuse BEFORE INSERT ON FC_InOut WHEN NEW.IO_PersonId = 'P1' "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    records::PassHub hub;
    std::vector<QString> shown;
    QObject::connect(&hub, &records::PassHub::passStored, &hub,
                     [&](const records::StoredPass& p) { shown.push_back(p.name); });
    auto sink = std::make_shared<RecordingSink>();
    records::PassIntake intake(&hub, sink);
    ASSERT_TRUE(site.addTerminals(1)) << site.error();
    std::vector<app::TDevImageCB> batch(2);
    for (int i = 0; i < 2; ++i) {
        batch[i].ip = "127.0.0.20";
        // P1 comes first, so the refused row lies before the good one and an early end of the
        // batch would lose P2.
        batch[i].record.personId = i == 0 ? "P1" : "P2";
        batch[i].record.snapTime = "2026-12-31 12:00:00";
        batch[i].record.personType = 1;
    }
    std::thread worker([&] {
        intake.handleRecords(batch, false);
        db::releaseThreadConnection();
    });
    // The batch was handed over directly, so once the thread has joined the work is done and no
    // wait for rows is needed.
    worker.join();
    // The notice was emitted on the worker's thread and is waiting in this thread's queue; without
    // this call `shown` would stay empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut"), 1);
    // Compares the whole list, so an extra notice for the refused pass would fail it too. B is the
    // registered name of P2.
    EXPECT_EQ(shown, std::vector<QString>{"B"});
    ASSERT_EQ(sink->taken().size(), 1u);
    EXPECT_EQ(sink->taken()[0].personId, "P2");
    EXPECT_TRUE(dayLog(site, "ErrorSDK.txt").contains("Error10024:")) << dayLog(site, "ErrorSDK.txt").toStdString();
}

}  // namespace
