// Main window.
#include "app/TfrmFirstMain.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmFirstMain::TfrmFirstMain(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFirstMain");
    setWindowTitle("Vardeliq");
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(new QLabel("首页", PageControl1), "首页");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(1024, 700);
}
