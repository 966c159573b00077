/*
 * Holds the fixed table of authorisation rules and builds the message shown for each. A rule is
 * the key: SolicitacaoAutorizacao finds its row, and MensagemAutorizacao takes the pattern from
 * that row and fills in the caller's pieces. SolicitacoesAutorizacao gives out the whole table for
 * callers that need to go through it. The table is built once at program start and never changes,
 * so references to its rows stay valid while the program runs.
 */
#include "sales/dav/SolicitacoesAutorizacao.h"

#include <algorithm>
#include <stdexcept>

namespace {

using R = TRegraAutorizacao;

// Each value of TRegraAutorizacao needs a row here, because a lookup without one throws. Tipo is
// not unique: kinds 1, 31 and 67 serve several rules, so a kind alone does not identify a rule.
// The order of the marks is part of the agreement with callers and differs between similar
// messages: DescontoEmPromocao takes the item and then the rate, DescontoMaximoProduto the rate
// and then the item. Rewording a pattern so that its marks change places means changing the pieces
// passed for it too.
const std::vector<TSolicitacaoAutorizacao> kSolicitacoes = {
    {R::PrimeiraParcelaPassada, 1, "A data da primeira parcela deve ser maior ou igual a hoje.", false, false,
     "plano e regras comerciais"},
    {R::PlanoPadraoCliente, 1, "Vendedor não tem permissão [255] para alterar plano padrão do cliente.", false, false,
     "plano e regras comerciais"},
    {R::DescontoForaPlano, 2, "O valor do desconto/acréscimo(itens) ( {}% ) está fora limites deste plano.", false,
     true, "plano e regras comerciais"},
    {R::EntradaForaPlano, 3, "O valor da 1ª parcela está fora dos limites para este plano.", false, false,
     "plano e regras comerciais"},
    {R::ParcelasForaPlano, 4, "O número de parcelas está fora dos limites deste plano.", false, false,
     "plano e regras comerciais"},
    {R::PrecoNaoAceitoPlano, 5, "Plano não aceita o preço informado no item {}. O valor esperado é de R${} e não R${}.",
     true, false, "itens"},
    {R::DescontoEmPromocao, 6, "Item: {}, aplicado desconto ( {}% ) para produto que já está em promoção", true, true,
     "itens"},
    {R::DescontoMaximoProduto, 7, "O valor do desconto ( {}% ) do Item: {}, além do máximo permitido para o produto.",
     true, true, "itens"},
    {R::FaltaEstoque, 8, "Falta(m) {}", true, false, "estoque"},
    {R::ValorForaPlano, 9, "Valor {} está fora dos limites do plano de: {} até {}", false, false,
     "limites do plano e crédito"},
    {R::PlanoExpirado, 10, "A data deste plano expirou, válido de: {} até  {}", false, false,
     "limites do plano e crédito"},
    {R::PrimeiraParcelaForaPlano, 11, "A data da primeira parcela está fora dos limites deste plano: {}", false, false,
     "limites do plano e crédito"},
    {R::RestricaoCredito, 12, "{}", false, false, "limites do plano e crédito"},
    {R::DocumentoInvalido, 13, "Não foi possível testar restrições. CNPJ/CPF inválido.", false, false,
     "limites do plano e crédito"},
    {R::MedicamentoEmUso, 14, "{}", true, false, "limites do plano e crédito"},
    {R::CompraAcimaSaldo, 15, "O valor da compra ({}) é superior ao saldo atual ({}) do cliente.", false, false,
     "plano e regras comerciais"},
    {R::TabelaDiferente, 16, "Tabela de preço não é a mesma do pedido atual.", false, false,
     "plano e regras comerciais"},
    {R::NivelPlanoAdministrador, 17, "Plano autorizado somente nível: {}", false, false, "plano e regras comerciais"},
    {R::NivelPlano, 18, "Plano autorizado somente nível: {}", false, false, "plano e regras comerciais"},
    {R::FilialReservaSemPermissao, 31,
     "Usuário sem permissão [265] para selecionar filial para reserva [{}] para o produto {} - {}", true, false,
     "itens"},
    {R::EncomendaOutraEntrega, 31,
     "Usuário sem permissão para vender encomenda com outro tipo de entrega\r\n"
     "Permissão: 369 - Autorizar vender encomenda com outro tipo de entrega",
     false, false, "limites do plano e crédito"},
    {R::SomenteReimpressao, 53, "Orçamento somente para reimpressão.", false, false, "limites do plano e crédito"},
    {R::EnderecoEntregaClassificado, 67, "O endereço de entrega marcado como {}", false, false, "cabeçalho e cliente"},
    {R::EnderecoCobrancaClassificado, 67, "O endereço de cobrança marcado como {}", false, false,
     "cabeçalho e cliente"},
    {R::EnderecoFaturaClassificado, 67, "O endereço de fatura marcado como {}", false, false, "cabeçalho e cliente"},
    {R::TabelaForaVigencia, 69, "Tabela de preços fora do prazo de vigência ({} - {})", false, false,
     "plano e regras comerciais"},
    {R::ValidadeSemRecalculo, 70, "Passou do prazo de validade e foi editado sem recálculo de valores.", false, false,
     "plano e regras comerciais"},
    {R::VendaEncomendaSemPermissao, 71, "Vendedor está sem permissão para autorizar Venda sob Encomenda.", false, false,
     "plano e regras comerciais"},
    {R::SerieNaoPermitida, 72, "Série não permitida para o produto.", false, false, "plano e regras comerciais"},
    {R::PrazoMedioForaPlano, 73, "O prazo médio das datas de vencimento {} está fora dos limites do plano ({} a {})",
     false, false, "limites do plano e crédito"},
    {R::DescontoAcimaIdeal, 78, "O valor do desconto ( {}% ) do Item: {}, maior que o ideal do produto ( {}% ).", true,
     true, "itens"},
    {R::FaltaEstoqueLote, 93, "Falta(m) {} para o Lote: {}", true, false, "estoque"},
    {R::PrevisaoForaPrazo, 101, "Item {} está com previsão de entrega fora do prazo. Previsão para dia: {}", true,
     false, "itens"},
    {R::FreteDivergente, 102, "Frete informado {} diverge do calculado pelo sistema {}.", false, false,
     "plano e regras comerciais"},
    {R::ProdutoNaoEncomenda, 103,
     "Item {} não é vendido sob encomenda. Vendedor está sem permissão para autorizar venda do produto em DAV como "
     "encomenda.",
     true, false, "itens"},
    {R::PontaEstoque, 104,
     "Lote do item {} é ponta de estoque e quantidade informada é menor que o saldo. \r\n"
     "Vendedor está sem permissão para autorizar venda de parte do lote.",
     true, false, "itens"},
};

} // namespace

