// Changes of the items of the DAV screen, offscreen on the private cluster with the demo catalogue: the field rules
// and calculated fields, the price and plan rules, cancelling and deleting items through the real save, the item
// services, the reference entry and the lot choice. The pricing, tax, plan, freight and tint areas are recorded by
// the test screen; boxes and the supervisor prompt are answered by script.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/foundation/KVDDB.h"
#include "sales/products/KVFLCLOT.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"
#include "sales/ui/ListaEscolha.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::Controle;
using korvel::test::TVigiaModal;

// The neighbours of the item changes are recorded; the finders answer from KV_GRA, the fill copies the cell into
// the row, the tint manufacturing is the one the case sets up and is released by its unlinking or cancelling.
class TPedixAlteracao : public TfrmPedix {
public:
    using TfrmPedix::DefineServicosAnteriores;
    std::vector<std::string> Chamadas;
    bool GravaReal = false;
    TRetChecaTinta Tinta;
    std::vector<std::string> ItensTinta;

    void Registra(const std::string& s) { Chamadas.push_back(s); }
    bool Chamou(const std::string& s) const { return std::find(Chamadas.begin(), Chamadas.end(), s) != Chamadas.end(); }

    void CalculeTotal(const std::string&, bool&) override { Registra("CalculeTotal"); }
    void CalculeFrete(bool, bool) override { Registra("CalculeFrete"); }
    void CalculaPlano() override { Registra("CalculaPlano"); }
    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Registra("CalculaImpostos"); }
    void GravaDavPreVenda(const std::string& pChamador) override {
        Registra("GravaDavPreVenda " + pChamador);
        if (GravaReal)
            TfrmPedix::GravaDavPreVenda(pChamador);
    }
    void AtualizaPreco(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&, double, const std::string&, const std::string&, const std::string&, double,
                       double, bool AvisaLote, const std::string&, const std::string&, bool, double) override {
        Registra(AvisaLote ? "AtualizaPreco lote" : "AtualizaPreco");
    }
    void AbreQueryConfigImpostos() override {}
    void AtualizaImpostosDestino() override {}
    void ck_FreteManualClick() override {}
    void DBCODTRAExit() override {}
    void AtualizaTodosPrecos(const std::string&, bool, bool) override {}
    void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
    void cb_IorTipentCloseUp() override {}
    void DefineDataEntregaItem() override {}
    void PreencheNumPed() override { Registra("PreencheNumPed"); }
    bool AbreComponentesItem(const std::string&, const std::string&, bool, const std::string&, const std::string&,
                             const std::string&, const std::string&) override {
        return false;
    }
    void ReadOnlyTIPPGT(const std::string& TipPgt, const std::string& FlgEst) override {
        Registra("ReadOnlyTIPPGT " + TipPgt + "/" + FlgEst);
    }
    bool SugereServicosAdicionaisItem() override {
        Registra("SugereServicosAdicionaisItem");
        return false;
    }
    void TotalizaServicosAdicionais() override { Registra("TotalizaServicosAdicionais"); }
    void CancelaSrvAdicionalItem(int pNumIte, const std::string&) override {
        Registra("CancelaSrvAdicionalItem " + std::to_string(pNumIte));
    }
    void AbreObservacaoItem() override { Registra("AbreObservacaoItem"); }
    void SugereProdutos(int pNumIte) override { Registra("SugereProdutos " + std::to_string(pNumIte)); }

    TRetChecaTinta ChecaTinta(const std::string&, const std::string&, const std::string&, int NumIte,
                              TStringList& pItens) override {
        pItens.Clear();
        const bool doItem = std::find(ItensTinta.begin(), ItensTinta.end(), std::to_string(NumIte)) != ItensTinta.end();
        if (!Tinta.Encontrou || !doItem)
            return {};
        for (const std::string& i : ItensTinta)
            pItens.Add(i);
        return Tinta;
    }
    void CancelaTinta(const std::string& CodFil, int Id, const std::string& FlgOri) override {
        Registra("CancelaTinta " + CodFil + " " + std::to_string(Id) + " " + FlgOri);
        Tinta.Encontrou = false;
    }
    void ExcluirTinta(const std::string& CodFil, int Id) override {
        Registra("ExcluirTinta " + CodFil + " " + std::to_string(Id));
        Tinta.Encontrou = false;
    }
    void LimpaTinta(bool pComponentes, const std::string& CodFil, int Id) override {
        Registra(std::string("LimpaTinta ") + (pComponentes ? "T " : "F ") + CodFil + " " + std::to_string(Id));
        Tinta.Encontrou = false;
    }
    void ModificaTinta(const std::string&, int Id, double pQuantidade) override {
        Registra("ModificaTinta " + std::to_string(Id) + " " + FloatToStr(pQuantidade));
    }

    int LocalizaProduto(std::string& pCodigo, std::string&, bool, bool, const std::string&, const std::string&, int,
                        const std::string&, const std::string&, double, std::string&, std::string&, std::string&,
                        std::string&) override {
        Registra("LocalizaProduto " + pCodigo);
        return Referencia(pCodigo) ? 1 : 0;
    }
    bool LocalizaReferencia(const std::string& pCodigo) override { return Referencia(pCodigo); }
    bool AtualizaGridItens(const std::string& pCodigo, const std::string&, const std::string&, int, int,
                           const std::string&, const std::string&, double pQuantidade, bool, double, double, double,
                           const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&, const std::string&, const std::string&, const std::string&) override {
        Registra("AtualizaGridItens " + pCodigo);
        return ProdutoDoCatalogoNaLinha(pCodigo, pQuantidade, {{"VLRITE", Variant(25.0)}, {"VLRENT", Variant(25.0)}});
    }
    static bool Referencia(const std::string& pCodigo) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText("SELECT 1 FROM KV_GRA WHERE REFPRO = :CODIGO");
        q.ParamByName("CODIGO").SetAsString(pCodigo);
        q.Open();
        return !q.IsEmpty();
    }
};

class AlteracoesPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        SessaoVendedorPedix(frm);
        Sessao().SEMESTLOTE = 0;
        Exec("UPDATE kv_cfg SET filmat_tin = NULL");
        respostas = RespondeMensagens(mensagens, Respostas);
        tela = std::make_unique<TPedixAlteracao>();
        tela->show();
        QApplication::processEvents();
        tela->CarregaComboTipped();
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
    }
    void TearDown() override {
        TListaEscolha::Resposta() = {};
        respostas.reset();
        tela.reset();
        FechaBancosPedix();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Le(const std::string& sql) {
        std::string r;
        for (const std::string& v : korvel::test::Column(dmGeral().Db, sql))
            r += (r.empty() ? "" : ";") + v;
        return r;
    }
    // Opens a stored DAV on the editable screen.
    void Abre(const std::string& tipo, const std::string& numero) {
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue(tipo);
        Controle<QLineEdit>(*tela, "EditCodigo").setText(QString::fromStdString(numero));
        tela->EditCodigoExit();
        ASSERT_FALSE(itens().IsEmpty());
        tela->Editavel = true;
        tela->DavImpresso = false;
        tela->Chamadas.clear();
        mensagens.clear();
    }
    static TDataSet& itens() { return dmPedix().qr_Item; }
    static void VaiPara(int numite) { ASSERT_TRUE(itens().Locate("NUMITE", Variant(numite))); }
    // Sets values of an item as they were last accepted.
    static void Item(int numite, const TValores& valores) {
        VaiPara(numite);
        DefineValores(itens(), valores);
        itens().Post();
    }
    // Types a value into a cell of the current row.
    void Muda(const char* campo, const Variant& valor) {
        DefineValores(itens(), {{campo, valor}});
        tela->gd_ItemFieldChanged(itens().FieldByName(campo));
    }
    static double Valor(const char* campo) { return itens().FieldByName(campo).AsFloat(); }
    static std::string Texto(const char* campo) { return itens().FieldByName(campo).AsString(); }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixAlteracao> tela;
    std::unique_ptr<TMessageAnswererScope> respostas;
    std::vector<std::string> mensagens;
    std::map<std::string, int> Respostas;
};

TEST_F(AlteracoesPedix, CalculatedFieldsOfARow) {
    Abre("O", "12");
    Item(5, {{"VLRENT", Variant(10.0)}, {"VLRITE", Variant(9.0)}, {"QTDITE", Variant(3.0)}, {"VLRABA", Variant(0.0)}});
    tela->CalculaCalcFields();
    const std::pair<const char*, double> esperados[] = {{"TAXDES", -10},   {"VLRDES", -1}, {"VLRCUS", 27},
                                                        {"VLRPGT", 30},    {"TOTDES", -3}, {"VLRDES_DESC", 1},
                                                        {"VLRDES_ACRE", 0}};
    for (auto [campo, valor] : esperados)
        EXPECT_NEAR(Valor(campo), valor, 1e-9) << campo;
    // A lot of 20 % gives the line its rebate; the item's own value stays.
    Item(5, {{"USALOT", Variant(std::string("T"))}, {"LOT_PERABA", Variant(20.0)}, {"OLD_QTDITE", Variant(3.0)}});
    tela->CalculaCalcFields();
    EXPECT_NEAR(Valor("VLRABA"), 6, 1e-9);
    EXPECT_NEAR(Valor("UNI_VLRABA"), 2, 1e-9);
    EXPECT_NEAR(Valor("VLRITE"), 9, 1e-9);
}

