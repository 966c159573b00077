// Product code entry and the items grid's events of the DAV screen, offscreen on the private cluster with the
// demo catalogue; the finders, the item fill and the pricing, freight and saving areas are stood in for by the
// test screen, the boxes answered by script.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WindowsColor.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVULogPedix.h"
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

// The grid-cell finders answer from KV_GRA and KV_EAN; the fill copies the cell into the row.
class TPedixEntrada : public TfrmPedix {
public:
    std::vector<std::string> Chamadas;
    // Scripted answers of the grid search and of the wholesale dialog (per typed code; absent: cancelled).
    std::vector<std::pair<std::string, std::string>> GradeEscolhida;
    std::map<std::string, std::vector<std::string>> Atacado;
    // The fill of this reference raises an error (with Real, its pricing).
    std::string FalhaEm;
    // The real fill, start and pricing of an item run.
    bool Real = false;

    void Registra(const std::string& s) { Chamadas.push_back(s); }
    int LocalizaProduto(std::string& pCodigo, std::string&, bool, bool, const std::string&, const std::string&, int,
                        const std::string&, const std::string&, double, std::string&, std::string&, std::string&,
                        std::string&) override {
        Registra("LocalizaProduto " + pCodigo);
        const std::string ref = Referencia(pCodigo);
        if (ref.empty())
            return 0;
        pCodigo = ref;
        return 1;
    }
    bool LocalizaReferencia(const std::string& pCodigo) override {
        Registra("LocalizaReferencia " + pCodigo);
        return !Referencia(pCodigo).empty();
    }
    bool SelecionaItensGrade(TStringList& pProdutos, TStringList& pQuantidades, const std::string& pNumLot,
                             const std::string&, const std::string&, int, const std::string&, const std::string&,
                             const std::string&) override {
        Registra("SelecionaItensGrade " + pNumLot);
        for (const auto& [ref, qtd] : GradeEscolhida) {
            pProdutos.Add(ref);
            pQuantidades.Add(qtd);
        }
        return !GradeEscolhida.empty();
    }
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
                           const std::string& pNumLot, const std::string& pFilIli, const std::string& pSeqIli,
                           const std::string& pNumIli) override {
        if (Real)
            return TfrmPedix::AtualizaGridItens(pCodigo, "", "", 0, 0, "001", "1", pQuantidade, false, 0, 0, 0, "", "",
                                                "", "", pNumLot, pFilIli, pSeqIli, pNumIli);
        Registra("AtualizaGridItens " + pCodigo + " " + FloatToStr(pQuantidade) +
                 (pNumLot.empty() ? "" : " " + pNumLot));
        if (pCodigo == FalhaEm)
            throw Exception("falha forçada");
        return ProdutoDoCatalogoNaLinha(pCodigo, pQuantidade);
    }
    void IniciaItem() override {
        Registra("IniciaItem");
        if (Real)
            TfrmPedix::IniciaItem();
        else
            Inicializa();
    }
    void PreencheNumPed() override { Registra("PreencheNumPed"); }
    bool AbreComponentesItem(const std::string&, const std::string&, bool, const std::string&, const std::string&,
                             const std::string&, const std::string&) override {
        return false;
    }
    void db_NUMLOTCustomDlg() override { Registra("db_NUMLOTCustomDlg"); }
    void AtualizaPreco(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                       const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                       const std::string& FILPGT, const std::string& CODPGT, const std::string& CODFIL,
                       double ValorItem, const std::string& Promocao, const std::string& FILLOT,
                       const std::string& SEQLOT, double DESIDE, double INDDES, bool AvisaLote,
                       const std::string& FILTIN, const std::string& SEQTIN, bool MantemValorTinta,
                       double Quantidade) override {
        Registra("AtualizaPreco");
        if (!Real)
            return;
        if (dmPedix().qr_Item.FieldByName("REFPRO").AsString() == FalhaEm)
            throw Exception("falha forçada");
        TfrmPedix::AtualizaPreco(FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, CODFIL, ValorItem,
                                 Promocao, FILLOT, SEQLOT, DESIDE, INDDES, AvisaLote, FILTIN, SEQTIN, MantemValorTinta,
                                 Quantidade);
    }
    // The neighbours of the real fill.
    bool SugereServicosAdicionaisItem() override { return false; }
    void CalculeTotal(const std::string&, bool&) override { Registra("CalculeTotal"); }
    void CalculeFrete(bool, bool) override { Registra("CalculeFrete"); }
    void CalculaPlano() override { Registra("CalculaPlano"); }
    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Registra("CalculaImpostos"); }
    void CalculaCalcFields() override { Registra("CalculaCalcFields"); }
    void GravaDavPreVenda(const std::string& pChamador) override { Registra("GravaDavPreVenda " + pChamador); }
    void cb_IorTipentCloseUp() override { Registra("cb_IorTipentCloseUp"); }
    void DefineDataEntregaItem() override { Registra("DefineDataEntregaItem"); }
    void gd_ItemRowChanged() override {}
    void gd_ItemColEnter() override {}
    void gd_ItemColExit() override {}
    void gd_ItemFieldChanged(TField&) override {}
    void AbreQueryConfigImpostos() override {}
    void AtualizaImpostosDestino() override {}
    void ck_FreteManualClick() override {}
    void DBCODTRAExit() override {}
    void AtualizaTodosPrecos(const std::string&, bool, bool) override {}
    void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
    // Removal of items, for the cancel button's last step.
    int Modo = 0;
    int ModoRemocaoItem() override { return Modo; }
    void DoCancelaItem() override { Registra("DoCancelaItem"); }
    void DoExcluiItem() override { Registra("DoExcluiItem"); }
    TRetChecaTinta Tinta;
    TRetChecaTinta ChecaTinta(const std::string&, const std::string&, const std::string&, int, TStringList&) override {
        return Tinta;
    }
    void RemoveItensTinta(const TStringList&, const TRetChecaTinta&) override { Registra("RemoveItensTinta"); }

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

class EntradaPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        SessaoVendedorPedix(frm);
        // Delivery types: 2 fixes the DAV's branch, 5 the deposit; 3 and 4 are not in the list.
        Exec("UPDATE td_ent SET entfil = 1 WHERE tipent = '2'");
        Exec("UPDATE td_ent SET entfil = 2 WHERE tipent = '5'");
        Exec("DELETE FROM td_ent WHERE tipent IN ('3', '4')");
        respostas = RespondeMensagens(mensagens, Respostas);
        tela = std::make_unique<TPedixEntrada>();
        tela->show();
        QApplication::processEvents();
        tela->CarregaComboTipped();
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
    }
    void TearDown() override {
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

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixEntrada> tela;
    std::unique_ptr<TMessageAnswererScope> respostas;
    std::vector<std::string> mensagens;
    std::map<std::string, int> Respostas;
};

const char* const NenhumProduto = "Aviso: Nenhum produto foi encontrado com este código!";

TEST_F(EntradaPedix, ReserveBranchOfADeliveryType) {
    NovoDav();
    Controle<TMappedComboBox>(*tela, "EditFilial").SetValue("001");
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
        EXPECT_EQ(tela->Obtem_FilRes(c.Tipo), c.Filial) << c.Tipo;
}

// A typed code: found as a product even when as long as a lot code; unknown, the row goes; with a quantity the
// edit is refused except from the copy button.
TEST_F(EntradaPedix, CodeCellExit) {
    Sessao().TAMCODLOTE = 4;
    NovoDav();
    Digita("RL23", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, (std::vector<std::string>{"LocalizaProduto RL23", "AtualizaGridItens RL23 0",
                                                        "cb_IorTipentCloseUp", "DefineDataEntregaItem"}));
    EXPECT_EQ(tela->ResultadoDaEntrada(), 1);
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    // The EAN of a cell is entered by its reference.
    itens().Append();
    tela->Chamadas.clear();
    Digita("7890000000017", nullptr);
    EXPECT_EQ(tela->Chamadas[1], "AtualizaGridItens " + TPedixEntrada::Referencia("7890000000017") + " 0");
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
    Digita("FC48", &Controle<QToolButton>(*tela, "btnCopia"));
    EXPECT_TRUE(Chamou("AtualizaGridItens FC48 2"));
    EXPECT_TRUE(Chamou("CalculaCalcFields"));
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
    NovoDav();
    Digita("L0001", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas,
              (std::vector<std::string>{"LocalizaProduto L0001", "AtualizaGridItens RL23 0 L0001", "db_NUMLOTCustomDlg",
                                        "cb_IorTipentCloseUp", "DefineDataEntregaItem"}));
    EXPECT_EQ(tela->LoteDaEntrada(), "L0001");
    EXPECT_EQ(tela->FornecedorDoLote(), "000200");
    EXPECT_EQ(tela->ResultadoDaEntrada(), 1);

    // Two cells share the lot: the grid search gets it; cancelled, the row goes.
    const int antes = itens().RecordCount();
    itens().Append();
    tela->Chamadas.clear();
    Digita("L0002", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas, (std::vector<std::string>{"LocalizaProduto L0002", "SelecionaItensGrade L0002"}));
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
    EXPECT_TRUE(Chamou("LocalizaReferencia RL23"));
    EXPECT_TRUE(Chamou("AtualizaGridItens RL23 1"));
    // Cancelling the old reference's dialog too leaves it in place.
    tela->Atacado.clear();
    DefineValores(itens(), {{"QTDITE", Variant(0.0)}});
    tela->Chamadas.clear();
    Digita("RL23", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    EXPECT_EQ(tela->Chamadas,
              (std::vector<std::string>{"DigitaItensAtacado RL23", "cb_IorTipentCloseUp", "DefineDataEntregaItem"}));
}

// The grid search: a quantity of 0 gives 1, the DAV number is taken by the first item, cells short of stock
// give one warning, and the DAV is saved and recalculated once.
TEST_F(EntradaPedix, GridSearchCreatesOneRowPerCell) {
    NovoDav();
    tela->NumeroPendente = true;
    tela->GradeEscolhida = {{"RL23", "0"}, {"FC48", "3"}, {"TA18-BR", "500"}};
    const TfrmPedix::TRespostaConfirmaGra r = tela->ConfirmaGra("", 1);
    EXPECT_TRUE(r.Escolha);
    EXPECT_FALSE(r.ItemRemovido);
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"RL23/1/1", "FC48/2/2", "TA18-BR/3/3"}));
    EXPECT_EQ(tela->Chamadas, (std::vector<std::string>{
                                  "SelecionaItensGrade ", "PreencheNumPed", "IniciaItem", "AtualizaGridItens RL23 1",
                                  "IniciaItem", "AtualizaGridItens FC48 3", "IniciaItem",
                                  "AtualizaGridItens TA18-BR 500", "GravaDavPreVenda TfrmPedix.ConfirmaGra",
                                  "CalculeTotal", "CalculeFrete", "CalculaPlano", "CalculaImpostos"}));
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Aviso: \r\nNão existe estoque suficiente para Qtd. [3] no produto [Fita Crepe]."
                                       "\r\nNão existe estoque suficiente para Qtd. [500] no produto [Tinta Acrílica "
                                       "18L]."});
    // Nothing chosen: nothing happens.
    tela->GradeEscolhida.clear();
    tela->Chamadas.clear();
    EXPECT_FALSE(tela->ConfirmaGra("", 1));
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{"SelecionaItensGrade "});
}

