#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvel::test {

// A private temporary folder set as TMPDIR for the lifetime of the object.
class TPastaTemporaria {
public:
    TPastaTemporaria() {
        char modelo[] = "/tmp/salesuiXXXXXX";
        if (!mkdtemp(modelo))
            throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
        const char* antes = std::getenv("TMPDIR");
        antes_ = antes ? antes : "";
        setenv("TMPDIR", pasta_.c_str(), 1);
    }
    ~TPastaTemporaria() {
        if (antes_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", antes_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    const std::string& Pasta() const { return pasta_; }

private:
    std::string pasta_, antes_;
};

} // namespace korvel::test
