// The screen's side of the item pricing: the table box, the minimum-quantity promotions on leaving the items page;
// and the small operations the screen's start and preferences run: product picture, totals and footers, stock
// balance, observation page, tint queries and the grade-cell search.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVDLCPRO.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QComboBox>
#include <QTabWidget>

#include <memory>
#include <utility>
#include <vector>

namespace {

using campos_linha::Escreve;

using campos_linha::Texto;

} // namespace

void TfrmPedix::cb_TabPreCloseUp() {
    EscreveLogPedido("cb_TabPreCloseUp", "1");
    DoAlteraTabela(true);
    EscreveLogPedido("cb_TabPreCloseUp", "2");
}

void TfrmPedix::FichaItensExit() {
    EscreveLogPedido("FichaItensExit", "1");
    // The promotions run only while the grid is enabled and the header's FLGEST is not "E";
    // otherwise leaving the page changes nothing.
    if (gd_Item->isEnabled() && Campo(dmPedix().qr_Pedido, "FLGEST") != "E")
        Aplica_PromocaoQuantidadeMinima();
    EscreveLogPedido("FichaItensExit", "2");
}

// An empty result stands for a blank key as well as for a product without a picture row. The query
// stays open after the return and is closed by the next call.
std::string TfrmPedix::pegaImagem(const std::string& pFilMat, const std::string& pCodMat) {
    EscreveLogPedido("pegaImagem", "1");
    if (Trim(pFilMat).empty() || Trim(pCodMat).empty())
        return {};
    TDbDataSet& q = dmPedix().qrImagem;
    q.Close();
    q.ParamByName("FILMAT").SetAsString(pFilMat);
    q.ParamByName("CODMAT").SetAsString(pCodMat);
    q.Open();
    return q.IsEmpty() ? std::string() : q.FieldByName("NOMIMG").AsString();
}

// Runs on every row change of the grid, so a hidden balance panel returns before any query.
void TfrmPedix::SaldoEstoque() {
    EscreveLogPedido("SaldoEstoque", "1");
    if (pnSaldo->isHidden())
        return;
    gd_Saldo->setEnabled(true);
    TdmPedix& dm = dmPedix();
    TDbDataSet& q = dm.qr_UsoGeral2;
    q.Close();
    // A product can have several colour and size rows; only the first REFPRO in that order is
    // used, and none gives an empty reference, with which CalcEstoque is still called.
    q.SQL().SetText("SELECT REFPRO FROM KV_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT ORDER BY CODCOR, CODTAM");
    q.ParamByName("FILMAT").SetAsString(Campo(dm.qr_Item, "FILMAT"));
    q.ParamByName("CODMAT").SetAsString(Campo(dm.qr_Item, "CODMAT"));
    q.Open();
    // Copied out before the Close, since the general-purpose query gives up its row there.
    const std::string referencia = q.IsEmpty() ? std::string() : q.FieldByName("REFPRO").AsString();
    q.Close();
    CalcEstoque(dmAchaPro().qr_SaldoPedix, *gd_Saldo, referencia);
    EscreveLogPedido("SaldoEstoque", "2");
}

void TfrmPedix::CarregaObservacaoPadrao() {
    EscreveLogPedido("CarregaObservacaoPadrao", "1");
    // A missing setting reads as 0, the first page. An index outside the pages, such as 5 with
    // three tabs, leaves the current page alone.
    const int pagina = TIniFile(ObtemArquivoIni()).ReadInteger("CONFIG", "observacaoPadrao", 0);
    if (pagina >= 0 && pagina < pcObservacoes->count())
        pcObservacoes->setCurrentIndex(pagina);
    EscreveLogPedido("CarregaObservacaoPadrao", "2");
}

void TfrmPedix::GravaObservacaoPadrao() {
    EscreveLogPedido("GravaObservacaoPadrao", "1");
    // Section and key must match those in CarregaObservacaoPadrao. Without pages Qt gives -1,
    // which the loader ignores.
    TIniFile(ObtemArquivoIni()).WriteInteger("CONFIG", "observacaoPadrao", pcObservacoes->currentIndex());
    EscreveLogPedido("GravaObservacaoPadrao", "2");
}

bool TfrmPedix::SelecionaItensGrade(TStringList& pProdutos, TStringList& pQuantidades, const std::string& pNumLot,
                                    const std::string& pFilPgt, const std::string& pCodPgt, int pCodPre,
                                    const std::string& pFilPre, const std::string& pFilRes,
                                    const std::string& pQuantidade) {
    // The search takes the arguments in another order than this method: the quantity comes third,
    // the result branch before the price table and the lot last. Many are plain strings, so a
    // swapped pair would still compile.
    return frmAchaGra().SelecionaItensGrade(pProdutos, pQuantidades, pQuantidade, false, pFilRes, pFilPre, pCodPre,
                                            pFilPgt, pCodPgt, false, false, false, "", "", pNumLot);
}
