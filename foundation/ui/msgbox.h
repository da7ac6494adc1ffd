// The program's own modal message box and its five operations: two take a
// key into the message table, three a ready text. The answer of a two-button
// box is read from MessageBoxAnswer right after the call. Tests answer boxes
// through a responder, so no box ever blocks a test run.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;
class QWidget;

namespace app {

// Gets the box's title, the text as the text label shows it (wrapped) and
// the button captions; returns 1 for the first button, 2 for the second,
// 0 for a box closed without either.
using MessageBoxResponder = std::function<int(const QString& title, const QString& text, const QStringList& buttons)>;

// Installs (or, with an empty function, removes) the responder.
void setMessageBoxResponder(MessageBoxResponder r);

// Shows a box with these texts and one or two buttons (none given: the OK
// caption of the current language). Returns 1 / 2 / 0 as the responder and
// sets MessageBoxAnswer. Callable from any thread: a worker's call runs on
// the UI thread and waits for it. When the box closes, the keyboard focus
// goes back to the control that had it.
int showMessageBox(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);

// The texts of the box; keeps its values from one call to the next.
struct TMessageStr {
    QString Title;
    QString Text;
    QString FirstButton;
    QString SecondButton;  // empty for a one-button box
};
extern TMessageStr MessageBoxContent;  // UI thread
// 1 when the first button closed the last box, 0 for the second or a close
// without either button; 0 at start.
extern std::atomic<std::uint8_t> MessageBoxAnswer;

// The five operations; `language` is CurrentLanguage unless the caller wants
// another. Each returns after the box has closed.
void ShowMessageBox(int key, int language);
void ShowMessageBox_exception(int key, int language, const QString& detail);
void ShowMessageBoxEx(const QString& text, int language);
void ShowMessageBoxEx_Choose(const QString& text, int language);
void ShowMessageBoxEx_ChooseEx(int key, int language);

// Bitmap buttons (named "RzBmpButton...": the title bar's, the tiles' and
// the pages' tool buttons) take no keyboard focus and are never a default
// button, so that Enter after a box presses none of them. Installed once on
// the application; holds for every such button polished afterwards.
void installToolButtonRule();

// Inserts a CR where a run of single-byte characters reaches the box width:
// after 48 characters the first time, after 49 after each inserted break; a
// wide character or a CR of the text restarts the count.
QString WrapMessageText(const QString& text);

// The box window. Created per call, shown modally, destroyed afterwards.
class TfrmMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessageBox(QWidget* parent = nullptr);
    // Puts the content into the controls and places the buttons and text.
    void prepare(const TMessageStr& content);
    void RzButton1Click();  // answer 1
    void RzButton2Click();  // answer 0
    int answer() const { return answer_; }  // 1 first, 2 second, 0 neither

    QFrame* Panel_Title = nullptr;
    QLabel* Label_Title = nullptr;
    QFrame* Panel_Text = nullptr;
    QLabel* Label_Text = nullptr;
    QFrame* Panel_Buttons = nullptr;
    QPushButton* RzButton1 = nullptr;
    QPushButton* RzButton2 = nullptr;

private:
    int answer_ = 0;
};

}  // namespace app
