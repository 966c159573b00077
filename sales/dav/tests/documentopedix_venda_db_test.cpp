// The road's three-item pre-sale built twice over the demo rows the road loads: typed and saved through the DAV
// window, and built and saved on a document alone answered by a recording screen; the stored rows of the window's
// DAV hold what the road asserts, and the document's are the same, column by column.
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/estrada/Estrada.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using korvel::test::TTelaPedixRegistrada;

Variant T(const std::string& v) {
    return Variant(v);
}

// The pre-sale of the road: three items by reference and quantity, customer 001/000100, the cash plan with its
// discount, delivery in nine days.
struct TItemVenda {
    const char* Referencia;
    double Quantidade;
};
constexpr TItemVenda kItens[] = {{"MC25", 1}, {"LX120", 2}, {"RDA'9", 3}};
constexpr const char* kPlano = "001000014";

// The print of the save is recorded with the DAV it prints: the road's printer is not the point here.
class TPedixVenda : public TfrmPedix {
public:
    std::vector<std::string> Impressoes;
    void ImprimeOrcamento(bool) override {
        TDataSet& cab = dmPedix().qr_Pedido;
        Impressoes.push_back(Campo(cab, "TIPPED") + Campo(cab, "FLGEST") + " " + Campo(cab, "NUMPED"));
    }
};

// One stored row: its columns by name, as text.
using TLinha = std::map<std::string, std::string>;

