/*
 * Searches vehicles and returns the chosen plates, switching one dialog between a criteria state
 * and a result state. LocalizaVeiculo presets the criteria, points Placas at its own list and runs
 * the dialog. bt_PesquisarClick checks the criteria, opens dm_.qr_Vei and moves to the result
 * state; bt_OkClick copies plates from that query into Placas and accepts. HabilitaCriterios makes
 * the switch, and the enabled state of the buttons tells the rest of the code which state holds.
 * Every way of finishing passes through done, which closes the query and restores the criteria.
 */
#include "sales/dialogs/KVFLCVEI.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SearchKeys.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// With pMaiusculas the text is put in upper case while the user types. textEdited is not emitted
// by setText, so the handler does not call itself, but text set by code is not converted either.
// setText moves the cursor to the end, hence the saved position: typing "b" inside "AC" leaves the
// cursor after the "B".
QLineEdit* Campo(QWidget* pPai, const char* pNome, bool pMaiusculas) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    if (pMaiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const QString u = t.toUpper();
            if (u != t) {
                const int p = e->cursorPosition();
                e->setText(u);
                e->setCursorPosition(p);
            }
        });
    return e;
}

} // namespace

TfrmLocalizaVeiculo::TfrmLocalizaVeiculo(QWidget* pParent) : QDialog(pParent), dm_(dmLocalizaVeiculo()) {
    setObjectName("frmLocalizaVeiculo");
    setWindowTitle(QStringLiteral("Pesquisa de Veículos"));
    auto* raiz = new QVBoxLayout(this);
    auto* criterios = new QGridLayout;
    // The object name matters: CheckPadraoClick finds a box's edit by swapping the prefix, so
    // ck_Marca needs an edit named ed_Marca.
    auto caixa = [this](const char* pNome, const char* pTexto) {
        auto* c = new QCheckBox(QString::fromUtf8(pTexto), this);
        c->setObjectName(pNome);
        return c;
    };
    ck_Placa = caixa("ck_Placa", "Placa");
    ed_Placa = Campo(this, "ed_Placa", true);
    ed_Placa->setMaxLength(10);
    ck_Transportadora = caixa("ck_Transportadora", "Transportadora");
    cb_FilTransp = new TMappedComboBox(this);
    cb_FilTransp->setObjectName("cb_FilTransp");
    cb_CodTransp = new TComboDlg(this);
    cb_CodTransp->setObjectName("cb_CodTransp");
    cb_CodTransp->setMaxLength(6);
    ed_RazTransp = Campo(this, "ed_RazTransp", false);
    ed_RazTransp->setReadOnly(true);
    SetControlColor(ed_RazTransp, clBtnFace);
    ck_Marca = caixa("ck_Marca", "Marca");
    ed_Marca = Campo(this, "ed_Marca", true);
    ck_Modelo = caixa("ck_Modelo", "Modelo");
    ed_Modelo = Campo(this, "ed_Modelo", true);
    cb_Ordem = new QComboBox(this);
    cb_Ordem->setObjectName("cb_Ordem");
    cb_Ordem->addItems({QStringLiteral("Placa"), QStringLiteral("Transportadora")});
    // Starts with the carrier order. bt_PesquisarClick tells the orders apart by index, 0 being
    // the plate, so the items must keep their positions.
    cb_Ordem->setCurrentIndex(1);
    criterios->addWidget(ck_Placa, 0, 0);
    criterios->addWidget(ed_Placa, 0, 1);
    criterios->addWidget(ck_Transportadora, 1, 0);
    auto* transp = new QHBoxLayout;
    transp->addWidget(cb_FilTransp);
    transp->addWidget(cb_CodTransp);
    transp->addWidget(ed_RazTransp, 1);
    criterios->addLayout(transp, 1, 1);
    criterios->addWidget(ck_Marca, 2, 0);
    criterios->addWidget(ed_Marca, 2, 1);
    criterios->addWidget(ck_Modelo, 3, 0);
    criterios->addWidget(ed_Modelo, 3, 1);
    criterios->addWidget(new QLabel(QStringLiteral("Ordenação"), this), 4, 0);
    criterios->addWidget(cb_Ordem, 4, 1);
    raiz->addLayout(criterios);

    // The bar gets the query only while it is open, and a null pointer otherwise.
    tbVeiculos = new TBarraMarcacao(
        this, [this] { return dm_.qr_Vei.Active() ? &dm_.qr_Vei : nullptr; }, "Inverte a seleção dos veículos.",
        "Marca todos os veículos", "Desmarca todos os veículos.");
    tbVeiculos->setObjectName("tbVeiculos");
    raiz->addWidget(tbVeiculos);
    gd_Vei = new TDbGrid(this);
    gd_Vei->setObjectName("gd_Vei");
    gd_Vei->SetDataSet(&dm_.qr_Vei);
    for (const char* c : {"VIRTUAL\t4\tSel.\tF", "NOMTRA\t24\tTransportadora\tT", "PLACAS\t9\tPlaca\tT",
                          "SIGEST\t4\tEstado\tT", "DESVTP\t12\tTipo\tT", "DESCOR\t10\tCor\tT", "MODVEI\t14\tModelo\tT",
                          "MARVEI\t14\tMarca\tT", "ANOVEI\t6\tAno\tT"})
        gd_Vei->Selected().Add(c);
    gd_Vei->SetFixedCols(1);
    gd_Vei->ApplySelected();
    raiz->addWidget(gd_Vei, 1);

    auto* botoes = new QHBoxLayout;
    bt_Pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_Ok = new QPushButton(QStringLiteral("O&K"), this);
    botoes->addStretch();
    for (QPushButton* b : {bt_Pesquisar, bt_Cancelar, bt_Ok}) {
        // QDialog would otherwise let Enter in an edit press one of these buttons; the keys are
        // handled through InstallSearchKeys below.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    // toggled also fires when code changes the check, so the edits follow the presets made in
    // LocalizaVeiculo too.
    for (QCheckBox* c : {ck_Placa, ck_Marca, ck_Modelo})
        connect(c, &QCheckBox::toggled, this, [this, c] { CheckPadraoClick(c); });
    connect(ck_Transportadora, &QCheckBox::toggled, this, [this] { ck_TransportadoraClick(); });
    connect(cb_CodTransp, &QLineEdit::editingFinished, this, [this] { cb_CodTranspExit(); });
    cb_CodTransp->OnCustomDlg = [this](TComboDlg&) { cb_CodTranspCustomDlg(); };
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });

    TSearchKeyActions teclas;
    teclas.Search = [this] { bt_PesquisarClick(); };
    teclas.CanSearch = [this] { return bt_Pesquisar->isEnabled(); };
    teclas.Confirm = [this] { bt_OkClick(); };
    teclas.CanConfirm = [this] { return bt_Ok->isEnabled(); };
    // Closes in two steps: from the result state it goes back to the criteria, and only from the
    // criteria state does it leave the dialog.
    teclas.Close = [this] {
        if (bt_Cancelar->isEnabled())
            bt_CancelarClick();
        else
            reject();
    };
    teclas.ResultView = gd_Vei->View();
    InstallSearchKeys(this, std::move(teclas));
    FormCreate();
    HabilitaCriterios(true);
    resize(820, 480);
}

