// attendance_replay: feeds a file of passes to the attendance engine the way
// the pass-record handler does (person and terminal look-up, FC_InOut row,
// TimeWorkRecord), then runs the daily completion for the given days.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace db {
class Connection;
}

namespace attendance_replay {

// One line of the pass file: person id as a terminal reports it, terminal
// IP (Dev_IP of an FC_device row), pass time "yyyy-mm-dd hh:mm:ss".
struct PassLine {
    int line = 0;
    QString personId, devIP;
    QDateTime time;
};

// Reads the pass file (UTF-8, comma-separated; blank lines and lines that
// start with '#' are skipped). False with "line N: reason" on a bad line.
bool readPasses(const QString& path, std::vector<PassLine>* out, QString* error);

struct Options {
    int scene = 2;
    std::vector<QDate> completeDays;  // each runs the completion as on that day
};

// Loads the rules from the database as start-up does, checks that every
// line names a registered terminal, then feeds the passes in file order and
// runs the completions. False with "line N: reason" or the database error.
bool replay(db::Connection& c, const std::vector<PassLine>& passes, const Options& o, QString* error);

// The record handler's part for one pass: FC_InOut row and attendance.
bool feedPass(db::Connection& c, const PassLine& p, int scene, QString* error);

// A new SQLite data file with the current schema and default rows.
bool initDataFile(const QString& path, QString* error);

}  // namespace attendance_replay
