// Every exported function of libVexaFaceDet.
#include <cstdio>
#include <cstring>
#include <string>

#include "bmp.h"
#include "facesdk/vexafacesdk.h"
#include "vexafacedet.h"

namespace {

// The engine writes the new handle here while it is created.
cvFaceExtHandle g_creating = nullptr;

}  // namespace

extern "C" {

// Checks the arguments, builds the four model paths and has the engine create the handle. The
// caller's handle is written only on success, so after a code 1 or 2 it keeps its old value.
int32_t VexaFaceDetInit(void** handle, const char* folder, uint32_t mode) {
    try {
        if (!handle || mode > 7 || !folder) return 1;
        std::string dir = folder;
        if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) {
            std::printf("invalid model path\n");
            std::fflush(stdout);
            return 1;
        }
        // A closing backslash becomes '/', so the paths end the folder the same way whichever the
        // caller gave.
        dir.back() = '/';
        // The four names are equally long, 11 characters, so one check covers them: a folder of
        // 244 characters with its slash passes, 245 does not.
        if (dir.size() + std::strlen(kVexaFaceDetModelFiles[0]) > 255) return 1;  // paths live in 256-byte buffers
        std::string paths[4];
        for (int i = 0; i < 4; ++i) paths[i] = dir + kVexaFaceDetModelFiles[i];
        const int ret = cvCreateFaceExtHandle(&g_creating, paths[0].c_str(), paths[1].c_str(), paths[2].c_str(),
                                              paths[3].c_str(), nullptr, nullptr, nullptr, nullptr, 0.5f, 0.5f);
        if (ret != 0) {
            std::printf("1111111 cvRet:%d\n", ret);
            std::fflush(stdout);
            return 2;
        }
        *handle = g_creating;
        return 0;
    } catch (...) {
        return 2;
    }
}

int32_t VexaFaceDetProcMany(void* handle, const uint8_t* bmp, int32_t length, FaceDetResult* result, int32_t mode) {
    try {
        if (!bmp || !result) return 1;
        facedet::Bitmap image;
        // The sign is tested before the cast, which would turn -1 into a huge size.
        if (length < 0 || !facedet::DecodeBmp24(bmp, size_t(length), &image)) return 5;
        // Cleared only after the decoding, so a refused bitmap leaves the caller's record as it
        // was.
        std::memset(result, 0, sizeof *result);
        const cvFaceImage img{image.bgr.data(), image.width, image.height, image.width * 3, CV_IMAGE_BGR};
        int status = CV_EXT_UNSET;
        cvFaceBox box{};
        cvFacePose pose{};
        const int ret = cvFaceExtDetAlign(static_cast<cvFaceExtHandle>(handle), &img, mode, &status, &box, &pose);
        // The engine also returns 0 for no face or several; only status tells them apart, and
        // count then stays 0.
        if (ret == 0 && status == CV_EXT_ONE_FACE) {
            result->count = 1;
            result->left = box.x1;
            result->top = box.y1;
            result->right = box.x2;
            result->bottom = box.y2;
            for (int i = 0; i < 3; ++i) result->pose[i] = int32_t(pose.values[i]);
        }
        return ret;
    } catch (...) {
        return 5;
    }
}

int32_t VexaFaceDetProc(void* handle, const uint8_t* bmp, int32_t length, FaceDetResult* result) {
    return VexaFaceDetProcMany(handle, bmp, length, result, 1);
}

// Any engine failure becomes 4, unlike VexaFaceDetProcMany, which passes the engine's code on.
int32_t VexaFaceDetUninit(void* handle) {
    return cvDestroyFaceExtHandle(static_cast<cvFaceExtHandle>(handle)) == 0 ? 0 : 4;
}

}  // extern "C"
