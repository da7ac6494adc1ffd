// The frame of the units and teams pages: filter bar with query, reset,
// add, edit and delete; the paged grid with its page check over the mark
// column, select-all and export of the marked rows; the editor panel with
// its add and edit button bars and the edit run over the marked rows; the
// delete loop over the marked rows. Members give their fields, filter,
// saves, guards and words. UI thread.
#pragma once

#include <QWidget>

#include "foundation/grid/PagedGrid.h"
#include "site/units.h"

class QFormLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;

namespace site {

// The member's words (Simplified Chinese with English).
struct ListWords {
    grid::Text caption;     // form caption
    grid::Text addTitle;    // editor heading while adding
    grid::Text editTitle;   // editor heading while editing
    grid::Text exportTitle;
    grid::Text exportDone;
    grid::Text editNone;    // edit with nothing marked
    grid::Text editMore;    // the edit run's question
    grid::Text editDone;    // the edit run's end
    grid::Text deleteNone;
    grid::Text deleteAsk;
    grid::Text deleteFailed;  // followed by the error text
};

// Column widths of the grid (columns 2 on), and how a wide grid spreads.
struct ColumnWidths {
    std::vector<int> widths;
    int base = 0, count = 0;
};

class ListPage : public QWidget {
    Q_OBJECT
public:
    ListPage(db::Connection& c, const grid::Member& m, std::vector<grid::Column> columns, const ListWords& words,
             ColumnWidths widths, QWidget* parent);

    // The listing (13.120 algorithm 1) and its buttons.
    bool QueryFirstPage();
    void btnQueryClick();
    virtual void btnResetClick() = 0;
    // Editor.
    void RzBmpButton1Click();  // open for adding
    void btnEditClick();       // open on the marked row with the highest key
    void btnSaveClick();
    void btnAddContinuationClick();
    void btnEditContinuClick();
    void btnCancelClick();
    void RzBitBtn7Click();  // close (also "X")
    void RzBmpButton2Click();  // delete the marked rows
    // Export of the marked rows.
    void btnSelectExportClick();
    void RzBitBtn1Click();
    void RzBmpButton8Click();
    void Timer_ShowGox4Timer();
    void FormShow();

    grid::PagedGrid* grid() const { return grid_; }
    bool editorOpen() const;
    bool continueWithNext() const { return ContinueWithNext; }
    int editMode() const { return EditMode; }

    QWidget* rzpnlVisitorManageTop = nullptr;
    QHBoxLayout* filterBar = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* RzBmpButton2 = nullptr;
    QPushButton* btnSelectExport = nullptr;
    QFrame* rzpnlVisitorInfo = nullptr;
    QLabel* RzLabel1 = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QLineEdit* Edit_Vis_AutoId = nullptr;
    QFormLayout* editorForm = nullptr;
    QScrollArea* editorScroll = nullptr;
    QWidget* rzpnladdedit = nullptr;
    QPushButton* btnAddContinuation = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* rzpnlEditContinu = nullptr;
    QPushButton* btnEditContinu = nullptr;
    QPushButton* RzBitBtn7 = nullptr;
    QFrame* RzPanel17 = nullptr;
    QWidget* RzPanel44 = nullptr;
    QProgressBar* RzProgressStatus3 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBmpButton8 = nullptr;
    QTimer* Timer_ShowGox4 = nullptr;

signals:
    // UpDatePName / UpDateTIName of the main window.
    void unitsChanged();
    void teamsChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    // The member's parts.
    virtual grid::Where filter() const = 0;
    virtual void ClearEditor() = 0;
    // The editor's "重置": its list (type or unit) back to item 0 as well.
    virtual void resetEditorList() = 0;
    // Fills the editor from the marked row with the highest key: 1 found,
    // 0 none marked, -1 database failure.
    virtual int LoadMarkedIntoEditor() = 0;
    // Checks and saves; shows its own messages; true on success.
    virtual bool SaveNew() = 0;
    virtual bool SaveEdited() = 0;
    virtual Delete deleteOne(const Marked& row, QString* error) = 0;
    virtual QString refusal(Delete why, const QString& name) const = 0;
    // The export cells of the row the query stands on (data columns 2 on).
    virtual QStringList exportCells(db::Query& q) const = 0;
    // After a save or delete: the main window's name refreshes.
    virtual void notifySaved(bool edit) = 0;
    // After an edit run with no row left marked: list again from page 1.
    virtual bool requeryAfterRun() const { return false; }

    void say(const grid::Text& t, const QString& detail = {}) const;
    bool ask(const grid::Text& t) const;
    void placeEditor();
    void openEditor(bool adding);

    db::Connection& conn_;
    grid::Member member_;
    ListWords words_;
    ColumnWidths widths_;
    grid::PagedGrid* grid_ = nullptr;
    int EditMode = 0;  // 0 adding, 2 editing
    QString LoadedName;
    bool ContinueWithNext = false;
};

}  // namespace site
