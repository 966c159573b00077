// The tint formula search against the private cluster with the demo tints, headless, the dialog answered through
// the modal shower and its boxes recorded: the sort choices and text filters, the tint system page, the derived
// price, the OK rules (decimal quantities, an unknown tint system, nothing ticked), the side buttons and the grid
// layout kept per user.
#include "sales/products/KVFLCTIN.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDLCTIN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::string>;

class PesquisaTinta : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Exec("SELECT carrega_demo_dav()");
        Exec("SELECT carrega_demo_dav_tintas()");
        korvel::test::PesquisaTeste().Apelido = [] { return std::string("TESTE"); };
    }
    void TearDown() override {
        LimpaRegistroFormularios();
        korvel::test::LimpaPesquisaTeste();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    Linhas Textos() const {
        Linhas t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }
    static TDataSet& Resultado() { return dmAchaTinta().qr_Tinta; }
    // The formulas listed, by SEQUEN; empty when the result is closed.
    static Linhas Listadas() {
        Linhas l;
        TDataSet& q = Resultado();
        if (!q.Active())
            return l;
        for (q.First(); !q.Eof(); q.Next())
            l.push_back(Trim(q.FieldByName("SEQUEN").AsString()));
        return l;
    }
    static void Limpa(TfrmAchaTinta& f) {
        for (QLineEdit* e : f.findChildren<QLineEdit*>())
            e->clear();
        f.ck_SistemaTintometrico->setChecked(false);
        f.cb_Ordenar->setCurrentIndex(0);
    }
    static void Marca(TfrmAchaTinta& f, const std::string& pSequen, double pQuantidade) {
        TDataSet& q = Resultado();
        ASSERT_TRUE(q.Locate("SEQUEN", Variant(pSequen))) << pSequen;
        f.MarcaLinha();
        q.Edit();
        q.FieldByName("QTDITE").SetAsFloat(pQuantidade);
        q.Post();
    }
    // One call of the search as the DAV screen makes it; pAcao works the shown dialog.
    bool Seleciona(std::function<void(TfrmAchaTinta&)> pAcao) {
        referencias = {};
        linhas = {};
        referencias.Add("antiga");
        linhas.Add("antiga");
        sistema = TEnumTintometrico::TEnumTintometrico_ShotColor;
        TModalDialogScope escopo([&](QDialog& d) {
            auto& f = dynamic_cast<TfrmAchaTinta&>(d);
            f.setResult(QDialog::Rejected);
            f.show();
            pAcao(f);
            f.hide();
            return f.result();
        });
        return frmAchaTinta().SelecionaTintas(referencias, linhas, sistema, "1", "001", "1");
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db;
    TStringList referencias, linhas;
    TEnumTintometrico sistema = TEnumTintometrico::TEnumTintometrico_Nenhum;
};

TEST_F(PesquisaTinta, SortChoicesTextFiltersAndTheTintSystem) {
    Seleciona([&](TfrmAchaTinta& f) {
        Limpa(f);
        // no filter at all: asked first, "Não" leaves the grid closed
        ambiente.Respostas = {7};
        f.btPesquisarClick();
        EXPECT_FALSE(Resultado().Active());
        ASSERT_EQ(ambiente.Mensagens.size(), 1u);
        EXPECT_EQ(ambiente.Mensagens[0].Text, "Não foi informado nenhum filtro. Esta pesquisa fará uma busca "
                                              "demorada.\r\nConfirma mesmo assim?");
        EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");

        // each sort choice orders the four demo formulas by its columns, CODEXT last
        const struct {
            const char* Ordem;
            Linhas Sequens;
        } ordens[] = {{"Produto", {"2", "3", "6", "1"}},     {"Grupo", {"2", "1", "3", "6"}},
                      {"Nome da Cor", {"6", "2", "3", "1"}}, {"Descrição da Cor", {"2", "6", "3", "1"}},
                      {"Base", {"6", "1", "2", "3"}},        {"Embalagem", {"6", "3", "2", "1"}},
                      {"Descrição", {"6", "2", "3", "1"}}};
        for (const auto& o : ordens) {
            f.cb_Ordenar->setCurrentText(QString::fromUtf8(o.Ordem));
            ASSERT_EQ(f.cb_Ordenar->currentText().toStdString(), o.Ordem);
            ambiente.Respostas = {6};
            f.btPesquisarClick();
            EXPECT_EQ(Listadas(), o.Sequens) << o.Ordem;
        }
        // the derived values: the system's text, and a formula below its base's minimum sold at the minimum
        TDataSet& q = Resultado();
        ASSERT_TRUE(q.Locate("SEQUEN", Variant(std::string("6"))));
        EXPECT_EQ(q.FieldByName("PRECOV_TIN").DisplayText(), "35,00");
        EXPECT_EQ(q.FieldByName("DESC_SISTIN").AsString(), "SelfColor");
        EXPECT_EQ(q.FieldByName("QTDITE").DisplayText(), "1,0000");
        ASSERT_TRUE(q.Locate("SEQUEN", Variant(std::string("1"))));
        EXPECT_EQ(q.FieldByName("PRECOV_TIN").DisplayText(), "39,70");
        ASSERT_TRUE(q.Locate("SEQUEN", Variant(std::string("3"))));
        EXPECT_EQ(q.FieldByName("DESC_SISTIN").AsString(), "ShotColor");
        EXPECT_TRUE(q.FieldByName("DESCRI").ReadOnly());
        EXPECT_FALSE(q.FieldByName("VIRTUAL").ReadOnly());

        // the text groups, alone and together; every text is a bound value
        const struct {
            QLineEdit* Campo;
            const char* Texto;
            Linhas Sequens;
        } filtros[] = {{f.ed_DescriInicia, "ESMALTE", {"3"}},   {f.ed_DescriContem, "SEMI", {"2"}},
                       {f.ed_DesGruInicia, "ESMA", {"3"}},      {f.ed_DesGruContem, "TEX", {"6"}},
                       {f.ed_NomCorInicia, "AZUL", {"2", "6"}}, {f.ed_NomCorContem, "URB", {"3"}},
                       {f.ed_DesCorInicia, "VERDE", {"1"}},     {f.ed_DesCorContem, "ESCURO", {"2"}},
                       {f.ed_DesBasInicia, "A", {"6", "1"}},    {f.ed_DesBasContem, "B", {"2"}},
                       {f.ed_DesEmbInicia, "18", {"2"}},        {f.ed_DesEmbContem, "0,9", {"3", "6"}},
                       {f.ed_DesMatInicia, "CINZA", {"3"}},     {f.ed_DesMatContem, "CELESTE", {"6"}},
                       {f.ed_EspMatInicia, "ESMALTE", {"3"}},   {f.ed_EspMatContem, "FOSCO", {"6", "1"}},
                       {f.ed_DesMatContem, "D'ÁGUA%", {}}};
        for (const auto& c : filtros) {
            Limpa(f);
            ambiente.Mensagens.clear();
            c.Campo->setText(QString::fromUtf8(c.Texto));
            f.btPesquisarClick();
            EXPECT_EQ(Listadas(), c.Sequens) << c.Campo->objectName().toStdString() << " " << c.Texto;
        }
        EXPECT_EQ(Textos(), Linhas{"Nenhuma tinta satisfaz a condição"});
        EXPECT_EQ(f.focusWidget(), f.ed_DescriInicia);
        Limpa(f);
        f.ed_NomCorInicia->setText("AZUL");
        f.ed_EspMatContem->setText("FOSCO");
        f.btPesquisarClick();
        EXPECT_EQ(Listadas(), Linhas{"6"});

        // the tint system page: ticked without a choice is refused on its page
        Limpa(f);
        ambiente.Mensagens.clear();
        f.ck_SistemaTintometrico->setChecked(true);
        EXPECT_TRUE(f.cb_SistemaTintometrico->isEnabled());
        f.btPesquisarClick();
        EXPECT_EQ(Textos(), Linhas{"Informe o Sistema Tintométrico."});
        EXPECT_EQ(f.pcFiltros->currentIndex(), 1);
        EXPECT_FALSE(Resultado().Active());
        // its combo holds the two systems of the domain; a choice alone is a filter, asked nothing
        ASSERT_EQ(f.cb_SistemaTintometrico->count(), 2);
        f.cb_SistemaTintometrico->SetValue("1");
        f.btPesquisarClick();
        EXPECT_EQ(Listadas(), Linhas{"3"});
        EXPECT_EQ(ambiente.Mensagens.size(), 1u);
        f.ck_SistemaTintometrico->setChecked(false);
        EXPECT_EQ(f.cb_SistemaTintometrico->currentIndex(), -1);
        EXPECT_FALSE(f.cb_SistemaTintometrico->isEnabled());
    });
}

TEST_F(PesquisaTinta, OkRulesSideButtonsAndTheSavedGridLayout) {
    auto pesquisaTudo = [&](TfrmAchaTinta& f) {
        Limpa(f);
        f.ed_DescriContem->setText("C");
        f.btPesquisarClick();
        ASSERT_EQ(Listadas(), (Linhas{"2", "3", "6", "1"}));
    };

    // 2,5 is reported; "Sim" goes back to the first row with the lists empty and the dialog open, "Não" closes
    // with the other formulas only
    EXPECT_TRUE(Seleciona([&](TfrmAchaTinta& f) {
        pesquisaTudo(f);
        Marca(f, "1", 2.5);
        Marca(f, "6", 2);
        ambiente.Mensagens.clear();
        ambiente.Respostas = {6};
        f.btOKClick();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(referencias.Count() + linhas.Count(), 0);
        EXPECT_EQ(Resultado().RecNo(), 1);
        ASSERT_EQ(ambiente.Mensagens.size(), 1u);
        EXPECT_EQ(ambiente.Mensagens[0].Text, "As seguintes tintas estão informadas com quantidades decimais:\r\n\r\n"
                                              "- Verde Limão Acrílico fosco\r\n\r\nPara tintas, são permitidas "
                                              "apenas quantidades com números inteiros. Deseja retornar e alterar "
                                              "estes itens?");
        ambiente.Respostas = {7};
        f.btOKClick();
    }));
    EXPECT_EQ(referencias.Text(), "TINTA\r\n");
    EXPECT_EQ(linhas.Text(), "001;6;Azul Celeste;Acrílico fosco;2;35;4;3,6\r\n");
    EXPECT_EQ(sistema, TEnumTintometrico::TEnumTintometrico_SelfColor);
    EXPECT_FALSE(Resultado().Active());

    // nothing ticked: closes with OK, both lists empty and the first tint-system value
    EXPECT_TRUE(Seleciona([&](TfrmAchaTinta& f) {
        pesquisaTudo(f);
        f.btOKClick();
    }));
    EXPECT_EQ(referencias.Count() + linhas.Count(), 0);
    EXPECT_EQ(sistema, TEnumTintometrico::TEnumTintometrico_Nenhum);

    // an unknown tint system code raises the enumeration error when OK reaches its row; the lists stay empty
    Exec("UPDATE kv_tin SET sistin = 2 WHERE sequen = '3'");
    EXPECT_FALSE(Seleciona([&](TfrmAchaTinta& f) {
        pesquisaTudo(f);
        Marca(f, "2", 1);
        Marca(f, "3", 1);
        try {
            f.btOKClick();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Valor de enumerador \"2\" inválido para TEnumTintometrico.");
        }
        EXPECT_EQ(referencias.Count() + linhas.Count(), 0);
    }));

    // the side buttons keep the current row; the layout of the grid is saved per user on close
    Seleciona([&](TfrmAchaTinta& f) {
        pesquisaTudo(f);
        auto marcas = [] {
            std::string m;
            TDataSet& q = Resultado();
            const int atual = q.RecNo();
            for (q.First(); !q.Eof(); q.Next())
                m += q.FieldByName("VIRTUAL").AsString();
            q.SetRecNo(atual);
            return m;
        };
        Marca(f, "3", 1);
        Resultado().SetRecNo(3);
        f.bt_InvSelecao->click();
        EXPECT_EQ(marcas(), "TFTT");
        f.bt_DesmarcaTodos->click();
        EXPECT_EQ(marcas(), "FFFF");
        f.bt_MarcaTodos->click();
        EXPECT_EQ(marcas(), "TTTT");
        EXPECT_EQ(Resultado().RecNo(), 3);
        EXPECT_EQ(f.bt_InvSelecao->toolTip().toStdString(), "Inverte a seleção das compras na grade.");
        f.reject();
    });
    TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadInteger("_frmAchaTintagdTintasTESTE", "Count", 0), 12);
}

} // namespace
