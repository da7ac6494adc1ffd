// The uninstaller's hidden form.
#include "uninstall/TForm1.h"

#include <QPushButton>

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Form1");
    Button1 = new QPushButton("Button1", this);
}
