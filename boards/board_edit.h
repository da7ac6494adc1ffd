// Rules of the board register page without widgets: the IP address typing
// check, the full-address check of a save, and the JPEG quality of a notice
// picture by its file size.
#pragma once

#include <QString>

namespace boards {

struct IpTyping {
    QString text;     // what the field keeps
    QString message;  // "" when the typing stands
};
// Keeps digits and "."; at most four parts; each part a number 0 to 255,
// only the last one may be empty. The text is cut before the first part that
// breaks the rules.
IpTyping checkIpTyping(const QString& typed);
// Four numbers 0 to 255.
bool isIpv4(const QString& text);
// Quality of the recompressed notice picture by the chosen file's size
// (-1: the size could not be read).
int noticePictureQuality(qint64 size);

}  // namespace boards
