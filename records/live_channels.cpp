// Channel table of the live monitor.
#include "records/live_channels.h"

namespace records {

ChannelTable& channelTable() {
    static ChannelTable t = [] {
        ChannelTable x;
        for (int i = 0; i < 4; ++i) x[size_t(i)].channel = i + 1;
        return x;
    }();
    return t;
}

bool loadChannelBinding(db::Connection& c, ChannelTable& t) {
    for (auto& e : t) e.bound = false;
    db::Query q(c);
    q.setSql("SELECT Dev_IP, Dev_Area, Dev_Name, Dev_Video, Dev_PlayVideoNum FROM FC_device "
             "WHERE (Dev_State IS NULL OR Dev_State <> :off) ORDER BY Dev_AutoId");
    q.bind("off", "未启用");
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) {
        const int n = q.fieldInt("Dev_PlayVideoNum");
        if (q.fieldInt("Dev_Video") != 1 || n < 1 || n > 4) continue;
        auto& e = t[size_t(n - 1)];
        e.ip = q.fieldText("Dev_IP");
        e.area = q.fieldText("Dev_Area");
        e.name = q.fieldText("Dev_Name");
        e.channel = n;
        e.bound = true;
    }
    return true;
}

int assignChannels(ChannelTable& t, const std::vector<CheckedTerminal>& checked) {
    for (auto& e : t) e.bound = false;
    for (size_t k = 0; k < checked.size() && k < 4; ++k) {
        auto& e = t[k];
        e.ip = checked[k].ip;
        e.name = checked[k].name;
        e.channel = int(k) + 1;
        e.bound = true;
    }
    return int(checked.size());
}

bool storeChannelBinding(db::Connection& c, const ChannelTable& t, QString* error) {
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_Video = 0");
    if (!q.execSql()) {
        if (error) *error = q.lastError();
        return false;
    }
    bool ok = true;
    for (const auto& e : t) {
        if (!e.bound) continue;
        db::Query u(c);
        u.setSql("UPDATE FC_device SET Dev_Video = 1, Dev_PlayVideoNum = :n WHERE Dev_IP = :ip");
        u.bind("n", e.channel);
        u.bind("ip", e.ip);
        if (!u.execSql()) {
            ok = false;
            if (error) *error = u.lastError();
        }
    }
    return ok;
}

int channelOf(const ChannelTable& t, const QString& ip) {
    for (int i = 0; i < 4; ++i)
        if (t[size_t(i)].bound && t[size_t(i)].ip == ip) return i;
    return -1;
}

QString latestSnapshot(db::Connection& c, const QString& ip) {
    db::Query q(c);
    const bool top = c.engine() == db::Engine::SqlServer;
    q.setSql(QString("SELECT %1IO_snapPicPath FROM FC_InOut WHERE IO_DevIP = :ip AND IO_snapPicPath <> '' "
                     "ORDER BY IO_InOutTime DESC, IO_AutoId DESC%2")
                 .arg(top ? "TOP 1 " : "", top ? "" : " LIMIT 1"));
    q.bind("ip", ip);
    if (!q.open() || q.eof()) return {};
    return q.fieldText("IO_snapPicPath");
}

}  // namespace records
