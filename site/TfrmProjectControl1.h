// Page "项目管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmProjectControl1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmProjectControl1(QWidget* parent = nullptr);
};
