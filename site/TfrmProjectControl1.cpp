// Page "项目管理".
#include "site/TfrmProjectControl1.h"

TfrmProjectControl1::TfrmProjectControl1(QWidget* parent) : app::ModulePage("TfrmProjectControl1", "项目管理", parent) {
    showNotAvailable();
}
