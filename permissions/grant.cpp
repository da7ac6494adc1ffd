// Batch grant: selection, marks and pages; the grant run; the cancel.
#include "permissions/grant.h"

#include <QSqlError>
#include <QRegularExpression>
#include <QSqlQuery>
#include <unordered_map>

#include "base/log.h"
#include "db/transaction.h"
#include "permissions/download_hold.h"
#include "permissions/templates.h"

namespace perm {

namespace {

struct Kind {
    const char* table;
    const char* key;
    const char* mark;
    const char* order;
    const char* cols[6];
};
const Kind kPersons{"FC_person", "Per_AutoId", "Per_Check", "Per_Address1 DESC, Per_Address2 DESC, Per_Name DESC, Per_AutoId DESC",
                    {"Per_PersonCode", "Per_Name", "Per_IdNum", "Per_ID", "Per_Address1", "Per_PowerMode"}};
const Kind kWorkers{"FC_WorkerInfo", "WI_AutoId", "WI_Select", "WI_PName DESC, WI_TName DESC, WI_AutoId DESC",
                    {"WI_Name", "WI_PName", "WI_TName", "WI_Type", "WI_WorkType", "WI_IsTeam"}};
const Kind& kindOf(int scene) { return scene == 1 ? kWorkers : kPersons; }

const char* const kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString sqlError(const QSqlQuery& q) { return q.lastError().text(); }

}  // namespace

Condition personCondition(int scene, const PersonFilter& f) {
    Condition c;
    if (scene == 1) {
        if (!f.nameText.isEmpty()) {
            const QString a = containsParam(c, "WI_Name", f.nameText);
            c.andSql(a + " OR " + containsParam(c, "WI_IDNum", f.nameText));
        }
        if (!f.unit.isEmpty()) c.andSql("WI_PName = " + c.param(f.unit));
        if (!f.team.isEmpty()) c.andSql("WI_TName = " + c.param(f.team));
        return c;
    }
    if (!f.nameText.isEmpty()) {
        const QString a = containsParam(c, "Per_PersonCode", f.nameText);
        c.andSql(a + " OR " + containsParam(c, "Per_Name", f.nameText));
    }
    if (!f.cardText.isEmpty()) {
        const QString a = containsParam(c, "Per_IdNum", f.cardText);
        c.andSql(a + " OR " + containsParam(c, "Per_ID", f.cardText));
    }
    if (f.devAutoId > 0)
        c.andSql("Per_AutoId IN (SELECT Per_AutoId FROM FC_Power WHERE Dev_AutoId = " + c.param(f.devAutoId) +
                 " AND (Pow_Opper IS NULL OR Pow_Opper NOT IN (3, 4)))");
    return c;
}

int pageCount(int total, int size) {
    if (size <= 0 || total <= 0) return 0;
    return total / size + (total % size > 0 ? 1 : 0);
}

bool clearMarks(db::Connection& c, int scene) {
    const Kind& k = kindOf(scene);
    db::Query q(c);
    q.setSql(QString("UPDATE ") + k.table + " SET " + k.mark + " = 0 WHERE " + k.mark + " <> 0");
    return q.execSql();
}

int countSelection(db::Connection& c, int scene, const Condition& cond) {
    const Kind& k = kindOf(scene);
    db::Query q(c);
    q.setSql(QString("SELECT COUNT(*) AS Num FROM ") + k.table + cond.where());
    cond.bindTo(q);
    if (!q.open()) return -1;
    return q.fieldInt("Num");
}

static QString pageSql(const Kind& k, const QString& what, const Condition& cond, int page, int size) {
    return "SELECT " + what + " FROM " + k.table + cond.where() + " ORDER BY " + k.order + " LIMIT " +
           QString::number(size) + " OFFSET " + QString::number(qint64(page) * size);
}

bool fetchPage(db::Connection& c, int scene, const Condition& cond, int page, int size, std::vector<PersonLine>* out) {
    out->clear();
    const Kind& k = kindOf(scene);
    QStringList what{k.key, k.mark};
    for (const char* col : k.cols) what << col;
    db::Query q(c);
    q.setSql(pageSql(k, what.join(", "), cond, page, size));
    cond.bindTo(q);
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) {
        PersonLine l;
        l.key = q.fieldInt(k.key);
        l.marked = q.fieldInt(k.mark) != 0;
        for (int i = 0; i < 6; ++i) l.cols[i] = q.fieldText(k.cols[i]);
        out->push_back(l);
    }
    return true;
}

