// The partner's economic-activity code (CNAE): typed and checked against KV_NAE, or chosen in the CNAE tree. The
// linked partner, the default indicator and the guarantor, each by branch and code through the partner searches;
// the billing form that needs a link and the cheque-limit switches.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPAR.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

// Adds the search button and the read-only description beside the existing DBCODNAE, on the same
// parent, and checks the typed code when the field is left.
void TfrmParceiro::MontaCNAE() {
    QWidget* p = DBCODNAE->parentWidget();
    DBCODNAE->setGeometry(590, 128, 60, 24);
    // Matches the seven characters that ed_codcnaeExit demands and SelecionaCNAE cuts from a
    // chosen line.
    DBCODNAE->setMaxLength(7);
    bt_codcnae = new QToolButton(p);
    bt_codcnae->setObjectName("bt_codcnae");
    bt_codcnae->setText("...");
    bt_codcnae->setGeometry(652, 128, 24, 24);
    ed_desc_codnae = new QLineEdit(p);
    ed_desc_codnae->setObjectName("ed_desc_codnae");
    ed_desc_codnae->setReadOnly(true);
    ed_desc_codnae->setMaxLength(190);
    ed_desc_codnae->setGeometry(678, 128, 96, 24);
    connect(bt_codcnae, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_codcnaeClick(); }); });
    connect(DBCODNAE, &QLineEdit::editingFinished, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { ed_codcnaeExit(); });
    });
}

void TfrmParceiro::bt_codcnaeClick() {
    // The dialog gets SelecionaCNAE as a callback and receives its result: true for an accepted
    // line, false for one that is not a full code.
    Servico<IDialogosParceiro>().ExibeCNAE([this](const std::string& pLinha) { return SelecionaCNAE(pLinha); });
}

// Takes a line chosen in the tree. In "1234567 - Text" the code fills positions 0 to 6 and the
// dash is at 8; a line with the dash elsewhere is refused with a warning. The size is tested
// before pLinha[8] is read, so a short line is refused without reading past its end.
bool TfrmParceiro::SelecionaCNAE(const std::string& pLinha) {
    // a full code's line: seven characters, " - ", the description
    if (Trim(pLinha).empty() || pLinha.size() < 9 || pLinha[8] != '-') {
        ExibeMensagem("Nenhum código de CNAE foi selecionado!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // With no current row only the description is shown and nothing is stored.
    if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0) {
        EditaCliente();
        dm.Clientes.FieldByName("CODNAE").SetAsString(pLinha.substr(0, 7));
    }
    ed_desc_codnae->setText(QString::fromStdString(pLinha.substr(9, 190)));
    return true;
}

// Shows the description for a code without touching the record. A code absent from KV_NAE empties
// the description, so the text of an earlier code does not remain.
void TfrmParceiro::MostraDescricaoCNAE(const std::string& pCodigo) {
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT NOMNAE FROM KV_NAE WHERE CODNAE = :CODNAE");
    q.ParamByName("CODNAE").SetAsString(pCodigo);
    q.Open();
    ed_desc_codnae->setText(q.IsEmpty() ? QString() : QString::fromStdString(q.FieldByName("NOMNAE").AsString()));
}

void TfrmParceiro::ed_codcnaeExit() {
    TDataSet& c = dm.Clientes;
    // Only a record being edited is checked; passing through the field while browsing neither
    // warns nor clears anything.
    if (!IsEditing(c))
        return;
    const std::string codigo = DBCODNAE->text().toStdString();
    // Code and description are cleared together, so a description is not left standing without its
    // code.
    const auto limpa = [this, &c] {
        ed_desc_codnae->clear();
        c.FieldByName("CODNAE").Clear();
    };
    // An empty code is a valid choice and is cleared without a warning.
    if (codigo.empty()) {
        limpa();
        return;
    }
    // Only a seven-character code is worth a query. A shorter one, or one not in KV_NAE, falls
    // through to the warning and is cleared. The text is not trimmed, so blanks count towards the
    // seven.
    if (codigo.size() == 7) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT NOMNAE FROM KV_NAE WHERE CODNAE = :CODNAE");
        q.ParamByName("CODNAE").SetAsString(codigo);
        q.Open();
        if (!q.IsEmpty()) {
            ed_desc_codnae->setText(QString::fromStdString(q.FieldByName("NOMNAE").AsString()));
            return;
        }
    }
    ExibeMensagem("Código Inválido", "Aviso", TTipoMensagem::Aviso);
    limpa();
}

