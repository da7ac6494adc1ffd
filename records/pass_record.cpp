// Pass record from a ring slot and the pure rules of one pass.
#include "records/pass_record.h"

#include <Devlinka.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "base/helpers.h"
#include "foundation/texts/texts.h"

namespace records {
namespace {

// strnlen stops at the field's size, so a card field filled to its last byte without a terminating
// zero is still read within its bounds.
QString fixedText(const char* p, std::size_t n) { return QString::fromUtf8(p, static_cast<qsizetype>(strnlen(p, n))).trimmed(); }

// The empty text counts as not all digits.
bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return !s.isEmpty();
}

}  // namespace

// Texts are trimmed here once, so later steps can test them with isEmpty(). The time is rebuilt
// only when a real-time text starts with 14 digits; a shorter or already formatted one passes
// through unchanged for readPassTime to judge. "20240305143015123" becomes "2024-03-05 14:30:15"
// with passMillis 123.
TMyImageInfo passFromSlot(const app::TDevImageCB& slot, bool realtime) {
    const app::TImageInfo& r = slot.record;
    TMyImageInfo p;
    p.personId = r.personId.trimmed();
    p.name = r.name.trimmed();
    const QString t = r.snapTime.trimmed();
    if (realtime && t.size() >= 14 && allDigits(t.left(14)))
        p.passTime = t.mid(0, 4) + "-" + t.mid(4, 2) + "-" + t.mid(6, 2) + " " + t.mid(8, 2) + ":" + t.mid(10, 2) + ":" +
                     t.mid(12, 2);
    else
        p.passTime = t;
    // Digits 15 to 17 are the milliseconds. A 14-digit time fails this test and leaves passMillis
    // at 0.
    if (realtime && t.size() >= 17 && allDigits(t.left(17))) p.passMillis = t.mid(14, 3).toInt();
    p.realtime = realtime;
    p.passType = r.personType;
    p.compareText = r.result ? QString::fromUtf8("成功") : QString::fromUtf8("失败");
    p.listText = r.personType == 2 ? QString::fromUtf8("黑名单") : QString::fromUtf8("白名单");
    p.snapPath = r.snapPath;
    p.temperature = r.temperature.trimmed();
    p.recordType = r.recordType;
    p.devAutoId = r.devAutoId;
    // A real-time pass skips this block, so its card fields stay empty and hasCard() is false.
    if (!realtime) {
        // The block holds the card's texts (its tail with the picture pointer
        // does not travel).
        static_assert(offsetof(T_IDCardInfo, address) + sizeof(T_IDCardInfo::address) <= sizeof(slot.extra));
        // Zeroed first, because the slot may hold fewer bytes than the structure; whatever the
        // copy below does not reach then reads as empty text. The assertion above guarantees that
        // every field up to the address fits into the slot.
        T_IDCardInfo card{};
        std::memcpy(&card, slot.extra.data(), std::min(sizeof card, slot.extra.size()));
        p.cardName = fixedText(card.name, sizeof card.name);
        p.cardEthnic = fixedText(card.nation, sizeof card.nation);
        p.cardGender = fixedText(card.sex, sizeof card.sex);
        p.cardBirthday = fixedText(card.birthday, sizeof card.birthday);
        p.cardExpiry = fixedText(card.usefulLife, sizeof card.usefulLife);
        p.cardAuthority = fixedText(card.issuingOrgan, sizeof card.issuingOrgan);
        p.cardIdNumber = fixedText(card.idNum, sizeof card.idNum);
        p.cardAddress = fixedText(card.address, sizeof card.address);
        p.cardPhotoPath = r.secondPath;
    }
    return p;
}

PassTexts currentPassTexts() {
    PassTexts t;
    t.stranger = texts::PublicText(4);
    t.noPermission = texts::PublicText(5);
    t.owner = texts::PublicText(6);
    t.staff = texts::PublicText(7);
    t.staffMember = texts::PublicText(8);
    t.visitor = texts::PublicText(9);
    t.unknown = texts::PublicText(10);
    // Before the texts were loaded: the Simplified Chinese ones.
    auto fill = [](QString& s, const char* zh) {
        // Each text is replaced on its own, so one that did load keeps its current-language form.
        if (s.isEmpty()) s = QString::fromUtf8(zh);
    };
    fill(t.stranger, "陌生人");
    fill(t.noPermission, "无权限人员");
    fill(t.owner, "业主");
    fill(t.staff, "职工");
    fill(t.staffMember, "职员");
    fill(t.visitor, "访客");
    fill(t.unknown, "未知状态");
    return t;
}

