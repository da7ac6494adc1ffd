// The trees behind the filters of the record pages, in one small interface:
// the device areas (FC_DevArea, through the device register) and the
// organisation (FC_OrganizationalStructure, through the persons' tree), each
// as entries in tree order with their indented combo text and the names of
// the entry and every entry below it. A host (the access-control menu) may
// give the pages a source of its own. Runs on the thread of the connection.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/connection.h"

namespace records {

struct TreeEntry {
    QString text;        // indented by the level
    QString name;
    int level = 1;
    QStringList subtree; // name and the names below, each once
};

class FilterTreeSource {
public:
    virtual ~FilterTreeSource() = default;
    virtual std::vector<TreeEntry> deviceAreas(db::Connection& c) = 0;
    virtual std::vector<TreeEntry> departments(db::Connection& c) = 0;
};

// The source over the device register and the persons' organisation tree.
FilterTreeSource& defaultTreeSource();

// IPs of the terminals in use (not "未启用") whose area is one of `areas`
// (every terminal in use when empty).
QStringList terminalIps(db::Connection& c, const QStringList& areas);
// Names of those terminals, in database order.
QStringList terminalNames(db::Connection& c, const QStringList& areas);

// Construction-site filters: unit names by key; the teams of the unit of
// this name (bound), by name; work-type names by name.
QStringList siteUnits(db::Connection& c);
QStringList siteTeams(db::Connection& c, const QString& unitName);
QStringList siteWorkTypes(db::Connection& c);

}  // namespace records
