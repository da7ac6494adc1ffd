// Terminal connect helper and the record intake rings: the device library's
// callbacks copy what they receive into fixed rings and return at once; the
// intake workers empty the rings. Callbacks run on the library's threads.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include <Devlinka.h>

#include "base/ring.h"
#include "boards/board_records.h"

class TDemoFun_Unit;

namespace app {

// A pass record as the callbacks keep it.
struct TImageInfo {
    std::uint16_t kind[2] = {0, 0};  // two record-kind words
    std::int16_t box[4] = {0, 0, 0, 0};  // face box: left, top, right, bottom
    QString personId;    // up to 36 characters
    QString name;        // up to 20 characters
    QString snapTime;    // snapshot time text as the terminal sent it
    std::uint8_t personType = 0;  // 1 or 2: a repeat is kept
    std::uint8_t score = 0;
    std::uint8_t result = 0;      // verification flag
    std::uint8_t passType = 0;
    std::uint8_t passDirection = 0;
    std::uint8_t recordType = 0;
    QString cardText;     // card number text
    QString idNumber;
    QString temperature;  // body temperature text (up to 8 characters)
    int devAutoId = 0;    // Dev_AutoId of the terminal, 0 when unknown
    QString snapPath;     // saved snapshot, "" when the record had none
    QString secondPath;   // saved ID-card photo (pushed records)
};

struct TDevImageCB {
    QString ip;  // empty when the handle belongs to no terminal of the table
    int handle = -1;
    TImageInfo record;
    std::array<std::int32_t, 4> spare{};
    std::array<std::uint8_t, 420> extra{};  // ID-card block of a pushed record
    // 0 when written; the record handler sets 1 once the record is stored
    // (or needs no storing: a repeat of a stored one, a record it can never
    // store), and the intake then acknowledges it to its terminal.
    std::int32_t done = 0;
    // Pushed records: the acknowledgement the terminal waits for (sent only
    // once the record is done, so that nothing acknowledged is lost).
    bool ackWanted = false;
    T_RecordPushRsp ack{};
};

struct TDevState {
    QString ip;
    int handle = -1;
    std::uint8_t state = 0;  // 2 connected, 3 broken
    std::int32_t value = 0;
};

using RecordRing = Ring<TDevImageCB, 100>;
RecordRing& realtimeRecordRing();
RecordRing& pushedRecordRing();
Ring<TDevState, 100>& terminalStateRing();

// Connects one terminal and registers the callbacks. Returns the handle, -1
// when the terminal cannot be added, -11 when the connection fails; *result
// gets the push-client registration code (-1 when none was made).
int ConnectTerminal(TDemoFun_Unit& dev, const QString& ip, int* result);

// The callbacks (library threads). Pushed records are registered with
// DVK_PUSH_ACK_BY_APP: the library leaves their acknowledgement to the intake.
bool RealtimeRecordCallback(int handle, const PictureInfo* record, const PictureBuffers* pictures);
bool PushedRecordCallback(int handle, const T_RecordPushInfo* record);
void ControlStateCallback(int handle, int state);

// Sends the acknowledgement of a done pushed record to its terminal (when
// the terminal of the IP still has that handle); false when none was sent.
bool AcknowledgeRecord(const TDevImageCB& slot);

}  // namespace app
