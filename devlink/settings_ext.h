// Setting and query members of the image and video, access control and
// input/output, recognition and display groups that adjust, check or select
// an instance before they send.
#pragma once

#include <cstdint>

#include "include/Devlinka.h"

namespace devlink {

// Exposure of the main (0x00012000) or second channel (0x00015082).
int exposureSetup(int handle, const DvkExposureRecord* rec, std::uint32_t id, const char* fn, const char* checkName);
int videoCodeSetup(int handle, const DvkVideoCodeRecord* rec);
int queryVideoCodeSetup(int handle, DvkVideoCodeRecord* rec);
int imageQualitySetup(int handle, const DvkSnapshotRecord* rec);
int imageCodecSetup(int handle, const DvkBlock68* rec);
int videoSubtitleSetup(int handle, const DvkSubtitleRecord* rec);
int queryVideoSubtitleSetup(int handle, DvkSubtitleRecord* rec);

// Generic query whose instance parameter is byte at of the caller's record.
int queryInstance(int handle, const char* fn, std::uint32_t id, void* rec, std::uint32_t len, std::uint32_t at);

int gateSetup(int handle, DvkGateRecord* rec, bool ex);
int wiegandParam(int handle, const DvkWiegandRecord* rec);
int ioPutOutMode(int handle, const DvkSwitchOutRecord* rec);
int readGpioState(int handle, int input, std::uint8_t* level);
int writeGpioState(int handle, int output, int level);
int rs485Setup(int handle, const DvkRs485Record* rec);
int transRs485Data(int handle, int port, const std::uint8_t* data, int len, const char* fn);
int transRs485HexData(int handle, int port, const char* text, int len);
int readRs485Data(int handle, DvkRs485DataRecord* rec);
int parkLedLightSetup(int handle, const DvkLightRecord* rec);
int parkGatePulseSetup(int handle, const DvkGatePulseRecord* rec);

int verifyParam(int handle, const DvkVerifyRecord* rec);
int uiLayout(int handle, const DvkUiLayoutRecord* rec, bool ex);
int queryUserListRsp(int handle, DvkUserListPage* page);

}  // namespace devlink
