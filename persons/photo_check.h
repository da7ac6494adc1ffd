// The face check of a photo chosen in an editor, the same on the person,
// worker and visitor pages.
#pragma once

class QLabel;

namespace persons {

// What the editor does with a photo it has just loaded.
enum class PhotoCheckStep {
    Take,  // the check is switched off: the photo is taken as it is
    Run,   // run the one-face check
    Keep,  // no detection models: the operator keeps the photo unchecked
    Drop,  // no detection models: the operator declines the photo
};

// Without detection models (and the check not switched off) `label` says the
// photo is not checked and the operator is asked whether to use it.
PhotoCheckStep beginPhotoCheck(QLabel* label);

// `label` after the one-face check: the photo meets the rule or not.
void showPhotoCheck(QLabel* label, bool oneFace);

}  // namespace persons
