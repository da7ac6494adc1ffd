// Page "门禁管理": the access-control menu. A bar of eight entries opens one
// work page at a time in the area beside it; entries the operator has no
// right to are hidden; the main window's refresh requests go to the open
// page. The pass-record pages belong to another subsystem: it registers a
// maker for their page indexes (registerPage), and the menu hosts them like
// its own.
#pragma once

#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <map>

#include "db/connection.h"
#include "foundation/ui/modulepage.h"

class TfrmAccessControl1 : public app::ModulePage {
    Q_OBJECT
public:
    // The program's page: the data module's connection, the logged-in operator
    // and the temperature setting.
    explicit TfrmAccessControl1(QWidget* parent = nullptr);
    TfrmAccessControl1(db::Connection& conn, const QString& userName, bool temperatureCheck, QWidget* parent = nullptr);
    ~TfrmAccessControl1() override;

    // Page indexes of the entries.
    enum Index { kBatchGrant = 1, kPermissionQuery = 2, kDownload = 3, kPassRecords = 4, kStatistics = 5,
                 kTemplates = 6, kCopy = 7, kTemperature = 8 };
    using PageMaker = std::function<app::ModulePage*(QWidget* parent)>;
    // A page of another subsystem for index 4, 5 or 8 (set at start-up).
    static void registerPage(int index, PageMaker maker);

    void CreateTabSheet(int index);
    void Init_RzGroupcaptionfont();
    void CheckOperatorRights();
    void Temperature_Check();
    void Timer_ShowInitTimer();
    void Show_PowerMode();
    void Show_PersonPower();
    void Show_UPDatePerson();
    void Show_SelectInOut();
    void TemperatureSelectShow();
    void PersonPower_DownShow();
    void PersonPower_Check();
    // Chooses an entry as a click on it does.
    void chooseEntry(int index);

    void refresh(app::PageRefresh what) override;
    void showSection(int section) override;
    void pageActivated(bool active) override;

    // The open-page register: the class of the tracked page that is open
    // (empty when none) and that page.
    QString openPageClass() const { return openClass_; }
    app::ModulePage* openPage() const { return open_; }
    int currentEntry() const { return current_; }
    QPushButton* entry(int index) const;

    QFrame* gbarModule;
    QTabWidget* cxPageMain;
    QFrame* RzPanel1;
    QTimer* Timer_ShowInit;
    QPushButton *RzGroup1, *RzGroup2, *RzGroup3, *RzGroup4, *RzGroup5, *RzGroup6, *RzGroup7, *RzGroup8;

signals:
    // A grant run starts (false) or ends (true): the main window locks its page area.
    void lockMainWindow(bool enabled);
    // A template was added or edited.
    void powerTemplatesChanged();

private:
    void build();
    void highlight(int index);
    app::ModulePage* makePage(int index, QWidget* parent);
    static QString windowTitleFor(const app::ModulePage* page);
    db::Connection& conn_;
    QString user_;
    bool temperatureCheck_;
    app::ModulePage* open_ = nullptr;
    QString openClass_;
    int current_ = 0;
    bool started_ = false;
    static std::map<int, PageMaker>& makers();
};
