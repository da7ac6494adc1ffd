// Page "实时监控" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmRealTime1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmRealTime1(QWidget* parent = nullptr);
};
