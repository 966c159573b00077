// The DAV's pre-save checks over the items and the closing rules on the private cluster, on a document answered by
// a recording screen.
#include "sales/dav/tests/PedixVerificacoesTeste.h"

#include "platform/db/DbError.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using R = TRegraAutorizacao;
using namespace korvel::test;

// Each test starts from a document that passes every check and queues nothing, then breaks one
// thing. SetUp builds that state on top of the base fixture, and the table case "passa" proves it:
// with no preparation, Verifica must return no refusal and Pedidos must be empty. A value changed
// here therefore shifts the starting point of the table cases and of the separate tests below.
class VerificacoesItens : public VerificacoesDocumento {
protected:
    void SetUp() override {
        VerificacoesDocumento::SetUp();
        t->PassaItens = true;
        // The configuration dataset is closed and reopened because it would otherwise go on
        // serving the row it read before the UPDATE.
        Exec("UPDATE kv_cfg SET impede_orc_maior_limite = 'F'");
        VerificacoesDocumento::Dados().qr_CFG.Close();
        VerificacoesDocumento::Dados().qr_CFG.Open();
        // Three open items at 10.00, taken at the counter of the DAV's branch (the consumer-sale customer may buy
        // them); the others cancelled.
        TDataSet& itens = VerificacoesDocumento::Dados().qr_Item;
        int n = 0;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            itens.Edit();
            ++n;
            // TAXDES is the item's percentage, negative for a discount, and DESMAX its maximum as
            // a positive number. Quantity 1 at 10.00 agrees with the total of 10.00, so the total
            // check passes until a case alters one of them.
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
        // The plan's limits are made so wide that its value, installment and term rules stay quiet
        // unless a test narrows them.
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

// Only the named fields change, so a test can call ClienteComEnderecos first and then overwrite
// one of its values, such as CLI_NUMDOC.
void Cabecalho(const TValores& valores) {
    TDataSet& cab = VerificacoesDocumento::Dados().qr_Pedido;
    DefineValores(cab, valores);
    cab.Post();
}

// The n-th item (from 1) in the items' order.
void NoItem(int n, const TValores& valores) {
    // The walk always starts at the first row and leaves the dataset's cursor moved, so tests that
    // read items afterwards call First again. It does not look at Eof, so n must be within the
    // number of items.
    TDataSet& itens = VerificacoesDocumento::Dados().qr_Item;
    itens.First();
    for (int i = 1; i < n; ++i)
        itens.Next();
    itens.Edit();
    DefineValores(itens, valores);
    itens.Post();
}

// Gives the item the same product, colour, size and lot number whatever n is, so two items passed
// through here are duplicates. REFPRO and DESCRI keep their own values, which lets the expected
// message show which item was reported.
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
    // Tests that change this customer in the database find it by the same values, codcli '000100'
    // or numdoc '12345678909', so these must stay in step with their UPDATE statements.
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

// Adds an open additional service to document 00000012, linked to item numite, with sequence 900 +
// sequen. An empty numser or imei is stored as NULL, which is how a case expresses a missing
// serial number or IMEI. Callers then run AbreQueryServicosAdicionais so that the screen reads the
// new rows.
void Servico(int sequen, const char* numser, const char* imei, int numite) {
    dmGeral().Db.ExecSQL(std::string("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, flgest,"
                                     " numser, numite, codsad, cdimei, somtot, valida, tipval) VALUES ('001', '") +
                         std::to_string(900 + sequen) + "', '001', '00000012', 'O', 25, 'A', " +
                         (*numser ? "'" + std::string(numser) + "'" : "NULL") + ", " + std::to_string(numite) +
                         ", 1, " + (*imei ? "'" + std::string(imei) + "'" : "NULL") + ", 'T', 1, 3)");
}

// Heading shared by the two tax refusals. Refusals are compared character by character, so the 28
// and 13 spaces are part of the expectation.
const std::string kAtencao = std::string(28, ' ') + "ATENÇÃO:" + std::string(13, ' ') + "\r\n";

// One row of the table: a change to the passing document and what Verifica must then do. A refusal
// and a list of queued requests are alternatives here, because the requests are compared only when
// no refusal is expected.
struct TCasoItens {
    const char* Nome;
    // May be empty, which leaves the document as SetUp made it.
    std::function<void(VerificacoesItens&, TDocumentoVerificacoes&)> Prepara;
    // The exact refusal text, or nullopt when the document must be let through, possibly with
    // requests queued.
    std::optional<std::string> Recusa;
    // Each entry holds the rule's code, its message and the discount rate, with the rate at 0 for
    // rules that are not about a discount.
    TPedidos Pedidos;
};

// Built once, on first use. The lambdas run later, inside each test, but the expected texts are
// fixed when the table is built, including the currency text made by CurrToStrF.
const std::vector<TCasoItens>& TabelaItens() {
    static const std::vector<TCasoItens> casos = {
        {"passa", {}, std::nullopt, {}},
        {"desconto igual ao máximo",
         [](auto&, auto&) {
             // The maximum is inclusive: a discount of 10 against a DESMAX of 10 queues nothing.
             NoItem(1, {{"TAXDES", Variant(-10.0)}});
         },
         std::nullopt,
         {}},
        {"desconto acima do máximo",
         [](auto&, auto&) {
             // Going over the maximum does not refuse the document; it queues request 7 with the
             // signed rate. The message right-aligns the rate with four decimals, so -10,5000 has
             // one leading space fewer than -3,0000.
             NoItem(1, {{"TAXDES", Variant(-10.5)}});
         },
         std::nullopt,
         {{7, "O valor do desconto (   -10,5000% ) do Item: REF1, além do máximo permitido para o produto.", -10.5}}},
        // The customer's agreement is a discount (PERDXC below 0) and widens the product's maximum by its size.
        {"desconto sem acordo num produto sem máximo",
         [](auto&, auto&) {
             // A DESMAX of 0 means that no discount is allowed, not that there is no limit, so 3%
             // already needs authorization.
             NoItem(1, {{"DESMAX", Variant(0.0)}, {"TAXDES", Variant(-3.0)}});
         },
         std::nullopt,
         {{7, "O valor do desconto (    -3,0000% ) do Item: REF1, além do máximo permitido para o produto.", -3}}},
        {"desconto do acordo num produto sem máximo",
         [](auto&, auto&) {
             // The allowance is 0 from the product plus 3 from the agreement, so the same 3% now
             // passes.
             NoItem(1, {{"DESMAX", Variant(0.0)}, {"PERDXC", Variant(-3.0)}, {"TAXDES", Variant(-3.0)}});
         },
         std::nullopt,
         {}},
        {"desconto igual ao máximo mais o acordo",
         [](auto&, auto&) {
             // 10 plus 3 gives 13, and this sum is inclusive as well. The next case goes past it
             // by 0.01 and is queued.
             NoItem(1, {{"PERDXC", Variant(-3.0)}, {"TAXDES", Variant(-13.0)}});
         },
         std::nullopt,
         {}},
        {"desconto acima do máximo mais o acordo",
         [](auto&, auto&) {
             NoItem(1, {{"PERDXC", Variant(-3.0)}, {"TAXDES", Variant(-13.01)}});
         },
         std::nullopt,
         {{7, "O valor do desconto (   -13,0100% ) do Item: REF1, além do máximo permitido para o produto.", -13.01}}},
        {"acordo de acréscimo não alarga o máximo",
         [](auto&, auto&) {
             // With a positive PERDXC the limit stays at 10. Had its size been added regardless of
             // sign, the limit would be 13 and 10.5 would pass.
             NoItem(1, {{"PERDXC", Variant(3.0)}, {"TAXDES", Variant(-10.5)}});
         },
         std::nullopt,
         {{7, "O valor do desconto (   -10,5000% ) do Item: REF1, além do máximo permitido para o produto.", -10.5}}},
        {"desconto acima do ideal",
         [](auto&, auto&) {
             // 8% is within the maximum of 10, so request 7 stays out and only the ideal-discount
             // request, 78, is expected.
             NoItem(2, {{"TAXDES", Variant(-8.0)}});
         },
         std::nullopt,
         {{78, "O valor do desconto (    -8,0000% ) do Item: REF2, maior que o ideal do produto (     5,0000% ).",
           -8}}},
        {"promoção com desconto",
         [](auto&, auto&) {
             // The same 10.5% that exceeds the maximum in an earlier case gives only request 6
             // here, so for a promotional item the promotion rule takes the place of the maximum
             // rule.
             NoItem(1, {{"TAXDES", Variant(-10.5)}, {"PROMOC", Variant(std::string("E"))}});
         },
         std::nullopt,
         {{6, "Item: REF1, aplicado desconto (   -10,5000% ) para produto que já está em promoção", -10.5}}},
        {"item cancelado fica de fora",
         [](auto&, auto&) {
             // Excessive discount, wrong total and missing tax definition would each cause an
             // outcome on an open item. None may appear, which shows that the cancelled state
             // excludes the item from all three checks.
             NoItem(1, {{"FLGEST", Variant(std::string("C"))},
                        {"TAXDES", Variant(-50.0)},
                        {"VLRCUS", Variant(1.0)},
                        {"SUBTRI", Variant::Null()}});
         },
         std::nullopt,
         {}},
        {"valor total que não confere",
         [](auto&, auto&) {
             // One cent of difference from the 10.00 of the other items is enough to refuse.
             NoItem(2, {{"VLRCUS", Variant(9.99)}});
         },
         "O valor total do item não confere para o produto REF2    (Produto 2 )",
         {}},
        {"dois itens do mesmo lote individual",
         [](auto&, auto&) {
             // The later item of the pair is the one reported, and the two need not be adjacent.
             Lote(1);
             Lote(3);
         },
         "Produtos com \"Lote Individualizado (DNA)\" não pode ser duplicado.\r\nREF3 - Produto 3 Lote: (L-77)\r\n",
         {}},
        {"três itens do mesmo lote individual",
         [](auto&, auto&) {
             // Items 2 and 3 both repeat the lot of item 1, yet only item 2 is named: the check
             // stops at the first repetition.
             Lote(1);
             Lote(2);
             Lote(3);
         },
         "Produtos com \"Lote Individualizado (DNA)\" não pode ser duplicado.\r\nREF2 - Produto 2 Lote: (L-77)\r\n",
         {}},
        {"frete em retirada",
         [](auto&, auto&) {
             // Header and items all have delivery type 0 here, so there is no delivery to charge
             // for.
             Cabecalho({{"VLRFRE", Variant(5.0)}});
         },
         "O frete não é cobrado neste tipo de entrega.",
         {}},
        {"frete com um item entregue",
         [](auto& f, auto&) {
             // A single open item of type 1 is enough to allow freight, even though the header and
             // the other items keep type 0.
             ClienteComEnderecos(f);
             Cabecalho({{"VLRFRE", Variant(5.0)}});
             NoItem(2, {{"TIPENT", Variant(std::string("1"))}});
         },
         std::nullopt,
         {}},
        {"produto sem definição de impostos",
         [](auto&, auto&) {
             NoItem(2, {{"SUBTRI", Variant::Null()}});
         },
         kAtencao + "Não há definição de impostos para o(s) produto(s):\r\nProduto 2 - REF2\r\n\r\n"
                    "Este pedido não poderá ser resgatado pelo Checkout.",
         {}},
        {"serviços sem série e com IMEI inválido",
         [](auto&, auto& t) {
             // The four services cover the combinations. The first has a serial but a 14-digit
             // IMEI; the second has no serial and a 15-character IMEI ending in a letter, so it
             // appears in both lists; the third has no IMEI, which is accepted; the fourth has 15
             // digits and passes. One refusal must gather both lists instead of stopping at the
             // first problem.
             dmGeral().Db.ExecSQL("UPDATE td_sad SET flgpes = 'A' WHERE codtab = 1");
             Servico(1, "S1", "12345678901234", 1);
             Servico(2, "", "12345678901234A", 2);
             Servico(3, "S3", "", 3);
             Servico(4, "S4", "123456789012345", 1);
             t.AbreQueryServicosAdicionais();
         },
         "Os serviços adicionais abaixo estão sem Número de Série:\r\n- Pintura - 1 ano(s), ref. item 2\r\n\r\n"
         "Os serviços adicionais abaixo estão com Código IMEI inválido (informar apenas números com 15, 16 ou 17 "
         "posições):\r\n- Pintura - 1 ano(s), ref. item 1. Informado: 12345678901234"
         "\r\n- Pintura - 1 ano(s), ref. item 2. Informado: 12345678901234A\r\n\r\n",
         {}},
        {"serviço de empresa para pessoa",
         [](auto&, auto& t) {
             // The restriction is put on the service type, and the label at the end of the message
             // comes from the kv_dom row. That row is deleted before it is inserted so that
             // exactly this description is found.
             dmGeral().Db.ExecSQL("UPDATE td_sad SET flgpes = 'J' WHERE codtab = 1");
             dmGeral().Db.ExecSQL("DELETE FROM kv_dom WHERE codarq = 'DSAD' AND nomcpo = 'FLGPES' AND codchr = 'J'");
             dmGeral().Db.ExecSQL("INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom)"
                                  " VALUES ('DSAD', 'FLGPES', 'J', 'Pessoa Jurídica')");
             Servico(1, "S1", "", 1);
             t.AbreQueryServicosAdicionais();
         },
         "Os serviços adicionais abaixo não são permitidos para este cliente:\r\n- Pintura - 1 ano(s) no valor de " +
             CurrToStrF(25, TFloatFormat::ffCurrency, 2) + ", ref. item 1, somente para Pessoa Jurídica\r\n\r\n",
         {}},
        {"produto tributado com alíquota zero",
         [](auto&, auto&) {
             // Replaces the tax rows of the first item's product with a single one that is taxed
             // at rate 0, in the state of branch 001. The SELECT takes the state and regime from
             // the branch itself, so the row matches whatever the test data says.
             TDataSet& itens = VerificacoesDocumento::Dados().qr_Item;
             itens.First();
             dmGeral().Db.ExecSQL("DELETE FROM kv_iuf WHERE filmat = '" + itens.FieldByName("FILMAT").AsString() +
                                  "' AND codmat = '" + itens.FieldByName("CODMAT").AsString() + "'");
             dmGeral().Db.ExecSQL("INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm)"
                                  " SELECT '" +
                                  itens.FieldByName("FILMAT").AsString() + "', '" +
                                  itens.FieldByName("CODMAT").AsString() +
                                  "', fil.ufloja, coalesce(fil.regesp, 0), '0', 0 FROM td_fil fil"
                                  " WHERE fil.codfil = '001'");
         },
         kAtencao + "Os produtos: \r\nProduto 1 - REF1\r\nsão tributados porém possuem alíquota 0 (ZERO) \r\n"
                    "Este pedido não poderá ser resgatado pelo Checkout.",
         {}},
    };
    return casos;
}

// The parameter is an index into TabelaItens, not the case itself.
class CasosItens : public VerificacoesItens, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CasosItens, CadaPedidoTemSeuDesfecho) {
    const TCasoItens& c = TabelaItens()[GetParam()];
    SCOPED_TRACE(c.Nome);
    // Calling an empty std::function would throw, and the case "passa" has no preparation.
    if (c.Prepara)
        c.Prepara(*this, *t);
    EXPECT_EQ(Verifica(), c.Recusa);
    if (!c.Recusa) {
        EXPECT_EQ(Pedidos(), c.Pedidos);
    }
}

// Test names may hold only letters, digits and underscores, so each other byte becomes an
// underscore, and an accented letter in UTF-8 gives two. The index in front keeps names unique
// even if two texts become equal: the first case is "0_passa".
INSTANTIATE_TEST_SUITE_P(Itens, CasosItens, ::testing::Range<std::size_t>(0, TabelaItens().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                             std::string nome;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which the bytes of accented letters can be where char is
                             // signed.
                             for (char ch : std::string(TabelaItens()[i.param].Nome))
                                 nome += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return std::to_string(i.param) + "_" + nome;
                         });

} // namespace

