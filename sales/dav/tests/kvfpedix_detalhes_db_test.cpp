// Detail rows of kit and tint items on the private cluster: created from the formula or the kit, stored and read
// back, recomputed, apportioned and removed; the component queries, the default tint product and the formula price.
#include "sales/dav/DocumentoPedix.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/PlanosProdutoTeste.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::string>;
using korvel::test::TTelaPedixRegistrada;

// The tax run and the cost routines of other areas recorded instead of run.
class TDocumentoDetalhes : public TDocumentoPedix {
public:
    using TDocumentoPedix::CalculaImpostos;
    using TDocumentoPedix::TDocumentoPedix;
    int Impostos = 0;
    void CalculaImpostos(TDataSet&, TDataSet& pItens, TDataSet&, bool) override {
        EXPECT_EQ(pItens.Name, "qr_IORXDET");
        ++Impostos;
    }
    void CalculaCustoEmbalagem(TDataSet&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&) override {}
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override {}
    void AplicaAcordoComercial(TDataSet&, TDataSet&) override {}
    int Reprecificacoes = 0;
    void DoAlteraTabela(bool) override { ++Reprecificacoes; }
};

Variant T(const std::string& v) {
    return Variant(v);
}

// DAV 00000018 of the demo with a tint item of quantity 2 (formula 001/1) and a kit item.
void InsereItensDav() {
    korvel::test::Exec(
        dmGeral().Db,
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, VLRCUS, FLGEST, PROMOC, TIPENT, FILRES, CODMUL, TIPDET, SIGNAT)"
        " VALUES ('001', 'O', '00000018', 1, 1, '001', '000140', '00', 'UN', 2, 50, 50, 100, 'A', 'N', '1',"
        " '001', 0, 'T', 0),"
        " ('001', 'O', '00000018', 2, 2, '001', '000150', '00', 'UN', 1, 40, 40, 40, 'A', 'N', '1', '001', 0,"
        " 'K', 0)");
    // the formula of the tint item comes with its manufacturing
    korvel::test::Exec(
        dmGeral().Db,
        "INSERT INTO KV_BSC (CODFIL, ID, FILPED, TIPPED, NUMPED, ITEPED, FLGEST, FLGORI, TIP_FORMULA, FILTIN,"
        " SEQTIN) VALUES ('001', 900, '001', 'O', '00000018', 1, 'A', 'O', 'P', '001', '1')");
}

