// Product code entry and the items grid's events of the DAV screen, offscreen on the private cluster with the
// demo catalogue; the wholesale dialog, the lot search and the item fill are stood in for by the test screen, the
// grade search and the boxes answered by script.
// The reserve branch and a new row's fields are the document's, checked on a document alone.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WindowsColor.h"
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using korvel::test::Controle;

// The wholesale dialog and the lot search answer by script (the product finders and the grade search are the real
// ones, the grade search answered by the test);
// the fill copies the catalogue cell into the row at a list and unit value of 5, its totals not yet calculated (it
// raises an error for FalhaEm), starting the row's numbers as the fill does. The recalculation chain's steps are
// recorded and run.
class TPedixEntrada : public TfrmPedix {
public:
    std::vector<std::string> Chamadas;
    // Scripted answers of the wholesale dialog (per typed code; absent: cancelled).
    std::map<std::string, std::vector<std::string>> Atacado;
    std::string FalhaEm;

    void Registra(const std::string& s) { Chamadas.push_back(s); }
    bool DigitaItensAtacado(std::string& pCodigo, std::string&, bool, const std::string&, const std::string&, int,
                            const std::string&, const std::string&, double, TStringList& pLinhas) override {
        Registra("DigitaItensAtacado " + pCodigo);
        auto it = Atacado.find(pCodigo);
        if (it == Atacado.end())
            return false;
        for (const std::string& l : it->second)
            pLinhas.Add(l);
        return true;
    }
    bool AtualizaGridItens(const std::string& pCodigo, const std::string&, const std::string&, int, int,
                           const std::string&, const std::string&, double pQuantidade, bool, double, double, double,
                           const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string& pNumLot, const std::string&, const std::string&,
                           const std::string&) override {
        Registra("AtualizaGridItens " + pCodigo + " " + FloatToStr(pQuantidade) +
                 (pNumLot.empty() ? "" : " " + pNumLot));
        if (pCodigo == FalhaEm)
            throw Exception("falha forçada");
        if (dmPedix().qr_Item.FieldByName("NUMITE").IsNull())
            Inicializa();
        return ProdutoDoCatalogoNaLinha(pCodigo, pQuantidade,
                                        {{"PRECOV", Variant(5.0)},
                                         {"VLRITE", Variant(5.0)},
                                         {"VLRENT", Variant(5.0)},
                                         {"VLRCUS", Variant(0.0)},
                                         {"VLRPGT", Variant(0.0)},
                                         {"PROMOC", Variant(std::string("N"))},
                                         {"MONTAR", Variant(std::string("F"))},
                                         {"CODMUL", Variant(0)}});
    }
    void db_NUMLOTCustomDlg() override { Registra("db_NUMLOTCustomDlg"); }
    void ExecutaPasso(TPassoCalculo pPasso, const std::string& pChamador) override {
        Registra(pPasso == TPassoCalculo::GravaDavPreVenda ? std::string(NomePasso(pPasso)) + " " + pChamador
                                                           : NomePasso(pPasso));
        TfrmPedix::ExecutaPasso(pPasso, pChamador);
    }

    static std::string Referencia(const std::string& pCodigo) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText("SELECT REFPRO FROM KV_GRA WHERE REFPRO = :CODIGO UNION ALL"
                        " SELECT GRA.REFPRO FROM KV_EAN EAN JOIN KV_GRA GRA ON GRA.FILMAT = EAN.FILMAT"
                        " AND GRA.CODMAT = EAN.CODMAT AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"
                        " WHERE EAN.CODEAN = :CODIGO");
        q.ParamByName("CODIGO").SetAsString(pCodigo);
        q.Open();
        return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
    }
};

// Delivery types: 2 fixes the DAV's branch, 5 the deposit; 3 and 4 are not in the list; 1 is due in three days.
void TiposEntregaDoTeste() {
    korvel::test::Exec(dmGeral().Db, "UPDATE td_ent SET entfil = 1 WHERE tipent = '2'");
    korvel::test::Exec(dmGeral().Db, "UPDATE td_ent SET entfil = 2 WHERE tipent = '5'");
    korvel::test::Exec(dmGeral().Db, "UPDATE td_ent SET przent = 3 WHERE tipent = '1'");
    korvel::test::Exec(dmGeral().Db, "DELETE FROM td_ent WHERE tipent IN ('3', '4')");
}

// The rules of a new row on the document alone, over the same delivery types.
class EntradaDocumento : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Sessao().FilialAtual = "001";
        Sessao().FilialDeposito = "002";
        TiposEntregaDoTeste();
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
        doc->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
        doc->FilialPedido = "001";
    }
    void TearDown() override {
        doc.reset();
        dmGeral().Db.Close();
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPedix> doc;
};

class EntradaPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        SessaoVendedorPedix(frm);
        TiposEntregaDoTeste();
        // the consumer sale's nature and taxes, which the recalculation's tax run reads
        Exec("SELECT carrega_demo_dav_impostos()");
        // the tape and the paint's EAN cell are priced in the DAV's table, as the product finder requires
        Exec("UPDATE kv_pre SET precov = 5 WHERE filpre = '001' AND codpre = 1 AND codmat = '000030'");
        Exec("DELETE FROM kv_pre p USING kv_ean e WHERE e.codean = '7890000000017' AND p.filpre = '001'"
             " AND p.codpre = 1 AND p.filmat = e.filmat AND p.codmat = e.codmat AND p.codcor = e.codcor"
             " AND p.codtam = e.codtam");
        Exec("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) SELECT '001', 1, filmat,"
             " codmat, codcor, codtam, 250 FROM kv_ean WHERE codean = '7890000000017'");
        respostas = RespondeMensagens(mensagens, Respostas);
        tela = std::make_unique<TPedixEntrada>();
        tela->show();
        QApplication::processEvents();
        tela->CarregaComboTipped();
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
    }
    void TearDown() override {
        buscaGrade.reset();
        respostas.reset();
        tela.reset();
        FechaBancosPedix();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // A new DAV, its first row being entered.
    void NovoDav() {
        tela->BtnNovoClick();
        ASSERT_EQ(itens().State(), dsInsert);
        tela->Chamadas.clear();
        mensagens.clear();
    }
    void Abre(const std::string& numero) {
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
        Controle<QLineEdit>(*tela, "EditCodigo").setText(QString::fromStdString(numero));
        tela->EditCodigoExit();
        tela->Chamadas.clear();
        mensagens.clear();
    }
    // Types a code into the code cell of the current row and leaves it.
    void Digita(const std::string& codigo, QObject* sender) {
        DefineValores(itens(), {{"REFPRO", Variant(codigo)}});
        tela->ed_CodigoExit(sender);
    }
    static TDataSet& itens() { return dmPedix().qr_Item; }
    // The real grade search, answered: it lists the active cells priced in the company's table (table 1 here), by
    // any name or by the lot it was given; the cells of GradeEscolhida are ticked with their quantities (empty: the
    // search's own), none cancels. Each search's listed references are kept in BuscasGrade.
    void RespondeBuscaGrade() {
        Exec("UPDATE kv_cfg SET filpre = '001', codpre = 1");
        Exec("UPDATE kv_pro SET signat = 1 WHERE filmat = '001' AND codmat IN ('000010', '000020', '000030')");
        Exec("UPDATE kv_pre SET flgest = 'T' WHERE filpre = '001' AND codpre = 1"
             " AND codmat IN ('000010', '000020', '000030')");
        buscaGrade = std::make_unique<TModalDialogScope>([this](QDialog& d) {
            auto* busca = dynamic_cast<TfrmAchaGra*>(&d);
            if (!busca) {
                ADD_FAILURE() << "another dialog: " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            busca->FormShow();
            TDbDataSet& linhas = busca->dm.qrDin_Grade;
            if (!linhas.Active()) {
                busca->CheckBoxRef->setChecked(false);
                busca->edGradeCom->setText("%");
                busca->btPesquisarClick();
            }
            std::string listadas;
            if (linhas.Active())
                for (linhas.First(); !linhas.Eof(); linhas.Next())
                    listadas += (listadas.empty() ? "" : " ") + linhas.FieldByName("REFPRO").AsString();
            BuscasGrade.push_back(listadas);
            for (const auto& [ref, qtd] : GradeEscolhida) {
                EXPECT_TRUE(linhas.Locate("REFPRO", Variant(ref))) << ref;
                linhas.Edit();
                linhas.FieldByName("VIRTUAL").SetAsString("T");
                if (!qtd.empty())
                    linhas.FieldByName("QTDITE").SetAsFloat(StrToFloat(qtd));
                linhas.Post();
            }
            if (!GradeEscolhida.empty())
                busca->btOKClick();
            busca->FormClose();
            return GradeEscolhida.empty() ? int(QDialog::Rejected) : busca->result();
        });
    }
    static std::vector<std::string> Referencias() {
        std::vector<std::string> r;
        TDataSet& i = itens();
        if (i.State() == dsInsert || i.State() == dsEdit)
            i.Post();
        for (i.First(); !i.Eof(); i.Next())
            r.push_back(i.FieldByName("REFPRO").AsString() + "/" + i.FieldByName("NUMITE").AsString() + "/" +
                        i.FieldByName("ORDITE").AsString());
        return r;
    }
    bool Chamou(const std::string& c) const {
        return std::find(tela->Chamadas.begin(), tela->Chamadas.end(), c) != tela->Chamadas.end();
    }
    // The end of an entry on the current row: the grid's delivery-type editor shows the row's type, and the row
    // takes the type's delivery forecast (type 1: three days from the server's date).
    void EntradaConcluida() {
        TDataSet& i = itens();
        EXPECT_EQ(Controle<TMappedComboBox>(*tela, "cb_IorTipent").Value(), i.FieldByName("TIPENT").AsString());
        ASSERT_EQ(i.FieldByName("TIPENT").AsString(), "1");
        EXPECT_EQ(DateOf(i.FieldByName("ENTREG").AsDateTime()).Val,
                  DateOf(ObtemDataHoraServidor(dmGeral().Db)).Val + 3);
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixEntrada> tela;
    std::unique_ptr<TMessageAnswererScope> respostas;
    std::vector<std::string> mensagens;
    std::map<std::string, int> Respostas;
    std::vector<std::pair<std::string, std::string>> GradeEscolhida;
    std::vector<std::string> BuscasGrade;
    std::unique_ptr<TModalDialogScope> buscaGrade;
};

const char* const NenhumProduto = "Aviso: Nenhum produto foi encontrado com este código!";

TEST_F(EntradaDocumento, ReserveBranchOfADeliveryType) {
    const struct {
        const char* Tipo;
        const char* Filial;
    } casos[] = {
        {"", "001"},                // null: the DAV's branch
        {"3", "002"},               // not in the list: Retira no Depósito
        {"4", "001"},               // not in the list, another code
        {"1", "002"},               // rule 0: Entrega Direta by its code
        {"0", "001"}, {"2", "001"}, // rule 1
        {"5", "002"},               // rule 2, whatever the code
        {"X", "001"},               // not a number
    };
    for (const auto& c : casos)
        EXPECT_EQ(doc->Obtem_FilRes(c.Tipo), c.Filial) << c.Tipo;
}

// A typed code: found as a product even when as long as a lot code; unknown, the row goes; with a quantity the
// edit is refused except from the copy button.
TEST_F(EntradaPedix, CodeCellExit) {
    Sessao().TAMCODLOTE = 4;
    NovoDav();
    Digita("RL23", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, (std::vector<std::string>{"AtualizaGridItens RL23 0"}));
    EntradaConcluida();
    EXPECT_EQ(tela->ResultadoDaEntrada(), 1);
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    // The EAN of a cell is entered by its reference.
    itens().Append();
    tela->Chamadas.clear();
    Digita("7890000000017", nullptr);
    EXPECT_EQ(tela->Chamadas,
              std::vector<std::string>{"AtualizaGridItens " + TPedixEntrada::Referencia("7890000000017") + " 0"});
    EXPECT_NE(TPedixEntrada::Referencia("7890000000017"), "7890000000017");

    // Unknown code of another length, and any unknown code without lot codes: the row goes.
    for (int tamanho : {4, 0}) {
        SCOPED_TRACE(tamanho);
        Sessao().TAMCODLOTE = tamanho;
        const int antes = itens().RecordCount();
        itens().Append();
        mensagens.clear();
        Digita(tamanho ? "XYZ12" : "XY12", &Controle<TComboDlg>(*tela, "ed_Codigo"));
        EXPECT_EQ(mensagens, std::vector<std::string>{NenhumProduto});
        EXPECT_EQ(itens().RecordCount(), antes);
        EXPECT_NE(itens().State(), dsInsert);
        EXPECT_EQ(tela->ResultadoDaEntrada(), 0);
        EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert);
    }

    // A row with a quantity keeps its reference; the copy button's entry goes through.
    itens().Last();
    DefineValores(itens(), {{"REFPRO", Variant(std::string("RL23"))},
                            {"OLD_REFPRO", Variant(std::string("RL23"))},
                            {"DESMAT", Variant(std::string("Rolo"))},
                            {"OLD_DESMAT", Variant(std::string("Rolo de Lã"))},
                            {"QTDITE", Variant(2.0)}});
    mensagens.clear();
    tela->Chamadas.clear();
    Digita("FC48", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Não é permitido alterar um item já inserido."});
    EXPECT_EQ(itens().FieldByName("REFPRO").AsString(), "RL23");
    EXPECT_EQ(itens().FieldByName("DESMAT").AsString(), "Rolo de Lã");
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
    // the finder asks whether to go on without stock for the 2
    Respostas["estoque suficiente para o produto"] = idYes;
    Digita("FC48", &Controle<QToolButton>(*tela, "btnCopia"));
    EXPECT_TRUE(Chamou("AtualizaGridItens FC48 2"));
    // the row's calculated fields: 2 at 5
    EXPECT_DOUBLE_EQ(itens().FieldByName("VLRPGT").AsFloat(), 10);
    // Leaving the cell without a change does nothing.
    tela->Chamadas.clear();
    tela->ed_CodigoExit(&Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
}

// A code of the lot-code length that names no product is a lot number: one lot fills the row with its cell,
// two lots open the grid search with the number.
TEST_F(EntradaPedix, LotNumberEntry) {
    Sessao().TAMCODLOTE = 5;
    Exec("UPDATE kv_pro SET usalot = 'T' WHERE codmat IN ('000020', '000030')");
    Exec("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati, filfor, codfor) VALUES"
         " ('001', '1', '001', '000020', '00', 'UN', 'L0001', 'T', '001', '000200'),"
         " ('001', '2', '001', '000020', '00', 'UN', 'L0002', 'T', NULL, NULL),"
         " ('001', '3', '001', '000030', '00', 'UN', 'L0002', 'T', NULL, NULL),"
         " ('001', '4', '001', '000030', '00', 'UN', 'L0003', 'F', NULL, NULL)");
    RespondeBuscaGrade();
    NovoDav();
    Digita("L0001", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, (std::vector<std::string>{"AtualizaGridItens RL23 0 L0001", "db_NUMLOTCustomDlg"}));
    EntradaConcluida();
    EXPECT_EQ(tela->LoteDaEntrada(), "L0001");
    EXPECT_EQ(tela->FornecedorDoLote(), "000200");
    EXPECT_EQ(tela->ResultadoDaEntrada(), 1);

    // Two cells share the lot: the grid search gets it; cancelled, the row goes.
    const int antes = itens().RecordCount();
    itens().Append();
    tela->Chamadas.clear();
    Digita("L0002", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
    // the search listed the lot's two cells
    EXPECT_EQ(BuscasGrade, std::vector<std::string>{"FC48 RL23"});
    EXPECT_EQ(itens().RecordCount(), antes);
    EXPECT_EQ(tela->ResultadoDaEntrada(), 0);
    // An inactive lot is no lot.
    itens().Append();
    mensagens.clear();
    Digita("L0003", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(mensagens, std::vector<std::string>{NenhumProduto});
}

// Wholesale entry: the dialog's lines become rows; cancelled on a new code, the old reference is entered again.
TEST_F(EntradaPedix, WholesaleEntry) {
    NovoDav();
    tela->DigitacaoAtacado = "T";
    tela->Atacado["RL23"] = {"RL23;2;", "FC48;1,5;"};
    Digita("RL23", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"RL23/1/1", "FC48/2/2"}));
    EXPECT_TRUE(Chamou("AtualizaGridItens RL23 2"));
    EXPECT_TRUE(Chamou("AtualizaGridItens FC48 1,5"));
    EXPECT_EQ(tela->ResultadoDaEntrada(), 1);

    // A new code on the first row, its dialog cancelled: RL23 again, whose dialog names one cell.
    tela->Atacado["RL23"] = {""};
    itens().First();
    DefineValores(itens(), {{"OLD_REFPRO", Variant(std::string("RL23"))}, {"QTDITE", Variant(0.0)}});
    tela->Chamadas.clear();
    Digita("FC48", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas[0], "DigitaItensAtacado FC48");
    EXPECT_EQ(tela->Chamadas[1], "DigitaItensAtacado RL23");
    // the old reference found again by the grade search's look-up and entered
    EXPECT_TRUE(Chamou("AtualizaGridItens RL23 1"));
    EXPECT_EQ(itens().FieldByName("REFPRO").AsString(), "RL23");
    // Cancelling the old reference's dialog too leaves it in place.
    tela->Atacado.clear();
    DefineValores(itens(), {{"QTDITE", Variant(0.0)}, {"ENTREG", Variant()}});
    tela->Chamadas.clear();
    Digita("RL23", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{"DigitaItensAtacado RL23"});
    EntradaConcluida();
}

// The grid search: a quantity of 0 gives 1, the DAV number is taken before the first item and every row starts
// with it, cells short of stock give one warning, and the DAV is saved and recalculated once.
TEST_F(EntradaPedix, GridSearchCreatesOneRowPerCell) {
    RespondeBuscaGrade();
    NovoDav();
    tela->NumeroPendente = true;
    // the search starts its rows at the quantity asked, 0, which the roller keeps
    GradeEscolhida = {{"FC48", "3"}, {"RL23", ""}, {"TA18-BR", "500"}};
    const TfrmPedix::TRespostaConfirmaGra r = tela->ConfirmaGra("", 0);
    EXPECT_TRUE(r.Escolha);
    EXPECT_FALSE(r.ItemRemovido);
    EXPECT_EQ(BuscasGrade, std::vector<std::string>{"FC48 RL23 TA18-BR"});
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"FC48/1/1", "RL23/2/2", "TA18-BR/3/3"}));
    EXPECT_EQ(tela->Chamadas,
              (std::vector<std::string>{"AtualizaGridItens FC48 3", "AtualizaGridItens RL23 1",
                                        "AtualizaGridItens TA18-BR 500", "GravaDavPreVenda TfrmPedix.ConfirmaGra",
                                        "CalculeTotal", "CalculeFrete", "CalculaPlano", "CalculaImpostos"}));
    EXPECT_FALSE(tela->NumeroPendente);
    const std::string numero = dmPedix().qr_Pedido.FieldByName("NUMPED").AsString();
    EXPECT_FALSE(Trim(numero).empty());
    for (itens().First(); !itens().Eof(); itens().Next()) {
        EXPECT_EQ(itens().FieldByName("NUMPED").AsString(), numero);
        EXPECT_EQ(itens().FieldByName("NOVO_ITEM").AsString(), "T");
    }
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Aviso: \r\nNão existe estoque suficiente para Qtd. [3] no produto [Fita Crepe]."
                                       "\r\nNão existe estoque suficiente para Qtd. [500] no produto [Tinta Acrílica "
                                       "18L]."});
    // Nothing chosen: nothing happens.
    GradeEscolhida.clear();
    tela->Chamadas.clear();
    EXPECT_FALSE(tela->ConfirmaGra("", 1));
    EXPECT_EQ(BuscasGrade.size(), 2u);
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
}

