// Page "设备管理".
#include "devices/TfrmDevManage1.h"

TfrmDevManage1::TfrmDevManage1(QWidget* parent) : app::ModulePage("TfrmDevManage1", "设备管理", parent) {}
