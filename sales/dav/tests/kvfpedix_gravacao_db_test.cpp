// The DAV written while it is typed, on the private cluster: header and items with their row versions, new
// items checked, removals, the refused item write, the sale sequence number, the print lock and the DAV-OS tasks.
#include "sales/dav/DocumentoPedix.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/ProximoNSU.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/base/KVUKorvelException.h"

#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>

namespace {

using korvel::test::Controle;
using korvel::test::TTelaPedixRegistrada;
using ::testing::HasSubstr;

// Records the recalculation chain instead of running it.
class TDocumentoGravacao : public TDocumentoPedix {
public:
    using TDocumentoPedix::CalculaImpostos;
    using TDocumentoPedix::CalculeTotal;
    using TDocumentoPedix::TDocumentoPedix;
    // Names of the overridden calculation methods in call order. A save that recalculated anything
    // would leave an entry here, so an empty list proves that it wrote the values as they stood.
    std::vector<std::string> Chamadas;
    void CalculeTotal(const std::string&, bool&) override { Chamadas.push_back("CalculeTotal"); }
    void CalculeFrete(bool, bool) override { Chamadas.push_back("CalculeFrete"); }
    void CalculaPlano() override { Chamadas.push_back("CalculaPlano"); }
    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Chamadas.push_back("CalculaImpostos"); }
};

// Goes through std::string, so the text form of Variant is chosen whatever other constructors
// could take a pointer.
Variant T(const char* v) {
    return Variant(std::string(v));
}

// Works on the current row: the caller has to append or locate it first. The Post is needed
// because the save reads posted rows, not a row still being edited.
void Define(TDataSet& d, const TValores& valores) {
    DefineValores(d, valores);
    d.Post();
}