// The document alone, on a data module of its own; its messages are recorded as "title: text".
class DetalhesPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Exec("SELECT carrega_demo_dav_tintas()");
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000011";
        doc = std::make_unique<TDocumentoDetalhes>(tela, dmGeral().Db);
        doc->Editavel = true;
        doc->FilialPedido = "001";
        doc->Precos.FilialPrecoTela = "001";
        doc->Precos.CodigoPrecoTela = "1";
        // the configuration's default tint product, as the screen reads it at its creation
        doc->ProdutoPadraoTinta = {"001", "000140", "00", "UN", "TINTA"};
        InsereItensDav();
        AbreDav();
    }
    void TearDown() override {
        for (TDataSet* d : Dm().DataSets())
            d->Close();
        doc.reset();
        if (dmGeral().Db.InTransaction())
            dmGeral().Db.Rollback();
        dmGeral().Db.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::vector<std::string> Consulta(const std::string& sql) { return korvel::test::Column(dmGeral().Db, sql); }
    TdmPedix& Dm() { return doc->Dados(); }
    Linhas Mensagens() const {
        Linhas m;
        for (size_t i = 0; i < tela.Avisos.size(); ++i)
            m.push_back(tela.Titulos[i] + ": " + tela.Avisos[i]);
        return m;
    }
    void AbreDav() {
        TdmPedix& dm = Dm();
        dm.AbreQueryPedido("001", "O", "00000018");
        dm.AbreQueryItens("001", "O", "00000018", "001", "1", "001", "IOR.NUMITE", false);
        ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
        DefineValores(Itens(), {{"VLRDES", Variant(10.0)}});
        Itens().Post();
    }
    TDataSet& Itens() { return Dm().qr_Item; }
    TDataSet& Detalhes() { return Dm().qr_IORXDET; }

    // The item's own columns handed to the detail routines, as the saving hands them.
    void Inclui(int numite) {
        ASSERT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        TDataSet& i = Itens();
        auto c = [&](const char* n) { return i.FieldByName(n).AsString(); };
        auto v = [&](const char* n) { return i.FieldByName(n).AsFloat(); };
        doc->IncluirDetalheItem(c("CODFIL"), c("NUMPED"), c("TIPPED"), numite, c("FILMAT"), c("CODMAT"), c("CODCOR"),
                                c("CODTAM"), c("FILTIN"), c("SEQTIN"), c("DESMAT"), v("VLRDES"), v("DESRAT"),
                                v("VLRFRE"), v("VLRSEG"), v("VLRCUS"), v("VLRENT"));
    }
    void Modifica(int numite) {
        ASSERT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        TDataSet& i = Itens();
        auto c = [&](const char* n) { return i.FieldByName(n).AsString(); };
        auto v = [&](const char* n) { return i.FieldByName(n).AsFloat(); };
        doc->ModificaDetalheItem(c("CODFIL"), c("NUMPED"), c("TIPPED"), numite, c("FILMAT"), c("CODMAT"), c("CODCOR"),
                                 c("CODTAM"), c("FILTIN"), c("SEQTIN"), v("VLRDES"), v("DESRAT"), v("VLRFRE"),
                                 v("VLRSEG"), v("VLRCUS"), v("VLRENT"));
    }
    // Column values of the detail rows of one item, in the dataset's order, joined by "/".
    std::vector<std::string> Coluna(int iteped, const char* coluna) {
        std::vector<std::string> v;
        TDataSet& d = Detalhes();
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName("ITEPED").AsInteger() == iteped)
                v.push_back(d.FieldByName(coluna).AsString());
        return v;
    }
    double Soma(int iteped, const char* coluna) {
        double soma = 0;
        TDataSet& d = Detalhes();
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName("ITEPED").AsInteger() == iteped)
                soma += d.FieldByName(coluna).AsFloat();
        return soma;
    }
    void Persiste() {
        dmGeral().Db.StartTransaction();
        doc->PersisteDetalheItem();
        dmGeral().Db.Commit();
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoDetalhes> doc;
};

TEST_F(DetalhesPedix, TintaGravaUmaLinhaPorLinhaAtivaDaFormula) {
    Exec("SELECT setval('sqiorxdet', 4710)");
    Inclui(1);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(doc->Impostos, 1);
    // by line kind, then line number; the inactive line 4 gets none
    EXPECT_EQ(Coluna(1, "ITETIN"), (Linhas{"2", "1", "3"}));
    EXPECT_EQ(Coluna(1, "SEQUEN"), (Linhas{"      4711", "      4712", "      4713"}));
    EXPECT_EQ(Coluna(1, "QTDITE"), (Linhas{"1", "1,54", "0,5"}));
    // every row shows the item's description until the rows are read again
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    const std::string desmat = Itens().FieldByName("DESMAT").AsString();
    EXPECT_EQ(Coluna(1, "DESMAT"), (Linhas{desmat, desmat, desmat}));
    EXPECT_NEAR(Soma(1, "VLRTOT"), 100, 1e-9);

    // Without a transaction nothing is written and the rows stay pending.
    try {
        doc->PersisteDetalheItem();
        FAIL() << "sem transação";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Erro ao persistir detalhes do itens. Transação não está aberta.");
    }
    EXPECT_TRUE(Detalhes().UpdatesPending());
    EXPECT_TRUE(Consulta("SELECT SEQUEN FROM KV_IORXDET WHERE NUMPED = '00000018'").empty());

    Persiste();
    EXPECT_EQ(Consulta("SELECT SEQUEN || '|' || ITETIN || '|' || QTDITE || '|' || FILTIN || SEQTIN || '|' ||"
                       " NVL(FILKIT, '-') || '|' || FILUSU || CODUSU FROM KV_IORXDET"
                       " WHERE NUMPED = '00000018' ORDER BY SEQUEN"),
              (Linhas{"      4711|2|1.0000|0011|-|001000011", "      4712|1|1.5400|0011|-|001000011",
                      "      4713|3|0.5000|0011|-|001000011"}));
    // Read again: the formula's description, the row values as item columns.
    EXPECT_FALSE(Detalhes().UpdatesPending());
    EXPECT_EQ(Coluna(1, "DESMAT"), (Linhas{"Verde Limão", "Verde Limão", "Verde Limão"}));
    EXPECT_EQ(Coluna(1, "NUMITE"), (Linhas{"      4711", "      4712", "      4713"}));
    EXPECT_EQ(Coluna(1, "ITEM_EXCLUIR"), (Linhas{"F", "F", "F"}));

    // The quantity doubles: every row follows, and the rows are apportioned again.
    EXPECT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    DefineValores(Itens(), {{"QTDITE", Variant(4.0)}, {"VLRCUS", Variant(200.0)}});
    Itens().Post();
    Modifica(1);
    EXPECT_FALSE(Detalhes().Filtered());
    EXPECT_EQ(Coluna(1, "QTDITE"), (Linhas{"2", "3,08", "1"}));
    EXPECT_NEAR(Soma(1, "VLRTOT"), 200, 1e-9);
    EXPECT_EQ(doc->Impostos, 2);
}

