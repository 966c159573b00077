/*
 * Lets the user pick a branch, a product reference, a stock type and a period, then lists the
 * stock movements found, with running balances, and prints them. Leaving the reference field loads
 * the product into dm.LocalizaGrade; btPesquisarClick checks the entries, packs them into a
 * TFiltroHisMov and has the data module open the movements and work out the balances. The window
 * is in one of two states, held in resultado_: entries open, or entries locked over a result.
 * btCancelarClick leads back from the second to the first, and a key filter on the application
 * drives the same handlers as the buttons.
 */
#include "sales/products/KVFHISMOV.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/ImpressoraPadrao.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVRHISMOV.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// The answer to a TTipoMensagem::SimNao message that lets btPesquisarClick go on; any other answer
// ends the search.
constexpr int mrYes = 6;
const QString kInfoBk = QStringLiteral("background-color: #ffffe1;");
const QString kBtnFace = QStringLiteral("background-color: #f0f0f0;");

// The period of the last use, kept until the program ends.
std::pair<TDateTime, TDateTime>& PeriodoAnterior() {
    // FormClose writes this pair and FormShow reads it, so a window opened later starts with the
    // dates of the one closed last.
    static std::pair<TDateTime, TDateTime> periodo;
    return periodo;
}

QLabel* Rotulo(QWidget* pPai, const char* pNome) {
    auto* l = new QLabel(pPai);
    l->setObjectName(pNome);
    return l;
}

QPushButton* Botao(QWidget* pPai, const char* pNome, const QString& pTexto, const QString& pDica) {
    auto* b = new QPushButton(pTexto, pPai);
    b->setObjectName(pNome);
    b->setToolTip(pDica);
    b->setAutoDefault(false);
    // Each button starts disabled: btPesquisar is released when MostraProduto has shown a product,
    // the other two when a search has finished.
    b->setEnabled(false);
    return b;
}

} // namespace