// The document alone, on a data module of its own; its messages are recorded as "title: text".
class GravacaoPedix : public ::testing::Test {
protected:
    // The database is opened first, because the document is built on its connection. Editavel must
    // be true, since a document that is not editable writes nothing and the save tests would have
    // nothing to see.
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000001";
        doc = std::make_unique<TDocumentoGravacao>(tela, dmGeral().Db);
        doc->Editavel = true;
    }
    // The datasets are reached through doc, so they are closed before it is destroyed. A failed
    // ASSERT can leave a test in the middle of a transaction, hence the rollback before the
    // connection closes.
    void TearDown() override {
        for (TDataSet* d : Dm().DataSets())
            d->Close();
        doc.reset();
        if (dmGeral().Db.InTransaction())
            dmGeral().Db.Rollback();
        dmGeral().Db.Close();
    }

    TdmPedix& Dm() { return doc->Dados(); }
    // Pairs titles and notices by index, which is why LimpaMensagens clears the lists together:
    // emptying just one would attach old titles to new texts.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (size_t i = 0; i < tela.Avisos.size(); ++i)
            m.push_back(tela.Titulos[i] + ": " + tela.Avisos[i]);
        return m;
    }
    void LimpaMensagens() {
        tela.Avisos.clear();
        tela.Titulos.clear();
        tela.Tipos.clear();
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql, "<nada>"); }
    TDataSet& Cabecalho() { return Dm().qr_Pedido; }
    TDataSet& Itens() { return Dm().qr_Item; }

    // A new DAV 00000090 with its header to be inserted and no items.
    void NovoDav(int signat) {
        TdmPedix& dm = Dm();
        dm.AbreQueryPedido("001", "O", "");
        Cabecalho().Append();
        // DAV_GRAVAR asks the next save to write the header and INSERINDO makes that write an
        // insert; a successful save sets both back to F. SIGNAT is stored as given, so a test can
        // choose where the row version starts.
        Define(Cabecalho(), {{"CODFIL", T("001")},
                             {"TIPPED", T("O")},
                             {"NUMPED", T("00000090")},
                             {"FILCLI", T("001")},
                             {"CODCLI", T("000100")},
                             {"FILUSU", T("001")},
                             {"CODUSU", T("000011")},
                             {"FLGEST", T("A")},
                             {"VLRTOT", Variant(50.0)},
                             {"SIGNAT", Variant(signat)},
                             {"DAV_GRAVAR", T("T")},
                             {"INSERINDO", T("T")}});
        dm.AbreQueryItens("001", "O", "00000090", "001", "1", "001", "IOR.NUMITE", true);
    }
    // A new item as the item entry leaves it, complete unless the test changes it.
    void NovoItem(int numite, double vlrite, const TValores& outros = {}) {
        Itens().Append();
        // ITEM_INSERIR marks the row as not yet in the table and ITEM_EXCLUIR as not to be
        // removed. The four value columns start equal to vlrite.
        TValores v = {{"CODFIL", T("001")},        {"TIPPED", T("O")},          {"NUMPED", T("00000090")},
                      {"NUMITE", Variant(numite)}, {"ORDITE", Variant(numite)}, {"FLGEST", T("A")},
                      {"PROMOC", T("N")},          {"FILMAT", T("001")},        {"CODMAT", T("000020")},
                      {"CODCOR", T("00")},         {"CODTAM", T("UN")},         {"FILRES", T("001")},
                      {"QTDITE", Variant(1.0)},    {"QTDENT", Variant(0.0)},    {"VLRITE", Variant(vlrite)},
                      {"VLRENT", Variant(vlrite)}, {"VLRPGT", Variant(vlrite)}, {"VLRCUS", Variant(vlrite)},
                      {"TAXDES", Variant(0.0)},    {"MONTAR", T("F")},          {"CODMUL", Variant(0)},
                      {"TIPENT", T("1")},          {"FLGENC", T("F")},          {"PROSUG", T("F")},
                      {"ITEM_INSERIR", T("T")},    {"ITEM_EXCLUIR", T("F")},    {"SIGNAT", Variant(0)}};
        // Replaces or adds single columns. With {"VLRITE", 0.004} and vlrite 10, VLRITE becomes
        // 0.004 while VLRENT, VLRPGT and VLRCUS stay 10.
        for (const auto& [c, valor] : outros)
            v[c] = valor;
        Define(Itens(), v);
    }
    // Changes the dataset alone; the table follows at the next save. A failed ASSERT leaves this
    // helper but not the calling test, which then goes on without the change.
    void MudaItem(int numite, const TValores& valores) {
        ASSERT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        Define(Itens(), valores);
    }
    // The version the document holds in memory, while Item reads the stored one. Both are checked,
    // because a held version that lags behind gets the next write refused. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value. Locate also moves the current row.
    int VersaoItem(int numite) {
        EXPECT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        return Itens().FieldByName("SIGNAT").AsInteger();
    }
    // coluna is pasted in as an SQL expression, so it can be a column, a concatenation or
    // COUNT(*).
    std::string Item(int numite, const char* coluna) {
        return Texto("SELECT " + std::string(coluna) +
                     " FROM KV_IOR WHERE NUMPED = '00000090' AND NUMITE = " + std::to_string(numite));
    }
    // The flag is set again each time because the previous save cleared it; without it the save
    // would pass over the header and its version would stay.
    void GravaCabecalho() {
        Define(Cabecalho(), {{"DAV_GRAVAR", T("T")}});
        doc->GravaDavPreVenda("teste");
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    // Declared last, so it would be destroyed before the screen and the database it works on even
    // without the reset in TearDown.
    std::unique_ptr<TDocumentoGravacao> doc;
};

