// Page "项目管理".
#include "site/TfrmProjectControl1.h"

#include <QVBoxLayout>

#include "boards/TfrmTvManage.h"

// The project menu hosts the display-board page; its other tiles are not in
// this version.
TfrmProjectControl1::TfrmProjectControl1(QWidget* parent) : app::ModulePage("TfrmProjectControl1", "项目管理", parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new TfrmTvManage(this));
}
