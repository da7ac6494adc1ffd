// Which page the project menu hosts: per page class the live page and an
// open flag. The menu (UI thread) sets and clears it; the flags are also
// read by the board discovery sweep's thread, so every access takes the
// lock. Page pointers are for the UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <mutex>

namespace site {

class HostedPageRegistry {
public:
    enum Page { ProjectInfo, Units, Teams, Boards, Count };
    // Clears every flag and page.
    void clear();
    void set(Page p, QObject* page);
    bool isOpen(Page p) const;
    QObject* page(Page p) const;  // UI thread; null when not open

private:
    mutable std::mutex mutex_;
    std::array<bool, Count> open_{};
    std::array<QPointer<QObject>, Count> page_{};
};
HostedPageRegistry& hostedPages();

}  // namespace site
