// JSON envelope: value formats, base64, result mapping, reply reading and
// the person request builders and reply readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalogue.h"
#include "jsonmsg.h"
#include "pages.h"
#include "persons.h"
#include "records.h"
#include "ftp.h"
#include "testing/testkit.h"

using namespace devlink;

// Checks the JSON layer from single values up to whole replies, mostly without a terminal: the
// readers take the reply as text and get their pictures through a PictureFetch function that each
// test supplies. Tables of rows pair an input with the code or text expected. Readers that fill
// pages or push records allocate memory, so those tests end with freePage or freePushPictures,
// after failures too. Only the FTP test needs a server, which it starts itself.
TEST(DevlinkJson, ResultMapping) {
    // The mapping is not one to one, as 4 and 9 both become 3. A result outside the table gives
    // -1, and so do a fraction such as 0.5 and numbers like 1e300 that no integer type here could
    // hold.
    const std::pair<double, int> rows[] = {{0, 0},      {1, 5},      {2, 6},       {3, 33},   {4, 3},
                                           {5, 7},      {6, 11},     {7, 19},      {8, 20},   {9, 3},
                                           {10000, 24}, {10008, 32}, {10009, 35},  {100000, 34},
                                           {10, -1},    {-3, -1},    {0.5, -1},    {1e10, -1},
                                           {-1e300, -1}, {1e300, -1}};
    for (auto [in, want] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(mapDeviceResult(in), want);
    }
}

TEST(DevlinkJson, ValueFormats) {
    // All bits set stands for no time and becomes empty text.
    EXPECT_EQ(timeText(0xFFFFFFFFu), "");
    // Different starting values make the comparison below meaningful: it holds only if both calls
    // stored a time.
    std::uint32_t a = 0, b = 1;
    ASSERT_TRUE(parseTimeText("2020-04-22 09:30:00", a));
    ASSERT_TRUE(parseTimeText("20200422 09:30:00", b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(timeText(a), "2020-04-22 09:30:00");
    EXPECT_FALSE(parseTimeText("yesterday", a));
    // Seven digits come from bits 1 to 7, and bit 0 is ignored: 0x01 gives only zeros. 0x82 has
    // bits 7 and 1 set, which are the two outer digits.
    EXPECT_EQ(weekText(0xFE), "1111111");
    EXPECT_EQ(weekText(0x01), "0000000");
    EXPECT_EQ(weekText(0x82), "1000001");
    EXPECT_EQ(weekFromText("1000001"), 0x82);
    // Here all eight bits count, lowest first: 0x11 has bits 0 and 4 set, so digits one and five
    // are 1.
    EXPECT_EQ(conditionText(0x11), "10001000");
    std::string p;
    // Minute 60 is still accepted, whereas hour 24 is refused.
    EXPECT_TRUE(periodText(8, 0, 12, 60, p));
    EXPECT_EQ(p, "08:00~12:60");
    EXPECT_FALSE(periodText(24, 0, 12, 0, p));
}

TEST(DevlinkJson, Base64) {
    // The lengths cover the three endings: a remainder of one byte takes two padding signs, a
    // remainder of two takes one, and full groups of three take none.
    const std::pair<const char*, const char*> rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (auto [plain, coded] : rows) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64Encode(reinterpret_cast<const std::uint8_t*>(plain), std::strlen(plain)), coded);
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(base64Decode(coded, back));
        EXPECT_EQ(std::string(back.begin(), back.end()), plain);
    }
    std::vector<std::uint8_t> out;
    // The first text has a character outside the alphabet, the second has three characters where
    // coded text comes in groups of four.
    EXPECT_FALSE(base64Decode("Zm9*", out));
    EXPECT_FALSE(base64Decode("Zg=", out));
}

