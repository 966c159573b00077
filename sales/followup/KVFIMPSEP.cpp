/*
 * Lets the user filter separation rows, shows them in a read-only grid and prints them. The screen
 * has two states, switched by HabilitaFiltros: filters open with search available, or filters
 * locked with cancel and print available. The constructor only builds and connects the controls;
 * Prepara loads captions, combos and the print menu when the screen is shown. Pesquisa checks the
 * filters, runs the separation function, then builds and opens dm_.qr_ivo, which feeds both the
 * grid and the report. Cancela closes that query and returns to the filters, and Imprime walks the
 * rows already open without searching again.
 */
#include "sales/followup/KVFIMPSEP.h"

#include "platform/data/TField.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/followup/KVRIMPSEP.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Tab-separated column descriptions for the grid: the first part is the field of qr_ivo and the
// third is the heading, so a renamed query field has to be renamed here too. Pesquisa also looks
// up qtdsep by name.
constexpr const char* kColunas[] = {
    "docume\t16\tDocumento\tT",
    "refpro\t10\tReferência\tT",
    "nomcli\t18\tNome/Razão Social\tT",
    "ultnom\t18\tSobrenome/Nome Fantasia\tT",
    "qtdsep\t10\tQuantidade a Separar\tT",
};

// The delivery types a separation can have.
constexpr const char* kTiposEntrega = " TIPENT IN ('0','1','2','3','5','6','7') ";

// Returns the same pointer with its concrete type, so a control can be created, named and stored
// in one expression.
template <class W> W* Nomeado(W* pControle, const char* pNome) {
    pControle->setObjectName(pNome);
    return pControle;
}

// Digits and blanks only, at most pTamanho characters.
QLineEdit* Numero(QWidget* pPai, const char* pNome, int pTamanho) {
    auto* e = Nomeado(new QLineEdit(pPai), pNome);
    e->setMaxLength(pTamanho);
    // Blanks must pass because ed_NumDocExit pads with them: QLineEdit emits editingFinished only
    // while the validator accepts the text. The validator is a child of the edit and is deleted
    // with it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), e));
    return e;
}

} // namespace

