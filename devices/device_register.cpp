// Device register: areas, grid rows, add, edit and delete.
#include "devices/device_register.h"

#include <QRegularExpression>
#include <set>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/transaction.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/device_table.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/grid/grid.h"

namespace devices {
namespace {

constexpr const char* kGridOrder = " order by   Dev_Area DESC,Dev_State asc,Dev_IP desc";

void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

void bindAll(db::Query& q, const GridFilter& f) {
    for (const auto& [name, value] : f.binds) q.bind(name, value);
}

bool nameTaken(db::Connection& c, const QString& name, const QString& exceptIp, bool* failed) {
    db::Query q(c);
    q.setSql("SELECT Dev_IP FROM FC_device WHERE Dev_Name = :name");
    q.bind("name", name);
    if (!q.open()) {
        *failed = true;
        return false;
    }
    for (; !q.eof(); q.next())
        if (exceptIp.isNull() || q.fieldText("Dev_IP") != exceptIp) return true;
    return false;
}

void bindInput(db::Query& q, const DeviceInput& in) {
    q.bind("ip", in.ip.trimmed());
    q.bind("name", in.name.trimmed());
    q.bind("inout", in.inOut);
    q.bind("area", in.area.trimmed());
    q.bind("type", in.type);
    q.bind("sn", in.sn);
    bool ok = false;
    const int port = in.port.trimmed().toInt(&ok);
    q.bind("port", ok ? QVariant(port) : QVariant(QMetaType(QMetaType::Int)));
    q.bind("pw", in.password);
    q.bind("cw", in.attendance ? 1 : 0);
}

DeviceRow rowOf(const db::Query& q) {
    DeviceRow r;
    r.autoId = q.fieldInt("Dev_AutoId");
    r.checked = q.fieldInt("Dev_Check") != 0;
    r.state = q.fieldText("Dev_State");
    r.area = q.fieldText("Dev_Area");
    r.ip = q.fieldText("Dev_IP");
    r.name = q.fieldText("Dev_Name");
    r.type = q.fieldText("Dev_Type");
    r.sn = q.fieldText("Dev_SN");
    r.version = q.fieldText("Dev_Version");
    r.inOut = q.fieldText("Dev_InOut");
    r.dns2 = q.fieldText("Dev_dns2");
    r.mac = q.fieldText("Dev_Mac");
    r.port = q.fieldText("Dev_Port");
    r.password = q.fieldText("Dev_Password");
    r.personCount = q.fieldText("Dev_personCount");
    r.faceCount = q.fieldText("Dev_faceCount");
    r.isCw = q.fieldInt("Dev_IsCW");
    return r;
}

}  // namespace

std::vector<AreaRow> loadAreas(db::Connection& c, QString* error) {
    std::vector<AreaRow> out;
    db::Query q(c);
    q.setSql("SELECT * FROM FC_DevArea ORDER BY DA_AreaLev, DA_AutoID ASC");
    if (!q.open()) {
        fail(error, q.lastError());
        return out;
    }
    for (; !q.eof(); q.next())
        out.push_back({q.fieldInt("DA_AutoID"), q.fieldInt("DA_AreaLev", 1), q.fieldText("DA_AreaName"),
                       q.fieldText("DA_AreaID")});
    // The level column is text: order by its number, then by key.
    std::stable_sort(out.begin(), out.end(), [](const AreaRow& a, const AreaRow& b) {
        return a.level != b.level ? a.level < b.level : a.autoId < b.autoId;
    });
    return out;
}

AreaResult addArea(db::Connection& c, const std::optional<AreaRow>& parent, const QString& baseName, AreaRow* made,
                   QString* error) {
    AreaRow row;
    row.level = parent ? parent->level + 1 : 1;
    row.parentId = parent ? QString::number(parent->autoId) : QString("0");
    if (row.level > kMaxAreaLevel) return AreaResult::TooDeep;
    // One more than the largest number after the base among the names that
    // start with it; names where something else follows are not counted.
    {
        db::Query q(c);
        q.setSql(QString("SELECT DA_AreaName FROM FC_DevArea WHERE DA_AreaName LIKE :pattern") + grid::kLikeEscape);
        q.bind("pattern", grid::containsPattern(baseName));
        if (!q.open()) {
            fail(error, q.lastError());
            return AreaResult::DbError;
        }
        QStringList names;
        for (; !q.eof(); q.next()) names << q.fieldText("DA_AreaName");
        row.name = app::NextNumberedName(baseName, names);
    }
    db::Query ins(c);
    ins.setSql("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (:lev, :name, :parent)");
    ins.bind("lev", QString::number(row.level));
    ins.bind("name", row.name);
    ins.bind("parent", row.parentId);
    if (!ins.execSql()) {
        fail(error, ins.lastError());
        return AreaResult::DbError;
    }
    db::Query id(c);
    id.setSql("SELECT DA_AutoID FROM FC_DevArea WHERE DA_AreaName = :name ORDER BY DA_AutoID DESC");
    id.bind("name", row.name);
    if (id.open() && !id.eof()) row.autoId = id.fieldInt("DA_AutoID");
    if (made) *made = row;
    return AreaResult::Ok;
}

AreaResult renameArea(db::Connection& c, const QString& oldName, const QString& newName, const QString& rootText,
                      QString* error) {
    const QString name = newName.trimmed();
    if (oldName == rootText || name == rootText || name.isEmpty()) return AreaResult::Refused;
    if (name == oldName) return AreaResult::Unchanged;
    db::Query q(c);
    q.setSql("SELECT DA_AutoID FROM FC_DevArea WHERE DA_AreaName = :name");
    q.bind("name", name);
    if (!q.open()) {
        fail(error, q.lastError());
        return AreaResult::DbError;
    }
    if (!q.eof()) return AreaResult::Exists;
    db::Transaction t(c);
    if (!t.open()) {
        fail(error, t.error());
        return AreaResult::DbError;
    }
    db::Query up(c);
    up.setSql("UPDATE FC_DevArea SET DA_AreaName = :name WHERE DA_AreaName = :old");
    up.bind("name", name);
    up.bind("old", oldName);
    db::Query dev(c);
    dev.setSql("UPDATE FC_device SET Dev_Area = :name WHERE Dev_Area = :old");
    dev.bind("name", name);
    dev.bind("old", oldName);
    if (!up.execSql() || !dev.execSql()) {
        fail(error, up.lastError().isEmpty() ? dev.lastError() : up.lastError());
        return AreaResult::DbError;
    }
    if (!t.commit()) {
        fail(error, t.error());
        return AreaResult::DbError;
    }
    return AreaResult::Ok;
}

QStringList areaSubtreeNames(const std::vector<AreaRow>& areas, int autoId) {
    std::set<int> ids{autoId};
    QStringList names;
    for (bool grew = true; grew;) {
        grew = false;
        for (const AreaRow& a : areas) {
            if (ids.count(a.autoId)) continue;
            bool ok = false;
            const int parent = a.parentId.toInt(&ok);
            if (ok && ids.count(parent)) {
                ids.insert(a.autoId);
                grew = true;
            }
        }
    }
    for (const AreaRow& a : areas)
        if (ids.count(a.autoId)) names << a.name;
    return names;
}

AreaResult deleteArea(db::Connection& c, int autoId, QString* error) {
    QString err;
    const std::vector<AreaRow> areas = loadAreas(c, &err);
    if (!err.isEmpty()) {
        fail(error, err);
        return AreaResult::DbError;
    }
    const QStringList names = areaSubtreeNames(areas, autoId);
    for (const QString& n : names) {
        db::Query q(c);
        q.setSql("SELECT COUNT(*) AS Num FROM FC_device WHERE Dev_Area = :area");
        q.bind("area", n);
        if (!q.open()) {
            fail(error, q.lastError());
            return AreaResult::DbError;
        }
        if (q.fieldInt("Num") > 0) return AreaResult::HasDevices;
    }
    db::Transaction t(c);
    if (!t.open()) {
        fail(error, t.error());
        return AreaResult::DbError;
    }
    for (const AreaRow& a : areas) {
        if (!names.contains(a.name)) continue;
        db::Query del(c);
        del.setSql("DELETE FROM FC_DevArea WHERE DA_AutoID = :id");
        del.bind("id", a.autoId);
        if (!del.execSql()) {
            fail(error, del.lastError());
            return AreaResult::DbError;
        }
    }
    if (!t.commit()) {
        fail(error, t.error());
        return AreaResult::DbError;
    }
    return AreaResult::Ok;
}

GridFilter defaultFilter() { return {" where (Dev_IP<>'' or Dev_IP is Not NULL) ", {}}; }

GridFilter areaFilter(const QStringList& subtreeNames) {
    GridFilter f;
    f.where = " where (Dev_State = :fa_off";
    f.binds.push_back({"fa_off", kNotEnabledWord});
    for (int i = 0; i < subtreeNames.size(); ++i) {
        const QString key = "fa_" + QString::number(i);
        f.where += " or Dev_Area = :" + key;
        f.binds.push_back({key, subtreeNames[i]});
    }
    f.where += ") ";
    return f;
}

GridFilter searchFilter(const QString& ipPart, const QString& namePart) {
    GridFilter f = defaultFilter();
    // The typed texts match as typed: % and _ are no wildcards.
    if (!ipPart.isEmpty()) {
        f.where += QString(" and Dev_IP like :fs_ip") + grid::kLikeEscape;
        f.binds.push_back({"fs_ip", grid::containsPattern(ipPart)});
    }
    if (!namePart.isEmpty()) {
        f.where += QString(" and Dev_Name like :fs_name") + grid::kLikeEscape;
        f.binds.push_back({"fs_name", grid::containsPattern(namePart)});
    }
    return f;
}

bool loadDevices(db::Connection& c, const GridFilter& f, std::vector<DeviceRow>* rows, QString* error) {
    rows->clear();
    db::Query q(c);
    q.setSql("Select * from FC_device  " + f.where + kGridOrder);
    bindAll(q, f);
    if (!q.open()) {
        fail(error, q.lastError());
        return false;
    }
    for (; !q.eof(); q.next()) rows->push_back(rowOf(q));
    return true;
}

bool setChecked(db::Connection& c, int autoId, bool on) {
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_Check = :v WHERE Dev_AutoId = :id");
    q.bind("v", db::flagValue(c.engine(), on));
    q.bind("id", autoId);
    return q.execSql();
}

bool setCheckedAll(db::Connection& c, const GridFilter& f, bool on) {
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_Check = :fv_check " + f.where);
    q.bind("fv_check", on ? db::flagValue(c.engine(), true) : QVariant(0));
    bindAll(q, f);
    return q.execSql();
}

bool clearAllChecks(db::Connection& c) { return c.exec("UPDATE FC_device SET Dev_Check = 0"); }

int countChecked(db::Connection& c) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_device WHERE Dev_Check <> 0");
    return q.open() ? q.fieldInt("Num") : 0;
}