TFrmhismov::TFrmhismov(QWidget* pParent) : QWidget(pParent), dm(DmHisMov()) {
    setObjectName("frmHisMov");
    setWindowTitle(QStringLiteral("Movimentação de Produtos"));
    setMinimumSize(760, 480);
    auto* raiz = new QHBoxLayout(this);
    pnCondicoes = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    pnCondicoes->setObjectName("pnCondicoes");
    pnCondicoes->setFixedWidth(300);
    auto* coluna = new QVBoxLayout(pnCondicoes);
    auto* produto = new QGroupBox(QStringLiteral("Dados do Produto"), pnCondicoes);
    auto* f = new QFormLayout(produto);
    Edfilial = new TMappedComboBox(produto);
    Edfilial->setObjectName("Edfilial");
    f->addRow(QStringLiteral("Filial:"), Edfilial);
    Edrefpro = new TComboDlg(produto);
    Edrefpro->setObjectName("Edrefpro");
    Edrefpro->setMaxLength(15);
    CampoMaiusculo(Edrefpro);
    f->addRow(QStringLiteral("Referência:"), Edrefpro);
    Edestoque = new TMappedComboBox(produto);
    Edestoque->setObjectName("Edestoque");
    f->addRow(QStringLiteral("Estoque"), Edestoque);
    lbDesmat = Rotulo(produto, "lbDesmat");
    lbEspmat = Rotulo(produto, "lbEspmat");
    lbNomdiv = Rotulo(produto, "lbNomdiv");
    lbItediv = Rotulo(produto, "lbItediv");
    lbNomsub = Rotulo(produto, "lbNomsub");
    lbItesub = Rotulo(produto, "lbItesub");
    lbUnidade = Rotulo(produto, "lbUnidade");
    f->addRow(QStringLiteral("Descrição:"), lbDesmat);
    f->addRow(QStringLiteral("Especificação:"), lbEspmat);
    f->addRow(lbNomdiv, lbItediv);
    f->addRow(lbNomsub, lbItesub);
    f->addRow(QStringLiteral("Unidade:"), lbUnidade);
    coluna->addWidget(produto);
    auto* periodo = new QGroupBox(QStringLiteral("Período"), pnCondicoes);
    auto* p = new QFormLayout(periodo);
    EdDataIni = new TOptionalDateEdit(periodo);
    EdDataIni->setObjectName("EdDataIni");
    EdDataFim = new TOptionalDateEdit(periodo);
    EdDataFim->setObjectName("EdDataFim");
    p->addRow(QStringLiteral("De:"), EdDataIni);
    p->addRow(QStringLiteral("Até:"), EdDataFim);
    coluna->addWidget(periodo);
    auto* ordem = new QGroupBox(QStringLiteral("Ordenação"), pnCondicoes);
    auto* o = new QVBoxLayout(ordem);
    cbOrdenacao = new QComboBox(ordem);
    cbOrdenacao->setObjectName("cbOrdenacao");
    // The position in this list goes out as TFiltroHisMov::Ordem, and DefineColunas tests for
    // position 0, so reordering the items changes the meaning of both.
    cbOrdenacao->addItems(
        {QStringLiteral("Data"), QStringLiteral("Natureza e Data"), QStringLiteral("Quantidade e Data")});
    o->addWidget(cbOrdenacao);
    coluna->addWidget(ordem);
    btPesquisar =
        Botao(pnCondicoes, "btPesquisar", QStringLiteral("&Pesquisar"),
              QStringLiteral("Pesquisar saldos de estoque  conforme os dados informados. Via teclado use F4"));
    Btimprimir = Botao(pnCondicoes, "Btimprimir", QStringLiteral("&Imprimir"),
                       QStringLiteral("Imprimir pesquisa. Via teclado use F8."));
    btCancelar = Botao(pnCondicoes, "btCancelar", QStringLiteral("&Cancelar"),
                       QStringLiteral("Cancelar pesquisa. Via teclado use ESC"));
    for (QPushButton* b : {btPesquisar, Btimprimir, btCancelar})
        coluna->addWidget(b);
    coluna->addStretch();
    raiz->addWidget(pnCondicoes);

    GrdEstoque = new TDbGrid(this);
    GrdEstoque->setObjectName("GrdEstoque");
    GrdEstoque->SetDataSet(&dm.qrDin_Estoque);
    GrdEstoque->SetReadOnly(true);
    GrdEstoque->SetEditing(false);
    // Rows whose SITMOV is "C" are painted in the button colour. The Active test comes first
    // because the grid may paint while the query is closed.
    GrdEstoque->OnCalcCellColors = [this](TDbGrid&, TField&, TCellStyle& s, bool, TGridDrawState) {
        if (dm.qrDin_Estoque.Active() && dm.qrDin_Estoque.FieldByName("SITMOV").AsString() == "C")
            s.Brush = clBtnFace;
    };
    raiz->addWidget(GrdEstoque, 1);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(Btimprimir, &QPushButton::clicked, this, [this] { BtimprimirClick(); });
    connect(Edrefpro, &QLineEdit::editingFinished, this, [this] { EdrefproExit(); });
    Edrefpro->OnCustomDlg = [this](TComboDlg&) { EdrefproCustomDlg(); };
    // textEdited reports typing only, so the clear and setText in EdrefproCustomDlg do not reach
    // EdfilialChange. The combos and dates below use signals that also fire on changes made by
    // code, which is why FormShow raises abrindo_.
    connect(Edrefpro, &QLineEdit::textEdited, this, [this] { EdfilialChange(); });
    for (TMappedComboBox* c : {Edfilial, Edestoque})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { EdfilialChange(); });
    for (TOptionalDateEdit* d : {EdDataIni, EdDataFim})
        connect(d, &QLineEdit::textChanged, this, [this] { EdfilialChange(); });
    // Installed on the application so that keys pressed in any child control are seen before the
    // control handles them; eventFilter then narrows them to this window.
    qApp->installEventFilter(this);
}

TFrmhismov::~TFrmhismov() {
    qApp->removeEventFilter(this);
}

void TFrmhismov::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A widget gets a show event again when it is hidden and shown or restored; the flag keeps
    // FormShow from resetting the entries then.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TFrmhismov::closeEvent(QCloseEvent* pEvento) {
    FormClose();
    QWidget::closeEvent(pEvento);
}

void TFrmhismov::FormShow() {
    // Filling the combos and setting the dates fires the change signals; while abrindo_ is true
    // EdfilialChange ignores them.
    abrindo_ = true;
    TdmDominio& dominio = dmDominio();
    dominio.CarregaComboPadrao(*Edfilial, 31);
    dominio.CarregaComboPadrao(*Edestoque, 68);
    if (Edestoque->count() == 1)
        Edestoque->setCurrentIndex(0);
    EdDataIni->SetDate(PeriodoAnterior().first);
    EdDataFim->SetDate(PeriodoAnterior().second);
    cbOrdenacao->setCurrentIndex(0);
    abrindo_ = false;
    // Must come before setFocus, since a disabled control cannot take the focus.
    HabilitaEntradas(false);
    Edfilial->setFocus();
}

