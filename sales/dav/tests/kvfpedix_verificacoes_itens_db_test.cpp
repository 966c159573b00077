// The DAV screen's pre-save checks over the items and the closing rules on the private cluster.
#include "sales/dav/tests/PedixVerificacoesTeste.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using namespace korvel::test;
using R = TRegraAutorizacao;

class VerificacoesItens : public VerificacoesPedix {
protected:
    void SetUp() override {
        VerificacoesPedix::SetUp();
        t->PassaItens = true;
        // Three open items at 10.00, taken at the counter of the DAV's branch (the consumer-sale customer may buy
        // them); the others cancelled.
        TDataSet& itens = dmPedix().qr_Item;
        int n = 0;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            itens.Edit();
            ++n;
            DefineValores(itens, {{"FLGEST", Variant(std::string(n <= 3 ? "A" : "C"))},
                                  {"REFPRO", Variant("REF" + std::to_string(n))},
                                  {"DESMAX", Variant(10.0)},
                                  {"LOT_PERABA", Variant(0.0)},
                                  {"PERDXC", Variant(0.0)},
                                  {"DESIDE", Variant(50.0)},
                                  {"TIPENT", Variant(std::string("0"))},
                                  {"FILRES", Variant(std::string("001"))},
                                  {"QTDITE", Variant(1.0)},
                                  {"VLRITE", Variant(10.0)},
                                  {"VLRENT", Variant(10.0)},
                                  {"VLRCUS", Variant(10.0)},
                                  {"ISEICM", Variant(0.0)},
                                  {"TAXDES", Variant(0.0)},
                                  {"PROMOC", Variant(std::string("N"))},
                                  {"DESCRI", Variant(std::string("Produto ") + std::to_string(n))},
                                  {"DESMAT", Variant(std::string("Produto ") + std::to_string(n))},
                                  {"SUBTRI", Variant(std::string("00"))},
                                  {"USALOT", Variant(std::string("F"))},
                                  {"FLGPON", Variant::Null()},
                                  {"CONTRO", Variant(std::string("F"))}});
            itens.Post();
        }
        Define(H(), {{"TIPENT", Variant(std::string("0"))},
                     {"PLA_VLRMIN", Variant(0.0)},
                     {"PLA_VLRMAX", Variant(100000.0)},
                     {"PLA_PRAMIN", Variant(0)},
                     {"PLA_PRAMAX", Variant(1000)},
                     {"PLA_PZOMIN", Variant(0)},
                     {"PLA_PZOMAX", Variant(1000)},
                     {"PLA_INDDES", Variant(10.0)}});
        H().Post();
    }
};

void Cabecalho(const TValores& valores) {
    TDataSet& cab = dmPedix().qr_Pedido;
    DefineValores(cab, valores);
    cab.Post();
}

// The n-th item (from 1) in the items' order.
void NoItem(int n, const TValores& valores) {
    TDataSet& itens = dmPedix().qr_Item;
    itens.First();
    for (int i = 1; i < n; ++i)
        itens.Next();
    itens.Edit();
    DefineValores(itens, valores);
    itens.Post();
}

void Lote(int n) {
    NoItem(n, {{"USALOT", Variant(std::string("T"))},
               {"PRO_LOTONL", Variant(std::string("T"))},
               {"FILMAT", Variant(std::string("001"))},
               {"CODMAT", Variant(std::string("000020"))},
               {"CODCOR", Variant(std::string("00"))},
               {"CODTAM", Variant(std::string("UN"))},
               {"NUMLOT", Variant(std::string("L-77"))}});
}

// A customer with addresses, so the header rules let a delivery type other than 0 or 3 pass.
void ClienteComEnderecos(VerificacoesItens& f) {
    Cabecalho({{"FILCLI", Variant(std::string("001"))},
                                                       {"CODCLI", Variant(std::string("000100"))},
                                                       {"CLI_NUMDOC", Variant(std::string("12345678909"))},
                                                       {"CLI_FLGTIP", Variant(std::string("0"))},
                                                       {"ENDENT", Variant(std::string("0011"))},
                                                       {"ENDCOB", Variant(std::string("0011"))},
                                                       {"ENDFAT", Variant(std::string("0011"))},
                                                       {"EENT_SIGNAT", Variant(2)},
                                                       {"ECOB_SIGNAT", Variant(2)},
                                                       {"EFAT_SIGNAT", Variant(2)}});
    (void)f;
}

void Servico(int sequen, const char* numser, const char* imei, int numite) {
    dmGeral().Db.ExecSQL(std::string("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, flgest,"
                                     " numser, numite, codsad, cdimei, somtot) VALUES ('001', '") +
                         std::to_string(900 + sequen) + "', '001', '00000012', 'O', 25, 'A', " +
                         (*numser ? "'" + std::string(numser) + "'" : "NULL") + ", " + std::to_string(numite) +
                         ", 1, " + (*imei ? "'" + std::string(imei) + "'" : "NULL") + ", 'T')");
}

const std::string kAtencao = std::string(28, ' ') + "ATENÇÃO:" + std::string(13, ' ') + "\r\n";

