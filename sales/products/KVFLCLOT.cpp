/*
 * Finds a stock batch for a grade cell, answering straight from the data when it can and through a
 * modal search dialog otherwise. PesquisaLote resets the window, queries the cell's batches and
 * returns at once on a sole batch or a supplier match; failing that it presets the filters,
 * searches and shows the dialog. A search packs the ticked filters into a TFiltroLote and opens
 * dm.qrLotes; moving through the rows refreshes Selecao and the balances. Selecao, escolhido_ and
 * sempreAbre_ carry state between the dialog's events and PesquisaLote, so the reset must come
 * before the search.
 */
#include "sales/products/KVFLCLOT.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SearchKeys.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Grupo paints a filter's fields with kInfoBk while its check box is ticked and with kBtnFace
// while it is not, so the colour shows which filters are in force.
const QString kInfoBk = QStringLiteral("background-color: #ffffe1;");
const QString kBtnFace = QStringLiteral("background-color: #f0f0f0;");

// Returns the widget it was given, so creating, naming and assigning fit in one expression. The
// names matter beyond debugging: FormShow builds the grid's ini section from the object names of
// the window and of gdLotes, so renaming either one loses the stored column layout.
template <class W> W* Nomeia(W* w, const char* pNome) {
    w->setObjectName(pNome);
    return w;
}

// Ignores case and outer blanks, because codes may be padded on one side only: "   123" and "123"
// count as equal.
bool IguaisSemCaixa(const std::string& a, const std::string& b) {
    return UpperCase(Trim(a)) == UpperCase(Trim(b));
}

// One section per user, holding the filter state. For a user U1 it is "_frmAchaLotU1", apart from
// the grid layout that FormShow keeps in "_frmAchaLotgdLotesU1".
std::string SecaoIniLote() {
    return "_frmAchaLot" + Servico<IServicosPesquisa>().ApelidoUsuario();
}

} // namespace

