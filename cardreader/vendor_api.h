// Entry points of the reader libraries as the service calls them: the CVR
// reader library, the Synjones reader library and the kiosk scanner library.
// Our own declarations; the simulated reader implements all three.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cardreader {

// CVR reader: 1 means success.
using CvrInitComm = int (*)(int port);
using CvrCloseComm = int (*)();
using CvrAuthenticate = int (*)();           // 1: a card was found and authenticated
using CvrReadContent = int (*)(int mode);    // mode 1 writes the photo and "wz.txt"
using CvrGetManuId = int (*)(char* buffer);  // buffer of 256 bytes
using CvrGetText = int (*)(char* buffer, int* length);  // GBK text into 256 bytes

// Synjones reader: 0 means success unless said otherwise.
#pragma pack(push, 1)
// Card structure filled by Syn_ReadMsg; every field a zero-padded GBK text.
//   offset size field
//        0   32 name
//       32    6 sex
//       38   64 nation
//      102   18 birth date
//      120   72 address
//      192   38 ID number
//      230   32 issuing authority
//      262   18 validity start
//      280   18 validity end
//      298   38 (reserved)
//      336  255 photo file name
struct SynCardData {
    char name[32];
    char sex[6];
    char nation[64];
    char born[18];
    char address[72];
    char idNumber[38];
    char grantDept[32];
    char userLifeBegin[18];
    char userLifeEnd[18];
    char reserved[38];
    char photoFileName[255];
};
#pragma pack(pop)
static_assert(offsetof(SynCardData, sex) == 32);
static_assert(offsetof(SynCardData, nation) == 38);
static_assert(offsetof(SynCardData, born) == 102);
static_assert(offsetof(SynCardData, address) == 120);
static_assert(offsetof(SynCardData, idNumber) == 192);
static_assert(offsetof(SynCardData, grantDept) == 230);
static_assert(offsetof(SynCardData, userLifeBegin) == 262);
static_assert(offsetof(SynCardData, userLifeEnd) == 280);
static_assert(offsetof(SynCardData, photoFileName) == 336);
static_assert(sizeof(SynCardData) == 591);

using SynFind = int (*)();                    // port number, above 0 when found
using SynPort = int (*)(int port);            // open / close
using SynSetType = int (*)(int type);
using SynSetLifeEType = int (*)(int type, int sub);
using SynSetPhotoPath = int (*)(int option, const char* folder);
using SynSetMaxRFByte = int (*)(int port, unsigned char bytes, int ifOpen);
using SynCardStep = int (*)(int port, unsigned char* buffer, int ifOpen);
using SynReadMsg = int (*)(int port, int ifOpen, SynCardData* card);

// Kiosk scanner: 0 means success unless said otherwise.
using KioskEnum = int (*)(int* devices, int* count);  // count in: capacity (-1 any)
using KioskDevice = int (*)(int device);
using KioskDeviceMs = int (*)(int device, int timeoutMs);

// Kiosk statuses of TakeOutIdCard that the service distinguishes.
enum KioskStatus : int {
    kKioskCardReady = 2,
    kKioskRetain = 6,
    kKioskBusy = 7,
    kKioskDeviceError = 8,
    kKioskCardReady17 = 17,
    kKioskBusy19 = 19,
    kKioskBusy20 = 20,
    kKioskCardReady22 = 22,
};

// Capacity of the device table handed to EnumScannerDevice.
inline constexpr int kKioskMaxDevices = 16;

}  // namespace cardreader