void TFrmhismov::FormClose() {
    PeriodoAnterior() = {EdDataIni->Date(), EdDataFim->Date()};
    dm.qrDin_Estoque.Close();
    dm.TRMOV.Close();
}

void TFrmhismov::LimpaProduto() {
    for (QLabel* l : {lbDesmat, lbEspmat, lbNomdiv, lbItediv, lbNomsub, lbItesub, lbUnidade})
        l->clear();
}

// Copies the current row of LocalizaGrade to the labels, so AbreProduto must have succeeded first.
// The division captions come from the data as well: a NOMDIV of "COR  " is shown as "COR:". It
// also releases btPesquisar and moves the focus to the start date.
bool TFrmhismov::MostraProduto() {
    TDataSet& g = dm.LocalizaGrade;
    lbDesmat->setText(QString::fromStdString(g.FieldByName("DESMAT").AsString()));
    lbEspmat->setText(QString::fromStdString(g.FieldByName("ESPMAT").AsString()));
    lbNomdiv->setText(QString::fromStdString(Trim(g.FieldByName("NOMDIV").AsString()) + ":"));
    lbItediv->setText(QString::fromStdString(g.FieldByName("ITEDIV").AsString()));
    lbNomsub->setText(QString::fromStdString(Trim(g.FieldByName("NOMSUB").AsString()) + ":"));
    lbItesub->setText(QString::fromStdString(g.FieldByName("ITESUB").AsString()));
    lbUnidade->setText(QString::fromStdString(g.FieldByName("UNIMED").AsString()));
    btPesquisar->setEnabled(true);
    EdDataIni->setFocus();
    return true;
}

void TFrmhismov::EdrefproExit() {
    const std::string referencia = Trim(Edrefpro->text().toStdString());
    if (referencia.empty() || resultado_)
        return;
    // editingFinished can fire on Enter and again when the focus leaves. If the same reference is
    // already loaded, stopping here avoids a second query and keeps MostraProduto from pulling the
    // focus back to the start date.
    if (dm.LocalizaGrade.Active() && !dm.LocalizaGrade.IsEmpty() &&
        dm.LocalizaGrade.FieldByName("REFPRO").AsString() == referencia)
        return;
    if (!dm.AbreProduto(referencia)) {
        ExibeMensagem("A Referência não existe!...", "Aviso", TTipoMensagem::Aviso);
        Edrefpro->setFocus();
        LimpaProduto();
        return;
    }
    MostraProduto();
}

void TFrmhismov::EdrefproCustomDlg() {
    Edrefpro->clear();
    std::string referencia;
    if (!frmAchaGra().PesquisaGrade(referencia) || Trim(referencia).empty()) {
        ExibeMensagem("Nenhum registro encontrado!...", "Aviso", TTipoMensagem::Aviso);
        // With the product closed, EdrefproExit and btPesquisarClick cannot take the earlier one
        // for loaded and will look up whatever is typed next.
        dm.LocalizaGrade.Close();
        LimpaProduto();
        return;
    }
    Edrefpro->setText(QString::fromStdString(referencia));
    // setText does not emit editingFinished, so the lookup is called directly.
    EdrefproExit();
}

// A change of the conditions while a result is shown makes that result stale, so it is dropped;
// without a result there is nothing to undo.
void TFrmhismov::EdfilialChange() {
    if (!abrindo_ && resultado_)
        btCancelarClick();
}