class DocumentoPedixVenda : public ::testing::Test {
protected:
    void SetUp() override {
        // the demo rows as the road loads them
        korvel::test::estrada::CarregaDemo(db);
        AbreBancosPedix(db, frm, false);
        SessaoVendedorPedix(frm);
        Sessao().Permissoes[Permissao::QuantidadeReferencia - 1] = true;
        previsao = QDate::currentDate().addDays(9);
        // every dialog the typing opens (agreements, searches) is given up, as the road does
        dialogos = std::make_unique<TModalDialogScope>([this](QDialog& d) {
            Dialogos.push_back(d.objectName().toStdString());
            return static_cast<int>(QDialog::Rejected);
        });
    }
    void TearDown() override {
        dialogos.reset();
        FechaBancosPedix();
    }

    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql, "<nada>"); }
    static std::string Chave(const std::string& pNumero) {
        return "codfil = '001' AND tipped = 'P' AND numped = '" + pNumero + "'";
    }

    static TFormatSettings Ponto() {
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        fs.ThousandSeparator = '\0';
        return fs;
    }
    static std::string Minusculas(std::string pTexto) {
        std::transform(pTexto.begin(), pTexto.end(), pTexto.begin(), ::tolower);
        return pTexto;
    }

    // The rows of a table for the DAV, in the order given, each without the columns that differ between two DAVs
    // saved at other moments: the DAV's key, the row versions, the sale sequence number and the clock's times.
    std::vector<TLinha> Linhas(const char* pTabela, const std::string& pNumero, const char* pOrdem) {
        static const std::set<std::string> fora = {"codfil", "tipped", "numped", "signat", "codseq",
                                                   "ped_em", "atu_em", "datinc", "datapr"};
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText(std::string("SELECT * FROM ") + pTabela + " WHERE " + Chave(pNumero) + " ORDER BY " + pOrdem);
        q.Open();
        std::vector<TLinha> linhas;
        for (; !q.Eof(); q.Next()) {
            TLinha l;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const std::string nome = Minusculas(q.Fields(i).FieldName());
                if (!fora.count(nome))
                    l[nome] = q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString();
            }
            linhas.push_back(std::move(l));
        }
        return linhas;
    }

    // The pre-sale typed on the window: a new pre-sale, the items in the reference field ("2*LX120"), the customer
    // by its code, the plan chosen in its list and the delivery date; saved with "Salva Pré-Venda e Imprime", the
    // authorisation answered by the recording screen. Gives the DAV's number.
    std::string VendaNaJanela() {
        Dialogos.clear();
        TPedixVenda janela;
        janela.show();
        QApplication::processEvents();
        janela.CarregaComboTipped();
        korvel::test::Controle<TMappedComboBox>(janela, "cbTipOrc").SetValue("P");
        janela.BtnNovoClick();
        TdmPedix& dm = dmPedix();
        EXPECT_TRUE(dm.qr_Item.Active());
        if (IsEditing(dm.qr_Item))
            dm.qr_Item.Cancel();
        // the first two in the reference field, the third by its code in a new row of the grid, its quantity typed
        // in its cell, as the road enters them
        for (const TItemVenda& i : kItens) {
            if (&i != &kItens[2]) {
                korvel::test::Controle<QLineEdit>(janela, "edReferencia")
                    .setText(QString::fromStdString((i.Quantidade == 1 ? "" : FloatToStr(i.Quantidade) + "*") +
                                                    std::string(i.Referencia)));
                janela.edReferenciaExit();
                continue;
            }
            TDataSet& itens = dm.qr_Item;
            itens.Append();
            DefineValores(itens, {{"REFPRO", T(i.Referencia)}});
            janela.ed_CodigoExit(&korvel::test::Controle<TComboDlg>(janela, "ed_Codigo"));
            EnsureEditing(itens);
            DefineValores(itens, {{"QTDITE", Variant(i.Quantidade)}});
            janela.gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
            if (IsEditing(itens))
                itens.Post();
        }
        EXPECT_EQ(dm.qr_Item.RecordCount(), 3);
        for (const TMessageRequest& m : ambiente.Mensagens)
            ADD_FAILURE() << "message: " << m.Text;
        EXPECT_TRUE(Dialogos.empty()) << ::testing::PrintToString(Dialogos);
        korvel::test::Controle<TMappedComboBox>(janela, "cb_FilCli").SetValue("001");
        korvel::test::Controle<QLineEdit>(janela, "cb_CodCli").setText("000100");
        janela.cb_CodCliExit();
        EXPECT_EQ(TDocumentoPedix::Campo(dm.qr_Pedido, "NOMCLI"), "Ana");
        auto& plano = korvel::test::Controle<TLookupComboBox>(janela, "cb_Plano");
        plano.SetKeyValue(Variant(std::string(kPlano)));
        plano.OnCloseUp(plano, true);
        korvel::test::Controle<QDateEdit>(janela, "ed_Entrega").setDate(previsao);
        EXPECT_EQ(DateOf(dm.qr_Pedido.FieldByName("DATENT").AsDateTime()).Val,
                  EncodeDate(previsao.year(), previsao.month(), previsao.day()).Val);
        TTelaPedixRegistrada autoriza;
        autoriza.Resposta.Resultado = 1;
        janela.UsaTela(&autoriza);
        TRBMenuItem salva;
        salva.Name = "MenuItemSalvaPreVendaImprime";
        janela.btnOkClick(&salva);
        janela.UsaTela(nullptr);
        EXPECT_EQ(autoriza.Pedidos.size(), 1u) << ::testing::PrintToString(autoriza.Avisos);
        // the customer's agreements offered and given up: when an item was priced for the customer, and again
        // only when the plan changed its conditions
        EXPECT_LE(Dialogos.size(), 2u);
        EXPECT_EQ(std::count(Dialogos.begin(), Dialogos.end(), "frmAchaAcordoComercial"),
                  static_cast<long>(Dialogos.size()))
            << ::testing::PrintToString(Dialogos);
        EXPECT_EQ(janela.Impressoes.size(), 1u);
        const std::string impressa = janela.Impressoes.empty() ? std::string() : janela.Impressoes.front();
        EXPECT_EQ(impressa.substr(0, 3), "PA ");
        const std::string numero = impressa.size() > 3 ? impressa.substr(3) : std::string();
        for (TDataSet* d : dm.DataSets())
            d->Close();
        return numero;
    }

    // The same pre-sale on a document alone, number pNumero, by the document's own routines: the new header of a
    // pre-sale in branch 001 with table 001/1 as the window's start gives it, the plan and the delivery date; each
    // item filled from its reference in the table, as the window's code entry fills a new row; then the customer
    // with its addresses, as the road types it after the items.
    void VendaNoDocumento(TDocumentoPedix& doc, const std::string& pNumero) {
        TdmPedix& dm = doc.Dados();
        TDataSet& cab = dm.qr_Pedido;
        doc.NovoPedido = doc.Editavel = true;
        doc.TipoEscolhido = "P";
        doc.FilialPedido = "001";
        // the recalculation on, as a DAV's load leaves it
        doc.Precos.FRecalcula = true;
        // the table box shows the DAV's table; the branch's and the configuration's rows, as the window opens them
        doc.Precos.FilialPrecoTela = "001";
        doc.Precos.CodigoPrecoTela = doc.Precos.CodigoTabelaMostrada = "1";
        dm.qr_CFG.Open();
        dm.qr_fil.ParamByName("CODFIL").SetAsString("001");
        dm.qr_fil.Open();
        doc.EnviarEntrega = TDocumentoPedix::Campo(dm.qr_CFG, "ENVIAR_ENTREGA");
        dm.qr_TabPre.ParamByName("CODFIL").SetAsString("001");
        dm.qr_TabPre.Open();
        ASSERT_TRUE(dm.qr_TabPre.Locate("CODFIL;CODPRE", {T("001"), Variant(1)}));
        doc.Precos.DescricaoTabelaMostrada = TDocumentoPedix::Campo(dm.qr_TabPre, "DESPRE");
        dm.qr_Plano.Open();
        // the new DAV's start as the window's "Novo" gives it, then its key with the number given
        std::string filPre, codPre;
        doc.TabelaUtilizada(filPre, codPre);
        ASSERT_TRUE(doc.IniciaNovoPedido(filPre, codPre));
        ASSERT_TRUE(dm.qr_Plano.Locate("FILCODPLA", Variant(std::string(kPlano))));
        DefineValores(cab, {{"CODFIL", T("001")},
                            {"TIPPED", T("P")},
                            {"NUMPED", T(pNumero)},
                            {"FILCLI", T("001")},
                            {"CODCLI", T("000100")},
                            {"FILCODPLA", T(kPlano)},
                            {"FILPGT", T("001")},
                            {"CODPGT", T(std::string(kPlano).substr(3))},
                            {"DATENT", Variant(EncodeDate(previsao.year(), previsao.month(), previsao.day()))}});
        // the tax configuration of the new header, as the window's numbering reads it
        doc.AbreQueryConfigImpostos();
        // the plan's row into the header, as the plan box's choice does; the items are priced under it below
        ASSERT_TRUE(doc.AtualizaPlano(true));
        TDbDataSet& parcelas = dm.qr_Parcelas;
        parcelas.Close();
        for (const char* c : {"CODFIL", "TIPPED", "NUMPED"})
            parcelas.ParamByName(c).SetAsString(TDocumentoPedix::Campo(cab, c));
        parcelas.Open();
        doc.FormataCamposParcelas();
        // the new DAV's defaults, as the window's start gives them; the empty item row it opens is given up
        doc.IniciaDav();
        if (IsEditing(dm.qr_Item))
            dm.qr_Item.Cancel();
        // each item filled from its reference in the table, as the window's code entry fills a new row, with the
        // header's delivery kind in the delivery type box
        TDataSet& itens = dm.qr_Item;
        doc.TipoEntregaEscolhido = TDocumentoPedix::Campo(cab, "TIPENT");
        for (const TItemVenda& i : kItens) {
            itens.Append();
            doc.IniciaItem();
            ASSERT_TRUE(doc.AtualizaGridItens(i.Referencia, "", "", 0, 0, "001", "1", i.Quantidade, false, 0, 0, 0, "",
                                              "", "", "", "", "", "", ""))
                << i.Referencia;
            EnsureEditing(itens);
            itens.Post();
            // the taxes of the DAV as it stands, as the window's entry of an item runs them
            doc.CalculaImpostos();
        }
        // the customer's change after the items, as the road types it: its data and its first address of each kind,
        // as the address boxes take it
        doc.AtualizaParceiro("001", "000100");
        // an item entered leaves the plan to be calculated again
        doc.FPlanoPendente = true;
        doc.CalculeTotal();
        // the DAV written as it is typed, as the window's item entry ends
        doc.GravaDavPreVenda("ed_CodigoExit");
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    std::unique_ptr<TModalDialogScope> dialogos;
    std::vector<std::string> Dialogos;
    QDate previsao;
};

