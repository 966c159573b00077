#pragma once

#include <memory>
#include <mutex>
#include <utility>

// The process-wide copy of one settings file: made on first use, handed out shared, so that a reload never
// pulls the settings from under a caller that still holds them.
template <class T> class TSettingsHolder {
public:
    // The loaded settings; when none are, makes them from what pArgumento() gives (a failure is raised, and
    // tried again on the next call).
    template <class F> std::shared_ptr<const T> Current(F&& pArgumento) {
        std::lock_guard<std::mutex> guard(FLock);
        if (!FSettings)
            FSettings = std::make_shared<const T>(std::forward<F>(pArgumento)());
        return FSettings;
    }

    // Forgets the loaded settings so that the next Current() reads them again.
    void Reload() {
        std::lock_guard<std::mutex> guard(FLock);
        FSettings.reset();
    }

private:
    std::mutex FLock;
    std::shared_ptr<const T> FSettings;
};
