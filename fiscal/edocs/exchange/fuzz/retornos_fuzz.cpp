// The fiscal answers as they land: the external emitter's status file in the exchange folder, and the
// tax authority's voiding answer in any of its envelopes. Whatever the text, reading answers fields or
// the readers' own errors, and leaves nothing but the renamed answer behind.

#include "fiscal/edocs/exchange/KVURetornoNFE.h"
#include "platform/dfe/NFeVoidingAnswer.h"
#include "platform/testsupport/FuzzChecks.h"

#include <fstream>

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TScratch& scratch = TScratch::Instance();
    scratch.Clear();
    const std::string_view texto = AsText(data, size);

    const TRetornoNFE retorno(1, 0);
    const std::string pasta = scratch.Work();
    const std::string nome = retorno.NomeArquivoConsulta("11222333000181", "1", "123");
    std::ofstream(pasta + nome + ".stat", std::ios::binary).write(texto.data(), static_cast<std::streamsize>(size));
    OwnErrorsOnly("TRetornoNFE::LeArquivoConsulta", [&] {
        const auto lido = retorno.LeArquivoConsulta("11222333000181", "1", "123", pasta);
        Check(lido != nullptr, "an answer in the folder was not read");
        const int codigo = lido->GetCodigoSEFAZ();
        Check(codigo >= 0 && codigo <= 999, "a SEFAZ code outside three digits: " + std::to_string(codigo));
    });
    scratch.CheckOnly({nome + ".stat.ok"}, "TRetornoNFE::LeArquivoConsulta");

    TNFeVoidingAnswer resposta;
    if (!resposta.LoadFromText(texto))
        Check(resposta.StatusCode == 0 && resposta.Reason.empty() && resposta.Protocol.empty(),
              "a text that holds no voiding answer left fields filled");
    return 0;
}
