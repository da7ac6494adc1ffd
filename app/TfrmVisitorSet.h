// Visitor settings page of the system maintenance page: the visitor
// terminals, the audit mode and how long a visitor stays valid.
#pragma once

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmVisitorSet : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVisitorSet(QWidget* parent = nullptr);

    void FormShow();
    void Timer_ShowInitTimer();  // loads the page
    void btnSaveClick();
    void RzRadioButton1Click();  // deadline mode
    void RzRadioButton2Click();  // duration mode
    void RzComboBox6Change();    // hours
    void rzdtmpckrvalidTimeChange();
    void rzchckbxSetClick();

    // "Now" for the duration window; tests pin it.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    const QString& windowText() const { return windowText_; }

    QLabel* rzpnlValid = nullptr;
    QTreeWidget* RzCheckTree1 = nullptr;
    QCheckBox* rzchckbxSet = nullptr;
    QRadioButton* RzRadioButton1 = nullptr;
    QRadioButton* RzRadioButton2 = nullptr;
    QTimeEdit* rzdtmpckrvalidTime = nullptr;
    QComboBox* RzComboBox6 = nullptr;
    QLabel* RzLabel1 = nullptr;
    QLabel* RzLabelWindow = nullptr;
    QPushButton* btnSave = nullptr;
    QTimer* Timer_ShowInit = nullptr;

signals:
    // Saved: the visitor management page re-reads the settings.
    void settingsSaved();

protected:
    void showEvent(QShowEvent* e) override;

private:
    int hours() const;
    QString storedMode_;  // mode of the last row shown
    QString windowText_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};