// Linked partner, indicator and guarantor ----------------------------------------------------------------------

namespace {

// Runs the action when the control loses the focus.
class TSaidaVinculo : public QObject {
public:
    // The control is the parent of the filter, so Qt destroys both together and the caller need
    // not keep the pointer.
    TSaidaVinculo(QWidget* pControle, std::function<void()> pAcao) : QObject(pControle), acao_(std::move(pAcao)) {
        pControle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvento) override {
        // the control's own drop-down taking the focus is no exit
        if (pEvento->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(pEvento)->reason() != Qt::PopupFocusReason)
            RunGuarded(acao_);
        // Returning false lets the control handle the event as well. The action has already run by
        // then, because a filter sees the event before its target.
        return false;
    }

private:
    std::function<void()> acao_;
};

// The key as the last validated pair keeps it: the branch and the code padded to 6, nothing for an empty code.
std::string ChaveDe(const std::string& pFilial, const std::string& pCodigo) {
    // Trimming before padding gives a typed "42" and a stored code padded to 6 the same key, so
    // the exit handlers can compare them as plain strings.
    const std::string codigo = Trim(pCodigo);
    // With an empty code the trimmed branch alone is the key: "001" without a code gives "001",
    // which differs from the empty key of a cleared pair.
    return codigo.empty() ? Trim(pFilial) : Trim(pFilial) + PadLeft(codigo, 6);
}

// The page of the financial pages named pNome, inserted before the references when it is not there yet.
QWidget* PaginaFinanceira(QTabWidget* pPaginas, const char* pNome, const char* pTitulo) {
    // Looking the page up by object name first makes repeated calls return the same page instead
    // of adding another tab.
    if (auto* p = pPaginas->findChild<QWidget*>(pNome))
        return p;
    auto* p = new QWidget();
    p->setObjectName(pNome);
    // Qt appends the tab when the index is -1, so the page goes to the end if tsReferencias is not
    // among the tabs.
    int antes = -1;
    for (int i = 0; i < pPaginas->count(); ++i)
        if (pPaginas->widget(i)->objectName() == QLatin1String("tsReferencias"))
            antes = i;
    pPaginas->insertTab(antes, p, QString::fromUtf8(pTitulo));
    return p;
}

} // namespace