// An error while the second chosen cell is entered removes that row only, gives its numbers back, and no caller
// removes another row; the code cell's exit is attached again.
TEST_F(EntradaPedix, ErrorInsideGridSearchRemovesOnlyTheRowBeingEntered) {
    Sessao().TAMCODLOTE = 5;
    Exec("UPDATE kv_pro SET usalot = 'T' WHERE codmat IN ('000020', '000030')");
    Exec("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati) VALUES"
         " ('001', '2', '001', '000020', '00', 'UN', 'L0002', 'T'),"
         " ('001', '3', '001', '000030', '00', 'UN', 'L0002', 'T')");
    RespondeBuscaGrade();
    NovoDav();
    GradeEscolhida = {{"RL23", "1"}};
    tela->ConfirmaGra("", 1);
    itens().Append();
    // the lot's cells in the search's order: the tape, then the roller
    GradeEscolhida = {{"FC48", "1"}, {"RL23", "2"}};
    tela->FalhaEm = "RL23";
    Digita("L0002", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], "Erro.: Erro inesperado.\r\nO item de orçamento será excluído.\r\nfalha forçada");
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"RL23/1/1", "FC48/2/2"}));
    EXPECT_FALSE(tela->SaidaDoCodigoDesligada());
    // The next item takes the numbers of the removed one.
    tela->FalhaEm.clear();
    GradeEscolhida = {{"TA18-BR", "1"}};
    itens().Append();
    tela->ConfirmaGra("", 1);
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"RL23/1/1", "FC48/2/2", "TA18-BR/3/3"}));
}