TEST_F(GravacaoPedix, NewDavThenOnlyChangedItemsAndVersionsMoveOn) {
    NovoDav(99997);
    NovoItem(1, 10);
    NovoItem(2, 20);
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(Texto("SELECT COUNT(*) || '/' || MAX(SIGNAT) FROM KV_ORC WHERE NUMPED = '00000090'"), "1/99997");
    // New items start at version 0: two rows with a sum of 0.
    EXPECT_EQ(Texto("SELECT COUNT(*) || '/' || SUM(SIGNAT) FROM KV_IOR WHERE NUMPED = '00000090'"), "2/0");
    EXPECT_EQ(Cabecalho().FieldByName("SIGNAT").AsInteger(), 99997);
    EXPECT_EQ(Cabecalho().FieldByName("DAV_GRAVAR").AsString() + Cabecalho().FieldByName("INSERINDO").AsString(), "FF");
    EXPECT_TRUE(doc->Chamadas.empty());
    // Called with no transaction open, the save starts and commits its own.
    EXPECT_FALSE(dmGeral().Db.InTransaction());

    // Item 1 marked written long ago: a price change of item 2 leaves it alone.
    Exec("UPDATE KV_IOR SET ATU_EM = TIMESTAMP '2001-01-01 00:00:00' WHERE NUMPED = '00000090'");
    MudaItem(2, {{"VLRITE", Variant(21.5)}});
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(Item(1, "TO_CHAR(ATU_EM, 'YYYY')"), "2001");
    // A rewrite stamps ATU_EM with the current time, so a year other than 2001 shows that the row
    // was written.
    EXPECT_NE(Item(2, "TO_CHAR(ATU_EM, 'YYYY')"), "2001");
    // Joined with || in SQL the price comes as text with its four decimals. Read alone, as in
    // Item(7, "VLRITE"), it comes as a plain number.
    EXPECT_EQ(Item(2, "VLRITE || '/' || SIGNAT"), "21.5000/1");
    EXPECT_EQ(VersaoItem(2), 1);
    EXPECT_EQ(VersaoItem(1), 0);
    // Nothing changed: nothing written.
    Exec("UPDATE KV_IOR SET ATU_EM = TIMESTAMP '2001-01-01 00:00:00' WHERE NUMPED = '00000090'");
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000090' AND ATU_EM > DATE '2002-01-01'"), "0");

    // Five header writes: five steps, through 99999 to 0.
    for (int i = 0; i < 5; ++i)
        GravaCabecalho();
    // 99997 goes to 99998, 99999, 0, 1 and 2. The two item saves before did not set DAV_GRAVAR and
    // so used up no step of the header.
    EXPECT_EQ(Texto("SELECT SIGNAT FROM KV_ORC WHERE NUMPED = '00000090'"), "2");
    EXPECT_EQ(Cabecalho().FieldByName("SIGNAT").AsInteger(), 2);

    // Another workstation writes the header and the item in between: the next writes are refused.
    TDbConnection outra;
    korvel::test::OpenTestConnection(outra, db);
    // The other connection passes the version it knows, 2, and the row ends at 3: the step is made
    // in the database, not by the writer. In the same way the item below goes from 1 to 2.
    outra.ExecSQL("UPDATE KV_ORC SET OBSORC = 'outro', SIGNAT = 2 WHERE NUMPED = '00000090'");
    outra.ExecSQL("UPDATE KV_IOR SET SIGNAT = 1 WHERE NUMPED = '00000090' AND NUMITE = 2");
    try {
        // The document still holds version 2 while the row is at 3. A refused header ends the save
        // with an exception; a refused item, tested further down, is told as a message instead.
        GravaCabecalho();
        ADD_FAILURE() << "header written over another user's change";
    } catch (const TKorvelException& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente."));
    }
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(Texto("SELECT OBSORC || SIGNAT FROM KV_ORC WHERE NUMPED = '00000090'"), "outro3");
    LimpaMensagens();
    // Takes the outdated header out of the next save. Otherwise it would be refused again and the
    // item's own conflict would never be reached.
    Define(Cabecalho(), {{"DAV_GRAVAR", T("F")}});
    MudaItem(2, {{"VLRITE", Variant(22.0)}});
    doc->GravaDavPreVenda("teste");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("Erro.: Erro ao persistir item:2.\r\n"));
    EXPECT_THAT(Mensagens()[0], HasSubstr("Registro foi alterado por outro usuário"));
    // The price is still 21.5, and the 2 comes from the other connection: the refused write left
    // no trace.
    EXPECT_EQ(Item(2, "VLRITE || '/' || SIGNAT"), "21.5000/2");
}

TEST_F(GravacaoPedix, ProfitabilityRewriteKeepsVersions) {
    NovoDav(1);
    NovoItem(1, 10);
    doc->GravaDavPreVenda("teste");
    MudaItem(1, {{"VLRITE", Variant(11.0)}});
    doc->GravaDavPreVenda("teste");
    ASSERT_EQ(Item(1, "SIGNAT"), "1");

    doc->ModoRentabilidade = true;
    // Called directly, GravaItens leaves its transaction open, so the caller has to commit or roll
    // back.
    doc->GravaItens();
    ASSERT_TRUE(dmGeral().Db.InTransaction());
    dmGeral().Db.Commit();
    // In this mode the rewrite puts L into DUMMY and leaves the version at 1. Had it moved on, the
    // document's copy would be outdated.
    EXPECT_EQ(Item(1, "DUMMY || SIGNAT"), "L1");
    EXPECT_EQ(VersaoItem(1), 1);
    // The mark goes to the table alone; the field in the dataset stays null.
    EXPECT_TRUE(Itens().FieldByName("DUMMY").IsNull());

    doc->ModoRentabilidade = false;
    MudaItem(1, {{"VLRITE", Variant(12.0)}});
    doc->GravaDavPreVenda("teste");
    EXPECT_TRUE(Mensagens().empty());
    // The ordinary save clears the mark again, shown as '-', and takes the version from 1 to 2.
    EXPECT_EQ(Item(1, "NVL(DUMMY, '-') || VLRITE || '/' || SIGNAT"), "-12.0000/2");
    EXPECT_EQ(VersaoItem(1), 2);
}

