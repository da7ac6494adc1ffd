// The device table: look-up and changes by address.
#include <gtest/gtest.h>

#include "devices/terminal_table.h"

namespace {

// The table is shared by the whole process, so it is emptied before two known entries are added.
TEST(TerminalTable, LooksUpAndChangesEntriesByIp) {
    app::terminalTable().clear();
    app::terminalTable().upsert("192.168.1.10", [](app::TDevInfo_FirstMain& e) { e.AutoId = 1; });
    app::terminalTable().upsert("192.168.1.11", [](app::TDevInfo_FirstMain& e) { e.AutoId = 2; });
    // An entry without a handle gives -1, the same answer as an unknown address.
    EXPECT_EQ(app::FindDeviceHandle("192.168.1.11"), -1);
    EXPECT_EQ(app::SetDeviceHandleByIp("192.168.1.11", 3, 7), 3);
    EXPECT_EQ(app::FindDeviceHandle("192.168.1.11"), 3);
    EXPECT_EQ(app::SetDeviceHandleByIp("10.0.0.1", 4, 0), -1);
    // The new address comes first. The entry keeps its handle 3 under it, and the old address is
    // no longer found.
    EXPECT_EQ(app::ReplaceDeviceIp("192.168.1.20", "192.168.1.11"), 1);
    EXPECT_EQ(app::FindDeviceHandle("192.168.1.20"), 3);
    EXPECT_EQ(app::FindDeviceHandle("192.168.1.11"), -1);
    EXPECT_EQ(app::ReplaceDeviceIp("1.1.1.1", "192.168.1.11"), -1);
}

}  // namespace
