// Data module.
#include "foundation/data/TDM.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include "base/log.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/data/local_mysql.h"
#include "db/schema.h"
#include "foundation/ui/searchbox.h"

// Sets up the data folders, opens the main database connection from the settings file and closes
// everything at the end. The constructor publishes the object through DM but opens no database;
// that takes a call of My_procedure_ChuShiHuaDataBase, which may be repeated and leaves its
// outcome in DbConnected. Connection tests run on ADOTest, apart from the main connection.
TDM* DM = nullptr;
bool DbConnected = false;
QString DateTimeFormat, DateFormat, MonthFormat;

TDM::TDM(QObject* parent) : QObject(parent) {
    setObjectName("DM");
    DM = this;
    DataModuleCreate();
}

TDM::~TDM() {
    DataModuleDestroy();
    // Clears the pointer only if it still refers to this object, as a later instance may have
    // replaced it.
    if (DM == this) DM = nullptr;
}

void TDM::DataModuleCreate() {
    DbConnected = false;  // until the first connection routine has run
    const QString pf = app::ProgramFolder();
    snapshotFolder = pf + "imageface/";
    QDir().mkpath(snapshotFolder);
    offlineDataFolder = pf + "offlineData/";
    offlinePayFolder = pf + "offlinePay/";
    recordFolder = pf + "record/";
    faceRegFolder = pf + "RegFace/";
    snapshotCopyFolder = pf + "imageSnap/";
}

void TDM::DataModuleDestroy() {
    // The destructor calls this too, so an earlier explicit call must not lead to a second
    // teardown.
    if (destroyed_) return;
    destroyed_ = true;
    // Pending events are handled while the connections are still open.
    QCoreApplication::processEvents();
    ADOConn1.close();
    ADOTest.close();
    db::releaseThreadConnection();
}

void TDM::InitDateTime() {
    // Dates in SQL text and on screen use '-' here. The patterns are Qt's
    // (QDateTime::toString): every stored date-time reads yyyy-MM-dd HH:mm:ss.
    DateTimeFormat = "yyyy-MM-dd HH:mm:ss";
    DateFormat = "yyyy-MM-dd";
    MonthFormat = "yyyy-MM";
}

void TDM::My_procedure_ChuShiHuaDataBase() {
    InitDateTime();
    const QString iniPath = app::settingsPath();
    const db::SqlConfig cfg = db::readSqlConfig(iniPath);
    const db::Engine engine = cfg.engine();
    db::setCurrentEngine(engine);
    app::WriteDbLog("MyPath:" + iniPath + ",SQLMode=" + db::engineModeCode(engine));
    ADOConn1.close();
    const QString pf = app::ProgramFolder();
    if (engine == db::Engine::Embedded) {
        const QString file = db::embeddedDataFile(pf);
        const QString tmpl = db::embeddedTemplateFile(pf);
        // A fresh install has no template: the schema code makes it.
        if (!QFile::exists(file) && (QFile::exists(tmpl) || db::ensureEmbeddedTemplate(pf))) QFile::copy(tmpl, file);
    }
    db::ConnectionSpec spec;
    // The MySQL server installed beside the program is started when it is
    // the configured one and does not run (after a restart of the machine).
    if (engine == db::Engine::MySql && (cfg.servername == "127.0.0.1" || cfg.servername == "localhost") &&
        app::localMySqlInitialised() && !app::localMySqlRunning()) {
        // Only a server whose data folder is already initialised gets here. A failed start is just
        // logged; the open below still runs and decides the outcome.
        QString error;
        if (!app::startLocalMySql(cfg.dbPort.trimmed().toInt(), app::localMySqlRootPassword(), &error))
            app::WriteDbLog("local MySQL server did not start: " + error);
    }
    if (!db::specForDataModule(cfg, pf, &spec)) {
        DbConnected = false;
        return;
    }
    if (ADOConn1.open(spec)) {
        DbConnected = true;
        // Shared only after a successful open, so a specification that failed here does not
        // replace the shared one.
        db::setSharedSpec(spec);
    } else {
        app::WriteDbLog(ADOConn1.lastError());
        DbConnected = false;
    }
}

bool TDM::TestDbConnection(const QString& password, const QString& user, const QString& server,
                           const QString& kind, const QString& port, const QString& database) {
    // Ends the previous test, whose connection stays open after success. ADOConn1 and DbConnected
    // are not touched.
    ADOTest.close();
    const db::ConnectionSpec spec =
        db::specForTest(kind, password, user, server, port, database, app::ProgramFolder());
    return ADOTest.open(spec);
}

void TDM::Edit_SelectStr(QLineEdit* edit, const QString& placeholder) { uikit::enterPlaceholderBox(edit, placeholder); }

void TDM::Edit_SelectStrExit(QLineEdit* edit, const QString& placeholder) {
    uikit::leavePlaceholderBox(edit, placeholder);
}

void TDM::System_Op_Log(const QString& text, const QString& /*fileName*/) { app::WriteSystemOpLog(text); }

void TDM::DM_Data_Log(const QString& text, const QString& fileName) { app::WriteDatedNameLog(text, fileName); }

void TDM::DMWriteLogData(const QString&, const QString&, const QString&) {}