QStringList checkedIps(db::Connection& c, const GridFilter& f) {
    std::vector<DeviceRow> rows;
    QStringList out;
    if (!loadDevices(c, f, &rows)) return out;
    for (const DeviceRow& r : rows)
        if (r.checked && !r.ip.isEmpty()) out << r.ip;
    return out;
}

DeviceResult checkDeviceInput(const DeviceInput& in, const QString& noAreaText) {
    const QString ip = in.ip.trimmed();
    if (ip.isEmpty()) return DeviceResult::IpEmpty;
    const QStringList parts = ip.split('.');
    bool v4 = parts.size() == 4;
    for (const QString& p : parts) v4 = v4 && !p.isEmpty();
    if (!v4) return DeviceResult::IpNotV4;
    if (in.area.trimmed().isEmpty() || in.area.trimmed() == noAreaText) return DeviceResult::NoArea;
    if (in.name.trimmed().isEmpty()) return DeviceResult::NameEmpty;
    if (in.name.trimmed().size() > kDeviceNameMax) return DeviceResult::NameTooLong;
    const QString port = in.port.trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok);
        bool digits = true;
        for (QChar ch : port) digits = digits && ch >= '0' && ch <= '9';
        if (!ok || !digits || n < 1 || n > 65535) return DeviceResult::PortInvalid;
    }
    return DeviceResult::Ok;
}

