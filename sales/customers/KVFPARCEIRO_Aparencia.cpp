// The partner screen's field looks: required fields from the branch configuration, and the branch itself (code 0)
// with everything locked but its credit limit and CNAE.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/TravaControles.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace {

// How a control's look is decided: a KV_CFG switch that must be exactly 'T', a system parameter of the branch that
// must be exactly 2, or always required.
enum TRegraObrigatorio { roConfiguracao, roParametro, roSempre };

// One row of the table in MarcaCamposObrigatorios. The control is reached through a captureless
// lambda, so the table can be static constexpr while the form is supplied when the row is painted.
// Chave is null in the roSempre rows, which are decided without reading it.
struct TCampoObrigatorio {
    QWidget* (*Controle)(TfrmParceiro&);
    const char* Chave;
    TRegraObrigatorio Regra;
};

// The data controls a user without the right to register sees not editable, page by page; a control this
// installation does not build is passed over. The credit-bureau page is painted whole.
constexpr const char* kCamposSomenteLeitura[] = {
    // identification
    "DBFLGTIP",
    "DBESTCIV",
    "DBCODSEX",
    "DBDATNAS",
    "DBNUMDOC",
    "EditDoc",
    "DBINSEST",
    "DBID_DAT",
    "DBID_ORG",
    "DBID_EST",
    "DBCATEGORIA1",
    "DBCATEGORIA2",
    "DBCATEGORIA3",
    "edCodExt",
    "DBPOREMP",
    "DBTIPEMP",
    "DBCODPAI",
    "DBCODCRC",
    // addresses
    "DBE_MAIL",
    "DBDDDCEL",
    "DBNUMCEL",
    "DBCODCEPCli",
    "DBCODLOGCli",
    "DBTIPLOGCli",
    "DBNOMCIDCli",
    "DBCODIBG",
    "DBCODIBGCli",
    "DBSIGESTCli",
    "DBENDERECli",
    "DBESTRANCli",
    "DBNUMEROCli",
    "DBCOMPLECli",
    "DBREGAR",
    "cbRegiao",
    "DBBAIRROCli",
    "DBNUMFON",
    "DBINSESTEND",
    "DBNUMDOCEND",
    "DBINSMUNEND",
    // financial
    "DBVALOR1",
    "DBVALLIM",
    "DBDATA01",
    "DBDATA02",
    "DBDATA03",
    "dbCONBOL",
    "cb_isento",
    "DBCODNAE",
    "cmbPlanos",
    "cmbPortador",
    "cmbVendedor",
    // spouse and contacts
    "cb_FilCon",
    "cd_CodCon",
    "DBCONJUGCli",
    "DBE_MCON",
    "DBDOCCON",
    "DBSexCon",
    "DBNASCONCli",
    "DBDDTCON",
    "DBTELCON2",
    "DBDDCCON",
    "DBCELCON",
    // notes, billing form, credit score
    "edOBSOUT",
    "reOBSERV",
    "DBOBSERV",
    "DBGLOBAL",
    "tvPontos",
    "DBSugestoes",
    // grids
    "gd_Enderecos",
    "gdEndPref",
    "gdParentes",
    "grVeiculo",
    "gdlimccc",
    "grPortadorFil",
    "gddatas",
    "gdfxc",
    "gridBonus",
    "gdDesconto",
};

// Tells the controls that hold data from labels, buttons and frames by their type, for the page
// that PintaCamposSomenteLeitura paints whole.
bool ControleDeDados(const QWidget* pControle) {
    const QWidget* pai = pControle->parentWidget();
    // the line edit inside a combo or a spin box is the outer control's
    if (pai && (qobject_cast<const QComboBox*>(pai) || qobject_cast<const QAbstractSpinBox*>(pai)))
        return false;
    // QTextEdit and QPlainTextEdit are both tested because neither derives from the other; grids,
    // lists and trees come in through QAbstractItemView.
    return qobject_cast<const QLineEdit*>(pControle) || qobject_cast<const QComboBox*>(pControle) ||
           qobject_cast<const QAbstractSpinBox*>(pControle) || qobject_cast<const QTextEdit*>(pControle) ||
           qobject_cast<const QPlainTextEdit*>(pControle) || qobject_cast<const QCheckBox*>(pControle) ||
           qobject_cast<const QAbstractItemView*>(pControle);
}

