// The partner screen's frame: header, tool bar, name panel and the pages; its one instance.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbRichEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVUBuscaCep.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Labels are placed by coordinates, not by a layout, so adjustSize has to give them their size.
// The 3 added pixels centre the text roughly against the 22-pixel controls that Poe puts at the
// same pTopo: a row at 8 has its labels at 11.
QLabel* Rotulo(QWidget* pPai, const char* pNome, const char* pTexto, int pEsquerda, int pTopo) {
    auto* l = new QLabel(QString::fromUtf8(pTexto), pPai);
    l->setObjectName(pNome);
    l->move(pEsquerda, pTopo + 3);
    l->adjustSize();
    return l;
}

// A name label wide enough for each text the person type gives it; its field moves right when the label reaches it.
void CabeTextos(QLabel* pRotulo, std::initializer_list<const char*> pTextos, QWidget* pCampo) {
    const QString inicial = pRotulo->text();
    int largura = 0;
    for (const char* t : pTextos) {
        // The label itself is measured with each text in turn, so its own font counts. The first
        // caption is put back afterwards, and the width found stays fixed when the person type
        // changes the text later.
        pRotulo->setText(QString::fromUtf8(t));
        largura = std::max(largura, pRotulo->sizeHint().width());
    }
    pRotulo->setText(inicial);
    pRotulo->resize(largura, pRotulo->height());
    // The 4 is the gap kept between label and field. For lbNome at 8 with its field at 150, the
    // field moves only when the widest text exceeds 138 pixels: a width of 145 gives 8 + 145 + 4 =
    // 157, and the field goes there.
    if (const int fim = pRotulo->x() + largura + 4; pCampo->x() < fim)
        pCampo->move(fim, pCampo->y());
}

// Returns the control with its own type, so creation, placing and assignment to a typed member fit
// in one expression. The height is fixed at 22; a control that needs another has to set its
// geometry itself.
template <class W> W* Poe(W* pControle, const char* pNome, int pEsquerda, int pTopo, int pLargura) {
    pControle->setObjectName(pNome);
    pControle->setGeometry(pEsquerda, pTopo, pLargura, 22);
    return pControle;
}

TDbEdit* Campo(QWidget* pPai, TDataSet& pDados, const char* pCampo, const char* pNome, int pEsquerda, int pTopo,
               int pLargura) {
    auto* e = Poe(new TDbEdit(pPai), pNome, pEsquerda, pTopo, pLargura);
    e->SetDataField(&pDados, pCampo);
    return e;
}

// The order of pItens matters beyond the display: handlers in LigaEventos turn the chosen index
// into the stored value, so inserting or moving an item changes what is written to the row.
QComboBox* Lista(QWidget* pPai, const char* pNome, std::initializer_list<const char*> pItens, int pEsquerda, int pTopo,
                 int pLargura) {
    auto* c = Poe(new QComboBox(pPai), pNome, pEsquerda, pTopo, pLargura);
    for (const char* i : pItens)
        c->addItem(QString::fromUtf8(i));
    return c;
}

QToolButton* Botao(QWidget* pPai, QHBoxLayout* pLinha, const char* pNome, const char* pTexto, const char* pDica) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setToolTip(QString::fromUtf8(pDica));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pLinha->addWidget(b);
    return b;
}

// Pages of Fichario in index order: object name and caption.
constexpr struct {
    const char* Nome;
    // The letter after the ampersand is the page's Alt shortcut, so Personali&zado answers to
    // Alt+Z. The letters differ from page to page, and a new caption needs one that is still free.
    const char* Titulo;
} kPaginas[] = {
    {"Ficha1", "&Identificação"},
    {"Ficha2", "E&ndereços"},
    {"Ficha3", "&Financeiro"},
    {"Ficha4", "S&PC"},
    {"Ficha6", "P&arentes"},
    {"tsVeiculoCliente", "&Veículos"},
    {"Ficha7", "&Observações"},
    {"TabContaCorrente", "Conta &Corrente"},
    {"Personalizado", "Personali&zado"},
    {"TabBonus", "&Bônus Concedidos"},
    {"tsDescontos", "Acordos Co&merciais"},
    {"CreditScore", "Credit &Score"},
    {"TabMeuCod", "Meu Códi&go"},
};
// Paginas is filled in this table's order and read with the pg constants, so position and constant
// must agree. The assertion compares only the count: swapping two entries still compiles, but the
// builders would then fill each other's page.
static_assert(std::size(kPaginas) == pgMeuCodigo + 1);

