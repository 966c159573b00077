// Saving a customer through the real program: a new customer typed on the registration screen, a save refused for
// a missing surname that keeps everything typed, the save that writes it, and the customer found again by the
// partner search. Every step leaves a picture under screenshots/parceiro-gravacao.
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

class EstradaParceiroGravacao : public TEstrada {
protected:
    EstradaParceiroGravacao() : TEstrada("parceiro-gravacao") {}

    QWidget* Parceiro() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmParceiro")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void FotoTela(const std::string& pNome) {
        Foto(pNome);
        if (QWidget* p = Parceiro())
            p->grab().save(QString::fromStdString(pasta_ + "/tela-" + pNome + ".png"));
    }
    static std::string Valor(const std::string& pSql) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().Add(pSql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
};

TEST_F(EstradaParceiroGravacao, ANewCustomerTypedAndSavedIsFoundAgainByThePartnerSearch) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    TfrmParceiro* tela = nullptr;
    std::string codigo;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             Clica(tela->BtnNovo, "BtnNovo");
         }},
        {"novo cliente", [&] { return semModal() && tela->EmEdicao && tela->ParceiroNovo; },
         [&] {
             codigo = tela->dm.Clientes.FieldByName("CODCLI").AsString();
             EXPECT_EQ(QApplication::focusWidget(), tela->DBNOMCLI);
             Digita(tela->DBNOMCLI, "DBNOMCLI", "CLIENTE");
             Clica(tela->DBNUMDOC, "DBNUMDOC");
             Digita(tela->DBNUMDOC, "DBNUMDOC", "73190562830");
             Tecla(Qt::Key_Tab);
             QTabBar* abas = tela->Fichario->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgEnderecos).center());
         }},
        {"enderecos", [&] { return semModal() && tela->Fichario->currentIndex() == pgEnderecos; },
         [&] {
             Clica(tela->DBCODCEPCli, "DBCODCEPCli");
             Digita(tela->DBCODCEPCli, "DBCODCEPCli", "29010");
             Tecla(Qt::Key_Tab);
             Clica(tela->DBCODLOGCli, "DBCODLOGCli");
             Digita(tela->DBCODLOGCli, "DBCODLOGCli", "130");
             Tecla(Qt::Key_Tab);
         }},
        {"cep achado", [&] { return semModal() && !tela->DBENDERECli->text().isEmpty(); },
         [&] {
             Clica(tela->DBNUMEROCli, "DBNUMEROCli");
             Digita(tela->DBNUMEROCli, "DBNUMEROCli", "77");
             Tecla(Qt::Key_Tab);
             FotoTela("endereco");
             // the surname is missing: the save is refused and keeps what was typed
             ambiente_->Mensagens.clear();
             Clica(tela->OKBtn, "OKBtn");
         }},
        {"recusado", [&] { return semModal() && !Mensagens().empty(); },
         [&] {
             FotoTela("recusado");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"\n\rPreencha o Sobrenome do Parceiro."});
             EXPECT_TRUE(tela->EmEdicao);
             EXPECT_EQ(Texto(tela->DBNOMCLI->text()), "CLIENTE");
             EXPECT_EQ(Texto(tela->DBNUMEROCli->text()), "77");
             EXPECT_EQ(Texto(tela->DBENDERECli->text()), "SETE DE SETEMBRO");
             EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '" + codigo + "'"), "0");
             ambiente_->Mensagens.clear();
             QTabBar* abas = tela->Fichario->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgIdentificacao).center());
             Clica(tela->DBULTNOM, "DBULTNOM");
             Digita(tela->DBULTNOM, "DBULTNOM", "DA ESTRADA");
             Tecla(Qt::Key_F12);
         }},
        // the save asks the customer the registration's questionnaire: left without answers
        {"questionario", [&] { return ModalDe("frmRespQuest"); },
         [&] {
             ambiente_->Respostas = {idNo};
             Clica(Acha(QApplication::activeModalWidget(), "btSair"), "btSair");
             ambiente_->Mensagens.clear();
         }},
        {"gravado", [&] { return semModal() && !tela->EmEdicao; },
         [&] {
             FotoTela("gravado");
             EXPECT_TRUE(Mensagens().empty());
             const std::string chave = "FILCLI = '001' AND CODCLI = '" + codigo + "'";
             EXPECT_EQ(
                 Valor("SELECT NOMCLI || '|' || ULTNOM || '|' || NUMDOC || '|' || SIGNAT FROM KV_CLI WHERE " + chave),
                 "CLIENTE|DA ESTRADA|73190562830|2");
             EXPECT_EQ(Valor("SELECT ENDERE || ',' || NUMERO || ' ' || CODCEP || CODLOG FROM KV_END WHERE " + chave),
                       "SETE DE SETEMBRO,77 29010130");
             Clica(tela->BtnBusca, "BtnBusca");
         }},
        {"pesquisa de parceiros", [&] { return ModalDe("frmAchaPar"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Digita(Acha(busca, "edSobreInicia"), "edSobreInicia", "DA ESTRADA");
             Tecla(Qt::Key_F4);
         }},
        {"parceiro na lista",
         [&] {
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "gd_par");
             return grade && grade->DataSet()->Active() && grade->DataSet()->RecordCount() == 1;
         },
         [&] {
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "gd_par");
             Foto("pesquisa");
             EXPECT_EQ(grade->DataSet()->FieldByName("CODCLI").AsString(), codigo);
             Clica(grade->View()->viewport(), "gd_par");
             Tecla(Qt::Key_F12);
         }},
        {"achado de novo", [&] { return semModal() && tela->EmEdicao; },
         [&] {
             FotoTela("achado");
             EXPECT_EQ(tela->dm.Clientes.FieldByName("CODCLI").AsString(), codigo);
             EXPECT_EQ(Texto(tela->DBULTNOM->text()), "DA ESTRADA");
             EXPECT_FALSE(tela->ParceiroNovo);
             // the load's own defaults count as changes
             ambiente_->Respostas = {idYes};
             Clica(tela->DBULTNOM, "DBULTNOM");
             Tecla(Qt::Key_Escape);
         }},
        {"consulta encerrada", [&] { return semModal() && !tela->EmEdicao; },
         [&] {
             ambiente_->Mensagens.clear();
             Clica(tela->EditCodigo, "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("fechada"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    const int saida = ExecutaVendalo(app);
    (void)saida;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
