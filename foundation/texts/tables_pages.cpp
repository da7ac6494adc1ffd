// Caption tables of the pages under system maintenance: system settings,
// database settings, operator accounts, roles and visitor settings.
#include "foundation/texts/texts_internal.h"

namespace texts::detail {
namespace {

constexpr Row kSystemSetLabelRows[] = {
    {"Label1", "场  景：", "Scene："},
    {"Label2", "语  言：", "Language："},
    {"RzLabel1", "开机启动：", "Boot upon startup："},
    {"RzLabel2", "人员必填属性", "Mandatory personnel information"},
    {"RzLabel3", "存储设置：", "Storage settings："},
    {"RzLabel4", "图片和记录永久保存", "Pictures and records permanently saved"},
    {"RzLabel5", "图片保存：", "Picture save："},
    {"RzLabel6", "月", "Month"},
    {"RzLabel7", "记录保存：", "Record save："},
    {"RzLabel8", "月", "Month"},
    {"RzLabel9", "卡片编号", "Card number"},
    {"RzLabel10", "身份证号", "ID card number"},
    {"RzLabel11", "开机启动", "Boot upon startup"},
    {"RzLabel12", "开机不启动", "Not boot upon startup"},
    {"RzLabel13", "场景语言", "Scene language"},
    {"RzLabel14", "温控设备：", "Temperature control device："},
    {"RzLabel15", "是否配置温控设备", "Configure temperature control device or not?"},
    {"RzLabel18", "人脸检测", "Face Detection"},
    {"RzLabel17", "是否关闭本地上传照片人脸检测", "Whether to turn off face detection for locally uploaded photos"},
};

constexpr Row kSystemSetButtonRows[] = {
    {"RzBmpBtnSave2", "保存", "Save"},
    {"RzBmpBtnSave3", "保存", "Save"},
};

constexpr Row kSceneItems[] = {
    {"", "小区", "Community"},   {"", "工地", "Construction site"}, {"", "写字楼", "Office building"},
    {"", "学校", "School"},      {"", "机关单位", "Government agency"},
};

constexpr ComboRow kSystemSetComboRows[] = {{"RzComboBox2", kSceneItems}};

// The twelfth row repeats RzLabel2 and is never applied.
constexpr Row kSetSqlLabelRows[] = {
    {"RzLabel1", "数据库IP:", "DatabaseIP:"},
    {"RzLabel2", "登陆用户名:", "Login username:"},
    {"RzLabel3", "登陆密码:", "Login password:"},
    {"RzLabel4", "数据库名称:", "Database name:"},
    {"RzLabel5", "数据库配置", "Database configuration"},
    {"RzLabel6", "数据库备份", "Database backup"},
    {"RzLabel7", "自动备份路径:", "Automatic backup path:"},
    {"RzLabel8", "root用户名:", "root Username:"},
    {"RzLabel9", "root  密码:", "root  Password:"},
    {"RzLabel10", "选择SQL数据库时需要先安装SQL Server2005数据库",
     "Install SQL Server2005 database before selecting SQL database"},
    {"RzLabel11", "数据连接正常。。。", "Database connection succeeded"},
    {"RzLabel2", "端口:", "Port:"},
    {"Label2", "备份时间点:", "Backup time:"},
    {"Label4", "备份时间点:", "Backup time:"},
    {"Label3", "点", "clock"},
    {"Label5", "点", "clock"},
    {"RzLabel12", "端口:", "Port:"},
};

constexpr Row kSetSqlButtonRows[] = {
    {"RzBitBtn1", "初始化数据", "Initialization"},
    {"RzBitBtn2", "连接测试", "Connection"},
    {"RzBitBtn3", "自动备份", "Automatic"},
    {"RzBitBtn4", "手动备份", "Manual"},
    {"RzBitBtn5", "完成", "Completed"},
    {"RadioButton1", "每天备份一次", "Backup once a day"},
    {"RadioButton2", "每周备份一次", "Backup once a week"},
    {"RadioButton3", "SQL2005数据库", "SQL2005 Database"},
    {"RadioButton4", "ACCESS数据库", "ACCESS Database"},
    {"CheckBox1", "是否开启自动备份", "Automatic backup enabled or not?"},
    {"CheckBox", "是否初始化", "Initialize or not?"},
    {"RzRadioButton1", "MYSQL数据库", "MYSQL Database"},
    {"rzpnlrootinfo", "提示：请输入高级用户root和密码，用于建立数据库。",
     "Tip: please enter the advanced user root and password to establish a database."},
};

constexpr Row kWeekdayItems[] = {
    {"", "星期一", "Monday"},   {"", "星期二", "Tuesday"}, {"", "星期三", "Wednesday"}, {"", "星期四", "Thursday"},
    {"", "星期五", "Friday"},   {"", "星期六", "Saturday"}, {"", "星期七", "Sunday"},
};

constexpr ComboRow kSetSqlComboRows[] = {{"RzComboBox2", kWeekdayItems}};

constexpr Row kOperatorLabelRows[] = {
    {"RzLabel1", "登录账户：", "Login account："},
    {"RzLabel2", "注：自定义角色才能自由选择权限", "Note: permissions can be selected \rfreely for only user-defined roles"},
    {"RzLabel3", "登录密码：", "Login password："},
    {"RzLabel4", "操作角色：", "Operation role："},
    {"RzBmpBtn_Save1", "保存", "Save"},
    {"RzBmpButton4", "取消", "Cancel"},
};

constexpr NumberedRow kOperatorTextRows[] = {
    {0, "自定义角色", "User-defined role"},
    {1, "账户名称", "Account name"},
    {2, "所有账户", "All accounts"},
    {3, "默认账户", "Default account"},
};

constexpr NumberedRow kRoleTextRows[] = {
    {0, "默认角色", "Default role"},
    {1, "角色名称", "Role name"},
    {2, "所有角色", "All roles"},
    {3, "默认角色", "Default role"},
};

constexpr TreeRow kCheckTreeRows[] = {
    {1, "系统权限", "System Authority"},
    {2, "实时记录", "Real-time recording"},
    {2, "实时监控", "Real-time monitoring"},
    {2, "门禁管理", "Access control"},
    {3, "权限模板", "Permission template"},
    {3, "批量授权", "Bulk authorization"},
    {3, "权限复制", "Permission copy"},
    {3, "人员下发", "Personnel release"},
    {3, "权限查询", "Permission query"},
    {3, "通行记录", "Passage record"},
    {3, "记录统计", "Record statistics"},
    {2, "设备管理", "Device management"},
    {2, "人员管理", "Personnel management"},
    {2, "考勤管理", "Attendance management"},
    {3, "考勤规则", "Attendance rules"},
    {3, "考勤统计", "Attendance statistics"},
    {2, "访客管理", "Visitor management"},
    {2, "系统维护", "System maintenance"},
    {3, "基础配置", "Basic configuration"},
    {3, "访客设置", "Visitor settings"},
    {3, "场景语言", "Scene language"},
    {3, "数据库设置", "Database settings"},
    {3, "数据库备份", "Database backup"},
    {3, "角色定义", "Role definition"},
    {3, "账户管理", "Account management"},
};

constexpr Row kVisitorSetLabelRows[] = {
    {"rzpnlValid", "选择授权设备", "Guest device permissions"},
    {"RzLabel1", "小时 ", "Hour "},
    {"RzRadioButton2", "有效时长", "Effective duration"},
    {"RzRadioButton1", "有效期限", "Validity period"},
    {"rzchckbxSet", "开启访客审核模式", "Start guest audit mode"},
    {"btnSave", "保存", "Save"},
};

}  // namespace

const std::span<const Row> kSystemSetLabels{kSystemSetLabelRows};
const std::span<const Row> kSystemSetButtons{kSystemSetButtonRows};
const std::span<const ComboRow> kSystemSetCombos{kSystemSetComboRows};
const std::span<const Row> kSetSqlLabels{kSetSqlLabelRows};
const std::span<const Row> kSetSqlButtons{kSetSqlButtonRows};
const std::span<const ComboRow> kSetSqlCombos{kSetSqlComboRows};
const std::span<const Row> kOperatorLabels{kOperatorLabelRows};
const std::span<const NumberedRow> kOperatorTexts{kOperatorTextRows};
const std::span<const NumberedRow> kRoleTexts{kRoleTextRows};
const std::span<const TreeRow> kCheckTree{kCheckTreeRows};
const std::span<const Row> kVisitorSetLabels{kVisitorSetLabelRows};

}  // namespace texts::detail
