// The request and reply records the device library wrapper fills, and the
// plain conversions behind them (texts cut to their byte widths, validity
// times, pass periods, the face crop). Nothing here calls the library; the
// tests check every record byte for byte.
//
// Records (little-endian; texts zero-padded in the library's text coding;
// pointer fields are pointer-sized, so records with a pointer are longer
// than on a 32-bit build):
//   person           T_PersonInfo, 364 bytes
//   face             T_FaceBinInfo, 0 id 36, 36 length 4, 40 pointer, then 32 zero
//   person delete    PersonDeleteRequest: 0 count 4, 8 pointer to the id, 128 zero
//   delete reply     PersonDeleteReply: 0 count, 4 buffer length, 8 pointer to a
//                    36-byte buffer, 200 zero
//   network          DvkNetRecord, 40 bytes
//   person count     PersonCountReply, 204 bytes, the count at 0
//   version          DvkVersionRecord, 516 bytes
//   gate             DvkGateRecord, 4 bytes
//   snapshot option  FaceRegSnapOptRecord, 129 bytes
//   off-line client  T_OffLineClient, 32 bytes
#pragma once

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <Devlinka.h>

namespace devices {

// How texts travel in the library's records: what the program gave
// Dvk_SetSdkParam in byte 0 (0 GBK, 1 UTF-8).
enum class TextCoding : std::uint8_t { Gbk = 0, Utf8 = 1 };
// Set by the start-up right after Dvk_SetSdkParam; UTF-8 until then.
void setLibraryTextCoding(TextCoding coding);
TextCoding libraryTextCoding();

// The bytes of text in the coding, cut to at most maxBytes without splitting
// a character. The field need not keep a terminating zero (the library reads
// at most the field's width).
QByteArray encodeCut(const QString& text, std::size_t maxBytes, TextCoding coding);
// Clears field[0..width) and copies the cut text into it.
void putText(char* field, std::size_t width, const QString& text, TextCoding coding);
// Text of a fixed field (up to its first zero) in the coding.
QString fieldText(const char* field, std::size_t width, TextCoding coding);

// Validity time of a person record: -1 for "FFFFFFFF", 0 for "00000000" or
// an empty text, otherwise the date-time's stored seconds (fixed UTC+8 rule);
// nothing when the text is no date.
std::optional<std::int32_t> validityValue(const QString& text);

// What a person update sends, as texts (the wrapper's arguments).
struct PersonFields {
    QString personId, name, personType, icCard, idNumber, startTime, endTime;
    QString passPeriods;  // "hh:nn,hh:nn[,...]" up to six items
    QString passWeek;     // hex text, e.g. "FE"
};
// Fills the person record; false (record cleared) when a validity text is
// no date, with the reason in *error.
bool buildPersonRecord(const PersonFields& f, T_PersonInfo& rec, TextCoding coding, QString* error = nullptr);

// Face record with the person id as face id and the picture bytes (the
// pointer refers to `picture`, which must outlive the call).
void buildFaceRecord(const QString& personId, const QByteArray& picture, T_FaceBinInfo& rec, TextCoding coding);

struct PersonDeleteRequest {
    T_PersonIds ids;     // count 1, pointer to the id text
    std::uint8_t zero[128];
};
struct PersonDeleteReply {
    T_PersonDelRsp rsp;  // buffer pointer at 8
    std::uint8_t zero[200];
};
// `idText` and `buffer` (36 bytes) must outlive the call.
void buildPersonDelete(const QByteArray& idText, char* buffer, PersonDeleteRequest& req, PersonDeleteReply& reply);

// Dotted IPv4 text to the host-order number; 0 when the text is no address.
std::uint32_t hostOrderAddress(const QString& dotted);
void buildNetRecord(const QString& ip, const QString& mask, const QString& gateway, const QString& dns1,
                    const QString& dns2, DvkNetRecord& rec);

struct PersonCountReply {
    T_PersonNum num;  // the library's count at 0
    std::uint8_t rest[196];
};
// Count of a reply (the library's 32-bit count).
int personCount(const PersonCountReply& reply);

// "serial|version" of a version reply.
QString versionText(const DvkVersionRecord& rec, TextCoding coding);

void buildGateRecord(int value, DvkGateRecord& rec);

struct FaceRegSnapOptRecord {
    std::uint8_t data[129];  // byte 0 the option
};
void buildSnapOptRecord(int option, FaceRegSnapOptRecord& rec);

void buildOffLineClient(T_OffLineClient& rec);

// The wrapper's own result texts ("未知错误类型" for a code without one).
QString resultText(int code);

// Crop of a large photo around the face box, for display: nothing when the
// picture is 1080 pixels wide or less. The rectangle is copied into a bitmap
// of targetWidth x targetHeight (stretched when it was clipped at an edge).
struct FaceCrop {
    QRect rect;
    int targetWidth = 0, targetHeight = 0;
};
std::optional<FaceCrop> faceCrop(int width, int height, int left, int top, int right, int bottom);

}  // namespace devices