std::optional<DeviceRow> deviceByIp(db::Connection& c, const QString& ip) {
    db::Query q(c);
    q.setSql("SELECT * FROM FC_device WHERE Dev_IP = :ip ORDER BY Dev_AutoId");
    q.bind("ip", ip);
    if (!q.open() || q.eof()) return std::nullopt;
    return rowOf(q);
}

DeviceResult addDevice(db::Connection& c, const DeviceInput& in, const QString& noAreaText, QString* error) {
    const DeviceResult checked = checkDeviceInput(in, noAreaText);
    if (checked != DeviceResult::Ok) return checked;
    bool failed = false;
    if (nameTaken(c, in.name.trimmed(), QString(), &failed)) return DeviceResult::NameExists;
    if (failed) return DeviceResult::DbError;
    const std::optional<DeviceRow> found = deviceByIp(c, in.ip.trimmed());
    if (found && found->state != kNotEnabledWord) return DeviceResult::IpExists;
    db::Query q(c);
    if (!found) {
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_InOut, Dev_Area, Dev_Type, Dev_State, Dev_SN, Dev_Port, "
                 "Dev_Password, Dev_dns2, Dev_IsCW, Dev_Check) VALUES (:ip, :name, :inout, :area, :type, :state, :sn, "
                 ":port, :pw, '', :cw, 0)");
    } else {
        // A terminal found on the LAN and not yet taken into use.
        q.setSql("UPDATE FC_device SET Dev_Name = :name, Dev_InOut = :inout, Dev_Area = :area, Dev_Type = :type, "
                 "Dev_State = :state, Dev_SN = :sn, Dev_Port = :port, Dev_Password = :pw, Dev_dns2 = '', "
                 "Dev_IsCW = :cw WHERE Dev_IP = :ip");
    }
    bindInput(q, in);
    q.bind("state", kOfflineWord);
    if (!q.execSql()) {
        fail(error, q.lastError());
        return DeviceResult::DbError;
    }
    return DeviceResult::Ok;
}