TEST_F(GravacaoPedix, NewItemsCheckedBeforeTheirInsert) {
    // The delivery type used for an item without one while the delivery panel is hidden. The
    // second case expects this 3 in TIPENT.
    TIniFile(ObtemArquivoIni()).WriteString("Config", "Transportadora", "3");
    struct TCaso {
        const char* nome;
        TValores valores;
        bool painelVisivel;
        bool inserido;
        const char* mensagem;
        const char* tipent;
    };
    // 0.004 is refused although it is not exactly 0, so the price rule works with a tolerance or a
    // rounded value. The two delivery cases differ just in the panel: hidden, the INI fills the
    // gap; visible, the user has to.
    const TCaso casos[] = {
        {"zero price", {{"VLRITE", Variant(0.004)}}, false, false, "Aviso: Valor unitário não pode ser zero.\r\n", ""},
        {"delivery type from the INI", {{"TIPENT", Variant::Null()}}, false, true, "", "3"},
        {"delivery type typed",
         {{"TIPENT", Variant::Null()}},
         true,
         false,
         "Aviso: Tipo de Entrega deve ser preenchido.\r\n",
         ""},
    };
    NovoDav(1);
    // Writes the header beforehand, so the saves in the loop have nothing but the item to deal
    // with.
    doc->GravaDavPreVenda("teste");
    int numite = 0;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        LimpaMensagens();
        doc->EntregaOculta = !c.painelVisivel;
        NovoItem(++numite, 10, c.valores);
        doc->GravaDavPreVenda("teste");
        ASSERT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        // A refused item keeps its insert mark, which is what makes the next save try it again.
        EXPECT_EQ(Itens().FieldByName("ITEM_INSERIR").AsString(), c.inserido ? "F" : "T");
        EXPECT_EQ(Item(numite, "COUNT(*)"), c.inserido ? "1" : "0");
        if (c.inserido) {
            EXPECT_EQ(Mensagens(), std::vector<std::string>{});
            EXPECT_EQ(Item(numite, "TIPENT"), c.tipent);
        } else {
            EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
            // Without this removal the refused item would be tried again in the next case and add
            // its message there.
            Itens().Delete();
        }
    }

    // Pending: tried again by every call, written once it is complete.
    NovoItem(7, 0, {{"VLRITE", Variant(0.004)}});
    doc->GravaDavPreVenda("teste");
    LimpaMensagens();
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Aviso: Valor unitário não pode ser zero.\r\n"});
    MudaItem(7, {{"VLRITE", Variant(5.0)}});
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(Item(7, "VLRITE"), "5");

    // Without a branch the answer is false before any other rule.
    NovoItem(9, 10, {{"CODFIL", Variant::Null()}, {"CODMAT", Variant::Null()}});
    LimpaMensagens();
    // The check is called directly on the current row. Both missing fields are told in one notice,
    // so it does not stop at the first.
    EXPECT_FALSE(doc->TodosItensPreenchidos(Itens()));
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0],
              "Aviso: Código da Filial deve ser preenchido.\r\nCódigo do Produto deve ser preenchido.\r\n");
}