// Builds the controls without loading data, so the combos and the four class captions stay empty
// until Prepara. Every control must exist before HabilitaFiltros runs at the end, since it goes
// through all the groups.
TfrmIMPSEP::TfrmIMPSEP(QWidget* pParent) : QWidget(pParent), dm_(dmIMPSEP()) {
    setObjectName("frmIMPSEP");
    setWindowTitle(QString::fromUtf8("Relatório de Separação"));
    qr_CFG.Name = "qr_CFG";
    qr_CFG.SQL().SetText("SELECT RBPATH FROM KV_CFG");
    auto* raiz = new QVBoxLayout(this);

    auto* botoes = new QHBoxLayout;
    bt_pesquisa = Nomeado(new QPushButton(QStringLiteral("&Pesquisar"), this), "bt_pesquisa");
    bt_imp = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "bt_imp");
    bt_cancela = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "bt_cancela");
    pp_imp = Nomeado(new TRBPopupMenu(this), "pp_imp");
    // With a menu attached, a click on the button opens the choice of templates, so printing
    // starts from the menu entries and not from a clicked handler.
    bt_imp->setMenu(pp_imp);
    for (QPushButton* b : {bt_pesquisa, bt_imp, bt_cancela}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);
    // Pesquisa can throw, for instance when the query fails to open, and Qt does not support
    // exceptions leaving a slot; hence RunGuarded.
    connect(bt_pesquisa, &QPushButton::clicked, this, [this] { RunGuarded([this] { Pesquisa(); }); });
    connect(bt_cancela, &QPushButton::clicked, this, [this] { Cancela(); });
    // The standard entry prints with an empty template name, while the entries handled by
    // OnRBEventItem pass the path chosen in the menu.
    pp_imp->Items().Add("Padrao", "Padrão").OnClick = [this](TRBMenuItem&) { RunGuarded([this] { Imprime(); }); };
    pp_imp->OnRBEventItem = [this](TRBMenuItem&) { RunGuarded([this] { Imprime(pp_imp->CaminhoEscolhido()); }); };

    pn_filtros = Nomeado(new QWidget(this), "pn_filtros");
    auto* grade = new QGridLayout(pn_filtros);
    grade->setContentsMargins(0, 0, 0, 0);
    // Places a titled group in the filter grid and hands back the box and its layout. pColunas is
    // the column span; the invoice group uses 2 to fill the whole row.
    auto grupo = [&](const char* pTitulo, int pLinha, int pColuna, int pColunas = 1) {
        auto* g = new QGroupBox(QString::fromUtf8(pTitulo), pn_filtros);
        auto* l = new QHBoxLayout(g);
        grade->addWidget(g, pLinha, pColuna, 1, pColunas);
        return std::pair<QGroupBox*, QHBoxLayout*>(g, l);
    };
    // pC and pL are references to the member pointers, so the call itself fills ck_classe,
    // cb_classe and the others.
    auto caixaCombo = [&](const char* pTitulo, const char* pCaixa, const char* pCombo, QCheckBox*& pC,
                          TMappedComboBox*& pL, int pLinha, int pColuna) {
        auto [g, l] = grupo("", pLinha, pColuna);
        pC = Nomeado(new QCheckBox(QString::fromUtf8(pTitulo), g), pCaixa);
        pL = Nomeado(new TMappedComboBox(g), pCombo);
        l->addWidget(pC);
        l->addWidget(pL, 1);
    };
    static constexpr const char* kCaixas[] = {"ck_classe1", "ck_classe2", "ck_classe3", "ck_classe4"};
    static constexpr const char* kCombos[] = {"cb_classe1", "cb_classe2", "cb_classe3", "cb_classe4"};
    // Two groups per row: i = 3 gives row 3 / 2 = 1 and column 3 % 2 = 1. Departamento therefore
    // starts at row 2.
    for (int i = 0; i < 4; ++i)
        caixaCombo("", kCaixas[i], kCombos[i], ck_classe[i], cb_classe[i], i / 2, i % 2);
    caixaCombo("Departamento:", "ck_dep", "cb_dep", ck_dep, cb_dep, 2, 0);
    caixaCombo("Tipo de Entrega:", "ck_tipent", "cb_tipent", ck_tipent, cb_tipent, 2, 1);

    {
        auto [g, l] = grupo("Orçamento:", 3, 0);
        ck_Orc = Nomeado(new QCheckBox(g), "ck_Orc");
        cb_FilOrc = Nomeado(new TMappedComboBox(g), "cb_FilOrc");
        cb_CodOrc = Numero(g, "cb_CodOrc", 10);
        cb_CodOrc->setMinimumWidth(90);
        cb_CodOrc->setMaximumWidth(110);
        bt_CodOrc = Nomeado(new QPushButton(QStringLiteral("..."), g), "bt_CodOrc");
        bt_CodOrc->setAutoDefault(false);
        bt_CodOrc->setMaximumWidth(30);
        l->addWidget(ck_Orc);
        l->addWidget(cb_FilOrc, 1);
        l->addWidget(cb_CodOrc, 1);
        l->addWidget(bt_CodOrc);
        connect(cb_CodOrc, &QLineEdit::editingFinished, this, [this] { cb_CodOrcExit(); });
        connect(bt_CodOrc, &QPushButton::clicked, this, [this] { RunGuarded([this] { BuscaOrcamento(); }); });
    }
    {
        auto [g, l] = grupo("Nota Fiscal:", 4, 0, 2);
        ck_Doc = Nomeado(new QCheckBox(g), "ck_Doc");
        cb_FilDoc = Nomeado(new TMappedComboBox(g), "cb_FilDoc");
        ed_SerDoc = Nomeado(new QLineEdit(g), "ed_SerDoc");
        ed_SerDoc->setMaxLength(2);
        ed_SerDoc->setMaximumWidth(40);
        // textEdited fires for user input only, so the setText below does not call this handler
        // again. setText moves the cursor to the end, which is why the position is saved and
        // restored.
        connect(ed_SerDoc, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (t != t.toUpper()) {
                const int posicao = ed_SerDoc->cursorPosition();
                ed_SerDoc->setText(t.toUpper());
                ed_SerDoc->setCursorPosition(posicao);
            }
        });
        ed_EcfDoc = Numero(g, "ed_EcfDoc", 3);
        ed_EcfDoc->setMaximumWidth(50);
        ed_NumDoc = Numero(g, "ed_NumDoc", 8);
        ed_NumDoc->setMinimumWidth(90);
        l->addWidget(ck_Doc);
        for (auto [rotulo, campo] : {std::pair<const char*, QWidget*>{"Filial", cb_FilDoc},
                                     {"Série", ed_SerDoc},
                                     {"ECF", ed_EcfDoc},
                                     {"Número", ed_NumDoc}}) {
            l->addWidget(new QLabel(QString::fromUtf8(rotulo), g));
            l->addWidget(campo, campo == cb_FilDoc ? 1 : 0);
        }
        connect(ed_NumDoc, &QLineEdit::editingFinished, this, [this] { ed_NumDocExit(); });
    }
    {
        auto [g, l] = grupo("Parceiro:", 3, 1);
        ck_par = Nomeado(new QCheckBox(g), "ck_par");
        cb_filpar = Nomeado(new TMappedComboBox(g), "cb_filpar");
        cb_codpar = Nomeado(new QLineEdit(g), "cb_codpar");
        cb_codpar->setMaxLength(6);
        cb_codpar->setMinimumWidth(60);
        cb_codpar->setMaximumWidth(80);
        bt_codpar = Nomeado(new QPushButton(QStringLiteral("..."), g), "bt_codpar");
        bt_codpar->setAutoDefault(false);
        bt_codpar->setMaximumWidth(30);
        ed_nomcli = Nomeado(new QLineEdit(g), "ed_nomcli");
        ed_nomcli->setReadOnly(true);
        // Filled only by SelecionaParceiro. Without focus, Tab and the Enter key skip it.
        ed_nomcli->setFocusPolicy(Qt::NoFocus);
        l->addWidget(ck_par);
        l->addWidget(cb_filpar, 1);
        l->addWidget(cb_codpar);
        l->addWidget(bt_codpar);
        l->addWidget(ed_nomcli, 2);
        connect(cb_codpar, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { cb_codparExit(); }); });
        // The button starts the partner search with nothing preset, unlike cb_codparExit, which
        // passes the typed branch and code.
        connect(bt_codpar, &QPushButton::clicked, this, [this] { RunGuarded([this] { SelecionaParceiro({}, {}); }); });
    }
    {
        auto [g, l] = grupo("Período:", 5, 0);
        ck_per = Nomeado(new QCheckBox(g), "ck_per");
        cb_datini = Nomeado(new TOptionalDateEdit(g), "cb_datini");
        cb_datfim = Nomeado(new TOptionalDateEdit(g), "cb_datfim");
        l->addWidget(ck_per);
        l->addWidget(new QLabel(QStringLiteral("De:"), g));
        l->addWidget(cb_datini);
        l->addWidget(new QLabel(QString::fromUtf8("Até:"), g));
        l->addWidget(cb_datfim);
    }
    raiz->addWidget(pn_filtros);

    gd_dados = Nomeado(new TDbGrid(this), "gd_dados");
    gd_dados->SetDataSet(&dm_.qr_ivo);
    gd_dados->SetReadOnly(true);
    gd_dados->SetEditing(false);
    gd_dados->SetRowSelect(true);
    // Applies the same colours to every cell, ignoring the selection and draw state. The text
    // colour is read from the palette on each call, so it follows a palette change.
    gd_dados->OnCalcCellColors = [](TDbGrid&, TField&, TCellStyle& pEstilo, bool, TGridDrawState) {
        pEstilo.Brush = clBtnFace;
        pEstilo.FontColor = QApplication::palette().color(QPalette::ButtonText);
    };
    for (const char* c : kColunas)
        gd_dados->Selected().Add(c);
    gd_dados->ApplySelected();
    raiz->addWidget(gd_dados, 1);

    // HabilitaFiltros repeats this list. A new filter box belongs in both, in Grupo and in
    // Filtros.
    for (QCheckBox* c :
         {ck_classe[0], ck_classe[1], ck_classe[2], ck_classe[3], ck_dep, ck_tipent, ck_Orc, ck_Doc, ck_par, ck_per})
        connect(c, &QCheckBox::toggled, this, [this, c] { AoMarcar(c); });
    HabilitaFiltros(false);
    resize(1000, 650);
}