TEST(DevlinkJson, ReadingReplies) {
    // goOn is what readReply returns, code what it stores; the two are independent. A mapped
    // result of 25 still goes on, while a desc other than Success stops with code 0 if stopOnDesc
    // is set. Member names may differ in case, but the value of message may not.
    struct Row { const char* name; const char* body; bool stopOnDesc; bool goOn; int code; };
    const Row rows[] = {
        {"notJson", "{not json", false, false, 11},
        {"notObject", "[1,2]", false, false, 11},
        {"otherMessage", R"({"message":"x/y","result":0,"desc":"Success","data":{}})", false, false, 11},
        {"messageCase", R"({"message":"Person/Create","result":0,"desc":"Success","data":{}})", false, false, 11},
        {"noResult", R"({"message":"person/create","desc":"Success","data":{}})", false, false, 11},
        {"resultIsText", R"({"message":"person/create","result":"0","desc":"Success","data":{}})", false, false, 11},
        {"noDesc", R"({"message":"person/create","result":0,"data":{}})", false, false, 11},
        {"noData", R"({"message":"person/create","result":0,"desc":"Success"})", false, false, 11},
        {"dataNotObject", R"({"message":"person/create","result":0,"desc":"Success","data":3})", false, false, 11},
        {"mappedResult", R"({"message":"person/create","result":10001,"desc":"Success","data":{}})", false, true, 25},
        {"busyStops", R"({"message":"person/create","result":0,"desc":"Busy","data":{}})", true, false, 0},
        {"busyGoesOn", R"({"message":"person/create","result":0,"desc":"Busy","data":{}})", false, true, 0},
        {"memberCase", R"({"MESSAGE":"person/create","Result":0,"DESC":"Success","Data":{}})", false, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Reply reply;
        // No row expects -99, so a reader that forgot to set the code would be noticed.
        int code = -99;
        EXPECT_EQ(readReply(r.body, "person/create", 11, r.stopOnDesc, reply, code, "test"), r.goOn);
        EXPECT_EQ(code, r.code);
    }
}

TEST(DevlinkJson, PersonDeleteReply) {
    char buf[10] = "";
    // The count starts at a value no reply can give, to show that the reader replaces it.
    T_PersonDelRsp rsp{-5, sizeof buf, buf};
    const std::string twoIds =
        R"({"message":"person/delete","result":0,"desc":"Success","data":{"invalid":["x","y"]}})";
    EXPECT_EQ(parsePersonDelete(twoIds, rsp, "test"), 0);
    EXPECT_EQ(rsp.count, 2);
    EXPECT_STREQ(buf, "x,y");

    // The text abc,d needs six bytes with its terminator and only four are there: the call fails
    // with 11, yet the buffer stays terminated.
    char small[4] = "";
    T_PersonDelRsp tight{0, sizeof small, small};
    EXPECT_EQ(parsePersonDelete(
                  R"({"message":"person/delete","result":0,"desc":"Success","data":{"invalid":["abc","d"]}})", tight,
                  "test"),
              11);
    EXPECT_EQ(small[3], '\0');

    // Without an invalid member the count is set to 0 rather than left at 7.
    T_PersonDelRsp none{7, sizeof buf, buf};
    EXPECT_EQ(parsePersonDelete(R"({"message":"person/delete","result":0,"desc":"Success","data":{}})", none, "t"), 0);
    EXPECT_EQ(none.count, 0);
    // A list that holds just one empty id also counts as no ids.
    T_PersonDelRsp empty{7, sizeof buf, buf};
    EXPECT_EQ(parsePersonDelete(
                  R"({"message":"person/delete","result":0,"desc":"Success","data":{"invalid":[""]}})", empty, "t"),
              0);
    EXPECT_EQ(empty.count, 0);
    // The size of 10 does not help when there is no buffer: with ids to deliver, the call fails.
    T_PersonDelRsp nobuf{0, 10, nullptr};
    EXPECT_EQ(parsePersonDelete(twoIds, nobuf, "t"), 11);
}

TEST(DevlinkJson, PersonCountReply) {
    // The reader stores as it goes: faceTotal is absent and the call returns 11, but personTotal
    // has already been written. A caller must not take a changed field as a sign of success.
    T_PersonNum n{-1, -1};
    EXPECT_EQ(parsePersonCount(
                  R"({"message":"person/querytotal","result":0,"desc":"Success","data":{"personTotal":5}})", n, "t"),
              11);
    EXPECT_EQ(n.personTotal, 5);
    // A number sent as text is refused here, unlike icNum, which travels as text.
    EXPECT_EQ(parsePersonCount(
                  R"({"message":"person/querytotal","result":0,"desc":"Success","data":{"personTotal":5,"faceTotal":"7"}})",
                  n, "t"),
              11);
    EXPECT_EQ(parsePersonCount(
                  R"({"message":"person/querytotal","result":0,"desc":"Success","data":{"personTotal":5,"faceTotal":7}})",
                  n, "t"),
              0);
    EXPECT_EQ(n.faceTotal, 7);
}

namespace {

// A valid person whose values sit at the edges: icNum is above 2147483647 and so must be treated
// as unsigned, and expireTime has all bits set, which means no time.
T_PersonInfo person() {
    T_PersonInfo p{};
    std::strcpy(p.acPersonId, "p1");
    std::strcpy(p.acNeam, "Li");
    p.type = 1;
    p.icNum = 4000000000u;
    p.startTime = 0;
    p.expireTime = 0xFFFFFFFFu;
    p.passWeek = 0xFE;
    return p;
}

// Returns the member of data as JSON text, so a string keeps its quotes. That lets a test tell an
// empty string, which is two quotes, from a member that is not there. The printed text belongs to
// the caller and is freed after copying; the tree is freed by JsonPtr.
std::string member(const std::string& json, const char* name) {
    JsonPtr root(cJSON_Parse(json.c_str()), cJSON_Delete);
    cJSON* data = cJSON_GetObjectItem(root.get(), "data");
    cJSON* item = cJSON_GetObjectItem(data, name);
    if (!item) return "<absent>";
    char* t = cJSON_PrintUnformatted(item);
    std::string s = t;
    cJSON_free(t);
    return s;
}

}  // namespace

TEST(DevlinkJson, PersonRequestPeriodsAndFaces) {
    T_FaceBinInfo face{};
    std::strcpy(face.acFaceID, "f1");
    // The three bytes foo must appear in the request as Zm9v.
    std::uint8_t img[3] = {'f', 'o', 'o'};
    face.image = img;
    face.imageLen = 3;
    T_FacePathInfo none{};
    std::strcpy(none.acImagePath, "/nonexistent/face.jpg");

    T_PersonInfo p = person();
    // A period is five bytes: a flag for in use, then hour and minute of the start and of the end.
    // So {1, 8, 0, 12, 0} reads 08:00~12:00.
    const std::uint8_t on1[5] = {1, 8, 0, 12, 0}, off[5] = {0, 0, 0, 0, 0}, on3[5] = {1, 14, 0, 18, 0};
    std::memcpy(p.periods[0], on1, 5);
    std::memcpy(p.periods[1], off, 5);
    std::memcpy(p.periods[2], on3, 5);
    std::string json;
    ASSERT_EQ(buildPersonWrite(false, p, 1, &face, FaceSource::Bytes, json, "t"), 0);
    // The unused period in the middle is skipped and leaves no empty place between the commas.
    EXPECT_EQ(member(json, "passPeriod"), "\"08:00~12:00,14:00~18:00\"");
    EXPECT_EQ(member(json, "icNum"), "\"4000000000\"");
    EXPECT_EQ(member(json, "passWeek"), "\"1111111\"");
    EXPECT_EQ(member(json, "expireTime"), "\"\"");
    EXPECT_EQ(member(json, "faces"), R"([{"faceId":"f1","image":"Zm9v"}])");
    // rfind with position 0 matches only at the start, so this also fixes the order of the first
    // members.
    EXPECT_EQ(json.rfind(R"({"message":"person/create","data":{"personId":"p1","name":"Li","type":1,)", 0), 0u);

    std::memcpy(p.periods[2], off, 5);
    // With a face count of 0 a create sends an empty list, although a face was passed in.
    ASSERT_EQ(buildPersonWrite(false, p, 0, &face, FaceSource::Bytes, json, "t"), 0);
    EXPECT_EQ(member(json, "passPeriod"), "\"08:00~12:00\"");
    EXPECT_EQ(member(json, "faces"), "[]");
    std::memcpy(p.periods[0], off, 5);
    ASSERT_EQ(buildPersonWrite(true, p, 0, &face, FaceSource::Bytes, json, "t"), 0);
    // When no period is in use the member is left out altogether instead of being sent empty.
    EXPECT_EQ(member(json, "passPeriod"), "<absent>");
    EXPECT_EQ(member(json, "faces"), R"([{"faceId":"f1","image":"Zm9v"}])") << "update always sends its face";

    EXPECT_EQ(buildPersonWrite(false, p, 1, &none, FaceSource::Path, json, "t"), 24) << "missing file";
}

namespace {

// The name is pasted in without escaping, so it must not contain quotes or backslashes. SnapBottom
// is left out on purpose, for the check on snapBottom below.
std::string pushJson(const std::string& name) {
    return R"({"message":"record/push","data":{"personId":"n1","name":")" + name +
           R"(","personType":1,"icNum":"1","idNum":"2","time":"2026-12-31 10:00:00","score":1,"result":1,)"
           R"("recordType":2,"PassType":1,"PassDirection":2,"SnapLeft":1,"SnapTop":2,"SnapRight":3,)"
           R"("isFirstPush":0,"SnapFlag":"f","imagePath":"ftp://127.0.0.1/x.jpg"}})";
}

}  // namespace

