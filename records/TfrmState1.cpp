// Page "实时记录".
#include "records/TfrmState1.h"

TfrmState1::TfrmState1(QWidget* parent) : app::ModulePage("TfrmState1", "实时记录", parent) {}
