#include "sales/dav/CadeiaCalculo.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace {

using P = TPassoCalculo;
using G = TGatilhoCalculo;

struct TSequencia {
    G Gatilho;
    std::vector<P> Passos;
};

// One line per trigger, in the order the steps run.
const std::vector<TSequencia>& Sequencias() {
    static const std::vector<TSequencia> tabela = {
        {G::CampoItemQuantidade,
         {P::CalculaCalcFields, P::CalculaImpostos, P::CalculeTotal, P::MarcaPlanoPendente, P::GravaDavPreVenda}},
        {G::CampoItemPreco, {P::AtualizaPreco, P::CalculeTotal}},
        {G::CampoItemServicos,
         {P::TotalServicos, P::CalculaCalcFields, P::CalculaImpostos, P::CalculeTotal, P::MarcaPlanoPendente,
          P::GravaDavPreVenda}},
        {G::ConfirmaGra,
         {P::AtualizaPreco, P::CalculeTotal, P::CalculeFrete, P::GravaDavPreVenda, P::CalculeTotal, P::CalculeFrete,
          P::CalculaPlano, P::CalculaImpostos}},
        {G::FormKeyDown, {P::AtualizaPreco, P::CalculeTotal, P::CalculeFrete, P::CalculaPlano, P::GravaDavPreVenda}},
        {G::gd_ItemExit, {P::CalculeTotal}},
        {G::CriaNovoItem, {P::AtualizaPreco, P::CalculaCalcFields, P::CalculeTotal}},
        {G::AtualizaTodosPrecos, {P::PrecoDetalhesPorItem, P::CalculeTotal}},
        {G::TrocaTabela, {P::PrecoPorItem, P::MarcaPlanoPendente, P::CalculaPlano, P::CalculaImpostos}},
        {G::DoMudouPlano, {P::MarcaPlanoPendente, P::CalculaPlano}},
        {G::cb_CodCliExit,
         {P::CalculeTotal, P::TotalGeralPedido, P::MarcaPlanoPendente, P::CalculaPlano, P::CalculaImpostos,
          P::AtualizaPlano}},
        {G::ed_FreteExit,
         {P::CalculeTotaisPlano, P::TotalGeralPedido, P::GeraParcelas, P::CalculeTotal, P::TotalGeralPedido,
          P::MarcaPlanoPendente, P::CalculaPlano, P::CalculaImpostos}},
        {G::ck_FreteManualClick,
         {P::CalculeFrete, P::CalculeTotal, P::TotalGeralPedido, P::MarcaPlanoPendente, P::CalculaPlano,
          P::CalculaImpostos}},
        {G::DescontoCabecalho,
         {P::TotalServicos, P::CalculeTotaisPlano, P::TotalGeralPedido, P::GeraParcelas, P::CalculeTotal,
          P::TotalGeralPedido, P::CalculeTotaisPlano, P::GeraParcelas, P::CalculaImpostos}},
        {G::CamposPlano, {P::GeraParcelas, P::TotalGeralPedido}},
        {G::DoCancelaItem,
         {P::GravaDavPreVenda, P::MarcaPlanoPendente, P::CalculaPlano, P::CalculaImpostos, P::CalculeFrete,
          P::GravaDavPreVenda, P::CalculeTotal, P::TotalServicos, P::CalculeFrete}},
        {G::ServicosAdicionais, {P::MarcaPlanoPendente, P::CalculaPlano}},
        {G::btnCopiaClick, {P::CalculeTotal, P::TotalGeralPedido, P::CalculaPlano, P::CalculaImpostos}},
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

std::span<const TPassoCalculo> PassosCalculo(TGatilhoCalculo pGatilho) {
    for (const TSequencia& s : Sequencias())
        if (s.Gatilho == pGatilho)
            return s.Passos;
    throw std::logic_error("trigger without a sequence");
}

const char* NomePasso(TPassoCalculo pPasso) {
    static constexpr std::array<const char*, 19> nomes = {
        "CalculaCalcFields",    "AtualizaPreco",      "CalculaImpostos",  "CalculeTotal",         "CalculeFrete",
        "CalculaPlano",         "GravaDavPreVenda",   "TotalGeralPedido", "FPlanoPendente",       "AtualizaPlano",
        "TotalServicos",        "CalculeTotaisPlano", "GeraParcelas",     "PrecoDetalhesPorItem", "PrecoPorItem",
        "AtualizaPlanoLeitura", "MudancaPlano",       "Reprecificacao",   "PromocoesQuantidade"};
    return nomes.at(static_cast<std::size_t>(pPasso));
}