// The sale multiple, the limits and the stock of a typed quantity on a stored item of 2 units.
TEST_F(AlteracoesPedix, QuantityChecks) {
    const struct {
        const char* Caso;
        double Multiplo;
        const char* Arredonda;
        double VlrIte;
        const char* ValEst;
        double Digitada;
        int Resposta;
        double Fica;
        const char* Mensagem;
    } casos[] = {
        {"raised to the multiple", 6, "T", 250, "F", 7, idYes, 12,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\r\nO sistema sugere 12. Deseja "
         "adicionar essa quantidade ao item?"},
        {"raise declined", 6, "T", 250, "F", 7, idNo, 2,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\r\nO sistema sugere 12. Deseja "
         "adicionar essa quantidade ao item?"},
        {"on the multiple", 6, "T", 250, "F", 12, idYes, 12, nullptr},
        {"off the multiple", 0.5, "F", 250, "F", 1.25, idYes, 2,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 0,5."},
        {"on a half multiple", 0.5, "F", 250, "F", 1.5, idYes, 1.5, nullptr},
        {"multiple without price", 6, "F", 0, "F", 12, idYes, 2, "Aviso: Valor unitário deve ser maior que zero."},
        {"multiple beyond the stock", 6, "F", 250, "T", 600, idNo, 2,
         "Confirmação: Não existe estoque suficiente para esta quantidade neste produto. Continuar?"},
        {"multiple beyond the stock, accepted", 6, "F", 250, "T", 600, idYes, 600,
         "Confirmação: Não existe estoque suficiente para esta quantidade neste produto. Continuar?"},
        {"too large", 0, "F", 250, "F", 1000000, idYes, 2, "Aviso: Quantidade deve ser menor que 999.999,9999."},
        {"largest", 0, "F", 250, "F", 999999.9999, idYes, 999999.9999, nullptr},
        {"zero price", 0, "F", 0, "F", 3, idYes, 2, "Aviso: Valor unitário deve ser maior que zero."},
    };
    Abre("O", "12");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Exec(std::string("UPDATE kv_cfg SET arredondam = '") + c.Arredonda + "'");
        dmPedix().qr_CFG.Close();
        dmPedix().qr_CFG.Open();
        Item(5, {{"QTDMUL", Variant(c.Multiplo)},
                 {"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"OLD_QTDITE", Variant(2.0)},
                 {"VLRITE", Variant(c.VlrIte)},
                 {"OLD_VLRITE", Variant(c.VlrIte)},
                 {"FLGEST", Variant(std::string("A"))},
                 {"VALEST", Variant(std::string(c.ValEst))},
                 {"FILRES", Variant(std::string("001"))}});
        Respostas = {{"múltiplo", c.Resposta}, {"estoque", c.Resposta}};
        mensagens.clear();
        tela->Chamadas.clear();
        Muda("QTDITE", Variant(c.Digitada));
        EXPECT_NEAR(Valor("QTDITE"), c.Fica, 1e-9);
        EXPECT_EQ(mensagens, c.Mensagem ? std::vector<std::string>{c.Mensagem} : std::vector<std::string>{});
        if (c.Fica != 2) {
            // An accepted change is saved and becomes the last accepted quantity.
            EXPECT_TRUE(tela->Chamou("GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged2(alt)"));
            EXPECT_NEAR(Valor("AUX_QTDITE"), c.Fica, 1e-9);
        } else {
            EXPECT_FALSE(tela->Chamou("GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged2(alt)"));
        }
    }
    // The catalogue's DECIMA is a number: 0 refuses a fraction, any other value takes it.
    for (const auto& [decima, fica] : {std::pair{0, 2.0}, std::pair{1, 2.5}}) {
        SCOPED_TRACE(decima);
        Item(5, {{"QTDMUL", Variant(0.0)},
                 {"DECIMA", Variant(decima)},
                 {"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"VLRITE", Variant(250.0)},
                 {"OLD_VLRITE", Variant(250.0)},
                 {"VALEST", Variant(std::string("F"))}});
        mensagens.clear();
        Muda("QTDITE", Variant(2.5));
        EXPECT_NEAR(Valor("QTDITE"), fica, 1e-9);
        EXPECT_EQ(mensagens, fica == 2.0 ? std::vector<std::string>{"Aviso: Quantidade não aceita decimais."}
                                         : std::vector<std::string>{});
    }
}

// A pre-sale's item is never edited: after the question it is cancelled and a new item takes the quantity.
TEST_F(AlteracoesPedix, PreSaleQuantityReplacesTheItem) {
    Abre("P", "23");
    ASSERT_EQ(itens().RecordCount(), 1);
    Item(1, {{"VLRITE", Variant(25.0)}, {"OLD_VLRITE", Variant(25.0)}, {"AUX_QTDITE", Variant(1.0)}});
    Respostas = {{"será cancelado", idNo}};
    Muda("QTDITE", Variant(3.0));
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
    EXPECT_EQ(itens().RecordCount(), 1);
    EXPECT_TRUE(tela->Chamou("SugereServicosAdicionaisItem"));

    Respostas = {{"será cancelado", idYes}};
    mensagens.clear();
    tela->Chamadas.clear();
    Muda("QTDITE", Variant(3.0));
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Confirmação: Não é permitido alterar a quantidade deste item.\n\rEste "
                                       "item será cancelado e um novo item será criado com esta quantidade."});
    ASSERT_EQ(itens().RecordCount(), 2);
    EXPECT_NEAR(Valor("QTDITE"), 3, 1e-9);
    EXPECT_NE(Texto("FLGEST"), "C");
    EXPECT_TRUE(tela->Chamou("CancelaSrvAdicionalItem 1"));
    EXPECT_TRUE(tela->Chamou("GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged2"));
    VaiPara(1);
    EXPECT_EQ(Texto("FLGEST"), "C");
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
}

