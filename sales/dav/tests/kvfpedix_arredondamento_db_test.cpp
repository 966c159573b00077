// Amounts as they reach KV_IOR and KV_ORC, on the private cluster: values whose unrounded form differs from the
// stored one, the item rows on a document without a window, the installment split from the screen's field exit. The
// rows are written by the real save.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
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

// The document is given no product suggestions.
class TDocumentoSemSugestoes : public TDocumentoPedix {
public:
    using TDocumentoPedix::TDocumentoPedix;
    bool ExisteSugestao(int) override { return false; }
};

Variant T(const char* v) {
    return Variant(std::string(v));
}

class ArredondamentoPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBanco();
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000001";
        DefineConfig("Config", "ConfManual", false);
        documento = &Cria();
        documento->Editavel = true;
        respostas = std::make_unique<TMessageAnswererScope>([this](const TMessageRequest& r) {
            mensagens.push_back(r.Caption + ": " + r.Text);
            return idOK;
        });
        NovoDav();
    }
    void TearDown() override {
        respostas.reset();
        doc.reset();
        dmGeral().Db.Close();
    }
    virtual void AbreBanco() { AbreBancoDocumentoPedix(db); }
    virtual TDocumentoPedix& Cria() {
        doc = std::make_unique<TDocumentoSemSugestoes>(tela, dmGeral().Db);
        return *doc;
    }

    std::string Texto(const std::string& sql) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText(sql);
        q.Open();
        return q.IsEmpty() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    TDataSet& Cabecalho() { return documento->Dados().qr_Pedido; }
    TDataSet& Itens() { return documento->Dados().qr_Item; }

    // A new DAV 00000090 with its header to be inserted, its payment on 200.00 in one installment, no items.
    void NovoDav() {
        TdmPedix& dm = documento->Dados();
        dm.AbreQueryPedido("001", "O", "");
        Cabecalho().Append();
        DefineValores(Cabecalho(),
                      {{"CODFIL", T("001")},       {"TIPPED", T("O")},         {"NUMPED", T("00000090")},
                       {"FILCLI", T("001")},       {"CODCLI", T("000100")},    {"FILUSU", T("001")},
                       {"CODUSU", T("000011")},    {"FLGEST", T("A")},         {"SIGNAT", Variant(0)},
                       {"DAV_GRAVAR", T("T")},     {"INSERINDO", T("T")},      {"VLRTOT", Variant(200.0)},
                       {"TOTITE", Variant(200.0)}, {"JURPAR", Variant(0.0)},   {"TOTSUB", Variant(0.0)},
                       {"VLRFRE", Variant(0.0)},   {"VLRSAD", Variant(0.0)},   {"VLRDES", Variant(0.0)},
                       {"QTDPAR", Variant(1)},     {"OLD_QTDPAR", Variant(1)}, {"SINAL", Variant(0.0)},
                       {"VLRPAR", Variant(200.0)}, {"PLA_PARMIN", Variant(0)}, {"PLA_PARMAX", Variant(99)}});
        Cabecalho().Post();
        dm.AbreQueryItens("001", "O", "00000090", "001", "1", "001", "IOR.NUMITE", true);
        // The installment rows are not rebuilt here.
        dm.qr_Parcelas.Close();
    }
    // A new item with its prices, quantity and lot discount, its calculated fields taken as the grid takes them.
    void NovoItem(int numite, double vlrent, double vlrite, double qtdite, double peraba) {
        Itens().Append();
        DefineValores(Itens(), {{"CODFIL", T("001")},
                                {"TIPPED", T("O")},
                                {"NUMPED", T("00000090")},
                                {"NUMITE", Variant(numite)},
                                {"ORDITE", Variant(numite)},
                                {"FLGEST", T("A")},
                                {"PROMOC", T("N")},
                                {"FILMAT", T("001")},
                                {"CODMAT", T("000020")},
                                {"CODCOR", T("00")},
                                {"CODTAM", T("UN")},
                                {"FILRES", T("001")},
                                {"QTDITE", Variant(qtdite)},
                                {"OLD_QTDITE", Variant(qtdite)},
                                {"QTDENT", Variant(0.0)},
                                {"VLRITE", Variant(vlrite)},
                                {"VLRENT", Variant(vlrent)},
                                {"VLRABA", Variant(0.0)},
                                {"USALOT", T(peraba > 0 ? "T" : "F")},
                                {"LOT_PERABA", Variant(peraba)},
                                {"MONTAR", T("F")},
                                {"CODMUL", Variant(0)},
                                {"TIPENT", T("1")},
                                {"FLGENC", T("F")},
                                {"PROSUG", T("F")},
                                {"ITEM_INSERIR", T("T")},
                                {"ITEM_EXCLUIR", T("F")},
                                {"SIGNAT", Variant(0)}});
        documento->CalculaCalcFields();
        Itens().Post();
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoSemSugestoes> doc;
    TDocumentoPedix* documento = nullptr;
    std::vector<std::string> mensagens;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

// The same DAV on the screen, for its field exits.
class ArredondamentoTelaPedix : public ArredondamentoPedix {
protected:
    void TearDown() override {
        respostas.reset();
        janela.reset();
        FechaBancosPedix();
    }
    void AbreBanco() override {
        AbreBancosPedix(db, frm);
        frm.LeIniFile();
    }
    TDocumentoPedix& Cria() override {
        janela = std::make_unique<TfrmPedix>();
        return *janela;
    }

    TDUMMY dummy;
    TfrmMenu frm;
    std::unique_ptr<TfrmPedix> janela;
};

// Line values at 2 places, the lot discount of the line at 2 places over a unit discount at 4.
TEST_F(ArredondamentoPedix, ItemLineValuesAndLotDiscountAreStoredRounded) {
    const struct {
        double Vlrent, Vlrite, Qtdite, Peraba;
        const char* Gravado; // VLRCUS|VLRPGT|VLRABA
    } casos[] = {
        {3.3333, 3.3333, 3, 7, "10.0000|10.0000|0.7000"}, // 9.9999; 7 % of 3.3333 = 0.2333 x 3 = 0.6999
        {10, 9.8765, 2.5, 0, "24.6900|25.0000|0.0000"},   // 24.69125
        {1.005, 1.005, 1, 0, "1.0100|1.0100|0.0000"},     // a half goes up
    };
    int numite = 0;
    for (const auto& c : casos)
        NovoItem(++numite, c.Vlrent, c.Vlrite, c.Qtdite, c.Peraba);
    doc->GravaDavPreVenda("teste");
    numite = 0;
    for (const auto& c : casos) {
        ++numite;
        EXPECT_EQ(Texto("SELECT VLRCUS || '|' || VLRPGT || '|' || COALESCE(VLRABA, 0) FROM KV_IOR"
                        " WHERE NUMPED = '00000090' AND NUMITE = " +
                        std::to_string(numite)),
                  c.Gravado)
            << "item " << numite;
    }
}

// 200.00 in 3: the installment at 2 places and never so high that the entry goes below zero.
TEST_F(ArredondamentoTelaPedix, InstallmentSplitIsStoredRounded) {
    Cabecalho().Edit();
    Cabecalho().FieldByName("QTDPAR").SetAsInteger(3);
    janela->ed_VezesExit();
    Cabecalho().Post();
    janela->GravaDavPreVenda("teste");
    EXPECT_EQ(Texto("SELECT QTDPAR || '|' || SINAL || '|' || VLRPAR FROM KV_ORC WHERE NUMPED = '00000090'"),
              "3|0.02|66.66");
    EXPECT_TRUE(mensagens.empty());
}

} // namespace