// Builds the three branch, code and name rows, the cheque switches and the billing combo, then
// connects them. User input goes through the exit and search handlers to the record, and
// FLigaVinculos calls MostraVinculos to bring the record back.
void TfrmParceiro::MontaVinculos() {
    // The last parameters are references to the form's member pointers, so the helper fills in the
    // members that the connections below use. It must therefore run for a row before anything is
    // connected to it.
    const auto par = [this](QWidget* pPai, int pY, const char* pTitulo, const char* pFilial, const char* pCodigo,
                            const char* pBotao, const char* pNome, TMappedComboBox*& pComboFilial,
                            QLineEdit*& pEditCodigo, QToolButton*& pBusca, QLineEdit*& pEditNome) {
        auto* r = new QLabel(QString::fromUtf8(pTitulo), pPai);
        r->setGeometry(8, pY, 190, 24);
        pComboFilial = new TMappedComboBox(pPai);
        pComboFilial->setObjectName(pFilial);
        pComboFilial->setGeometry(200, pY, 90, 24);
        pEditCodigo = new QLineEdit(pPai);
        pEditCodigo->setObjectName(pCodigo);
        // Six characters is also the width to which the exit handlers and ChaveDe pad the code.
        pEditCodigo->setMaxLength(6);
        pEditCodigo->setGeometry(292, pY, 70, 24);
        pBusca = new QToolButton(pPai);
        pBusca->setObjectName(pBotao);
        pBusca->setText("...");
        pBusca->setGeometry(364, pY, 24, 24);
        pEditNome = new QLineEdit(pPai);
        pEditNome->setObjectName(pNome);
        pEditNome->setReadOnly(true);
        pEditNome->setGeometry(390, pY, 300, 24);
        SetControlColor(pEditNome, clBtnFace);
    };
    QWidget* geral = PnlFinanceiro;
    par(geral, 80, "Vinculado a:", "edFilVin", "edCodVin", "btCodVin", "edNomVin", edFilVin, edCodVin, btCodVin,
        edNomVin);
    par(geral, 110, "Fiador:", "cb_FilFia", "cd_CodFia", "btCodFia", "ed_fiador", cb_FilFia, cd_CodFia, btCodFia,
        ed_fiador);
    // The page may be created by this very call, so it is obtained before the indicator row is
    // placed on it.
    QWidget* vendas = PaginaFinanceira(pg_fin, "tsVendas", "Vendas");
    par(vendas, 240, "Indicador padrão para vendas:", "edFilgui", "edCodgui", "btCodgui", "edNomGui", edFilgui,
        edCodgui, btCodgui, edNomGui);

    DBNAODIV = new QCheckBox(QString::fromUtf8("Não sujeito à restrição"), geral);
    DBNAODIV->setObjectName("DBNAODIV");
    DBNAODIV->setToolTip(QString::fromUtf8("Não apresenta as restrições"));
    DBNAODIV->setGeometry(8, 140, 200, 24);
    DBISECHE = new QCheckBox(QString::fromUtf8("Isenta taxa na troca de cheque"), geral);
    DBISECHE->setObjectName("DBISECHE");
    DBISECHE->setGeometry(210, 140, 240, 24);
    (new QLabel("Limite do Cheque:", geral))->setGeometry(456, 140, 110, 24);
    ed_limiteche = new TDbEdit(geral);
    ed_limiteche->setObjectName("ed_limiteche");
    ed_limiteche->setGeometry(566, 140, 94, 24);
    // The limit is bound straight to its field, unlike the pairs and switches here, which
    // MostraVinculos fills by hand.
    ed_limiteche->SetDataField(&dm.Clientes, "LIMCHE");

    QWidget* cc = Paginas[pgContaCorrente];
    (new QLabel("Forma de faturamento:", cc))->setGeometry(390, 366, 140, 24);
    DBGLOBAL = new TMappedComboBox(cc);
    DBGLOBAL->setObjectName("DBGLOBAL");
    DBGLOBAL->setGeometry(530, 366, 240, 24);
    TStringList formas;
    for (const char* f : {"Agrupado ao cliente de vínculo\tG", "Individual\tI"})
        formas.Add(f);
    DBGLOBAL->SetItems(formas);

    // Wraps a member function in the loading check and RunGuarded. The returned lambda holds
    // copies of this and of the member pointer, so it stays valid after guarda goes out of scope.
    const auto guarda = [this](void (TfrmParceiro::*pAcao)()) {
        return [this, pAcao] {
            if (!FCarregando)
                RunGuarded([this, pAcao] { (this->*pAcao)(); });
        };
    };
    // editingFinished can come both on Enter and on the loss of focus. The comparison with the
    // saved key in the exit handlers keeps an unchanged pair from being searched again.
    connect(edCodVin, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::edCodVinExit));
    connect(edCodgui, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::edCodguiExit));
    connect(cd_CodFia, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::cd_CodFiaExit));
    connect(btCodVin, &QToolButton::clicked, this, guarda(&TfrmParceiro::edCodVinCustomDlg));
    connect(btCodgui, &QToolButton::clicked, this, guarda(&TfrmParceiro::edCodguiCustomDlg));
    connect(btCodFia, &QToolButton::clicked, this, guarda(&TfrmParceiro::cd_CodFiaCustomDlg));
    for (TMappedComboBox* c : {edFilVin, edFilgui, cb_FilFia})
        new TSaidaVinculo(c, [this] {
            if (!FCarregando)
                edFilVinExit();
        });
    // activated comes only from a choice by the user, not from SetValue in MostraVinculos. The
    // field is written first; DBGLOBALCloseUp then checks the choice and may set it back to I.
    connect(DBGLOBAL, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
                return;
            EditaCliente();
            dm.Clientes.FieldByName("GLOBAL").SetAsString(DBGLOBAL->Value());
            DBGLOBALCloseUp();
        });
    });
    // Both boxes end in DBNAODIVClick, which reads DBNAODIV alone, so a click on DBISECHE only
    // reapplies the present state of the cheque limit.
    for (auto [caixa, campo] : {std::pair{DBNAODIV, "NAODIV"}, std::pair{DBISECHE, "ISECHE"}})
        connect(caixa, &QCheckBox::clicked, this, [this, campo](bool pMarcado) {
            RunGuarded([this, campo, pMarcado] {
                if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0) {
                    EditaCliente();
                    dm.Clientes.FieldByName(campo).SetAsString(pMarcado ? "T" : "F");
                }
                DBNAODIVClick();
            });
        });
    FLigaVinculos = TDataLink(dm.Clientes, [this](TDataEvent pEvento, TField*) {
        // Field changes are left out on purpose: ConfirmaPar writes the branch and then the code,
        // and a reload between the two would show and look up a half-written pair.
        if (pEvento == deDataSetChange || pEvento == deDataSetScroll)
            RunGuarded([this] { MostraVinculos(); });
    });
}

