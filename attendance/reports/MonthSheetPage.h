// Pages "出勤工时", "出勤时间" and "出勤符号": the monthly sheets of the
// persons, rebuilt into FC_MonthTotal for a range of months and shown page
// by page. The three differ in their day columns and a few details.
#pragma once

#include <QHeaderView>

#include "attendance/reports/ScratchPage.h"
#include "attendance/reports/report_members.h"

namespace reports {

// Column titles "upper|lower" in two rows, equal neighbouring upper titles
// drawn as one ("1日" over "班段一", "班段二", "班段三").
class TwoLevelHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TwoLevelHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class MonthSheetPage : public ScratchPage {
    Q_OBJECT
public:
    MonthSheetPage(db::Connection& c, SheetKind kind, int scene, QWidget* parent, const QDateTime& now);

    void FormShow();
    void ShowScene() override;
    void InitDBGridEhColumns();  // times page: the day columns 120 wide
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;
    SheetKind kind() const { return kind_; }

    QDateTimeEdit* RzCBox_StartTime = nullptr;  // the frame's pickers, as months
    QDateTimeEdit* RzCBox_EndTime = nullptr;

private:
    void start(const Where& selection);
    SheetKind kind_;
    QDate today_;
};

}  // namespace reports

class TfrmCWWorkHour1 : public reports::MonthSheetPage {
    Q_OBJECT
public:
    TfrmCWWorkHour1(db::Connection& c, int scene, QWidget* parent = nullptr,
                    const QDateTime& now = QDateTime::currentDateTime())
        : MonthSheetPage(c, reports::SheetKind::Hours, scene, parent, now) {}
};

class TfrmCWWorkTime1 : public reports::MonthSheetPage {
    Q_OBJECT
public:
    TfrmCWWorkTime1(db::Connection& c, int scene, QWidget* parent = nullptr,
                    const QDateTime& now = QDateTime::currentDateTime())
        : MonthSheetPage(c, reports::SheetKind::Times, scene, parent, now) {}
};

class TfrmCWWorkSymbol1 : public reports::MonthSheetPage {
    Q_OBJECT
public:
    TfrmCWWorkSymbol1(db::Connection& c, int scene, QWidget* parent = nullptr,
                      const QDateTime& now = QDateTime::currentDateTime())
        : MonthSheetPage(c, reports::SheetKind::Symbols, scene, parent, now) {}
};
