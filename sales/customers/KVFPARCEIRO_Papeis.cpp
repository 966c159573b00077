// The partner's roles: which boxes may be changed, the supplier and carrier options, the tables that hold a role
// in use, and the browse and edit looks of the form.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/uTreeViewKorvel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// Index of each role box in cBoxRelacoes (the order of kLetrasRelacoes).
int Papel(char pLetra) {
    // The result is used directly as an index into cBoxRelacoes, so callers must pass letters that
    // kLetrasRelacoes holds; any other gives -1. The scan relies on the closing zero of the
    // letters.
    for (int i = 0; kLetrasRelacoes[i]; ++i)
        if (kLetrasRelacoes[i] == pLetra)
            return i;
    return -1;
}

void Marca(QCheckBox* pCaixa, bool pMarcado) {
    // With signals on, showing a row's value would fire toggled, and the handler in MontaPapeis
    // would treat it as a change. The blocker restores the signals when it goes out of scope.
    const QSignalBlocker bloqueio(pCaixa);
    pCaixa->setChecked(pMarcado);
}

} // namespace

void TfrmParceiro::MontaPapeis() {
    QWidget* p = Paginas[pgIdentificacao];
    ck_pedele = new QCheckBox(QString::fromUtf8("Pedido Eletrônico"), p);
    ck_pedele->setObjectName("ck_pedele");
    ck_pedele->move(240, 308);
    DB_REGESP = new QCheckBox("Regime Especial?", p);
    DB_REGESP->setObjectName("DB_REGESP");
    DB_REGESP->move(390, 308);
    lbRNTC = new QLabel("RNTC:", p);
    lbRNTC->setObjectName("lbRNTC");
    lbRNTC->setGeometry(530, 308, 40, 22);
    DBCOD_RNTC = new TDbEdit(p);
    DBCOD_RNTC->setObjectName("DBCOD_RNTC");
    DBCOD_RNTC->SetDataField(&dm.Clientes, "COD_RNTC");
    // short of the prospection box beside it
    DBCOD_RNTC->setGeometry(572, 306, 80, 24);
    // the two boxes show and write their 'T'/'F' columns
    const auto grava = [this](QCheckBox* pCaixa, const char* pCampo) {
        // toggled, unlike clicked, also answers setChecked. When cBoxFornecedorClick unticks these
        // boxes, their columns are therefore written as well. Loading and an empty table are left
        // out.
        connect(pCaixa, &QCheckBox::toggled, this, [this, pCampo](bool pMarcado) {
            if (FCarregando || !dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
                return;
            // A column that already holds the box's value is left alone, so the record is not put
            // into edit for nothing.
            if (dm.Clientes.FieldByName(pCampo).AsString() == (pMarcado ? "T" : "F"))
                return;
            EditaCliente();
            dm.Clientes.FieldByName(pCampo).SetAsString(pMarcado ? "T" : "F");
        });
    };
    grava(ck_pedele, "PEDELE");
    grava(DB_REGESP, "REGESP");
    // Brings the boxes in line with the current row. Field changes are ignored, since the boxes
    // write these fields themselves. With no row both boxes are cleared.
    FLigaPapeis = TDataLink(dm.Clientes, [this](TDataEvent pEvento, TField*) {
        if (pEvento == deFieldChange || !dm.Clientes.Active())
            return;
        const bool linha = dm.Clientes.RecordCount() > 0;
        Marca(ck_pedele, linha && dm.Clientes.FieldByName("PEDELE").AsString() == "T");
        Marca(DB_REGESP, linha && dm.Clientes.FieldByName("REGESP").AsString() == "T");
        // the partner codes belong to pharmacies and to partners with electronic requests
        Fichario->setTabVisible(pgMeuCodigo, Sessao().TIPFAR || ck_pedele->isChecked());
    });
    // clicked answers only the user, so the questions asked in ck_pedeleClick do not appear when
    // the code changes the box.
    connect(ck_pedele, &QCheckBox::clicked, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { ck_pedeleClick(); });
    });
    connect(cBoxRelacoes[Papel('T')], &QCheckBox::clicked, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { cBoxTransportadorClick(); });
    });
}

