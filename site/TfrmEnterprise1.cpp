// Page "企业管理".
#include "site/TfrmEnterprise1.h"

TfrmEnterprise1::TfrmEnterprise1(QWidget* parent) : app::ModulePage("TfrmEnterprise1", "企业管理", parent) {
    showNotAvailable();
}
