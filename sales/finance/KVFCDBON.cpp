/*
 * Redeems or adjusts the bonus balance of a business partner, in one of three operations kept in
 * operacao_: "RP" for products, "RC" for credit on the current account and "AJ" for an adjustment.
 * Choosing the partner loads the balance and turns on the kind buttons; IniciaResgate then opens
 * the rows and locks the partner until ConfirmaResgate or btCancelarClick returns the form to
 * idle. The rows live in the data module reached through dm(), whose events this form handles to
 * keep totalRodape_, the grid footer and the balance labels in step. Current-account credits and
 * adjustments are written through EmTransacao, which commits or undoes them as a whole.
 */
#include "sales/finance/KVFCDBON.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVURegistroAcesso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Answers of ExibeMensagem that the code compares with; any other answer to a three-way question
// is treated as cancel.
constexpr int BotaoSim = 6, BotaoNao = 7;
constexpr int DominioFiliais = 31;
constexpr int PermissaoAjusteAvulso = 375;
constexpr const char* kFormato = "###,###,###,##0.00";
constexpr const char* kQuebra = "\r\n";
// A quantity left over by floating-point subtraction is no quantity.
constexpr double kResiduo = 1e-9;

// Page indexes of Notebook, which must match the order in which MontaTela adds the pages.
enum TPagina { pgResgateProduto = 0, pgResgateCC = 1, pgAjuste = 2 };

QToolButton* Botao(QWidget* pDono, const char* pNome, const char* pTexto, const char* pDica) {
    auto* b = new QToolButton(pDono);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setToolTip(QString::fromUtf8(pDica));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

TDbEdit* Campo(QWidget* pDono, const char* pNome) {
    auto* e = new TDbEdit(pDono);
    e->setObjectName(pNome);
    return e;
}

void PostaPendente(TDataSet& pDados) {
    if (IsEditing(pDados))
        pDados.Post();
}

void CancelaTudo(TDataSet& pDados) {
    if (!pDados.Active())
        return;
    // The row being edited must be cancelled first; CancelUpdates then drops the rows already
    // posted to the cache but not yet applied.
    if (IsEditing(pDados))
        pDados.Cancel();
    pDados.CancelUpdates();
}

std::string Mascara(double pValor) {
    return FormatFloat(kFormato, pValor);
}

} // namespace

TfrmResgateBonus::TfrmResgateBonus(QWidget* pParent, TdmResgateBonus* pDm)
    : QWidget(pParent), dm_(pDm ? pDm : &dmResgateBonus()) {
    setObjectName("frmResgateBonus");
    setWindowTitle(QString::fromUtf8("Resgate de Bônus"));
    // Closing hides the window and keeps the object, so it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    MontaTela();
    LigaEventos();
    // The filter sits on the application so that F12 and Esc reach the form whichever of its
    // controls has the focus. The widgets and their events must be ready before FormCreate, which
    // fills the combo and sets the idle state.
    qApp->installEventFilter(this);
    RunGuarded([this] { FormCreate(); });
}

TfrmResgateBonus::~TfrmResgateBonus() {
    TdmResgateBonus& d = dm();
    // The handlers capture this form, while the data module may be the shared one and outlive it.
    // They are removed before FechaConsultas so that the cancels made there do not run them. The
    // grid it touches still exists, since child widgets are deleted later, by the base destructor.
    for (TDataSet* ds : {&d.qrResgateProduto, &d.qrResgateCC}) {
        ds->BeforeCancel = nullptr;
        ds->AfterCancel = nullptr;
        ds->AfterInsert = nullptr;
        ds->AfterPost = nullptr;
        ds->BeforeDelete = nullptr;
        ds->BeforePost = nullptr;
    }
    d.qrResgateProduto.FieldByName("QTDREG").OnChange = nullptr;
    FechaConsultas(true);
}

