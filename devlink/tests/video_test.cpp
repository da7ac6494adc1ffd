// Video exports: forwarded for any added slot, refused for bad handles.
#include <gtest/gtest.h>

#include <functional>

#include "Devlinka.h"

namespace {

class DevlinkVideo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Dvk_Init(), 0);
        h = Dvk_AddCamera("127.0.0.1");
        ASSERT_GE(h, 0);
    }
    void TearDown() override { Dvk_UNinit(); }
    int h = -1;
};

}  // namespace

TEST_F(DevlinkVideo, WorksWithoutAConnection) {
    EXPECT_EQ(Dvk_QueryVideoState(h), 0);
    EXPECT_EQ(Dvk_StartVideo(h, 0, 0), 0);
    EXPECT_EQ(Dvk_QueryVideoState(h), 1);
    EXPECT_EQ(Dvk_StartRecord(h, "/tmp/none.mp4"), 0);
    EXPECT_EQ(Dvk_StopRecord(h), 0);
    EXPECT_EQ(Dvk_AddPlayWindow(h, nullptr), 0);
    EXPECT_EQ(Dvk_DelPlayWindow(h, nullptr), 0);
    EXPECT_EQ(Dvk_ShowNetSignal(h, 1), 0);
    EXPECT_NE(Dvk_SaveJpgFile(h, "/tmp/frame.jpg"), 0) << "no decoded frame to save";
    EXPECT_EQ(Dvk_StopVideo(h), 0);
    EXPECT_EQ(Dvk_QueryVideoState(h), 0);
}

TEST_F(DevlinkVideo, BadHandles) {
    struct Row { const char* name; std::function<int(int)> call; int want; };
    const Row rows[] = {
        {"StartVideo", [](int x) { return Dvk_StartVideo(x, 0, 0); }, 4},
        {"StopVideo", [](int x) { return Dvk_StopVideo(x); }, 6},
        {"SetRealDataCallBack", [](int x) { return Dvk_SetRealDataCallBack(x, nullptr); }, 4},
        {"SetRealDataCallBackEx", [](int x) { return Dvk_SetRealDataCallBackEx(x, nullptr, nullptr); }, 4},
        {"AddPlayWindow", [](int x) { return Dvk_AddPlayWindow(x, nullptr); }, 4},
        {"DelPlayWindow", [](int x) { return Dvk_DelPlayWindow(x, nullptr); }, 4},
        {"SaveBmpFile", [](int x) { return Dvk_SaveBmpFile(x, "/tmp/x.bmp"); }, 4},
        {"SaveJpgFile", [](int x) { return Dvk_SaveJpgFile(x, "/tmp/x.jpg"); }, 4},
        {"GetJpgBuffer", [](int x) { return Dvk_GetJpgBuffer(x, nullptr, nullptr); }, 4},
        {"GetFrameData", [](int x) { return Dvk_GetFrameData(x, nullptr, nullptr, nullptr); }, 4},
        {"StartRecord", [](int x) { return Dvk_StartRecord(x, "/tmp/x"); }, 4},
        {"StartRecordEx", [](int x) { return Dvk_StartRecordEx(x, "/tmp/x", 0); }, 4},
        {"StopRecord", [](int x) { return Dvk_StopRecord(x); }, 4},
        {"SetDrawFunCallBack", [](int x) { return Dvk_SetDrawFunCallBack(x, nullptr, nullptr); }, 4},
        {"SetDrawDataOut", [](int x) { return Dvk_SetDrawDataOut(x, nullptr, nullptr); }, 4},
        {"ShowNetSignal", [](int x) { return Dvk_ShowNetSignal(x, 1); }, 6},
        {"QueryVideoState", [](int x) { return Dvk_QueryVideoState(x); }, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(32), r.want);
        EXPECT_EQ(r.call(9), r.want) << "slot not in use";
    }
}