TEST_F(GravacaoPedix, RemovalsAndLockedDavs) {
    NovoDav(1);
    for (int n = 1; n <= 4; ++n)
        NovoItem(n, 10 * n);
    doc->GravaDavPreVenda("teste");
    ASSERT_EQ(Texto("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000090'"), "4");
    // Dependent rows of items 2 and 3. Removing an item has to take these with it, or they would
    // remain without their item.
    Exec("INSERT INTO KV_IVEXIPE (CODFIL, TIPPED, NUMPED, NUMITE, SEQUEN, FLGEST) VALUES"
         " ('001', 'O', '00000090', 2, 1, 'A'), ('001', 'O', '00000090', 3, 2, 'A')");
    // Marking is enough: the row stays in the dataset until the save deletes it from the table and
    // then from the dataset, leaving two records.
    MudaItem(2, {{"ITEM_EXCLUIR", T("T")}});
    MudaItem(3, {{"ITEM_EXCLUIR", T("T")}});
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(Texto("SELECT STRING_AGG(CAST(NUMITE AS TEXT), ',' ORDER BY NUMITE) FROM KV_IOR"
                    " WHERE NUMPED = '00000090'"),
              "1,4");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_IVEXIPE WHERE NUMPED = '00000090'"), "0");
    EXPECT_EQ(Itens().RecordCount(), 2);

    // Printed or not editable: nothing is written, whatever changed.
    for (const bool impresso : {true, false}) {
        // Each pass applies one block alone: first printed but editable, then not printed and not
        // editable. Either must be enough by itself.
        doc->DavImpresso = impresso;
        doc->Editavel = impresso;
        MudaItem(1, {{"VLRITE", Variant(99.0)}});
        GravaCabecalho();
        EXPECT_EQ(Item(1, "VLRITE"), "10");
        // GravaCabecalho did ask for a header write, but the version is still the 1 it was
        // inserted with.
        EXPECT_EQ(Texto("SELECT SIGNAT FROM KV_ORC WHERE NUMPED = '00000090'"), "1");
    }
}

TEST_F(GravacaoPedix, RefusedItemWriteStaysPendingAndTheRestIsKept) {
    NovoDav(1);
    NovoItem(1, 10);
    NovoItem(2, 20);
    doc->GravaDavPreVenda("teste");
    // Fires on updates of item 2 alone. It is created after the first save, so the insert of both
    // items has already gone through.
    Exec(R"(CREATE FUNCTION recusa_item() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'item recusado'; END $$;
CREATE TRIGGER tg_recusa BEFORE UPDATE ON kv_ior FOR EACH ROW WHEN (NEW.numite = 2)
    EXECUTE FUNCTION recusa_item();)");

    // An own transaction: the header and item 1 are committed, item 2 waits with its earlier values; the error is
    // told as one the screen logs.
    MudaItem(1, {{"VLRITE", Variant(11.0)}});
    MudaItem(2, {{"VLRITE", Variant(21.0)}});
    Define(Cabecalho(), {{"OBSORC", T("gravado")}, {"DAV_GRAVAR", T("T")}});
    // In PostgreSQL a failed statement blocks its transaction until a rollback. Header and item 1
    // can be kept only if the failure of item 2 is undone apart from them.
    doc->GravaDavPreVenda("teste");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("Erro.: Erro ao persistir item:2.\r\n"));
    EXPECT_THAT(Mensagens()[0], HasSubstr("item recusado"));
    EXPECT_EQ(tela.Tipos, std::vector<TTipoMensagem>{TTipoMensagem::Erro});
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(Texto("SELECT OBSORC FROM KV_ORC WHERE NUMPED = '00000090'"), "gravado");
    EXPECT_EQ(Item(1, "VLRITE || '/' || SIGNAT"), "11.0000/1");
    EXPECT_EQ(Item(2, "VLRITE || '/' || SIGNAT"), "20.0000/0");
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(2)));
    // OLD_VLRITE2 keeps the price last written. As it is still 20 against a typed 21, the next
    // save sees the item as changed and tries it again.
    EXPECT_DOUBLE_EQ(Itens().FieldByName("OLD_VLRITE2").AsFloat(), 20);
    EXPECT_EQ(VersaoItem(2), 0);

    // Inside the caller's transaction the refusal ends the call.
    LimpaMensagens();
    dmGeral().Db.StartTransaction();
    try {
        // The caller's save must be all or nothing, so here the error is thrown on as well as
        // told. The rollback is left to the caller, who opened the transaction.
        doc->GravaDavPreVenda("teste");
        ADD_FAILURE() << "item left out of the caller's save";
    } catch (const TKorvelException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Erro ao persistir item:2."));
    }
    EXPECT_EQ(Mensagens().size(), 1u);
    dmGeral().Db.Rollback();

    Exec("DROP TRIGGER tg_recusa ON kv_ior");
    LimpaMensagens();
    doc->GravaDavPreVenda("teste");
    EXPECT_TRUE(Mensagens().empty());
    // The typed 21 was never lost: with the trigger gone, a plain save writes it, and the version
    // takes its first step, from 0 to 1.
    EXPECT_EQ(Item(2, "VLRITE || '/' || SIGNAT"), "21.0000/1");
    EXPECT_EQ(VersaoItem(2), 1);
}

