/*
 * Form for selling an additional service on its own to a customer. bt_NovoClick inserts a record
 * in qr_ServicoAdicional or ed_CodigoAvulsoExit loads one, and the bound edits work on its fields.
 * On a new sale the customer comes first: ConfirmaCliente opens the service list, and
 * lb_CODSADChange copies the terms from qr_TDSAD, whose current row must stay on the chosen
 * service for the tax and price checks. GravaServicoAvulso validates and writes the record in a
 * transaction, while bt_DesfazClick drops the edit. Two flags keep changes made by the program
 * from running the handlers meant for the user.
 */
#include "sales/dialogs/KVFSERAVU.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/dialogs/KVDSERAVU.h"
#include "sales/dialogs/KVFConsultaServicosAdicionaisAvulsos.h"
#include "sales/dialogs/KVFRELSERAVU.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVURegistroAcesso.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Enabled state and background change together, so a locked field also looks locked. A control
// inside pn_Dados becomes usable only while that group box is enabled too, as Qt disables children
// with their parent.
void Cor(QWidget* pControle, bool pHabilita) {
    pControle->setEnabled(pHabilita);
    SetControlColor(pControle, pHabilita ? clWindow : clBtnFace);
}

// The days of a term: unit 1 days, 2 months of 30 days, 3 years of 365; other units none.
int DiasValidade(int pTipo, int pValidade) {
    // Unit 2 with a validity of 12 gives 360 days, not a calendar year. A unit not listed gives 0,
    // which makes the end date equal the start date.
    switch (pTipo) {
    case 1:
        return pValidade;
    case 2:
        return pValidade * 30;
    case 3:
        return pValidade * 365;
    default:
        return 0;
    }
}