void TfrmResgateBonus::MontaTela() {
    auto* barra = new QToolBar(this);
    btResgateProduto = Botao(barra, "btResgateProduto", "Resgate de &produtos  ", "Resgate de produtos");
    btResgateCC = Botao(barra, "btResgateCC", "Resgate &C/C  ", "Transformar em crédito na C/C");
    btAjuste = Botao(barra, "btAjuste", "&Ajuste  ", "Ajuste Saldo Bônus");
    btCancelar = Botao(barra, "btCancelar", "&Cancelar", "Cancelar a operação. Via teclado use Esc");
    btOk = Botao(barra, "btOk", "   O&K", "Confirmar a ação sobre o(s) itens(s) alterados. Via teclado use F12");
    for (QToolButton* b : {btResgateProduto, btResgateCC, btAjuste})
        barra->addWidget(b);
    barra->addSeparator();
    barra->addWidget(btCancelar);
    barra->addWidget(btOk);

    DBParFil = new TMappedComboBox(this);
    DBParFil->setObjectName("DBParFil");
    // The combo can be typed in, so Value() may be empty while there is text; DBParCodExit and
    // InsereLancamentoBonus then take the branch from the first three characters.
    DBParFil->setEditable(true);
    DBParFil->setMaximumWidth(160);
    DBParCod = new TComboDlg(this);
    DBParCod->setObjectName("DBParCod");
    DBParCod->setMaxLength(6);
    DBParCod->setMaximumWidth(100);
    DBNOMPAR = Campo(this, "DBNOMPAR");
    dbUltNom = Campo(this, "dbUltNom");
    // These two show the partner's names from qrParceiro, so they are read-only and left out of
    // the Tab order.
    for (TDbEdit* e : {DBNOMPAR, dbUltNom}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    DBNOMPAR->SetDataField(&dm().qrParceiro, "NOMCLI");
    dbUltNom->SetDataField(&dm().qrParceiro, "ULTNOM");

    lbMAXBON = new QLabel(QStringLiteral("0,00"), this);
    lbMAXBON->setObjectName("lbMAXBON");
    lbSaldoAtual = new QLabel(QStringLiteral("0,00"), this);
    lbSaldoAtual->setObjectName("lbSaldoAtual");
    lbSaldoFinal = new QLabel(QStringLiteral("0,00"), this);
    lbSaldoFinal->setObjectName("lbSaldoFinal");

    auto* cliente = new QHBoxLayout;
    cliente->addWidget(new QLabel(QStringLiteral("Parceiro:"), this));
    cliente->addWidget(DBParFil);
    cliente->addWidget(DBParCod);
    cliente->addWidget(DBNOMPAR, 3);
    cliente->addWidget(dbUltNom, 2);
    auto* saldos = new QHBoxLayout;
    const auto rotulo = [this, saldos](const char* pTexto, QLabel* pValor) {
        saldos->addWidget(new QLabel(QString::fromUtf8(pTexto), this));
        saldos->addWidget(pValor);
        saldos->addSpacing(24);
    };
    rotulo("Quantidade máxima bônus:", lbMAXBON);
    rotulo("Saldo Atual:", lbSaldoAtual);
    rotulo("Saldo Final:", lbSaldoFinal);
    saldos->addStretch(1);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName("Notebook");
    // "ResgateProduto"
    auto* produtos = new QWidget(Notebook);
    produtos->setObjectName("ResgateProduto");
    btInsPro = Botao(produtos, "btInsPro", "+", "Inclui um novo produto");
    btDelPro = Botao(produtos, "btDelPro", "-", "Exclui um produto");
    gdResgateProduto = new TDbGrid(produtos);
    gdResgateProduto->setObjectName("gdResgateProduto");
    // Each entry is field, width and title, separated by tabs; the fields must exist in
    // qrResgateProduto.
    for (const char* c :
         {"REFPRO\t20\tReferência", "REFBAS\t15\tRef. Básica", "DESMAT\t30\tDescrição", "ESPMAT\t30\tEspecificação",
          "QTDBON\t10\tQuantidade~bônus", "QTDMUL\t10\tQuantidade~Múltipla", "QTDREG\t10\tQuantidade~para Resgate",
          "TOTBON\t10\tTotal bônus", "PRECOM\t10\tPreço de~Compra"})
        gdResgateProduto->Selected().Add(c);
    gdResgateProduto->SetMinTitleLines(2);
    gdResgateProduto->SetShowFooter(true);
    // Rows are removed through btDelPro, which asks first and refreshes the balance labels
    // afterwards.
    gdResgateProduto->AllowDelete = false;
    gdResgateProduto->SetDataSet(&dm().qrResgateProduto);
    DBREFPRO = new TComboDlg(produtos);
    DBREFPRO->setObjectName("DBREFPRO");
    DBREFPRO->setMaxLength(20);
    // DBREFPRO edits the REFPRO cell inside the grid, so its text has to be set by hand whenever
    // code changes the field.
    gdResgateProduto->AttachCellControl("REFPRO", DBREFPRO);
    auto* lp = new QVBoxLayout(produtos);
    auto* tituloProdutos = new QHBoxLayout;
    tituloProdutos->addWidget(new QLabel(QStringLiteral("Resgate de Produto"), produtos));
    tituloProdutos->addStretch(1);
    tituloProdutos->addWidget(btInsPro);
    tituloProdutos->addWidget(btDelPro);
    lp->addLayout(tituloProdutos);
    lp->addWidget(gdResgateProduto, 1);
    Notebook->addWidget(produtos);
    // "ResgateCC"
    auto* conta = new QWidget(Notebook);
    conta->setObjectName("ResgateCC");
    DBQTDUTILIZADA = Campo(conta, "DBQTDUTILIZADA");
    DBQTDUTILIZADA->SetDataField(&dm().qrResgateCC, "QTDUTILIZADA");
    auto* lc = new QGridLayout(conta);
    lc->addWidget(new QLabel(QStringLiteral("Resgate &C/C"), conta), 0, 0, 1, 2);
    lc->addWidget(new QLabel(QStringLiteral("Quantidade a utilizar:"), conta), 1, 0);
    lc->addWidget(DBQTDUTILIZADA, 1, 1);
    lc->setRowStretch(2, 1);
    lc->setColumnStretch(2, 1);
    Notebook->addWidget(conta);
    // "Ajuste"
    auto* ajuste = new QWidget(Notebook);
    ajuste->setObjectName("Ajuste");
    DBDATOPE = Campo(ajuste, "DBDATOPE");
    DBVLRLAN = Campo(ajuste, "DBVLRLAN");
    DBDATOPE->SetDataField(&dm().qrBonus, "DATOPE");
    DBVLRLAN->SetDataField(&dm().qrBonus, "VLRLAN");
    auto* la = new QGridLayout(ajuste);
    la->addWidget(new QLabel(QStringLiteral("Ajuste"), ajuste), 0, 0, 1, 2);
    la->addWidget(new QLabel(QString::fromUtf8("Data da operação:"), ajuste), 1, 0);
    la->addWidget(DBDATOPE, 1, 1);
    la->addWidget(new QLabel(QString::fromUtf8("Quantidade de bônus:"), ajuste), 2, 0);
    la->addWidget(DBVLRLAN, 2, 1);
    la->setRowStretch(3, 1);
    la->setColumnStretch(2, 1);
    Notebook->addWidget(ajuste);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(barra);
    raiz->addLayout(cliente);
    raiz->addLayout(saldos);
    raiz->addWidget(Notebook, 1);
    setMinimumSize(860, 420);
    resize(900, 480);
}

void TfrmResgateBonus::LigaEventos() {
    TdmResgateBonus& d = dm();
    DBParCod->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { DBParCodCustomDlg(); }); };
    connect(DBParCod, &QLineEdit::editingFinished, this, [this] {
        // Disabling the code box on entering an operation can take its focus away and fire this
        // signal; without the test the partner would be selected again in the middle of the
        // operation.
        if (editando_)
            return;
        RunGuarded([this] { DBParCodExit(); });
    });
    connect(DBParFil->lineEdit(), &QLineEdit::editingFinished, this, [this] { DBParFilExit(); });
    connect(btResgateProduto, &QToolButton::clicked, this, [this] { RunGuarded([this] { btResgateProdutoClick(); }); });
    connect(btResgateCC, &QToolButton::clicked, this, [this] { RunGuarded([this] { btResgateCCClick(); }); });
    connect(btAjuste, &QToolButton::clicked, this, [this] { RunGuarded([this] { btAjusteClick(); }); });
    connect(btOk, &QToolButton::clicked, this, [this] { RunGuarded([this] { btOkClick(); }); });
    connect(btCancelar, &QToolButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(true); }); });
    connect(btInsPro, &QToolButton::clicked, this, [this] { RunGuarded([this] { btInsProClick(); }); });
    connect(btDelPro, &QToolButton::clicked, this, [this] { RunGuarded([this] { btDelProClick(); }); });
    connect(DBQTDUTILIZADA, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { DBQTDUTILIZADAExit(); }); });
    connect(DBVLRLAN, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { DBVLRLANExit(); }); });
    DBREFPRO->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { DBREFPROCustomDlg(); }); };

    // Leaving the reference of the row: the product look-up.
    gdResgateProduto->OnFieldChanged = [this](TDbGrid&, TField& pCampo) {
        // refproLigado_ is false while code itself writes REFPRO, so that those writes do not
        // start another look-up.
        if (refproLigado_ && UpperCase(pCampo.FieldName()) == "REFPRO")
            DBREFPROExit();
    };
    // Leaving the grid posts the open row, so the later checks and totals find it among the stored
    // rows.
    gdResgateProduto->OnExit = [this](TDbGrid&) { PostaPendente(dm().qrResgateProduto); };
    gdResgateProduto->OnCalcCellColors = [this](TDbGrid&, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
        const std::string nome = UpperCase(pCampo.FieldName());
        // The two columns the user can fill in get a different background from the locked ones.
        pEstilo.Brush =
            palette().color(nome == "REFPRO" || nome == "QTDREG" ? QPalette::ToolTipBase : QPalette::Button);
        pEstilo.FontColor = palette().color(QPalette::WindowText);
    };

    TDataSet& p = d.qrResgateProduto;
    p.FieldByName("QTDREG").OnChange = [this](TField& pCampo) { QuantidadeAlterada(pCampo); };
    p.AfterInsert = [](TDataSet& pDados) {
        // The fields may be read-only, so they are unlocked to receive zero. QTDBON and PRECOM are
        // locked again below because they come from the product, while QTDREG stays open for
        // typing.
        for (const char* c : {"QTDBON", "QTDREG", "PRECOM"}) {
            pDados.FieldByName(c).SetReadOnly(false);
            pDados.FieldByName(c).SetAsFloat(0);
        }
        TField& promocao = pDados.FieldByName("PROMOC");
        const bool trava = promocao.ReadOnly();
        promocao.SetReadOnly(false);
        promocao.SetAsString("N");
        promocao.SetReadOnly(trava);
        pDados.FieldByName("QTDBON").SetReadOnly(true);
        pDados.FieldByName("PRECOM").SetReadOnly(true);
    };
    p.BeforePost = [](TDataSet& pDados) {
        // A row without a reference is about to be deleted by AfterPost, so its nulls are not
        // worth filling.
        if (Trim(pDados.FieldByName("REFPRO").AsString()).empty())
            return;
        for (const char* c : {"QTDBON", "QTDREG", "PRECOM"}) {
            TField& f = pDados.FieldByName(c);
            // Nulls become zero so that the row is stored with real numbers in the fields that the
            // total and the price check read.
            if (f.IsNull()) {
                const bool trava = f.ReadOnly();
                f.SetReadOnly(false);
                f.SetAsFloat(0);
                f.SetReadOnly(trava);
            }
        }
    };
    // A row without a reference is dropped without a message.
    p.AfterPost = [](TDataSet& pDados) {
        // The delete passes through BeforeDelete, so whatever TOTBON the row had leaves the footer
        // as well.
        if (Trim(pDados.FieldByName("REFPRO").AsString()).empty())
            pDados.Delete();
    };
    p.BeforeDelete = [this](TDataSet& pDados) {
        // Taken off before the delete, while the row's TOTBON can still be read.
        totalRodape_ -= pDados.FieldByName("TOTBON").AsFloat();
        gdResgateProduto->SetFooterValue("TOTBON", Mascara(totalRodape_));
    };
    // A cancelled new row leaves the footer; a cancelled edit puts the row's stored TOTBON back.
    p.BeforeCancel = [this](TDataSet& pDados) {
        // Despite its name this is a flag, 1 for an edit and 0 for a new row. With a footer of 45,
        // a stored TOTBON of 10 and 15 after editing, BeforeCancel leaves 45 - 15 = 30 and
        // AfterCancel adds the restored 10, giving 40. For a new row nothing is added back.
        totalAntesCancelar_ = pDados.State() == dsEdit ? 1 : 0;
        totalRodape_ -= pDados.FieldByName("TOTBON").AsFloat();
    };
    p.AfterCancel = [this](TDataSet& pDados) {
        if (totalAntesCancelar_ > 0 && !pDados.IsEmpty())
            totalRodape_ += pDados.FieldByName("TOTBON").AsFloat();
        totalAntesCancelar_ = 0;
        gdResgateProduto->SetFooterValue("TOTBON", Mascara(totalRodape_));
        MostraSaldos(Saldo(), Saldo() - totalRodape_);
    };
}

