// Zip archives. An input that begins with "PK" is an archive: its entries are read and extracted,
// nothing may be written outside the target folder, and a refused archive writes nothing. Any other
// input is a list of entries (name, zero byte, content, zero byte, ...) that is written as an archive
// and must read back as given.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Zip.h"
#include "platform/testsupport/FuzzChecks.h"

#include <filesystem>
#include <fstream>
#include <map>

using namespace korvel::fuzz;

namespace {

// Puts the input on disk next to an empty target folder, so that whatever else turns up in the
// work folder must come from the extraction.
void ReadArchive(const TScratch& scratch, std::string_view input) {
    const std::string path = scratch.Work("entrada.zip");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // TZipFile opens the path.
    std::ofstream(path, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
    std::filesystem::create_directory(scratch.Work("destino"));
    OwnErrorsOnly("TZipFile", [&] {
        TZipFile zip(path, TZipFile::Mode::Read);
        // Each entry has its own guard, so one that cannot be read stops neither the others nor
        // the extraction below.
        for (const std::string& name : zip.EntryNames())
            OwnErrorsOnly("TZipFile::ReadEntry", [&] { zip.ReadEntry(name); });
        std::vector<std::string> written;
        try {
            written = zip.ExtractAll(scratch.Work("destino"));
        } catch (const EInOutError& e) {
            // A match at position 0 is a prefix test. It picks out the refusals for an invalid
            // entry, after which the target folder must still be empty.
            if (std::string(e.what()).rfind("Entrada de arquivo zip inválida", 0) == 0)
                Check(scratch.WorkEntries() == std::vector<std::string>{"destino", "entrada.zip"},
                      "a refused archive wrote files");
            // Passed on so that the surrounding OwnErrorsOnly still judges the exception.
            throw;
        }
        // The slash belongs to the prefix: without it a sibling such as "destino2/x" would pass.
        for (const std::string& w : written)
            Check(w.rfind(scratch.Work("destino/"), 0) == 0, "an entry was written outside the folder: " + w);
    });
    // Stands outside the guard, so it also runs when opening or extracting raised.
    for (const std::string& e : scratch.WorkEntries())
        Check(e == "entrada.zip" || e == "destino" || e.rfind("destino/", 0) == 0,
              "extraction wrote outside the folder: " + e);
    Check(scratch.TemporaryEntries().empty(), "extraction left a temporary file behind");
}

// Takes the pieces in pairs of name and content; with three pieces the last has no partner and is
// left out.
void WriteArchive(const TScratch& scratch, std::string_view input) {
    const std::vector<std::string> pieces = SplitAtZero(input, 64);
    // Keyed by name, so a repeated name keeps its last accepted content, matching an archive in
    // which a later entry replaces an earlier one.
    std::map<std::string, std::string> entries;
    const std::string path = scratch.Work("saida.zip");
    const bool written = OwnErrorsOnly("TZipFile::AddBytes", [&] {
        TZipFile zip(path, TZipFile::Mode::Update);
        // An entry is recorded only once AddBytes has taken it, so a refused name is not expected
        // back.
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
            if (OwnErrorsOnly("TZipFile::AddBytes", [&] { zip.AddBytes(pieces[i], pieces[i + 1]); }))
                entries[pieces[i]] = pieces[i + 1];
        // Closed by hand because a failed write raises here, while the destructor would hide it
        // and the comparison would run on a bad archive.
        zip.Close();
    });
    if (!written || entries.empty())
        return;
    OwnErrorsOnly("TZipFile", [&] {
        TZipFile zip(path, TZipFile::Mode::Read);
        for (const auto& entry : entries) {
            const std::string& name = entry.first;
            const std::string& bytes = entry.second;
            std::string back;
            // Here even an error of the library's own kind is a failure, since the archive was
            // written and closed without one.
            Check(OwnErrorsOnly("TZipFile::ReadEntry", [&] { back = zip.ReadEntry(name); }),
                  "a written entry could not be read: " + name);
            Check(back == bytes, "an entry did not read back as written: " + name);
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TScratch& scratch = TScratch::Instance();
    // The scratch folder is shared between inputs, so leftovers of the previous one would upset
    // the checks on its contents.
    scratch.Clear();
    const std::string_view input = AsText(data, size);
    if (input.substr(0, 2) == "PK")
        ReadArchive(scratch, input);
    else
        WriteArchive(scratch, input);
    return 0;
}
