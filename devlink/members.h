// The setting and query pattern shared by the device exports.
#pragma once

#include <cstdint>
#include <functional>

namespace devlink {

// Checks a body about to be sent (after adjustments); false refuses it.
using BodyCheck = std::function<bool(std::uint8_t* body)>;

// Setting: handle and link, record, adjust/check, byte order, request with
// the terminal's result code.
int settingMember(int handle, const char* fn, const char* checkName, std::uint32_t id, const void* rec,
                  std::uint32_t len, const BodyCheck& check = {});
// Generic query of id into out (len bytes).
int genericQueryMember(int handle, const char* fn, std::uint32_t id, void* out, std::uint32_t len,
                       std::uint32_t param = 0);
// One-way: queued for the control thread, no answer.
int oneWayMember(int handle, const char* fn, std::uint32_t id, const void* rec, std::uint32_t len);
// Direct query: own id with body (converted when not empty), answer into out.
int directQueryMember(int handle, const char* fn, std::uint32_t id, const void* body, std::uint32_t bodyLen,
                      void* out, std::uint32_t outLen);

// Date check of the time record: year 1900..3000, real day, time of day.
bool validDateTime(const std::uint8_t* body);

}  // namespace devlink
