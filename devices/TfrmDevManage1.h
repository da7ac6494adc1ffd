// Page "设备管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmDevManage1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmDevManage1(QWidget* parent = nullptr);
};