// The gates and the fields that need a quantity; a first quantity starts and saves the item.
TEST_F(AlteracoesPedix, GatesAndFirstQuantity) {
    Abre("O", "12");
    Item(5, {{"QTDITE", Variant(0.0)}, {"OLD_QTDITE", Variant(0.0)}, {"FLGEST", Variant(std::string("A"))}});
    Muda("VLRITE", Variant(5.0));
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: É necessário informar primeiramente a quantidade do item."});
    EXPECT_NEAR(Valor("VLRITE"), 250, 1e-9);

    Item(4, {});
    mensagens.clear();
    Muda("QTDITE", Variant(5.0));
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Não é permitido alterar um item cancelado."});
    EXPECT_NEAR(Valor("QTDITE"), 3, 1e-9);

    VaiPara(5);
    tela->NumeroPendente = true;
    tela->ItemSemQuantidade = "5";
    mensagens.clear();
    tela->Chamadas.clear();
    Muda("QTDITE", Variant(2.0));
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    EXPECT_NEAR(Valor("OLD_QTDITE"), 2, 1e-9);
    EXPECT_NEAR(Valor("AUX_QTDITE"), 2, 1e-9);
    EXPECT_EQ(tela->ItemSemQuantidade, "");
    EXPECT_FALSE(tela->NumeroPendente);
    for (const char* c : {"PreencheNumPed", "CalculaImpostos", "GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged1",
                          "AtualizaPreco", "SugereServicosAdicionaisItem"})
        EXPECT_TRUE(tela->Chamou(c)) << c;
}

