// The library's exports that take texts, called as a partner program calls them: every result block
// has its text's size, what is scrambled unscrambles, and what is signed checks.

#include "signing/fuzz/GuardelaFuzz.h"

#include "platform/crypto/Md5.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

namespace {

// A refusal is told only by how the result starts, in either spelling; rfind with position 0 looks
// at the start alone, so a text holding "ERRO" further on does not count.
bool Refused(const std::string& result) {
    return result.rfind("ERRO", 0) == 0 || result.rfind("Erro", 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TGuardelaSession& s = GuardelaSession();
    // texts of a partner cannot hold a zero byte: it separates the arguments
    const std::vector<std::string> args = SplitAtZero(AsText(data, size), 4);
    // An input with fewer than four parts gives "" for the rest. The pointers lead into args,
    // which must stay unchanged until the last call.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].c_str() : ""; };
    const std::string texto = arg(0);

    Check(Take("MD5_String", MD5_String(texto.c_str())) == Md5Hex(texto), "MD5_String is not the text's digest");

    const std::string scrambled = Take("CriptografaTextoKorvel", CriptografaTextoKorvel(texto.c_str()));
    Check(!Refused(scrambled), "CriptografaTextoKorvel refused a text: " + scrambled);
    Check(Take("DescriptografaTextoKorvel", DescriptografaTextoKorvel(s.Id, s.Hash.c_str(), scrambled.c_str())) ==
              texto,
          "a scrambled text did not come back: " + scrambled);
    // The raw input is rarely a scrambled text, so the content of this result is left unchecked.
    Take("DescriptografaTextoKorvel", DescriptografaTextoKorvel(s.Id, s.Hash.c_str(), texto.c_str()));
    // The input may happen to hold the session's own hash; acceptance is right then.
    Check(Refused(Take("DescriptografaTextoKorvel", DescriptografaTextoKorvel(s.Id, arg(1), texto.c_str()))) ||
              s.Hash == arg(1),
          "DescriptografaTextoKorvel took a wrong connection hash");

    const std::string signature = Take("AssinaturaTexto", AssinaturaTexto(s.Id, s.Hash.c_str(), texto.c_str(), "", 0));
    // A refusal could also be 32 characters long, so the size alone would not tell them apart.
    Check(signature.size() == 32 && !Refused(signature), "AssinaturaTexto refused a text: " + signature);
    // Here an empty result means that the signature checks.
    Check(Take("ConfereAssinaturaTexto", ConfereAssinaturaTexto(texto.c_str(), signature.c_str())).empty(),
          "a text signature did not check");
    Take("ConfereAssinaturaTexto", ConfereAssinaturaTexto(texto.c_str(), arg(1)));
    Take("ConfereAssinaturaTextoUid", ConfereAssinaturaTextoUid(s.Id, 0, texto.c_str(), arg(1)));
    // With texto "ab" the signed text is "KV_UIDab", the connection hash and "0".
    const std::string uid = "KV_UID" + texto + s.Hash + "0";
    const std::string uidSignature = Take("AssinaturaTexto", AssinaturaTexto(s.Id, s.Hash.c_str(), uid.c_str(), "", 0));
    Check(Take("ConfereAssinaturaTextoUid", ConfereAssinaturaTextoUid(s.Id, 0, texto.c_str(), uidSignature.c_str()))
              .empty(),
          "an access-row signature did not check");

    const std::string row = Take("AssinaTab", AssinaTab(arg(1), texto.c_str(), s.Id, s.Hash.c_str(), "k", 0));
    // Other table names and an empty row may be refused; KV_ORC with a row may not.
    Check(!Refused(row) || std::string(arg(1)) != "KV_ORC" || texto.empty(), "AssinaTab refused a row: " + row);
    if (!Refused(row)) {
        // Table "KV_ORC" with row "12" is signed as "KV_ORC120".
        const std::string signed_ = std::string(arg(1)) + texto + "0";
        Check(row == Take("AssinaturaTexto", AssinaturaTexto(s.Id, s.Hash.c_str(), signed_.c_str(), "", 0)),
              "a row signature is not the signature of table, row and company");
    }
    Take("AssinaTabSessao", AssinaTabSessao(arg(1), texto.c_str(), arg(2), arg(3), "k"));
    return 0;
}
