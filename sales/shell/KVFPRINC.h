#pragma once

#include "platform/data/TDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKorvelBI;

// The MDI area of the main window: after its background it paints the logo at the top right.
class TAreaMdi : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    QPixmap Imagem;

protected:
    void paintEvent(QPaintEvent* pEvento) override;
};

// One entry of the tree menu of the new layout.
struct TMenuKorvel {
    int Nivel = 0;
    int Imagem = -1;
    std::string Executa; // component it runs; empty for a group heading
    std::string Titulo;
};
const std::vector<TMenuKorvel>& MenuKorvel();

// The warning of a command refused for a permission that has no text of its own.
std::string MensagemSemPermissao(int pPermissao);

// The permission each menu item, tool-bar button and action carries, with the command it runs.
struct TPermissaoEntrada {
    std::string Entrada;
    std::string Executa;
    int Permissao = 0;
};
std::vector<TPermissaoEntrada> PermissoesDasEntradas();

// A bookkeeping record of a menu built at run time: it owns its items, freed with it.
struct TRegistroMenu {
    std::vector<std::unique_ptr<QAction>> Itens;
    std::unique_ptr<QMenu> Menu;
    std::unique_ptr<QObject> Dados;
};

// The form the login loop asks for the forced password change.
class TAlteracaoSenha {
public:
    virtual ~TAlteracaoSenha() = default;
    virtual bool AbreAlterarSenha(const std::string& pSenha) = 0;
};

// The main window of the sales program: a maximised MDI parent with the classic menu bar and five tool bars,
// or the top picture bar with the slide-in tree menu.
class TfrmMenu : public QMainWindow {
public:
    TfrmMenu();
    ~TfrmMenu() override;

    TDbConnection DBGeral;
    TDbQuery QryTabela{&DBGeral};
    // The session table of the login: FILCODPLA, FILCODVEN, DESEND, FILCODPGT; null before it is made.
    std::unique_ptr<TDataSet> TmpDados;
    TAreaMdi* Area;
    QPixmap ImagemFundo;

    QMenu *Principal, *Consultas, *Preferencias, *Visualizar, *Editar, *Janela, *Ajuda, *ApresentacaoColunas;
    QToolBar *TBParceiro, *TBProduto, *TBPedix, *TBVendas, *TBGeral;
    QAction *mn_parceiro, *mn_produto, *mn_pedix, *mn_ven, *mn_geral, *mn_link;
    QWidget* TBDock1;
    QLabel* lb_link;
    QWidget* pn_layoutTopo;
    QLabel *ImgEsquerda, *ImgDireita, *lb_site, *lb_link2;
    QToolButton *ImgMenuCom, *ImgMenuSem, *bt_site, *bt_link;
    QFrame *pn_menu, *pn_sub, *pnl_consultas;
    QLabel* Image1;
    QToolBar* tbConsultas;
    QTreeWidget* TreeMenu;
    std::map<std::string, QLabel*> Paineis; // status-bar panels by name

    // An action or menu item of the window by component name; null when none.
    QAction* Componente(const std::string& pNome) const;
    // The tool bars with the View item of each.
    std::vector<std::pair<QToolBar*, QAction*>> Barras() const;

    // Handlers of the commands (actions and menu items) that the screens' issues register; a command without
    // one raises an error naming it.
    void DefineComando(const std::string& pNome, std::function<void()> pAcao);
    void ExecutaComando(const std::string& pNome);

    bool PrimeiraAtivacaoFeita() const { return ativado_; }
    void PrimeiraAtivacao();
    // The first activation when none came since the window was shown (no window manager gives one).
    void PrimeiraAtivacaoSemGerenciador();
    bool IniciaSessao();
    void TrocadeUsuarioClick();
    void MenuParceirosCadastroClick() {}
    void AplicaPermissoes();

    void MontaArvoreMenu(QTreeWidget& pArvore);
    void SelecionaNoArvore(QTreeWidgetItem* pNo);
    void ExecutaNoArvore();
    void ImgMenuComClick();
    void ExpandeMenu();
    int LarguraMenu() const;
    void RecolheMenu();

    bool LayoutNovo() const { return layoutNovo_; }
    bool MenuClaro() const { return menuClaro_; }
    void AplicaTemaMenu(bool pClaro);
    void AplicaLayoutMenu();
    void AlternaLayoutMenu();
    void GuardaImagemFundo();
    void AtualizaBarras();
    // A tool bar's close event: hidden, and its View item unchecked.
    void FechaBarra(QToolBar* pBarra);
    void PosicionaControles();

