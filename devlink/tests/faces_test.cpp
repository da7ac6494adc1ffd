// Faces of persons on the fixture: register, update, read back with their
// pictures over FTP, delete; checks that send nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ftp.h"
#include "terminal_env.h"

namespace {

// Drives the face calls of the library against a terminal fixture that hands pictures out through
// a separate FTP server. SetUp connects, starts that server, attaches it to the terminal and
// creates person p1 without faces, so a test counts faces from zero. Results are checked twice
// where it matters: by the code a call returns and by what the fixture holds or received.
class DevlinkFaces : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
        // Each attempt asks for another port, as a start can fail when something else has taken
        // the first one.
        for (int i = 0; i < 10 && !ftp.start(static_cast<std::uint16_t>(testkit::heldPort())); ++i) {
        }
        term.attachFtp(&ftp);
        T_PersonInfo p{};
        std::strcpy(p.acPersonId, "p1");
        std::strcpy(p.acNeam, "n");
        p.type = 1;
        T_FaceBinInfo none{};
        ASSERT_EQ(Dvk_PersonCreate(h, &p, 0, &none), 0);
    }
    void TearDown() override {
        // The terminal was given the server's address by attachFtp, so the server is stopped only
        // after the base class has torn down.
        TerminalTest::TearDown();
        ftp.stop();
    }
    devfixture::FtpServer ftp;
    testkit::TempProgramFolder tmp;
};

// The record points into img and copies nothing: img must outlive it and must not be resized while
// it is in use.
T_FaceRegByBin bin(const char* face, std::vector<std::uint8_t>& img) {
    T_FaceRegByBin f{};
    std::strcpy(f.acPersonId, "p1");
    std::strcpy(f.acFaceID, face);
    f.image = img.data();
    f.imageLen = static_cast<std::uint32_t>(img.size());
    return f;
}

}  // namespace

TEST_F(DevlinkFaces, RegisterUpdateQueryDelete) {
    // Different fill bytes tell the pictures apart, and b has 512000 bytes, the largest size
    // accepted; 512001 is refused further down.
    std::vector<std::uint8_t> a(3000, 0xA1), b(512000, 0xB2), c(100, 0xC3);
    T_FaceRegByBin fa = bin("fa", a);
    ASSERT_EQ(Dvk_FaceRegByBin(h, &fa), 0);
    T_FaceRegByPath fb{};
    std::strcpy(fb.acPersonId, "p1");
    std::strcpy(fb.acFaceID, "fb");
    const auto path = tmp.path() / "b.jpg";
    testkit::writeFile(path, std::string(b.begin(), b.end()));
    std::strcpy(fb.acImagePath, path.c_str());
    ASSERT_EQ(Dvk_FaceRegByPath(h, &fb), 0);
    T_FaceRegByBin fc = bin("fa", c);
    ASSERT_EQ(Dvk_FaceUpdateByBin(h, &fc), 0);

    // The caller supplies the picture memory, so each buffer has room for the largest picture.
    std::vector<std::vector<std::uint8_t>> bufs(3, std::vector<std::uint8_t>(512000));
    T_FaceQueryRsp rsp{};
    for (int i = 0; i < 3; ++i) rsp.faces[i].image = bufs[static_cast<std::size_t>(i)].data();
    ASSERT_EQ(Dvk_QueryFaceInfo(h, "p1", &rsp), 0);
    EXPECT_STREQ(rsp.acPersonId, "p1");
    // fa was registered first but reads back second, because the update put it behind fb.
    EXPECT_STREQ(rsp.faces[0].acFaceID, "fb");
    EXPECT_EQ(rsp.faces[0].imageLen, 512000u);
    EXPECT_EQ(bufs[0], b);
    EXPECT_STREQ(rsp.faces[1].acFaceID, "fa");
    // The buffer stays 512000 bytes long; only the first imageLen bytes are the picture, here the
    // 100 of the update.
    EXPECT_EQ(std::vector<std::uint8_t>(bufs[1].begin(), bufs[1].begin() + rsp.faces[1].imageLen), c);

    ASSERT_EQ(Dvk_DeleteFaceInfo(h, "p1", "fb"), 0);
    devfixture::Person got;
    ASSERT_TRUE(term.person("p1", got));
    ASSERT_EQ(got.faces.size(), 1u);
    EXPECT_EQ(got.faces[0].first, "fa");
    EXPECT_EQ(Dvk_DeleteFaceInfo(h, "nobody", "fa"), 11) << "the terminal's result 6, mapped";
}

TEST_F(DevlinkFaces, ChecksAndRefusals) {
    std::vector<std::uint8_t> big(512001, 1);
    T_FaceRegByBin f = bin("f", big);
    EXPECT_EQ(Dvk_FaceRegByBin(h, &f), 24);
    f.image = nullptr;
    EXPECT_EQ(Dvk_FaceRegByBin(h, &f), 24);
    EXPECT_EQ(Dvk_FaceRegByBin(h, nullptr), 6);
    T_FaceRegByBin noFace = bin("", big);
    EXPECT_EQ(Dvk_FaceUpdateByBin(32, &noFace), 6) << "checked before the handle";
    T_FaceRegByPath missing{};
    std::strcpy(missing.acPersonId, "p1");
    std::strcpy(missing.acFaceID, "m");
    std::strcpy(missing.acImagePath, (tmp.path() / "none.jpg").c_str());
    EXPECT_EQ(Dvk_FaceRegByPath(h, &missing), 24);
    T_FaceRegByPath noPerson{};
    EXPECT_EQ(Dvk_FaceRegByPath(h, &noPerson), 6);
    EXPECT_EQ(Dvk_QueryFaceInfo(h, nullptr, nullptr), 6);
    EXPECT_EQ(Dvk_DeleteFaceInfo(h, "p1", nullptr), 6);
    // The counts cannot cancel out, so a sum of 0 shows that none of the refused calls reached the
    // terminal.
    EXPECT_EQ(term.received(0x00022001) + term.received(0x00022005) + term.received(0x00022004), 0);

    // A face picture the library cannot fetch fails the query.
    std::vector<std::uint8_t> img(10, 2);
    T_FaceRegByBin ok = bin("f", img);
    ASSERT_EQ(Dvk_FaceRegByBin(h, &ok), 0);
    T_FaceQueryRsp rsp{};
    EXPECT_EQ(Dvk_QueryFaceInfo(h, "p1", &rsp), 11) << "no buffer given for the picture";
    // Success alone is not enough: a reply that does not confirm the face gives 11, while text
    // that is no JSON gives -1.
    term.setNextRawJsonReply(R"({"message":"face/create","result":0,"desc":"Success","data":{"faces":[]}})");
    EXPECT_EQ(Dvk_FaceRegByBin(h, &ok), 11);
    term.setNextRawJsonReply(R"({"message":"face/delete","result":0,"desc":"Success","data":{}})");
    EXPECT_EQ(Dvk_DeleteFaceInfo(h, "p1", "f"), 11);
    term.setNextRawJsonReply("garbage");
    EXPECT_EQ(Dvk_FaceUpdateByBin(h, &ok), -1);
}
