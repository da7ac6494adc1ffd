// The uninstaller's form: never shown; its one button does nothing.
#pragma once

#include <QWidget>

class QPushButton;

class TForm1 : public QWidget {
public:
    explicit TForm1(QWidget* parent = nullptr);
    QPushButton* Button1 = nullptr;
};
