/*
 * Runs a what-if on a customer's open instalments: pick a partner, search, tick rows, and read
 * what they add up to today and at a chosen date. The dialog is in one of two states, switched by
 * EstadoPesquisa and EstadoResultados, which enable opposite groups of controls. A successful
 * search moves it to the results state and totals; a tick, a bulk marking or a new date leads back
 * to Totaliza. The data module does the reading and the sums, while filCli_ and codCli_ carry the
 * chosen customer from the lookup to those calls.
 */
#include "sales/finance/KVFSimulaRec.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int DominioFiliais = 31;

// Two decimals with thousands grouped: 1234.5 shows as one thousand two hundred thirty-four and 50
// hundredths, and 0 still shows its decimals.
std::string Valor2(double v) {
    return FormatFloat("#,##0.00", v);
}

// Starts from a copy of the control's own palette, so just the Base role changes, the one entry
// fields paint behind their text.
void Cor(QWidget* pControle, const QColor& pCor) {
    QPalette p = pControle->palette();
    p.setColor(QPalette::Base, pCor);
    pControle->setPalette(p);
}

QPushButton* Botao(QWidget* pDono, const char* pNome, const char* pTexto, const char* pDica) {
    auto* b = new QPushButton(QString::fromUtf8(pTexto), pDono);
    b->setObjectName(pNome);
    b->setToolTip(QString::fromUtf8(pDica));
    return b;
}

} // namespace

