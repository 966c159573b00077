// Saving a customer through the real program: a new customer typed on the registration screen, a save refused for
// a missing surname that keeps everything typed, one refused for an invalid CPF, the save that writes it ("Salva e
// Imprime" › "Padrão", which also prints the registration sheet), and the customer found again by the partner search.
// Every step leaves a picture under screenshots/parceiro-gravacao.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/db/TDbQuery.h"
#include "platform/report/ReportPrinting.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Takes one new customer through two refused saves, a save that also prints, and a search that
// loads it again. The code the program gives the customer is kept in a local and ties the steps
// together: the SQL checks and the search result are compared with it. Screen checks and database
// reads go side by side, so a refusal must leave the fields filled and KV_CLI without the row.
// Steps that wait for a message need the list cleared beforehand, and the printer answerer has to
// stay in force until the program ends.
class EstradaParceiroGravacao : public TEstradaParceiro {
protected:
    EstradaParceiroGravacao() : TEstradaParceiro("parceiro-gravacao") {}

    // Reads one value through the program's own connection, so it can be used only from steps that
    // run while the program is connected. The marker handed to Scalar differs from the values
    // expected here, 0 among them.
    static std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
};

TEST_F(EstradaParceiroGravacao, ANewCustomerTypedAndSavedIsFoundAgainByThePartnerSearch) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    TfrmParceiro* tela = nullptr;
    // Empty until the new customer is open; SQL that needs it is therefore built inside the steps,
    // not ahead of them.
    std::string codigo;
    // Fixed before the run because the printer answerer writes this file and a step waits for it.
    const std::string pdf = ambiente_->Pasta() + "/ficha.pdf";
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
             Clica(tela->Controle<QToolButton>("BtnNovo"), "BtnNovo");
         }},
        {"novo cliente", [&] { return semModal() && tela->EmEdicao() && tela->Documento().Carga.Novo; },
         [&] {
             // The program gives the code, so the test reads it here instead of expecting a fixed
             // one.
             codigo = tela->Dados().Clientes.FieldByName("CODCLI").AsString();
             EXPECT_EQ(QApplication::focusWidget(), tela->Controle<TDbEdit>("DBNOMCLI"));
             Digita(tela->Controle<TDbEdit>("DBNOMCLI"), "DBNOMCLI", "CLIENTE");
             Clica(tela->Controle<TDbEdit>("DBNUMDOC"), "DBNUMDOC");
             // a CPF whose check digits are wrong: the demo store refuses it once the rest is complete
             Digita(tela->Controle<TDbEdit>("DBNUMDOC"), "DBNUMDOC", "12345678900");
             Tecla(Qt::Key_Tab);
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgEnderecos).center());
         }},
        {"enderecos",
         [&] { return semModal() && tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgEnderecos; },
         [&] {
             // The postal code is typed in two parts, 29010 and 130; the next step waits for the
             // street they bring.
             Clica(tela->Controle<TDbEdit>("DBCODCEPCli"), "DBCODCEPCli");
             Digita(tela->Controle<TDbEdit>("DBCODCEPCli"), "DBCODCEPCli", "29010");
             Tecla(Qt::Key_Tab);
             Clica(tela->Controle<TDbEdit>("DBCODLOGCli"), "DBCODLOGCli");
             Digita(tela->Controle<TDbEdit>("DBCODLOGCli"), "DBCODLOGCli", "130");
             Tecla(Qt::Key_Tab);
         }},
        {"cep achado", [&] { return semModal() && !tela->Controle<TDbEdit>("DBENDERECli")->text().isEmpty(); },
         [&] {
             Clica(tela->Controle<TDbEdit>("DBNUMEROCli"), "DBNUMEROCli");
             Digita(tela->Controle<TDbEdit>("DBNUMEROCli"), "DBNUMEROCli", "77");
             Tecla(Qt::Key_Tab);
             FotoTela("endereco");
             // the surname is missing: the save is refused and keeps what was typed
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QToolButton>("OKBtn"), "OKBtn");
         }},
        {"recusado", [&] { return semModal() && !Mensagens().empty(); },
         [&] {
             FotoTela("recusado");
             // The CPF is wrong too, yet a single message is expected: the missing surname is
             // reported before the number is judged.
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"\n\rPreencha o Sobrenome do Parceiro."});
             EXPECT_TRUE(tela->EmEdicao());
             EXPECT_EQ(Texto(tela->Controle<TDbEdit>("DBNOMCLI")->text()), "CLIENTE");
             EXPECT_EQ(Texto(tela->Controle<TDbEdit>("DBNUMEROCli")->text()), "77");
             // This street was not typed; it came from the postal code, and the refusal must keep
             // it as well.
             EXPECT_EQ(Texto(tela->Controle<TDbEdit>("DBENDERECli")->text()), "SETE DE SETEMBRO");
             EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '" + codigo + "'"), "0");
             // Without this the next step's wait for a message would be met by the old one, before
             // the second save has answered.
             ambiente_->Mensagens.clear();
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgIdentificacao).center());
             Clica(tela->Controle<TDbEdit>("DBULTNOM"), "DBULTNOM");
             Digita(tela->Controle<TDbEdit>("DBULTNOM"), "DBULTNOM", "DA ESTRADA");
             Clica(tela->Controle<QToolButton>("OKBtn"), "OKBtn");
         }},
        {"CPF recusado", [&] { return semModal() && !Mensagens().empty(); },
         [&] {
             FotoTela("cpf-recusado");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Número de Identificação inválido. Verifique!"});
             EXPECT_TRUE(tela->EmEdicao());
             // The refusal itself puts the focus back on the number, so it can be retyped without
             // a click.
             EXPECT_EQ(QApplication::focusWidget(), tela->Controle<TDbEdit>("DBNUMDOC"));
             EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '" + codigo + "'"), "0");
             ambiente_->Mensagens.clear();
             // For 731905628 the first weighted sum is 239, which leaves 8 modulo 11 and gives the
             // digit 11 - 8 = 3; the second is 286, which leaves 0 and gives 0. So 30 is the right
             // ending, whereas 123456789 would need 09, not the 00 typed before.
             Digita(tela->Controle<TDbEdit>("DBNUMDOC"), "DBNUMDOC", "73190562830");
             Tecla(Qt::Key_Tab);
             // the OK button's arrow: "Salva e Imprime" › "Padrão" saves and prints the registration sheet
             QToolButton* ok = tela->Controle<QToolButton>("OKBtn");
             // The click is deferred because a tool button's menu, opened by mouse, holds the call
             // until it closes, and the step could not end. ok is captured by value since the
             // lambda outlives this step. The point lies 3 pixels from the right edge, on the
             // arrow: an 80 by 24 button is clicked at (77, 12).
             Depois([ok] {
                 QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(ok->width() - 3, ok->height() / 2));
             });
         }},
        {"menu salvar", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             FotoTela("menu-salvar");
             QAction* alvo = nullptr;
             for (QAction* a : menu->actions())
                 if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8("Salva e Imprime"))
                     alvo = a;
             ASSERT_NE(alvo, nullptr);
             // Five presses at most, so a menu where the entry cannot be reached ends in the
             // assertion below and not in an endless loop.
             for (int i = 0; i < 5 && menu->activeAction() != alvo; ++i)
                 QTest::keyClick(menu, Qt::Key_Down);
             ASSERT_EQ(menu->activeAction(), alvo);
             QTest::keyClick(menu, Qt::Key_Right);
         }},
        {"padrão",
         [] {
             // The submenu has to be the active popup with its entry highlighted, since Return
             // acts on the highlighted entry.
             auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             return m && m->activeAction() &&
                    m->activeAction()->text().remove(QLatin1Char('&')) == QString::fromUtf8("Padrão");
         },
         [&] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return); }},
        {"ficha", [&] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("ficha-previa");
             EXPECT_EQ(tela->Controle<QToolButton>("OKBtn")->property("ImageIndex").toInt(), 33);
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnImprimir"), "SpdBtnImprimir");
         }},
        {"ficha impressa", [&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; },
         [&] {
             // The final dash sends pdftotext's result to standard output, where it is searched
             // for pieces, so the layout of the sheet may change.
             const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
             for (const char* t : {"Histórico de Parceiros - CADASTROS", "CLIENTE", "DA ESTRADA", "73190562830"})
                 EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnFechar"), "SpdBtnFechar");
         }},
        // the save asks the customer the registration's questionnaire: left without answers
        {"questionario", [&] { return ModalDe("frmRespQuest"); },
         [&] {
             // Set before the click, because leaving the questionnaire asks a question; the list
             // is cleared afterwards since the next step expects no messages.
             ambiente_->Respostas = {idNo};
             Clica(Acha(QApplication::activeModalWidget(), "btSair"), "btSair");
             ambiente_->Mensagens.clear();
         }},
        {"gravado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             FotoTela("gravado");
             EXPECT_TRUE(Mensagens().empty());
             const std::string chave = "FILCLI = '001' AND CODCLI = '" + codigo + "'";
             // Joining the columns with a bar lets one scalar check four of them and keeps a value
             // from sliding into its neighbour.
             EXPECT_EQ(
                 Valor("SELECT NOMCLI || '|' || ULTNOM || '|' || NUMDOC || '|' || SIGNAT FROM KV_CLI WHERE " + chave),
                 "CLIENTE|DA ESTRADA|73190562830|2");
             // The two parts of the postal code come back side by side: 29010 and 130 read
             // 29010130.
             EXPECT_EQ(Valor("SELECT ENDERE || ',' || NUMERO || ' ' || CODCEP || CODLOG FROM KV_END WHERE " + chave),
                       "SETE DE SETEMBRO,77 29010130");
             Clica(tela->Controle<QToolButton>("BtnBusca"), "BtnBusca");
         }},
        {"pesquisa de parceiros", [&] { return ModalDe("frmAchaPar"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Digita(Acha(busca, "edSobreInicia"), "edSobreInicia", "DA ESTRADA");
             Tecla(Qt::Key_F4);
         }},
        {"parceiro na lista",
         [&] {
             // The grid is looked up at each poll and may not be there yet. Exactly one record is
             // awaited, so another customer with this surname in the database would hold the road
             // here.
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "gd_par");
             return grade && grade->DataSet()->Active() && grade->DataSet()->RecordCount() == 1;
         },
         [&] {
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "gd_par");
             Foto("pesquisa");
             EXPECT_EQ(grade->DataSet()->FieldByName("CODCLI").AsString(), codigo);
             // The click gives the grid the focus so that F12 acts on its row.
             Clica(grade->View()->viewport(), "gd_par");
             Tecla(Qt::Key_F12);
         }},
        {"achado de novo", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             FotoTela("achado");
             EXPECT_EQ(tela->Dados().Clientes.FieldByName("CODCLI").AsString(), codigo);
             EXPECT_EQ(Texto(tela->Controle<TDbEdit>("DBULTNOM")->text()), "DA ESTRADA");
             EXPECT_FALSE(tela->Documento().Carga.Novo);
             // the load's own defaults count as changes
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<TDbEdit>("DBULTNOM"), "DBULTNOM");
             Tecla(Qt::Key_Escape);
         }},
        {"consulta encerrada", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("fechada"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // the print dialog sends the sheet to the workstation's printer as a PDF file
    const TPrintDialogAnswererScope impressora([&](QPrinter& pImpressora) {
        // Runs when the sheet is printed; the named object above keeps it in force until the test
        // ends.
        pImpressora.setOutputFormat(QPrinter::PdfFormat);
        pImpressora.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    roteiro.Inicia();
    const int saida = ExecutaVendalo(app);
    (void)saida;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Falha alone would not show a run that ended before the last step.
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
