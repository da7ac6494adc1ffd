// The placeholder search box of the pages: a line edit that shows its
// placeholder in silver while empty and clears it when the operator enters.
#pragma once

#include <QString>

class QLineEdit;

namespace uikit {

// Entering the box: the placeholder text goes, typing is black, and the
// box's maximum length holds again.
void enterPlaceholderBox(QLineEdit* edit, const QString& placeholder);
// Leaving the box empty: the placeholder comes back in silver.
void leavePlaceholderBox(QLineEdit* edit, const QString& placeholder);
// Shows the placeholder (silver) in an empty or placeholder box, whole even
// where it is longer than the box's maximum length.
void showPlaceholder(QLineEdit* edit, const QString& placeholder);
// The typed text, "" while the placeholder shows.
QString placeholderBoxText(const QLineEdit* edit, const QString& placeholder);

}  // namespace uikit
