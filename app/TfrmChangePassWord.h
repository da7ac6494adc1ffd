// Password change of the logged-in operator, and the about window. Both are
// small modal windows of the main window's menus. UI thread only.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmChangePassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePassWord(QWidget* parent = nullptr);

    void RzButton1Click();  // change
    void RzButton2Click();  // leave
    void FormShow();

    // The last text the window showed (tests read it).
    const QString& lastText() const { return lastText_; }

    QLineEdit* Edit_OPW = nullptr;
    QLineEdit* Edit_NPW1 = nullptr;
    QLineEdit* Edit_NPW2 = nullptr;
    QPushButton* RzButton1 = nullptr;
    QPushButton* RzButton2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void say(const QString& text);
    void closeQueries();
    QString lastText_;
};

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    void RzBmpButton3Click();  // close

    QLabel* Label_Title = nullptr;
    QLabel* Label_Version = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
};
