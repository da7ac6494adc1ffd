// The wheel rule for combo, date and spin boxes.
#include "foundation/ui/wheel_rule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWheelEvent>

namespace app {

namespace {

bool isValueBox(QObject* o) { return qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o); }

// The box `o` is, or whose own editor it is; null for any other object.
QWidget* valueBoxOf(QObject* o) {
    if (isValueBox(o)) return static_cast<QWidget*>(o);
    if (qobject_cast<QLineEdit*>(o) && isValueBox(o->parent())) return static_cast<QWidget*>(o->parent());
    return nullptr;
}

// A wheel turn alone must not give such a box the focus (the Qt default).
void keepWheelFocusOff(QWidget* w) {
    if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
}

class WheelRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish && isValueBox(o)) {
            keepWheelFocusOff(static_cast<QWidget*>(o));
        } else if (e->type() == QEvent::Wheel) {
            QWidget* box = valueBoxOf(o);
            if (box && !box->hasFocus()) {
                passOn(static_cast<QWidget*>(o), box, static_cast<QWheelEvent*>(e));
                return true;
            }
        }
        return false;
    }

private:
    // Offers the turn to the box's holders, innermost first, until one takes it.
    static void passOn(QWidget* under, QWidget* box, QWheelEvent* e) {
        e->accept();
        QPointF pos = under->mapTo(box, e->position());
        for (QWidget* w = box; !w->isWindow() && w->parentWidget(); ) {
            pos = w->mapToParent(pos);
            w = w->parentWidget();
            QWheelEvent up(pos, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                           e->phase(), e->inverted(), e->source(), e->pointingDevice());
            up.setTimestamp(e->timestamp());
            up.ignore();
            QCoreApplication::sendEvent(w, &up);
            if (up.isAccepted()) return;
        }
    }
};

}  // namespace

void installWheelRule() {
    static QPointer<WheelRule> rule;
    if (rule || !qApp) return;
    rule = new WheelRule(qApp);
    qApp->installEventFilter(rule);
    for (QWidget* w : QApplication::allWidgets())
        if (isValueBox(w)) keepWheelFocusOff(w);
}

}  // namespace app
