#include "platform/rtl/FreeNotifier.h"

#include <algorithm>

TFreeNotifier::~TFreeNotifier() {
    // A watcher may unlink others while it is told, so each is taken off the list before it hears.
    while (!FWatchers.empty()) {
        TWatcher* w = FWatchers.back();
        FWatchers.pop_back();
        w->Notification(*this);
    }
}

void TFreeNotifier::FreeNotification(TWatcher& Watcher) {
    if (std::find(FWatchers.begin(), FWatchers.end(), &Watcher) == FWatchers.end())
        FWatchers.push_back(&Watcher);
}

void TFreeNotifier::RemoveFreeNotification(TWatcher& Watcher) {
    std::erase(FWatchers, &Watcher);
}
