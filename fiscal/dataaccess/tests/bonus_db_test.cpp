/*
 * Tests the bonus DAO against a real database: redeeming credits, saving bonuses and loading those
 * of a sale. The fixture seeds one partner with two redeemable credits among rows that must stay
 * untouched, and builds the transaction whose branch, user and voucher a redemption records. Tests
 * act through the DAO and then read kv_bon with plain SQL, so results do not depend on the code
 * under test. Credita restores the seed rows, which lets one test run several redemptions from the
 * same start.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUBonus.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace korvel::test;

// Partner 001/12 with credits of 30.00 (5 days old, sale 100) and 40.00 (2 days old, sale 200), and rows that
// are never redeemable: too old, before the first redeemable date, already redeemed, a reversal, another partner's.
class Bonus : public ::testing::Test {
protected:
    void SetUp() override {
        // The two limits are separate: validity is 30 days, and nothing dated earlier than ten
        // days ago may be redeemed. The row 20 days old is still within its validity and is ruled
        // out by the second limit alone.
        d.Exec("INSERT INTO kv_cfg (dias_bonus, data_bonus) VALUES (30, TRUNC(Agora()) - INTERVAL '10 days')");
        d.Exec("INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu) VALUES ('001', '000007', 'MARIA', 'Maria')");
        // Partner 12 carries a checkout key of branch 002, register 003 and number 41, which
        // SavingBonuses looks up. Partner 13 has none.
        d.Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, fil_ck, ecf_ck, cod_ck) VALUES"
               " ('001', '    12', 'Cliente', '002', '003', 41), ('001', '    13', 'Outro', NULL, NULL, NULL)");
        Credita();
        con = Conecta();
        // The DAO receives a bare pointer, so con has to stay alive as long as bonus is used.
        bonus = TFabricaLojaneDAO::GetBonusDAO(con.get());

        // The first three characters are the user's branch and the other six the code. Branch and
        // user differ from those of the seeded credits, so a test can tell which of them a new row
        // took.
        usuario = std::make_unique<TUsuario>("002000009");
        cliente.FilCli = "001";
        cliente.CodCli = "    12";
        voucher.Filial = "002";
        voucher.Sequen = "       555";
        transacao.Filial = "002";
        transacao.Usuario = usuario.get();
        // These are pointers to fixture members, which therefore have to live as long as the
        // transaction is used.
        transacao.Participante = &cliente;
        transacao.ContaCorrente = &voucher;
    }

    // Starts with a delete, so it can be called again within a test. Sale numbers are padded with
    // blanks to ten characters. The rows of sale 300 fall outside Estado by number, while the
    // reversal shares sale 100 with the first credit and is told apart by its negative amount.
    void Credita() {
        d.Exec("DELETE FROM kv_bon");
        d.Exec("INSERT INTO kv_bon (codfil, filusu, codusu, filcli, codcli, datope, datres, vlrlan, filven, seqven,"
               " tipbon, histor) VALUES"
               " ('001', '001', '000007', '001', '    12', Agora() - INTERVAL '5 days', NULL, 30, '001', '       100',"
               " 'C', 'primeira'),"
               " ('001', '001', '000007', '001', '    12', Agora() - INTERVAL '2 days', NULL, 40, '001', '       200',"
               " 'I', 'segunda'),"
               " ('001', '001', '000007', '001', '    12', Agora() - INTERVAL '40 days', NULL, 50, '001', '       300',"
               " 'C', 'vencida'),"
               " ('001', '001', '000007', '001', '    12', TRUNC(Agora()) - INTERVAL '20 days', NULL, 60, '001',"
               " '       300', 'C', 'anterior'),"
               " ('001', '001', '000007', '001', '    12', Agora() - INTERVAL '3 days', Agora(), 70, '001',"
               " '       300', 'C', 'resgatada'),"
               " ('001', '001', '000007', '001', '    12', Agora() - INTERVAL '3 days', NULL, -80, '001', '       100',"
               " 'C', 'estorno'),"
               " ('001', '001', '000007', '001', '    13', Agora() - INTERVAL '3 days', NULL, 90, '001', '       400',"
               " 'C', 'outro')");
    }

    std::unique_ptr<TConexaoLojaneBancoDAO> Conecta() {
        return TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }

    // The credits of sales 100 and 200: sale=amount, A open or F redeemed.
    std::string Estado() {
        // Within a sale the open part comes before the redeemed one. Splitting the 40.00 credit in
        // half thus reads "200=20.00A,200=20.00F".
        return d.Texto(
            "SELECT string_agg(trim(seqven) || '=' || vlrlan || CASE WHEN datres IS NULL THEN 'A' ELSE 'F' END,"
            " ',' ORDER BY seqven, datres NULLS FIRST) FROM kv_bon"
            " WHERE seqven IN ('       100', '       200') AND vlrlan > 0");
    }

    TBonus Pedido(Currency pValor) {
        TBonus b;
        b.Parceiro = std::make_unique<TParceiro>();
        b.Parceiro->FilCli = "001";
        b.Parceiro->CodCli = "    12";
        b.Valor = pValor;
        return b;
    }

    // Members are destroyed in reverse order, so the DAO goes first, then its connection, and the
    // database last.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TBonusDAO> bonus;
    std::unique_ptr<TUsuario> usuario;
    TParceiro cliente;
    TContaCorrente voucher;
    TTransacao transacao;
};

TEST_F(Bonus, RedeemingOpenCreditsOldestFirst) {
    struct Caso {
        int Valor;
        const char* Estado;
    };
    // The open total is 70. A request for 50 closes the older 30 and takes 20 of the 40, leaving
    // 20 open. The sign of the amount is ignored, 100 closes all there is and still succeeds, and
    // 0 closes nothing.
    const Caso casos[] = {
        {50, "100=30.00F,200=20.00A,200=20.00F"},
        {-50, "100=30.00F,200=20.00A,200=20.00F"},
        {70, "100=30.00F,200=40.00F"},
        {100, "100=30.00F,200=40.00F"},
        {0, "100=30.00A,200=40.00A"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Valor);
        // Each case needs the credits open again after the previous redemption.
        Credita();
        const TRetorno r = bonus->ResgataBonus(Pedido(c.Valor), transacao);
        EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
        // Counts rows in an unexpected state: the three named must still be open, and the
        // remaining one, "resgatada", must still be closed.
        EXPECT_EQ(Estado(), c.Estado);
        // The rows that are never redeemable stay as they were.
        EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_bon WHERE seqven IN ('       300', '       400')"
                            " AND (datres IS NULL) <> (histor = 'vencida' OR histor = 'anterior' OR histor = 'outro')"),
                  0);
    }
}

TEST_F(Bonus, ASplitCreditKeepsItsValidityAndSale) {
    ASSERT_EQ(bonus->ResgataBonus(Pedido(50), transacao).Tipo, tfOk);
    // the closed credits carry the voucher and the mark
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_bon WHERE datres IS NOT NULL AND dummy = 'B' AND filccc = '002'"
                        " AND seqccc = '       555' AND datres >= Agora() - INTERVAL '1 minute'"),
              2);
    // The open remainder takes branch and user from the transaction, but partner, type, history
    // and operation date from the credit it was split from. The date matters because validity
    // counts from it: a new one would give the remainder a longer life than the credit had.
    EXPECT_EQ(d.Texto("SELECT codfil || '|' || filusu || codusu || '|' || filcli || codcli || '|' || tipbon || '|' ||"
                      " histor || '|' || CASE WHEN datope = (SELECT datope FROM kv_bon WHERE histor = 'segunda' AND"
                      " datres IS NOT NULL) THEN 'mesma validade' END || '|' || NVL(dummy, '-')"
                      " FROM kv_bon WHERE seqven = '       200' AND datres IS NULL"),
              "002|002000009|001    12|I|segunda|mesma validade|-");
}

TEST_F(Bonus, TwoRedemptionsAtOnceNeverCloseOneCreditTwice) {
    // Locks belong to a transaction, so the competing redemption needs a connection and a DAO of
    // its own.
    auto outra = Conecta();
    auto outroBonus = TFabricaLojaneDAO::GetBonusDAO(outra.get());
    // The transaction stays open after the first redemption, so its changes are pending while the
    // second one starts.
    con->StartTransaction();
    ASSERT_EQ(bonus->ResgataBonus(Pedido(50), transacao).Tipo, tfOk);

    TRetorno segundo;
    std::thread t([&] {
        outra->StartTransaction();
        segundo = outroBonus->ResgataBonus(Pedido(50), transacao);
        outra->Commit();
    });
    // Gives the second redemption time to reach the locked rows before the commit. If it started
    // after the commit, it could see the open remainder of 20 as an ordinary credit, and the test
    // would no longer cover the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The commit has to come before the join: the thread waits for this transaction, so joining
    // first would never return.
    con->Commit();
    t.join();

    EXPECT_EQ(segundo.Tipo, tfOk) << segundo.Mensagem;
    // The second waited, found the two credits closed and wrote nothing.
    EXPECT_EQ(Estado(), "100=30.00F,200=20.00A,200=20.00F");
}

TEST_F(Bonus, SavingBonuses) {
    TBonus novo;
    novo.Filial = "003";
    novo.Usuario = std::make_unique<TUsuario>("001000007");
    novo.Parceiro = std::make_unique<TParceiro>();
    novo.Parceiro->FilCli = "001";
    novo.Parceiro->CodCli = "    13";
    novo.DataOperacao = EncodeDate(2026, 3, 4);
    novo.Valor = 12;
    novo.Tipo = TEnumTipoBonus::tbBonusVendedor;
    novo.Historico = "novo";
    TDocEmitido venda;
    venda.Filial = "003";
    venda.Sequen = "       777";
    novo.SetDocEmitido(&venda);
    // Nothing sets Sequenciador, DataInclusao or Update. The save therefore inserts, and the row
    // must come back with a generated number of ten characters and an inclusion date.
    TRetorno r = bonus->PersisteBonus(novo);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(d.Texto("SELECT filusu || codusu || '|' || filcli || codcli || '|' || TO_CHAR(datope, 'YYYY-MM-DD')"
                      " || '|' || vlrlan || '|' || filven || seqven || '|' || tipbon || '|' || length(sequen) ||"
                      " '|' || CASE WHEN datinc IS NOT NULL THEN 'incluida' END FROM kv_bon WHERE codfil = '003'"),
              "001000007|001    13|2026-03-04|12.00|003       777|V|10|incluida");

    // A partner the checkout registered is found by its checkout key.
    TBonus doCheckout;
    // Taken literally, "**2" and 13 match no seeded partner. The checkout key leads to partner
    // 001/12, and that code is what the row must store. No sale is set, so its branch stays null.
    doCheckout.Filial = "004";
    doCheckout.Usuario = std::make_unique<TUsuario>("001000007");
    doCheckout.Parceiro = std::make_unique<TParceiro>();
    doCheckout.Parceiro->FilCli = "**2";
    doCheckout.Parceiro->CodCli = "    13";
    auto ck = std::make_unique<TParceiroChaveCheckout>();
    ck->Filial = "002";
    ck->NumeroECF = "003";
    ck->Chave = 41;
    doCheckout.Parceiro->SetChaveCheckout(std::move(ck));
    doCheckout.Valor = 5;
    ASSERT_EQ(bonus->PersisteBonus(doCheckout).Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT filcli || codcli || '|' || NVL(filven, 'sem venda') FROM kv_bon WHERE codfil = '004'"),
              "001    12|sem venda");

    // An update writes the redemption columns only.
    const std::string sequen = d.Texto("SELECT sequen FROM kv_bon WHERE codfil = '003'");
    // Update makes the save change an existing row, found by branch and sequence number. User and
    // partner may be missing here, unlike in an insert.
    TBonus baixa;
    baixa.Filial = "003";
    baixa.Sequenciador = sequen;
    baixa.Valor = 7;
    baixa.DataResgate = EncodeDate(2026, 5, 6);
    baixa.SetContaCorrente(&voucher);
    baixa.Dummy = "B";
    baixa.Update = true;
    ASSERT_EQ(bonus->PersisteBonus(baixa).Tipo, tfOk);
    // The amount changes along with the redemption date, voucher and mark. The history is empty in
    // the object yet stays "novo" in the row, so an update does not clear what it leaves out.
    EXPECT_EQ(d.Texto("SELECT vlrlan || '|' || TO_CHAR(datres, 'YYYY-MM-DD') || '|' || filccc || seqccc || '|' ||"
                      " dummy || '|' || histor FROM kv_bon WHERE codfil = '003'"),
              "7.00|2026-05-06|002       555|B|novo");
}

TEST_F(Bonus, RefusedBonusesAreReportedNotRaised) {
    // Has a partner, so the check for the user is the one that refuses it.
    const auto semUsuario = [] {
        auto b = std::make_unique<TBonus>();
        b->Parceiro = std::make_unique<TParceiro>();
        return b;
    };
    const auto com = [](const char* pUsuario, const char* pFilCli, const char* pCodCli) {
        auto b = std::make_unique<TBonus>();
        b->Filial = "005";
        b->Usuario = std::make_unique<TUsuario>(pUsuario);
        b->Parceiro = std::make_unique<TParceiro>();
        b->Parceiro->FilCli = pFilCli;
        b->Parceiro->CodCli = pCodCli;
        b->Valor = 1;
        return b;
    };
    struct Caso {
        std::unique_ptr<TBonus> Bonus;
        const char* Mensagem;
    };
    // A null message marks the one case that must be saved. The user "001   " has a branch but a
    // blank code, and "**1" comes without a checkout key to look up, so both are refused.
    Caso casos[] = {
        {semUsuario(), "Usuário não informado."},
        {com("", "001", "    12"), "Usuário inválido."},
        {com("001   ", "001", "    12"), "Usuário inválido."},
        {com("001000007", "001", "    12"), nullptr},
        {com("001000007", "", ""), "Parceiro inválido."},
        {com("001000007", "001", "    99"), "Parceiro do bônus não encontrado."},
        {com("001000007", "**1", "    12"), "Parceiro do bônus não encontrado."},
    };
    // Cleared explicitly, so that the case does not depend on what a new TBonus holds as its user.
    casos[0].Bonus->Usuario.reset();
    auto semParceiro = com("001000007", "", "");
    semParceiro->Parceiro.reset();
    EXPECT_EQ(bonus->PersisteBonus(*semParceiro).Mensagem, "Erro ao persistir bônus: Parceiro não informado.");
    for (auto& c : casos) {
        const TRetorno r = bonus->PersisteBonus(*c.Bonus);
        if (c.Mensagem == nullptr) {
            EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
        } else {
            EXPECT_EQ(r.Tipo, tfErro);
            EXPECT_EQ(r.Mensagem, std::string("Erro ao persistir bônus: ") + c.Mensagem);
        }
    }

    // A list stops at its first failure; what was saved before stays.
    TListaObjetos<TBonus> lista;
    lista.push_back(com("001000007", "001", "    13"));
    lista.push_back(com("", "001", "    13"));
    lista.push_back(com("001000007", "001", "    13"));
    EXPECT_EQ(bonus->PersisteBonus(&lista).Mensagem, "Erro ao persistir bônus: Usuário inválido.");
    // One row, not two, shows that the third element was not tried. The filter on partner 13
    // leaves out the row saved for partner 12 by the accepted case above.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_bon WHERE codfil = '005' AND codcli = '    13'"), 1);
    // A null list means nothing to do and counts as success, for saving and redeeming alike.
    EXPECT_EQ(bonus->PersisteBonus(nullptr).Tipo, tfOk);
    EXPECT_EQ(bonus->ResgataBonus(nullptr, transacao).Tipo, tfOk);
}

// Reads one sale in its successive states, with the credit open, redeemed and saved back, and then
// a sale without credits and a missing document.
TEST_F(Bonus, CreditsOfASale) {
    TDocEmitido venda;
    venda.Filial = "001";
    venda.Sequen = "       100";
    auto lista = bonus->CarregaBonusVenda(&venda);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->size(), 1u); // the reversal of the same sale is left out
    const TBonus& b = *(*lista)[0];
    EXPECT_EQ(b.Filial, "001");
    EXPECT_EQ(Trim(b.Sequenciador).empty(), false);
    EXPECT_EQ(b.Valor, Currency(30));
    EXPECT_EQ(b.Tipo, TEnumTipoBonus::tbBonusCliente);
    EXPECT_EQ(b.Historico, "primeira");
    EXPECT_GT(b.DataInclusao.Val, 0);
    // A null date in the row is read as zero, which is how an open credit looks in the object.
    EXPECT_EQ(b.DataResgate.Val, 0);
    ASSERT_NE(b.Usuario, nullptr);
    EXPECT_EQ(b.Usuario->Apelido, "MARIA");
    ASSERT_NE(b.Parceiro, nullptr);
    EXPECT_EQ(b.Parceiro->RazaoSocial, "Cliente");
    // The bonus points to the caller's own document, not a copy, so venda must outlive the loaded
    // list.
    EXPECT_EQ(b.DocEmitido(), &venda);
    EXPECT_EQ(b.ContaCorrente(), nullptr); // still open

    // Once redeemed, the credit comes with the voucher that received it, kept by the bonus itself.
    ASSERT_EQ(bonus->ResgataBonus(Pedido(30), transacao).Tipo, tfOk);
    lista = bonus->CarregaBonusVenda(&venda);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->size(), 1u);
    // The bonus is moved out and the list destroyed before the voucher is read, which would fail
    // if the list owned the voucher.
    std::unique_ptr<TBonus> resgatado = std::move((*lista)[0]);
    lista.reset();
    const auto* lido = dynamic_cast<const TContaCorrente*>(resgatado->ContaCorrente());
    ASSERT_NE(lido, nullptr);
    // The voucher is a new object built from the row, not the fixture's one that the redemption
    // was given.
    EXPECT_NE(lido, &voucher);
    EXPECT_EQ(lido->Filial, "002");
    EXPECT_EQ(lido->Sequen, "       555");
    EXPECT_EQ(lido->Chave, "002       555");
    EXPECT_EQ(resgatado->Dummy, "B");
    // Saved back, the row keeps its voucher.
    resgatado->Update = true;
    ASSERT_EQ(bonus->PersisteBonus(*resgatado).Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT filccc || seqccc FROM kv_bon WHERE seqven = '       100' AND vlrlan > 0"),
              "002       555");

    venda.Sequen = "       999";
    // A sale without credits gives a null pointer, not an empty list, so callers have to test for
    // it.
    EXPECT_EQ(bonus->CarregaBonusVenda(&venda), nullptr);
    // Loading has no TRetorno to carry a refusal, so a missing document raises an exception,
    // unlike the saves above.
    try {
        bonus->CarregaBonusVenda(nullptr);
        FAIL() << "no refusal";
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "Erro ao carregar bônus da venda: Documento da venda não informado.");
    }
}

} // namespace
