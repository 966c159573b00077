// An answer file of the external NF-e emitter: every field a trimmed value of one line, the motive its
// tagged line and the untagged lines behind it, all UTF-8 whatever the bytes were.

#include "fiscal/edocs/exchange/KVURetornoNFE.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view texto = AsText(data, size);
    OwnErrorsOnly("LeTextoRetorno", [&] {
        const TRetornoStatusNFE r = LeTextoRetorno(texto);
        for (const std::string* campo :
             {&r.Versao, &r.CNPJ, &r.Serie, &r.NNF, &r.CStat, &r.DataEmissao, &r.NProt, &r.ChNFE}) {
            Check(IsValidUtf8(*campo), "a field that is no UTF-8");
            Check(campo->find('\n') == std::string::npos, "a field across lines");
            Check(*campo == Trim(*campo), "a field not trimmed");
            Check(campo->size() <= 3 * size, "a field longer than the answer");
        }
        Check(IsValidUtf8(r.XMotivo), "a motive that is no UTF-8");
        Check(r.XMotivo.find('\n') == std::string::npos, "a line end inside the motive");
        Check(r.XMotivo.size() <= 3 * size, "a motive longer than the answer");
        const int codigo = r.GetCodigoSEFAZ();
        Check(codigo >= 0 && codigo <= 999, "a SEFAZ code outside three digits: " + std::to_string(codigo));
    });
    return 0;
}