QToolButton* Botao(QWidget* pPai, const char* pNome, const char* pTexto, const char* pDica) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(pTexto);
    b->setToolTip(pDica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// mi_Salva and mi_SalvaImprime are created through pp_Imprimir, so the class has to declare the
// menu before them: members are initialised in declaration order, not in the order written here.
TfrmSERAVU::TfrmSERAVU(TDbConnection* pConexao, QWidget* pParent)
    : QWidget(pParent), ed_CodigoAvulso(new QLineEdit(this)), img_FLGEST(new QLabel(this)),
      bt_Busca(Botao(this, "bt_Busca", "&Busca F4", "Busca por ordem alfabética. Via teclado use F4")),
      bt_Novo(Botao(this, "bt_Novo", "&Novo F10", "Novo registro. Via teclado use F10")),
      bt_Desfaz(Botao(this, "bt_Desfaz", "&Desfaz ESC", "Cancela edição do registro. Via teclado use Esc")),
      bt_OK(Botao(this, "bt_OK", "O&K F12", "Grava o registro. Via teclado use F12")), pp_Imprimir(new QMenu(this)),
      mi_Salva(pp_Imprimir->addAction("&Salva")), mi_SalvaImprime(pp_Imprimir->addAction("Salva e &Imprime")),
      pn_Dados(new QGroupBox("Dados do Serviço:", this)), gb_Cliente(new QGroupBox("Cliente:", this)),
      lb_CODSAD(new QComboBox(this)), ed_VALSADORI(new TDbEdit(this)), ed_VALIDADE(new TDbEdit(this)),
      ed_VALSAD(new TDbEdit(this)), ed_NUMSER(new TDbEdit(this)), ed_DATINI(new TDbEdit(this)),
      ed_DATFIM(new TDbEdit(this)), ed_PERIOF(new TDbEdit(this)), ed_VLRIOF(new TDbEdit(this)),
      ed_NOMCLI(new TDbEdit(this)), ed_ULTNOM(new TDbEdit(this)), ed_OBSERV(new TDbMemo(this)),
      cb_FilCli(new TMappedComboBox(this)), cb_CodCli(new TComboDlg(this)), conexao_(pConexao), dm_(dmSERAVU()) {
    setObjectName("frmSERAVU");
    setWindowTitle("Venda de Serviços Adicionais Avulsos");
    ed_CodigoAvulso->setObjectName("ed_CodigoAvulso");
    ed_CodigoAvulso->setMaxLength(8);
    img_FLGEST->setObjectName("img_FLGEST");
    pp_Imprimir->setObjectName("pp_Imprimir");
    mi_Salva->setObjectName("mi_Salva");
    mi_SalvaImprime->setObjectName("mi_SalvaImprime");
    bt_OK->setMenu(pp_Imprimir);
    // The main part of the button saves at once; only its arrow opens the menu with the choice to
    // save and print.
    bt_OK->setPopupMode(QToolButton::MenuButtonPopup);
    lb_CODSAD->setObjectName("lb_CODSAD");
    lb_CODSAD->setEditable(false);
    lb_CODSAD->installEventFilter(this);
    cb_FilCli->setObjectName("cb_FilCli");
    cb_CodCli->setObjectName("cb_CodCli");
    ed_OBSERV->setObjectName("ed_OBSERV");
    const std::pair<TDbEdit*, const char*> campos[] = {
        {ed_VALSADORI, "VALSADORI"}, {ed_VALIDADE, "VALIDADE"}, {ed_VALSAD, "VALSAD"}, {ed_NUMSER, "NUMSER"},
        {ed_DATINI, "DATINI"},       {ed_DATFIM, "DATFIM"},     {ed_PERIOF, "PERIOF"}, {ed_VLRIOF, "VLRIOF"},
        {ed_NOMCLI, "NOMCLI"},       {ed_ULTNOM, "ULTNOM"}};
    // One table drives both the object name and the binding: "VALSAD" gives the edit the name
    // "ed_VALSAD" and ties it to that field of the sale.
    for (const auto& [edit, campo] : campos) {
        edit->setObjectName(QString("ed_") + campo);
        edit->SetDataField(&dm_.qr_ServicoAdicional, campo);
    }
    ed_OBSERV->SetDataField(&dm_.qr_ServicoAdicional, "OBSERV");
    // These three are filled by the program: the original price from the service definition, the
    // two names from the customer record.
    ed_VALSADORI->SetEditReadOnly(true);
    ed_NOMCLI->SetEditReadOnly(true);
    ed_ULTNOM->SetEditReadOnly(true);

    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel("Código Avulso:", this));
    barra->addWidget(ed_CodigoAvulso);
    barra->addWidget(img_FLGEST);
    barra->addStretch();
    for (QToolButton* b : {bt_Busca, bt_Novo, bt_Desfaz, bt_OK})
        barra->addWidget(b);
    auto* fd = new QFormLayout(pn_Dados);
    fd->addRow("Serviço Adicional:", lb_CODSAD);
    fd->addRow("Valor do Serviço:", ed_VALSADORI);
    fd->addRow("Validade do Serviço:", ed_VALIDADE);
    fd->addRow("Valor Total Serviço:", ed_VALSAD);
    fd->addRow("Número de Série:", ed_NUMSER);
    fd->addRow("Data de Início:", ed_DATINI);
    fd->addRow("Data de Término:", ed_DATFIM);
    fd->addRow("% IOF:", ed_PERIOF);
    fd->addRow("Valor IOF:", ed_VLRIOF);
    fd->addRow("Observações", ed_OBSERV);
    auto* fc = new QFormLayout(gb_Cliente);
    fc->addRow("Filial:", cb_FilCli);
    fc->addRow("Código:", cb_CodCli);
    fc->addRow("Nome/Razão Social", ed_NOMCLI);
    fc->addRow("Sobrenome/Fantasia", ed_ULTNOM);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(barra);
    tudo->addWidget(gb_Cliente);
    tudo->addWidget(pn_Dados);
    setFixedSize(560, 600);

    // editingFinished comes on Enter and on loss of focus. The flag silences it while bt_NovoClick
    // puts a new code in the field, as that code is not in the database yet and a lookup would
    // fail.
    connect(ed_CodigoAvulso, &QLineEdit::editingFinished, this, [this] {
        if (!ignoraSaidaCodigo_)
            ed_CodigoAvulsoExit();
    });
    connect(bt_Novo, &QToolButton::clicked, this, [this] { bt_NovoClick(); });
    connect(bt_Busca, &QToolButton::clicked, this, [this] { bt_BuscaClick(); });
    connect(bt_Desfaz, &QToolButton::clicked, this, [this] { bt_DesfazClick(); });
    connect(bt_OK, &QToolButton::clicked, this, [this] { GravaServicoAvulso(); });
    connect(mi_Salva, &QAction::triggered, this, [this] { GravaServicoAvulso(); });
    connect(mi_SalvaImprime, &QAction::triggered, this, [this] { SalvaImprime(); });
    connect(cb_CodCli, &QLineEdit::editingFinished, this, [this] { cb_CodCliExit(); });
    cb_CodCli->OnCustomDlg = [this](TComboDlg&) { cb_CodCliCustomDlg(); };
    // Qt emits this signal for setCurrentIndex calls as well, so code that only moves the
    // selection sets ignoraServico_ first; otherwise the terms of the sale would be overwritten.
    connect(lb_CODSAD, &QComboBox::currentIndexChanged, this, [this] {
        if (!ignoraServico_)
            lb_CODSADChange();
    });
    connect(ed_VALSAD, &QLineEdit::editingFinished, this, [this] { CalculaIOF(); });
    FormCreate();
}