// The relation boxes: letter order of LeRelacoes.
constexpr struct {
    char Letra;
    const char* Nome;
    const char* Texto;
} kRelacoes[] = {
    {'F', "cBoxFornecedor", "Fornecedor"},
    {'M', "cBoxProdutor", "Produtor"},
    {'T', "cBoxTransportador", "Transportador"},
    {'I', "cBoxIndicador", "Indicador de Vendas"},
    {'R', "cBoxRepresentante", "Representante"},
    {'N', "cBoxTecnicoProprio", "Técnico Próprio"},
    {'X', "cBoxTecnicoTerceiro", "Técnico Terceirizado"},
    {'O', "cBoxMotorista", "Motorista"},
    {'A', "cBoxClienteTransp", "Cliente Transportadora"},
    {'C', "cBoxAdmCartoes", "Administ. de Cartões"},
};

// Holds the one screen that frmParceiro hands out. It is returned by reference because the
// constructor stores the form here and the destructor clears it; the pointer owns nothing.
TfrmParceiro*& Instancia() {
    static TfrmParceiro* frm = nullptr;
    return frm;
}

} // namespace

// Builds the screen in a fixed order: header and layout, empty pages, the controls on them, then
// the events and the rules that use those controls. FDocumento receives the form while no control
// exists yet. Many control members have no initial value, so a step that uses a control must stay
// behind the one that creates it.
TfrmParceiro::TfrmParceiro(TdmParceiro* pDados, QWidget* pParent)
    : QWidget(pParent), dm(pDados ? *pDados : dmParceiro()), KorvelBuscaCep(std::make_unique<TKVBuscaCep>()),
      FDocumento(dm, *this) {
    setObjectName("frmParceiro");
    setWindowTitle("Cadastro de Parceiros");
    resize(850, 710);
    MontaCabecalho();
    Fichario = new QTabWidget(this);
    Fichario->setObjectName("Fichario");
    for (const auto& p : kPaginas) {
        // Created without a parent; addTab hands the page to the tab widget, which then owns it.
        // Paginas keeps only a plain pointer for access by index.
        auto* pagina = new QWidget();
        pagina->setObjectName(p.Nome);
        // room for the tallest page (Conta Corrente, Credit Score) and the widest (the spouse's row of Parentes)
        pagina->setMinimumSize(830, 476);
        Fichario->addTab(pagina, QString::fromUtf8(p.Titulo));
        Paginas.push_back(pagina);
    }
    // This is the column that MontaCabecalho installed, so the header must be built first. Being
    // added last, the tab widget stands below the tool bar, the notices and the name panel.
    layout()->addWidget(Fichario);
    MontaIdentificacao(Paginas[pgIdentificacao]);
    MontaEnderecos(Paginas[pgEnderecos]);
    MontaDemaisPaginas();
    MontaPersonalizado();
    MontaContaCorrente();
    MontaIdentidade();
    // Connects controls of the header, the identification page and the address page, so it has to
    // follow the steps that create them.
    LigaEventos();
    MontaRegrasPaginas();
    MontaPapeis();
    MontaContas();
    MontaObservacoes();
    MontaProspeccao();
    MontaCNAE();
    MontaCamposSPC();
    MontaTemposSPC();
    MontaComercial();
    // pharmacy lists, linked partners, loyalty programme
    MontaFarmacia();
    MontaVinculos();
    MontaFidelizacao();
    MontaRedimensionamento();
    // the address fields of a Brazilian address until a partner's own are read
    Brasileira(2, true);
    // The data module asks the screen for branch and code through these callbacks. They capture
    // this form, while the module may be shared and live longer, which is why the destructor
    // empties dm.Tela.
    dm.Tela.EditFilial = [this] { return Filial(); };
    dm.Tela.EditCodigo = [this] { return Codigo(); };
    dm.Tela.MarcaCliente = [this](bool pMarca) {
        // Without the blocker, setChecked would announce the change as toggled, and a mark coming
        // from the data module would look like a change on the screen.
        const QSignalBlocker bloqueio(cBoxCliente);
        cBoxCliente->setChecked(pMarca);
    };
    // The first form built becomes the shared instance; a further one, perhaps over its own data
    // module, leaves it alone. The destructor makes the matching test, so closing such a second
    // form does not clear the pointer to the first.
    if (!Instancia())
        Instancia() = this;
    // Runs last, with the controls built and the instance stored, so code that calls frmParceiro()
    // from here on gets this form instead of creating another.
    FormCreate();
}

