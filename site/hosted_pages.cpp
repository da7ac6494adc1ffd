// The project menu's hosted-page registry.
#include "site/hosted_pages.h"

namespace site {

void HostedPageRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.fill(false);
    for (auto& p : page_) p = nullptr;
}

// A null page closes the entry. Flag and pointer change under one lock, so a reader never sees one
// without the other.
void HostedPageRegistry::set(Page p, QObject* page) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_[p] = page != nullptr;
    page_[p] = page;
}

bool HostedPageRegistry::isOpen(Page p) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_[p];
}

QObject* HostedPageRegistry::page(Page p) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The QPointer turns null when the page is destroyed, so this can return null while isOpen
    // still says true.
    return open_[p] ? page_[p].data() : nullptr;
}

HostedPageRegistry& hostedPages() {
    static HostedPageRegistry r;
    return r;
}

}  // namespace site
