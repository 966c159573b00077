// The partner screen's life cycle, states, look-up, load, new customer, undo and keyboard.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbRichEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFValidaDocumento.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUNovoCodigo.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/TravaControles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace {

// Stands in both the branch and the code of the current partner to ask FormShow for a new customer
// instead of a look-up.
constexpr const char* kNovo = "NEW";

bool P(int pNumero) {
    return Sessao().Permitido(pNumero);
}

// Closing first makes a set left open from earlier use load its rows again.
void Reabre(TDbDataSet& pDados) {
    pDados.Close();
    pDados.Open();
}

} // namespace

// The value of the combo wins; when it is empty the typed text is taken, trimmed, so a branch that
// is not in the list can still be looked up.
std::string TfrmParceiro::Filial() const {
    const std::string valor = EditFilial->Value();
    return valor.empty() ? Trim(EditFilial->currentText().toStdString()) : valor;
}

// Counterpart of Filial(). The value is read back after it is set: if the combo did not take it,
// the branch goes in as plain text, where Filial() finds it through its fallback.
void TfrmParceiro::PoeFilial(const std::string& pFilial) {
    EditFilial->SetValue(pFilial);
    if (EditFilial->Value() != pFilial)
        EditFilial->setEditText(QString::fromStdString(pFilial));
}

// Codes are compared and looked up six characters wide, so "123" comes back filled on the left to
// six. An empty field stays empty, because callers test empty() to tell that no partner was given.
std::string TfrmParceiro::Codigo() const {
    const std::string codigo = Trim(EditCodigo->text().toStdString());
    return codigo.empty() ? codigo : PadLeft(codigo, 6);
}

// Called before a field of the customer row is written. A row already being edited or inserted is
// left as it is, and a closed set is ignored.
void TfrmParceiro::EditaCliente() {
    if (dm.Clientes.Active() && !IsEditing(dm.Clientes))
        dm.Clientes.Edit();
}

void TfrmParceiro::Mensagem(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) {
    ExibeMensagem(pTexto, pCaption, pTipo);
}

// 1-6.
void TfrmParceiro::FormCreate() {
    BtnProtege->setVisible(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lbTipoEntidade, DBDETTIP, cbEntIsenta, lbPorte, DBPOREMP, lbTipoEmpresa,
                                         DBTIPEMP, lbID_ORG, DBID_ORG, lbID_EST, DBID_EST, lbID_DAT, DBID_DAT})
        w->setVisible(false);
    lb_spc->setVisible(false);
    dm.LimitesExcluidos.clear();
    dm.FiliaisLimiteExcluidas.clear();
    FEmEdicao = false;
    PreencheComboIMG();
    try {
        for (TDbDataSet* d : {&dm.Tipo_Endereco, &dm.Ocupacoes, &dm.Portador, &dm.qrdccc, &dm.Planos, &dm.qrPlanoVenda,
                              &dm.Regiao, &dm.Categ1, &dm.Categ2, &dm.Categ3, &dm.qrCOB, &dm.TabParCli, &dm.Vendedor,
                              &dm.Cfg, &dm.qrAR, &dm.qr_pgt})
            Reabre(*d);
        // FormShow reads this flag. After a failed opening it is false and the first show closes
        // the screen, since the return below also skips the event filters, the locks and the
        // region list.
        Criado = true;
    } catch (const std::exception& e) {
        ExibeErroOriginal("Falha na abertura da tabela.", e.what());
        Criado = false;
        return;
    }
    // findChildren goes down the whole tree, so controls inside the tab pages get the filter too.
    // A control created after this point has to install it itself.
    for (const QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QCheckBox*>(w))
            const_cast<QWidget*>(w)->installEventFilter(this);
    // In TravaControles 0 locks and 1 releases. The pages and the panel around the name start
    // locked and stay so until DefineModoEdicao releases them for a loaded partner.
    TravaControles(Fichario, 0);
    TravaControles(DBNOMCLI->parentWidget(), 0);
    for (QToolButton* b : {BtnDesfaz, OKBtn, BtnHistorico, BtnDesativa})
        b->setEnabled(false);
    FDocumento.LeCreditScore();
    Fichario->setTabVisible(pgCreditScore, FDocumento.CreditScoreAtivo());
    // Needs dm.Regiao open, which the loop of Reabre calls above has seen to.
    cbRegiao->clear();
    for (dm.Regiao.First(); !dm.Regiao.Eof(); dm.Regiao.Next())
        cbRegiao->addItem(QString::fromStdString(dm.Regiao.FieldByName("REGIAO").AsString()));
}

