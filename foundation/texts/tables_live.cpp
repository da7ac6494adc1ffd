// Caption tables of the device-state page and the live monitor.
#include "foundation/texts/texts_internal.h"

namespace texts::detail {
namespace {

constexpr Row kStateLabelRows[] = {
    {"Label1", "人员进出实时记录", "Real-time recording "},
    {"Label2", "抓拍图片", "Photos capture"},
    {"Label3", "对比图片", "Photos contrast"},
    {"RzBBtn_Temperature", "体温异常记录", "Temperature record"},
};

constexpr Row kDeviceGridColumns[] = {
    {"RecNo", "序号", "No."},
    {"Dev_State", "设备状态", "Device status"},
    {"Dev_Area", "设备区域", "Device area"},
    {"Dev_IP", "设备IP", "Device IP"},
    {"Dev_Name", "设备名称", "Device name"},
    {"Dev_Type", "设备类型", "Device type"},
    {"Dev_InOut", "进出方向", "I/O direction"},
    {"Dev_SN", "设备SN", "Device SN"},
    {"Dev_Version", "设备版本", "Device version"},
    {"Dev_personCount", "人员总数", "Total number"},
};

// IO_Address1 and IO_Address2 take the scene's captions (filled by the loader).
constexpr Row kRecordGridColumns[] = {
    {"RecNo", "序号", "No."},
    {"IO_PersonCode", "人员编号", "Personnel ID"},
    {"IO_Name", "人员姓名", "Personnel name"},
    {"IO_type", "记录类型", "Record type"},
    {"IO_Address1", nullptr, nullptr},
    {"IO_Address2", nullptr, nullptr},
    {"IO_snaptime", "进出时间", "I/O time"},
    {"IO_DevArea", "设备区域", "Device area"},
    {"IO_DevName", "设备名称", "Device name"},
    {"IO_Direction", "进出方向", "I/O direction"},
    {"IO_DevIP", "设备IP", "Device IP"},
    {"IO_Temperature", "人体温度", "Temperature"},
};

constexpr GridRow kStateGridRows[] = {
    {"DBGridEh2", kDeviceGridColumns},
    {"DBGridEh1", kRecordGridColumns},
};

// Channel 1; the loader makes channels 2-4 by changing the first digit.
// Label1_1 names the channel; Label1_1_3 and Label1_2_3 take the scene's
// captions followed by a full-width colon (filled by the loader).
constexpr Row kChannelRows[] = {
    {"Label1_1", nullptr, nullptr},
    {"Label1_2", "抓拍图片", "Photo capture"},
    {"Label1_3", "对比图片", "Photo contrast"},
    {"Label1_1_1", "姓名：", "Name："},
    {"Label1_2_1", "方向：", "Direction："},
    {"Label1_3_1", "时间：", "Time："},
    {"Label1_1_3", nullptr, nullptr},
    {"Label1_2_3", nullptr, nullptr},
    {"Label1_3_3", "温度：", "Temperature："},
};

constexpr NumberedRow kRealTimeTextRows[] = {
    {0, "设备名称/IP", "Device name / IP"},
    {1, "未连接", "Not activated"},
};

}  // namespace

const std::span<const Row> kStateLabels{kStateLabelRows};
const std::span<const GridRow> kStateGrids{kStateGridRows};
const std::span<const Row> kRealTimeChannelRows{kChannelRows};
const std::span<const NumberedRow> kRealTimeTexts{kRealTimeTextRows};

}  // namespace texts::detail
