// Stock checks of the DAV on the private cluster, on the screen and on a document alone: the warning on entry,
// the lot question on a change, the validation before saving into authorisation requests or the refusal text, the
// balance panel per branch and the lot discount of an item.
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/dialogs/DadosAutorizacao.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUValidacaoEstoque.h"
#include "sales/products/KVDLCPRO.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QFrame>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TTextos = std::vector<std::string>;
using korvel::test::Controle;
using korvel::test::TTelaPedixRegistrada;

Variant T(const std::string& v) {
    return Variant(v);
}

// DAV 00000440 of branch 001 over the stock demo, with the items and authorisation requests of a DAV the tests give.
class EstoqueBanco : public ::testing::Test {
protected:
    // The order matters: the connection comes first because Exec runs on dmGeral().Db, the stock
    // rows and session come next, and only then does Abre build the document whose queries are
    // opened at the end. Every test therefore starts with DAV 00000440 loaded, no items added and
    // no request queued.
    void SetUp() override {
        AbreBanco();
        Exec("SELECT carrega_demo_dav_estoque()");
        // ESM-VM: 6 at branch 001, location 0, nothing reserved; 2 in the deposit (location 1).
        Exec("UPDATE KV_SAL SET QTDEST = 6, RESERV = 0 WHERE CODFIL = '001' AND CODMAT = '000700' AND CODCOR = 'VM'");
        Exec("INSERT INTO KV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV)"
             " VALUES ('001', '001', '000700', 'VM', 'UN', 1, 2, 0)");
        Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES, FILPGT,"
             " CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
             " VALUES ('001', 'O', '00000440', '001', '000100', 'A', 0, 0, 0, '001', '000001', '1', '001', '000010',"
             " '001', '000011', '001', 1, 1)");
        // The session is shared by the whole process, so each value the checks read is set here
        // instead of being inherited from an earlier test. All permissions start as false; a test
        // grants the one it needs.
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.VALIDA_ESTOQUE_PEDIX = true;
        s.VLDESTEXT = false;
        s.SEMESTLOTE = 0;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        Abre();
        TDocumentoPedix& d = Documento();
        // AdicionaErro queues nothing while Editavel is false, so the shortage tests would see an
        // empty list without this.
        d.Editavel = true;
        TdmPedix& dm = d.Dados();
        dm.AbreQueryPedido("001", "O", "00000440");
        dm.AbreQueryItens("001", "O", "00000440", "001", "1", "001", "IOR.NUMITE", false);
        // The DAV's authorisation requests, as the checks before saving open them.
        TDbDataSet& aut = Autorizacoes();
        aut.SetConnection(&dmGeral().Db);
        // Closed before the parameters change, so that Open runs the query for this DAV even if
        // the rows were already open.
        aut.Close();
        aut.ParamByName("CODFIL").SetAsString("001");
        aut.ParamByName("TIPPED").SetAsString("O");
        aut.ParamByName("NUMPED").SetAsString("00000440");
        aut.Open();
    }
    // The document or screen goes first, while the session and dialect it was built under still
    // hold. The dialect must go back to PostgreSQL because one test switches it to Oracle, and a
    // leftover lot mode or permission would change the result of later tests.
    void TearDown() override {
        Fecha();
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        Sessao().SEMESTLOTE = 0;
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
    }
    // The connection; the document with the branch names and the requests' rows; their end.
    virtual void AbreBanco() = 0;
    // Documento() is valid only between Abre and Fecha; SetUp calls AbreBanco before Abre, so an
    // implementation can count on an open connection.
    virtual void Abre() = 0;
    virtual void Fecha() = 0;
    virtual TDocumentoPedix& Documento() = 0;
    virtual TDbDataSet& Autorizacoes() = 0;

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TDataSet& Itens() { return Documento().Dados().qr_Item; }

    // An open item of ESM-VM (or the given cell) at branch 001, location 0, posted.
    void Item(int pNumIte, double pQtd, TValores pOutros = {}) {
        // The defaults describe an item that does count in the check: FLGEST A, TIPENT 1, VALEST T
        // and TIPPRO 0. Changing one of them can take the item out of the sum, which the test on
        // separate locations relies on. AUX_QTDITE starts equal to QTDITE, as the quantity to go
        // back to when a change is refused.
        TValores v{{"CODFIL", T("001")},
                   {"TIPPED", T("O")},
                   {"NUMPED", T("00000440")},
                   {"NUMITE", Variant(pNumIte)},
                   {"ORDITE", Variant(pNumIte)},
                   {"FILMAT", T("001")},
                   {"CODMAT", T("000700")},
                   {"CODCOR", T("VM")},
                   {"CODTAM", T("UN")},
                   {"REFPRO", T("ESM-VM")},
                   {"DESCRI", T("Esmalte Sintético Vermelho")},
                   {"UNIVEND", T("UN")},
                   {"QTDITE", Variant(pQtd)},
                   {"AUX_QTDITE", Variant(pQtd)},
                   {"FLGEST", T("A")},
                   {"TIPENT", T("1")},
                   {"FILRES", T("001")},
                   {"CODMUL", Variant(0)},
                   {"VALEST", T("T")},
                   {"TIPPRO", T("0")}};
        // Applied after the defaults, so the caller's value wins over a default of the same
        // column, and further columns such as DESMUL are added.
        for (auto& [campo, valor] : pOutros)
            v[campo] = valor;
        // The new row stays current after Post, and the checks that work on one item, such as
        // VerificaEstoqueLote and AplicaAbatimentoLote, then act on the item added last.
        Itens().Append();
        DefineValores(Itens(), v);
        Itens().Post();
    }
    // A lot item of CPL-50, lot 901 (12 at location 0 of branch 001, 2 reserved).
    void ItemLote(int pNumIte, double pQtd, TValores pOutros = {}) {
        // SEQLOT is text padded on the left to ten characters, so 901 is written with seven
        // leading spaces; lots compared with this column must be written the same way.
        TValores v{{"CODMAT", T("000710")},     {"CODCOR", T("00")},      {"REFPRO", T("CPL-50")},
                   {"DESCRI", T("Cimento")},    {"NUMLOT", T("L2026-A")}, {"FILLOT", T("001")},
                   {"SEQLOT", T("       901")}, {"USALOT", T("T")}};
        // Three layers result: the defaults of Item, over them the lot columns, and over both the
        // values of the caller.
        for (auto& [campo, valor] : pOutros)
            v[campo] = valor;
        Item(pNumIte, pQtd, v);
    }

    // pTipos is a set of bits, so kinds can be joined with |. pLista holds the requests already
    // known as "kind|text"; left empty, every shortage counts as new.
    TValidacaoEstoqueRetorno Valida(int pTipos, const TStringList& pLista = {}) {
        TValidacaoEstoqueRetorno r;
        Documento().ValidaEstoqueItens(pLista, pTipos, r);
        return r;
    }
    // Kind and text of every request queued in qrAUT.
    TTextos Pedidos() {
        // Walking the rows moves the cursor. A test that reads fields afterwards either has a
        // single row, which stays current at the end, or calls First again.
        TTextos p;
        TDataSet& aut = Autorizacoes();
        for (aut.First(); !aut.Eof(); aut.Next())
            p.push_back(aut.FieldByName("TIPAUT").AsString() + " " + aut.FieldByName("COMPLE").AsString());
        return p;
    }

    // Declared before the database and before the members of the derived fixtures, so it is built
    // ahead of the widgets and connections and destroyed after them.
    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
};