// An error while the second chosen cell is entered removes that row only, gives its numbers back, and no caller
// removes another row; the code cell's exit is attached again.
TEST_F(EntradaPedix, ErrorInsideGridSearchRemovesOnlyTheRowBeingEntered) {
    Sessao().TAMCODLOTE = 5;
    Exec("UPDATE kv_pro SET usalot = 'T' WHERE codmat IN ('000020', '000030')");
    Exec("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati) VALUES"
         " ('001', '2', '001', '000020', '00', 'UN', 'L0002', 'T'),"
         " ('001', '3', '001', '000030', '00', 'UN', 'L0002', 'T')");
    NovoDav();
    tela->GradeEscolhida = {{"RL23", "1"}};
    tela->ConfirmaGra("", 1);
    itens().Append();
    tela->GradeEscolhida = {{"RL23", "2"}, {"FC48", "1"}};
    tela->FalhaEm = "FC48";
    Digita("L0002", &Controle<TComboDlg>(*tela, "ed_Codigo"));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], "Erro.: Erro inesperado.\r\nO item de orçamento será excluído.\r\nfalha forçada");
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"RL23/1/1", "RL23/2/2"}));
    EXPECT_FALSE(tela->SaidaDoCodigoDesligada());
    // The next item takes the numbers of the removed one.
    tela->FalhaEm.clear();
    tela->GradeEscolhida = {{"TA18-BR", "1"}};
    itens().Append();
    tela->ConfirmaGra("", 1);
    EXPECT_EQ(Referencias(), (std::vector<std::string>{"RL23/1/1", "RL23/2/2", "TA18-BR/3/3"}));
}

