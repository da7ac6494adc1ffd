// Simulated card reader: serves the card of "SimCard.txt" beside this library
// (beside its "Lib" folder when it lies in one)
// through the entry points of the CVR, Synjones and kiosk reader libraries.
// Each call is appended to "SimCalls.txt" there when that file exists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <dlfcn.h>

#include "cardreader/card_file.h"
#include "cardreader/record.h"
#include "cardreader/vendor_api.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

using namespace cardreader;

namespace {

std::string folder() {
    Dl_info info{};
    static int anchor;
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname) return "./";
    // The kiosk library lives in "Lib" below the reader's folder.
    std::filesystem::path dir = std::filesystem::path(info.dli_fname).parent_path();
    if (dir.filename() == "Lib") dir = dir.parent_path();
    return dir.string() + "/";
}

void trace(const std::string& call) {
    const std::string path = folder() + "SimCalls.txt";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ofstream(path, std::ios::app) << call << "\n";
}

bool cardPresent() {
    std::error_code ec;
    return std::filesystem::is_regular_file(folder() + "SimCard.txt", ec);
}

std::optional<SimCard> loadCard() {
    std::ifstream in(folder() + "SimCard.txt", std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseCardFile(text);
}

// A 2 x 2 24-bit bitmap, the picture served when the card names none.
void writePhoto(const SimCard& card, const std::string& to) {
    std::error_code ec;
    if (!card.photo.empty() && std::filesystem::is_regular_file(folder() + card.photo, ec)) {
        std::filesystem::copy_file(folder() + card.photo, to,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return;
    }
    // 14-byte file header, 40-byte info header, two rows of 2 pixels padded to 8 bytes.
    unsigned char bmp[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                             2, 0, 0, 0, 1, 0, 24, 0};
    for (int i = 54; i < 70; ++i) bmp[i] = (i % 8 < 6) ? 0x80 : 0;
    std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

std::u16string padded(const std::string& utf8, std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size() && out.size() < n;) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (len > 1) cp = c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (cp < 0x10000) out.push_back(static_cast<char16_t>(cp));
    }
    out.resize(n, u' ');
    return out;
}

// The card's own text block, as the CVR library writes it to "wz.txt".
void writeCardText(const SimCard& c) {
    std::u16string t;
    t += padded(c.name, 15);
    t += padded(c.sex == "男" ? "1" : "2", 1);
    t += padded(c.nationCode, 2);
    t += padded(c.birth, 8);
    t += padded(c.address, 35);
    t += padded(c.id, 18);
    t += padded(c.authority, 15);
    t += padded(c.start + c.end, 16);
    std::ofstream out(folder() + "wz.txt", std::ios::binary);
    for (char16_t u : t) {
        const char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        out.write(b, 2);
    }
}

struct CvrState {
    bool open = false;
    std::optional<SimCard> card;
} g_cvr;

int putText(const std::string& utf8, char* buf, int* len) {
    if (!buf) return 0;
    const std::string g = utf8ToGbk(utf8);
    const std::size_t cap = len && *len > 0 ? static_cast<std::size_t>(*len) : 255;
    const std::size_t n = std::min(g.size(), cap);
    std::memcpy(buf, g.data(), n);
    buf[n] = '\0';
    if (len) *len = static_cast<int>(n);
    return 1;
}

void copyField(char* dst, std::size_t cap, const std::string& utf8) {
    const std::string g = utf8ToGbk(utf8);
    std::memcpy(dst, g.data(), std::min(g.size(), cap - 1));
}

std::string g_photoFolder;

}  // namespace