// The screen on its data module, its reserve-branch box named, the requests in the authorisation dialog's rows and
// its messages recorded as "title: text".
class EstoquePedix : public EstoqueBanco {
protected:
    void AbreBanco() override { AbreBancosPedix(db, frm); }
    void Abre() override {
        // Each entry is the branch name, a tab and the branch code. These names end up in the
        // shortage texts the tests compare, so renaming one here changes the expected messages.
        tela = std::make_unique<TfrmPedix>();
        TStringList filiais;
        for (const char* f : {"Loja Centro\t001", "Loja Norte\t002"})
            filiais.Add(f);
        Controle<TMappedComboBox>(*tela, "cb_Filres").SetItems(filiais);
        // Must be kept alive while the screen is used: the scope fills Mensagens and takes its
        // answers from Respostas, and Fecha ends it before the screen goes away.
        respostas = RespondeMensagens(Mensagens, Respostas);
    }
    void Fecha() override {
        // Reverse of the opening: the message scope, then the screen, then the registered forms,
        // and the databases last, since the forms' data sets work on them.
        respostas.reset();
        tela.reset();
        LimpaRegistroFormularios();
        FechaBancosPedix();
    }
    TDocumentoPedix& Documento() override { return *tela; }
    TDbDataSet& Autorizacoes() override { return JanelaPesquisa<TfrmAutorizacao>("TfrmAutorizacao").qrAUT; }