TfrmSERAVU::~TfrmSERAVU() {
    dm_.Fecha();
}

TDbConnection& TfrmSERAVU::Conexao() {
    return ConexaoGeral(conexao_);
}

// The connection is attached before the queries run. The sale dataset is opened with an empty code
// because DefineFormatos, and later Insert, need its fields before a sale is chosen.
void TfrmSERAVU::FormCreate() {
    dm_.Liga(Conexao());
    TdmDominio(&Conexao()).CarregaComboPadrao(*cb_FilCli, 31);
    HabilitaEdicaoCliente(false);
    HabilitaEdicaoDados(false);
    dm_.AbreServico("");
    DefineFormatos();
    dm_.AbreServicos();
    const bool antes = std::exchange(ignoraServico_, true);
    lb_CODSAD->clear();
    // Items are added in record order, so item i stands for record i + 1 of qr_TDSAD.
    // lb_CODSADChange and MostraDefinicao rely on this; sorting or skipping items here would pick
    // the wrong terms.
    for (dm_.qr_TDSAD.First(); !dm_.qr_TDSAD.Eof(); dm_.qr_TDSAD.Next())
        lb_CODSAD->addItem(ToQString(dm_.qr_TDSAD.FieldByName("DESCRICAO").AsString()));
    // Qt selects the first item added to an empty combo, so the selection is removed again, still
    // under the flag.
    lb_CODSAD->setCurrentIndex(-1);
    ignoraServico_ = antes;
}

// Called after each AbreServico, so that the formats and the DATINI handler are in place on the
// record just opened.
void TfrmSERAVU::DefineFormatos() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    DefineFormatoCampo(s.FieldByName("VALSADORI"), 12, 2, false, 2);
    DefineFormatoCampo(s.FieldByName("VALSAD"), 12, 2, false, 2);
    DefineFormatoCampo(s.FieldByName("PERIOF"), 5, 2, false, 2);
    DefineFormatoCampo(s.FieldByName("VLRIOF"), 12, 2, false, 2);
    // A new start date, typed or assigned, moves the end date with it; CalculaDataFim does nothing
    // while the record is not being edited.
    s.FieldByName("DATINI").OnChange = [this](TField&) { CalculaDataFim(); };
}

// Passing true also sets the buttons for a sale in progress; false leaves them alone. Both this
// method and HabilitaEdicaoDados set ed_CodigoAvulso, so the one called last decides whether the
// code can be typed.
void TfrmSERAVU::HabilitaEdicaoCliente(bool pHabilita) {
    Cor(cb_FilCli, pHabilita);
    Cor(cb_CodCli, pHabilita);
    ed_CodigoAvulso->setEnabled(!pHabilita);
    if (pHabilita) {
        bt_Novo->setEnabled(false);
        bt_Busca->setEnabled(false);
        bt_Desfaz->setEnabled(true);
        bt_OK->setEnabled(true);
    }
}

