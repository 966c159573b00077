// The screen dispatcher of the main window: screens by name, the commands that open them, the windows
// reopened per user and the session table.
#include "sales/shell/KVFPRINC.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/WaitCursor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFCONFI.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/TelaSeparacao.h"
#include "sales/ui/ExportaGrade.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTimer>

#include <filesystem>
#include <utility>

namespace {

// The screens the dispatcher knows, compared in lower case; the class comes from the form registry.
struct TTelaConhecida {
    // Must be written in lower case: AbreTela lowers the requested name before comparing, so an
    // entry with a capital would never match.
    const char* Nome;
    const char* Classe;
    bool SemBotaoEditor; // its grids get no editor button when just created
};

// Each name may stand here once. The loop in AbreTela does not stop at a match, so a repeated name
// would create two screens for one request. The class column is also handed out by
// ClassesTelasJanelaPrincipal.
constexpr TTelaConhecida kTelas[] = {
    {"frmpedix", "TfrmPedix", true},
    {"frmparceiro", "TfrmParceiro", false},
    {"frmalterarsenha", "TfrmAlterarSenha", false},
    {"frmseparacaomer", "TfrmSeparacaoMer", false},
    {"frmcadrct", "TfrmCadRct", false},
    {"frmetiquetasprod", "TfrmEtiquetasProd", false},
    {"frmimpsep", "TfrmIMPSEP", false},
    {"frmhistoricoorcamento", "TfrmHistoricoOrcamento", false},
    {"frmvendasecommerce", "TfrmVendasECommerce", false},
    {"frmdebitos", "TfrmDebitos", false},
    {"frmconsultaservicosadicionais", "TfrmConsultaServicosAdicionais", false},
    {"frmseravu", "TfrmSERAVU", false},
    {"frmresgatebonus", "TfrmResgateBonus", false},
    {"frmrenegocia", "TfrmRenegocia", false},
    {"frmhismov", "TFrmhismov", false},
    {"frmconnot", "TFrmConNot", false},
    {"frmsaldograde", "TfrmSaldoGrade", false},
    {"frmsimularec", "TFrmSimulaRec", false},
    {"frmhispro", "TFrmhispro", false},
    {"frmhistparc", "TfrmHistParc", false},
    {"frmsalest", "TfrmSalEst", false},
};

// Opened by the special commands.
constexpr const char* kVendasPerdidas = "TfrmVendasPerdidas";
constexpr const char* kAtualizaFinanc = "TfrmAtualizaFinanc";
// These classes are shown modally and have no line in kTelas, so AbreTela cannot open them; they
// are listed here for ClassesTelasJanelaPrincipal.
constexpr const char* kClassesEspeciais[] = {kVendasPerdidas, kAtualizaFinanc};

// Nenhum makes ComandoTela pass the Tela column to AbreTela. The other values pick a branch of its
// switch, which names its own screen or service and does not read that column.
enum class TEspecial {
    Nenhum,
    Parceiro,
    Saldo,
    Separacao,
    Conferencia,
    Pedix,
    VendasPerdidas,
    MovimentacaoDav,
    Acesso,
    AtualizaFinanc
};

// The commands of the menus and tool bars: the permission tested (0 none), the warning of a refusal and
// the screen opened, or the special handling.
struct TComandoTela {
    const char* Nome;
    // With 0 ComandoTela goes straight to the branch, which may still test permissions itself, as
    // acParceiroExecute and AbreMovimentacaoDav do.
    int Permissao;
    // Filled in for some commands with permission 0 too, because their own methods fetch the text
    // from here through ComandoPorNome.
    const char* Recusa;
    // Upper and lower case are free here, since AbreTela lowers the name: "frmHisPro" finds
    // "frmhispro".
    const char* Tela;
    TEspecial Especial;
};

constexpr TComandoTela kComandos[] = {
    {"acParceiro", 0, "Usuário não tem permissão para acessar o Cadastro de Parceiros!", "", TEspecial::Parceiro},
    {"acHistPar", 323, "Usuário sem permissão 323 - Consultar Histórico de Parceiro.", "frmHistParc",
     TEspecial::Nenhum},
    {"acHistPro", 201, "Usuário sem permissão 201 - Visualizar Dados de Produtos.", "frmHisPro", TEspecial::Nenhum},
    {"acDebitos", 0, "", "frmDebitos", TEspecial::Nenhum},
    {"ac_ConsultaServicosAdicionais", 365,
     "Usuário sem permissão 365 - Acessar tela de consulta de serviços adicionais pós-venda.",
     "frmConsultaServicosAdicionais", TEspecial::Nenhum},
    {"acSaldo", 0, "", "", TEspecial::Saldo},
    {"acSaldoPorGrade", 428, "Usuário não tem permissão para acessar Saldo Por Grade!", "frmSaldoGrade",
     TEspecial::Nenhum},
    {"acSepMe", 0, "", "", TEspecial::Separacao},
    {"ConfernciadeMercadorias1", 0, "", "", TEspecial::Conferencia},
    {"acEtiquetas", 0, "", "frmetiquetasprod", TEspecial::Nenhum},
    {"ac_impsep", 0, "", "frmimpsep", TEspecial::Nenhum},
    {"acMovimentacao", 0, "", "frmHisMov", TEspecial::Nenhum},
    {"acPedix", 29, "Usuário não tem permissão para acessar a tela de DAV/Pré-Venda!", "", TEspecial::Pedix},
    {"ac_ServicosAvulsos", 364, "Usuário sem permissão 364 - Acessar tela de venda de serviços adicionais avulsos.",
     "frmSERAVU", TEspecial::Nenhum},
    {"acVenPer", 309, "Usuário não tem permissão para acessar a tela de Vendas Perdidas!", "",
     TEspecial::VendasPerdidas},
    {"acSilRec", 139, "Usuário não tem permissão para acessar a tela de Simulação de Recebimentos!", "FrmSimulaRec",
     TEspecial::Nenhum},
    {"HistricodeOramentos1", 0, "Usuário sem permissão 324 - Acesso a Movimentação de DAV .", "frmhistoricoorcamento",
     TEspecial::MovimentacaoDav},
    {"ac_ContVenECommerce", 345, "Usuário sem permissão 345 - Controle de Vendas no E-Commerce.", "frmVendasECommerce",
     TEspecial::Nenhum},
    {"acResgateBonus", 374, "Usuário não tem permissão para Resgatar Bônus!", "frmResgateBonus", TEspecial::Nenhum},
    {"acReneg", 141, "Usuário sem permissão 141 - Renegociar contas a receber.", "frmRenegocia", TEspecial::Nenhum},
    {"acAtualizaFinanc", 0, "", "", TEspecial::AtualizaFinanc},
    {"acConNot", 0, "", "frmConNot", TEspecial::Nenhum},
    {"acAcesso", 0, "", "", TEspecial::Acesso},
    {"ac_receitas", 0, "", "frmcadrct", TEspecial::Nenhum},
};

// The comparison is case-sensitive and an unknown name gives null. acParceiroExecute and
// AbreMovimentacaoDav use the result without a test, so "acParceiro" and "HistricodeOramentos1"
// must stay in kComandos under exactly these names.
const TComandoTela* ComandoPorNome(const std::string& pNome) {
    for (const TComandoTela& c : kComandos)
        if (pNome == c.Nome)
            return &c;
    return nullptr;
}

// The window of a screen that the dispatcher opened: closing it frees the screen, so that the next
// opening creates it again. The form belongs to the registry, never to this window.
class TJanelaFilha final : public QMdiSubWindow {
public:
    explicit TJanelaFilha(TModuloAplicacao* pModulo) : modulo_(pModulo) { setObjectName("JanelaFilha"); }
    // When the window dies without Libera, for example together with the area, the form is taken
    // out first; otherwise Qt would delete it as a child although the registry owns it. After
    // Libera modulo_ is null and there is nothing left to detach.
    ~TJanelaFilha() override {
        if (modulo_)
            setWidget(nullptr);
    }
    // Frees the screen at once and leaves the area.
    void Libera() {
        // Emptying modulo_ first makes the release happen once: closing the window can lead here
        // from closeEvent and again from the timer of eventFilter, and the second call returns at
        // the test below.
        TModuloAplicacao* modulo = std::exchange(modulo_, nullptr);
        if (!modulo)
            return;
        // The form has to leave the window before LiberaFormulario frees it, so that the window
        // keeps no child that the registry is about to destroy.
        setWidget(nullptr);
        if (QMdiArea* area = mdiArea())
            area->removeSubWindow(this);
        LiberaFormulario(modulo);
        // Deferred, because Libera can run inside this window's own closeEvent, and the object
        // must outlive that call.
        deleteLater();
    }

protected:
    void closeEvent(QCloseEvent* pEvento) override {
        // The base class goes first, as it asks the inner screen to close and ignores the event
        // when the screen refuses. Libera may run only after an accepted close.
        QMdiSubWindow::closeEvent(pEvento);
        if (pEvento->isAccepted())
            Libera();
    }
    // A screen that closes itself (Esc, its own close button) takes its window along, once it really went.
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        // When the filter sees the close event the screen has not yet answered it. The zero timer
        // waits until the event was handled, and with this window as its context it is dropped if
        // the window is destroyed meanwhile.
        if (pObjeto == widget() && pEvento->type() == QEvent::Close)
            QTimer::singleShot(0, this, [this] {
                // A screen that refused to close is still visible and stays. If the window itself
                // was closed, Libera has already emptied modulo_ and this does nothing.
                if (modulo_ && widget() && widget()->isHidden())
                    Libera();
            });
        return QMdiSubWindow::eventFilter(pObjeto, pEvento);
    }

private:
    TModuloAplicacao* modulo_;
};