    TDUMMY dummy;
    TfrmMenu frm;
    // Declared after the main form and the dummy, so even without Fecha it would be destroyed
    // before them.
    std::unique_ptr<TfrmPedix> tela;
    TTextos Mensagens;
    std::map<std::string, int> Respostas;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

// The document alone on a data module of its own, the requests in its screen's rows.
class EstoqueDocumento : public EstoqueBanco {
protected:
    void AbreBanco() override { AbreBancoDocumentoPedix(db); }
    void Abre() override {
        // The row store and the branch names are put in place before the document is created on
        // this screen. The names match those of the other fixture, so both give the same shortage
        // texts.
        tela.Linhas = &linhas;
        tela.FiliaisReserva = {{"001", "Loja Centro"}, {"002", "Loja Norte"}};
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
    }
    void Fecha() override {
        // The document goes before the connection is closed, because its data module was built on
        // that connection.
        doc.reset();
        dmGeral().Db.Close();
    }
    TDocumentoPedix& Documento() override { return *doc; }
    TDbDataSet& Autorizacoes() override { return linhas.qrAUT; }
    // The messages and questions the screen was told, as "title: text".
    TTextos Mensagens() const {
        // Avisos and Titulos are parallel lists. Questions are recorded with a leading "? ", which
        // is cut here so that a question reads like a notice: "? Continuar?" under "Confirmação"
        // becomes "Confirmação: Continuar?".
        TTextos m;
        for (size_t i = 0; i < tela.Avisos.size(); ++i) {
            const std::string& texto = tela.Avisos[i];
            m.push_back(tela.Titulos[i] + ": " + (texto.rfind("? ", 0) == 0 ? texto.substr(2) : texto));
        }
        return m;
    }
    // Both lists are emptied together, because Mensagens pairs them by index.
    void LimpaMensagens() {
        tela.Avisos.clear();
        tela.Titulos.clear();
    }