void TfrmResgateBonus::FormCreate() {
    dmDominio().CarregaComboPadrao(*DBParFil, DominioFiliais);
    // The settings must be open before an operation starts: the credit button reads VALOR_BON from
    // them, and the checks read the rounding flag and the dates of validity.
    dm().AbreConfiguracao(Sessao().FilialAtual);
    Notebook->setCurrentIndex(pgResgateProduto);
    EstadoOcioso();
    // No partner is chosen yet, so no operation can begin.
    HabilitaTipos(false);
}

void TfrmResgateBonus::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    DBParFil->setFocus();
}

void TfrmResgateBonus::EstadoOcioso() {
    // Cleared here and set in EstadoEdicao, whose widget lists must match these. FormCloseQuery
    // and F12 take the enabled state of btOk as the sign that an operation is open.
    editando_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{DBParFil, DBParCod}) {
        w->setEnabled(true);
        w->setBackgroundRole(QPalette::Base);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{btOk, btCancelar, btInsPro, btDelPro, DBQTDUTILIZADA, DBDATOPE,
                                                      DBVLRLAN, gdResgateProduto})
        w->setEnabled(false);
    gdResgateProduto->SetEditing(false);
}

void TfrmResgateBonus::EstadoEdicao() {
    // Set before the partner boxes are disabled, because losing the focus there can fire the code
    // box's exit handler, which relies on this flag.
    editando_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{DBParFil, DBParCod}) {
        w->setEnabled(false);
        w->setBackgroundRole(QPalette::Button);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{btOk, btCancelar, btInsPro, btDelPro, DBQTDUTILIZADA, DBDATOPE,
                                                      DBVLRLAN, gdResgateProduto})
        w->setEnabled(true);
    gdResgateProduto->SetEditing(true);
}

void TfrmResgateBonus::HabilitaTipos(bool pLigado) {
    for (QToolButton* b : {btResgateProduto, btResgateCC, btAjuste})
        b->setEnabled(pLigado);
}

void TfrmResgateBonus::MostraSaldos(double pAtual, double pFinal) {
    lbSaldoAtual->setText(QString::fromStdString(Mascara(pAtual)));
    lbSaldoFinal->setText(QString::fromStdString(Mascara(pFinal)));
}

double TfrmResgateBonus::Saldo() {
    TDataSet& s = dm().qrSaldoBonus;
    // A closed or empty balance query counts as zero, so after FechaConsultas the balance reads 0
    // until AtualizaSaldo opens it again.
    return s.Active() && !s.IsEmpty() ? s.FieldByName("SALDO").AsFloat() : 0;
}

void TfrmResgateBonus::Avisa(const std::string& pTexto) {
    ExibeMensagem(pTexto, "Aviso", TTipoMensagem::Aviso);
}

// Customer

void TfrmResgateBonus::DBParCodCustomDlg() {
    SelecionaParceiro("", "");
    // Follows the open partner and not the result of the search: if the search is given up, the
    // partner chosen before stays open and its buttons stay on.
    HabilitaTipos(dm().qrParceiro.Active() && !dm().qrParceiro.IsEmpty());
}

void TfrmResgateBonus::DBParCodExit() {
    // Codes are padded on the left with blanks to six characters, so "123" becomes "   123". The
    // padded code is therefore never empty, which is why the test below trims it again.
    const std::string codigo = PreencheEsquerda(Trim(DBParCod->text().toStdString()), U' ', 6);
    std::string filial = DBParFil->Value();
    if (filial.empty())
        filial = Trim(DBParFil->currentText().toStdString()).substr(0, 3);
    // A blank code skips the search and turns the kind buttons off.
    HabilitaTipos(!Trim(codigo).empty() && SelecionaParceiro(filial, codigo));
}

void TfrmResgateBonus::DBParFilExit() {
    // This only switches the buttons off; they come back on when the code box is left or its
    // search is used.
    if (DBParFil->currentText().trimmed().isEmpty() || DBParCod->text().trimmed().isEmpty())
        HabilitaTipos(false);
}

// Steps 1 to 5 of the customer's choice.
bool TfrmResgateBonus::SelecionaParceiro(std::string pFilial, std::string pCodigo) {
    // The parameters are copies, so whatever the search puts in them stays local and is then
    // written to the boxes. Returning false here leaves the partner shown before untouched.
    if (!PesquisaParceiro(pFilial, pCodigo, false))
        return false;
    DBParFil->SetValue(pFilial);
    DBParCod->setText(QString::fromStdString(Trim(pCodigo)));
    dm().AbreParceiro(pFilial, pCodigo);
    if (dm().qrParceiro.IsEmpty())
        return false;
    TField& maximo = dm().qrParceiro.FieldByName("MAXBON");
    DefineFormatoCampo(maximo, 12, 2, false, 2);
    lbMAXBON->setText(QString::fromStdString(Mascara(maximo.AsFloat())));
    // Must follow AbreParceiro, as the balance is opened with the keys of the row in qrParceiro.
    AtualizaSaldo();
    return true;
}