// Finds the area window around a form by comparing pointers. Null means no area, no form, or a
// form shown outside the area, as AbreFlutuante does; callers have to handle that case.
QMdiSubWindow* JanelaDe(QMdiArea* pArea, const QWidget* pForm) {
    if (!pArea || !pForm)
        return nullptr;
    for (QMdiSubWindow* sub : pArea->subWindowList())
        if (sub->widget() == pForm)
            return sub;
    return nullptr;
}

// Accepts the state codes 0, 1 and 2. Another value, such as the -1 that ReabreTelas passes for an
// unreadable state, leaves the window as it is.
void AplicaEstadoJanela(QWidget* pJanela, int pEstado) {
    switch (pEstado) {
    case 0:
        pJanela->showNormal();
        break;
    case 1:
        pJanela->showMinimized();
        break;
    case 2:
        pJanela->showMaximized();
        break;
    default:
        break;
    }
}

} // namespace

// Activates the screen if it already exists, otherwise creates it from kTelas, puts it in a
// TJanelaFilha and shows it centred. Both paths end in the same grid and splitter set-up, so that
// part also runs when an open screen is asked for again.
void TfrmMenu::AbreTela(const std::string& pNome) {
    const TWaitCursor cursor;
    const std::string nome = LowerCase(pNome);
    TModuloAplicacao* modulo = LocalizaFormulario(nome);
    QWidget* form = modulo ? modulo->Janela() : nullptr;
    bool pedixCriado = false;
    if (modulo) {
        if (form)
            AtivaFilhoMDI(form);
    } else {
        for (const TTelaConhecida& t : kTelas) {
            // a screen whose class is not registered yet opens nothing
            if (nome != t.Nome || !FormularioRegistrado(t.Classe))
                continue;
            // The registry owns the module and this method just keeps a pointer to it, so neither
            // the form nor the module may be deleted here.
            modulo = &::CriaFormulario(t.Classe);
            form = modulo->Janela();
            pedixCriado = t.SemBotaoEditor;
            if (form) {
                if (form->objectName().isEmpty())
                    form->setObjectName(QString::fromStdString(NomeComponente(t.Classe)));
                auto* sub = new TJanelaFilha(modulo);
                sub->setWidget(form);
                // Libera alone disposes of the window, in a fixed order; Qt must not schedule a
                // deletion of its own when the window closes.
                sub->setAttribute(Qt::WA_DeleteOnClose, false);
                Area->addSubWindow(sub);
            }
        }
        // An unknown name, or one whose class is not registered, ends here without a message.
        if (!modulo)
            return;
        if (QMdiSubWindow* sub = JanelaDe(Area, form)) {
            // centred on the area that holds the background picture
            const QSize fundo = Area->viewport()->size();
            // The size has to be settled before the position is worked out from it.
            sub->adjustSize();
            // In an area of 1000 x 700 a window of 600 x 400 goes to (200, 150). One 1200 wide
            // would give -100, which the lower limit turns into 0 so that its left edge stays
            // reachable.
            sub->move(std::max(0, (fundo.width() - sub->width()) / 2),
                      std::max(0, (fundo.height() - sub->height()) / 2));
            const TTratadoresErroBanco& t = TratadoresErroBanco();
            // Done just for a newly created screen, as its datasets keep the handlers for as long
            // as it lives. The datasets of one screen thus share the same database error handling.
            for (TDataSet* d : modulo->DataSets()) {
                d->OnEditError = t.ErroDataSet;
                d->OnPostError = t.ErroDataSet;
                d->OnDeleteError = t.ErroDataSet;
                d->OnUpdateError = t.ErroAtualizacao;
            }
            // a screen larger than the area would be cut: it takes the whole area instead
            if (sub->width() > fundo.width() || sub->height() > fundo.height())
                sub->showMaximized();
            else
                sub->show();
            Area->setActiveSubWindow(sub);
        }
    }
    // A module can exist without a window; then there are no grids or splitters to prepare.
    if (!form)
        return;
    auto salva = [](TDbGrid& g, int) { RestauraLayoutGrade(&g, true); };
    auto move = [](TDbGrid& g, int, int) { RestauraLayoutGrade(&g, true); };
    // The layouts are tied to the user's short name in the session. Both callbacks ignore their
    // numeric arguments and run the same routine on the grid that raised them.
    ConfiguraGradesIni(form, Sessao().UsuarioApelido, salva, move);
    // The flag is set just by the opening that creates the screen. When frmPedix was already open
    // it is still false, and the grids do go through AdicionaBotaoEditorGrades.
    if (!pedixCriado)
        AdicionaBotaoEditorGrades(form);
    AjustaSplitters(form, 20);
}

