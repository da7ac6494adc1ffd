// Data module.
#include "app/TDM.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <Devlinka.h>

#include "app/core/log.h"
#include "app/core/inifile.h"
#include "app/core/paths.h"
#include "app/TfrmSetSQL1.h"
#include "app/local_mysql.h"
#include "app/visitor_settings.h"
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
    DbConnected = false;  // until the first connection routine has run
    const QString pf = app::ProgramFolder();
    snapshotFolder = pf + "imageface/";
    QDir().mkpath(snapshotFolder);
    offlineDataFolder = pf + "offlineData/";
    offlinePayFolder = pf + "offlinePay/";
    recordFolder = pf + "record/";
    faceRegFolder = pf + "RegFace/";
    snapshotCopyFolder = pf + "imageSnap/";
    demoFun = new TDemoFun_Unit;
    tmr_InitSoft = new QTimer(this);
    tmr_InitSoft->setObjectName("tmr_InitSoft");
    tmr_InitSoft->setSingleShot(true);
    tmr_InitSoft->setInterval(1000);
    connect(tmr_InitSoft, &QTimer::timeout, this, &TDM::tmr_InitSoftTimer);
    tmr_InitSoft->start();
}

void TDM::tmr_InitSoftTimer() {
    tmr_InitSoft->stop();
    if (idtcpsrvrVisitor) return;
    const int port = ini::readInt(app::settingsPath().toStdString(), "Basic", "VisitorServerPort", 9000);
    auto server = std::make_unique<app::VisitorIntakeServer>(
        visitorRing, [](const std::string& ip) { return app::visitorTerminals().contains(QString::fromStdString(ip)); });
    // A port in use leaves the visitor terminals without a server; the rest goes on.
    if (!server->start("0.0.0.0", port)) {
        app::WriteDayLog("访客服务端口" + QString::number(port) + "无法监听", "VisitorServer.txt");
        return;
    }
    idtcpsrvrVisitor = std::move(server);
    visitorServerThread =
        std::make_unique<app::ThreadVisitorServer>(visitorRing, *idtcpsrvrVisitor, app::ProgramFolder() + "imageface/");
    visitorServerThread->start();
}

void TDM::DataModuleDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    QCoreApplication::processEvents();
    visitorServerThread.reset();
    idtcpsrvrVisitor.reset();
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
    // The MySQL server installed beside the program is started when it is
    // the configured one and does not run (after a restart of the machine).
    if (engine == db::Engine::MySql && (cfg.servername == "127.0.0.1" || cfg.servername == "localhost") &&
        app::localMySqlInitialised() && !app::localMySqlRunning()) {
        QString error;
        if (!app::startLocalMySql(cfg.dbPort.trimmed().toInt(), TfrmSetSQL1::mySqlRootPasswordSetting(), &error))
            app::WriteDbLog("local MySQL server did not start: " + error);
    }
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