TfrmIMPSEP::~TfrmIMPSEP() {
    // the menu outlives the configuration query among the members
    pp_imp->DataSet = nullptr;
    // The grid is a child widget, deleted by the QWidget base after this body, so it lets go of
    // qr_ivo before the datasets are closed.
    gd_dados->SetDataSet(nullptr);
    dm_.FechaTudo();
}

// Gives the controls that a filter box switches on and off; a box not known here gives an empty
// list. ed_nomcli is left out because it only displays a name.
std::vector<QWidget*> TfrmIMPSEP::Grupo(const QCheckBox* pCaixa) const {
    for (int i = 0; i < 4; ++i)
        if (pCaixa == ck_classe[i])
            return {cb_classe[i]};
    if (pCaixa == ck_dep)
        return {cb_dep};
    if (pCaixa == ck_tipent)
        return {cb_tipent};
    if (pCaixa == ck_Orc)
        return {cb_FilOrc, cb_CodOrc, bt_CodOrc};
    if (pCaixa == ck_Doc)
        return {cb_FilDoc, ed_SerDoc, ed_EcfDoc, ed_NumDoc};
    if (pCaixa == ck_par)
        return {cb_filpar, cb_codpar, bt_codpar};
    if (pCaixa == ck_per)
        return {cb_datini, cb_datfim};
    return {};
}

