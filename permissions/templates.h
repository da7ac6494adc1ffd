// Permission templates (FC_PowerMode): the text forms of their values, the
// checks before a save, and add / edit / delete with what an edit carries to
// the permission rows (FC_Power) and persons that name the template.
// Runs on the thread that owns the connection.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

#include "db/connection.h"

namespace perm {

inline constexpr const char* kDefaultTemplate = "全天候通行";

struct PassPeriod {
    bool on = false;
    QTime start{0, 0, 0}, end{23, 59, 59};
};

// "hh:mm:ss,hh:mm:ss,..." of the switched-on periods in order (0, 2, 4 or 6 items).
QString BuildPassPeriod(const PassPeriod periods[3]);
// Items 0/1 period 1, 2/3 period 2, 4/5 period 3; further items ignored; an
// item that is not a time leaves that time unchanged (its period still on).
void JXPassPeriod(const QString& text, PassPeriod periods[3]);

// One template as stored.
struct TemplateRow {
    int id = 0;
    QString name, passNum, passPeriod;
    QString days[7];  // Monday ... Sunday, "1" / "0"
    QString start, expire;
    QString devIp;
};

// The values a save writes, built from the page's fields.
TemplateRow BuildTemplateValues(const QString& name, QDate start, QDate end, const PassPeriod periods[3],
                                const bool days[7], const QString& passNum);

enum class TemplateCheck { Ok, EmptyName, StartAfterEnd, Period1, Period2, Period3 };
TemplateCheck CheckTemplate(const QString& name, QDate start, QDate end, const PassPeriod periods[3]);
// The message of a failed check (empty for Ok).
QString CheckText(TemplateCheck c);

bool LoadTemplates(db::Connection& c, std::vector<TemplateRow>* out, QString* error = nullptr);
// found=false when no row has the name.
bool FindTemplate(db::Connection& c, const QString& name, TemplateRow* row, bool* found, QString* error = nullptr);

enum class TemplateResult { Done, NameExists, NotFound, IsDefault, InUse, Failed };

TemplateResult AddTemplate(db::Connection& c, const TemplateRow& v, QString* error = nullptr);

struct EditOutcome {
    TemplateResult result = TemplateResult::Failed;
    bool changed = false;  // a rule differed: the template's rows were marked
    int rowsMarked = 0;
    QString error;
};
// Saves the template `oldName` under v.name with v's rules, in one
// transaction. A rename carries to Pow_PowerMode and Per_PowerMode. When a
// rule changed, every row of the template that is not revoked (operation 3
// or 4) takes the rules and becomes update pending; revoked rows stay
// revoked. The terminal list PM_DevIP is kept.
EditOutcome EditTemplate(db::Connection& c, const QString& oldName, const TemplateRow& v);

// Refuses the default template and one a person names.
TemplateResult DeleteTemplate(db::Connection& c, const QString& name, QString* error = nullptr);

}  // namespace perm
