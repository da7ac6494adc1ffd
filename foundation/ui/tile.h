// A home tile of the main window: picture, caption and description label;
// a click on any part of it clicks the tile.
#pragma once

#include <QFrame>

class QLabel;

namespace app {

class Tile : public QFrame {
    Q_OBJECT
public:
    Tile(const QString& name, QWidget* parent);
    QLabel* picture = nullptr;
    QLabel* caption = nullptr;
    QLabel* description = nullptr;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void paintState(bool hover);
};

}  // namespace app
