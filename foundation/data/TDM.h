// The data module: the program's database connections and shared query
// objects, the picture folders, the connection routine and small helpers of
// the pages. Owned by the UI thread; created once at start-up. It hands out
// connections and queries only: the device library wrapper and the visitor
// service belong to the shell (app/services.h).
#pragma once

#include <QObject>
#include <QString>

#include "db/connection.h"

class QLineEdit;

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);  // runs DataModuleCreate
    ~TDM() override;                          // runs DataModuleDestroy

    void DataModuleCreate();
    void DataModuleDestroy();
    // Opens (or re-opens) the database from the settings; the outcome is in
    // DbConnected, a failure also in the database log.
    void My_procedure_ChuShiHuaDataBase();
    // Tries settings on ADOTest; true when the connection opened.
    bool TestDbConnection(const QString& password, const QString& user, const QString& server,
                          const QString& kind, const QString& port, const QString& database);
    void InitDateTime();
    void Edit_SelectStr(QLineEdit* edit, const QString& placeholder);
    void Edit_SelectStrExit(QLineEdit* edit, const QString& placeholder);

    void System_Op_Log(const QString& text, const QString& fileName);
    void DM_Data_Log(const QString& text, const QString& fileName);
    // Accepts a failure report and discards it.
    void DMWriteLogData(const QString& text, const QString& kind, const QString& detail);

    db::Connection ADOConn1{"ADOConn1"};
    db::Connection ADOTest{"ADOTest"};

    db::Query QY_Z_Select1{ADOConn1}, QY_Z_Select2{ADOConn1}, QY_Z_Select3{ADOConn1}, QY_Z_Select4{ADOConn1};
    db::Query QY_GreatDB{ADOConn1}, QY_OPData{ADOConn1}, QY_Insertdata{ADOConn1};
    db::Query QY_select1{ADOConn1}, QY_select2{ADOConn1};
    db::Query QY_PowerSelect1{ADOConn1}, QY_PowerSelect2{ADOConn1}, QY_PowerSelect3{ADOConn1};
    db::Query QY_Z_UpDate1{ADOConn1}, QY_Z_UpDate2{ADOConn1}, QY_Z_UpDate3{ADOConn1}, QY_Z_UpDate4{ADOConn1};
    db::Query QY_Z_Insert1{ADOConn1}, QY_Z_Delete{ADOConn1};
    db::Query QY_DownPer1{ADOConn1}, QY_DownPer2{ADOConn1}, QY_DownPer3{ADOConn1};
    db::Query QY_KaoQin1{ADOConn1}, QY_KaoQin2{ADOConn1}, QY_KaoQin3{ADOConn1};
    db::Query QY_S_KaoQin1{ADOConn1}, QY_S_KaoQin2{ADOConn1}, QY_S_KaoQin3{ADOConn1}, QY_S_KaoQin4{ADOConn1};
    db::Query QY_VisDownPer1{ADOConn1}, QY_DR1{ADOConn1};
    db::Query QY_ShowData{ADOConn1}, QY_ShowData1{ADOConn1}, QY_ShowData2{ADOConn1}, QY_ShowData3{ADOConn1};
    db::Query QY_ShowDev{ADOConn1};
    db::Query QY_1_ShowData{ADOConn1}, QY_2_ShowData{ADOConn1}, QY_3_ShowData{ADOConn1}, QY_4_ShowData{ADOConn1};
    db::Query QY_5_ShowData{ADOConn1}, QY_6_ShowData{ADOConn1}, QY_7_ShowData{ADOConn1}, QY_33_ShowData{ADOConn1};

    QString programFolder;       // copied by the terminal connect helper
    QString snapshotFolder;      // "imageface/", then "image/" once a terminal connected
    QString offlineDataFolder;   // "offlineData/"
    QString offlinePayFolder;    // "offlinePay/"
    QString recordFolder;        // "record/"
    QString faceRegFolder;       // "RegFace/"
    QString snapshotCopyFolder;  // "imageSnap/"

private:
    bool destroyed_ = false;
};

// The one data module of the process (null before it is created).
extern TDM* DM;
// Outcome of the last run of the connection routine.
extern bool DbConnected;
// Date patterns set by InitDateTime.
extern QString DateTimeFormat, DateFormat, MonthFormat;
