// The window's answers to what the DAV's rules ask of a screen: its pages, its fields, its message boxes and the
// authorisation dialog.
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/VerificacoesPedix.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/ui/FuncoesTela.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr const char* kLegendaDivida = "Registro no \"SPC\"";
constexpr const char* kLegendaEntidade = "Entidade com Isenção de ICMS";

// Works on a copy of the label's palette and replaces only the text role, so the label keeps its
// other colours.
void CorRotulo(QLabel* pRotulo, const QColor& pCor) {
    QPalette p = pRotulo->palette();
    p.setColor(QPalette::WindowText, pCor);
    pRotulo->setPalette(p);
}

} // namespace

// The first four pages belong to the outer notebook, Fichario; Destino and Veiculo belong to the
// inner one, pgEndereco. For those two only the inner page is turned and Fichario stays where it
// is, whereas Foca turns both.
void TfrmPedix::MostraPagina(TPaginaPedix pPagina) {
    using verificacoes_pedix::MostraPagina;
    switch (pPagina) {
    case TPaginaPedix::Itens:
        return MostraPagina(Fichario, FichaItens);
    case TPaginaPedix::Dados:
        return MostraPagina(Fichario, FichaDados);
    case TPaginaPedix::Parcelas:
        return MostraPagina(Fichario, FichaParcelas);
    case TPaginaPedix::Outros:
        return MostraPagina(Fichario, FichaOutros);
    case TPaginaPedix::Destino:
        return MostraPagina(pgEndereco, FichaDestino);
    case TPaginaPedix::Veiculo:
        return MostraPagina(pgEndereco, ts_Veiculo);
    }
}

void TfrmPedix::Foca(TCampoPedix pCampo) {
    using verificacoes_pedix::Foca;
    using verificacoes_pedix::MostraPagina;
    // the address and freight fields come forward with their pages, and only when they can be edited
    const auto comPaginas = [this](QWidget* pCaixa, QWidget* pEndereco) {
        // Tested before any page is turned, so a disabled field leaves the user on the page
        // already in front.
        if (!pCaixa || !pCaixa->isEnabled())
            return;
        // The outer page comes first, then the inner one, and the focus last, when the field's
        // page is already in front.
        MostraPagina(Fichario, FichaDados);
        if (pEndereco)
            MostraPagina(pgEndereco, pEndereco);
        Foca(pCaixa);
    };
    switch (pCampo) {
    case TCampoPedix::GradeItens:
        if (gd_Item)
            gd_Item->setFocus();
        return;
    case TCampoPedix::Cliente:
        return Foca(cb_FilCli);
    case TCampoPedix::CodigoCliente:
        return Foca(cb_CodCli);
    case TCampoPedix::Entrega:
        return Foca(ed_Entrega);
    case TCampoPedix::Plano:
        return Foca(cb_Plano);
    case TCampoPedix::PrimeiraParcela:
        return Foca(ed_PriPar);
    case TCampoPedix::Frete:
        // The freight field needs only FichaDados in front; the null page leaves pgEndereco as it
        // is.
        return comPaginas(ed_Frete, nullptr);
    case TCampoPedix::Adiantamento:
        return Foca(ed_Adiantamento);
    case TCampoPedix::Placas:
        return Foca(ed_Placas);
    case TCampoPedix::QuantidadeTotal:
        return Foca(DBTOTQTDITE);
    case TCampoPedix::Serie:
        return Foca(CB_SERIE);
    case TCampoPedix::FilialIndicador:
        return Foca(DBFILGUI);
    case TCampoPedix::CodigoIndicador:
        return Foca(DBCODGUI);
    case TCampoPedix::EnderecoDestino:
        return comPaginas(cb_EndDestino, FichaDestino);
    case TCampoPedix::EnderecoCobranca:
        return comPaginas(cb_EndCobranca, FichaCobranca);
    case TCampoPedix::EnderecoFatura:
        return comPaginas(cb_EndFatura, FichaFatura);
    case TCampoPedix::Veiculo:
        if (CanFocus(DBCODVEI))
            DBCODVEI->setFocus();
        return;
    }
}

int TfrmPedix::Pergunta(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) {
    return ExibeMensagem(pTexto, pTitulo, pTipo);
}

void TfrmPedix::Informa(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) {
    ExibeMensagem(pTexto, pTitulo, pTipo);
}

void TfrmPedix::MostraTabelaPreco(const std::string& pDescricao) {
    // findText gives -1 for a description that is not in the list, and index -1 leaves the box
    // with nothing selected rather than with the previous table.
    cb_TabPre->setCurrentIndex(cb_TabPre->findText(QString::fromStdString(pDescricao)));
}

