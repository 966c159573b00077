// Every entry of the tree menu opened in turn on the demo data, the main window maximised on a 1366 × 768 screen:
// each entry opens its screen or dialog, shows a message, or is one that does nothing of its own; each screen is
// checked whole (controls on the screen and apart, texts not cut, every word Portuguese or one of the project's
// own codes) and closes with Esc, or its close button, without a question (pictures under
// screenshots/telas-inteiras).
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"
#include "sales/shell/tests/estrada/TelaInteira.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <iostream>
#include <set>

namespace {

using namespace korvel::test::estrada;

// Entries that open no window: "Redução Z" and "DAV Emitidos" do nothing, the colour schemes repaint the main window.
const std::set<std::string> kSemTela = {"ReduoZ1", "DAVEmitidos1", "ac_PadraoClaro", "ac_PadraoEscuro"};

class EstradaTelasInteiras : public TEstrada {
protected:
    EstradaTelasInteiras() : TEstrada("telas-inteiras") {}

    // One screen shown: where it was opened from and its window.
    struct TAberta {
        std::string Entrada;
        QPointer<QWidget> Tela;
        QPointer<QMdiSubWindow> Janela;
    };

    std::set<QMdiSubWindow*> Filhas() const {
        std::set<QMdiSubWindow*> filhas;
        if (TfrmMenu* m = frmMenu())
            for (QMdiSubWindow* s : m->Area->subWindowList())
                if (s->isVisible())
                    filhas.insert(s);
        return filhas;
    }
    static QWidget* Modal() {
        QWidget* m = QApplication::activeModalWidget();
        return m && m->objectName() != QLatin1String("frmAutoriza") ? m : nullptr;
    }
    static bool MenuVisivel() { return Acha(frmMenu(), "TreeMenu") && Acha(frmMenu(), "TreeMenu")->isVisible(); }
    // Gone from the screen: a dialog hidden, a screen of the area with its window.
    static bool Fechada(const TAberta& pAberta) {
        if (pAberta.Janela)
            return !pAberta.Janela->isVisible();
        return !pAberta.Tela || !pAberta.Tela->isVisible();
    }

    // The next screen to check: a dialog in front, else a window the entry added.
    bool ProximaTela(TAberta& pAberta) {
        pAberta.Tela = nullptr;
        pAberta.Janela = nullptr;
        if (QWidget* m = Modal()) {
            pAberta.Tela = m;
            return true;
        }
        for (QMdiSubWindow* s : Filhas())
            if (!vistas_.count(s)) {
                pAberta.Janela = s;
                pAberta.Tela = s->widget();
                return pAberta.Tela != nullptr;
            }
        return false;
    }

    void Vistoria(const TAberta& pAberta) {
        QWidget* tela = pAberta.Tela;
        if (pAberta.Janela)
            vistas_.insert(pAberta.Janela);
        const std::string nome = pAberta.Entrada + " (" + Texto(tela->windowTitle()) + ")";
        std::string foto = pAberta.Entrada;
        std::replace(foto.begin(), foto.end(), '/', '-');
        Foto(foto);
        QWidget* raiz = pAberta.Janela ? static_cast<QWidget*>(pAberta.Janela) : tela;
        std::set<std::string> achados;
        const auto confere = [&] {
            for (const std::string& a : ConfereGeometria(raiz, QGuiApplication::primaryScreen()->geometry()))
                achados.insert(nome + ": " + a);
            for (const std::string& a : ConfereTextosCortados(raiz))
                achados.insert(nome + ": " + a);
            for (const TTextoTela& t : TextosTela(tela))
                Anota(nome, t);
        };
        std::set<QTabWidget*> vistas;
        PercorreAbas(raiz, confere, vistas);
        achados_.insert(achados_.end(), achados.begin(), achados.end());
    }
    // Every page of every tab control, as the user would click through them, then back to the page shown first.
    static void PercorreAbas(QWidget* pRaiz, const std::function<void()>& pConfere, std::set<QTabWidget*>& pVistas) {
        pConfere();
        for (QTabWidget* abas : pRaiz->findChildren<QTabWidget*>()) {
            if (!abas->isVisible() || pVistas.count(abas))
                continue;
            pVistas.insert(abas);
            const int antes = abas->currentIndex();
            for (int i = 0; i < abas->count(); ++i) {
                if (i == antes || !abas->isTabEnabled(i) || !abas->isTabVisible(i))
                    continue;
                abas->setCurrentIndex(i);
                QApplication::processEvents();
                PercorreAbas(abas->widget(i), pConfere, pVistas);
            }
            abas->setCurrentIndex(antes);
            QApplication::processEvents();
        }
    }
    // A text for the words check, and at once the lone "&" that it still shows.
    void Anota(const std::string& pTela, const TTextoTela& pTexto) {
        if (pTexto.Texto.find('&') != std::string::npos)
            achados_.push_back(pTela + ": \"&\" em " + pTexto.Controle + ": \"" + pTexto.Texto + "\"");
        for (const std::string& p : Palavras(pTexto.Texto))
            if (!ondePalavra_.count(p))
                ondePalavra_[p] = pTela + " / " + pTexto.Controle + ": \"" + pTexto.Texto + "\"";
    }
    void AnotaMensagens(const std::string& pTela, size_t pDesde) {
        for (size_t i = pDesde; i < ambiente_->Mensagens.size(); ++i) {
            Anota(pTela, {"mensagem", ambiente_->Mensagens[i].Text});
            Anota(pTela, {"título da mensagem", ambiente_->Mensagens[i].Caption});
        }
    }