// The order matters at the end: widgets first, then the grid's dataset and the signals, and
// EstadoPesquisa last, because it touches nearly all the controls and empties lv_Totais.
TFrmSimulaRec::TFrmSimulaRec(QWidget* pParent) : QDialog(pParent) {
    setObjectName("FrmSimulaRec");
    setWindowTitle(QString::fromUtf8("Simulação de Recebimento em Datas Futuras"));
    auto* barra = new QToolBar(this);
    bt_Pesquisar = new QToolButton(barra);
    bt_Pesquisar->setObjectName("bt_Pesquisar");
    bt_Pesquisar->setText(QStringLiteral("&Pesquisar"));
    barra->addWidget(bt_Pesquisar);
    bt_Cancelar = new QToolButton(barra);
    bt_Cancelar->setObjectName("bt_Cancelar");
    bt_Cancelar->setText(QStringLiteral("&Cancelar"));
    barra->addWidget(bt_Cancelar);

    auto* parceiro = new QGroupBox(QStringLiteral("Parceiro"), this);
    cb_Filial = new TMappedComboBox(parceiro);
    cb_Filial->setObjectName("cb_Filial");
    cb_Filial->setEditable(true);
    cb_Filial->lineEdit()->setMaxLength(3);
    cb_Filial->setMaximumWidth(160);
    cb_Parceiro = new TComboDlg(parceiro);
    cb_Parceiro->setObjectName("cb_Parceiro");
    cb_Parceiro->setMaximumWidth(100);
    cb_Parceiro->setMinimumWidth(90);
    ed_Parceiro = new QLineEdit(parceiro);
    ed_Parceiro->setObjectName("ed_Parceiro");
    ed_Parceiro->setReadOnly(true);
    ed_Parceiro->setMinimumWidth(220);
    ed_Parceiro->setFocusPolicy(Qt::NoFocus);
    auto* gp = new QGridLayout(parceiro);
    gp->addWidget(new QLabel(QStringLiteral("Filial:"), parceiro), 0, 0);
    gp->addWidget(cb_Filial, 0, 1);
    gp->addWidget(new QLabel(QString::fromUtf8("Código:"), parceiro), 0, 2);
    gp->addWidget(cb_Parceiro, 0, 3);
    gp->addWidget(ed_Parceiro, 0, 4);
    gp->setColumnStretch(4, 1);

    pnGrade = new QWidget(this);
    pnGrade->setObjectName("pnGrade");
    gd_Parcelas = new TDbGrid(pnGrade);
    gd_Parcelas->setObjectName("gd_Parcelas");
    // Each entry is field, width and title parted by tabs. They are only collected here;
    // bt_PesquisarClick applies them once the instalments are open.
    for (const char* c : {"CONSIDERAR\t8\tConsiderar", "VENCIMENTO\t10\tVencimento", "VALOR\t12\tValor",
                          "VALATU\t12\tValor Corrigido", "FILIAL\t5\tFilial", "VENDA\t18\tVenda", "PARCELA\t7\tParcela",
                          "DATAVENDA\t16\tData da Venda", "PLANO\t14\tPlano", "OPEREC\t24\tOperação Parcela"})
        gd_Parcelas->Selected().Add(c);
    bt_InvRec = Botao(pnGrade, "bt_InvRec", "Inverter", "Inverter seleção");
    bt_MarcarTodos = Botao(pnGrade, "bt_MarcarTodos", "Marcar", "Marcar todas as parcelas");
    bt_DesmarcarTodos = Botao(pnGrade, "bt_DesmarcarTodos", "Desmarcar", "Desmarcar todas as parcelas");
    btnFinanceiro = Botao(pnGrade, "btnFinanceiro", "Financeiro", "Visualiza Lançamentos Financeiros");
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {bt_InvRec, bt_MarcarTodos, bt_DesmarcarTodos, btnFinanceiro})
        botoes->addWidget(b);
    botoes->addStretch(1);
    auto* lg = new QVBoxLayout(pnGrade);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(gd_Parcelas, 1);
    lg->addLayout(botoes);

    ed_Data = new QDateEdit(this);
    ed_Data->setObjectName("ed_Data");
    ed_Data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ed_Data->setCalendarPopup(true);
    {
        // no search while the date is set at creation
        const QSignalBlocker semEvento(ed_Data);
        ed_Data->setDate(QDate::currentDate());
    }
    auto* totais = new QGroupBox(QStringLiteral("Totais"), this);
    lv_Totais = new QTreeWidget(totais);
    lv_Totais->setObjectName("lv_Totais");
    lv_Totais->setRootIsDecorated(false);
    lv_Totais->setColumnCount(2);
    lv_Totais->setHeaderLabels(
        {QStringLiteral("Para as parcelas selecionadas"), QStringLiteral("Para a data informada")});
    lv_Totais->header()->setSectionResizeMode(QHeaderView::Stretch);
    lv_Totais->setMaximumHeight(70);
    // both halves as wide as the longer title
    const QFontMetrics titulos(lv_Totais->header()->font());
    // With a title 180 pixels wide this gives 2 * (180 + 16) + 4 = 396 pixels: 16 of margin for
    // each half and 4 for the tree as a whole.
    lv_Totais->setMinimumWidth(2 * (titulos.horizontalAdvance(QStringLiteral("Para as parcelas selecionadas")) + 16) +
                               4);
    auto* lt = new QHBoxLayout(totais);
    auto* data = new QVBoxLayout;
    data->addWidget(new QLabel(QStringLiteral("Data de pretensão do"), totais));
    data->addWidget(new QLabel(QStringLiteral("pagamento:"), totais));
    data->addWidget(ed_Data);
    lt->addLayout(data);
    lt->addWidget(lv_Totais, 1);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(barra);
    raiz->addWidget(parceiro);
    raiz->addWidget(pnGrade, 1);
    raiz->addWidget(totais);
    resize(960, 560);

    gd_Parcelas->SetDataSet(&dm().qr_Parcelas);
    // A tick made by hand totals again at once. While totalizando_ is set the change comes from
    // Totaliza or Marca itself, and answering it would start a total inside the running one.
    gd_Parcelas->OnFieldChanged = [this](TDbGrid&, TField& pCampo) {
        if (!totalizando_ && UpperCase(pCampo.FieldName()) == "CONSIDERAR")
            Totaliza();
    };
    // editingFinished also fires when the field merely loses focus, so just an edited code starts
    // the lookup. The flag is cleared before the call because a dialog opened by the lookup takes
    // the focus and can fire the signal a second time.
    connect(cb_Parceiro, &QLineEdit::editingFinished, this, [this] {
        if (!cb_Parceiro->isModified())
            return;
        cb_Parceiro->setModified(false);
        cb_ParceiroExit();
    });
    cb_Parceiro->OnCustomDlg = [this](TComboDlg&) { cb_ParceiroCustomDlg(); };
    connect(bt_Pesquisar, &QToolButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_Cancelar, &QToolButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(bt_InvRec, &QPushButton::clicked, this, [this] { bt_InvRecClick(); });
    connect(bt_MarcarTodos, &QPushButton::clicked, this, [this] { bt_MarcarTodosClick(); });
    connect(bt_DesmarcarTodos, &QPushButton::clicked, this, [this] { bt_DesmarcarTodosClick(); });
    connect(btnFinanceiro, &QPushButton::clicked, this, [this] { btnFinanceiroClick(); });
    connect(ed_Data, &QDateEdit::dateChanged, this, [this] { ed_DataChange(); });
    EstadoPesquisa();
}

