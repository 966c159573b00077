/*
 * Runs the modal dialog in which a seller, and where needed a supervisor, sign an order before it
 * is saved. FormShow loads the order's fields into the widgets and decides what is visible or
 * enabled; the exit handlers then look up the people typed in, and ConfirmaAutorizacao repeats the
 * checks and writes the outcome into Pedido and qrAUT. The identities, the password result and the
 * data of the last user read live in one static state that the handlers share, so the order of
 * lookups matters. Pedido is edited but not posted here: that is left to the caller. The dialog
 * ends through done with 1 for confirmed, 2 for going back and 3 for giving the order up.
 */
#include "sales/dialogs/kvfautor.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/GeraMD5.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Turns a literal with one item per line into a list. Each combo line is the caption, a tab and
// the value, so "Aprovado\tA" shows Aprovado and stores A.
TStringList Lista(const std::string& pTexto) {
    TStringList l;
    l.SetText(pTexto);
    return l;
}

// Permissions are a string with one position per permission number, counted from 1, and 'S' means
// granted. Permission 25 is therefore read at index 24. A number past the end of a shorter string
// is refused instead of read out of bounds.
bool Permite(const std::string& pPermissoes, int n) {
    return n >= 1 && n <= static_cast<int>(pPermissoes.size()) && pPermissoes[n - 1] == 'S';
}

// Empty text does not count as digits, so LeUsuario treats it as a login name and not as an
// external code.
bool SoDigitos(const std::string& pTexto) {
    return !pTexto.empty() && IsDigitText(pTexto);
}

// When a request of a type is approved.
enum class TCondicaoAprovacao { Permissao, PermissaoENoLimite, NoLimite, ComboEPermissao, Sempre, Nivel };

// One row says what a supervisor needs for one TIPAUT. The meaning of Valor depends on Condicao,
// and NoLimite and Sempre do not read it.
struct TRegraAprovacao {
    int Tipo;
    TCondicaoAprovacao Condicao;
    // The permission number, or the highest supervisor level for Nivel.
    int Valor;
};

using C = TCondicaoAprovacao;
// AprovaSolicitacoes looks requests up here. Type 2, for example, needs permission 237 and a
// discount within the supervisor's limit, while type 18 needs a level of 1 or lower. A type
// without a row is approved by the database owner alone, so a new request type needs a row before
// supervisors can approve it.
constexpr TRegraAprovacao kRegrasAprovacao[] = {
    {1, C::Permissao, 255},
    {2, C::PermissaoENoLimite, 237},
    {3, C::Permissao, 213},
    {4, C::Permissao, 213},
    {5, C::Permissao, 213},
    {6, C::NoLimite, 0},
    {7, C::PermissaoENoLimite, 151},
    {8, C::Permissao, 169},
    {9, C::Permissao, 213},
    {10, C::Permissao, 213},
    {11, C::Permissao, 213},
    {12, C::ComboEPermissao, 168},
    {13, C::Sempre, 0},
    {14, C::Permissao, 213},
    {15, C::ComboEPermissao, 168},
    {16, C::Permissao, 124},
    {17, C::Nivel, 0},
    {18, C::Nivel, 1},
    {31, C::Permissao, 265},
    {67, C::Sempre, 0},
    {69, C::Sempre, 0},
    {70, C::Sempre, 0},
    {71, C::Permissao, 251},
    {72, C::Permissao, 333},
    {73, C::Permissao, 213},
    {78, C::PermissaoENoLimite, 424},
    {93, C::Permissao, 391},
    {101, C::Sempre, 0},
    {102, C::Sempre, 0},
    {103, C::Sempre, 0},
    {104, C::Sempre, 0},
};

// Returns nullptr for a type without a rule, which the caller must test before use. If a type were
// listed twice, the first row would win.
const TRegraAprovacao* RegraAprovacao(int pTipo) {
    for (const TRegraAprovacao& r : kRegrasAprovacao)
        if (r.Tipo == pTipo)
            return &r;
    return nullptr;
}

// The request types a supervisor with only permission 169 may approve.
const std::vector<int> kTiposSupervisor169 = {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 16};

// Walks the rows of a dataset and puts the cursor back on the row it was on.
template <class F> void PercorreLinhas(TDataSet& pDados, F pAcao) {
    // On a closed dataset the action does not run at all, so the caller's variable keeps its
    // starting value. Choose that value as the answer for "no rows".
    if (!pDados.Active())
        return;
    // The action returns false to stop the walk early. The row is remembered because these
    // datasets also feed grids, whose current row would otherwise move with each check.
    const TBookmark marca = pDados.GetBookmark();
    for (pDados.First(); !pDados.Eof(); pDados.Next())
        if (!pAcao())
            break;
    if (pDados.BookmarkValid(marca))
        pDados.GotoBookmark(marca);
}

void Mensagem(const std::string& pTexto) {
    ExibeMensagem(pTexto, "Mensagem", TTipoMensagem::Informacao);
}

void Erro(const std::string& pTexto) {
    ExibeMensagem(pTexto, "Erro", TTipoMensagem::Erro);
}

} // namespace

// A function-local static outlives the dialog and is shared by all its instances. SenhaAceita and
// TipEnt are therefore set again by FormShow at each opening.
TEstadoAutorizacao& TfrmAutorizacao::Estado() {
    static TEstadoAutorizacao estado;
    return estado;
}

