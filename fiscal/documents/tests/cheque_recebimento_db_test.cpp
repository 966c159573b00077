// Cheques, receipts for other companies and store-credit vouchers against the test cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUChequeSaveDAO.h"
#include "fiscal/documents/KVUContaCorrenteDAO.h"
#include "fiscal/documents/KVURecebimentoDeTerceiroSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVURecebimentoDeTerceiro.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

// Checks what the DAOs for cheques, third-party receipts and store-credit vouchers write to and
// read from a PostgreSQL test database. The fixture keeps one checkout transaction, one user and
// one customer, whose values are then expected in the saved rows. Tests seed rows by SQL, build
// objects in the fixture's lists, call the DAO inside a transaction and read the columns back
// through d. The receipt tests derive from the cheque fixture to reuse its connection and
// transaction.
class Cheques : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        transacao.Filial = "001";
        transacao.NumeroECF = "005";
        // Larger than a 32-bit integer can hold, so the trn_id checks also show that the id is
        // stored without truncation.
        transacao.IdNoServidor = 9000000001LL;
        transacao.Fim = EncodeDateTime(2026, 3, 15, 10, 30, 0, 0);
        // A plain pointer to a fixture member: transaction and user live equally long, and nothing
        // here passes ownership.
        transacao.Usuario = &usuario;
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Gives the new cheque to the list and returns a reference to it. Tests hold such references
    // while adding more cheques, so the list has to keep each object at a fixed address.
    TCheque& NovoCheque(const std::string& pNumero) {
        auto c = std::make_unique<TCheque>();
        c->Filial = "001";
        c->CodigoBancario = "001";
        c->Agencia = "01234";
        c->NumeroConta = "0000012345";
        c->NumeroCheque = pNumero;
        c->Usuario = &usuario;
        c->Cliente = &cliente;
        // The bearer, unlike user and customer, is handed over to the cheque. Its code 3 is stored
        // as portad, with B as tipcob, since no other kind is set.
        c->AssumePortador(std::make_unique<TPortador>(3));
        cheques.Add(std::move(c));
        return *cheques[cheques.Count() - 1];
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TTransacao transacao;
    // Branch and user code in one key: 001 goes to filusu and 000007 to codusu. The customer's key
    // below splits in the same way, with the code's padding kept.
    TUsuario usuario{"001000007"};
    TParceiro cliente{"001    42"};
    TKorvelList<TCheque> cheques;
};