TfrmParceiro::~TfrmParceiro() {
    // The widgets outlive this part of the form: their last signals (a focused edit's editingFinished as the window
    // goes) must not reach it.
    for (QObject* filho : findChildren<QObject*>())
        QObject::disconnect(filho, nullptr, this, nullptr);
    // the save menu outlives the configuration query it reads
    if (PopupMenuPrincipal)
        PopupMenuPrincipal->DataSet = nullptr;
    DesligaContaCorrente();
    // Drops the callbacks that captured this form; the data module could otherwise call into a
    // destroyed object.
    dm.Tela = {};
    if (Instancia() == this)
        Instancia() = nullptr;
}

// Installs the form's vertical layout and fills its upper rows: tool bar, notices and name panel.
// The constructor adds the pages to the same layout afterwards.
void TfrmParceiro::MontaCabecalho() {
    auto* coluna = new QVBoxLayout(this);
    ToolBar = new QFrame(this);
    ToolBar->setObjectName("ToolBar");
    auto* linha = new QHBoxLayout(ToolBar);
    BtnProtege = Botao(ToolBar, linha, "BtnProtege", "&Protege", "");
    linha->addWidget(new QLabel("Filial:", ToolBar));
    EditFilial = new TMappedComboBox(ToolBar);
    EditFilial->setObjectName("EditFilial");
    EditFilial->setMinimumWidth(160);
    EditFilial->setEditable(true);
    linha->addWidget(EditFilial);
    linha->addWidget(new QLabel(QString::fromUtf8("Código:"), ToolBar));
    EditCodigo = new QLineEdit(ToolBar);
    EditCodigo->setObjectName("EditCodigo");
    EditCodigo->setMaxLength(7);
    EditCodigo->setFixedWidth(80);
    // Accepts up to seven digits or blanks, and also an empty text. That last case matters because
    // QLineEdit sends editingFinished only for acceptable input, so leaving an empty box still
    // reaches EditCodigoExit.
    EditCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression("[ 0-9]{0,7}"), EditCodigo));
    linha->addWidget(EditCodigo);
    BtnBusca = Botao(ToolBar, linha, "BtnBusca", "Busca", "Busca um parceiro. Via teclado use F4");
    BtnDesfaz = Botao(ToolBar, linha, "BtnDesfaz", "Desfaz", "Desfaz as alterações. Via teclado use Esc");
    BtnNovo = Botao(ToolBar, linha, "BtnNovo", "Novo", "Inclui um parceiro. Via teclado use F10");
    BtnDesativa = Botao(ToolBar, linha, "BtnDesativa", "D&esativa", "Desativa o registro. Via teclado use F6");
    BtnHistorico = Botao(ToolBar, linha, "BtnHistorico", "Histórico", "Histórico do parceiro");
    OKBtn = Botao(ToolBar, linha, "OKBtn", "O&K", "Gravar o registro. Via teclado use F12");
    linha->addStretch();
    coluna->addWidget(ToolBar);
    auto* avisos = new QHBoxLayout();
    lb_aviso = new QLabel(QString::fromUtf8("Usuário sem a permissão 001 - Cadastrar Cliente."), this);
    lb_aviso->setObjectName("lb_aviso");
    lb_aviso->setStyleSheet("color: red");
    lb_spc = new QLabel(QString::fromUtf8("Registro no \"SPC\""), this);
    lb_spc->setObjectName("lb_spc");
    lb_spc->setStyleSheet("color: red; font-weight: bold");
    lbSituacao = new QLabel(this);
    lbSituacao->setObjectName("lbSituacao");
    avisos->addWidget(lb_aviso);
    avisos->addWidget(lb_spc);
    avisos->addWidget(lbSituacao);
    avisos->addStretch();
    coluna->addLayout(avisos);
    auto* nome = new QWidget(this);
    nome->setObjectName("pnNome");
    // The name fields are placed by coordinates, so the panel has no layout to give it a height.
    // Fields at 4 that are 22 high end at 26, which fits in 32; without a minimum the column could
    // squeeze the panel away.
    nome->setMinimumHeight(32);
    lbNome = Rotulo(nome, "lbNome", "Nome:", 8, 4);
    DBNOMCLI = Campo(nome, dm.Clientes, "NOMCLI", "DBNOMCLI", 150, 4, 328);
    lbSobrenome = Rotulo(nome, "lbSobrenome", "Sobrenome:", 486, 4);
    DBULTNOM = Campo(nome, dm.Clientes, "ULTNOM", "DBULTNOM", 560, 4, 200);
    CabeTextos(lbNome, {"Nome:", "Razão Social:"}, DBNOMCLI);
    CabeTextos(lbSobrenome, {"Sobrenome:", "Nome Fantasia:"}, DBULTNOM);
    coluna->addWidget(nome);
}

