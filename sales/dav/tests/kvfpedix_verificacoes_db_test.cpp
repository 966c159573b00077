// The DAV's pre-save checks on the private cluster, on a document answered by a recording screen: one table of DAV
// fixtures with the refusal, the silent stop or the authorisation requests each leaves, the request list across runs
// and the completion of the request and seller rows; and the window's own answers to them.
#include "sales/dav/tests/PedixVerificacoesTeste.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/SolicitacoesAutorizacao.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUKorvelException.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

namespace {

using korvel::test::Autorizacao;
using korvel::test::Controle;
using korvel::test::Hoje;
using korvel::test::ItemDoc;
using korvel::test::Mensagem;
using korvel::test::TDocumentoVerificacoes;
using korvel::test::TPedido;
using korvel::test::TPedidos;
using korvel::test::TValores;
using korvel::test::VerificacoesDocumento;

// One row of the table. Recusa has three readings: nullopt means the run goes through, an empty
// string a stop without a message, and other text the exact refusal. Pedidos is compared only in
// the first reading, so the empty list in a refused row asserts nothing about requests.
struct TCaso {
    const char* Nome;
    // Written to the header and posted before Prepara runs. An empty list leaves the fixture's
    // header as it is.
    TValores Cabecalho;
    // Changes what the header can't express: database rows, items, session flags or the document's
    // own fields. It may be left empty, and the test checks for that before calling it.
    std::function<void(VerificacoesDocumento&, TDocumentoVerificacoes&)> Prepara;
    // A refusal (empty: a silent stop), or nothing with the requests left in qrAUT.
    std::optional<std::string> Recusa;
    // Each entry is request type, text and rate, with 0 for a request that carries no rate. The
    // whole list is compared, so an unexpected extra request fails the row as well as a missing
    // one.
    TPedidos Pedidos;
};

using R = TRegraAutorizacao;

// Header values for the three addresses. Delivery and billing statuses stay at 2, so a row varies
// just the delivery type, the presence of the billing address and the invoice address's status. An
// empty cobranca becomes Null rather than an empty string, which is how the row "cobrança ausente"
// gets a missing address.
TValores Endereco(const char* tipent, const char* cobranca, int signatFatura) {
    return {{"FILCLI", Variant(std::string("001"))},
            {"CODCLI", Variant(std::string("000100"))},
            {"TIPENT", Variant(std::string(tipent))},
            {"ENDENT", Variant(std::string("0011"))},
            {"ENDCOB", *cobranca ? Variant(std::string(cobranca)) : Variant::Null()},
            {"ENDFAT", Variant(std::string("0011"))},
            {"EENT_SIGNAT", Variant(2)},
            {"ECOB_SIGNAT", Variant(2)},
            {"EFAT_SIGNAT", Variant(signatFatura)}};
}

// The address's return-of-mail mark: 'F' marks it, 'T' (or none) leaves it unmarked.
std::function<void(VerificacoesDocumento&, TDocumentoVerificacoes&)> EnderecoComMarca(const char* tiparc) {
    // The capture copies the pointer, not the characters, and the lambda runs long after the table
    // is built. Pass string literals, as the calls here do; a temporary string's buffer would be
    // gone by then.
    return [=](VerificacoesDocumento&, TDocumentoVerificacoes&) {
        // Marks the customer's address 1 in the database first. The three address queries are
        // opened after it, so the rows they read already carry the new mark.
        dmGeral().Db.ExecSQL(std::string("UPDATE kv_end SET codarc = 1, tiparc = '") + tiparc +
                             "' WHERE codcli = '000100' AND numend = 1");
        TdmPedix& dm = VerificacoesDocumento::Dados();
        dm.AbreQueryEndereco("001", "000100");
        dm.AbreQueryEndCob("001", "000100");
        dm.AbreQueryEndFat("001", "000100");
    };
}
// Shared by several rows. It has to stay above Casos(), whose table copies it.
const auto EnderecoClassificado = EnderecoComMarca("F");

// Builds a Prepara for the plate rules. As the rows show, usa 'F' lets an unregistered plate
// through, 'O' refuses an empty one, and 'N' has a typed plate looked up. In that last case
// vinculo 'N' refuses a plate that is unknown or belongs to another customer, while 'F' asks the
// user instead. The arguments must be literals here too, since the lambda keeps only the pointers.
std::function<void(VerificacoesDocumento&, TDocumentoVerificacoes&)> Placa(const char* usa, const char* vinculo,
                                                                           const char* placa) {
    return [=](VerificacoesDocumento&, TDocumentoVerificacoes& t) {
        dmGeral().Db.ExecSQL(std::string("UPDATE kv_cfg SET usa_placa_orcamento = '") + usa +
                             "', vinculo_placa_orcamento = '" + vinculo + "'");
        // The settings row was read before the update, so the query is closed and opened again;
        // otherwise the checks would go on seeing the old plate settings.
        VerificacoesDocumento::Dados().qr_CFG.Close();
        VerificacoesDocumento::Dados().qr_CFG.Open();
        t.PlacaDigitada = Trim(placa);
    };
}

// Reads customer 000100 again after a row has changed kv_cli. The query is closed first so that
// opening it runs it anew with these parameters and picks up the new default plan.
void AbreCliente() {
    TDbDataSet& q = VerificacoesDocumento::Dados().qr_Cliente;
    q.Close();
    q.ParamByName("FILPAR").SetAsString("001");
    q.ParamByName("CODPAR").SetAsString("000100");
    q.Open();
}

// Has no final full stop because the question form continues it with ". Deseja continuar mesmo
// assim?"; the refusal uses it as it stands.
const std::string kOutroDono = "A placa não pertence ao cliente deste orçamento e sim ao cliente Rápidos Ltda";

const std::vector<TCaso>& Casos() {
    // Built on the first call and kept until the program ends, so references to rows stay valid
    // and the Hoje(-3) dates are worked out once for all the rows.
    static const std::vector<TCaso> casos = {
        {"passa", {}, {}, std::nullopt, {}},
        {"itens zerados param antes do cliente",
         {{"TOTITE", Variant(0.00004)}, {"FILCLI", Variant::Null()}},
         {},
         "",
         {}},
        {"cliente ausente", {{"CODCLI", Variant::Null()}}, {}, "Preencha os dados do cliente.", {}},
        {"cliente desativado", {{"CLI_SIGNAT", Variant(-1)}}, {}, "O cliente está desativado.", {}},
        {"desconto e acréscimo",
         {{"VLRDES_DESC", Variant(5.0)}, {"VLRDES_ACRE", Variant(3.0)}},
         {},
         "Não é possível informar Desconto e Acréscimo ao mesmo tempo.",
         {}},
        {"parcela no limite", {{"VLRPAR", Variant(99999999999999.99)}}, {}, std::nullopt, {}},
        {"parcela acima do limite",
         {{"VLRPAR", Variant(100000000000000.00)}},
         {},
         "Valor total não suportado pelo sistema",
         {}},
        {"entrega 6 sem cobrança e fatura desativada, endereços classificados",
         Endereco("6", "", -2),
         EnderecoClassificado,
         std::nullopt,
         {{67, Mensagem(R::EnderecoEntregaClassificado, {"ÁREA DE RISCO"}), 0},
          {67, Mensagem(R::EnderecoFaturaClassificado, {"ÁREA DE RISCO"}), 0}}},
        {"entrega 6 com o endereço devolvido 'T': não marcado",
         Endereco("6", "", -2),
         EnderecoComMarca("T"),
         std::nullopt,
         {}},
        {"cobrança ausente",
         Endereco("1", "", 2),
         EnderecoClassificado,
         "O endereço de cobrança não foi informado.",
         {}},
        {"fatura desativada",
         Endereco("1", "0011", -2),
         EnderecoClassificado,
         "Não é possível registrar um orçamento com o endereço de fatura desativado.",
         {}},
        {"placa nunca consultada", {}, Placa("F", "N", "ZZZ9Z99"), std::nullopt, {}},
        {"placa obrigatória", {}, Placa("O", "N", ""), "Informe a placa do veículo", {}},
        {"placa de outro dono recusada", {}, Placa("N", "N", "TRA1234"), kOutroDono, {}},
        {"placa de outro dono, resposta Não",
         {},
         [](VerificacoesDocumento& f, TDocumentoVerificacoes& t) {
             // Placa returns a function, which is called here at once to set up the plate; the
             // answer to the question it provokes is then fixed.
             Placa("N", "F", "TRA1234")(f, t);
             // Answering No ends the run with an empty string: the user has already seen the
             // question, so no refusal text follows.
             f.registrada.RespostaPergunta = idNo;
         },
         "",
         {}},
        {"placa de outro dono, resposta Sim",
         {},
         [](VerificacoesDocumento& f, TDocumentoVerificacoes& t) {
             Placa("N", "F", "TRA1234")(f, t);
             // With Yes the same plate goes through and leaves no authorisation request behind.
             f.registrada.RespostaPergunta = idYes;
         },
         std::nullopt,
         {}},
        {"placa não cadastrada", {}, Placa("N", "N", "ZZZ9Z99"), "Placa não cadastrada", {}},
        {"transportadora sem RNTC",
         {{"PLACAT", Variant(std::string("TRA1234"))},
          {"FILTRA", Variant(std::string("001"))},
          {"CODTRA", Variant(std::string("    12"))}},
         {},
         " Transportadora não possui RNTC cadastrado!\r\n"
         " Informe o RNTC da Transportadora no Korvel Lojane Backoffice \r\n"
         " em \"Principal >> Parceiro >> Cadastro >>> Identificação\"",
         {}},
        {"transportadora com RNTC",
         {{"PLACAT", Variant(std::string("TRA1234"))},
          {"FILTRA", Variant(std::string("001"))},
          {"CODTRA", Variant(std::string("000300"))}},
         {},
         std::nullopt,
         {}},
        {"observação fora do limite",
         {},
         [](VerificacoesDocumento& f, TDocumentoVerificacoes&) { f.registrada.ObservacoesAceitas = false; },
         "",
         {}},
        {"tinta reservada em outra filial",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) {
             // The standard paint's four-part key goes both into kv_cfg and into the document's
             // ProdutoPadraoTinta. Keep the two the same when changing either.
             dmGeral().Db.ExecSQL("UPDATE kv_cfg SET filmat_tin = '001', codmat_tin = '000010', codcor_tin = '01',"
                                  " codtam_tin = '18L'");
             t.ProdutoPadraoTinta = {"001", "000010", "01", "18L", "TINTA"};
             // The description ends in two spaces on purpose: the refusal must read "Tinta
             // Acrílica (TIN18)", with the padding trimmed before the reference is added.
             ItemDoc(3, {{"FILRES", Variant(std::string("002"))},
                         {"DESCRI", Variant(std::string("Tinta Acrílica  "))},
                         {"REFPRO", Variant(std::string("TIN18"))}});
         },
         "O produto Tinta Acrílica (TIN18) é uma tinta e não pode ser reservado em outra filial.",
         {}},
        {"tinta com entrega não permitida",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) {
             // enviar_entrega = 'T' is what turns the delivery restriction on. The next row sets
             // the same paint without it and passes.
             dmGeral().Db.ExecSQL("UPDATE kv_cfg SET enviar_entrega = 'T', filmat_tin = '001', codmat_tin = '000010',"
                                  " codcor_tin = '01', codtam_tin = '18L'");
             // Opened again so that enviar_entrega is read with its new value.
             VerificacoesDocumento::Dados().qr_CFG.Close();
             VerificacoesDocumento::Dados().qr_CFG.Open();
             t.TiposEntrega = CarregaTiposEntrega(VerificacoesDocumento::Dados().Conexao());
             t.ProdutoPadraoTinta = {"001", "000010", "01", "18L", "TINTA"};
         },
         "Para tintas são permitidos apenas os seguintes tipos de entrega: \r\n- Cliente Leva\r\n- Apenas Orçamento",
         {}},
        {"tinta com entrega, sem envio de entrega",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) {
             // Counterpart of the previous row: same paint, enviar_entrega left alone, and neither
             // a refusal nor a request results.
             dmGeral().Db.ExecSQL("UPDATE kv_cfg SET filmat_tin = '001', codmat_tin = '000010', codcor_tin = '01',"
                                  " codtam_tin = '18L'");
             t.ProdutoPadraoTinta = {"001", "000010", "01", "18L", "TINTA"};
         },
         std::nullopt,
         {}},
        {"item sem custo médio com transferência pelo custo médio",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             // 'M' selects the average cost for transfers between branches, which makes a missing
             // average cost a reason to refuse.
             dmGeral().Db.ExecSQL("UPDATE kv_cfg SET valortransferencia = 'M'");
             VerificacoesDocumento::Dados().qr_CFG.Close();
             VerificacoesDocumento::Dados().qr_CFG.Open();
             // The reservation in branch 002 is put on item 2, while the description and reference
             // that the refusal quotes are the ones given to item 1 below. Both calls belong to
             // the expected text.
             ItemDoc(2, {{"FILRES", Variant(std::string("002"))}});
             ItemDoc(1, {{"DESCRI", Variant(std::string("Cimento"))}, {"REFPRO", Variant(std::string("CIM"))}});
         },
         "O produto Cimento (CIM) não possui custo médio unitário definido.",
         {}},
        {"taxa 0,02 além do limite", {{"TAXDES", Variant(5.02)}, {"VLRDES", Variant(1.0)}}, {}, std::nullopt, {}},
        {"taxa 0,03 além do limite",
         {{"TAXDES", Variant(5.03)}, {"VLRDES", Variant(1.0)}},
         {},
         std::nullopt,
         {{2, "O valor do desconto/acréscimo(itens) (       5,03% ) está fora limites deste plano.", 5.03}}},
        {"entrada ideal: 0 parcelas",
         {{"PLA_PRIIDE", Variant(25)}, {"PLA_PARMIN", Variant(1)}, {"PLA_PARMAX", Variant(10)}, {"QTDPAR", Variant(0)}},
         {},
         std::nullopt,
         {}},
        {"entrada ideal: 10 parcelas",
         {{"PLA_PRIIDE", Variant(25)},
          {"PLA_PARMIN", Variant(1)},
          {"PLA_PARMAX", Variant(10)},
          {"QTDPAR", Variant(10)}},
         {},
         std::nullopt,
         {{4, Mensagem(R::ParcelasForaPlano), 0}}},
        {"entrada 0 com vencimento passado", {{"DATPRI", Variant(Hoje(-3))}}, {}, std::nullopt, {}},
        {"entrada com vencimento passado",
         {{"DATPRI", Variant(Hoje(-3))}, {"SINAL", Variant(10.0)}},
         {},
         std::nullopt,
         {{1, Mensagem(R::PrimeiraParcelaPassada), 0}}},
        {"plano padrão de outra filial com o mesmo código",
         Endereco("1", "0011", 2),
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             // The customer's default plan gets another branch but keeps the code 000010, and no
             // request comes out. The next row keeps branch 001 and changes the code to 000011,
             // which raises request 1: a different branch alone doesn't count as a changed plan.
             dmGeral().Db.ExecSQL("UPDATE kv_cli SET filpgt = '002', codpgt = '000010' WHERE codcli = '000100'");
             AbreCliente();
         },
         std::nullopt,
         {}},
        {"plano padrão trocado sem permissão",
         Endereco("1", "0011", 2),
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             dmGeral().Db.ExecSQL("UPDATE kv_cli SET filpgt = '001', codpgt = '000011' WHERE codcli = '000100'");
             // Without reading the customer again, the document would still compare against the
             // default plan loaded earlier.
             AbreCliente();
         },
         std::nullopt,
         {{1, Mensagem(R::PlanoPadraoCliente), 0}}},
        {"venda sob encomenda sem permissão",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) { t.TipoEntregaEscolhido = "7"; },
         std::nullopt,
         {{71, Mensagem(R::VendaEncomendaSemPermissao), 0}}},
        {"venda sob encomenda com a permissão 251",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) {
             t.TipoEntregaEscolhido = "7";
             // The array counts from 0, so permission 251 is index 250. With it set, the delivery
             // type that raised request 71 in the previous row raises none.
             Sessao().Permissoes[250] = true;
         },
         std::nullopt,
         {}},
        {"televendas com plano sem cobrança",
         {{"FILCODPLA", Variant(std::string("001000090"))},
          {"FILPGT", Variant(std::string("001"))},
          {"CODPGT", Variant(std::string("000090"))}},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) { t.Televendas = true; },
         "Não é permitido televendas com plano de pagamento que tenha valor à vista.",
         {}},
        {"plano de nível mais alto",
         {{"FILCODPLA", Variant(std::string("001000090"))},
          {"FILPGT", Variant(std::string("001"))},
          {"CODPGT", Variant(std::string("000090"))}},
         {},
         std::nullopt,
         {{18, Mensagem(R::NivelPlano, {"Operador"}), 0}}},
        {"série C com produtos C e F",
         {{"CODSER", Variant(std::string("C1"))}},
         {},
         std::nullopt,
         {{72, Mensagem(R::SerieNaoPermitida), 0}}},
        {"série A com produtos C e F", {{"CODSER", Variant(std::string("A1"))}}, {}, std::nullopt, {}},
        {"tabela vencida",
         {},
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             // Sets just the end of the validity. The start date quoted in the expected request,
             // 01/01/2026, comes from the fixture's own price table row.
             dmGeral().Db.ExecSQL("UPDATE kv_tpr SET datmax = TIMESTAMP '2026-01-31 00:00:00'"
                                  " WHERE codfil = '001' AND codpre = 1");
         },
         std::nullopt,
         {{69, Mensagem(R::TabelaForaVigencia, {"01/01/2026", "31/01/2026"}), 0}}},
        {"compra acima do saldo",
         {{"CLI_NUMDOC", Variant(std::string("12345678909"))}, {"VLRTOTPAR", Variant(1234.5)}},
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             // The balance is found by document number, so this value has to match CLI_NUMDOC in
             // the header. A purchase of 1234.50 against a balance of 50 raises request 15, with
             // both amounts in the text.
             dmGeral().Db.ExecSQL("UPDATE kv_cli SET valor1 = 50 WHERE numdoc = '12345678909'");
             dmGeral().Db.ExecSQL("UPDATE kv_pla SET usache = 'T' WHERE codpgt = '000010'");
         },
         std::nullopt,
         {{15, Mensagem(R::CompraAcimaSaldo, {"1.234,50", "50,00"}), 0}}},
        {"compra acima do saldo com item apenas orçamento",
         {{"CLI_NUMDOC", Variant(std::string("12345678909"))}, {"VLRTOTPAR", Variant(1234.5)}},
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             dmGeral().Db.ExecSQL("UPDATE kv_cli SET valor1 = 50 WHERE numdoc = '12345678909'");
             dmGeral().Db.ExecSQL("UPDATE kv_pla SET usache = 'T' WHERE codpgt = '000010'");
             // One item of delivery type 6 is enough to drop request 15, although the purchase
             // still exceeds the balance by the same amount.
             ItemDoc(1, {{"TIPENT", Variant(std::string("6"))}});
         },
         std::nullopt,
         {}},
        {"compra acima do saldo com item apenas orçamento e PAPHOTO",
         {{"CLI_NUMDOC", Variant(std::string("12345678909"))}, {"VLRTOTPAR", Variant(1234.5)}},
         [](VerificacoesDocumento&, TDocumentoVerificacoes&) {
             dmGeral().Db.ExecSQL("UPDATE kv_cli SET valor1 = 50 WHERE numdoc = '12345678909'");
             dmGeral().Db.ExecSQL("UPDATE kv_pla SET usache = 'T' WHERE codpgt = '000010'");
             ItemDoc(1, {{"TIPENT", Variant(std::string("6"))}});
             // With this session flag on, the type 6 item no longer holds the request back, and
             // request 15 returns with the same two amounts as in the first of these three rows.
             Sessao().PAPHOTO = true;
         },
         std::nullopt,
         {{15, Mensagem(R::CompraAcimaSaldo, {"1.234,50", "50,00"}), 0}}},
        {"validade vencida sem recálculo, tabela trocada e frete divergente",
         {{"CODPRE", Variant(3)}, {"VLRFRE", Variant(12.0)}, {"VLRFRE_CALC", Variant(10.0)}},
         [](VerificacoesDocumento&, TDocumentoVerificacoes& t) {
             // Three independent causes in one run: the refused validity, price table 3, and
             // freight of 12.00 against a calculated 10.00. All three requests are expected, which
             // shows that a request, unlike a refusal, doesn't end the checks.
             t.ValidadeRecusada = true;
             t.NovoPedido = true;
         },
         std::nullopt,
         {{70, Mensagem(R::ValidadeSemRecalculo), 0},
          {16, Mensagem(R::TabelaDiferente), 0},
          {102, Mensagem(R::FreteDivergente, {"12,00", "10,00"}), 0}}},
    };
    return casos;
}

