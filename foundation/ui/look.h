// Shared look of the program's own windows: the accent colours and the
// "微软雅黑" font, which maps to the installed CJK font here.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>

namespace app {

inline const QColor kAccent{0x73, 0xC3, 0xDC};
inline const QColor kAccentHover{0x4A, 0xB0, 0xD2};
inline const QColor kBandGrey{0xF5, 0xF5, 0xF5};
inline const QColor kNearWhite{0xFA, 0xFB, 0xFC};
inline const QColor kSilver{0xC0, 0xC0, 0xC0};
inline const QColor kLightHover{0xE5, 0xE4, 0xE3};

// "微软雅黑" at a pixel size; falls back to WenQuanYi Micro Hei.
inline QFont yaheiFont(int pixelSize, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A combo box of stored names (areas, terminals, templates): room for
// `chars` characters and never wider for a longer name, which the box cuts
// (its list shows it), so that no stored text widens the window.
inline void holdStoredNames(QComboBox* box, int chars = 16) {
    box->setMinimumContentsLength(chars);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

}  // namespace app
