// Device table loader over a real embedded database, and result-code texts.
#include <gtest/gtest.h>


#include "base/paths.h"
#include "devices/terminal_table.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/device_table.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

// Each test gets its own temporary program folder and a fresh database in it. The terminal table
// belongs to the process, not to the fixture, so SetUp empties it or entries of an earlier test
// would count.
class DeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        app::terminalTable().clear();
        const db::ConnectionSpec s = testkit::freshEmbeddedSpec(QString::fromStdString(pf.str()));
        ASSERT_FALSE(s.file.isEmpty());
        ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
    }
    // Goes straight into the table, so an empty port or password is stored as it is, and filling
    // in defaults is left to the loader.
    void addDevice(const QString& ip, const QString& name, const QString& state, const QString& port,
                   const QString& password) {
        db::Query q(c);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Port, Dev_Password, Dev_IsCW) "
                 "VALUES (:ip, :name, :state, :port, :pw, 1)");
        q.bind("ip", ip);
        q.bind("name", name);
        q.bind("state", state);
        q.bind("port", port);
        q.bind("pw", password);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    // Declared before the connection, so the connection is destroyed first, while the folder
    // object still exists.
    testkit::TempProgramFolder pf;
    db::Connection c{"devices"};
};

TEST_F(DeviceTableTest, LoadsEnabledDevicesWithDefaults) {
    addDevice("192.168.1.10", "东门", "在线", "", "");
    addDevice("192.168.1.11", "西门", "离线", "8091", "secret");
    addDevice("192.168.1.12", "停用", "未启用", "", "");
    addDevice("192.168.1.11", "西门二", "离线", "8092", "secret2");  // same IP: the later row wins
    devices::LoadDeviceTable(c);
    const auto t = app::terminalTable().snapshot();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].DevIP, "192.168.1.10");
    EXPECT_EQ(t[0].DevPort, "8090");
    EXPECT_EQ(t[0].DevPassword, "90817263");
    EXPECT_EQ(t[0].DevVersion, "192.168.1.10");
    EXPECT_EQ(t[0].LoginHandle, -1);
    EXPECT_EQ(t[0].IsCW, 1);
    EXPECT_EQ(t[1].DevName, "西门二");
    EXPECT_EQ(t[1].DevPort, "8092");
    EXPECT_EQ(t[1].DevPassword, "secret2");
}

TEST_F(DeviceTableTest, DisabledDeviceKeepsItsPlaceWithAnEmptyAddress) {
    addDevice("192.168.1.10", "东门", "在线", "", "");
    addDevice("192.168.1.11", "西门", "在线", "", "");
    devices::LoadDeviceTable(c);
    // Gives the entry a handle first, so that the -1 below shows the reload made the address
    // unfindable, not that a handle was missing all along.
    app::SetDeviceHandleByIp("192.168.1.10", 4, 0);
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_State = :s WHERE Dev_IP = :ip");
    q.bind("s", QString("未启用"));
    q.bind("ip", QString("192.168.1.10"));
    ASSERT_TRUE(q.execSql());
    devices::LoadDeviceTable(c);
    const auto t = app::terminalTable().snapshot();
    // Still two entries: the second terminal stays at index 1, so positions held elsewhere do not
    // shift.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].DevIP.isEmpty());
    EXPECT_EQ(app::FindDeviceHandle("192.168.1.10"), -1);
    EXPECT_EQ(t[1].DevIP, "192.168.1.11");
}

TEST(ResultCodes, TextsAndUnknownCodes) {
    EXPECT_EQ(devices::GetCodeMsg(0), "成功");
    EXPECT_EQ(devices::GetCodeMsg(7), "请求超时");
    EXPECT_EQ(devices::GetCodeMsg(22), devices::GetCodeMsg(23));
    EXPECT_EQ(devices::GetCodeMsg(-1), "失败");
    EXPECT_EQ(devices::GetCodeMsg(1400), "升级文件类型不对");
    // Numbers without a text of their own come back with the number attached, so 14 reads
    // "未知错误：14".
    for (int missing : {14, 15, 17, 1116})
        EXPECT_EQ(devices::GetCodeMsg(missing), "未知错误：" + QString::number(missing));
}

}  // namespace