bool markRow(db::Connection& c, int scene, int key, bool on) {
    const Kind& k = kindOf(scene);
    db::Query q(c);
    q.setSql(QString("UPDATE ") + k.table + " SET " + k.mark + " = :v WHERE " + k.key + " = :k");
    q.bind("v", db::flagValue(c.engine(), on));
    q.bind("k", key);
    return q.execSql();
}

bool markPage(db::Connection& c, int scene, const Condition& cond, int page, int size, bool on) {
    std::vector<PersonLine> lines;
    if (!fetchPage(c, scene, cond, page, size, &lines)) return false;
    if (lines.empty()) return true;
    QStringList keys;
    for (const PersonLine& l : lines) keys << QString::number(l.key);
    const Kind& k = kindOf(scene);
    db::Query q(c);
    q.setSql(QString("UPDATE ") + k.table + " SET " + k.mark + " = :v WHERE " + k.key + " IN (" + keys.join(",") + ")");
    q.bind("v", db::flagValue(c.engine(), on));
    return q.execSql();
}

bool markAll(db::Connection& c, int scene, const Condition& cond, bool on) {
    const Kind& k = kindOf(scene);
    db::Query q(c);
    q.setSql(QString("UPDATE ") + k.table + " SET " + k.mark + " = :v" + cond.where());
    cond.bindTo(q);
    q.bind("v", db::flagValue(c.engine(), on));
    return q.execSql();
}

int countMarked(db::Connection& c, int scene, QString* error) {
    const Kind& k = kindOf(scene);
    db::Query q(c);
    q.setSql(QString("SELECT COUNT(*) AS Num FROM ") + k.table + " WHERE " + k.mark + " <> 0");
    if (!q.open()) {
        if (error) *error = q.lastError();
        return -1;
    }
    return q.fieldInt("Num");
}

QString workerStart(QDate today) { return today.toString("yyyy-MM-dd") + " 00:00:00"; }

QString workerExpire(QDate today) {
    QDate next(today.year() + 1, today.month(), today.day());
    if (!next.isValid()) next = QDate(today.year() + 1, today.month(), 28);
    return next.toString("yyyy-MM-dd") + " 23:59:59";
}

namespace {

// One marked person (worker) with the values its rows take.
struct Grantee {
    int key = 0;
    QString personId, powerMode, passPeriod, start, expire;
    int passNum = 0;
    int days[7] = {1, 1, 1, 1, 1, 1, 1};
};

QString orDefault(const QVariant& v, const QString& def) {
    const QString s = v.isNull() ? QString() : v.toString();
    return s.isEmpty() ? def : s;
}

bool loadGrantees(db::Connection& c, int scene, QDate today, std::vector<Grantee>* out, QString* error) {
    QSqlQuery q(c.database());
    const QString sql = scene == 1
        ? "SELECT WI_AutoId FROM FC_WorkerInfo WHERE WI_Select <> 0 ORDER BY WI_AutoId"
        : "SELECT A.Per_AutoId, A.Per_PersonId, COALESCE(B.PM_Name, '') AS PM_Name_, "
          "COALESCE(B.PM_PassPeriod, '') AS PM_PassPeriod_, B.* FROM FC_person A LEFT JOIN FC_PowerMode B "
          "ON A.Per_PowerMode = B.PM_Name WHERE A.Per_Check <> 0 ORDER BY A.Per_AutoId, B.PM_AutoId";
    if (!q.exec(sql)) {
        *error = sqlError(q);
        return false;
    }
    int last = -1;
    while (q.next()) {
        Grantee g;
        if (scene == 1) {
            g.key = q.value(0).toInt();
            g.personId = QString::number(g.key);
            g.powerMode = kDefaultTemplate;
            g.passPeriod = "00:00:00,23:59:59";
            g.start = workerStart(today);
            g.expire = workerExpire(today);
        } else {
            g.key = q.value("Per_AutoId").toInt();
            if (g.key == last) continue;  // two templates of one name: the first counts
            g.personId = q.value("Per_PersonId").toString();
            g.powerMode = q.value("PM_Name_").toString();
            g.passNum = orDefault(q.value("PM_PassNum"), "0").toInt();
            g.passPeriod = q.value("PM_PassPeriod_").toString();
            for (int d = 0; d < 7; ++d) g.days[d] = orDefault(q.value(QString("PM_Pass") + kDays[d]), "1").toInt();
            g.start = orDefault(q.value("PM_Start_time"), "2019-01-01 00:00:00");
            g.expire = orDefault(q.value("PM_Expire_time"), "2099-01-01 00:00:00");
        }
        last = g.key;
        out->push_back(g);
    }
    return true;
}

}  // namespace

