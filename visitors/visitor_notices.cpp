// Notices for the visitor page.
#include "visitors/visitor_notices.h"

namespace visitors {

void VisitorNotices::setLastSeenSource(std::function<LastSeen()> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

VisitorNotices::LastSeen VisitorNotices::lastSeen() const {
    std::function<LastSeen()> source;
    {
        std::lock_guard lock(mutex_);
        source = source_;
    }
    return source ? source() : LastSeen{};
}

VisitorNotices& visitorNotices() {
    static VisitorNotices notices;
    return notices;
}

}  // namespace visitors
