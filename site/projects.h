// The construction project (FC_ProjectInfo): its rows, the editor's checks,
// the save (insert or update of the row the page edits) and the cells of the
// page's information grid. UI thread; every value bound.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}

namespace site {

struct Project {
    int key = 0;  // PI_AutoId; 0 for a row not stored yet
    QString name, company, creditCode, classification, state, region, address, longitude, latitude, workCredit;
    QString startDate, endDate;  // "yyyy-mm-dd"
    QString perName, phone, constructionUnit, coordinate;
};

// Every row in key order.
bool readProjectRows(db::Connection& c, std::vector<Project>* out, QString* error = nullptr);
// 1 found, 0 no row of that key, -1 a database error.
int readProject(db::Connection& c, int key, Project* out);

enum class ProjectCheck { Ok, NoName, NoCompany, StartAfterEnd };
// Name and general contractor required; the start not after the end (equal
// dates pass, an empty end date passes).
ProjectCheck checkProject(const Project& p);
// The check's message (Chinese, as the operator sees it in every language).
QString projectCheckMessage(ProjectCheck c);

// Inserts the row when no row has p.key (p.key then holds the new key),
// else updates that row; PI_SendFlag becomes 0.
bool saveProject(db::Connection& c, Project& p, QString* error = nullptr);

// "longitude|latitude" and back.
QString joinCoordinate(const QString& longitude, const QString& latitude);
// Classification or state as the grid shows it: "无" and empty are none.
QString shownChoice(const QString& stored);
// The seven rows of four cells of one project: label, value, label, value
// (values after two blanks).
std::vector<QStringList> projectGridRows(const Project& p);
// The 14 labels in grid order (column 0 rows 0-6, then column 2).
QStringList projectGridLabels();

}  // namespace site
