// Page "企业管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmEnterprise1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmEnterprise1(QWidget* parent = nullptr);
};