// The checks run from the cheapest to the costliest, and each failure warns, moves the focus to
// the field at fault and leaves the window in the entry state. A period of one day passes, since
// only an end before the start is refused. The question about a slow search comes above 90 days:
// in a common year, 1 January to 1 April is a difference of 90 and goes straight on, while 2 April
// gives 91 and asks.
void TFrmhismov::btPesquisarClick() {
    // 1.
    auto aviso = [](const std::string& pTexto, QWidget* pCampo) {
        ExibeMensagem(pTexto, "Aviso", TTipoMensagem::Aviso);
        if (pCampo->isEnabled())
            pCampo->setFocus();
    };
    if (Edfilial->Value().empty())
        return aviso("Informe a Filial!...", Edfilial);
    const std::string referencia = Trim(Edrefpro->text().toStdString());
    if (referencia.empty())
        return aviso("Informe a Referência!...", Edrefpro);
    if (Edestoque->Value().empty())
        return aviso("Informe o Estoque!...", Edestoque);
    if (!EdDataIni->HasDate())
        return aviso("Informe o Período Inicial!...", EdDataIni);
    if (!EdDataFim->HasDate())
        return aviso("Informe o Período Final!...", EdDataFim);
    // The loaded product can differ from the text, as when F4 is pressed before the reference
    // field loses the focus, or be closed after btCancelarClick. It is looked up again here so
    // that the filter below never mixes two products.
    if (!dm.LocalizaGrade.Active() || dm.LocalizaGrade.IsEmpty() ||
        dm.LocalizaGrade.FieldByName("REFPRO").AsString() != referencia) {
        if (!dm.AbreProduto(referencia))
            return aviso("A Referência não existe!...", Edrefpro);
        MostraProduto();
    }
    if (EdDataFim->Date().Val < EdDataIni->Date().Val)
        return aviso("O Período Inicial deve ser menor do que o Período Final!...", EdDataIni);
    // 2.
    if (dm.EhKit(referencia))
        return aviso("O produto informado é um Kit! Movimentação apenas dos produtos que compõem este Kit!", Edrefpro);
    // 3.
    if (EdDataFim->Date().Val - EdDataIni->Date().Val > 90 &&
        ExibeMensagem("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?", "Movimentação de Produtos",
                      TTipoMensagem::SimNao) != mrYes)
        return;
    // 4.
    TDataSet& g = dm.LocalizaGrade;
    TFiltroHisMov f;
    // The four key parts come from the product found, not from the text typed, as the reference
    // only serves to locate the grade cell.
    f.FILMAT = g.FieldByName("FILMAT").AsString();
    f.CODMAT = g.FieldByName("CODMAT").AsString();
    f.CODCOR = g.FieldByName("CODCOR").AsString();
    f.CODTAM = g.FieldByName("CODTAM").AsString();
    f.CODFIL = Edfilial->Value();
    // The combo's value is text; "3" becomes 3, and text that is no number becomes 0.
    f.CODMUL = StrToIntDef(Trim(Edestoque->Value()), 0);
    f.Inicio = EdDataIni->Date();
    f.Fim = EdDataFim->Date();
    f.Ordem = cbOrdenacao->currentIndex();
    // Only fills the grid's column list; ApplySelected puts it to use after the query is open and
    // the balances are calculated.
    DefineColunas();
    dm.AbreMovimentos(f);
    TDataSet& m = dm.qrDin_Estoque;
    // 5.
    if (m.IsEmpty()) {
        // A period without movements gets one row dated at its end, with quantity 0 and status
        // "N". The row has to exist before CalculaSaldos runs, and it also means that
        // BtimprimirClick finds something to print.
        m.Append();
        m.FieldByName("DATMOV").SetAsDateTime(f.Fim);
        m.FieldByName("QTDMOV").SetAsFloat(0);
        m.FieldByName("SITMOV").SetAsString("N");
        m.Post();
    }
    // 6. to 8.
    DefineFormatoCampo(m.FieldByName("QTDMOV"), 10, 4, true, 0);
    DefineFormatoCampo(m.FieldByName("VLRMOV"), 10, 2, true, 0);
    DefineFormatoCampo(m.FieldByName("SALANT"), 12, 4, true, 0);
    DefineFormatoCampo(m.FieldByName("SALATU"), 12, 4, true, 0);
    DefineFormatoCampo(m.FieldByName("CUSREP"), 10, 4, true, 0);
    dm.CalculaSaldos(f);
    GrdEstoque->ApplySelected();
    // 9.
    btCancelar->setEnabled(true);
    btPesquisar->setEnabled(false);
    Btimprimir->setEnabled(m.Active());
    // Locks the entries, so the focus is then given to the grid, which stays enabled.
    HabilitaEntradas(true);
    GrdEstoque->View()->setFocus();
}

