// The library's exports that take files, called as a partner program calls them. The input is a
// file's content (or, after a leading '@', the sub-folder, name and content of a mail attachment
// separated by zero bytes). Every result block has its text's size, what is enciphered deciphers,
// what is signed checks, nothing is written outside the work folder and no temporary file stays.

#include "signing/fuzz/GuardelaFuzz.h"

#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Md5.h"
#include "platform/testsupport/FuzzChecks.h"

#include <cctype>
#include <filesystem>

using namespace korvel::fuzz;
using korvel::test::ReadFile;
using korvel::test::WriteFile;

namespace {

// Takes one content through the file exports in turn. An empty result means success for each of
// them except MD5_Arquivo, AssinaturaArquivo and CalculaRegistroEAD, whose results are the value
// itself.
void Content(const TGuardelaSession& s, const TScratch& w, const std::string& content) {
    const std::string entrada = w.Work("entrada.txt");
    WriteFile(entrada, content);

    Check(Take("MD5_Arquivo", MD5_Arquivo(entrada.c_str())) == Md5Hex(content), "MD5_Arquivo is not the file's digest");

    const std::string cifrado = w.Work("cifrado.bin");
    const std::string decifrado = w.Work("decifrado.txt");
    Check(Take("CriptografaArquivo", CriptografaArquivo(entrada.c_str(), cifrado.c_str())).empty(),
          "CriptografaArquivo refused a file");
    Check(Take("DescriptografaArquivo", DescriptografaArquivo(s.Id, s.Hash.c_str(), cifrado.c_str(), decifrado.c_str()))
              .empty(),
          "an enciphered file did not decipher");
    Check(ReadFile(decifrado) == content, "a deciphered file differs from its origin");
    // the input itself taken for an enciphered file: a destination only on success
    const std::string destino = w.Work("destino.txt");
    // Either outcome is accepted for the raw input, but it must agree with the disk: success with
    // a destination, failure with none. The work folder was cleared beforehand, so a file found
    // here was made by this call.
    const bool ok =
        Take("DescriptografaArquivo", DescriptografaArquivo(s.Id, s.Hash.c_str(), entrada.c_str(), destino.c_str()))
            .empty();
    Check(ok == std::filesystem::exists(destino), "DescriptografaArquivo left a destination on failure");

    // Signs with an empty key path, and the signature must still check.
    const std::string signature =
        Take("AssinaturaArquivo", AssinaturaArquivo(s.Id, s.Hash.c_str(), entrada.c_str(), "", 0));
    Check(
        Take("ConfereAssinaturaArquivo", ConfereAssinaturaArquivo(entrada.c_str(), signature.c_str(), nullptr)).empty(),
        "a file signature did not check: " + signature);

    // The input may or may not end in a valid record, so the answer is dropped and only the checks
    // of Take apply.
    Take("ConfereRegistroEAD", ConfereRegistroEAD(entrada.c_str(), s.ChavePublica.c_str()));
    const std::string ead = w.Work("ead.txt");
    // Adding a record may be refused for some contents; the checks that follow hold only when it
    // was not.
    if (Take("AdicionaRegistroEAD",
             AdicionaRegistroEAD(s.Id, s.Hash.c_str(), entrada.c_str(), s.ChavePrivada.c_str(), ead.c_str()))
            .empty()) {
        Check(Take("ConfereRegistroEAD", ConfereRegistroEAD(ead.c_str(), s.ChavePublica.c_str())).empty(),
              "an EAD record did not check");
        const std::string signedFile = ReadFile(ead);
        // Calculated over the file that already carries its record. The result must equal that
        // record, so one already at the end must not change the outcome.
        const std::string record =
            Take("CalculaRegistroEAD", CalculaRegistroEAD(s.Id, s.Hash.c_str(), ead.c_str(), s.ChavePrivada.c_str()));
        // The size is compared first because the subtraction would wrap around on a file shorter
        // than the record. With 300 bytes and a record of 259, the comparison starts at 41.
        Check(signedFile.size() >= record.size() &&
                  signedFile.compare(signedFile.size() - record.size(), record.size(), record) == 0,
              "CalculaRegistroEAD is not the record that AdicionaRegistroEAD appended");
    }

    const std::string ass = w.Work("relatorio.ass");
    if (Take("AdicionaRegistroASS", AdicionaRegistroASS(s.Id, s.Hash.c_str(), entrada.c_str(), ass.c_str())).empty())
        Check(Take("ConfereRegistroASS", ConfereRegistroASS(entrada.c_str(), ass.c_str())).empty(),
              "a report signature file did not check");
    // These are the names that may exist by now; some are absent when an export refused the input,
    // as destino.txt is after a failed decipherment.
    w.CheckOnly({"entrada.txt", "cifrado.bin", "decifrado.txt", "destino.txt", "ead.txt", "relatorio.ass"},
                "the file exports");
}

// Letters and digits with single dots between them: a name no store may refuse.
bool Plain(const std::string& name) {
    // "a.b" passes, while ".a", "a." and "a..b" do not, nor does an empty name. The cast matters
    // because isalnum is undefined for negative char values.
    if (name.empty() || !std::isalnum(static_cast<unsigned char>(name.front())) || name.back() == '.' ||
        name.find("..") != std::string::npos)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
            return false;
    return true;
}

// Stores an attachment under a sub-folder and name taken from the input, then deciphers it again.
// Parts missing from the input count as empty, so a short input still makes a full call.
void Attachment(const TGuardelaSession& s, const TScratch& w, const std::vector<std::string>& args) {
    const std::string sub = args.size() > 0 ? args[0] : "";
    const std::string nome = args.size() > 1 ? args[1] : "";
    const std::string content = args.size() > 2 ? args[2] : "";
    std::filesystem::create_directory(w.Work("anexos"));
    WriteFile(w.Work("anexos/anexo.pdf"), content);
    // Only named, not created: making the store folder is left to the export.
    const std::string publico = w.Work("publico");
    const std::string stored =
        Take("CriptografaEmail",
             CriptografaEmail(w.Work("anexos").c_str(), "anexo.pdf", publico.c_str(), sub.c_str(), nome.c_str(), 'F'));
    // A refusal is a failure only when both names are plain; with an odd or empty one the export
    // may store the file or decline.
    Check(!stored.empty() || !Plain(sub) || !Plain(nome), "a plain attachment was not stored");
    if (!stored.empty()) {
        // The prefix alone would let "publico/../x" through, hence the second test.
        Check(stored.rfind(publico + "/", 0) == 0 && stored.find("/../") == std::string::npos,
              "an attachment was stored outside the store: " + stored);
        const std::string recebido = w.Work("recebido.pdf");
        Check(Take("DescriptografaEmail", DescriptografaEmail(s.Id, s.Hash.c_str(), stored.c_str(), recebido.c_str()))
                  .empty(),
              "a stored attachment did not decipher");
        Check(ReadFile(recebido) == content, "a deciphered attachment differs from its origin");
    }
    // Everything below publico is allowed because the names there come from the input; the rest is
    // a fixed list.
    for (const std::string& e : w.WorkEntries())
        Check(e == "recebido.pdf" || e == "anexos" || e == "anexos/anexo.pdf" || e == "publico" ||
                  e.rfind("publico/", 0) == 0,
              "the mail exports wrote outside their folders: " + e);
    w.CheckOnly(w.WorkEntries(), "the mail exports");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TGuardelaSession& s = GuardelaSession();
    const TScratch& w = TScratch::Instance();
    w.Clear();
    // Only a view of the fuzzer's buffer, valid during this call; Content gets a copy of its own.
    const std::string_view input = AsText(data, size);
    // The '@' is dropped before splitting. Empty input goes to Content, so the empty file is
    // covered, but a content starting with '@' is never tried there.
    if (!input.empty() && input[0] == '@')
        Attachment(s, w, SplitAtZero(input.substr(1), 3));
    else
        Content(s, w, std::string(input));
    return 0;
}
