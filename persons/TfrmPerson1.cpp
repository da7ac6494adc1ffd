// Page "人员管理".
#include "persons/TfrmPerson1.h"

TfrmPerson1::TfrmPerson1(QWidget* parent) : app::ModulePage("TfrmPerson1", "人员管理", parent) {}
