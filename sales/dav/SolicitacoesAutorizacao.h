#pragma once

#include <string>
#include <string_view>
#include <vector>

// The authorisation requests (KV_AUT.TIPAUT) the DAV checks queue. Each rule has one row: its kind, the pattern
// of its message ("{}" stands for each variable piece, in order), whether the request carries the item's product
// and grade cell and whether it carries the discount rate, and the check that raises it.
enum class TRegraAutorizacao {
    PrimeiraParcelaPassada,
    PlanoPadraoCliente,
    DescontoForaPlano,
    EntradaForaPlano,
    ParcelasForaPlano,
    PrecoNaoAceitoPlano,
    DescontoEmPromocao,
    DescontoMaximoProduto,
    FaltaEstoque,
    ValorForaPlano,
    PlanoExpirado,
    PrimeiraParcelaForaPlano,
    RestricaoCredito,
    DocumentoInvalido,
    MedicamentoEmUso,
    CompraAcimaSaldo,
    TabelaDiferente,
    NivelPlanoAdministrador,
    NivelPlano,
    FilialReservaSemPermissao,
    EncomendaOutraEntrega,
    SomenteReimpressao,
    EnderecoEntregaClassificado,
    EnderecoCobrancaClassificado,
    EnderecoFaturaClassificado,
    TabelaForaVigencia,
    ValidadeSemRecalculo,
    VendaEncomendaSemPermissao,
    SerieNaoPermitida,
    PrazoMedioForaPlano,
    DescontoAcimaIdeal,
    FaltaEstoqueLote,
    PrevisaoForaPrazo,
    FreteDivergente,
    ProdutoNaoEncomenda,
    PontaEstoque,
};

struct TSolicitacaoAutorizacao {
    TRegraAutorizacao Regra;
    int Tipo;
    std::string_view Mensagem;
    bool Produto, Taxa;
    std::string_view Verificacao;
};

// In the order of the kinds.
const std::vector<TSolicitacaoAutorizacao>& SolicitacoesAutorizacao();
const TSolicitacaoAutorizacao& SolicitacaoAutorizacao(TRegraAutorizacao pRegra);
// The rule's message with the pieces put in place of its "{}" marks, in order.
std::string MensagemAutorizacao(TRegraAutorizacao pRegra, const std::vector<std::string>& pPecas = {});