void TfrmResgateBonus::AtualizaSaldo() {
    TDataSet& c = dm().qrParceiro;
    dm().AbreSaldo(c.FieldByName("FILCLI").AsString(), c.FieldByName("CODCLI").AsString());
    DefineFormatoCampo(dm().qrSaldoBonus.FieldByName("SALDO"), 12, 2, true, 2);
    // Nothing has been used yet, so the final balance equals the current one.
    MostraSaldos(Saldo(), Saldo());
}

// Kind buttons

void TfrmResgateBonus::btResgateProdutoClick() {
    IniciaResgate("RP");
}

void TfrmResgateBonus::btResgateCCClick() {
    // VALOR_BON is the money value of one bonus unit; at zero or below the credit could not be
    // worth anything, so the operation is refused before any row is opened.
    if (dm().qrCFG.FieldByName("VALOR_BON").AsFloat() <= 0) {
        Avisa("Configurações do bônus não realizadas. Informe o valor do bônus no KVConfig, em "
              "Outros >>> Ambiente >>> (guia Operação) >>> (guia Bônus).");
        return;
    }
    IniciaResgate("RC");
}

void TfrmResgateBonus::btAjusteClick() {
    if (!Sessao().Permitido(PermissaoAjusteAvulso)) {
        Avisa("Usuário não tem permissão para lançamento avulso de bônus.");
        return;
    }
    IniciaResgate("AJ");
}

// Steps 1 to 7 of entering an operation.
void TfrmResgateBonus::IniciaResgate(const std::string& pOperacao) {
    TdmResgateBonus& d = dm();
    operacao_ = pOperacao;
    // The balance is read again because it may have changed since the partner was chosen.
    AtualizaSaldo();
    // An adjustment may start from a zero or negative balance, since it can add bonus; a
    // redemption needs something to take from.
    if (Saldo() <= 0 && operacao_ != "AJ") {
        d.qrSaldoBonus.Close();
        Avisa("Parceiro não possui saldo de bônus disponível.");
        return;
    }
    d.AbreBonus(d.qrParceiro.FieldByName("FILCLI").AsString(), d.qrParceiro.FieldByName("CODCLI").AsString(),
                operacao_ == "AJ");
    DefineFormatoCampo(d.qrBonus.FieldByName("VLRLAN"), 12, 2, true, 2);
    // Locks the partner before any entry row is created, since InsereLancamentoBonus later reads
    // branch and code from those boxes.
    EstadoEdicao();
    HabilitaTipos(false);
    if (operacao_ == "RP") {
        Notebook->setCurrentIndex(pgResgateProduto);
        totalRodape_ = 0;
        gdResgateProduto->SetFooterValue("TOTBON", Mascara(0));
        TDataSet& p = d.qrResgateProduto;
        // Closing and reopening makes the query start again, so the grid does not go on with the
        // rows of an earlier operation.
        p.Close();
        p.Open();
        // The user may type just the reference and the quantity. Code that fills another column,
        // such as CopiaReferencia, has to lift ReadOnly and put it back.
        for (int i = 0; i < p.FieldCount(); ++i) {
            const std::string nome = p.Fields(i).FieldName();
            p.Fields(i).SetReadOnly(nome != "REFPRO" && nome != "QTDREG");
        }
        for (const char* c : {"QTDBON", "QTDREG", "TOTBON", "PRECOM"})
            DefineFormatoCampo(p.FieldByName(c), 12, 2, false, 2);
        DefineFormatoCampo(p.FieldByName("QTDMUL"), 7, 2, false, 2);
        gdResgateProduto->ApplySelected();
        gdResgateProduto->setFocus();
    } else if (operacao_ == "RC") {
        Notebook->setCurrentIndex(pgResgateCC);
        TDataSet& c = d.qrResgateCC;
        c.Close();
        c.Open();
        // The page edits a single row, so one has to exist before the box can receive a quantity.
        // VLRCREDITO stays 0 until ResgataContaCorrente works it out.
        c.Append();
        for (const char* n : {"QTDUTILIZADA", "VLRCREDITO"}) {
            c.FieldByName(n).SetAsFloat(0);
            DefineFormatoCampo(c.FieldByName(n), 12, 2, false, 2);
        }
        DBQTDUTILIZADA->Refresh();
        DBQTDUTILIZADA->setFocus();
    } else {
        Notebook->setCurrentIndex(pgAjuste);
        // The adjustment is typed straight into a new row of qrBonus, which Ajusta later completes
        // and applies.
        InsereLancamentoBonus();
        DBDATOPE->Refresh();
        DBVLRLAN->Refresh();
        DBDATOPE->setFocus();
    }
}

// Products

void TfrmResgateBonus::btInsProClick() {
    TDataSet& p = dm().qrResgateProduto;
    // While a row is still being edited no second one is added.
    if (!p.Active() || IsEditing(p))
        return;
    p.Append();
    gdResgateProduto->SetSelectedField("REFPRO");
    gdResgateProduto->setFocus();
}

void TfrmResgateBonus::btDelProClick() {
    TDataSet& p = dm().qrResgateProduto;
    if (!p.Active())
        return;
    // On an unfinished row the button undoes the typing without asking; the cancel handlers
    // correct the footer. A stored row is deleted only after the question.
    if (IsEditing(p)) {
        p.Cancel();
        return;
    }
    if (!p.IsEmpty() && ExibeMensagem("Excluir o produto?", "Confirmação", TTipoMensagem::SimNao) == BotaoSim)
        p.Delete();
    MostraSaldos(Saldo(), Saldo() - totalRodape_);
}

bool TfrmResgateBonus::LocalizaReferencia(const std::string& pReferencia) {
    return dm().AbreReferencia(pReferencia, Sessao().FilialAtual);
}

// The bonus-mode grade search; the reference's exit handler stays detached while the dialog is open.
bool TfrmResgateBonus::PesquisaGradeBonus(std::string& pReferencia) {
    // The flag is restored on the exception path too; left off, it would silence the product
    // look-up for the rest of the form's life.
    refproLigado_ = false;
    bool achou = false;
    try {
        achou = frmAchaGra().PesquisaGrade(pReferencia, "", false, false, false, false, "T");
    } catch (...) {
        refproLigado_ = true;
        throw;
    }
    refproLigado_ = true;
    return achou;
}

// Step 3 of the look-up: every column of the row that the view also has takes its value.
void TfrmResgateBonus::CopiaReferencia() {
    TDataSet& p = dm().qrResgateProduto;
    TDataSet& r = dm().qrReferencia;
    if (!IsEditing(p))
        p.Edit();
    refproLigado_ = false;
    for (int i = 0; i < p.FieldCount(); ++i) {
        TField& f = p.Fields(i);
        // Columns are matched by name. Those the product view lacks are skipped and keep what the
        // row already had.
        TField* origem = r.FindField(f.FieldName());
        if (!origem)
            continue;
        const bool trava = f.ReadOnly();
        f.SetReadOnly(false);
        // The copy includes REFPRO when the view has it, and this is why refproLigado_ is off
        // around the loop: the write would otherwise call DBREFPROExit again.
        f.SetValue(origem->Value());
        f.SetReadOnly(trava);
    }
    refproLigado_ = true;
}

