// Person messages: create, update, delete and count on a terminal.
#pragma once

#include <string>

#include "include/Devlinka.h"

namespace devlink {

enum class FaceSource { Bytes, Path };

int personWrite(int handle, bool update, const T_PersonInfo* person, int faceCount, const void* face,
                FaceSource src, const char* fn);
int personDelete(int handle, const T_PersonIds* ids, T_PersonDelRsp* rsp);
int personCount(int handle, T_PersonNum* num);

// Builders and readers, callable without a device.
// Request text of create/update; code 0 or 24 (6 for failed checks is the caller's).
int buildPersonWrite(bool update, const T_PersonInfo& p, int faceCount, const void* face, FaceSource src,
                     std::string& out, const char* fn);
int parsePersonWrite(bool update, const std::string& body, std::string& personId, const char* fn);
int parsePersonDelete(const std::string& body, T_PersonDelRsp& rsp, const char* fn);
int parsePersonCount(const std::string& body, T_PersonNum& num, const char* fn);

}  // namespace devlink