TEST_F(DetalhesPedix, KitPorDescricaoERemocaoNaProximaGravacao) {
    Inclui(2);
    EXPECT_EQ(Coluna(2, "CODMAT"), (Linhas{"000151", "000152", "000020"}));
    EXPECT_EQ(Coluna(2, "SEQKIT"), (Linhas{"3", "2", "1"}));
    EXPECT_EQ(Coluna(2, "FILKIT"), (Linhas{"001", "001", "001"}));
    EXPECT_EQ(Coluna(2, "FILTIN"), (Linhas{"", "", ""}));
    EXPECT_EQ(Coluna(2, "ITETIN"), (Linhas{"", "", ""}));
    EXPECT_EQ(Coluna(2, "QTDITE"), (Linhas{"1", "2", "1"}));
    Persiste();
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KV_IORXDET WHERE NUMPED = '00000018' AND ITEPED = 2"), Linhas{"3"});

    // Cancelled: gone from the screen at once, from the database with the next store.
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(2)));
    doc->ApagaDetalheItem(Itens());
    EXPECT_FALSE(Detalhes().Filtered());
    EXPECT_TRUE(Coluna(2, "SEQUEN").empty());
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KV_IORXDET WHERE NUMPED = '00000018' AND ITEPED = 2"), Linhas{"3"});
    Persiste();
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KV_IORXDET WHERE NUMPED = '00000018' AND ITEPED = 2"), Linhas{"0"});
}

TEST_F(DetalhesPedix, KitSemPrecoRecusaOItem) {
    Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, TIPPRO) VALUES ('001', '000053', 'Kit Sem Preço', 0)");
    Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) VALUES ('001', '000053', '00', 'UN', 'KSP')");
    Exec("INSERT INTO KV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, SEQUEN, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES"
         " ('001', '000053', '00', 'UN', 1, '001', '000030', '00', 'UN', 1)");
    Exec("INSERT INTO KV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV) VALUES"
         " ('001', 1, '001', '000053', '00', 'UN', 40)");
    Exec("UPDATE KV_IOR SET CODMAT = '000053' WHERE NUMPED = '00000018' AND NUMITE = 2");
    AbreDav();
    Inclui(2);
    EXPECT_EQ(Mensagens(), (Linhas{"Aviso: Item não pode ser inserido, pois está vinculado a um item de kit/tinta que "
                                   "está com preço zerado na tabela de preços."}));
    EXPECT_EQ(Itens().FieldByName("ITEM_EXCLUIR").AsString(), "T");
    EXPECT_EQ(doc->Impostos, 0);
    EXPECT_EQ(Coluna(2, "VLRTOT"), Linhas{"0"});
}