// Rebuilds the list in the order of the dataset's rows. The box is emptied before the Active test,
// so a closed dataset leaves an empty list and not the old one.
void TfrmPedix::ListaTabelasPreco() {
    TDataSet& tabelas = dmPedix().qr_TabPre;
    cb_TabPre->clear();
    if (!tabelas.Active())
        return;
    TControlesDesligados desligados(tabelas);
    // The loop moves the cursor of the shared dataset itself, so the current row is marked here
    // and restored at the end; without that the data module would be left past the last price
    // table.
    const TBookmark marca = tabelas.GetBookmark();
    for (tabelas.First(); !tabelas.Eof(); tabelas.Next())
        cb_TabPre->addItem(QString::fromStdString(tabelas.FieldByName("DESPRE").AsString()));
    if (tabelas.BookmarkValid(marca))
        tabelas.GotoBookmark(marca);
}

void TfrmPedix::MostraNovoPedido() {
    RetratoGravado.Esquece();
    HabilitaOpcoesMenuSalvar(true);
    // If the button was off, this emits toggled, and once LigaDocumento(true) has run that signal
    // copies the choice into EnviaNfp.
    rbEnviar->setChecked(true);
}

void TfrmPedix::MostraFarmacia(bool pVisivel) {
    HabilitaFarmacia(pVisivel);
}

void TfrmPedix::MostraTotalServicos(double pTotal) {
    // Finds the label made by an earlier call; the first call finds none and creates it as a child
    // of gbServicos, which then owns it.
    auto* total = gbServicos->findChild<QLabel*>("lbTotalServicos");
    if (!total) {
        total = new QLabel(gbServicos);
        // The name is what the next call searches for. Without it each call would add one more
        // label.
        total->setObjectName("lbTotalServicos");
        if (QLayout* caixa = gbServicos->layout())
            caixa->addWidget(total);
    }
    total->setText(QString::fromStdString(FormatFloat("#,###,##0.00", pTotal)));
}

std::string TfrmPedix::Titulo() {
    return windowTitle().toStdString();
}

void TfrmPedix::LimpaVeiculo() {
    DBCODVEI->setCurrentIndex(-1);
    DBCODFRE->setCurrentIndex(-1);
}

void TfrmPedix::HabilitaSegundoVencimento(bool pHabilita) {
    ed_SegPar->setEnabled(pHabilita);
}

// Invoicing locks the payment fields whatever the plan; otherwise pEspecial decides about the
// instalments. With pFaturado false and pEspecial false, the down payment, plan, discounts and
// surcharges are open, while ed_Vezes, ed_Saldo and the instalment grid stay closed. The finance
// company shows only for a plan that is not the consumer one and when its list has at least one
// entry.
void TfrmPedix::HabilitaCamposPlano(bool pPlanoConsumidor, bool pFaturado, bool pEspecial) {
    const bool financeira = !pPlanoConsumidor && cb_Financeira->count() > 0;
    lb_Financeira->setVisible(financeira);
    cb_Financeira->setVisible(financeira);
    ed_Entrada->setEnabled(!pFaturado);
    ed_Vezes->setEnabled(!pFaturado && pEspecial);
    ed_Saldo->setEnabled(!pFaturado && pEspecial);
    // The plan drop-down stands for its group "Condições de Pagamento".
    for (QWidget* w :
         {static_cast<QWidget*>(cb_Plano), static_cast<QWidget*>(ed_Desconto), static_cast<QWidget*>(ed_Acrescimo),
          static_cast<QWidget*>(ed_Desconto2), static_cast<QWidget*>(ed_Acrescimo2)})
        w->setEnabled(!pFaturado);
    // Freight is only ever closed here. When the DAV is not invoiced its state is left alone,
    // because the address and freight rules set it elsewhere and Foca depends on it.
    if (pFaturado)
        ed_Frete->setEnabled(false);
    // The exact opposite of the condition for ed_Vezes and ed_Saldo, so the grid can be edited
    // just when those two fields can.
    gd_Parcelas->SetReadOnly(pFaturado || !pEspecial);
}

void TfrmPedix::MostraNumeroPedido(const std::string& pNumero) {
    EditCodigo->setText(QString::fromStdString(pNumero));
    MostraDataInclusao();
}

void TfrmPedix::SelecionaColunaItens(const std::string& pCampo) {
    gd_Item->SetSelectedField(pCampo);
}