    // Esc in the screen, as the user presses it there.
    static void Esc(QWidget* pTela) {
        QWidget* foco = QApplication::focusWidget();
        QWidget* alvo = foco && (foco == pTela || pTela->isAncestorOf(foco)) ? foco : pTela;
        QTest::keyClick(alvo, Qt::Key_Escape);
    }

    // The steps of one entry: opened from the tree, each screen it shows checked and closed.
    std::vector<TPasso> PassosEntrada(const TMenuKorvel& pEntrada, int pIndice, bool pFechaSessao = false) {
        auto a = std::make_shared<TAberta>();
        a->Entrada = pEntrada.Titulo;
        auto relogio = std::make_shared<QElapsedTimer>();
        auto antes = std::make_shared<size_t>(0);
        auto filhasAntes = std::make_shared<std::set<QMdiSubWindow*>>();
        const std::string titulo = pEntrada.Titulo;
        std::vector<TPasso> passos = {
            {"menu para " + titulo, [] { return QApplication::activeModalWidget() == nullptr; },
             [this, antes, filhasAntes] {
                 *antes = ambiente_->Mensagens.size();
                 *filhasAntes = Filhas();
                 if (!MenuVisivel())
                     Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
             }},
            {"entrada " + titulo, [] { return MenuVisivel(); },
             [relogio, titulo, pIndice] {
                 // the nodes stand in the order of the entries
                 auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                 QTreeWidgetItem* alvo = nullptr;
                 int n = 0;
                 for (QTreeWidgetItemIterator it(arvore); *it && !alvo; ++it)
                     if (n++ == pIndice)
                         alvo = *it;
                 ASSERT_NE(alvo, nullptr) << titulo;
                 EXPECT_EQ(Texto(alvo->text(0)), titulo);
                 arvore->scrollToItem(alvo);
                 const QRect r = arvore->visualItemRect(alvo);
                 relogio->start();
                 Depois([arvore, r] {
                     QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                 });
             }},
        };
        const bool semTela = kSemTela.count(pEntrada.Executa) > 0;
        // "Fechar" ends the session: its login is checked and answered, and the main window comes back
        if (pFechaSessao) {
            auto a = std::make_shared<TAberta>();
            a->Entrada = titulo;
            passos.push_back({"login de " + titulo, [] { return ModalDe("frmSenha"); },
                              [this, a] {
                                  a->Tela = QApplication::activeModalWidget();
                                  Vistoria(*a);
                              }});
            const std::vector<TPasso> login = Login("GERENTE", "Balcao48");
            passos.insert(passos.end(), login.begin(), login.end());
            passos.push_back({"sessão de novo",
                              [] { return !QApplication::activeModalWidget() && frmMenu() && Sessao().Conectado; },
                              [] {}});
            return passos;
        }
        // two rounds: a dialog in front of a new window is checked first, then the window
        for (int volta = 0; volta < 2; ++volta) {
            auto fechando = std::make_shared<size_t>(0);
            auto desdeEsc = std::make_shared<QElapsedTimer>();
            passos.push_back({"abriu " + titulo,
                              [this, relogio, antes, filhasAntes, semTela, volta] {
                                  if (!relogio->isValid())
                                      return false;
                                  const std::set<QMdiSubWindow*> filhas = Filhas();
                                  const bool novaFilha =
                                      std::any_of(filhas.begin(), filhas.end(), [&](QMdiSubWindow* s) {
                                          return !filhasAntes->count(s) && !vistas_.count(s);
                                      });
                                  return Modal() || novaFilha || (volta == 0 && ambiente_->Mensagens.size() > *antes) ||
                                         relogio->elapsed() > (volta == 0 && !semTela ? 8000 : 300);
                              },
                              [this, a, antes, semTela, volta, fechando, desdeEsc, titulo] {
                                  QApplication::processEvents();
                                  const bool aberta = ProximaTela(*a) && (a->Tela != nullptr);
                                  if (volta == 0) {
                                      AnotaMensagens(titulo, *antes);
                                      if (semTela && aberta)
                                          achados_.push_back(titulo + ": abre " + NomeControle(a->Tela));
                                      if (!semTela && !aberta && ambiente_->Mensagens.size() == *antes)
                                          achados_.push_back(titulo + ": não abre tela, diálogo nem mensagem");
                                  }
                                  // what the pages say while they are looked at belongs to the screen, not to its
                                  // closing
                                  const size_t antesVistoria = ambiente_->Mensagens.size();
                                  if (aberta)
                                      Vistoria(*a);
                                  AnotaMensagens(titulo, antesVistoria);
                                  *fechando = ambiente_->Mensagens.size();
                                  if (!aberta)
                                      return;
                                  QPointer<QWidget> tela = a->Tela;
                                  desdeEsc->start();
                                  Depois([tela] {
                                      if (tela)
                                          Esc(tela);
                                  });
                              }});
            // Esc had a second and a half; a screen still open is closed by its close button
            passos.push_back(
                {"fechou " + titulo,
                 [a, desdeEsc] { return Fechada(*a) || (desdeEsc->isValid() && desdeEsc->elapsed() > 1500); },
                 [this, a, titulo] {
                     if (Fechada(*a))
                         return;
                     // a window left empty is a fault; a screen whose Esc undoes first closes by its
                     // button, which the next step sees
                     if (a->Tela && !a->Tela->isVisible())
                         achados_.push_back(titulo + ": Esc deixa vazia a janela de " + NomeControle(a->Tela));
                     else
                         std::cout << titulo << ": Esc não fecha, o botão de fechar fecha\n";
                     QPointer<QWidget> tela = a->Tela;
                     QPointer<QMdiSubWindow> janela = a->Janela;
                     Depois([tela, janela] {
                         if (janela)
                             janela->close();
                         else if (auto* d = qobject_cast<QDialog*>(tela.data()))
                             d->reject();
                         else if (tela)
                             tela->close();
                     });
                 }});
            passos.push_back({"fechada " + titulo, [a] { return Fechada(*a); },
                              [this, fechando, titulo] {
                                  if (ambiente_->Mensagens.size() > *fechando) {
                                      achados_.push_back(
                                          titulo + ": pergunta ao fechar: " + ambiente_->Mensagens[*fechando].Text);
                                      AnotaMensagens(titulo, *fechando);
                                  }
                              }});
        }
        return passos;
    }

