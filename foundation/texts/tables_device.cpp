// Caption tables of the device management page.
#include "foundation/texts/texts_internal.h"

namespace texts::detail {
namespace {

// The Chinese captions begin with six blanks, the English ones with none.
constexpr Row kGroupRows[] = {
    {"RzGroup1", "      外设参数", "Peripheral parameters"},
    {"RzGroup2", "      网络参数", "Network parameters"},
    {"RzGroup3", "      回调参数", "Callback parameters"},
    {"RzGroup4", "      识别参数", "Identification parameters"},
    {"RzGroup5", "      视频设置", "Video parameters"},
    {"RzGroup6", "      设备维护", "Device maintenance"},
    {"RzGroup7", "      设备信息", "Device information"},
    {"RzGroup8", "      基础参数", "Basic parameters"},
    {"RzGroup9", "      配置维护", "Configuration maintenance"},
    {"RzGroup10", "      串口参数", "Serial port parameters"},
};

// Rows without literals carry no text: the control keeps its own caption.
// Ten keys (RzBitBtn19 ... CheckBox9) also stand among the buttons; the page
// applies this array to plain labels only, so only the button rows reach them.
constexpr Row kLabelRows[] = {
    {"Label5", "正在搜索设备，请稍候。。。", "Searching for devices, please wait...."},
    {"Label1", nullptr, nullptr},
    {"Label2", nullptr, nullptr},
    {"Label8", nullptr, nullptr},
    {"Label6", nullptr, nullptr},
    {"Label7", nullptr, nullptr},
    {"Label119", nullptr, nullptr},
    {"Label62", nullptr, nullptr},
    {"Label9", nullptr, nullptr},
    {"Label44", nullptr, nullptr},
    {"Label127", "( * 为必填项)", "( * Mandatory fields)"},
    {"Label56", nullptr, nullptr},
    {"Label103", nullptr, nullptr},
    {"Label100", nullptr, nullptr},
    {"Label107", nullptr, nullptr},
    {"Label46", nullptr, nullptr},
    {"Label109", nullptr, nullptr},
    {"Label110", nullptr, nullptr},
    {"Label111", nullptr, nullptr},
    {"Label61", nullptr, nullptr},
    {"Label60", nullptr, nullptr},
    {"Label59", nullptr, nullptr},
    {"Label45", nullptr, nullptr},
    {"Label23", nullptr, nullptr},
    {"Label25", nullptr, nullptr},
    {"Label26", nullptr, nullptr},
    {"Label73", "正在对设备进行升级，请稍候", "The device is being upgraded, please wait"},
    {"Label53", nullptr, nullptr},
    {"Label52", nullptr, nullptr},
    {"Label51", nullptr, nullptr},
    {"Label50", nullptr, nullptr},
    {"Label49", nullptr, nullptr},
    {"Label48", nullptr, nullptr},
    {"Label22", nullptr, nullptr},
    {"Label129", nullptr, nullptr},
    {"Label130", nullptr, nullptr},
    {"RzBitBtn19", nullptr, nullptr},
    {"RzBitBtn30", nullptr, nullptr},
    {"RzBitBtn24", nullptr, nullptr},
    {"CBox_ucEna1ble", nullptr, nullptr},
    {"Panel1", nullptr, nullptr},
    {"Label87", "串口输出：", "Serial port output："},
    {"Label88", "自定输出：", "User-defined output："},
    {"Label17", nullptr, nullptr},
    {"Label86", "自定输出：", "User-defined output："},
    {"Label85", nullptr, nullptr},
    {"Label84", nullptr, nullptr},
    {"Label18", nullptr, nullptr},
    {"Label69", nullptr, nullptr},
    {"Label71", nullptr, nullptr},
    {"Label70", nullptr, nullptr},
    {"Label90", nullptr, nullptr},
    {"Label19", nullptr, nullptr},
    {"Label118", nullptr, nullptr},
    {"Label117", nullptr, nullptr},
    {"Label116", nullptr, nullptr},
    {"Label115", nullptr, nullptr},
    {"Label20", nullptr, nullptr},
    {"Label114", nullptr, nullptr},
    {"Label21", nullptr, nullptr},
    {"Label134", nullptr, nullptr},
    {"Label135", nullptr, nullptr},
    {"Label137", nullptr, nullptr},
    {"RzBitBtn33", nullptr, nullptr},
    {"Check1Box4", nullptr, nullptr},
    {"RadioBut1ton1", nullptr, nullptr},
    {"RadioButt1on1", nullptr, nullptr},
    {"CheckBox9", nullptr, nullptr},
    {"Label74", nullptr, nullptr},
    {"Label75", nullptr, nullptr},
    {"Label76", nullptr, nullptr},
    {"Label83", nullptr, nullptr},
    {"Label77", nullptr, nullptr},
    {"Label78", nullptr, nullptr},
    {"Label79", nullptr, nullptr},
    {"Label95", nullptr, nullptr},
    {"Label99", nullptr, nullptr},
    {"Label97", nullptr, nullptr},
    {"Label96", nullptr, nullptr},
    {"Label91", nullptr, nullptr},
    {"Label92", nullptr, nullptr},
    {"Label113", nullptr, nullptr},
    {"Label28", nullptr, nullptr},
    {"Label126", nullptr, nullptr},
    {"Label138", nullptr, nullptr},
    {"Label139", nullptr, nullptr},
    {"Label66", "注：回调接收服务IP与设备IP需保持同一网段", "Note: The callback receiving service IP and device IP must be kept on the same network segment"},
    {"Label65", nullptr, nullptr},
    {"Label102", nullptr, nullptr},
    {"Label12", nullptr, nullptr},
    {"Label13", nullptr, nullptr},
    {"Label14", nullptr, nullptr},
    {"Label16", nullptr, nullptr},
    {"Label10", nullptr, nullptr},
    {"Label11", nullptr, nullptr},
    {"Label47", "新密码与确认密码需一致", "The new password must be the same as the confirmed password"},
    {"Label112", "串口通讯（RS485  A1 B1）", "Serial communication（RS485  A1 B1）"},
    {"Label54", nullptr, nullptr},
    {"Label55", nullptr, nullptr},
    {"Label89", nullptr, nullptr},
    {"Label67", nullptr, nullptr},
    {"Label68", nullptr, nullptr},
    {"Label132", nullptr, nullptr},
    {"Label133", "图片要求：\r1、格式：PNG2、\r分辨率：800*200", "Picture requirements: \r1,Format: PNG\r2,Resolution：800*200"},
    {"Label93", nullptr, nullptr},
    {"Label94", nullptr, nullptr},
    {"Label3", nullptr, nullptr},
    {"Label41", nullptr, nullptr},
    {"Label42", nullptr, nullptr},
    {"Label43", nullptr, nullptr},
    {"Label63", nullptr, nullptr},
    {"Label125", "正在导出日志，请稍候。。。", "The log is being exported, please wait......"},
    {"Label120", nullptr, nullptr},
    {"Label121", nullptr, nullptr},
    {"Label122", nullptr, nullptr},
    {"Label123", nullptr, nullptr},
    {"Label124", nullptr, nullptr},
};

// Not all keys name buttons: check boxes, a group box and a panel are here too, and buttons()
// turns them all into TML_RzBitBtn entries. Keys that differ by one character are separate rows:
// RzBmpButt1on8 has no literals, while RzBmpButton8 carries "Inquire". Keep the spellings exactly,
// since the key is copied as the entry's name.
constexpr Row kButtonRows[] = {
    {"RzBmpButt1on8", nullptr, nullptr},
    {"RzBmpB1utton13", nullptr, nullptr},
    {"RzBmpButton8", "查 询", "Inquire"},
    {"RzBmpButton13", "重 置", "Reset"},
    {"RzBmpButton4", "保 存", "Save"},
    {"RzBmpButton5", nullptr, nullptr},
    {"RzBitBtn14", nullptr, nullptr},
    {"RzBitBtn15", nullptr, nullptr},
    {"CheckBox7", nullptr, nullptr},
    {"RzBitBtn27", "设备升级", "Upgrade"},
    {"CheckBo1x5", nullptr, nullptr},
    {"RzBitBtn1", nullptr, nullptr},
    {"RzBitBtn22", "重启设备", "Restarted"},
    {"RzBitBtn23", "重置设备", "Reset"},
    {"RzBitBtn31", nullptr, nullptr},
    {"CheckBox16", "是否同步PC时间", "Is Synchronize PC time?"},
    {"RzBitBtn29", nullptr, nullptr},
    {"RzBitBtn7", "恢复默认值", "Defaults"},
    {"RzBitBtn6", "开启回调", "Start callback"},
    {"RzBitBtn28", "关闭回调", "Close callback"},
    {"RzBitBtn5", "查询回调", "Query callback"},
    {"CheckBox2", nullptr, nullptr},
    {"CheckBox3", nullptr, nullptr},
    {"CheckBox8", nullptr, nullptr},
    {"GroupBox3", nullptr, nullptr},
    {"RzBitBtn8", nullptr, nullptr},
    {"RzBitBtn9", nullptr, nullptr},
    {"RzBitBtn4", nullptr, nullptr},
    {"RzBitBtn16", nullptr, nullptr},
    {"RzBitBtn17", nullptr, nullptr},
    {"RzBitBtn10", nullptr, nullptr},
    {"RzBitBtn11", nullptr, nullptr},
    {"RzBitBtn12", nullptr, nullptr},
    {"RzBitBtn13", nullptr, nullptr},
    {"RzBitBtn33", nullptr, nullptr},
    {"Check1Box4", nullptr, nullptr},
    {"RadioBut1ton1", nullptr, nullptr},
    {"RadioButt1on1", nullptr, nullptr},
    {"CheckBox9", nullptr, nullptr},
    {"RzBitBtn19", nullptr, nullptr},
    {"RzBitBtn30", nullptr, nullptr},
    {"RzBitBtn24", nullptr, nullptr},
    {"CBox_ucEna1ble", nullptr, nullptr},
    {"Panel1", nullptr, nullptr},
};

// In this and the following item tables the first field is empty because combos() reads just the
// two texts of an item. The row's position is what identifies it: "Automatic" is item 2 here.
// Insert or move rows only together with the code that depends on the index.
constexpr Row kDevRZCboxLedLight[] = {
    {"", "常闭", "Normally off"},
    {"", "常亮", "Normally on"},
    {"", "自动", "Automatic"},
};
// Item 0 is the case without a timeout. The minutes do not follow from the index: items 1 to 4
// stand for 1, 2, 5 and 10 minutes, so a conversion needs a lookup and not arithmetic.
constexpr Row kDevRZCboxLedLight1[] = {
    {"", "从不熄屏", "Screen never shut down"},
    {"", "1分钟", "One minute"},
    {"", "2分钟", "Two minute"},
    {"", "5分钟", "Five minute"},
    {"", "10分钟", "Ten minute"},
};
// Seven phrases for a successful identification, at indices 0 to 6. The failure phrases are in a
// table of their own and start again at 0, so an index has a meaning only together with its box.
constexpr Row kDevRzCBoxVoice[] = {
    {"", "识别成功", "Identification succeeded"},
    {"", "请通行", "Please pass"},
    {"", "验证通过", "Verification passed"},
    {"", "欢迎光临", "Welcome"},
    {"", "欢迎回家", "Welcome back"},
    {"", "请慢走", "Take care"},
    {"", "一路平安", "Have a good journey"},
};
// Index 0 is "Unauthorized" here but "Identification succeeded" in the table above; the two lists
// must not be merged or share an index.
constexpr Row kDevRzCBoxVoiceFail[] = {
    {"", "未授权", "Unauthorized"},
    {"", "陌生人", "Stranger"},
};
// The off state comes first, so index 0 means no display and index 1 display.
constexpr Row kDevRzComboBox28[] = {
    {"", "不显示", "No display"},
    {"", "显示", "Display"},
};
// The three orders of year, month and day. The texts describe the order to the user and are not
// format strings to pass to a date formatter.
constexpr Row kDevRzCBoxDayFmt[] = {
    {"", "年-月-日", "Year-month-day"},
    {"", "月-日-年", "month-day-Year"},
    {"", "日-月-年", "day-month-Year"},
};
// The 24 hour system is item 0 and the 12 hour system item 1, so the index must not be read as a
// flag for 24 hours.
constexpr Row kDevRzCBoxTimeFmt[] = {
    {"", "24小时制", "24 Hour system"},
    {"", "12小时制", "12 Hour system"},
};
// 25 rows run from west zone 12 to east zone 12 without a gap, so the index is the zone offset
// plus 12: west zone 5 is item 7, zone zero is item 12 and east zone 8 is item 20. A row added for
// a half-hour zone would shift all later items and break this relation.
constexpr Row kDevRzCBoxTimeZone[] = {
    {"", "（西十二区）埃尼威托克岛，夸贾林岛", "(West Zone 12) Eniwetok Island, Kwajalein Island"},
    {"", "（西十一区）中途岛，东萨摩亚", "(West Zone 11) Midway Island, East Samoa"},
    {"", "（西十区）夏威夷岛", "(West Zone 10) Hawaii Island"},
    {"", "（西九区）阿拉斯加", "(West Zone 9) Alaska"},
    {"", "（西八区）太平洋时间（美国和加拿大），蒂华纳", "(West Zone 8) Pacific time (US and Canada), Tijuana"},
    {"", "（西七区）山地时间（美国和加拿大），亚利桑那", "(West Zone 7) Mountain time (US and Canada), Arizona"},
    {"", "（西六区）中部时间（美国和加拿大），墨西哥城，特古西加尔巴，萨斯喀彻温省", "(West Zone 6) Central time (US and Canada), Mexico City, Tegucigalpa, Saskatchewan"},
    {"", "（西五区）东部时间（美国和加拿大），印第安那州（东部），波哥大，利马，基多", "(West Zone 5) Eastern time (US and Canada), Indiana (east), Bogota, Lima, Quito"},
    {"", "（西四区）大西洋时间（加拿大），加拉加斯，拉巴斯", "(West Zone 4) Atlantic time (Canada), Caracas, La Paz"},
    {"", "（西三区）巴西利亚，布宜诺斯艾利斯，乔治敦", "(West Zone 3) Brasilia, Buenos Aires, Georgetown"},
    {"", "（西二区）中大西洋", "(West Zone 2) Mid Atlantic"},
    {"", "（西一区）亚速尔群岛，佛得角群岛", "(West Zone 1) Azores Islands, Cape Verde Islands"},
    {"", "（零时区）伦敦，都柏林，爱丁堡，里斯本，卡萨布兰卡，蒙罗维亚", "(Zero Time Zone) London, Dublin, Edinburgh, Lisbon, Casablanca, Monrovia"},
    {"", "（东一区）阿姆斯特丹，柏林，伯尔尼，罗马，斯德哥尔摩，维也纳", "(East Zone 1) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna"},
    {"", "（东二区）哈拉雷，里加，塔林，开罗，雅典，伊斯坦布尔，以色列", "(East Zone 2) Harare, Riga, Tallinn, Cairo, Athens, Istanbul, Israel"},
    {"", "（东三区）巴格达，科威特，利雅得，莫斯科，圣彼得堡，内罗毕", "(East Zone 3) Baghdad, Kuwait, Riyadh, Moscow, St. Petersburg, Nairobi"},
    {"", "（东四区）阿布扎比，马斯喀特，巴库，第比利斯", "(East Zone 4) Abu Dhabi, Muscat, Baku, Tbilisi"},
    {"", "（东五区）叶卡特琳堡，伊斯兰堡，卡拉奇，塔什干", "(East Zone 5) Yekaterinburg, Islamabad, Karachi, Tashkent"},
    {"", "（东六区）阿拉木图，达卡，科伦坡", "(East Zone 6) Almaty, Dhaka, Colombo  "},
    {"", "（东七区）曼谷，河内，雅加达", "(East Zone 7) Bangkok, Hanoi, Jakarta"},
    {"", "（东八区）北京，重庆，广州，上海，香港，乌鲁木齐，台北，新加坡，佩思", "(East Zone 8) Beijing, Chongqing, Guangzhou, Shanghai, Hong Kong, Urumqi, Taipei, Singapore, Perth"},
    {"", "（东九区）平壤，汉城，东京，大阪，札幌，雅库茨克", "(East Zone 9) Pyongyang, Seoul, Tokyo, Osaka, Sapporo, Yakutsk"},
    {"", "（东十区）布里斯班，关岛，莫尔兹比港，霍巴特，堪培拉，墨尔本，悉尼", "(East Zone 10) Brisbane, Guam, Port Moresby, Hobart, Canberra, Melbourne, Sydney"},
    {"", "（东十一区）马加丹，所罗门群岛，新喀里多尼亚", "(East Zone 11) Magadan, Solomon Islands, New Caledonia"},
    {"", "（东十二区）奥克兰，惠灵顿，斐济，堪察加半岛，马绍尔群岛", "(East Zone 12) Auckland, Wellington, Fiji, Kamchatka, Marshall Islands"},
};
// "Everyday" takes index 0, which moves the weekdays up by one: Sunday is 1, Monday 2 and Saturday
// 7. Numbering that starts with Sunday at 0 needs 1 added before it matches an item.
constexpr Row kDevRzComboBox18[] = {
    {"", "每天", "Everyday"},
    {"", "星期日", "Sunday"},
    {"", "星期一", "Monday"},
    {"", "星期二", "Tuesday"},
    {"", "星期三", "Wednesday"},
    {"", "星期四", "Thursday"},
    {"", "星期五", "Friday"},
    {"", "星期六", "Saturday"},
};
// The list runs from most to least, so a higher index means fewer logs: item 0 is the most
// detailed choice and item 2 the briefest.
constexpr Row kDevRzComboBox19[] = {
    {"", "最多日志", "Most logs"},
    {"", "中等日志", "Medium logs"},
    {"", "最少日志", "Least Logs"},
};
// Five parity choices with "No parity" at index 0. Some English texts end in a blank that is part
// of the literal, so comparing a shown caption with a trimmed text can fail.
constexpr Row kDevRzComboBox25[] = {
    {"", "无校验", "No parity"},
    {"", "奇校验", "Odd parity "},
    {"", "偶校验", "Even parity "},
    {"", "标志校验", "Flag parity"},
    {"", "空校验", "Space parity"},
};
constexpr Row kDevRzCBucSensorId[] = {
    {"", "彩色", "Colored"},
    {"", "黑白", "Black and white"},
};
// Manual is item 0 and automatic item 1. The LED table above also has "Automatic", but at index 2,
// so the same word does not mean the same index across boxes.
constexpr Row kDevRzCBucShutterMode[] = {
    {"", "手动", "Manual"},
    {"", "自动", "Automatic"},
};
// Same texts as the shutter table, kept as a separate array so that one box can gain an item
// without changing the other.
constexpr Row kDevRzCBucGainMode[] = {
    {"", "手动", "Manual"},
    {"", "自动", "Automatic"},
};
constexpr Row kDevRzComboBox27[] = {
    {"", "全景图", "Panorama"},
    {"", "人脸小图", "Small face picture"},
};
// DHCP is item 0 and manual configuration item 1. Two rows of kComboRows refer to this array, so
// an edit here reaches both boxes that combos() builds from them.
constexpr Row kDevRzBoxisDHCPMod[] = {
    {"", "DHCP模式", "DHCP mode"},
    {"", "手动配置模式", "Manual configuration mode"},
};
// The items do not rise steadily in strictness: item 0 rejects no photos, item 1 rejects photos
// and videos, and item 2 rejects just some of them. Code that compares indices as levels would
// take item 2 for the strictest.
constexpr Row kDevRzComboBox3[] = {
    {"", "快速识别,不拒绝照片", "quickly identify,don't reject photos"},
    {"", "能拒绝照片+视频", "reject photos and videos"},
    {"", "能拒绝部分照片+视频", "reject some photos and videos"},
};
// Item 0 means no limit, so it is the widest range and not the smallest. The steps are uneven:
// items 1 to 4 rise by half a metre, from 0.5 to 2, and items 5 and 6 are 3 and 4 metres. Half the
// index gives the distance up to item 4 only; item 5 would come out as 2.5.
constexpr Row kDevRzComboBox4[] = {
    {"", "无限制", "Unlimited"},
    {"", "0.5米以内", "0.5 Within meters"},
    {"", "1米以内", "1 Within meters"},
    {"", "1.5米以内", "1.5 Within meters"},
    {"", "2米以内", "2 Within meters"},
    {"", "3米以内", "3 Within meters"},
    {"", "4米以内", "4 Within meters"},
};
// The modes are alternatives and not flags to combine: "Face-card integrated" at index 1 asks for
// both, while "Face or card" at index 5 accepts either, and each has its own row.
constexpr Row kDevRzComboBox20[] = {
    {"", "刷脸模式", "Face scan mode"},
    {"", "人卡合一", "Face-card integrated"},
    {"", "刷卡模式", "Card scan mode"},
    {"", "人证模式", "Face and ID mode"},
    {"", "人证白名单模式", "Face and ID whitelist mode"},
    {"", "人脸或卡", "Face or card"},
};
// One choice covers both prompting and reporting; the list offers no item that does one without
// the other.
constexpr Row kDevRzComboBox14[] = {
    {"", "不提示不上报", "No prompt or report"},
    {"", "提示并上报", "Prompt and report"},
};
// Refusal is item 0 and permission item 1, so a box reset to its first item shows "No passage".
constexpr Row kDevRzComboBox26[] = {
    {"", "不允许通行", "No passage"},
    {"", "允许通行", "Passage allowed"},
};
constexpr Row kDevRzComBoxHelmet[] = {
    {"", "关闭检测", "Detection closed"},
    {"", "开启检测", "Detection started"},
};
// Same two texts as the helmet table in the same order, with detection off at index 0. The arrays
// are separate because each belongs to its own key in kComboRows.
constexpr Row kDevRzComBoxucMask[] = {
    {"", "关闭检测", "Detection closed"},
    {"", "开启检测", "Detection started"},
};
// Items 0 and 1 both open the gate and differ in who does it, the system or the device; "Not open"
// is last, at index 2. Index 0 is therefore not the off state here, unlike in the detection tables
// above.
constexpr Row kDevRzComboBox22[] = {
    {"", "系统开闸", "System release"},
    {"", "设备开闸", "Equipment release"},
    {"", "不开闸", "Not open"},
};
constexpr Row kDevRzComboBox21[] = {
    {"", "韦根输入", "Wigan input"},
    {"", "电平量输入", "Level input"},
    {"", "开关量输入", "Digital input"},
};
// High level is item 0 and low level item 1, the reverse of the usual 0 for low, so the index
// cannot serve directly as a signal level. Item 2 stands for a change instead of a fixed level.
constexpr Row kDevRzComboBox24[] = {
    {"", "高电平", "High level"},
    {"", "低电平", "Low level"},
    {"", "变化", "Vary"},
};
// High comes first here too: index 0 is high-level output and index 1 low-level output.
constexpr Row kDevRzComboBox9[] = {
    {"", "高电平输出", "High-level output"},
    {"", "低电平输出", "Low-level output"},
};
// Item 0 switches the output off; items 1 to 3 choose what is sent. kDevRzComboBox7 holds the same
// four texts for another box, so a wording change that should appear in both has to be made twice.
constexpr Row kDevRzComboBox6[] = {
    {"", "不输出", "Not output"},
    {"", "输出人员ID", "Output personnel ID"},
    {"", "输出卡号ID", "Output card ID"},
    {"", "用户自定义", "User defined"},
};
// The index is not the bit count: item 0 stands for 26 bits and item 1 for 34.
constexpr Row kDevRzComboBox5[] = {
    {"", "26位", "26 bit"},
    {"", "34位", "34 bit"},
};
// Index 0 is "Unknown" and not "no conversion", which is item 2. Treating 0 as a plain off value
// would mix up these two cases.
constexpr Row kDevRzComboBox29[] = {
    {"", "未知", "Unknown"},
    {"", "做HID/PID转换", "HID/PID Convert"},
    {"", "不做HID/PID转换", "No HID/PID Convert"},
    {"", "取最后两个字节", "Take the last two bytes"},
};
constexpr Row kDevRzComboBox7[] = {
    {"", "不输出", "Not output"},
    {"", "输出人员ID", "Output personnel ID"},
    {"", "输出卡号ID", "Output card ID"},
    {"", "用户自定义", "User defined"},
};

// Links the control keys to their item tables. The key string is what reaches the window; the
// array names drop its underscore, so "RzCBox_DayFmt" goes with kDevRzCBoxDayFmt. The rows hold
// views and not copies of the items, so the item arrays must stand above this table and have
// static lifetime. The 32 rows carry 31 different keys.
constexpr ComboRow kComboRows[] = {
    {"RZCbox_LedLight", kDevRZCboxLedLight},
    {"RZCbox_LedLight1", kDevRZCboxLedLight1},
    {"RzCBox_Voice", kDevRzCBoxVoice},
    {"RzCBox_VoiceFail", kDevRzCBoxVoiceFail},
    {"RzComboBox28", kDevRzComboBox28},
    {"RzCBox_DayFmt", kDevRzCBoxDayFmt},
    {"RzCBox_TimeFmt", kDevRzCBoxTimeFmt},
    {"RzCBox_TimeZone", kDevRzCBoxTimeZone},
    {"RzComboBox18", kDevRzComboBox18},
    {"RzComboBox19", kDevRzComboBox19},
    {"RzComboBox25", kDevRzComboBox25},
    {"RzCB_ucSensorId", kDevRzCBucSensorId},
    {"RzCB_ucShutterMode", kDevRzCBucShutterMode},
    {"RzCB_ucGainMode", kDevRzCBucGainMode},
    {"RzComboBox27", kDevRzComboBox27},
    {"RzBox_isDHCPMod", kDevRzBoxisDHCPMod},
    // Repeats the key above; a window applies the first entry only.
    {"RzBox_isDHCPMod", kDevRzBoxisDHCPMod},
    {"RzComboBox3", kDevRzComboBox3},
    {"RzComboBox4", kDevRzComboBox4},
    {"RzComboBox20", kDevRzComboBox20},
    {"RzComboBox14", kDevRzComboBox14},
    {"RzComboBox26", kDevRzComboBox26},
    {"RzComBox_Helmet", kDevRzComBoxHelmet},
    {"RzComBox_ucMask", kDevRzComBoxucMask},
    {"RzComboBox22", kDevRzComboBox22},
    {"RzComboBox21", kDevRzComboBox21},
    {"RzComboBox24", kDevRzComboBox24},
    {"RzComboBox9", kDevRzComboBox9},
    {"RzComboBox6", kDevRzComboBox6},
    {"RzComboBox5", kDevRzComboBox5},
    {"RzComboBox29", kDevRzComboBox29},
    {"RzComboBox7", kDevRzComboBox7},
};

// The key is copied unchanged as the column's field name, so it must match the field exactly,
// while the two texts are free to change. LoadDevManageTexts passes no scene fields to grids(), so
// in a known language all seven titles come from these rows. Their order here is the order of the
// entries in grid.Columns.
constexpr Row kGridColumns[] = {
    {"RecNo", "序号", "No."},
    {"Dev_Area", "设备区域", "Device area"},
    {"Dev_IP", "设备IP", "Device IP"},
    {"Dev_Name", "设备名称", "Device name"},
    {"Dev_Type", "设备类型", "Device type"},
    {"Dev_SN", "设备SN", "Device SN"},
    {"Dev_Version", "设备版本", "Device version"},
};

// A second grid on this page would be a further row with its own column array; grids() builds one
// entry for each row.
constexpr GridRow kGridRows[] = {{"DBGridEh2", kGridColumns}};

// 6 to 8: the device tree's root, in the language like the rest.
constexpr NumberedRow kTextRows[] = {
    {0, "设备区域", "Device area"},
    {1, "设备IP", "Device IP"},
    {2, "设备名称", "Device name"},
    {3, "新增设备", "New Device"},
    {4, "设备编辑：", "Device Edit："},
    {5, "秒", "Second"},
    {6, "设备区域", "Device area"},
    {7, "设备区域", "Device area"},
    {8, "设备区域", "Device area"},
};

}  // namespace

// The spans take their lengths from the arrays, so a new row needs no count changed here.
// Namespace-scope constants have internal linkage by default, so the loaders can reach these names
// only through an earlier extern declaration.
const std::span<const Row> kDevManageGroups{kGroupRows};
const std::span<const Row> kDevManageLabels{kLabelRows};
const std::span<const Row> kDevManageButtons{kButtonRows};
const std::span<const ComboRow> kDevManageCombos{kComboRows};
// The spans own nothing. They point into the constexpr arrays above, which exist for the whole
// run, so loaders may read them at any time.
const std::span<const GridRow> kDevManageGrids{kGridRows};
// Row numbers are indices into the WindowTexts array that other windows use as well. These rows
// fill slots 0 to 8; higher slots, such as 13 and 14 written by LoadPersonTexts, keep their old
// contents, so this page must not read them.
const std::span<const NumberedRow> kDevManageTexts{kTextRows};

}  // namespace texts::detail
