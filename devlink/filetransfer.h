// File upload, update and download over the terminal's data ports, and the
// exports that move configuration, logs and pictures that way.
#pragma once

#include <cstdint>
#include <string>

#include "include/Devlinka.h"

namespace devlink {

// Upgrade type of a package by its file's own name (the folders of the path
// are not looked at); -1 when not recognised.
int fileTypeByName(const char* path);
// The file's own name: the path after its last '/' or '\'.
std::string baseName(const char* path);
// MD5 and size of a file read in 64 KiB blocks; false when it cannot be read.
bool fileMd5(const char* path, std::uint8_t digest[16], std::uint64_t& size);
// An 800 x 200 PNG by its signature and header.
bool isUiPng(const char* path);

int regFileUpdateProgress(int handle, DvkFileProgressCallback cb, void* user);
int fileUpdate(int handle, const DvkFileUpdateRecord* rec, const char* fn);
int fileUpload(int handle, const DvkFileTransferRecord* rec);
int fileDownload(int handle, const DvkFileTransferRecord* rec);

// Configuration, log and picture transfers: type and direction fixed by fn.
int fileByType(int handle, const char* path, std::uint16_t type, bool upload, const char* fn);

// Downloads "ftp://<terminal ip><remote>" into a local file; the remote part
// may only add a port and a path, so the host is always the terminal's.
int saveImageByFtp(int handle, const char* remote, const char* local);

}  // namespace devlink
