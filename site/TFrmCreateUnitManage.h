// Page "项目参建单位": the participating units of the project in the paged
// grid, filtered by name, credit code and participation type; added,
// edited (one marked unit after the other), deleted and exported.
#pragma once

#include "site/list_page.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

class TFrmCreateUnitManage : public site::ListPage {
    Q_OBJECT
public:
    TFrmCreateUnitManage(db::Connection& c, QWidget* parent = nullptr);

    void btnResetClick() override;
    void cbbAreaChange();
    // Placeholders: "Edit" greys the empty fields, "Save" empties those
    // that still show them (the fields use Qt placeholders, so "Save" has
    // nothing to remove).
    void ApplyEditorPlaceholders(const QString& mode);

    QLineEdit* edtVQryName = nullptr;
    QLineEdit* edtQryCode = nullptr;
    QComboBox* cbbType = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtCreditCode = nullptr;
    QComboBox* cbbParticipationType = nullptr;
    QComboBox* cbbArea = nullptr;
    QComboBox* cbbArea2 = nullptr;
    QDateEdit* DtInDate = nullptr;
    QDateEdit* DtOutDate = nullptr;
    QLineEdit* edtPerName = nullptr;
    QLineEdit* edtPerPhone = nullptr;

protected:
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

private:
    // The editor's unit, or false after a refusal message.
    bool editorUnit(site::Unit* u, bool edit);
};