// The price rules with the lot rebate and the agreement, and the plan rules; a refused change puts back the last
// accepted quantity and unit value.
TEST_F(AlteracoesPedix, PriceAndPlanRules) {
    Abre("O", "12");
    const struct {
        const char* Caso;
        const char* Regra;
        TValores Item;
        const char* Campo;
        double Digitado;
        int Resposta;
        double VlrIte, TaxDes;
        const char* Mensagem;
    } casos[] = {
        {"discount below the lot's", "", {{"LOT_PERABA", Variant(8.0)}}, "TAXDES", -5, idYes, 230, -8, nullptr},
        {"surcharge less the lot", "", {{"LOT_PERABA", Variant(1.0)}}, "TAXDES", 3, idYes, 255, 2, nullptr},
        {"fixed price", "F", {}, "VLRITE", 260, idYes, 250, 0, ": Este plano não aceita mudanças no preço."},
        {"minimum price raised", "M", {}, "VLRITE", 260, idYes, 260, 4, nullptr},
        {"minimum price cut", "M", {}, "VLRITE", 240, idYes, 250, 0, ": Este plano não aceita descontos."},
        {"within the limit", "", {{"PERDXC", Variant(-5.0)}}, "VLRITE", 212.5, idYes, 212.5, -15, nullptr},
        {"beyond the limit",
         "",
         {{"PERDXC", Variant(-5.0)}},
         "VLRITE",
         212.475,
         idNo,
         250,
         0,
         "Aviso.: Desconto maior que o máximo permitido (15,00%).\r\nAceita desconto maior?"},
        {"agreement written", "F", {{"PERDXC", Variant(-5.0)}}, "TAXDES", -5, idYes, 237.5, -5, nullptr},
        {"promoted",
         "",
         {{"PROMOC", Variant(std::string("Q"))}},
         "TAXDES",
         -5,
         idYes,
         250,
         0,
         ": Produto em Promoção não aceita desconto."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        DefineValores(dmPedix().qr_Pedido, {{"PLA_PREINF", Variant(std::string(c.Regra))}});
        dmPedix().qr_Pedido.Post();
        Item(5, {{"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"OLD_QTDITE", Variant(2.0)},
                 {"VLRENT", Variant(250.0)},
                 {"VLRITE", Variant(250.0)},
                 {"OLD_VLRITE", Variant(250.0)},
                 {"PRECOV", Variant(250.0)},
                 {"TAXDES", Variant(0.0)},
                 {"DESMAX", Variant(10.0)},
                 {"LOT_PERABA", Variant(0.0)},
                 {"PERDXC", Variant(0.0)},
                 {"VLRDXC", Variant(0.0)},
                 {"FIXDXC", Variant(0.0)},
                 {"VLRABA", Variant(0.0)},
                 {"UNI_VLRABA", Variant(0.0)},
                 {"USALOT", Variant(std::string("F"))},
                 {"PROMOC", Variant(std::string("N"))},
                 {"FLGEST", Variant(std::string("A"))}});
        Item(5, c.Item);
        tela->CalculaCalcFields();
        itens().Post();
        Respostas = {{"Aceita", c.Resposta}};
        mensagens.clear();
        tela->Chamadas.clear();
        Muda(c.Campo, Variant(c.Digitado));
        EXPECT_NEAR(Valor("VLRITE"), c.VlrIte, 1e-9);
        EXPECT_NEAR(Valor("TAXDES"), c.TaxDes, 1e-9);
        EXPECT_NEAR(Valor("OLD_VLRITE"), c.Mensagem ? 250 : c.VlrIte, 1e-9);
        std::vector<std::string> esperadas;
        if (c.Mensagem)
            esperadas.push_back(c.Mensagem);
        if (c.Resposta == idNo)
            esperadas.push_back(": Alteração de valor será cancelada.");
        EXPECT_EQ(mensagens, esperadas);
        EXPECT_EQ(tela->Chamou("GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged"), mensagens.empty());
    }
}

// A typed line value keeps the lot rebate as its least discount; the service hours.
TEST_F(AlteracoesPedix, LineValueWithLotRebateAndHours) {
    Abre("O", "12");
    for (auto [digitado, linha, unitario] : {std::tuple{18.0, 16.0, 8.0}, std::tuple{15.0, 15.0, 7.5}}) {
        SCOPED_TRACE(digitado);
        Item(5, {{"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"OLD_QTDITE", Variant(2.0)},
                 {"VLRENT", Variant(10.0)},
                 {"VLRITE", Variant(10.0)},
                 {"OLD_VLRITE", Variant(10.0)},
                 {"VLRABA", Variant(4.0)},
                 {"UNI_VLRABA", Variant(2.0)},
                 {"LOT_PERABA", Variant(20.0)},
                 {"USALOT", Variant(std::string("T"))},
                 {"DESMAX", Variant(10.0)},
                 {"PERDXC", Variant(0.0)},
                 {"PROMOC", Variant(std::string("N"))},
                 {"FLGEST", Variant(std::string("A"))}});
        DefineValores(dmPedix().qr_Pedido, {{"PLA_PREINF", Variant(std::string(""))}});
        dmPedix().qr_Pedido.Post();
        mensagens.clear();
        Muda("VLRCUS", Variant(digitado));
        EXPECT_NEAR(Valor("VLRCUS"), linha, 1e-9);
        EXPECT_NEAR(Valor("VLRITE"), unitario, 1e-9);
        EXPECT_EQ(mensagens, std::vector<std::string>{});
    }
    Item(5, {{"INSTAR", Variant(std::string("F"))}});
    Muda("TARPREVIR", Variant(std::string("1:75")));
    EXPECT_EQ(Texto("TARPREVIR"), "");
    EXPECT_EQ(mensagens, std::vector<std::string>{": Hora inválida no campo Horas Previstas."});
    mensagens.clear();
    Muda("TARPREVIR", Variant(std::string("2")));
    EXPECT_EQ(Texto("TARPREVIR"), "2:00");
    EXPECT_EQ(itens().FieldByName("TARPRE").AsInteger(), 120);
    EXPECT_EQ(Texto("INSTAR"), "U");
    EXPECT_EQ(mensagens, std::vector<std::string>{});
}

// Cancelling and deleting through the cancel button and the real save.
class RemocaoPedix : public AlteracoesPedix {
protected:
    void SetUp() override {
        AlteracoesPedix::SetUp();
        tela->GravaReal = true;
    }
    // Items of a stored DAV, all open, of 1 unit at 25.00, each of its own cell.
    void Itens(const std::string& tipo, const std::string& numero, int quantos) {
        Exec(
            "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) SELECT '001', '000020', lpad(c::text, 2, '0'),"
            " 'UN', 'RL23-' || c FROM generate_series(1, 3) c ON CONFLICT DO NOTHING");
        Exec("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) SELECT '001', 1, '001',"
             " '000020', lpad(c::text, 2, '0'), 'UN', 25 FROM generate_series(1, 3) c ON CONFLICT DO NOTHING");
        Exec("DELETE FROM kv_ior WHERE codfil = '001' AND tipped = '" + tipo + "' AND numped = '" + numero + "'");
        for (int n = 1; n <= quantos; ++n)
            Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite,"
                 " vlrite, vlrent, vlrcus, flgest, promoc, flgenc, tipent, filres, codmul, signat) VALUES ('001', '" +
                 tipo + "', '" + numero + "', " + std::to_string(n) + ", " + std::to_string(n) +
                 ", '001', '000020', '0" + std::to_string(n) +
                 "', 'UN', 1, 25, 25, 25, 'A', 'N', 'F', '1', '001', 0, 1)");
    }
    std::string Estados(const std::string& tipo, const std::string& numero) {
        return Le("SELECT numite || ':' || flgest || ':' || ordite FROM kv_ior WHERE codfil = '001' AND tipped = '" +
                  tipo + "' AND numped = '" + numero + "' ORDER BY numite");
    }
    void Remove(int numite) {
        VaiPara(numite);
        mensagens.clear();
        tela->BtnCancelaClick();
    }
};

TEST_F(RemocaoPedix, PreSaleNeverLosesAnItem) {
    // A pre-sale never loses an item.
    Itens("P", "00000023", 2);
    Abre("P", "23");
    Remove(2);
    EXPECT_EQ(Estados("P", "00000023"), "1:A:1;2:C:2");
}

TEST_F(RemocaoPedix, DeleteOneOfTwoThenCancelTheLast) {
    // Of two items the deleted one goes with its purchase links.
    Itens("O", "00000016", 2);
    Exec("INSERT INTO kv_ivexipe (codfil, tipped, numped, numite, sequen, filipe, numipe, iteipe, flgest)"
         " VALUES ('001', 'O', '00000016', 1, 1, '001', '00000001', 1, 'R')");
    Abre("O", "16");
    Remove(1);
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    // The deleted row keeps its position until the save removes it, so the other keeps its own.
    EXPECT_EQ(Estados("O", "00000016"), "2:A:2");
    EXPECT_EQ(Le("SELECT count(*) FROM kv_ivexipe WHERE numped = '00000016'"), "0");
    EXPECT_EQ(itens().RecordCount(), 1);
    // The only item left is cancelled and stays.
    Remove(2);
    EXPECT_EQ(Estados("O", "00000016"), "2:C:2");
    EXPECT_EQ(itens().RecordCount(), 1);
    EXPECT_EQ(Texto("FLGEST"), "C");
}

TEST_F(RemocaoPedix, SeparationStoredServiceAndQuantity) {
    Itens("O", "00000016", 3);
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest) VALUES"
         " ('001', '001', '9', '001', 'O', '00000016', 1, 'P')");
    Exec("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, numite, flgest, valsad, somtot) VALUES"
         " ('001', '1', '001', '00000016', 'O', 2, 'A', 10, 'T')");
    Abre("O", "16");
    Remove(1);
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Informação: Separação já criada para este item, por isso não será excluído."});
    VaiPara(2);
    EXPECT_EQ(tela->ModoRemocaoItem(), 0);
    Item(2, {{"QTDITE", Variant(0.0)}});
    Remove(2);
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Informe a quantidade do item para cancelá-lo."});
    EXPECT_EQ(Estados("O", "00000016"), "1:C:1;2:A:2;3:A:3");

    // With the others marked for deletion an item is the only one.
    VaiPara(2);
    EXPECT_FALSE(tela->UnicoItem());
    for (int n : {1, 3})
        Item(n, {{"ITEM_EXCLUIR", Variant(std::string("T"))}});
    VaiPara(2);
    EXPECT_TRUE(tela->UnicoItem());
    EXPECT_EQ(itens().FieldByName("NUMITE").AsInteger(), 2);
}

