// The cash-closing and reduction Z writers against the test cluster: records saved through the DAOs the
// factory hands out, their rows read back.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUFechaCaixaSaveDAO.h"
#include "fiscal/documents/KVUReducaoZSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/domain/KVUFechaCaixa.h"
#include "shared/domain/KVUReducaoZ.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Holds what both writers need: a database with one ECF, a connection and a user. Fechamento
// builds a closing, Linha adds summary lines to it, Grava saves it in a transaction, and Linhas
// turns the stored rows into one string to compare.
class CaixaSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        // The serial is read back in numser by the totaliser test, where the reduction itself is
        // given none.
        d.Exec("INSERT INTO td_ecf (codtab, numecf, filecf, serecf) VALUES (1, '001', '001', 'BE0123456789')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        usuario = std::make_unique<TUsuario>("001000007");
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // A closing without summary lines. It only points to the fixture's user, so it must not
    // outlive the fixture.
    std::unique_ptr<TFechaCaixa> Fechamento() {
        auto f = std::make_unique<TFechaCaixa>();
        f->Filial = "001";
        f->NumeroECF = "001";
        f->DataAbertura = EncodeDateTime(2026, 3, 15, 8, 0, 0, 0);
        f->DataFechamento = EncodeDateTime(2026, 3, 15, 18, 30, 15, 0);
        f->DataOperacao = EncodeDate(2026, 3, 15);
        f->Usuario = usuario.get();
        f->COOAbertura = 10;
        f->COOFechamento = 55;
        // Both ids exceed the 32-bit range (2147483647), so a narrowing anywhere between object
        // and column would show in the row.
        f->IdInicio = 9000000001LL;
        f->IdFim = 9000000099LL;
        f->CaixaId = 3;
        f->CRO = 2;
        return f;
    }
    TResumoCaixa& Linha(TFechaCaixa& f, TEnumCaixaOrigem origem, TEnumTipoMeio meio, const std::string& codigo,
                        const std::string& condicao = "", const std::string& serie = "") {
        auto r = std::make_unique<TResumoCaixa>();
        r->Origem = origem;
        r->TipoMeio = meio;
        r->Codigo = codigo;
        r->Condicao = condicao;
        r->Serie = serie;
        r->Valor = Currency(10);
        // Taken before the move, which leaves r empty. The object itself stays where it is, so the
        // returned reference is good for as long as f.Resumo keeps the line.
        TResumoCaixa& l = *r;
        f.Resumo.Add(std::move(r));
        return l;
    }
    // Commits whatever the result says, because the DAO reports failures through TRetorno. The
    // test of bad summary codes depends on this to see the rows written before the error.
    TRetorno Grava(TFechaCaixa& f) {
        auto dao = TFabricaLojaneDAO::GetFechaCaixaSaveDAO(con.get());
        con->StartTransaction();
        TRetorno r = dao->PersisteFechaCaixa(f, nullptr);
        con->Commit();
        return r;
    }
    // Expects a query with one text column. Rows are sorted by their text, so expected strings
    // follow that order and not the order of insertion; no rows give an empty string.
    std::string Linhas(const std::string& sql) {
        return d.Texto("SELECT coalesce(string_agg(l, '|' ORDER BY l), '') FROM (" + sql + ") AS t(l)");
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TUsuario> usuario;
};

TEST_F(CaixaSave, ClosingRowWithItsKeyAndValues) {
    auto f = Fechamento();
    TRetorno r = Grava(*f);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_FALSE(f->Sequen.empty());
    // concat_ws leaves out nulls, which would shift the later values, so the column that may be
    // null gets a coalesce. The user key "001000007" is split into 001 and 000007.
    EXPECT_EQ(Linhas("SELECT concat_ws(',', sequen, numecf, databe, datfec, filusu, codusu, vlrfec, vlrdif, "
                     "coalesce(arqcai, 'N'), cupini, cupfim, id_ini, id_fim, datope, cai_id, cnt_ro) FROM tr_cai"),
              f->Sequen + ",001,2026-03-15 08:00:00,2026-03-15 18:30:15,001,000007,0.0000,0.0000,N,10,55,9000000001,"
                          "9000000099,2026-03-15 00:00:00,3,2");
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_cai"), 0);

    // The same branch, ECF, moment and user again: nothing written, the new record's key untouched.
    auto outro = Fechamento();
    // A marker value: had the writer assigned a key before finding the duplicate, it would be
    // gone.
    outro->Sequen = "intocado";
    // Gives the refused closing a line to write, so that the empty kv_cai below shows the lines
    // are skipped along with the closing row.
    Linha(*outro, TEnumCaixaOrigem::coVenda, TEnumTipoMeio::tmMoedaCorrente, "");
    r = Grava(*outro);
    // A duplicate is a result of its own with an empty message, not tfErro, so callers can tell a
    // repeated save from a failed one.
    EXPECT_EQ(r.Tipo, tfJaExiste);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(outro->Sequen, "intocado");
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM tr_cai"), 1);
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_cai"), 0);

    // A second later is another closing.
    outro->DataFechamento = EncodeDateTime(2026, 3, 15, 18, 30, 16, 0);
    // The closing moment counts to the second when duplicates are sought: 18:30:16 does not match
    // the stored 18:30:15, and the same object is accepted.
    EXPECT_EQ(Grava(*outro).Tipo, tfOk);
}

TEST_F(CaixaSave, SummaryLinesPutTheMeansIntoItsOwnColumn) {
    auto f = Fechamento();
    using O = TEnumCaixaOrigem;
    using M = TEnumTipoMeio;
    // Cash goes into cambio, and its empty code is stored as 0, not null. The loyalty line below
    // shares that column with its code 12.
    Linha(*f, O::coVenda, M::tmMoedaCorrente, "");
    Linha(*f, O::coVenda, M::tmFidelidade, "12", "", "CF");
    // For a difference line the card letter comes from the means, D for debit and C for the POS
    // credit below; the condition "X" is not stored.
    Linha(*f, O::coDiferenca, M::tmCartaoDebito, "4", "X");
    Linha(*f, O::coDiferenca, M::tmPosCredito, "5", "X");
    // On a sale the card's condition is kept as it is: "3" lands in tipcar, where a difference
    // line would have C or D.
    Linha(*f, O::coVenda, M::tmCartaoCredito, "6", "3");
    // On a withdrawal the Serie field carries the cash code: "7" goes to codcai and codser stays
    // null, unlike the sale with "CF".
    Linha(*f, O::coSangria, M::tmMoedaCorrente, "", "", "7");
    // A cheque has no code; its condition "PRE" is what fills the cheque column.
    Linha(*f, O::coRecebimento, M::tmCheque, "", "PRE");
    Linha(*f, O::coVenda, M::tmOutros, "8");
    Linha(*f, O::coRecebimentoTerceiro, M::tmContaCorrente, "2");
    ASSERT_EQ(Grava(*f).Tipo, tfOk);
    // origem, codser, cartao, outros, cambio, cheque, tipccc, codcai, vlrlan, tipcar
    EXPECT_EQ(Linhas("SELECT concat_ws(',', origem, coalesce(codser, '-'), coalesce(cartao::text, '-'), "
                     "coalesce(outros::text, '-'), coalesce(cambio::text, '-'), coalesce(cheque, '-'), "
                     "coalesce(tipccc::text, '-'), coalesce(codcai::text, '-'), vlrlan, coalesce(tipcar, '-')) "
                     "FROM kv_cai WHERE codfil = '001' AND sequen = '" +
                     f->Sequen + "'"),
              "1,-,-,-,0,-,-,-,10.0000,-|"
              "1,-,-,8,-,-,-,-,10.0000,-|"
              "1,-,6,-,-,-,-,-,10.0000,3|"
              "1,CF,-,-,12,-,-,-,10.0000,-|"
              "2,-,-,-,-,PRE,-,-,10.0000,-|"
              "3,-,-,-,0,-,-,7,10.0000,-|"
              "9,-,4,-,-,-,-,-,10.0000,D|"
              "9,-,5,-,-,-,-,-,10.0000,C|"
              "T,-,-,-,-,-,2,-,10.0000,-");
}

TEST_F(CaixaSave, BadSummaryCodesFailAfterTheEarlierRows) {
    struct Caso {
        const char* Codigo;
        const char* Mensagem; // after the prefix and key
    };
    // An empty message means that only the prefix is compared; "ESCOLHA" has a fixed text, while
    // "X" need only fail.
    for (const Caso& c : {Caso{"ESCOLHA", "Código do meio de pagamento da contagem não localizado"}, Caso{"X", ""}}) {
        SCOPED_TRACE(c.Codigo);
        // Both cases save the same branch, ECF, moment and user, so without the delete the second
        // would end as tfJaExiste.
        d.Exec("DELETE FROM tr_cai; DELETE FROM kv_cai");
        auto f = Fechamento();
        f->Chave = "CHAVE1";
        // A good line ahead of the bad one, so that the counts below can tell a stop at the second
        // line (one row in each table) from a save that wrote no lines.
        Linha(*f, TEnumCaixaOrigem::coVenda, TEnumTipoMeio::tmMoedaCorrente, "");
        Linha(*f, TEnumCaixaOrigem::coVenda, TEnumTipoMeio::tmOutros, c.Codigo);
        TRetorno r = Grava(*f);
        EXPECT_EQ(r.Tipo, tfErro);
        const std::string prefixo = "Erro ao gravar o fechamento CHAVE1: ";
        EXPECT_EQ(r.Mensagem.substr(0, prefixo.size()), prefixo) << r.Mensagem;
        if (*c.Mensagem) {
            EXPECT_EQ(r.Mensagem, prefixo + c.Mensagem);
        }
        // The rows before the failure stay in the caller's transaction, which committed them here.
        EXPECT_EQ(d.Inteiro("SELECT count(*) FROM tr_cai"), 1);
        EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_cai"), 1);
    }
}

// Reuses the ECF, connection and Linhas of the closing tests. The Grava declared here hides the
// inherited one, so inside these tests the name takes a reduction only.
class ReducaoZSave : public CaixaSave {
protected:
    std::unique_ptr<TReducaoZ> Reducao() {
        auto z = std::make_unique<TReducaoZ>();
        z->Filial = "001";
        z->NumeroECF = "001";
        // The time of day is deliberate: the totaliser rows show datope at 00:00:00, so the writer
        // keeps only the day.
        z->DataOperacao = EncodeDateTime(2026, 3, 15, 23, 10, 0, 0);
        z->CRO = 2;
        z->CRZ = 41;
        z->QuantidadeNF = 12;
        z->CupomInicial = 100;
        z->CupomFinal = 150;
        z->GTInicial = Currency(1000);
        z->GTFinal = Currency(2500.5);
        // Totalizador adds to this list, so it has to be in place first. Left empty, it is the
        // case of a reduction without totalisers.
        z->SetTotalizadores(std::make_unique<TListaReducaoZTotalizador>());
        return z;
    }
    void Totalizador(TReducaoZ& z, const std::string& tipo, double aliquota, int ordem) {
        auto t = std::make_unique<TReducaoZTotalizador>();
        t->Tipo = tipo;
        t->Aliquota = Currency(aliquota);
        t->OrdemAliquota = ordem;
        t->ValorTotal = Currency(100);
        // Different from the total of 100, so that swapped columns would be noticed.
        t->ValorBase = Currency(90);
        z.Totalizadores()->Add(std::move(t));
    }
    TRetorno Grava(const TReducaoZ& z) {
        auto dao = TFabricaLojaneDAO::GetReducaoZSaveDAO(con.get());
        con->StartTransaction();
        TRetorno r = dao->PersisteReducaoZ(z);
        con->Commit();
        return r;
    }
    // Open days: this one, an earlier one of this ECF, a later one of it, the same day of ECF 002.
    void Dias() {
        d.Exec(R"(
INSERT INTO tr_ecf (codfil, numecf, cnt_rz, datope, cnt_ro) VALUES
  ('001', '001', 41, '2026-03-15', 2), ('001', '001', 40, '2026-03-14', 2), ('001', '001', 42, '2026-03-16', 2),
  ('001', '002', 7, '2026-03-15', 1);
)");
    }
    // Shows the open days as '-', which keeps a null flag from making the whole line null.
    std::string DiasFechados() {
        return Linhas("SELECT numecf || ' ' || to_char(datope, 'DD') || ' ' || coalesce(diafec, '-') FROM tr_ecf");
    }
};

TEST_F(ReducaoZSave, WithoutTotalisersClosesItsDayAndTheEarlierOnesOfItsECF) {
    Dias();
    auto z = Reducao();
    ASSERT_EQ(Grava(*z).Tipo, tfOk);
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ecf"), 0);
    // The 14th and 15th of ECF 001 are closed by one save; its 16th and the other ECF's 15th stay
    // open. The condition therefore needs both the ECF and an upper limit on the date.
    EXPECT_EQ(DiasFechados(), "001 14 X|001 15 X|001 16 -|002 15 -");
    // Closing the day also fills in the counters and grand totals on the existing row for CRZ 41,
    // where Dias had left them unset.
    EXPECT_EQ(Linhas("SELECT concat_ws(',', qtd_nf, interv, cupini, cupfim, gt_ini, gt_fim) FROM tr_ecf "
                     "WHERE cnt_rz = 41"),
              "12,2,100,150,1000.0000,2500.5000");
}

TEST_F(ReducaoZSave, TotalisersAsTheFilesNameThem) {
    // Dias is not called: the totaliser rows are written, and the save succeeds, without an open
    // day for this ECF set up by the test.
    auto z = Reducao();
    Totalizador(*z, "F", 0, 0);
    // A taxed rate is named by its hundredths in four digits, 7.5 as "0750" and 17 as "1700", with
    // type M. The S line follows the same rule, 5 as "0500", but keeps type S.
    Totalizador(*z, "T", 7.5, 2);
    Totalizador(*z, "T", 17, 1);
    Totalizador(*z, "S", 5, 3);
    // Given order 4, yet ISEN is stored with a null one: the order is kept for the lines with a
    // rate and dropped for the fixed names SUBS, ISEN and DESC.
    Totalizador(*z, "I", 0, 4);
    Totalizador(*z, "DT", 0, 0);
    ASSERT_EQ(Grava(*z).Tipo, tfOk);
    // Values of the reduction are repeated on each totaliser row: cntope is the last coupon, 150,
    // and vlr_gt the final grand total, 2500.5.
    EXPECT_EQ(Linhas("SELECT concat_ws(',', totali, tiptot, coalesce(ordali::text, '-'), datope, cnt_rz, cntope, "
                     "vlrtot, vlr_gt, numser, vlrbas, codser, cnt_ro) FROM kv_ecf"),
              "0500,S,3,2026-03-15 00:00:00,41,150,100.0000,2500.5000,BE0123456789,90.0000,CF,2|"
              "0750,M,2,2026-03-15 00:00:00,41,150,100.0000,2500.5000,BE0123456789,90.0000,CF,2|"
              "1700,M,1,2026-03-15 00:00:00,41,150,100.0000,2500.5000,BE0123456789,90.0000,CF,2|"
              "DESC,O,-,2026-03-15 00:00:00,41,150,100.0000,2500.5000,BE0123456789,90.0000,CF,2|"
              "ISEN,O,-,2026-03-15 00:00:00,41,150,100.0000,2500.5000,BE0123456789,90.0000,CF,2|"
              "SUBS,O,-,2026-03-15 00:00:00,41,150,100.0000,2500.5000,BE0123456789,90.0000,CF,2");

    // The same branch, ECF, day and CRO again.
    TRetorno r = Grava(*z);
    EXPECT_EQ(r.Tipo, tfJaExiste);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ecf"), 6);
}

TEST_F(ReducaoZSave, FailureIsReportedWithTheKey) {
    auto z = Reducao();
    z->Chave = "Z41";
    z->Filial = "0001"; // too long for the column
    Totalizador(*z, "F", 0, 0);
    TRetorno r = Grava(*z);
    EXPECT_EQ(r.Tipo, tfErro);
    // rfind from position 0 returns 0 only if the message starts with this text. The rest depends
    // on the failed statement and is left open.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar a Redução ZZ41:", 0), 0u) << r.Mensagem;
}

} // namespace
