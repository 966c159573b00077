/*
 * Keeps one answerer for the whole process behind a mutex. Installing swaps the shared pointer and
 * returns the former function, so callers can restore it; asking copies the pointer and works from
 * that copy.
 */
#include "platform/rtl/MessageAnswerer.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

// Held by shared pointer so that a box being answered on one thread survives a new installation.
struct TAnswererSlot {
    std::mutex Lock;
    std::shared_ptr<const TMessageAnswerer> Answerer;
};

TAnswererSlot& Slot() {
    static TAnswererSlot slot;
    return slot;
}

} // namespace

TMessageAnswerer SetMessageAnswerer(TMessageAnswerer answerer) {
    // An empty function is stored as a null pointer, which AskMessageAnswerer reads as none
    // installed.
    auto next = answerer ? std::make_shared<const TMessageAnswerer>(std::move(answerer)) : nullptr;
    std::shared_ptr<const TMessageAnswerer> previous;
    {
        std::lock_guard<std::mutex> g(Slot().Lock);
        previous = std::exchange(Slot().Answerer, std::move(next));
    }
    return previous ? *previous : TMessageAnswerer();
}

bool AskMessageAnswerer(const TMessageRequest& request, int& button) {
    std::shared_ptr<const TMessageAnswerer> answerer;
    {
        std::lock_guard<std::mutex> g(Slot().Lock);
        answerer = Slot().Answerer;
    }
    if (!answerer)
        return false;
    // Called after the lock is released, so an answerer may itself install or ask without a
    // deadlock.
    button = (*answerer)(request);
    return true;
}

int FirstButton(TMsgButtons buttons) {
    return buttons == mbYesNo || buttons == mbYesNoCancel ? idYes : idOK;
}