TEST_F(RemocaoPedix, TintSystemManufacturing) {
    // A manufacturing of the tint system's search: every item goes and the manufacturing is unlinked.
    Itens("P", "00000023", 3);
    Abre("P", "23");
    tela->Tinta.Encontrou = true;
    tela->Tinta.CODFIL = "001";
    tela->Tinta.ID = 7;
    tela->Tinta.FLGORI = "S";
    tela->ItensTinta = {"1", "2", "3"};
    Respostas = {{"Deseja prosseguir?", idYes}};
    Remove(2);
    EXPECT_EQ(Estados("P", "00000023"), "1:C:1;2:C:2;3:C:3");
    EXPECT_TRUE(tela->Chamou("LimpaTinta F 001 7"));
    EXPECT_TRUE(tela->Chamou("LimpaTinta T 001 7"));
}

TEST_F(RemocaoPedix, TintManufacturingMadeOnTheDav) {
    // The tint item of a manufacturing made on the DAV: deleted with it, or cancelled when it is the only one.
    Itens("O", "00000016", 2);
    tela->Tinta.CODFIL = "001";
    Respostas = {{"Deseja prosseguir?", idYes}};
    Abre("O", "16");
    for (auto [numite, chamada, estados] :
         {std::tuple{2, "ExcluirTinta 001 8", "1:A:1"}, std::tuple{1, "CancelaTinta 001 8 O", "1:C:1"}}) {
        SCOPED_TRACE(chamada);
        tela->Tinta.Encontrou = true;
        tela->Tinta.ID = 8;
        tela->Tinta.FLGORI = "O";
        tela->ItensTinta = {std::to_string(numite)};
        tela->Chamadas.clear();
        Remove(numite);
        EXPECT_TRUE(tela->Chamou(chamada));
        EXPECT_EQ(Estados("O", "00000016"), estados);
    }
}

