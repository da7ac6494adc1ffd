// Button looks of the site pages: accent text buttons, plain text buttons
// and picture buttons (border on hover).
#pragma once

namespace site {

inline constexpr const char* kAccentButton =
    "QPushButton { background: #73C3DC; color: #FAFBFC; border: 1px solid #73C3DC; padding: 4px 14px; }"
    "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }"
    "QPushButton:disabled { background: #C8E6EF; border-color: #C8E6EF; }";
inline constexpr const char* kPlainButton =
    "QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 14px; }"
    "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }";
inline constexpr const char* kPictureButton =
    "QPushButton { background: white; color: #333333; border: 1px solid transparent; padding: 4px 10px; }"
    "QPushButton:hover { border-color: #C0C0C0; }";

}  // namespace site
