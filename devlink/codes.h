// Return codes of the device network library: one table, written-out values,
// appended and never renumbered. Terminal result codes pass through unchanged.
#pragma once

namespace devlink {

enum Code : int {
    kOk = 0,
    kInvalidHandle = 1,
    kNotConnected = 2,
    kBusy = 3,
    kNoObject = 4,
    kInvalidCommand = 5,
    kInvalidParam = 6,
    kTimeout = 7,
    kNoMemory = 8,
    kIpByMacFailed = 9,
    kRecvFailed = 10,
    kNotRouted = 11,
    kNoConnection = 12,
    kBeyondMaxClient = 13,
    kNeedLogin = 18,
    kNoSuchUser = 19,
    kWrongPassword = 20,
    kJsonBuildFailed = 24,      // also the terminal's JSON result 10000
    kDeviceResult10001 = 25,    // 25..32: the terminal's JSON results 10001..10008
    kDeviceResult10002 = 26,
    kDeviceResult10003 = 27,
    kDeviceResult10004 = 28,
    kDeviceResult10005 = 29,
    kDeviceResult10006 = 30,
    kDeviceResult10007 = 31,
    kDeviceResult10008 = 32,
    kDeviceResult3 = 33,
    kDeviceResult100000 = 34,
    kDeviceResult10009 = 35,
    kCreateFailed = 255,
    kPortNegoFailed = 1000,
    kQueue1Failed = 1001,
    kQueue2Failed = 1002,
    kQueue3Failed = 1003,
    kCtrlTaskFailed = 1004,
    kRespTaskFailed = 1005,
    kDeviceInternal = 1006,
    kUploadNoMemory = 1200,
    kUploadFileAccess = 1201,
    kUploadSocket = 1202,
    kUploadConnect = 1203,
    kUploadFileRead = 1204,
    kUploadIncomplete = 1205,
    kDownloadNoMemory = 1250,
    kDownloadSocket = 1251,
    kDownloadConnect = 1252,
    kDownloadFileCreate = 1253,
    kDownloadNothing = 1254,
    kUpgradeFileType = 1400,
    kQueueFull = -1,
    kDownloadBroken = 1255,
    kDownloadTooBig = 1256,
};

// Every code of the table, for tests that walk it.
extern const Code kAllCodes[];
extern const int kAllCodesCount;

// Short English text of a code; null for a value outside the table.
const char* codeText(Code c);

}  // namespace devlink