TEST(DevlinkPushReader, NamesAndCuts) {
    using namespace devlink;
    // The expected name lengths depend on the text coding, so it is set here and not taken as an
    // earlier test left it.
    setCodingSwitch(0);
    T_RecordPushInfo rec{};
    T_RecordPushRsp rsp{};
    // Ten characters: 30 bytes of UTF-8, 20 of GB2312; the fields hold 19.
    const std::string json = pushJson("一二三四五六七八九十");
    PictureFetch none = [](const char*, std::uint8_t*, std::uint32_t&) { return 10; };
    // A picture that cannot be fetched does not fail a push, in contrast to a person page, where
    // it gives 11.
    ASSERT_EQ(parsePush(json, 7, none, rec, rsp, "t"), 0);
    // Six characters of three bytes make 18; a seventh would need 21 and the field holds 19.
    EXPECT_EQ(std::strlen(rsp.name), 18u) << "as received, cut on a character";
    EXPECT_EQ(std::string(rsp.name), "一二三四五六");
    // In GB2312 a character takes two bytes, so nine make 18 and the single byte left over cannot
    // hold half of the tenth.
    EXPECT_EQ(std::strlen(rec.acName), 18u) << "GB2312 cut to nine whole characters";
    EXPECT_NE(rec.ptImageBuff, nullptr) << "asked for: buffer attached";
    EXPECT_EQ(rec.snapLen, 0u) << "failed fetch leaves length 0";
    EXPECT_EQ(rec.snapBottom, 0) << "no bottom member: not taken from the right edge";
    // The picture buffer was attached by parsePush even though the fetch failed, so it must be
    // released here.
    freePushPictures(rec);
    T_RecordPushInfo zero{};
    T_RecordPushRsp zrsp{};
    // Valid JSON without data gives 11, text that cannot be parsed gives -1.
    EXPECT_EQ(parsePush(R"({"message":"record/push"})", 0, none, zero, zrsp, "t"), 11);
    EXPECT_EQ(parsePush("{", 0, none, zero, zrsp, "t"), -1);
}

