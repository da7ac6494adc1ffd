// The library's log: a small stand-in for the outside logging library
// (EnableLog / SetLogMaxSize / Log) and the printf-style line helper.
#pragma once

#include <cstddef>
#include <string>

namespace devlink {

// Switches writing on or off (off until enabled).
void EnableLog(int enable);
// Size limit in bytes of the log file; at the limit the file is kept as
// "<name>.1" and a new one begun. 0 or less keeps the current limit.
void SetLogMaxSize(int size);
// Appends one finished line (a newline is added when it has none).
void Log(const char* line);

// Formats like printf (at most 1023 characters) and hands the line to Log.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The log file path: LOG/Devlinka.log beside the library, or the file
// named by DEVLINKA_LOG_FILE when set at the first write.
std::string logFilePath();

}  // namespace devlink
