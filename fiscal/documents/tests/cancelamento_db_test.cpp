// Cancelling a saved sale against the test cluster: marked cancelled or turned into a return, and the failures.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUCupomFiscalSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/Format.h"
#include "shared/domain/KVUCancelamento.h"
#include "shared/domain/KVUDevolucao.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace korvel::test;

// Runs CancelaDocumentoEmitido against a PostgreSQL test database holding two sales, a coupon
// saved through the DAO and a SAT sale inserted by SQL. The first test walks a table of cases: it
// resets the rows, fills a default cancellation of the coupon, lets the case change it, then
// compares the message, the returns added and the stored flags. The second test reads the columns
// a marked cancellation writes, then follows the same objects through a cancellation that becomes
// a return. The DAO works on con, while d prepares and reads the rows, so the first test ends its
// transaction before checking.
class Cancelamento : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        CadastroLeitura(d);
        // S1 and N1 exist so that a series resolves to a document model: the in-doubt cases get
        // different errors for N1 and for the coupon series CF.
        d.Exec("INSERT INTO td_ser (codser, desser, modnot) VALUES ('S1', 'SAT', '59'), ('N1', 'NFC-e', '65')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // The coupon COO 123, CRO 2 of printer 001, and a CF-e SAT 900 of checkout transaction 40.
        auto t = NovoCupom();
        con->StartTransaction();
        const TRetorno r = TFabricaLojaneDAO::GetCupomFiscalSaveDAO(con.get())->PersisteDocumentoEmitido(
            *t->Doc, &t->Configuracoes, nullptr, false);
        // Committed before the assertion, so a failed save does not leave the transaction open and
        // the later statements issued through d can see the coupon.
        con->Commit();
        ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
        cupom = t->Doc->Sequen;
        // CRO 0 and number 900 are what the SAT cases ask for. The number is stored padded to six
        // characters, while the cancellation passes it as plain 900.
        d.Exec("INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, flgnfe, trn_id, filcli, "
               "codcli, dathor) VALUES ('001', '       900', '001', 'S1', '   900', 0, 'A', '1', 40, '001', '    42', "
               "'2020-01-01')");
        // Links installation 3 and id 77 to checkout transaction 40. The pending-receipt case
        // supplies only 3 and 77, and reaches the SAT sale because that row also carries trn_id
        // 40.
        d.Exec("INSERT INTO kv_lid (codfil, numecf, trn_id, instal, vq7_id, tipope) VALUES "
               "('001', '001', 40, 3, 77, 'VENDA')");
        // An old date that belongs to neither sale, so a recalculated last purchase can be told
        // from an untouched one.
        d.Exec("UPDATE kv_cli SET ultcom = '2000-01-01' WHERE codcli = '    42'");
        dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdVazio);
    }
    void TearDown() override {
        // The DAO was created from con's raw pointer, so it is released before the connection.
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TDocEmitidoSaveDAO> dao;
    std::string cupom;
};

// One row of the decision table. Monta receives objects already filled with the defaults and
// changes only what sets its case apart.
struct TCasoCancelamento {
    const char* Caso;
    std::function<void(TCancelamento&, TTransacao&)> Monta;
    // Empty: tfOk.
    const char* Erro;
    // Returns added to the transaction.
    int Devolucoes;
    // FLGEST FLGNFE of the coupon and of the SAT sale afterwards, and the customer's last purchase date.
    const char* Vendas;
};

