#include "sales/dav/CadeiaCalculo.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace {

using P = TPassoCalculo;
using G = TGatilhoCalculo;
using C = TCondicaoPasso;

struct TSequencia {
    G Gatilho;
    std::vector<TPassoCadeia> Passos;
};

// A common step the owner runs with its own arguments.
constexpr TPassoCadeia Dono(TPassoCadeia pPasso) {
    pPasso.DoDono = true;
    return pPasso;
}

// A step that runs only when the owner answers pCondicao.
constexpr TPassoCadeia Se(C pCondicao, TPassoCadeia pPasso) {
    pPasso.Se = pCondicao;
    return pPasso;
}

// One line per trigger, in the order the steps run.
const std::vector<TSequencia>& Sequencias() {
    static const std::vector<TSequencia> tabela = {
        // The item's first quantity begins the item; the items are renumbered before the write.
        {G::CampoItemQuantidade,
         {P::IniciaItem, P::CalculaCalcFields, P::CalculaImpostos, P::CalculeTotal, P::MarcaPlanoPendente, P::Renumera,
          P::GravaDavPreVenda}},
        // The price for the item's lot (with its notice) or as the free prices give it.
        {G::CampoItemPreco, {Dono(P::AtualizaPreco), P::CalculeTotal}},
        // A changed quantity cancels the item's services and sums them again; a pre-sale's item is replaced by a
        // new one. The totals follow the item's pricing, after the line.
        {G::CampoItemServicos,
         {P::TotalServicos, Se(C::ItemDaPreVenda, P::IniciaItem), P::CalculaCalcFields, P::CalculaImpostos,
          P::MarcaPlanoPendente, P::Renumera, P::GravaDavPreVenda}},
        // Per item that takes a lot, its price (with the lot's notice), totals and freight; once the items are
        // in, the write and the full chain.
        {G::ConfirmaGra,
         {Se(C::ItemComLote, Dono(P::AtualizaPreco)), Se(C::ItemComLote, P::CalculeTotal),
          Se(C::ItemComLote, P::CalculeFrete), Se(C::ItensNaGrade, P::GravaDavPreVenda),
          Se(C::ItensNaGrade, P::CalculeTotal), Se(C::ItensNaGrade, P::CalculeFrete),
          Se(C::ItensNaGrade, P::CalculaPlano), Se(C::ItensNaGrade, P::CalculaImpostos)}},
        // Per product typed that takes a lot, its price, totals and freight; then the plan and the write.
        {G::FormKeyDown,
         {Se(C::ItemComLote, P::AtualizaPreco), Se(C::ItemComLote, P::CalculeTotal),
          Se(C::ItemComLote, P::CalculeFreteSemSaida), Se(C::ItensNaGrade, P::CalculaPlano),
          Se(C::ItensNaGrade, P::GravaDavPreVenda)}},
        {G::gd_ItemExit, {P::CalculeTotal}},
        // The new item's price for its quantity; the totals tell whether its reference is repeated.
        {G::CriaNovoItem, {Dono(P::AtualizaPreco), P::CalculaCalcFields, Dono(P::CalculeTotal)}},
        {G::AtualizaTodosPrecos, {P::PrecoDetalhesPorItem, P::CalculeTotal}},
        {G::TrocaTabela, {P::PrecoPorItem, P::MarcaPlanoPendente, P::CalculaPlano, P::CalculaImpostos}},
        {G::DoMudouPlano, {P::MarcaPlanoPendente, P::CalculaPlano}},
        {G::cb_CodCliExit,
         {P::CalculeTotal, P::TotalGeralPedido, P::MarcaPlanoPendente, P::CalculaPlano, P::CalculaImpostos,
          P::AtualizaPlano}},
        // The plan and the installments follow an accepted freight, spread over the items afterwards; the plan
        // list is recomputed when the freight changed what the plan takes.
        {G::ed_FreteExit,
         {Se(C::FreteAceito, P::CalculeTotaisPlano), Se(C::FreteAceito, P::TotalGeralPedido),
          Se(C::FreteAceito, P::GeraParcelas), P::RateiaFrete, P::CalculeTotal, P::TotalGeralPedido,
          Se(C::FreteReplaneja, P::MarcaPlanoPendente), Se(C::FreteReplaneja, P::CalculaPlano), P::CalculaImpostos}},
        {G::ck_FreteManualClick,
         {P::CalculeFrete, P::CalculeTotal, P::TotalGeralPedido, P::MarcaPlanoPendente, P::CalculaPlano,
          P::CalculaImpostos}},
        // The services, the plan and the installments follow an accepted entry; the signed fields of the header
        // are set after them. The plan runs again when the installments no longer make the total.
        {G::DescontoCabecalho,
         {Se(C::DescontoAceito, P::TotalServicos), Se(C::DescontoAceito, P::CalculeTotaisPlano),
          Se(C::PlanoCalculado, P::TotalGeralPedido), Se(C::DescontoAceito, P::GeraParcelas), P::AcertaCamposDesconto,
          P::CalculeTotal, P::TotalGeralPedido, Se(C::ParcelasDiferem, P::CalculeTotaisPlano),
          Se(C::ParcelasDiferem, P::GeraParcelas), P::CalculaImpostos}},
        // The installments are rebuilt when the field typed changed and the salesperson kept it; the exit splits
        // the discount into its halves around them.
        {G::CamposPlano, {Se(C::CampoDoPlanoMudou, P::GeraParcelas), P::TotalGeralPedido}},
        // The other items of a tint are cancelled first, each written and replanned in CancelaTinta; the totals
        // are the line's second part, run also when the first fails after the item was cancelled.
        {G::DoCancelaItem,
         {Se(C::ItemDeTinta, P::CancelaTinta), Se(C::CancelamentoDoItem, P::CancelaItem),
          Se(C::CancelamentoDoItem, P::MarcaPlanoPendente), Se(C::CancelamentoDoItem, P::CalculaPlano),
          Se(C::CancelamentoDoItem, P::CalculaImpostos), Se(C::CancelamentoDoItem, P::CalculeFreteSemSaida),
          Se(C::CancelamentoDoItem, P::GravaDavPreVenda), Se(C::TotaisDoCancelamento, P::CalculeTotal),
          Se(C::TotaisDoCancelamento, P::TotalServicos), Se(C::TotaisDoCancelamento, P::CalculeFreteSemSaida)}},
        {G::ServicosAdicionais, {P::MarcaPlanoPendente, P::CalculaPlano}},
        // The copy renumbers the copied items before their taxes.
        {G::btnCopiaClick, {P::CalculeTotal, P::TotalGeralPedido, P::CalculaPlano, P::Renumera, P::CalculaImpostos}},
        {G::BtnSugProClick,
         {P::GravaDavPreVenda, P::CalculeTotal, P::CalculeFrete, P::CalculaPlano, P::CalculaImpostos}},
        {G::FicharioChange, {P::CalculaPlano, P::CalculaImpostos, P::CalculeFrete}},
        // The load runs its line in four parts, where it reaches them: the plan of a new DAV, the plan of the
        // DAV loaded (DoMudouPlano) and its taxes, the repricing (AtualizaTodosPrecos) when accepted, and the
        // totals at the end.
        {G::LePedido,
         {Se(C::LeituraNovo, P::AtualizaPlanoLeitura), Se(C::LeituraPlano, P::MudancaPlano),
          Se(C::LeituraPlano, P::CalculaImpostos), Se(C::Reprecifica, P::Reprecificacao),
          Se(C::LeituraFim, P::CalculeTotal), Se(C::LeituraFim, P::CalculaPlano),
          Se(C::LeituraFim, P::CalculaImpostos)}},
        // The save: the full chain after suggestions were added (inside the suggestions' own scope), then the
        // minimum-quantity promotions, and a write when the services have changes.
        {G::GravaOrcamento,
         {Se(C::SugestaoIncluida, P::GravaDavPreVenda), Se(C::SugestaoIncluida, P::CalculeTotal),
          Se(C::SugestaoIncluida, P::CalculeFrete), Se(C::SugestaoIncluida, P::CalculaPlano),
          Se(C::SugestaoIncluida, P::CalculaImpostos), Se(C::AposSugestoes, P::PromocoesQuantidade),
          Se(C::ServicosPendentes, P::GravaDavPreVenda)}},
    };
    return tabela;
}

} // namespace

