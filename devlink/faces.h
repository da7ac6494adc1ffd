// Face messages: register, update, read back and delete single faces.
#pragma once

#include <string>

#include "include/Devlinka.h"
#include "records.h"

namespace devlink {

int faceWrite(int handle, bool update, const T_FaceRegByBin* bin, const T_FaceRegByPath* path, const char* fn);
int faceQuery(int handle, const char* personId, T_FaceQueryRsp* rsp);
int faceDelete(int handle, const char* personId, const char* faceId);

// Readers, callable without a device.
int parseFaceWrite(bool update, const std::string& body, const char* fn);
int parseFaceQuery(const std::string& body, const PictureFetch& fetch, T_FaceQueryRsp& rsp, const char* fn);
int parseFaceDelete(const std::string& body, const char* fn);

}  // namespace devlink
