// Page "访客管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TFrmVisitorManage : public app::ModulePage {
    Q_OBJECT
public:
    explicit TFrmVisitorManage(QWidget* parent = nullptr);
};
