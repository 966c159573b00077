// The typed entry of the reference field, the observation limits, the item look-ups, the observation tabs, the
// plan suggestion, the service list and the item note of the DAV screen.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ServicosDav.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dialogs/InterpretaCodigoDigitado.h"
#include "sales/dialogs/KVFSERVICOS.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPROFON.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The leading :: is needed to reach the free function; without it the name would find the members
// of this class.
bool TfrmPedix::InterpretaCodigoDigitado(const std::string& pTexto, std::string& Quantidade, std::string& Valor,
                                         std::string& Desconto, std::string& Codigo) {
    // A reference may hold an apostrophe ("RDA'9"), as the grid's code cell takes it.
    return ::InterpretaCodigoDigitado(pTexto, Quantidade, Valor, Desconto, Codigo, true);
}

// The grid search takes only the code and the quantity; an entry that is not valid still hands over what was read.
void TfrmPedix::InterpretaCodigoDigitado(const std::string& pTexto, std::string& pCodigo, std::string& pQuantidade) {
    // The parser insists on returning a value and a discount too; they are dropped here. Mind the
    // order of the arguments, which differs from this method's own: quantity comes first and code
    // last.
    std::string valor, desconto;
    InterpretaCodigoDigitado(pTexto, pQuantidade, valor, desconto, pCodigo);
}

// Tidies the text of an observation field and tells whether it keeps to the line and column limits
// of the company settings. The field may be changed even when the result is false, since blank
// lines are removed first.
bool TfrmPedix::CheckTamanhoObs(QPlainTextEdit* pMemo) {
    EscreveLogPedido("CheckTamanhoObs", "1");
    const std::string tipo = pMemo == meObsOrc ? "orçamento" : "venda";
    // Blank lines are dropped; the others stay as typed.
    const QString texto = pMemo->toPlainText();
    QStringList linhas;
    for (const QString& linha : texto.split('\n'))
        if (!Trim(linha.toStdString()).empty())
            linhas.append(linha);
    const QString limpo = linhas.join('\n');
    // Written back just when something was dropped, because setPlainText resets the cursor and the
    // undo history of the field.
    if (limpo != texto)
        pMemo->setPlainText(limpo);

    TDataSet& cfg = dmPedix().qr_CFG;
    const int maxLinhas = cfg.Active() ? cfg.FieldByName("OBSLIN").AsInteger() : 0;
    const int maxColunas = cfg.Active() ? cfg.FieldByName("OBSCOL").AsInteger() : 0;
    // If either limit is zero or the settings are closed, neither is checked: OBSLIN 5 with OBSCOL
    // 0 accepts a text of any size.
    if (maxLinhas <= 0 || maxColunas <= 0)
        return true;
    // Counts the lines left after the blank ones were dropped: with OBSLIN 3, three lines of text
    // with a blank one between them still pass.
    if (linhas.size() > maxLinhas) {
        ExibeMensagem("Máximo de Linhas (" + std::to_string(maxLinhas) + ") excedido para observação de " + tipo + ".",
                      "Aviso.", TTipoMensagem::Informacao);
        return false;
    }
    // The first line that is too long ends the check, so the user sees one message even if several
    // are.
    for (const QString& linha : linhas)
        if (Length(linha.toStdString()) > maxColunas) {
            ExibeMensagem("Máximo de Colunas (" + std::to_string(maxColunas) + ") excedido para observação de " + tipo +
                              ".",
                          "Aviso.", TTipoMensagem::Informacao);
            return false;
        }
    return true;
}

void TfrmPedix::lc_ambienteCloseUp() {
    EscreveLogPedido("lc_ambienteCloseUp", "1");
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    // qr_UsoGeral is a shared query, so it is closed before its SQL is replaced and again once the
    // code has been read.
    q.Close();
    q.SQL().SetText("SELECT CODTAB FROM TD_AMB WHERE UPPER(DESAMB) = UPPER(:DESAMB)");
    q.ParamByName("DESAMB").SetAsString(lc_ambiente->currentText().toStdString());
    q.Open();
    // A description without its row leaves the item without environment.
    const int ambiente = q.IsEmpty() ? 0 : q.FieldByName("CODTAB").AsInteger();
    q.Close();
    TDataSet& itens = dmPedix().qr_Item;
    EnsureEditing(itens);
    itens.FieldByName("CODAMB").SetAsInteger(ambiente);
}

void TfrmPedix::tsObsVendaShow() {
    EscreveLogPedido("tsObsVendaShow", "1");
    // A field that can't take the focus, or is set not to, is left alone, so opening the tab does
    // not force the focus there.
    if (CanFocus(meObs) && meObs->focusPolicy() != Qt::NoFocus)
        meObs->setFocus();
}