// A filter's controls are usable only while its box is both ticked and enabled. A ticked box on a
// locked screen thus has grey controls that keep their values.
void TfrmIMPSEP::AoMarcar(QCheckBox* pCaixa) {
    const bool ligado = pCaixa->isChecked() && pCaixa->isEnabled();
    for (QWidget* w : Grupo(pCaixa)) {
        w->setEnabled(ligado);
        SetControlColor(w, ligado ? clWindow : clBtnFace);
    }
    // Tests the tick alone and not ligado: locking the screen after a search must not erase the
    // number typed. Only Orçamento and Nota Fiscal are emptied when unticked; the other filters
    // keep their values for the next tick.
    if (!pCaixa->isChecked() && pCaixa == ck_Orc) {
        cb_FilOrc->setCurrentIndex(-1);
        cb_CodOrc->clear();
    }
    if (!pCaixa->isChecked() && pCaixa == ck_Doc) {
        cb_FilDoc->setCurrentIndex(-1);
        for (QLineEdit* e : {ed_SerDoc, ed_EcfDoc, ed_NumDoc})
            e->clear();
    }
}

// pTravado true means results are on show: filters and search are off, cancel and print are on.
void TfrmIMPSEP::HabilitaFiltros(bool pTravado) {
    bt_pesquisa->setEnabled(!pTravado);
    bt_cancela->setEnabled(pTravado);
    bt_imp->setEnabled(pTravado);
    for (QCheckBox* c :
         {ck_classe[0], ck_classe[1], ck_classe[2], ck_classe[3], ck_dep, ck_tipent, ck_Orc, ck_Doc, ck_par, ck_per}) {
        c->setEnabled(!pTravado);
        // setEnabled does not emit toggled, so the dependent controls have to be updated by hand,
        // after the box has its new state.
        AoMarcar(c);
    }
    // ed_nomcli belongs to no group, so AoMarcar never colours it.
    SetControlColor(ed_nomcli, clBtnFace);
}