// A formula key holding an apostrophe: the recomputation still finds each row by its own key.
TEST_F(DetalhesPedix, ChaveComApostrofoFiltraSoASuaLinha) {
    Exec("INSERT INTO KV_TIN (CODFIL, SEQUEN, DESMAT, SISTIN) VALUES ('001', '1''A', 'Com apóstrofo', 0)");
    Exec("INSERT INTO KV_ITI (CODFIL, SEQUEN, NUMITE, TIPITI, FLGATI, FILCXS, ID_CXS, QTDITE)"
         " SELECT CODFIL, '1''A', NUMITE, TIPITI, FLGATI, FILCXS, ID_CXS, QTDITE FROM KV_ITI WHERE SEQUEN = '1'");
    Exec("UPDATE KV_BSC SET SEQTIN = '1''A' WHERE ID = 900");
    AbreDav();
    Inclui(1);
    EXPECT_EQ(Coluna(1, "SEQTIN"), (Linhas{"1'A", "1'A", "1'A"}));
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    DefineValores(Itens(), {{"QTDITE", Variant(1.0)}});
    Itens().Post();
    Modifica(1);
    EXPECT_EQ(Coluna(1, "QTDITE"), (Linhas{"0,5", "0,77", "0,25"}));
    EXPECT_FALSE(Detalhes().Filtered());
}

// The apportioning over rows of given weights (QTDITE × PRE_PRECOV), as one table.
TEST_F(DetalhesPedix, RateioSobrePesos) {
    struct TCaso {
        std::vector<double> pesos;
        double vlrdes, vlrcus, vlrent;
        Linhas esperadoDes, esperadoTot, esperadoUni;
        int gravacoes; // posts of the run: zeroing, shares and, only with a difference, the first row again
    };
    const TCaso casos[] = {
        {{1, 1, 1},
         10,
         100,
         10,
         {"3,34", "3,33", "3,33"},
         {"33,34", "33,33", "33,33"},
         {"3,3333", "3,3333", "3,3333"},
         7},
        {{1, 2}, 10, 0, 0, {"3,33", "6,67"}, {"0", "0"}, {"0", "0"}, 4},
        {{0, 0}, 10, 100, 10, {"0", "0"}, {"0", "0"}, {"0", "0"}, 2},
    };
    TDataSet& d = Detalhes();
    int gravacoes = 0;
    d.AfterPost = [&](TDataSet&) { ++gravacoes; };
    int iteped = 10;
    for (const TCaso& c : casos) {
        ++iteped;
        double base = 0;
        for (double peso : c.pesos) {
            d.Append();
            DefineValores(d, {{"CODFIL", T("001")},
                              {"SEQUEN", T("R" + std::to_string(iteped) + std::to_string(base))},
                              {"ITEPED", Variant(iteped)},
                              {"QTDITE", Variant(1.0)},
                              {"PRE_PRECOV", Variant(peso)}});
            d.Post();
            base += peso;
        }
        gravacoes = 0;
        doc->RateioSimplificadoDetalheItem(iteped, c.vlrdes, 0, 0, 0, c.vlrcus, c.vlrent, base);
        EXPECT_EQ(Coluna(iteped, "VLRDES"), c.esperadoDes) << iteped;
        EXPECT_EQ(Coluna(iteped, "VLRTOT"), c.esperadoTot) << iteped;
        EXPECT_EQ(Coluna(iteped, "VLRUNI"), c.esperadoUni) << iteped;
        EXPECT_EQ(Coluna(iteped, "VLRCUS"), c.esperadoTot) << iteped;
        EXPECT_EQ(gravacoes, c.gravacoes) << iteped;
        EXPECT_FALSE(d.Filtered());
    }
    d.AfterPost = {};
    // VLRITE: the unit share less the discount per unit; a row of quantity 0 keeps its unit share.
    d.Append();
    DefineValores(d, {{"CODFIL", T("001")},
                      {"SEQUEN", T("Q0")},
                      {"ITEPED", Variant(30)},
                      {"QTDITE", Variant(0.0)},
                      {"VLRUNI", Variant(7.5)},
                      {"VLRDES", Variant(1.0)}});
    doc->CalculaValorDetalheItem();
    EXPECT_EQ(d.FieldByName("VLRITE").AsFloat(), 7.5);
    DefineValores(d, {{"QTDITE", Variant(3.0)}});
    doc->CalculaValorDetalheItem();
    EXPECT_EQ(d.FieldByName("VLRITE").AsFloat(), 7.1667);
    d.Cancel();
}

