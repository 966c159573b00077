// The profitability view of the DAV screen.
#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TLinhaLembrada.h"
#include "sales/dav/kvfluord.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/PadraoPesquisa.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Raised for the whole run, lowered whatever happens.
class TModoRentabilidade {
public:
    explicit TModoRentabilidade(bool& pModo) : modo_(pModo) { modo_ = true; }
    // Lowers to false instead of restoring the earlier value, so two of these must not overlap on
    // the same flag.
    ~TModoRentabilidade() { modo_ = false; }
    TModoRentabilidade(const TModoRentabilidade&) = delete;
    TModoRentabilidade& operator=(const TModoRentabilidade&) = delete;

private:
    bool& modo_;
};

// Plans whose commission formula asks who the salesman is.
bool FormulaComVendedor(const std::string& pFormula) {
    // Whole-text match: "3" passes, "03" or an empty formula does not, hence the caller's Trim.
    for (const char* f : {"0", "3", "4", "6"})
        if (pFormula == f)
            return true;
    return false;
}

} // namespace

void TfrmPedix::BtnLucClick() {
    TdmPedix& dm = dmPedix();
    TDataSet& pedido = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    if (!itens.Active() || itens.IsEmpty() || !(pedido.FieldByName("VLRTOT").AsFloat() > 0) || (!IsEditing(pedido)))
        return;
    const TModoRentabilidade modo(ModoRentabilidade);
    // Losing the focus makes the box being typed in finish its edit before the totals are
    // recalculated.
    if (QWidget* foco = focusWidget())
        foco->clearFocus();
    if (Editavel) {
        CalculaImpostos();
        TotalGeralPedido();
    }
    TfrmAutoriza autoriza(nullptr, this);
    TDataSet* plano = PlanoDoPedido();
    // Without a plan the salesman boxes stay hidden.
    const bool vendedor = plano && FormulaComVendedor(Trim(Campo(*plano, "FORMUL")));
    autoriza.lbVendedor->setVisible(vendedor);
    autoriza.edVendedor->setVisible(vendedor);
    std::string filial, usuario;
    // Only 0 goes on; any other answer leaves before the items are saved, but the recalculation
    // above has already run.
    if (autoriza.SolicitaAutorizacao(filial, usuario, 112, false) != 0)
        return;
    if (Editavel) {
        {
            // The inner block ends both guards, pausa first and then linha, before the commit.
            const TLinhaLembrada linha(itens);
            const TControlesDesligados pausa(itens);
            GravaItens();
        }
        if (dm.Conexao().InTransaction())
            dm.Conexao().Commit();
    }
    TfrmLucratividade& vista = JanelaPesquisa<TfrmLucratividade>("TfrmLucratividade");
    vista.Pedido = &pedido;
    // The price table is looked up at each call, not fixed here; the captured this ties the
    // callback to this form's lifetime.
    vista.ConsultaTinta = [this](const std::string& FILTIN, const std::string& SEQTIN) {
        std::string filPre, codPre;
        TabelaUtilizada(filPre, codPre);
        return ConsultaPrecoTinta(FILTIN, SEQTIN, filPre, codPre);
    };
    ExibeDialogo(vista);
}
