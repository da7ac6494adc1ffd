// Page "系统维护" of the main window.
#pragma once

#include "app/ui/modulepage.h"

class TfrmSysmanger : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmSysmanger(QWidget* parent = nullptr);
};
