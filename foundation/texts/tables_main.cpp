// Caption tables of the main window and the group bar of the system
// maintenance page.
#include "foundation/texts/texts_internal.h"

namespace texts::detail {
namespace {

// Label24 (the scene name) is filled by the loader.
constexpr Row kLabels[] = {
    {"Label1", "实时记录", "Real-time recording"},
    {"Label2", "实时查看进出记录\r及设备状态", "Real-time view of \rentry/exit records\rand equipment status"},
    {"Label4", "Vardeliq", "Vardeliq"},
    {"Label5", "实时监控", "Real-time monitoring"},
    {"Label6", "查看进出口实时视频", "View real-time entrance\rand exit videos"},
    {"Label7", "设备管理", "Device management"},
    {"Label8", "对设备增、删、改\r及设备参数设置", "Add, delete, modify and \rset equipment parameters"},
    {"Label9", "人员管理", "Personnel management"},
    {"Label10", "管理组织、人员信息、\r人员批量导入导出", "Import and export of \rpersonnel information  \rand personnel in batches"},
    {"Label11", "门禁管理", "Access control"},
    {"Label12", "管理人员权限及\r进出记录查询", "Management permission  \rand entry/exit record \rquery"},
    {"Label13", "考勤管理", "Attendance management"},
    {"Label14", "配置考勤规则\r及考勤统计结果查询", "Attendance rules and \rattendance statistics \rresults query"},
    {"Label15", "系统维护", "System maintenance"},
    {"Label16", "配置系统参数及\r用户管理", "System parameters \rconfiguration and  \ruser management"},
    {"Label17", "访客管理", "Visitor management"},
    {"Label18", "访客信息录入和\r访客进出记录查询", "Visitor information\rinput and visitor \rentry/exit record query"},
    {"Label19", "企业管理", "Enterprise management"},
    {"Label20", "企业信息管理", "Enterprise information\rmanagement"},
    {"Label21", "门禁向导", "Access control guide"},
    {"Label23", "所属场景：", "Scene："},
    {"Label24", nullptr, nullptr},
    {"Label25", "考勤向导", "Attendance guide"},
    {"Label26", "项目管理", "Project management"},
    {"Label27", "工人管理", "Worker management"},
    {"Label28", "管理组织、工人信息、\r工人批量导入导出",
     "Bulk import and export\rof management organizations\rworkers information and workers"},
    {"Label29", "管理工地项目及\r参建单位信息", "Jobsite items\r management and\r information of contractors"},
    {"Label30", "版本更新说明", "Version update instructions"},
    {"Label31", "倒计时 30S", "Countdown 30S"},
    {"Label_UserName1", "用户名：", "Username："},
    {"Label_UserType1", "用户类型：", "User type："},
    {"Label_UserTime1", "登录时间：", "Login time："},
    {"Label_UserName2", "admin", "admin"},
    {"Label_UserType2", "超级账户", "超级账户"},
    {"Label_Lock", "系统已锁定，当前账户【admin】", "System is locked, current account【admin】"},
    {"Label_lockPW", "密码：", "Password："},
};

constexpr HintedRow kSideLabels[] = {
    {"Label_CW_1", "设备管理", "Device", "Device management"},
    {"Label_CW_2", "人员管理", "Personnel", "Personnel management"},
    {"Label_CW_3", "权限模板", "Permission", "Permission template"},
    {"Label_CW_4", "批量授权", "Authorize", "Volume authorization"},
    {"Label_CW_5", "人员下发", "Download", "Personnel Download"},
    {"Label_CW_6", "班次管理", "Shift", "Shift management"},
    {"Label_CW_7", "周期班次", "Cycle", "Cycle shift"},
    {"Label_CW_8", "部门排班", "D S", "Department scheduling"},
    {"Label_CW_9", "人员排班", "P S", "Personnel scheduling"},
    {"Label_CW_10", "补签管理", "Reissue", "Reissue management"},
    {"Label_CW_11", "统计报表", "Report", "Statistical report"},
    {"Label_MJ_1", "设备管理", "Device", "Device management"},
    {"Label_MJ_2", "人员管理", "Personnel", "Personnel management"},
    {"Label_MJ_3", "权限模板", "Permission", "Permission template"},
    {"Label_MJ_4", "批量授权", "Authorize", "Volume authorization"},
    {"Label_MJ_5", "人员下发", "Download", "Personnel Download"},
    {"Label_MJ_6", "通行查询", "Access query", "Access query"},
    {"Label_MJ_7", "实时记录", "Recording", "Real-time recording"},
    {"Label_MJ_8", "实时监控", "Monitoring", "Real time monitoring"},
};

// The last six rows repeat two keys without text; a window applies the first
// match only, so they never show.
constexpr Row kButtons[] = {
    {"RzBmpButton4", "返回首页", "Homepage"},
    {"RzBmpButton5", "设备管理", "Device management"},
    {"RzBmpButton6", "人员管理", "Personnel management"},
    {"RzBmpButton7", "权限模板", "Permission template"},
    {"RzBmpButton8", "批量授权", "Bulk authorization"},
    {"RzBmpButton9", "人员下发", "Personnel release"},
    {"RzBmpButton10", "实时记录", "Real-time recording"},
    {"RzBmpButton11", "实时监控", "Real-time monitoring"},
    {"RzBmpButton12", "统计报表", "Statistical report"},
    {"RzBmpButton13", "批量授权", "Bulk authorization"},
    {"RzBmpButton14", "人员下发", "Personnel release"},
    {"RzBmpButton15", "班次管理", "Shift management"},
    {"RzBmpButton16", "补签管理", "Retroactive sign-in management"},
    {"RzBmpButton23", "通行查询", "Passage query"},
    {"RzBmpButton25", "设备管理", "Device"},
    {"RzBmpButton26", "人员管理", "Personnel"},
    {"RzBmpButton27", "权限模板", "Permission"},
    {"RzBmpButton28", "周期班次", "Cycle shift"},
    {"RzBmpButton29", "部门排班", "Department scheduling"},
    {"RzBmpButton30", "人员排班", "Personnel scheduling"},
    {"RzBitBtn1", "返回首页", "Homepage"},
    {"RzBmpBtn_UnLock2", "解 锁", "Unlock"},
    {"RzBmpBtn_Cancel", "取 消", "Cancel"},
    {"RzBmpBtn_UnLock1", "解 锁", "Unlock"},
    {"RzBitBtn2", "我知道了", "I know"},
    {"RzGroup1", "操作向导", "Operation guide"},
    {"RzGroup2", "        门禁向导", "     Access control guide"},
    {"RzGroup4", "        考勤向导", "     Attendance guide"},
    {"N11", "修改密码", "Change password"},
    {"N1112", "版本更新", "Version update"},
    {"N2221", "    关于", "    About"},
    {"MenuItem1", "显示", "Display"},
    {"N2", "修改密码", "Change password"},
    {"N3", "退出系统", "Logout"},
    {"MenuItem2", "登录账户：", "Login account："},
    {"MenuItem4", "登录时间：", "Login time："},
    {"MenuItem3", "用户类型：", "User type："},
    {"RzBmpButton26", "", ""},
    {"RzBmpButton16", "", ""},
    {"RzBmpButton26", "", ""},
    {"RzBmpButton16", "", ""},
    {"RzBmpButton26", "", ""},
    {"RzBmpButton16", "", ""},
};

constexpr TagRow kHints[] = {
    {-1, "RzBmpButton22", "帮助", "Help"},
    {-1, "RzBmpButton24", "加锁", "Locked"},
    {-1, "RzBmpButton1", "最小化", "Minimize"},
    {-1, "RzBmpButton2", "最大化", "Maximize"},
    {-1, "RzBmpButton3", "关闭", "Close"},
    {1, "TfrmState1", "实时记录", "Real-time recording"},
    {7, "TfrmRealTime1", "实时监控", "Real-time monitoring"},
    {4, "TfrmAccessControl1", "门禁管理", "Access control"},
    {2, "TfrmDevManage1", "设备管理", "Device management"},
    {3, "TfrmPerson1", "人员管理", "Personnel management"},
    {10, "TfrmCwControl1", "考勤管理", "Attendance management"},
    {31, "TfrmWorker1", "工人管理", "Worker management"},
    {5, "TFrmVisitorManage", "访客管理", "Visitor management"},
    {6, "TfrmSysmanger", "系统维护", "System maintenance"},
    {9, "TfrmEnterprise1", "企业管理", "Enterprise management"},
    {91, "TfrmProjectControl1", "项目管理", "Project management"},
    {0, "TabSheet1", "首页", "Homepage"},
};

constexpr NumberedRow kTexts[] = {
    {0, "设备初始化中。。。", "Device initialization"},
    {1, "设备管理", "Device management"},
    {3, "系统已锁定，当前账户 ", "System is locked, current account "},
};

constexpr Row kGroups[] = {
    {"RzGroup1", "    基础配置", "Basic configuration"},
    {"RzGroup2", "    数据库设置", "Database settings"},
    {"RzGroup3", "    角色定义", "Role definition"},
    {"RzGroup4", "    账户管理", "Account management"},
    {"RzGroup5", "    访客设置", "Visitor settings"},
    {"RzGroup6", "    场景语言", "Scene language"},
    {"RzGroup7", "    数据库备份", "Database backup"},
};

}  // namespace

const std::span<const Row> kMainLabels{kLabels};
const std::span<const HintedRow> kMainSideLabels{kSideLabels};
const std::span<const Row> kMainButtons{kButtons};
const std::span<const TagRow> kMainHints{kHints};
const std::span<const NumberedRow> kMainTexts{kTexts};
const std::span<const Row> kSysManagerGroups{kGroups};

}  // namespace texts::detail
