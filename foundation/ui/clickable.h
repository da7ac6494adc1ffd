// A picture (label) that acts as a button: click, mouse entry and exit, and
// movement over it.
#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace app {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();
    void entered();
    void left();
    void mouseMoved();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
        QLabel::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        emit mouseMoved();
        QLabel::mouseMoveEvent(e);
    }
    void enterEvent(QEnterEvent* e) override {
        emit entered();
        QLabel::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        emit left();
        QLabel::leaveEvent(e);
    }
};

}  // namespace app