void TFrmhismov::DefineColunas() {
    TStringList& c = GrdEstoque->Selected();
    c.Clear();
    // The previous balance is listed only when the order is by date, where each row follows the
    // one before it in time. An entry holds field, width, title and a last mark, split by tabs:
    // "DATMOV\t18\tData\tT" shows DATMOV 18 wide under "Data".
    if (cbOrdenacao->currentIndex() == 0)
        c.Add("SALANT\t12\tSaldo~Anterior\tT");
    for (const char* l : {"QTDMOV\t10\tQtd.\tT", "SALATU\t12\tSaldo~Atual\tT", "VLRMOV\t10\tValor~Movimento\tT",
                          "DATMOV\t18\tData\tT", "DOCUME\t15\tDocumento\tT", "NATURE\t25\tNatureza\tT",
                          "APEUSU\t10\tUsuário\tT", "SITUACAO\t10\tSituação\tT", "NOMCLI\t30\tNome/Razão Social\tT",
                          "ULTNOM\t20\tSobrenome/Fantasia\tT", "MOVIMENTA_ESTOQUE\t9\tMovimenta\tT"})
        c.Add(l);
}

void TFrmhismov::BtimprimirClick() {
    if (!ExisteImpressoraPadrao()) {
        ExibeMensagem(
            "Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows.",
            "Aviso", TTipoMensagem::Aviso);
        return;
    }
    TDataSet& m = dm.qrDin_Estoque;
    if (!m.Active() || m.IsEmpty())
        return;
    TrelHisMov relatorio(dm);
    // The report gets the period as the text shown in the fields; these are locked while a result
    // is open, so they still match the rows listed.
    relatorio.Prepara(EdDataIni->text().toStdString(), EdDataFim->text().toStdString(), Edfilial->Value());
    relatorio.rpHisMov.DeviceType = "Printer";
    relatorio.rpHisMov.ShowPrintDialog = true;
    relatorio.rpHisMov.Print();
    // Printing walks the same dataset that the grid shows, so the cursor is put back on the first
    // row.
    m.First();
}

void TFrmhismov::btCancelarClick() {
    dm.qrDin_Estoque.Close();
    dm.TRMOV.Close();
    dm.LocalizaGrade.Close();
    // Stays enabled although LocalizaGrade was just closed: the reference is still in its field,
    // and btPesquisarClick loads the product again from it.
    btPesquisar->setEnabled(true);
    btCancelar->setEnabled(false);
    Btimprimir->setEnabled(false);
    HabilitaEntradas(false);
}

// The one place that sets resultado_, so the flag and the enabled state of the entries change
// together. Callers set the buttons themselves.
void TFrmhismov::HabilitaEntradas(bool pResultado) {
    resultado_ = pResultado;
    for (QWidget* w :
         {static_cast<QWidget*>(Edfilial), static_cast<QWidget*>(Edrefpro), static_cast<QWidget*>(Edestoque),
          static_cast<QWidget*>(EdDataIni), static_cast<QWidget*>(EdDataFim), static_cast<QWidget*>(cbOrdenacao)}) {
        w->setEnabled(!pResultado);
        w->setStyleSheet(pResultado ? kBtnFace : (w == cbOrdenacao ? QString() : kInfoBk));
    }
}

bool TFrmhismov::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // The type tests also make the two static_casts below valid. Returning false lets the event go
    // on to its receiver.
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(pObjeto);
    // The filter sees the keys of the whole program; those of other windows must pass untouched.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    return TrataTecla(alvo, static_cast<QKeyEvent*>(pEvento)->key());
}

// True means the key is used up. F4 and F8 are swallowed even when their button is disabled, so
// they never reach the focused control.
bool TFrmhismov::TrataTecla(QWidget* pAlvo, int pTecla) {
    switch (pTecla) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F8:
        if (Btimprimir->isEnabled())
            BtimprimirClick();
        return true;
    case Qt::Key_Escape:
        // Escape works in two steps: the first press drops a result, the next closes the window.
        // Inside an MDI area the frame is closed, as closing only the content would leave the
        // frame.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter keeps its own meaning inside the grid; elsewhere it acts as Tab.
        if (GrdEstoque->isAncestorOf(pAlvo))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // This event passes through eventFilter too, but Tab falls to the default case and is
        // delivered, so there is no loop.
        QApplication::sendEvent(pAlvo, &tab);
        return true;
    }
    default:
        return false;
    }
}

void RegistraJanelaHisMov() {
    // The data module is registered before the window because the window's constructor calls
    // DmHisMov().
    RegistraModuloHisMov();
    GaranteJanela<TFrmhismov>("TFrmhismov");
}