// Runs at each non-spontaneous show, so every step must bear repetition.
void TfrmIMPSEP::Prepara() {
    // The names serve twice: as captions here and as an argument to the check in ValidaFiltros.
    nomesClasse_ = dm_.NomesClasse();
    for (int i = 0; i < 4; ++i)
        ck_classe[i]->setText(QString::fromStdString(nomesClasse_[i]));
    for (TMappedComboBox* c : {cb_FilOrc, cb_FilDoc, cb_filpar})
        dmDominio().CarregaComboPadrao(*c, 31);
    // The index is also the domain number: cb_classe[0] to cb_classe[3] load domains 0 to 3, and
    // the department follows with 4.
    for (int i = 0; i < 4; ++i)
        dmDominio().CarregaComboPadrao(*cb_classe[i], i);
    dmDominio().CarregaComboPadrao(*cb_dep, 4);
    dmDominio().CarregaCombo(*cb_tipent, 82, kTiposEntrega);
    qr_CFG.SetConnection(&dm_.Conexao());
    pp_imp->SetRBIniVar("IMPSEP");
    // Cleared first, or each new show would add the same folder once more.
    pp_imp->RBList.Clear();
    pp_imp->RBList.Add("<< RAIZ >>=\\IMPSEP");
    // The connection, folder list and query are all in place before AtualizaMenu builds the
    // entries.
    pp_imp->DataSet = &qr_CFG;
    pp_imp->AtualizaMenu();
    ck_classe[0]->setFocus();
}

// Copies the screen as it stands, without checking it. Values are filled in even when their box is
// unticked, so a reader must look at the flag, such as Orcamento, before using FilOrc and NumOrc.
TFiltrosIMPSEP TfrmIMPSEP::Filtros() const {
    TFiltrosIMPSEP f;
    for (size_t i = 0; i < 4; ++i) {
        f.Classe[i] = ck_classe[i]->isChecked();
        f.CodClasse[i] = cb_classe[i]->Value();
    }
    f.Departamento = ck_dep->isChecked();
    f.CodDepartamento = cb_dep->Value();
    f.TipoEntrega = ck_tipent->isChecked();
    f.CodTipoEntrega = cb_tipent->Value();
    f.Orcamento = ck_Orc->isChecked();
    f.FilOrc = cb_FilOrc->Value();
    f.NumOrc = TextOf(cb_CodOrc);
    f.Nota = ck_Doc->isChecked();
    f.FilDoc = cb_FilDoc->Value();
    f.SerDoc = TextOf(ed_SerDoc);
    f.EcfDoc = TextOf(ed_EcfDoc);
    f.NumDoc = TextOf(ed_NumDoc);
    f.Parceiro = ck_par->isChecked();
    f.FilPar = cb_filpar->Value();
    f.CodPar = TextOf(cb_codpar);
    f.Periodo = ck_per->isChecked();
    f.DatIni = cb_datini->Date();
    f.DatFim = cb_datfim->Date();
    return f;
}

// The leading :: is needed because this method hides the free function of the same name. That
// function returns the warning text, and an empty text means the filters are accepted.
bool TfrmIMPSEP::ValidaFiltros() {
    const std::string aviso = ::ValidaFiltros(Filtros(), nomesClasse_);
    if (aviso.empty())
        return true;
    ExibeMensagem(aviso, "Aviso", TTipoMensagem::Aviso);
    return false;
}