// The parameter is the row's index, so the row itself is looked up inside the test.
class CasosVerificacoes : public VerificacoesDocumento, public ::testing::WithParamInterface<std::size_t> {};

// Posts the header, runs Prepara, runs the checks once and compares the outcome. Prepara comes
// second so that what it sets is not overwritten by the header values.
TEST_P(CasosVerificacoes, CadaPedidoTemSeuDesfecho) {
    const TCaso& c = Casos()[GetParam()];
    SCOPED_TRACE(c.Nome);
    if (!c.Cabecalho.empty()) {
        Define(H(), c.Cabecalho);
        H().Post();
    }
    // Calling an empty std::function throws std::bad_function_call, and many rows have none.
    if (c.Prepara)
        c.Prepara(*this, *t);
    const std::optional<std::string> desfecho = Verifica();
    // Comparing the optionals themselves keeps a silent stop (an empty string) apart from a run
    // that goes through (nullopt).
    EXPECT_EQ(desfecho, c.Recusa);
    if (!c.Recusa) {
        EXPECT_EQ(Pedidos(), c.Pedidos);
        // A run that goes through makes exactly one pass over the items; a refused or silently
        // stopped one must end before that pass begins.
        EXPECT_EQ(t->PassesItens, 1);
    } else {
        EXPECT_EQ(t->PassesItens, 0);
    }
}