TfrmLocalizaVeiculo::~TfrmLocalizaVeiculo() = default;

void TfrmLocalizaVeiculo::FormCreate() {
    // Marking several vehicles is the starting mode; LocalizaVeiculo turns it off, because it
    // returns a single plate.
    SelecaoMultipla = true;
}

void TfrmLocalizaVeiculo::LocalizaVeiculo(const std::string& FilTransp, const std::string& CodTransp,
                                          const std::string& Placa, std::string& PlacaEscolhida) {
    SomenteTransportadora = true;
    SelecaoMultipla = false;
    tbVeiculos->setVisible(true);
    TStringList placas;
    // bt_OkClick writes through this pointer to a local list, so it has to be set before the
    // dialog runs and set back to null before this method returns.
    Placas = &placas;
    dmDominio().CarregaComboPadrao(*cb_FilTransp, 31);
    const bool comPlaca = !Trim(Placa).empty();
    ck_Placa->setChecked(comPlaca);
    // Converted here because setText does not trigger the upper-casing in Campo.
    ed_Placa->setText(comPlaca ? QString::fromStdString(UpperCase(Placa)) : QString());
    CheckPadraoClick(ck_Placa);
    // A blank branch means no carrier is preset, even if CodTransp has a value; what an earlier
    // search left in the carrier fields is then removed.
    if (!Trim(FilTransp).empty()) {
        ck_Transportadora->setChecked(true);
        cb_FilTransp->SetValue(FilTransp);
        cb_CodTransp->setText(QString::fromStdString(CodTransp));
        ConfirmaTransportadora(FilTransp, CodTransp);
    } else {
        ck_Transportadora->setChecked(false);
        cb_FilTransp->setCurrentIndex(-1);
        cb_CodTransp->clear();
        ed_RazTransp->clear();
        dm_.qr_Transp.Close();
    }
    ck_TransportadoraClick();
    HabilitaCriterios(true);
    const int resultado = ExibeDialogo(*this);
    // With single selection the list holds at most one plate. It is a copy, so it is still valid
    // although done has already closed the query.
    PlacaEscolhida = resultado == QDialog::Accepted && placas.Count() > 0 ? placas[0] : std::string();
    Placas = nullptr;
    dm_.qr_Vei.Close();
}

