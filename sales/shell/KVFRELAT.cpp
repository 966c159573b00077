/*
 * Shows a report in a preview dialog and sends it to the printer, to files, to an e-mail or to the
 * template designer. The constructor takes or creates the report form, finds report and designer
 * in it by name, loads the template and ends in FormCreate; showing the dialog then renders the
 * preview. Every output uses the same report object, so each route sets the device again before
 * printing. The save action first opens the menu of formats and, once one is chosen, repeats that
 * format.
 */
#include "sales/shell/KVFRELAT.h"

#include "platform/report/ReportTemplate.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "platform/report/TReportViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFLCDIR.h"
#include "sales/shell/LOPanelWidget.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/kvfreeml.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A blank name is no folder. The error-code overload turns an unreadable path into false instead
// of an exception.
bool PastaExiste(const std::string& pPasta) {
    std::error_code ec;
    return !Trim(pPasta).empty() && fs::is_directory(pPasta, ec);
}

// Changes the current folder of the whole process, which TDialogoSalvar::Execute falls back on
// when it has no InitialDir. A failure is ignored and the old folder stays.
void TornaAtual(const std::string& pPasta) {
    std::error_code ec;
    fs::current_path(pPasta, ec);
}

// Restores what printing to a file changes, whatever the printing ends with.
class TImpressaoArquivo {
public:
    TImpressaoArquivo(TReport& pRelatorio, QWidget& pVisualizador)
        : relatorio_(pRelatorio), visualizador_(pVisualizador) {
        // The dialog is switched off because the target file is already known, and the preview is
        // hidden while the same report object prints to another device.
        relatorio_.AllowPrintToFile = true;
        relatorio_.ShowPrintDialog = false;
        visualizador_.hide();
    }
    // Sets fixed values instead of the earlier ones: afterwards the print dialog is on and the
    // preview visible, whatever they were before.
    ~TImpressaoArquivo() {
        relatorio_.ShowPrintDialog = true;
        visualizador_.show();
    }
    // A copy would restore the settings a second time, possibly while the first object is still
    // printing.
    TImpressaoArquivo(const TImpressaoArquivo&) = delete;
    TImpressaoArquivo& operator=(const TImpressaoArquivo&) = delete;

private:
    TReport& relatorio_;
    QWidget& visualizador_;
};

