// Input for page tests as the window system delivers it.
#pragma once

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace testkit {

// Turns the mouse wheel by `notches` (negative: towards the user) with the
// mouse over the middle of `w`: the event goes to w's window, which hands it
// to whatever lies under the mouse.
inline void turnWheelOver(QWidget* w, int notches) {
    QWidget* top = w->window();
    const QPointF middle = QRectF(w->rect()).center();
    QWheelEvent e(w->mapTo(top, middle), w->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(top->windowHandle(), &e);
}

}  // namespace testkit
