// Login window: opens the database on a one-shot timer, offers the known
// operator names, checks name and password, remembers the last login, asks
// for the scene when none is set and logs in by itself after a restart by
// the watchdog. A successful login closes it with the modal result 6.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace app {
class ClickableLabel;
}

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kScenes = 5;
    explicit TfrmLogin(QWidget* parent = nullptr);

    void FormShow();
    void Timer_ADOConnTimer();
    void rzpnlloginClick();  // interactive login
    void Image7Click();
    void RzEdit_PWKeyPress();  // Enter in the password box
    void RzButton1Click();     // login check of the automatic login
    void RzCBox_NameChange();
    void Image10Click();
    void RzEdit_PWClick();
    void RzEdit_PWExit();
    void img_1_upClick();
    void img_2_upClick();
    void img_3_upClick();
    void img_4_upClick();
    void img_5_upClick();
    void Image1_1Click();  // confirm the scene
    void rzpnlokClick();
    void Image2Click();  // exit
    void rzpnlExitClick();
    void Image2_1Click();
    void Button1Click();

    // Automatic login after a watchdog restart (RunFlag "1").
    void AutoLogin();
    // Shows the scene panel when no valid scene is set; true when shown.
    bool JudgeRzPanel1();
    int sceneChoice() const { return sceneChoice_; }
    // The password as typed (empty while the placeholder shows).
    QString password() const;
    bool placeholderShown() const { return placeholderShown_; }

    QLabel* Label_Title = nullptr;
    QFrame* Shape_Left = nullptr;
    QFrame* Shape_Right = nullptr;
    QComboBox* RzCBox_Name = nullptr;
    QLineEdit* RzEdit_PW = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    app::ClickableLabel* Image10 = nullptr;  // remember-password toggle
    app::ClickableLabel* Image7 = nullptr;   // login
    app::ClickableLabel* Image2 = nullptr;   // exit (title bar)
    app::ClickableLabel* rzpnlExit = nullptr;
    QPushButton* Button1 = nullptr;
    QFrame* RzPanel1 = nullptr;  // scene panel
    std::array<QFrame*, kScenes> sceneTiles{};
    std::array<QLabel*, kScenes> sceneCaptions{};
    std::array<app::ClickableLabel*, kScenes> imgUp{};    // img_1_up .. img_5_up
    std::array<app::ClickableLabel*, kScenes> imgDown{};  // img_1_down .. img_5_down
    app::ClickableLabel* Image1_1 = nullptr;  // confirm the scene
    app::ClickableLabel* Image2_1 = nullptr;  // exit from the scene panel
    QTimer* Timer_ADOConn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseScene(int scene);
    void showPlaceholder();
    void showPassword(const QString& pw);
    void setRemember(bool on);
    void rememberLogin(const QString& pw);
    void exitProgram();
    void refused();
    // Refuses the administrator (true) with the reason; the settings file
    // that cannot be read has a message of its own.
    bool adminRefused(const QString& pw);
    static QString adminLoginUnreadableText(int language);

    int sceneChoice_ = 0;
    bool placeholderShown_ = true;
};