void TfrmResgateBonus::DBREFPROExit() {
    TDataSet& p = dm().qrResgateProduto;
    if (!IsEditing(p))
        return;
    const std::string referencia = Trim(p.FieldByName("REFPRO").AsString());
    if (referencia.empty())
        return;
    // The typed reference is tried as it stands first, and the grade search opens only if that
    // fails. If the search is given up, or its choice cannot be found either, the cursor goes back
    // to REFPRO and the row keeps no product data.
    if (!LocalizaReferencia(referencia)) {
        std::string escolhida = referencia;
        if (!PesquisaGradeBonus(escolhida) || !LocalizaReferencia(escolhida)) {
            gdResgateProduto->SetSelectedField("REFPRO");
            gdResgateProduto->setFocus();
            return;
        }
        // The chosen reference is written with the look-up off, since the product is already open
        // in qrReferencia and CopiaReferencia follows.
        refproLigado_ = false;
        p.FieldByName("REFPRO").SetAsString(escolhida);
        refproLigado_ = true;
        DBREFPRO->setText(QString::fromStdString(escolhida));
    }
    CopiaReferencia();
}

void TfrmResgateBonus::DBREFPROCustomDlg() {
    TDataSet& p = dm().qrResgateProduto;
    if (!p.Active())
        return;
    std::string referencia = Trim(DBREFPRO->text().toStdString());
    if (!PesquisaGradeBonus(referencia))
        return;
    // The search can be opened on an empty grid or a stored row, so the dataset is put in a
    // writable state first: a new row if there is none, otherwise an edit of the current one.
    if (!IsEditing(p)) {
        if (p.IsEmpty())
            p.Append();
        else
            p.Edit();
    }
    refproLigado_ = false;
    p.FieldByName("REFPRO").SetAsString(referencia);
    refproLigado_ = true;
    DBREFPRO->setText(QString::fromStdString(referencia));
    if (LocalizaReferencia(referencia))
        CopiaReferencia();
}

// The footer loses the row's old TOTBON and gains the new one.
void TfrmResgateBonus::QuantidadeAlterada(TField& pCampo) {
    TDataSet& p = pCampo.DataSet();
    if (!IsEditing(p))
        return;
    TField& total = p.FieldByName("TOTBON");
    // With a footer of 100, an old TOTBON of 20, QTDBON 5 and a new quantity of 6, the row becomes
    // 30 and the footer 100 - 20 + 30 = 110; against a balance of 200 the final balance shows 90.
    // Subtracting must come before TOTBON is overwritten.
    totalRodape_ -= total.AsFloat();
    const bool trava = total.ReadOnly();
    total.SetReadOnly(false);
    total.SetAsFloat(p.FieldByName("QTDBON").AsFloat() * pCampo.AsFloat());
    total.SetReadOnly(trava);
    totalRodape_ += total.AsFloat();
    gdResgateProduto->SetFooterValue("TOTBON", Mascara(totalRodape_));
    MostraSaldos(Saldo(), Saldo() - totalRodape_);
}

// Balance labels while typing

void TfrmResgateBonus::DBQTDUTILIZADAExit() {
    if (!dm().qrSaldoBonus.Active() || !dm().qrResgateCC.Active())
        return;
    // This is a preview on the labels: a balance of 100 with 30 typed shows 70, and nothing is
    // stored until confirmation.
    MostraSaldos(Saldo(), Saldo() - dm().qrResgateCC.FieldByName("QTDUTILIZADA").AsFloat());
}

void TfrmResgateBonus::DBVLRLANExit() {
    if (!dm().qrSaldoBonus.Active() || !dm().qrBonus.Active() || dm().qrBonus.IsEmpty())
        return;
    // An adjustment is added with its sign, so -20 on a balance of 100 shows 80.
    MostraSaldos(Saldo(), Saldo() + dm().qrBonus.FieldByName("VLRLAN").AsFloat());
}

// Confirmation

void TfrmResgateBonus::btOkClick() {
    if (ConfirmaResgate())
        DBParFil->setFocus();
}

bool TfrmResgateBonus::ConfirmaResgate() {
    TdmResgateBonus& d = dm();
    // the active control let go: the typed values reach their rows
    for (TDbEdit* e : {DBQTDUTILIZADA, DBDATOPE, DBVLRLAN})
        if (e->isModified() && e->Field())
            e->UpdateRecord();
    // Dropping the focus makes the active editor finish and the grid run its exit handler, so
    // pending typing is taken in before the checks read the rows.
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    bool gravou = false;
    try {
        PostaPendente(d.qrResgateProduto);
        std::string mensagens;
        bool segue = true;
        if (operacao_ == "RP")
            mensagens = VerificaProdutos();
        else if (operacao_ == "RC")
            mensagens = VerificaContaCorrente();
        else if (operacao_ == "AJ")
            segue = VerificaAjuste(mensagens);
        // A message from the checks refuses the write, yet the method still runs on to the
        // clean-up below, so a refused operation also ends and its values have to be typed again.
        if (segue && !Trim(mensagens).empty()) {
            Avisa(mensagens);
        } else if (segue) {
            if (operacao_ == "RP")
                ResgataProdutos();
            else if (operacao_ == "RC")
                ResgataContaCorrente();
            else if (operacao_ == "AJ")
                Ajusta();
            gravou = operacao_ == "RP" || operacao_ == "RC" || operacao_ == "AJ";
        }
    } catch (const EAbort&) {
        // the operation's error was shown and nothing was written
        gravou = false;
    }
    // Reached after success, refusal or EAbort alike. The partner query stays open, but the kind
    // buttons remain off until the partner's code is confirmed again.
    FechaConsultas(false);
    EstadoOcioso();
    MostraSaldos(0, 0);
    return gravou;
}

// The checks of "RP", steps 1 to 4.
std::string TfrmResgateBonus::VerificaProdutos() {
    TDataSet& p = dm().qrResgateProduto;
    if (!p.Active() || p.IsEmpty() || Trim(p.FieldByName("REFPRO").AsString()).empty())
        return std::string("Deve ser informado pelo menos um produto para resgate!") + kQuebra;
    const bool arredonda = dm().qrCFG.FieldByName("ARREDONDAM").AsString() == "T";
    std::string m;
    // Summed as Currency so that the comparison with the balance is made in decimal and not on
    // binary fractions.
    Currency soma;
    // Keeps the grid from following the cursor through the loop; EnableControls must be reached
    // afterwards.
    p.DisableControls();
    for (p.First(); !p.Eof(); p.Next()) {
        const double qtdReg = p.FieldByName("QTDREG").AsFloat();
        const double qtdMul = p.FieldByName("QTDMUL").AsFloat();
        const std::string produto = p.FieldByName("DESMAT").AsString();
        if (qtdReg <= 0)
            m += "\"Quantidade para Resgate\" deve ser superior a ZERO para o produto " + produto + "!" + kQuebra;
        if (p.FieldByName("PRECOM").AsFloat() <= 0)
            m += "\"Preço de Compra\" não definido na grade para o produto " + produto + "!" + kQuebra;
        if (qtdReg > 0 && qtdMul > 0) {
            // Both quantities go to whole hundredths so that the remainder is exact. For 2.50 with
            // a multiple of 1.20, 250 % 120 leaves 10 and the row is refused.
            const auto q = static_cast<long long>(ArredondaValor(qtdReg * 100, 0));
            const auto mul = static_cast<long long>(ArredondaValor(qtdMul * 100, 0));
            if ((mul > 0 && q % mul > 0) || qtdMul > qtdReg) {
                m += "A quantidade inserida deve ser um número múltiplo do número: " + FloatToStr(qtdMul) +
                     " para o produto " + produto + "." + kQuebra;
                if (arredonda && mul > 0) {
                    // Rounds up to the next multiple: (250 + 119) / 120 is 3 in whole numbers,
                    // times 120 gives 360, so 3.6 is suggested.
                    const long long n = (q + mul - 1) / mul * mul;
                    m += "O sistema sugere " + FloatToStr(ArredondaValor(static_cast<double>(n) / 100, 2)) + ".";
                }
            }
        }
        soma += Currency(p.FieldByName("TOTBON").AsFloat());
    }
    if (soma > Currency(Saldo()))
        m += std::string("Quantidade a utilizar excede o saldo disponível!") + kQuebra;
    p.EnableControls();
    if (gdResgateProduto->isEnabled())
        gdResgateProduto->setFocus();
    return m;
}