void TfrmParceiro::MontaIdentificacao(QWidget* p) {
    TDataSet& c = dm.Clientes;
    lbTipo = Rotulo(p, "lbTipo", "Tipo:", 8, 8);
    DBFLGTIP = Lista(p, "DBFLGTIP", {"Física", "Jurídica", "Entidade", "Especial", "M.E."}, 80, 8, 120);
    lbTipoEntidade = Rotulo(p, "lbTipoEntidade", "Tipo Entidade:", 210, 8);
    DBDETTIP = Poe(new TMappedComboBox(p), "DBDETTIP", 300, 8, 150);
    cbEntIsenta = new QCheckBox(QString::fromUtf8("Ent. isenta de Imposto"), p);
    cbEntIsenta->setObjectName("cbEntIsenta");
    cbEntIsenta->move(460, 10);
    // Takes the same place as lbTipoEntidade, and DBPOREMP overlaps DBDETTIP. The entity controls
    // and the company size controls must therefore not be visible together.
    lbPorte = Rotulo(p, "lbPorte", "Porte:", 210, 8);
    DBPOREMP = Lista(p, "DBPOREMP", {"Pequeno Porte (EPP)", "Micro-empresa (ME)", "Normal"}, 260, 8, 160);
    lbTipoEmpresa = Rotulo(p, "lbTipoEmpresa", "Tipo Empresa:", 430, 8);
    DBTIPEMP = Lista(p, "DBTIPEMP", {"Limitada (LTDA)", "Sociedade Anônima (S. A.)", "Requerimento de Empresário"}, 520,
                     8, 130);
    lbDocumento = Rotulo(p, "lbDocumento", "CPF/CNPJ:", 8, 38);
    DBNUMDOC = Campo(p, c, "NUMDOC", "DBNUMDOC", 80, 38, 130);
    Rotulo(p, "lbINSEST", "RG/Insc. Est.:", 220, 38);
    DBINSEST = Campo(p, c, "INSEST", "DBINSEST", 310, 38, 120);
    lbNascimento = Rotulo(p, "lbNascimento", "Nascimento:", 440, 38);
    DBDATNAS = Campo(p, c, "DATNAS", "DBDATNAS", 520, 38, 90);
    lbID_ORG = Rotulo(p, "lbID_ORG", "Emissor:", 8, 68);
    DBID_ORG = Campo(p, c, "ID_ORG", "DBID_ORG", 80, 68, 80);
    lbID_EST = Rotulo(p, "lbID_EST", "UF:", 170, 68);
    DBID_EST = Campo(p, c, "ID_EST", "DBID_EST", 200, 68, 40);
    lbID_DAT = Rotulo(p, "lbID_DAT", "Emissão:", 250, 68);
    DBID_DAT = Campo(p, c, "ID_DAT", "DBID_DAT", 310, 68, 90);
    lbCRC = Rotulo(p, "lbCRC", "CRC:", 410, 68);
    DBCODCRC = Campo(p, c, "CODCRC", "DBCODCRC", 450, 68, 100);
    lbSexo = Rotulo(p, "lbSexo", "Sexo:", 8, 98);
    DBCODSEX = Lista(p, "DBCODSEX", {"", "Masculino", "Feminino"}, 80, 98, 110);
    lbEstCiv = Rotulo(p, "lbEstCiv", "Estado Civil:", 200, 98);
    DBESTCIV =
        Lista(p, "DBESTCIV",
              {"Indefinido", "Solteiro(a)", "Casado(a)", "Viúvo(a)", "Divorciado(a)", "União Estável", "Separado(a)"},
              290, 98, 130);
    Rotulo(p, "lbPais", "País:", 430, 98);
    DBCODPAI = Poe(new TMappedComboBox(p), "DBCODPAI", 470, 98, 160);
    lbCelular = Rotulo(p, "lbCelular", "Celular:", 8, 128);
    // The mobile number and the e-mail belong to dm.SPC, not to the customer row that most
    // neighbouring fields edit. Code that checks or saves this page has to consider both datasets.
    DBDDDCEL = Campo(p, dm.SPC, "DDDCEL", "DBDDDCEL", 80, 128, 36);
    DBNUMCEL = Campo(p, dm.SPC, "NUMCEL", "DBNUMCEL", 120, 128, 110);
    lbEmail = Rotulo(p, "lbEmail", "E-mail:", 240, 128);
    DBE_MAIL = Campo(p, dm.SPC, "E_MAIL", "DBE_MAIL", 290, 128, 240);
    Rotulo(p, "lbCNAE", "CNAE:", 540, 128);
    DBCODNAE = Campo(p, c, "CODNAE", "DBCODNAE", 590, 128, 100);
    gbConjuge = new QGroupBox(QString::fromUtf8("Cônjuge:"), p);
    gbConjuge->setObjectName("gbConjuge");
    gbConjuge->setGeometry(8, 156, 420, 52);
    DBCONJUGCli = Campo(gbConjuge, c, "CONJUG", "DBCONJUGCli", 8, 22, 400);
    gbOutrasDatas = new QGroupBox("Outras Datas", p);
    gbOutrasDatas->setObjectName("gbOutrasDatas");
    gbOutrasDatas->setGeometry(436, 156, 330, 52);
    DBDATA01 = Campo(gbOutrasDatas, c, "DATA01", "DBDATA01", 8, 22, 100);
    DBDATA02 = Campo(gbOutrasDatas, c, "DATA02", "DBDATA02", 114, 22, 100);
    DBDATA03 = Campo(gbOutrasDatas, c, "DATA03", "DBDATA03", 220, 22, 100);
    auto* relacoes = new QGroupBox(QString::fromUtf8("Relações"), p);
    relacoes->setObjectName("gbRelacoes");
    relacoes->setGeometry(8, 212, 640, 92);
    // four columns, the first as wide as "Cliente Transportadora"
    const auto lugar = [](int pIndice) {
        constexpr int colunas[] = {8, 190, 340, 490};
        return QPoint(colunas[pIndice % 4], 20 + (pIndice / 4) * 22);
    };
    int i = 0;
    for (const auto& r : kRelacoes) {
        auto* b = new QCheckBox(QString::fromUtf8(r.Texto), relacoes);
        b->setObjectName(r.Nome);
        b->move(lugar(i));
        cBoxRelacoes.push_back(b);
        ++i;
    }
    // Cliente and Usuário continue the placing count but stay out of cBoxRelacoes, so the
    // positions in that vector keep matching the relation letters alone.
    cBoxCliente = new QCheckBox("Cliente", relacoes);
    cBoxCliente->setObjectName("cBoxCliente");
    cBoxCliente->move(lugar(i));
    ++i;
    cBoxUsuarios = new QCheckBox(QString::fromUtf8("Usuário"), relacoes);
    cBoxUsuarios->setObjectName("cBoxUsuarios");
    cBoxUsuarios->move(lugar(i));
    cbAtualizaCustos = new QCheckBox("Atualiza Custos", p);
    cbAtualizaCustos->setObjectName("cbAtualizaCustos");
    cbAtualizaCustos->move(656, 216);
    cbUsaReferencia = new QCheckBox(QString::fromUtf8("Usa referência do fornecedor?"), p);
    cbUsaReferencia->setObjectName("cbUsaReferencia");
    cbUsaReferencia->move(8, 308);
    gbProspeccao = new QGroupBox(QString::fromUtf8("Prospecção"), p);
    gbProspeccao->setObjectName("gbProspeccao");
    gbProspeccao->setGeometry(656, 240, 120, 60);
    cbProspeccao = new QCheckBox(QString::fromUtf8("Em Prospecção"), gbProspeccao);
    cbProspeccao->setObjectName("cbProspeccao");
    cbProspeccao->move(8, 24);
    IMGCLI = new QLabel(p);
    IMGCLI->setObjectName("IMGCLI");
    IMGCLI->setGeometry(660, 8, 110, 84);
    IMGCLI->setFrameShape(QFrame::Box);
    // The picture is stretched to the label's 110 by 84 pixels, without keeping its proportions.
    IMGCLI->setScaledContents(true);
    // A QLabel has no double-click signal, so the form watches its events and eventFilter calls
    // IMGCLIDblClick.
    IMGCLI->installEventFilter(this);
}

