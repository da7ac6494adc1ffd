// Page "实时监控".
#include "records/TfrmRealTime1.h"

TfrmRealTime1::TfrmRealTime1(QWidget* parent) : app::ModulePage("TfrmRealTime1", "实时监控", parent) {}