TEST_F(EntradaPedix, CodeButtonRefusals) {
    RespondeBuscaGrade();
    NovoDav();
    const struct {
        const char* Caso;
        std::function<void(TPedixEntrada&)> Prepara;
        std::vector<std::string> Mensagens;
    } casos[] = {
        {"e-commerce and bonus",
         [](TPedixEntrada& t) { t.PedidoEcommerce = t.PedidoBonus = true; },
         {"Aviso: Pedidos do e-commerce não podem ser alterados nesta tela.",
          "Aviso: Pedidos de bônus não podem ser alterados."}},
        {"not editable",
         [](TPedixEntrada& t) { t.Editavel = false; },
         {"Aviso: Não é permitido alterar orçamento que contenha algum item Faturado/Vendido."}},
        {"printed",
         [](TPedixEntrada& t) { t.DavImpresso = true; },
         {"Aviso: Não é permitido alterar um item já impresso."}},
        {"cancelled",
         [](TPedixEntrada&) {
             DefineValores(itens(), {{"FLGEST", Variant(std::string("C"))}});
         },
         {"Aviso: Não é permitido alterar um item cancelado."}},
        {"inserted",
         [](TPedixEntrada&) {
             DefineValores(itens(), {{"QTDITE", Variant(1.0)}});
         },
         {"Aviso: Não é permitido alterar um item já inserido."}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        tela->PedidoEcommerce = tela->PedidoBonus = tela->DavImpresso = false;
        tela->Editavel = true;
        DefineValores(itens(), {{"FLGEST", Variant(std::string("A"))}, {"QTDITE", Variant(0.0)}});
        c.Prepara(*tela);
        mensagens.clear();
        tela->Chamadas.clear();
        tela->ed_CodigoCustomDlg();
        EXPECT_EQ(mensagens, c.Mensagens);
        EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
        EXPECT_EQ(BuscasGrade, std::vector<std::string>{});
    }
    DefineValores(itens(), {{"FLGEST", Variant(std::string("A"))}, {"QTDITE", Variant(0.0)}});
    tela->PedidoEcommerce = tela->PedidoBonus = tela->DavImpresso = false;
    tela->ed_CodigoCustomDlg();
    // the search opened with no lot, cancelled
    EXPECT_EQ(BuscasGrade, std::vector<std::string>{"FC48 RL23 TA18-BR"});
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
}

// A new row's fixed fields: keys and reserve branch from the header, the next numbers, state 'A'.
TEST_F(EntradaDocumento, NewRowFields) {
    TdmPedix& dm = doc->Dados();
    dm.qr_CFG.Open();
    dm.AbreQueryPedido("001", "O", "00009999");
    ASSERT_TRUE(dm.qr_Pedido.IsEmpty());
    dm.qr_Pedido.Append();
    DefineValores(dm.qr_Pedido, {{"CODFIL", Variant(std::string("001"))},
                                 {"TIPPED", Variant(std::string("O"))},
                                 {"NUMPED", Variant(std::string("00009999"))}});
    dm.AbreQueryItens("001", "O", "00009999", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& i = dm.qr_Item;
    i.Append();
    doc->TipoEntregaEscolhido = "5";
    doc->Inicializa();
    for (auto [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{{"CODFIL", "001"},
                                                                                          {"TIPPED", "O"},
                                                                                          {"FILRES", "002"},
                                                                                          {"FLGEST", "A"},
                                                                                          {"NUMITE", "1"},
                                                                                          {"ORDITE", "1"},
                                                                                          {"INSTAR", "T"},
                                                                                          {"QTDITE", "0"},
                                                                                          {"AUX_QTDITE", "1"},
                                                                                          {"OLD_VLRITE", "0"}})
        EXPECT_EQ(i.FieldByName(campo).AsString(), valor) << campo;
    EXPECT_TRUE(i.FieldByName("VLRICM").ReadOnly());
    EXPECT_FALSE(i.ControlsDisabled());
}

// A new DAV's rows keep their state as the screen's start leaves them.
TEST_F(EntradaPedix, NewDavsRowStateIsReadOnly) {
    NovoDav();
    EXPECT_TRUE(itens().FieldByName("FLGEST").ReadOnly());
}

// The colour rules in their order: own stock location alone; a row without quantity green except the lot and
// reserve-branch cells; a loaded DAV-OS grey except where rules 7, 9, 13, 14 and 15 paint.
TEST_F(EntradaPedix, CellColourRules) {
    DefineConfig("Config", "CorFundoCodMul", std::string("255"));   // red
    DefineConfig("Config", "CorLetraCodMul", std::string("65280")); // green
    const QColor intacto{1, 2, 3}, verde{0xC0, 0xDC, 0xC0}, vermelho{0xFF, 0, 0};
    auto cor = [&](const char* campo) {
        TCellStyle e;
        e.Brush = intacto;
        e.FontColor = intacto;
        tela->gd_ItemCalcCellColors(itens().FieldByName(campo), e, false, 0);
        return e.Brush;
    };
    NovoDav();
    DefineValores(itens(), {{"REFPRO", Variant(std::string("RL23"))},
                            {"QTDITE", Variant(0.00001)},
                            {"USALOT", Variant(std::string("T"))},
                            {"TIPENT", Variant(std::string("5"))},
                            {"CODMUL", Variant(3)}});
    for (const char* c : {"DESMAT", "NUMLOT", "FILRES", "DESCRI"})
        EXPECT_EQ(cor(c), vermelho) << c;
    DefineValores(itens(), {{"CODMUL", Variant(0)}});
    EXPECT_EQ(cor("DESMAT"), verde);
    EXPECT_EQ(cor("DESCRI"), verde);
    EXPECT_EQ(cor("NUMLOT"), clBtnFace); // no whole quantity
    EXPECT_EQ(cor("FILRES"), clBtnFace); // type 5 fixes the branch
    DefineValores(itens(), {{"TIPENT", Variant(std::string("1"))}});
    EXPECT_EQ(cor("FILRES"), clWindow);
    EXPECT_EQ(cor("QTDITE"), verde);
    // Inserted: the lot cell is open, display-only columns grey, others untouched.
    DefineValores(itens(), {{"QTDITE", Variant(2.0)}});
    EXPECT_EQ(cor("NUMLOT"), clInfoBk);
    EXPECT_EQ(cor("DESCRI"), clBtnFace);
    EXPECT_EQ(cor("QTDITE"), intacto);
    // A loaded DAV-OS.
    tela->NovoPedido = false;
    TStringList tipos;
    tipos.Add("DAV-OS\tS");
    Controle<TMappedComboBox>(*tela, "cbTipOrc").SetItems(tipos);
    Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("S");
    EXPECT_EQ(cor("QTDITE"), clBtnFace);
    EXPECT_EQ(cor("NUMLOT"), clInfoBk);
    EXPECT_EQ(cor("FILRES"), clWindow);
    DefineValores(itens(), {{"FLGSER", Variant(std::string("E"))}});
    EXPECT_EQ(cor("CODEQP"), clWindow);
    DefineValores(itens(), {{"FLGSER", Variant(std::string("F"))}});
    EXPECT_EQ(cor("CODEQP"), clBtnFace);
    DefineValores(itens(), {{"TIPPGT", Variant(std::string("C"))}});
    EXPECT_EQ(cor("TIPPGT"), clWindow);
    EXPECT_EQ(cor("DESCRI"), clBtnFace); // rule 8 skipped, 7 painted it
    DefineValores(itens(), {{"TIPPGT", Variant()}, {"QTDITE", Variant(0.0)}});
    EXPECT_EQ(cor("QTDITE"), verde);
    // Online-store lock: grey and read-only.
    tela->PedidoEcommerce = true;
    EXPECT_EQ(cor("QTDITE"), clBtnFace);
    EXPECT_TRUE(itens().FieldByName("QTDITE").ReadOnly());
}

TEST_F(EntradaPedix, CellPictures) {
    NovoDav();
    const struct {
        const char* Campo;
        const char* Valor;
        bool Carga, Bonus;
        int Figura;
    } casos[] = {
        {"FLGEST", "C", false, false, 9},         {"FLGEST", "O", false, false, 50},
        {"FLGEST", "A", false, false, 24},        {"FLGEST", "A", false, true, 106},
        {"FLGEST", "T", false, false, 23},        {"FLGEST", "E", false, false, 55},
        {"FLGEST", "R", false, false, 52},        {"FLGEST", "E", true, false, 102},
        {"PROMOC", "E", false, false, 83},        {"PROMOC", "Q", false, false, 92},
        {"PROMOC", "N", false, false, 91},        {"ITEM_PRESENTE", "T", false, false, 108},
        {"ITEM_PRESENTE", "F", false, false, -1},
    };
    for (const auto& c : casos) {
        DefineValores(itens(), {{c.Campo, Variant(std::string(c.Valor))},
                                {"CHVROM", c.Carga ? Variant(std::string("001X")) : Variant()}});
        tela->PedidoBonus = c.Bonus;
        EXPECT_EQ(tela->FiguraCelulaItem(itens(), c.Campo), c.Figura) << c.Campo << " " << c.Valor;
    }
}

TEST_F(EntradaPedix, ReplicateButtonOnlyInItsColumns) {
    RespondeBuscaGrade();
    NovoDav();
    GradeEscolhida = {{"RL23", "1"}};
    tela->ConfirmaGra("", 1);
    // Every column on screen, with the two discount columns the preferences add.
    TDbGrid& g = Controle<TDbGrid>(*tela, "gd_Item");
    g.Selected().Clear();
    for (const std::string& l : TfrmPedix::ColunasGradeItens())
        g.Selected().Add(l);
    for (const char* l : {"VLRDES_DESC\t8\tDesconto\tF", "VLRDES_ACRE\t8\tAcréscimo\tF"})
        g.Selected().Add(l);
    for (const char* c :
         {"TOTDES", "VLRDES_DESC", "VLRDES_ACRE", "DESMUL", "TIPENT", "FILRES", "TAXDES", "DESMAT", "QTDITE", "VLRITE"})
        itens().FieldByName(c).SetVisible(true);
    g.ApplySelected();
    for (const char* c : {"TOTDES", "VLRDES_DESC", "VLRDES_ACRE", "DESMUL", "TIPENT", "FILRES", "TAXDES", "DESMAT",
                          "QTDITE", "VLRITE"}) {
        const bool coluna = std::string(c) != "DESMAT" && std::string(c) != "QTDITE" && std::string(c) != "VLRITE";
        Controle<TDbGrid>(*tela, "gd_Item").SetSelectedField(c);
        ASSERT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").SelectedField());
        ASSERT_EQ(UpperCase(Controle<TDbGrid>(*tela, "gd_Item").SelectedField()->FieldName()), c);
        for (bool bonus : {false, true}) {
            tela->PedidoBonus = bonus;
            tela->gd_ItemCellChanged();
            EXPECT_EQ(Controle<QToolButton>(*tela, "bt_Replicar").isEnabled(), coluna && !bonus) << c << " " << bonus;
        }
    }
    // The lot cell opens only for a lot product with a whole quantity.
    tela->PedidoBonus = false;
    DefineValores(itens(), {{"USALOT", Variant(std::string("T"))}, {"QTDITE", Variant(0.5)}});
    tela->gd_ItemCellChanged();
    EXPECT_TRUE(itens().FieldByName("NUMLOT").ReadOnly());
    DefineValores(itens(), {{"QTDITE", Variant(1.5)}});
    tela->gd_ItemCellChanged();
    EXPECT_FALSE(itens().FieldByName("NUMLOT").ReadOnly());
}

// The cancel button's refusals in their order, then the removal decision inside a transaction.
TEST_F(EntradaPedix, CancelButton) {
    Exec("UPDATE kv_cfg SET altera_preco_orc_separado = 'F', filmat_tin = NULL");
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest) VALUES"
         " ('001', '001', '1', '001', 'O', '00000012', 6, 'P')");
    Abre("12");
    ASSERT_FALSE(itens().IsEmpty());
    dmPedix().qr_CFG.Close();
    dmPedix().qr_CFG.Open();
    tela->Editavel = true;
    auto vaiPara = [](int numite) { ASSERT_TRUE(itens().Locate("NUMITE", Variant(numite))); };
    const struct {
        const char* Caso;
        int Item;
        std::function<void()> Prepara;
        const char* Mensagem;
    } casos[] = {
        {"separation", 6, [] {}, "Aviso: Não é permitido alterar um item com separação."},
        {"purchase", 5,
         [] {
             DefineValores(itens(), {{"VINCULO_COMPRA", Variant(std::string("T"))}});
         },
         "Aviso: Não é permitido alterar um item com encomenda recebida. Apenas é permitido cancela-lo."},
        {"cancelled", 4, [] {}, "Aviso: Não é permitido alterar um item cancelado."},
        {"printed", 5, [this] { tela->DavImpresso = true; }, "Aviso: Não é permitido alterar um item já impresso."},
        {"not editable", 5, [this] { tela->Editavel = false; },
         "Aviso: Não é permitido alterar orçamento que contenha algum item Faturado/Vendido."},
        {"tint in the queue", 5,
         [this] {
             Exec("UPDATE kv_cfg SET filmat_tin = '001', codmat_tin = '000010', codcor_tin = '01', "
                  "codtam_tin = '18L'");
             tela->TintasNaFila = true;
         },
         "Aviso: Não é permitido cancelar uma tinta quando as tintas do DAV já foram enviadas para Fila de Dispensa."},
        {"changed by another user", 5,
         [] {
             DefineValores(itens(), {{"SIGNAT", Variant(7)}});
         },
         "Aviso: Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        itens().Cancel();
        vaiPara(c.Item);
        tela->DavImpresso = tela->TintasNaFila = false;
        tela->Editavel = true;
        Exec("UPDATE kv_cfg SET filmat_tin = NULL");
        c.Prepara();
        mensagens.clear();
        tela->Chamadas.clear();
        tela->BtnCancelaClick();
        EXPECT_EQ(mensagens, std::vector<std::string>{c.Mensagem});
        EXPECT_EQ(tela->Chamadas, std::vector<std::string>{});
    }
    itens().Cancel();
    // The decision: a separation row of no separated state cancels with a notice, none deletes; a tint component
    // asks first and, answered yes, its manufacturing and items go. The item's state in the screen's rows
    // ("state/removal mark", "-" when gone) and in KV_IOR.
    auto estado = [&](int numite) {
        const std::string linha =
            itens().Locate("NUMITE", Variant(numite))
                ? itens().FieldByName("FLGEST").AsString() + "/" + itens().FieldByName("ITEM_EXCLUIR").AsString()
                : std::string("-");
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText("SELECT flgest FROM kv_ior WHERE numped = '00000012' AND numite = :NUMITE");
        q.ParamByName("NUMITE").SetAsInteger(numite);
        q.Open();
        return linha + " " + (q.IsEmpty() ? std::string("-") : q.Fields(0).AsString());
    };
    vaiPara(5);
    Exec("INSERT INTO kv_ivo (filvol, sequen, filped, tipped, numped, numite, flgest) VALUES"
         " ('001', '900', '001', 'O', '00000012', 5, 'C')");
    mensagens.clear();
    tela->BtnCancelaClick();
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Informação: Separação já criada para este item, por isso não será excluído."});
    EXPECT_EQ(estado(5), "C/F C");
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    // Item 6 without its separation.
    Exec("DELETE FROM kv_ivo WHERE numped = '00000012'");
    vaiPara(6);
    mensagens.clear();
    tela->BtnCancelaClick();
    EXPECT_EQ(estado(6), "- -");
    // The paint's base of a manufacturing is item 3.
    Exec("INSERT INTO kv_bsc (codfil, id, flgest, flgori, filped, tipped, numped, iteped, filmat, codmat, codcor, "
         "codtam)"
         " VALUES ('001', 700, 'A', 'O', '001', 'O', '00000012', 3, '001', '000010', '01', '18L')");
    for (int resposta : {idNo, idYes}) {
        Respostas["componente de uma tinta"] = resposta;
        vaiPara(3);
        mensagens.clear();
        tela->BtnCancelaClick();
        ASSERT_EQ(mensagens.size(), 1u);
        EXPECT_EQ(mensagens[0], "Aviso.: Produto é componente de uma tinta. Ao cancelar o item, todos os componentes "
                                "da tinta serão cancelados. \r\nProdutos envolvidos: \r\n   3:         TA18-BR - " +
                                    PadRight("Tinta Acrílica 18L", 50) + "\r\nDeseja prosseguir?");
        EXPECT_EQ(estado(3), resposta == idYes ? "- -" : "R/F R") << resposta;
        TDbQuery q(&dmGeral().Db);
        // the manufacturing's state, "-" when gone
        q.SQL().SetText("SELECT COALESCE(MAX(flgest), '-') FROM kv_bsc WHERE id = 700");
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), resposta == idYes ? "-" : "A") << resposta;
    }
}