TEST(DevlinkFtpFetch, OnlyTheTerminalsOwnFtp) {
    using namespace devlink;
    devfixture::FtpServer ftp;
    for (int i = 0; i < 10 && !ftp.start(static_cast<std::uint16_t>(testkit::heldPort())); ++i) {
    }
    ftp.put("/x.jpg", std::vector<std::uint8_t>(100, 1));
    ftp.put("/big.jpg", std::vector<std::uint8_t>(512001, 2));
    ftp.put("/max.jpg", std::vector<std::uint8_t>(512000, 3));
    const std::string base = "ftp://127.0.0.1:" + std::to_string(ftp.port());
    std::vector<std::uint8_t> buf(512000);
    // Starts at a value no row expects, so a fetch that left the length alone would be caught.
    std::uint32_t len = 7;
    struct Row { const char* name; std::string url; int want; std::uint32_t len; };
    const Row rows[] = {
        {"own", base + "/x.jpg", 0, 100},
        {"max", base + "/max.jpg", 0, 512000},
        {"tooBig", base + "/big.jpg", 11, 0},
        {"missing", base + "/none.jpg", 10, 0},
        {"otherHost", "ftp://127.0.0.2:" + std::to_string(ftp.port()) + "/x.jpg", 6, 0},
        {"hostPrefix", "ftp://127.0.0.1.example/x.jpg", 6, 0},
        {"userAtOther", "ftp://127.0.0.1@10.0.0.1/x.jpg", 6, 0},
        {"http", "http://127.0.0.1:" + std::to_string(ftp.port()) + "/x.jpg", 6, 0},
        // The host libcurl would reach is the one checked: these go to 127.0.0.2.
        {"fragmentBeforeAt", "ftp://127.0.0.2:" + std::to_string(ftp.port()) + "#@127.0.0.1/x.jpg", 6, 0},
        {"queryBeforeAt", "ftp://127.0.0.2:" + std::to_string(ftp.port()) + "?@127.0.0.1/x.jpg", 6, 0},
        {"userInfo", "ftp://u:p@127.0.0.1:" + std::to_string(ftp.port()) + "/x.jpg", 0, 100},
    };
    // The codes tell the stages apart: 6 for an address that is refused, 10 for a file the server
    // does not have, 11 for a picture above 512000 bytes. len is shared by the rows, so a failure
    // after a success must set it back to 0.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fetchFtpPicture("127.0.0.1", r.url.c_str(), buf.data(), len), r.want);
        EXPECT_EQ(len, r.len);
    }
    // A null address is answered like a refused one.
    EXPECT_EQ(fetchFtpPicture("127.0.0.1", nullptr, buf.data(), len), 6);
    ftp.stop();
}