// Returns true only with rows on show. A failed check, an error from CriaSeparacao or an empty
// result gives a message and false; an exception from Open unlocks the filters and goes on to the
// caller.
bool TfrmIMPSEP::Pesquisa() {
    // the exit handlers of the field being left run first
    bt_pesquisa->setFocus();
    // 1.
    if (!ValidaFiltros())
        return false;
    // 2.
    if (const std::string erro = dm_.CriaSeparacao(); !erro.empty()) {
        // Nothing has been locked or opened yet, so the user can correct the filters and search
        // again.
        ExibeMensagem("Erro ao executar função CRIA_SEPARACAO. Erro: " + erro, "Erro", TTipoMensagem::Erro);
        return false;
    }
    // 3.-4.
    dm_.MontaPesquisa(Filtros());
    HabilitaFiltros(true);
    {
        TWaitCursor espera;
        try {
            dm_.qr_ivo.Open();
        } catch (...) {
            // Without this the screen would stay locked with no result behind it.
            HabilitaFiltros(false);
            throw;
        }
    }
    // Done after Open and before the columns are applied again.
    DefineFormatoCampo(dm_.qr_ivo.FieldByName("qtdsep"), 15, 2, false, 0);
    gd_dados->ApplySelected();
    // 5.
    if (dm_.qr_ivo.IsEmpty()) {
        ExibeMensagem("Não existem dados para esta consulta!", "Aviso", TTipoMensagem::Aviso);
        // Closes the empty result and unlocks the filters, which keep what was typed.
        Cancela();
        return false;
    }
    // The search can be run without a visible screen, so focus moves only when the grid is
    // showing.
    if (gd_dados->isVisible())
        gd_dados->View()->setFocus();
    return true;
}

// Also used by Pesquisa for an empty result. The filters are enabled before the focus is set,
// because a disabled box cannot take it.
void TfrmIMPSEP::Cancela() {
    HabilitaFiltros(false);
    dm_.qr_ivo.Close();
    ck_classe[0]->setFocus();
}

// Pads with zeros to 8 characters, but only once a branch is chosen: 1234 becomes 00001234.
// Without a branch the text stays as typed.
void TfrmIMPSEP::cb_CodOrcExit() {
    const std::string numero = Trim(TextOf(cb_CodOrc));
    if (Trim(cb_FilOrc->Value()).empty() || numero.empty())
        return;
    cb_CodOrc->setText(QString::fromStdString(PreencheEsquerda(numero, U'0', 8)));
}

// Pads with blanks on the left, not zeros, to 6 characters: 123 becomes three blanks followed by
// 123. Trimming first makes a second exit give the same text.
void TfrmIMPSEP::ed_NumDocExit() {
    const std::string numero = Trim(TextOf(ed_NumDoc));
    if (numero.empty())
        return;
    ed_NumDoc->setText(QString::fromStdString(PreencheEsquerda(numero, U' ', 6)));
}

// The code is aligned to 6 characters even without a branch; the partner is looked up only when
// both are present.
void TfrmIMPSEP::cb_codparExit() {
    const std::string codigo = Trim(TextOf(cb_codpar));
    if (codigo.empty())
        return;
    const std::string alinhado = PreencheEsquerda(codigo, U' ', 6);
    cb_codpar->setText(QString::fromStdString(alinhado));
    const std::string filial = Trim(cb_filpar->Value());
    if (!filial.empty())
        SelecionaParceiro(filial, alinhado);
}

// f and c go in as the starting values and hold the chosen partner afterwards. If the search
// returns false, the branch, code and name on the screen stay untouched.
void TfrmIMPSEP::SelecionaParceiro(const std::string& pFilial, const std::string& pCodigo) {
    std::string f = pFilial, c = pCodigo;
    if (!frmAchaPar().PesquisaParceiro(f, c, false))
        return;
    cb_filpar->SetValue(f);
    cb_codpar->setText(QString::fromStdString(c));
    dm_.AbreParceiro(f, c);
    ed_nomcli->setText(
        QString::fromStdString(dm_.qr_par.IsEmpty() ? std::string() : dm_.qr_par.FieldByName("NOMCLI").AsString()));
}

