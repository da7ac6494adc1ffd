// The face check of a chosen photo.
#include "persons/photo_check.h"

#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

#include <QLabel>

namespace persons {

// Clears the verdict on the previous photo first. The switched-off setting is tested before the
// library, so no question appears when no check is wanted.
PhotoCheckStep beginPhotoCheck(QLabel* label) {
    label->clear();
    if (app::basicSettings().checkFaceOff) return PhotoCheckStep::Take;
    if (app::FaceDetectionAvailable && app::FaceDetectionHandle) return PhotoCheckStep::Run;
    label->setText(texts::InLanguage("照片未经人脸检测", "Photo not checked for a face"));
    app::ShowMessageBoxEx_Choose(
        texts::InLanguage("人脸检测模块不可用（未找到检测模型），照片未经人脸检测。\r是否继续使用该照片？",
                          "Face detection is not available (no detection models): the photo was not checked.\r"
                          "Use this photo anyway?"),
        texts::CurrentLanguage);
    // The answer comes back through a global, so it is read straight after the box; 1 keeps the
    // photo, anything else drops it.
    return app::MessageBoxAnswer == 1 ? PhotoCheckStep::Keep : PhotoCheckStep::Drop;
}

void showPhotoCheck(QLabel* label, bool oneFace) { label->setText(texts::PersonText(oneFace ? 7 : 6)); }

}  // namespace persons