// The checks of "RC".
std::string TfrmResgateBonus::VerificaContaCorrente() {
    const double quantidade = dm().qrResgateCC.FieldByName("QTDUTILIZADA").AsFloat();
    std::string m;
    if (quantidade <= 0)
        m += std::string("Quantidade a utilizar deve ser superior à ZERO!") + kQuebra;
    // Equal to the balance is accepted, so the whole bonus can be used up.
    if (Saldo() < quantidade)
        m += std::string("Quantidade a utilizar excede o saldo disponível!") + kQuebra;
    if (!m.empty())
        DBQTDUTILIZADA->setFocus();
    return m;
}

// The checks of "AJ", steps 1 to 7; false when the question of step 3 ended the confirmation.
bool TfrmResgateBonus::VerificaAjuste(std::string& pMensagens) {
    TDataSet& b = dm().qrBonus;
    TDataSet& cfg = dm().qrCFG;
    const TDateTime data = b.FieldByName("DATOPE").AsDateTime();
    const TField& dias = cfg.FieldByName("DIAS_BONUS");
    const TField& inicio = cfg.FieldByName("DATA_BONUS");
    std::string& m = pMensagens;
    // Without DIAS_BONUS any date counts as expired. With 30 days, a date of 1 March is good
    // through 31 March and expired on 1 April, because the time of day is dropped before adding.
    if (dias.IsNull() || IncDay(DateOf(data), dias.AsInteger()).Val < Date().Val)
        m += std::string("Data operação vencida!") + kQuebra;
    if (!inicio.IsNull() && inicio.AsDateTime().Val > data.Val)
        m += std::string("Data operação anterior a \"Data inicial do bônus\"!") + kQuebra;
    if (!m.empty()) {
        DBDATOPE->setFocus();
        const int r = ExibeMensagem("Lançamento não será válido pelas inconsistências!" + std::string(kQuebra) + m +
                                        kQuebra + "Deseja continuar o lançamento?",
                                    "Aviso", TTipoMensagem::SimNaoCancela);
        if (r == BotaoNao)
            return false;
        // Any answer but yes or no, such as closing the box, cancels the whole operation; false
        // tells ConfirmaResgate to neither warn nor write.
        if (r != BotaoSim) {
            btCancelarClick(false);
            return false;
        }
        // The user accepted these two points, so they are removed; left in, ConfirmaResgate would
        // take them as a refusal.
        m.clear();
    }
    const double lancamento = b.FieldByName("VLRLAN").AsFloat();
    const TField& maximo = dm().qrParceiro.FieldByName("MAXBON");
    // A null or zero MAXBON means no limit. With a limit of 100, a balance of 90 and an entry of
    // 20, the result of 110 is refused. Rounding to two places keeps a floating-point residue from
    // breaking a limit met exactly.
    if (!maximo.IsNull() && maximo.AsFloat() > 0 && maximo.AsFloat() < ArredondaValor(Saldo() + lancamento, 2)) {
        m += "Limite de bônus do parceiro excedido!" + std::string(kQuebra) +
             "Limite do parceiro: " + Mascara(maximo.AsFloat()) + kQuebra;
        DBVLRLAN->setFocus();
    }
    if (lancamento == 0) {
        m += std::string("Quantidade de bônus deve ser diferente de ZERO!") + kQuebra;
        DBVLRLAN->setFocus();
    }
    if (DateOf(data).Val > Date().Val) {
        m += std::string("Data da operação não pode ser superior a data atual!!") + kQuebra;
        DBDATOPE->setFocus();
    }
    // A negative adjustment may bring the balance to zero but not below: -60 on a balance of 50 is
    // refused.
    if (Saldo() + lancamento < 0) {
        m += std::string("Quantidade de bônus deve ser inferior ou igual ao saldo atual!") + kQuebra;
        DBVLRLAN->setFocus();
    }
    return true;
}

// Writes

void TfrmResgateBonus::EmTransacao(const std::function<void()>& pEscritas) {
    TDbConnection& conexao = dm().Conexao();
    conexao.StartTransaction();
    try {
        pEscritas();
        conexao.Commit();
    } catch (...) {
        // The transaction may not be open any more, and a rollback would then raise an error that
        // hides the first one.
        if (conexao.InTransaction())
            conexao.Rollback();
        // The cached rows are dropped as well, so that a later ApplyUpdates cannot send what the
        // database has just undone. The exception goes on to the caller, which shows it.
        CancelaCaches();
        throw;
    }
    // The caches are marked as applied only after Commit has succeeded; before that a failure
    // would still need them for cancelling.
    for (TDataSet* d : {static_cast<TDataSet*>(&dm().qrCCC), static_cast<TDataSet*>(&dm().qrBonus),
                        static_cast<TDataSet*>(&dm().qrFIN)})
        if (d->Active())
            d->CommitUpdates();
}

void TfrmResgateBonus::CancelaCaches() {
    TdmResgateBonus& d = dm();
    for (TDataSet* ds :
         {static_cast<TDataSet*>(&d.qrBonus), static_cast<TDataSet*>(&d.qrCCC), static_cast<TDataSet*>(&d.qrFIN)})
        CancelaTudo(*ds);
}

// "RC", steps 1 to 6.
void TfrmResgateBonus::ResgataContaCorrente() {
    TdmResgateBonus& d = dm();
    TDataSet& entrada = d.qrResgateCC;
    const double quantidade = entrada.FieldByName("QTDUTILIZADA").AsFloat();
    try {
        // half up to the cent: the product over 0.01, plus 0.5, truncated, times 0.01
        const Currency produto = Currency(quantidade) * Currency(d.qrCFG.FieldByName("VALOR_BON").AsFloat());
        // With 3 units at 0.335 the product is 1.005; over 0.01 that is 100.5, plus 0.5 gives 101,
        // and the credit is 1.01.
        const Currency credito =
            Currency(static_cast<long long>((produto / Currency(0.01) + Currency(0.5)).Trunc())) * Currency(0.01);
        if (!IsEditing(entrada))
            entrada.Edit();
        // Stored in the entry row because GravaCreditoContaCorrente reads the credit from there.
        entrada.FieldByName("VLRCREDITO").SetAsCurrency(credito);
        EmTransacao([&] {
            std::string sequen, codfil;
            // Must come first: it returns the key of the credit, which ConsomeBonus writes into
            // each bonus row it uses.
            GravaCreditoContaCorrente(sequen, codfil);
            GravaLancamentoFinanceiro(credito);
            ConsomeBonus(quantidade, sequen, codfil);
            // The three methods above only fill caches. Applying them inside the transaction makes
            // the credit, the bonus rows and the financial entry stand or fall together.
            d.qrCCC.ApplyUpdates();
            d.qrBonus.ApplyUpdates();
            d.qrFIN.ApplyUpdates();
        });
    } catch (const std::exception& e) {
        CancelaTudo(entrada);
        ExibeMensagem(std::string("Erro ao realizar Resgate para crédito em Conta Corrente: ") + e.what(), "Erro",
                      TTipoMensagem::Erro);
        // The message has been shown, so EAbort merely tells ConfirmaResgate that the operation
        // failed.
        throw EAbort("");
    }
    // The entry row just carried the typed quantity and the credit, so it is discarded after
    // success too.
    CancelaTudo(entrada);
    ExibeMensagem("Resgate para crédito em Conta Corrente realizado com sucesso.", "Aviso", TTipoMensagem::Informacao);
}

