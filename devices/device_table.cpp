// Device table loader and result-code texts.
#include "devices/device_table.h"

#include <utility>

#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "devices/terminal_table.h"
#include "db/connection.h"

namespace devices {
namespace {

struct TSDKRecode {
    int Code;
    const char* Msg;
};

// In the order of the device library's documentation; 14, 15, 17 and 1116
// have no row.
constexpr TSDKRecode kResultCodes[] = {
    {0, "成功"},
    {1, "无效的句柄"},
    {2, "连接失败"},
    {3, "对象忙"},
    {4, "对象不存在"},
    {5, "命令无效"},
    {6, "参数无效"},
    {7, "请求超时"},
    {8, "内存申请失败"},
    {9, "数据发送失败"},
    {10, "数据接收失败"},
    {11, "操作失败"},
    {12, "没有触发连接"},
    {13, "超出相机最大连接数量"},
    {16, "人员超过最大限制"},
    {18, "连接鉴权"},
    {19, "登录校验用户不存在"},
    {20, "密码错误"},
    {21, "TF卡不存在"},
    {22, "TF卡读写错误"},
    {23, "TF卡读写错误"},
    {24, "人员ID不存在"},
    {25, "人员ID已存在"},
    {1000, "发送端口协商失败"},
    {1001, "创建接收队列失败"},
    {1002, "创建发送队列失败"},
    {1003, "创建消息上报队列失败"},
    {1004, "创建30000控制线程失败"},
    {1005, "创建图片上报线程失败"},
    {1006, "服务器内部错误"},
    {1007, "权限受限"},
    {1100, "白名单文件打开失败"},
    {1101, "白名单文件为空"},
    {1102, "白名单文件映射失败"},
    {1103, "白名单文件打开映射失败"},
    {1104, "白名单内存申请失败"},
    {1105, "白名单文件大于1M"},
    {1106, "白名单格式不正确"},
    {1107, "创建新的白名单失败"},
    {1108, "写白名单文件失败"},
    {1109, "写白名单长度不对"},
    {1110, "白名单内存申请失败"},
    {1111, "白名单创建线程失败"},
    {1112, "白名单车牌号为空"},
    {1113, "白名单车牌长度错误"},
    {1114, "白名单车牌包含特殊字符"},
    {1115, "白名单时间年份不对"},
    {1117, "白名单时间月份不对"},
    {1118, "白名单时间大月日期不对"},
    {1119, "白名单时间小月日期不对"},
    {1120, "白名单时间闰年二月日期不对"},
    {1121, "白名单时间非闰年二月日期不对"},
    {1122, "白名单时间小时不对"},
    {1123, "白名单时间分钟不对"},
    {1124, "白名单时间秒数不对"},
    {1125, "白名单时间开始时间大于结束时间"},
    {1126, "白名单导出CSV格式读失败"},
    {1127, "白名单导出CSV格式写失败"},
    {1200, "上传服务创建失败"},
    {1201, "上传文件不能访问"},
    {1202, "上传服务创建socket失败"},
    {1203, "上传服务连接相机失败"},
    {1204, "上传文件读取失败"},
    {1205, "上传文件发送不完整"},
    {1220, "上传服务创建失败"},
    {1221, "上传服务创建线程失败"},
    {1250, "下载服务创建失败"},
    {1251, "下载服务创建socket失败"},
    {1252, "下载服务连接相机失败"},
    {1253, "下载服务创建文件失败"},
    {1254, "下载服务接收数据失败"},
    {1300, "获取本地端口socket错误"},
    {1301, "获取本地端口获取本地IP失败"},
    {1302, "获取本地端口失败"},
    {1400, "升级文件类型不对"},
    {-1, "失败"},
};

}  // namespace

QString GetCodeMsg(int code) {
    for (const TSDKRecode& r : kResultCodes)
        if (r.Code == code) return QString::fromUtf8(r.Msg);
    return "未知错误：" + QString::number(code);
}

QString defaultDevicePassword() {
    return QString::fromStdString(ini::readString(app::settingsPath().toStdString(), "Device", "DefaultPassword", "90817263"));
}

void LoadDeviceTable(db::Connection& connection) {
    db::Query q(connection);
    q.setSql("SELECT * FROM FC_device WHERE Dev_State <> :off ORDER BY Dev_AutoId");
    q.bind("off", QString("未启用"));
    if (!q.open()) {
        app::WriteSDKDataLog("Error10003:" + q.lastError());
        return;
    }
    struct Row {
        int autoId;
        QString ip, sn, name, area, type, inOut, state, port, password;
        int isCw;
        QString persons, faces;
    };
    std::vector<Row> rows;
    for (; !q.eof(); q.next())
        rows.push_back({q.fieldInt("Dev_AutoId"), q.fieldText("Dev_IP"), q.fieldText("Dev_SN"), q.fieldText("Dev_Name"),
                        q.fieldText("Dev_Area"), q.fieldText("Dev_Type"), q.fieldText("Dev_InOut"),
                        q.fieldText("Dev_State"), q.fieldText("Dev_Port"), q.fieldText("Dev_Password"),
                        q.fieldInt("Dev_IsCW"), q.fieldText("Dev_personCount"), q.fieldText("Dev_faceCount")});
    const QString defaultPassword = defaultDevicePassword();
    // One step under the table's lock: readers see the old or the new list.
    app::terminalTable().update([&](std::vector<app::TDevInfo_FirstMain>& entries) {
        for (app::TDevInfo_FirstMain& e : entries) {
            bool present = false;
            for (const Row& r : rows) present = present || r.ip == e.DevIP;
            if (!present) {
                e.DevIP.clear();
                e.DevState.clear();
            }
        }
        for (const Row& r : rows) {
            if (r.ip.isEmpty()) continue;
            app::TDevInfo_FirstMain* e = nullptr;
            for (app::TDevInfo_FirstMain& x : entries)
                if (x.DevIP == r.ip) {
                    e = &x;
                    break;
                }
            if (!e) {
                entries.emplace_back();
                e = &entries.back();
                e->DevIP = r.ip;
            }
            e->AutoId = r.autoId;
            e->DevSN = r.sn;
            e->DevName = r.name;
            e->DevArea = r.area;
            e->DevType = r.type;
            e->DevInOut = r.inOut;
            e->DevState = r.state;
            e->DevPort = r.port.isEmpty() ? QString("8090") : r.port;
            e->DevPassword = r.password.isEmpty() ? defaultPassword : r.password;
            e->DevVersion = r.ip;
            e->IsCW = r.isCw;
            e->PersonCount = r.persons;
            e->FaceCount = r.faces;
            e->LoginHandle = -1;
        }
    });
}

}  // namespace devices