TEST_F(DetalhesPedix, ComponentesDaFormulaEDoKit) {
    // A plain cell has none; check-only leaves the query closed.
    EXPECT_FALSE(doc->AbreComponentesItem("001", "000020", false, "", "", "UN", "00"));
    EXPECT_FALSE(Dm().qr_KITXGRA.Active());
    EXPECT_TRUE(doc->AbreComponentesItem("001", "000140", true, "1", "001", "UN", "00"));
    EXPECT_FALSE(Dm().qr_KITXGRA.Active());
    EXPECT_TRUE(doc->AbreComponentesItem("001", "000150", true, "", "", "UN", "00"));
    EXPECT_FALSE(Dm().qr_KITXGRA.Active());

    // Dispensing units: a base 1, a colourant of 0.77 five under SelfColor and 2.5 under ShotColor.
    auto dispensa = [&]() -> std::string {
        EXPECT_TRUE(Itens().Locate("NUMITE", Variant(1)));
        EXPECT_TRUE(doc->AbreComponentesItem("001", "000140", false, "1", "001", "UN", "00"));
        TDataSet& q = Dm().qr_KITXGRA;
        std::string s;
        for (q.First(); !q.Eof(); q.Next())
            s += q.FieldByName("TIPITI").AsString() + q.FieldByName("QTDDPS").AsString() + " ";
        return s;
    };
    EXPECT_EQ(dispensa(), "B1 C5 C1,62 ");
    Exec("UPDATE KV_TIN SET SISTIN = 1 WHERE SEQUEN = '1'");
    EXPECT_EQ(dispensa(), "B1 C2,5 C0,81 ");
    TDataSet& q = Dm().qr_KITXGRA;
    q.First();
    EXPECT_EQ(q.FieldByName("CODEXT").AsString(), "VL-01");
    EXPECT_EQ(q.FieldByName("QTDVEN").AsFloat(), 2);
    EXPECT_EQ(q.FieldByName("QTDTOT").AsFloat(), 1);
    EXPECT_EQ(q.FieldByName("ESTOQUE").AsFloat(), 10);
}

TEST_F(DetalhesPedix, PrecoDaFormula) {
    Exec("INSERT INTO KV_GRAXSC (CODFIL, ID, FILMAT, CODMAT, CODCOR, CODTAM, COD_BASE, PRECO_MIN) VALUES"
         " ('001', 6, '001', '000141', '01', '3,6L', 1, 95)");
    Exec("INSERT INTO KV_TIN (CODFIL, SEQUEN, DESMAT, ESPMAT, SISTIN) VALUES ('001', '9', 'Arredonda', 'A', 0),"
         " ('001', '8', 'Mínimo', 'M', 0), ('001', '7', 'Sem mínimo', NULL, 0)");
    // 10.004 and 5.006 price at 10.00 + 5.01; the inactive line neither prices nor weighs
    Exec("INSERT INTO KV_ITI (CODFIL, SEQUEN, NUMITE, TIPITI, FLGATI, FILCXS, ID_CXS, QTDITE) VALUES"
         " ('001', '9', 1, 'C', 'T', '001', 2, 1.0004), ('001', '9', 2, 'C', 'T', '001', 2, 0.5006),"
         " ('001', '9', 3, 'B', 'F', '001', 1, 1),"
         " ('001', '8', 1, 'B', 'T', '001', 6, 1), ('001', '8', 2, 'C', 'T', '001', 2, 2),"
         " ('001', '7', 1, 'B', 'T', '001', 1, 1), ('001', '7', 2, 'C', 'T', '001', 2, 2)");
    const struct {
        const char* sequen;
        double precov, vlrdif, pesbru, pesliq;
        const char* desmat;
    } casos[] = {{"9", 15.01, 0, 0, 0, "Arredonda"},
                 {"8", 95, 15, 4, 3.6, "Mínimo"},
                 {"7", 80, 0, 4, 3.6, "Sem mínimo"},
                 {"404", 0, 0, 0, 0, ""}};
    for (const auto& c : casos) {
        const TDadosTinta d = doc->ConsultaPrecoTinta("001", c.sequen, "001", "1");
        EXPECT_NEAR(d.PRECOV, c.precov, 1e-9) << c.sequen;
        EXPECT_NEAR(d.VLRDIF, c.vlrdif, 1e-9) << c.sequen;
        EXPECT_NEAR(d.PESBRU, c.pesbru, 1e-9) << c.sequen;
        EXPECT_NEAR(d.PESLIQ, c.pesliq, 1e-9) << c.sequen;
        EXPECT_EQ(d.DESMAT, c.desmat) << c.sequen;
        EXPECT_EQ(d.SEQUEN, c.precov == 0 ? "" : c.sequen) << c.sequen;
    }
}

} // namespace

