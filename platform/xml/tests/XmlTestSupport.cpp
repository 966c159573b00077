/*
 * Resolves data names under the source tree and moves whole files in binary mode, so the bytes
 * that tests compare are not translated on the way; a file that cannot be opened for reading
 * throws.
 */
#include "platform/xml/tests/XmlTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace xmltest {

std::string DataPath(const std::string& name) {
    return std::string(KORVEL_SOURCE_DIR) + "/platform/xml/tests/data/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    // For an empty file this sets failbit on s, and str() still returns the empty text.
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace xmltest