// CVR reader library.
SIM_EXPORT int CVR_InitComm(int port) {
    trace("CVR_InitComm " + std::to_string(port));
    g_cvr.open = port > 0;
    return g_cvr.open ? 1 : 0;
}
SIM_EXPORT int CVR_CloseComm() {
    trace("CVR_CloseComm");
    g_cvr.open = false;
    return 1;
}
SIM_EXPORT int CVR_Authenticate() {
    trace("CVR_Authenticate");
    return g_cvr.open && cardPresent() ? 1 : 0;
}
SIM_EXPORT int CVR_Read_Content(int mode) {
    trace("CVR_Read_Content " + std::to_string(mode));
    g_cvr.card.reset();
    if (!g_cvr.open) return 0;
    g_cvr.card = loadCard();
    if (!g_cvr.card) return 0;
    if (mode == 1) {
        writePhoto(*g_cvr.card, folder() + "zp.bmp");
        writeCardText(*g_cvr.card);
    }
    return 1;
}
SIM_EXPORT int GetManuID(char* buffer) {
    if (buffer) std::strcpy(buffer, "SIM");
    return 1;
}
#define SIM_GETTER(fn, expr)                                \
    SIM_EXPORT int fn(char* buf, int* len) {                \
        if (!g_cvr.card) return 0;                          \
        const SimCard& c = *g_cvr.card;                     \
        return putText(expr, buf, len);                     \
    }
SIM_GETTER(GetPeopleName, c.name)
SIM_GETTER(GetPeopleSex, c.sex)
SIM_GETTER(GetPeopleNation, c.nation)
SIM_GETTER(GetPeopleBirthday, formatDate(c.birth, '-'))
SIM_GETTER(GetPeopleAddress, c.address)
SIM_GETTER(GetPeopleIDCode, c.id)
SIM_GETTER(GetStartDate, formatDate(c.start, '.'))
SIM_GETTER(GetEndDate, formatDate(c.end, '.'))
SIM_EXPORT int GetDepartment(char* buf, int* len) {
    if (!g_cvr.card || g_cvr.card->authority.empty()) return 0;
    return putText(g_cvr.card->authority, buf, len);
}

// Synjones reader library.
SIM_EXPORT int Syn_FindReader() { trace("Syn_FindReader"); return 1001; }
SIM_EXPORT int Syn_FindUSBReader() { trace("Syn_FindUSBReader"); return 1001; }
SIM_EXPORT int Syn_OpenPort(int port) {
    trace("Syn_OpenPort " + std::to_string(port));
    return port > 0 ? 0 : 1;
}
SIM_EXPORT int Syn_ClosePort(int port) { trace("Syn_ClosePort " + std::to_string(port)); return 0; }
SIM_EXPORT int Syn_SetSexType(int) { return 0; }
SIM_EXPORT int Syn_SetNationType(int) { return 0; }
SIM_EXPORT int Syn_SetBornType(int) { return 0; }
SIM_EXPORT int Syn_SetUserLifeBType(int) { return 0; }
SIM_EXPORT int Syn_SetUserLifeEType(int, int) { return 0; }
SIM_EXPORT int Syn_SetPhotoPath(int, const char* path) {
    g_photoFolder = path ? path : "";
    return 0;
}
SIM_EXPORT int Syn_SetPhotoType(int) { return 0; }
SIM_EXPORT int Syn_SetPhotoName(int) { return 0; }
SIM_EXPORT int Syn_SetMaxRFByte(int, unsigned char, int) { return 0; }
SIM_EXPORT int Syn_StartFindIDCard(int, unsigned char*, int) { return cardPresent() ? 0 : 1; }
SIM_EXPORT int Syn_SelectIDCard(int, unsigned char*, int) { return cardPresent() ? 0 : 1; }
SIM_EXPORT int Syn_ReadMsg(int port, int, SynCardData* out) {
    trace("Syn_ReadMsg " + std::to_string(port));
    if (!out) return 1;
    if (!cardPresent()) return 1;
    const auto card = loadCard();
    if (!card) return 2;
    std::memset(out, 0, sizeof *out);
    copyField(out->name, sizeof out->name, card->name);
    copyField(out->sex, sizeof out->sex, card->sex);
    copyField(out->nation, sizeof out->nation, card->nation);
    copyField(out->born, sizeof out->born, formatDate(card->birth, '-'));
    copyField(out->address, sizeof out->address, card->address);
    copyField(out->idNumber, sizeof out->idNumber, card->id);
    copyField(out->grantDept, sizeof out->grantDept, card->authority);
    copyField(out->userLifeBegin, sizeof out->userLifeBegin, formatDate(card->start, '-'));
    copyField(out->userLifeEnd, sizeof out->userLifeEnd, formatDate(card->end, '/'));
    const std::string photo = (g_photoFolder.empty() ? folder() : g_photoFolder) + card->id + ".jpg";
    writePhoto(*card, photo);
    copyField(out->photoFileName, sizeof out->photoFileName, photo);
    return 0;
}
#define SIM_UNUSED(fn) SIM_EXPORT int fn() { return 0; }
SIM_UNUSED(Syn_GetCOMBaud)
SIM_UNUSED(Syn_SetCOMBaud)
SIM_UNUSED(Syn_ResetSAM)
SIM_UNUSED(Syn_GetSAMStatus)
SIM_UNUSED(Syn_GetSAMID)
SIM_UNUSED(Syn_GetSAMIDToStr)
SIM_UNUSED(Syn_ReadBaseMsg)
SIM_UNUSED(Syn_ReadIINSNDN)
SIM_UNUSED(Syn_ReadIINSNDNToASCII)
SIM_UNUSED(Syn_ReadBaseMsgToFile)
SIM_UNUSED(Syn_ReadNewAppMsg)
SIM_UNUSED(Syn_GetBmp)

