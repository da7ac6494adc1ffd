// The register's writes when the engine refuses their commit: the step
// reports a database error, nothing of it is stored, and the connection is
// out of the transaction, so the next step on it works.
#include <gtest/gtest.h>

#include <functional>

#include "db/connection.h"
#include "devices/device_register.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

class RegisterCommit : public ::testing::Test {
protected:
    void SetUp() override {
        spec = testkit::freshEmbeddedSpec(QString::fromStdString(pf.str()));
        ASSERT_FALSE(spec.file.isEmpty());
        ASSERT_TRUE(c.open(spec)) << c.lastError().toStdString();
        ASSERT_TRUE(other.open(spec)) << other.lastError().toStdString();
        for (const char* sql :
             {"INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '东区', '0')",
              "INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '空区', '0')",
              "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State, Dev_Check, Dev_IsCW) "
              "VALUES ('127.0.0.21', '东门', '东区', '离线', 0, 1)"})
            ASSERT_TRUE(c.exec(QString::fromUtf8(sql))) << c.lastError().toStdString();
    }
    // A value read through another connection: what is committed.
    std::string committed(const char* sql) {
        db::Query q(other);
        q.setSql(QString::fromUtf8(sql));
        return q.open() && !q.eof() ? q.value(0).toString().toStdString() : "<none>";
    }
    int areaId(const QString& name) {
        db::Query q(c);
        q.setSql("SELECT DA_AutoID FROM FC_DevArea WHERE DA_AreaName = :n");
        q.bind("n", name);
        return q.open() && !q.eof() ? q.value(0).toInt() : -1;
    }
    testkit::TempProgramFolder pf;
    db::ConnectionSpec spec;
    db::Connection c{"register-commit"};
    db::Connection other{"register-commit-reader"};
};

TEST_F(RegisterCommit, RefusedCommitStoresNothingAndTheNextStepWorks) {
    devices::DeviceInput moved;
    moved.ip = "127.0.0.22";
    moved.name = "东门";
    moved.area = "东区";
    struct Row {
        const char* name;
        const char* table;
        std::function<bool()> step;  // true: the step reported success
        const char* check;           // committed value after a refused commit ...
        const char* before;          // ... stays this
    };
    const Row rows[] = {
        {"editDevice", "FC_device",
         [&] { return devices::editDevice(c, "127.0.0.21", "离线", "", moved, "") == devices::DeviceResult::Ok; },
         "SELECT Dev_IP FROM FC_device", "127.0.0.21"},
        {"renameArea", "FC_DevArea",
         [&] { return devices::renameArea(c, "东区", "西区", "设备区域") == devices::AreaResult::Ok; },
         "SELECT Dev_Area FROM FC_device", "东区"},
        {"deleteArea", "FC_DevArea",
         [&] { return devices::deleteArea(c, areaId("空区")) == devices::AreaResult::Ok; },
         "SELECT COUNT(*) FROM FC_DevArea", "2"},
        {"deleteDevices", "FC_device", [&] { return devices::deleteDevices(c, {"127.0.0.22"}); },
         "SELECT COUNT(*) FROM FC_device", "1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(testkit::refuseCommitsAfterWrites(c, r.table)) << c.lastError().toStdString();
        EXPECT_FALSE(r.step());
        EXPECT_EQ(committed(r.check), r.before);
        // The connection is out of the refused transaction: the same step
        // runs again and is stored.
        ASSERT_TRUE(testkit::allowCommits(c, r.table)) << c.lastError().toStdString();
        EXPECT_TRUE(r.step());
        EXPECT_NE(committed(r.check), r.before);
    }
}

}  // namespace