// AbreTela reports no result, so the screen is looked up again afterwards; if it did not open
// there is nothing to apply the state to.
void TfrmMenu::AbreTelaEstado(const std::string& pNome, int pEstado) {
    AbreTela(pNome);
    TModuloAplicacao* modulo = LocalizaFormulario(pNome);
    QWidget* form = modulo ? modulo->Janela() : nullptr;
    if (!form)
        return;
    QMdiSubWindow* sub = JanelaDe(Area, form);
    // For a screen inside the area the state belongs to its surrounding window. A form outside the
    // area takes the state itself.
    AplicaEstadoJanela(sub ? static_cast<QWidget*>(sub) : form, pEstado);
}

// Reads the user's section of the ini file as pairs of lines, the screen name and then its state,
// and opens them in that order. A user without lines gets the section DEFAULT.
void TfrmMenu::ReabreTelas() {
    TSessao& s = Sessao();
    const TIniFile ini(ObtemArquivoIni());
    TStringList linhas;
    ini.ReadSectionValues(s.UsuarioApelido, linhas);
    if (linhas.Count() == 0)
        ini.ReadSectionValues("DEFAULT", linhas);
    // Takes what follows the first equals sign, so "a=frmSalEst" gives "frmSalEst". A line without
    // the sign gives an empty name, and its pair is skipped.
    const auto depoisIgual = [](const std::string& pLinha) {
        const size_t p = pLinha.find('=');
        return p == std::string::npos ? std::string() : pLinha.substr(p + 1);
    };
    // The bound leaves out a last line without a partner: with five lines the pairs start at 0 and
    // 2, and the fifth is ignored.
    for (int i = 0; i < linhas.Count() - 1; i += 2) {
        const std::string nome = depoisIgual(linhas[i]);
        // Just the first character counts as the state, so "2" and "2,x" both maximize the window.
        const std::string estado = depoisIgual(linhas[i + 1]).substr(0, 1);
        // a state that is not a digit leaves the window as it opens
        const int codigo = !estado.empty() && estado[0] >= '0' && estado[0] <= '9' ? estado[0] - '0' : -1;
        if (!nome.empty())
            AbreTelaEstado(nome, codigo);
    }
}