TdmSimulaRec& TFrmSimulaRec::dm() {
    return dmSimulaRec();
}

// The branch list is loaded on the first show alone, and carregado_ is set even after an error, so
// a failed load is reported once and not tried again. The text is kept aside and put back because
// filling the combo can replace it. Focus goes to the branch just in the search state; with
// results on screen that combo is disabled.
void TFrmSimulaRec::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    if (!carregado_) {
        const QString filial = cb_Filial->currentText();
        try {
            dmDominio().CarregaComboPadrao(*cb_Filial, DominioFiliais);
        } catch (const std::exception& e) {
            ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Aviso);
        }
        cb_Filial->setEditText(filial);
        carregado_ = true;
    }
    if (!resultados_)
        cb_Filial->setFocus();
}

// Carries over year, month and day alone, so the value has no time of day.
TDateTime TFrmSimulaRec::DataPretendida() const {
    const QDate d = ed_Data->date();
    return EncodeDate(d.year(), d.month(), d.day());
}

// The value of the chosen list entry wins. Without one, the typed text is trimmed and cut to three
// characters, so " 01" gives "01"; an empty field gives an empty branch.
std::string TFrmSimulaRec::Filial() const {
    const std::string escolhida = cb_Filial->Value();
    return escolhida.empty() ? Trim(cb_Filial->currentText().toStdString()).substr(0, 3) : escolhida;
}

// The parameters are local copies that PesquisaParceiro can fill in: called with two empty
// strings, it brings back the partner picked by the user. Whatever it leaves in them goes to the
// fields and to filCli_ and codCli_, the key of the later searches.
void TFrmSimulaRec::EscolheParceiro(std::string pFilial, std::string pCodigo) {
    if (!PesquisaParceiro(pFilial, pCodigo, false))
        return;
    cb_Filial->setEditText(QString::fromStdString(pFilial));
    cb_Parceiro->setText(QString::fromStdString(pCodigo));
    filCli_ = pFilial;
    codCli_ = pCodigo;
    try {
        const bool achado = dm().AbreParceiro(pFilial, pCodigo);
        // A partner that was not found leaves the name empty, and bt_PesquisarClick takes an empty
        // name as no customer chosen.
        ed_Parceiro->setText(achado ? QString::fromStdString(dm().qr_Parceiro.FieldByName("NOMCLI").AsString())
                                    : QString());
    } catch (const std::exception& e) {
        // The key members are already set at this point, so it is the cleared name that keeps a
        // search from running after a failed read.
        ed_Parceiro->clear();
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
    }
}

// Codes are right-aligned in six positions: "123" becomes three spaces and "123". An empty code
// stays empty and one of six or more characters is left as typed.
void TFrmSimulaRec::cb_ParceiroExit() {
    std::string codigo = Trim(cb_Parceiro->text().toStdString());
    if (!codigo.empty() && codigo.size() < 6)
        codigo = std::string(6 - codigo.size(), ' ') + codigo;
    EscolheParceiro(Filial(), codigo);
}