void TfrmSERAVU::HabilitaEdicaoDados(bool pHabilita) {
    bt_Novo->setEnabled(!pHabilita);
    bt_Busca->setEnabled(!pHabilita);
    bt_Desfaz->setEnabled(pHabilita);
    bt_OK->setEnabled(pHabilita);
    ed_CodigoAvulso->setEnabled(!pHabilita);
    pn_Dados->setEnabled(pHabilita);
    if (pHabilita) {
        // A sale in state "F" keeps these three fields locked even though the group box and the
        // undo button are enabled. The other data fields are not opened here; the service list is
        // opened by ConfirmaCliente.
        const bool aberto = dm_.qr_ServicoAdicional.FieldByName("FLGEST").AsString() != "F";
        for (QWidget* w : std::initializer_list<QWidget*>{ed_VALSAD, ed_NUMSER, ed_OBSERV})
            Cor(w, aberto);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{lb_CODSAD, ed_VALSADORI, ed_VALIDADE, ed_VALSAD, ed_NUMSER,
                                                          ed_DATINI, ed_DATFIM, ed_PERIOF, ed_VLRIOF, ed_OBSERV})
            Cor(w, false);
    }
}

void TfrmSERAVU::bt_NovoClick() {
    // Filling and disabling the code field and moving the focus could fire its exit handler, which
    // would reopen the dataset and lose the inserted record. The guard puts the former value back
    // on each return.
    const bool antes = std::exchange(ignoraSaidaCodigo_, true);
    struct TRestaura {
        bool& flag;
        bool valor;
        ~TRestaura() { flag = valor; }
    } restaura{ignoraSaidaCodigo_, antes};
    TDataSet& s = dm_.qr_ServicoAdicional;
    const std::string codigo = ProximoIdUid("KV_SAV_CODAVU", "", *dm_.qr_ServicoAdicional.Connection(),
                                            vendalo::GetTipoBancoSQL() == vendalo::tbPostgreSQL ? 1 : 0);
    // Without a code nothing has been inserted yet, so the form stays as it was.
    if (codigo.empty())
        return;
    ed_CodigoAvulso->setText(ToQString(codigo));
    s.Insert();
    s.FieldByName("CODAVU").SetAsString(codigo);
    // "A" is the state in which ed_CodigoAvulsoExit later lets the sale be changed; "F" is shown
    // with its fields locked.
    s.FieldByName("FLGEST").SetAsString("A");
    s.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
    s.FieldByName("SOMTOT").SetAsString("T");
    for (const char* c : {"DATINI", "DATFIM", "NUMSER", "OBSERV", "CODSAD", "VALSAD", "VALSADORI", "PERIOF", "VLRIOF"})
        s.FieldByName(c).Clear();
    DefineFormatos();
    CarregaImagemLista(img_FLGEST, 24, 24);
    img_FLGEST->setVisible(true);
    // The group box is enabled now, but its fields stay locked one by one until ConfirmaCliente
    // opens the service list.
    pn_Dados->setEnabled(true);
    HabilitaEdicaoCliente(true);
    cb_FilCli->setFocus();
}

// Does nothing without a current record; otherwise it puts the record in edit mode, since fields
// can be cleared only there.
void TfrmSERAVU::LimpaCliente() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    if (!s.Active() || s.IsEmpty())
        return;
    if (!IsEditing(s))
        s.Edit();
    for (const char* c : {"CODCLI", "FILCLI", "NOMCLI", "ULTNOM"})
        s.FieldByName(c).Clear();
}

void TfrmSERAVU::cb_CodCliExit() {
    const std::string codigo = Trim(cb_CodCli->text().toStdString());
    if (codigo.empty()) {
        LimpaCliente();
        return;
    }
    // A code that is not found or is refused leads to the customer search, so the user can pick
    // another one at once.
    if (!ConfirmaCliente(cb_FilCli->Value(), codigo))
        cb_CodCliCustomDlg();
}

// filial and codigo go in as the starting values and come back with the chosen partner. The choice
// passes through ConfirmaCliente like a typed code; giving up the search changes nothing.
void TfrmSERAVU::cb_CodCliCustomDlg() {
    std::string filial = cb_FilCli->Value();
    std::string codigo = Trim(cb_CodCli->text().toStdString());
    if (PesquisaParceiro(filial, codigo, false)) {
        cb_FilCli->SetValue(filial);
        cb_CodCli->setText(ToQString(Trim(codigo)));
        ConfirmaCliente(filial, codigo);
    }
}