TEST(DevlinkPageReader, PersonPagesAreDeliveredWhole) {
    using namespace devlink;
    // The text stops inside data; each use adds the page members and closes both objects.
    const std::string head = R"({"message":"person/queryinfo","result":0,"desc":"Success","data":{"recordTotal":3,)";
    const std::string person = R"({"recordNo":1,"personId":"a","name":"n","type":1,"icNum":"42","idNum":"x",)"
                               R"("passPeriod":"08:00~12:00","passWeek":"1000001","startTime":"","faces":[{"faceId":"f","imagePath":"ftp://127.0.0.1/a.jpg"}]})";
    int fetched = 0;
    PictureFetch ok = [&](const char*, std::uint8_t* b, std::uint32_t& l) { ++fetched; b[0] = 7; l = 1; return 0; };
    PictureFetch fail = [](const char*, std::uint8_t*, std::uint32_t& l) { l = 0; return 10; };
    const std::string page2 = head + R"("pageIndex":2,"pageSize":10,"curSize":1,"persons":[)" + person + "]}}";
    T_PersonQueryInfo page{};
    // The second argument is the page asked for, and the reply must carry the same pageIndex.
    ASSERT_EQ(parsePersonPage(page2, 2, ok, page, "t"), 0);
    ASSERT_EQ(page.curSize, 1);
    // Refers to memory owned by the page and is valid only until freePage below.
    const T_PersonInfo& p = page.nodes[0].person;
    EXPECT_EQ(p.icNum, 42u);
    // The text 08:00~12:00 comes back as flag 1 with end hour 12 at index 3; the next period stays
    // unused.
    EXPECT_EQ(p.periods[0][0], 1);
    EXPECT_EQ(p.periods[0][3], 12);
    EXPECT_EQ(p.periods[1][0], 0);
    EXPECT_EQ(p.passWeek, 0x82);
    // An empty time and a missing one differ: the empty startTime becomes all bits set, while
    // expireTime, which is not in the reply, stays 0.
    EXPECT_EQ(p.startTime, 0xFFFFFFFFu);
    EXPECT_EQ(p.expireTime, 0u);
    EXPECT_EQ(page.nodes[0].faces[0].imageLen, 1u);
    freePage(page);

    T_PersonQueryInfo other{};
    EXPECT_EQ(parsePersonPage(page2, 3, ok, other, "t"), 11) << "page index differs from the one asked for";
    freePage(other);
    T_PersonQueryInfo noPic{};
    EXPECT_EQ(parsePersonPage(page2, 2, fail, noPic, "t"), 11) << "a face picture that cannot be fetched";
    freePage(noPic);
    T_PersonQueryInfo missing{};
    // A person with nothing but a recordNo makes the whole page fail; it is not delivered with
    // gaps.
    EXPECT_EQ(parsePersonPage(head + R"("pageIndex":2,"pageSize":10,"curSize":1,"persons":[{"recordNo":1}]}})", 2, ok,
                              missing, "t"),
              11);
    freePage(missing);

    T_RecordQueryInfo rp{};
    // This reply claims ten records and holds one, writes its time without dashes and leaves out
    // PassType, which then reads as 0.
    const std::string recs = R"({"message":"record/queryinfo","result":0,"desc":"Success","data":{"recordTotal":9,"pageIndex":1,)"
                             R"("pageSize":10,"curSize":10,"records":[{"recordNo":1,"sequence":0,"personId":"r","name":"n",)"
                             R"("personType":1,"time":"20200422 09:30:00","score":80,"Result":1,"recordType":3}]}})";
    ASSERT_EQ(parseRecordPage(recs, ok, rp, "t"), 0);
    EXPECT_EQ(rp.curSize, 1) << "the records the page holds, not what curSize claims";
    EXPECT_EQ(rp.ptRecRecordTab[0].recordType, 3);
    EXPECT_EQ(rp.ptRecRecordTab[0].passType, 0);
    freePage(rp);
    T_RecordQueryInfo bad{};
    EXPECT_EQ(parseRecordPage("[", ok, bad, "t"), -1);
}