TEST_F(Cheques, KnownOnesUpdatedThenNewOnesInserted) {
    // The trigger notes each insert and update under a serial number. The final rows alone could
    // not show which statement ran first.
    d.Exec(R"(
INSERT INTO kv_chr (codfil, sequen, flgest, obslog) VALUES ('001', '        50', 'A', 'A'), ('001', '        51', 'A', 'A');
CREATE TABLE ordem_chr (n SERIAL, op TEXT, sequen TEXT);
CREATE FUNCTION anota_chr() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN INSERT INTO ordem_chr (op, sequen) VALUES (TG_OP, NEW.sequen); RETURN NEW; END $$;
CREATE TRIGGER tg_ordem_chr AFTER INSERT OR UPDATE ON kv_chr FOR EACH ROW EXECUTE FUNCTION anota_chr();
)");
    // The new cheque comes first in the list: the update still runs first.
    TCheque& novo = NovoCheque("000100");
    novo.ValorCheque = Currency(100);
    novo.ValorOriginal = Currency(100);
    TCheque& conhecido = NovoCheque("000101");
    conhecido.Sequen = "        50";
    // Update, together with the stored sequence, decides between updating and inserting; the new
    // cheque has neither.
    conhecido.Update = true;
    conhecido.SituacaoCheque = TEnumSituacaoCheque::scDepositado;
    conhecido.ObservacaoLog = "B";
    conhecido.ValorDiferenca = Currency(1.5);
    conhecido.Pagamento = EncodeDate(2026, 3, 16);
    TCheque& semObservacao = NovoCheque("000102");
    semObservacao.Sequen = "        51";
    // ObservacaoLog stays empty, yet the stored A is expected back with a line break after it: the
    // separator is appended even when there is no text to follow.
    semObservacao.Update = true;

    auto dao = TFabricaLojaneDAO::GetChequeSaveDAO(con.get());
    con->StartTransaction();
    dao->PersisteCheque(cheques, &transacao);
    con->Commit();

    // The sequence is assigned during the save and written back to the object, and the queries
    // below depend on it.
    ASSERT_FALSE(novo.Sequen.empty());
    EXPECT_EQ(d.Texto("SELECT string_agg(op || ' ' || trim(sequen), ';' ORDER BY n) FROM ordem_chr"),
              "UPDATE 50;UPDATE 51;INSERT " + Trim(novo.Sequen));
    // The log grows instead of being replaced: A, a line break, then B. The deposited situation is
    // stored as D.
    EXPECT_EQ(d.Texto("SELECT obslog || '|' || flgest || '|' || portad || tipcob || '|' || vlrdif || '|' || "
                      "pagame FROM kv_chr WHERE sequen = '        50'"),
              "A\r\nB|D|3B|1.50|2026-03-16 00:00:00");
    // An empty new observation keeps the stored one.
    EXPECT_EQ(d.Texto("SELECT obslog FROM kv_chr WHERE sequen = '        51'"), "A\r\n");
    // A tilde stands for NULL, so a new cheque has no update, operation or payment date and no
    // original bearer, although the transaction itself has an end time.
    EXPECT_EQ(d.Texto("SELECT COALESCE(atu_em::text, '~') || '|' || COALESCE(datope::text, '~') || '|' || "
                      "COALESCE(pagame::text, '~') || '|' || export || '|' || vlrche || '|' || vlrpre || '|' || "
                      "filusu || codusu || '|' || filcli || codcli || '|' || trn_id || '|' || "
                      "COALESCE(porori::text, '~') FROM kv_chr WHERE sequen = '" +
                      novo.Sequen + "'"),
              "~|~|~|F|100.00|100.00|001000007|001    42|9000000001|~");
}

TEST_F(Cheques, WithdrawalMovesEveryUncancelledMatchToTheBranchBearer) {
    // Row 1 is the plain match, row 2 is already cancelled through seqcan, row 3 is the same
    // cheque in another branch, and row 4 has a different number. Branch 001 names 8 and C as the
    // bearer for withdrawals.
    d.Exec(R"(
UPDATE td_fil SET porret = 8, tipcobret = 'C' WHERE codfil = '001';
INSERT INTO kv_chr (codfil, sequen, codbco, codage, numcon, numche, portad, tipcob, seqcan) VALUES
  ('001', '         1', '001', '01234', '0000012345', '000100', 3, 'B', NULL),
  ('001', '         2', '001', '01234', '0000012345', '000100', 3, 'B', '         9'),
  ('002', '         3', '001', '01234', '0000012345', '000100', 3, 'B', NULL),
  ('001', '         4', '001', '01234', '0000012345', '000101', 3, 'B', NULL);
)");
    TCheque& cheque = NovoCheque("000100");
    TRetorno r;
    auto dao = TFabricaLojaneDAO::GetChequeSaveDAO(con.get());
    con->StartTransaction();
    dao->PersisteRetiradaCheque(cheques, &transacao, r);
    con->Commit();

    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // Each entry is sequence, bearer and kind: 18C is row 1 moved to bearer 8 of kind C. Row 3
    // moves as well, so the match ignores the branch, while rows 2 and 4 keep 3B.
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(sequen) || portad || tipcob, ';' ORDER BY sequen) FROM kv_chr"),
              "18C;23B;38C;43B");
    // The cheque in memory must follow the database, or a later save of the same object would
    // write the old bearer back.
    EXPECT_EQ(cheque.Portador->Codigo, 8);
    EXPECT_EQ(cheque.Portador->TipoPortador, TEnumTipoPortador::tpCartoes);
}