    // Creates a form of the registry and binds its grids to the saved layouts with their editor buttons.
    void CriaFormulario(const std::string& pClasse);
    void MostraModal(const std::string& pClasse);
    // Opens a screen by name (created on first use as an MDI child), or brings it to the front.
    void AbreTela(const std::string& pNome);
    // AbreTela, then the window state: 0 normal, 1 minimised, 2 maximised; any other leaves it.
    void AbreTelaEstado(const std::string& pNome, int pEstado);
    void acParceiroExecute();
    // The screen in the area, or on top beside an open DAV screen when both are used at once.
    void AbreFlutuante(const std::string& pNome, const std::string& pClasse);

    // Settings of the program INI kept by this window.
    // At program load and end: the GERAL values, the logo file name among them.
    static void LeIniGeral();
    static void GravaIniLogo();
    static std::string& ArquivoLogo();
    void LeIniMenu();
    void GravaIniMenu();
    void LeIniBarras();
    void GravaIniBarras();
    // The workstation settings: column items, the preference values and their check marks.
    void MontaMenuColunas();
    void LeIniFile();
    void AtualizaMenuPreferencias();
    void GravaIniColunas();
    void GravaIniPedix();
    // Filled with the dispatcher, the branch settings and the BI binder.
    void GravaIniGeral();
    bool CriaTabelaDados();
    void ReabreTelas();
    void CarregaConfiguracoesFilial();
    // The BI binders, made with the first login that uses the BI module, and their menus.
    void PreparaBI();
    QMenu* pm_MenuConsulta;
    std::unique_ptr<TKorvelBI> KorvelBI1, KorvelBI2;
    // A click on "Consultas" (first binder) or on the popup item "BI" (second): the identification, then the
    // menu rebuilt for the identified user; true when the menu is to be opened again.
    bool ConsultasBIClick(TKorvelBI& pBI);
    bool AutorizaConsultasBI();
    // Clicks on either "Geral" item: the next click on the menu asks again.
    void GeralBIClick() { biAutorizado_ = false; }
    // The domain lists of the session through the query (the window's QryTabela at login).
    void CarregaListasDominio(TDbQuery& pQuery);
    // One list: the template with CAMPO replaced by the text column; codes from CODTAB when asked.
    static void CarregaListaDominio(TDbQuery& pQuery, const std::string& pModelo, const std::string& pCampo,
                                    std::vector<std::string>& pTextos, std::vector<std::string>* pCodigos);
    // Answers of the state profile for UFFilial; an error is shown and gives the call's default.
    bool PerfilEmitePreVenda(bool pRepeteErro = true);
    bool PerfilEmiteDavNaoFiscal();
    bool PerfilExigePaf();
    // Without pRepeteErro an error already shown since the branch was loaded is not shown again.
    void AtualizaEmitePreVenda(bool pRepeteErro = true);

    // The closing sequence after the question: settings saved, temporary files deleted, session released.
    void FechaSessao();

protected:
    void closeEvent(QCloseEvent* pEvento) override;
    void changeEvent(QEvent* pEvento) override;
    void showEvent(QShowEvent* pEvento) override;
    void resizeEvent(QResizeEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void CriaAcoes();
    void CriaMenus();
    void CriaBarras();
    void CriaLayoutNovo();
    void CriaBarraStatus();
    void Edicao(const std::string& pOperacao);
    void AjudaClick();
    void FechaTodas();
    void ClicaPreferencia(QAction* pItem);

    void CriaItensColunas();
    bool PerguntaPerfil(const char* pFuncionalidade, bool pPadrao, bool pRepeteErro);
    void LigaComandosTelas();
    void ComandoTela(const std::string& pNome);
    void AbreSeparacao(bool pConferencia);
    void AbrePedix();
    void AbreMovimentacaoDav();
    void BloqueiaAcesso();

    void CriaMenuConsulta();
    void AbreMenuBI(QMenu* pMenu, bool pPrimeiro);

    bool biAutorizado_ = false, biReconstruir_ = false;
    std::map<std::string, std::function<void()>> comandos_;
    std::set<std::string> errosPerfil_;
    bool bloqueado_ = false;
    std::map<std::string, QMenu*> submenusColunas_;
    std::map<QToolBar*, QAction*> itemBarra_;
    std::string nomeArvore_;
    bool ativado_ = false;
    bool criando_ = true;
    bool layoutNovo_ = true;
    bool menuClaro_ = false;
};

// The running main window; null before it is created.
TfrmMenu* frmMenu();
// The form classes the main window's screen commands open.
std::vector<std::string> ClassesTelasJanelaPrincipal();
// What the search dialogs take of the login and of the running main window, for the composition root.
IServicosPesquisa& ServicosPesquisaMenu();