    std::set<QMdiSubWindow*> vistas_;
    std::vector<std::string> achados_;
    std::map<std::string, std::string> ondePalavra_;
};

TEST_F(EstradaTelasInteiras, EveryMenuEntryOpensAWholeScreenAndClosesWithoutAQuestion) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768))
        << "the road needs the screen of its own process";
    RegistraModulosVendalo();

    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    // the main window with its tree closed (the tree opens over the area, as a drawer)
    passos.push_back(
        {"janela principal", [] { return !QApplication::activeModalWidget() && frmMenu() && Sessao().Conectado; },
         [&] {
             for (const std::string& a : ConfereGeometria(frmMenu(), QGuiApplication::primaryScreen()->geometry()))
                 achados_.push_back("janela principal: " + a);
             Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
         }});
    passos.push_back({"menu aberto", [] { return MenuVisivel(); },
                      [&] {
                          auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                          arvore->expandAll();
                          QApplication::processEvents();
                          Foto("menu");
                          for (QTreeWidgetItemIterator it(arvore); *it; ++it)
                              Anota("menu", {"TreeMenu", Texto((*it)->text(0))});
                          for (const TTextoTela& t : TextosTela(frmMenu()))
                              Anota("janela principal", t);
                      }});
    // every entry but "Fechar", which ends the session, and "Menu Clássico", which takes the tree away
    int fechar = -1;
    for (size_t i = 0; i < MenuKorvel().size(); ++i) {
        const TMenuKorvel& e = MenuKorvel()[i];
        if (e.Executa.empty() || e.Executa == "AlterarMenu1")
            continue;
        if (e.Executa == "acFechar") {
            fechar = static_cast<int>(i);
            continue;
        }
        const std::vector<TPasso> p = PassosEntrada(e, static_cast<int>(i));
        passos.insert(passos.end(), p.begin(), p.end());
    }
    ASSERT_GE(fechar, 0);
    const std::vector<TPasso> p = PassosEntrada(MenuKorvel()[static_cast<size_t>(fechar)], fechar, true);
    passos.insert(passos.end(), p.begin(), p.end());

    TRoteiro roteiro(std::move(passos));
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    const int saida = ExecutaVendalo(app);
    (void)saida;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());

    std::set<std::string> palavras;
    for (const auto& [palavra, onde] : ondePalavra_)
        palavras.insert(palavra);
    for (const std::string& p : PalavrasDesconhecidas(
             palavras, KORVEL_SOURCE_DIR "/sales/shell/tests/estrada/data/palavras-permitidas.txt", ambiente_->Pasta()))
        achados_.push_back("palavra \"" + p +
                           "\" fora do dicionário: " + (ondePalavra_.count(p) ? ondePalavra_[p] : std::string()));
    for (const std::string& a : achados_)
        ADD_FAILURE() << a;
}

} // namespace
