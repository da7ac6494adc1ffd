// Page "项目管理" of the construction-site scene: a bar of four tiles
// (project information, participating units, teams, display boards) shown
// by the operator's rights, and the page of the chosen tile hosted beside
// it, one at a time. The hosted page is published in hostedPages().
#pragma once

#include "foundation/ui/modulepage.h"
#include "site/hosted_pages.h"

class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace app {
class ClickableLabel;
}
namespace db {
class Connection;
}

class TfrmProjectControl1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmProjectControl1(QWidget* parent = nullptr);
    TfrmProjectControl1(db::Connection& c, const QString& operatorName, QWidget* parent = nullptr);
    ~TfrmProjectControl1() override;

    void FormShow();
    void Timer_ShowInitTimer();
    void CheckOperatorRights();
    // Hosts the page of tile `tile` (4, 5, 2 or 6); the shown one stays.
    void CreateTabSheet(int tile);
    void RzGroupMouseDown(int tile);  // RzGroup4MouseDown ... RzGroup6MouseDown
    void RzGroupMouseMove(int tile);
    void RzGroupMouseLeave(int tile);
    void refresh(app::PageRefresh what) override;

    QWidget* hosted() const { return hosted_; }
    int hostedTile() const { return hostedTile_; }
    app::ClickableLabel* tile(int number) const;
    // The tile last pressed (0 before any), for the whole run of the program.
    static int SelectedTile;

    app::ClickableLabel* RzGroup4 = nullptr;
    app::ClickableLabel* RzGroup5 = nullptr;
    app::ClickableLabel* RzGroup2 = nullptr;
    app::ClickableLabel* RzGroup6 = nullptr;
    QWidget* cxPageMain = nullptr;
    QWidget* RzPanel1 = nullptr;
    QTimer* Timer_ShowInit = nullptr;

signals:
    // A hosted page changed units or teams (the main window's UpDatePName / UpDateTIName).
    void unitsChanged();
    void teamsChanged();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void paintTile(int number, const char* band, const char* text);
    db::Connection& conn_;
    QString operator_;
    QVBoxLayout* host_ = nullptr;
    QWidget* hosted_ = nullptr;
    int hostedTile_ = 0;
};
