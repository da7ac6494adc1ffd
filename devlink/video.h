// The video layer the library calls with its own play handles. It keeps one
// entry per added device; live streams are not decoded here.
#pragma once

namespace devlink {

int Play_Init();
void Play_UnInit();
int Play_AddCamera(const char* ip);   // play handle, -1 on failure
int Play_DelCamera(int playHandle);   // 0 on success

}  // namespace devlink
