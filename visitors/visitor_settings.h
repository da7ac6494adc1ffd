// Visitor settings and visitor data: the visitor terminal list read from
// FC_Visitor_Set, the validity window texts, and the storing of the
// identity records that visitor terminals send.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <mutex>
#include <vector>

#include "devices/terminal_table.h"

namespace db {
class Connection;
}

namespace app {

struct TDevInfo_Visitor {
    TDevInfo_FirstMain dev;  // empty when the IP has no FC_device row
    QString ip;              // VisS_DevIP of the settings row
    int VisS_NeedSetFlag = 0;
    QString VisS_SetTime, VisS_SetTimeLen, VisS_SetTimeMode;
};

// The process-wide visitor terminal list; readers on any thread get a copy.
class VisitorTerminalList {
public:
    void replace(std::vector<TDevInfo_Visitor> entries);
    std::vector<TDevInfo_Visitor> snapshot() const;
    // True when a settings row names this terminal address.
    bool contains(const QString& ip) const;

private:
    mutable std::mutex mutex_;
    std::vector<TDevInfo_Visitor> entries_;  // guarded by mutex_
};
VisitorTerminalList& visitorTerminals();

// Rebuilds the list from FC_Visitor_Set and FC_device; an empty settings
// table gives an empty list, a failed read leaves it. Always false, as
// callers expect.
bool LoadVisitorDeviceSettings(db::Connection& c);

// Window text of the deadline mode: "00:00:00," + the time.
QString deadlineWindow(const QTime& until);
// Window text of the duration mode from `now` for `hours` hours: one window
// when it ends today, otherwise today's to 23:59:59 and tomorrow's from 00:00:00.
QString durationWindow(const QDateTime& now, int hours);
// The window as shown: first time + " ~ " + last time.
QString windowDisplay(const QString& window);

// What the visitor settings page shows and saves.
struct VisitorAreaRow {
    QString autoId, areaId, name, level;  // DA_AutoID, DA_AreaID (parent), DA_AreaName, DA_AreaLev
};
struct VisitorTerminalRow {
    QString name, ip, area;  // Dev_Name, Dev_IP, Dev_Area
};
struct VisitorSetRow {
    QString ip;
    bool needSet = false;  // VisS_NeedSetFlag
    QString window;        // VisS_SetTime
    QString hours;         // VisS_SetTimeLen
    QString mode;          // VisS_SetTimeMode: "0" deadline, "1" duration
    QString name;          // VisS_DevName
};
// Areas by level; terminals that are not "未启用", by key. False on a database error.
bool readVisitorAreas(db::Connection& c, std::vector<VisitorAreaRow>* out);
bool readVisitorTerminals(db::Connection& c, std::vector<VisitorTerminalRow>* out);
// Every settings row (FC_Visitor_Set), by key.
bool readVisitorSetRows(db::Connection& c, std::vector<VisitorSetRow>* out);
// Settings rows in all, or with audit on.
int countVisitorSetRows(db::Connection& c, bool auditOnly);
// Visitors not yet audited (Vis_IsPower 0 or 2).
int countVisitorsAwaitingAudit(db::Connection& c);
// Replaces every settings row with `rows` in one transaction: on a failure
// nothing changes and *error holds the driver's text. Returns rows written.
int replaceVisitorSetRows(db::Connection& c, const std::vector<VisitorSetRow>& rows, const QDateTime& now,
                          QString* error);

// Stores one identity record of a visitor terminal (the "data" object of a
// "visitor_snapshot_identity" message); texts longer than their columns are
// cut to them. False (with the driver's text in *error) when a row could not
// be written.
bool SaveVisitorRecord(db::Connection& c, const QJsonObject& identity, const QString& snapPath,
                       const QString& comparePath, const QDateTime& now, QString* error = nullptr);

}  // namespace app