namespace {

// The item pricing prices the default tint product by its formula: 0.5 × 60 + 0.77 × 10 + 0.25 × 8, above the base's
// minimum of 35.
TEST_F(DetalhesPedix, PrecoDoItemDeTintaPelaFormula) {
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    doc->AtualizaPreco("001", "000140", "00", "UN", "001", "1", "001", "000001", "001", 50, "N", "", "", 0, 0, false,
                       "001", "1", false, 2);
    EXPECT_NEAR(Itens().FieldByName("VLRENT").AsFloat(), 39.7, 1e-9);
    EXPECT_NEAR(Itens().FieldByName("VLRITE").AsFloat(), 39.7, 1e-9);
    EXPECT_EQ(Itens().FieldByName("PROMOC").AsString(), "N");
    // the typed value is kept when asked
    doc->AtualizaPreco("001", "000140", "00", "UN", "001", "1", "001", "000001", "001", 45, "N", "", "", 0, 0, false,
                       "001", "1", true, 2);
    EXPECT_NEAR(Itens().FieldByName("VLRENT").AsFloat(), 39.7, 1e-9);
    EXPECT_NEAR(Itens().FieldByName("VLRITE").AsFloat(), 45, 1e-9);
}

// A plan that keeps the prices compares a tint item with its formula's price (39.70), not with the product's.
TEST_F(DetalhesPedix, PlanoSemMudancaDePrecoComparaAFormula) {
    DefineValores(Dm().qr_Pedido, {{"PLA_PREINF", T("F")}});
    Dm().qr_Pedido.Post();
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    DefineValores(Itens(), {{"VLRITE", Variant(39.7)}, {"PROMOC", T("N")}});
    Itens().Post();
    std::string mensagem;
    doc->VerificaPrecosOrcamento(mensagem);
    EXPECT_EQ(mensagem, "");
    EXPECT_EQ(doc->Reprecificacoes, 0);
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    DefineValores(Itens(), {{"VLRITE", Variant(40.0)}});
    Itens().Post();
    doc->VerificaPrecosOrcamento(mensagem);
    EXPECT_EQ(mensagem,
              "Este plano não aceita mudanças no preço, os valores foram alterados para seus preços originais.");
    EXPECT_EQ(doc->Reprecificacoes, 1);
}

} // namespace

namespace {

using korvel::test::TPlanosTeste;

// Repricing every item with a new price of the kit: its detail rows are apportioned again over the new total.
TEST_F(DetalhesPedix, RepreciarOKitRateiaSeusDetalhes) {
    Inclui(2);
    Persiste();
    EXPECT_NEAR(Soma(2, "VLRUNI"), 40, 1e-3);
    Exec("UPDATE KV_PRE SET PRECOV = 55 WHERE FILPRE = '001' AND CODPRE = 1 AND CODMAT = '000150'");
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(2)));
    doc->AtualizaTodosPrecos("PRECOV", false, false);
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(2)));
    EXPECT_NEAR(Itens().FieldByName("VLRENT").AsFloat(), 55, 1e-9);
    EXPECT_NEAR(Soma(2, "VLRUNI"), 55, 1e-3);
    EXPECT_NEAR(Soma(2, "VLRTOT"), Itens().FieldByName("VLRCUS").AsFloat(), 1e-9);
    EXPECT_FALSE(Detalhes().Filtered());
    EXPECT_TRUE(Detalhes().UpdatesPending());
}

} // namespace

