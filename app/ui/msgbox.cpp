// Modal message box with a test responder.
#include "app/ui/msgbox.h"

#include <QMessageBox>
#include <QPushButton>

namespace app {
namespace {
// Shows a modal box, or passes the request to an installed responder, and reduces either outcome
// to one integer.
MessageBoxResponder g_responder;  // UI thread only
}

void setMessageBoxResponder(MessageBoxResponder r) { g_responder = std::move(r); }

int showMessageBox(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
    if (g_responder) return g_responder(title, text, buttons);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    QList<QAbstractButton*> made;
    for (const QString& b : buttons) made << box.addButton(b, QMessageBox::AcceptRole);
    if (made.isEmpty()) made << box.addButton(QMessageBox::Ok);
    box.exec();
    const int i = static_cast<int>(made.indexOf(box.clickedButton()));
    // No listed button clicked gives index -1 and answer 0; the second button has index 1 and
    // answers 2.
    return i < 0 ? 0 : i + 1;
}

}  // namespace app