void TfrmParceiro::MontaEnderecos(QWidget* p) {
    TDataSet& e = dm.Enderecos;
    pnEnderecoCli = new QWidget(p);
    pnEnderecoCli->setObjectName("pnEnderecoCli");
    pnEnderecoCli->setGeometry(0, 0, 780, 160);
    QWidget* a = pnEnderecoCli;
    Rotulo(a, "lbCEPCli", "CEP:", 8, 4);
    DBCODCEPCli = Campo(a, e, "CODCEP", "DBCODCEPCli", 72, 4, 60);
    DBCODLOGCli = Campo(a, e, "CODLOG", "DBCODLOGCli", 136, 4, 40);
    btnBuscaCEPCli = Poe(new QToolButton(a), "btnBuscaCEPCli", 180, 4, 24);
    btnBuscaCEPCli->setText("...");
    DBTIPLOGCli = Campo(a, e, "TIPLOG", "DBTIPLOGCli", 208, 4, 60);
    Rotulo(a, "lbPaisEnd", "País:", 400, 4);
    DBCODPAI_END = Poe(new TMappedComboBox(a), "DBCODPAI_END", 440, 4, 160);
    lbCidadeCli = Rotulo(a, "lbCidadeCli", "Cidade:", 8, 27);
    // The free-text city starts at 272, exactly where the state list stands, and also runs under
    // the city code at 396. It is an alternative to those two, and showing it beside them would
    // cover the fields.
    DBNOMCIDCli = Campo(a, e, "NOMCID", "DBNOMCIDCli", 272, 30, 190);
    DBCODIBGCli = Campo(a, e, "CODIBG", "DBCODIBGCli", 396, 30, 70);
    DBSIGESTCli = Poe(new TMappedComboBox(a), "DBSIGESTCli", 272, 30, 110);
    BevelEnd = new QFrame(a);
    BevelEnd->setObjectName("BevelEnd");
    BevelEnd->setFrameShape(QFrame::HLine);
    BevelEnd->setGeometry(8, 66, 760, 4);
    lbEnderecoCli = Rotulo(a, "lbEnderecoCli", "Endereço:", 8, 75);
    DBENDERECli = Campo(a, e, "ENDERE", "DBENDERECli", 72, 71, 330);
    DBNUMEROCli = Campo(a, e, "NUMERO", "DBNUMEROCli", 406, 71, 60);
    DBCOMPLECli = Campo(a, e, "COMPLE", "DBCOMPLECli", 470, 71, 140);
    DBBAIRROCli = Campo(a, e, "BAIRRO", "DBBAIRROCli", 614, 71, 150);
    // Lies over DBENDERECli, 2 pixels lower and equally wide: one box edits ESTRAN, the other
    // ENDERE. Only one of them can be usable at a time.
    DBESTRANCli = Campo(a, e, "ESTRAN", "DBESTRANCli", 72, 73, 330);
    // the boxes without a caption of their own name what they hold while empty
    DBNUMEROCli->setPlaceholderText(QString::fromUtf8("Número"));
    DBCOMPLECli->setPlaceholderText(QStringLiteral("Complemento"));
    DBBAIRROCli->setPlaceholderText(QStringLiteral("Bairro"));
    DBCODIBGCli->setPlaceholderText(QString::fromUtf8("Código IBGE"));
    DBNOMCIDCli->setPlaceholderText(QStringLiteral("Cidade"));
    DBSIGESTCli->setToolTip(QStringLiteral("Estado"));
    Rotulo(a, "lbRegiao", "Região:", 8, 100);
    cbRegiao = Poe(new QComboBox(a), "cbRegiao", 72, 100, 200);
    lbNUMDOCEND = Rotulo(a, "lbNUMDOCEND", "CNPJ:", 8, 128);
    DBNUMDOCEND = Campo(a, e, "NUMDOC", "DBNUMDOCEND", 72, 128, 130);
    lbINSESTEND = Rotulo(a, "lbINSESTEND", "Insc. Est.:", 210, 128);
    DBINSESTEND = Campo(a, e, "INSEST", "DBINSESTEND", 280, 128, 120);
    lbINSMUNEND = Rotulo(a, "lbINSMUNEND", "Insc. Mun.:", 410, 128);
    DBINSMUNEND = Campo(a, e, "INSMUN", "DBINSMUNEND", 480, 128, 120);
    KorvelBuscaCep->setObjectName("KorvelBuscaCep");
    MontaFichaEnderecos(p);
}