// Makes one of two kinds of button, with SP_CustomBase standing for "no icon". With an icon pTexto
// becomes the tooltip and pDica is not used; without one pTexto is the caption and pDica the
// tooltip.
QToolButton* Botao(QToolBar* pBarra, const char* pNome, const QString& pTexto, const QString& pDica,
                   QStyle::StandardPixmap pIcone = QStyle::SP_CustomBase) {
    auto* b = new QToolButton;
    b->setObjectName(pNome);
    if (pIcone != QStyle::SP_CustomBase) {
        b->setIcon(b->style()->standardIcon(pIcone));
        b->setToolTip(pTexto);
    } else {
        b->setText(pTexto);
        b->setToolTip(pDica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // The button is created without a parent; adding it to the bar gives it one, which then
    // deletes it.
    pBarra->addWidget(b);
    return b;
}

} // namespace

// Asks for a file name starting from FileName and InitialDir. On a cancel it returns false and
// FileName keeps its earlier value.
bool TDialogoSalvar::Execute() {
    std::string proposto = FileName;
    // A name that does not start with a path delimiter gets a folder in front: "a.pdf" with
    // InitialDir "/rel" is proposed as "/rel/a.pdf". An empty name proposes the folder alone.
    if (proposto.empty() || !IsPathDelimiter(proposto.front()))
        proposto = IncludeTrailingPathDelimiter(InitialDir.empty() ? GetCurrentDir() : InitialDir) + proposto;
    std::string escolhido;
    if (!PromptForSaveFile({Filter, proposto}, escolhido))
        return false;
    // With DefaultExt "pdf" the answer "venda" becomes "venda.pdf", while "venda.x" keeps the
    // extension that was typed.
    if (!DefaultExt.empty() && ExtractFileExt(escolhido).empty())
        escolhido += "." + DefaultExt;
    FileName = escolhido;
    return true;
}

// Formulario is the caller's own pointer, held by reference, so it must outlive this dialog. If
// the constructor throws, the destructor does not run and the form stays with the caller.
TFRMRELATORIOS::TFRMRELATORIOS(QWidget* AOwner, const TClasseFormularioRelatorio& ClasseFormulario,
                               std::unique_ptr<TFormularioRelatorio>& Formulario, const std::string& NomeRelatorio,
                               const std::string& NomeDesigner, const std::string& Modelo, const std::string& Filtros,
                               const std::string& FilialCliente, const std::string& CodigoCliente,
                               const std::string& ArquivoTexto, const std::string& PrefixoPdf,
                               const std::string& SufixoPdf, bool ModeloAprovado, bool CriaFormulario,
                               const std::string& PermissaoEdicao)
    : QDialog(AOwner), formulario_(Formulario), nomeRelatorio_(NomeRelatorio), filialCliente_(FilialCliente),
      codigoCliente_(CodigoCliente), prefixoPdf_(PrefixoPdf), sufixoPdf_(SufixoPdf), permissaoEdicao_(PermissaoEdicao),
      modeloAprovado_(ModeloAprovado) {
    // With CriaFormulario the new form replaces whatever the caller's pointer held. Without it the
    // caller must already have put a form there, which the next test enforces.
    if (CriaFormulario) {
        if (!ClasseFormulario)
            throw Exception("Classe do formulário do relatório " + NomeRelatorio + " não informada.");
        formulario_ = ClasseFormulario();
    }
    if (!formulario_)
        throw Exception("Formulário do relatório " + NomeRelatorio + " não criado.");

    setObjectName("FRMRELATORIOS");
    setWindowTitle("Relatórios");
    resize(756, 434);

    pnTopo = new TLayoutPanelWidget(this);
    pnTopo->setObjectName("pnTopo");
    pnTopo->setFixedHeight(33);
    lbPagina = new QLabel("Página:", pnTopo);
    lbPagina->setGeometry(6, 9, 44, 16);
    edPaginaAtual = new QSpinBox(pnTopo);
    edPaginaAtual->setObjectName("edPaginaAtual");
    // the typed page is limited to the report's pages by the change handler, as the page box allows any
    edPaginaAtual->setRange(0, 99999);
    edPaginaAtual->setSingleStep(1);
    edPaginaAtual->setValue(1);
    edPaginaAtual->setGeometry(52, 5, 70, 23);
    tbNavegacao = new QToolBar(pnTopo);
    tbNavegacao->setObjectName("tbNavegacao");
    SpdBtnPrimeiro = Botao(tbNavegacao, "SpdBtnPrimeiro", "Primeiro", "", QStyle::SP_MediaSkipBackward);
    SpdBtnAnterior = Botao(tbNavegacao, "SpdBtnAnterior", "Anterior", "", QStyle::SP_MediaSeekBackward);
    SpdBtnProximo = Botao(tbNavegacao, "SpdBtnProximo", "Próximo", "", QStyle::SP_MediaSeekForward);
    SpdBtnUltimo = Botao(tbNavegacao, "SpdBtnUltimo", "Último", "", QStyle::SP_MediaSkipForward);
    SpdBtnLargura =
        Botao(tbNavegacao, "SpdBtnLargura", "Largura Total", "", QStyle::SP_ToolBarHorizontalExtensionButton);
    SpdBtnAltura = Botao(tbNavegacao, "SpdBtnAltura", "Altura Total", "", QStyle::SP_ToolBarVerticalExtensionButton);
    SpdBtnCemPorCento = Botao(tbNavegacao, "SpdBtnCemPorCento", "Amplia 100%", "", QStyle::SP_FileDialogContentsView);
    SpdBtnExpandir = Botao(tbNavegacao, "SpdBtnExpandir", "Expandir Tudo", "", QStyle::SP_ArrowDown);
    SpdBtnEncolher = Botao(tbNavegacao, "SpdBtnEncolher", "Encolher Tudo", "", QStyle::SP_ArrowUp);
    tbNavegacao->adjustSize();
    tbNavegacao->setGeometry(128, 2, tbNavegacao->sizeHint().width(), 29);
    tbComandos = new QToolBar(pnTopo);
    tbComandos->setObjectName("tbComandos");
    SpdBtnEditar = Botao(tbComandos, "SpdBtnEditar", "E&ditar", "Edita o relatório atual");
    SpdBtnFechar = Botao(tbComandos, "SpdBtnFechar", "&Sair", "Sai do visualizador de relatórios");
    SpdBtnEnviar = Botao(tbComandos, "SpdBtnEnviar", "&Enviar", "Envia o relatório por e-mail");
    SpdBtnImprimir = Botao(tbComandos, "SpdBtnImprimir", "&Imprimir", "Imprimir.  Via teclado use F8");
    SpdBtnSalvar = Botao(tbComandos, "SpdBtnSalvar", "&Gravar", "Gravar a consulta. Via teclado use F2");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    SpdBtnSalvar->setMenu(PopupMenu1);
    // The arrow opens the list of formats, while the button itself runs OnSalvarClick.
    SpdBtnSalvar->setPopupMode(QToolButton::MenuButtonPopup);
    tbComandos->adjustSize();
    // 756 is the width given to resize above and 6 the margin on the right: a bar 300 wide starts
    // at 450. The layout rule below keeps the same 6 when the panel grows.
    tbComandos->setGeometry(756 - 6 - tbComandos->width(), 2, tbComandos->width(), 29);
    // the command bar keeps its width and its distance from the panel's right edge
    const TLayoutRegra regras[4] = {{nullptr, lbDireita, false, lbDireita, ltDepois, -6},
                                    {nullptr, lbTopo, false, lbTopo, ltManter, 0},
                                    {nullptr, lbLargura, false, lbLargura, ltManter, 0},
                                    {nullptr, lbAltura, false, lbAltura, ltManter, 0}};
    pnTopo->Layout().DefineRegras(pnTopo->Controle(tbComandos), regras);

    ppViewer = new TReportViewer(this);
    ppViewer->setObjectName("ppViewer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnTopo);
    // The stretch factor gives the spare height to the preview, as the top panel has a fixed one.
    layout->addWidget(ppViewer, 1);

    // The buttons and the shortcut keys call these members at the moment of use, so ItemClick can
    // replace OnSalvarClick without connecting anything again.
    OnImprimirClick = [this] { SpdBtnImprimirClick(); };
    OnSalvarClick = [this] { SpdBtnSalvarClick(); };
    const std::pair<QToolButton*, void (TFRMRELATORIOS::*)()> acoes[] = {
        {SpdBtnPrimeiro, &TFRMRELATORIOS::SpdBtnPrimeiroClick},
        {SpdBtnAnterior, &TFRMRELATORIOS::SpdBtnAnteriorClick},
        {SpdBtnProximo, &TFRMRELATORIOS::SpdBtnProximoClick},
        {SpdBtnUltimo, &TFRMRELATORIOS::SpdBtnUltimoClick},
        {SpdBtnLargura, &TFRMRELATORIOS::SpdBtnLarguraClick},
        {SpdBtnAltura, &TFRMRELATORIOS::SpdBtnAlturaClick},
        {SpdBtnCemPorCento, &TFRMRELATORIOS::SpdBtnCemPorCentoClick},
        {SpdBtnExpandir, &TFRMRELATORIOS::SpdBtnExpandirClick},
        {SpdBtnEncolher, &TFRMRELATORIOS::SpdBtnEncolherClick},
        {SpdBtnEnviar, &TFRMRELATORIOS::SpdBtnEnviarClick},
        {SpdBtnEditar, &TFRMRELATORIOS::SpdBtnEditarClick},
    };
    // The handlers run inside RunGuarded because Qt does not support an exception leaving a slot.
    for (const auto& [botao, acao] : acoes)
        connect(botao, &QToolButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    connect(SpdBtnImprimir, &QToolButton::clicked, this, [this] { RunGuarded([this] { OnImprimirClick(); }); });
    connect(SpdBtnSalvar, &QToolButton::clicked, this, [this] { RunGuarded([this] { OnSalvarClick(); }); });
    connect(SpdBtnFechar, &QToolButton::clicked, this, &QDialog::reject);
    // The signal also comes when code sets the value, not just when the user types. Places that
    // must not navigate block the signals first.
    connect(edPaginaAtual, &QSpinBox::textChanged, this, [this] { RunGuarded([this] { edPaginaAtualChange(); }); });
    // With the focus in the page box, the shortcut keys would otherwise reach the box before the
    // dialog.
    edPaginaAtual->installEventFilter(this);

    // the report and, when the template names one, the template file or folder
    relatorio_ = formulario_->LocalizaRelatorio(NomeRelatorio);
    if (!relatorio_)
        throw Exception("Relatório " + NomeRelatorio + " não encontrado no formulário " + formulario_->Name + ".");
    if (!Modelo.empty()) {
        // Modelo can be a file or a folder. An existing file is loaded and the folder cleared; a
        // missing name with a template extension throws; anything else is kept as a folder, which
        // may not exist, so later uses go through PastaExiste.
        diretorioModelo_ = Modelo;
        std::error_code ec;
        if (fs::is_regular_file(Modelo, ec)) {
            relatorio_->LoadFromFile(Modelo);
            diretorioModelo_.clear();
        } else if (ExtensaoDeModelo(fs::path(Modelo).extension().string())) {
            // a chosen template that is not there never prints the built-in layout in its place
            throw Exception("Modelo de relatório não encontrado: " + Modelo);
        }
    }
    // May be null: then FormShow disables the edit button and SpdBtnEditarClick returns.
    designer_ = formulario_->LocalizaDesigner(NomeDesigner);

    // With blank filters the shared dataset is not touched and keeps what it last held.
    if (!Trim(Filtros).empty()) {
        TDUMMY* dummy = DUMMY();
        if (!dummy)
            throw Exception("Formulário TDUMMY não criado.");
        TDbDataSet& filtros = dummy->qrFiltros;
        filtros.Close();
        filtros.SQL().Clear();
        filtros.SQL().Add("SELECT :FILTROS AS FILTROS FROM DUAL");
        // The text travels as a parameter, so quotes in it cannot break the statement. Line ends
        // are shortened to a single return: "a\r\nb" becomes "a\rb".
        filtros.ParamByName("FILTROS").SetAsString(StringReplace(Filtros, "\r\n", "\r", rfReplaceAll));
        filtros.Open();
    }
    // Runs before the viewer receives the report, so a text file asked for by the caller is
    // written even if the dialog is never shown.
    if (!ArquivoTexto.empty())
        ImprimeArquivoTexto(ArquivoTexto);
    // Comes last because it needs relatorio_ with its template already loaded.
    FormCreate();
}

TFRMRELATORIOS::~TFRMRELATORIOS() {
    // FormDestroy: the report, the designer and the report form go with the window
    ppViewer->SetReport(nullptr);
    relatorio_ = nullptr;
    designer_ = nullptr;
    // Empties the caller's pointer as well, since formulario_ refers to it; the form cannot be
    // used after the dialog is gone.
    formulario_.reset();
}

void TFRMRELATORIOS::FormCreate() {
    ppViewer->SetReport(relatorio_);
    // A report that counts no pages yet still gets 1, which keeps the range used by
    // edPaginaAtualChange from being empty.
    maximoPagina_ = std::max(relatorio_->PageCount(), 1);
    {
        // Without the blocker this assignment could reach edPaginaAtualChange and move the preview
        // while it is being set up.
        const QSignalBlocker bloqueio(edPaginaAtual);
        edPaginaAtual->setValue(1);
    }
    PopupMenu1->clear();
    for (size_t i = 0; i < Extensoes.size(); ++i) {
        const TExtensao& e = Extensoes[i];
        QAction* item = PopupMenu1->addAction(QString::fromUtf8(e.Titulo));
        // The object name is the key by which ItemClick and ItemExportacao find the entry again,
        // so it has to be unique in Extensoes.
        item->setObjectName(e.Nome);
        item->setCheckable(true);
        // A format whose output device is not available stays visible in the menu but cannot be
        // chosen.
        item->setEnabled(TReport::DeviceAvailable(e.Dispositivo));
        connect(item, &QAction::triggered, this, [this, item] { RunGuarded([this, item] { ItemClick(item); }); });
        // The line falls after the fourth entry, the same border that ItemClick tests with 4:
        // formats 0 to 3 go to a folder, the later ones to a single file. Both places must change
        // together if Extensoes is reordered.
        if (i == 3)
            PopupMenu1->addSeparator();
    }
}

// Returns null when no entry has that object name.
QAction* TFRMRELATORIOS::ItemExportacao(const std::string& pNome) const {
    for (QAction* a : PopupMenu1->actions())
        if (a->objectName().toStdString() == pNome)
            return a;
    return nullptr;
}

std::string TFRMRELATORIOS::DiretorioPadrao() const {
    return ObtemDiretorioRelatorios(dmGeral().Db);
}

// The template folder given to the constructor wins while it exists. After a template file was
// loaded it is empty, so the default is used.
std::string TFRMRELATORIOS::EscolheDiretorio(const std::string& pPadrao) const {
    return PastaExiste(diretorioModelo_) ? diretorioModelo_ : pPadrao;
}

// Runs on each show event, so showing the dialog again renders the preview again.
void TFRMRELATORIOS::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

void TFRMRELATORIOS::FormShow() {
    SpdBtnEditar->setEnabled(designer_ != nullptr);
    // One report with drill-downs anywhere in the form enables both buttons, even if it is not the
    // one on display.
    bool detalhes = false;
    for (TReport* r : formulario_->Relatorios())
        detalhes = detalhes || r->HasDrillDowns();
    SpdBtnExpandir->setEnabled(detalhes);
    SpdBtnEncolher->setEnabled(detalhes);
    ppViewer->PrintToScreen();
    if (PastaExiste(diretorioModelo_))
        TornaAtual(diretorioModelo_);
}

void TFRMRELATORIOS::SpdBtnPrimeiroClick() {
    ppViewer->FirstPage();
    // Setting the box triggers edPaginaAtualChange. As the viewer has already moved, the handler
    // finds the page current and does not navigate a second time; the other navigation buttons
    // rely on the same order.
    edPaginaAtual->setValue(1);
}

void TFRMRELATORIOS::SpdBtnAnteriorClick() {
    ppViewer->PriorPage();
    edPaginaAtual->setValue(ppViewer->CurrentPage());
}

void TFRMRELATORIOS::SpdBtnProximoClick() {
    ppViewer->NextPage();
    edPaginaAtual->setValue(ppViewer->CurrentPage());
}

void TFRMRELATORIOS::SpdBtnUltimoClick() {
    ppViewer->LastPage();
    edPaginaAtual->setValue(ppViewer->CurrentPage());
}

void TFRMRELATORIOS::SpdBtnLarguraClick() {
    ppViewer->SetZoomMode(TZoomMode::PageWidth);
}

void TFRMRELATORIOS::SpdBtnAlturaClick() {
    ppViewer->SetZoomMode(TZoomMode::WholePage);
}

void TFRMRELATORIOS::SpdBtnCemPorCentoClick() {
    // Works as a switch: at exactly 100% it returns to the whole page, from any other zoom it goes
    // to 100%. The tooltip names what the next click will do.
    if (ppViewer->ZoomMode() == TZoomMode::Percentage && ppViewer->ZoomPercentage() == 100) {
        ppViewer->SetZoomMode(TZoomMode::WholePage);
        SpdBtnCemPorCento->setToolTip("Amplia 100%");
    } else {
        ppViewer->SetZoomPercentage(100);
        SpdBtnCemPorCento->setToolTip("Diminui");
    }
}

void TFRMRELATORIOS::SpdBtnExpandirClick() {
    relatorio_->ExpandDrillDowns();
    // The new drill-down state shows in the preview once the report is rendered again.
    ppViewer->PrintToScreen();
}

void TFRMRELATORIOS::SpdBtnEncolherClick() {
    relatorio_->CollapseDrillDowns();
    ppViewer->PrintToScreen();
}

void TFRMRELATORIOS::edPaginaAtualChange() {
    // While the user has cleared the box to type another number nothing is corrected, or the box
    // would fill up again under the cursor.
    if (Trim(edPaginaAtual->cleanText().toStdString()).empty())
        return;
    int pagina = edPaginaAtual->value();
    // With 12 pages, 50 becomes 12 and 0 becomes 1. The corrected number is written back with
    // signals blocked, so that this handler does not call itself.
    if (pagina > maximoPagina_)
        pagina = maximoPagina_;
    if (pagina < 1)
        pagina = 1;
    if (pagina != edPaginaAtual->value()) {
        const QSignalBlocker bloqueio(edPaginaAtual);
        edPaginaAtual->setValue(pagina);
    }
    // Skips the jump when the viewer is already there, which is the case after the navigation
    // buttons.
    if (pagina != ppViewer->CurrentPage())
        ppViewer->GotoPage(pagina);
}

void TFRMRELATORIOS::SpdBtnImprimirClick() {
    // Saving and e-mailing leave a file device in the report, so the printer has to be chosen
    // again each time. The dialog flag is set too, because ImprimeArquivoTexto leaves it off.
    relatorio_->DeviceType = "Printer";
    relatorio_->ShowPrintDialog = true;
    relatorio_->Print();
}

// The save action until a format is chosen: it just opens the menu at the mouse position.
void TFRMRELATORIOS::SpdBtnSalvarClick() {
    PopupMenu1->popup(QCursor::pos());
}

// Remembers the chosen format, makes it the action of the save button and runs it at once. From
// then on the button and its shortcut repeat this format, and another one is chosen through the
// arrow.
void TFRMRELATORIOS::ItemClick(QAction* pItem) {
    const std::string nome = pItem->objectName().toStdString();
    // The size of the table stands for "not found", so an action that matches no format leaves the
    // state untouched.
    size_t linha = Extensoes.size();
    for (size_t i = 0; i < Extensoes.size(); ++i)
        if (nome == Extensoes[i].Nome)
            linha = i;
    if (linha == Extensoes.size())
        return;
    // Keeps a single mark in the menu. A click on the marked entry makes Qt unmark it, and this
    // loop marks it again.
    for (QAction* a : PopupMenu1->actions())
        if (!a->isSeparator())
            a->setChecked(a == pItem);
    linhaEscolhida_ = linha;
    const TExtensao& e = Extensoes[linha];
    // The mask "*.pdf" loses its star and gives ".pdf"; DefaultExt below drops the dot as well and
    // gets "pdf", because Execute adds the dot itself.
    const std::string extensao = std::string(e.Mascara).substr(1); // ".pdf"
    relatorio_->DeviceType = e.Dispositivo;
    if (linha >= 4) {
        Salvar.InitialDir = EscolheDiretorio(DiretorioPadrao());
        Salvar.Filter = std::string(e.Titulo) + "|" + e.Mascara;
        Salvar.FilterIndex = 0;
        Salvar.DefaultExt = extensao.substr(1);
        estadoSalvar_ = TEstadoSalvar::ArquivoUnico;
        OnSalvarClick = [this] { SpdBtnSalvarClick2(); };
        SpdBtnSalvarClick2();
    } else {
        // A bare name without a folder: SpdBtnSalvarClick1 puts the chosen folder in front of it.
        relatorio_->TextFileName = "IMGxxxxx" + extensao;
        estadoSalvar_ = TEstadoSalvar::ArquivosPagina;
        OnSalvarClick = [this] { SpdBtnSalvarClick1(); };
        SpdBtnSalvarClick1();
    }
}

void TFRMRELATORIOS::SpdBtnSalvarClick1() {
    // the chosen kind again: the preview or an e-mail may have changed the device since
    const TExtensao& e = ExtensaoEscolhida();
    relatorio_->DeviceType = e.Dispositivo;
    // Proposes the folder and makes it current before asking. If LocalizaDiretorio answers false,
    // nothing is printed and the file name stays as it was.
    std::string pasta = EscolheDiretorio(DiretorioPadrao());
    if (PastaExiste(pasta))
        TornaAtual(pasta);
    if (!LocalizaDiretorio(pasta))
        return;
    // The name still carries the folder of the previous save. Cutting it off turns
    // "/a/IMGxxxxx.ext" into "/b/IMGxxxxx.ext" for the new folder "/b" instead of joining both
    // paths.
    const std::string nome = ExtractFileName(relatorio_->TextFileName);
    relatorio_->TextFileName = IncludeTrailingPathDelimiter(pasta) + nome;
    ImprimeParaArquivo();
}

void TFRMRELATORIOS::SpdBtnSalvarClick2() {
    const TExtensao& e = ExtensaoEscolhida();
    relatorio_->DeviceType = e.Dispositivo;
    // A PDF gets a proposed name when both parts are given: "DAV" and "123" make "DAV123.pdf". If
    // one is missing, the name of the last save is proposed again; the other formats start with an
    // empty name.
    if (std::string(e.Nome) == "ItemPDF") {
        if (!prefixoPdf_.empty() && !sufixoPdf_.empty())
            Salvar.FileName = prefixoPdf_ + sufixoPdf_ + ".pdf";
    } else {
        Salvar.FileName.clear();
    }
    // A cancel returns before TextFileName is changed or anything is printed.
    if (!Salvar.Execute())
        return;
    relatorio_->TextFileName = Salvar.FileName;
    ImprimeParaArquivo();
}

void TFRMRELATORIOS::ImprimeParaArquivo() {
    // Its destructor brings back the preview and the print dialog even if Print throws.
    TImpressaoArquivo impressao(*relatorio_, *ppViewer);
    relatorio_->Print();
}

// Called by the constructor, before the dialog is visible, so there is no preview to hide. It
// leaves the text device and the disabled dialog behind, which the later print and save routes set
// again for themselves.
void TFRMRELATORIOS::ImprimeArquivoTexto(const std::string& pArquivo) {
    relatorio_->TextFileName = pArquivo;
    relatorio_->AllowPrintToFile = true;
    relatorio_->DeviceType = "ReportTextFile";
    relatorio_->ShowPrintDialog = false;
    relatorio_->Print();
}

void TFRMRELATORIOS::SpdBtnEnviarClick() {
    relatorio_->DeviceType = "PDFFile";
    relatorio_->TextFileName = TfrmRelacaoEmails::ArquivoRelatorio();
    // The PDF has to be written before the e-mail window is loaded, as it is the file to be sent.
    // The branch and client codes given to the constructor select the addresses.
    ImprimeParaArquivo();
    frmRelacaoEmails().CarregaEmailsCliente(filialCliente_, codigoCliente_, formulario_->Name);
}

void TFRMRELATORIOS::SpdBtnEditarClick() {
    // A filled permissaoEdicao_ means that the user lacks the permission it names; blank means
    // that editing is allowed.
    if (!Trim(permissaoEdicao_).empty()) {
        ExibeMensagem("Usuário sem permissão para editar relatório.\rPermissão: " + permissaoEdicao_ + ".", "Aviso",
                      TTipoMensagem::Aviso);
        return;
    }
    if (!designer_ || !designer_->Report)
        return;
    // This is the report linked to the designer, which need not be the object that the preview
    // shows.
    TReport& modelo = *designer_->Report;
    const std::string atual = modelo.TemplateFileName();
    // the template keeps its own extension, so that the editor works on the template file itself
    const std::string extensao = ExtractFileExt(atual).empty() ? ".rtm" : ExtractFileExt(atual);
    const std::string nome = ChangeFileExt(ExtractFileName(atual), "");
    designer_->DefaultExtension = ".rtm";
    designer_->FileFilter = "Report File Gráfico(*.rtm)|*.rtm|Report File Texto 40c(*.r40)|*.r40"
                            "|Report File Texto 80c(*.r80)|*.r80";

    const std::string pasta = EscolheDiretorio(DiretorioPadrao());
    // Tested before the template name is changed, so a missing folder leaves the designer's report
    // as it was.
    if (!PastaExiste(pasta)) {
        ExibeMensagem("Diretório configurado para o Report Builder (" + pasta + ") não existe.", "Erro",
                      TTipoMensagem::Erro);
        return;
    }
    TornaAtual(pasta);
    // Keeps the file name but moves it to the chosen folder: "orc.r40" with the folder "/p" gives
    // "/p/orc.r40", and a report without a template name gives "/p/Relatorio.rtm".
    modelo.SetTemplateFileName(IncludeTrailingPathDelimiter(pasta) +
                               (nome.empty() ? "Relatorio.rtm" : nome + extensao));

    // The text of the template before editing, compared after the modal designer closes to find
    // out whether it was changed.
    const std::string antes = ReportTemplateText(modelo.Template());
    designer_->ShowModal(this);
    // a template changed in the editor is written back to its file (never one the user did not edit)
    const std::string arquivo = modelo.TemplateFileName();
    std::error_code ec;
    // Writes to a file that already exists and never creates one here. An unchanged template is
    // not rewritten.
    if (!Trim(arquivo).empty() && fs::is_regular_file(arquivo, ec) && ReportTemplateText(modelo.Template()) != antes)
        modelo.SaveToFile(arquivo);
    // Uses the name from before the editing, in any mix of upper and lower case, and shows the
    // notice whether or not the template was changed.
    if (UpperCase(nome) == "ORCAMENTO" && !modeloAprovado_)
        ExibeMensagem("Para utilizar este DAV é necessário enviar o RTM para aprovação da Korvel.", "Aviso",
                      TTipoMensagem::Informacao);
}

// Shared by keyPressEvent and eventFilter. True tells the caller that the key was used up and must
// go no further.
bool TFRMRELATORIOS::TeclaAtalho(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F8:
        RunGuarded([this] { OnImprimirClick(); });
        return true;
    case Qt::Key_F12:
        // With the save button disabled the key does nothing but still counts as handled, so no
        // other widget receives it.
        if (SpdBtnSalvar->isEnabled())
            RunGuarded([this] { OnSalvarClick(); });
        return true;
    default:
        return false;
    }
}

void TFRMRELATORIOS::keyPressEvent(QKeyEvent* pEvento) {
    // Keys that are not shortcuts keep the normal behaviour of a dialog.
    if (!TeclaAtalho(pEvento))
        QDialog::keyPressEvent(pEvento);
}

bool TFRMRELATORIOS::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // The cast is valid because the event type was tested just before it. Returning true keeps the
    // key from the page box; digits and the other keys pass on to it.
    if (pObjeto == edPaginaAtual && pEvento->type() == QEvent::KeyPress &&
        TeclaAtalho(static_cast<QKeyEvent*>(pEvento)))
        return true;
    return QDialog::eventFilter(pObjeto, pEvento);
}
