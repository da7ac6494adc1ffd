// The video layer the library calls with its own play handles. It keeps one
// entry per added device with its stream, recording and callback state; it
// decodes no stream, so frame captures report that no frame is there.
#pragma once

#include <cstdint>

namespace devlink {

constexpr int kPlayNoFrame = 4;   // capture without a decoded frame

int Play_Init();
void Play_UnInit();
int Play_AddCamera(const char* ip);   // play handle, -1 on failure
int Play_DelCamera(int playHandle);   // 0 on success
int Play_OpenCamera(int playHandle, int streamType, int value);
int Play_CloseCamera(int playHandle);
int Play_SetRealDataCallBack(int playHandle, int handle, void* cb);
int Play_SetRealDataCallBackEx(int playHandle, int handle, void* cb, void* user);
int Play_AddPlayWindow(int playHandle, void* window);
int Play_DelPlayWindow(int playHandle, void* window);
int Play_SaveBmpFile(int playHandle, const char* path);
int Play_SaveJpgFile(int playHandle, const char* path);
int Play_GetJpgBuffer(int playHandle, std::uint8_t* buffer, std::uint32_t* length);
int Play_GetFrameData(int playHandle, std::uint8_t* buffer, std::uint32_t* length, int* format);
int Play_StartRecord(int playHandle, const char* path);
int Play_StartRecordEx(int playHandle, const char* path, int value);
int Play_StopRecord(int playHandle);
int Play_SetDrawFunCallBack(int playHandle, void* cb, int handle, void* user);
int Play_SetDrawDataOut(int playHandle, void* data, int handle, void* user);
int Play_ShowNetSignal(int playHandle, int handle, int value);
int Play_QueryVideoState(int playHandle);   // 1 while the stream is open, else 0

}  // namespace devlink
