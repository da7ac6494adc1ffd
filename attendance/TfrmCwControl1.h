// Page "考勤管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmCwControl1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmCwControl1(QWidget* parent = nullptr);
};
