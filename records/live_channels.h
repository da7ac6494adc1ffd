// The four channels of the live monitor: which terminal each shows, loaded
// from and stored into FC_device (Dev_Video, Dev_PlayVideoNum), the routing
// of a pass to its channel and the latest snapshot of a terminal.
//
// Threads: the channel table is the UI thread's (the page and the main
// window's tab handling); the functions run on the connection's thread.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "db/connection.h"

namespace records {

struct TRealTimeVideoInfo {
    QString ip, area, name;
    int channel = 0;   // 1..4, index + 1
    int handle = -1;   // connection handle as last looked up
    bool bound = false;
};
using ChannelTable = std::array<TRealTimeVideoInfo, 4>;

// The process's channel table (UI thread).
ChannelTable& channelTable();

// Clears the bound flags and binds every terminal in use whose Dev_Video is
// 1 with Dev_PlayVideoNum 1..4 (a later Dev_AutoId wins a channel). False on
// a database error.
bool loadChannelBinding(db::Connection& c, ChannelTable& t);

// One terminal of the tree as "name;ip".
struct CheckedTerminal {
    QString name, ip;
};
// Binds the first four terminals to channels 1 to 4 (other entries
// unbound). Returns the number offered (more than 4: the rest are dropped).
int assignChannels(ChannelTable& t, const std::vector<CheckedTerminal>& checked);
// Dev_Video 0 for all, then 1 with the channel number for each bound entry.
bool storeChannelBinding(db::Connection& c, const ChannelTable& t, QString* error = nullptr);

// Index of the first bound entry of this IP, -1 when none.
int channelOf(const ChannelTable& t, const QString& ip);

// Relative snapshot path of the terminal's newest pass with a snapshot, ""
// when none.
QString latestSnapshot(db::Connection& c, const QString& ip);

}  // namespace records