// Sets the required colour or puts the normal one back, so a repeated call also clears a mark that
// no longer applies. A control that was not built may be passed as null.
void Pinta(QWidget* pControle, bool pObrigatorio) {
    if (pControle)
        SetControlColor(pControle, pObrigatorio ? clInfoBk : clWindow);
}

} // namespace

// Recomputes the required look of the fields from the configuration on each call. It colours
// controls and does not itself reject an empty field. The last step can change data, though: it
// may put the address row in edit state and clear its country.
void TfrmParceiro::MarcaCamposObrigatorios() {
    TDbConnection& db = dm.Conexao();
    // The configurable fields in the order they are painted; the street, the state registration and the postal code
    // have rules of their own, below.
    static constexpr TCampoObrigatorio kCamposObrigatorios[] = {
        {[](TfrmParceiro& f) -> QWidget* { return f.DBDATA01; }, "DATA1", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBDATA02; }, "DATA2", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBDATA03; }, "DATA3", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBCODSEX; }, "CLI_CODSEX", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBESTCIV; }, "CLI_ESTCIV", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBDATNAS; }, "CLI_DATNAS", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBDOCCON; }, "CLI_DOCCON", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBNASCONCli; }, "CLI_NASCON", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBE_MAIL; }, "OBRIG_EMAIL", roParametro},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBNUMCEL; }, "OBRIG_CELULAR", roParametro},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBSIGESTCli; }, nullptr, roSempre},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBNOMCIDCli; }, nullptr, roSempre},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBCODIBG; }, nullptr, roSempre},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBCONJUGCli; }, "CLI_CONJUG", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBSexCon; }, "CLI_CONTAT", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBDDTCON; }, "CLI_CONTAT", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBTELCON2; }, "CLI_CONTAT", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBE_MCON; }, "CLI_CONTAT", roConfiguracao},
        {[](TfrmParceiro& f) -> QWidget* { return f.DBNUMDOC; }, "USADOC", roConfiguracao},
    };
    // Each row is decided independently. The four CLI_CONTAT rows share one switch, so the
    // contact's fields change colour together.
    for (const TCampoObrigatorio& c : kCamposObrigatorios) {
        bool obrigatorio = c.Regra == roSempre;
        if (c.Regra == roConfiguracao)
            obrigatorio = FDocumento.Cfg(c.Chave) == "T";
        else if (c.Regra == roParametro) {
            // The parameter is read for the branch of the current session. It may not exist, hence
            // the test of p before its value is used; a missing parameter, or a value such as 1,
            // leaves the field unmarked.
            const auto p = TFabricaParamCfgSistema::GetParametroNum(db, c.Chave, Sessao().FilialAtual, "", "", "");
            obrigatorio = p && p->Valor.ToDouble() == 2;
        }
        Pinta(c.Controle(*this), obrigatorio);
    }
    // the street of a foreign address
    const bool rua = DBCODPAI_END->currentText().toUpper() != "BRASIL" && FDocumento.Cfg("CLI_ENDERE") == "T";
    // An empty country text differs from BRASIL and so counts as foreign here. When the street is
    // not required the house number is reset with it; when it is required the number keeps the
    // colour it had.
    Pinta(DBENDERECli, rua);
    if (!rua)
        Pinta(DBNUMEROCli, false);
    // the state registration or RG, unless the stored partner is a foreigner
    if (FDocumento.Cfg("CLI_INSEST") == "T") {
        // Reads the saved row rather than dm.Clientes, so a nationality changed on the screen but
        // not yet saved has no effect on the colour.
        TDbQuery q(&db);
        q.SQL().Add("SELECT ESTRAN FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        q.ParamByName("FILCLI").SetAsString(Filial());
        // The key is compared at a width of six characters: a code typed as 42 is trimmed and then
        // padded on the left before the search.
        q.ParamByName("CODCLI").SetAsString(PadLeft(Trim(Codigo()), 6));
        q.Open();
        // A partner with no saved row, or with a null ESTRAN, is taken as not foreign, so the
        // field is painted as required for a partner still being registered.
        const bool estrangeiro =
            !q.IsEmpty() && !q.FieldByName("ESTRAN").IsNull() && q.FieldByName("ESTRAN").AsString() != "F";
        Pinta(DBINSEST, !estrangeiro);
    } else {
        Pinta(DBINSEST, false);
    }
    if (FDocumento.Cfg("CLI_CODCEP") == "T") {
        Pinta(DBCODCEPCli, true);
    } else {
        // Turning the rule off resets DBCODLOGCli too; turning it on leaves that control's colour
        // alone.
        Pinta(DBCODCEPCli, false);
        Pinta(DBCODLOGCli, false);
    }
    // a foreign address that names Brazil loses its country
    TDataSet& e = dm.Enderecos;
    // Active and IsEmpty come first because the fields can be read only from an open row. FLGNAC
    // 'T' is the value Brasileira writes for a foreign address.
    if (e.Active() && !e.IsEmpty() && e.FieldByName("FLGNAC").AsString() == "T" &&
        e.FieldByName("CODPAI").AsString() == "1058") {
        if (!IsEditing(e))
            e.Edit();
        // The change stays pending in the row; it is not posted here.
        e.FieldByName("CODPAI").Clear();
    }
}

