// Page "系统维护".
#include "app/TfrmSysmanger.h"

TfrmSysmanger::TfrmSysmanger(QWidget* parent) : app::ModulePage("TfrmSysmanger", "系统维护", parent) {}