TEST_F(Cheques, WithdrawalOfAnUnknownBranchFailsBeforeTheFirstCheque) {
    NovoCheque("000100");
    // Only the transaction's branch changes; the cheque still says 001. The failure shows that the
    // bearer is looked up by the transaction's branch.
    transacao.Filial = "009";
    TRetorno r;
    auto dao = TFabricaLojaneDAO::GetChequeSaveDAO(con.get());
    con->StartTransaction();
    dao->PersisteRetiradaCheque(cheques, &transacao, r);
    con->Rollback();
    // The failure arrives in r, not as an exception, so the caller has to inspect it before
    // committing.
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem,
              "Erro ao persistir Retirada de Cheque. \r\nMensagem: Filial não localizada. [PersisteRetiradaCheque].");
}

// Reuses the cheque fixture's transaction and user, which supply the date, the user and the till
// written to the receipts.
class RecebimentosDeTerceiro : public Cheques {
protected:
    // The list owns the receipt and the returned reference lets a test fill it in. An empty
    // pSequenciador makes a new receipt; a filled one names a stored row.
    TRecebimentoDeTerceiro& Novo(const std::string& pSequenciador) {
        auto r = std::make_unique<TRecebimentoDeTerceiro>();
        r->Filial = "001";
        r->Sequenciador = pSequenciador;
        r->Situacao = TEnumStatusRecebimentoTerceiro::rtPago;
        recebimentos.Add(std::move(r));
        return *recebimentos[recebimentos.Count() - 1];
    }
    TRetorno Grava() {
        TRetorno r;
        auto dao = TFabricaLojaneDAO::GetRecebimentoDeTerceiroSaveDAO(con.get());
        con->StartTransaction();
        dao->PersisteRecebimento(recebimentos, &transacao, r);
        // Commits whatever r says, so a test that finds no row afterwards knows that the DAO wrote
        // none, not that a rollback removed it.
        con->Commit();
        return r;
    }

    TKorvelList<TRecebimentoDeTerceiro> recebimentos;
};

TEST_F(RecebimentosDeTerceiro, NewOnesInsertedReversalsOnlyUpdated) {
    d.Exec("INSERT INTO kv_rtt (codfil, sequen, flgest, vlrpar) VALUES ('001', '        70', 'P', 50)");
    TRecebimentoDeTerceiro& estorno = Novo("        70");
    // Marks a reversal of the stored row 70. No amounts are set on it, so the 50.00 read back
    // shows that the update leaves the original value alone.
    estorno.Estorno = true;
    estorno.Situacao = TEnumStatusRecebimentoTerceiro::rtEstornado;
    TRecebimentoDeTerceiro& novo = Novo("");
    novo.ValorDocumento = Currency(100);
    // Discount and deductions are stored as one sum, 2 + 1 = 3.00, and additions with interest as
    // another, 0.50 + 0.25 = 0.75. The amounts agree: 100 - 3 + 0.75 = 97.75.
    novo.ValorDesconto = Currency(2);
    novo.ValorDeducoes = Currency(1);
    novo.ValorAcrescimos = Currency(0.5);
    novo.ValorJurosMultas = Currency(0.25);
    novo.ValorCobrado = Currency(97.75);
    novo.Barras = "8360000";

    const TRetorno r = Grava();
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    ASSERT_FALSE(Trim(novo.Sequenciador).empty());
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_rtt"), 2);
    // Date, user and till of the reversal come from the transaction, as the receipt itself carries
    // none of them.
    EXPECT_EQ(d.Texto("SELECT flgest || '|' || datest || '|' || filusu_est || codusu_est || '|' || ecfest || '|' || "
                      "vlrpar FROM kv_rtt WHERE sequen = '        70'"),
              "E|2026-03-15 10:30:00|001000007|005|50.00");
    // The inclusion and due dates were never set and are stored as NULL, not as a zero date; the
    // coupon number gets six dashes.
    EXPECT_EQ(d.Texto("SELECT vlrdes || '|' || vlracr || '|' || cupfis || '|' || flgest || '|' || tiprtt || '|' || "
                      "COALESCE(datinc::text, '~') || '|' || COALESCE(datven::text, '~') || '|' || datope || '|' || "
                      "trn_id || '|' || codbar || '|' || COALESCE(datest::text, '~') FROM kv_rtt WHERE sequen = '" +
                      novo.Sequenciador + "'"),
              "3.00|0.75|------|P|0|~|~|2026-03-15 10:30:00|9000000001|8360000|~");
}

