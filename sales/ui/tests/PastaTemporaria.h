#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvel::test {

// A private temporary folder set as TMPDIR, and as the configuration and cache folders (where the programs
// keep their settings files), for the lifetime of the object.
class TPastaTemporaria {
public:
    TPastaTemporaria() {
        char modelo[] = "/tmp/salesuiXXXXXX";
        if (!mkdtemp(modelo))
            throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
        for (size_t i = 0; i < kVariaveis.size(); ++i) {
            const char* antes = std::getenv(kVariaveis[i]);
            antes_[i] = antes ? antes : "";
            setenv(kVariaveis[i], pasta_.c_str(), 1);
        }
    }
    ~TPastaTemporaria() {
        for (size_t i = 0; i < kVariaveis.size(); ++i) {
            if (antes_[i].empty())
                unsetenv(kVariaveis[i]);
            else
                setenv(kVariaveis[i], antes_[i].c_str(), 1);
        }
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    const std::string& Pasta() const { return pasta_; }

private:
    static constexpr std::array<const char*, 3> kVariaveis{"TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    std::string pasta_;
    std::array<std::string, 3> antes_;
};

} // namespace korvel::test