// Fills the controls from the current record and saves each pair's key, which the exit handlers
// later compare with. It writes nothing to the record.
void TfrmParceiro::MostraVinculos() {
    // The lists must be loaded before SetValue below, which can only select a branch already
    // present. A filled list is not loaded again.
    for (TMappedComboBox* c : {edFilVin, edFilgui, cb_FilFia})
        if (c->count() == 0)
            dmDominio().CarregaComboPadrao(*c, 31);
    TDataSet& c = dm.Clientes;
    // A row being inserted into an empty dataset may not be counted yet, but its fields can
    // already be read, so dsInsert counts as a row.
    const bool linha = c.Active() && (c.RecordCount() > 0 || c.State() == dsInsert);
    // Without a row every value reads as empty, and the same code below then blanks the controls.
    const auto valor = [&](const char* pCampo) { return linha ? c.FieldByName(pCampo).AsString() : std::string(); };
    // One entry per pair, with its fields, controls, name query and saved key, so the loop treats
    // the three alike.
    const struct {
        const char *Filial, *Codigo;
        TMappedComboBox* Combo;
        QLineEdit *Edit, *Nome;
        TDbDataSet* Consulta;
        std::string* Chave;
    } pares[] = {{"FILVIN", "CODVIN", edFilVin, edCodVin, edNomVin, &dm.Parceiros, &ChaveVinculo},
                 {"FILGUI", "CODGUI", edFilgui, edCodgui, edNomGui, &dm.qrIndica, &ChaveIndicador},
                 {"FILFIA", "CODFIA", cb_FilFia, cd_CodFia, ed_fiador, &dm.qrFiador, &ChaveFiador}};
    for (const auto& p : pares) {
        const std::string filial = valor(p.Filial), codigo = valor(p.Codigo);
        {
            const QSignalBlocker b(p.Combo);
            p.Combo->SetValue(Trim(filial));
            // When the branch is not in the list the combo does not take the value. It is then
            // deselected, so the branch of the previous record does not stay on show.
            if (p.Combo->Value() != Trim(filial))
                p.Combo->setCurrentIndex(-1);
        }
        // The code is shown trimmed, and the key saved next comes from the same stored values.
        // Leaving the field unchanged therefore yields an equal key and no search.
        p.Edit->setText(QString::fromStdString(Trim(codigo)));
        *p.Chave = ChaveDe(filial, codigo);
        std::string nome;
        // A pair without a code runs no query, and its name is shown empty.
        if (!Trim(codigo).empty()) {
            TDbDataSet& q = *p.Consulta;
            // The query is closed before its parameters change, so that Open runs it again for
            // this pair.
            q.Close();
            q.ParamByName("FILCLI").SetAsString(filial);
            q.ParamByName("CODCLI").SetAsString(codigo);
            q.Open();
            nome = q.RecordCount() ? q.FieldByName("NOMCLI").AsString() : std::string();
        }
        p.Nome->setText(QString::fromStdString(nome));
    }
    {
        const QSignalBlocker b1(DBGLOBAL), b2(DBNAODIV), b3(DBISECHE);
        const std::string global = valor("GLOBAL");
        // An empty GLOBAL is shown as I, the individual form, without being written to the record.
        DBGLOBAL->SetValue(global.empty() ? "I" : global);
        DBNAODIV->setChecked(valor("NAODIV") == "T");
        DBISECHE->setChecked(valor("ISECHE") == "T");
    }
    // The limit can be typed only while DBNAODIV is checked. DBNAODIVClick applies the same rule
    // but also clears the limit; here it is left alone, so moving between records changes no data.
    const bool aberto = DBNAODIV->isChecked();
    ed_limiteche->SetEditReadOnly(!aberto);
    SetControlColor(ed_limiteche, aberto ? clWindow : clBtnFace);
}