TEST_F(RecebimentosDeTerceiro, UnknownSituationReported) {
    // A value outside the enumeration, forced by the cast, has no letter to be stored under, and
    // the save must report that instead of writing a row.
    Novo("        71").Situacao = static_cast<TEnumStatusRecebimentoTerceiro>(99);
    const TRetorno r = Grava();
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao gravar recebimento de terceiro: Opção de enumerador não implementada para "
                          "TEnumStatusRecebimentoTerceiro.");
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_rtt"), 0);
}

TEST_F(Cheques, VoucherOfHighestSequenceOfKindK) {
    // The rows share number, type and amount. Row 3 has the highest sequence but kind L, so row 2
    // is the one to find; its status F shows that status does not narrow the search.
    d.Exec(R"(
INSERT INTO kv_ccc (codfil, sequen, status, filusu, codusu, filcli, codcli, tipccc, vlrlan, numdoc, tiplan, porori,
                    numecf, datfis) VALUES
  ('001', '         1', 'A', '001', '000007', '001', '    42', 3, 10, 'VC1', 'K', 7, '005', '2026-03-15'),
  ('001', '         2', 'F', '001', '000007', '001', '    42', 3, 10, 'VC1', 'K', 7, '005', '2026-03-15'),
  ('001', '         3', 'A', '001', '000007', '001', '    42', 3, 10, 'VC1', 'L', 7, '005', '2026-03-15');
)");
    auto dao = TFabricaLojaneDAO::NewContaCorrenteDAO(con.get());
    // Document number, type and amount must all agree; the two calls at the end change one of them
    // each and get a null pointer.
    auto vale = dao->LerContaCorrenteValeCompra("VC1", 3, Currency(10));
    ASSERT_NE(vale, nullptr);
    EXPECT_EQ(vale->Chave, "001         2");
    EXPECT_EQ(vale->Status, TEnumContaCorrenteStatus::ccsFaturamento);
    EXPECT_EQ(vale->TipoLancamento, TEnumContaCorrenteTipoLanc::tlValeCompra);
    ASSERT_NE(vale->Usuario, nullptr);
    EXPECT_EQ(vale->Usuario->Chave, "001000007");
    ASSERT_NE(vale->Cliente, nullptr);
    EXPECT_EQ(vale->Cliente->FilCli + vale->Cliente->CodCli, "001    42");
    // The bearer comes from the porori column, and its key is just the code as text, without a
    // branch.
    EXPECT_EQ(vale->Portador->Codigo, 7);
    EXPECT_EQ(vale->Portador->Chave, "7");
    EXPECT_EQ(vale->Valor, Currency(10));
    EXPECT_EQ(vale->DataFiscal, EncodeDate(2026, 3, 15));
    // An object read from the database is marked as already stored, the same flag that makes the
    // cheque save choose an update.
    EXPECT_TRUE(vale->Update);

    EXPECT_EQ(dao->LerContaCorrenteValeCompra("VC1", 3, Currency(11)), nullptr);
    EXPECT_EQ(dao->LerContaCorrenteValeCompra("VC1", 4, Currency(10)), nullptr);
}

} // namespace
