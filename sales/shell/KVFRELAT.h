#pragma once

#include "sales/shell/FormularioRelatorio.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;
class QToolButton;
class TLayoutPanelWidget;
class TReport;
class TReportDesigner;
class TReportViewer;

// One export format of the report window.
struct TExtensao {
    const char* Nome;        // menu item name
    const char* Titulo;      // menu caption and save-dialog filter title
    const char* Mascara;     // file mask
    const char* Dispositivo; // device type of the report
};

// Rows 1 to 4 write page files into a folder, the others one file chosen in the save dialog. The Excel row
// writes XLSX; Lotus, Quattro and archive files are not written here (their items are disabled).
inline constexpr std::array<TExtensao, 10> Extensoes{{
    {"ItemBMP", "Bitmap (*.bmp)", "*.bmp", "GraphicFile"},
    {"ItemHTML", "HyperText (*.html)", "*.html", "HTMLFile"},
    {"ItemHTM", "HTMLLayerFile (*.htm)", "*.htm", "HTMLLayerFile"},
    {"ItemJPG", "Jpg (*.jpg)", "*.jpg", "GraphicFile"},
    {"ItemRTF", "Rich Text (*.rtf)", "*.rtf", "RTFFile"},
    {"ItemWK1", "Lotus (*.wk1)", "*.wk1", "LotusFile"},
    {"ItemXLS", "Excel (*.xlsx)", "*.xlsx", "ExcelFile"},
    {"ItemWQ1", "Quattro (*.wq1)", "*.wq1", "QuattroFile"},
    {"ItemPDF", "Acrobat (*.pdf)", "*.pdf", "PDFFile"},
    {"ItemRAF", "Padrão (*.raf)", "*.raf", "ArchiveFile"},
}};

// The save dialog of the exports: it remembers the name last chosen in it.
struct TDialogoSalvar {
    std::string InitialDir;
    std::string Filter; // "Title|mask"
    int FilterIndex = 0;
    std::string DefaultExt; // without the dot; given to a chosen name that has no extension
    std::string FileName;
    // Asks for the file (through the save-file answerer in tests); false when cancelled.
    bool Execute();
};

// The preview and export window of every printing screen: pages, zoom, printing, exports to files, PDF by
// e-mail and editing of the report's template. It owns the caller's report form from its creation on and
// destroys it (and with it the report and the designer) when it is destroyed.
class TFRMRELATORIOS : public QDialog {
public:
    // Formulario is the caller's variable of the report form; it must outlive the window, which empties it
    // when destroyed. NomeDesigner empty or not found: no template editing. PermissaoEdicao empty: the user
    // may edit templates; otherwise the missing permission's number and description.
    TFRMRELATORIOS(QWidget* AOwner, const TClasseFormularioRelatorio& ClasseFormulario,
                   std::unique_ptr<TFormularioRelatorio>& Formulario, const std::string& NomeRelatorio,
                   const std::string& NomeDesigner, const std::string& Modelo, const std::string& Filtros,
                   const std::string& FilialCliente, const std::string& CodigoCliente, const std::string& ArquivoTexto,
                   const std::string& PrefixoPdf, const std::string& SufixoPdf, bool ModeloAprovado,
                   bool CriaFormulario, const std::string& PermissaoEdicao);
    ~TFRMRELATORIOS() override;

    TLayoutPanelWidget* pnTopo;
    QLabel* lbPagina;
    QSpinBox* edPaginaAtual;
    QToolBar* tbNavegacao;
    QToolButton *SpdBtnPrimeiro, *SpdBtnAnterior, *SpdBtnProximo, *SpdBtnUltimo, *SpdBtnLargura, *SpdBtnAltura,
        *SpdBtnCemPorCento, *SpdBtnExpandir, *SpdBtnEncolher;
    QToolBar* tbComandos;
    QToolButton *SpdBtnEditar, *SpdBtnFechar, *SpdBtnEnviar, *SpdBtnImprimir, *SpdBtnSalvar;
    QMenu* PopupMenu1;
    TReportViewer* ppViewer;
    TDialogoSalvar Salvar;

    // The current click handlers of the print and save buttons (F8 and F12 run them); a caller may give the
    // print button another one.
    std::function<void()> OnImprimirClick;
    std::function<void()> OnSalvarClick;

    enum class TEstadoSalvar { Menu, ArquivosPagina, ArquivoUnico };
    TEstadoSalvar EstadoSalvar() const { return estadoSalvar_; }

    TReport* Relatorio() const { return relatorio_; }
    TReportDesigner* Designer() const { return designer_; }
    // The folder given as Modelo when it was no template file.
    const std::string& DiretorioModelo() const { return diretorioModelo_; }
    // The page count the page box is limited to.
    int MaximoPagina() const { return maximoPagina_; }
    QAction* ItemExportacao(const std::string& pNome) const;

    void FormShow();
    void SpdBtnPrimeiroClick();
    void SpdBtnAnteriorClick();
    void SpdBtnProximoClick();
    void SpdBtnUltimoClick();
    void SpdBtnLarguraClick();
    void SpdBtnAlturaClick();
    void SpdBtnCemPorCentoClick();
    void SpdBtnExpandirClick();
    void SpdBtnEncolherClick();
    void edPaginaAtualChange();
    void SpdBtnImprimirClick();
    void SpdBtnSalvarClick();
    void SpdBtnSalvarClick1();
    void SpdBtnSalvarClick2();
    void ItemClick(QAction* pItem);
    void SpdBtnEnviarClick();
    void SpdBtnEditarClick();

    // The template folder when it names an existing folder, else the default.
    std::string EscolheDiretorio(const std::string& pPadrao) const;
    // Prints to the report's file without the print dialog, the preview hidden meanwhile.
    void ImprimeParaArquivo();
    void ImprimeArquivoTexto(const std::string& pArquivo);

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void FormCreate();
    bool TeclaAtalho(QKeyEvent* pEvento);
    std::string DiretorioPadrao() const;
    const TExtensao& ExtensaoEscolhida() const { return Extensoes[linhaEscolhida_]; }

    std::unique_ptr<TFormularioRelatorio>& formulario_;
    TReport* relatorio_ = nullptr;
    TReportDesigner* designer_ = nullptr;
    std::string nomeRelatorio_, filialCliente_, codigoCliente_, prefixoPdf_, sufixoPdf_, permissaoEdicao_;
    std::string diretorioModelo_;
    bool modeloAprovado_ = false;
    int maximoPagina_ = 1;
    size_t linhaEscolhida_ = 0;
    TEstadoSalvar estadoSalvar_ = TEstadoSalvar::Menu;
};