TEST_F(GravacaoPedix, SaleSequenceNumber) {
    // With no counter row, the first draw has to create it and return 1.
    Exec("DELETE FROM KV_COD");
    TDbConnection& conexao = dmGeral().Db;
    conexao.StartTransaction();
    EXPECT_EQ(doc->ProximoNSU("001"), 1);
    EXPECT_EQ(doc->ProximoNSU("001"), 2);
    conexao.Commit();
    // Branch 001, table NSU, '-' for an empty CODSER and the last number drawn, 2.
    EXPECT_EQ(Texto("SELECT FILCOD || CODTAB || NVL(CODSER, '-') || ULTCOD FROM KV_COD"), "001NSU-2");

    // A second workstation waits on the row while the first holds its number.
    Exec("UPDATE KV_COD SET ULTCOD = 5");
    TDbConnection outra;
    korvel::test::OpenTestConnection(outra, db);
    outra.StartTransaction();
    outra.ExecSQL("UPDATE KV_COD SET ULTCOD = ULTCOD + 1 WHERE FILCOD = '001' AND CODTAB = 'NSU'");
    auto segunda = std::async(std::launch::async, [&] {
        // The worker draws through the connection alone: the screen's state belongs to the UI thread.
        conexao.StartTransaction();
        // The main thread must leave conexao alone until segunda.get() returns, as the connection
        // is in use here.
        const int n = ProximoNSU(conexao, "001");
        conexao.Commit();
        return n;
    });
    // A timeout means the worker is still blocked by the row lock. This must stay an EXPECT:
    // leaving the test here would destroy the future, which waits for the worker, which waits for
    // the lock that outra holds, and the test would hang.
    EXPECT_EQ(segunda.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    outra.Commit();
    // 5 stored, 6 taken by the other connection, 7 for this one. Reading the counter before the
    // lock was free would have given 6 twice.
    EXPECT_EQ(segunda.get(), 7);

    // The number is drawn once for a DAV created on the screen.
    NovoDav(4);
    doc->GravaDavPreVenda("teste");
    for (int vez = 0; vez < 2; ++vez) {
        doc->NsuPendente = true;
        conexao.StartTransaction();
        // The flag is raised in both rounds, but the second finds the DAV already numbered: it
        // clears the flag and draws nothing.
        doc->GravaNSU();
        conexao.Commit();
        EXPECT_FALSE(doc->NsuPendente);
    }
    // One draw after 7 gives 8, and one header write takes the version from 4 to 5. A second draw
    // would show 9/6.
    EXPECT_EQ(Texto("SELECT CODSEQ || '/' || SIGNAT FROM KV_ORC WHERE NUMPED = '00000090'"), "8/5");
    EXPECT_EQ(Cabecalho().FieldByName("SIGNAT").AsInteger(), 5);
    // Works because GravaNSU also brought the held version to 5; with 4 this write would be
    // refused.
    GravaCabecalho();
    EXPECT_EQ(Texto("SELECT SIGNAT FROM KV_ORC WHERE NUMPED = '00000090'"), "6");
}

// The print lock is the screen's: DAV 00000012 on the screen's data module.
class TravaImpressaoPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        Sessao().FilialAtual = "001";
        // Clears the lock before the screen opens the DAV, so the test starts from a known state.
        korvel::test::Exec(dmGeral().Db, "UPDATE KV_ORC SET ORCIMP = NULL WHERE NUMPED = '00000012'");
        tela = std::make_unique<TfrmPedix>();
        dmPedix().AbreQueryPedido("001", "O", "00000012");
    }
    // The datasets are closed while the screen still exists, and the connection last.
    void TearDown() override {
        for (TDataSet* d : dmPedix().DataSets())
            d->Close();
        tela.reset();
        dmGeral().Db.Close();
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TfrmPedix> tela;
};

TEST_F(TravaImpressaoPedix, PrintLock) {
    // The print lock as stored, and the printed state of the screen.
    std::string estado = "x";
    // Starting from "x" shows that the argument is overwritten: a null lock comes back as empty
    // text, not as the old content.
    tela->VerificaEstadoImp(estado);
    EXPECT_EQ(estado, "");
    korvel::test::Exec(dmGeral().Db, "UPDATE KV_ORC SET ORCIMP = 'T' WHERE NUMPED = '00000012'");
    // The lock was set by SQL after the header query was opened, so the answer has to come from
    // the table and not from the loaded row.
    tela->VerificaEstadoImp(estado);
    EXPECT_EQ(estado, "T");
    // Enabled beforehand, so the disabled button below can only be the work of the call without an
    // argument, which applies the lock to the screen.
    Controle<QToolButton>(*tela, "btnOk").setEnabled(true);
    tela->VerificaEstadoImp();
    EXPECT_FALSE(Controle<QToolButton>(*tela, "btnOk").isEnabled());
    EXPECT_FALSE(Controle<QToolButton>(*tela, "btnCopia").isEnabled());
    EXPECT_FALSE(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert);
}

