// Page "门禁管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmAccessControl1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmAccessControl1(QWidget* parent = nullptr);
};
