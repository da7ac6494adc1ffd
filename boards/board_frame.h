// Frames of the display-board protocol (the visitor terminals use the same
// frame): building the nine board messages, the hex-text conversions, and
// reading a reply's "result". Inside the program a frame travels as
// upper-case hex text, two digits per byte.
#pragma once

#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace boards {

// Message identifiers; 100009 and 100010 stand for runs of messages.
enum BoardMessageId : int {
    kTitle = 10000,         // push_tvboard_title
    kNotice = 10001,        // push_tvboard_notice
    kCompareRecord = 10002, // push_compare_record
    kGroupState = 10003,    // push_group_state
    kJobState = 10004,      // push_job_state
    kAccessState = 10005,   // push_access_state
    kServiceOnLine = 10006, // push_tvboard_serviceOnLine (UDP)
    kGetTcpIp = 10007,      // push_tvboard_gettcpip (UDP)
    kHeartbeatReply = 10008,
    kGroupAll = 100009,
    kGroupCounts = 100010,
};

// The request record handed to BuildBoardMessage (texts as QString).
struct TMySendData {
    int boardKey = 0;          // Tv_AutoID of the notice's board
    QString unused2;
    QString boardIp;           // target board (for the log line)
    QString modelSelect;       // TV_ModelSelect
    QString unused5;
    QString noticeFlag;        // TV_NoticeFlag: "1" picture, "2" text
    QString notice;            // notice text, or picture path relative to the program folder
    int messageId = 0;
    int unused9 = 0;
    QString personName;
    QString personJob;
    QString passTime;          // "hh:nn:ss"
    QString direction;         // "1", "2" or "0"
    QString snapPath;          // relative to the program folder
    int projectKey = 0;
    QString projectName;
    QString companyName;
    QString unused18, unused19, unused20;
    QString payload;           // prepared payload text (10003 to 10007)
};

// Largest body taken from a board; a longer one closes its connection.
inline constexpr std::size_t kMaxReceivedBody = 204800;
// Largest notice picture the register page stores.
inline constexpr std::size_t kMaxNoticePicture = 200000;
// The send buffer: a notice with the largest picture (as Base64) fits. A
// frame that would not fit goes without its picture (notice, pass record);
// any other is refused.
inline constexpr std::size_t kBoardFrameBuffer = (kMaxNoticePicture + 2) / 3 * 4 + 8192;

// A text as a JSON string, quotes included: '"' and '\' are escaped, other
// control characters but CR and LF as \u00XX; line breaks go in as they
// stand, which the boards expect. Every value of every board payload goes
// through here.
QString quoteJson(const QString& text);

// Hex text of the first 16 header bytes: magic, version 2, the command
// ("01" heartbeat, "04" message), two zero bytes, the timestamp (local
// seconds minus 28800) and a fresh sequence whose every nibble is 0 to 9.
QString BuildFrameHeader(const QString& command, std::int64_t storedNow, std::mt19937& rng);

// Builds the frame of the record's message into dest (at most size bytes)
// and returns its length; 0 for an unknown identifier or a frame that does
// not fit even without its picture. One line goes to "TvDevlog.txt" (and
// one more for a picture left out); without `log` the caller writes the
// line, from boardMessageLine.
std::size_t BuildBoardMessage(char* dest, std::size_t size, const TMySendData& record, bool log = true);
// The builder's line for a frame built from the record.
QString boardMessageLine(const TMySendData& record, std::string_view frame);

// Hex text to bytes: non-hex characters are skipped; a digit without a hex
// partner becomes a byte of its own value.
std::string HexTextToBytes(const QString& hex);
// Pairs from the start; every "00" pair is dropped.
std::string HexTextToBytesSkipZero(const QString& hex);
// The integer "result" of a JSON body, or -1.
int ReadResultField(const QString& body);
// Base64 of a file without CR and LF; empty when it cannot be read.
QString FileToBase64Text(const QString& path);

// The "inoutFlag" of a pass: "1" for the direction "入口", "2" for "出口",
// "0" for anything else.
QString directionFlag(const QString& direction);

// A frame received from a board, read by the receive rules: a heartbeat
// (command 0x01, whatever follows), or a message whose body is a JSON
// object with a "message" text; anything else is discarded.
struct ReceivedFrame {
    enum Kind { Discarded, Heartbeat, Message };
    Kind kind = Discarded;
    std::uint32_t sequence = 0;
    QString body;         // the body text, zero bytes dropped
    QString message;      // its "message"
    QJsonObject object;   // the whole body
    int result = -1;      // its "result" (ReadResultField)
};
// `frame` is one whole frame as the splitter gives it.
ReceivedFrame readReceivedFrame(std::string_view frame);
// A UDP datagram carries one frame and nothing before it: nothing unless it
// begins with the magic, is no heartbeat, has at least 26 bytes and holds
// its whole body.
std::optional<ReceivedFrame> readBoardDatagram(std::string_view datagram);

}  // namespace boards
