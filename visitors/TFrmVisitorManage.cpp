// Page "访客管理".
#include "visitors/TFrmVisitorManage.h"

TFrmVisitorManage::TFrmVisitorManage(QWidget* parent) : app::ModulePage("TFrmVisitorManage", "访客管理", parent) {
    showNotAvailable();
}