// Builds the widgets by hand, then wires them. The Grupo calls come after the fields exist,
// because they disable and colour them at once, and every filter therefore starts switched off.
TfrmAchaLot::TfrmAchaLot(QWidget* pParent) : TDialogoPesquisa(pParent), dm(dmAchaLot()) {
    setObjectName("frmAchaLot");
    setWindowTitle(QStringLiteral("Pesquisa lote"));
    auto* raiz = new QVBoxLayout(this);
    pcFiltros = Nomeia(new QTabWidget(this), "pcFiltros");
    auto* geral = Nomeia(new QWidget(pcFiltros), "tsGeral");
    auto* g = new QGridLayout(geral);
    // Current grid row. The linha++ inside the last addWidget of a row moves on to the next one,
    // so inserting a widget after that call puts it one row too low.
    int linha = 0;
    ckCompra = Nomeia(new QCheckBox(QStringLiteral("&Compra:"), geral), "ckCompra");
    edSerie = Nomeia(new QLineEdit(geral), "edSerie");
    edSerie->setMaxLength(2);
    CampoMaiusculo(edSerie);
    edSubSerie = Nomeia(new QLineEdit(geral), "edSubSerie");
    edSubSerie->setMaxLength(3);
    edNumNota = Nomeia(new QLineEdit(geral), "edNumNota");
    edNumNota->setMaxLength(9);
    g->addWidget(ckCompra, linha, 0);
    g->addWidget(new QLabel(QStringLiteral("Série"), geral), linha, 1);
    g->addWidget(edSerie, linha, 2);
    g->addWidget(new QLabel(QStringLiteral("Subsérie:"), geral), linha, 3);
    g->addWidget(edSubSerie, linha, 4);
    // The row advances here, on the label, one call before the row is complete; that is why the
    // field after it is placed at linha - 1.
    g->addWidget(new QLabel(QStringLiteral("Nº Nota:"), geral), linha++, 5);
    g->addWidget(edNumNota, linha - 1, 6);
    ckFornecedor = Nomeia(new QCheckBox(QStringLiteral("&Fornecedor:"), geral), "ckFornecedor");
    cbFilFor = Nomeia(new TMappedComboBox(geral), "cbFilFor");
    edCodFor = Nomeia(new TComboDlg(geral), "edCodFor");
    edCodFor->setMaxLength(6);
    edNomFor = Nomeia(new QLineEdit(geral), "edNomFor");
    edUltNom = Nomeia(new QLineEdit(geral), "edUltNom");
    edNomFor->setReadOnly(true);
    edUltNom->setReadOnly(true);
    edNomFor->setPlaceholderText(QStringLiteral("Nome/Razão Social"));
    edUltNom->setPlaceholderText(QStringLiteral("Sobrenome/Nome Fantasia"));
    g->addWidget(ckFornecedor, linha, 0);
    g->addWidget(new QLabel(QStringLiteral("Código"), geral), linha, 1);
    g->addWidget(cbFilFor, linha, 2);
    g->addWidget(edCodFor, linha, 3);
    g->addWidget(edNomFor, linha, 4, 1, 2);
    g->addWidget(edUltNom, linha++, 6);
    ckRefPro = Nomeia(new QCheckBox(QStringLiteral("&Referência de Grade:"), geral), "ckRefPro");
    cdRefPro = Nomeia(new TComboDlg(geral), "cdRefPro");
    cdRefPro->setMaxLength(20);
    cdRefPro->setToolTip(QStringLiteral("Traz único item de grade"));
    CampoMaiusculo(cdRefPro);
    lbDesmat = Nomeia(new QLabel(geral), "lbDesmat");
    lbEspmat = Nomeia(new QLabel(geral), "lbEspmat");
    lbNomdiv = Nomeia(new QLabel(geral), "lbNomdiv");
    lbNomsub = Nomeia(new QLabel(geral), "lbNomsub");
    g->addWidget(ckRefPro, linha, 0);
    g->addWidget(cdRefPro, linha, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Descrição:"), geral), linha, 3);
    g->addWidget(lbDesmat, linha, 4);
    g->addWidget(new QLabel(QStringLiteral("Especificação:"), geral), linha, 5);
    g->addWidget(lbEspmat, linha++, 6);
    g->addWidget(new QLabel(QStringLiteral("Divisão:"), geral), linha, 3);
    g->addWidget(lbNomdiv, linha, 4);
    g->addWidget(new QLabel(QStringLiteral("Subdivisão:"), geral), linha, 5);
    g->addWidget(lbNomsub, linha++, 6);
    ckNumLot = Nomeia(new QCheckBox(QStringLiteral("&Número do Lote:"), geral), "ckNumLot");
    edNumLot = Nomeia(new QLineEdit(geral), "edNumLot");
    edNumLot->setMaxLength(20);
    g->addWidget(ckNumLot, linha, 0);
    g->addWidget(edNumLot, linha++, 1, 1, 2);
    ckValidade = Nomeia(new QCheckBox(QStringLiteral("&Data de Validade:"), geral), "ckValidade");
    edInicial = Nomeia(new TOptionalDateEdit(geral), "edInicial");
    edFinal = Nomeia(new TOptionalDateEdit(geral), "edFinal");
    g->addWidget(ckValidade, linha, 0);
    g->addWidget(new QLabel(QStringLiteral("Inicial"), geral), linha, 1);
    g->addWidget(edInicial, linha, 2);
    g->addWidget(new QLabel(QStringLiteral("Final"), geral), linha, 3);
    g->addWidget(edFinal, linha++, 4);
    dbOrdenar = Nomeia(new QComboBox(geral), "dbOrdenar");
    dbOrdenar->addItems({QStringLiteral("Fornecedor, Referência de Grade e Número do Lote"),
                         QStringLiteral("Referência de Grade, Fornecedor"),
                         QStringLiteral("Fornecedor, Número de Lote")});
    g->addWidget(new QLabel(QStringLiteral("Ordenar por:"), geral), linha, 0);
    g->addWidget(dbOrdenar, linha++, 1, 1, 4);
    ck_SomenteSaldoPositivo =
        Nomeia(new QCheckBox(QStringLiteral("Desconsiderar lotes com saldo zerado ou negativo"), geral),
               "ck_SomenteSaldoPositivo");
    ck_SomenteSaldoPositivo->setChecked(true);
    ck_LotesInativos = Nomeia(new QCheckBox(QStringLiteral("Trazer lotes inativos"), geral), "ck_LotesInativos");
    g->addWidget(ck_SomenteSaldoPositivo, linha, 0, 1, 3);
    g->addWidget(ck_LotesInativos, linha++, 3, 1, 3);
    pcFiltros->addTab(geral, QStringLiteral("&Geral"));
    pnFiltros = Nomeia(new QWidget(this), "pnFiltros");
    auto* topo = new QHBoxLayout(pnFiltros);
    topo->setContentsMargins(0, 0, 0, 0);
    topo->addWidget(pcFiltros, 1);
    auto* botoes = new QVBoxLayout;
    btPesquisar = Nomeia(new QPushButton(QStringLiteral("&Pesquisar"), this), "btPesquisar");
    btPesquisar->setToolTip(
        QStringLiteral("Localiza itens de grade conforme os dados informados. Via teclado use F4."));
    btOK = Nomeia(new QPushButton(QStringLiteral("   O&K"), this), "btOK");
    btOK->setToolTip(QStringLiteral("Escolhe o item de grade. Via teclado use F12"));
    for (QPushButton* b : {btPesquisar, btOK}) {
        // In a QDialog a push button is auto-default, so Enter pressed in an edit field would
        // click it. Turning that off keeps Enter from searching or confirming by accident.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    topo->addLayout(botoes);
    // the splitter right below the filters, which it collapses and expands
    auto* cabeca = new QVBoxLayout;
    cabeca->setSpacing(0);
    cabeca->addWidget(pnFiltros);
    spFiltros = new TkvSplitter("Filtros", TAlinhamento::Topo, this);
    spFiltros->setFixedHeight(8);
    cabeca->addWidget(spFiltros);
    raiz->addLayout(cabeca);

    gdLotes = Nomeia(new TDbGrid(this), "gdLotes");
    gdLotes->SetDataSet(&dm.qrLotes);
    gdLotes->SetReadOnly(true);
    gdLotes->SetEditing(false);
    gdLotes->SetMinTitleLines(2);
    // Each entry holds the field name, the width and the title, separated by tabs:
    // "NUMLOT\t20\tNúmero do lote" shows NUMLOT at width 20. The field names must match those of
    // dm.qrLotes.
    for (const char* c :
         {"REFPRO\t20\tReferência~de Grade", "DESMAT\t30\tDescrição", "ESPMAT\t15\tEspecificação",
          "NOMDIV\t15\tDivisão", "NOMSUB\t15\tSubdivisão", "NUMLOT\t20\tNúmero do lote", "TONALI\t20\tTonalidade",
          "TAMANH\t20\tTamanho", "DATVAL\t18\tData de validade", "FILFOR\t4\tFilial~Fornecedor",
          "CODFOR\t6\tCódigo~Fornecedor", "NOMFOR\t23\tNome/Razão Social", "ULTNOMFOR\t23\tSobrenome/Nome fantasia",
          "FLGPON\t1\tPonta de Estoque"})
        gdLotes->Selected().Add(c);
    // Stays disabled until btPesquisarClick finds rows; LimpaFiltros and the start of each search
    // disable it again.
    gdLotes->setEnabled(false);
    raiz->addWidget(gdLotes, 1);
    gdSaldo = Nomeia(new TDbGrid(this), "gdSaldo");
    gdSaldo->SetDataSet(&dm.qrSaldo);
    gdSaldo->SetReadOnly(true);
    gdSaldo->SetEditing(false);
    for (const char* c : {"CODFIL\t10\tFilial", "DESMUL\t20\tSubestoque", "QTDEST\t20\tSaldo", "RESERV\t20\tReserva"})
        gdSaldo->Selected().Add(c);
    raiz->addWidget(new QLabel(QStringLiteral("Saldo"), this));
    // a few branches: the batch list keeps the room
    gdSaldo->setMaximumHeight(150);
    raiz->addWidget(gdSaldo);

    Grupo(ckCompra, {edSerie, edSubSerie, edNumNota});
    Grupo(ckFornecedor, {cbFilFor, edCodFor});
    Grupo(ckRefPro, {cdRefPro});
    Grupo(ckNumLot, {edNumLot});
    Grupo(ckValidade, {edInicial, edFinal});
    // Every toggle resets both dates, in either direction. Code that ticks this box must therefore
    // write the dates afterwards, as CarregaIni does, or they are lost.
    connect(ckValidade, &QCheckBox::toggled, this, [this] {
        edInicial->SetDate(TDateTime(0));
        edFinal->SetDate(TDateTime(0));
    });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    // Right-aligns the subseries in its 3 positions, so "1" becomes two blanks and "1"; the
    // invoice number below gets the same treatment with 9 positions. An empty field stays empty
    // instead of turning into blanks.
    connect(edSubSerie, &QLineEdit::editingFinished, this, [this] {
        if (!Trim(TextOf(edSubSerie)).empty())
            edSubSerie->setText(QString::fromStdString(PadLeft(Trim(TextOf(edSubSerie)), 3, U' ')));
    });
    connect(edNumNota, &QLineEdit::editingFinished, this, [this] {
        if (!Trim(TextOf(edNumNota)).empty())
            edNumNota->setText(QString::fromStdString(PadLeft(Trim(TextOf(edNumNota)), 9, U' ')));
    });
    // editingFinished also fires on Enter while the cursor is still in the field, so the focus
    // test delays the lookup until the user leaves it. suspenso_ keeps the lookup from starting
    // while the code itself is changing the fields. The supplier code below follows the same two
    // rules.
    connect(cdRefPro, &QLineEdit::editingFinished, this, [this] {
        if (!suspenso_ && !cdRefPro->hasFocus())
            cdRefProExit();
    });
    cdRefPro->OnCustomDlg = [this](TComboDlg&) { cdRefProCustomDlg(); };
    connect(edCodFor, &QLineEdit::editingFinished, this, [this] {
        if (!suspenso_ && !edCodFor->hasFocus())
            edCodForExit();
    });
    edCodFor->OnCustomDlg = [this](TComboDlg&) { edCodForCustomDlg(); };
    gdLotes->OnRowChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.Confirm = [this] { btOKClick(); };
    teclas.Close = [this] { reject(); };
    // The keyboard follows the buttons: while btPesquisar or btOK is disabled, its key is reported
    // as unavailable too.
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    teclas.CanConfirm = [this] { return btOK->isEnabled(); };
    teclas.ResultView = gdLotes->View();
    InstalaTeclas(teclas);
    resize(1000, 640);
}

TfrmAchaLot::~TfrmAchaLot() = default;

// Ties a set of fields to one check box: they are enabled, and coloured as input, only while it is
// ticked. The list is copied into a vector that the lambda captures by value, because the array
// behind an initializer_list is gone once the call ends.
void TfrmAchaLot::Grupo(QCheckBox* pCaixa, std::initializer_list<QWidget*> pCampos) {
    std::vector<QWidget*> campos(pCampos);
    for (QWidget* w : campos) {
        w->setEnabled(false);
        w->setStyleSheet(kBtnFace);
    }
    connect(pCaixa, &QCheckBox::toggled, this, [campos](bool pLigado) {
        for (QWidget* w : campos) {
            w->setEnabled(pLigado);
            w->setStyleSheet(pLigado ? kInfoBk : kBtnFace);
        }
        // Focus moves to the first field only when it is on screen; PesquisaLote also ticks boxes
        // before the dialog is shown.
        if (pLigado && !campos.empty() && campos.front()->isVisible())
            campos.front()->setFocus();
    });
}

// QCheckBox emits toggled only on a real change. Setting the opposite state first guarantees that
// the second call is a change, so the Grupo handler runs and the fields match the box even if it
// already had the wanted state. Handlers may thus run twice, the last time with pMarcado.
void TfrmAchaLot::MarcaGrupo(QCheckBox* pCaixa, bool pMarcado) {
    pCaixa->setChecked(!pMarcado);
    pCaixa->setChecked(pMarcado);
}

void TfrmAchaLot::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    FormShow();
}

void TfrmAchaLot::FormShow() {
    ck_LotesInativos->setEnabled(permiteInativos_);
    // Disabling alone would leave an old tick in force, since Filtro reads the box without asking
    // whether it is enabled.
    if (!permiteInativos_)
        ck_LotesInativos->setChecked(false);
    // The chosen branch is saved before the combo is reloaded and put back after it, so a supplier
    // filter set before the window opened survives.
    const std::string filial = cbFilFor->Value();
    dmDominio().CarregaComboPadrao(*cbFilFor, 31);
    cbFilFor->SetValue(filial);
    if (spFiltros->Recolhido())
        spFiltros->Expande();
    pcFiltros->setCurrentIndex(0);
    ckRefPro->setFocus();
    // The ini attributes are set before loading, and FormClose relies on Enabled to know that
    // there is a layout to save.
    TGridIniAttributes& a = gdLotes->IniAttributes();
    a.Enabled = true;
    a.FileName = ObtemArquivoIni();
    a.SectionName = "_" + objectName().toStdString() + gdLotes->objectName().toStdString() +
                    Servico<IServicosPesquisa>().ApelidoUsuario();
    gdLotes->LoadFromIniFile();
}

// QDialog routes both accept and reject through done, so saving here covers confirming as well as
// cancelling. Searches that PesquisaLote answers without showing the dialog do not pass through
// here and write nothing.
void TfrmAchaLot::done(int pResultado) {
    FormClose();
    TDialogoPesquisa::done(pResultado);
}

void TfrmAchaLot::FormClose() {
    // The column layout is saved only while the batch query is open; the filter state is saved in
    // either case.
    if (gdLotes->IniAttributes().Enabled && dm.qrLotes.Active())
        gdLotes->SaveToIniFile();
    SalvaIni();
}

void TfrmAchaLot::CarregaIni() {
    TIniFile ini(ObtemArquivoIni());
    const std::string s = SecaoIniLote();
    // dbOrdenar has three entries, so a stored value is forced into 0 to 2: 7 becomes 2 and -1
    // becomes 0.
    dbOrdenar->setCurrentIndex(std::clamp(ini.ReadInteger(s, "dbOrdenar", 0), 0, 2));
    ck_SomenteSaldoPositivo->setChecked(ini.ReadString(s, "ck_SomenteSaldoPositivo", "S") == "S");
    ck_LotesInativos->setChecked(ini.ReadString(s, "ck_LotesInativos", "N") == "S");
    const bool validade = ini.ReadString(s, "ckValidade", "N") == "S";
    // Ticking comes before the dates are filled in, because the toggle resets them. The dates are
    // read only when the stored flag is "S", so the placeholder that SalvaIni writes for an
    // unticked box has no effect.
    MarcaGrupo(ckValidade, validade);
    if (validade) {
        edInicial->setText(QString::fromStdString(ini.ReadString(s, "edInicial", "31/12/1899")));
        edFinal->setText(QString::fromStdString(ini.ReadString(s, "edFinal", "31/12/1899")));
    }
    const bool referencia = ini.ReadString(s, "ckRefPro", "N") == "S";
    MarcaGrupo(ckRefPro, referencia);
    if (referencia)
        cdRefPro->setText(QString::fromStdString(ini.ReadString(s, "cdRefPro", "")));
}

void TfrmAchaLot::SalvaIni() {
    TIniFile ini(ObtemArquivoIni());
    const std::string s = SecaoIniLote();
    // The section is emptied first, so keys from an earlier save that are not written below do not
    // linger.
    ini.EraseSection(s);
    auto sn = [](const QCheckBox* c) { return std::string(c->isChecked() ? "S" : "N"); };
    ini.WriteInteger(s, "dbOrdenar", dbOrdenar->currentIndex());
    ini.WriteString(s, "ck_SomenteSaldoPositivo", sn(ck_SomenteSaldoPositivo));
    ini.WriteString(s, "ck_LotesInativos", sn(ck_LotesInativos));
    ini.WriteString(s, "ckValidade", sn(ckValidade));
    ini.WriteString(s, "ckRefPro", sn(ckRefPro));
    const bool datas = ckValidade->isChecked();
    ini.WriteString(s, "edInicial", datas ? FormatDateTime("dd/mm/yyyy", edInicial->Date()) : "30/12/1899");
    ini.WriteString(s, "edFinal", datas ? FormatDateTime("dd/mm/yyyy", edFinal->Date()) : "30/12/1899");
    ini.WriteString(s, "cdRefPro", ckRefPro->isChecked() ? TextOf(cdRefPro) : std::string());
}

// Unticks the five filter groups, empties their fields and closes both queries. The sort order and
// the two batch options at the bottom of the tab are left alone, so they are what remains of
// CarregaIni when PesquisaLote calls this right after it.
void TfrmAchaLot::LimpaFiltros() {
    suspenso_ = true;
    for (QCheckBox* c : {ckCompra, ckFornecedor, ckRefPro, ckNumLot, ckValidade}) {
        // PesquisaLote locks ckRefPro before showing the dialog, and the same window serves the
        // next call, so the boxes have to be released here.
        c->setEnabled(true);
        MarcaGrupo(c, false);
    }
    for (QLineEdit* e : {edSerie, edSubSerie, edNumNota, static_cast<QLineEdit*>(edCodFor), edNomFor, edUltNom,
                         static_cast<QLineEdit*>(cdRefPro), edNumLot})
        e->clear();
    edInicial->SetDate(TDateTime(0));
    edFinal->SetDate(TDateTime(0));
    cbFilFor->setCurrentIndex(-1);
    for (QLabel* l : {lbDesmat, lbEspmat, lbNomdiv, lbNomsub})
        l->clear();
    dm.qrLotes.Close();
    dm.qrSaldo.Close();
    gdLotes->setEnabled(false);
    suspenso_ = false;
}

// Values of unticked groups are left at the defaults of TFiltroLote, even if text is still in the
// fields. The two dates are copied regardless, and Validade tells whether they count.
TFiltroLote TfrmAchaLot::Filtro() const {
    TFiltroLote f;
    if (ckRefPro->isChecked())
        f.Referencia = TextOf(cdRefPro);
    if (ckFornecedor->isChecked()) {
        f.FilFor = cbFilFor->Value();
        f.CodFor = TextOf(edCodFor);
    }
    if (ckNumLot->isChecked())
        f.NumLot = TextOf(edNumLot);
    if (ckCompra->isChecked()) {
        f.Serie = TextOf(edSerie);
        f.SubSerie = TextOf(edSubSerie);
        f.NumNota = TextOf(edNumNota);
    }
    f.Validade = ckValidade->isChecked() && edInicial->HasDate() && edFinal->HasDate();
    f.Inicial = edInicial->Date();
    f.Final = edFinal->Date();
    f.SomenteSaldoPositivo = ck_SomenteSaldoPositivo->isChecked();
    f.LotesInativos = ck_LotesInativos->isChecked();
    f.Ordem = dbOrdenar->currentIndex();
    return f;
}

void TfrmAchaLot::btPesquisarClick() {
    // 1. to 3.
    auto vazio = [](const std::string& s) { return Trim(s).empty(); };
    // The supplier counts as a condition only with both branch and code, and the purchase only
    // with series, subseries and number together. Series "1" with an invoice number but no
    // subseries is therefore not enough to start a search on its own.
    if (vazio(TextOf(cdRefPro)) && (vazio(cbFilFor->Value()) || vazio(TextOf(edCodFor))) &&
        (vazio(TextOf(edSerie)) || vazio(TextOf(edNumNota)) || vazio(TextOf(edSubSerie))) && vazio(TextOf(edNumLot)) &&
        !edInicial->HasDate() && !edFinal->HasDate()) {
        ExibeMensagem("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa", "Aviso",
                      TTipoMensagem::Aviso);
        pcFiltros->setCurrentIndex(0);
        ckRefPro->setFocus();
        dm.qrLotes.Close();
        dm.qrSaldo.Close();
        return;
    }
    if (ckValidade->isChecked() && (!edInicial->HasDate() || !edFinal->HasDate())) {
        ExibeMensagem("Informe a data inicial e final para o filtro!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    const TFiltroLote f = Filtro();
    // Equal dates pass, which allows a search for a single day.
    if (f.Validade && f.Inicial.Val > f.Final.Val) {
        ExibeMensagem("Data inicial não pode ser maior que a data final", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    dm.qrLotes.Close();
    gdLotes->setEnabled(false);
    // Emptied before the query runs, so a search without results leaves nothing that btOKClick
    // could accept.
    Selecao = {};
    {
        // The inner block ends the wait cursor before any message is shown.
        TWaitCursor espera;
        dm.AbreLotes(f);
    }
    gdLotes->ApplySelected();
    if (!dm.qrLotes.IsEmpty()) {
        gdLotes->setEnabled(true);
        // PesquisaLote searches before the dialog is visible, when there is no grid on screen to
        // focus.
        if (isVisible())
            gdLotes->View()->setFocus();
        AtualizaSelecao();
        return;
    }
    dm.qrLotes.Close();
    dm.qrSaldo.Close();
    if (!sempreAbre_) {
        ExibeMensagem("Nenhum lote satifaz a condição.", "Informação", TTipoMensagem::Informacao);
    } else if (ckNumLot->isChecked()) {
        ExibeMensagem("Lote não cadastrado.", "Informação", TTipoMensagem::Informacao);
        edNumLot->clear();
        MarcaGrupo(ckNumLot, false);
        btPesquisarClick();
    } else {
        ExibeMensagem("Não há nenhum lote cadastrado para esse produto.", "Informação", TTipoMensagem::Informacao);
    }
}

// Copies the current row of the batch list into Selecao and opens the balances of that batch,
// found by CODFIL and SEQUEN. It runs on each row change, after a successful search and again on
// OK.
void TfrmAchaLot::AtualizaSelecao() {
    TDataSet& l = dm.qrLotes;
    if (!l.Active())
        return;
    if (l.IsEmpty()) {
        Selecao = {};
        return;
    }
    Selecao.CODFIL = l.FieldByName("CODFIL").AsString();
    Selecao.SEQUEN = l.FieldByName("SEQUEN").AsString();
    Selecao.FILFOR = l.FieldByName("FILFOR").AsString();
    Selecao.CODFOR = l.FieldByName("CODFOR").AsString();
    Selecao.NOMFOR = l.FieldByName("NOMFOR").AsString();
    Selecao.ULTNOMFOR = l.FieldByName("ULTNOMFOR").AsString();
    Selecao.REFPRO = l.FieldByName("REFPRO").AsString();
    Selecao.NUMLOT = l.FieldByName("NUMLOT").AsString();
    Selecao.FLGPON = l.FieldByName("FLGPON").AsString();
    Selecao.PERABA = l.FieldByName("PERABA").AsFloat();
    dm.AbreSaldo(Selecao.CODFIL, Selecao.SEQUEN);
    gdSaldo->ApplySelected();
}

// The six fields that identify branch, sequence, supplier, reference and batch must all be filled.
// Names, FLGPON and PERABA may be blank or zero without blocking the choice.
bool TfrmAchaLot::SelecaoValida() const {
    for (const std::string* s :
         {&Selecao.CODFIL, &Selecao.SEQUEN, &Selecao.FILFOR, &Selecao.CODFOR, &Selecao.REFPRO, &Selecao.NUMLOT})
        if (Trim(*s).empty())
            return false;
    return true;
}

void TfrmAchaLot::btOKClick() {
    // Reads the row again, so what is checked and accepted is the row that is current now.
    AtualizaSelecao();
    if (!SelecaoValida()) {
        ExibeMensagem("Nenhum lote foi selecionado", "Erro", TTipoMensagem::Erro);
        return;
    }
    // The only place that sets this flag; PesquisaLote looks at it after the dialog closes to tell
    // a choice from a cancel.
    escolhido_ = true;
    accept();
}

// Passes the typed reference to the grade search, which may replace it, then shows the
// description, specification, division and subdivision of the result. An empty field or a failed
// search leaves everything as it was.
void TfrmAchaLot::cdRefProExit() {
    std::string referencia = Trim(TextOf(cdRefPro));
    if (referencia.empty())
        return;
    if (!frmAchaGra().PesquisaGrade(referencia))
        return;
    suspenso_ = true;
    cdRefPro->setText(QString::fromStdString(referencia));
    if (dm.AbreReferencia(referencia)) {
        TDataSet& r = dm.qrReferencia;
        // a packaged size is replaced by the size that keeps its stock
        if (r.FieldByName("REFPRO").AsString() != referencia)
            cdRefPro->setText(QString::fromStdString(r.FieldByName("REFPRO").AsString()));
        lbDesmat->setText(QString::fromStdString(r.FieldByName("DESMAT").AsString()));
        lbEspmat->setText(QString::fromStdString(r.FieldByName("ESPMAT").AsString()));
        lbNomdiv->setText(QString::fromStdString(r.FieldByName("NOMDIV").AsString()));
        lbNomsub->setText(QString::fromStdString(r.FieldByName("NOMSUB").AsString()));
    }
    suspenso_ = false;
}

void TfrmAchaLot::cdRefProCustomDlg() {
    std::string referencia;
    if (!frmAchaGra().PesquisaGrade(referencia))
        return;
    cdRefPro->setText(QString::fromStdString(referencia));
    // setText does not emit editingFinished, so the lookup that fills the labels has to be called
    // directly.
    cdRefProExit();
}

void TfrmAchaLot::edCodForExit() {
    if (Trim(TextOf(edCodFor)).empty())
        return;
    // The code is right-aligned to 6 positions before the search, so "123" is looked up as "
    // 123". PesquisaFornecedor may change both variables, which is why they are written back to
    // the fields.
    std::string filial = cbFilFor->Value(), codigo = PadLeft(Trim(TextOf(edCodFor)), 6, U' ');
    if (!frmAchaPar().PesquisaFornecedor(filial, codigo))
        return;
    suspenso_ = true;
    cbFilFor->SetValue(filial);
    edCodFor->setText(QString::fromStdString(codigo));
    if (dm.AbreFornecedor(filial, codigo)) {
        edNomFor->setText(QString::fromStdString(dm.qrFornecedor.FieldByName("NOMCLI").AsString()));
        edUltNom->setText(QString::fromStdString(dm.qrFornecedor.FieldByName("ULTNOM").AsString()));
    }
    suspenso_ = false;
}

void TfrmAchaLot::edCodForCustomDlg() {
    std::string filial, codigo;
    if (!frmAchaPar().PesquisaFornecedor(filial, codigo))
        return;
    cbFilFor->SetValue(filial);
    edCodFor->setText(QString::fromStdString(codigo));
    edCodForExit();
}

// Works in passes over a cell given by FilMat, CodMat, CodCor and CodTam. On success those four
// keep the caller's values, since devolve writes only batch and supplier data; on failure esvazia
// clears them with the rest. NumLot, FilFor and CodFor are both hints on the way in and results on
// the way out.
bool TfrmAchaLot::PesquisaLote(std::string& CodFil, std::string& Sequen, std::string& FilFor, std::string& CodFor,
                               std::string& NomFor, std::string& UltNom, std::string& FilMat, std::string& CodMat,
                               std::string& NumLot, std::string& CodCor, std::string& CodTam, std::string& FlgPon,
                               double& PerAba, bool SempreAbre) {
    auto esvazia = [&] {
        for (std::string* s : {&CodFil, &Sequen, &FilFor, &CodFor, &NomFor, &UltNom, &FilMat, &CodMat, &NumLot, &CodCor,
                               &CodTam, &FlgPon})
            s->clear();
        PerAba = 0;
        return false;
    };
    // 8.
    auto devolve = [&] {
        CodFil = Selecao.CODFIL;
        Sequen = Selecao.SEQUEN;
        FilFor = Selecao.FILFOR;
        CodFor = Selecao.CODFOR;
        NomFor = Selecao.NOMFOR;
        UltNom = Selecao.ULTNOMFOR;
        NumLot = Selecao.NUMLOT;
        FlgPon = Selecao.FLGPON;
        PerAba = Selecao.PERABA;
        return true;
    };
    // The cell query names the supplier fields NOMCLI and ULTNOM, while the dialog's list uses
    // NOMFOR and ULTNOMFOR, hence a copy of its own beside AtualizaSelecao.
    auto daLinha = [this](TDataSet& l) {
        Selecao.CODFIL = l.FieldByName("CODFIL").AsString();
        Selecao.SEQUEN = l.FieldByName("SEQUEN").AsString();
        Selecao.FILFOR = l.FieldByName("FILFOR").AsString();
        Selecao.CODFOR = l.FieldByName("CODFOR").AsString();
        Selecao.NOMFOR = l.FieldByName("NOMCLI").AsString();
        Selecao.ULTNOMFOR = l.FieldByName("ULTNOM").AsString();
        Selecao.REFPRO = l.FieldByName("REFPRO").AsString();
        Selecao.NUMLOT = l.FieldByName("NUMLOT").AsString();
        Selecao.FLGPON = l.FieldByName("FLGPON").AsString();
        Selecao.PERABA = l.FieldByName("PERABA").AsFloat();
    };
    // Runs twice at most: the only continue first clears FilFor and CodFor, so the second pass
    // skips the supplier step and has to end in one of the returns.
    for (;;) {
        // 1.
        CarregaIni();
        escolhido_ = false;
        sempreAbre_ = SempreAbre;
        LimpaFiltros();
        // 2.
        dm.AbreLotesCelula(FilMat, CodMat, CodCor, CodTam, NumLot);
        TDataSet& l = dm.qrLotesCelula;
        // 3.
        if (l.IsEmpty() && !SempreAbre)
            return esvazia();
        // 4. the batch number stays as given
        if (l.RecordCount() == 1) {
            daLinha(l);
            // devolve overwrites NumLot with the number in the row, so the caller's text is set
            // aside and restored.
            const std::string numero = NumLot;
            devolve();
            NumLot = numero;
            return true;
        }
        // 5.
        if (!Trim(FilFor).empty() && !Trim(CodFor).empty()) {
            bool achou = false;
            // The first row of the supplier wins. The loop still moves one row on after a match,
            // which does no harm because daLinha has already copied the values.
            for (l.First(); !l.Eof() && !achou; l.Next())
                if (IguaisSemCaixa(l.FieldByName("FILFOR").AsString(), FilFor) &&
                    IguaisSemCaixa(l.FieldByName("CODFOR").AsString(), CodFor)) {
                    daLinha(l);
                    achou = true;
                }
            if (achou)
                return devolve();
            FilFor.clear();
            CodFor.clear();
            continue;
        }
        // 6.
        Selecao = {};
        l.First();
        // The cell can be without batches here only when SempreAbre is true; there is then no row
        // to read the reference from, so it is worked out from the cell's codes.
        const std::string referencia =
            l.IsEmpty() ? dm.ReferenciaCelula(FilMat, CodMat, CodCor, CodTam) : l.FieldByName("REFPRO").AsString();
        MarcaGrupo(ckRefPro, true);
        cdRefPro->setText(QString::fromStdString(referencia));
        cdRefProExit();
        if (!Trim(NumLot).empty()) {
            MarcaGrupo(ckNumLot, true);
            edNumLot->setText(QString::fromStdString(NumLot));
        } else {
            edNumLot->clear();
            MarcaGrupo(ckNumLot, false);
        }
        // Searching before the window is shown lets the dialog open with the list already filled.
        btPesquisarClick();
        // Locked after the search, so the user can narrow by other filters but cannot move to
        // another product; the caller's cell codes, which are not updated, stay in step with the
        // batch returned.
        ckRefPro->setEnabled(false);
        cdRefPro->setEnabled(false);
        ShowModalDialog(*this);
        // 7.
        if (escolhido_)
            return devolve();
        return esvazia();
    }
}

TfrmAchaLot& frmAchaLot() {
    return JanelaPesquisa<TfrmAchaLot>("TfrmAchaLot");
}

// The data module is registered first because the window's constructor binds its dm reference
// through dmAchaLot().
void RegistraJanelaAchaLot() {
    RegistraModuloAchaLot();
    GaranteJanela<TfrmAchaLot>("TfrmAchaLot");
}