// The scene matters for pass type 1 only, and the record type only for pass types outside 1 to 4.
// Pass type 0 with record type 4 gives the stranger text, with record type 2 the unknown text.
QString passTypeText(int passType, int recordType, int scene, const PassTexts& t) {
    switch (passType) {
    case 4: return t.stranger;
    case 2: return t.noPermission;
    case 1: return scene == 1 ? t.staff : scene == 2 ? t.staffMember : t.owner;
    case 3: return t.visitor;
    default: return recordType >= 3 && recordType <= 5 ? t.stranger : t.unknown;
    }
}

// A result of 0 covers an absent, an unreadable and a real zero reading alike; "36.5" gives 36.5,
// while "36.5C" gives 0 because the whole text must be a number.
double readTemperature(const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString temperatureText(double t) { return QString::number(t, 'f', 1); }

std::optional<QDateTime> readPassTime(const QString& text) { return app::StrToDateTimeEx(text); }

QString sanitisedFileId(const QString& personId) {
    QString out;
    out.reserve(personId.size());
    // One unit goes out for each one in, so different ids can end up equal: "a b" and "a_b" both
    // give "a_b". The collision counter in copySnapshot keeps their pictures apart when the times
    // match too.
    for (QChar c : personId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == '-';
        out += ok ? c : QChar('_');
    }
    return out;
}

QString snapshotRelativePath(const QString& personId, const QDateTime& passTime, int millis) {
    const QDate d = passTime.date();
    // The milliseconds are bounded and padded to three digits, so the stamp is 17 digits long for
    // four-digit years. Id "A/1" at 2024-03-05 14:30:15 with 7 ms gives
    // "SaveFacePic/202403/20240305/A_1_20240305143015007.jpg".
    const QString stamp = passTime.toString("yyyyMMddHHmmss") + QString("%1").arg(qBound(0, millis, 999), 3, 10, QChar('0'));
    return "SaveFacePic/" + d.toString("yyyyMM") + "/" + d.toString("yyyyMMdd") + "/" + sanitisedFileId(personId) + "_" +
           stamp + ".jpg";
}

// Tries a hard link first and a real copy second, moving on to the next name whenever the current
// one is taken. `programFolder` must end with '/', since the relative path is appended directly.
QString copySnapshot(const QString& programFolder, const QString& source, const QString& relative, QString* error) {
    // Relies on `relative` ending in a four-character extension, as snapshotRelativePath builds
    // it.
    const QString base = relative.left(relative.size() - 4);  // without ".jpg"
    const QString folder = programFolder + QFileInfo(relative).path();
    // The day's folder is made once; made again when it went missing.
    thread_local QString madeFolder;
    // The remembered folder is per thread, so it needs no lock; it saves a directory check for
    // each further picture of the same day.
    if (madeFolder != folder) {
        if (!QDir().mkpath(folder)) {
            *error = "cannot create " + folder;
            return {};
        }
        madeFolder = folder;
    }
    const QByteArray src = QFile::encodeName(source);
    QString rel = relative;
    bool remade = false;
    // n advances only when a name is taken, not when the folder is made again. The plain name is
    // tried first, then "_1" up to "_999", before the function gives up.
    for (int n = 1; n <= 1000;) {
        const QString target = programFolder + rel;
        // A second name of the same bytes: no data copied, never replaces a
        // file (EEXIST), so a picture of another pass is never overwritten.
        if (::link(src.constData(), QFile::encodeName(target).constData()) == 0) return rel;
        // Saved at once, because the calls that follow may change errno.
        const int e = errno;
        if (e == EEXIST) {
            rel = base + "_" + QString::number(n++) + ".jpg";
            continue;
        }
        // ENOENT can mean a missing source or a missing folder; the source check tells them apart.
        // `remade` allows this repair once per call, so a folder that keeps vanishing cannot loop
        // forever.
        if (e == ENOENT && !remade && QFileInfo::exists(source)) {
            remade = true;
            // Cleared before the attempt, so that after a failed mkpath the next call tries to
            // make the folder again instead of relying on the remembered one.
            madeFolder.clear();
            if (!QDir().mkpath(folder)) {
                *error = "cannot create " + folder;
                return {};
            }
            madeFolder = folder;
            continue;
        }
        // Another file system or no links there: a real copy.
        QFile f(source);
        // QFile::copy does not overwrite an existing file, so this path keeps the same rule as the
        // link.
        if (f.copy(target)) return rel;
        // No target after a failed copy means a real error, such as an unreadable source. If the
        // target exists, the name was taken and the next one is tried.
        if (!QFile::exists(target)) {
            *error = f.errorString();
            return {};
        }
        rel = base + "_" + QString::number(n++) + ".jpg";
    }
    *error = "no free name for " + relative;
    return {};
}

// The search is case-sensitive and takes the first match: "/data/image/a.jpg" becomes
// "image/a.jpg".
QString cutAtImage(const QString& path) {
    const qsizetype at = path.indexOf("image");
    return at < 0 ? path : path.mid(at);
}

}  // namespace records
