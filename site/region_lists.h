// The two linked region lists of the project and unit editors, filled from
// the area-code file; each entry carries its code as the item data.
#pragma once

#include <QString>

class QComboBox;

namespace site {

// Fills the province list from [AreaCode], chooses its first entry and fills
// the city list for it. An empty file leaves the city list as it was.
int FillProvinceCombo(QComboBox* province, QComboBox* city, const QString& folder);
// Fills the city list from the section of `provinceCode`, first entry chosen.
int FillCityCombo(QComboBox* city, const QString& folder, const QString& provinceCode);
// Shows a stored "province|city": the province of that name (none chosen
// when it is not listed), its cities, and the city of that name.
void showRegion(QComboBox* province, QComboBox* city, const QString& folder, const QString& stored);

}  // namespace site
