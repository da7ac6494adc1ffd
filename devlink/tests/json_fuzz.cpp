// Arbitrary bytes as JSON replies to the person readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "faces.h"
#include "pages.h"
#include "persons.h"
#include "records.h"

// Feeds one input as the reply text to the readers for persons, counts, pages, pushes and faces in
// turn. Their return codes are ignored, since what counts is that no input breaks memory or a trap
// condition. Pages and push pictures are freed whether or not the reader succeeded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devlink;
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string id;
    parsePersonWrite(false, body, id, "fuzz");
    parsePersonWrite(true, body, id, "fuzz");
    char buf[16] = "";
    T_PersonDelRsp rsp{0, sizeof buf, buf};
    parsePersonDelete(body, rsp, "fuzz");
    // However many ids the reply lists, the last byte of the caller's buffer must stay a
    // terminator.
    if (buf[sizeof buf - 1] != '\0') __builtin_trap();
    T_PersonNum num{};
    parsePersonCount(body, num, "fuzz");
    // Stands in for the FTP fetch with a one-byte picture.
    PictureFetch fetch = [](const char*, std::uint8_t* b, std::uint32_t& l) {
        b[0] = 1;
        l = 1;
        return 0;
    };
    T_PersonQueryInfo pp{};
    parsePersonPage(body, 1, fetch, pp, "fuzz");
    freePage(pp);
    T_RecordQueryInfo rp{};
    parseRecordPage(body, fetch, rp, "fuzz");
    freePage(rp);
    T_RecordPushInfo rec{};
    T_RecordPushRsp rsp2{};
    parsePush(body, 7, fetch, rec, rsp2, "fuzz");
    freePushPictures(rec);
    std::vector<std::uint8_t> img(512000);
    T_FaceQueryRsp fq{};
    fq.faces[0].image = img.data();
    parseFaceQuery(body, fetch, fq, "fuzz");
    parseFaceWrite(false, body, "fuzz");
    parseFaceWrite(true, body, "fuzz");
    parseFaceDelete(body, "fuzz");
    return 0;
}