TEST_F(DocumentoPedixVenda, ThePreSaleOfTheRoadIsBuiltOnTheDocumentAsOnTheWindow) {
    // Through the window: the rows the road asserts.
    const std::string janela = VendaNaJanela();
    ASSERT_FALSE(Trim(janela).empty());
    EXPECT_EQ(
        Texto("SELECT flgest || '|' || filcli || codcli || '|' || filpgt || codpgt FROM kv_orc WHERE " + Chave(janela)),
        "A|001000100|" + std::string(kPlano));
    EXPECT_EQ(Texto("SELECT string_agg(g.refpro || ' ' || round(i.qtdite, 2), ',' ORDER BY g.refpro) FROM kv_ior i"
                    " JOIN kv_gra g ON g.filmat = i.filmat AND g.codmat = i.codmat AND g.codcor = i.codcor"
                    " AND g.codtam = i.codtam WHERE i.flgest <> 'C' AND i.codfil = '001' AND i.tipped = 'P'"
                    " AND i.numped = '" +
                    janela + "'"),
              "LX120 2.00,MC25 1.00,RDA'9 3.00");
    EXPECT_EQ(Texto("SELECT to_char(datent, 'YYYYMMDD') FROM kv_orc WHERE " + Chave(janela)),
              previsao.toString("yyyyMMdd").toStdString());
    // one cash installment of the whole total
    EXPECT_EQ(Texto("SELECT count(*) || '|' || (sum(p.vlrpar) = max(o.vlrtot)) FROM kv_por p JOIN kv_orc o"
                    " ON o.codfil = p.codfil AND o.tipped = p.tipped AND o.numped = p.numped WHERE p.codfil = '001'"
                    " AND p.tipped = 'P' AND p.numped = '" +
                    janela + "'"),
              "1|true");
    const std::vector<TLinha> itensJanela = Linhas("kv_ior", janela, "numite");
    ASSERT_EQ(itensJanela.size(), 3u);

    // On the document alone: the header with its customer, plan and delivery date, the three items by grade cell
    // and quantity, priced, given their tax attributes and summed by the document.
    TTelaPedixRegistrada tela;
    tela.Resposta.Resultado = 1;
    TDocumentoPedix doc(tela, dmGeral().Db);
    ASSERT_NE(&doc.Dados(), &dmPedix());
    const std::string numero = "00009001";
    VendaNoDocumento(doc, numero);
    TdmPedix& dm = doc.Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    ASSERT_EQ(itens.RecordCount(), 3);
    int n = 0;
    for (itens.First(); !itens.Eof(); itens.Next(), ++n) {
        SCOPED_TRACE(kItens[n].Referencia);
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FLGEST", "PROMOC", "TIPENT"})
            EXPECT_EQ(TDocumentoPedix::Campo(itens, c), Trim(itensJanela[n].at(Minusculas(c)))) << c;
        for (const char* c : {"QTDITE", "VLRITE", "VLRENT", "VLRCUS"})
            EXPECT_NEAR(itens.FieldByName(c).AsFloat(),
                        korvel::test::ScalarFloat(dmGeral().Db, std::string("SELECT ") + c + " FROM kv_ior WHERE " +
                                                                    Chave(janela) +
                                                                    " AND numite = " + std::to_string(n + 1)),
                        0.00005)
                << c;
    }
    // the items' total, the sum of the window's stored item amounts
    EXPECT_NEAR(cab.FieldByName("TOTITE").AsFloat(),
                korvel::test::ScalarFloat(dmGeral().Db,
                                          "SELECT sum(vlrcus) FROM kv_ior WHERE flgest <> 'C' AND " + Chave(janela)),
                0.005);
    // the customer's addresses the window took
    for (const char* c : {"FILENT", "NUMENT", "FILCOB", "NUMCOB", "FILFAT", "NUMFAT"})
        EXPECT_EQ(TDocumentoPedix::Campo(cab, c),
                  Texto(std::string("SELECT ") + c + " FROM kv_orc WHERE " + Chave(janela)))
            << c;
    EXPECT_TRUE(tela.Paginas.empty());

    // The save runs through on the document: the authorisation asked once, no supervisor; the plan's discount, the
    // grand total and the installments it calculated are the window's.
    std::optional<std::string> falha;
    try {
        doc.GravaPedido();
    } catch (const std::exception& e) {
        falha = e.what();
    }
    ASSERT_EQ(falha, std::nullopt);
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(tela.Pedidos.size(), 1u);
    EXPECT_EQ(tela.Permissoes, std::vector<int>{});
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{});
    for (const char* c : {"VLRDES", "SINAL", "VLRTOT"})
        EXPECT_NEAR(
            cab.FieldByName(c).AsFloat(),
            korvel::test::ScalarFloat(dmGeral().Db, std::string("SELECT ") + c + " FROM kv_orc WHERE " + Chave(janela)),
            0.005)
            << c;
    {
        TDataSet& parcelas = dm.qr_Parcelas;
        std::vector<std::string> doDocumento;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            doDocumento.push_back(Trim(parcelas.FieldByName("NUMPAR").AsString()) + " " +
                                  FormatDateTime("yyyymmdd", parcelas.FieldByName("DATVEN").AsDateTime()) + " " +
                                  FormatFloat("0.00", parcelas.FieldByName("VLRPAR").AsFloat(), Ponto()));
        EXPECT_EQ(doDocumento, korvel::test::Rows(dmGeral().Db, "SELECT trim(numpar) || ' ' || to_char(datven,"
                                                                " 'YYYYMMDD') || ' ' || vlrpar FROM kv_por WHERE " +
                                                                    Chave(janela) + " ORDER BY numpar"));
    }

    // The stored rows are the window's, column by column.
    for (const auto& [tabela, ordem] : {std::pair{"kv_orc", "numped"}, {"kv_ior", "numite"}, {"kv_por", "numpar"}}) {
        SCOPED_TRACE(tabela);
        const std::vector<TLinha> esperadas = Linhas(tabela, janela, ordem), gravadas = Linhas(tabela, numero, ordem);
        ASSERT_EQ(gravadas.size(), esperadas.size());
        for (size_t i = 0; i < esperadas.size(); ++i)
            for (const auto& [coluna, valor] : esperadas[i])
                EXPECT_EQ(gravadas[i].at(coluna), valor) << "row " << i + 1 << " column " << coluna;
    }
}