void TfrmParceiro::MontaDemaisPaginas() {
    QWidget* spc = Paginas[pgSPC];
    pnSPC1 = new QWidget(spc);
    pnSPC1->setObjectName("pnSPC1");
    pnSPC1->setGeometry(0, 0, 780, 300);
    // Has the same rectangle as pnSPC1. As the later sibling it is stacked on top, so pnSPC1 can
    // be seen only while this panel is hidden.
    pnSPC2 = new QWidget(spc);
    pnSPC2->setObjectName("pnSPC2");
    pnSPC2->setGeometry(0, 0, 780, 300);
    gbConjugeSPC = new QGroupBox(QString::fromUtf8("Dados do Cônjuge"), pnSPC1);
    gbConjugeSPC->setObjectName("gbConjugeSPC");
    gbConjugeSPC->setGeometry(8, 8, 500, 120);
    gbContatos = new QGroupBox("Parentes", Paginas[pgParentes]);
    gbContatos->setObjectName("gbContatos");
    gbContatos->setGeometry(8, 8, 760, 300);
    MontaContatos(gbContatos);
    MontaVeiculos(Paginas[pgVeiculos]);
    DBOBSERV = new TDbRichEdit(Paginas[pgObservacoes]);
    DBOBSERV->setObjectName("DBOBSERV");
    DBOBSERV->setGeometry(8, 8, 760, 300);
    DBOBSERV->SetDataField(&dm.Clientes, "OBSERV");
}