void TfrmParceiro::HabilitaRelacoes() {
    const bool pode = FDocumento.PodeAlterarParceiro();
    const bool especial = Sessao().Permitido(Permissao::RelacoesEspeciais);
    const bool basico = especial || Sessao().Permitido(Permissao::RelacoesBasicas);
    for (char l : std::string("MFTRI"))
        cBoxRelacoes[Papel(l)]->setEnabled(basico && pode);
    for (char l : std::string("AONXC"))
        cBoxRelacoes[Papel(l)]->setEnabled(especial && pode);
    cbAtualizaCustos->setVisible(especial && pode);
}

void TfrmParceiro::cBoxFornecedorClick() {
    QCheckBox* fornecedor = cBoxRelacoes[Papel('F')];
    // Dropping the supplier role takes the options that depend on it along: electronic requests,
    // use of the reference and the special regime.
    if (!fornecedor->isChecked()) {
        if (ck_pedele->isChecked()) {
            // A pharmacy is not asked, as its partner-code page does not depend on the box. For
            // others a refusal ticks the supplier box again, with signals blocked, and leaves
            // before anything else has changed.
            if (Sessao().TIPFAR || ConfirmaRemocaoMeuCodigo()) {
                // setChecked does not emit clicked, so ck_pedeleClick does not run; that is why
                // cbUsaReferencia is cleared here too.
                ck_pedele->setChecked(false);
                cbUsaReferencia->setChecked(false);
            } else {
                Marca(fornecedor, true);
                return;
            }
        }
        DB_REGESP->setChecked(false);
    }
    const bool marcado = fornecedor->isChecked();
    DB_REGESP->setEnabled(marcado);
    ck_pedele->setEnabled(marcado);
    // The group is looked up by name and may not exist, in which case there is nothing to show or
    // hide.
    if (auto* obs = findChild<QWidget*>("gbObsFor"))
        obs->setVisible(marcado);
}

void TfrmParceiro::ck_pedeleClick() {
    // Pharmacies keep the partner-code page in all cases, so the question and the switching of the
    // tab concern only the others.
    if (!Sessao().TIPFAR) {
        if (ck_pedele->isChecked())
            Fichario->setTabVisible(pgMeuCodigo, true);
        else if (ConfirmaRemocaoMeuCodigo())
            Fichario->setTabVisible(pgMeuCodigo, false);
        else
            return;
    }
    // The reference option is meaningful only with electronic requests: it is locked without them
    // and must not stay ticked.
    cbUsaReferencia->setEnabled(ck_pedele->isChecked());
    if (!ck_pedele->isChecked())
        cbUsaReferencia->setChecked(false);
}

// Besides the click, AjustaModoEdicao calls this when it opens the edit look, so that DBCOD_RNTC
// follows the carrier box from the start.
void TfrmParceiro::cBoxTransportadorClick() {
    if (cBoxRelacoes[Papel('T')]->isChecked()) {
        DBCOD_RNTC->setEnabled(true);
        SetControlColor(DBCOD_RNTC, clWindow);
        return;
    }
    // A partner that is not a carrier keeps no code: the column is cleared, not just locked.
    // EditaCliente comes first because the row has to be in edit before a field changes.
    if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0) {
        EditaCliente();
        dm.Clientes.FieldByName("COD_RNTC").Clear();
    }
    DBCOD_RNTC->setEnabled(false);
    SetControlColor(DBCOD_RNTC, clBtnFace);
}

