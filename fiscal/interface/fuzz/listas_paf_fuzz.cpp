// The lists the PAF-ECF exports read from the checkout: the file list of the identification report (an
// argument) and the product list of the register file, one product a line.

#include "fiscal/interface/KVUArquivosAssinados.h"
#include "fiscal/interface/KVURelatoriosPAF.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // arguments and files come as Windows-1252 bytes; the routines get their UTF-8 text
    const std::string texto = Win1252ToUtf8(std::string(AsText(data, size)));
    OwnErrorsOnly("LeListaArquivosIdentificacao", [&] {
        const auto lista = LeListaArquivosIdentificacao(texto);
        for (const auto& a : *lista) {
            Check(!a->Nome.empty() && !a->MD5.empty(), "a file without its name or digest");
            Check(Trim(a->Nome) == a->Nome && Trim(a->MD5) == a->MD5, "an item not trimmed");
        }
    });
    OwnErrorsOnly("LeProdutoRegistros", [&] {
        for (const std::string& linha : SplitString(texto, "\r\n")) {
            const auto p = LeProdutoRegistros(linha);
            Check(Length(p->Filmat) <= 3, "a branch longer than three characters");
            Check(Length(p->Filmat) + Length(p->Codmat) <= Length(linha), "a code longer than its line");
            Check(p->Codmat.find('-') == std::string::npos, "a code with its separator");
        }
    });
    return 0;
}