void TfrmPedix::HabilitaCancelaServico(bool pHabilita) {
    if (bt_ExcluirSrvAdicional)
        bt_ExcluirSrvAdicional->setEnabled(pHabilita);
}

void TfrmPedix::MostraRodapeServicos() {
    UpdateFooterSrvAdicionais();
}

// Fills the dialog, shows it, then copies its answers into a plain structure, so the caller never
// touches the dialog. LinhasAutorizacao and LimpaRestricaoAutorizacao reach it through the same
// function, and what is set on it here remains after the return.
TRespostaAutorizacao TfrmPedix::PedeAutorizacao(const TPedidoAutorizacao& pPedido) {
    TdmPedix& dm = dmPedix();
    TfrmAutorizacao& autorizacao = verificacoes_pedix::Autorizacao();
    autorizacao.SolicitacaoRemota = false;
    QCheckBox* tintas = autorizacao.ckFabricacaoTintaLojaneWeb;
    // Three cases: tints to print that are already queued show a ticked, locked box; tints not yet
    // queued show an empty box the user may tick; with nothing to print the box is hidden, even if
    // TintasNaFila is set.
    if (pPedido.ImprimeTinta && pPedido.TintasNaFila) {
        tintas->setText(QString::fromUtf8("Enviado para Fila de Dispensa"));
        tintas->setChecked(true);
        tintas->setEnabled(false);
        tintas->setVisible(true);
    } else {
        tintas->setText(QString::fromUtf8("Enviar Tintas para Fila de Dispensa"));
        tintas->setChecked(false);
        tintas->setEnabled(pPedido.ImprimeTinta);
        tintas->setVisible(pPedido.ImprimeTinta);
    }
    autorizacao.PodeGravar = pPedido.PodeGravar;
    autorizacao.Pedido = &dm.qr_Pedido;
    autorizacao.Itens = &dm.qr_Item;
    autorizacao.NovoPedido = pPedido.NovoPedido;
    autorizacao.TextoTipoEntrega = cb_Transpor->currentText().toStdString();
    // Both callbacks hold this screen's pointer and stay assigned after the dialog closes, so they
    // may be called only while this screen exists. Each request binds them again.
    autorizacao.OnPossuiItensEmAberto = [this](const std::string& n, const std::string& t, const std::string& f) {
        return PossuiItensEmAberto(n, t, f);
    };
    autorizacao.OnItemEmCargaFechada = [this](const std::string& n, const std::string& t, const std::string& f, int i) {
        return ItemEmCargaFechada(n, t, f, i);
    };
    TRespostaAutorizacao resposta;
    // A dialog already on the screen is not opened a second time; its current result is taken
    // instead.
    resposta.Resultado = autorizacao.isVisible() ? autorizacao.result() : ShowModalDialog(autorizacao);
    resposta.SolicitacaoRemota = autorizacao.SolicitacaoRemota;
    resposta.EnviarTintasFila = autorizacao.EnviarTintasFila;
    resposta.ReservaSolicitada = autorizacao.ReservaSolicitada;
    return resposta;
}

// SolicitaAutorizacao answers with a number, and only 0 counts as granted. The branch and code
// variables satisfy its signature and are not handed to the caller.
bool TfrmPedix::AutorizaPermissao(int pPermissao) {
    TfrmAutoriza autoriza(nullptr, this);
    std::string filial, codigo;
    return autoriza.SolicitaAutorizacao(filial, codigo, pPermissao, true) == 0;
}

TLinhasAutorizacao TfrmPedix::LinhasAutorizacao() {
    TfrmAutorizacao& autorizacao = verificacoes_pedix::Autorizacao();
    return {autorizacao.qrAUT, autorizacao.qr_Vdd};
}

// The older connection of the main window, which the authorisation dialog uses while the DAV screen is busy.
TDbConnection& TfrmPedix::ConexaoAutorizacao() {
    TfrmMenu* menu = frmMenu();
    // The result is a reference and cannot stand for "none", so a missing main window has to end
    // in an exception.
    if (!menu)
        throw Exception("A janela principal não está aberta");
    return menu->DBGeral;
}

void TfrmPedix::UltimoAutorizador(std::string& pFilial, std::string& pCodigo) {
    const TEstadoAutorizacao& estado = TfrmAutorizacao::Estado();
    pFilial = estado.UltimoFilial;
    pCodigo = estado.UltimoCodigo;
}

void TfrmPedix::LimpaRestricaoAutorizacao() {
    verificacoes_pedix::Autorizacao().lbRestricao->clear();
}

