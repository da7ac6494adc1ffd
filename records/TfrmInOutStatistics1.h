// Page "进出统计": entries and exits of FC_InOut per hour of a day, per day
// of a range or per month of a year, for a device area (with the areas
// below it) and a terminal, as a bar chart of two series. Strangers are
// never counted. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "foundation/ui/modulepage.h"
#include "records/filter_trees.h"
#include "records/inout_stats.h"

class QCategoryAxis;
class QBarSeries;
class QValueAxis;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TfrmInOutStatistics1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmInOutStatistics1(QWidget* parent = nullptr);

    void CoountDevArea1();
    void RzCBox_DevAreaChange();
    void RzComboBox1Change();
    void RzBmpButton1Click();
    void RzBmpButton13Click();
    void refresh(app::PageRefresh what) override;
    void setTreeSource(records::FilterTreeSource* source) { trees_ = source; }

    // What the chart shows: one label per slot, a value per series (-1: an
    // empty point).
    struct Point {
        QString label;
        int in = 0, out = 0;
    };
    const std::vector<Point>& points() const { return points_; }
    int pointsPerPage() const { return perPage_; }
    // Every how many slots a label is shown on the time axis (1: all).
    int labelStep() const { return labelStep_; }
    QCategoryAxis* timeAxis() const { return xAxis_; }
    QValueAxis* countAxis() const { return yAxis_; }

    QComboBox* RzComboBox1 = nullptr;  // mode
    QComboBox* RzCBox_DevArea = nullptr;
    QComboBox* RzCBox_Dev = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLabel* LabelTo = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QComboBox* RzComboBox2 = nullptr;  // year
    QLabel* Label7 = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton13 = nullptr;
    QChartView* chartView = nullptr;
    QChart* Chart4 = nullptr;
    QBarSet* inSet = nullptr;
    QBarSet* outSet = nullptr;

private:
    void draw();
    // Labels on the time axis: all that fit, else every n-th slot's.
    void placeLabels();

    records::FilterTreeSource* trees_;
    std::vector<records::TreeEntry> areas_;
    std::vector<Point> points_;
    int perPage_ = 25;
    QBarSeries* series_ = nullptr;
    QCategoryAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
    int labelStep_ = 1;
};