void TfrmParceiro::LigaEventos() {
    // Turns a method without parameters into a slot. FCarregando is tested when the signal
    // arrives, not when it is connected, so signals caused by loading a partner are dropped. The
    // method pointer is captured by value because the slot outlives this call, and the button's
    // checked argument is simply not taken.
    const auto guarda = [this](auto pAcao) {
        return [this, pAcao] {
            if (!FCarregando)
                RunGuarded([this, pAcao] { (this->*pAcao)(); });
        };
    };
    connect(EditCodigo, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::EditCodigoExit));
    connect(BtnBusca, &QToolButton::clicked, this, guarda(&TfrmParceiro::btnBuscaClick));
    connect(BtnNovo, &QToolButton::clicked, this, guarda(&TfrmParceiro::BtnNovoClick));
    connect(BtnDesfaz, &QToolButton::clicked, this, guarda(&TfrmParceiro::BtnDesfazClick));
    connect(OKBtn, &QToolButton::clicked, this, guarda(&TfrmParceiro::OKBtnClick));
    MontaMenuSalva();
    connect(btnBuscaCEPCli, &QToolButton::clicked, this, guarda(&TfrmParceiro::btnBuscaCEPCliClick));
    connect(cBoxCliente, &QCheckBox::clicked, this, guarda(&TfrmParceiro::cBoxClienteClick));
    connect(cBoxUsuarios, &QCheckBox::clicked, this, guarda(&TfrmParceiro::cBoxUsuariosClick));
    // Index 0 is the supplier box, the first entry of kRelacoes. Reordering that table would
    // attach the supplier's handler to another box.
    connect(cBoxRelacoes[0], &QCheckBox::clicked, this, guarda(&TfrmParceiro::cBoxFornecedorClick));
    connect(DBNUMDOC, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::DBNUMDOCExit));
    connect(DBNUMDOCEND, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::DBNUMDOCENDExit));
    // Written out instead of using guarda because the method needs the edit it works on. The loop
    // below does the same and captures e by value, so each connection keeps its own field.
    connect(DBCODCEPCli, &QLineEdit::editingFinished, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { PreencheMunicipio(DBCODCEPCli); });
    });
    for (TDbEdit* e : {DBNOMCLI, DBULTNOM, DBCONJUGCli})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!FCarregando)
                RunGuarded([this, e] { DBNOMCLIExit(e); });
        });
    // the person type and marital status are written to the row, then their rules run
    connect(DBFLGTIP, &QComboBox::activated, this, [this](int pIndice) {
        RunGuarded([this, pIndice] {
            if (pIndice < 0)
                return;
            DBFLGTIPCloseUp();
            DBFLGTIPChange();
        });
    });
    connect(DBESTCIV, &QComboBox::activated, this, [this](int pIndice) {
        RunGuarded([this, pIndice] {
            if (pIndice < 0)
                return;
            DBESTCIVCloseUp();
            DBESTCIVChange();
        });
    });
    // the company size closes up as the marital status does
    connect(DBPOREMP, &QComboBox::activated, this, [this](int pIndice) {
        RunGuarded([this, pIndice] {
            // With no customer open there is no row to take the value, so the choice is ignored.
            if (pIndice < 0 || !dm.Clientes.Active())
                return;
            EditaCliente();
            // The index picks the letter to store: 0 gives P for Pequeno Porte, 1 gives M for
            // Micro-empresa, 2 gives N for Normal. The string must follow the item order of
            // DBPOREMP, and a new item needs its letter here, or the index would run onto the
            // string's terminator.
            dm.Clientes.FieldByName("POREMP").SetAsString(std::string(1, "PMN"[pIndice]));
            DBESTCIVCloseUp();
        });
    });
    connect(DBCODSEX, &QComboBox::activated, this, [this](int pIndice) {
        RunGuarded([this, pIndice] {
            EditaCliente();
            // The index itself is stored: 0 for the blank item, 1 for Masculino, 2 for Feminino.
            // Changing the order of the items would change the meaning of rows already saved.
            dm.Clientes.FieldByName("CODSEX").SetAsInteger(pIndice);
        });
    });
    connect(DBCODPAI, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            EditaCliente();
            // The combo's mapped value is stored, not the caption shown. It is in the row before
            // DBCODPAIExit runs, so the country rules find the new country there.
            dm.Clientes.FieldByName("CODPAI").SetAsString(DBCODPAI->Value());
            DBCODPAIExit();
        });
    });
    connect(DBCODPAI_END, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            // A partner may have no address yet; without a current row there is nothing to write
            // the country to.
            if (!dm.Enderecos.Active() || dm.Enderecos.RecordCount() == 0)
                return;
            // Edit is called only when the row is not being edited yet, so changes already pending
            // in it simply continue.
            if (!IsEditing(dm.Enderecos))
                dm.Enderecos.Edit();
            dm.Enderecos.FieldByName("CODPAI").SetAsString(DBCODPAI_END->Value());
            DBCODPAI_ENDExit();
        });
    });
    connect(DBSIGESTCli, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            if (!dm.Enderecos.Active() || dm.Enderecos.RecordCount() == 0)
                return;
            // another state empties the city; none clears the city code
            const std::string estado = DBSIGESTCli->Value();
            // Runs for any choice, blank or not. Only a blank state, including one made of spaces,
            // goes on to the steps below, where SIGEST is written before cbUFExit so that the exit
            // rule meets the emptied state.
            cbUFChange(estado);
            if (Trim(estado).empty()) {
                if (!IsEditing(dm.Enderecos))
                    dm.Enderecos.Edit();
                dm.Enderecos.FieldByName("SIGEST").SetAsString(estado);
                cbUFExit(estado);
            }
        });
    });
}