TEST_F(Cancelamento, CasesOfTheDecision) {
    const TCasoCancelamento casos[] = {
        {"the last coupon cancelled on the ECF is marked by its number and CRO",
         [](TCancelamento& c, TTransacao& t) {
             // Type, transaction kind and situation together select marking. The next case differs
             // only in the situation and yields a return instead.
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttCupomFiscal;
             t.Tipo = TEnumTipoTransacao::ttCancelamentoUltimoCF;
             c.Situacao = TEnumSituacaoCancelamento::scVendaCanceladaNoECF;
         },
         // the cancelled coupon no longer counts as the last purchase: the SAT sale of 2020 does
         "", 0, "C~ A1 2020-01-01"},
        {"any other coupon cancellation is a return of the whole coupon",
         [](TCancelamento& c, TTransacao& t) {
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttCupomFiscal;
             t.Tipo = TEnumTipoTransacao::ttCancelamentoUltimoCF;
             c.Situacao = TEnumSituacaoCancelamento::scOutros;
         },
         "", 1, "A~ A1 2000-01-01"},
        {"a pending receipt is matched through its checkout transaction and leaves the last purchase",
         [](TCancelamento& c, TTransacao&) {
             // Number 123 and CRO 2 stay from the defaults and match no S1 sale, so the C3
             // expected on the SAT row can only come from the link through transaction 40.
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttRecebePendencia;
             c.IdTransacaoCancelada = 77;
             c.Serie = "S1";
         },
         "", 0, "A~ C3 2000-01-01"},
        {"an authenticated CF-e SAT cancellation is marked with its cancelling key",
         [](TCancelamento& c, TTransacao&) {
             // With the SAT sale cancelled, the coupon is the latest purchase left, which moves
             // the date from 2000-01-01 to 2026-03-15.
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttSAT;
             c.Sefaz = TEnumCancelamentoSefaz::csAutenticado;
             c.Serie = "S1";
             c.NumeroNota = "900";
             c.CRO = 0;
         },
         "", 0, "A~ C3 2026-03-15"},
        {"a coupon series in doubt",
         [](TCancelamento& c, TTransacao&) {
             // Serie keeps its default CF, whose model 2D has no cancellation of this kind, so the
             // call fails before any document is looked up.
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttNFCe;
             c.Sefaz = TEnumCancelamentoSefaz::csDuvida;
         },
         "Cancelamento não disponível para esse modelo de documento (2D)", 0, "A~ A1 2000-01-01"},
        {"an NFC-e in doubt is queried only once its document is found",
         [](TCancelamento& c, TTransacao&) {
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttNFCe;
             c.Sefaz = TEnumCancelamentoSefaz::csDuvida;
             // N1 is registered as a series but no sale uses it: the model is accepted and the
             // search for the document then fails.
             c.Serie = "N1";
         },
         "Documento não encontrado.", 0, "A~ A1 2000-01-01"},
        {"an unknown SEFAZ state",
         [](TCancelamento& c, TTransacao&) { c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttNFCe; },
         "Identificador inválido para a comunicação com SEFAZ", 0, "A~ A1 2000-01-01"},
        {"an update that matches no row",
         [](TCancelamento& c, TTransacao&) {
             c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttNFCe;
             c.Sefaz = TEnumCancelamentoSefaz::csAutenticado;
             // Series CF and CRO 2 still fit the coupon; only the number is wrong. Zero updated
             // rows must be reported as an error, not as a cancellation.
             c.NumeroNota = "999";
         },
         "Cancelamento no banco de dados não atualizou nenhum registro. Operação cancelada!", 0, "A~ A1 2000-01-01"},
    };
    for (const auto& caso : casos) {
        // Undoes the previous case so that the order of the table does not matter. The CASE has no
        // ELSE, so the coupon's flgnfe goes back to NULL.
        d.Exec("UPDATE kv_ven SET flgest = 'A', flgnfe = CASE WHEN codser = 'S1' THEN '1' END, motcan = NULL, "
               "chvcan = NULL, satcan = NULL");
        d.Exec("UPDATE kv_cli SET ultcom = '2000-01-01' WHERE codcli = '    42'");
        TCancelamento c;
        c.Filial = "001";
        c.ECF = "001";
        c.Serie = "CF";
        c.NumeroNota = "123";
        c.CRO = 2;
        c.Observacao = "Desistência";
        c.Participante->FilCli = "001";
        c.Participante->CodCli = "    42";
        c.Usuario = std::make_unique<TUsuario>("001000009");
        c.ProtocoloDeCancelamento = "PC1";
        c.ChaveAcessoCancelamento = "CFe35260300000000000000590000000009001234567890";
        c.NumeroCFeSATCancelamento = 4321;
        TTransacao t;
        t.Filial = "001";
        t.NumeroECF = "001";
        t.NumeroInstalacao = 3;
        // Runs after the defaults, so whatever a case assigns wins.
        caso.Monta(c, t);
        con->StartTransaction();
        const TRetorno r = dao->CancelaDocumentoEmitido(c, t);
        // The caller owns the transaction: the result decides between commit and rollback, and the
        // queries below read what was left in the database.
        if (r.Tipo == tfOk)
            con->Commit();
        else
            con->Rollback();
        if (*caso.Erro) {
            EXPECT_EQ(r.Tipo, tfErro) << caso.Caso;
            // Built from c after Monta, so it follows the case: the unmatched update gives
            // [001-001-CF-999-2], the missing NFC-e [001-001-N1-123-2].
            const std::string inicio =
                "Erro ao cancelar Venda [001-001-" + c.Serie + "-" + c.NumeroNota + "-" + std::to_string(c.CRO) + "]: ";
            EXPECT_EQ(r.Mensagem, inicio + caso.Erro) << caso.Caso;
        } else {
            EXPECT_EQ(r.Tipo, tfOk) << caso.Caso << ": " << r.Mensagem;
        }
        // Checked for failures too: an operation that fails must not leave a return in the
        // caller's transaction.
        EXPECT_EQ(t.ListaDevolucao.Count(), caso.Devolucoes) << caso.Caso;
        // Ordering by series puts CF before S1. A cancelled coupon with NULL flgnfe beside an open
        // SAT sale reads "C~ A1"; without COALESCE the NULL would make string_agg drop the coupon
        // altogether.
        EXPECT_EQ(d.Texto("SELECT string_agg(flgest || COALESCE(flgnfe, '~'), ' ' ORDER BY codser) FROM kv_ven") + " " +
                      d.Texto("SELECT to_char(ultcom, 'YYYY-MM-DD') FROM kv_cli WHERE codcli = '    42'"),
                  caso.Vendas)
            << caso.Caso;
    }
}