// "AJ", steps 1 to 3.
void TfrmResgateBonus::Ajusta() {
    TDataSet& b = dm().qrBonus;
    try {
        if (!IsEditing(b))
            b.Edit();
        TField& data = b.FieldByName("DATOPE");
        // Joins the typed day with the present time: a TDateTime holds days in its whole part and
        // the time in its fraction, so 5 March confirmed at 14:30 is stored as 5 March 14:30.
        data.SetAsDateTime(TDateTime(DateOf(data.AsDateTime()).Val + TimeOf(Now()).Val));
        b.Post();
        EmTransacao([&] { b.ApplyUpdates(); });
    } catch (const std::exception& e) {
        CancelaTudo(b);
        ExibeMensagem(std::string("Erro ao realizar ajuste: ") + e.what(), "Erro", TTipoMensagem::Erro);
        throw EAbort("");
    }
    ExibeMensagem("Ajuste realizado com sucesso.", "Aviso", TTipoMensagem::Informacao);
}

// Consumption, steps 1 to 3. Rows that run out before the quantity is covered refuse the whole redemption.
void TfrmResgateBonus::ConsomeBonus(double pQuantidade, const std::string& pSeqCCC, const std::string& pFilCCC) {
    // Uses up the rows in the order qrBonus returns them. With rows of 30, 50 and 40 and a
    // quantity of 60, the first is used whole, the second is cut to 30, the third stays untouched,
    // and a new row of 20 holds what was left of the second.
    TDataSet& b = dm().qrBonus;
    double q = pQuantidade;
    double resto = 0;
    Variant datope, histor, filven, seqven;
    b.First();
    // The tolerance ends the loop when repeated subtraction leaves a tiny residue, which would
    // otherwise mark one more row as used.
    while (!b.Eof() && q > kResiduo) {
        b.Edit();
        b.FieldByName("DUMMY").SetAsString("B");
        b.FieldByName("DATRES").SetAsDateTime(Now());
        // The link to the account credit is written only when both parts of its key are known.
        if (!Trim(pSeqCCC).empty() && !Trim(pFilCCC).empty()) {
            b.FieldByName("FILCCC").SetAsString(pFilCCC);
            b.FieldByName("SEQCCC").SetAsString(pSeqCCC);
        }
        const double valor = b.FieldByName("VLRLAN").AsFloat();
        if (valor > q) {
            // Kept in variables because the cursor moves on before the remainder row is created.
            datope = b.FieldByName("DATOPE").Value();
            histor = b.FieldByName("HISTOR").Value();
            filven = b.FieldByName("FILVEN").Value();
            seqven = b.FieldByName("SEQVEN").Value();
            resto = valor - q;
            b.FieldByName("VLRLAN").SetAsFloat(q);
            q = 0;
        } else {
            q -= valor;
        }
        b.Post();
        b.Next();
    }
    // The throw happens before anything is applied, and EmTransacao then drops the cached changes
    // made to the rows so far.
    if (q > kResiduo)
        throw Exception("Quantidade a utilizar excede o saldo disponível!");
    if (resto > 0) {
        // Appended after the loop, so the loop cannot meet the remainder and consume it. DATRES is
        // not set on the new row, unlike on the rows used.
        InsereLancamentoBonus();
        // Replaces today's date set by InsereLancamentoBonus, so the remainder keeps the date and
        // origin of the row it was split from.
        b.FieldByName("DATOPE").SetValue(datope);
        b.FieldByName("VLRLAN").SetAsFloat(resto);
        b.FieldByName("HISTOR").SetValue(histor);
        b.FieldByName("FILVEN").SetValue(filven);
        b.FieldByName("SEQVEN").SetValue(seqven);
        b.Post();
    }
}

void TfrmResgateBonus::InsereLancamentoBonus() {
    TDataSet& b = dm().qrBonus;
    // Leaves the row in insert state: the caller fills in the rest and posts it. The partner comes
    // from the boxes on screen, so these must still hold the partner of the operation.
    b.Append();
    b.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
    b.FieldByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
    b.FieldByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
    std::string filial = DBParFil->Value();
    if (filial.empty())
        filial = Trim(DBParFil->currentText().toStdString()).substr(0, 3);
    b.FieldByName("FILCLI").SetAsString(filial);
    b.FieldByName("CODCLI").SetAsString(PreencheEsquerda(Trim(DBParCod->text().toStdString()), U' ', 6));
    b.FieldByName("DATOPE").SetAsDateTime(Date());
    b.FieldByName("VLRLAN").SetAsFloat(0);
}

void TfrmResgateBonus::GravaCreditoContaCorrente(std::string& pSequen, std::string& pCodFil) {
    TdmResgateBonus& d = dm();
    TfrmMenu* menu = frmMenu();
    // The main window's connection is passed for the sequence only if that window exists and is
    // connected; otherwise null is passed.
    TDbConnection* geral = menu && menu->DBGeral.Connected() ? &menu->DBGeral : nullptr;
    pSequen = PreencheEsquerda(d.ProximoValorSequencia("sqCCC", geral), U' ', 10);
    pCodFil = Sessao().FilialAtual;
    TDataSet& c = d.qrCCC;
    c.Close();
    c.Open();
    c.Append();
    // One reading of the clock serves both dates, so DATOPE and DATFIS cannot fall on different
    // days around midnight.
    const TDateTime agora = Now();
    c.FieldByName("CODFIL").SetAsString(pCodFil);
    c.FieldByName("SEQUEN").SetAsString(pSequen);
    c.FieldByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
    c.FieldByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
    c.FieldByName("FILCLI").SetAsString(d.qrParceiro.FieldByName("FILCLI").AsString());
    c.FieldByName("CODCLI").SetAsString(d.qrParceiro.FieldByName("CODCLI").AsString());
    c.FieldByName("NUMDOC").SetAsString("RESGATE BÔNUS");
    c.FieldByName("DATOPE").SetAsDateTime(agora);
    c.FieldByName("VLRLAN").SetAsCurrency(d.qrResgateCC.FieldByName("VLRCREDITO").AsCurrency());
    c.FieldByName("DATFIS").SetAsDateTime(DateOf(agora));
    c.FieldByName("PORORI").SetAsInteger(0);
    c.FieldByName("TIPLAN").SetAsString("D");
    c.FieldByName("TIPCCC").SetAsInteger(0);
    c.FieldByName("STATUS").SetAsString("P");
    c.FieldByName("NUMECF").SetAsString("000");
    // Goes to the cache; ResgataContaCorrente applies it once the bonus has been consumed.
    c.Post();
}