// Range excludes its end, so the indexes run from 0 to size - 1 and a row added to the table
// becomes a test with no change here.
INSTANTIATE_TEST_SUITE_P(Pedidos, CasosVerificacoes, ::testing::Range<std::size_t>(0, Casos().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                             std::string nome;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name. The replacement goes byte by byte, so in UTF-8 an
                             // accented letter gives two underscores: "cobrança" becomes
                             // "cobran__a". The cast matters because std::isalnum is undefined for
                             // the negative values such bytes can have as plain char.
                             for (char ch : std::string(Casos()[i.param].Nome))
                                 nome += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             // The index keeps names unique even when two rows differ only in
                             // replaced characters. It also means that inserting a row renames the
                             // tests after it; the fourth row is "3_cliente_desativado".
                             return std::to_string(i.param) + "_" + nome;
                         });

} // namespace

namespace {

// The order by type and sequence makes the text comparison stable. In the result, columns are
// joined by bars and a null shows as nothing between them.
const char* const kLinhasAut =
    "SELECT TIPAUT, FILUSU, CODUSU, FLGEST, CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, TAXDES FROM KV_AUT"
    " ORDER BY TIPAUT, SEQUEN";

// Follows two requests through approval, completion and two further runs. A decided request is
// recognised by its type and text together, so it stays answered until the text changes.
TEST_F(VerificacoesDocumento, PedidoDecididoNaoVoltaEnquantoSeuTextoNaoMuda) {
    // The rate is part of the text, right-aligned in 11 characters: seven spaces and then "5,03".
    // The spacing has to match exactly.
    const std::string taxa503 = "O valor do desconto/acréscimo(itens) (       5,03% ) está fora limites deste plano.";
    const std::string serie = Mensagem(R::SerieNaoPermitida);
    Define(H(), {{"TAXDES", Variant(5.03)}, {"VLRDES", Variant(1.0)}, {"CODSER", Variant(std::string("C1"))}});
    H().Post();
    ASSERT_EQ(Verifica(), std::nullopt);
    ASSERT_EQ(Pedidos(), (TPedidos{{2, taxa503, 5.03}, {72, serie, 0}}));

    // The supervisor approves the rate; the series request stays pending and gets the last user identified.
    TDataSet& aut = Aut();
    // Moves the cursor to the rate request. It must stop the test on failure, because the approval
    // below would otherwise land on whichever row is current.
    ASSERT_TRUE(aut.Locate("TIPAUT", Variant(2)));
    DefineValores(aut, {{"FLGEST", Variant(std::string("A"))},
                        {"FILUSU", Variant(std::string("001"))},
                        {"CODUSU", Variant(std::string("000041"))}});
    aut.Post();
    registrada.FilialAutorizador = "001";
    // Deliberately a different user from the approver 000041, so the rows show which of them the
    // completion touched: the approved one keeps 000041 and the pending one receives 000042.
    registrada.CodigoAutorizador = "000042";
    t->ComplementaAutorizacao();
    EXPECT_EQ(Consulta(kLinhasAut), "2|001|000041|A|001|O|00000012|001|000001|5,03\n"
                                    "72|001|000042|P|001|O|00000012|001|000001|\n");

    // The next run throws the pending row away and asks the series again, not the approved rate.
    ASSERT_EQ(Verifica(), std::nullopt);
    // The table holds no pending row while the data set still counts two: the series request asked
    // again exists, at this point, only in the data set.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KV_AUT WHERE FLGEST = 'P'"), "0\n");
    EXPECT_EQ(aut.RecordCount(), 2);
    EXPECT_EQ(Pedidos(), (TPedidos{{2, taxa503, 5.03}, {72, serie, 0}}));

    // Another rate is another text: asked again.
    Define(H(), {{"TAXDES", Variant(5.1)}});
    H().Post();
    ASSERT_EQ(Verifica(), std::nullopt);
    // The approval given for 5.03 remains as a row but doesn't cover 5.10, which gets a request of
    // its own. The series, still undecided, appears once and not once per run.
    EXPECT_EQ(Pedidos(),
              (TPedidos{{2, taxa503, 5.03},
                        {2, "O valor do desconto/acréscimo(itens) (       5,10% ) está fora limites deste plano.", 5.1},
                        {72, serie, 0}}));
}

// Calls AdicionaErro directly, after a run has left the document editable and with one request,
// then shows the two document states in which a run leaves no requests.
TEST_F(VerificacoesDocumento, AdicionaErroFilaCadaFalhaDoPedidoEditavel) {
    Define(H(), {{"CODSER", Variant(std::string("C1"))}});
    H().Post();
    ASSERT_EQ(Verifica(), std::nullopt);
    // The series request is the starting count for the sums below.
    ASSERT_EQ(Aut().RecordCount(), 1);
    TStringList decididos;
    // A decided key is the type, a bar and the text; it matches the call with type 7 and
    // "decidido" below.
    decididos.Add("7|decidido");
    // Two identical failures in one run give two rows; a decided key, a blank text give none.
    t->AdicionaErro("repetido", "001", "000020", "00", "UN", 8, decididos, 0);
    t->AdicionaErro("repetido", "001", "000020", "00", "UN", 8, decididos, 0);
    t->AdicionaErro("decidido", "", "", "", "", 7, decididos, 1.5);
    t->AdicionaErro("   ", "", "", "", "", 9, decididos, 0);
    t->AdicionaErro("desconto", "", "", "", "", 6, decididos, -2.5);
    TDataSet& aut = Aut();
    // One request from the run, two for the repeated text, none for the decided or the blank one,
    // and one for the discount: 1 + 2 + 0 + 0 + 1 = 4.
    EXPECT_EQ(aut.RecordCount(), 4);
    ASSERT_TRUE(aut.Locate("TIPAUT", Variant(8)));
    EXPECT_EQ(aut.FieldByName("CODMAT").AsString() + "|" + aut.FieldByName("CODTAM").AsString() + "|" +
                  aut.FieldByName("FLGEST").AsString() + "|" + aut.FieldByName("FLGEST_NOVO").AsString() + "|" +
                  aut.FieldByName("MODULO").AsString(),
              "000020|UN|P|P|OR");
    // A rate of 0 is stored as null, whereas a negative one, such as the -2.5 below, is kept with
    // its sign.
    EXPECT_TRUE(aut.FieldByName("TAXDES").IsNull());
    ASSERT_TRUE(aut.Locate("TIPAUT", Variant(6)));
    EXPECT_DOUBLE_EQ(aut.FieldByName("TAXDES").AsFloat(), -2.5);

    // An invoiced DAV, and one the screen does not let be edited, get nothing.
    Define(H(), {{"FLGEST", Variant(std::string("E"))}});
    // The series is still C1, which raised a request earlier, so the count of 0 shows both that
    // nothing new is asked and that the four earlier rows are gone.
    H().Post();
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(aut.RecordCount(), 0);
    Define(H(), {{"FLGEST", Variant(std::string("A"))}});
    H().Post();
    // The status went back to A just above, leaving this flag as the sole reason for the empty
    // list.
    t->Editavel = false;
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(aut.RecordCount(), 0);
}

// Checks the wording of the two plate questions. No answer is set, and both runs stop silently, so
// the recording screen doesn't answer Yes by default.
TEST_F(VerificacoesDocumento, PlacaDeOutroDonoPerguntaComAviso) {
    Placa("N", "F", "TRA1234")(*this, *t);
    EXPECT_EQ(Verifica(), "");
    // The leading "? " is how the recording screen marks a question among its notices.
    EXPECT_EQ(registrada.Avisos, std::vector<std::string>{"? " + kOutroDono + ". Deseja continuar mesmo assim?"});
    // Emptied so that the next comparison sees the second question alone.
    registrada.Avisos.clear();
    Placa("N", "F", "ZZZ9Z99")(*this, *t);
    EXPECT_EQ(Verifica(), "");
    EXPECT_EQ(registrada.Avisos, std::vector<std::string>{"? Placa não cadastrada. Continuar mesmo assim?"});
}

// The card plan's and the balance's marks are left for the closing rules, and the authorisation's notice is cleared.
TEST_F(VerificacoesDocumento, MarcasDoPlanoDeCartaoEDoSaldoFicamParaAsRegrasFinais) {
    // Plan 000090 also raises request 18, as the table shows; this test looks only at the marks
    // the run leaves on the document.
    Define(H(), {{"FILCODPLA", Variant(std::string("001000090"))},
                 {"FILPGT", Variant(std::string("001"))},
                 {"CODPGT", Variant(std::string("000090"))},
                 {"CLI_NUMDOC", Variant(std::string("12345678909"))}});
    H().Post();
    Exec("UPDATE kv_cli SET valor1 = 50 WHERE numdoc = '12345678909'");
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_TRUE(t->PlanoCartao);
    EXPECT_FALSE(t->ItensApenasOrcamento);
    EXPECT_DOUBLE_EQ(t->SaldoAtualCliente, 50);
    EXPECT_EQ(registrada.RestricoesLimpas, 1);
}

// The seller row starts with only its seller and key; the completion must add the document's
// branch, type and number.
TEST_F(VerificacoesDocumento, ComplementaVendedoresCompletaOsVendedoresNovos) {
    Sessao().UsuarioFilial = "001";
    ASSERT_EQ(Verifica(), std::nullopt);
    TDataSet& vdd = Vdd();
    vdd.Append();
    DefineValores(vdd, {{"FILVDD", Variant(std::string("001"))},
                        {"CODVDD", Variant(std::string("000010"))},
                        {"CHAVE", Variant(std::string("001000010T"))}});
    vdd.Post();
    t->ComplementaVendedores();
    // The filter is on the document number that the completion writes, so a row left incomplete
    // would give an empty result and fail, not a line with blanks.
    EXPECT_EQ(Consulta("SELECT CODFIL, FILPED, TIPPED, NUMPED, FILVDD, CODVDD FROM KV_VDD"
                       " WHERE NUMPED = '00000012'"),
              "001|001|O|00000012|001|000010\n");
}

} // namespace

