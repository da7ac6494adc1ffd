// The program's wrapper of the device network library: one object for the
// process, owned by the shell. Each method fills the library's request
// record from plain texts and numbers, makes the call and writes one line
// with the result to "SDKSend.txt" of the day's log folder. The object keeps
// no state: any thread may call any method at any time.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <Devlinka.h>

class TDemoFun_Unit {
public:
    TDemoFun_Unit();
    ~TDemoFun_Unit();
    TDemoFun_Unit(const TDemoFun_Unit&) = delete;
    TDemoFun_Unit& operator=(const TDemoFun_Unit&) = delete;

    // One line "date time::text" into the named file of today's folder.
    void WriteLog(const QString& text, const QString& fileName);

    // Handle of the added terminal, -1 when it cannot be added.
    int AddCamera(const QString& ip);
    // 0 when connected; `port` is the terminal's control port.
    int ConnCamera(int handle, int port, int timeoutSec);
    // Stops video, disconnects and frees the slot (each retried once after
    // 200 ms); the code of the last Dvk_DelCamera.
    int DisConnCamera(int handle);
    // 0 when the control link is connected.
    int QueryConnState(int handle);
    // The terminal's person count, -1 when the library fails.
    int QueryPersonNum(int handle);
    // "serial|version", "" on failure.
    QString QuerySysVersion(int handle);

    // Sends one person with one face (the picture file's bytes; a missing
    // file sends no picture). Validity texts: "FFFFFFFF" none, "00000000"
    // zero, else a date or date-time ("yyyy-mm-dd[ hh:nn:ss]"); a text that
    // is no date returns 6 without a call. Pass periods "hh:nn,hh:nn,...",
    // pass week as hex ("FE"). Names and ids are cut to their byte widths.
    int PersonUpdate(int handle, const QString& personId, const QString& name, const QString& personType,
                     const QString& icCard, const QString& idNumber, const QString& startTime,
                     const QString& endTime, const QString& picturePath, const QString& unused,
                     const QString& passPeriods, const QString& passWeek);
    int PersonDelete(int handle, const QString& personId);

    // Registers the real-time record (picture) callback.
    int RegImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user);
    // Registers the pushed-record callback with its mode (5). Not logged.
    int RegImageRecvNew(int handle, DvkRecordPushCallback cb, void* user, int mode);
    // Registers this workstation as the terminal's off-line record client:
    // 0 success, 3 the terminal is held by another client.
    int RegOffLineClient(int handle);

    int NETSetup(int handle, const QString& ip, const QString& mask, const QString& gateway, const QString& dns1,
                 const QString& dns2);
    // The handle argument is ignored: the device table's handle of `ip`
    // (-1 when the IP is not there) is used and logged.
    int GateSetup(int ignoredHandle, const QString& ip, int value);
    int FaceRegSnapOpt(int handle, int option);

    // The wrapper's own texts of result codes.
    static QString ResultText(int code);
    // Date text ('-', '.', '/' or '\' between the parts, year first) to a
    // date-time; an invalid date-time for an empty or unreadable text.
    static QDateTime TextToDateTime(const QString& text);
    // Tighter portrait crop around the face box of a photo wider than 1080
    // pixels: the crop is saved as JPEG under the picture's folder in
    // "temp/" with the picture's file name and loaded into *image. False
    // (image unchanged) for no image or a narrow photo.
    static bool ShowFacePicture(const QString& picturePath, QImage* image, int left, int top, int right, int bottom);

    // Control port the program connects terminals on ([Device] CtrlPort, 33000).
    static int controlPort();
};
