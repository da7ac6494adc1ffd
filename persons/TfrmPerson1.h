// Page "人员管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmPerson1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmPerson1(QWidget* parent = nullptr);
};