bool TfrmSERAVU::ConfirmaCliente(const std::string& pFilCli, const std::string& pCodCli) {
    // The code is padded to six characters before both the lookup and the comparison with VENDA,
    // so that a short code as typed can match there too.
    const std::string codigo = PadLeft(Trim(pCodCli), 6);
    dm_.AbreCliente(pFilCli, codigo);
    TDataSet& c = dm_.qr_Cliente;
    if (c.IsEmpty()) {
        cb_CodCli->clear();
        LimpaCliente();
        Cor(lb_CODSAD, false);
        return false;
    }
    // VENDA is compared with branch and padded code joined, for example a branch of 3 characters
    // plus the 6 of the code. A match means the generic consumer, who cannot buy this service.
    if (c.FieldByName("VENDA").AsString() == pFilCli + codigo) {
        ExibeMensagem("Não é permitida venda de serviço avulso ao consumidor", "Aviso", TTipoMensagem::Aviso);
        Cor(lb_CODSAD, false);
        cb_CodCli->setFocus();
        return false;
    }
    TDataSet& s = dm_.qr_ServicoAdicional;
    if (!IsEditing(s))
        s.Edit();
    // The four fields have the same names in both datasets, so one loop copies the customer into
    // the sale.
    for (const char* campo : {"CODCLI", "FILCLI", "NOMCLI", "ULTNOM"})
        s.FieldByName(campo).SetValue(c.FieldByName(campo).Value());
    Cor(lb_CODSAD, true);
    // Confirming a customer discards the service chosen before: the selection and CODSAD are both
    // emptied, and validation refuses the sale until a service is picked again.
    const bool antes = std::exchange(ignoraServico_, true);
    lb_CODSAD->setCurrentIndex(-1);
    ignoraServico_ = antes;
    s.FieldByName("CODSAD").Clear();
    lb_CODSAD->setFocus();
    return true;
}

void TfrmSERAVU::lb_CODSADChange() {
    TDataSet& d = dm_.qr_TDSAD;
    if (!d.Active() || lb_CODSAD->currentIndex() < 0 || Trim(lb_CODSAD->currentText().toStdString()).empty())
        return;
    // Combo indexes start at 0 and record numbers at 1. The dataset stays on this row, where
    // CalculaIOF and ValidaServicoAvulso read the rate and the price limits.
    d.SetRecNo(lb_CODSAD->currentIndex() + 1);
    HabilitaEdicaoDados(true);
    TDataSet& s = dm_.qr_ServicoAdicional;
    if (!IsEditing(s))
        s.Edit();
    s.FieldByName("VALIDADE").SetAsString(d.FieldByName("VALIDADE").AsString());
    s.FieldByName("TIPVAL").SetAsString(d.FieldByName("TIPVAL").AsString());
    s.FieldByName("VALIDA").SetValue(d.FieldByName("VALIDA").Value());
    s.FieldByName("CODSAD").SetValue(d.FieldByName("CODTAB").Value());
    s.FieldByName("VALSAD").SetValue(d.FieldByName("VALSAD").Value());
    // VALSADORI keeps the price of the definition while VALSAD can be edited; ValidaServicoAvulso
    // measures discount and surcharge between the two.
    s.FieldByName("VALSADORI").SetValue(d.FieldByName("VALSAD").Value());
    s.FieldByName("PERIOF").SetValue(d.FieldByName("PERIOF").Value());
    // TIPVAL and VALIDA are filled before this line because assigning DATINI runs CalculaDataFim,
    // which reads them. DateOf drops the time of day.
    s.FieldByName("DATINI").SetAsDateTime(DateOf(d.FieldByName("DATINI").AsDateTime()));
    CalculaIOF();
    CalculaDataFim();
}

void TfrmSERAVU::CalculaDataFim() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    if (!IsEditing(s) || !dm_.qr_TDSAD.Active())
        return;
    TField& inicio = s.FieldByName("DATINI");
    // Without a start date there is no term to count, so an end date left from before is removed
    // too.
    if (inicio.IsNull()) {
        s.FieldByName("DATFIM").Clear();
        return;
    }
    const int dias = DiasValidade(s.FieldByName("TIPVAL").AsInteger(), s.FieldByName("VALIDA").AsInteger());
    // The days are added to the start as they are: a term of 7 days starting on day D ends on D +
    // 7, not on D + 6.
    s.FieldByName("DATFIM").SetAsDateTime(IncDay(DateOf(inicio.AsDateTime()), dias));
}