// Services of an item: added from the dialog's choice, kept, removed, following the item and summed.
TEST_F(AlteracoesPedix, ItemServices) {
    Exec("INSERT INTO kv_pro (filmat, codmat, desmat, tippro, perser) VALUES ('001', '000040', 'Montagem', 1, 10)");
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000040', '0', '0', 'MONT')");
    Abre("O", "12");
    tela->UsaServicos = true;
    TDbDataSet& servicos = dmPedix().qr_Servicos;
    servicos.Close();
    servicos.ParamByName("CODFIL").SetAsString("001");
    servicos.ParamByName("TIPPED").SetAsString("O");
    servicos.ParamByName("NUMPED").SetAsString("00000012");
    servicos.Open();
    auto servicosDe = [&](int numite) {
        Item(numite, {});
        tela->gd_ItemRowChanged();
        return servicos.RecordCount();
    };
    Item(5, {{"VLRCUS", Variant(250.0)}, {"VLRITE", Variant(125.0)}, {"VLRPGT", Variant(250.0)}});
    tela->gd_ItemRowChanged();
    auto escolha = [] {
        TStringList l;
        l.Add("001000040");
        return l;
    };
    auto adiciona = [&](TStringList l) { tela->AdicionaServicos(l); };
    // The services of the item when the services dialog opened.
    auto escolhaAnterior = [] {
        auto l = std::make_unique<TStringList>();
        l->Add("001000040");
        return l;
    };
    adiciona(escolha());
    ASSERT_EQ(servicos.RecordCount(), 1);
    EXPECT_NEAR(servicos.FieldByName("VLRCUS").AsFloat(), 25, 1e-9);
    EXPECT_NEAR(servicos.FieldByName("VLRITE").AsFloat(), 12.5, 1e-9);
    EXPECT_EQ(servicos.FieldByName("SERITE").AsInteger(), 5);
    EXPECT_EQ(servicos.FieldByName("QTDITE").AsFloat(), 1);
    EXPECT_EQ(tela->ServicosAoAbrir(), nullptr);

    // The same choice again neither adds nor deletes.
    tela->DefineServicosAnteriores(escolhaAnterior());
    adiciona(escolha());
    EXPECT_EQ(servicos.RecordCount(), 1);

    // The item's value changes: the service follows.
    Item(5, {{"VLRCUS", Variant(300.0)}, {"VLRITE", Variant(150.0)}});
    tela->AjustaServicos(5, true);
    EXPECT_NEAR(servicos.FieldByName("VLRCUS").AsFloat(), 30, 1e-9);
    EXPECT_NEAR(servicos.FieldByName("VLRITE").AsFloat(), 15, 1e-9);

    // Services of two items are summed whatever the current item.
    Item(6, {{"VLRCUS", Variant(100.0)}, {"VLRITE", Variant(100.0)}, {"VLRPGT", Variant(100.0)}});
    tela->gd_ItemRowChanged();
    adiciona(escolha());
    EXPECT_NEAR(tela->SomaServicos(), 40, 1e-9);
    EXPECT_EQ(servicos.RecordCount(), 1);
    EXPECT_EQ(servicosDe(5), 1);

    // Nothing ticked: the item's services go.
    tela->DefineServicosAnteriores(escolhaAnterior());
    adiciona(TStringList());
    EXPECT_EQ(servicos.RecordCount(), 0);
    EXPECT_EQ(servicosDe(6), 1);
    EXPECT_NEAR(tela->SomaServicos(), 10, 1e-9);
}

