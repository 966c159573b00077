// INI files: the input is a file on disk; every value read, then one unrelated write, then every
// value must read back unchanged and the written one as written.

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/FuzzChecks.h"

#include <fstream>
#include <map>
#include <utility>

using namespace korvel::fuzz;

namespace {

using TValues = std::map<std::pair<std::string, std::string>, std::string>;

TValues ReadAll(const TIniFile& ini) {
    TValues values;
    TStringList sections;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
        TStringList keys;
        ini.ReadSection(section, keys);
        for (const std::string& key : keys)
            values.emplace(std::make_pair(section, key), ini.ReadString(section, key, "\x01ausente"));
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TScratch& scratch = TScratch::Instance();
    scratch.Clear();
    const std::string path = scratch.Work("loja.ini");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    OwnErrorsOnly("TIniFile", [&] {
        TIniFile ini(path);
        const TValues before = ReadAll(ini);
        // an unrelated value; where the input holds it too, only it may change
        const std::string section = "Fuzz Seção";
        const std::string key = "Chave João";
        const bool written =
            OwnErrorsOnly("TIniFile::WriteString", [&] { ini.WriteString(section, key, "São Paulo"); });
        TIniFile again(path);
        if (written)
            Check(again.ReadString(section, key, "") == "São Paulo", "a written value did not read back");
        for (const auto& [name, value] : before) {
            if (SameText(name.first, section) && SameText(name.second, key))
                continue;
            Check(again.ReadString(name.first, name.second, "\x01ausente") == value,
                  "[" + name.first + "] " + name.second + " read differently after a write");
        }
    });
    scratch.CheckOnly({"loja.ini"}, "TIniFile");
    return 0;
}
