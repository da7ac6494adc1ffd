// Page "考勤管理".
#include "attendance/TfrmCwControl1.h"

TfrmCwControl1::TfrmCwControl1(QWidget* parent) : app::ModulePage("TfrmCwControl1", "考勤管理", parent) {}