// 1-10.
void TfrmParceiro::FormShow() {
    if (!Criado) {
        close();
        return;
    }
    FDocumento.DocumentoValidado.clear();
    FDocumento.CopiaPermissoesPaginas();
    TdmDominio& dom = dmDominio();
    dom.CarregaComboPadrao(*EditFilial, 31);
    dom.CarregaComboPadrao(*DBDETTIP, 119);
    dom.CarregaComboPadrao(*DBSIGESTCli, 53);
    dom.CarregaComboPadrao(*DBCODPAI, 99);
    dom.CarregaComboPadrao(*DBCODPAI_END, 99);
    CarregaListasVeiculos();
    CarregaGrausContato();
    // "1058" is the country used throughout the screen when none is given; MostraCombos and
    // BtnNovoClick fall back to it as well.
    DBCODPAI->SetValue("1058");
    PoeFilial(Sessao().FilialAtual);
    CarregaTiposARC();
    // The current partner decides how the screen opens. "NEW" in both parts starts a new customer,
    // a filled branch and code load that partner, and with either part empty the look-up fields
    // wait for input.
    const std::string filial = ObtemFilialParceiroAtual(), codigo = ObtemCodigoParceiroAtual();
    if (filial == kNovo && codigo == kNovo) {
        // The marker is cleared before the new customer is started, so that the next show does not
        // start another one.
        DefineParceiroAtual("", "");
        BtnNovoClick();
    } else if (!filial.empty() && !codigo.empty()) {
        PoeFilial(filial);
        EditCodigo->setText(QString::fromStdString(codigo));
        EditCodigoExit();
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(0, 0);
    CarregaMotivosDesativacao();
    lbSituacao->clear();
    // DefineModoEdicao turns BtnNovo off in edit mode, so a disabled button here means that the
    // load above has already put a partner into edit.
    AjustaModoEdicao(!BtnNovo->isEnabled());
    Fichario->setTabVisible(pgMeuCodigo, Sessao().TIPFAR);
    ConfiguraPersonalizadoEndereco(true);
    ConfiguraPersonalizado(true);
    Ficha1Resize();
    TelaSPCResize();
    Ficha6Resize();
    Panel11Resize();
    lb_aviso->setVisible(!P(Permissao::CadastroParceiros));
    if (!P(Permissao::CadastroParceiros))
        BtnNovo->setEnabled(false);
    // what the save menu shows
    FImprimeAposGravar = MenuItemSalvaImprime && MenuItemSalvaImprime->Checked;
}

void TfrmParceiro::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not set the screen up again. FAtivo is set before FormShow because FormShow
    // may close the screen, and FormClose then has to leave the flag false for the next show.
    if (!pEvento->spontaneous() && !FAtivo) {
        FAtivo = true;
        RunGuarded([this] { FormShow(); });
    }
}

