// Page "统计报表": nine report tiles and the page area that embeds the report
// page of a clicked tile, one page at a time. UI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace db {
class Connection;
}
namespace reports {
class ReportPage;
}

// The open flag and page of each of the nine report pages (tile order);
// at most one flag is set: the page embedded now. Shared with the hub.
struct ReportPageRegistry {
    std::array<bool, 9> open{};
    std::array<QPointer<QWidget>, 9> page{};
    void clear() {
        open.fill(false);
        for (auto& p : page) p = nullptr;
    }
};
ReportPageRegistry& reportPages();

class TfrmCWTotal1 : public QWidget {
    Q_OBJECT
public:
    TfrmCWTotal1(db::Connection& c, int scene, QWidget* parent = nullptr);
    ~TfrmCWTotal1() override;

    void FormShow();
    void InitCWTotalColor();
    void ImageClick(int tile);  // Image1Click .. Image9Click
    void CreateTabSheet(int tile);
    void RzPShow();
    void frmCWTotalMaxMin();
    void frmCWTotal_CW();
    // The embedded page, or null.
    reports::ReportPage* embedded() const;
    int embeddedTile() const { return tag_; }
    bool pageAreaShown() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 9> Images{};
    QStackedWidget* cxPageMain = nullptr;

private:
    db::Connection& conn_;
    int scene_;
    QWidget* tiles_ = nullptr;
    int tag_ = -1;
};
