// Page "系统维护" of the main window: a group bar of seven configuration
// sub-pages, filtered by the operator's rights; the chosen sub-page fills the
// page control on the right, one sub-page at a time. UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "foundation/ui/modulepage.h"

class QFrame;
class QPushButton;
class QTabWidget;
class QTimer;
class TfrmSetSQL1;
class TfrmSystemSet1;

class TfrmSysmanger : public app::ModulePage {
    Q_OBJECT
public:
    // The sub-page classes of the group bar.
    enum class SubPage { SystemSet, VisitorSet, SetSQL, Role, Optor };

    explicit TfrmSysmanger(QWidget* parent = nullptr);

    // Shows a sub-page; a negative index does nothing, the index already
    // shown keeps its sub-page.
    void CreateTabSheet(SubPage kind, int index);
    void JudgeMainMenu1();
    void ChangeCurrColor();
    void FormShow();
    void Timer_ShowInitTimer();

    // Group handlers (in display order).
    void RzGroup1Click();  // 基础配置
    void RzGroup5Click();  // 访客设置
    void RzGroup6Click();  // 场景语言
    void RzGroup2Click();  // 数据库设置
    void RzGroup7Click();  // 数据库备份
    void RzGroup3Click();  // 角色定义
    void RzGroup4Click();  // 账户管理

    QWidget* currentSubPage() const { return current_.data(); }
    TfrmSystemSet1* systemSetPage() const;
    TfrmSetSQL1* setSqlPage() const;
    int currentIndex() const;

    QFrame* RzGroupBar1 = nullptr;
    std::vector<QPushButton*> groups;  // RzGroup1 .. RzGroup7 in display order
    QTabWidget* RzPageControl1 = nullptr;
    QTimer* Timer_ShowInit = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void highlight(QPushButton* group);
    QPushButton* group(const char* name) const;
    void freeSubPage();

    QPointer<QWidget> current_;
    QPushButton* chosen_ = nullptr;  // the highlighted group
    // The live sub-pages the follow-up calls reach.
    QPointer<QWidget> systemSet_;
    QPointer<QWidget> setSql_;
    bool shown_ = false;
};