std::string TfrmPedix::DescricaoPeriodoEntrega(const std::string& pPeriodo) {
    return LocalizaItemCombo(pPeriodo, cb_PERENT);
}

// Each entry of the box is read as a name, a tab and a code. With the entry "Matriz", tab, "001",
// a search for "001 " returns "Matriz", since both codes are trimmed. Entries without a tab are
// skipped, the first match wins, and a code that is not found comes back unchanged.
std::string TfrmPedix::NomeFilialReserva(const std::string& pFilRes) {
    const TStringList& itens = cb_Filres->Items();
    for (int i = 0; i < itens.Count(); ++i) {
        const std::string& linha = itens[i];
        const size_t tab = linha.find('\t');
        if (tab != std::string::npos && Trim(linha.substr(tab + 1)) == Trim(pFilRes))
            return linha.substr(0, tab);
    }
    return pFilRes;
}

bool TfrmPedix::ConfereObservacoes() {
    // The second text is not checked when the first one fails, so at most one of them is reported
    // at a time.
    return CheckTamanhoObs(meObs) && CheckTamanhoObs(meObsOrc);
}

bool TfrmPedix::MostraSugestaoProdutos(int pModo) {
    return frmSugPro().SugereProdutos(pModo);
}

// Copies what the widgets show into plain members, which the document's rules read instead of the
// widgets. The plate, the two menu options and the visibility flags have no signal connected in
// LigaDocumento; they are refreshed only when another field changes or when CheckPedido runs.
void TfrmPedix::SincronizaDocumento() {
    TipoEscolhido = cbTipOrc->Value();
    QuantidadeTotalDigitada = TextOf(DBTOTQTDITE);
    Televendas = ck_Televendas->isChecked();
    TabelaPrecoVisivel = Visible(cb_TabPre);
    TabelaPrecoMostrada = cb_TabPre->currentText().toStdString();
    EnviaNfp = rbEnviar->isChecked();
    NaoEnviaNfp = rbNaoEnviar->isChecked();
    DocumentoNfp = TextOf(DBDOCNFP);
    PlacaDigitada = Trim(ed_Placas->text().toStdString());
    TipoEntregaEscolhido = cb_Transpor->Value();
    // isHidden is true only for a panel that was itself hidden. isVisible would also be false
    // while the panel's page or window is not showing, and the delivery type would then seem
    // absent.
    TipoEntregaVisivel = pnEnt && !pnEnt->isHidden();
    UsaFrete = MenuMarcado("mnFrete");
    UsaEntrega = MenuMarcado("mnEntrega");
}

void TfrmPedix::CheckPedido() {
    // Must come before the inherited check, which would otherwise judge values that no signal has
    // brought up to date, such as the plate just typed.
    SincronizaDocumento();
    TDocumentoPedix::CheckPedido();
}

void TfrmPedix::LigaDocumento(bool pLigar) {
    // Lists every field connected below. A field connected there but missing here would keep
    // calling SincronizaDocumento after the document is unlinked.
    const std::initializer_list<QObject*> campos = {cbTipOrc,    cb_TabPre,     DBTOTQTDITE, DBDOCNFP,
                                                    cb_Transpor, ck_Televendas, rbEnviar,    rbNaoEnviar};
    if (!pLigar) {
        // The document's copies go before the fields do: their last signals are not heard.
        for (QObject* c : campos)
            disconnect(c, nullptr, this, nullptr);
        return;
    }
    const auto sincroniza = [this] { SincronizaDocumento(); };
    for (QComboBox* c : {static_cast<QComboBox*>(cbTipOrc), cb_TabPre})
        connect(c, &QComboBox::currentTextChanged, this, sincroniza);
    // The delivery type box's value follows its row: a new list of types passes through no row.
    connect(cb_Transpor, &QComboBox::currentIndexChanged, this, sincroniza);
    for (QLineEdit* e : {DBTOTQTDITE, DBDOCNFP})
        connect(e, &QLineEdit::textChanged, this, sincroniza);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ck_Televendas, rbEnviar, rbNaoEnviar})
        connect(b, &QAbstractButton::toggled, this, sincroniza);
    // Connecting emits nothing, so the first copy has to be made by hand.
    SincronizaDocumento();
}

bool TfrmPedix::GravacaoLiberada() {
    return btnOk->isEnabled();
}

void TfrmPedix::MostraParceiro(const std::string& pFilCli, const std::string& pCodCli) {
    cb_FilCli->SetValue(pFilCli);
    cb_CodCli->setText(QString::fromStdString(pCodCli));
}

