// Page "实时记录" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmState1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmState1(QWidget* parent = nullptr);
};