// Kiosk scanner library: one device, number 7.
SIM_EXPORT int EnumScannerDevice(int* devices, int* count) {
    trace("EnumScannerDevice");
    if (!devices || !count) return 1;
    devices[0] = 7;
    *count = 1;
    return 0;
}
SIM_EXPORT int OpenConnection(int dev) { trace("OpenConnection " + std::to_string(dev)); return 0; }
SIM_EXPORT int CloseConnection(int dev) { trace("CloseConnection " + std::to_string(dev)); return 0; }
SIM_EXPORT int TakeOutIdCard(int dev, int) {
    trace("TakeOutIdCard " + std::to_string(dev));
    const auto card = cardPresent() ? loadCard() : std::nullopt;
    return card ? card->status : 0;
}
SIM_EXPORT int CheckHaveIdCard(int, int) { return 0; }
SIM_EXPORT int StartScanIdCard(int) { return 0; }
SIM_EXPORT int RetainIdCard(int dev) { trace("RetainIdCard " + std::to_string(dev)); return 0; }
SIM_EXPORT int BackIdCard(int dev) {
    trace("BackIdCard " + std::to_string(dev));
    const auto card = loadCard();
    return card && card->status == kKioskDeviceError ? 1 : 0;
}
SIM_EXPORT int BackAndHoldIdCard(int dev) { trace("BackAndHoldIdCard " + std::to_string(dev)); return 0; }
SIM_UNUSED(SavePicToMemory)
SIM_UNUSED(SavePicToFile)
SIM_UNUSED(SavePicToFileII)
SIM_UNUSED(GetID2Info)
SIM_UNUSED(GetID2InfoEx)
SIM_UNUSED(GetLastErrorCode)
SIM_UNUSED(GetLastErrorStr)
SIM_UNUSED(GetFWVersion)
SIM_UNUSED(GetSWVersion)
SIM_UNUSED(GetDevStatus)
SIM_UNUSED(ResetDevice)
SIM_UNUSED(SoftResetDevice)
SIM_UNUSED(UpdateOnLine)
SIM_UNUSED(CISCalibrate)
SIM_UNUSED(SensorCalibrate)
SIM_UNUSED(SetButtonEnable)
SIM_UNUSED(SetAutoFeedEnable)
SIM_UNUSED(SetInitFeedMode)
SIM_UNUSED(SetHeadFileFormat)
SIM_UNUSED(GetID2InfoFromImage)
SIM_UNUSED(GetPassportInfoFromImage)
SIM_UNUSED(BackIdCardToRerec)
