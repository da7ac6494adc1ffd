// Page "考勤管理": the attendance hub. A bar of six groups opens one
// attendance page at a time in the single tab sheet beside it; the main
// window's size and organisation-name notifications reach the open page
// through it. UI thread only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <array>
#include <functional>

#include "attendance/TfrmCWShifts1.h"
#include "attendance/Tfrmcwdepartment1.h"
#include "attendance/TfrmCWSign1.h"
#include "attendance/Tfrmcwperson1.h"
#include "attendance/reports/TfrmCWTotal1.h"
#include "foundation/ui/modulepage.h"

namespace db {
class Connection;
}

class TfrmCwControl1 : public app::ModulePage {
    Q_OBJECT
public:
    // The program's page: the data module's connection and the scene setting.
    explicit TfrmCwControl1(QWidget* parent = nullptr);
    TfrmCwControl1(db::Connection& conn, int scene, QWidget* parent = nullptr);
    ~TfrmCwControl1() override;

    // Makes the page of a group with `parent` as its owner; null = failure.
    using PageMaker = std::function<QWidget*(QWidget* parent)>;
    // Replaces the maker of group 1..6 (tests plant failures through it).
    void setPageMaker(int group, PageMaker maker);

    void Show_CW(int group);
    void CreateTabSheet(int group, int tabNumber);
    void frmCwControlMaxMin();
    void UpDatePName_CW();
    void ShowScene();
    void ChangeCurrColor();
    void FormShow();
    void Timer_ShowTimer();
    // Group events (RzGroup4MouseMove ... RzGroup7MouseDown), by group number.
    void groupMouseMove(int group);
    void groupMouseLeave(int group);
    void groupMouseDown(int group);

    void refresh(app::PageRefresh what) override;
    void showSection(int section) override;

    int currentGroup() const { return current_; }
    bool reportMenuShown() const { return reportShown_ && report_; }
    // The embedded page (null when none) and the tab number of its sheet (-1 when none).
    QWidget* embeddedPage() const { return embedded_; }
    int sheetTag() const;
    QPushButton* group(int number) const;
    bool highlighted(int number) const;

    TfrmCWShifts1* shiftsPage() const { return shiftsOpen_ ? shifts_.data() : nullptr; }
    Tfrmcwdepartment1* departmentPage() const { return departmentOpen_ ? department_.data() : nullptr; }
    Tfrmcwperson1* personPage() const { return personOpen_ ? person_.data() : nullptr; }
    TfrmCWSign1* signPage() const { return signOpen_ ? sign_.data() : nullptr; }
    TfrmCWTotal1* reportMenu() const { return reportMenuShown() ? report_.data() : nullptr; }

    QFrame* gbarModule = nullptr;
    QTabWidget* cxPageMain = nullptr;
    QTimer* Timer_Show = nullptr;
    // Groups 1..6 in bar order: RzGroup4, RzGroup5, RzGroup2, RzGroup6, RzGroup1, RzGroup7.
    QPushButton *RzGroup4 = nullptr, *RzGroup5 = nullptr, *RzGroup2 = nullptr, *RzGroup6 = nullptr,
                *RzGroup1 = nullptr, *RzGroup7 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void setHighlighted(int number, bool on);
    QWidget* makePage(int group, QWidget* parent);
    void clearMarks();

    db::Connection& conn_;
    int scene_;
    int current_ = 0;
    std::array<PageMaker, 6> makers_{};
    QPointer<QWidget> embedded_;
    // Open marks and references of the pages that take notifications.
    bool shiftsOpen_ = false, departmentOpen_ = false, personOpen_ = false, signOpen_ = false;
    bool reportShown_ = false;
    QPointer<TfrmCWShifts1> shifts_;
    QPointer<Tfrmcwdepartment1> department_;
    QPointer<Tfrmcwperson1> person_;
    QPointer<TfrmCWSign1> sign_;
    QPointer<TfrmCWTotal1> report_;
};
