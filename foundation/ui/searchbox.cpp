// Placeholder search box.
#include "foundation/ui/searchbox.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace uikit {

namespace {
void setTextColour(QLineEdit* edit, const QColor& c) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, c);
    edit->setPalette(p);
}

// A box shorter than its placeholder holds it whole while it shows; this
// property keeps the box's own maximum length meanwhile.
const char* kOwnMaxLength = "placeholderOwnMaxLength";

void restoreMaxLength(QLineEdit* edit) {
    const QVariant own = edit->property(kOwnMaxLength);
    if (!own.isValid()) return;
    edit->setProperty(kOwnMaxLength, QVariant());
    edit->setMaxLength(own.toInt());
}
}  // namespace

void enterPlaceholderBox(QLineEdit* edit, const QString& placeholder) {
    if (!edit) return;
    if (edit->text() == placeholder) {
        edit->clear();
        setTextColour(edit, Qt::black);
    }
    restoreMaxLength(edit);
}

void leavePlaceholderBox(QLineEdit* edit, const QString& placeholder) {
    if (!edit || !edit->text().isEmpty()) return;
    showPlaceholder(edit, placeholder);
}

void showPlaceholder(QLineEdit* edit, const QString& placeholder) {
    if (!edit) return;
    if (placeholder.size() > edit->maxLength()) {
        if (!edit->property(kOwnMaxLength).isValid()) edit->setProperty(kOwnMaxLength, edit->maxLength());
        edit->setMaxLength(int(placeholder.size()));
    }
    edit->setText(placeholder);
    // Its beginning in view: a box narrower than the text showed its end.
    edit->setCursorPosition(0);
    setTextColour(edit, QColor(0xC0, 0xC0, 0xC0));
}

QString placeholderBoxText(const QLineEdit* edit, const QString& placeholder) {
    if (!edit || edit->text() == placeholder) return QString();
    return edit->text();
}

}  // namespace uikit