TEST_F(EntradaPedix, CodeButtonRefusals) {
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
    }
    DefineValores(itens(), {{"FLGEST", Variant(std::string("A"))}, {"QTDITE", Variant(0.0)}});
    tela->PedidoEcommerce = tela->PedidoBonus = tela->DavImpresso = false;
    tela->ed_CodigoCustomDlg();
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{"SelecionaItensGrade "});
}

// A new row's fixed fields: keys and reserve branch from the header, the next numbers, state 'A'.
TEST_F(EntradaPedix, NewRowFields) {
    NovoDav();
    Controle<TMappedComboBox>(*tela, "cb_Transpor").SetValue("5");
    tela->Inicializa();
    TDataSet& i = itens();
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
    EXPECT_TRUE(i.FieldByName("FLGEST").ReadOnly());
    EXPECT_FALSE(i.ControlsDisabled());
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
    NovoDav();
    tela->GradeEscolhida = {{"RL23", "1"}};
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
    // The decision: 1 cancels with a notice, 2 deletes; a tint component asks first.
    vaiPara(5);
    tela->Modo = 1;
    mensagens.clear();
    tela->BtnCancelaClick();
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Informação: Separação já criada para este item, por isso não será excluído."});
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{"DoCancelaItem"});
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    tela->Modo = 2;
    tela->Chamadas.clear();
    tela->BtnCancelaClick();
    EXPECT_EQ(tela->Chamadas, std::vector<std::string>{"DoExcluiItem"});
    tela->Tinta.Encontrou = true;
    tela->Tinta.Produtos = "   5:         TA18-BR - Tinta\r\n";
    for (int resposta : {idNo, idYes}) {
        Respostas["componente de uma tinta"] = resposta;
        mensagens.clear();
        tela->Chamadas.clear();
        tela->BtnCancelaClick();
        ASSERT_EQ(mensagens.size(), 1u);
        EXPECT_EQ(mensagens[0], "Aviso.: Produto é componente de uma tinta. Ao cancelar o item, todos os componentes "
                                "da tinta serão cancelados. \r\nProdutos envolvidos: \r\n   5:         TA18-BR - "
                                "Tinta\r\nDeseja prosseguir?");
        EXPECT_EQ(tela->Chamadas,
                  resposta == idYes ? std::vector<std::string>{"RemoveItensTinta"} : std::vector<std::string>{});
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
