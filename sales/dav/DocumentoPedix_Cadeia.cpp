// The DAV document's recalculation chain: a trigger's line of steps run in its order, and the minimum-quantity
// promotions the save runs over it.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"

#include <map>
#include <string>

namespace {

// A step of the owner's that the trigger gives no callback for.
[[noreturn]] void SemDono(TPassoCalculo pPasso) {
    // The throw leaves ExecutaCadeia at this step: the steps before it have already run and the
    // ones after it do not run. The message ends with the step's name, so it tells which callback
    // was missing.
    throw Exception(std::string("Operação não disponível nesta versão: TfrmPedix.") + NomePasso(pPasso));
}

} // namespace

// Takes the trigger's steps in the order PassosCalculo gives them, skips those whose condition is
// answered false, and sends the rest either to the caller's callback or to the document's own
// switch.
void TDocumentoPedix::ExecutaCadeia(TGatilhoCalculo pGatilho, const std::string& pChamador,
                                    const std::function<void(TPassoCalculo)>& pProprio,
                                    const std::function<bool(TCondicaoPasso)>& pSe) {
    // Each answer is asked at the first step that waits for it and holds for the rest of the line.
    std::map<TCondicaoPasso, bool> respostas;
    for (const TPassoCadeia& passo : PassosCalculo(pGatilho)) {
        // Without a pSe no question is asked, so a conditional step runs just as a Sempre step
        // does.
        if (passo.Se != TCondicaoPasso::Sempre && pSe) {
            // try_emplace inserts only if the condition has no answer yet. With two steps on one
            // condition, the first inserts and calls pSe; the second finds the stored answer, even
            // if the steps between them changed what pSe would say now.
            auto [resposta, nova] = respostas.try_emplace(passo.Se, false);
            if (nova)
                resposta->second = pSe(passo.Se);
            if (!resposta->second)
                continue;
        }
        if (passo.DoDono)
            ExecutaPassoProprio(passo.Passo, pProprio);
        else
            ExecutaPasso(passo.Passo, pChamador);
    }
}

// Runs the Sempre steps as well as those of pParte, because ExecutaCadeia does not put Sempre to
// the condition callback. Steps with another condition are skipped.
void TDocumentoPedix::ExecutaParte(TGatilhoCalculo pGatilho, TCondicaoPasso pParte, const std::string& pChamador,
                                   const std::function<void(TPassoCalculo)>& pProprio) {
    ExecutaCadeia(pGatilho, pChamador, pProprio, [pParte](TCondicaoPasso pSe) { return pSe == pParte; });
}

void TDocumentoPedix::ExecutaPassoProprio(TPassoCalculo pPasso, const std::function<void(TPassoCalculo)>& pProprio) {
    // Checked first so that a missing callback is reported with the step's name, not as an empty
    // std::function call.
    if (!pProprio)
        SemDono(pPasso);
    pProprio(pPasso);
}

void TDocumentoPedix::ExecutaPasso(TPassoCalculo pPasso, const std::string& pChamador) {
    // A step added to a trigger's line needs a case here or the owner's mark; otherwise the
    // default throws when the chain reaches it.
    switch (pPasso) {
    case TPassoCalculo::CalculaCalcFields:
        return CalculaCalcFields();
    case TPassoCalculo::AtualizaPreco:
        return AtualizaPreco();
    case TPassoCalculo::CalculaImpostos:
        return CalculaImpostos();
    case TPassoCalculo::CalculeTotal:
        return CalculeTotal("", ReferenciaRepetida);
    case TPassoCalculo::CalculeFrete:
        return CalculeFrete(true, false);
    case TPassoCalculo::CalculeFreteSemSaida:
        return CalculeFrete(false, false);
    case TPassoCalculo::CalculaPlano:
        return CalculaPlano();
    case TPassoCalculo::GravaDavPreVenda:
        return GravaDavPreVenda(pChamador);
    case TPassoCalculo::TotalGeralPedido:
        return TotalGeralPedido();
    case TPassoCalculo::MarcaPlanoPendente:
        // Leaves only the mark; the plan itself is not recalculated at this step.
        FPlanoPendente = true;
        return;
    case TPassoCalculo::AtualizaPlano:
        // The customer's change keeps the recalculation to the steps before it.
        AtualizaPlano(true);
        return;
    default:
        SemDono(pPasso);
    }
}

void TDocumentoPedix::Aplica_PromocaoQuantidadeMinima() {
    // 1.
    EscreveLogPedido("Aplica_PromocaoQuantidadeMinima", "1");
    TdmPedix& dm = Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    // Leaves before any price, total or tax is touched when prices are frozen or the items are
    // closed.
    if (PrecosCongelados() || !itens.Active())
        return;
    // 2. and 3.
    const bool mudou = Precos.PromocoesQuantidadeMinima();
    // 4.
    EscreveLogPedido("Aplica_PromocaoQuantidadeMinima", "2");
    // Runs even if no promotion changed a price, as the taxes below do; the plan alone depends on
    // mudou.
    CalculeTotal("", ReferenciaRepetida);
    EscreveLogPedido("Aplica_PromocaoQuantidadeMinima", "3");
    // 5.
    if (mudou) {
        FPlanoPendente = true;
        CalculaPlano();
    }
    EscreveLogPedido("Aplica_PromocaoQuantidadeMinima", "4");
    // 6.
    CalculaImpostos(cabecalho, itens, dm.qr_Plano, true);
    EscreveLogPedido("Aplica_PromocaoQuantidadeMinima", "5");
}

void TDocumentoPedix::CalculaImpostos() {
    TdmPedix& dm = Dados();
    CalculaImpostos(dm.qr_Pedido, dm.qr_Item, dm.qr_Plano, true);
}

// Works on the current item row and the open header row, so the caller must position qr_Item
// first. Both discounts are rounded to 4 places on the way in, so 0.123456 goes in as 0.1235.
void TDocumentoPedix::PrecificaItemAtual(bool pAvisaLote) {
    using campos_linha::Numero;
    using campos_linha::Texto;
    TdmPedix& dm = Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    AtualizaPreco(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"),
                  Texto(cabecalho, "FILPRE"), Texto(cabecalho, "CODPRE"), Texto(cabecalho, "FILPGT"),
                  Texto(cabecalho, "CODPGT"), Texto(cabecalho, "CODFIL"), Numero(itens, "PRECOV"),
                  Texto(itens, "PROMOC"), Texto(itens, "FILLOT"), Texto(itens, "SEQLOT"),
                  ArredondaValor(Numero(itens, "DESIDE"), 4), ArredondaValor(Numero(cabecalho, "PLA_INDDES"), 4),
                  pAvisaLote, Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"), false, Numero(itens, "QTDITE"));
}

void TDocumentoPedix::AtualizaPreco() {
    PrecificaItemAtual(false);
}
