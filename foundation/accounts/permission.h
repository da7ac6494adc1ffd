// The permission string of operators and roles: one character per node of
// the 25-node permission tree, nodes 1 to 24 (the root has none). "1"
// granted, "0" not granted, "2" partly granted; a position beyond the end of
// the string counts as not granted.
#pragma once

#include <QString>
#include <vector>

namespace accounts {

// Node numbers of the permission tree = positions in the string.
enum Right : int {
    kRealTimeRecord = 1,
    kRealTimeMonitor = 2,
    kAccessControl = 3,
    kPermissionTemplate = 4,
    kBatchGrant = 5,
    kPermissionCopy = 6,
    kPersonDownload = 7,
    kPermissionQuery = 8,
    kPassRecords = 9,
    kRecordStatistics = 10,
    kDeviceManagement = 11,
    kPersonManagement = 12,
    kAttendance = 13,
    kAttendanceRules = 14,
    kAttendanceStatistics = 15,
    kVisitors = 16,
    kSystemMaintenance = 17,
    kBasicSettings = 18,
    kVisitorSettings = 19,
    kSceneLanguage = 20,
    kDatabaseSettings = 21,
    kDatabaseBackup = 22,
    kRoleDefinition = 23,
    kAccountManagement = 24,
};
inline constexpr int kPermissionNodes = 25;   // with the root
inline constexpr int kPermissionLength = 24;  // characters of a full string

// The built-in administrator's user name; it holds every right.
inline constexpr const char* kAdminName = "admin";

// True unless the character at `position` (from 1) is "0" or lies beyond the
// end of the string.
bool isGranted(const QString& power, int position);

enum class NodeState { Unchecked, Checked, Partial };

// The string of a tree's node states (index = node number, root included).
QString powerFromStates(const std::vector<NodeState>& states);
// What loading a string sets: for each node 1.. the state "1" / "0" asks
// for, or nothing (other characters and positions past the end).
struct NodeLoad {
    bool set = false;
    bool checked = false;
};
std::vector<NodeLoad> loadFromPower(const QString& power, int nodes = kPermissionNodes);

}  // namespace accounts
