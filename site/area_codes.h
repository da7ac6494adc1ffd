// The area-code file iniconfig/AreaCode.ini: its built-in content (the
// province-level divisions and, per province, its cities or districts) and
// the entries of a section in file order, for the region lists of the
// project and unit editors.
#pragma once

#include <QString>
#include <vector>

namespace site {

// Folder + "iniconfig/AreaCode.ini".
QString areaCodeFile(const QString& folder);
// The built-in content: 523 lines, CR LF after each (UTF-8, no mark).
QByteArray defaultAreaCodeText();
// Writes the built-in content, replacing the file; false with `error` set
// when it cannot be written (the folder `iniconfig/` is made when missing).
bool WriteDefaultAreaCodeFile(const QString& folder, QString* error = nullptr);
// Writes it only when the file is missing (the units editor opened before
// the project information page rewrote it).
bool ensureAreaCodeFile(const QString& folder, QString* error = nullptr);

struct AreaEntry {
    QString name;  // shown
    QString code;  // the key
};
// Rows of `section` with a non-empty value, in file order; a missing file
// or section gives none.
std::vector<AreaEntry> areaSection(const QString& folder, const QString& section);

// A stored region "province|city" and its parts.
struct Region {
    QString province, city;
};
Region splitRegion(const QString& stored);
QString joinRegion(const QString& province, const QString& city);
// The grid's text: without the "|".
QString shownRegion(const QString& stored);

}  // namespace site