TEST_F(DetalhesPedix, DespesaOperacionalDaLinhaMaisEspecifica) {
    // base: its table and class, and one row more for the branch, which wins; yellow: a row for every table;
    // blue names no class, and no row applies to it
    Exec("UPDATE KV_PRO SET CLASS1 = CASE CODMAT WHEN '000141' THEN 'B' ELSE 'C' END"
         " WHERE CODMAT IN ('000141', '000142')");
    Exec("INSERT INTO KV_DOP (FILPRE, CODPRE, CODFIL, CLASS1, PERFIX, PERVAR) VALUES ('001', 1, NULL, 'B', 3, 4),"
         " ('001', 1, '001', 'B', 5, 6), (NULL, NULL, NULL, 'C', 7, 8), ('001', 2, NULL, NULL, 9, 9)");
    Inclui(1);
    EXPECT_EQ(Coluna(1, "CODMAT"), (Linhas{"000141", "000142", "000143"}));
    EXPECT_EQ(Coluna(1, "PEROPEFIX"), (Linhas{"5", "7", "0"}));
    EXPECT_EQ(Coluna(1, "PERVAR"), (Linhas{"6", "8", "0"}));
    // read again after the store, by the detail rows' own query
    Persiste();
    EXPECT_EQ(Coluna(1, "PERFIX"), (Linhas{"5", "7", "0"}));
    EXPECT_EQ(Coluna(1, "PERVAR"), (Linhas{"6", "8", "0"}));
    EXPECT_EQ(Coluna(1, "PEROPEFIX"), (Linhas{"5", "7", "0"}));
}

namespace {

// What the screen itself reads: the default tint product at its creation and the plans window of the current item,
// over DAV 00000018 on the screen's data module.
class DetalhesTela : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_dav_tintas()");
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000011";
        frm.LeIniFile();
        tela = std::make_unique<TfrmPedix>();
        tela->Editavel = true;
        tela->Precos.FilialPrecoTela = "001";
        tela->Precos.CodigoPrecoTela = "1";
        tela->LeProdutoPadraoTinta();
        InsereItensDav();
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", "00000018");
        dm.AbreQueryItens("001", "O", "00000018", "001", "1", "001", "IOR.NUMITE", false);
    }
    void TearDown() override {
        for (TDataSet* d : dmPedix().DataSets())
            d->Close();
        tela.reset();
        dmGeral().Db.Close();
    }
    TDataSet& Itens() { return dmPedix().qr_Item; }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TfrmPedix> tela;
};

// The default tint product needs its grade cell.
TEST_F(DetalhesTela, ProdutoPadraoTintaPelaCelulaDaConfiguracao) {
    EXPECT_EQ(tela->ProdutoPadraoTinta.REFPRO, "TINTA");
    korvel::test::Exec(dmGeral().Db, "UPDATE KV_CFG SET CODMAT_TIN = '999999'");
    tela->LeProdutoPadraoTinta();
    EXPECT_EQ(tela->ProdutoPadraoTinta.FILMAT + tela->ProdutoPadraoTinta.REFPRO, "");
}

// A tint item hands its formula's key to the window; a kit item is a plain product there.
TEST_F(DetalhesTela, JanelaDePlanosRecebeAFormula) {
    TPlanosTeste planos;
    Registra<IPlanosProduto>(planos);
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    tela->btPlanoClick();
    EXPECT_EQ(planos.Argumentos, "TINTA|001|1|T|1|||T|001|1");
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(2)));
    tela->btPlanoClick();
    EXPECT_EQ(planos.Argumentos, "KITP|001|1|T|1|||F||");
    EXPECT_EQ(planos.Mostradas, 2);
    Desregistra<IPlanosProduto>();
}

} // namespace
