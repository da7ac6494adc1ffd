// The program's modal message box. Tests answer it through a responder,
// so no box ever blocks a test run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace app {

// Gets the box's title, text and button captions; returns the answer
// (1 for the first button, 2 for the second, ...).
using MessageBoxResponder = std::function<int(const QString& title, const QString& text, const QStringList& buttons)>;

// Installs (or, with an empty function, removes) the responder.
void setMessageBoxResponder(MessageBoxResponder r);

// Shows the box modally (or asks the responder) and returns the answer flag.
int showMessageBox(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);

}  // namespace app