// Works by object name, so a control renamed without its entry in the list keeps its old colour.
// Just the colour is set here, not the enabled state.
void TfrmParceiro::PintaCamposSomenteLeitura() {
    for (const char* nome : kCamposSomenteLeitura)
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nome)))
            SetControlColor(w, clBtnFace);
    // The editors of this page are created at run time by MontaCamposSPC, one for each column, so
    // they are picked by type instead of being listed by name.
    if (QWidget* spc = Paginas[pgSPC])
        for (QWidget* w : spc->findChildren<QWidget*>())
            if (ControleDeDados(w))
                SetControlColor(w, clBtnFace);
}

// Turns the branch look on or off in four ordered steps: type, locks, colours, exceptions. The
// colours are read from the enabled state the locks leave behind, and the exceptions must come
// last or the locks would close them again.
void TfrmParceiro::ModoParceiroFilial(bool pAtivo) {
    TDataSet& c = dm.Clientes;
    // 1.
    if (pAtivo) {
        // The item is added only when missing, so entering the mode twice does not duplicate it.
        if (DBFLGTIP->findText("Filial") < 0)
            DBFLGTIP->addItem("Filial");
        DBFLGTIP->setCurrentIndex(DBFLGTIP->findText("Filial"));
        if (c.Active() && !c.IsEmpty()) {
            if (!IsEditing(c))
                c.Edit();
            // Type 5 goes straight into the row, independent of the position "Filial" has in the
            // combo. It needs an open, non-empty dataset and is left unposted.
            c.FieldByName("FLGTIP").SetAsInteger(5);
        }
    }
    // 2.
    const int trava = pAtivo ? 0 : 1;
    // Of the credit-bureau page just the pnSPC1 panel is listed. A page that was not built is null
    // and is skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{Paginas[pgIdentificacao], Paginas[pgEnderecos],
                                                      Paginas[pgFinanceiro], pnSPC1, Paginas[pgCreditScore], gbConjuge})
        if (w)
            TravaControles(w, trava);
    // the branch cannot be deactivated; any other partner as the deactivation right says
    BtnDesativa->setEnabled(!pAtivo && Sessao().Permitido(Permissao::DesativarParceiro));
    // 3.
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool dados = dynamic_cast<TDbEdit*>(w) || dynamic_cast<TDbGrid*>(w) || dynamic_cast<TDbMemo*>(w) ||
                           dynamic_cast<TLookupComboBox*>(w) || dynamic_cast<TMappedComboBox*>(w);
        if (!dados)
            continue;
        // Every enabled data control goes back to the window colour, which also wipes required
        // marks painted before this call. Outside branch mode, disabled controls keep the colour
        // they have.
        if (w->isEnabled())
            SetControlColor(w, clWindow);
        else if (pAtivo)
            SetControlColor(w, clBtnFace);
    }
    // 4.
    if (pAtivo && FDocumento.PodeAlterarParceiro()) {
        // The limit is reopened only for an exact 'F'; an empty setting keeps it locked. The CNAE
        // below does not depend on this switch, just on the right to change partners.
        if (FDocumento.Cfg("LIMCREDITO_SOMALIM") == "F") {
            for (QWidget* w : std::initializer_list<QWidget*>{DBVALOR1, DBVALLIM}) {
                // In Qt a child stays disabled while an ancestor is disabled, so this takes effect
                // only if the lock left the page itself enabled.
                w->setEnabled(true);
                SetControlColor(w, clWindow);
            }
            // The label is found by its visible caption, so changing that text means changing it
            // here as well.
            for (QLabel* l : Paginas[pgFinanceiro]->findChildren<QLabel*>())
                if (l->text() == "Limite de Crédito:")
                    l->setEnabled(true);
        }
        DBCODNAE->setEnabled(true);
        SetControlColor(DBCODNAE, clWindow);
    }
}