// One item row whoever writes it: the partial save's insert of a new item, its rewrite of a changed one and the
// save's rewrite of every item leave the same columns with the same values (the write's time and the row's version
// apart); the note goes as the field holds it into the insert, as its plain text (ending in a line break) into a
// rewrite.
TEST_F(GravacaoPedix, EveryWriteOfAnItemLeavesTheSameRow) {
    // Turns the row into key=value pairs sorted by column name, so a column added later is
    // compared too without touching the test. Null columns are left out, and a value that becomes
    // null therefore shows as a missing pair.
    const auto linha = [&] {
        return Texto("SELECT STRING_AGG(C.KEY || '=' || C.VALUE, '|' ORDER BY C.KEY)"
                     "  FROM KV_IOR IOR, JSONB_EACH_TEXT(TO_JSONB(IOR)) C"
                     " WHERE IOR.NUMPED = '00000090' AND IOR.NUMITE = 1 AND C.VALUE IS NOT NULL"
                     "   AND C.KEY NOT IN ('atu_em', 'signat', 'observ')");
    };
    NovoDav(1);
    NovoItem(1, 10, {{"OBSERV_ITEM", T("entregar pela manhã")}, {"QTDITE", Variant(2.5)}, {"ENTREG", Variant(Date())}});
    doc->GravaDavPreVenda("teste");
    const std::string inserida = linha();
    // Makes sure the text really holds the row; two equal but empty results would otherwise pass
    // the comparisons below.
    EXPECT_THAT(inserida, HasSubstr("|qtdite=2.5000|"));
    EXPECT_EQ(Item(1, "OBSERV"), "entregar pela manhã");

    MudaItem(1, {{"VLRITE", Variant(11.0)}});
    doc->GravaDavPreVenda("teste");
    // An unchanged item is not rewritten, so the price goes to 11 and back to 10. The last rewrite
    // then leaves the inserted values, at the cost of two versions.
    MudaItem(1, {{"VLRITE", Variant(10.0)}});
    doc->GravaDavPreVenda("teste");
    EXPECT_EQ(linha(), inserida);
    EXPECT_EQ(Item(1, "OBSERV || '/' || SIGNAT"), "entregar pela manhã\r\n/2");

    // Rewrites the item although nothing changed, hence version 3. The note still ends in one line
    // break: repeated rewrites do not pile them up.
    doc->GravaItens();
    ASSERT_TRUE(dmGeral().Db.InTransaction());
    dmGeral().Db.Commit();
    EXPECT_EQ(linha(), inserida);
    EXPECT_EQ(Item(1, "OBSERV || '/' || SIGNAT"), "entregar pela manhã\r\n/3");
}

class TarefasPedix : public GravacaoPedix {
protected:
    void SetUp() override {
        GravacaoPedix::SetUp();
        // The default project for new tasks, seen as 0017 in the expected row: branch 001, project
        // 7.
        Exec("UPDATE KV_CFG SET FILPRJ = '001', SEQPRJ = '7'");
        TdmPedix& dm = Dm();
        dm.AbreQueryPedido("001", "S", "00000022");
        dm.AbreQueryItens("001", "S", "00000022", "001", "1", "001", "IOR.NUMITE", false);
        dm.AbreQueryTarefas("001", "S", "00000022");
        ASSERT_EQ(Itens().RecordCount(), 1);
        // Prepares the item in the dataset alone; nothing is saved, so GeraTarefas has to work
        // from these values and not from the stored item.
        Define(Itens(), {{"FLGSER", T("E")},
                         {"INSTAR", T("T")},
                         {"TECEQP", T("3")},
                         {"TARPRE", Variant(90)},
                         {"COBRAR", Variant(60)},
                         {"FLGSIT", Variant(1)}});
    }
    std::string Tarefa(const char* coluna) {
        return Texto("SELECT " + std::string(coluna) + " FROM KV_WOR WHERE NUMPED = '00000022' AND ITEPED = 1");
    }
};