// The chosen order is read from the current row of the search's own query, qrDin_Pes. An accepted
// dialog with no row leaves the fields alone.
void TfrmIMPSEP::BuscaOrcamento() {
    TfrmAchaOrd& busca = frmAchaOrd();
    if (busca.ExibeModal() != QDialog::Accepted)
        return;
    TDataSet& r = dmAchaOrd().qrDin_Pes;
    if (r.Active() && !r.IsEmpty()) {
        cb_FilOrc->SetValue(r.FieldByName("CODFIL").AsString());
        cb_CodOrc->setText(QString::fromStdString(r.FieldByName("NUMPED").AsString()));
    }
    // Closed only after both fields have been read.
    r.Close();
}

// Prints the rows of the last search; with qr_ivo closed it does nothing. An empty pModelo stands
// for the standard entry.
void TfrmIMPSEP::Imprime(const std::string& pModelo) {
    TDataSet& l = dm_.qr_ivo;
    if (!l.Active())
        return;
    // the grid stays still while the report walks the rows
    l.DisableControls();
    // The destructor turns the controls back on at every way out, exceptions included. Being
    // declared before formulario and janela, it is destroyed after them, so the grid wakes up once
    // the report window is gone.
    struct TDescongela {
        TDataSet& Linhas;
        ~TDescongela() { Linhas.EnableControls(); }
    } descongela{l};
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmRIMPSEP>(l);
    // Same folder text as in RBList in Prepara; the two have to change together.
    const std::string modelo = ObtemCaminhoRelatorio(dm_.Conexao(), "<< RAIZ >>=\\IMPSEP", pModelo);
    auto janela = std::make_unique<TFRMRELATORIOS>(
        this, TClasseFormularioRelatorio{}, formulario, "rp_impsep", "ds_impsep", modelo, "", "", "",
        IncludeTrailingPathDelimiter(ObtemDiretorioTemp()) + "imprime.txt", "", "", false, false, "");
    // Runs the window modally unless its construction has already shown it.
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}

void TfrmIMPSEP::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // must not reload the combos or move the focus.
    if (!pEvento->spontaneous())
        RunGuarded([this] { Prepara(); });
}

void TfrmIMPSEP::closeEvent(QCloseEvent* pEvento) {
    // This is the query of dm_, not the qr_CFG member that feeds the print menu.
    dm_.qr_cfg.Close();
    dm_.qr_ivo.Close();
    QWidget::closeEvent(pEvento);
}

// Receives the keys that the focused child leaves unhandled. F4 and F8 obey the state of their
// buttons, so F4 works only with the filters open and F8 only with results on show.
void TfrmIMPSEP::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F4:
        if (bt_pesquisa->isEnabled())
            RunGuarded([this] { Pesquisa(); });
        return;
    case Qt::Key_F8:
        if (bt_imp->isEnabled())
            RunGuarded([this] { Imprime(); });
        return;
    // Works in two stages: with results on show it goes back to the filters, and from the filters
    // it closes the parent, or this widget if it has none.
    case Qt::Key_Escape:
        if (bt_cancela->isEnabled())
            Cancela();
        else
            // closing frees the screen: not inside its own key handler
            QTimer::singleShot(0, parentWidget() ? parentWidget() : this,
                               [w = parentWidget() ? parentWidget() : this] { w->close(); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like Tab; leaving a field this way also triggers its padding or lookup.
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(pEvento);
    }
}

void RegistraJanelaIMPSEP() {
    GaranteJanela<TfrmIMPSEP>("TfrmIMPSEP");
}