// The row change, the insert button and the lot choice.
TEST_F(AlteracoesPedix, RowChangeInsertButtonAndLots) {
    Exec("UPDATE kv_pro SET usalot = 'T' WHERE codmat = '000020'");
    Exec("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati, flgpon, peraba, filfor,"
         " codfor) VALUES ('001', '1', '001', '000020', '00', 'UN', 'L0001', 'T', 'F', 5, '001', '000100'),"
         " ('001', '2', '001', '000030', '00', 'UN', 'L0002', 'T', 'F', 0, '001', '000100'),"
         " ('001', '3', '001', '000030', '00', 'UN', 'L0003', 'T', 'F', 0, '001', '000100')");
    Exec("INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest) VALUES ('001', '001', '1', 0, 50),"
         " ('001', '001', '2', 0, 4), ('001', '001', '3', 0, 6)");
    // the lots' supplier, as the batch search lists them
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '000100', 'Fornecedor de Lotes')"
         " ON CONFLICT DO NOTHING");
    Exec("INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '000100', 'F') ON CONFLICT DO NOTHING");
    Abre("O", "12");
    Item(1, {{"TIPPGT", Variant(std::string("2"))}});
    tela->gd_ItemRowChanged();
    EXPECT_TRUE(tela->Chamou("ReadOnlyTIPPGT 2/R"));

    // The insert button on a row without quantity names its position.
    const int antes = itens().RecordCount();
    Item(2, {{"QTDITE", Variant(0.0)}});
    tela->BtnInserirClick();
    EXPECT_EQ(mensagens, std::vector<std::string>{
                             "Aviso: A quantidade do item: 2 deve ser maior que zero para inserir um novo item."});
    EXPECT_EQ(itens().RecordCount(), antes);

    // Asked from the batch field, the batch search lists the cell's lots; the user picks the last one listed.
    int listas = 0;
    TModalDialogScope escolha([&listas](QDialog&) {
        ++listas;
        TfrmAchaLot& busca = frmAchaLot();
        busca.dm.qrLotes.Last();
        busca.btOKClick();
        return busca.result();
    });
    Item(1, {{"QTDITE", Variant(1.0)},
             {"FLGEST", Variant(std::string("A"))},
             {"VALEST", Variant(std::string("T"))},
             {"TIPPRO", Variant(std::string("0"))}});
    tela->EscolheLote(&Controle<TComboDlg>(*tela, "db_NUMLOT"));
    EXPECT_EQ(listas, 1);
    EXPECT_EQ(Texto("NUMLOT"), "L0001");
    EXPECT_EQ(Texto("FILLOT") + "/" + Texto("SEQLOT"), "001/1");
    EXPECT_EQ(Texto("LOT_CODFOR"), "000100");
    EXPECT_NEAR(Valor("LOT_PERABA"), 5, 1e-9);
    EXPECT_NEAR(Valor("LOT_QTDEST"), 50, 1e-9);
    Item(2, {{"QTDITE", Variant(1.0)}, {"FLGEST", Variant(std::string("A"))}});
    tela->EscolheLote(&Controle<TComboDlg>(*tela, "db_NUMLOT"));
    EXPECT_EQ(listas, 2);
    EXPECT_EQ(Texto("NUMLOT"), "L0003");

    // Half a unit takes no lot; erasing the lot in the grid clears it with its supplier.
    Item(1, {{"QTDITE", Variant(0.5)}});
    tela->EscolheLote(&Controle<TComboDlg>(*tela, "db_NUMLOT"));
    EXPECT_EQ(Texto("NUMLOT"), "L0001");
    Item(1, {{"QTDITE", Variant(1.0)}, {"NUMLOT", Variant::Null()}});
    tela->EscolheLote(&Controle<TDbGrid>(*tela, "gd_Item"));
    for (const char* c : {"NUMLOT", "FILLOT", "SEQLOT", "LOT_CODFOR", "LOT_NOMFOR", "LOT_PERABA"})
        EXPECT_TRUE(itens().FieldByName(c).IsNull()) << c;
    EXPECT_EQ(listas, 2);
}

// The insert button on a DAV without items adds its first row, with no message.
TEST_F(AlteracoesPedix, InsertButtonOnAnEmptyGridAddsTheFirstRow) {
    Abre("O", "12");
    for (itens().First(); !itens().IsEmpty(); itens().First())
        itens().Delete();
    tela->BtnInserirClick();
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    EXPECT_EQ(itens().State(), dsInsert);
}

// The quick entry of the reference field.
TEST_F(AlteracoesPedix, ReferenceEntry) {
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES"
         " ('001', '000020', '01', 'UN', 'RL23000000000001')");
    Exec("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES"
         " ('001', 1, '001', '000020', '01', 'UN', 25)");
    Exec("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES"
         " ('001', '001', '000020', '01', 'UN', 0, 100, 0)");
    Abre("O", "12");
    auto digita = [&](const std::string& texto) {
        mensagens.clear();
        tela->Chamadas.clear();
        Controle<QLineEdit>(*tela, "edReferencia").setText(QString::fromStdString(texto));
        tela->edReferenciaExit();
    };
    // Another item waits for its quantity.
    tela->ItemSemQuantidade = "3";
    digita("3*RL23");
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Obrigatório informar a quantidade do item: 3"});
    EXPECT_EQ(Controle<QLineEdit>(*tela, "edReferencia").text().toStdString(), "3*RL23");
    tela->ItemSemQuantidade.clear();

    // Three units without permission 398: the supervisor is asked; cancelled, one unit.
    const int antes = itens().RecordCount();
    {
        TVigiaModal<TfrmAutoriza> vigia({[](TfrmAutoriza& d) { d.btnSai->click(); }});
        digita("3*RL23");
        EXPECT_EQ(vigia.Vistos, 1);
    }
    EXPECT_EQ(itens().RecordCount(), antes + 1);
    EXPECT_EQ(Texto("REFPRO"), "RL23");
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
    EXPECT_NE(std::find(mensagens.begin(), mensagens.end(), "Aviso: Será informada \"1\" para quantidade do Item!"),
              mensagens.end());
    EXPECT_TRUE(tela->Chamou("GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged1"));
    EXPECT_EQ(Controle<QLineEdit>(*tela, "edReferencia").text().toStdString(), "");

    // A grid reference of 16 with a quantity in hundredths; an unknown one is taken whole.
    digita("RL230000000000010250");
    EXPECT_EQ(Texto("REFPRO"), "RL23000000000001");
    EXPECT_NEAR(Valor("QTDITE"), 2.5, 1e-9);
    EXPECT_EQ(itens().RecordCount(), antes + 2);
    digita("RL239999999999990250");
    EXPECT_TRUE(tela->Chamou("LocalizaProduto RL239999999999990250"));
    EXPECT_EQ(itens().RecordCount(), antes + 2);
}

} // namespace
