// An ERP tagged file of any text: the conversion gives a transaction with an electronic document, or one
// of the errors of the reading, the codes, the mandatory values and the number and date conversions.

#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/FuzzChecks.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <string_view>

using namespace korvel::fuzz;

namespace {

// The texts the reading and the conversion raise; the conversion errors of numbers and dates besides, and
// an amount beyond the fixed-point range.
bool ErroConhecido(const Exception& e) {
    if (dynamic_cast<const EConvertError*>(&e) != nullptr || dynamic_cast<const EOverflow*>(&e) != nullptr) {
        return true;
    }
    static constexpr std::string_view kInicios[] = {
        "Leitura de \"",
        "Valor de enumerador \"",
        "Opção para conversão inválida em TConvDFe.",
        "Tag repetida no arquivo do ERP: ",
        "Transação não possui meios de pagamento.",
        "Formato \"",
    };
    for (const std::string_view inicio : kInicios) {
        if (std::string_view(e.Message()).substr(0, inicio.size()) == inicio) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto linhas = std::make_unique<TStringList>();
    linhas->SetText(AsText(data, size));
    OwnErrorsOnly("TConversorArqErp2DocE::NewTransacao", [&] {
        try {
            TConversorArqErp2DocE conversor("001", "001", "01", std::move(linhas));
            const auto transacao = conversor.NewTransacao();
            const auto* doc = dynamic_cast<const TDocEmitidoEletronico*>(transacao->DocEmitido);
            Check(doc != nullptr, "a transaction without an electronic document");
            Check(doc->Emitente != nullptr && doc->Emitente->EnderecoList().Count() == 1, "an issuer without address");
            Check(doc->Frete != nullptr && doc->NaturezaFiscal != nullptr, "a document without freight or nature");
            if (doc->Modelo == TEnumModeloDocumento::mdNFCe || doc->Modelo == TEnumModeloDocumento::mdCFeSAT) {
                Check(transacao->ListaPagamentos.Count() > 0, "a consumer's document without payments");
            }
        } catch (const Exception& e) {
            Check(ErroConhecido(e), "an error outside the conversion's own: " + e.Message());
            throw;
        }
    });
    return 0;
}
