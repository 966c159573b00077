// SAT device answers: each function's reading either refuses the text with its own error or gives fields
// that join back into the text, with codes that read back as numbers; a success of the status function
// either reads its status or refuses it with its own error.

#include "platform/devices/SATAnswer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(AsText(data, size));
    for (TSATFuncao f : {TSATFuncao::EnviarDadosVenda, TSATFuncao::CancelarUltimaVenda, TSATFuncao::ConsultarSAT,
                         TSATFuncao::ConsultarStatusOperacional}) {
        OwnErrorsOnly(SATFuncaoNome(f), [&] {
            const TSATResposta r = LerRespostaSAT(f, text);
            std::string joined;
            for (std::size_t i = 0; i < r.RetornoLst.size(); ++i)
                joined += (i ? "|" : "") + r.RetornoLst[i];
            Check(joined == text, "the fields do not join back into the answer");
            Check(r.RetornoStr == text, "the answer was not kept");
            int sessao = 0;
            Check(TryStrToInt(Trim(r.RetornoLst[0]), sessao) && sessao == r.numeroSessao,
                  "the session number does not read back");
            if (f == TSATFuncao::ConsultarStatusOperacional && r.codigoDeRetorno == 10000)
                OwnErrorsOnly("LerStatusSAT", [&] { LerStatusSAT(r); });
        });
    }
    return 0;
}