void TfrmSERAVU::CalculaIOF() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    if (!IsEditing(s) || !dm_.qr_TDSAD.Active() || dm_.qr_TDSAD.IsEmpty())
        return;
    // The rate comes from the current definition row, not from the PERIOF field of the sale. With
    // VALSAD 99.90 and a rate of 3 the tax is 2.997, stored as 3.00.
    const double percentual = dm_.qr_TDSAD.FieldByName("PERIOF").AsFloat();
    s.FieldByName("VLRIOF").SetAsFloat(ArredondaValor(s.FieldByName("VALSAD").AsFloat() * percentual / 100, 2));
}

// Shows the service of a loaded sale. Locate also moves qr_TDSAD to its row, which later
// calculations use. The flag keeps lb_CODSADChange from replacing the saved price and dates with
// those of the definition. The sale must be in edit mode, because VALIDADE is written to it; hence
// the Edit calls in ed_CodigoAvulsoExit.
void TfrmSERAVU::MostraDefinicao() {
    TDataSet& d = dm_.qr_TDSAD;
    TDataSet& s = dm_.qr_ServicoAdicional;
    const bool antes = std::exchange(ignoraServico_, true);
    if (d.Active() && !s.FieldByName("CODSAD").IsNull() && d.Locate("CODTAB", s.FieldByName("CODSAD").Value())) {
        lb_CODSAD->setCurrentIndex(d.RecNo() - 1);
        s.FieldByName("VALIDADE").SetAsString(d.FieldByName("VALIDADE").AsString());
    } else {
        lb_CODSAD->setCurrentIndex(-1);
    }
    ignoraServico_ = antes;
}

