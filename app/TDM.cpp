// Data module.
#include "app/TDM.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>

#include <Devlinka.h>

#include "app/core/log.h"
#include "app/core/paths.h"
#include "db/schema.h"
#include "devices/TDemoFun_Unit.h"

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
    if (DM == this) DM = nullptr;
}

void TDM::DataModuleCreate() {
    const QString pf = app::ProgramFolder();
    snapshotFolder = pf + "imageface/";
    QDir().mkpath(snapshotFolder);
    offlineDataFolder = pf + "offlineData/";
    offlinePayFolder = pf + "offlinePay/";
    recordFolder = pf + "record/";
    faceRegFolder = pf + "RegFace/";
    snapshotCopyFolder = pf + "imageSnap/";
    demoFun = new TDemoFun_Unit;
}

void TDM::DataModuleDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    QCoreApplication::processEvents();
    Dvk_UNinit();
    delete demoFun;
    demoFun = nullptr;
    ADOConn1.close();
    ADOTest.close();
    db::releaseThreadConnection();
}

void TDM::InitDateTime() {
    // Dates in SQL text and on screen use '-' here.
    DateTimeFormat = "yyyy-mm-dd hh:nn:ss";
    DateFormat = "yyyy-mm-dd";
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
    if (!db::specForDataModule(cfg, pf, &spec)) {
        DbConnected = false;
        return;
    }
    if (ADOConn1.open(spec)) {
        DbConnected = true;
        db::setSharedSpec(spec);
    } else {
        app::WriteDbLog(ADOConn1.lastError());
        DbConnected = false;
    }
}

bool TDM::TestDbConnection(const QString& password, const QString& user, const QString& server,
                           const QString& kind, const QString& port, const QString& database) {
    ADOTest.close();
    const db::ConnectionSpec spec =
        db::specForTest(kind, password, user, server, port, database, app::ProgramFolder());
    return ADOTest.open(spec);
}

void TDM::Edit_SelectStr(QLineEdit* edit, const QString& placeholder) {
    if (!edit || edit->text() != placeholder) return;
    edit->clear();
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, Qt::black);
    edit->setPalette(p);
}

void TDM::Edit_SelectStrExit(QLineEdit* edit, const QString& placeholder) {
    if (!edit || !edit->text().isEmpty()) return;
    edit->setText(placeholder);
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    edit->setPalette(p);
}

void TDM::System_Op_Log(const QString& text, const QString& /*fileName*/) { app::WriteSystemOpLog(text); }

void TDM::DM_Data_Log(const QString& text, const QString& fileName) { app::WriteDatedNameLog(text, fileName); }

void TDM::DMWriteLogData(const QString&, const QString&, const QString&) {}