// 1-2.
void TfrmParceiro::edCodVinExit() {
    const std::string codigo = Trim(edCodVin->text().toStdString());
    // If the saved pair is branch 001 and code 42, typing 42 again gives the same key and ends
    // here. Typing 43, or emptying the code, gives another key and goes on to ConfirmaVinculo.
    if (ChaveDe(edFilVin->Value(), codigo) == ChaveVinculo)
        return;
    // An empty code is passed as it is; padding it would turn it into six fill characters that
    // look like a code.
    ConfirmaVinculo(edFilVin->Value(), codigo.empty() ? codigo : PadLeft(codigo, 6));
}

// Works as edCodVinExit does, against the indicator's own saved key and search.
void TfrmParceiro::edCodguiExit() {
    const std::string codigo = Trim(edCodgui->text().toStdString());
    if (ChaveDe(edFilgui->Value(), codigo) == ChaveIndicador)
        return;
    ConfirmaIndicador(edFilgui->Value(), codigo.empty() ? codigo : PadLeft(codigo, 6));
}

// The same check for the guarantor, against ChaveFiador.
void TfrmParceiro::cd_CodFiaExit() {
    const std::string codigo = Trim(cd_CodFia->text().toStdString());
    if (ChaveDe(cb_FilFia->Value(), codigo) == ChaveFiador)
        return;
    ConfirmaFiador(cb_FilFia->Value(), codigo.empty() ? codigo : PadLeft(codigo, 6));
}

// The button starts the search with neither branch nor code, ignoring what is typed in the row.
// The other two search buttons do the same for their pairs.
void TfrmParceiro::edCodVinCustomDlg() {
    ConfirmaVinculo("", "");
}

void TfrmParceiro::edCodguiCustomDlg() {
    ConfirmaIndicador("", "");
}

void TfrmParceiro::cd_CodFiaCustomDlg() {
    ConfirmaFiador("", "");
}

namespace {

// Describes one pair for ConfirmaPar. Consulta and Chave are references, so even through a const
// TParVinculo the form's own query and saved key are updated.
struct TParVinculo {
    const char *Filial, *Codigo;
    TMappedComboBox* Combo;
    QLineEdit *Edit, *Nome;
    TDbDataSet& Consulta;
    std::string& Chave;
};

// 1-4 of one pair, the search given.
void ConfirmaPar(TDataSet& pCliente, const TParVinculo& pPar, bool pAchou, const std::string& pFilial,
                 const std::string& pCodigo, const std::function<void()>& pEdita) {
    // 2.
    if (pAchou) {
        // The name is read again by branch and code through the pair's own query, so the screen
        // shows what MostraVinculos would show for the same record.
        TDbDataSet& q = pPar.Consulta;
        q.Close();
        q.ParamByName("FILCLI").SetAsString(pFilial);
        q.ParamByName("CODCLI").SetAsString(pCodigo);
        q.Open();
        pPar.Nome->setText(q.RecordCount() ? QString::fromStdString(q.FieldByName("NOMCLI").AsString()) : QString());
        // The accepted pair becomes the saved key, so the next exit from the code field finds no
        // difference.
        pPar.Chave = ChaveDe(pFilial, pCodigo);
        // The record must be in edit before its fields are written, hence this call ahead of the
        // two assignments.
        pEdita();
        pCliente.FieldByName(pPar.Filial).SetAsString(pFilial);
        pCliente.FieldByName(pPar.Codigo).SetAsString(pCodigo);
        const QSignalBlocker b(pPar.Combo);
        pPar.Combo->SetValue(pFilial);
        pPar.Edit->setText(QString::fromStdString(Trim(pCodigo)));
    } else {
        // 3.
        pPar.Nome->clear();
    }
    // 4.
    if (pPar.Nome->text().isEmpty()) {
        // The empty name decides, not pAchou. A failed search ends here, and so does a found pair
        // whose query returns no name: the fields just written are cleared again, together with
        // the controls and the key. A pair is thus kept only with a name.
        pEdita();
        pCliente.FieldByName(pPar.Filial).Clear();
        pCliente.FieldByName(pPar.Codigo).Clear();
        const QSignalBlocker b(pPar.Combo);
        pPar.Combo->setCurrentIndex(-1);
        pPar.Edit->clear();
        pPar.Chave.clear();
    }
}

} // namespace

