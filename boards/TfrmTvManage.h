// Page "项目电视管理": the display boards of the construction site. Lists the
// boards with their on-line state, starts a sweep, edits a board (name,
// address, template, text or picture notice, linked terminals), deletes one
// or all, and after a save has the board service send everything again.
// A self-contained page that a tile of the project menu hosts; UI thread.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;

namespace app {
class ClickableLabel;
}
namespace boards {
class SweepObserver;
}

class TfrmTvManage : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTvManage(QWidget* parent = nullptr);
    ~TfrmTvManage() override;

    void FormShow();
    void btnSearchTvClick();
    void btnSearchClick();
    void TreeView1Change();
    void btnEditClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancleClick();
    void rbModelWordClick();
    void imgIDCClick();
    void edtTvDevIPChange();
    void Timer1Timer();
    void FillBoardList();

    // The picture file the page asks for (a file dialog; tests replace it).
    std::function<QString()> chooseFile;

    QLineEdit* Edit_Address1;
    QPushButton *btnSearchTv, *btnSearch, *btnEdit, *btnDel, *btnAdd;
    QTreeWidget* TreeView1;
    QLabel* lblListen;  // the service's listeners that could not bind
    QLineEdit *edtModelName, *edtTvDevIP;
    QComboBox* cbbModelSelect;
    QComboBox* cbbDevice;  // the hidden terminal list
    QRadioButton *rbModelWord, *rbmodelPic;
    QPlainTextEdit* mmoNotice;
    QGroupBox* rzpnlpic;
    app::ClickableLabel* imgIDC;
    QTreeWidget* RzCheckTree1;
    QPushButton *btnSave, *btnCancle;
    QFrame* savePanel;
    QWidget* leftBar;
    QTimer* Timer1;

    int selectedKey() const { return key_; }
    const QString& editMode() const { return mode_; }
    const QString& picturePath() const { return picturePath_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillTerminals();
    void showBoard(int key);
    void clearEditor();
    void showPlaceholders();
    void showTextPanel(bool text);
    void sweepIdle();
    QString linkedText(bool* anyTicked) const;
    bool validateAndUpdate();
    void clearPicture();

    int key_ = -1;        // -1 nothing, 0 the root, otherwise TV_AutoId
    QString mode_;        // "edt" while editing
    QString picturePath_; // "AdPic/" + name of the picture chosen last
    QString input_;       // the editors' placeholder in the language
    QString searchWord_;  // the search box's placeholder
    bool shown_ = false;
    bool checkingIp_ = false;
    std::shared_ptr<boards::SweepObserver> sweep_;
};