std::span<const TPassoCadeia> PassosCalculo(TGatilhoCalculo pGatilho) {
    for (const TSequencia& s : Sequencias())
        if (s.Gatilho == pGatilho)
            return s.Passos;
    throw std::logic_error("trigger without a sequence");
}

const char* NomePasso(TPassoCalculo pPasso) {
    static constexpr std::array nomes = {"CalculaCalcFields",  "AtualizaPreco",        "CalculaImpostos",
                                         "CalculeTotal",       "CalculeFrete",         "CalculeFrete",
                                         "CalculaPlano",       "GravaDavPreVenda",     "TotalGeralPedido",
                                         "FPlanoPendente",     "AtualizaPlano",        "TotalServicos",
                                         "CalculeTotaisPlano", "GeraParcelas",         "PrecoDetalhesPorItem",
                                         "PrecoPorItem",       "AtualizaPlanoLeitura", "MudancaPlano",
                                         "Reprecificacao",     "PromocoesQuantidade",  "Renumera",
                                         "IniciaItem",         "CancelaTinta",         "CancelaItem",
                                         "RateiaFrete",        "AcertaCamposDesconto"};
    static_assert(nomes.size() == static_cast<std::size_t>(TPassoCalculo::AcertaCamposDesconto) + 1);
    return nomes.at(static_cast<std::size_t>(pPasso));
}
