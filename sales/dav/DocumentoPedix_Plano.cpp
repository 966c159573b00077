// The DAV document's plan values of an item: its totals under the workstation's two reference plans.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dav/ServicosDav.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"

namespace {

bool PlanoReferencia(const std::string& pChave) {
    const std::string plano = Trim(ConfigTexto("Config", pChave));
    return !plano.empty() && plano != "0";
}

} // namespace

void TDocumentoPedix::CalculaPlan1Plan2() {
    EscreveLogPedido("CalculaPlan1Plan2", "1");
    if (!PlanoReferencia("PlanoPagamento1") && !PlanoReferencia("PlanoPagamento2"))
        return;
    IPlanosProduto& planos = Servico<IPlanosProduto>();
    TDataSet& item = Dados().qr_Item;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const TValoresPlanosReferencia v =
        planos.CalculeTotal(Trim(item.FieldByName("REFPRO").AsString()), filPre, codPre, Sessao().UsuarioFilial,
                            item.FieldByName("VLRPGT1").DisplayLabel(), item.FieldByName("VLRPGT2").DisplayLabel());
    const std::pair<const char*, double> valores[] = {{"VLRPGT1", v.TotalPlano1},
                                                      {"VLRPGT2", v.TotalPlano2},
                                                      {"DES_VLRPGT1", v.TaxaPlano1},
                                                      {"DES_VLRPGT2", v.TaxaPlano2}};
    EnsureEditing(item);
    for (auto [campo, valor] : valores) {
        TField& f = item.FieldByName(campo);
        f.SetReadOnly(false);
        f.SetValue(valor);
        f.SetReadOnly(true);
    }
}