// Numbers a terminal sends that do not fit the integer they become make the
// reply a bad one; they are never converted out of range.
TEST(DevlinkPageReader, NumbersOutOfRangeAreRefused) {
    PictureFetch ok = [](const char*, std::uint8_t* b, std::uint32_t& l) { b[0] = 1; l = 1; return 0; };
    const std::string head = R"({"message":"person/queryinfo","result":0,"desc":"Success","data":{)";
    const std::string person = R"({"recordNo":1,"personId":"a","name":"n","type":1,"icNum":"42","idNum":"x"})";
    struct Row { const char* name; std::string data; int want; };
    const Row rows[] = {
        {"fits", R"("recordTotal":3,"pageIndex":1,"pageSize":10,"curSize":1,"persons":[)" + person + "]", 0},
        {"pageSize1e10", R"("recordTotal":3,"pageIndex":1,"pageSize":1e10,"curSize":1,"persons":[)" + person + "]", 11},
        {"totalNegHuge", R"("recordTotal":-1e300,"pageIndex":1,"pageSize":10,"curSize":1,"persons":[)" + person + "]", 11},
        {"curSizeHuge", R"("recordTotal":3,"pageIndex":1,"pageSize":10,"curSize":3e9,"persons":[)" + person + "]", 11},
        {"pageIndexHuge", R"("recordTotal":3,"pageIndex":4294967297,"pageSize":10,"curSize":1,"persons":[)" + person + "]", 11},
        {"typeHuge", R"("recordTotal":3,"pageIndex":1,"pageSize":10,"curSize":1,"persons":[)"
                     R"({"recordNo":1,"personId":"a","name":"n","type":1e19,"icNum":"42","idNum":"x"}])", 11},
    };
    // Range is checked before the page number is compared: 4294967297 is 2^32 + 1 and would wrap
    // to 1 in 32 bits, exactly the page asked for. 3e9 fits an unsigned 32-bit integer but not a
    // signed one, and is refused too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        T_PersonQueryInfo page{};
        EXPECT_EQ(parsePersonPage(head + row.data + "}}", 1, ok, page, "t"), row.want);
        freePage(page);
    }
    const std::string recHead = R"({"message":"record/queryinfo","result":0,"desc":"Success","data":{"recordTotal":9,"pageIndex":1,)";
    // The object is left open so that each call below can add its own score and further members.
    const std::string rec = R"({"recordNo":1,"sequence":0,"personId":"r","name":"n","personType":1,"time":"20200422 09:30:00",)"
                            R"("Result":1,"recordType":3)";
    T_RecordQueryInfo rp{};
    EXPECT_EQ(parseRecordPage(recHead + R"("pageSize":1e10,"curSize":1,"records":[)" + rec + R"(,"score":80}]}})", ok, rp, "t"), 11);
    freePage(rp);
    T_RecordQueryInfo rp2{};
    // -9e18 would still fit into 64 bits, so the limit applied is that of the narrower field.
    EXPECT_EQ(parseRecordPage(recHead + R"("pageSize":10,"curSize":1,"records":[)" + rec + R"(,"score":-9e18}]}})", ok, rp2, "t"), 11);
    freePage(rp2);
    T_RecordQueryInfo rp3{};  // an optional member out of range is as good as missing
    ASSERT_EQ(parseRecordPage(recHead + R"("pageSize":10,"curSize":1,"records":[)" + rec + R"(,"score":80,"PassType":1e12}]}})", ok, rp3, "t"), 0);
    EXPECT_EQ(rp3.ptRecRecordTab[0].passType, 0);
    freePage(rp3);
    T_PersonNum n{-1, -1};
    // Here the first number is out of range, in the next call the second, so both members are
    // shown to be checked.
    EXPECT_EQ(parsePersonCount(
                  R"({"message":"person/querytotal","result":0,"desc":"Success","data":{"personTotal":1e10,"faceTotal":7}})", n, "t"),
              11);
    EXPECT_EQ(parsePersonCount(
                  R"({"message":"person/querytotal","result":0,"desc":"Success","data":{"personTotal":5,"faceTotal":-3e9}})", n, "t"),
              11);
    long long v = 0;
    // The fraction is dropped before the range is applied: 2147483647.9 becomes 2147483647 and
    // passes, while 2147483648.0 is one too many. NaN is refused as well.
    EXPECT_TRUE(wholeInRange(-2147483648.0, INT32_MIN, INT32_MAX, v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_TRUE(wholeInRange(2147483647.9, INT32_MIN, INT32_MAX, v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_FALSE(wholeInRange(2147483648.0, INT32_MIN, INT32_MAX, v));
    EXPECT_FALSE(wholeInRange(std::nan(""), INT32_MIN, INT32_MAX, v));
    // These two return a value instead of refusing: 1e30 gives 0, and 257, which is 256 + 1, keeps
    // its low byte 1.
    EXPECT_EQ(lowWord(1e30), 0);
    EXPECT_EQ(lowByte(257), 1);
}