// Builds the widgets, gives the queries their text and connects the events. No query is opened
// here: AbreCFG, AbreAprovacao and LeUsuario do that later, each setting the connection again
// first, because the one passed in may be null.
TfrmAutorizacao::TfrmAutorizacao(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), TDadosAutorizacao(pConexao), conexao_(pConexao) {
    setObjectName("frmAutorizacao");
    setWindowTitle(QString::fromUtf8("Autorização"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    auto* superior = new QHBoxLayout();
    auto* campos = new QVBoxLayout();

    pn_Aprov = new QFrame(this);
    pn_Aprov->setObjectName("pn_Aprov");
    auto* aprov = new QGridLayout(pn_Aprov);
    aprov->setContentsMargins(0, 0, 0, 0);
    cbAprova = new TMappedComboBox(pn_Aprov);
    cbAprova->setObjectName("cbAprova");
    // The values A, R and E go unchanged into the field APROVA, and the rest of the dialog tests
    // them literally, so captions can change but these letters cannot.
    cbAprova->SetItems(Lista("Aprovado\tA\nReprovado\tR\nEm Aprovação\tE"));
    lbDescAprov = new QLabel(QString::fromUtf8("Motivo"), pn_Aprov);
    lcDescAprov = new TMappedComboBox(pn_Aprov);
    lcDescAprov->setObjectName("lcDescAprov");
    cbAprCliente = new TMappedComboBox(pn_Aprov);
    cbAprCliente->setObjectName("cbAprCliente");
    cbAprCliente->SetItems(Lista("Aberto\tA\nAprovado\t1\nReprovado\t2"));
    aprov->addWidget(new QLabel(QString::fromUtf8("Aprovação"), pn_Aprov), 0, 0);
    aprov->addWidget(cbAprova, 1, 0);
    aprov->addWidget(lbDescAprov, 0, 1);
    aprov->addWidget(lcDescAprov, 1, 1);
    aprov->addWidget(new QLabel(QString::fromUtf8("Aprovação do Cliente"), pn_Aprov), 0, 2);
    aprov->addWidget(cbAprCliente, 1, 2);
    campos->addWidget(pn_Aprov);

    const auto maiusculas = [](QLineEdit* e, int pTamanho) {
        e->setMaxLength(pTamanho);
        CampoMaiusculo(e);
    };
    pnVendedor = new QFrame(this);
    pnVendedor->setObjectName("pnVendedor");
    auto* grade = new QGridLayout(pnVendedor);
    grade->setContentsMargins(0, 0, 0, 0);
    edVendedor = new QLineEdit(pnVendedor);
    edVendedor->setObjectName("edVendedor");
    maiusculas(edVendedor, 10);
    ednomven = new QLineEdit(pnVendedor);
    ednomven->setObjectName("ednomven");
    ednomven->setReadOnly(true);
    lbSupervisor = new QLabel("Supervisor", pnVendedor);
    edSupervisor = new QLineEdit(pnVendedor);
    edSupervisor->setObjectName("edSupervisor");
    maiusculas(edSupervisor, 10);
    lbNomSup = new QLabel("Nome", pnVendedor);
    edNomSup = new QLineEdit(pnVendedor);
    edNomSup->setObjectName("edNomSup");
    edNomSup->setReadOnly(true);
    lbsenha = new QLabel("Senha Vendedor", pnVendedor);
    lbsenha->setObjectName("lbsenha");
    edSenha = new QLineEdit(pnVendedor);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    grade->addWidget(new QLabel("Vendedor", pnVendedor), 0, 0);
    grade->addWidget(edVendedor, 1, 0);
    grade->addWidget(new QLabel("Nome", pnVendedor), 0, 1);
    grade->addWidget(ednomven, 1, 1);
    grade->addWidget(lbSupervisor, 2, 0);
    grade->addWidget(edSupervisor, 3, 0);
    grade->addWidget(lbNomSup, 2, 1);
    grade->addWidget(edNomSup, 3, 1);
    grade->addWidget(lbsenha, 4, 0);
    grade->addWidget(edSenha, 5, 0);
    campos->addWidget(pnVendedor);

    auto* outros = new QGridLayout();
    lbBloco = new QLabel(QString::fromUtf8("Nº no &Bloco"), this);
    edBloco = new QLineEdit(this);
    edBloco->setObjectName("edBloco");
    maiusculas(edBloco, 8);
    lbBloco->setBuddy(edBloco);
    lbReserva = new QLabel(QString::fromUtf8("&Nº Reserva"), this);
    edReserva = new QLineEdit(this);
    edReserva->setObjectName("edReserva");
    maiusculas(edReserva, 10);
    lbReserva->setBuddy(edReserva);
    ckRes = new QCheckBox("&Reservado", this);
    ckRes->setObjectName("ckRes");
    outros->addWidget(lbBloco, 0, 0);
    outros->addWidget(edBloco, 1, 0);
    outros->addWidget(lbReserva, 0, 1);
    outros->addWidget(edReserva, 1, 1);
    outros->addWidget(ckRes, 1, 2);
    campos->addLayout(outros);
    ch_Separa = new QCheckBox(QString::fromUtf8("Separação e conferência de &mercadorias"), this);
    ch_Separa->setObjectName("ch_Separa");
    ckFabricacaoTintaLojaneWeb = new QCheckBox("Enviar Tintas para Fila de Dispensa", this);
    ckFabricacaoTintaLojaneWeb->setObjectName("ckFabricacaoTintaLojaneWeb");
    lbRestricao = new QLabel(this);
    lbRestricao->setObjectName("lbRestricao");
    lb_AvisoReserva = new QLabel(this);
    lb_AvisoReserva->setObjectName("lb_AvisoReserva");
    lb_AvisoReservaParcial = new QLabel(this);
    lb_AvisoReservaParcial->setObjectName("lb_AvisoReservaParcial");
    // The element type is spelled out because a braced list mixing QCheckBox and QLabel pointers
    // has no common type that the loop could deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{ch_Separa, ckFabricacaoTintaLojaneWeb, lbRestricao,
                                                      lb_AvisoReserva, lb_AvisoReservaParcial})
        campos->addWidget(w);
    campos->addStretch();
    superior->addLayout(campos, 1);

    pn_Vdd = new QFrame(this);
    pn_Vdd->setObjectName("pn_Vdd");
    pn_Vdd->setFixedWidth(132);
    auto* vdd = new QVBoxLayout(pn_Vdd);
    vdd->setContentsMargins(0, 0, 0, 0);
    gd_Vdd = new TDbGrid(pn_Vdd);
    gd_Vdd->setObjectName("gd_Vdd");
    // A column is described as field, width and title, separated by tabs.
    gd_Vdd->Selected().Add("CHAVE\t14\tVendedores");
    cb_Vdd = new TMappedComboBox(pn_Vdd);
    cb_Vdd->setObjectName("cb_Vdd");
    // It starts hidden because it is not a free-standing control: it is attached below as the cell
    // editor of the CHAVE column.
    cb_Vdd->hide();
    bt_IncluirVdd = new QPushButton("Inclui", pn_Vdd);
    bt_IncluirVdd->setObjectName("bt_IncluirVdd");
    bt_ExcluirVdd = new QPushButton("Exclui", pn_Vdd);
    bt_ExcluirVdd->setObjectName("bt_ExcluirVdd");
    vdd->addWidget(gd_Vdd, 1);
    auto* botoesVdd = new QHBoxLayout();
    botoesVdd->addWidget(bt_IncluirVdd);
    botoesVdd->addWidget(bt_ExcluirVdd);
    vdd->addLayout(botoesVdd);
    superior->addWidget(pn_Vdd);
    coluna->addLayout(superior);

    pnlInferior = new QFrame(this);
    pnlInferior->setObjectName("pnlInferior");
    auto* inferior = new QVBoxLayout(pnlInferior);
    inferior->setContentsMargins(0, 0, 0, 0);
    GridErros = new TDbGrid(pnlInferior);
    GridErros->setObjectName("GridErros");
    GridErros->Selected().Add("FLGEST_NOVO\t2\tSit.\tT");
    GridErros->Selected().Add("APEUSU\t10\tUsuário\tT");
    GridErros->Selected().Add("COMPLE\t250\tMensagem\tT");
    GridErros->SetReadOnly(true);
    inferior->addWidget(GridErros);
    coluna->addWidget(pnlInferior, 1);

    auto* botoes = new QHBoxLayout();
    BtnCancelarPedido = new QPushButton(" &Desistir F2", this);
    BtnCancelarPedido->setObjectName("BtnCancelarPedido");
    bt_SolicitacaoRemota = new QPushButton(QString::fromUtf8("Solicitar A&utorização Remota F3"), this);
    bt_SolicitacaoRemota->setObjectName("bt_SolicitacaoRemota");
    bt_SolicitacaoRemota->setEnabled(false);
    BtnCancelar = new QPushButton("  Vol&tar Esc", this);
    BtnCancelar->setObjectName("BtnCancelar");
    BtnOk = new QPushButton("   O&K F10", this);
    BtnOk->setObjectName("BtnOk");
    for (QPushButton* b : {BtnCancelarPedido, bt_SolicitacaoRemota, BtnCancelar, BtnOk}) {
        // An auto-default button would take Enter as a click. With that off, Enter can serve to
        // move the focus, as keyPressEvent does.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    coluna->addLayout(botoes);

    qrCFG.SQL().SetText("SELECT SUP_APROVA_RESTRICAO, MULT_VENDEDORES, RESERVA_ENT_FUT FROM KV_CFG");
    // The permission string comes from a database function and not from a column, so it has to be
    // selected explicitly. A null SIGNAT becomes 0, which counts as active, since only negative
    // values mean inactive.
    qr_Usu.SQL().SetText(R"(SELECT PERMISSOESUSUARIO(USU.FILUSU, USU.CODUSU) AS PERMIS, USU.FILUSU, USU.CODUSU,
       USU.APEUSU, USU.NOMUSU, USU.SENHA1, USU.SENHA2, USU.CSENHA, USU.NIVUSU, USU.SUPMAX,
       COALESCE(USU.SIGNAT, 0) AS ATIVO
  FROM KV_USU USU
 WHERE USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU)");
    // Lists the reasons that belong to one outcome; the parameter takes the value of cbAprova.
    qr_Aprovacao.SQL().SetText("SELECT CODTAB, DESAPR, APROVA FROM TD_APR WHERE APROVA = :APROVA ORDER BY DESAPR");
    for (TDbDataSet* q : {&qrCFG, &qr_Usu, &qr_Aprovacao})
        q->SetConnection(conexao_);

    GridErros->SetDataSet(&qrAUT);
    GridErros->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) {
        GridErrosDrawDataCell(c, f);
    };
    gd_Vdd->SetDataSet(&qr_Vdd);
    gd_Vdd->AttachCellControl("CHAVE", cb_Vdd);
    gd_Vdd->OnFieldChanged = [this](TDbGrid&, TField& f) { gd_VddFieldChanged(f); };
    cb_Vdd->OnCloseUp = [this](TMappedComboBox&, bool) { cb_VddCloseUp(); };

    // editingFinished comes from Enter or loss of focus, not from setText. Code that fills these
    // fields has to call the exit handler itself, as FormShow does for the seller.
    connect(edVendedor, &QLineEdit::editingFinished, this, [this] { edVendedorExit(); });
    connect(edSupervisor, &QLineEdit::editingFinished, this, [this] { edSupervisorExit(); });
    connect(edSenha, &QLineEdit::editingFinished, this, [this] { edSenhaExit(); });
    // activated fires for a choice by the user and not for SetValue, so loading the order into the
    // combo does not write back. The field is set before cbAprovaChange because HabilitaSupervisor
    // reads APROVA from the order for its label.
    connect(cbAprova, &QComboBox::activated, this, [this] {
        DefineCampo("APROVA", cbAprova->Value());
        cbAprovaChange();
    });
    connect(lcDescAprov, &QComboBox::activated, this, [this] { DefineCampo("CHVAPR", lcDescAprov->Value()); });
    connect(cbAprCliente, &QComboBox::activated, this, [this] { DefineCampo("APRCLI", cbAprCliente->Value()); });
    // Unlike activated, toggled also fires when code changes the box. FormShow blocks the signal
    // where loading a value must not trigger the handler.
    connect(ckRes, &QCheckBox::toggled, this, [this] { ckResClick(); });
    connect(ch_Separa, &QCheckBox::toggled, this, [this] { ch_SeparaClick(); });
    connect(bt_IncluirVdd, &QPushButton::clicked, this, [this] { bt_IncluirVddClick(); });
    connect(bt_ExcluirVdd, &QPushButton::clicked, this, [this] { bt_ExcluirVddClick(); });
    connect(BtnCancelarPedido, &QPushButton::clicked, this, [this] { BtnCancelarPedidoClick(); });
    connect(bt_SolicitacaoRemota, &QPushButton::clicked, this, [this] { bt_SolicitacaoRemotaClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    resize(514, 595);
}

// Without a connection of its own the dialog works on the main window's DBGeral.
TDbConnection& TfrmAutorizacao::Conexao() {
    return conexao_ ? *conexao_ : frmMenu()->DBGeral;
}

// Upper-cased so that it can be compared with an upper-cased login. A user whose login equals this
// name passes the seller, supervisor and request checks without any permission.
std::string TfrmAutorizacao::Dono() {
    return UpperCase(ObtemDonoBanco(Conexao(), true));
}

// Gives an empty string for no order, a closed order, an unknown field or an empty value alike. A
// test such as Campo("APROVA") != "E" is therefore true when there is no order at all.
std::string TfrmAutorizacao::Campo(const char* pCampo) const {
    if (!Pedido || !Pedido->Active())
        return "";
    TField* f = Pedido->FindField(pCampo);
    return f ? f->AsString() : "";
}

// Can be called repeatedly: an order that is already being edited is left as it is, so earlier
// unsaved changes are kept.
void TfrmAutorizacao::EditaPedido() {
    if (Pedido && Pedido->Active() && !IsEditing(*Pedido))
        Pedido->Edit();
}

// An empty value is stored as null, not as an empty string. Writing puts the order in edit mode
// first; without an open order the call does nothing.
void TfrmAutorizacao::DefineCampo(const char* pCampo, const std::string& pValor) {
    if (!Pedido || !Pedido->Active())
        return;
    EditaPedido();
    TField& f = Pedido->FieldByName(pCampo);
    if (pValor.empty())
        f.Clear();
    else
        f.SetAsString(pValor);
}

// Closes and reopens, so that a setting changed in the database meanwhile is seen.
// HabilitaSupervisor goes through here each time it runs.
void TfrmAutorizacao::AbreCFG() {
    qrCFG.Close();
    qrCFG.SetConnection(&Conexao());
    qrCFG.Open();
}

// With no configuration row the answer is empty, so a test for "T" treats the option as switched
// off.
std::string TfrmAutorizacao::CFG(const char* pCampo) {
    return qrCFG.Active() && !qrCFG.IsEmpty() ? qrCFG.FieldByName(pCampo).AsString() : "";
}

// Loads the reasons for one outcome into the combo and selects the one stored in the order. The
// query stays open on its first row: cbAprovaChange reads a single reason from there, and
// MotivoEscolhido searches these rows.
void TfrmAutorizacao::AbreAprovacao(const std::string& pAprova) {
    qr_Aprovacao.Close();
    qr_Aprovacao.SetConnection(&Conexao());
    qr_Aprovacao.ParamByName("APROVA").SetAsString(pAprova);
    qr_Aprovacao.Open();
    TStringList itens;
    for (qr_Aprovacao.First(); !qr_Aprovacao.Eof(); qr_Aprovacao.Next())
        itens.Add(qr_Aprovacao.FieldByName("DESAPR").AsString() + "\t" + qr_Aprovacao.FieldByName("CODTAB").AsString());
    qr_Aprovacao.First();
    lcDescAprov->SetItems(itens);
    lcDescAprov->SetValue(Campo("CHVAPR"));
}

// isVisibleTo asks whether the field would show once the dialog does, so the answer is right even
// while the dialog itself is still hidden. This visibility is the flag that decides whether a
// supervisor is demanded.
bool TfrmAutorizacao::SupervisorVisivel() const {
    return edSupervisor->isVisibleTo(this);
}

// The stored reason must be among the rows now loaded. A key left over from approval does not
// count after switching to refusal, because the query then holds the other outcome's reasons. A
// closed query or an empty CHVAPR gives false.
bool TfrmAutorizacao::MotivoEscolhido() {
    const std::string chave = Campo("CHVAPR");
    bool escolhido = false;
    if (!chave.empty())
        PercorreLinhas(qr_Aprovacao, [&] {
            escolhido = qr_Aprovacao.FieldByName("CODTAB").AsString() == chave;
            return !escolhido;
        });
    return escolhido;
}

// The contents are loaded at each showing, not in the constructor, so one instance can be opened
// again for another order.
void TfrmAutorizacao::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// OK, giving up, going back and closing the window all end here, which makes it the one place
// where FormClose has to be called.
void TfrmAutorizacao::done(int pResultado) {
    FormClose();
    QDialog::done(pResultado);
}

// Closing the window arrives here. The inherited version would end with 0; going through the
// button handler makes the result 2, the same as Voltar.
void TfrmAutorizacao::reject() {
    BtnCancelarClick();
}

// 1.
bool TfrmAutorizacao::LeUsuario(const std::string& pTexto, std::string& pFilial, std::string& pCodigo,
                                std::string& pPermissoes, std::string& pSenha1, std::string& pSenha2,
                                std::string& pCSenha, int& pNivel, std::string& pApelido, double& pSupMax) {
    // Works in two steps: the first query finds the user by external code or login, the second
    // reads him by branch and code together with his permissions. When it returns false not all
    // outputs have been set, so callers may use them only after true.
    TEstadoAutorizacao& e = Estado();
    std::string texto = Trim(pTexto);
    TDbQuery q(&Conexao());
    q.SQL().Add("SELECT USU.*, CASE WHEN COALESCE(USU.SIGNAT, 0) >= 0 THEN 'T' ELSE 'F' END AS ATIVO FROM KV_USU USU");
    // External codes are searched zero-filled to ten characters, so typing 123 looks for
    // 0000000123. Any other text is taken as a login and compared in upper case.
    if (SoDigitos(texto)) {
        q.SQL().Add("WHERE USU.CODEXT = :CODEXT");
        q.ParamByName("CODEXT").SetAsString(PreencheEsquerda(texto, U'0', 10));
    } else {
        q.SQL().Add("WHERE USU.APEUSU = :APEUSU");
        q.ParamByName("APEUSU").SetAsString(UpperCase(texto));
    }
    q.Open();
    if (q.Eof()) {
        pFilial.clear();
        pCodigo.clear();
        Erro("Usuário não encontrado");
        return false;
    }
    if (q.FieldByName("ATIVO").AsString() == "F") {
        Erro("O usuário não está ativo");
        return false;
    }
    qr_Usu.Close();
    qr_Usu.SetConnection(&Conexao());
    qr_Usu.ParamByName("FILUSU").SetAsString(q.FieldByName("FILUSU").AsString());
    qr_Usu.ParamByName("CODUSU").SetAsString(q.FieldByName("CODUSU").AsString());
    qr_Usu.Open();
    // The Ultimo fields describe whoever was read last, be it seller or supervisor. Use them
    // directly after the lookup they belong to, before another one replaces them.
    e.UltimoNome = qr_Usu.FieldByName("NOMUSU").AsString();
    e.UltimoAtivo = qr_Usu.FieldByName("ATIVO").AsInteger() >= 0;
    pFilial = qr_Usu.FieldByName("FILUSU").AsString();
    pCodigo = qr_Usu.FieldByName("CODUSU").AsString();
    pPermissoes = qr_Usu.FieldByName("PERMIS").AsString();
    pSenha1 = qr_Usu.FieldByName("SENHA1").AsString();
    pSenha2 = qr_Usu.FieldByName("SENHA2").AsString();
    pCSenha = qr_Usu.FieldByName("CSENHA").AsString();
    e.UltimoFilial = pFilial;
    e.UltimoCodigo = pCodigo;
    pNivel = qr_Usu.FieldByName("NIVUSU").AsInteger();
    pApelido = qr_Usu.FieldByName("APEUSU").AsString();
    pSupMax = qr_Usu.FieldByName("SUPMAX").AsFloat();
    e.UltimoNivel = pNivel;
    e.UltimoSupMax = pSupMax;
    return true;
}

// The level and the discount limit are dropped here because the identity does not carry them; they
// remain available in UltimoNivel and UltimoSupMax until the next lookup.
bool TfrmAutorizacao::LeIdentidade(const std::string& pTexto, TIdentidadeAutorizacao& pIdentidade) {
    int nivel = 0;
    double supMax = 0;
    return LeUsuario(pTexto, pIdentidade.Filial, pIdentidade.Codigo, pIdentidade.Permissoes, pIdentidade.Senha1,
                     pIdentidade.Senha2, pIdentidade.CSenha, nivel, pIdentidade.Apelido, supMax);
}

// 2.
void TfrmAutorizacao::edVendedorExit() {
    // A seller is accepted if he is the database owner or has permission 29. Otherwise the field
    // is emptied, and the later check for a missing seller then stops the confirmation.
    TEstadoAutorizacao& e = Estado();
    bool aceito = false;
    if (!Trim(TextOf(edVendedor)).empty() && LeIdentidade(TextOf(edVendedor), e.Vendedor)) {
        aceito = UpperCase(e.Vendedor.Apelido) == Dono() || Permite(e.Vendedor.Permissoes, 29);
        if (!aceito)
            Erro("O usuário não tem permissão!");
    }
    if (aceito)
        ednomven->setText(ToQString(e.UltimoNome));
    else {
        edVendedor->clear();
        ednomven->clear();
    }
    // Runs after the field is settled, because whether a supervisor is needed depends on this
    // seller's permission 75 and on the field not being empty.
    HabilitaSupervisor(Campo("APROVA"));
}

// 3.
void TfrmAutorizacao::edSupervisorExit() {
    // Leaving the field empty is no error: the name is just cleared, and ConfirmaAutorizacao
    // decides whether a supervisor was required.
    TEstadoAutorizacao& e = Estado();
    bool aceito = false;
    if (Trim(TextOf(edSupervisor)).empty()) {
        if (Campo("APROVA") == "E")
            lbsenha->setText("Senha Vendedor");
    } else if (LeIdentidade(TextOf(edSupervisor), e.Supervisor)) {
        // Permission 25 makes a general supervisor. Permission 169 is enough only while all the
        // requests in the grid are of the listed types; one request of type 6, for example, makes
        // the same user unacceptable.
        aceito = UpperCase(e.Supervisor.Apelido) == Dono() || Permite(e.Supervisor.Permissoes, 25) ||
                 (Permite(e.Supervisor.Permissoes, 169) && SolicitacoesSomenteDosTipos(kTiposSupervisor169));
        if (!aceito)
            Erro("O usuário não é supervisor");
    }
    if (aceito) {
        edNomSup->setText(ToQString(e.UltimoNome));
        lbsenha->setText("Senha Supervisor");
    } else {
        edSupervisor->clear();
        edNomSup->clear();
    }
}

// 4.
void TfrmAutorizacao::edSenhaExit() {
    ConfereSenha(false);
}

// Chooses whose password is expected, then compares it. The result goes into SenhaAceita, which
// ConfirmaAutorizacao reads afterwards; the messages are shown here, so the caller can refuse
// silently.
void TfrmAutorizacao::ConfereSenha(bool pSomenteVendedor) {
    TEstadoAutorizacao& e = Estado();
    // Cleared first, so that each early return below leaves the password refused, even if an
    // earlier attempt had been accepted.
    e.SenhaAceita = false;
    if (edSenha->text().isEmpty())
        return;
    const TIdentidadeAutorizacao* usuario = nullptr;
    // The supervisor's password counts when his field is visible, except while the order stays "Em
    // Aprovação" with no supervisor typed: then the seller signs. Giving an order up passes true
    // and asks for the seller's in any case.
    if (!pSomenteVendedor && SupervisorVisivel() && (Campo("APROVA") != "E" || !Trim(TextOf(edSupervisor)).empty())) {
        if (Trim(TextOf(edSupervisor)).empty()) {
            Mensagem("Informe o Supervisor!");
            edSenha->clear();
            return;
        }
        usuario = &e.Supervisor;
    } else {
        if (Trim(TextOf(edVendedor)).empty()) {
            Mensagem("Informe o Vendedor!");
            edSenha->clear();
            return;
        }
        usuario = &e.Vendedor;
    }
    const std::string senha = Trim(TextOf(edSenha));
    // A user with CSENHA is checked against that hash alone, compared in upper-case hexadecimal.
    // Users without it need both SENHA1 and SENHA2 to match, each encoded from the branch, the
    // code and its own number.
    if (!usuario->CSenha.empty()) {
        if (UpperCase(MD5ParaHexa(GeraMD5(senha))) != usuario->CSenha) {
            Erro("Senha inválida");
            return;
        }
    } else if (CodificaSenha(usuario->Filial, usuario->Codigo, 1, senha) != usuario->Senha1 ||
               CodificaSenha(usuario->Filial, usuario->Codigo, 2, senha) != usuario->Senha2) {
        Erro("Senha do sistema difere da senha do banco");
        return;
    }
    e.SenhaAceita = true;
}

// 5.
void TfrmAutorizacao::HabilitaSupervisor(const std::string& pEstado) {
    AbreCFG();
    // With SUP_APROVA_RESTRICAO on, the state can no longer be E, so an order with requests shows
    // the supervisor fields even while it is "Em Aprovação".
    const std::string estado = CFG("SUP_APROVA_RESTRICAO") == "T" ? "T" : pEstado;
    bool visivel = true;
    if (qrAUT.IsEmpty() || estado == "E")
        visivel = ckRes->isChecked() && !Permite(Estado().Vendedor.Permissoes, 75) && !Trim(TextOf(edVendedor)).empty();
    lbSupervisor->setVisible(visivel);
    edSupervisor->setVisible(visivel);
    lbNomSup->setVisible(visivel);
    edNomSup->setVisible(visivel);
    // The label uses the order's own APROVA and not the forced state, since ConfereSenha asks for
    // the seller's password in state E until a supervisor is typed.
    lbsenha->setText(visivel && Campo("APROVA") != "E" ? "Senha Supervisor" : "Senha Vendedor");
}

// Stops at the first request of another type. With no requests the answer is true.
bool TfrmAutorizacao::SolicitacoesSomenteDosTipos(const std::vector<int>& pTipos) {
    bool somente = true;
    PercorreLinhas(qrAUT, [&] {
        somente = std::find(pTipos.begin(), pTipos.end(), qrAUT.FieldByName("TIPAUT").AsInteger()) != pTipos.end();
        return somente;
    });
    return somente;
}

// 6.
void TfrmAutorizacao::AprovaSolicitacoes() {
    // Marks in FLGEST_NOVO the requests this supervisor may approve. It only proposes: FLGEST is
    // changed later by ConfirmaAutorizacao, which can also take the proposals back. Requests he
    // may not approve keep their value and so remain pending.
    TEstadoAutorizacao& e = Estado();
    // Read again although edSupervisorExit has just done so, because UltimoSupMax and UltimoNivel
    // used below must be this supervisor's and not the seller's.
    if (!LeIdentidade(TextOf(edSupervisor), e.Supervisor))
        return;
    const bool dono = UpperCase(e.Supervisor.Apelido) == Dono();
    const std::string& p = e.Supervisor.Permissoes;
    const bool comboAprovando = cbAprova->Value() != "E";
    for (int linha = qrAUT.RecordCount(); linha >= 1; --linha) {
        qrAUT.SetRecNo(linha);
        qrAUT.Edit();
        bool aprova = dono;
        if (!dono) {
            const TRegraAprovacao* r = RegraAprovacao(qrAUT.FieldByName("TIPAUT").AsInteger());
            const double taxa = qrAUT.FieldByName("TAXDES").AsFloat();
            // Discounts are negative in TAXDES, hence the changed sign, and a limit of 0 means no
            // limit. Rounding to ten-thousandths keeps floating-point noise from failing an equal
            // value: -5.25 against a limit of 5 compares 52500 with 50000 and is refused, while -5
            // compares 50000 with 50000 and passes.
            const bool noLimite =
                e.UltimoSupMax == 0 || std::round(-taxa * 10000) <= std::round(e.UltimoSupMax * 10000);
            if (r && (r->Condicao == C::NoLimite || r->Condicao == C::PermissaoENoLimite))
                DescontoDentroLimite = noLimite;
            if (r) {
                switch (r->Condicao) {
                case C::Permissao:
                    aprova = Permite(p, r->Valor);
                    break;
                case C::PermissaoENoLimite:
                    aprova = Permite(p, r->Valor) && noLimite;
                    break;
                case C::NoLimite:
                    aprova = noLimite;
                    break;
                case C::ComboEPermissao:
                    // These types also depend on the outcome chosen: while the combo says "Em
                    // Aprovação" the permission alone does not approve them.
                    aprova = comboAprovando && Permite(p, r->Valor);
                    break;
                case C::Sempre:
                    aprova = true;
                    break;
                case C::Nivel:
                    // Lower numbers rank higher, so Valor 1 admits the levels 0 and 1.
                    aprova = e.UltimoNivel <= r->Valor;
                    break;
                }
            }
        }
        if (aprova)
            qrAUT.FieldByName("FLGEST_NOVO").SetAsString("A");
        qrAUT.Post();
    }
}

// Asks once for each deactivated seller in the list and stops at the first answer other than yes.
// The active flag is the last character of CHAVE. A closed or empty list needs no question and
// returns true.
bool TfrmAutorizacao::VerificaVendedoresDesativados() {
    bool continua = true;
    PercorreLinhas(qr_Vdd, [&] {
        const std::string chave = qr_Vdd.FieldByName("CHAVE").AsString();
        if (!chave.empty() && chave.back() == 'F') {
            TMessageRequest r{"Existem vendedores desativados vinculados a esta DAV/Pré-venda.\rDeseja continuar?",
                              "Aviso", miWarning, mbYesNo};
            continua = ShowMessageBox(r) == idYes;
        }
        return continua;
    });
    return continua;
}

// 7. Every refusal leaves the dialog open.
void TfrmAutorizacao::ConfirmaAutorizacao(QObject* Sender) {
    // The shared end of OK, giving up and the remote request; Sender tells them apart. The checks
    // run in order and the first one that fails returns, so the order's closing fields are written
    // only after the last has passed.
    TEstadoAutorizacao& e = Estado();
    const bool desistencia = Sender == BtnCancelarPedido;
    // Type 2 shows an information and type 0 an error; -1 is silent, for cases where the user has
    // already seen a message or answered a question. Resetting resultado_ matters because giving
    // up sets it to 3 before calling here.
    const auto recusa = [this](const std::string& pTexto, int pTipo) {
        resultado_ = 0;
        if (pTipo == 2)
            Mensagem(pTexto);
        else if (pTipo == 0)
            Erro(pTexto);
    };
    // Must be set before AprovaSolicitacoes, which changes it only for types with a discount
    // limit. It selects the wording of the message about pending requests.
    DescontoDentroLimite = true;
    if (Campo("FLGEST") != "E" && Trim(TextOf(edVendedor)).empty())
        return recusa("Informe o Vendedor!", 2);
    if (SupervisorVisivel() && Campo("APROVA") != "E") {
        if (Trim(TextOf(edSupervisor)).empty())
            return recusa("Informe o Supervisor!", 2);
        // The exit handler is repeated because F10 presses the button without moving the focus, so
        // the field may hold text that has not been checked yet.
        edSupervisorExit();
        AprovaSolicitacoes();
    }
    if (!VerificaVendedoresDesativados())
        return recusa("", -1);
    // Only OK has to deal with requests that are still pending; giving up and the remote request
    // pass over this block.
    if (Sender && Sender->objectName().compare("btnok", Qt::CaseInsensitive) == 0) {
        bool pendente = false;
        PercorreLinhas(qrAUT, [&] {
            pendente = qrAUT.FieldByName("FLGEST_NOVO").AsString() == "P";
            return !pendente;
        });
        if (pendente) {
            int resposta = idYes;
            // A user who chose approval or refusal is asked whether "Em Aprovação" will do
            // instead. If the order already has that state he is only informed, and resposta keeps
            // its initial yes.
            if (Campo("APROVA") != "E") {
                const std::string motivo =
                    DescontoDentroLimite
                        ? "DAV/Pré-venda não pode ser aprovado porque o supervisor não possui todas as permissões. "
                        : "DAV/Pré-venda não pode ser aprovado porque o % de desconto está acima do permitido para o "
                          "supervisor ou por não possuir todas as permissões";
                resposta =
                    ExibeMensagem(motivo + "\r\n" + "DAV/Pré-venda será gravado como \"Em Aprovação\", Continuar?",
                                  "Aviso", TTipoMensagem::SimNaoCancela);
            } else
                ExibeMensagem("Autorizações pendentes, DAV/Pré-venda será gravado como \"Em Aprovação\".", "Aviso",
                              TTipoMensagem::Aviso);
            // No and Cancel both lead here. The supervisor is cleared and his proposals are taken
            // back, so that another supervisor starts from pending requests.
            if (resposta != idYes) {
                edSupervisor->clear();
                edNomSup->clear();
                edSenha->clear();
                PercorreLinhas(qrAUT, [this] {
                    // Requests whose FLGEST is no longer P were settled before and keep their
                    // state; only unsettled proposals go back to P.
                    if (qrAUT.FieldByName("FLGEST").AsString() == "P" &&
                        qrAUT.FieldByName("FLGEST_NOVO").AsString() != "P") {
                        qrAUT.Edit();
                        qrAUT.FieldByName("FLGEST_NOVO").SetAsString("P");
                        qrAUT.Post();
                    }
                    return true;
                });
                return recusa("", -1);
            }
            const QSignalBlocker semEvento(cbAprova);
            cbAprova->SetValue("E");
            DefineCampo("APROVA", "E");
        }
    }
    // Just the requests still at P receive the supervisor's branch and code, so one approved
    // earlier keeps the user who approved it.
    PercorreLinhas(qrAUT, [&] {
        if (qrAUT.FieldByName("FLGEST_NOVO").AsString() == "A" && qrAUT.FieldByName("FLGEST").AsString() == "P") {
            qrAUT.Edit();
            qrAUT.FieldByName("FLGEST").SetAsString("A");
            qrAUT.FieldByName("FILUSU").SetAsString(e.Supervisor.Filial);
            qrAUT.FieldByName("CODUSU").SetAsString(e.Supervisor.Codigo);
            qrAUT.Post();
        }
        return true;
    });
    // Giving up writes the salesman into the DAV: his password is asked as for OK.
    if (edSenha->text().isEmpty())
        return recusa("Senha inválida.", 0);
    // The password is checked again here because a shortcut key can confirm without the field
    // losing focus. For giving up, the argument limits the check to the seller.
    ConfereSenha(desistencia);
    // A reason is asked only where it can be chosen: a DAV without requests has the combo disabled.
    if (lcDescAprov->isVisibleTo(this) && lcDescAprov->isEnabled() && !MotivoEscolhido())
        return recusa(std::string("Selecione a descrição para ") +
                          (cbAprova->Value() == "A" ? "aprovação" : "reprovação") + ".",
                      0);
    if (Campo("APRCLI").empty())
        return recusa("Selecione a aprovação do cliente.", 0);
    // Silent, because ConfereSenha has already told the user what was wrong.
    if (!e.SenhaAceita)
        return recusa("", -1);
    // Replacing the seller of an existing order needs a confirmation. New orders, orders without a
    // seller and those with FLGEST E are not asked about.
    if (!NovoPedido && !Campo("FILVEN").empty() && !Campo("CODVEN").empty() &&
        (Campo("FILVEN") != e.Vendedor.Filial || Campo("CODVEN") != e.Vendedor.Codigo) && Campo("FLGEST") != "E" &&
        ExibeMensagem("Confirma regravar para outro vendedor?", "Confirmação", TTipoMensagem::SimNao) != idYes)
        return recusa("", -1);

    // The order records who authorised it: the supervisor if one was typed in a visible field,
    // otherwise the user logged in to this session.
    if (SupervisorVisivel() && !Trim(TextOf(edSupervisor)).empty()) {
        DefineCampo("FILUSU", e.Supervisor.Filial);
        DefineCampo("CODUSU", e.Supervisor.Codigo);
    } else {
        DefineCampo("FILUSU", Sessao().UsuarioFilial);
        DefineCampo("CODUSU", Sessao().UsuarioCodigo);
    }
    if (!e.Vendedor.Filial.empty() && !e.Vendedor.Codigo.empty()) {
        DefineCampo("FILVEN", e.Vendedor.Filial);
        DefineCampo("CODVEN", e.Vendedor.Codigo);
    }
    // The reservation number is kept only together with a block number; without one both fields
    // become null. The block is filled with zeros, so 45 is stored as 00000045, while the
    // reservation is filled with spaces.
    if (!Trim(TextOf(edBloco)).empty()) {
        DefineCampo("NUMRES", PreencheEsquerda(TextOf(edReserva), U' ', 8));
        DefineCampo("NUMBLO", PreencheEsquerda(TextOf(edBloco), U'0', 8));
    } else {
        DefineCampo("NUMRES", "");
        DefineCampo("NUMBLO", "");
    }
    DefineCampo("ESTA_RESERVADO", ckRes->isChecked() ? "T" : "F");
    qr_Aprovacao.Close();

    AjustaVendedores();
    if (ckRes->isChecked())
        ReservaSolicitada = true;
    // Together with ReservaSolicitada and SolicitacaoRemota this tells the caller what was asked
    // for, as the widgets are not meant to be read after closing.
    EnviarTintasFila = ckFabricacaoTintaLojaneWeb->isChecked();
    // Giving up arrives with 3 and keeps it; OK and the remote request arrive with 0 and become 1.
    if (resultado_ == 0)
        resultado_ = 1;
    done(resultado_);
}

// 8.
void TfrmAutorizacao::BtnOkClick() {
    // Reset here because a remote request that was refused leaves the dialog open with the flag
    // still set.
    SolicitacaoRemota = false;
    resultado_ = 0;
    ConfirmaAutorizacao(BtnOk);
}

// 9.
void TfrmAutorizacao::BtnCancelarPedidoClick() {
    // The caller must supply both events before the dialog can give an order up. Without them the
    // open items and closed loads could not be checked, so it raises an exception instead of going
    // on.
    if (!OnPossuiItensEmAberto || !OnItemEmCargaFechada)
        throw Exception("Desistência sem os eventos OnPossuiItensEmAberto e OnItemEmCargaFechada do DAV.");
    const std::string numPed = Campo("NUMPED"), tipPed = Campo("TIPPED"), codFil = Campo("CODFIL");
    if (!OnPossuiItensEmAberto(numPed, tipPed, codFil)) {
        ExibeMensagem("Este pedido não possui itens em aberto. Desistência não pode ser realizada.", "Aviso",
                      TTipoMensagem::Aviso);
        return;
    }
    // Loads are examined only for approved orders. The walk stops at the first item in a closed
    // load, as one is enough to ask the question.
    if (Campo("FLGEST") == "A" && Itens) {
        bool emCarga = false;
        PercorreLinhas(*Itens, [&] {
            emCarga = OnItemEmCargaFechada(numPed, tipPed, codFil, Itens->FieldByName("NUMITE").AsInteger());
            return !emCarga;
        });
        if (emCarga &&
            ExibeMensagem("Este pedido possui separação vinculada a uma carga fechada. Serão dados como desistidos "
                          "apenas os itens sem carga definida ou com a carga não finalizada. Deseja continuar mesmo "
                          "assim?",
                          "Confirmação", TTipoMensagem::SimNao) != idYes)
            return;
    }
    if (Campo("PREDAV") == "P") {
        ExibeMensagem("Não se pode desistir de uma pré-venda. \r\nResgate a mesma no Checkout e cancele a venda.\r\n"
                      "(PAF_ECF Req V item 5 - Teste 005)",
                      "Aviso!", TTipoMensagem::Aviso);
        return;
    }
    bool recebido = false;
    if (Itens && Itens->Active()) {
        // The loop below moves the cursor of the caller's item dataset, so the item number is kept
        // to find the same row again.
        const int numIte = Itens->IsEmpty() ? 0 : Itens->FieldByName("NUMITE").AsInteger();
        for (Itens->First(); !Itens->Eof() && !recebido; Itens->Next())
            recebido = Itens->FieldByName("VINCULO_COMPRA").AsString() == "T";
        if (!Itens->IsEmpty())
            Itens->Locate("NUMITE", Variant(numIte));
    }
    const std::string pergunta =
        recebido ? "Esta DAV possui itens que já foram recebidos.\n\rDesistindo desta DAV fará com que estes produtos "
                   "não fiquem mais reservados para o cliente.\n\rDeseja desistir do pedido?"
                 : "Deseja desistir?";
    if (ExibeMensagem(pergunta, "Confirmação", TTipoMensagem::SimNao) != idYes)
        return;
    // Set before the call, which keeps it on success and resets it to 0 if any check refuses.
    resultado_ = 3;
    ConfirmaAutorizacao(BtnCancelarPedido);
}

// 10.
void TfrmAutorizacao::bt_SolicitacaoRemotaClick() {
    // A remote request makes sense only for an order left pending, so the outcome has to be "Em
    // Aprovação" first.
    if (Campo("APROVA") != "E") {
        ExibeMensagem("Só é permitido solicitar autorização remota se o orçamento estiver \"Em Aprovação\".", "Aviso",
                      TTipoMensagem::Aviso);
        return;
    }
    SolicitacaoRemota = true;
    resultado_ = 0;
    ConfirmaAutorizacao(bt_SolicitacaoRemota);
}

// 11.
void TfrmAutorizacao::BtnCancelarClick() {
    // Ends without checks or confirmation. Fields already changed in the order stay in its
    // unposted edit, which the caller has to cancel or keep.
    done(2);
}

// 12.
void TfrmAutorizacao::FormShow() {
    // Prepares the dialog for the current order. The order of steps matters: fields are defaulted
    // first, then shown, then the people are looked up, and the later blocks adjust visibility and
    // buttons that earlier ones have set.
    TEstadoAutorizacao& e = Estado();
    TSessao& s = Sessao();
    resultado_ = 0;
    ReservaSolicitada = false;
    AbreCFG();
    TdmDominio(&Conexao()).CarregaComboPadrao(*cb_Vdd, 126);

    // The list of sellers appears only when several are allowed and the order can be saved. The
    // window widens from 514 to 646, which is the 132 of the panel's fixed width.
    const bool vendedores = CFG("MULT_VENDEDORES") == "T" && PodeGravar;
    pn_Vdd->setVisible(vendedores);
    const int largura = vendedores ? 646 : 514;
    const bool trocaVendedor = s.Permitido(Permissao::TrocaVendedor);
    gd_Vdd->SetReadOnly(!trocaVendedor);
    gd_Vdd->setStyleSheet(QString("background-color: %1").arg((trocaVendedor ? clWindow : clBtnFace).name()));

    BtnCancelarPedido->setVisible(true);
    EditaPedido();

    if (PodeGravar) {
        // 0 hides the option and stores F. 1 and 3 start new orders with T, other values with F. 3
        // also shows the box ticked and locked, while 4 stores F and locks it clear; with 1 or 2
        // the user may change it.
        const int separa = ConfigInteiro("Config", "Separa");
        // Without the blocker, setChecked would call ch_SeparaClick and write the field merely
        // because the dialog was opened.
        const QSignalBlocker semEvento(ch_Separa);
        if (separa == 0) {
            ch_Separa->setVisible(false);
            DefineCampo("SEPARA", "F");
        } else {
            ch_Separa->setVisible(true);
            ch_Separa->setEnabled(true);
            const bool separaNovo = separa == 1 || separa == 3;
            if (NovoPedido)
                DefineCampo("SEPARA", separaNovo ? "T" : "F");
            ch_Separa->setChecked(Campo("SEPARA") == "T");
            if (separa == 3 || separa == 4) {
                if (separa == 4)
                    DefineCampo("SEPARA", "F");
                ch_Separa->setChecked(separa == 3);
                ch_Separa->setEnabled(false);
            }
        }
    } else
        ch_Separa->setVisible(false);

    // Hiding the panel also hides the reason inside it, so ConfirmaAutorizacao does not ask for
    // one in these orders.
    pn_Aprov->setVisible(Campo("TIPPED") != "P");

    qrAUT.First();
    const bool temSolicitacoes = !qrAUT.IsEmpty();
    // The columns are applied before MostraMensagensInteiras, which measures the last of them.
    GridErros->ApplySelected();
    MostraMensagensInteiras();
    gd_Vdd->ApplySelected();
    if (temSolicitacoes)
        GridErros->SetSelectedField("FLGEST_NOVO");
    if (PodeGravar) {
        // With requests the order starts as "Em Aprovação", and an existing one returns to that
        // state at each opening. Without requests, or for a pre-sale, it is approved at once with
        // reason 0, and the disabled combo keeps the confirmation from asking for one.
        if (temSolicitacoes && Campo("PREDAV") != "P") {
            if (Pedido && Pedido->State() == dsInsert)
                DefineCampo("APROVA", "E");
            cbAprova->setEnabled(true);
            lcDescAprov->setEnabled(true);
            bt_SolicitacaoRemota->setEnabled(true);
            if (!NovoPedido)
                DefineCampo("APROVA", "E");
        } else {
            DefineCampo("APROVA", "A");
            DefineCampo("CHVAPR", "0");
            cbAprova->setEnabled(false);
            lcDescAprov->setEnabled(false);
            bt_SolicitacaoRemota->setEnabled(false);
        }
    }
    cbAprova->SetValue(Campo("APROVA"));
    cbAprCliente->SetValue(Campo("APRCLI"));
    const bool emAprovacao = Campo("APROVA") == "E";
    lcDescAprov->setVisible(!emAprovacao);
    lbDescAprov->setVisible(!emAprovacao);

    AbreAprovacao(Campo("APROVA"));
    BtnOk->setEnabled(true);
    lbRestricao->setVisible(true);
    ckRes->setVisible(true);

    const std::string flgest = Campo("FLGEST");
    if (flgest == "C")
        BtnCancelarPedido->setVisible(false);
    else if (flgest == "E") {
        BtnCancelarPedido->setEnabled(false);
        pnVendedor->setVisible(false);
        cbAprova->setEnabled(false);
        lcDescAprov->setEnabled(false);
        ckRes->setEnabled(false);
        bt_SolicitacaoRemota->setEnabled(false);
    } else {
        BtnCancelarPedido->setEnabled(true);
        // An order that cannot be saved is shown for reading, so the controls that would alter it
        // are disabled or hidden.
        if (!PodeGravar) {
            BtnOk->setEnabled(false);
            pn_Vdd->setVisible(false);
            cbAprova->setEnabled(false);
            lcDescAprov->setEnabled(false);
            cbAprCliente->setEnabled(false);
            ckRes->setVisible(false);
            lbRestricao->setVisible(false);
            bt_SolicitacaoRemota->setEnabled(false);
        }
    }

    // Kept in the shared state because ckResClick reads it from there; it has to be set before
    // that handler is called below.
    e.TipEnt = Campo("TIPENT");
    edSupervisor->clear();
    edSenha->clear();
    // Called on the emptied field to clear the name as well, since clear does not emit
    // editingFinished.
    edSupervisorExit();
    edVendedor->setText(ToQString(Campo("VEND_APEUSU")));
    // The state is static, so a password accepted at the last opening would otherwise still count
    // for this order.
    e.SenhaAceita = false;
    // The stored seller is checked as if he had been typed, so one who has since lost permission
    // 29 is removed and must be replaced.
    if (!Trim(TextOf(edVendedor)).empty())
        edVendedorExit();
    else
        ednomven->clear();
    HabilitaSupervisor(Campo("APROVA"));

    int altura = 595;
    // With no requests, and either no reservation or the permission for it, the grid has nothing
    // to show and the window shrinks from 595 to 320.
    if (!temSolicitacoes && (Campo("ESTA_RESERVADO") != "T" || s.Permitido(Permissao::AutorizacaoReservado))) {
        altura = 320;
        pnlInferior->setVisible(false);
        lbSupervisor->setVisible(false);
        edSupervisor->setVisible(false);
    } else {
        pnlInferior->setVisible(true);
        lbSupervisor->setVisible(Campo("APROVA") != "E");
        edSupervisor->setVisible(Campo("APROVA") != "E");
    }

    const bool reserva = e.TipEnt != "0" && e.TipEnt != "2" && e.TipEnt != "7" && PodeGravar;
    edReserva->setVisible(reserva);
    lbReserva->setVisible(reserva);
    const bool bloco = ConfigLogico("Config", "Bloco");
    edBloco->setVisible(bloco);
    lbBloco->setVisible(bloco);
    edBloco->setText(ToQString(Campo("NUMBLO")));
    edReserva->setText(ToQString(Campo("NUMRES")));

    {
        // Blocked while loading, then the handler is called once explicitly: toggled would not
        // fire if the box already had the right state, and the supervisor fields must be updated
        // either way.
        const QSignalBlocker semEvento(ckRes);
        ckRes->setChecked(Campo("ESTA_RESERVADO") != "F");
    }
    ckResClick();

    const bool supervisor = SupervisorVisivel();
    lbsenha->setText(supervisor && Campo("APROVA") != "E" ? "Senha Supervisor" : "Senha Vendedor");
    edNomSup->setVisible(supervisor);
    lbNomSup->setVisible(supervisor);

    const std::string novo = Campo("NOVO_ORCAMENTO");
    // Placed after the FLGEST branches because one of them enables this button and would undo the
    // block.
    if (novo == "T" || (novo == "F" && Campo("TIPPED") == "P") || (s.PAPHOTO && Campo("ADIANTAMENTO_PAGO") == "T"))
        BtnCancelarPedido->setEnabled(false);

    // These two cases tick the reservation by themselves. TipEnt 7 is left out of the second
    // because ckResClick refuses a reservation for it and would answer with a message.
    if (CFG("RESERVA_ENT_FUT") == "T" && e.TipEnt == "5") {
        ckRes->setChecked(true);
        lb_AvisoReserva->clear();
    } else if (Campo("TELEVE") == "T" && e.TipEnt != "7") {
        ckRes->setChecked(true);
        lb_AvisoReserva->setText(QString::fromUtf8("Só será reservado após ser aprovado."));
    } else
        lb_AvisoReserva->clear();

    int reservados = 0, cancelados = 0, linhas = 0;
    if (Itens && Itens->Active()) {
        for (Itens->First(); !Itens->Eof(); Itens->Next()) {
            ++linhas;
            const std::string estado = Itens->FieldByName("OLD_FLGEST").AsString();
            reservados += estado == "R";
            cancelados += estado == "C";
        }
        Itens->First();
    }
    // Cancelled items do not count. With five items, one cancelled and two reserved, 2 is below 4
    // and the order is partly reserved; with four reserved it is complete and the box stays as it
    // was.
    if (reservados > 0 && reservados < linhas - cancelados) {
        ckRes->setChecked(false);
        lb_AvisoReservaParcial->setText("Parcialmente reservado.");
    } else
        lb_AvisoReservaParcial->clear();

    bt_SolicitacaoRemota->setEnabled(PodeGravar);
    BtnOk->setEnabled(PodeGravar);
    if (SupervisorVisivel() && edSupervisor->isEnabled())
        edSupervisor->setFocus();
    setFixedSize(largura, altura);
    if (QScreen* tela = QApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// 13.
void TfrmAutorizacao::cbAprovaChange() {
    // Adapts the dialog to the chosen outcome. Only approval and refusal have reasons, so "Em
    // Aprovação" hides that combo and closes its query.
    const std::string valor = cbAprova->Value();
    HabilitaSupervisor(valor);
    if (!isVisible())
        return;
    if (valor != "E") {
        if (SupervisorVisivel())
            lbsenha->setText("Senha Supervisor");
        lcDescAprov->setVisible(true);
        lbDescAprov->setVisible(true);
        AbreAprovacao(valor);
        // A single possible reason is chosen for the user; the query still stands on that row
        // after AbreAprovacao.
        if (qr_Aprovacao.RecordCount() == 1) {
            DefineCampo("CHVAPR", qr_Aprovacao.FieldByName("CODTAB").AsString());
            lcDescAprov->SetValue(Campo("CHVAPR"));
        }
    } else {
        lcDescAprov->setVisible(false);
        lbDescAprov->setVisible(false);
        qr_Aprovacao.Close();
        qr_Aprovacao.ParamByName("APROVA").Clear();
    }
}

// 14.
void TfrmAutorizacao::ckResClick() {
    // Comes before the early return because unticking the box can also change whether a supervisor
    // is needed.
    HabilitaSupervisor(Campo("APROVA"));
    if (!ckRes->isVisibleTo(this) || !ckRes->isChecked())
        return;
    const std::string& tipEnt = Estado().TipEnt;
    // TipEnt 5 may be reserved only with RESERVA_ENT_FUT on, and TipEnt 7 not for orders with
    // TELEVE.
    if ((tipEnt == "5" && CFG("RESERVA_ENT_FUT") != "T") || (tipEnt == "7" && Campo("TELEVE") == "T")) {
        ExibeMensagem("Não é permitido reserva de mercadorias para \"" + TextoTipoEntrega + "\".", "Aviso",
                      TTipoMensagem::Aviso);
        // Unticking fires toggled and enters this method again; that call updates the supervisor
        // fields and returns, as the box is now clear.
        ckRes->setChecked(false);
    }
}

// 15.
void TfrmAutorizacao::ch_SeparaClick() {
    if (Pedido && Pedido->Active())
        DefineCampo("SEPARA", ch_Separa->isChecked() ? "T" : "F");
}

// 16.
void TfrmAutorizacao::bt_IncluirVddClick() {
    if (!Sessao().Permitido(Permissao::TrocaVendedor)) {
        ExibeMensagem("Vendedor sem permissão [260] Realizar Troca de Vendedor!", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    if (!qr_Vdd.Active() || !gd_Vdd->isEnabled())
        return;
    // Appending can be aborted silently when the last row is still without a seller; the click
    // then simply has no effect. Other exceptions are passed on.
    try {
        qr_Vdd.Append();
    } catch (const EAbort&) {
        // the last row has no seller yet
    }
}

void TfrmAutorizacao::bt_ExcluirVddClick() {
    if (!Sessao().Permitido(Permissao::TrocaVendedor)) {
        ExibeMensagem("Vendedor sem permissão [260] Realizar Troca de Vendedor!", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    if (qr_Vdd.Active() && gd_Vdd->isEnabled() && !qr_Vdd.IsEmpty())
        qr_Vdd.Delete();
}

// Copies the choice into the row and splits its key into the two columns. Closing the combo
// without a value leaves the row untouched.
void TfrmAutorizacao::cb_VddCloseUp() {
    const std::string chave = cb_Vdd->Value();
    if (chave.empty() || !qr_Vdd.Active())
        return;
    EnsureEditing(qr_Vdd);
    qr_Vdd.FieldByName("CHAVE").SetAsString(chave);
    // The key is the user's branch (3) and code (6), then the active flag.
    qr_Vdd.FieldByName("FILVDD").SetAsString(Copy(chave, 1, 3));
    // Positions count from 1: 001000123T gives branch 001 and code 000123, and the final T stays
    // only in CHAVE.
    qr_Vdd.FieldByName("CODVDD").SetAsString(Copy(chave, 4, 6));
}

// Reacts only to an emptied CHAVE, so that no branch and code remain behind a seller who has been
// removed. The changes it makes to the other two columns are ignored by the first test.
void TfrmAutorizacao::gd_VddFieldChanged(TField& pCampo) {
    if (pCampo.FieldName() != vendalo::IdentificadorBanco("CHAVE") || !pCampo.AsString().empty())
        return;
    qr_Vdd.FieldByName("FILVDD").Clear();
    qr_Vdd.FieldByName("CODVDD").Clear();
    qr_Vdd.Post();
}

// Makes the list agree with the seller who signs: he is added if absent, then repeated sellers are
// removed. A closed or empty list is left alone, so a single seller creates no row.
bool TfrmAutorizacao::AjustaVendedores() {
    if (!qr_Vdd.Active() || qr_Vdd.IsEmpty())
        return true;
    TEstadoAutorizacao& e = Estado();
    TIdentidadeAutorizacao vendedor;
    if (!Trim(TextOf(edVendedor)).empty() && LeIdentidade(TextOf(edVendedor), vendedor)) {
        // UltimoAtivo belongs to the lookup in the condition above, so no other user may be read
        // in between. The key must have the same layout as the combo's values for the comparison
        // to find it.
        const std::string chave = vendedor.Filial + vendedor.Codigo + (e.UltimoAtivo ? "T" : "F");
        bool existe = false;
        PercorreLinhas(qr_Vdd, [&] {
            existe = qr_Vdd.FieldByName("CHAVE").AsString() == chave;
            return !existe;
        });
        if (!existe) {
            qr_Vdd.Append();
            qr_Vdd.FieldByName("FILVDD").SetAsString(vendedor.Filial);
            qr_Vdd.FieldByName("CODVDD").SetAsString(vendedor.Codigo);
            qr_Vdd.FieldByName("CHAVE").SetAsString(chave);
            qr_Vdd.Post();
        }
    }
    std::vector<std::string> vistas;
    qr_Vdd.First();
    while (!qr_Vdd.Eof()) {
        const std::string chave = qr_Vdd.FieldByName("CHAVE").AsString();
        // Deleting brings the following row under the cursor, so Next is called only for rows that
        // are kept; otherwise a row after each duplicate would be skipped.
        if (std::find(vistas.begin(), vistas.end(), chave) != vistas.end())
            qr_Vdd.Delete();
        else {
            vistas.push_back(chave);
            qr_Vdd.Next();
        }
    }
    qr_Vdd.First();
    return true;
}

// The message column takes the rest of the grid's width and its rows grow until the whole text shows, wrapped.
void TfrmAutorizacao::MostraMensagensInteiras() {
    QTableView* v = GridErros->View();
    v->setWordWrap(true);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This runs at each opening, while the filter is needed only once for the life of the grid.
    if (!ajustaMensagens_) {
        v->viewport()->installEventFilter(this);
        ajustaMensagens_ = true;
    }
    AjustaMensagens();
}

void TfrmAutorizacao::AjustaMensagens() {
    QTableView* v = GridErros->View();
    QHeaderView* h = v->horizontalHeader();
    if (h->count() == 0)
        return;
    // The last column is taken by its position on screen and translated to its logical index,
    // which differs if columns have been moved.
    const int ultima = h->logicalIndex(h->count() - 1);
    // Width left from the column's start to the right edge: with a viewport of 480 and a start at
    // 120 it becomes 360. Subtracting the offset gives the start as seen on screen.
    const int largura = v->viewport()->width() - (h->sectionPosition(ultima) - h->offset());
    if (largura > 0 && largura != h->sectionSize(ultima))
        h->resizeSection(ultima, largura);
    // Done after the width is set, because the wrapped text needs fewer or more lines as the
    // column changes.
    v->resizeRowsToContents();
}

// A viewport resize also occurs when a scroll bar appears, not just when the window changes. The
// event is passed on, so the grid still handles it itself.
bool TfrmAutorizacao::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::Resize && GridErros && pObjeto == GridErros->View()->viewport())
        AjustaMensagens();
    return QDialog::eventFilter(pObjeto, pEvento);
}

// 17.
void TfrmAutorizacao::GridErrosDrawDataCell(TGridCanvas& pCanvas, TField& pCampo) {
    // Replaces the letter in the status column by a picture. The cell is filled first, so a value
    // other than A or P leaves it blank.
    if (pCampo.FieldName() != vendalo::IdentificadorBanco("FLGEST_NOVO"))
        return;
    const std::string valor = pCampo.AsString();
    pCanvas.FillCell();
    if (valor == "A")
        pCanvas.DrawPicture(ImagensFormularios16().GetBitmap(50), clOlive);
    else if (valor == "P")
        pCanvas.DrawPicture(ImagensFormularios16().GetBitmap(97), clOlive);
}

// 18.
void TfrmAutorizacao::keyPressEvent(QKeyEvent* pEvento) {
    // A key works only while its button is visible and enabled, so the restrictions set by
    // FormShow hold for the keyboard too.
    const auto aciona = [](QPushButton* b) {
        if (b->isVisible() && b->isEnabled())
            b->click();
    };
    switch (pEvento->key()) {
    case Qt::Key_F2:
        aciona(BtnCancelarPedido);
        return;
    case Qt::Key_F10:
        aciona(BtnOk);
        return;
    case Qt::Key_F3:
        aciona(bt_SolicitacaoRemota);
        return;
    case Qt::Key_Escape:
        BtnCancelarClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field like Tab, except in a multi-line text, where it keeps its
        // usual meaning.
        if (!qobject_cast<QPlainTextEdit*>(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(pEvento);
}

// Leaves the dialog ready for the next showing and does not keep the typed password. The seller
// panel must be shown again here, since FormShow hides it for FLGEST E but does not bring it back.
void TfrmAutorizacao::FormClose() {
    qrCFG.Close();
    qr_Usu.Close();
    qr_Aprovacao.Close();
    edSenha->clear();
    pnVendedor->setVisible(true);
    lbRestricao->clear();
    lb_AvisoReserva->clear();
    lb_AvisoReservaParcial->clear();
}
