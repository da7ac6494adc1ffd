// The one-time import of a web-edition installation: its settings file
// (iniconfig/DravikWebConfig.ini), the connection to its MySQL database and
// the eight steps that copy device areas, devices, person groups, pass-rule
// templates, job titles, persons with photos, grants and pass records into
// the local tables and picture folders. Runs on the import thread: the web
// connection and the local one are that thread's; the window is told
// through the callbacks only.
#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "db/engine.h"

namespace db {
class Connection;
}

namespace site {

struct WebSettings {
    QString serverIP, port, username, password, database;  // password in the clear
};
// Section WeBconfig of folder + "iniconfig/DravikWebConfig.ini": each key
// missing or empty gives its default; the password is kept scrambled.
WebSettings readWebSettings(const QString& folder);
bool writeWebSettings(const QString& folder, const WebSettings& s);
QString webSettingsFile(const QString& folder);
// The web database as a MySQL connection.
db::ConnectionSpec webConnectionSpec(const WebSettings& s);

// Source value helpers.
QString cutAtColon(const QString& ip);
// "08:00~12:00,13:30" -> "08:00:00,12:00:00,13:30:00".
QString periodText(const QString& source);
// Date values as "yyyy-mm-dd"; `fallback` when empty.
QString webDate(const QVariant& v, const QString& fallback);
// Date-time values as "yyyy-mm-dd hh:mm:ss" (empty when none).
QString webDateTime(const QVariant& v);
// The file `relative` inside install + "/file/", or "" when it would leave it.
QString webPicture(const QString& installFolder, const QString& relative);

// What a run tells its window.
struct WebImportSink {
    std::function<void(const QString& line)> log;     // whole log lines
    std::function<void(int percent)> overall;         // overall bar
    std::function<void(int percent)> table;           // current-table bar
    std::function<void(const QString& text)> label;   // current-table label
    // Three persons in a row without a photo: true goes on without photos.
    std::function<bool()> continueWithoutPhotos;
};

struct WebImport {
    db::Connection& web;
    db::Connection& local;
    QString installFolder;  // the web edition's folder (its pictures below file/)
    QString programFolder;  // ends in '/'
    WebImportSink sink;
    const std::atomic<bool>* stop = nullptr;  // set: the run ends after the current row
    int version = 0;

    bool stopped() const { return stop && stop->load(); }
    void log(const QString& text) const;  // time stamp + text
};

// The web schema version (20990101 when it cannot be read).
int webSchemaVersion(db::Connection& web);

bool importDeviceAreas(WebImport& w);
bool importDevices(WebImport& w);
bool importPersonGroups(WebImport& w);
bool importPassRules(WebImport& w);
bool importJobTitles(WebImport& w);
bool importPersons(WebImport& w);
bool importGrants(WebImport& w);
bool importPassRecords(WebImport& w);

// The whole run (the import thread's Execute): the version, then the steps
// in order with their log lines and bars. True when every step that ran
// succeeded and the run was not stopped.
bool runWebImport(WebImport& w);

}  // namespace site
