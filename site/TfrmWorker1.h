// Page "工人管理" of the main window.
#pragma once

#include "foundation/ui/modulepage.h"

class TfrmWorker1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmWorker1(QWidget* parent = nullptr);
};
