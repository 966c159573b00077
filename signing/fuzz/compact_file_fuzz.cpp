// The ".cpt" container: the input as a container is extracted into a folder (nothing outside it, no
// temporary file left), and the input as a file packs both ways and extracts back unchanged.

#include "signing/TCompactFile.h"
#include "signing/fuzz/GuardelaFuzz.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/testsupport/FuzzChecks.h"

#include <filesystem>

using namespace korvel::fuzz;
using korvel::test::ReadFile;
using korvel::test::WriteFile;

namespace {

void CheckUnderWork(const TScratch& w, const std::string& folder) {
    // The folder is matched with its slash, so that "destinox" does not pass for something inside
    // "destino". The other names are the files this target itself puts there.
    for (const std::string& e : w.WorkEntries())
        if (e != "entrada.cpt" && e != "origem" && e != "origem/dados.bin" && e != "pacote.cpt" && e != folder &&
            e.rfind(folder + "/", 0) != 0)
            Fail("a file outside the folder: " + e);
    for (const std::string& e : w.TemporaryEntries())
        Fail("a temporary file stayed: " + e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Called for its effect alone: the first call puts the settings in place.
    GuardelaSession(); // the settings
    const TScratch& w = TScratch::Instance();
    w.Clear();
    const std::string input(AsText(data, size));
    WriteFile(w.Work("entrada.cpt"), input);
    for (const char* versao : {TCompactFile::VersaoGuardela, TCompactFile::VersaoVendalo}) {
        for (bool temporario : {true, false}) {
            const std::string destino = w.Work("destino");
            // Emptied for each of the four rounds, two versions with and without the temporary
            // file, so that no round sees what an earlier one extracted.
            std::filesystem::remove_all(destino);
            std::filesystem::create_directory(destino);
            OwnErrorsOnly("TCompactFile::Descompacte", [&] {
                TCompactFile c(versao);
                c.CriarAquivoTMP = temporario;
                // The result is not checked, since arbitrary bytes may rightly be refused; what
                // counts is where the entries went.
                c.Descompacte(w.Work("entrada.cpt"), destino);
                for (const std::string& f : c.FilesExtractDestino)
                    Check(f.rfind(destino + "/", 0) == 0, "an entry was extracted outside the folder: " + f);
            });
            // Stands outside the lambda so that an extraction that ends early by an exception does
            // not skip it.
            CheckUnderWork(w, "destino");
        }
    }

    // Has to go before the second half, where CheckUnderWork allows only "volta" and would report
    // "destino" as a file outside the folder.
    std::filesystem::remove_all(w.Work("destino"));
    std::filesystem::create_directory(w.Work("origem"));
    WriteFile(w.Work("origem/dados.bin"), input);
    for (bool comprimido : {true, false}) {
        OwnErrorsOnly("TCompactFile", [&] {
            TCompactFile c;
            c.Files.Add(w.Work("origem/dados.bin"));
            if (comprimido)
                c.CompacteFin(w.Work("pacote.cpt"));
            else
                c.CompacteStore(w.Work("pacote.cpt"));
            const std::string volta = w.Work("volta");
            std::filesystem::remove_all(volta);
            std::filesystem::create_directory(volta);
            TCompactFile r;
            r.CriarAquivoTMP = false;
            // Unlike above, a refusal is a failure here, because the container was packed from a
            // known file just before.
            Check(r.Descompacte(w.Work("pacote.cpt"), volta), "a packed file did not extract");
            Check(ReadFile(volta + "/dados.bin") == input, "a packed file extracted differently");
            CheckUnderWork(w, "volta");
        });
    }
    return 0;
}
