// The web-edition import from a small web database on the MariaDB fixture
// and a picture folder, into SQLite and MariaDB: each step's mapping, a bad
// row in each step with the later rows written, a parent cycle, pictures
// outside the picture store and unsafe ids, the photo question, the
// settings file (one that cannot be written told) and the window with its
// thread.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QGroupBox>
#include <QSignalSpy>

#include "base/inifile.h"
#include "db/connection.h"
#include "site/TfrmDataFromweb.h"
#include "site/tests/site_fixture.h"
#include "site/web_import.h"
#include "testing/dbkit.h"

using namespace site_test;

namespace {

// The web edition's database and install folder.
struct WebSite {
    // Empty when no database could be created. The destructor reads it to decide whether there is
    // anything to drop.
    QString name;
    db::Connection conn{"web-import-source"};
    QString install;
    // Set only after the whole chain of CREATE TABLE statements has succeeded, so a test asserts
    // it before it fills or imports anything.
    bool ok = false;

    // The folder must end in a slash, because the paths are joined as plain strings. Pictures live
    // below "file/", the root that the relative urls in the tables are resolved against.
    explicit WebSite(const QString& programFolder) {
        install = programFolder + "web/";
        QDir().mkpath(install + "file/face");
        name = testkit::createMariaDatabase();
        // Returning here leaves ok false, which makes the caller's assertion stop the test instead
        // of letting it run against a closed connection.
        if (name.isEmpty() || !conn.open(testkit::mariaSpec(name))) return;
        const char* days = "pass_monday int, pass_tuesday int, pass_wednesday int, pass_thursday int, "
                           "pass_friday int, pass_saturday int, pass_sunday int";
        // The pass rule columns are shared by person_pass_rule, person and person_device_grant.
        // The INSERTs in fill() are positional, so their values follow this order: count, period,
        // Monday to Sunday, start, end. Moving a column here shifts the values in all three
        // tables.
        const QString rule = QString("pass_num int, pass_period varchar(100), %1, start_time varchar(20), "
                                     "expire_time varchar(20)").arg(days);
        // The && chain stops at the first statement that fails, so one broken table gives one
        // failure message and not a series of later ones.
        ok = exec("CREATE TABLE t_public_config (code varchar(50), value varchar(50))") &&
             exec("CREATE TABLE device_group (id int, title varchar(50), parent_id int, idx int)") &&
             exec("CREATE TABLE device (id int, name varchar(50), ip varchar(50), version varchar(50), "
                  "inout_flag int, serial varchar(50), group_id int)") &&
             exec("CREATE TABLE person_group (id int, title varchar(50), parent_id int, idx int)") &&
             exec("CREATE TABLE person_pass_rule (id int, name varchar(50), " + rule + ", create_time int)") &&
             exec("CREATE TABLE t_public_dictionary (id int, classify_id int, code int, code_name varchar(50))") &&
             exec("CREATE TABLE t_public_dictionary_classify (id int, name varchar(50))") &&
             exec("CREATE TABLE person (id varchar(50), code varchar(50), name varchar(50), ic_num varchar(50), "
                  "id_num varchar(50), gender int, ethnic varchar(20), birthday date, address varchar(100), "
                  "birthplace varchar(100), job int, group_id int, face_id int, " + rule + ")") &&
             exec("CREATE TABLE person_face (id int, url varchar(200))") &&
             exec("CREATE TABLE person_device_grant (id int, person_id varchar(50), device_id int, " + rule + ")") &&
             exec("CREATE TABLE face_recog_record (id int, person_id varchar(50), person_code varchar(50), "
                  "person_name varchar(50), person_type int, inout_flag int, snap_time datetime, "
                  "snap_pic varchar(200), compare_pic varchar(200), device_id int, face_id varchar(50), "
                  "device_name varchar(50))");
    }
    // The connection is closed before the drop, so the database is not removed while this object
    // still has a session open on it.
    ~WebSite() {
        conn.close();
        if (!name.isEmpty()) testkit::dropMariaDatabase(name);
    }
    // A failing statement is recorded as a test failure together with its SQL, but the test goes
    // on. The constructor uses the result to stop early, while the calls in fill() rely on the
    // recorded failure alone.
    bool exec(const QString& sql) {
        const bool r = conn.exec(sql);
        if (!r) ADD_FAILURE() << sql.toStdString() << ": " << conn.lastError().toStdString();
        return r;
    }
    // Writes a real JPEG, so that the import can load it as an image, and creates the folders on
    // the way. The ASSERT leaves only this helper: after a failed save the caller still continues,
    // with the test marked as failed.
    void picture(const QString& relative, int size = 40) {
        QImage img(size, size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(install + "file/" + relative).absolutePath());
        ASSERT_TRUE(img.save(install + "file/" + relative, "JPEG"));
    }
    // The data of the cases.
    void fill() {
        // The import reads this value as its schema version. It is recent enough for the job title
        // step to run, unlike the 20190800 used in the second test.
        exec("INSERT INTO t_public_config VALUES ('sys.db.version', '20200101')");
        // Areas: two "二层" (one local row), a parent cycle and a title repeated down a branch.
        exec("INSERT INTO device_group VALUES (1, '楼栋', 0, 1), (2, '一层', 1, 1), (3, '二层', 2, 1), "
             "(4, '二层', 1, 2), (5, '环甲', 6, 1), (6, '环乙', 5, 1), (7, '坏', 1, 3), (8, '三层', 2, 2), "
             "(9, '楼栋', 8, 1)");
        // Device 1 carries a port in its address and a version whose last part is 4567, which
        // becomes the device type. Device 2 has the refused name. Device 3 sits directly in group
        // 1 and has no port, so both address forms are covered.
        exec("INSERT INTO device VALUES (1, '大门', '192.168.1.20:8090', 'V1.2.3.4567', 1, 'SN1', 2), "
             "(2, '坏', '192.168.1.21', 'V2', 0, 'SN2', 2), (3, '后门', '192.168.1.22', 'V1.0.0.0042', 0, 'SN3', 1)");
        exec("INSERT INTO person_group VALUES (1, '总部', 0, 1), (2, '工程部', 1, 1), (3, '坏', 1, 2), "
             "(4, '安全部', 1, 3)");
        // The three templates cover one time range with weekdays only, a refused name, and two
        // ranges in one string with explicit start and end dates.
        exec("INSERT INTO person_pass_rule VALUES (1, '白班', 0, '06:00~22:00', 1,1,1,1,1,0,0, '', '', 1), "
             "(2, '坏', 0, '', 1,1,1,1,1,1,1, '', '', 2), (3, '夜班', 2, '20:00~23:00,00:00~06:00', 1,1,1,1,1,1,1, "
             "'2026-01-01', '2026-12-31', 3)");
        // Only entries of class 1 are job titles. The class 2 entry must not turn up among them
        // after the import.
        exec("INSERT INTO t_public_dictionary_classify VALUES (1, '职业'), (2, '民族')");
        // The code (7, 8) differs from the row id (1, 3) on purpose of the check: person.job holds
        // the code, so p1 with job 7 is a 钢筋工.
        exec("INSERT INTO t_public_dictionary VALUES (1, 1, 7, '钢筋工'), (2, 2, 1, '汉族'), (3, 1, 8, '木工')");
        picture("face/p1.jpg");
        picture("face/p3.jpg");
        // In order: a picture that exists, a path that climbs out of the picture folder, another
        // existing picture, and a path inside the folder with no file behind it. Persons refer to
        // these rows through face_id.
        exec("INSERT INTO person_face VALUES (1, 'face/p1.jpg'), (2, '../../outside.jpg'), (3, 'face/p3.jpg'), "
             "(4, 'face/none.jpg')");
        // p1 matches 白班; p2's photo path leaves the store; "a-b c" is no file name; 坏 is refused.
        exec("INSERT INTO person VALUES ('p1', 'C1', '张三', 'IC1', '110101199001011234', 1, '汉', NULL, '地址', "
             "'北京', 7, 2, 1, 0, '06:00~22:00', 1,1,1,1,1,0,0, '', ''), "
             "('p2', 'C2', '李四', 'IC2', '', 2, '汉', '1990-05-06', '', '', NULL, 4, 2, 0, '', 1,1,1,1,1,1,1, '', ''), "
             "('bad', 'C4', '坏', '', '', 1, '', NULL, '', '', NULL, 2, 4, 0, '', 1,1,1,1,1,1,1, '', ''), "
             "('a-b c', 'C3', '王五', '', '', 1, '', NULL, '', '', NULL, 2, 3, 0, '', 1,1,1,1,1,1,1, '', ''), "
             "('p5', 'C5', '赵六', '', '', 1, '', NULL, '', '', 8, 2, NULL, 0, '', 1,1,1,1,1,1,1, '', '')");
        // Grant 2 names an unknown person and grant 3 an unknown device, so neither can get valid
        // local keys. Grants 1 and 4 are complete; 1 has a NULL start and an empty end, 4 has its
        // own dates.
        exec("INSERT INTO person_device_grant VALUES (1, 'p1', 1, 0, '08:00~12:00', 1,1,1,1,1,0,0, NULL, ''), "
             "(2, 'ghost', 1, 0, '', 1,1,1,1,1,1,1, '', ''), (3, 'p2', 9, 0, '', 1,1,1,1,1,1,1, '', ''), "
             "(4, 'p5', 3, 0, '', 1,1,1,1,1,1,1, '2026-02-01', '2026-03-01')");
        picture("snap/s1.jpg");
        // p5 has no face_id, so this compare picture, named by record 4, is the only source for
        // that person's photo.
        picture("cmp/c5.jpg");
        // Records 1 and 2 differ only in their id and must end as one local row. Record 3 has the
        // refused name, record 4 a snapshot path outside the folder but a usable compare picture,
        // and record 5 is a stranger with no person id.
        exec("INSERT INTO face_recog_record VALUES "
             "(1, 'p1', 'C1', '张三', 1, 1, '2026-12-31 23:59:59', 'snap/s1.jpg', '', 1, 'F1', '大门'), "
             "(2, 'p1', 'C1', '张三', 1, 1, '2026-12-31 23:59:59', 'snap/s1.jpg', '', 1, 'F1', '大门'), "
             "(3, 'x', '', '坏', 4, 0, '2027-01-01 00:00:00', '', '', 1, '', '大门'), "
             "(4, 'p5', 'C5', '赵六', 1, 0, '2027-01-01 08:00:00', '../x.jpg', 'cmp/c5.jpg', 3, 'F5', '后门'), "
             "(5, '', '', '陌生', 4, 1, '2027-01-01 09:00:00', '', '', 1, '', '大门')");
    }
};

// A local table refuses rows whose column holds 坏 (or 'bad').
void refuse(Db& d, const QString& table, const QString& column) {
    // The trigger is named after its table, so one table can take only one such trigger, while
    // different tables do not collide.
    const QString name = "refuse_" + table;
    // SQLite and MariaDB have no common syntax for raising an error in a trigger. Both forms fail
    // just the offending INSERT with an error the import can catch and log; updates of existing
    // rows are not touched.
    if (d.conn().engine() == db::Engine::Embedded)
        d.exec(QString("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN NEW.%3 IN ('坏', 'bad') BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END").arg(name, table, column));
    else
        d.exec(QString("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW BEGIN IF NEW.%3 IN ('坏', 'bad') THEN "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END").arg(name, table, column));
}

// The parameter is the engine of the local database only. The web source is a MariaDB database in
// both runs.
class WebImportRun : public ::testing::TestWithParam<Backend> {};

// Fills the source, makes the local tables refuse chosen rows, runs the import twice on the same
// WebImport and compares tables, log lines and copied files after each run.
TEST_P(WebImportRun, EveryStepMapsItsRowsAndABadRowIsLoggedAndSkipped) {
    SITE_DB(d, GetParam());
    const QString program = QString::fromStdString(d.folder().str());
    WebSite web(program);
    ASSERT_TRUE(web.ok);
    web.fill();
    // The triggers go in after the local schema exists and before the import, so the failures come
    // from the database itself in the middle of a step. The column is the one that receives the
    // name or id carrying the refused value.
    for (const auto& [t, c] : std::vector<std::pair<QString, QString>>{{"FC_DevArea", "DA_AreaName"},
                                                                       {"FC_device", "Dev_Name"},
                                                                       {"FC_OrganizationalStructure", "OS_Address1"},
                                                                       {"FC_PowerMode", "PM_Name"},
                                                                       {"FC_person", "Per_Name"},
                                                                       {"FC_Power", "Pow_PersonID"},
                                                                       {"FC_InOut", "IO_Name"}})
        refuse(d, t, c);
    d.exec("DELETE FROM FC_PowerMode");  // only the imported templates
    QStringList log, labels;
    std::vector<int> overall;
    int questions = 0;
    // The sink callbacks capture the locals by reference, so log, labels, overall and questions
    // have to outlive each run that uses w. The second run below appends to the same lists.
    site::WebImport w{web.conn, d.conn(), web.install, program, {}, nullptr};
    w.sink.log = [&](const QString& l) { log << l; };
    w.sink.overall = [&](int p) { overall.push_back(p); };
    w.sink.label = [&](const QString& l) { labels << l; };
    // The comma expression counts the question and then answers yes.
    w.sink.continueWithoutPhotos = [&] { return ++questions, true; };
    EXPECT_FALSE(site::runWebImport(w)) << "bad rows: the partial-failure end";
    const QString all = log.join("\n");
    EXPECT_EQ(w.version, 20200101);
    // The marks are eighths cut to whole percent, for example 3 / 8 gives 37 and 5 / 8 gives 62.
    // There are eight labels but seven marks, since 75 is not reported.
    EXPECT_EQ(overall, (std::vector<int>{12, 25, 37, 50, 62, 87, 100}));
    EXPECT_EQ(labels.size(), 8);
    EXPECT_EQ(labels[4], "当前同步表：t_public_dictionary");
    // Error lines name the source row by what identifies it to the operator: the web id for
    // groups, persons and records, the address for a device and the name for a template.
    for (const char* key : {"【device_group】异常：[7]", "【device】异常：[192.168.1.21]", "【person_group】异常：[3]",
                            "权限模板：[坏]", "【person】异常：[bad]", "【face_recog_record】异常：[3]"})
        EXPECT_TRUE(all.contains(key)) << key << "\n" << all.toStdString();
    EXPECT_TRUE(log.first().contains(":同步设备区域信息表【device_group】ing..."));
    // The totals count source rows, so the refused person is among the 5 here, and the refused
    // record and the duplicate are among the 5 below.
    EXPECT_TRUE(all.contains(":同步人员总数：5"));
    EXPECT_TRUE(all.contains(":同步记录总数：5"));

    // Areas: one row per title, levels and parents by the walk; the cycle stays at -1.
    EXPECT_EQ(d.texts("SELECT DA_AreaName, DA_AreaLev, DA_AreaID FROM FC_DevArea ORDER BY DA_AreaName"),
              (std::vector<QString>{
                  "一层;2;" + d.value("SELECT DA_AutoID FROM FC_DevArea WHERE DA_AreaName = '楼栋'").toString(),
                  "三层;3;" + d.value("SELECT DA_AutoID FROM FC_DevArea WHERE DA_AreaName = '一层'").toString(),
                  "二层;" + d.value("SELECT DA_AreaLev FROM FC_DevArea WHERE DA_AreaName = '二层'").toString() + ";" +
                      d.value("SELECT DA_AreaID FROM FC_DevArea WHERE DA_AreaName = '二层'").toString(),
                  "楼栋;" + d.value("SELECT DA_AreaLev FROM FC_DevArea WHERE DA_AreaName = '楼栋'").toString() + ";" +
                      d.value("SELECT DA_AreaID FROM FC_DevArea WHERE DA_AreaName = '楼栋'").toString(),
                  "环乙;0;-1", "环甲;0;-1"}));
    // Web rows 3 and 4 have the same title under different parents. An area is matched locally by
    // its title, so both land in one row; the list above reads that row's level and parent back
    // from the table and does not fix which of the two wins.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_DevArea WHERE DA_AreaName = '二层'"), 1);
    // Devices: the port cut, the type from the version, the default password.
    EXPECT_EQ(d.texts("SELECT Dev_IP, Dev_Name, Dev_Area, Dev_Type, Dev_InOut, Dev_State, Dev_Port, Dev_SN, "
                      "Dev_Password FROM FC_device ORDER BY Dev_IP"),
              (std::vector<QString>{"192.168.1.20;大门;一层;4567;入口;离线;8090;SN1;90817263",
                                    "192.168.1.22;后门;楼栋;0042;出口;离线;8090;SN3;90817263"}));
    // Groups and job titles.
    EXPECT_EQ(d.texts("SELECT OS_Address1, OS_Lev FROM FC_OrganizationalStructure WHERE OS_Mark = 1 "
                      "ORDER BY OS_Address1"),
              (std::vector<QString>{"安全部;2", "工程部;2", "总部;1"}));
    // OS_UpperID of a job title holds the dictionary code, not a parent: 7 and 8, where the row
    // ids are 1 and 3.
    EXPECT_EQ(d.texts("SELECT OS_Address2, OS_UpperID FROM FC_OrganizationalStructure WHERE OS_Mark = 2 "
                      "ORDER BY OS_UpperID"),
              (std::vector<QString>{"钢筋工;7", "木工;8"}));
    // Templates.
    EXPECT_EQ(d.texts("SELECT PM_PassPeriod, PM_Start_time, PM_Expire_time FROM FC_PowerMode WHERE PM_Name = '白班'"),
              (std::vector<QString>{"06:00:00,22:00:00;2019-01-01;2099-01-01"}));
    // Ranges are flattened into a list of times with seconds added: "20:00~23:00,00:00~06:00"
    // becomes four entries, each pair being start and end. In the template above, empty dates
    // became 2019-01-01 and 2099-01-01.
    EXPECT_EQ(d.texts("SELECT PM_PassPeriod, PM_PassNum FROM FC_PowerMode WHERE PM_Name = '夜班'"),
              (std::vector<QString>{"20:00:00,23:00:00,00:00:00,06:00:00;2"}));
    // Persons: the template by its values, the job, the photo written, none
    // for a path outside the store or an id that is no file name.
    EXPECT_EQ(d.texts("SELECT Per_PersonId, Per_Name, Per_Gender, Per_Birthday, Per_Address1, Per_Address2, "
                      "Per_PowerMode, Per_PathPic1, Per_Source, Per_Note FROM FC_person WHERE Per_Source = 3 "
                      "ORDER BY Per_PersonCode"),
              (std::vector<QString>{"p1;张三;男;1980-01-01;工程部;钢筋工;白班;PerPic/p1.jpg;3;Web同步",
                                    "p2;李四;女;1990-05-06;安全部;;默认;;3;Web同步",
                                    "a-b c;王五;男;1980-01-01;工程部;;默认;;3;Web同步",
                                    "p5;赵六;男;1980-01-01;工程部;木工;默认;PerPic/p5.jpg;3;Web同步"}));
    EXPECT_TRUE(QFile::exists(program + "PerPic/p1.jpg"));
    // A rejected photo is logged but does not reject the person: p2 and "a-b c" are in the list
    // above with an empty photo path.
    EXPECT_TRUE(all.contains("照片路径不在Web版图片目录内：../../outside.jpg"));
    EXPECT_TRUE(all.contains("[a-b c]人员编号不能作为照片文件名"));
    // The mixed photo problems of this data do not lead to the question. The next test, with one
    // missing picture shared by six persons, does.
    EXPECT_EQ(questions, 0);
    // Grants: missing person or device logged, not written with -1 keys.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Power WHERE Dev_AutoId = -1 OR Per_AutoId = -1"), 0);
    // The template name is the person's, while the hours are the grant's own: p1 shows 白班 (06:00
    // to 22:00) with 08:00 to 12:00. NULL and empty dates both get the default span, and p5 keeps
    // the dates given.
    EXPECT_EQ(d.texts("SELECT Pow_PersonID, Pow_PowerMode, Pow_PassPeriod, Pow_Start_time, Pow_Expire_time, "
                      "Pow_Opper, Pow_OpPic, Pow_per_IsOK, Pow_pic_IsOK FROM FC_Power ORDER BY Pow_PersonID"),
              (std::vector<QString>{"p1;白班;08:00:00,12:00:00;2019-01-01;2099-01-01;1;1;2;2",
                                    "p5;默认;;2026-02-01;2026-03-01;1;1;2;2"}));
    EXPECT_TRUE(all.contains("[ghost]人员不存在：ghost"));
    EXPECT_TRUE(all.contains("[p2]设备不存在："));
    // Records: one of the twice imported, the snapshot copied, the compare
    // picture becoming the person's photo, a snapshot outside the store not copied.
    EXPECT_EQ(d.texts("SELECT IO_PersonId, IO_Name, IO_type, IO_Direction, IO_DevIP, IO_DevArea, IO_Address2, "
                      "IO_facePath, IO_snapPicPath, IO_snaptime FROM FC_InOut ORDER BY IO_InOutTime"),
              (std::vector<QString>{
                  "p1;张三;业主;入口;192.168.1.20;一层;钢筋工;PerPic/p1.jpg;SaveFacePic/20261231/p1_235959.jpg;"
                  "2026-12-31 23:59:59",
                  "p5;赵六;业主;出口;192.168.1.22;楼栋;木工;PerPic/p5.jpg;SaveFacePic/20270101/p5_080000.jpg;"
                  "2027-01-01 08:00:00",
                  ";陌生;陌生人;入口;192.168.1.20;一层;;;;2027-01-01 09:00:00"}));
    // The target name is built from the record's time and person: 2026-12-31 23:59:59 for p1 gives
    // the folder 20261231 and the file p1_235959.jpg.
    EXPECT_TRUE(QFile::exists(program + "SaveFacePic/20261231/p1_235959.jpg"));
    // The row of p5 still carries this path, as the list above shows. Only the copy of the file is
    // left out.
    EXPECT_FALSE(QFile::exists(program + "SaveFacePic/20270101/p5_080000.jpg"));
    EXPECT_TRUE(all.contains("抓拍路径不在Web版图片目录内：../x.jpg"));
    // The web time is taken as UTC+8 whatever the zone of the machine: the clock reading as UTC
    // less 28800 seconds, here 1798732799. count() serves to read a single integer, which works
    // because the duplicate left only one row for p1.
    EXPECT_EQ(d.count("SELECT IO_InOutTime FROM FC_InOut WHERE IO_PersonId = 'p1'"),
              int(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch() - 28800));

    // A second run updates: no row twice; a photo that does not load keeps the stored one.
    web.exec("UPDATE person_face SET url = 'face/gone.jpg' WHERE id = 1");
    // Name and photo url change together, so the check below can tell an updated row from one that
    // was skipped because its picture did not load.
    web.exec("UPDATE person SET name = '张三丰' WHERE id = 'p1'");
    // The refused source rows are still there, so the result is not checked again; what counts is
    // the state of the tables.
    site::runWebImport(w);
    EXPECT_EQ(d.texts("SELECT Per_Name, Per_PathPic1 FROM FC_person WHERE Per_PersonId = 'p1'"),
              (std::vector<QString>{"张三丰;PerPic/p1.jpg"}));
    // Three records remain: the p1 pair as one, p5 and the stranger. The same rule gives two
    // devices and two grants, the rows that were valid the first time.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_InOut"), 3);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_device"), 2);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Power"), 2);
}

// Runs the import with the operator answering no, then again with yes, to show that the answer
// affects the person step and not the steps after it.
TEST_P(WebImportRun, FourPersonsWithoutPhotosAskAndNoEndsThePersonsOnly) {
    SITE_DB(d, GetParam());
    const QString program = QString::fromStdString(d.folder().str());
    WebSite web(program);
    ASSERT_TRUE(web.ok);
    // An old web schema: no job titles step.
    web.exec("INSERT INTO t_public_config VALUES ('sys.db.version', '20190800')");
    // All six persons below share this face row, and its file does not exist, so each of them
    // lacks a photo.
    web.exec("INSERT INTO person_face VALUES (1, 'face/none.jpg')");
    // One arg() call replaces every %1, so i = 1 gives q1, K1 and 人1. The columns not named stay
    // NULL, which also exercises the import on sparse rows.
    for (int i = 1; i <= 6; ++i)
        web.exec(QString("INSERT INTO person (id, code, name, gender, face_id, pass_num) VALUES ('q%1', 'K%1', "
                         "'人%1', 1, 1, 0)").arg(i));
    web.exec("INSERT INTO device VALUES (1, '门', '10.0.0.1', 'V1', 1, 'S', 0)");
    // The record belongs to q1, who is written before the question comes up, so it can be imported
    // even though the person step ends early.
    web.exec("INSERT INTO face_recog_record VALUES (1, 'q1', 'K1', '人1', 1, 1, '2027-01-01 08:00:00', '', '', 1, "
             "'', '门')");
    QStringList log, labels;
    int questions = 0;
    site::WebImport w{web.conn, d.conn(), web.install, program, {}, nullptr};
    w.sink.log = [&](const QString& l) { log << l; };
    w.sink.label = [&](const QString& l) { labels << l; };
    w.sink.continueWithoutPhotos = [&] { return ++questions, false; };
    EXPECT_FALSE(site::runWebImport(w));
    // The no ends the loop at once: persons five and six do not raise the question again.
    EXPECT_EQ(questions, 1);
    // The question comes at the fourth person and before that row is written. The three earlier
    // rows are kept, not rolled back.
    EXPECT_EQ(d.texts("SELECT Per_PersonId FROM FC_person WHERE Per_Source = 3 ORDER BY Per_PersonId"),
              (std::vector<QString>{"q1", "q2", "q3"}))
        << "the fourth and later left out";
    EXPECT_FALSE(log.join("\n").contains("【person】异常")) << "no error line for the operator's no";
    // With version 20190800 the dictionary step is skipped completely, so not even its label
    // appears.
    EXPECT_FALSE(labels.contains("当前同步表：t_public_dictionary"));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_InOut"), 1) << "the record step still ran";
    // "Yes" goes on without photos and asks no more.
    w.sink.continueWithoutPhotos = [&] { return ++questions, true; };
    // Clearing the three imported persons makes the final count of 6 come from this run alone.
    d.exec("DELETE FROM FC_person WHERE Per_Source = 3");
    // Once the operator has agreed, a missing photo is not an error, so the run ends as a full
    // success.
    EXPECT_TRUE(site::runWebImport(w));
    // The counter goes on from the first run: one question there and one here, although six
    // persons have no photo.
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_person WHERE Per_Source = 3"), 6);
}

// Walks through the window as an operator would: refused folders, a failed connection, corrected
// settings, then a full import. Each stage depends on the state left by the one before, so the
// order matters.
TEST_P(WebImportRun, TheWindowRunsTheImportOnItsThreadAndTellsTheEnd) {
    SITE_DB(d, GetParam());
    const QString program = QString::fromStdString(d.folder().str());
    WebSite web(program);
    ASSERT_TRUE(web.ok);
    web.exec("INSERT INTO device_group VALUES (1, '楼栋', 0, 1)");
    web.exec("INSERT INTO device VALUES (1, '门', '10.0.0.1', 'V1', 1, 'S', 1)");
    Boxes boxes;
    TfrmDataFromweb f;
    f.FormShow();
    // The defaults without a settings file; the password masked.
    EXPECT_EQ(f.Edit_ServerIP->text(), "127.0.0.1");
    EXPECT_EQ(f.Edit_Port->text(), "3316");
    EXPECT_EQ(f.Edit_Username->text(), "facerecog_user");
    EXPECT_EQ(f.Edit_Password->text(), "PLtarn4wisteam");
    EXPECT_EQ(f.Edit_Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.Edit_Database->text(), "Lumivast_face_recognition");
    // The folder checks happen in the click itself: it returns false with a message and no run is
    // started, so there is no signal to wait for.
    f.RzButtonEdit3->clear();
    EXPECT_FALSE(f.RzBitBtn5Click());
    EXPECT_EQ(boxes.last(), "请先选择Web版系统安装目录");
    f.RzButtonEdit3->setText(program);
    // The program folder exists but is one level above the web install, so existence alone is not
    // enough to be accepted.
    EXPECT_FALSE(f.RzBitBtn5Click());
    EXPECT_TRUE(boxes.last().startsWith("Web版系统安装目录选择不对"));
    EXPECT_TRUE(f.GroupBox3->isHidden());
    // A connection that fails shows the panel.
    f.RzButtonEdit3->setText(web.install);
    // The click only checks the folder and starts the run, so it still returns true with a port
    // that does not answer. The connection failure is known when runFinished arrives.
    f.Edit_Port->setText("1");
    {
        // The spy is set up before the click so the signal cannot be missed, and wait() runs the
        // event loop that delivers it to this thread. The block ends this spy before the second
        // run gets its own.
        QSignalSpy done(&f, &TfrmDataFromweb::runFinished);
        ASSERT_TRUE(f.RzBitBtn5Click());
        ASSERT_TRUE(done.wait(20000));
    }
    EXPECT_EQ(boxes.last(), "MySQL数据库连接异常，请检查Web数据信息是否正常！");
    EXPECT_FALSE(f.GroupBox2->isHidden());
    // The panel's settings are saved (the password scrambled) and read back.
    const db::ConnectionSpec spec = testkit::mariaSpec(web.name);
    f.Edit_ServerIP->setText(spec.host);
    f.Edit_Port->setText(QString::number(spec.port));
    f.Edit_Username->setText(spec.user);
    f.Edit_Password->setText(spec.password);
    f.Edit_Database->setText(spec.database);
    f.Button1Click();
    EXPECT_EQ(boxes.last(), "确定Web版数据库信息无误，可点击【开始导入】,导入数据。");
    EXPECT_TRUE(f.GroupBox2->isHidden());
    // Read straight from the settings file, past the window's own decoding, to see what is really
    // stored.
    const QString stored = QString::fromStdString(
        ini::readString(site::webSettingsFile(program).toStdString(), "WeBconfig", "Password", ""));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(spec.password));
    // The field is emptied first; otherwise the old text would make the check pass even if
    // Readini() had read nothing.
    f.Edit_Password->clear();
    f.Readini();
    EXPECT_EQ(f.Edit_Password->text(), spec.password);
    QSignalSpy done(&f, &TfrmDataFromweb::runFinished);
    ASSERT_TRUE(f.RzBitBtn5Click());
    EXPECT_FALSE(f.RzBitBtn5Click()) << "no second start while one runs";
    ASSERT_TRUE(done.wait(30000));
    // The signal's first argument is the success flag. On failure the memo's log is printed, since
    // the import's errors are shown there.
    EXPECT_TRUE(done.first().first().toBool()) << f.Memo1->toPlainText().toStdString();
    EXPECT_EQ(boxes.last(), "数据导入完成");
    EXPECT_EQ(f.RzProgressStatus1->value(), 100);
    EXPECT_EQ(f.RzProgressStatus2->value(), 100);
    EXPECT_TRUE(f.Memo1->toPlainText().contains(":同步人员识别记录表【face_recog_record】完成"));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_device WHERE Dev_IP = '10.0.0.1'"), 1);
}

// Connection settings that cannot be written are told, and the panel stays
// open for another try.
TEST(WebImportWindow, SettingsThatCannotBeWrittenAreToldAndThePanelStays) {
    // One engine is enough here: the case stops at saving the settings and connects to no web
    // database.
    SITE_DB(d, Backend::Sqlite);
    const QString program = QString::fromStdString(d.folder().str());
    Boxes boxes;
    TfrmDataFromweb f;
    f.FormShow();
    f.GroupBox2->show();  // as after a failed connection
    // A folder at the file's path makes the write fail on every platform, even for a user whom
    // read-only permissions would not stop.
    ASSERT_TRUE(QDir().mkpath(site::webSettingsFile(program)));  // the settings file is a folder
    f.Button1Click();
    EXPECT_TRUE(boxes.last().startsWith("设置未保存")) << boxes.texts.join("|").toStdString();
    // The whole list of messages is searched, not just the last, so a success message shown before
    // the error would be noticed too.
    EXPECT_FALSE(boxes.texts.contains("确定Web版数据库信息无误，可点击【开始导入】,导入数据。"));
    EXPECT_FALSE(f.GroupBox2->isHidden());
}

// Each WebImportRun case runs once per local engine, and the engine's name becomes the suffix of
// the test name. The names have to be unique and made of characters that gtest accepts.
INSTANTIATE_TEST_SUITE_P(Engines, WebImportRun, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
