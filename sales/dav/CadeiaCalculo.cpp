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
        {G::CampoItemQuantidade,
         {P::CalculaCalcFields, P::CalculaImpostos, P::CalculeTotal, P::MarcaPlanoPendente, P::GravaDavPreVenda}},
        {G::CampoItemPreco, {P::AtualizaPreco, P::CalculeTotal}},
        {G::CampoItemServicos,
         {P::TotalServicos, P::CalculaCalcFields, P::CalculaImpostos, P::CalculeTotal, P::MarcaPlanoPendente,
          P::GravaDavPreVenda}},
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
        {G::CriaNovoItem, {P::AtualizaPreco, P::CalculaCalcFields, P::CalculeTotal}},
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
        // The services and the plan follow an accepted entry; the first installments step is the exit's own:
        // the installments of the accepted entry, then the signed fields of the header. The plan runs again
        // when the installments no longer make the total.
        {G::DescontoCabecalho,
         {Se(C::DescontoAceito, P::TotalServicos), Se(C::DescontoAceito, P::CalculeTotaisPlano),
          Se(C::PlanoCalculado, P::TotalGeralPedido), P::GeraParcelas, P::CalculeTotal, P::TotalGeralPedido,
          Se(C::ParcelasDiferem, P::CalculeTotaisPlano), Se(C::ParcelasDiferem, P::GeraParcelas), P::CalculaImpostos}},
        // The installments are rebuilt when the field typed changed and the salesperson kept it; the exit splits
        // the discount into its halves around them.
        {G::CamposPlano, {Se(C::CampoDoPlanoMudou, P::GeraParcelas), P::TotalGeralPedido}},
        // The other items of a tint are cancelled first, each written and replanned in CancelaTinta.
        {G::DoCancelaItem,
         {Se(C::ItemDeTinta, P::CancelaTinta), P::CancelaItem, P::MarcaPlanoPendente, P::CalculaPlano,
          P::CalculaImpostos, P::CalculeFreteSemSaida, P::GravaDavPreVenda, P::CalculeTotal, P::TotalServicos,
          P::CalculeFreteSemSaida}},
        {G::ServicosAdicionais, {P::MarcaPlanoPendente, P::CalculaPlano}},
        // The copy renumbers the copied items before their taxes.
        {G::btnCopiaClick, {P::CalculeTotal, P::TotalGeralPedido, P::CalculaPlano, P::Renumera, P::CalculaImpostos}},
        {G::BtnSugProClick,
         {P::GravaDavPreVenda, P::CalculeTotal, P::CalculeFrete, P::CalculaPlano, P::CalculaImpostos}},
        {G::FicharioChange, {P::CalculaPlano, P::CalculaImpostos, P::CalculeFrete}},
        // The load refreshes the plan as the DAV asks; MudancaPlano runs DoMudouPlano and CalculaImpostos when
        // the plan changed, Reprecificacao AtualizaTodosPrecos when the DAV is repriced.
        {G::LePedido,
         {P::AtualizaPlanoLeitura, P::MudancaPlano, P::Reprecificacao, P::CalculeTotal, P::CalculaPlano,
          P::CalculaImpostos}},
        {G::GravaOrcamento,
         {P::GravaDavPreVenda, P::CalculeTotal, P::CalculeFrete, P::CalculaPlano, P::CalculaImpostos,
          P::PromocoesQuantidade, P::GravaDavPreVenda}},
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
    static constexpr std::array<const char*, 28> nomes = {
        "CalculaCalcFields", "AtualizaPreco",        "CalculaImpostos",    "CalculeTotal",     "CalculeFrete",
        "CalculeFrete",      "CalculaPlano",         "GravaDavPreVenda",   "TotalGeralPedido", "FPlanoPendente",
        "AtualizaPlano",     "TotalServicos",        "CalculeTotaisPlano", "GeraParcelas",     "PrecoDetalhesPorItem",
        "PrecoPorItem",      "AtualizaPlanoLeitura", "MudancaPlano",       "Reprecificacao",   "PromocoesQuantidade",
        "Renumera",          "IniciaItem",           "CancelaTinta",       "CancelaItem",      "RateiaFrete",
        "DivideDescontos",   "ItensDaReferencia",    "ItensDigitados"};
    return nomes.at(static_cast<std::size_t>(pPasso));
}
