// The register of terminals and device areas behind the device page: the
// area tree of FC_DevArea (at most five levels), the device grid's rows,
// filters and ticks, adding, editing and deleting terminals, and the input
// rules of the add form. Every value reaches SQL as a bound parameter.
// UI thread (the page's connection).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class TDemoFun_Unit;

namespace db {
class Connection;
}

namespace devices {

constexpr int kMaxAreaLevel = 5;

struct AreaRow {
    int autoId = 0;
    int level = 1;
    QString name;
    QString parentId;  // DA_AutoID of the parent, "0" for a top area
};
// Areas by level, then key; nothing on a database error.
std::vector<AreaRow> loadAreas(db::Connection& c, QString* error = nullptr);

enum class AreaResult { Ok, TooDeep, Exists, Refused, Unchanged, HasDevices, DbError };

// New area under `parent` (none = under the root): level parent + 1, name
// base + (1 + the largest number after the base among the areas whose names
// start with it).
AreaResult addArea(db::Connection& c, const std::optional<AreaRow>& parent, const QString& baseName, AreaRow* made,
                   QString* error = nullptr);
// New name of an area: the root's text is refused as old or new name, an
// existing name is refused; the devices of the area follow the new name.
AreaResult renameArea(db::Connection& c, const QString& oldName, const QString& newName, const QString& rootText,
                      QString* error = nullptr);
// Deletes the area with every area below it, unless one of them holds a device.
AreaResult deleteArea(db::Connection& c, int autoId, QString* error = nullptr);
// Names of the area and every area below it.
QStringList areaSubtreeNames(const std::vector<AreaRow>& areas, int autoId);

// The grid's condition with its bound values.
struct GridFilter {
    QString where;  // " where ..." or ""
    std::vector<std::pair<QString, QVariant>> binds;
};
GridFilter defaultFilter();  // every row with an IP
// Rows of the area's subtree, and the found terminals not yet taken into use.
GridFilter areaFilter(const QStringList& subtreeNames);
// IP and name contain the texts as typed (empty text: no term).
GridFilter searchFilter(const QString& ipPart, const QString& namePart);

struct DeviceRow {
    int autoId = 0;
    bool checked = false;
    QString state, area, ip, name, type, sn, version, inOut, dns2, mac, port, password, personCount, faceCount;
    int isCw = 0;
};
// "Select * from FC_device" + filter + the grid's order; false on error.
bool loadDevices(db::Connection& c, const GridFilter& f, std::vector<DeviceRow>* rows, QString* error = nullptr);
// Dev_Check of one row, of the rows of a filter, of every row; ticked is
// -1 on the embedded engine and 1 elsewhere.
bool setChecked(db::Connection& c, int autoId, bool on);
bool setCheckedAll(db::Connection& c, const GridFilter& f, bool on);
bool clearAllChecks(db::Connection& c);
int countChecked(db::Connection& c);
// IPs of the ticked rows of the filter, in grid order.
QStringList checkedIps(db::Connection& c, const GridFilter& f);

// What the add and edit form gives.
struct DeviceInput {
    QString ip, name, inOut, area, type, sn, port, password;
    bool attendance = true;  // Dev_IsCW
};
enum class DeviceResult {
    Ok, IpEmpty, IpNotV4, NoArea, NameEmpty, NameExists, IpExists, DbError,
    NameTooLong,  // longer than the 50 characters of Dev_Name
    PortInvalid,  // a port that is not a whole number of 1..65535 (empty stays allowed)
};
constexpr int kDeviceNameMax = 50;
// Form checks in the page's order (empty texts stand for the placeholders).
DeviceResult checkDeviceInput(const DeviceInput& in, const QString& noAreaText);
// Inserts the terminal as "离线", or takes over a found row of the IP that is
// "未启用"; the area is trimmed of its indent.
DeviceResult addDevice(db::Connection& c, const DeviceInput& in, const QString& noAreaText, QString* error = nullptr);
// Updates the row of oldIp; the state becomes "离线" when it was "未启用".
DeviceResult editDevice(db::Connection& c, const QString& oldIp, const QString& oldState, const QString& oldDns2,
                        const DeviceInput& in, const QString& noAreaText, QString* error = nullptr);
// Carries a terminal's new address into the rows that name it by address:
// FC_Visitor_Set.VisS_DevIP, and the items of the lists
// FC_TvBulletinBoardModelInfo.TV_LinkedDev and FC_PowerMode.PM_DevIP, a list
// cut after its last whole address that fits its column's width. Runs in the caller's transaction;
// false (with the driver's text) on the first failure.
bool carryDeviceAddress(db::Connection& c, const QString& oldIp, const QString& newIp, QString* error = nullptr);
// `list` with every ','-separated item equal to oldIp (trimmed) replaced by
// newIp; a longer address that holds oldIp stays.
QString replaceListItem(const QString& list, const QString& oldIp, const QString& newIp);
// Deletes the rows of the IPs and their permission rows (FC_Power).
bool deleteDevices(db::Connection& c, const QStringList& ips, QString* error = nullptr);
// One row by IP.
std::optional<DeviceRow> deviceByIp(db::Connection& c, const QString& ip);

// The device table entry of a registered row (defaults of the loader,
// handle -1), appended when the IP has none.
void refreshTableEntry(const DeviceRow& row);
// The device table side of an edit: the entry of oldIp takes newIp (one
// entry per address, ReplaceDeviceIp) and its connection is closed, the
// entry set to handle -1 and "离线" first, so that no callback finds the
// freed library slot under it; an entry displaced from newIp is closed too.
void moveTableEntry(TDemoFun_Unit& dev, const QString& oldIp, const QString& newIp);

// Input filter of the IP edit: what the edit shows after `typed`, given the
// last accepted text, and whether the message is due.
struct IpFilterResult {
    QString text;
    bool message = false;
};
IpFilterResult filterIpText(const QString& typed, const QString& lastAccepted);
// Letters and digits only, at most 8 characters.
QString filterPassword(const QString& typed);

// Column widths of the grid's columns 2 to 8 for a header width.
std::vector<int> fitColumnWidths(int headerWidth, const std::vector<int>& current);

// Accepted model codes: [model] info of iniconfig/modelconfig.ini, or the
// built-in list.
QStringList modelList();

}  // namespace devices