void TfrmParceiro::ConfirmaVinculo(const std::string& pFilial, const std::string& pCodigo) {
    // Nothing is searched without a current row, since there would be no record to receive the
    // result.
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    // The search works on these local copies, and what they hold afterwards is what ConfirmaPar
    // stores, not the text typed in the row.
    std::string filial = pFilial, codigo = pCodigo;
    // 1.
    const bool achou = frmAchaPar().PesquisaParceiro(filial, codigo, false);
    ConfirmaPar(dm.Clientes, {"FILVIN", "CODVIN", edFilVin, edCodVin, edNomVin, dm.Parceiros, ChaveVinculo}, achou,
                filial, codigo, [this] { EditaCliente(); });
}

// The same path as ConfirmaVinculo, but with PesquisaIndicador as the search and the FILGUI and
// CODGUI fields as the target.
void TfrmParceiro::ConfirmaIndicador(const std::string& pFilial, const std::string& pCodigo) {
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    std::string filial = pFilial, codigo = pCodigo;
    // 1.
    const bool achou = frmAchaPar().PesquisaIndicador(filial, codigo);
    ConfirmaPar(dm.Clientes, {"FILGUI", "CODGUI", edFilgui, edCodgui, edNomGui, dm.qrIndica, ChaveIndicador}, achou,
                filial, codigo, [this] { EditaCliente(); });
}

// Uses the same partner search as ConfirmaVinculo; only the fields, controls, query and saved key
// differ.
void TfrmParceiro::ConfirmaFiador(const std::string& pFilial, const std::string& pCodigo) {
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    std::string filial = pFilial, codigo = pCodigo;
    // 1.
    const bool achou = frmAchaPar().PesquisaParceiro(filial, codigo, false);
    ConfirmaPar(dm.Clientes, {"FILFIA", "CODFIA", cb_FilFia, cd_CodFia, ed_fiador, dm.qrFiador, ChaveFiador}, achou,
                filial, codigo, [this] { EditaCliente(); });
}

void TfrmParceiro::edFilVinExit() {
    if (!edCodgui->text().isEmpty())
        edCodguiExit();
}

void TfrmParceiro::DBGLOBALCloseUp() {
    TDataSet& c = dm.Clientes;
    // The grouped form G needs both halves of the linked partner. If either FILVIN or CODVIN is
    // null the choice is refused below; any other value is accepted as it is.
    if (DBGLOBAL->Value() != "G" || !(c.FieldByName("FILVIN").IsNull() || c.FieldByName("CODVIN").IsNull()))
        return;
    ExibeMensagem("Para utilizar essa opção, deve-se informar na guia Financeiro a opção Vinculado a.", "Erro.",
                  TTipoMensagem::Erro);
    // Field and combo are both set back to I. The combo has to be set by hand because
    // FLigaVinculos does not react to field changes.
    EditaCliente();
    c.FieldByName("GLOBAL").SetAsString("I");
    const QSignalBlocker b(DBGLOBAL);
    DBGLOBAL->SetValue("I");
}

// Opens or closes the cheque limit after a click. Closing it also discards the limit, both on
// screen and in the record.
void TfrmParceiro::DBNAODIVClick() {
    const bool aberto = DBNAODIV->isChecked();
    ed_limiteche->SetEditReadOnly(!aberto);
    SetControlColor(ed_limiteche, aberto ? clWindow : clBtnFace);
    if (!aberto) {
        ed_limiteche->clear();
        // A limit that is already null is left alone, so the record is not put into edit for
        // nothing.
        if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0 && !dm.Clientes.FieldByName("LIMCHE").IsNull()) {
            EditaCliente();
            dm.Clientes.FieldByName("LIMCHE").Clear();
        }
    }
}
