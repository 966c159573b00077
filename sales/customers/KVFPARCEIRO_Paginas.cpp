// The rules of switching pages of the partner screen, and the credit-bureau page's normalisation.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"

#include <QComboBox>
#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Marks the tab bar's own input: the page rules answer the user's switch, not the screen's own moves between pages
// (a save's error shows its page without them).
class TEntradaUsuario final : public QObject {
public:
    // Keeps a reference to the caller's flag, not a copy, so the flag must live as long as the
    // filter. Here it is a member of the form, and the filter belongs to Fichario.
    TEntradaUsuario(QObject* pDono, bool& pMarca) : QObject(pDono), marca_(pMarca) {}
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        switch (pEvento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::Wheel: {
            // The former value is put back instead of false, so an input event handled inside
            // another one does not clear the mark of the outer one.
            const bool antes = marca_;
            marca_ = true;
            // The event is delivered from here so that currentChanged, which fires during the
            // delivery, finds the mark set. Calling event() directly bypasses the filters and
            // cannot recurse into this one. Returning true keeps Qt from delivering the event a
            // second time.
            const bool tratado = pObjeto->event(pEvento);
            marca_ = antes;
            return tratado;
        }
        default:
            return false;
        }
    }

private:
    bool& marca_;
};

} // namespace

// Must run after the financial page's controls have been created, because it moves the children it
// finds into PnlFinanceiro; the rules in PaginaFinanceiro enable or disable that panel.
void TfrmParceiro::MontaRegrasPaginas() {
    // the general financial controls in one panel that the page's rules enable as a whole
    QWidget* pagina = Paginas[pgFinanceiro];
    PnlFinanceiro = new QWidget(pagina);
    PnlFinanceiro->setObjectName("PnlFinanceiro");
    PnlFinanceiro->setGeometry(0, 0, 780, 330);
    for (QObject* o : pagina->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w != PnlFinanceiro) {
            // Changing the parent moves a widget to (0,0), so its place is saved first. The panel
            // starts at the page's own origin, so the same coordinates still fit.
            const QRect lugar = w->geometry();
            w->setParent(PnlFinanceiro);
            w->setGeometry(lugar);
        }
    BtnProtege->setToolTip("Permitir acesso mediante senha");
    BtnHistorico->setToolTip("Abre a tela de histórico.");
    connect(BtnProtege, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnProtegeClick(); }); });
    connect(BtnHistorico, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnHistoricoClick(); }); });
    Fichario->tabBar()->installEventFilter(new TEntradaUsuario(Fichario, FTrocaUsuario));
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int pPagina) {
        // currentChanged also fires for setCurrentIndex, hence the mark. The mark stays set while
        // a rule runs, so a rule that itself moves to another page enters FicharioChange again for
        // that page.
        if (FTrocaUsuario && !FCarregando)
            RunGuarded([this, pPagina] { FicharioChange(pPagina); });
    });
}

// Steps 1 to 9, for the page that became active.
void TfrmParceiro::FicharioChange(int pPagina) {
    // Code "0" takes the contact and vehicle rules out and limits the financial one. The code is
    // trimmed, so "0 " counts as well.
    const bool filial = Trim(Codigo()) == "0";
    if (pPagina == pgSPC)
        Ficha4Show();
    if (pPagina == pgParentes && !filial)
        PaginaContatos();
    if (pPagina == pgEnderecos)
        PaginaEnderecos();
    if (pPagina == pgFinanceiro)
        PaginaFinanceiro(filial);
    if (pPagina == pgContaCorrente)
        PaginaContaCorrente();
    // PaginaEnderecos has run just before and may have led elsewhere, so the page really shown is
    // asked again instead of trusting pPagina.
    if (pPagina == pgEnderecos && Fichario->currentIndex() == pgEnderecos)
        MostraARCEndereco();
    if (pPagina == pgVeiculos && !filial)
        PaginaVeiculos();
    if (pPagina == pgBonus)
        PaginaBonus();
    if (pPagina == pgAcordos)
        PaginaAcordos();
    // Once ConfiguraPersonalizado has loaded the characterisation it sets
    // FCaracterizacaoCarregada, and later visits skip it. This keeps answers not yet saved from
    // being read over. Outside edit mode nothing is loaded.
    if (pPagina == pgPersonalizado && !FCaracterizacaoCarregada && FEmEdicao)
        ConfiguraPersonalizado(false);
}

void TfrmParceiro::VoltaPrimeiraPagina() {
    Fichario->setCurrentIndex(pgIdentificacao);
}

// 1.
void TfrmParceiro::PaginaContatos() {
    // A new partner stands in for the permission but not for PodeAlterarParceiro: without the
    // latter the contacts are locked in either case.
    const bool pode =
        (Sessao().Permitido(Permissao::ConsultaParceiro) || FDocumento.Carga.Novo) && FDocumento.PodeAlterarParceiro();
    gdParentes->SetReadOnly(!pode);
    // The grid is open, but its classification column stays locked. It is named both ways, as
    // IdentificadorBanco gives it and literally, so that either column name is covered.
    if (pode)
        for (const std::string& nome : {vendalo::IdentificadorBanco("CLASSIFICACAO"), std::string("CLASSIFICACAO")})
            gdParentes->SetColumnReadOnly(nome, true);
    HabilitaControles(gdParentes, pode);
    HabilitaControles(PnlConjuge, pode);
    btIncluiParentes->setEnabled(pode);
    btExcluiParentes->setEnabled(pode);
    // The colouring of required fields below would make locked fields look open, so the locked
    // page stops here.
    if (!pode) {
        AtualizaCoresCampos(PnlConjuge);
        return;
    }
    // Marks a field as required when its setting is "T"; with pSoFisica the setting counts only
    // while TipoPessoa() is 0. With type 1 and both settings "T", DBDOCCON stays in the window
    // colour while DBCONJUGCli is highlighted.
    const auto cor = [this](QWidget* pCampo, const char* pConfiguracao, bool pSoFisica) {
        const bool exige = FDocumento.Cfg(pConfiguracao) == "T" && (!pSoFisica || TipoPessoa() == 0);
        SetControlColor(pCampo, exige ? clInfoBk : clWindow);
    };
    cor(DBDOCCON, "CLI_DOCCON", true);
    cor(DBNASCONCli, "CLI_NASCON", true);
    cor(DBCONJUGCli, "CLI_CONJUG", false);
    for (QWidget* w : std::initializer_list<QWidget*>{DBSexCon, DBDDTCON, DBTELCON2, DBE_MCON})
        cor(w, "CLI_CONTAT", false);
}