// Replaces the session table with a new one in a fresh temporary file. On failure it returns false
// and TmpDados stays null, because the old table is dropped before the new one is built.
bool TfrmMenu::CriaTabelaDados() {
    TSessao& s = Sessao();
    if (TmpDados && TmpDados->Active()) {
        TmpDados->Close();
        std::error_code ec;
        // The table is closed before its file is removed, and a failed removal is ignored through
        // the error code; it must not stop the new table from being created.
        std::filesystem::remove(TmpDados->Name, ec);
    }
    TmpDados.reset();
    const std::string nome = CriaTabelaTemporaria();
    if (nome.empty())
        return false;
    // Noted in the session before the table is opened, so the name is on the list even if the
    // steps below fail.
    s.ArquivosTemporarios.push_back(nome);
    try {
        // Built in a local pointer and moved to TmpDados after Insert has succeeded. An exception
        // halfway destroys the partial table, and the member never points to one.
        auto tabela = std::make_unique<TDataSet>();
        tabela->Name = nome;
        tabela->AddField("FILCODPLA", ftString, 6);
        tabela->AddField("FILCODVEN", ftString, 6);
        tabela->AddField("DESEND", ftString, 20);
        tabela->AddField("FILCODPGT", ftString, 8);
        tabela->Open();
        tabela->Insert();
        TmpDados = std::move(tabela);
    } catch (const std::exception&) {
        ExibeMensagem("Erro na criação do arquivo temporário: " + nome, "Erro", TTipoMensagem::Erro);
        return false;
    }
    return true;
}