// Asks the save question while changes are pending; false keeps the screen.
bool TfrmParceiro::FormCloseQuery() {
    // the control still being typed in lets go first, as for OK: what it holds is a change too
    if (QWidget* foco = focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    // OKBtn is disabled when the user may not change the partner. Asking whether to save would
    // then be pointless, so the screen may close at once.
    if (!FDocumento.HaAlteracoes() || !OKBtn->isEnabled())
        return true;
    switch (ExibeMensagem("O arquivo de Clientes foi alterado. Deseja gravá-lo antes de sair da tela?", "Aviso",
                          TTipoMensagem::SimNaoCancela)) {
    case idYes:
        // Yes closes the screen on condition that the save reports success; a refused save keeps
        // it open with the data.
        return GravaParceiro();
    case idNo:
        return true;
    // Cancel, like any answer other than yes or no, keeps the screen open.
    default:
        return false;
    }
}

void TfrmParceiro::FormClose() {
    lb_spc->setVisible(false);
    DefineModoEdicao(false);
    // The order matters for each set: the row being edited is cancelled first, then the updates
    // still pending are dropped, and then the set is closed. A failure is reported, and the
    // resetting of the form below still runs.
    try {
        for (TDataSet* d : dm.DataSets())
            if (d->Active()) {
                if (IsEditing(*d))
                    d->Cancel();
                if (d->UpdatesPending())
                    d->CancelUpdates();
                d->Close();
            }
    } catch (const std::exception& e) {
        ExibeErroOriginal("Falha no fechamento da tabela.", e.what());
    }
    ModoParceiroFilial(false);
    // Releases the controls that DefineModoEdicao(false) has just locked.
    TravaControles(Fichario, 1);
    TravaControles(DBNOMCLI->parentWidget(), 1);
    FEmEdicao = false;
    FAtivo = false;
}

void TfrmParceiro::closeEvent(QCloseEvent* pEvento) {
    // a save that failed on the way out keeps the screen and what was typed
    bool fecha = false;
    RunGuarded([&] { fecha = FormCloseQuery(); });
    if (!fecha) {
        pEvento->ignore();
        return;
    }
    // The guard keeps an error in FormClose from stopping the close: the question has been
    // answered by now, so the event is accepted either way.
    RunGuarded([this] { FormClose(); });
    pEvento->accept();
}

// 1-6.
void TfrmParceiro::EditCodigoExit() {
    // Leaving the code field blank is no look-up, so whatever is shown stays.
    if (Trim(EditCodigo->text().toStdString()).empty())
        return;
    FDocumento.ReiniciaAcesso();
    // Prossegue takes false for an existing partner and true for a new one, as BtnNovoClick does.
    // A refusal ends the look-up before anything is read.
    if (!FDocumento.Prossegue(false))
        return;
    LeCliente(false);
    // The partner set in the configuration as VC_FILCLI and VC_CODCLI gets neither the credit
    // score page nor the vehicles page. Codigo() is six characters wide, so the configured code
    // has to be stored in the same width to match.
    const bool consumidor =
        Filial() + Codigo() == FDocumento.Cfg("VC_FILCLI") + dm.Cfg.FieldByName("VC_CODCLI").AsString();
    Fichario->setTabVisible(pgCreditScore, !consumidor && FDocumento.CreditScoreAtivo());
    Fichario->setTabVisible(pgVeiculos, !consumidor);
    cBoxFornecedorClick();
    // Has to follow LeCliente, because DefineModoEdicao releases the pages on the way and would
    // undo the block set here.
    if (!P(Permissao::CadastroParceiros)) {
        BloqueiaIdentificacao();
        PintaCamposSomenteLeitura();
    }
    if (FEmEdicao)
        BtnHistorico->setEnabled(P(Permissao::HistoricoParceiro));
}

void TfrmParceiro::btnBuscaClick() {
    // Disabled while the search window is up, so that a second search cannot be started. If the
    // search ends without a choice, the button comes back unless a partner is in edit.
    BtnBusca->setEnabled(false);
    std::string filial, codigo;
    if (frmAchaPar().PesquisaParceiro(filial, codigo, false)) {
        PoeFilial(filial);
        // The signals of the field are held back while the code is written, since this method
        // starts the load itself further down.
        const QSignalBlocker bloqueio(EditCodigo);
        EditCodigo->setText(QString::fromStdString(Trim(codigo)));
        AjustaModoEdicao(true);
        FDocumento.ReiniciaAcesso();
        TDocumentoParceiro::AbreDoParceiro(dm.Enderecos, Filial(), Codigo());
        MarcaCamposObrigatorios();
        if (!FDocumento.Prossegue(false)) {
            BtnBusca->setEnabled(true);
            return;
        }
        LeCliente(false);
    } else
        BtnBusca->setEnabled(!FEmEdicao);
    // FEmEdicao shows whether a partner is really in edit. After a search for a code that is not
    // on file it is still false, and the debt mark and history button are left alone.
    if (!Filial().empty() && !Codigo().empty() && FEmEdicao) {
        MostraDividas();
        if (!P(Permissao::CadastroParceiros)) {
            BloqueiaIdentificacao();
            PintaCamposSomenteLeitura();
        }
        BtnHistorico->setEnabled(P(Permissao::HistoricoParceiro));
    }
}

// The debt mark: registrations of the customer not yet cleared.
void TfrmParceiro::MostraDividas() {
    lb_spc->setVisible(FDocumento.TemDividas(Filial(), Codigo()));
}

// 1-5.
void TfrmParceiro::LeCliente(bool pNovo) {
    // A partner in edit is not replaced by another load. BtnNovoClick therefore sets FEmEdicao to
    // false before it calls here.
    if (FEmEdicao)
        return;
    FCaracterizacaoParceiro = CaracterizacaoEndereco = FCaracterizacaoCarregada = false;
    const std::string codigo = Codigo();
    if (pNovo && !codigo.empty()) {
        // FCarregando covers just the opening of the data. It is reset on an exception too,
        // otherwise the form would go on behaving as if a load were under way.
        FCarregando = true;
        try {
            FDocumento.LeCliente(true, Filial(), codigo);
        } catch (...) {
            FCarregando = false;
            throw;
        }
        FCarregando = false;
        IMGCLI->clear();
        // a new partner has no debtor records, whatever the partner shown before had
        lb_spc->setVisible(false);
        // a new row is edited as an existing one: its pages and the edit mode
        CarregaEnderecosLimite();
        DefineModoEdicao(true);
        MostraCombos();
        DBFLGTIPChange();
    } else {
        FDocumento.LeCliente(false, Filial(), codigo);
        if (!codigo.empty()) {
            FCarregando = true;
            bool achou = true;
            try {
                achou = AbreExistente(codigo);
            } catch (...) {
                FCarregando = false;
                throw;
            }
            FCarregando = false;
            // An unknown code ends here, before edit mode is entered, so the look-up fields keep
            // their state and another code can be typed.
            if (!achou)
                return;
            ContinuaExistente();
        }
    }
    // ConcluiLeitura reads the customer row, so it needs an open set with a row in it. With an
    // empty code this is where the method may end.
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    ConcluiLeitura();
    // Comes after ConcluiLeitura, which may itself write to the row, for example the default of
    // EDICRE. A new partner is left out.
    if (!pNovo)
        FDocumento.AssentaLeitura();
}

// 2, existing partner: false when the code is not on file.
bool TfrmParceiro::AbreExistente(const std::string& pCodigo) {
    FDocumento.NomeUnido = false;
    TDbDataSet& c = dm.Clientes;
    const bool achou = FDocumento.AbreParceiro(Filial(), pCodigo);
    // Passing an empty text for a missing partner replaces the description of the one shown
    // before.
    MostraDescricaoCNAE(achou ? c.FieldByName("CODNAE").AsString() : std::string());
    if (!achou) {
        Mensagem("Código não existe!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    MostraDividas();
    FDocumento.CompletaExistente(FDocumento.CreditScoreAtivo());
    const std::string pedele = c.FieldByName("PEDELE").AsString();
    // The reference box needs PEDELE filled with something other than "F", and the right to change
    // the partner.
    cbUsaReferencia->setEnabled(!pedele.empty() && pedele != "F" && FDocumento.PodeAlterarParceiro());
    // Issuer, state and date are shown for the document types "ID" and "RG". Trimming and upper
    // case make a stored "rg " count as "RG".
    const std::string tipdoc = UpperCase(Trim(c.FieldByName("TIPDOC").AsString()));
    for (QWidget* w : std::initializer_list<QWidget*>{lbID_ORG, DBID_ORG, lbID_EST, DBID_EST, lbID_DAT, DBID_DAT})
        w->setVisible(tipdoc == "ID" || tipdoc == "RG");
    return true;
}

// 2, existing partner continued.
void TfrmParceiro::ContinuaExistente() {
    TDbDataSet& c = dm.Clientes;
    // From here on the key comes from the row that was read, not from the look-up fields, so the
    // sets below belong to the partner actually found.
    const std::string filial = c.FieldByName("FILCLI").AsString(), codigo = c.FieldByName("CODCLI").AsString();
    EditaCliente();
    LeRelacoes();
    TDocumentoParceiro::AbreDoParceiro(dm.Veiculo, filial, codigo);
    // Opens the set of a related partner and keeps that partner's key as branch and code joined:
    // FILVIN "01" with CODVIN "000123" gives "01000123" in ChaveVinculo.
    const auto nome = [&](TDbDataSet& pDados, const char* pFil, const char* pCod, std::string& pChave) {
        pChave = c.FieldByName(pFil).AsString() + c.FieldByName(pCod).AsString();
        TDocumentoParceiro::AbreDoParceiro(pDados, c.FieldByName(pFil).AsString(), c.FieldByName(pCod).AsString());
    };
    nome(dm.Parceiros, "FILVIN", "CODVIN", ChaveVinculo);
    nome(dm.qrIndica, "FILGUI", "CODGUI", ChaveIndicador);
    nome(dm.qrFiador, "FILFIA", "CODFIA", ChaveFiador);
    FDocumento.PreparaSPC(filial, codigo);
    CarregaTiposARC();
    TDocumentoParceiro::AbreDoParceiro(dm.Enderecos, filial, codigo);
    // A partner without an address gets one started through the same action as the button.
    // Otherwise the highest address number is noted before the address data is shown.
    if (dm.Enderecos.RecordCount() == 0)
        btIncluiEnderecoClick();
    else {
        FDocumento.MaiorNumeroEndereco = FDocumento.MaiorEnderecoDaFilial();
        CarregaEnderecosLimite();
        MostraUsuarioProspeccao();
    }
    TDocumentoParceiro::AbreDoParceiro(dm.Parentes, filial, codigo);
    TDocumentoParceiro::AbreDoParceiro(dm.qr_clixfil, filial, codigo);
    // Kept in a member because cBoxUsuariosClick puts the box back to this state when the user
    // clicks it.
    ParceiroEhUsuario = FDocumento.EhUsuario(filial, codigo);
    {
        const QSignalBlocker bloqueio(cBoxUsuarios);
        cBoxUsuarios->setChecked(ParceiroEhUsuario);
    }
    DefineModoEdicao(true);
    // Without an address row the first test already gives true, so FLGNAC is not read from an
    // empty set.
    Brasileira(2, dm.Enderecos.RecordCount() == 0 || dm.Enderecos.FieldByName("FLGNAC").AsString() != "T");
    MostraSituacaoParceiro();
    MostraCombos();
    DBCODPAIExit();
    DBFLGTIPChange();
    for (TDbDataSet* d : {&dm.ClienteTP, &dm.EnderecoTP, &dm.qrdoe, &dm.qrdru, &dm.qrlim, &dm.qr_limxfil, &dm.qrdxc,
                          &dm.qrfxc, &dm.qrBonus, &dm.qrEndPref, &dm.qrLEndPref, &dm.qrDesCon})
        TDocumentoParceiro::AbreDoParceiro(*d, filial, codigo);
    ConfiguraCamposLivres();
    gdlimcccRowChanged();
    AjustaTitulosClasses();
    const QString imagem = QString::fromStdString(c.FieldByName("NOMIMG").AsString());
    // The row holds a path, and the file may have been moved or deleted since. In that case, or
    // with no path, an empty pixmap removes the picture of the partner shown before.
    IMGCLI->setPixmap(!imagem.isEmpty() && QFileInfo::exists(imagem) ? QPixmap(imagem) : QPixmap());
    const bool prospecta = cbProspeccao->isChecked() && P(Permissao::Prospeccao) && FDocumento.PodeAlterarParceiro();
    gbProspeccao->setEnabled(prospecta);
    const int estciv = c.FieldByName("ESTCIV").AsInteger();
    // Marital status 2 shows the spouse group for whatever type of person; status 5 shows it when
    // TipoPessoa() is 0.
    gbConjuge->setVisible(estciv == 2 || (estciv == 5 && TipoPessoa() == 0));
    FDocumento.ExpiraCredito();
    // The entity type is shown for FLGTIP "2", and the exemption box needs DETTIP "E" on top of
    // that.
    const bool entidade = c.FieldByName("FLGTIP").AsString() == "2";
    lbTipoEntidade->setVisible(entidade);
    DBDETTIP->setVisible(entidade);
    cbEntIsenta->setVisible(entidade && c.FieldByName("DETTIP").AsString() == "E");
}

// 3-5.
void TfrmParceiro::ConcluiLeitura() {
    TDbDataSet& c = dm.Clientes;
    const std::string filial = c.FieldByName("FILCLI").AsString(), codigo = c.FieldByName("CODCLI").AsString();
    FDocumento.AbreContas(filial, codigo);
    const bool prospeccao = P(Permissao::Prospeccao) && FDocumento.PodeAlterarParceiro();
    gbProspeccao->setEnabled(prospeccao);
    cbProspeccao->setEnabled(prospeccao);
    Fichario->setTabVisible(pgCreditScore, FDocumento.CreditScoreAtivo() && c.FieldByName("FLGTIP").AsInteger() == 0);
    HabilitaRelacoes();
    // The row has to be in edit before the default can be written, and a value already stored is
    // kept.
    if (c.FieldByName("EDICRE").IsNull()) {
        EditaCliente();
        c.FieldByName("EDICRE").SetAsString(CreditoManualPadrao());
    }
    // Trimming lets a code stored as "     0" take the branch below, while "000000" does not.
    // There ModoParceiroFilial is switched on after the edit mode is set; for other partners it is
    // switched off first.
    if (Trim(codigo) != "0") {
        ModoParceiroFilial(false);
        AjustaModoEdicao(true);
        MarcaCamposObrigatorios();
    } else {
        AjustaModoEdicao(true);
        ModoParceiroFilial(true);
    }
    if (dm.Enderecos.Active() && dm.Enderecos.RecordCount() > 0)
        AtualizaBotaoDesativaEndereco();
    MostraEnderecoPrincipal();
    // Whoever enters a new partner may write its observations even without the permission that an
    // existing partner requires.
    HabilitaObservacoes(P(Permissao::ObservacaoParceiro) || FDocumento.Carga.Novo);
}

void TfrmParceiro::MostraCombos() {
    // Filling the combos must not count as a choice by the user. The callers run DBFLGTIPChange
    // themselves once the values are in place.
    const QSignalBlocker b1(DBFLGTIP), b2(DBESTCIV), b3(DBCODSEX);
    TDataSet& c = dm.Clientes;
    // Null becomes -1, which selects nothing. A stored type outside the list ends the same way:
    // with three entries, 0 to 2 are selected and 3 gives -1.
    const int tipo = c.FieldByName("FLGTIP").IsNull() ? -1 : c.FieldByName("FLGTIP").AsInteger();
    DBFLGTIP->setCurrentIndex(tipo >= 0 && tipo < DBFLGTIP->count() ? tipo : -1);
    DBESTCIV->setCurrentIndex(c.FieldByName("ESTCIV").AsInteger());
    DBCODSEX->setCurrentIndex(c.FieldByName("CODSEX").AsInteger());
    DBDETTIP->SetValue(c.FieldByName("DETTIP").AsString());
    cbEntIsenta->setChecked(c.FieldByName("ENTISE").AsString() == "T");
    const std::string pais = c.FieldByName("CODPAI").AsString();
    DBCODPAI->SetValue(pais.empty() ? "1058" : pais);
    // The country and SIGEST of the address come from its row, so without one both combos keep
    // their values.
    if (dm.Enderecos.Active() && dm.Enderecos.RecordCount() > 0) {
        const std::string paisEnd = dm.Enderecos.FieldByName("CODPAI").AsString();
        DBCODPAI_END->SetValue(paisEnd.empty() ? "1058" : paisEnd);
        DBSIGESTCli->SetValue(dm.Enderecos.FieldByName("SIGEST").AsString());
    }
}

void TfrmParceiro::LeRelacoes() {
    FDocumento.LeRelacoes();
    // The letters and the boxes run in parallel: box i is ticked when letter i occurs in
    // Carga.Relacoes. A zero ends the letters, so a new letter needs its box at the same position.
    for (size_t i = 0; kLetrasRelacoes[i]; ++i) {
        const QSignalBlocker bloqueio(cBoxRelacoes[i]);
        cBoxRelacoes[i]->setChecked(FDocumento.Carga.Relacoes.find(kLetrasRelacoes[i]) != std::string::npos);
    }
}

// 1-8.
void TfrmParceiro::BtnNovoClick() {
    // Read again on each call, so a change to the INCLUI setting takes effect at once. With no
    // row, new partners are allowed; with a row, anything but "T" refuses them.
    Reabre(dm.qr_IED);
    if (dm.qr_IED.RecordCount() > 0 && dm.qr_IED.FieldByName("INCLUI").AsString() != "T") {
        Mensagem("Não é possível incluir parceiros.", "Aviso", TTipoMensagem::Erro);
        cBoxFornecedorClick();
        return;
    }
    FDocumento.DocumentoValidado.clear();
    const bool porDocumento = FDocumento.Cfg("CLIENTE_POR_DOC") == "T";
    // The validation can end in three ways. An empty document stops here, a returned code loads
    // that existing partner instead, and a document without a code goes on to create a new one.
    if (porDocumento) {
        std::string filial, codigo;
        frmValidaDocumento().Executa(filial, codigo, FDocumento.DocumentoValidado);
        if (FDocumento.DocumentoValidado.empty())
            return;
        if (!Trim(codigo).empty()) {
            PoeFilial(filial);
            EditCodigo->setText(QString::fromStdString(Trim(codigo)));
            EditCodigoExit();
            return;
        }
    }
    // Stays false until a code has been obtained, so a refusal or a cancelled numbering does not
    // leave the screen marked as holding a new partner.
    FDocumento.Carga.Novo = false;
    FDocumento.ReiniciaAcesso();
    Fichario->setCurrentIndex(pgIdentificacao);
    if (!FDocumento.Prossegue(true))
        return;
    // Without this LeCliente(true) would return at once when a partner had been in edit.
    FEmEdicao = false;
    const double novo =
        NovoCodigo(true, "CLI", "Parceiro", "", true, 6, Sessao().FilialAtual, "CODCLI", "FILCLI", dm.Clientes);
    // Zero or a negative number means that no code was obtained.
    if (novo <= 0)
        return;
    // Set before LeCliente, because ConcluiLeitura reads it to release the observations.
    FDocumento.Carga.Novo = true;
    PoeFilial(Sessao().FilialAtual);
    {
        const QSignalBlocker bloqueio(EditCodigo);
        // The number comes as a double; converting it to an integer first keeps decimals out of
        // the text, so 57 becomes "57" and is then filled to six characters.
        EditCodigo->setText(QString::fromStdString(PadLeft(std::to_string(static_cast<long long>(novo)), 6)));
    }
    LeCliente(true);
    cbAtualizaCustos->setChecked(true);
    AjustaModoEdicao(true);
    MarcaCamposObrigatorios();
    // 6. the country of the validation
    const bool estrangeiro = porDocumento && frmValidaDocumento().PaisEstrangeiro();
    const std::string pais = estrangeiro ? frmValidaDocumento().cb_PaisOrigem->Value() : std::string("1058");
    FDocumento.BtnNovoClick(estrangeiro, pais);
    // Setting a value from code does not leave the field, so the exit handlers are called by hand
    // to make the rest of the form follow the country.
    DBCODPAI->SetValue(pais);
    DBCODPAIExit();
    DBCODPAI_END->SetValue(pais);
    DBCODPAI_ENDExit();
    // 7.
    BtnHistorico->setEnabled(P(Permissao::HistoricoParceiro));
    if (porDocumento)
        AplicaConsultaDocumento(frmValidaDocumento().ConsultaCNPJ.get(), frmValidaDocumento().ConsultaCPF.get());
    dm.qr_IED.Close();
    cBoxFornecedorClick();
}

// Keeps two states apart. FEmEdicao says that a partner is loaded, and efetivo that the user may
// also change it. A user without that right gets FEmEdicao true with locked pages and the save
// button off, and can still leave for another partner by closing or starting afresh.
void TfrmParceiro::DefineModoEdicao(bool pEdicao) {
    FEmEdicao = pEdicao;
    const bool efetivo = pEdicao && FDocumento.PodeAlterarParceiro();
    if (efetivo && !FDocumento.SomenteConsulta()) {
        TravaControles(Fichario, 1);
        TravaControles(DBNOMCLI->parentWidget(), 1);
        // Follows the general release, which opens the financial controls too; this call then sets
        // them by their own permission.
        DefineEdicaoFinanceiro(FDocumento.PodeAlterarFinanceiro());
    } else {
        TravaControles(Fichario, 0);
        TravaControles(DBNOMCLI->parentWidget(), 0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{DBDATA01, DBDATA02, DBDATA03, gbOutrasDatas})
        w->setEnabled(efetivo);
    DBOBSERV->setReadOnly(!efetivo);
    for (QToolButton* b : {BtnDesfaz, OKBtn, BtnHistorico})
        b->setEnabled(efetivo);
    // Follows pEdicao and not efetivo: even a partner open for reading blocks the look-up fields,
    // so the key on screen cannot drift from the data shown.
    for (QWidget* w : std::initializer_list<QWidget*>{EditFilial, EditCodigo, BtnBusca, BtnNovo})
        w->setEnabled(!pEdicao);
    BtnDesativa->setEnabled(pEdicao && P(Permissao::DesativarParceiro));
    if (pEdicao)
        DBNOMCLI->setFocus();
    else {
        EditFilial->setFocus();
        dm.Veiculo.Close();
    }
}

void TfrmParceiro::BtnDesfazClick() {
    // Without changes the second test is not reached, so the undo goes ahead without a question.
    if (!FDocumento.HaAlteracoes() ||
        ExibeMensagem("Foram alterados dados deste parceiro. Deseja abandonar estas alterações?",
                      "Abandono de alteração", TTipoMensagem::SimNao) == idYes) {
        // Puts back the separate first name and surname fields and the width of the name field,
        // which a joined name had replaced. This applies to TipoPessoa() 0.
        if (FDocumento.NomeUnido && TipoPessoa() == 0) {
            lbNome->setText("Nome:");
            lbSobrenome->setText("Sobrenome:");
            DBNOMCLI->resize(328, DBNOMCLI->height());
            lbSobrenome->setVisible(true);
            DBULTNOM->setVisible(true);
            FDocumento.NomeUnido = false;
        }
        DefineModoEdicao(false);
        if (dm.Clientes.Active())
            LeRelacoes();
        // every change of the partner goes, not only the customer row's
        for (TDataSet* d : dm.DataSets())
            if (d->Active()) {
                // Same order as in FormClose, cancelling the row before the pending updates, but
                // the sets stay open here.
                if (IsEditing(*d))
                    d->Cancel();
                if (d->UpdatesPending())
                    d->CancelUpdates();
            }
        AjustaModoEdicao(false);
        lb_aviso->setVisible(!P(Permissao::CadastroParceiros));
        // DefineModoEdicao(false) enables BtnNovo by the edit mode alone, so the missing
        // permission has to be applied again afterwards.
        if (!P(Permissao::CadastroParceiros))
            BtnNovo->setEnabled(false);
    }
    lb_spc->setVisible(false);
}

void TfrmParceiro::MostraCliente(const std::string& pFilial, const std::string& pCodigo) {
    // Showing the screen runs FormShow first, so the combos are filled before the branch is set
    // below.
    if (!parentWidget() && !isVisible())
        show();
    raise();
    // A partner being edited is not pushed aside; the screen just comes to the front.
    if (FEmEdicao)
        return;
    PoeFilial(pFilial);
    {
        const QSignalBlocker bloqueio(EditCodigo);
        EditCodigo->setText(QString::fromStdString(Trim(pCodigo)));
    }
    EditCodigoExit();
}

// Enters the key as if it were typed: the branch goes in both as value and as text, and the
// signals of the code field are not held back, unlike in MostraCliente.
void TfrmParceiro::DigitaParceiro(const std::string& pFilial, const std::string& pCodigo) {
    EditFilial->SetValue(pFilial);
    EditFilial->setEditText(QString::fromStdString(pFilial));
    EditCodigo->setText(QString::fromStdString(pCodigo));
    EditCodigoExit();
}

void TfrmParceiro::MostraEnderecos() {
    Fichario->setCurrentIndex(pgEnderecos);
    // A hidden or disabled field cannot usefully take the focus, for instance while the pages are
    // locked.
    if (DBENDERECli->isVisible() && DBENDERECli->isEnabled())
        DBENDERECli->setFocus();
}

void TfrmParceiro::IMGCLIDblClick() {
    // With a picture present the first question is whether to delete it. Yes clears picture and
    // field and ends there; no goes on to the choice of a new file.
    if (!IMGCLI->pixmap().isNull()) {
        if (ExibeMensagem("Deseja apagar a imagem do parceiro?", "Alteração da Imagem", TTipoMensagem::SimNao) ==
            idYes) {
            IMGCLI->clear();
            EditaCliente();
            dm.Clientes.FieldByName("NOMIMG").Clear();
            return;
        }
    }
    TOpenFileRequest pedido;
    pedido.Title = "Escolha o arquivo de imagem do cliente";
    pedido.Filter = "Bitmaps|*.bmp";
    std::string arquivo;
    if (!PromptForOpenFile(pedido, arquivo))
        return;
    EditaCliente();
    const QPixmap figura(QString::fromStdString(arquivo));
    IMGCLI->setPixmap(figura);
    // A file that cannot be read as a picture gives a null pixmap, and the field is emptied
    // instead of keeping a path that shows nothing. What is stored is the path, not the picture
    // itself.
    if (figura.isNull())
        dm.Clientes.FieldByName("NOMIMG").Clear();
    else
        dm.Clientes.FieldByName("NOMIMG").SetAsString(arquivo);
}

void TfrmParceiro::cBoxClienteClick() {
    Mensagem("O parceiro será considerado como cliente se houverem vendas registradas para o mesmo!", "Parceiros",
             TTipoMensagem::Erro);
}

void TfrmParceiro::cBoxUsuariosClick() {
    Mensagem("Para definir ou não um parceiro como sendo usuário do sistema utilize o cadastro de usuários!",
             "Parceiros", TTipoMensagem::Erro);
    // The click has already changed the box, so it is set back to the state found on loading.
    const QSignalBlocker bloqueio(cBoxUsuarios);
    cBoxUsuarios->setChecked(ParceiroEhUsuario);
}

void TfrmParceiro::btIncluiParentesClick() {
    if (dm.Parentes.Active())
        dm.Parentes.Append();
}

// Enter moves on, the numeric filter and the backslash; the function keys of the tool bar.
bool TfrmParceiro::TeclaFormulario(QKeyEvent* pEvento, QWidget* pControle) {
    // A key obeys the same rule as its button: while the button is disabled nothing runs. The key
    // still counts as handled, so it does not travel on to other controls.
    const auto aciona = [this](QToolButton* pBotao, void (TfrmParceiro::*pAcao)()) {
        if (pBotao->isEnabled())
            RunGuarded([this, pAcao] { (this->*pAcao)(); });
        return true;
    };
    switch (pEvento->key()) {
    case Qt::Key_F4:
        return aciona(BtnBusca, &TfrmParceiro::btnBuscaClick);
    case Qt::Key_F10:
        return aciona(BtnNovo, &TfrmParceiro::BtnNovoClick);
    case Qt::Key_F6:
        return aciona(BtnDesativa, &TfrmParceiro::btnDesativaClick);
    case Qt::Key_F12:
        return aciona(OKBtn, &TfrmParceiro::OKBtnClick);
    case Qt::Key_Escape:
        // Escape undoes first and closes the screen when there is nothing to undo. Inside an MDI
        // area the surrounding subwindow is closed, so no empty frame is left behind.
        if (BtnDesfaz->isEnabled())
            RunGuarded([this] { BtnDesfazClick(); });
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Multi-line text boxes are neither of these types, so Enter keeps making a new line
        // there.
        if (qobject_cast<QLineEdit*>(pControle) || qobject_cast<QCheckBox*>(pControle)) {
            focusNextChild();
            return true;
        }
        return false;
    default:
        break;
    }
    const QString texto = pEvento->text();
    // Arrows and other keys without a character have an empty text and go on to the control
    // untouched.
    if (texto.size() != 1 || !pControle)
        return false;
    char32_t tecla = texto.at(0).unicode();
    // Reporting the backslash as handled keeps it out of the fields.
    if (tecla == U'\\')
        return true;
    // The filter answers by changing tecla: 0 drops the key silently, 7 drops it with a beep, and
    // other values let it through.
    FiltraTeclaNumerica(tecla, pControle);
    if (tecla == 0 || tecla == 7) {
        if (tecla == 7)
            QApplication::beep();
        return true;
    }
    return false;
}

// Here the control is taken from the current focus, and what TeclaFormulario does not handle gets
// the normal Qt treatment.
void TfrmParceiro::keyPressEvent(QKeyEvent* pEvento) {
    if (!TeclaFormulario(pEvento, QApplication::focusWidget()))
        QWidget::keyPressEvent(pEvento);
}
