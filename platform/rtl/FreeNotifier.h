#pragma once

#include <vector>

// An object that tells the objects linked to it when it goes, so that they drop their links.
class TFreeNotifier {
public:
    class TWatcher {
    public:
        // Removed is being destroyed: every link to it must be cleared.
        virtual void Notification(TFreeNotifier& Removed) = 0;

    protected:
        ~TWatcher() = default;
    };

    TFreeNotifier() = default;
    // A copy starts without watchers.
    TFreeNotifier(const TFreeNotifier&) {}
    TFreeNotifier& operator=(const TFreeNotifier&) { return *this; }
    virtual ~TFreeNotifier();

    // Adding a watcher twice keeps one entry.
    void FreeNotification(TWatcher& Watcher);
    void RemoveFreeNotification(TWatcher& Watcher);

private:
    std::vector<TWatcher*> FWatchers;
};
