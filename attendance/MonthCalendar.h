// The month calendar of the scheduling pages: a bar with the year box, the
// month box, "<", ">" and "今天", the weekday headers and 42 day cells drawn
// by one widget, and the day menu with the four schedule commands.
// UI thread only. "Today" is injectable (tests pin it).
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

#include "attendance/calendar.h"

class QComboBox;
class QPushButton;
class QFrame;

namespace attendance {

class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

    // Rows of the shown owner for a range of day keys; unset: no owner.
    using DaySource = std::function<std::vector<OwnerDay>(int firstKey, int lastKey)>;
    void setDaySource(DaySource source);
    void setToday(const QDate& today);  // refills the year box and redraws
    QDate today() const { return today_; }

    // Month redraw (RzComboBox4Change): clear, draw the displayed month, lay the rows.
    void redraw();
    void showMonth(int year, int month);
    YearMonth shown() const;
    const MonthView& view() const { return view_; }

    // Navigation ("<", ">", "今天").
    void previousClick();
    void nextClick();
    void todayClick();

    // A click on cell k (0-41): the day menu opens beside it when the cell
    // has a day and is enabled.
    void cellClick(int k);
    int clickedCell() const { return clicked_; }
    bool menuShown() const;
    QRect menuGeometry() const;
    QRect cellRect(int k) const;
    void hideMenu();
    DayMenuItems menuItems() const;

    // After a command: the clicked cell shows a normal shift just set in
    // blue (kind 2 or 3), or the kept cycle shift / nothing after a delete.
    void setClickedCell(const QString& shift, int kind, DayCell::Tone tone);
    // The previously marked cell goes back to the window-text colour; the
    // clicked cell becomes the previously marked one.
    void passMark();

    // The colour a cell's shift label is drawn in.
    static QColor toneColour(DayCell::Tone tone);

signals:
    void normalShiftChosen();   // "普通班次选择"
    void deleteNormalChosen();  // "删除普通班次"
    void cycleChosen();         // "周期排班选择"
    void deleteCycleChosen();   // "删除周期排班"
    void monthChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int cellSize() const;
    int gridTop() const;
    void fillYears();
    void applyTexts();

    QDate today_;
    DaySource source_;
    MonthView view_;
    int clicked_ = -1;
    int previousMarked_ = -1;
    bool filling_ = false;

public:
    QComboBox* RzComboBox3 = nullptr;  // years, "yyyy年"
    QComboBox* RzComboBox4 = nullptr;  // months, "mm月"
    QPushButton* RzBitBtnPrev = nullptr;
    QPushButton* RzBitBtnNext = nullptr;
    QPushButton* RzBitBtnToday = nullptr;
    QFrame* RzPanel3 = nullptr;  // day menu
    QPushButton* Label8 = nullptr;   // 普通班次选择
    QPushButton* Label9 = nullptr;   // 删除普通班次
    QPushButton* Label10 = nullptr;  // 周期排班选择
    QPushButton* Label11 = nullptr;  // 删除周期排班
};

}  // namespace attendance