// Empty keys start the lookup with nothing typed, whatever the fields hold.
void TFrmSimulaRec::cb_ParceiroCustomDlg() {
    EscolheParceiro("", "");
}

// Reached from the button, from F4 and from ed_DataChange, so it may run with results already on
// screen. An error while reading leaves the current state as it is, whereas an empty result goes
// back to the search state.
void TFrmSimulaRec::bt_PesquisarClick() {
    // 1.
    if (ed_Parceiro->text().isEmpty()) {
        ExibeMensagem("Selecione o cliente a pesquisar!", "Erro", TTipoMensagem::Erro);
        return;
    }
    // 2.
    bool achou = false;
    try {
        // Uses the key stored by EscolheParceiro, padding included, not the text of the two
        // fields.
        achou = dm().AbreParcelas(filCli_, codCli_, DataPretendida());
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
        return;
    }
    // 3.
    if (!achou) {
        ExibeMensagem("Nenhuma parcela em aberto foi encontrada!", "Aviso", TTipoMensagem::Aviso);
        EstadoPesquisa();
        return;
    }
    // 4.
    gd_Parcelas->ApplySelected();
    // Must come before Totaliza, because entering the results state clears the totals.
    EstadoResultados();
    Totaliza();
}

// totalizando_ is up only around the data module's sum, so field changes it causes do not come
// back here through the grid. Both the normal path and the error path lower it; left up, later
// ticks would no longer be totalled. On an error the old figures stay and the message is shown.
void TFrmSimulaRec::Totaliza() {
    totalizando_ = true;
    TTotaisSimulacao t;
    try {
        t = dm().Totaliza(filCli_, codCli_, DataPretendida());
    } catch (const std::exception& e) {
        totalizando_ = false;
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
        return;
    }
    totalizando_ = false;
    // A closed dataset has nothing to total, so the row is removed instead of showing zeros.
    if (!dm().qr_Parcelas.Active()) {
        LimpaTotais();
        return;
    }
    // The tree holds a single row that is reused. It is created when LimpaTotais has removed it,
    // and the constructor with the tree as parent both adds it and gives the tree its ownership.
    QTreeWidgetItem* item = lv_Totais->topLevelItem(0);
    if (!item)
        item = new QTreeWidgetItem(lv_Totais);
    item->setText(0, QString::fromStdString(Valor2(t.Valor)));
    item->setText(1, QString::fromStdString(Valor2(t.Corrigido)));
}

// Common path of the three marking buttons. The grid's handler is held back while the ticks
// change, so marking 50 instalments ends in one total instead of up to 50. The inner block ends
// the wait cursor before Totaliza, which may open a message box.
void TFrmSimulaRec::Marca(TdmSimulaRec::TMarcacao pMarcacao) {
    {
        TWaitCursor espera;
        totalizando_ = true;
        dm().Marca(pMarcacao);
        totalizando_ = false;
    }
    Totaliza();
}

void TFrmSimulaRec::bt_InvRecClick() {
    Marca(TdmSimulaRec::TMarcacao::Inverte);
}

void TFrmSimulaRec::bt_MarcarTodosClick() {
    Marca(TdmSimulaRec::TMarcacao::MarcaTodas);
}

void TFrmSimulaRec::bt_DesmarcarTodosClick() {
    Marca(TdmSimulaRec::TMarcacao::DesmarcaTodas);
}

// In the search state a date change has nothing to recompute. If the new search finds no
// instalments, it also disables the date field, since the dialog returns to the search state.
void TFrmSimulaRec::ed_DataChange() {
    if (!resultados_)
        return;
    // the search reads the instalments at the new date and totals them
    bt_PesquisarClick();
    gd_Parcelas->View()->viewport()->update();
}