// Serves the boxes with one edit each by deriving the edit's name, ck_Placa giving ed_Placa. The
// edit is enabled only if its box is both checked and enabled, which keeps it locked in the result
// state. If no widget has the derived name, nothing happens.
void TfrmLocalizaVeiculo::CheckPadraoClick(QCheckBox* pCaixa) {
    QString nome = pCaixa->objectName();
    nome.replace(QStringLiteral("ck_"), QStringLiteral("ed_"));
    if (auto* campo = findChild<QWidget*>(nome))
        HabilitaCriterio(campo, pCaixa->isChecked() && pCaixa->isEnabled());
}

// The carrier has two inputs, so the name rule of CheckPadraoClick does not fit. ed_RazTransp is
// left out because it is read-only and filled by ConfirmaTransportadora.
void TfrmLocalizaVeiculo::ck_TransportadoraClick() {
    const bool marcado = ck_Transportadora->isChecked() && ck_Transportadora->isEnabled();
    HabilitaCriterio(cb_FilTransp, marcado);
    HabilitaCriterio(cb_CodTransp, marcado);
}

void TfrmLocalizaVeiculo::ConfirmaTransportadora(const std::string& pFilial, const std::string& pCodigo) {
    // Works on copies because the search hands the carrier it found back through them;
    // cb_CodTranspCustomDlg starts with both blank and depends on this.
    std::string filial = pFilial, codigo = pCodigo;
    const bool achou = PesquisaTransportadora(filial, codigo);
    // The previous carrier is dropped before the result is tested, so a failed search leaves no
    // name on display, while the branch and code stay as entered.
    dm_.qr_Transp.Close();
    ed_RazTransp->clear();
    if (!achou)
        return;
    cb_FilTransp->SetValue(filial);
    codigo = CodigoParceiro(codigo);
    cb_CodTransp->setText(QString::fromStdString(codigo));
    dm_.AbreTransportadora(filial, codigo);
    if (!dm_.qr_Transp.IsEmpty())
        ed_RazTransp->setText(QString::fromStdString(dm_.qr_Transp.FieldByName("NOMCLI").AsString()));
}

void TfrmLocalizaVeiculo::cb_CodTranspExit() {
    if (!cb_CodTransp->isEnabled())
        return;
    const std::string codigo = CodigoParceiro(TextOf(cb_CodTransp));
    cb_CodTransp->setText(QString::fromStdString(codigo));
    // A code identifies a carrier only together with its branch, so nothing is looked up until
    // both are filled.
    if (!Trim(cb_FilTransp->Value()).empty() && !Trim(codigo).empty())
        ConfirmaTransportadora(cb_FilTransp->Value(), codigo);
}

void TfrmLocalizaVeiculo::cb_CodTranspCustomDlg() {
    ConfirmaTransportadora("", "");
}

bool TfrmLocalizaVeiculo::bt_PesquisarClick() {
    TiraFoco(this);
    // Shows the message, moves the focus to the field to fill in and returns false, so each check
    // below can end the search in one statement. The first missing value stops the search; the
    // later ones are not reported.
    auto falta = [](const char* pMensagem, QWidget* pFoco) {
        ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Aviso);
        pFoco->setFocus();
        return false;
    };
    if (ck_Placa->isChecked() && Trim(TextOf(ed_Placa)).empty())
        return falta("Informe a placa!", ed_Placa);
    if (ck_Transportadora->isChecked() && (Trim(cb_FilTransp->Value()).empty() || Trim(TextOf(cb_CodTransp)).empty()))
        return falta("Informe a transportadora!", cb_FilTransp);
    if (ck_Marca->isChecked() && Trim(TextOf(ed_Marca)).empty())
        return falta("Informe a marca!", ed_Marca);
    if (ck_Modelo->isChecked() && Trim(TextOf(ed_Modelo)).empty())
        return falta("Informe o modelo!", ed_Modelo);

    // Only checked criteria are copied. With ck_Marca unchecked, a text left in ed_Marca has no
    // effect and c.Marca keeps its initial value.
    TCriteriosVeiculo c;
    if (ck_Placa->isChecked())
        c.Placa = UpperCase(TextOf(ed_Placa));
    if (ck_Transportadora->isChecked()) {
        c.FilTransp = cb_FilTransp->Value();
        c.CodTransp = TextOf(cb_CodTransp);
    }
    if (ck_Marca->isChecked())
        c.Marca = UpperCase(TextOf(ed_Marca));
    if (ck_Modelo->isChecked())
        c.Modelo = UpperCase(TextOf(ed_Modelo));
    c.SomenteTransportadora = SomenteTransportadora;
    c.OrdemPlaca = cb_Ordem->currentIndex() == 0;
    dm_.MontaVeiculos(c);
    dm_.qr_Vei.Open();
    // With no rows the dialog stays in the criteria state, so the user can change a value and
    // search again at once.
    if (dm_.qr_Vei.IsEmpty()) {
        dm_.qr_Vei.Close();
        ExibeMensagem("Nenhum veículo satisfaz a condição!", "Aviso", TTipoMensagem::Aviso);
        ck_Placa->setFocus();
        return false;
    }
    TDataSet& q = dm_.qr_Vei;
    // Leaves only the mark column editable; the vehicle's own data cannot be changed from the
    // grid.
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(UpperCase(q.Fields(i).FieldName()) != "VIRTUAL");
    // The mark column is of use only when several vehicles can be chosen. The grid's columns are
    // applied again afterwards, since the constructor set them up before this was known.
    q.FieldByName("VIRTUAL").SetVisible(SelecaoMultipla);
    gd_Vei->ApplySelected();
    HabilitaCriterios(false);
    return true;
}

