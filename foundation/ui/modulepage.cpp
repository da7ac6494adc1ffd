// Module page base.
#include "foundation/ui/modulepage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

ModulePage::ModulePage(const QString& className, const QString& caption, QWidget* parent)
    : QWidget(parent), className_(className) {
    setObjectName(className.mid(1));  // "TfrmPerson1" -> "frmPerson1"
    setWindowTitle(caption);
}

void ModulePage::refresh(PageRefresh) {}
void ModulePage::showSection(int) {}
void ModulePage::pageActivated(bool) {}

}  // namespace app
