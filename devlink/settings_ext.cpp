// Image and video, access control and input/output, recognition and display
// members: the adjustments and checks each applies before the common
// setting/query pattern sends its record.
#include "settings_ext.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"
#include "members.h"

namespace devlink {
namespace {

std::uint32_t get32(const std::uint8_t* b) {
    std::uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}
void put32(std::uint8_t* b, std::uint32_t v) { std::memcpy(b, &v, 4); }
std::uint16_t get16(const std::uint8_t* b) {
    std::uint16_t v;
    std::memcpy(&v, b, 2);
    return v;
}
void put16(std::uint8_t* b, std::uint16_t v) { std::memcpy(b, &v, 2); }

bool oneOf(std::uint8_t v, std::initializer_list<std::uint8_t> allowed) {
    for (auto a : allowed) {
        if (v == a) return true;
    }
    return false;
}

int nullRecord(const char* fn) {
    logf("%s parameter invalid\n", fn);
    return kInvalidParam;
}

int checkFailed(const char* checkName) {
    logf("%s parameter valid check fail, eCode=%d\n", checkName, kInvalidParam);
    return kInvalidParam;
}

constexpr std::uint32_t kRs485DataId = 0x00015004;
constexpr std::size_t kRs485Max = 1024;

int sendRs485Block(int handle, int port, const std::uint8_t* data, std::size_t len, const char* fn) {
    std::uint8_t block[4 + kRs485Max]{};
    block[0] = static_cast<std::uint8_t>(port);
    put16(block + 2, static_cast<std::uint16_t>(len));
    if (len) std::memcpy(block + 4, data, len);
    int code = oneWayMember(handle, fn, kRs485DataId, block, sizeof block);
    logf("%s eCode=%d\n", fn, code);
    return code;
}

}  // namespace

int exposureSetup(int handle, const DvkExposureRecord* rec, std::uint32_t id, const char* fn, const char* checkName) {
    return settingMember(handle, fn, checkName, id, rec, sizeof *rec, [](std::uint8_t* b) {
        if (!oneOf(b[0], {1, 2}) || get32(b + 4) > 250000 || !oneOf(b[1], {1, 2})) return false;
        if (get16(b + 8) > 100) put16(b + 8, 100);
        return true;
    });
}

int videoCodeSetup(int handle, const DvkVideoCodeRecord* rec) {
    const char* fn = "Dvk_VideoCodeSetup";
    int code = settingMember(handle, fn, "DCCSetVideoCodeSetup", 0x000F0004, rec, sizeof *rec, [](std::uint8_t* b) {
        const std::uint64_t bps = std::uint64_t{get32(b + 4)} * 1000;
        if (!oneOf(b[1], {1, 2, 3, 4, 5, 6, 11}) || b[2] < 1 || b[2] > 30 || b[3] > 1 || bps < 384000 ||
            bps > 16000000 || b[8] == 0)
            return false;
        put32(b + 4, static_cast<std::uint32_t>(bps));
        if (b[10] != 0) b[10] = 1;
        return true;
    });
    logf("%s, eCode=%d\n", fn, code);
    return code;
}

int queryVideoCodeSetup(int handle, DvkVideoCodeRecord* rec) {
    DvkVideoCodeRecord r{};
    int code = genericQueryMember(handle, "Dvk_QueryVideoCodeSetup", 0x000F0004, rec ? &r : nullptr, sizeof r);
    if (code != kOk) return code;
    r.bitRate /= 1000;
    *rec = r;
    return kOk;
}

int imageQualitySetup(int handle, const DvkSnapshotRecord* rec) {
    return settingMember(handle, "Dvk_ImageQualitySetup", "DCCSetImageQualitySetup", 0x000F0003, rec, sizeof *rec,
                         [](std::uint8_t* b) {
                             if (b[2] > 100) b[2] = 100;
                             return true;
                         });
}

int imageCodecSetup(int handle, const DvkBlock68* rec) {
    return settingMember(handle, "Dvk_ImageCodecSetup", "DCCSetImageCodecSetup", 0x00013006, rec, sizeof *rec,
                         [](std::uint8_t* b) { return b[2] <= 100; });
}

int videoSubtitleSetup(int handle, const DvkSubtitleRecord* rec) {
    return settingMember(handle, "Dvk_VideoSubtitleSetup", "DCCSetVideoSubtitleSetup", 0x00012009, rec, sizeof *rec,
                         [](std::uint8_t* b) {
                             if (b[0] > 4) return false;
                             b[2] = 0;
                             put32(b + 4, 0);
                             put32(b + 8, 0);
                             return true;
                         });
}

int queryVideoSubtitleSetup(int handle, DvkSubtitleRecord* rec) {
    const char* fn = "Dvk_QueryVideoSubtitleSetup";
    if (!rec) return nullRecord(fn);
    if (rec->number > 4) return checkFailed("DCCQueVideoSubtitleSetup");
    return genericQueryMember(handle, fn, 0x00012009, rec, sizeof *rec, rec->number);
}

int queryInstance(int handle, const char* fn, std::uint32_t id, void* rec, std::uint32_t len, std::uint32_t at) {
    if (!rec) return nullRecord(fn);
    const std::uint8_t param = static_cast<const std::uint8_t*>(rec)[at];
    return genericQueryMember(handle, fn, id, rec, len, param);
}

int gateSetup(int handle, DvkGateRecord* rec, bool ex) {
    const char* fn = ex ? "Dvk_GateSetupEx" : "Dvk_GateSetup";
    if (!rec) return nullRecord(fn);
    if (!ex) rec->output = rec->command == 2 ? 1 : 0;
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    if (rec->command > 3) return checkFailed(ex ? "DCCGateSetupEx" : "DCCGateSetup");
    code = oneWayMember(handle, fn, 0x00015002, rec, sizeof *rec);
    if (ex) logf("%s:State=%d, index=%d, eCode=%d\n", fn, rec->command, rec->output, code);
    else logf("%s:State=%d, eCode=%d\n", fn, rec->command, code);
    return code;
}

int wiegandParam(int handle, const DvkWiegandRecord* rec) {
    return settingMember(handle, "Dvk_WeiGenParam", "DCCWeiGenParam", 0x0001D004, rec, sizeof *rec,
                         [](std::uint8_t* b) { return b[32] <= 1; });
}

int ioPutOutMode(int handle, const DvkSwitchOutRecord* rec) {
    return settingMember(handle, "Dvk_IOPutOutMode", "DCCIOPutOutMode", 0x0001D010, rec, sizeof *rec,
                         [](std::uint8_t* b) { return b[1] <= 2; });
}

int readGpioState(int handle, int input, std::uint8_t* level) {
    const char* fn = "Dvk_ReadGPIOState";
    if (!level) return nullRecord(fn);
    std::uint8_t body[4] = {static_cast<std::uint8_t>(input), 0, 0, 0};
    std::uint8_t answer[4]{};
    int code = directQueryMember(handle, fn, 0x2001500E, body, sizeof body, answer, sizeof answer);
    if (code != kOk) return code;
    if (answer[0] != body[0]) return kOk;
    *level = answer[1];
    return answer[2] != 0 ? kInvalidParam : kOk;
}

int writeGpioState(int handle, int output, int level) {
    std::uint8_t body[4] = {static_cast<std::uint8_t>(output), static_cast<std::uint8_t>(level), 0, 0};
    const bool inRange = output >= 0 && output <= 32 && level >= 0 && level <= 1;
    return settingMember(handle, "Dvk_WriteGPIOState", "DCCWriteGPIOState", 0x0001500F, body, sizeof body,
                         [inRange](std::uint8_t*) { return inRange; });
}

int rs485Setup(int handle, const DvkRs485Record* rec) {
    return settingMember(handle, "Dvk_RS485Setup", "DCCRS485Setup", 0x00010003, rec, sizeof *rec, [](std::uint8_t* b) {
        if (b[2] >= 8) {
            std::printf("DCMsgRS485SetupCheck invalid bitrate:%d\n", b[2]);
            return false;
        }
        if (b[3] < 5 || b[3] > 8) {
            std::printf("DCMsgRS485SetupCheck invalid databit:%d\n", b[3]);
            return false;
        }
        if (b[4] >= 3) {
            std::printf("DCMsgRS485SetupCheck invalid stopbit:%d\n", b[4]);
            return false;
        }
        if (b[5] >= 5) {
            std::printf("DCMsgRS485SetupCheck invalid checkout:%d\n", b[5]);
            return false;
        }
        return true;
    });
}

int transRs485Data(int handle, int port, const std::uint8_t* data, int len, const char* fn) {
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    if (len < 0 || static_cast<std::size_t>(len) > kRs485Max || (len > 0 && !data)) return checkFailed("DCCTransRS485Data");
    return sendRs485Block(handle, port, data, static_cast<std::size_t>(len), fn);
}

int transRs485HexData(int handle, int port, const char* text, int len) {
    const char* fn = "Dvk_TransRS485HexDataEx";
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    if (!text || len < 0) return nullRecord(fn);
    const std::size_t textLen = strnlen(text, static_cast<std::size_t>(len));
    std::vector<std::uint8_t> bytes;
    while (3 * bytes.size() < textLen && 3 * bytes.size() < 3 * kRs485Max) {
        const char* step = text + 3 * bytes.size();
        const std::size_t left = textLen - 3 * bytes.size();
        const char third = left > 2 ? step[2] : '\0';
        if (third != ' ' && third != '\0') {
            logf("%s DCMValidCtrlConn fail, pRs485Data[2]!=0 && pRs485Data[2]!=' '\n", fn);
            return kInvalidParam;
        }
        auto hex = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(step[0]), lo = left > 1 ? hex(step[1]) : -1;
        if (hi < 0 || lo < 0) {
            logf("%s DCMValidCtrlConn fail, 1 != sscanf(strHex, %%x, &uc)\n", fn);
            return kInvalidParam;
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return sendRs485Block(handle, port, bytes.data(), bytes.size(), fn);
}

int readRs485Data(int handle, DvkRs485DataRecord* rec) {
    const char* fn = "Dvk_ReadRS485Data";
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    if (!rec) return nullRecord(fn);
    if (rec->length > kRs485Max) return checkFailed("DCCReadRS485Data");
    code = directQueryMember(handle, fn, 0x2001500B, rec, sizeof *rec, rec, sizeof *rec);
    logf("%s eCode=%d\n", fn, code);
    return code;
}

int parkLedLightSetup(int handle, const DvkLightRecord* rec) {
    return settingMember(handle, "Dvk_ParkLedLightSetup", "DCCParkLedLightSetup", 0x00015014, rec, sizeof *rec,
                         [](std::uint8_t* b) { return b[0] <= 2 && b[1] <= 1 && b[2] <= 100; });
}

int parkGatePulseSetup(int handle, const DvkGatePulseRecord* rec) {
    return settingMember(handle, "Dvk_ParkGatePulseSetup", "DCCParkGatePulseSetup", 0x00015005, rec, sizeof *rec,
                         [](std::uint8_t* b) { return b[5] <= 3; });
}

int verifyParam(int handle, const DvkVerifyRecord* rec) {
    return settingMember(handle, "Dvk_VerifyParam", "DCCVerifyParam", 0x0001D002, rec, sizeof *rec, [](std::uint8_t* b) {
        return b[0] <= 100 && b[1] <= 100 && b[2] <= 100 && b[3] <= 100 && b[4] <= 3 && b[5] <= 200;
    });
}

int uiLayout(int handle, const DvkUiLayoutRecord* rec, bool ex) {
    return settingMember(handle, ex ? "Dvk_UiLayoutEx" : "Dvk_UiLayout", ex ? "DCCUiLayoutEx" : "DCCUiLayout",
                         ex ? 0x0001DB4C : 0x0001D013, rec, sizeof *rec, [](std::uint8_t* b) {
                             for (int i = 32; i <= 34; ++i) {
                                 if (!oneOf(b[i], {0, 1, 20})) return false;
                             }
                             struct Text { std::size_t at, width, max; };
                             static const Text kTexts[] = {{36, 16, 8}, {52, 16, 12}, {68, 32, 20}, {0, 32, 16}, {100, 102, 100}};
                             for (const auto& t : kTexts) {
                                 if (strnlen(reinterpret_cast<const char*>(b + t.at), t.width) > t.max) return false;
                             }
                             return true;
                         });
}

int queryUserListRsp(int handle, DvkUserListPage* page) {
    const char* fn = "Dvk_QueryUserListRsp";
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    if (!page) return nullRecord(fn);
    if (page->w4 < 1) return checkFailed("DCCQueryUserListRsp");
    return directQueryMember(handle, fn, 0x2001D001, page, sizeof *page, page, sizeof *page);
}

}  // namespace devlink
