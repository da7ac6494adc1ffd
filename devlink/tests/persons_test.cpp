// Persons on the terminal fixture: create, update, count and delete, the
// checks that send nothing, name coding and replies the library refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "terminal_env.h"

using devfixture::Person;
using namespace std::chrono_literals;

namespace {

T_PersonInfo makePerson(const char* id, const char* name) {
    T_PersonInfo p{};
    std::strncpy(p.acPersonId, id, sizeof p.acPersonId - 1);
    std::strncpy(p.acNeam, name, sizeof p.acNeam - 1);
    p.type = 2;
    p.icNum = 123456;
    std::strcpy(p.idNum, "110101199001011234");
    p.startTime = 1577836800;   // 2020-01-01 00:00:00 UTC
    p.expireTime = 0xFFFFFFFFu;
    const std::uint8_t period[5] = {1, 8, 0, 18, 30};
    std::memcpy(p.periods[0], period, 5);
    p.passWeek = 0x7C;           // Monday to Friday
    return p;
}

class DevlinkPersons : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
        std::uint8_t param[128] = {1};   // callers use UTF-8
        Dvk_SetSdkParam(param);
    }
    testkit::TempProgramFolder tmp;
};

std::string writeImage(const std::filesystem::path& p, std::size_t n) {
    std::ofstream f(p, std::ios::binary);
    for (std::size_t i = 0; i < n; ++i) f.put(static_cast<char>(i * 31));
    return p.string();
}

}  // namespace

