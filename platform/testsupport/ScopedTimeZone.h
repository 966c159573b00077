#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace korvel::test {

// The process's TZ set for a scope (as the C library reads it), and restored when the scope ends.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* antes = std::getenv("TZ"))
            FAntes = antes;
        Set(tz);
    }
    ~ScopedTimeZone() {
        if (FAntes)
            setenv("TZ", FAntes->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    void Set(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::optional<std::string> FAntes;
};

} // namespace korvel::test