void TfrmPedix::atObsOrcShow() {
    EscreveLogPedido("atObsOrcShow", "1");
    if (CanFocus(meObsOrc) && meObsOrc->focusPolicy() != Qt::NoFocus)
        meObsOrc->setFocus();
}

void TfrmPedix::dbDESFONCustomDlg() {
    EscreveLogPedido("dbDESFONCustomDlg", "1");
    TfrmAchaProFon& busca = frmAchaProFon();
    // The filter pane is expanded before the search opens.
    busca.spFiltro->Expande();
    std::string referencia;
    busca.PesquisaFonetica(referencia);
    // An empty reference means that nothing was chosen, and the item stays unchanged.
    if (referencia.empty())
        return;
    // Has to come before the copy below: DESFON takes DESMAT as it stands after the chosen
    // reference was confirmed for the item.
    ConfirmaGra(referencia, 1);
    TDataSet& itens = dmPedix().qr_Item;
    TControlesDesligados desligados(itens);
    EnsureEditing(itens);
    itens.FieldByName("DESFON").SetAsString(itens.FieldByName("DESMAT").AsString());
}

void TfrmPedix::bt_InsSrvClick() {
    EscreveLogPedido("bt_InsSrvClick", "1");
    // Services are attached to an item's product, so a row without reference is refused before the
    // dialog is built.
    if (Trim(Campo(dmPedix().qr_Item, "REFPRO")).empty()) {
        ExibeMensagem("É necessário informar o produto antes dos serviços", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // The service list dialog of the item, with the services the item already has ticked.
    TDataSet& servicos = dmPedix().qr_Servicos;
    TfrmServicos dialogo([this](TStringList& pServicos) { AdicionaServicos(pServicos); }, window());
    dialogo.ServicosMarcados = std::make_unique<TStringList>();
    // Filled in the same pass as ServicosMarcados: the dialog ticks services by description, while
    // this list holds branch and product code joined, "01" and "123" giving "01123". Both stay
    // empty if the service query is closed.
    auto anteriores = std::make_unique<TStringList>();
    if (servicos.Active()) {
        TControlesDesligados desligados(servicos);
        for (servicos.First(); !servicos.Eof(); servicos.Next()) {
            dialogo.ServicosMarcados->Add(servicos.FieldByName("DESMAT").AsString());
            anteriores->Add(servicos.FieldByName("FILMAT").AsString() + servicos.FieldByName("CODMAT").AsString());
        }
    }
    // Handed over before the dialog opens, because the dialog's callback, AdicionaServicos, runs
    // on this screen while the list must already be in place. Ownership moves to the screen.
    DefineServicosAnteriores(std::move(anteriores));
    ShowModalDialog(dialogo);
}

// Plan suggestions, service dialogs and the item note editor.

namespace {

// Lets the plan suggestion work on a DAV screen through the TDavSugestao interface. The datasets
// come from the shared data module, the calculation from the screen. It keeps a reference to the
// screen and must not be used after that is gone.
class TDavSugestaoPedix final : public TDavSugestao {
public:
    explicit TDavSugestaoPedix(TfrmPedix& pTela) : tela_(pTela) {}
    TDataSet& qrSug() override { return dmPedix().qrSug; }
    TDataSet& qr_Plano() override { return dmPedix().qr_Plano; }
    TDataSet& qr_Pedido() override { return dmPedix().qr_Pedido; }
    bool CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal, int ParcelasIdeal,
                            double PercEntrada, double PercDescAcr, bool JurosTotal, bool EntradaValor,
                            const std::string& CampoQtdParcelas, const std::string& CampoEntrada,
                            const std::string& CampoPrimeiroVencimento, const std::string& CampoValorParcela,
                            const std::string& CampoDescAcr, const std::string& CampoTaxa,
                            const std::string& CampoDesconto, const std::string& CampoAcrescimo,
                            const std::string& CampoServicos, bool Ideal, bool EntradaArredondada,
                            bool CalculaTotais) override {
        // The arguments pass through unchanged and in the same order; the screen's method takes
        // one more, the sums, which are handed over empty.
        return tela_.CalculeTotaisPlano(Destino, Desconto, UsaPromocao, PrazoIdeal, ParcelasIdeal, PercEntrada,
                                        PercDescAcr, JurosTotal, EntradaValor, CampoQtdParcelas, CampoEntrada,
                                        CampoPrimeiroVencimento, CampoValorParcela, CampoDescAcr, CampoTaxa,
                                        CampoDesconto, CampoAcrescimo, CampoServicos, Ideal, EntradaArredondada,
                                        CalculaTotais, TSomasPlano{});
    }
    TfrmPedix& Tela() { return tela_; }

private:
    TfrmPedix& tela_;
};

} // namespace

// Makes a new adapter on each call, owned by the caller and valid no longer than this screen.
std::unique_ptr<TDavSugestao> TfrmPedix::DavSugestao() {
    return std::make_unique<TDavSugestaoPedix>(*this);
}

namespace {

// The application's DAV screen as the plan suggestion sees it.
class TDavSugestaoTela final : public IDavSugestao {
public:
    // Looks the screen up on each call, since it may have been closed or opened again in the
    // meantime, and gives nullptr if there is none. The pointer belongs to this object, so callers
    // must not delete it or keep it.
    TDavSugestao* DavAberto() override {
        TModuloAplicacao* modulo = LocalizaFormulario("frmPedix");
        auto* tela = modulo ? dynamic_cast<TfrmPedix*>(modulo->Janela()) : nullptr;
        if (!tela)
            return nullptr;
        // The adapter is reused as long as the same screen is open and rebuilt for another one.
        // The comparison uses the address alone and does not touch the earlier screen.
        if (!dav_ || &dav_->Tela() != tela)
            dav_ = std::make_unique<TDavSugestaoPedix>(*tela);
        return dav_.get();
    }

private:
    std::unique_ptr<TDavSugestaoPedix> dav_;
};

} // namespace

IDavSugestao& DavSugestaoTela() {
    // One object for the whole program, created on the first call.
    static TDavSugestaoTela dav;
    return dav;
}

void TfrmPedix::CriaEditorObservacaoItem() {
    // The editor is built on first use and then kept as a child of the screen, so its signal is
    // connected once.
    if (frmObservacaoItem)
        return;
    frmObservacaoItem = new QDialog(this);
    frmObservacaoItem->setObjectName("frmObservacaoItem");
    frmObservacaoItem->setWindowTitle(QString::fromUtf8("Observação do Item"));
    frmObservacaoItem->resize(520, 300);
    auto* caixa = new QVBoxLayout(frmObservacaoItem);
    auto* barra = new QToolBar(frmObservacaoItem);
    QAction* salvar = barra->addAction(QString::fromUtf8("&Salvar e Sair"));
    salvar->setObjectName("MenuSaveAndExit");
    caixa->addWidget(barra);
    re_Observ = new QTextEdit(frmObservacaoItem);
    re_Observ->setObjectName("re_Observ");
    caixa->addWidget(re_Observ, 1);
    // Escape closes the editor without asking (QDialog's own reject).
    QObject::connect(salvar, &QAction::triggered, frmObservacaoItem, [this] {
        // The order matters: accept runs after the note was stored, so an exception while storing
        // skips it and the dialog stays open with the typed text.
        RunGuarded([this] {
            re_ObservMenuSaveAndExitClick();
            frmObservacaoItem->accept();
        });
    });
}

void TfrmPedix::AbreObservacaoItem() {
    EscreveLogPedido("AbreObservacaoItem", "1");
    CriaEditorObservacaoItem();
    // The note is kept as plain text; an older note in rich text is shown as its text.
    const std::string nota = Campo(dmPedix().qr_Item, "OBSERV_ITEM");
    // The text is loaded from the item on each opening, so what was typed and then dropped with
    // Escape does not show up again. A note starting with "{\rtf" is converted first; anything
    // else is shown as stored.
    re_Observ->setPlainText(QString::fromStdString(nota.rfind("{\\rtf", 0) == 0 ? RtfParaTexto(nota, this) : nota));
    ShowModalDialog(*frmObservacaoItem);
}

void TfrmPedix::re_ObservMenuSaveAndExitClick() {
    if (!re_Observ)
        return;
    TDataSet& itens = dmPedix().qr_Item;
    const std::string texto = re_Observ->toPlainText().toStdString();
    // An unchanged note does not put the item into edit mode. An older rich text note differs from
    // its converted text, so saving it stores the plain text even if nothing was typed.
    if (texto == itens.FieldByName("OBSERV_ITEM").AsString())
        return;
    EnsureEditing(itens);
    itens.FieldByName("OBSERV_ITEM").SetAsString(texto);
}

// Product suggestions: the dialog's view of this screen and the blinking of the suggestion button.
namespace {

// The product suggestion dialog works through this class and not on TfrmPedix directly. Most calls
// go straight to the screen or the data module; a few fix arguments the dialog has no use for. It
// holds a reference, so the screen has to outlive it.
class TTelaSugestaoPedix : public TTelaSugestaoProdutos {
public:
    explicit TTelaSugestaoPedix(TfrmPedix& pTela) : tela_(pTela) {}

    TDbConnection& Conexao() override { return dmPedix().Conexao(); }
    // The number is returned in the form FormataNumPed gives it, the one used as a query parameter
    // elsewhere on the screen, not as the header field holds it.
    std::string NumeroPedido() override {
        return TfrmPedix::FormataNumPed(dmPedix().qr_Pedido.FieldByName("NUMPED").AsString());
    }
    TDataSet& Pedido() override { return dmPedix().qr_Pedido; }
    TDataSet& Itens() override { return dmPedix().qr_Item; }
    TDataSet& Configuracao() override { return dmPedix().qr_CFG; }
    TDbDataSet& Sugestoes() override { return dmPedix().qrPro; }
    TDbDataSet& SaldoSugestao() override { return dmPedix().qrSaldoSugestao; }
    TDbDataSet& UsoGeral() override { return dmPedix().qr_UsoGeral; }
    TDbDataSet& Promocao() override { return dmPedix().qr_Promocao; }
    bool EhProdutoPadraoTinta(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                              const std::string& CODTAM) override {
        return tela_.EhProdutoPadraoTinta(FILMAT, CODMAT, CODCOR, CODTAM);
    }
    double PrecoTinta(const std::string& FILTIN, const std::string& SEQTIN, const std::string& FILPRE,
                      const std::string& CODPRE) override {
        // Of the price record the screen returns, the dialog gets just PRECOV.
        return tela_.ConsultaPrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE).PRECOV;
    }
    void CarregaQueryPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                              const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                              const std::string& FILPGT, const std::string& CODPGT, TDbDataSet& Query,
                              const std::string& CODFIL) override {
        // The dialog passes product, price table, plan and branch; the remaining arguments of the
        // screen's price object are fixed to empty texts and 0.
        tela_.Precos.CarregaQueryPromocao(FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, "", "", Query,
                                          CODFIL, 0);
    }
    double QuantidadeVendidaPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                     const std::string& CODTAM, TDateTime Desde, const std::string& CODFIL) override {
        return tela_.Precos.QuantidadeVendidaPromocao(FILMAT, CODMAT, CODCOR, CODTAM, Desde, CODFIL, "", "", 0, "", "",
                                                      false);
    }
    bool PromocaoDisponivel(double Cota, double Quantidade, double Vendida) override {
        return TPrecosPedix::PromocaoDisponivel(Cota, Quantidade, Vendida);
    }
    // Sets the same MarcaSugestao flag that is cleared after a save, so the screen can tell items
    // inserted from a suggestion from typed ones.
    void DefineInserindoSugestao(bool pInserindo) override { tela_.MarcaSugestao = pInserindo; }
    void IniciaItem() override { tela_.IniciaItem(); }
    void EntradaCodigo(QObject* pOrigem) override { tela_.ed_CodigoExit(pOrigem); }
    void PermiteInserirItens() override { tela_.PermiteInserirItens(); }
    int ResultadoBuscaReferencia() override { return tela_.ResultadoDaEntrada(); }
    void AtualizaGridItens(const std::string& REFPRO, const std::string& FILMAT, const std::string& CODMAT, int CODCOR,
                           int CODTAM, const std::string& FILPRE, const std::string& CODPRE, double QTDITE) override {
        // The dialog supplies the product, price table and quantity; everything after QTDITE is
        // passed as false, zero or empty.
        tela_.AtualizaGridItens(REFPRO, FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, QTDITE, false, 0, 0, 0, "", "",
                                "", "", "", "", "", "");
    }

private:
    TfrmPedix& tela_;
};

} // namespace

// Creates the dialog on first use and returns the same one afterwards. The view object comes
// first, because the dialog is built on it and needs it for as long as it exists.
TfrmSugPro& TfrmPedix::frmSugPro() {
    if (!frmSugPro_) {
        telaSugestao_ = std::make_unique<TTelaSugestaoPedix>(*this);
        frmSugPro_ = std::make_unique<TfrmSugPro>(*telaSugestao_);
    }
    return *frmSugPro_;
}

// Starts or stops the blinking of the suggestion button. The flag is set even if the timer does
// not exist yet.
void TfrmPedix::PiscaBotaoSugestao(bool pPisca) {
    PiscaSugestao = pPisca;
    if (TmrPisca) {
        if (pPisca)
            TmrPisca->start();
        else
            TmrPisca->stop();
    }
    if (!pPisca)
        BtnSugPro->setChecked(false);
}
