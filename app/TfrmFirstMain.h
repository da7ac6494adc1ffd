// Main window: hosts the module pages in tabs.
#pragma once

#include <QDialog>

class QTabWidget;

class TfrmFirstMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFirstMain(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
};
