// The region lists.
#include "site/region_lists.h"

#include <QComboBox>

#include "site/area_codes.h"

namespace site {

// Clears and refills the province list, then has FillCityCombo follow its first entry. The result
// is 1 in every case, so it tells nothing about an empty file.
int FillProvinceCombo(QComboBox* province, QComboBox* city, const QString& folder) {
    province->clear();
    const std::vector<AreaEntry> rows = areaSection(folder, "AreaCode");
    if (rows.empty()) return 1;
    for (const AreaEntry& e : rows) province->addItem(e.name, e.code);
    province->setCurrentIndex(0);
    FillCityCombo(city, folder, province->itemData(0).toString());
    return 1;
}

// Clears before reading, so a code without a section leaves the list empty.
int FillCityCombo(QComboBox* city, const QString& folder, const QString& provinceCode) {
    city->clear();
    const std::vector<AreaEntry> rows = areaSection(folder, provinceCode);
    for (const AreaEntry& e : rows) city->addItem(e.name, e.code);
    if (!rows.empty()) city->setCurrentIndex(0);
    return 1;
}

void showRegion(QComboBox* province, QComboBox* city, const QString& folder, const QString& stored) {
    if (stored.isEmpty()) return;
    const Region r = splitRegion(stored);
    const int p = province->findText(r.province);
    // findText gives -1 for an unlisted name, which deselects; the old cities must then go too.
    province->setCurrentIndex(p);
    if (p < 0) {
        city->clear();
        return;
    }
    FillCityCombo(city, folder, province->itemData(p).toString());
    // Must follow the refill, since the index refers to the new list.
    city->setCurrentIndex(city->findText(r.city));
}

}  // namespace site
