// Page "实时监控": four channels, each bound to a terminal of the area tree,
// with the latest pass of that terminal (name, direction, time, two scene
// details, temperature, snapshot and comparison photo). Passes arrive
// through records::PassHub while the page is open; the page never polls.
// The device library decodes no stream: a channel's video panel shows the
// terminal's latest snapshot and says that live video is not available.
// UI thread only.
#pragma once

#include <QString>
#include <array>

#include "foundation/ui/modulepage.h"
#include "records/live_channels.h"
#include "records/pass_intake.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDemoFun_Unit;

class TfrmRealTime1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmRealTime1(QWidget* parent = nullptr);

    // Rebuilds the tree and the channel table from the database.
    void CoountDevArea();
    // One pass (thirteen texts as the intake gives them).
    void ShowRecord(const QString& code, const QString& name, const QString& type, const QString& detail1,
                    const QString& detail2, const QString& passTime, const QString& devArea, const QString& devName,
                    const QString& direction, const QString& devIp, const QString& snapPath,
                    const QString& facePath, const QString& temperature);
    // Fills panel n (1..4).
    void GBoxShowRecord(int channel, const QString& shownName, const QString& detail1, const QString& detail2,
                        const QString& passTime, const QString& devArea, const QString& devName,
                        const QString& direction, const QString& snapPath, const QString& facePath,
                        const QString& temperature);
    void InitSceneMarShow();
    // Applies the page's caption table (loaded by InitSceneMarShow).
    void ChangeCurrColor();
    void refresh(app::PageRefresh what) override;
    // The device wrapper of the shell (the page's own stateless one when unset).
    void setDeviceWrapper(TDemoFun_Unit* w) { demo_ = w; }

    // Handlers.
    void RzBitBtn2Click();     // bind the checked terminals to the channels
    void RzBmpButton1Click();  // release the checked terminals
    void RzBmpButton3Click();  // open the doors of the checked terminals
    void RzBmpButton20Click(); // search

    // Tree node of a terminal ("name;ip"), null when none.
    QTreeWidgetItem* terminalNode(const QString& ip) const;

    QWidget* RzPanel1 = nullptr;
    QLineEdit* Edit_Address1 = nullptr;
    QPushButton* RzBmpButton20 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
    QTreeWidget* RzCheckTree2 = nullptr;
    QWidget* RzP2 = nullptr;
    struct Channel {
        QWidget* box = nullptr;        // GBoxn
        QLabel* title = nullptr;       // Labeln_1
        QLabel* video = nullptr;       // ICE0n
        QLabel* videoNote = nullptr;   // says that live video is not available
        QLabel* snapshot = nullptr;    // Imagen_1
        QLabel* comparison = nullptr;  // Imagen_2
        // Rows 1..3: [row][0 left caption, 1 left value, 2 right caption, 3 right value].
        std::array<std::array<QLabel*, 4>, 3> rows{};
    };
    std::array<Channel, 4> channels;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void connectHub();
    void onPass(const records::StoredPass& p);
    void showChannelState(int index);
    std::vector<records::CheckedTerminal> checkedTerminals(bool* anyChecked) const;
    TDemoFun_Unit& demo();
    QObject* hub_ = nullptr;
    TDemoFun_Unit* demo_ = nullptr;
    // Channel titles and the state of an unbound channel in the current language.
    std::array<QString, 4> channelTitles_;
    QString notConnected_;
};