namespace {

// The width in characters of a text column as the database holds it (the
// upgrade steps widen some), or 0 when it cannot be told.
int storedColumnWidth(db::Connection& c, const QString& table, const QString& column) {
    db::Query q(c);
    if (c.engine() == db::Engine::Embedded) {
        q.setSql("SELECT type FROM pragma_table_info(:t) WHERE name = :c COLLATE NOCASE");
    } else {
        q.setSql(QString("SELECT CHARACTER_MAXIMUM_LENGTH AS type FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                         "TABLE_NAME = :t AND COLUMN_NAME = :c") +
                 (c.engine() == db::Engine::MySql ? " AND TABLE_SCHEMA = DATABASE()" : ""));
    }
    q.bind("t", table);
    q.bind("c", column);
    if (!q.open() || q.eof()) return 0;
    const QString type = q.fieldText("type");
    static const QRegularExpression number("(\\d+)");
    const QRegularExpressionMatch m = number.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// `list` cut before the ',' after its last item that ends within `width`
// characters (0: no limit), so no item is cut in half.
QString fitList(const QString& list, int width) {
    if (width <= 0 || list.size() <= width) return list;
    const qsizetype cut = list.lastIndexOf(',', width);
    return cut < 0 ? QString() : list.left(cut);
}

}  // namespace

QString replaceListItem(const QString& list, const QString& oldIp, const QString& newIp) {
    QStringList items = list.split(',');
    for (QString& item : items)
        if (item.trimmed() == oldIp) item = newIp;
    return items.join(',');
}

bool carryDeviceAddress(db::Connection& c, const QString& oldIp, const QString& newIp, QString* error) {
    if (oldIp == newIp) return true;
    struct Column {
        const char* table;
        const char* key;
        const char* column;
        bool list;
    };
    static constexpr Column kColumns[] = {
        {"FC_Visitor_Set", "VisS_AutoId", "VisS_DevIP", false},
        {"FC_TvBulletinBoardModelInfo", "TV_AutoId", "TV_LinkedDev", true},
        {"FC_PowerMode", "PM_AutoId", "PM_DevIP", true},
    };
    for (const Column& col : kColumns) {
        const QString table = col.table, key = col.key, column = col.column;
        std::vector<std::pair<int, QString>> changed;
        db::Query q(c);
        q.setSql("SELECT " + key + ", " + column + " FROM " + table);
        if (!q.open()) {
            fail(error, q.lastError());
            return false;
        }
        for (; !q.eof(); q.next()) {
            const QString was = q.fieldText(column);
            const QString now = col.list ? replaceListItem(was, oldIp, newIp) : was.trimmed() == oldIp ? newIp : was;
            if (now != was) changed.emplace_back(q.fieldInt(key), now);
        }
        q.finish();
        // A list made longer than its column keeps the whole addresses that fit.
        if (col.list && !changed.empty()) {
            const int width = storedColumnWidth(c, table, column);
            for (auto& entry : changed) entry.second = fitList(entry.second, width);
        }
        for (const auto& [id, value] : changed) {
            db::Query up(c);
            up.setSql("UPDATE " + table + " SET " + column + " = :v WHERE " + key + " = :id");
            up.bind("v", value);
            up.bind("id", id);
            if (!up.execSql()) {
                fail(error, up.lastError());
                return false;
            }
        }
    }
    return true;
}

DeviceResult editDevice(db::Connection& c, const QString& oldIp, const QString& oldState, const QString& oldDns2,
                        const DeviceInput& in, const QString& noAreaText, QString* error) {
    const DeviceResult checked = checkDeviceInput(in, noAreaText);
    if (checked != DeviceResult::Ok) return checked;
    const QString ip = in.ip.trimmed();
    if (ip != oldIp && deviceByIp(c, ip)) return DeviceResult::IpExists;
    bool failed = false;
    if (nameTaken(c, in.name.trimmed(), oldIp, &failed)) return DeviceResult::NameExists;
    if (failed) return DeviceResult::DbError;
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_IP = :ip, Dev_Name = :name, Dev_InOut = :inout, Dev_Area = :area, "
             "Dev_Type = :type, Dev_State = :state, Dev_Port = :port, Dev_Password = :pw, Dev_dns2 = :dns2, "
             "Dev_IsCW = :cw WHERE Dev_IP = :old");
    bindInput(q, in);
    q.bind("state", oldState == kNotEnabledWord ? kOfflineWord : oldState);
    q.bind("dns2", oldDns2);
    q.bind("old", oldIp);
    // The rows that name the terminal by address follow it in the same step.
    db::Transaction t(c);
    if (!t.open()) {
        fail(error, t.error());
        return DeviceResult::DbError;
    }
    if (!q.execSql()) {
        fail(error, q.lastError());
        return DeviceResult::DbError;
    }
    if (!carryDeviceAddress(c, oldIp, ip, error)) return DeviceResult::DbError;
    if (!t.commit()) {
        fail(error, t.error());
        return DeviceResult::DbError;
    }
    return DeviceResult::Ok;
}

bool deleteDevices(db::Connection& c, const QStringList& ips, QString* error) {
    db::Transaction t(c);
    if (!t.open()) {
        fail(error, t.error());
        return false;
    }
    for (const QString& ip : ips) {
        db::Query pow(c);
        pow.setSql("DELETE FROM FC_Power WHERE Dev_AutoId IN (SELECT Dev_AutoId FROM FC_device WHERE Dev_IP = :ip)");
        pow.bind("ip", ip);
        db::Query dev(c);
        dev.setSql("DELETE FROM FC_device WHERE Dev_IP = :ip");
        dev.bind("ip", ip);
        if (!pow.execSql() || !dev.execSql()) {
            fail(error, pow.lastError().isEmpty() ? dev.lastError() : pow.lastError());
            return false;
        }
    }
    if (!t.commit()) {
        fail(error, t.error());
        return false;
    }
    return true;
}

void refreshTableEntry(const DeviceRow& r) {
    const QString defaultPassword = defaultDevicePassword();
    app::terminalTable().upsert(r.ip, [&](app::TDevInfo_FirstMain& e) {
        e.AutoId = r.autoId;
        e.DevSN = r.sn;
        e.DevName = r.name;
        e.DevArea = r.area;
        e.DevType = r.type;
        e.DevInOut = r.inOut;
        e.DevState = r.state;
        e.DevPort = r.port.isEmpty() || r.port == "0" ? QString("8090") : r.port;
        e.DevPassword = r.password.isEmpty() ? defaultPassword : r.password;
        e.DevVersion = r.ip;
        e.IsCW = r.isCw;
        e.PersonCount = r.personCount;
        e.FaceCount = r.faceCount;
        e.LoginHandle = -1;
    });
}

void moveTableEntry(TDemoFun_Unit& dev, const QString& oldIp, const QString& newIp) {
    std::vector<int> closing;
    if (newIp != oldIp) app::ReplaceDeviceIp(newIp, oldIp, &closing);
    app::terminalTable().withEntry(newIp, [&](app::TDevInfo_FirstMain& e) {
        if (e.LoginHandle >= 0) closing.push_back(e.LoginHandle);
        e.LoginHandle = -1;
        e.DevState = kOfflineWord;
    });
    for (int handle : closing) dev.DisConnCamera(handle);
}

IpFilterResult filterIpText(const QString& typed, const QString& lastAccepted) {
    if (typed.isEmpty()) return {typed, false};
    static const QRegularExpression allowed("^[0-9.]*$");
    if (!allowed.match(typed).hasMatch()) return {lastAccepted, true};
    QStringList parts = typed.split('.');
    if (parts.size() > 4) return {parts.mid(0, 4).join('.'), true};
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        if (parts[i].isEmpty()) {
            if (!last) return {lastAccepted, true};  // an empty inner part
            continue;
        }
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok || v > 255) return {lastAccepted, true};
    }
    return {typed, false};
}

QString filterPassword(const QString& typed) {
    QString out;
    for (QChar ch : typed)
        if (ch.isLetterOrNumber() && ch.unicode() < 0x80) out += ch;
    return out.left(8);
}

std::vector<int> fitColumnWidths(int headerWidth, const std::vector<int>& current) {
    static const std::vector<int> kNormal = {80, 120, 110, 120, 90, 125, 320};
    if (headerWidth <= 1100 || current.size() != kNormal.size()) return kNormal;
    std::vector<int> out = current;
    for (int& w : out) w += (headerWidth - 1030) / 7;
    return out;
}

QStringList modelList() {
    const std::string file = (app::ProgramFolder() + "iniconfig/modelconfig.ini").toStdString();
    // The maker's model codes are a setting; these stand in when it is missing.
    const QString info =
        QString::fromStdString(ini::readString(file, "model", "info", "VQ-F1;VQ-F2;VQ-F3;VQ-F5;VQ-F7"));
    QStringList out;
    for (const QString& s : info.split(';', Qt::SkipEmptyParts)) out << s.trimmed();
    return out;
}

}  // namespace devices
