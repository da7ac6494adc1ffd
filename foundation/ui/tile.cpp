// Home tile.
#include "foundation/ui/tile.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app {

// The object name must be set before paintState runs at the end, because the style sheet selects
// the tile by that name.
Tile::Tile(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFixedSize(250, 150);  // wide enough for the longest English caption
    setCursor(Qt::PointingHandCursor);
    picture = new QLabel(this);
    picture->setObjectName(name + "_Pic");
    picture->setFixedHeight(36);
    picture->setAlignment(Qt::AlignCenter);
    caption = new QLabel(this);
    caption->setAlignment(Qt::AlignCenter);
    QFont f = caption->font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    caption->setFont(f);
    description = new QLabel(this);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(caption);
    layout->addWidget(description, 1);
    // Makes the tile itself the target of mouse events over its labels, so moving across them does
    // not count as leaving it.
    for (QLabel* l : {picture, caption, description}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintState(false);
}

// A disabled tile ignores `hover`. Without hover the border has the background's colour: it is
// invisible but keeps its pixel, so the content does not shift when the frame lights up.
void Tile::paintState(bool hover) {
    const QString bg = isEnabled() ? (hover ? "#E5E4E3" : "#F5F5F5") : "#F5F5F5";
    const QString frame = hover && isEnabled() ? "#73C3DC" : "#F5F5F5";
    setStyleSheet(QString("app--Tile#%1 { background: %2; border: 1px solid %3; } QLabel { color: %4; }")
                      .arg(objectName(), bg, frame, isEnabled() ? "#333333" : "#A0A0A0"));
}

// A release outside the tile emits nothing, so dragging off before letting go cancels the click.
void Tile::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled()) emit clicked();
    QFrame::mouseReleaseEvent(e);
}

void Tile::enterEvent(QEnterEvent* e) {
    paintState(true);
    QFrame::enterEvent(e);
}

void Tile::leaveEvent(QEvent* e) {
    paintState(false);
    QFrame::leaveEvent(e);
}

void Tile::changeEvent(QEvent* e) {
    // The type check also prevents endless recursion: paintState sets the style sheet, which
    // itself sends a StyleChange event here.
    if (e->type() == QEvent::EnabledChange) paintState(false);
    QFrame::changeEvent(e);
}

}  // namespace app