TEST_F(DevlinkPersons, CreateUpdateCountDelete) {
    std::vector<std::uint8_t> image(5000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    T_FaceBinInfo face{};
    std::strcpy(face.acFaceID, "face-1");
    face.image = image.data();
    face.imageLen = static_cast<std::uint32_t>(image.size());

    T_PersonInfo p1 = makePerson("p1", "张三");
    ASSERT_EQ(Dvk_PersonCreate(h, &p1, 1, &face), 0);
    Person got;
    ASSERT_TRUE(term.person("p1", got));
    EXPECT_EQ(got.name, "张三");
    EXPECT_EQ(got.type, 2);
    EXPECT_EQ(got.icNum, "123456");
    EXPECT_EQ(got.idNum, "110101199001011234");
    EXPECT_EQ(got.passPeriod, "08:00~18:30");
    EXPECT_EQ(got.passWeek, "0111110");
    EXPECT_EQ(got.expireTime, "");
    EXPECT_EQ(got.startTime.size(), 19u);
    ASSERT_EQ(got.faces.size(), 1u);
    EXPECT_EQ(got.faces[0].first, "face-1");
    EXPECT_EQ(got.faces[0].second, image);

    const std::string path = writeImage(tmp.path() / "face.jpg", 512000);
    T_FacePathInfo byPath{};
    std::strcpy(byPath.acFaceID, "face-2");
    std::strcpy(byPath.acImagePath, path.c_str());
    for (const char* id : {"p2", "p3"}) {
        T_PersonInfo p = makePerson(id, "Wang");
        ASSERT_EQ(Dvk_PersonCreateByPath(h, &p, 1, &byPath), 0) << id;
    }
    ASSERT_TRUE(term.person("p3", got));
    ASSERT_EQ(got.faces.size(), 1u);
    EXPECT_EQ(got.faces[0].second.size(), 512000u);
    EXPECT_EQ(got.passPeriod, "08:00~18:30,") << "the file-based form ends each period with a comma";

    T_PersonInfo changed = makePerson("p1", "李四");
    changed.type = 3;
    T_FaceBinInfo noImage{};
    std::strcpy(noImage.acFaceID, "face-1");
    ASSERT_EQ(Dvk_PersonUpdate(h, &changed, 1, &noImage), 0);
    ASSERT_TRUE(term.person("p1", got));
    EXPECT_EQ(got.name, "李四");
    EXPECT_EQ(got.type, 3);
    ASSERT_EQ(got.faces.size(), 1u);
    EXPECT_TRUE(got.faces[0].second.empty()) << "no image given, none sent";
    T_PersonInfo p2 = makePerson("p2", "Wang Wu");
    ASSERT_EQ(Dvk_PersonUpdateByPath(h, &p2, 1, &byPath), 0);
    ASSERT_TRUE(term.person("p2", got));
    EXPECT_EQ(got.name, "Wang Wu");

    T_PersonNum num{};
    ASSERT_EQ(Dvk_QueryPersonNum(h, &num), 0);
    EXPECT_EQ(num.personTotal, 3);
    EXPECT_EQ(num.faceTotal, 3);

    char invalid[64] = "";
    T_PersonDelRsp rsp{0, sizeof invalid, invalid};
    T_PersonIds ids{3, "p1,nobody,p2,p3"};
    ASSERT_EQ(Dvk_PersonDelete(h, &ids, &rsp), 0);
    EXPECT_EQ(rsp.count, 1);
    EXPECT_STREQ(invalid, "nobody");
    EXPECT_EQ(term.personCount(), 1) << "only the first three ids are sent";
    EXPECT_TRUE(term.person("p3", got));

    invalid[0] = '\0';
    T_PersonIds all{-1, nullptr};
    ASSERT_EQ(Dvk_PersonDelete(h, &all, &rsp), 0);
    EXPECT_EQ(rsp.count, 0);
    EXPECT_EQ(term.personCount(), 0);
    ASSERT_EQ(Dvk_QueryPersonNum(h, &num), 0);
    EXPECT_EQ(num.personTotal, 0);
}

TEST_F(DevlinkPersons, NamesInGb2312WhenCallersUseIt) {
    std::uint8_t param[128] = {0};
    Dvk_SetSdkParam(param);
    T_PersonInfo p = makePerson("g1", "\xD5\xC5\xC8\xFD");   // 张三 in GB2312
    T_FaceBinInfo face{};
    ASSERT_EQ(Dvk_PersonCreate(h, &p, 0, &face), 0);
    Person got;
    ASSERT_TRUE(term.person("g1", got));
    EXPECT_EQ(got.name, "张三");
    EXPECT_TRUE(got.faces.empty());
    EXPECT_NE(term.lastJson(0x00021001).find("\"faces\":[]"), std::string::npos);
}

TEST_F(DevlinkPersons, ChecksSendNothing) {
    T_FaceBinInfo face{};
    std::strcpy(face.acFaceID, "f");
    struct Row { const char* name; void (*change)(T_PersonInfo&); int faces; };
    const Row rows[] = {
        {"twoFaces", [](T_PersonInfo&) {}, 2},
        {"type0", [](T_PersonInfo& p) { p.type = 0; }, 1},
        {"type4", [](T_PersonInfo& p) { p.type = 4; }, 1},
        {"week0xFF", [](T_PersonInfo& p) { p.passWeek = 0xFF; }, 1},
        {"disabledPeriodHour24", [](T_PersonInfo& p) { p.periods[1][0] = 0; p.periods[1][1] = 24; }, 1},
        {"minute60", [](T_PersonInfo& p) { p.periods[0][4] = 60; }, 1},
        {"noId", [](T_PersonInfo& p) { p.acPersonId[0] = 0; }, 1},
        {"noName", [](T_PersonInfo& p) { p.acNeam[0] = 0; }, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        T_PersonInfo p = makePerson("c1", "n");
        r.change(p);
        EXPECT_EQ(Dvk_PersonCreate(h, &p, r.faces, &face), 6);
        EXPECT_EQ(Dvk_PersonUpdate(h, &p, r.faces, &face), 6);
        EXPECT_EQ(Dvk_PersonCreate(32, &p, r.faces, &face), 6) << "checked before the handle";
    }
    T_PersonInfo p = makePerson("c1", "n");
    EXPECT_EQ(Dvk_PersonCreate(h, nullptr, 1, &face), 6);
    EXPECT_EQ(Dvk_PersonCreate(h, &p, 1, nullptr), 6);
    face.imageLen = 512001;
    std::vector<std::uint8_t> big(512001);
    face.image = big.data();
    EXPECT_EQ(Dvk_PersonCreate(h, &p, 1, &face), 6);

    T_FacePathInfo file{};
    std::strcpy(file.acFaceID, "f");
    std::strcpy(file.acImagePath, writeImage(tmp.path() / "big.jpg", 512001).c_str());
    EXPECT_EQ(Dvk_PersonCreateByPath(h, &p, 1, &file), 24);
    std::strcpy(file.acImagePath, (tmp.path() / "missing.jpg").c_str());
    EXPECT_EQ(Dvk_PersonUpdateByPath(h, &p, 1, &file), 24);
    T_PersonIds none{2, nullptr};
    T_PersonDelRsp rsp{};
    EXPECT_EQ(Dvk_PersonDelete(h, &none, &rsp), 6);
    EXPECT_EQ(Dvk_QueryPersonNum(h, nullptr), 6);
    EXPECT_EQ(term.received(0x00021001) + term.received(0x00021002) + term.received(0x00021003), 0);

    // The file-based form accepts the week byte 0xFF and sends every day.
    std::strcpy(file.acImagePath, writeImage(tmp.path() / "ok.jpg", 10).c_str());
    p.passWeek = 0xFF;
    ASSERT_EQ(Dvk_PersonCreateByPath(h, &p, 1, &file), 0);
    Person got;
    ASSERT_TRUE(term.person("c1", got));
    EXPECT_EQ(got.passWeek, "1111111");
}

TEST_F(DevlinkPersons, BadHandles) {
    T_PersonInfo p = makePerson("b1", "n");
    T_FaceBinInfo face{};
    const int idle = Dvk_AddCamera("127.0.0.1");
    EXPECT_EQ(Dvk_PersonCreate(idle, &p, 0, &face), 4) << "create reports 4 for any bad link";
    EXPECT_EQ(Dvk_PersonUpdate(idle, &p, 0, &face), 2);
    EXPECT_EQ(Dvk_PersonUpdate(32, &p, 0, &face), 4);
    T_PersonNum num{};
    EXPECT_EQ(Dvk_QueryPersonNum(idle, &num), 2);
    T_PersonIds all{-1, nullptr};
    T_PersonDelRsp rsp{};
    EXPECT_EQ(Dvk_PersonDelete(32, &all, &rsp), 4);
}

TEST_F(DevlinkPersons, RepliesThatAreRefused) {
    T_PersonInfo p = makePerson("r1", "n");
    T_FaceBinInfo face{};
    T_PersonNum num{};
    struct Row { const char* name; const char* raw; int create; int update; int count; };
    const Row rows[] = {
        {"notJson", "<html>", 11, 6, 11},
        {"wrongMessage", R"({"message":"other","result":0,"desc":"Success","data":{}})", 11, 11, 11},
        {"resultText", R"({"message":"person/create","result":"0","desc":"Success","data":{}})", 11, 11, 11},
        {"dataArray", R"({"message":"person/querytotal","result":0,"desc":"Success","data":[]})", 11, 11, 11},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        term.setNextRawJsonReply(r.raw);
        EXPECT_EQ(Dvk_PersonCreate(h, &p, 0, &face), r.create);
        term.setNextRawJsonReply(r.raw);
        EXPECT_EQ(Dvk_PersonUpdate(h, &p, 0, &face), r.update);
        term.setNextRawJsonReply(r.raw);
        EXPECT_EQ(Dvk_QueryPersonNum(h, &num), r.count);
    }
    // A huge person id in the reply is cut, never copied past its field.
    term.setReplyPersonId(std::string(100000, 'x'));
    EXPECT_EQ(Dvk_PersonCreate(h, &p, 0, &face), 7);
    term.setReplyPersonId("someone-else");
    EXPECT_EQ(Dvk_PersonCreate(h, &p, 0, &face), 7);
    term.setReplyPersonId("");
    term.setNextJsonResult(10001, "Success");
    EXPECT_EQ(Dvk_PersonCreate(h, &p, 0, &face), 25);
    term.setNextJsonResult(0, "Busy");
    EXPECT_EQ(Dvk_QueryPersonNum(h, &num), 0);
}

TEST_F(DevlinkPersons, SlowTerminalWithinTheLongWait) {
    term.setJsonReplyDelayMs(4000);
    T_PersonInfo p = makePerson("s1", "n");
    T_FaceBinInfo face{};
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Dvk_PersonCreate(h, &p, 0, &face), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 3900ms);
    term.setJsonReplyDelayMs(0);
    Person got;
    EXPECT_TRUE(term.person("s1", got));
}
