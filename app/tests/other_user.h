// File access of the calling thread as another user (65534) while an
// AsOtherUser lives, so that a root test meets a 0600 file of root's as a
// site's operator meets one of another owner. Other threads keep their user.
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>

namespace shelltest {

class AsOtherUser {
public:
    AsOtherUser() {
        if (::geteuid() != 0) return;
        ::setfsgid(65534);
        ::setfsuid(65534);
        active_ = static_cast<int>(::setfsuid(static_cast<uid_t>(-1))) == 65534;
    }
    ~AsOtherUser() {
        if (::geteuid() != 0) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

// The settings file as one this user may not read: root's 0600 file (read
// as another user), or, when not run as root, a file without permissions.
inline void makeUnreadable(const std::filesystem::path& file) {
    using P = std::filesystem::perms;
    std::filesystem::permissions(file, ::geteuid() == 0 ? P::owner_read | P::owner_write : P::none);
}

// Everything under `folder` open to every user (the other user writes logs
// and the data file there).
inline void openToAll(const std::filesystem::path& folder) {
    using P = std::filesystem::perms;
    std::filesystem::permissions(folder, P::all);
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        std::filesystem::permissions(e.path(), e.is_directory() ? P::all
                                                                : P::owner_read | P::owner_write | P::group_read |
                                                                      P::group_write | P::others_read | P::others_write);
}

}  // namespace shelltest
