// Placeholder search box.
#include "foundation/ui/searchbox.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

namespace uikit {

namespace {
void setTextColour(QLineEdit* edit, const QColor& c) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, c);
    edit->setPalette(p);
}
}  // namespace

void enterPlaceholderBox(QLineEdit* edit, const QString& placeholder) {
    if (!edit || edit->text() != placeholder) return;
    edit->clear();
    setTextColour(edit, Qt::black);
}

void leavePlaceholderBox(QLineEdit* edit, const QString& placeholder) {
    if (!edit || !edit->text().isEmpty()) return;
    showPlaceholder(edit, placeholder);
}

void showPlaceholder(QLineEdit* edit, const QString& placeholder) {
    if (!edit) return;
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