// Sees the events of the objects this form was installed on as a filter, before they do. Returning
// true consumes the event, as for the double click on the picture; other events fall through to
// QWidget.
bool TfrmParceiro::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == IMGCLI && pEvento->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { IMGCLIDblClick(); });
        return true;
    }
    // TeclaFormulario decides by its result whether the key still reaches the control. The
    // isWidgetType test must come first, because it is what makes the cast to QWidget valid.
    if (pEvento->type() == QEvent::KeyPress && pObjeto->isWidgetType())
        return TeclaFormulario(static_cast<QKeyEvent*>(pEvento), static_cast<QWidget*>(pObjeto));
    return QWidget::eventFilter(pObjeto, pEvento);
}

std::vector<TDataSet*> TfrmParceiro::DataSets() {
    return dm.DataSets();
}

void RegistraTelaParceiro() {
    GaranteJanela<TfrmParceiro>("TfrmParceiro");
}

// Creates the screen on first use. The class is registered first because both ways of opening it
// go by the class name. Neither result is used: the form's constructor stores itself in Instancia,
// and that is what the later test and the return rely on.
TfrmParceiro& frmParceiro() {
    if (!Instancia()) {
        RegistraTelaParceiro();
        // the main window places it in its area
        if (TfrmMenu* menu = frmMenu())
            menu->AbreFlutuante("frmParceiro", "TfrmParceiro");
        // Reached when there is no main window, or when opening through it produced no form; the
        // screen is then requested directly.
        if (!Instancia())
            JanelaAplicacao<TfrmParceiro>("TfrmParceiro");
    }
    return *Instancia();
}

TfrmParceiro* frmParceiroExistente() {
    return Instancia();
}
