// Texts of the library's return codes.
#include "codes.h"

namespace devlink {

const Code kAllCodes[] = {
    kOk, kInvalidHandle, kNotConnected, kBusy, kNoObject, kInvalidCommand, kInvalidParam,
    kTimeout, kNoMemory, kIpByMacFailed, kRecvFailed, kNotRouted, kNoConnection,
    kBeyondMaxClient, kNeedLogin, kNoSuchUser, kWrongPassword, kJsonBuildFailed, kDeviceResult10001,
    kDeviceResult10002, kDeviceResult10003, kDeviceResult10004, kDeviceResult10005, kDeviceResult10006,
    kDeviceResult10007, kDeviceResult10008, kDeviceResult3, kDeviceResult100000, kDeviceResult10009, kCreateFailed,
    kPortNegoFailed, kQueue1Failed, kQueue2Failed, kQueue3Failed, kCtrlTaskFailed,
    kRespTaskFailed, kDeviceInternal, kUploadNoMemory, kUploadFileAccess, kUploadSocket,
    kUploadConnect, kUploadFileRead, kUploadIncomplete, kDownloadNoMemory, kDownloadSocket,
    kDownloadConnect, kDownloadFileCreate, kDownloadNothing, kUpgradeFileType, kQueueFull,
    kDownloadBroken, kDownloadTooBig,
};
const int kAllCodesCount = static_cast<int>(sizeof(kAllCodes) / sizeof(kAllCodes[0]));

const char* codeText(Code c) {
    switch (c) {
    case kOk: return "success";
    case kInvalidHandle: return "invalid handle";
    case kNotConnected: return "not connected or connection error";
    case kBusy: return "busy or already started";
    case kNoObject: return "object does not exist or connection stopped";
    case kInvalidCommand: return "query reply without body";
    case kInvalidParam: return "invalid parameter";
    case kTimeout: return "request timed out";
    case kNoMemory: return "memory allocation failed";
    case kIpByMacFailed: return "device IP change by MAC failed";
    case kRecvFailed: return "receive failed or bad frame";
    case kNotRouted: return "unsolicited message not routed";
    case kNoConnection: return "no connection started";
    case kBeyondMaxClient: return "device refuses more clients";
    case kNeedLogin: return "device requires user name and password";
    case kNoSuchUser: return "login: user does not exist";
    case kWrongPassword: return "login: wrong password";
    case kJsonBuildFailed: return "JSON request could not be built, or terminal result 10000";
    case kDeviceResult10001: return "terminal result 10001";
    case kDeviceResult10002: return "terminal result 10002";
    case kDeviceResult10003: return "terminal result 10003";
    case kDeviceResult10004: return "terminal result 10004";
    case kDeviceResult10005: return "terminal result 10005";
    case kDeviceResult10006: return "terminal result 10006";
    case kDeviceResult10007: return "terminal result 10007";
    case kDeviceResult10008: return "terminal result 10008";
    case kDeviceResult3: return "terminal result 3";
    case kDeviceResult100000: return "terminal result 100000";
    case kDeviceResult10009: return "terminal result 10009";
    case kCreateFailed: return "creating a queue or task failed";
    case kPortNegoFailed: return "picture-port negotiation failed";
    case kQueue1Failed: return "creating the first message queue failed";
    case kQueue2Failed: return "creating the second message queue failed";
    case kQueue3Failed: return "creating the third message queue failed";
    case kCtrlTaskFailed: return "creating the control task failed";
    case kRespTaskFailed: return "creating the response task failed";
    case kDeviceInternal: return "login: device internal error";
    case kUploadNoMemory: return "upload: no memory";
    case kUploadFileAccess: return "upload: file not accessible";
    case kUploadSocket: return "upload: socket failed";
    case kUploadConnect: return "upload: connect failed";
    case kUploadFileRead: return "upload: file read failed";
    case kUploadIncomplete: return "upload: incomplete send";
    case kDownloadNoMemory: return "download: no memory";
    case kDownloadSocket: return "download: socket failed";
    case kDownloadConnect: return "download: connect failed";
    case kDownloadFileCreate: return "download: file create failed";
    case kDownloadNothing: return "download: nothing received";
    case kUpgradeFileType: return "upgrade file type not recognised";
    case kQueueFull: return "no free entry in the send queue";
    case kDownloadBroken: return "download: data link broken before the end";
    case kDownloadTooBig: return "download: file larger than the limit";
    }
    return nullptr;
}

}  // namespace devlink