// Browse look: only branch and code typed, the pages locked. Edit look: the pages open, the identity fields
// coloured by whether they must be filled.
void TfrmParceiro::AjustaModoEdicao(bool pEdicao) {
    const bool pode = FDocumento.PodeAlterarParceiro();
    // Asking for the edit look is not enough: with pEdicao true but a partner that may not be
    // changed, travado is still true and the browse look is applied.
    const bool travado = !(pEdicao && pode);
    const auto cor = [](QWidget* pControle, const QColor& pCor) {
        if (pControle)
            SetControlColor(pControle, pCor);
    };
    // controls of other pages are coloured when they are there
    const auto achado = [this](const char* pNome) { return findChild<QWidget*>(pNome); };
    const std::vector<QWidget*> credito{DBLIMMAX, DBPREMAX, tvPontos, DBSugestoes};
    // Someone browsing the credit score page stays on it, with its fields greyed. In all other
    // cases, locked ones included, the form goes back to the first page and the credit fields get
    // the open look.
    if (travado && Fichario->currentIndex() == pgCreditScore) {
        for (QWidget* w : credito)
            cor(w, clBtnFace);
        DBEDICRE->setEnabled(false);
    } else {
        Fichario->setCurrentIndex(pgIdentificacao);
        for (QWidget* w : credito)
            cor(w, clWindow);
        DBEDICRE->setEnabled(true);
    }
    // The role boxes share one parent, taken from the first, so cBoxRelacoes must be filled by
    // now. Disabling that parent locks them all at once, without touching what HabilitaRelacoes
    // set for each.
    QWidget* papeis = cBoxRelacoes.front()->parentWidget();
    std::vector<QWidget*> janela{DBFLGTIP, DBESTCIV, DBCODSEX, DBPOREMP, DBTIPEMP, DBDATOPE, DBDATNAS, DBCODCRC,
                                 DBNUMDOC, EditDoc,  DBINSEST, DBID_DAT, DBID_ORG, DBID_EST, IMGCLI};
    // Names not found add null entries to the list; cor skips them, so the lists need no checks of
    // their own.
    for (const char* n : {"dbCONBOL", "DBNOMTRA", "edFilVin", "edCodVin", "edCodExt", "DBCATEGORIA1", "DBCATEGORIA2",
                          "DBCATEGORIA3", "cbRepas"})
        janela.push_back(achado(n));
    std::vector<QWidget*> obrigatorios{DBDETTIP, DBNOMCLI, DBULTNOM, DBCODPAI, achado("cb_isento")};
    std::vector<QWidget*> prospeccao{achado("dt_DePP"), achado("dt_AtePP"), achado("cb_UsuPP")};
    if (travado) {
        // Branch and code look the other way round from the rest: open while the form is locked,
        // greyed while a partner is being edited.
        cor(EditFilial, clWindow);
        cor(EditCodigo, clWindow);
        Fichario->setEnabled(false);
        papeis->setEnabled(false);
        for (auto* lista : {&janela, &obrigatorios, &prospeccao})
            for (QWidget* w : *lista)
                cor(w, clBtnFace);
        cor(DBCOD_RNTC, clBtnFace);
    } else {
        cor(EditFilial, clBtnFace);
        cor(EditCodigo, clBtnFace);
        Fichario->setEnabled(true);
        DBNOMCLI->parentWidget()->setEnabled(true);
        papeis->setEnabled(true);
        for (QWidget* w : obrigatorios)
            cor(w, clInfoBk);
        cor(DBCODPAI_END, clInfoBk);
        for (QWidget* w : janela)
            cor(w, clWindow);
        // Comes after the general colouring so that DBCOD_RNTC ends up with the state the carrier
        // box calls for.
        cBoxTransportadorClick();
        if (cbProspeccao->isChecked() && Sessao().Permitido(Permissao::Prospeccao))
            for (QWidget* w : prospeccao)
                cor(w, clWindow);
    }
    cor(DBTIPLOGCli, clBtnFace);
    // Must come after the locking above, which disables the tabs. A partner that may not be
    // changed can still be paged through, while the role boxes stay locked by their own parent.
    if (!pode)
        Fichario->setEnabled(true);
    auto* naoDiv = findChild<QCheckBox*>("DBNAODIV");
    // Open only when DBNAODIV exists and is ticked; a missing box counts as not ticked.
    cor(achado("ed_limiteche"), naoDiv && naoDiv->isChecked() ? clWindow : clBtnFace);
}
