// Page "工人管理".
#include "site/TfrmWorker1.h"

TfrmWorker1::TfrmWorker1(QWidget* parent) : app::ModulePage("TfrmWorker1", "工人管理", parent) {
    showNotAvailable();
}