GrantOutcome RunGrant(db::Connection& c, int scene, const std::vector<int>& devIds, const GrantProgress& progress,
                      QDate today) {
    GrantOutcome out;
    auto failed = [&](const QString& what) {
        out.ok = false;
        ++out.failures;
        if (out.error.isEmpty()) out.error = what;
        app::WriteLogFile("分配权限失败：" + what, "PersonPowerInfo.txt");
    };
    std::vector<Grantee> persons;
    QString err;
    if (!loadGrantees(c, scene, today, &persons, &err)) {
        failed("读取人员：" + err);
        return out;
    }
    const int n = int(persons.size());
    const qint64 total = qint64(devIds.size()) * n;
    const bool worker = scene == 1;
    const QString markTable = worker ? "FC_WorkerInfo B ON A.Per_AutoId = B.WI_AutoId WHERE B.WI_Select <> 0"
                                     : "FC_person B ON A.Per_AutoId = B.Per_AutoId WHERE B.Per_Check <> 0";
    QStringList dayCols, dayParams, daySets;
    for (int d = 0; d < 7; ++d) {
        dayCols << QString("Pow_Pass") + kDays[d];
        dayParams << ":d" + QString::number(d);
        daySets << dayCols.back() + " = " + dayParams.back();
    }
    const QString insertSql =
        "INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode, Pow_PassNum, Pow_PassPeriod, " +
        dayCols.join(", ") +
        ", Pow_Start_time, Pow_Expire_time, Pow_Check, Pow_Opper, Pow_Passtime_IsOK, Pow_permissions_IsOK, "
        "Pow_per_IsOK, Pow_OpPic, Pow_pic_IsOK, Pow_per_FailNote, Pow_pic_FailNote, Pow_ServerIsOK) VALUES "
        "(:dev, :per, :pid, :mode, :num, :period, " + dayParams.join(", ") +
        ", :st, :ex, 0, 1, 2, 2, 2, 1, 2, '', '', 0)";
    const QString updateSql = "UPDATE FC_Power SET " +
        QString(worker ? "" : "Pow_PowerMode = :mode, Pow_PassPeriod = :period, ") + "Pow_PassNum = :num, " +
        daySets.join(", ") +
        ", Pow_Start_time = :st, Pow_Expire_time = :ex, Pow_Opper = 2, Pow_Passtime_IsOK = 2, "
        "Pow_permissions_IsOK = 2, Pow_per_IsOK = 2, Pow_OpPic = 2, Pow_pic_IsOK = 2, Pow_per_FailNote = '', "
        "Pow_pic_FailNote = '' WHERE Dev_AutoId = :dev AND Per_AutoId = :per";

    for (size_t d = 0; d < devIds.size(); ++d) {
        const int dev = devIds[d];
        const QString devText = "设备" + QString::number(dev);
        QSqlQuery find(c.database());
        find.prepare("SELECT Dev_AutoId FROM FC_device WHERE Dev_AutoId = :d");
        find.bindValue(":d", dev);
        if (!find.exec()) {
            failed(devText + "：" + sqlError(find));
            continue;
        }
        if (!find.next()) continue;  // the terminal was removed meanwhile
        find.finish();

        // Writers of this terminal's rows wait: no sender, no visitor download.
        DownloadHold::Token hold = PersonDownloadHold().take();
        DownloadHold::Token visitorHold = VisitorDownloadHold().take();
        WaitForSendersIdle(std::chrono::seconds(10));
        db::Transaction t(c);
        if (!t.open()) {
            failed(devText + "：" + t.error());
            continue;
        }
        std::unordered_map<int, bool> existing;
        QSqlQuery ex(c.database());
        ex.prepare("SELECT A.Per_AutoId FROM FC_Power A INNER JOIN " + markTable + " AND A.Dev_AutoId = :d");
        ex.bindValue(":d", dev);
        if (!ex.exec()) {
            failed(devText + "：" + sqlError(ex));
            continue;
        }
        while (ex.next()) existing[ex.value(0).toInt()] = true;
        ex.finish();

        QSqlQuery ins(c.database()), upd(c.database());
        bool prepared = ins.prepare(insertSql) && upd.prepare(updateSql);
        if (!prepared) {
            failed(devText + "：" + sqlError(ins) + sqlError(upd));
            continue;
        }
        int inserted = 0, updated = 0;
        auto bindRow = [&](QSqlQuery& q, const Grantee& g, bool insert, const QString& suffix) {
            q.bindValue(":dev" + suffix, dev);
            q.bindValue(":per" + suffix, g.key);
            if (insert) q.bindValue(":pid" + suffix, g.personId);
            if (insert || !worker) {
                q.bindValue(":mode" + suffix, g.powerMode);
                q.bindValue(":period" + suffix, g.passPeriod);
            }
            q.bindValue(":num" + suffix, g.passNum);
            for (int k = 0; k < 7; ++k) q.bindValue(":d" + QString::number(k) + suffix, g.days[k]);
            q.bindValue(":st" + suffix, g.start);
            q.bindValue(":ex" + suffix, g.expire);
        };
        auto one = [&](const Grantee& g, bool has) {
            QSqlQuery& q = has ? upd : ins;
            bindRow(q, g, !has, QString());
            if (q.exec()) {
                (has ? updated : inserted)++;
            } else {
                failed("人员" + g.personId + "(" + QString::number(g.key) + ")," + devText + "：" + sqlError(q));
            }
        };
        // New rows go in statements of kBatch rows; a statement that fails is
        // redone row by row, so each failure names its person.
        constexpr int kBatch = 100;
        std::vector<const Grantee*> batch;
        QSqlQuery multi(c.database());
        bool multiReady = false;
        auto flush = [&] {
            if (batch.empty()) return;
            bool ok = false;
            if (int(batch.size()) == kBatch) {
                if (!multiReady) {
                    const int at = insertSql.indexOf(" VALUES ");
                    const QString head = insertSql.left(at) + " VALUES ";
                    const QString tuple = insertSql.mid(at + 8);
                    QStringList tuples;
                    for (int i = 0; i < kBatch; ++i) {
                        QString t = tuple;
                        static const QRegularExpression name(":([a-z0-9]+)");
                        t.replace(name, ":\\1_" + QString::number(i));
                        tuples << t;
                    }
                    multiReady = multi.prepare(head + tuples.join(", "));
                }
                if (multiReady) {
                    for (int i = 0; i < kBatch; ++i) bindRow(multi, *batch[size_t(i)], true, "_" + QString::number(i));
                    ok = multi.exec();
                }
            }
            if (ok) inserted += int(batch.size());
            else
                for (const Grantee* g : batch) one(*g, false);
            batch.clear();
        };
        for (int p = 0; p < n; ++p) {
            const Grantee& g = persons[size_t(p)];
            if (existing.count(g.key) > 0) {
                one(g, true);
            } else {
                batch.push_back(&g);
                if (int(batch.size()) == kBatch) flush();
            }
            if (progress && total > 0) progress(int((qint64(n) * qint64(d) + p + 1) * 100 / total));
        }
        flush();
        multi.finish();
        ins.finish();
        upd.finish();
        if (!t.commit()) {
            failed(devText + " 提交：" + t.error());
            continue;
        }
        out.rowsInserted += inserted;
        out.rowsUpdated += updated;
    }
    db::Query mark(c);
    mark.setSql(worker ? "UPDATE FC_WorkerInfo SET WI_IsPower = 1 WHERE WI_Select <> 0"
                       : "UPDATE FC_person SET Per_IsPower = 1 WHERE Per_Check <> 0");
    if (!mark.execSql()) failed("IsPower：" + mark.lastError());
    return out;
}