void TfrmResgateBonus::GravaLancamentoFinanceiro(Currency pCredito) {
    TdmResgateBonus& d = dm();
    const std::string sequen = PreencheEsquerda(ProximoIdUid("KV_FIN", "", d.Conexao(), 2), U' ', 10);
    d.AbreContas(Sessao().FilialAtual);
    TDataSet& contas = d.qrContas;
    // Without the accounts the entry cannot be built. The exception makes EmTransacao roll back
    // and drop the credit already cached in qrCCC.
    if (contas.IsEmpty())
        throw Exception("Dados de contas numerária e gerencial não encontradas.");
    TDataSet& f = d.qrFIN;
    f.Close();
    f.Open();
    f.Append();
    const TDateTime agora = Now();
    f.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
    f.FieldByName("SEQUEN").SetAsString(sequen);
    f.FieldByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
    f.FieldByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
    // The CTA_ columns fill the GER fields and the ECF_ columns the NUM fields.
    f.FieldByName("FILGER").SetAsString(contas.FieldByName("CTA_FILCTA").AsString());
    f.FieldByName("SEQGER").SetAsString(contas.FieldByName("CTA_SEQCTA").AsString());
    f.FieldByName("TIPGER").SetAsString(contas.FieldByName("CTA_TIPCTA").AsString());
    f.FieldByName("FILNUM").SetAsString(contas.FieldByName("ECF_FILCTA").AsString());
    f.FieldByName("SEQNUM").SetAsString(contas.FieldByName("ECF_SEQCTA").AsString());
    f.FieldByName("TIPNUM").SetAsString(contas.FieldByName("ECF_TIPCTA").AsString());
    f.FieldByName("DATOPE").SetAsDateTime(agora);
    // The movement has the opposite sign of the credit: 1.01 to the partner is recorded as -1.01.
    f.FieldByName("VLRMOV").SetAsCurrency(-pCredito);
    f.FieldByName("CODCTR").SetAsInteger(0);
    f.FieldByName("NUMDOC").SetAsString("RESGATE DE BÔNUS");
    f.FieldByName("FLGFIN").SetAsString("S");
    f.FieldByName("DATFIS").SetAsDateTime(DateOf(agora));
    f.FieldByName("ORILAN").SetAsString("B");
    f.FieldByName("NUMECF").SetAsString("000");
    f.Post();
}

// Cancel, closing

void TfrmResgateBonus::btCancelarClick(bool pDoBotao) {
    TdmResgateBonus& d = dm();
    // Done before the cancels, so that whatever the active editor or the grid still writes on
    // losing the focus is discarded with the rest.
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    for (TDataSet* ds :
         {&d.qrResgateCC, static_cast<TDataSet*>(&d.qrCCC), &d.qrResgateProduto, static_cast<TDataSet*>(&d.qrDAV),
          static_cast<TDataSet*>(&d.qrItemDAV), static_cast<TDataSet*>(&d.qrBonus)})
        CancelaTudo(*ds);
    FechaConsultas(false);
    EstadoOcioso();
    DBParFil->setFocus();
    // Pressed by the user, the button reads the partner and balance again and so turns the kind
    // buttons back on. The other callers pass false, as they are closing the form or ending a
    // confirmation.
    if (pDoBotao)
        DBParCodExit();
}

bool TfrmResgateBonus::FormCloseQuery() {
    TdmResgateBonus& d = dm();
    // The two entry queries are open just while their operation runs, so being active is enough to
    // count as pending; the others must have a row in edit.
    const bool pendente = IsEditing(d.qrBonus) || IsEditing(d.qrCCC) || IsEditing(d.qrDAV) || IsEditing(d.qrItemDAV) ||
                          d.qrResgateCC.Active() || d.qrResgateProduto.Active();
    if (pendente && btOk->isEnabled()) {
        const int r =
            ExibeMensagem("Foram alterados dados do bônus. Deseja gravar as alterações antes de sair da tela?", "Aviso",
                          TTipoMensagem::SimNaoCancela);
        if (r == BotaoSim) {
            // A confirmation that was refused or failed keeps the window open.
            if (!ConfirmaResgate())
                return false;
        } else if (r == BotaoNao) {
            btCancelarClick(false);
        } else {
            return false;
        }
    }
    FechaConsultas(true);
    return true;
}

// Closes the working queries; with pFechando also the customer, addresses, settings and branch.
void TfrmResgateBonus::FechaConsultas(bool pFechando) {
    TdmResgateBonus& d = dm();
    d.qrSaldoBonus.Close();
    // Pending rows are cancelled before closing, so that Close has no unfinished edit or cached
    // change to deal with.
    CancelaTudo(d.qrBonus);
    d.qrBonus.Close();
    for (TDataSet* ds : {&d.qrResgateCC, static_cast<TDataSet*>(&d.qrFIN), &d.qrResgateProduto}) {
        CancelaTudo(*ds);
        ds->Close();
    }
    totalRodape_ = 0;
    gdResgateProduto->SetFooterValue("TOTBON", Mascara(0));
    for (TDbDataSet* ds : {&d.qrDAV, &d.qrItemDAV}) {
        CancelaTudo(*ds);
        ds->Close();
    }
    for (TDbDataSet* ds : {&d.qrCCC, &d.qrReferencia, &d.qrContas, &d.qrGeral, &d.qrDetalhe, &d.qrUpiseicm})
        ds->Close();
    if (pFechando)
        for (TDbDataSet* ds : {&d.qrParceiro, &d.qrEndereco, &d.qrCFG, &d.qrFilial})
            ds->Close();
}

bool TfrmResgateBonus::eventFilter(QObject* pAlvo, QEvent* pEvento) {
    if (pEvento->type() != QEvent::KeyPress)
        return false;
    auto* controle = qobject_cast<QWidget*>(pAlvo);
    // The filter sees the keys of the whole application, so controls outside this form are
    // ignored, and so are keys pressed while a modal dialog, such as a message, is open.
    if (!controle || (controle != this && !isAncestorOf(controle)) || QApplication::activeModalWidget())
        return false;
    const int tecla = static_cast<QKeyEvent*>(pEvento)->key();
    if (tecla == Qt::Key_F12) {
        if (btOk->isEnabled())
            RunGuarded([this] { btOkClick(); });
        // F12 is swallowed even when btOk is disabled, so it does nothing else while the form is
        // idle.
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        // after the key's own handling: the form may be freed by its closing
        QTimer::singleShot(0, this, [this] {
            // Inside an MDI area the frame has to be closed, not just this widget within it. The
            // timer is tied to this form, so it does not fire if the form is destroyed first.
            if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
                janela->close();
            else
                close();
        });
        return true;
    }
    return false;
}

void TfrmResgateBonus::keyPressEvent(QKeyEvent* pEvento) {
    const int tecla = pEvento->key();
    // Enter moves to the next control as Tab does, except with Ctrl or Alt held.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
        !(pEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* foco = QApplication::focusWidget();
        bool emGrade = false;
        // Walks up the parents because the focus may be on an editor inside the grid; there Enter
        // is left to the normal handling.
        for (QWidget* w = foco; w && !emGrade; w = w->parentWidget())
            emGrade = dynamic_cast<TDbGrid*>(w) != nullptr;
        if (foco && isAncestorOf(foco) && !emGrade) {
            focusNextChild();
            return;
        }
    }
    QWidget::keyPressEvent(pEvento);
}

void TfrmResgateBonus::closeEvent(QCloseEvent* pEvento) {
    bool fecha = true;
    // FormCloseQuery may ask, save or cancel, so it has to decide before the event is accepted;
    // ignoring the event keeps the window open.
    RunGuarded([&] { fecha = FormCloseQuery(); });
    if (!fecha) {
        pEvento->ignore();
        return;
    }
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    QWidget::closeEvent(pEvento);
}

void RegistraJanelaResgateBonus() {
    // The name must match the string that frmResgateBonus() looks up.
    GaranteJanela<TfrmResgateBonus>("TfrmResgateBonus");
}

TfrmResgateBonus& frmResgateBonus() {
    return JanelaPesquisa<TfrmResgateBonus>("TfrmResgateBonus");
}