// The items grid of a loaded DAV with items in several states and colours, and a new row whose product is
// chosen, saved as a picture under screenshots/ of the build folder.
TEST_F(EntradaPedix, ScreenshotOfTheItemsGrid) {
    TImageList& imagens = ImagensFormularios16();
    imagens.Clear();
    for (int i = 0; i <= 110; ++i) {
        QPixmap p(16, 16);
        p.fill(i == 9               ? Qt::red
               : i == 24            ? Qt::green
               : i == 52            ? Qt::blue
               : i == 91 || i == 92 ? Qt::yellow
                                    : Qt::gray);
        imagens.Add(p);
    }
    DefineConfig("Config", "CorFundoCodMul", std::string("8421631")); // a light red
    Exec("INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'Depósito', 'T') ON CONFLICT DO NOTHING");
    Exec("UPDATE kv_ior SET codmul = 1 WHERE numped = '00000012' AND numite = 2");
    Abre("12");
    itens().Append();
    tela->Inicializa();
    DefineValores(itens(), {{"REFPRO", Variant(std::string("FC48"))}, {"DESMAT", Variant(std::string("Fita Crepe"))}});
    itens().Post();
    tela->resize(1280, 720);
    Controle<QTabWidget>(*tela, "Fichario").setCurrentIndex(0);
    QApplication::processEvents();
    // Cells of three rows as the rules paint them.
    auto cor = [&](int numite, const char* campo) {
        EXPECT_TRUE(itens().Locate("NUMITE", Variant(numite)));
        return Controle<TDbGrid>(*tela, "gd_Item").CellColor(itens().FieldByName(campo));
    };
    EXPECT_EQ(cor(2, "DESMAT"), ColorFromWindows(8421631));
    EXPECT_EQ(cor(7, "DESMAT"), (QColor{0xC0, 0xDC, 0xC0}));
    const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
    fs::create_directories(pasta);
    ASSERT_TRUE(tela->grab().save(QString::fromStdString((pasta / "pedix_itens.png").string())));
}

} // namespace