// Returns the table itself, not a copy. Like the lookup below, it must not be called while another
// file's static objects are being initialised, since the table may not be built yet.
const std::vector<TSolicitacaoAutorizacao>& SolicitacoesAutorizacao() {
    return kSolicitacoes;
}

// Searches by rule from the top, so the first row would win if a rule were entered twice. The
// reference points into the table and needs no release.
const TSolicitacaoAutorizacao& SolicitacaoAutorizacao(TRegraAutorizacao pRegra) {
    const auto i = std::find_if(kSolicitacoes.begin(), kSolicitacoes.end(),
                                [pRegra](const TSolicitacaoAutorizacao& s) { return s.Regra == pRegra; });
    // Reached only when a rule was added to the enum without a row, which is a programming error
    // and not a refusal to show the seller, hence logic_error.
    if (i == kSolicitacoes.end())
        throw std::logic_error("Solicitação de autorização sem cadastro");
    return *i;
}

// Copies the pattern piece by piece into a new text. For FaltaEstoqueLote with "2" and "L7", the
// marks are found at 9 and 25, and the result is "Falta(m) 2 para o Lote: L7". Rules whose pattern
// is just "{}", such as RestricaoCredito, show the caller's piece as the whole message.
std::string MensagemAutorizacao(TRegraAutorizacao pRegra, const std::vector<std::string>& pPecas) {
    const std::string_view modelo = SolicitacaoAutorizacao(pRegra).Mensagem;
    std::string texto;
    std::size_t peca = 0, inicio = 0;
    // The search runs over the pattern and not over the text built so far, so a piece that itself
    // contains "{}" is copied as it is and takes no further piece.
    for (std::size_t marca = modelo.find("{}"); marca != std::string_view::npos; marca = modelo.find("{}", inicio)) {
        texto.append(modelo.substr(inicio, marca - inicio));
        // With too few pieces the remaining marks are left out of the message; pieces beyond the
        // last mark are ignored. Neither case raises an error.
        if (peca < pPecas.size())
            texto += pPecas[peca++];
        // Skips the two characters of the mark, so the next search and the next copy start after
        // it.
        inicio = marca + 2;
    }
    // Adds what follows the last mark, or the whole pattern when it has none. A pattern ending in
    // a mark leaves inicio equal to its length, which substr accepts and answers with an empty
    // view.
    texto.append(modelo.substr(inicio));
    return texto;
}
