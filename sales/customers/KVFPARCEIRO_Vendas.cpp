// The partner's prospecting: the box, its dates and the prospecting user stored by its key.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVDDOMIN.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// Builds the prospecting box once and wires it in both directions: the handlers write what the
// user enters to dm.Clientes through EditaCliente, and FLigaProspeccao brings the row's flag and
// dates back to the controls. The user combo is not part of that link; MostraUsuarioProspeccao
// fills it.
void TfrmParceiro::MontaProspeccao() {
    // one date a row, each as wide as the other date fields of the screen (Nascimento, Emissão)
    gbProspeccao->setGeometry(656, 236, 146, 116);
    cbProspeccao->move(6, 18);
    const auto data = [this](const char* pNome, const char* pTitulo, int pY) {
        auto* r = new QLabel(QString::fromUtf8(pTitulo), gbProspeccao);
        r->setGeometry(4, pY, 44, 22);
        auto* e = new TOptionalDateEdit(gbProspeccao);
        e->setObjectName(pNome);
        e->setGeometry(52, pY, 90, 22);
        return e;
    };
    dt_DePP = data("dt_DePP", "Desde:", 40);
    dt_AtePP = data("dt_AtePP", "Até:", 64);
    cb_UsuPP = new TMappedComboBox(gbProspeccao);
    cb_UsuPP->setObjectName("cb_UsuPP");
    cb_UsuPP->setEditable(true);
    cb_UsuPP->setGeometry(4, 90, 138, 22);
    connect(cbProspeccao, &QCheckBox::clicked, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { ch_FlgPPClick(); });
    });
    // Each date edit carries its own field name, so one handler serves both. An emptied date is
    // stored as null.
    for (auto [edit, campo] : {std::pair{dt_DePP, "PP_INI"}, std::pair{dt_AtePP, "PP_FIM"}})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, campo] {
            // While the screen loads, or with no current row, there is nothing to write, and
            // EditaCliente must not be reached.
            if (FCarregando || !dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
                return;
            EditaCliente();
            if (edit->HasDate())
                dm.Clientes.FieldByName(campo).SetAsDateTime(edit->Date());
            else
                dm.Clientes.FieldByName(campo).Clear();
        });
    cb_UsuPP->OnCloseUp = [this](TMappedComboBox&, bool) {
        RunGuarded([this] {
            const std::string texto = Trim(cb_UsuPP->currentText().toStdString());
            if (!texto.empty())
                DefineUsuarioProspeccao(texto);
        });
    };
    // Leaving the editor only handles the emptied text; a picked user is stored by the close-up
    // handler above.
    connect(cb_UsuPP->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { cb_UsuPPExit(); });
    });
    FLigaProspeccao = TDataLink(dm.Clientes, [this](TDataEvent pEvento, TField*) {
        // Field changes are ignored, so a value a handler has just written does not reload the box
        // in the middle of an edit.
        if (pEvento == deFieldChange || !dm.Clientes.Active())
            return;
        // Without a row the flag is shown unchecked and both dates get the default TDateTime, so
        // nothing of the previous partner stays.
        const bool linha = dm.Clientes.RecordCount() > 0;
        {
            const QSignalBlocker b(cbProspeccao);
            cbProspeccao->setChecked(linha && dm.Clientes.FieldByName("PP_FLG").AsString() == "T");
        }
        for (auto [edit, campo] : {std::pair{dt_DePP, "PP_INI"}, std::pair{dt_AtePP, "PP_FIM"}})
            edit->SetDate(linha ? dm.Clientes.FieldByName(campo).AsDateTime() : TDateTime());
    });
}

void TfrmParceiro::MostraUsuarioProspeccao() {
    if (cb_UsuPP->count() == 0)
        dmDominio().CarregaComboPadrao(*cb_UsuPP, 39);
    TDataSet& c = dm.Clientes;
    const std::string filial = c.FieldByName("PP_FIL").AsString(), codigo = c.FieldByName("PP_COD").AsString();
    // Branch and code are measured together: "001" with "000123" has 9 characters and is looked
    // up, while 5 characters or fewer count as no user and empty the combo.
    if ((filial + codigo).size() <= 5) {
        cb_UsuPP->setCurrentIndex(-1);
        cb_UsuPP->setEditText({});
        return;
    }
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT APEUSU FROM KV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU");
    q.ParamByName("FILUSU").SetAsString(filial);
    q.ParamByName("CODUSU").SetAsString(codigo);
    q.Open();
    if (q.IsEmpty())
        return;
    const std::string apelido = q.FieldByName("APEUSU").AsString();
    int escolhido = 0;
    for (int i = 0; i < cb_UsuPP->count(); ++i) {
        const std::string item = cb_UsuPP->Items()[i];
        // The first half of the item is compared with the nickname. An item holding it twice
        // around one separator, such as ANA, tab, ANA, has 7 characters, and 7 / 2 = 3 leaves ANA.
        if (item.substr(0, item.size() / 2) == apelido)
            escolhido = i;
    }
    cb_UsuPP->setCurrentIndex(escolhido);
}

// Turns a nickname into the user's key and stores both halves together. It returns false, with the
// record untouched, when the nickname is unknown or either half of its key is blank.
bool TfrmParceiro::DefineUsuarioProspeccao(const std::string& pApelido) {
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT FILUSU, CODUSU FROM KV_USU WHERE APEUSU = :APEUSU");
    q.ParamByName("APEUSU").SetAsString(pApelido);
    q.Open();
    if (q.IsEmpty() || Trim(q.FieldByName("FILUSU").AsString()).empty() ||
        Trim(q.FieldByName("CODUSU").AsString()).empty())
        return false;
    // The edit starts only after the lookup has succeeded, so a miss does not put the record into
    // edit.
    EditaCliente();
    dm.Clientes.FieldByName("PP_COD").SetAsString(q.FieldByName("CODUSU").AsString());
    dm.Clientes.FieldByName("PP_FIL").SetAsString(q.FieldByName("FILUSU").AsString());
    return true;
}

void TfrmParceiro::cb_UsuPPExit() {
    // Acts only on a blanked text, and then clears code and branch together so that no half key
    // remains.
    if (!Trim(cb_UsuPP->currentText().toStdString()).empty() || !dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    EditaCliente();
    dm.Clientes.FieldByName("PP_COD").Clear();
    dm.Clientes.FieldByName("PP_FIL").Clear();
}

void TfrmParceiro::ch_FlgPPClick() {
    const bool marcado = cbProspeccao->isChecked();
    // Writes only when the stored flag differs, so a call that merely refreshes the controls below
    // does not start an edit.
    if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0 &&
        dm.Clientes.FieldByName("PP_FLG").AsString() != (marcado ? "T" : "F")) {
        EditaCliente();
        dm.Clientes.FieldByName("PP_FLG").SetAsString(marcado ? "T" : "F");
    }
    // Runs even without a row, so the enabled state and colour follow the check box in either
    // case.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_UsuPP, dt_DePP, dt_AtePP}) {
        w->setEnabled(marcado);
        SetControlColor(w, marcado ? clWindow : clBtnFace);
    }
}
