// The group pages of the parameter panel beyond the network group: basic,
// recognition, peripheral, video, serial port, device information, device
// maintenance (clock, reboot, reset, firmware) and configuration
// maintenance. Built into the panel's group widgets; device calls run off
// the user-interface thread through the panel.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "devices/firmware.h"
#include "devices/maintenance.h"
#include "devices/param_groups.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;
class QTimer;
class QWidget;
class TfrmDevManage1;

namespace devices {

class ParamGroupPages : public QObject {
public:
    explicit ParamGroupPages(TfrmDevManage1& page);
    ~ParamGroupPages() override;
    // After the frame has opened group n: its queries.
    void open(int n);
    // Joins the workers.
    void stop();

    // Chooses a path: kind "png", "firmware", "folder" or "config"; "" when
    // cancelled. Tests replace it.
    std::function<QString(const QString& kind)> choosePath;

    QComboBox* combo(const QString& name) const;
    QLineEdit* edit(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QPushButton* button(const QString& name) const;
    QSlider* slider(int n) const;
    QLabel* label(const QString& name) const;

    BasicValues basicValues() const;
    RecognitionValues recognitionValues() const;
    PeripheralValues peripheralValues() const;
    VideoValues videoValues() const;
    SerialValues serialValues() const;
    void showBasic(const BasicValues& v);
    void showRecognition(const RecognitionValues& v);
    void showPeripheral(const PeripheralValues& v);
    void showVideo(const VideoValues& v);
    void showSerial(const SerialValues& v);

    // Actions (the buttons call these).
    void writeGroup(const QString& code);       // "Set00", "Set01", "Set02"
    void uploadUiPicture();
    void setVideo();
    void setSerial();
    void setClock();
    void setReboot();
    void reboot();
    void factoryReset();
    void startUpgrade();
    void exportConfig();
    void importConfig();
    void exportLogs();
    void clockTick();
    bool upgradeRunning() const { return upgrade_ != nullptr; }

    QProgressBar* RzProgressStatus1 = nullptr;
    QGroupBox* GroupBox30 = nullptr;
    QLabel* Label73 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* logBusy = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QTimeEdit* DateTimePicker4 = nullptr;
    QTimeEdit* DateTimePicker1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RzRadioButton2 = nullptr;
    QTimer* Timer_TimeTimer = nullptr;

private:
    void build();
    QWidget* form(int group);
    void line(const QString& l);
    void lines(const QStringList& l);
    void inputFunctionChanged();
    void rangeCheck(QLineEdit* e, RangeCheck (*check)(const QString&));
    void upgradeEnded(int code);
    // Hands the configuration file `path` to `transfer` off the UI thread,
    // once it fits the terminal's path field.
    void transferConfig(const QString& path, int (*transfer)(int handle, const char* path));
    TfrmDevManage1& page_;
    std::map<QString, QComboBox*> combos_;
    std::map<QString, QLineEdit*> edits_;
    std::map<QString, QCheckBox*> checks_;
    std::map<QString, QPushButton*> buttons_;
    std::map<QString, QLabel*> labels_;
    QSlider* sliders_[4] = {};
    std::unique_ptr<MyThread35> writer_;
    std::unique_ptr<MyThread32> upgrade_;
    QString uiPicture_;
};

}  // namespace devices
