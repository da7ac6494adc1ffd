// Window "Web版数据同步": the web edition's install folder, its database
// settings (iniconfig/DravikWebConfig.ini), and the one-time import run on
// the thread MyThread21 with its bars and log. One run at a time; "退  出"
// stops a run and waits for it.
#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmDataFromweb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataFromweb(QWidget* parent = nullptr);
    ~TfrmDataFromweb() override;

    void FormShow();
    void Readini();
    void RzButtonEdit3ButtonClick();
    // False when nothing started (a message told why, or a run goes on).
    bool RzBitBtn5Click();
    void RzBitBtn2Click();
    void Button1Click();

    bool running() const { return running_; }
    // Waits for the running import (window events go on meanwhile).
    void waitForRun();

    // The folder dialog; tests answer it (empty = cancelled).
    std::function<QString()> chooseFolder;

    QLineEdit* RzButtonEdit3 = nullptr;
    QPushButton* RzButtonEdit3Browse = nullptr;
    QPushButton* RzBitBtn5 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;
    QLabel* RzLabel2 = nullptr;
    QProgressBar* RzProgressStatus2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* Edit_ServerIP = nullptr;
    QLineEdit* Edit_Port = nullptr;
    QLineEdit* Edit_Username = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLineEdit* Edit_Database = nullptr;
    QPushButton* Button1 = nullptr;

signals:
    void runFinished(bool ok);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    int box(const QString& caption, const QString& text, const QStringList& buttons = {});
    std::shared_ptr<std::atomic<bool>> stop_;
    bool running_ = false;
};