TEST_F(TarefasPedix, TaskOfAnEquipmentServiceItem) {
    Exec("DELETE FROM KV_WOR");
    // SetUp opened this query before the rows were deleted, so it is opened again to see the empty
    // table.
    Dm().AbreQueryTarefas("001", "S", "00000022");
    dmGeral().Db.StartTransaction();
    doc->GeraTarefas();
    dmGeral().Db.Commit();
    EXPECT_EQ(Tarefa("COUNT(*)"), "1");
    EXPECT_FALSE(Trim(Tarefa("SEQUEN")).empty());
    // A null anywhere makes the whole concatenation null, so this also proves that each column is
    // filled. Technician "3" appears as 001000003, branch plus code padded to six digits; 9060 is
    // 90 and 60 from the item, and the closing 1000 is FLGSIT 1 followed by three zero times.
    EXPECT_EQ(Tarefa("CODFIL || FILPED || TIPPED || NUMPED || FILPRJ || SEQPRJ || FILRES || CODRES || FILTST || CODTST"
                     " || FILREG || CODREG || PRIORI || MODULO || CLATAR || FATURA || TIPTAR || TIPCWS || VERSAO"
                     " || TARPRE || COBRAR || CONCLU || PRICLI || FILCLI || CODCLI || FLGSIT || TARREA || TSTPRE"
                     " || TSTREA"),
              "001001S00000022"
              "0017"
              "001000003"
              "001000001"
              "001000001"
              "200D0AOS"
              "9060"
              "02"
              "001000100"
              "1000");
    EXPECT_EQ(Tarefa("DESTAR"), "Ordem de Serviço 001/00000022");
    const std::string texto = Tarefa("TAREFA");
    // rfind from position 0 matches at the start or not at all, which makes it a prefix test.
    EXPECT_EQ(texto.rfind("Ordem de Serviço: 001/00000022\n\nDados \n" + std::string(68, '-') + "\nProduto: ", 0), 0u);
    EXPECT_EQ(texto.find("Equipamento: "), std::string::npos);
    EXPECT_EQ(texto.find('\r'), std::string::npos);
    // 69 characters: the line break and the 68 dashes, with nothing after them.
    EXPECT_EQ(texto.substr(texto.size() - 69), "\n" + std::string(68, '-'));

    // "U": the times and the responsible follow the item.
    Dm().AbreQueryTarefas("001", "S", "00000022");
    // NINGUEM matches no technician, so the responsible is emptied instead of keeping the former
    // one. The count of 1 shows that the existing task was changed and no second one added.
    Define(Itens(), {{"INSTAR", T("U")}, {"TECEQP", T("NINGUEM")}, {"TARPRE", Variant(30)}, {"COBRAR", Variant(20)}});
    dmGeral().Db.StartTransaction();
    doc->GeraTarefas();
    dmGeral().Db.Commit();
    EXPECT_EQ(Tarefa("COUNT(*)"), "1");
    EXPECT_EQ(Tarefa("TARPRE || '/' || COBRAR || '/' || NVL(FILRES || CODRES, '-')"), "30/20/-");
}

TEST_F(TarefasPedix, NoTaskForTheConsumerAndNoProjectRefused) {
    Exec("DELETE FROM KV_WOR");
    Dm().AbreQueryTarefas("001", "S", "00000022");
    // Customer 000001 is the consumer. GeraTarefas returns without a row or an error, although the
    // item asks for a task.
    Define(Cabecalho(), {{"FILCLI", T("001")}, {"CODCLI", T("000001")}});
    doc->GeraTarefas();
    EXPECT_EQ(Dm().qr_Tarefas.RecordCount(), 0);

    // A real customer again, as the consumer rule would end the call before the project is looked
    // at.
    Define(Cabecalho(), {{"CODCLI", T("000100")}});
    Exec("UPDATE KV_CFG SET FILPRJ = NULL, SEQPRJ = NULL");
    dmGeral().Db.StartTransaction();
    try {
        doc->GeraTarefas();
        ADD_FAILURE() << "task without a project";
    } catch (const TKorvelException& e) {
        EXPECT_STREQ(e.what(), "É necessário informar um projeto padrão nas configurações\r\n"
                               "para que crie-se uma tarefa a partir de uma Ordem de Serviço.");
    }
    dmGeral().Db.Rollback();
    EXPECT_EQ(Tarefa("COUNT(*)"), "0");
    // The refusal leaves no half-filled task in the dataset either, where a later post could still
    // write it.
    EXPECT_EQ(Dm().qr_Tarefas.RecordCount(), 0);
}

} // namespace
