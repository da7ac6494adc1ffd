// Generated pass rows.
#include "record_rows.h"

#include <QStringList>

#include "base/helpers.h"

namespace rectest {

namespace {

const char* const kTypes[] = {"职员", "无权限人员", "访客", "陌生人", "职员"};
const char* const kDeps[] = {"研发部", "研发一组", "行政部"};
const char* const kPositions[] = {"工程师", "经理"};
const char* const kAreas[] = {"一号楼", "一号楼东区", "二号楼", "二号楼"};

QString lit(const QString& s) {
    QString t = s;
    t.replace("'", "''");
    return "'" + t + "'";
}

}  // namespace

std::vector<GenRow> generateRows(int n, const QDate& firstDay, int days) {
    std::vector<GenRow> rows;
    rows.reserve(size_t(n));
    const qint64 t0 = app::LocalToStoredSeconds(QDateTime(firstDay, QTime(0, 0)));
    const qint64 span = qint64(days) * 86400;
    for (int i = 0; i < n; ++i) {
        GenRow r;
        r.id = i + 1;
        // Spread over the span, several rows sharing a second now and then.
        r.time = t0 + (qint64(i) * 7919 % span);
        const int p = i % 997;
        r.type = QString::fromUtf8(kTypes[i % 5]);
        const bool stranger = r.type == "陌生人";
        r.personId = stranger ? QString() : QString("P%1").arg(p, 4, 10, QChar('0'));
        r.code = stranger ? QString() : QString::number(100000 + p);
        r.name = stranger ? QString() : QString("张%1").arg(p);
        r.direction = (i / 3) % 2 ? "出口" : "入口";
        r.address1 = stranger ? QString() : QString::fromUtf8(kDeps[i % 3]);
        r.address2 = stranger ? QString() : QString::fromUtf8(kPositions[i % 2]);
        const int term = (i / 7) % 4;
        r.devArea = QString::fromUtf8(kAreas[term]);
        r.devName = QString("门%1").arg(term + 1);
        r.devIp = QString("10.0.0.%1").arg(term + 1);
        r.hasTemperature = i % 11 != 0;
        r.temperature = 36.0 + (i % 25) * 0.1;
        const QDateTime local = app::StoredSecondsToLocal(r.time);
        r.snaptime = local.toString("yyyy-MM-dd HH:mm:ss");
        r.snapPath = QString("SaveFacePic/%1/%2/%3_%4.jpg")
                         .arg(local.toString("yyyyMM"), local.toString("yyyyMMdd"),
                              stranger ? QString("S") : r.personId)
                         .arg(r.id);
        r.facePath = stranger ? QString() : QString("PerPic/%1.jpg").arg(r.code);
        rows.push_back(r);
    }
    return rows;
}

bool insertRows(db::Connection& c, const std::vector<GenRow>& rows, QString* error) {
    if (!c.beginTransaction()) {
        if (error) *error = "begin";
        return false;
    }
    const QString head =
        "INSERT INTO FC_InOut (IO_AutoId, IO_PersonId, IO_PersonCode, IO_Name, IO_type, IO_Direction, IO_Address1, "
        "IO_Address2, IO_DevArea, IO_DevName, IO_DevIP, IO_Temperature, IO_snapPicPath, IO_facePath, IO_snaptime, "
        "IO_InOutTime) VALUES ";
    const size_t batch = 500;
    for (size_t s = 0; s < rows.size(); s += batch) {
        QStringList values;
        for (size_t i = s; i < rows.size() && i < s + batch; ++i) {
            const GenRow& r = rows[i];
            values << QString("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16)")
                          .arg(r.id)
                          .arg(lit(r.personId), lit(r.code), lit(r.name), lit(r.type), lit(r.direction),
                               lit(r.address1), lit(r.address2), lit(r.devArea))
                          .arg(lit(r.devName), lit(r.devIp),
                               r.hasTemperature ? QString::number(r.temperature, 'f', 1) : QString("NULL"),
                               lit(r.snapPath), lit(r.facePath), lit(r.snaptime))
                          .arg(r.time);
        }
        db::Query q(c);
        q.setSql(head + values.join(","));
        if (!q.execSql()) {
            if (error) *error = q.lastError();
            c.rollback();
            return false;
        }
    }
    return c.commit();
}

bool insertTrees(db::Connection& c, QString* error) {
    const char* const sql[] = {
        "INSERT INTO FC_DevArea (DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (1, '1', '一号楼', '0')",
        "INSERT INTO FC_DevArea (DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (2, '2', '一号楼东区', '1')",
        "INSERT INTO FC_DevArea (DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (3, '1', '二号楼', '0')",
        "INSERT INTO FC_OrganizationalStructure (OS_AutoId, OS_Lev, OS_Address1, OS_Mark, OS_UpperID) "
        "VALUES (1, 1, '研发部', 1, -1)",
        "INSERT INTO FC_OrganizationalStructure (OS_AutoId, OS_Lev, OS_Address1, OS_Mark, OS_UpperID) "
        "VALUES (2, 2, '研发一组', 1, 1)",
        "INSERT INTO FC_OrganizationalStructure (OS_AutoId, OS_Lev, OS_Address1, OS_Mark, OS_UpperID) "
        "VALUES (3, 1, '行政部', 1, -1)",
        "INSERT INTO FC_OrganizationalStructure (OS_AutoId, OS_Lev, OS_Address1, OS_Address2, OS_Mark, OS_UpperID) "
        "VALUES (4, 1000, '', '工程师', 2, -1)",
        "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.0.0.1', '门1', '一号楼', '在线')",
        "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.0.0.2', '门2', '一号楼东区', '在线')",
        "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.0.0.3', '门3', '二号楼', '离线')",
        "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.0.0.4', '门4', '二号楼', '离线')",
    };
    for (const char* s : sql) {
        db::Query q(c);
        q.setSql(QString::fromUtf8(s));
        if (!q.execSql()) {
            if (error) *error = q.lastError() + " in " + QString::fromUtf8(s);
            return false;
        }
    }
    return true;
}

}  // namespace rectest
