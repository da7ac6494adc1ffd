// The picture link: the 256-byte picture header, the stream decoder with
// resynchronisation on CB CB CB CB, the per-device store of three pictures,
// delivery to the picture callbacks and the snapshot exports.
#pragma once

#include <cstdint>
#include <array>
#include <vector>

#include "include/Devlinka.h"

namespace devlink {

struct Slot;

constexpr std::size_t kPicHeader = 256;
constexpr std::size_t kMainArea = 1048576;   // header + image
constexpr std::size_t kFaceArea = 102400;    // header + image

// A picture as received: header (host order) and its image.
struct Picture {
    std::uint8_t header[kPicHeader];
    std::vector<std::uint8_t> image;
};

// Up to three pictures of a device, each a main picture and (when one is
// due) its face close-up. Guarded by the slot's pictureLock.
struct PictureStore {
    struct Entry {
        bool inUse = false, hasMain = false, hasFace = false;
        std::uint8_t mainHeader[kPicHeader]{};
        std::vector<std::uint8_t> mainImage;
        std::uint8_t faceHeader[kPicHeader]{};
        std::vector<std::uint8_t> faceImage;
        void clear() {
            inUse = hasMain = hasFace = false;
            mainImage.clear();
            faceImage.clear();
        }
    };
    std::array<Entry, 3> entries;
    int count = 0;
};

// Cuts a picture stream into pictures. Bytes before a marker are skipped;
// a picture whose image does not fit its store area, or that is no JPEG,
// is refused (its bytes consumed).
class PictureDecoder {
public:
    enum class Status { NeedMore, Picture, Refused };
    void feed(const std::uint8_t* data, std::size_t len);
    Status next(Picture& out);
    void reset();

private:
    std::vector<std::uint8_t> buf_;
    std::size_t skipTail_ = 0;   // bytes of a refused image still to drop
};

// Header fields (host order after conversion).
std::uint32_t headerWord(const std::uint8_t* h, std::size_t at);
std::uint16_t headerHalf(const std::uint8_t* h, std::size_t at);
void buildPictureInfo(const std::uint8_t* header, PictureInfo& info);

// Response thread: store a received picture, deliver complete ones (snapMode 1).
void receivePicture(Slot& s, Picture&& pic);
void clearPictureStore(Slot& s);

int regImageRecv(DvkPictureCallback cb);
int regImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user);
int setSnapMode(int handle, int mode);
int imageSnap(int handle, const DvkSnapRequest* req);
int getImage(int handle, PictureInfo* info, PictureRequest* req);
int saveImageToJpeg(int handle, int kind, const char* path, const char* fn);
int getJpgBufferEx(int handle, std::uint8_t** buffer, std::uint32_t* length);

}  // namespace devlink
