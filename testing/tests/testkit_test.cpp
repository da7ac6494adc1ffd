// The test kit itself: folders, ports, fixture server.
#include <gtest/gtest.h>

#include "testing/testkit.h"

TEST(TempProgramFolder, HasProgramSubfoldersAndIsRemoved) {
    std::filesystem::path p;
    {
        testkit::TempProgramFolder f;
        p = f.path();
        EXPECT_TRUE(std::filesystem::is_directory(p / "iniconfig"));
        EXPECT_TRUE(std::filesystem::is_directory(p / "Data"));
        EXPECT_TRUE(std::filesystem::is_directory(p / "LOG"));
        EXPECT_EQ(f.str().back(), '/');
    }
    EXPECT_FALSE(std::filesystem::exists(p));
}

TEST(FreeTcpPort, GivesUsablePort) {
    int port = testkit::freeTcpPort();
    EXPECT_GT(port, 1024);
    EXPECT_LT(port, 65536);
}