void TfrmSERAVU::ed_CodigoAvulsoExit() {
    const std::string codigo = Trim(ed_CodigoAvulso->text().toStdString());
    if (codigo.empty())
        return;
    dm_.AbreServico(codigo);
    DefineFormatos();
    TDataSet& s = dm_.qr_ServicoAdicional;
    if (s.IsEmpty()) {
        ed_CodigoAvulso->clear();
        ExibeMensagem("Código Avulso não cadastrado.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    const std::string estado = s.FieldByName("FLGEST").AsString();
    if (estado == "A") {
        // The customer call goes first because it frees the code field; the data call then locks
        // it again for as long as the sale is open.
        HabilitaEdicaoCliente(false);
        HabilitaEdicaoDados(true);
        CarregaImagemLista(img_FLGEST, 24, 24);
        img_FLGEST->setVisible(true);
        s.Edit();
        MostraDefinicao();
        ed_NUMSER->setFocus();
    } else if (estado == "F") {
        // The data is first locked as a whole, then the group box and the undo button are enabled.
        // The second call leaves the single fields locked, since FLGEST is "F".
        HabilitaEdicaoCliente(false);
        HabilitaEdicaoDados(false);
        HabilitaEdicaoDados(true);
        CarregaImagemLista(img_FLGEST, 43, 24);
        img_FLGEST->setVisible(true);
        s.Edit();
        MostraDefinicao();
    }
}

void TfrmSERAVU::bt_BuscaClick() {
    TfrmConsultaServicosAdicionaisAvulsos& consulta = FrmConsultaServicosAdicionaisAvulsos();
    if (!consulta.SelecionaServicoAvulso())
        return;
    ed_CodigoAvulso->setText(ToQString(consulta.CodigoAvulsoSelecionado));
    // setText does not emit editingFinished, so the chosen sale is loaded by calling the exit
    // handler directly.
    ed_CodigoAvulsoExit();
}

std::string TfrmSERAVU::ValidaServicoAvulso() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    auto vazio = [&s](const char* pCampo) { return Trim(s.FieldByName(pCampo).AsString()).empty(); };
    // the checks in the order their messages are listed
    const struct {
        const char* Campos[2];
        const char* Mensagem;
    } obrigatorios[] = {
        {{"CODAVU", nullptr}, "Código avulso deve ser informado."},
        {{"FLGEST", nullptr}, "Situação do serviço avulso deve ser informado."},
        {{"CODFIL", nullptr}, "Código de Filial deve ser informado."},
        {{"SOMTOT", nullptr}, "Soma totais deve ser informado."},
        {{"FILCLI", "CODCLI"}, "Cliente deve ser informado."},
        {{"TIPVAL", "VALIDA"}, "Tempo de validade do serviço deve ser informado."},
        {{"CODSAD", nullptr}, "Código do Serviço Adicional deve ser informado."},
        {{"DATINI", "DATFIM"}, "Período de validade do serviço adicional deve ser informado."},
        {{"VALSAD", nullptr}, "Valor do serviço adicional deve ser informado."},
        {{"VALSADORI", nullptr}, "Valor Total do serviço adicional deve ser informado."},
    };
    std::string mensagens;
    // For a pair of fields one message covers both and appears if either is empty. All messages
    // are collected, one to a line, so the user sees every gap at once; an empty result means the
    // sale may be saved.
    for (const auto& o : obrigatorios)
        if (vazio(o.Campos[0]) || (o.Campos[1] && vazio(o.Campos[1])))
            mensagens += std::string(o.Mensagem) + "\n";
    const double original = s.FieldByName("VALSADORI").AsFloat();
    const double valor = ArredondaValor(s.FieldByName("VALSAD").AsFloat(), 2);
    TDataSet& d = dm_.qr_TDSAD;
    // The limits count only while a service is selected, as the current row of qr_TDSAD belongs to
    // it just then. Without one both limits are 0%, so a price that differs from the original is
    // refused.
    const bool definicao = d.Active() && !d.IsEmpty() && lb_CODSAD->currentIndex() >= 0;
    const double desconto = definicao ? d.FieldByName("DESMIN").AsFloat() : 0;
    const double acrescimo = definicao ? d.FieldByName("ACRMAX").AsFloat() : 0;
    // With an original price of 200, a discount of 10% and a surcharge of 5% the price may run
    // from 180 to 210: 180.00 passes and 179.99 is refused.
    const double minimo = original * (1 - desconto / 100);
    const double maximo = original * (1 + acrescimo / 100);
    // The limit is rounded to cents like the price. 10% off 99.99 is 89.991, and without rounding
    // a price of 89.99 would be refused.
    if (valor < original && valor < ArredondaValor(minimo, 2))
        mensagens += "Desconto máximo de " + FloatToStr(desconto) + "% (R$ " + FloatToStr(minimo) + ") excedido.\n";
    if (valor > original && valor > ArredondaValor(maximo, 2))
        mensagens += "Acréscimo máximo de " + FloatToStr(acrescimo) + "% (R$" + FloatToStr(maximo) + ") excedido.\n";
    // A changed price needs the permission even when it lies within the limits above.
    if (ArredondaValor(valor, 4) != ArredondaValor(original, 4) &&
        !Sessao().Permitido(Permissao::ModificarServicosAdicionais))
        mensagens += "É necessário permissão \"363 - Modificar termos dos serviços adicionais ao vender\" para "
                     "alterar o valor total do serviço.\n";
    return mensagens;
}

bool TfrmSERAVU::GravaServicoAvulso() {
    // pending typing reaches the fields
    for (TDbEdit* e : {ed_VALSAD, ed_NUMSER, ed_DATINI, ed_DATFIM, ed_PERIOF, ed_VLRIOF})
        if (e->isModified())
            e->UpdateRecord();
    ed_OBSERV->UpdateRecord();
    // Moving the focus lets the field being edited finish before the checks read the record.
    focusNextChild();
    const std::string mensagens = ValidaServicoAvulso();
    if (!mensagens.empty()) {
        ExibeMensagem(mensagens, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    TDataSet& s = dm_.qr_ServicoAdicional;
    TDbConnection& db = Conexao();
    // ApplyUpdates writes the cached changes inside the transaction, and CommitUpdates clears the
    // cache only after the database has committed. If a step before that fails, the cache still
    // holds the changes and the save can be tried again.
    try {
        if (IsEditing(s))
            s.Post();
        db.StartTransaction();
        s.ApplyUpdates();
        db.Commit();
        s.CommitUpdates();
    } catch (const std::exception& e) {
        // Post may fail before the transaction starts, so there is not always something to roll
        // back.
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(std::string("Ocorreu um erro interno, comunique o suporte: ") + e.what(), "Erro",
                      TTipoMensagem::Erro);
        return false;
    }
    HabilitaEdicaoDados(false);
    HabilitaEdicaoCliente(false);
    img_FLGEST->setVisible(false);
    FocaCodigo();
    return true;
}

void TfrmSERAVU::SalvaImprime() {
    // The code is read before saving, then used to load the stored record again, so the report
    // prints what the database holds. A failed save prints nothing.
    const std::string codigo = dm_.qr_ServicoAdicional.FieldByName("CODAVU").AsString();
    if (!GravaServicoAvulso())
        return;
    dm_.AbreServico(codigo);
    DefineFormatos();
    ImprimeServicoAvulso(Conexao(), dm_.qr_ServicoAdicional, this);
    HabilitaEdicaoDados(false);
    HabilitaEdicaoCliente(false);
    FocaCodigo();
}

void TfrmSERAVU::bt_DesfazClick() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    // A sale in state "F" is left without asking, since its fields were locked.
    if (s.FieldByName("FLGEST").AsString() != "F" &&
        ExibeMensagem("Desfaz este pedido?", "Confirmação", TTipoMensagem::SimNao) != idYes)
        return;
    const bool antes = std::exchange(ignoraServico_, true);
    lb_CODSAD->setCurrentIndex(-1);
    ignoraServico_ = antes;
    HabilitaEdicaoDados(false);
    HabilitaEdicaoCliente(false);
    // The edit is cancelled before the dataset is reopened with an empty code, which puts the form
    // back in the state FormCreate leaves it in.
    if (IsEditing(s))
        s.Cancel();
    dm_.AbreServico("");
    DefineFormatos();
    img_FLGEST->setVisible(false);
    ed_CodigoAvulso->clear();
    FocaCodigo();
}

void TfrmSERAVU::FocaCodigo() {
    // The field takes the focus only when enabled, so callers unlock it through the HabilitaEdicao
    // methods first.
    if (ed_CodigoAvulso->isEnabled())
        ed_CodigoAvulso->setFocus();
}

bool TfrmSERAVU::FormCloseQuery() {
    TDataSet& s = dm_.qr_ServicoAdicional;
    // UpdatesPending catches a record that was posted to the cache but not stored, as after a
    // failed save, when the dataset is no longer in edit mode.
    if (!s.Active() || (!IsEditing(s) && !s.UpdatesPending()))
        return true;
    switch (ExibeMensagem("Foram alterados dados de Serviços Adicionais Avulsos. Deseja gravar as alterações antes "
                          "de sair da tela?",
                          "Aviso", TTipoMensagem::SimNaoCancela)) {
    case idYes:
        // A save that is refused or fails returns false and keeps the window open, so nothing
        // typed is lost.
        return GravaServicoAvulso();
    case idNo:
        return true;
    default:
        return false;
    }
}

void TfrmSERAVU::closeEvent(QCloseEvent* pEvento) {
    if (!FormCloseQuery()) {
        pEvento->ignore();
        return;
    }
    // Reached once the changes are saved, given up or absent; closing the datasets here drops what
    // the user chose not to save.
    dm_.Fecha();
    QWidget::closeEvent(pEvento);
}

bool TfrmSERAVU::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // the service is chosen from the list only; Enter still moves on
    if (pObjeto == lb_CODSAD && pEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(pEvento)->key();
        // Returning true ends the key press here, so arrows and letters cannot change the service;
        // Enter goes on to keyPressEvent.
        if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(pObjeto, pEvento);
}

// The function keys follow the enabled state of their buttons, so the HabilitaEdicao methods also
// decide which shortcuts work. Esc undoes a sale in progress and, with none open, closes the
// window. Enter loads the sale when the code field has the focus and otherwise moves on like Tab.
void TfrmSERAVU::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F4:
        if (bt_Busca->isEnabled())
            bt_BuscaClick();
        return;
    case Qt::Key_F10:
        if (bt_Novo->isEnabled())
            bt_NovoClick();
        return;
    case Qt::Key_F12:
        if (bt_OK->isEnabled())
            GravaServicoAvulso();
        return;
    case Qt::Key_Escape:
        if (bt_Desfaz->isEnabled())
            bt_DesfazClick();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QWidget::focusWidget() == ed_CodigoAvulso)
            ed_CodigoAvulsoExit();
        else
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(pEvento);
    }
}
