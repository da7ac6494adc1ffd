// Module page base.
#include "foundation/ui/modulepage.h"

#include "foundation/texts/texts.h"
#include "foundation/ui/wheel_rule.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

ModulePage::ModulePage(const QString& className, const QString& caption, QWidget* parent)
    : QWidget(parent), className_(className) {
    setObjectName(className.mid(1));  // "TfrmPerson1" -> "frmPerson1"
    setWindowTitle(caption);
    installWheelRule();  // every form: the wheel scrolls it, not the box under the mouse
}

void ModulePage::refresh(PageRefresh) {}
void ModulePage::showSection(int) {}
void ModulePage::pageActivated(bool) {}

void ModulePage::showNotAvailable() {
    auto* note = new QLabel(texts::InLanguage("本版本尚未提供此页面", "This page is not available in this version"), this);
    note->setObjectName("lblNotAvailable");
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet("color: #808080; font-size: 16px;");
    auto* box = new QVBoxLayout(this);
    box->addWidget(note);
}

}  // namespace app
