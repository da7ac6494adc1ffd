// Board register page rules.
#include "boards/board_edit.h"

#include <QStringList>

namespace boards {
namespace {
bool isPart(const QString& p) {
    bool ok = false;
    const int v = p.toInt(&ok);
    return ok && !p.isEmpty() && p.size() <= 3 && v >= 0 && v <= 255;
}
}  // namespace

IpTyping checkIpTyping(const QString& typed) {
    IpTyping r;
    for (const QChar c : typed)
        if ((c >= '0' && c <= '9') || c == '.') r.text += c;
    if (r.text != typed) r.message = "您的IP地址中有输入非法字符串";
    QStringList parts = r.text.split('.');
    if (parts.size() > 4) {
        r.message = "您输入的IP地址有误";
        parts = parts.mid(0, 4);
        r.text = parts.join('.');
    }
    // Parts are judged from the left and the first bad one ends the scan: "10.300.5" keeps "10",
    // and "10..5" also keeps "10", because an empty part passes only at the end. "10." therefore
    // stands while the user is still typing.
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        if ((parts[i].isEmpty() && last) || isPart(parts[i])) continue;
        r.message = "您输入的IP地址有误";
        r.text = parts.mid(0, i).join('.');
        break;
    }
    return r;
}

bool isIpv4(const QString& text) {
    const QStringList parts = text.trimmed().split('.');
    if (parts.size() != 4) return false;
    for (const QString& p : parts)
        if (!isPart(p)) return false;
    return true;
}

int noticePictureQuality(qint64 size) {
    // The bounds are tested from the largest down, so the first hit decides: 120000 bytes gets 20,
    // while exactly 30000 falls through to 35.
    if (size < 0) return 25;
    if (size > 200000) return 15;
    if (size > 100000) return 20;
    if (size > 50000) return 25;
    if (size > 30000) return 30;
    return 35;
}

}  // namespace boards