    TTelaPedixRegistrada tela;
    TDadosAutorizacao linhas{&dmGeral().Db};
    std::unique_ptr<TDocumentoPedix> doc;
};

// As Pedidos gives it: the request kind 8, a space and the text. The quantity follows from the
// fixture: 3 + 4 wanted of the 6 in stock leaves 1 short. The runs of spaces are part of the
// comparison.
const char* const kFaltaVM = "8 Falta(m) 1 UN para o produto ESM-VM    (Esmalte Sintético Vermelho ) na Filial: "
                             "Loja Centro";

// The second item alone would fit, 4 of 6. The warning appears only because the first item's 3 are
// added to it, making 7.
TEST_F(EstoquePedix, ThePositionNeedsTheSumOfItsItemsOnEntry) {
    Item(1, 3);
    tela->VerificaEstoque();
    EXPECT_TRUE(Mensagens.empty());
    Item(2, 4);
    tela->VerificaEstoque();
    EXPECT_EQ(Mensagens, TTextos{"Aviso: O estoque deste produto está zerado ou não foi informado."});
}

// Two items on one position give one request for the joint shortage, not one for each. The result
// is invalid while Mensagem stays empty, because a shortage of this kind is queued for
// authorisation instead of being refused with a text.
TEST_F(EstoqueDocumento, ThePositionNeedsTheSumOfItsItemsAtTheSave) {
    Item(1, 3);
    Item(2, 4);
    const TValidacaoEstoqueRetorno r = Valida(TDocumentoPedix::veItens);
    EXPECT_FALSE(r.Valido);
    EXPECT_TRUE(r.Mensagem.empty());
    EXPECT_EQ(Pedidos(), TTextos{kFaltaVM});
    TDataSet& aut = Autorizacoes();
    EXPECT_EQ(aut.FieldByName("MODULO").AsString(), "OR");
    EXPECT_EQ(aut.FieldByName("FLGEST").AsString(), "P");
    EXPECT_EQ(aut.FieldByName("FLGEST_NOVO").AsString(), "P");
    EXPECT_EQ(aut.FieldByName("CODMAT").AsString(), "000700");
    EXPECT_EQ(aut.FieldByName("CODCOR").AsString(), "VM");
    // A shortage carries no rate. TAXDES is filled when AdicionaErro gets a value such as -5.5 as
    // its last argument.
    EXPECT_TRUE(aut.FieldByName("TAXDES").IsNull());

    // Stored (decided) and listed as the checks list them: the same shortage queues nothing more.
    for (aut.First(); !aut.Eof(); aut.Next()) {
        DefineValores(aut, {{"CODFIL", T("001")}, {"TIPPED", T("O")}, {"NUMPED", T("00000440")}});
        aut.Post();
    }
    // Writes the queued row to KV_AUT, now that it carries the key of the DAV; the count at the
    // end finds it by NUMPED.
    aut.ApplyUpdates();
    TStringList lista;
    for (aut.First(); !aut.Eof(); aut.Next())
        lista.Add(aut.FieldByName("TIPAUT").AsString() + "|" + aut.FieldByName("COMPLE").AsString());
    // A known request stops a second one from being queued but does not make the DAV valid: the
    // shortage is still there, so Valido stays false.
    EXPECT_FALSE(Valida(TDocumentoPedix::veItens, lista).Valido);
    EXPECT_EQ(Pedidos(), TTextos{kFaltaVM});
    // A data set of its own reads the table, so the count shows what was stored and not what the
    // request rows hold in memory.
    TDbDataSet gravados(&dmGeral().Db);
    gravados.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_AUT WHERE NUMPED = '00000440'");
    gravados.Open();
    EXPECT_EQ(gravados.FieldByName("QTD").AsInteger(), 1);
}

// Item 1 takes 5 of the 6 at location 0 and passes; item 2 takes 5 of the 2 in the deposit and is
// 3 short. Summed together they would give other figures, so the first expected text proves that
// locations are kept apart.
TEST_F(EstoqueDocumento, LocationsAreSeparatePositionsAndOtherItemsNeverCount) {
    Item(1, 5);
    // the deposit holds 2: 3 short there
    Item(2, 5, {{"CODMUL", Variant(1)}, {"DESMUL", T("Depósito")}});
    // Each case changes one column of a counting item, and that alone must exclude it. With 50
    // units on the same position as item 1, any case that did count would raise the need from 5 to
    // 55 and add a shortage. The record count keeps the item numbers distinct: 12 to 18.
    for (const TValores& fora :
         {TValores{{"TIPENT", T("6")}}, TValores{{"TIPENT", T("7")}}, TValores{{"TIPPRO", T("1")}},
          TValores{{"TIPPRO", T("2")}}, TValores{{"VALEST", T("F")}}, TValores{{"FLGEST", T("C")}},
          TValores{{"FLGEST", T("E")}}})
        Item(10 + Itens().RecordCount(), 50, fora);
    // 1.5 short in branch 002 and 1234 short of ESM-BR: the shortage's own format
    Item(30, 3.5, {{"FILRES", T("002")}});
    // Branch 001 has 2.5 of ESM-BR, so 1236.5 - 2.5 = 1234 is missing. It is printed as 1.234,
    // with a point for thousands and a comma for decimals (1,5 above), and without trailing zeros.
    Item(31, 1236.5, {{"CODCOR", T("BR")}, {"REFPRO", T("ESM-BR")}, {"DESCRI", T("Branco")}});
    EXPECT_FALSE(Valida(TDocumentoPedix::veItens).Valido);
    EXPECT_EQ(Pedidos(),
              (TTextos{"8 Falta(m) 3 UN para o produto ESM-VM    (Esmalte Sintético Vermelho ) na Filial: Loja Centro"
                       " no Estoque: Depósito",
                       "8 Falta(m) 1,5 UN para o produto ESM-VM    (Esmalte Sintético Vermelho ) na Filial: Loja Norte",
                       "8 Falta(m) 1.234 UN para o produto ESM-BR    (Branco ) na Filial: Loja Centro"}));

    // a kit is checked through its components, never as an item
    Exec("DELETE FROM KV_AUT");
    // Drops the requests still pending in memory, which deleting from the table does not touch;
    // otherwise Pedidos would still list the three shortages.
    Autorizacoes().CancelUpdates();
    Itens().First();
    // Delete makes a neighbouring row current, so the loop needs no Next and ends when no row is
    // left.
    while (!Itens().IsEmpty())
        Itens().Delete();
    Item(1, 99, {{"CODMAT", T("000720")}, {"CODCOR", T("00")}, {"REFPRO", T("KPT-01")}});
    EXPECT_TRUE(Valida(TDocumentoPedix::veItens).Valido);
    EXPECT_TRUE(Pedidos().empty());
}

// A change to a lot item is measured against the lot's own balance. The need is the item's new
// quantity plus the other items of the cell that name the same lot or no lot.
TEST_F(EstoqueDocumento, ALotCheckCountsTheLotAndLotlessItemsAndNoUndoesTheChange) {
    // lot 901 holds 12 at location 0; the lot-less item of the cell counts with it, another lot does not
    Item(1, 4, {{"CODMAT", T("000710")}, {"CODCOR", T("00")}, {"REFPRO", T("CPL-50")}});
    ItemLote(2, 5, {{"SEQLOT", T("       902")}, {"NUMLOT", T("L2026-B")}});
    ItemLote(3, 6, {{"AUX_QTDITE", Variant(2.0)}, {"LOT_PERABA", Variant(8.0)}});
    // The quantity passed for the item itself is part of the result: 6 for item 3 plus 4 of the
    // lot-less item 1 gives 10, and the 5 of lot 902 stay out. Item 3's stored row is not added
    // again.
    EXPECT_DOUBLE_EQ(doc->QuantidadeOutrosItens("001", "000710", "00", "UN", "001", 0, 3, 6, "001", "       901"), 10);
    EXPECT_DOUBLE_EQ(doc->QuantidadeOutrosItens("001", "000710", "00", "UN", "001", 0, 3, 6, "", ""), 10);
    // Without a lot, only lot-less items join in: 1 passed for item 9, which has no row yet, plus
    // the 4 of item 1 gives 5.
    EXPECT_DOUBLE_EQ(doc->QuantidadeOutrosItens("001", "000710", "00", "UN", "001", 0, 9, 1, "", ""), 5);
    doc->VerificaEstoqueLote();
    EXPECT_TRUE(Mensagens().empty());
    // The check also stores the lot's balance in the item. The need of 10 is within 12, so nothing
    // is asked.
    EXPECT_DOUBLE_EQ(Itens().FieldByName("LOT_QTDEST").AsFloat(), 12);

    tela.RespostaPergunta = idNo;
    Itens().Edit();
    // Now 9 + 4 = 13 exceeds the 12 of the lot, which brings up the question that is answered with
    // No.
    DefineValores(Itens(), {{"QTDITE", Variant(9.0)}});
    doc->VerificaEstoqueLote();
    EXPECT_EQ(Mensagens(), TTextos{"Confirmação: Não existe estoque suficiente para esta quantidade neste lote. "
                                   "Continuar?"});
    // No restores the quantity from AUX_QTDITE, which is 2, and not the 6 the item was posted
    // with. The lot columns are cleared too, so the user has to choose a lot again.
    EXPECT_DOUBLE_EQ(Itens().FieldByName("QTDITE").AsFloat(), 2);
    for (const char* c : {"NUMLOT", "FLGPON", "FILLOT", "SEQLOT", "LOT_QTDEST", "LOT_PERABA"})
        EXPECT_TRUE(Itens().FieldByName(c).IsNull()) << c;

    // without a reserve branch nothing is asked; lot mode 1 checks nothing
    LimpaMensagens();
    ItemLote(4, 50, {{"FILRES", Variant::Null()}});
    doc->VerificaEstoqueLote();
    EXPECT_EQ(Mensagens(), TTextos{"Aviso: É necessário escolher a filial de reserva para realizar o cálculo do "
                                   "estoque."});
    LimpaMensagens();
    // In this mode 50 units bring no message, and the lot stays on the item, as the last check
    // confirms.
    Sessao().SEMESTLOTE = 1;
    ItemLote(5, 50, {{"CODMUL", Variant(1)}});
    doc->VerificaEstoqueLote();
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(Itens().FieldByName("NUMLOT").AsString(), "L2026-A");
}

// Both items draw on lot 901: 9 + 3.5 = 12.5 against 12 leaves 0.5 short. The lot's reserved 2 are
// not taken off, or 2.5 would be missing.
TEST_F(EstoqueDocumento, LotShortagesBecomeRequestsOrTheRefusalTextByTheLotMode) {
    ItemLote(1, 9);
    ItemLote(2, 3.5);
    const std::string linha =
        "Falta(m) 0,5 UN para o Lote: L2026-A do produto CPL-50    (Cimento ) na Filial: Loja Centro";
    // Mode 0 refuses with a text, mode 2 queues a request of kind 93, and mode 3 refuses unless
    // permission 391 is granted, in which case the shortage passes without text or request.
    struct TCaso {
        int Modo;
        bool Permissao391;
        bool Valido;
        const char* Texto;
        TTextos Pedidos;
    } casos[] = {
        {0, false, false, "", {}},
        {2, false, false, "", {"93 " + linha}},
        {3, false, false, "", {}},
        {3, true, true, "", {}},
    };
    for (const TCaso& c : casos) {
        Sessao().SEMESTLOTE = c.Modo;
        // The permissions are indexed from zero, so permission 391 sits at position 390.
        Sessao().Permissoes[390] = c.Permissao391;
        // Removes what the previous case queued, so each case is compared with its own requests
        // only.
        Autorizacoes().CancelUpdates();
        const TValidacaoEstoqueRetorno r = Valida(TDocumentoPedix::veLotes);
        EXPECT_EQ(r.Valido, c.Valido) << c.Modo;
        EXPECT_EQ(r.Mensagem, c.Modo == 2 || c.Permissao391 ? std::string() : linha + "\r\n") << c.Modo;
        EXPECT_EQ(Pedidos(), c.Pedidos) << c.Modo;
    }
    // the items kind looks at the cell's balance, not the lots': 12.5 of none
    Sessao().SEMESTLOTE = 3;
    Sessao().Permissoes[390] = false;
    Autorizacoes().CancelUpdates();
    // Both kinds run in one call and report separately: the lot shortage as refusal text under
    // mode 3, the cell shortage as a request. The lot mode does not turn the second into a text.
    const TValidacaoEstoqueRetorno r = Valida(TDocumentoPedix::veItens | TDocumentoPedix::veLotes);
    EXPECT_EQ(r.Mensagem, linha + "\r\n");
    EXPECT_EQ(Pedidos(), TTextos{"8 Falta(m) 12,5 UN para o produto CPL-50    (Cimento ) na Filial: Loja Centro"});
}

TEST_F(EstoqueDocumento, TintComponentsNeedTheirShareOfEveryItemOfTheFormula) {
    Exec("SELECT carrega_demo_dav_tintas()");
    // the configuration's default tint product, as the screen reads it at its creation
    doc->ProdutoPadraoTinta = {"001", "000140", "00", "UN", "TINTA"};
    // 0.5 of the base per unit: 10 of 10 free (its own reservations are not added back); 0.25 of the blue
    // colourant, which has no stock; the yellow one has 500
    const TValores tinta{{"CODMAT", T("000140")}, {"CODCOR", T("00")},  {"REFPRO", T("TINTA")},
                         {"VALEST", T("F")},      {"FILTIN", T("001")}, {"SEQTIN", T("1")}};
    // The two items are added up before the formula is applied: 20 units need 10 of the base,
    // exactly what is free, and 5 of the blue colourant. A need equal to the balance is no
    // shortage, so only the colourant is reported.
    Item(1, 12, tinta);
    Item(2, 8, tinta);
    EXPECT_FALSE(Valida(TDocumentoPedix::veComponentes).Valido);
    EXPECT_EQ(Pedidos(), TTextos{"8 Falta(m) 5  para o item de tinta CORAZ (Corante Azul  ) na Filial: Loja Centro"});
    // the items kind leaves the formula to its components
    Autorizacoes().CancelUpdates();
    EXPECT_TRUE(Valida(TDocumentoPedix::veItens).Valido);
    EXPECT_TRUE(Pedidos().empty());
}

// A request is skipped when its kind and text together are in the known list, or when the text is
// blank. The same text under kind 9 is new, since the list has it under 8 only. Repeating that
// call queues it twice, because the comparison is with the list and not with the rows already
// queued.
TEST_F(EstoqueDocumento, NoRequestForAnInvoicedOrReadOnlyDavNorForAKnownOrBlankText) {
    TStringList conhecidas;
    conhecidas.Add("8|Já decidido");
    doc->AdicionaErro("Já decidido", "", "", "", "", 8, conhecidas, 0);
    doc->AdicionaErro("   ", "", "", "", "", 8, conhecidas, 0);
    doc->AdicionaErro("Já decidido", "", "", "", "", 9, conhecidas, -5.5);
    doc->AdicionaErro("Já decidido", "", "", "", "", 9, conhecidas, 0);
    EXPECT_EQ(Pedidos(), (TTextos{"9 Já decidido", "9 Já decidido"}));
    Autorizacoes().First();
    EXPECT_DOUBLE_EQ(Autorizacoes().FieldByName("TAXDES").AsFloat(), -5.5);
    EXPECT_TRUE(Autorizacoes().FieldByName("FILMAT").IsNull());
    Autorizacoes().CancelUpdates();
    doc->Editavel = false;
    doc->AdicionaErro("Outro", "", "", "", "", 9, conhecidas, 0);
    // Made editable again so that the next call can be stopped only by the DAV's own FLGEST of E.
    doc->Editavel = true;
    DefineValores(Documento().Dados().qr_Pedido, {{"FLGEST", T("E")}});
    doc->AdicionaErro("Outro", "", "", "", "", 9, conhecidas, 0);
    EXPECT_TRUE(Pedidos().empty());
}

// Renders the widget to an image under the build folder for a person to look at. The test fails if
// the image cannot be written, but its content is not compared.
void SalvaTela(QWidget& pTela, const char* pNome) {
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(pTela.grab().toImage().save(QString::fromStdString((pasta / pNome).string())));
}

// Column titles of the grid, in order, and the value of every branch column for a location.
TTextos Titulos(TDbGrid& g) {
    // A grouped column is written as title, slash and group, so a branch column reads "Loja
    // Norte/Saldo Filial".
    TTextos t;
    for (const TColumnLine& l : g.CurrentLines())
        t.push_back(l.Title + (l.HasGroup ? "/" + l.Group : std::string()));
    return t;
}

TEST_F(EstoquePedix, TheBalancePanelSumsEveryCellOfTheProductPerActiveBranch) {
    TdmAchaPro& achaPro = dmAchaPro();
    TDbDataSet& q = achaPro.qr_SaldoPedix;
    Item(1, 1, {{"CODCOR", T("AZ")}, {"REFPRO", T("ESM-AZ")}});
    // SaldoEstoque does nothing while the panel is hidden, so it has to be shown before the call.
    Controle<QFrame>(*tela, "pnSaldo").show();
    tela->SaldoEstoque();
    EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Saldo").isEnabled());
    EXPECT_EQ(Controle<TDbGrid>(*tela, "gd_Saldo").DataSet(), &q);
    const TTextos titulos = Titulos(Controle<TDbGrid>(*tela, "gd_Saldo"));
    ASSERT_GE(titulos.size(), 4u);
    EXPECT_EQ(titulos[0], "Estoque");
    EXPECT_NE(std::find(titulos.begin(), titulos.end(), "Loja \"Praia\"/Saldo Filial"), titulos.end());
    EXPECT_EQ(std::find(titulos.begin(), titulos.end(), "Loja Fechada/Saldo Filial"), titulos.end());
    // The rows are the locations and the columns the branches, each column named after its branch.
    // Every figure is therefore read by locating DESMUL first and then asking for the branch name
    // as a field.
    ASSERT_TRUE(q.Locate("DESMUL", Variant(std::string("Loja"))));
    // AZ 10 + VM 6 + BR 2.5 at 001; 1 + 2 + 3 at 002; BR 7 at the branch whose name holds a double quote
    EXPECT_DOUBLE_EQ(q.FieldByName("Loja Centro").AsFloat(), 18.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("Loja Norte").AsFloat(), 6);
    EXPECT_DOUBLE_EQ(q.FieldByName("Loja \"Praia\"").AsFloat(), 7);
    ASSERT_TRUE(q.Locate("DESMUL", Variant(std::string("Depósito"))));
    // Includes the 2 of ESM-VM that SetUp puts in the deposit, so changing that row changes this
    // total, just as its 6 at location 0 are part of the 18.5 above.
    EXPECT_DOUBLE_EQ(q.FieldByName("Loja Centro").AsFloat(), 102);
    Controle<QFrame>(*tela, "pnSaldo").resize(700, 160);
    SalvaTela(Controle<QFrame>(*tela, "pnSaldo"), "painel_saldo.png");

    // a kit cell shows the whole number of kits: 2 × AZ and 1 × VM at 001 location 0 make 5
    tela->CalcEstoque(q, Controle<TDbGrid>(*tela, "gd_Saldo"), "KPT-01");
    ASSERT_TRUE(q.Locate("DESMUL", Variant(std::string("Loja"))));
    // The scarcest component decides: 10 of AZ at 2 per kit make 5, while 6 of VM at 1 per kit
    // would make 6.
    EXPECT_DOUBLE_EQ(q.FieldByName("Loja Centro").AsFloat(), 5);

    // hidden, the panel is left alone
    q.Close();
    // The query was closed first, so finding it still closed after the call shows that the hidden
    // panel loaded nothing.
    Controle<QFrame>(*tela, "pnSaldo").hide();
    tela->SaldoEstoque();
    EXPECT_FALSE(q.Active());
}

TEST_F(EstoquePedix, OnOracleABranchNameWithADoubleQuoteIsRefusedByName) {
    // Only the SQL dialect changes; the connection remains the PostgreSQL test database. Branch
    // names become column names, and an Oracle identifier cannot contain a double quote even when
    // quoted. The error must name the branch by code and name, and the query must stay closed.
    vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    TDbDataSet& q = dmAchaPro().qr_SaldoPedix;
    try {
        tela->CalcEstoque(q, Controle<TDbGrid>(*tela, "gd_Saldo"), "ESM-AZ");
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("004 (Loja \"Praia\")"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(q.Active());
}

TEST_F(EstoqueDocumento, LotDiscountOfTheItemAndRepeatedLots) {
    ItemLote(1, 3,
             {{"VLRENT", Variant(50.0)},
              {"LOT_PERABA", Variant(8.0)},
              {"OLD_QTDITE", Variant(3.0)},
              {"VLRABA", Variant(0.0)}});
    // 8 percent of the unit price of 50 gives 4 per unit, and 4 times the quantity of 3 gives 12.
    doc->AplicaAbatimentoLote();
    EXPECT_DOUBLE_EQ(Itens().FieldByName("UNI_VLRABA").AsFloat(), 4);
    EXPECT_DOUBLE_EQ(Itens().FieldByName("VLRABA").AsFloat(), 12);
    // the same unit discount leaves the value alone; a product without lots loses it
    DefineValores(Itens(), {{"VLRABA", Variant(12.0)}, {"QTDITE", Variant(5.0)}});
    // The quantity is now 5, but the unit discount is still 4, so the total stays at 12 and is not
    // recalculated to 20.
    doc->AplicaAbatimentoLote();
    EXPECT_DOUBLE_EQ(Itens().FieldByName("VLRABA").AsFloat(), 12);
    DefineValores(Itens(), {{"USALOT", T("F")}});
    doc->AplicaAbatimentoLote();
    EXPECT_DOUBLE_EQ(Itens().FieldByName("VLRABA").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(Itens().FieldByName("UNI_VLRABA").AsFloat(), 0);
    Itens().Post();

    ItemLote(2, 1);
    // Items 1 and 2 now both hold L2026-A, which is the repeated lot. A blank lot is not treated
    // as a repetition, and L2026-B is on neither item.
    EXPECT_FALSE(doc->LoteRepetido("001", "000710", "00", "UN", "   ", Itens()));
    EXPECT_TRUE(doc->LoteRepetido("001", "000710", "00", "UN", "L2026-A", Itens()));
    EXPECT_FALSE(doc->LoteRepetido("001", "000710", "00", "UN", "L2026-B", Itens()));
}

} // namespace