// A fresh workstation hides comandas in the DAV search (the settings' default, written back by the menu): the
// pre-sale the window saves, and the demo's open DAVs of today, are still found, as none of them is a comanda.
TEST_F(DocumentoPedixVenda, TheSavedPreSaleIsFoundByTheSearchOfAFreshWorkstation) {
    const std::string numero = VendaNaJanela();
    ASSERT_FALSE(Trim(numero).empty());
    EXPECT_EQ(Texto("SELECT flgest || coalesce(comand, '<null>') FROM kv_orc WHERE " + Chave(numero)), "AF");
    ambiente.Mensagens.clear();

    // the search as "Pesquisar" runs it with the dialog's dates of today, in branch 001
    auto pesquisa = [] {
        std::set<std::string> numeros;
        TfrmAchaOrd f;
        f.Prepara();
        f.MontaTipos("O,S,P,");
        f.chfilial->setChecked(true);
        f.cbFilial->SetValue("001");
        EXPECT_EQ(f.dtde->Date().Val, Date().Val);
        EXPECT_EQ(f.dtate->Date().Val, Date().Val);
        if (!f.Pesquisa())
            return numeros;
        TDataSet& q = dmAchaOrd().qrDin_Pes;
        for (q.First(); !q.Eof(); q.Next())
            numeros.insert(q.FieldByName("TIPPED").AsString() + q.FieldByName("NUMPED").AsString());
        return numeros;
    };
    const std::set<std::string> semConfiguracao = pesquisa();
    EXPECT_TRUE(semConfiguracao.count("P" + numero));
    EXPECT_GT(semConfiguracao.size(), 1u);

    // the settings read and written back on a workstation without them
    frm.LeIniFile();
    frm.AtualizaMenuPreferencias();
    frm.GravaIniPedix();
    ASSERT_EQ(TIniFile(ObtemArquivoIni()).ReadString("Config", "OcultarComandas", ""), "1");
    EXPECT_EQ(pesquisa(), semConfiguracao);
    EXPECT_TRUE(ambiente.Mensagens.empty()) << ambiente.Mensagens.front().Text;
}

} // namespace
