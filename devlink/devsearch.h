// Device search: the search library libPelloquin.so, loaded for each call
// from the folder of this library's own file and unloaded before returning.
#pragma once

#include <string>

#include "include/Devlinka.h"

namespace devlink {

// The folder (with a trailing '/') of the file that holds this code.
std::string ownFolder();

int findDevice(DvkFindDeviceCallback cb, void* user);
int findDeviceText(DvkFindTextCallback cb, void* user, bool mac);
int findDeviceEx(DvkFindDeviceCallback show, void* user);
int modifyDeviceIpByMac(const char* newIp, const char* newMask, const char* mac);

}  // namespace devlink