void TfrmPedix::MostraTabelasPreco(const std::vector<std::string>& pDescricoes) {
    cb_TabPre->clear();
    for (const std::string& d : pDescricoes)
        cb_TabPre->addItem(QString::fromStdString(d));
    // A non-editable QComboBox selects its first row by itself when rows are added to an empty
    // list; this undoes that, so no table looks chosen.
    cb_TabPre->setCurrentIndex(-1);
}

void TfrmPedix::LimpaPlano() {
    cb_Plano->Refresh();
    cb_Plano->setCurrentIndex(-1);
}

void TfrmPedix::MostraNomeIndicador(const std::string& pNome) {
    ed_NOMGUI->setText(QString::fromStdString(pNome));
}

void TfrmPedix::MostraIndicador(const std::string& pFilGui, const std::string& pCodGui) {
    DBFILGUI->SetValue(pFilGui);
    DBCODGUI->setText(QString::fromStdString(pCodGui));
}

// Changes visibility only. The label is shared with MostraEntidadeIsenta, which sets its text and
// colour, so the legend shown is whatever that method last left.
void TfrmPedix::MostraDivida(bool pDevedor) {
    lb_spc->setVisible(pDevedor);
}

// Passing false restores the red debt legend and hides the label, ready for MostraDivida. Call
// this one first: run afterwards, it would hide a debt notice already on the screen.
void TfrmPedix::MostraEntidadeIsenta(bool pIsenta) {
    lb_spc->setText(QString::fromUtf8(pIsenta ? kLegendaEntidade : kLegendaDivida));
    CorRotulo(lb_spc, pIsenta ? QColor(Qt::blue) : QColor(Qt::red));
    lb_spc->setVisible(pIsenta);
}

void TfrmPedix::HabilitaTipoPagamento(bool pHabilita) {
    cbTipPgt->setEnabled(pHabilita);
}

// Any field other than the billing and invoice addresses falls through to the destination box.
TLookupComboBox* TfrmPedix::CaixaEndereco(TCampoPedix pCampo) {
    if (pCampo == TCampoPedix::EnderecoCobranca)
        return cb_EndCobranca;
    if (pCampo == TCampoPedix::EnderecoFatura)
        return cb_EndFatura;
    return cb_EndDestino;
}

void TfrmPedix::MostraEndereco(TCampoPedix pCampo, TDataSet* pLista, int pIndice, bool pRecarrega) {
    TLookupComboBox* caixa = CaixaEndereco(pCampo);
    // The list is attached only when it differs from the current one, and pRecarrega asks for a
    // reread of the same list. The index is set last because it counts rows of the list as it then
    // stands.
    if (caixa->LookupTable() != pLista)
        caixa->SetLookupTable(pLista);
    if (pRecarrega)
        caixa->Refresh();
    caixa->setCurrentIndex(pIndice);
}

void TfrmPedix::HabilitaEnderecos(bool pHabilita) {
    for (TLookupComboBox* c : {cb_EndDestino, cb_EndCobranca, cb_EndFatura}) {
        c->setEnabled(pHabilita);
        SetControlColor(c, pHabilita ? clWindow : clBtnFace);
        // Closing the boxes also drops their choices, and opening them again does not bring these
        // back.
        if (!pHabilita)
            c->setCurrentIndex(-1);
    }
}

void TfrmPedix::MostraRegioesEndereco(bool pMostra) {
    for (QLabel* l : {lblRegiaoTexto, lblRegiao2Texto, lblRegiao3Texto})
        l->setVisible(pMostra);
}

bool TfrmPedix::EntraCodigoCopiado() {
    // Cleared first so that a result left by an earlier entry cannot pass for success; only a 1
    // set while ed_CodigoExit runs counts.
    ResultadoEntrada = 0;
    ed_CodigoExit(btnCopia);
    return ResultadoEntrada == 1;
}

void TfrmPedix::ConfirmaClienteCopiado() {
    cb_CodCliExit();
}

void TfrmPedix::PermiteNovosItens() {
    gd_Item->AllowInsert = true;
}

void TfrmPedix::LiberaFoco() {
    // focusWidget is null when no child has taken the focus. Clearing it sends the active field
    // its focus-out event, so whatever it does on being left happens now.
    if (QWidget* ativo = focusWidget())
        ativo->clearFocus();
}

void TfrmPedix::EscolheLoteNovoItem() {
    db_NUMLOTCustomDlg();
}

void TfrmPedix::LimpaReferencia() {
    edReferencia->clear();
}
