/*
 * Holds a library open from constructor to destructor and looks up its exports by name; a pointer
 * it gave out must not be used after the object is gone.
 */
#include "platform/testsupport/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

namespace korvel::test {

SharedLibrary::SharedLibrary(const std::string& name) {
    const char* dir = std::getenv("KORVEL_LIB_DIR");
    path_ = std::string(dir ? dir : KORVEL_BINARY_DIR "/lib") + "/lib" + name + ".so";
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error("cannot load " + path_ + ": " + dlerror());
}

SharedLibrary::~SharedLibrary() {
    if (handle_)
        dlclose(handle_);
}

void* SharedLibrary::Symbol(const std::string& exportName) const {
    dlerror();
    void* sym = dlsym(handle_, exportName.c_str());
    if (!sym)
        throw std::runtime_error("export " + exportName + " missing from " + path_);
    return sym;
}

} // namespace korvel::test
