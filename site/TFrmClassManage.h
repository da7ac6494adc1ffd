// Page "项目班组管理": the work teams in the paged grid, filtered by name and
// unit; added, edited (one marked team after the other), deleted and
// exported. The unit lists are read when the page is shown.
#pragma once

#include <map>

#include "site/list_page.h"

class QComboBox;
class QLineEdit;

class TFrmClassManage : public site::ListPage {
    Q_OBJECT
public:
    TFrmClassManage(db::Connection& c, QWidget* parent = nullptr);

    void btnResetClick() override;
    void FillUnitCombos();
    QString GetUnitName(int unitId) const;
    void ApplyEditorPlaceholders(const QString& mode);

    QLineEdit* edtVQryName = nullptr;
    QComboBox* cbbType = nullptr;  // unit filter
    QLineEdit* edtName = nullptr;
    QComboBox* cbbParticipationType = nullptr;  // the editor's unit
    QLineEdit* edtPerName = nullptr;
    QLineEdit* edtIDNum = nullptr;
    QLineEdit* edtPerPhone = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    grid::Where filter() const override;
    void ClearEditor() override;
    void resetEditorList() override;
    int LoadMarkedIntoEditor() override;
    bool SaveNew() override;
    bool SaveEdited() override;
    site::Delete deleteOne(const site::Marked& row, QString* error) override;
    QString refusal(site::Delete why, const QString& name) const override;
    QStringList exportCells(db::Query& q) const override;
    void notifySaved(bool edit) override;
    bool requeryAfterRun() const override { return true; }

private:
    bool editorTeam(site::Team* t, bool edit);
    std::map<int, QString> unitNames_;  // of the lists, for the grid's unit column
};
