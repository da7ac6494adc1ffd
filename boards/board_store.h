// The board table and the counts the boards show: SQL only, on the
// connection the caller owns (the page's on the UI thread, each service
// thread its own). Every value from the network or the operator is bound.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"

namespace boards {

// One row of FC_TvBulletinBoardModelInfo.
struct BoardRow {
    int key = 0;          // TV_AutoId
    QString name;         // TV_ModelName
    QString ip;           // TV_DevIP
    QString modelSelect;  // "1" attendance template, "2" passage template
    QString linked;       // TV_LinkedDev: ",ip,ip"
    QString noticeFlag;   // "1" picture, "2" text
    QString notice;       // text, or "AdPic/" + file name
    int sendFlag = 0;
    QString state;        // "1" on line
    QString deviceId;
};

// Every board, by name, then key.
bool readBoards(db::Connection& c, std::vector<BoardRow>* out, QString* error = nullptr);
// False when the row is missing or the read failed.
bool readBoard(db::Connection& c, int key, BoardRow* out);
// The addresses of TV_LinkedDev split at "," (trimmed, empty parts left out).
QStringList linkedTerminals(const QString& linked);
// Whether `ip` is one of those addresses, compared whole.
bool isLinked(const QString& linked, const QString& ip);

// A board that answered the sweep: the rows of its identifier get its
// address, send flag 0 and state 1; without such a row one is inserted,
// named "模板" + identifier.
bool RegisterBoard(db::Connection& c, const QString& deviceId, const QString& ip);
// The TV_DevIP of every row of that identifier (none: a new board). False
// on a database error.
bool addressesOfBoard(db::Connection& c, const QString& deviceId, QStringList* out);
// Rows of the board table, -1 on an error.
int countBoards(db::Connection& c);
// TV_State of the rows of that address (the heartbeat's UpdateBoardState).
bool SetBoardStateByIp(db::Connection& c, const QString& ip, const QString& state);
bool setAllBoardsOffline(db::Connection& c);
// Every TV_DevIP of the table; with byDevice, the addresses of each
// TV_DeviceID as well.
bool readBoardAddresses(db::Connection& c, std::set<std::string>* out,
                        std::map<QString, QStringList>* byDevice = nullptr);

// The register page's update of one board; with keepNotice TV_Notice stays.
struct BoardEdit {
    int key = 0;
    QString name, ip, modelSelect, linked, noticeFlag, notice;
    bool keepNotice = false;
};
bool updateBoard(db::Connection& c, const BoardEdit& e, QString* error);
bool deleteBoard(db::Connection& c, int key, QString* error);
bool deleteAllBoards(db::Connection& c, QString* error);

struct ProjectRow {
    int key = 0;
    QString name, company, startDate, endDate;
};
bool readProjects(db::Connection& c, std::vector<ProjectRow>* out);

// Safe working days: the whole days from the start date to `today`, or to
// the end date when today is after it; 0 counts as 1. With either date
// missing or unreadable: `missing`.
QString safeDays(const QString& start, const QString& end, const QDate& today, const QString& missing);

// Counting by team (WI_TName) or by work type (WI_WorkType); an empty name
// counts every worker.
enum class CountBy { Team, WorkType };
// Attendance template: total workers of the name, and current = those with a
// pass on `day` and a work record of check type 0 or 100 (any day).
// Returns 1, or 255 on a database error (texts left unchanged).
int CountAttendance(db::Connection& c, const QString& name, CountBy by, const QDate& day, QString* total,
                    QString* current);
// Passage template: total, and current = entered (WI_InState '1') when that
// is below left (WI_OutState '0'), else entered minus left.
struct OnSite {
    int total = 0, entered = 0, left = 0, current = 0;
};
int CountOnSite(db::Connection& c, const QString& name, CountBy by, OnSite* out);
int CountOnSite(db::Connection& c, const QString& name, CountBy by, QString* total, QString* current);

// Every entry of the team list (FC_TeamInfo) or of the work-type list
// (FC_WordMode), in key order, with the counts of its name on a
// template (as CountAttendance / CountOnSite give them), in one statement.
struct GroupCount {
    QString name;
    int total = 0;
    int current = 0;
};
bool countGroups(db::Connection& c, CountBy by, bool attendanceTemplate, const QDate& day,
                 std::vector<GroupCount>* out);
// The attended count of CountAttendance (all workers) for every day from
// `from` to `to`, in one statement; days without attendance are missing.
// With `parts` above 1 on MariaDB, the days are split into that many runs
// of days, each counted at the same time on a connection of its own (the
// server groups one statement's passes on one thread); a part whose
// connection cannot be had is counted on `c`.
bool countAttendedByDay(db::Connection& c, const QDate& from, const QDate& to, std::map<QDate, int>* out,
                        int parts = 1);
// Number of rows of FC_WorkerInfo, -1 on an error.
int countWorkers(db::Connection& c);
// Distinct worker team names that are a FC_TeamInfo name; unit names that
// are a FC_ParticipatingUnits name. -1 on an error.
int countTeamsWithWorkers(db::Connection& c);
int countUnitsWithWorkers(db::Connection& c);

}  // namespace boards