namespace {

// The window's own answers to the checks: the authorisation dialog's notice cleared, the refused field's page brought
// forward.
using JanelaVerificacoes = korvel::test::VerificacoesPedix;

TEST_F(JanelaVerificacoes, MarcasDoPlanoDeCartaoLimpamOAvisoDaAutorizacao) {
    // Takes the recording screen away, so the window itself responds to the checks.
    t->UsaTela(nullptr);
    // Leftover text from an earlier authorisation; without it, an empty label at the end would
    // prove nothing.
    Autorizacao().lbRestricao->setText("restrição anterior");
    Define(H(), {{"FILCODPLA", Variant(std::string("001000090"))},
                 {"FILPGT", Variant(std::string("001"))},
                 {"CODPGT", Variant(std::string("000090"))},
                 {"CLI_NUMDOC", Variant(std::string("12345678909"))}});
    H().Post();
    Exec("UPDATE kv_cli SET valor1 = 50 WHERE numdoc = '12345678909'");
    ASSERT_EQ(Verifica(), std::nullopt);
    EXPECT_TRUE(Autorizacao().lbRestricao->text().isEmpty());
}

// Each refusal must bring forward the tab holding its field, so both tab widgets first go to pages
// other than the expected ones.
TEST_F(JanelaVerificacoes, RecusaTrazAPaginaDoCampo) {
    t->UsaTela(nullptr);
    Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(&Controle<QWidget>(*t, "FichaItens"));
    Controle<QTabWidget>(*t, "pgEndereco").setCurrentWidget(&Controle<QWidget>(*t, "FichaDestino"));
    // The vehicle's plate is required and none is typed.
    Exec("UPDATE kv_cfg SET usa_placa_orcamento = 'O', vinculo_placa_orcamento = 'N'");
    // The plate setting was changed straight in the database, so the settings query has to read it
    // again before the run.
    dmPedix().qr_CFG.Close();
    dmPedix().qr_CFG.Open();
    // With the real window the plate comes from this field, not from PlacaDigitada as in the
    // table's rows.
    Controle<QLineEdit>(*t, "ed_Placas").clear();
    EXPECT_EQ(Verifica(), "Informe a placa do veículo");
    EXPECT_EQ(Controle<QTabWidget>(*t, "Fichario").currentWidget(), &Controle<QWidget>(*t, "FichaDados"));
    EXPECT_EQ(Controle<QTabWidget>(*t, "pgEndereco").currentWidget(), &Controle<QWidget>(*t, "ts_Veiculo"));

    // Set again because a failed EXPECT above doesn't stop the test, and this half must start away
    // from the items page.
    Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(&Controle<QWidget>(*t, "FichaDados"));
    // The plate is still required and still empty, yet the refusal is the delivery date's: that
    // check comes before the plate's.
    Define(H(), {{"DATENT", Variant::Null()}});
    H().Post();
    EXPECT_EQ(Verifica(), "A data de entrega não foi informada");
    EXPECT_EQ(Controle<QTabWidget>(*t, "Fichario").currentWidget(), &Controle<QWidget>(*t, "FichaItens"));
}

} // namespace