struct TCasoItens {
    const char* Nome;
    std::function<void(VerificacoesItens&, TPedixVerificacoes&)> Prepara;
    std::optional<std::string> Recusa;
    TPedidos Pedidos;
};

const std::vector<TCasoItens>& TabelaItens() {
    static const std::vector<TCasoItens> casos = {
        {"passa", {}, std::nullopt, {}},
        {"desconto igual ao máximo", [](auto&, auto&) { NoItem(1, {{"TAXDES", Variant(-10.0)}}); }, std::nullopt, {}},
        {"desconto acima do máximo",
         [](auto&, auto&) { NoItem(1, {{"TAXDES", Variant(-10.5)}}); },
         std::nullopt,
         {{7, "O valor do desconto (   -10,5000% ) do Item: REF1, além do máximo permitido para o produto.", -10.5}}},
        {"desconto acima do ideal",
         [](auto&, auto&) { NoItem(2, {{"TAXDES", Variant(-8.0)}}); },
         std::nullopt,
         {{78, "O valor do desconto (    -8,0000% ) do Item: REF2, maior que o ideal do produto (     5,0000% ).",
           -8}}},
        {"promoção com desconto",
         [](auto&, auto&) { NoItem(1, {{"TAXDES", Variant(-10.5)}, {"PROMOC", Variant(std::string("E"))}}); },
         std::nullopt,
         {{6, "Item: REF1, aplicado desconto (   -10,5000% ) para produto que já está em promoção", -10.5}}},
        {"item cancelado fica de fora",
         [](auto&, auto&) {
             NoItem(1, {{"FLGEST", Variant(std::string("C"))},
                        {"TAXDES", Variant(-50.0)},
                        {"VLRCUS", Variant(1.0)},
                        {"SUBTRI", Variant::Null()}});
         },
         std::nullopt,
         {}},
        {"valor total que não confere",
         [](auto&, auto&) { NoItem(2, {{"VLRCUS", Variant(9.99)}}); },
         "O valor total do item não confere para o produto REF2    (Produto 2 )",
         {}},
        {"dois itens do mesmo lote individual",
         [](auto&, auto&) {
             Lote(1);
             Lote(3);
         },
         "Produtos com \"Lote Individualizado (DNA)\" não pode ser duplicado.\r\nREF3 - Produto 3 Lote: (L-77)\r\n",
         {}},
        {"três itens do mesmo lote individual",
         [](auto&, auto&) {
             Lote(1);
             Lote(2);
             Lote(3);
         },
         "Produtos com \"Lote Individualizado (DNA)\" não pode ser duplicado.\r\nREF2 - Produto 2 Lote: (L-77)\r\n",
         {}},
        {"frete em retirada", [](auto&, auto&) {
             Cabecalho({{"VLRFRE", Variant(5.0)}});
         },
         "O frete não é cobrado neste tipo de entrega.", {}},
        {"frete com um item entregue",
         [](auto& f, auto&) {
             ClienteComEnderecos(f);
             Cabecalho({{"VLRFRE", Variant(5.0)}});
             NoItem(2, {{"TIPENT", Variant(std::string("1"))}});
         },
         std::nullopt,
         {}},
        {"produto sem definição de impostos",
         [](auto&, auto&) { NoItem(2, {{"SUBTRI", Variant::Null()}}); },
         kAtencao + "Não há definição de impostos para o(s) produto(s):\r\nProduto 2 - REF2\r\n\r\n"
                    "Este pedido não poderá ser resgatado pelo Checkout.",
         {}},
        {"serviços sem série e com IMEI inválido",
         [](auto&, auto& t) {
             dmGeral().Db.ExecSQL("UPDATE td_sad SET flgpes = 'A' WHERE codtab = 1");
             Servico(1, "S1", "12345678901234", 1);
             Servico(2, "", "12345678901234A", 2);
             Servico(3, "S3", "", 3);
             Servico(4, "S4", "123456789012345", 1);
             t.AbreQueryServicosAdicionais();
         },
         "Os serviços adicionais abaixo estão sem Número de Série:\r\n- Pintura, ref. item 2\r\n\r\n"
         "Os serviços adicionais abaixo estão com Código IMEI inválido (informar apenas números com 15, 16 ou 17 "
         "posições):\r\n- Pintura, ref. item 1. Informado: 12345678901234"
         "\r\n- Pintura, ref. item 2. Informado: 12345678901234A\r\n\r\n",
         {}},
    };
    return casos;
}

class CasosItens : public VerificacoesItens, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CasosItens, CadaPedidoTemSeuDesfecho) {
    const TCasoItens& c = TabelaItens()[GetParam()];
    SCOPED_TRACE(c.Nome);
    if (c.Prepara)
        c.Prepara(*this, *t);
    EXPECT_EQ(Verifica(), c.Recusa);
    if (!c.Recusa) {
        EXPECT_EQ(Pedidos(), c.Pedidos);
    }
}

INSTANTIATE_TEST_SUITE_P(Itens, CasosItens, ::testing::Range<std::size_t>(0, TabelaItens().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                             std::string nome;
                             for (char ch : std::string(TabelaItens()[i.param].Nome))
                                 nome += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return std::to_string(i.param) + "_" + nome;
                         });

} // namespace