// True selects the criteria state, false the result state. The check boxes have to be switched
// first, because CheckPadraoClick and ck_TransportadoraClick read their enabled state: called
// earlier, they would keep the edits of checked criteria disabled.
void TfrmLocalizaVeiculo::HabilitaCriterios(bool pHabilita) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ck_Placa, ck_Transportadora, ck_Marca, ck_Modelo, cb_Ordem, bt_Pesquisar})
        w->setEnabled(pHabilita);
    for (QWidget* w : std::initializer_list<QWidget*>{bt_Cancelar, bt_Ok, tbVeiculos, gd_Vei})
        w->setEnabled(!pHabilita);
    if (pHabilita) {
        for (QCheckBox* c : {ck_Placa, ck_Marca, ck_Modelo})
            CheckPadraoClick(c);
        ck_TransportadoraClick();
    } else {
        // In the result state the inputs are locked whatever their boxes say, so the criteria on
        // display stay those of the rows in the grid.
        for (QWidget* w : std::initializer_list<QWidget*>{ed_Placa, cb_FilTransp, cb_CodTransp, ed_Marca, ed_Modelo})
            HabilitaCriterio(w, false);
        gd_Vei->View()->setFocus();
    }
}

bool TfrmLocalizaVeiculo::EmResultado() const {
    // No separate flag exists; HabilitaCriterios enables this button in the result state and
    // disables it in the criteria state.
    return bt_Ok->isEnabled();
}

// Does not close the dialog: it drops the rows and returns to the criteria, whose checks and texts
// are kept for the next search.
void TfrmLocalizaVeiculo::bt_CancelarClick() {
    TiraFoco(this);
    dm_.qr_Vei.Close();
    HabilitaCriterios(true);
}

void TfrmLocalizaVeiculo::done(int pResultado) {
    QDialog::done(pResultado);
    // The result code is already stored at this point, so resetting to the criteria state does not
    // change what the caller receives.
    bt_CancelarClick();
}

void TfrmLocalizaVeiculo::bt_OkClick() {
    TStringList escolhidas;
    TDataSet& q = dm_.qr_Vei;
    if (q.Active() && !q.IsEmpty()) {
        // A mark just changed may still be in an open edit; posting it first lets the loop below
        // count it.
        if (q.State() == dsEdit)
            q.Post();
        if (SelecaoMultipla) {
            // The loop moves the dataset's cursor. Putting it back matters when nothing is marked,
            // since the dialog then stays open on the row the user was on.
            const int atual = q.RecNo();
            for (q.First(); !q.Eof(); q.Next())
                if (Marcado(q))
                    escolhidas.Add(q.FieldByName("PLACAS").AsString());
            q.SetRecNo(atual);
        } else
            escolhidas.Add(q.FieldByName("PLACAS").AsString());
    }
    // Has to happen before accept, which runs done and closes the query. The list is cleared
    // first, so plates do not pile up over repeated attempts; it is null when the dialog was not
    // started by LocalizaVeiculo.
    if (Placas) {
        Placas->Clear();
        Placas->AddStrings(escolhidas);
    }
    // Reached with a closed or empty query, or when no row is marked; the dialog stays open.
    if (escolhidas.Count() == 0) {
        ExibeMensagem("Nenhum item selecionado!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    accept();
}

TfrmLocalizaVeiculo& frmLocalizaVeiculo() {
    return JanelaPesquisa<TfrmLocalizaVeiculo>("TfrmLocalizaVeiculo");
}
