// Loading the device table from FC_device, and the device library's result
// codes with their texts.
#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace devices {

// Reloads the device table from the FC_device rows that are not "未启用".
// Entries whose terminal is gone keep their place with an empty IP; a
// failure is written to the SDK data log and the entries loaded stay.
void LoadDeviceTable(db::Connection& connection);

// Default password of a terminal whose row has none ([Device] DefaultPassword).
QString defaultDevicePassword();

// Text of a device library result code: the table's text, or "未知错误："
// followed by the code.
QString GetCodeMsg(int code);

}  // namespace devices