namespace {

using namespace korvel::test;

// The installments replaced by one per (days from today, value).
void Parcelas(const std::vector<std::pair<int, double>>& parcelas) {
    // Removes the current installments one at a time from the front, then appends the new ones
    // numbered from 1. Nothing checks their sum against the items, so a test can choose amounts
    // just to reach a credit limit.
    TDataSet& p = VerificacoesDocumento::Dados().qr_Parcelas;
    while (!p.IsEmpty()) {
        p.First();
        p.Delete();
    }
    int n = 0;
    for (const auto& [dias, valor] : parcelas) {
        p.Append();
        DefineValores(p, {{"CODFIL", Variant(std::string("001"))},
                          {"TIPPED", Variant(std::string("O"))},
                          {"NUMPED", Variant(std::string("00000012"))},
                          {"NUMPAR", Variant(std::to_string(++n))},
                          {"DATORI", Variant(Hoje(dias))},
                          {"DATVEN", Variant(Hoje(dias))},
                          {"VLRPAR", Variant(valor)},
                          {"JURPAR", Variant(0.0)}});
        p.Post();
    }
}

// The text goes into the UPDATE as it is, so string values must bring their own quotes and several
// settings are separated by commas. Reopening qr_CFG makes the change visible to the next
// Verifica.
void Configuracao(const std::string& atribuicoes) {
    dmGeral().Db.ExecSQL("UPDATE kv_cfg SET " + atribuicoes);
    VerificacoesDocumento::Dados().qr_CFG.Close();
    VerificacoesDocumento::Dados().qr_CFG.Open();
}

// The plan paid by cheque, so the installments count for the credit rules.
void PlanoComCheque() {
    // All the other payment forms are switched off, so the cheque alone decides how the plan is
    // treated.
    dmGeral().Db.ExecSQL("UPDATE kv_pla SET usache = 'T', usadin = 'F', usacam = 'F', usacre = 'F', usatef = 'F',"
                         " usac_c = 'F', usaout = 'F' WHERE codpgt = '000010'");
}

TEST_F(VerificacoesItens, ItemSemTipoTomaODoPedidoEObservacaoRecebeNotasUmaVez) {
    Configuracao("impprevent = 'T'");
    // Without the delivery panel an item may be left without type.
    t->TipoEntregaVisivel = false;
    // The reserve branch 999 is deliberately wrong: when the item takes type 0 from the header,
    // its branch must also be replaced by the one that Obtem_FilRes gives for that type.
    NoItem(1, {{"TIPENT", Variant::Null()},
               {"FILRES", Variant(std::string("999"))},
               {"ENTREG", Variant(TDateTime(46400))},
               {"OBSERV_ITEM", Variant(std::string("Frágil"))}});
    NoItem(2, {{"ENTREG", Variant(TDateTime(46400))}, {"OBSERV_ITEM", Variant::Null()}});
    ASSERT_EQ(Verifica(), std::nullopt);
    TDataSet& itens = VerificacoesDocumento::Dados().qr_Item;
    itens.First();
    EXPECT_EQ(itens.FieldByName("TIPENT").AsString(), "0");
    EXPECT_EQ(itens.FieldByName("FILRES").AsString(), t->Obtem_FilRes("0"));
    const std::string nota = "Previsão de entrega: " + FormatDateTime("dd/mm/yyyy", TDateTime(46400)) + ".";
    EXPECT_EQ(itens.FieldByName("OBSERV_ITEM").AsString(), "Frágil " + nota);
    // The second run works on the notes written by the first and must not append them again. The
    // item that had a null observation gets the note alone, without a leading space.
    ASSERT_EQ(Verifica(), std::nullopt);
    itens.First();
    EXPECT_EQ(itens.FieldByName("OBSERV_ITEM").AsString(), "Frágil " + nota);
    itens.Next();
    EXPECT_EQ(itens.FieldByName("OBSERV_ITEM").AsString(), nota);
}

TEST_F(VerificacoesItens, PrazoMedioArredondadoAoParMostraOValorSemArredondar) {
    Cabecalho({{"PLA_PZOMIN", Variant(0)}, {"PLA_PZOMAX", Variant(30)}});
    // Equal amounts at 30 and 31 days average 30.5, which rounds to the even 30 and fits the limit
    // of 30; rounding half up would give 31 and queue a request. At 31 and 32 days the average of
    // 31.5 rounds to 32 and is out, while the message still shows 31,5.
    Parcelas({{30, 50}, {31, 50}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
    Parcelas({{31, 50}, {32, 50}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(
        Pedidos(),
        (TPedidos{{73, "O prazo médio das datas de vencimento 31,5 está fora dos limites do plano (0 a 30)", 0}}));
}

TEST_F(VerificacoesItens, DocumentoInvalidoSoForaDoConsumidor) {
    PlanoComCheque();
    Parcelas({{30, 100}});
    // The consumer-sale customer without document queues nothing.
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
    const TPedidos invalido{{13, Mensagem(R::DocumentoInvalido), 0}};
    ClienteComEnderecos(*this);
    Cabecalho({{"CLI_NUMDOC", Variant::Null()}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), invalido);
    // A company's document needs 14 digits and this one has 13, so it counts as invalid just like
    // the missing document before it.
    Cabecalho({{"CLI_NUMDOC", Variant(std::string("1234567800019"))}, {"CLI_FLGTIP", Variant(std::string("1"))}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), invalido);
}

TEST_F(VerificacoesItens, ToleranciaDoUsuarioCobreOExcessoDoLimite) {
    PlanoComCheque();
    ClienteComEnderecos(*this);
    TSessao& s = Sessao();
    s.UsuarioFilial = "001";
    s.UsuarioCodigo = "000041";
    // The user may already exist in the test data, in which case only the limit is updated.
    Exec("INSERT INTO kv_usu (filusu, codusu, apeusu, limcre) VALUES ('001', '000041', 'CREDITO', 1000)"
         " ON CONFLICT (filusu, codusu) DO UPDATE SET limcre = 1000");
    Exec("UPDATE kv_cli SET valor1 = 1000 WHERE numdoc = '12345678909'");
    Configuracao("lim_tiptol = 'P', lim_pertol = 10");
    // The customer's 1000 plus 10% makes 1100, and the user's own 1000 brings it to 2100.00, which
    // still passes. One cent more is queued. The percentage does not apply to the two limits
    // together, as that would allow 2200. The message quotes the customer's plain limit, without
    // either tolerance.
    Parcelas({{30, 2100.00}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
    Parcelas({{30, 2100.01}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(),
              (TPedidos{{12, "Limite de crédito. Limite: 1,000.00. Dívida atual: 0.00. Novo valor: 2,100.01", 0}}));
    // Paid by cash only, the DAV adds nothing to the debt.
    Exec("UPDATE kv_pla SET usache = 'F', usadin = 'T' WHERE codpgt = '000010'");
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
}

TEST_F(VerificacoesItens, VinculoCiclicoRecusa) {
    PlanoComCheque();
    ClienteComEnderecos(*this);
    Parcelas({{30, 100}});
    Configuracao("restricao_vinculo = 'T'");
    // Customers 000001 and 000100 are each linked to the other, so following the links never
    // reaches an end.
    Exec("UPDATE kv_cli SET filvin = '001', codvin = '000100' WHERE codcli = '000001'");
    Exec("UPDATE kv_cli SET filvin = '001', codvin = '000001' WHERE codcli = '000100'");
    EXPECT_EQ(Verifica(), "O cliente está com um vínculo financeiro cíclico\r\n"
                          "Verificar em Principal->Parceiros->Cadastro->Financeiro->Vinculado a");
    // Called directly, the database routine reports its failure as an EDbError, whereas Verifica
    // turned the cycle into a refusal text.
    EXPECT_THROW(Exec("SELECT gravavinculos('001', '000911')"), EDbError);
    // Another failure of the routine reaches the caller as it is.
    Exec("ALTER FUNCTION gravavinculos(varchar, varchar) RENAME TO gravavinculos_guardada");
    EXPECT_THROW(Verifica(), EDbError);
    Exec("ALTER FUNCTION gravavinculos_guardada(varchar, varchar) RENAME TO gravavinculos");
}

TEST_F(VerificacoesItens, RestricoesDoVinculadoEntramUmaAUma) {
    PlanoComCheque();
    ClienteComEnderecos(*this);
    Parcelas({{30, 100}});
    Configuracao("restricao_vinculo = 'T'");
    // The linked customer has a limit of only 10, so the 100.00 of this document exceeds it. The
    // single request expected quotes that limit of 10.00, not one of the buyer's own.
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, valor1)"
         " VALUES ('001', '000777', 'Avalista', '98765432100', 0, 10)");
    Exec("UPDATE kv_cli SET filvin = '001', codvin = '000777' WHERE codcli = '000100'");
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(),
              (TPedidos{{12, "Limite de crédito. Limite: 10.00. Dívida atual: 0.00. Novo valor: 100.00", 0}}));
}

TEST_F(VerificacoesItens, PedidoFaturadoPedeUmaReimpressaoPorExecucao) {
    Cabecalho({{"FLGEST", Variant(std::string("E"))}});
    // The second pass shows that requests do not pile up from one run to the next.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Verifica(), std::nullopt);
        EXPECT_EQ(Pedidos(), (TPedidos{{53, "Orçamento somente para reimpressão.", 0}}));
    }
}

TEST_F(VerificacoesItens, PrimeiraParcelaHojeContaTudoSoNoPlanoDeContaCorrente) {
    ClienteComEnderecos(*this);
    Exec("UPDATE kv_cli SET valor1 = 150 WHERE numdoc = '12345678909'");
    Exec("UPDATE kv_pla SET usac_c = 'T', usache = 'F', usadin = 'F', usacam = 'F', usacre = 'F', usatef = 'F',"
         " usaout = 'F' WHERE codpgt = '000010'");
    Cabecalho({{"DATPRI", Variant(Hoje(0))}});
    // On the current-account plan both installments count, and 200 exceeds the limit of 150. On
    // the cheque plan the one due today is left out, so only 100 counts and nothing is queued.
    Parcelas({{0, 100}, {30, 100}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(),
              (TPedidos{{12, "Limite de crédito. Limite: 150.00. Dívida atual: 0.00. Novo valor: 200.00", 0}}));
    PlanoComCheque();
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
}

TEST_F(VerificacoesItens, EmpresaTemAsRestricoesDaRaizDoCnpj) {
    PlanoComCheque();
    ClienteComEnderecos(*this);
    Cabecalho({{"CLI_NUMDOC", Variant(std::string("12345678000199"))}, {"CLI_FLGTIP", Variant(std::string("1"))}});
    // The two documents differ after their first eight digits, 12345678, and that shared root is
    // enough for the limit of 10 to apply to the buyer.
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, valor1)"
         " VALUES ('001', '000777', 'Filial Norte Ltda', '12345678000270', 1, 10)");
    Parcelas({{30, 1234.5}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(),
              (TPedidos{{12, "Limite de crédito. Limite: 10.00. Dívida atual: 0.00. Novo valor: 1,234.50", 0}}));
}

TEST_F(VerificacoesItens, MedicamentoAindaEmUsoDescontaACarencia) {
    ClienteComEnderecos(*this);
    Sessao().TIPFAR = true;
    TDataSet& itens = VerificacoesDocumento::Dados().qr_Item;
    itens.First();
    // The earlier order must hold exactly this product, colour and size for the rule to match it.
    const std::string filmat = itens.FieldByName("FILMAT").AsString(), codmat = itens.FieldByName("CODMAT").AsString(),
                      codcor = itens.FieldByName("CODCOR").AsString(), codtam = itens.FieldByName("CODTAM").AsString();
    Exec("INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em) VALUES ('001', 'O', '00000777', '001',"
         " '000100', CURRENT_DATE - 10)");
    Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, diadur, flgest)"
         " VALUES ('001', 'O', '00000777', 1, '" +
         filmat + "', '" + codmat + "', '" + codcor + "', '" + codtam + "', 30, 'A')");
    // The product's description sits in the middle of the message, so only the beginning and the
    // end are compared. The length is tested before substr, since the subtraction would wrap
    // around on a shorter text.
    const auto uma = [&](const std::string& dias) {
        const TPedidos p = Pedidos();
        ASSERT_EQ(p.size(), 1u);
        const auto& [tipo, texto, taxa] = *p.begin();
        EXPECT_EQ(tipo, 14);
        EXPECT_EQ(texto.rfind("Este cliente possui o produto \"", 0), 0u) << texto;
        const std::string fim = "\" para mais " + dias + " dias.";
        EXPECT_TRUE(texto.size() > fim.size() && texto.substr(texto.size() - fim.size()) == fim) << texto;
    };
    // The earlier order is 10 days old and its medicine lasts 30, leaving 20 days. A grace period
    // of 15 reduces that to 5.
    Configuracao("carenciamedicamento = 0");
    ASSERT_EQ(Verifica(), std::nullopt);
    uma("20");
    Configuracao("carenciamedicamento = 15");
    ASSERT_EQ(Verifica(), std::nullopt);
    uma("5");
    // A cancelled item is not among the products asked.
    NoItem(1, {{"FLGEST", Variant(std::string("C"))}});
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
}

// The flag chooses between a VALUES list and SELECTs from DUAL, the form Oracle accepts.
// Parameters are numbered from 0, one set per product. With no products an empty IN list would be
// invalid SQL, so the condition becomes one that matches no row.
TEST(ProdutosDuracao, ParametrosPorCelulaNasDuasFormas) {
    EXPECT_EQ(TfrmPedix::SqlProdutosDuracao(2, false),
              "AND (DUR.FILMAT, DUR.CODMAT, DUR.CODCOR, DUR.CODTAM) IN (VALUES (:FILMAT0, :CODMAT0, :CODCOR0, "
              ":CODTAM0), (:FILMAT1, :CODMAT1, :CODCOR1, :CODTAM1))");
    EXPECT_EQ(TfrmPedix::SqlProdutosDuracao(2, true),
              "AND (DUR.FILMAT, DUR.CODMAT, DUR.CODCOR, DUR.CODTAM) IN (SELECT :FILMAT0, :CODMAT0, :CODCOR0, "
              ":CODTAM0 FROM DUAL UNION ALL SELECT :FILMAT1, :CODMAT1, :CODCOR1, :CODTAM1 FROM DUAL)");
    EXPECT_EQ(TfrmPedix::SqlProdutosDuracao(0, false), "AND 1 = 0");
}

} // namespace