// 2.
void TfrmParceiro::PaginaEnderecos() {
    // The document is told of the entry, with the current person type, before it is asked about
    // the preferred addresses.
    FDocumento.EntraEnderecos(DBFLGTIP->currentIndex());
    const bool preferencial = FDocumento.LiberaEnderecosPreferenciais();
    for (QWidget* w : std::initializer_list<QWidget*>{gdEndPref, btIncluiEndPref, btExcluiEndPref})
        if (w)
            w->setEnabled(preferencial);
    // The button may be absent, as may the three controls above, so each is tested before use.
    if (bt_desativaend)
        bt_desativaend->setEnabled(Sessao().Permitido(Permissao::DesativarEndereco));
}

// 3.
void TfrmParceiro::PaginaFinanceiro(bool pFilial) {
    const TDocumentoParceiro::TAcessoPagina acesso = FDocumento.AcessoFinanceiro();
    if (acesso == TDocumentoParceiro::tsAltera) {
        // For code "0" with full access the panel and the default combos keep the state they had.
        if (!pFilial) {
            const bool pode = FDocumento.PodeAlterarParceiro();
            PnlFinanceiro->setEnabled(pode);
            const struct {
                QWidget* Combo;
                bool Permitido;
            } padroes[] = {{cmbPlanos, Sessao().Permitido(Permissao::AlterarPlanoPadrao) &&
                                           Sessao().Permitido(Permissao::AlterarPlanoPadraoCliente)},
                           {cmbPortador, Sessao().Permitido(Permissao::AlterarPortadorPadrao)},
                           {cmbVendedor, Sessao().Permitido(Permissao::AlterarVendedorPadrao)}};
            // Each default needs its own permission besides the right to change the partner; the
            // plan needs two. With AlterarPlanoPadrao but not AlterarPlanoPadraoCliente, cmbPlanos
            // is disabled and greyed while the other two follow their own permissions.
            for (const auto& p : padroes) {
                p.Combo->setEnabled(p.Permitido && pode);
                SetControlColor(p.Combo, p.Permitido && pode ? clWindow : clBtnFace);
            }
        }
    } else {
        // Only consultation locks the panel here. Any other restricted access leaves it as it was,
        // and both cases go on to the notice.
        if (acesso == TDocumentoParceiro::tsConsulta)
            PnlFinanceiro->setEnabled(false);
        FDocumento.AvisaFinanceiro(acesso);
    }
    // the sales and purchase settings sit beside the panel, in pages of their own: they follow it
    for (const char* nome : {"tsVendas", "tsCompras"})
        if (QWidget* w = pg_fin->findChild<QWidget*>(nome))
            w->setEnabled(PnlFinanceiro->isEnabled());
    // The row is tested before the field is read. A discount other than zero highlights the
    // discount type; zero, or no row, gives the normal colour.
    const bool desconto =
        dm.Clientes.Active() && dm.Clientes.RecordCount() > 0 && dm.Clientes.FieldByName("DESCON").AsFloat() != 0;
    SetControlColor(cbTipoDesconto, desconto ? clInfoBk : clWindow);
}

// 4.
void TfrmParceiro::PaginaContaCorrente() {
    const TDocumentoParceiro::TAcessoPagina acesso = FDocumento.AcessoFinanceiro();
    QWidget* pagina = Paginas[pgContaCorrente];
    // Full access ends here without the notice. The page is only ever opened in this branch: a
    // partner that may not be changed leaves it in its present state.
    if (acesso == TDocumentoParceiro::tsAltera) {
        if (FDocumento.PodeAlterarParceiro())
            pagina->setEnabled(true);
        return;
    }
    if (acesso == TDocumentoParceiro::tsConsulta)
        pagina->setEnabled(false);
    FDocumento.AvisaContaCorrente(acesso);
}

// 6: the vehicles page.
void TfrmParceiro::PaginaVeiculos() {
    // EntraVeiculos is called first and in every case, even when PodeAlterarParceiro then refuses.
    // Both must agree, otherwise the page is locked below. Nothing in this method opens it again.
    const bool permitido = FDocumento.EntraVeiculos();
    if (permitido && FDocumento.PodeAlterarParceiro())
        return;
    SetControlColor(grVeiculo, clBtnFace);
    grVeiculo->SetReadOnly(true);
    grVeiculo->setEnabled(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btIncluiVeiculo, btExcluiVeiculo, bt_Inverter, bt_Marca, bt_Desmar})
        w->setEnabled(false);
}

// The credit-bureau page shown: its flags normalised.
void TfrmParceiro::Ficha4Show() {
    FDocumento.NormalizaSPC();
}