TEST_F(Cancelamento, MarkedRowAndTheReturnOfTheWholeDocument) {
    TCancelamento c;
    c.Filial = "001";
    c.ECF = "001";
    c.Serie = "S1";
    // CRO is left unset and stays 0, which matches the cnt_ro of the SAT row.
    c.NumeroNota = "900";
    c.Observacao = "Desistência";
    c.Usuario = std::make_unique<TUsuario>("001000009");
    c.ProtocoloDeCancelamento = "PC1";
    c.DataHoraDeCancelamento = EncodeDateTime(2026, 3, 16, 10, 0, 0, 0);
    c.ChaveAcessoCancelamento = "CHV";
    c.NumeroCFeSATCancelamento = 4321;
    c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttSAT;
    c.Sefaz = TEnumCancelamentoSefaz::csAutenticado;
    TTransacao t;
    // Taken before both calls, so the last check shows that neither of them changed the coupon's
    // state.
    const std::string antes = d.Texto("SELECT flgest FROM kv_ven WHERE sequen = '" + cupom + "'");
    ASSERT_EQ(dao->CancelaDocumentoEmitido(c, t).Tipo, tfOk);
    // A single NULL column would turn the whole concatenation into NULL, so this also proves that
    // each of these columns was written.
    EXPECT_EQ(d.Texto("SELECT motcan || '|' || filusu || codusu || '|' || procan || '|' || datcan || '|' || chvcan || "
                      "'|' || satcan FROM kv_ven WHERE codser = 'S1'"),
              "Desistência|001000009|PC1|2026-03-16 10:00:00|CHV|4321");

    // Not authenticated: a return of every item of the coupon, for the cancelling partner.
    c.Serie = "CF";
    c.NumeroNota = "123";
    c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttNFCe;
    c.Sefaz = TEnumCancelamentoSefaz::csNaoAutenticado;
    c.Participante->Documento = "12345678909";
    c.Participante->RazaoSocial = "Maria";
    // The coupon was saved with CRO 2 while c still holds 0, so the row is brought into line for
    // the search to find it.
    d.Exec("UPDATE kv_ven SET cnt_ro = 0 WHERE sequen = '" + cupom + "'");
    t.Filial = "001";
    t.NumeroECF = "001";
    const TRetorno r = dao->CancelaDocumentoEmitido(c, t);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    ASSERT_EQ(t.ListaDevolucao.Count(), 1);
    const TDevolucao& dev = *t.ListaDevolucao[0];
    // The return points at its origin: branch plus sequence is the sale's key, and each item's key
    // adds the item number, as in the trailing 1 below.
    EXPECT_EQ(dev.Chave, "001" + cupom);
    EXPECT_EQ(dev.TipoOperacao, TEnumDevolucaoTipoOperacao::dtoDevolucaoCancelamento);
    EXPECT_FALSE(dev.MotivoObrigatorio);
    ASSERT_NE(dev.ParceiroTrn, nullptr);
    EXPECT_EQ(dev.ParceiroTrn->Documento, "12345678909");
    ASSERT_EQ(dev.Itens.Count(), 2);
    EXPECT_EQ(dev.Itens[0]->Chave, "001" + cupom + "1");
    EXPECT_EQ(dev.Itens[1]->NumiteDocOrigem, 2);
    // The first item is returned in its full quantity of 2, not merely listed.
    EXPECT_EQ(CurrToStr(dev.Itens[0]->QtdDevolver), "2");
    // A return leaves the sale itself open; only the transaction's list records the cancellation.
    EXPECT_EQ(d.Texto("SELECT flgest FROM kv_ven WHERE sequen = '" + cupom + "'"), antes);
}

} // namespace
