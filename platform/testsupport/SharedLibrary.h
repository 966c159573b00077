#pragma once

#include <stdexcept>
#include <string>

namespace korvel::test {

// A built shared library of the project, loaded as a checkout program would load it.
class SharedLibrary {
public:
    // name without prefix and suffix: "guardela" loads <build>/lib/libguardela.so
    explicit SharedLibrary(const std::string& name);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const std::string& Path() const { return path_; }

    // The export by name; throws when the library lacks it.
    template <typename F> F* Get(const std::string& exportName) const {
        return reinterpret_cast<F*>(Symbol(exportName));
    }

private:
    void* Symbol(const std::string& exportName) const;
    std::string path_;
    void* handle_ = nullptr;
};

} // namespace korvel::test