// Opens the postings of the grid's current row, ticked or not. Branch, sequence, instalment and
// sub-instalment together identify it, and "REC" is passed as the origin. Without a row there is
// no key to read, hence the early return.
void TFrmSimulaRec::btnFinanceiroClick() {
    TDataSet& p = dm().qr_Parcelas;
    if (!p.Active() || p.IsEmpty())
        return;
    const std::string filial = p.FieldByName("CODFIL").AsString(), sequen = p.FieldByName("SEQUEN").AsString(),
                      parcela = p.FieldByName("NUMPAR").AsString(), sub = p.FieldByName("SUBPAR").AsString();
    Servico<ILancamentosFinanceiros>().MostraLancamentos("REC", filial, sequen, parcela, sub);
}

void TFrmSimulaRec::LimpaTotais() {
    lv_Totais->clear();
}

// Opens the customer fields and locks the results side. btnFinanceiro and the grid are not in the
// list: as children of pnGrade they are disabled along with it.
void TFrmSimulaRec::EstadoPesquisa() {
    resultados_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{cb_Filial, cb_Parceiro, bt_Pesquisar}) {
        w->setEnabled(true);
        Cor(w, palette().color(QPalette::ToolTipBase));
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{bt_Cancelar, pnGrade, bt_InvRec, bt_MarcarTodos, bt_DesmarcarTodos, ed_Data})
        w->setEnabled(false);
    Cor(ed_Data, palette().color(QPalette::Button));
    LimpaTotais();
}

// The reverse of EstadoPesquisa. Locking the customer fields keeps the shown instalments and
// filCli_ and codCli_ on the same customer until the user cancels; the date stays open because
// changing it searches again.
void TFrmSimulaRec::EstadoResultados() {
    resultados_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{cb_Filial, cb_Parceiro, bt_Pesquisar}) {
        w->setEnabled(false);
        Cor(w, palette().color(QPalette::Button));
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{bt_Cancelar, pnGrade, bt_InvRec, bt_MarcarTodos, bt_DesmarcarTodos, ed_Data})
        w->setEnabled(true);
    Cor(ed_Data, Qt::white);
    LimpaTotais();
}

// The state is switched before the focus is set, since a disabled combo cannot take it. The chosen
// partner is kept, so the same customer can be searched again right away.
void TFrmSimulaRec::bt_CancelarClick() {
    dm().qr_Parcelas.Close();
    EstadoPesquisa();
    cb_Filial->setFocus();
}

// Enter acts like Tab, except inside the grid or together with Ctrl or Alt. F4 searches only while
// the search button is enabled. Esc steps back one level: with results it cancels, and a second
// Esc closes.
void TFrmSimulaRec::keyPressEvent(QKeyEvent* pEvento) {
    if ((pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) &&
        !(pEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* foco = QApplication::focusWidget();
        bool emGrade = false;
        // The focus may sit on an inner view or cell editor, so the parents are climbed until the
        // grid itself is met.
        for (QWidget* w = foco; w && !emGrade; w = w->parentWidget())
            emGrade = w == gd_Parcelas;
        if (foco && isAncestorOf(foco) && !emGrade) {
            focusNextChild();
            return;
        }
    }
    if (pEvento->key() == Qt::Key_F4 && bt_Pesquisar->isEnabled()) {
        bt_PesquisarClick();
        return;
    }
    if (pEvento->key() == Qt::Key_Escape) {
        if (bt_Cancelar->isEnabled())
            bt_CancelarClick();
        else
            close();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

void TFrmSimulaRec::closeEvent(QCloseEvent* pEvento) {
    dm().Fecha();
    QDialog::closeEvent(pEvento);
}

// The name given here is the same one FrmSimulaRec looks up, so the two strings have to change
// together.
void RegistraJanelaSimulaRec() {
    GaranteJanela<TFrmSimulaRec>("TFrmSimulaRec");
}

TFrmSimulaRec& FrmSimulaRec() {
    return JanelaPesquisa<TFrmSimulaRec>("TFrmSimulaRec");
}