bool CancelGrant(db::Connection& c, int scene, const std::vector<int>& devIds, QString* error) {
    const QString sub = scene == 1 ? "SELECT WI_AutoId FROM FC_WorkerInfo WHERE WI_Select <> 0"
                                   : "SELECT Per_AutoId FROM FC_person WHERE Per_Check <> 0";
    for (int dev : devIds) {
        db::Query q(c);
        q.setSql("UPDATE FC_Power SET Pow_Opper = 3, Pow_per_IsOK = 2, Pow_pic_IsOK = 2 WHERE Dev_AutoId = :d "
                 "AND Per_AutoId IN (" + sub + ")");
        q.bind("d", dev);
        if (!q.execSql()) {
            if (error) *error = q.lastError();
            return false;
        }
    }
    return true;
}

int CountMaxDownRecord(db::Connection& c) {
    db::Query q(c);
    q.setSql("SELECT MAX(Num) AS Num FROM (SELECT COUNT(*) AS Num FROM FC_Power A INNER JOIN FC_device B "
             "ON A.Dev_AutoId = B.Dev_AutoId WHERE (A.Pow_per_IsOK = 2 OR A.Pow_pic_IsOK = 2) "
             "AND (B.Dev_State IS NULL OR B.Dev_State <> :off) AND B.Dev_IP <> '' GROUP BY A.Dev_AutoId) T");
    q.bind("off", QString("未启用"));
    if (!q.open() || q.eof()) return 0;
    return q.fieldInt("Num");
}

QString EstimateText(int s) {
    if (s >= 3600) return QString::number(s / 3600) + "小时" + QString::number(s % 3600 / 60) + "分钟";
    if (s >= 60) return QString::number(s / 60) + "分钟";
    return QString::number(s) + "秒";
}

}  // namespace perm
