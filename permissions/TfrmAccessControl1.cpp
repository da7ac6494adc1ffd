// Page "门禁管理".
#include "permissions/TfrmAccessControl1.h"

TfrmAccessControl1::TfrmAccessControl1(QWidget* parent) : app::ModulePage("TfrmAccessControl1", "门禁管理", parent) {}