// --- commands

void TfrmMenu::LigaComandosTelas() {
    // Each handler keeps its own copy of the name and searches kComandos again when it runs, so a
    // new line in the table is enough to connect a command, provided its special handling has a
    // branch.
    for (const TComandoTela& c : kComandos) {
        const std::string nome = c.Nome;
        DefineComando(nome, [this, nome] { ComandoTela(nome); });
    }
}

// Common entry of the table's commands: an unknown name is ignored, a refused permission shows the
// warning of its line, and the rest is decided by the special handling.
void TfrmMenu::ComandoTela(const std::string& pNome) {
    const TComandoTela* c = ComandoPorNome(pNome);
    if (!c)
        return;
    if (c->Permissao != 0 && !Sessao().Permitido(c->Permissao)) {
        ExibeMensagem(c->Recusa, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    switch (c->Especial) {
    case TEspecial::Nenhum:
        AbreTela(c->Tela);
        break;
    case TEspecial::Parceiro:
        // Two permissions can each open the registration, which the single number of the table
        // cannot express, so acParceiroExecute tests them.
        acParceiroExecute();
        break;
    case TEspecial::Saldo:
        AbreFlutuante("frmSalEst", "TfrmSalEst");
        break;
    case TEspecial::Separacao:
        AbreSeparacao(false);
        break;
    case TEspecial::Conferencia:
        AbreSeparacao(true);
        break;
    case TEspecial::Pedix:
        AbrePedix();
        break;
    case TEspecial::VendasPerdidas:
        // As in AbreTela, a class that is not registered opens nothing and gives no message.
        if (FormularioRegistrado(kVendasPerdidas))
            MostraModal(kVendasPerdidas);
        break;
    case TEspecial::MovimentacaoDav:
        AbreMovimentacaoDav();
        break;
    case TEspecial::Acesso:
        BloqueiaAcesso();
        break;
    case TEspecial::AtualizaFinanc:
        // the start-up instance, shown over the main window
        if (FormularioRegistrado(kAtualizaFinanc))
            MostraModal(kAtualizaFinanc);
        break;
    }
}

void TfrmMenu::acParceiroExecute() {
    const TSessao& s = Sessao();
    // the permission holds on every way the registration opens
    if (!s.Permitido(Permissao::CadastroParceiros) && !s.Permitido(Permissao::VisualizarParceiro)) {
        ExibeMensagem(ComandoPorNome("acParceiro")->Recusa, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    AbreFlutuante("frmParceiro", "TfrmParceiro");
}

// Opens the screen inside the area through AbreTela, unless frmPedix is open and the session has
// UsoSimultaneo set. Then it becomes a separate top-level window, outside the care of
// TJanelaFilha.
void TfrmMenu::AbreFlutuante(const std::string& pNome, const std::string& pClasse) {
    if (!LocalizaFormulario("frmPedix") || !Sessao().UsoSimultaneo) {
        AbreTela(pNome);
        return;
    }
    // beside an open DAV screen the window floats on top of it, outside the area
    if (!FormularioRegistrado(pClasse))
        return;
    // A window already floating, visible and enabled is left as it is. If one of these conditions
    // fails, the method goes on and shows it again.
    if (TModuloAplicacao* existente = LocalizaFormulario(pNome))
        if (QWidget* j = existente->Janela();
            j && j->isVisible() && j->isEnabled() && (j->windowFlags() & Qt::WindowStaysOnTopHint))
            return;
    QWidget* form = ::CriaFormulario(pClasse).Janela();
    // When AtivaFilhoMDI answers true the method stops before the window flags are touched.
    if (!form || AtivaFilhoMDI(form))
        return;
    if (form->objectName().isEmpty())
        form->setObjectName(QString::fromStdString(NomeComponente(pClasse)));
    // Changing a window flag makes Qt hide the widget, so show has to come after it, followed by
    // raise and activateWindow.
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->show();
    form->raise();
    form->activateWindow();
}

// One form serves both modes, and its window title tells which one is active. The titles compared
// here and set below must therefore remain the same text.
void TfrmMenu::AbreSeparacao(bool pConferencia) {
    const char* desejado = pConferencia ? "Conferência de Mercadorias" : "Separação de Mercadorias";
    if (TModuloAplicacao* existente = LocalizaFormulario("frmSeparacaoMer")) {
        QWidget* form = existente->Janela();
        const std::string titulo = form ? form->windowTitle().toStdString() : std::string();
        // The wanted mode is already open, so neither the question nor a new form is needed.
        if (titulo == desejado)
            return;
        const char* pergunta =
            pConferencia
                ? "Existe uma tela de Separação ativa no momento. Fechar e abrir a tela de Conferência de Mercadorias?"
                : "Existe uma tela de Conferência ativa no momento. Fechar e abrir a tela de Separação de Mercadorias?";
        if (ExibeMensagem(pergunta, "Aviso.", TTipoMensagem::OkCancela) != idOK)
            return;
        // Inside the area the form is released through its window, so that both go together;
        // elsewhere the registry releases it directly. The old form must be gone before AbreTela
        // runs, or AbreTela would merely activate it.
        if (auto* sub = dynamic_cast<TJanelaFilha*>(JanelaDe(Area, form)))
            sub->Libera();
        else
            LiberaFormulario(existente);
    }
    AbreTela("frmSeparacaoMer");
    TModuloAplicacao* modulo = LocalizaFormulario("frmSeparacaoMer");
    QWidget* form = modulo ? modulo->Janela() : nullptr;
    if (!form)
        return;
    form->setWindowTitle(QString::fromUtf8(desejado));
    // A form that does not implement TTelaSeparacao gets the title alone.
    if (auto* separacao = dynamic_cast<TTelaSeparacao*>(form))
        separacao->DefineModoConferencia(pConferencia ? 1 : 0);
}

// Offers the configuration first when the session marks it as changed, and then goes on whatever
// the answer was. The DAV screen opens if the query below finds a usable price table.
void TfrmMenu::AbrePedix() {
    TSessao& s = Sessao();
    if (s.ConfiguracaoAlterada &&
        ExibeMensagem("O arquivo de configuração não foi encontrado ou foi alterado\rDeseja configurar agora?", "Aviso",
                      TTipoMensagem::SimNao) == idYes) {
        TfrmConfigura configura(*this, DBGeral, this);
        configura.exec();
    }
    TDbQuery tabelas(&DBGeral);
    tabelas.SQL().Add("SELECT COUNT(*) AS QTD FROM KV_TPR");
    // A null SIGNAT counts as 0 and qualifies, while -1 does not. The three categories must all be
    // null in the same row.
    tabelas.SQL().Add(" WHERE CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL AND COALESCE(SIGNAT, 0) >= 0");
    tabelas.Open();
    if (tabelas.FieldByName("QTD").AsInteger() > 0)
        AbreTela("frmPedix");
    else
        ExibeMensagem(
            "É necessário ter configurado na base ao menos uma tabela de preço ativa e sem categoria definida!",
            "Aviso", TTipoMensagem::Aviso);
}

void TfrmMenu::AbreMovimentacaoDav() {
    // Any value other than "0" asks for identification, an empty one included. A result other than
    // 0 ends the command without a message here.
    if (ConfigTexto("Config", "SenhaOperacao") != "0") {
        std::string filial, codigo, permissoes;
        if (Servico<IIdentificacaoUsuario>().IdentificaUsuario(filial, codigo, permissoes, false) != 0)
            return;
    }
    // the permission holds also when no identification is asked
    if (!Sessao().Permitido(Permissao::MovimentacaoDav)) {
        ExibeMensagem(ComandoPorNome("HistricodeOramentos1")->Recusa, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    AbreTela("frmhistoricoorcamento");
}

// Holds the main window locked from ImpedeAcesso until LiberaAcesso returns. bloqueado_ turns a
// second lock command in that time into a no-op.
void TfrmMenu::BloqueiaAcesso() {
    if (bloqueado_)
        return;
    std::string usuario, senha;
    if (!Servico<IBloqueioAcesso>().ImpedeAcesso(usuario, senha))
        return;
    // The destructor runs on a normal return and on an exception alike: it lowers the flag and
    // overwrites both strings with zeros. It is declared after the strings, so it is destroyed
    // before them and its references are still valid.
    struct TDesbloqueio {
        bool& Bloqueado;
        std::string& Usuario;
        std::string& Senha;
        ~TDesbloqueio() {
            Bloqueado = false;
            Usuario.assign(Usuario.size(), '\0');
            Senha.assign(Senha.size(), '\0');
        }
    } desbloqueio{bloqueado_, usuario, senha};
    // Set once the guard exists, so that no exit can leave the flag raised.
    bloqueado_ = true;
    Servico<IBloqueioAcesso>().LiberaAcesso(usuario, senha);
}

// Gives the class names that the dispatcher asks the form registry for, first those of kTelas and
// then the modal ones. A class used here but missing from both tables would be missing from this
// list.
std::vector<std::string> ClassesTelasJanelaPrincipal() {
    std::vector<std::string> classes;
    for (const TTelaConhecida& t : kTelas)
        classes.push_back(t.Classe);
    for (const char* c : kClassesEspeciais)
        classes.push_back(c);
    return classes;
}
