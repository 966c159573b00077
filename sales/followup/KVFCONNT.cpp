/*
 * Builds and runs the window in which issued sales documents are looked up and corrected. A typed
 * key or Busca leads to Carrega, which locates the document, opens it in the data module dm_ and
 * has CarregaDocumento fill the pages and apply the user's permissions. The handlers of the
 * controls then put a dataset into edit and set its fields. Grava checks the whole, writes it in
 * one transaction, prints if asked and empties the screen through Reinicia. carregando_ keeps
 * focus changes from starting a second load, and an enabled btOk marks the items as open for
 * editing.
 */
#include "sales/followup/KVFCONNT.h"

#include "platform/data/EditMode.h"
#include "platform/data/TField.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/TRecordView.h"
#include "sales/customers/RecordPanelDemo.h"
#include "sales/followup/KVFLCNOT.h"
#include "sales/followup/KVRCONNT.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVULayout.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUFuncaoBanco.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Not enough alone: an entry of status "P" keeps the customer locked even for a user who has it.
constexpr int kPermissaoAlterarCliente = 195;
// Opens the two seller lists of the document, the page of extra sellers and the seller cell of the
// items.
constexpr int kPermissaoTrocaVendedor = 260;
// Opens the indicator and its commission, together with FINANC being "T" in the document.
constexpr int kPermissaoIndicador = 331;
// Written into DOCNFP instead of a number; HabilitaEditaveis ticks ck_docnfp when it reads exactly
// this text.
constexpr const char* kDocumentoNaoExportado = "00000000000000";
// The electronic-document fields any loaded document may correct, and those of a CF-e SAT only.
constexpr const char* kCamposEletronicosEditaveis[] = {"CHAVEA", "PROAUT", "DATAUT", "PROCAN", "DATCAN"};
constexpr const char* kCamposSatEditaveis[] = {"CHVCAN", "SATCAN"};
constexpr int kPermissaoTipoLancamento = 196;
constexpr int kPermissaoValorLancamento = 197;
// The entry columns a user may correct: the type with 196, the others with 196 or 197.
constexpr const char* kColunasLancamentoEditaveis[] = {"NUMDOC", "VLRLAN", "COMPLE", "PLACAS"};

// The document fields of "&1 - Dados da Nota": label, field.
struct TCampoDados {
    const char* Rotulo;
    const char* Campo;
};
// The order here is the order on the page, three pairs to a row. Each edit is named "DB" plus the
// field, and Campo() finds it again by the field.
constexpr TCampoDados kCamposDados[] = {
    {"Data:", "DATHOR"},
    {"CRO:", "CNT_RO"},
    {"Natureza:", "NATURE"},
    {"CFOP:", "CFOP"},
    {"Plano:", "APEPGT"},
    {"Operador:", "APEUSU"},
    {"Vendedor:", "APEVEN"},
    {"Unidade:", "DESCTR"},
    {"Valor Total:", "VLRNOT"},
    {"Desconto:", "DESCON"},
    {"% Desconto:", "DESCONTO_PER"},
    {"Valor Líquido:", "VLRLIQ"},
    {"Serv. Adicionais:", "VLRSAD"},
    {"Tributos:", "VLRIBP"},
    {"Frete:", "VLRFRE1"},
    {"Seguro:", "VLRSEG1"},
    {"Base Subst.:", "BASUBS1"},
    {"Subst. Trib.:", "SUBSTT1"},
    {"Indicador:", "GUI_NOMCLI"},
    {"% Comissão Indicador:", "CMSIND_PER"},
    {"Tipo:", "TIPOVENDA"},
    {"E-mail:", "EMAILC"},
    {"Documento Consumidor:", "DOCNFP"},
    {"Entrega:", "ENDERE_ENT"},
};
// These edits are created read-only as well; HabilitaEditaveis then opens the ones named in its
// two lists of editable fields.
constexpr TCampoDados kCamposEletronicos[] = {
    {"Chave de Acesso:", "CHAVEA"},
    {"Protocolo de Autorização:", "PROAUT"},
    {"Data da Autorização:", "DATAUT"},
    {"Protocolo de Cancelamento:", "PROCAN"},
    {"Data do Cancelamento:", "DATCAN"},
    {"Série SAT:", "SATSER"},
    {"Número CF-e:", "SATCFE"},
    {"Chave de Autorização do Cancelamento:", "CHVCAN"},
    {"Número do CF-e de Cancelamento no SAT:", "SATCAN"},
    {"Número:", "NUMNFS"},
};

// Grid columns: field, width, title.
constexpr const char* kColunasLog[] = {"APEUSU\t10\tUsuário",
                                       "DATOPE\t18\tData de Alteração",
                                       "MSGLOG\t40\tAlteração",
                                       "NOMMAQ\t12\tEstação",
                                       "NOMSIS\t12\tMódulo",
                                       "USEROS\t12\tUsuário do SO",
                                       "VERBAS\t8\tVersão da Base de Dados",
                                       "VERSIS\t8\tVersão do Sistema"};
constexpr const char* kColunasAut[] = {"CODAUT\t10\tCódigo", "APERES\t12\tUsuário", "DATAUT\t18\tData",
                                       "COMAUT\t40\tComplemento"};
constexpr const char* kColunasOpe[] = {"NUMITE\t5\tItem",     "CUPFIS\t8\tCupom Fiscal", "VLROPE\t12\tValor",
                                       "TIPOPE\t15\tTipo",    "DOCUME\t30\tDocumento",   "DATOPE\t18\tData",
                                       "CLIENTE\t30\tCliente"};
constexpr const char* kColunasFaturadas[] = {
    "CODFIL\t4\tFilial", "CODSER\t3\tSérie",        "NUMECF\t4\tECF",       "NUMNOT\t7\tNota",
    "DATHOR\t18\tData",  "VLRNOT\t10\tValor Total", "DESCON\t10\tDesconto", "VLRLIQ\t10\tValor Líquido"};
constexpr const char* kColunasCarta[] = {"CODFIL\t4\tFilial",          "SEQUEN\t8\tCódigo Carta",
                                         "DATINC\t18\tData Inclusão",  "SEFAZ\t14\tIndicador~Destinatário",
                                         "TEXTOC\t40\tTexto Carta",    "DATREG\t18\tData~Recepção SEFAZ",
                                         "PROTOC\t16\tProtocolo SEFAZ"};
constexpr const char* kColunasCheques[] = {
    "STATUS\t10\tSituação",        "CODBCO\t5\tBanco",          "CODAGE\t6\tAgência",
    "NUMCHE\t8\tCheque",           "NUMCON\t10\tConta",         "NUMDOC\t14\tDocumento",
    "DATVEN\t10\tData Vencimento", "DATOPE\t10\tData Operação", "PAGAME\t10\tData Pagamento",
    "VLRCHE\t10\tValor Cheque",    "APEUSU\t10\tUsuário",       "DESCOB\t14\tPortador",
    "FILCLI\t4\tFilial",           "CODCLI\t7\tCódigo",         "NOMCLI\t30\tNome"};
constexpr const char* kColunasLanca[] = {"FILCLI\t4\tFilial",      "CODCLI\t7\tCódigo",
                                         "CLIENTE\t30\tNome",      "APEUSU\t10\tUsuário",
                                         "DATOPE\t18\tData",       "VLRLAN\t10\tValor Lançamento",
                                         "SITUACAO\t12\tSituação", "DESCCC\t16\tTipo Conta Corrente",
                                         "PLACAS\t10\tPlacas",     "COMPLE\t20\tComplemento",
                                         "NUMDOC\t12\tDocumento",  "FATURA\t6\tFaturado",
                                         "NUMECF\t4\tECF",         "FATURAR\t6\tFaturar?",
                                         "TIPCCC\t4\tTipo"};
// The first part must be the result's column name letter for letter: ExibeItens also uses it to
// tell which columns are already placed.
constexpr const char* kColunasItens[] = {"Item\t4\tItem",
                                         "Referência\t10\tReferência",
                                         "Descrição\t24\tDescrição",
                                         "Especificação\t14\tEspecificação",
                                         "Qtde\t7\tQtde",
                                         "Valor~Unitário\t10\tValor~Unitário",
                                         "Valor~Item\t10\tValor~Item",
                                         "Kit\t10\tKit",
                                         "Situação\t10\tSituação",
                                         "CFOP\t6\tCFOP",
                                         "VINCULOS\t16\tVínculos",
                                         "Tipo Tributação\t14\tTipo Tributação"};
// The item cells the user edits, through the lists of the page: seller (list 55), IPI framework (161), CEST (164).
constexpr const char* kColunasItensEditaveis[] = {"USUVDD\t12\tVendedor", "CODENQ\t12\tEnquadramento Legal~do IPI",
                                                  "CODCES\t10\tCEST"};
// Shown by their domain texts: the IPI situation (list 158) and the import transport (list 156).
constexpr const char* kColunasItensDominio[] = {"SITIPI\t16\tSITIPI", "TRAIMP\t14\tTRAIMP"};

constexpr const char* kColunasVendedores[] = {"APEUSU\t20\tVendedor", "CHAVE\t10\tCódigo"};

// The array's size is deduced, so a list can grow without a count to adjust. A fourth part "T" is
// added to each entry; ExibeItens leaves it out for the item cells that can be edited.
template <size_t N> void Colunas(TDbGrid* pGrade, const char* const (&pColunas)[N]) {
    pGrade->Selected().Clear();
    for (const char* c : pColunas)
        pGrade->Selected().Add(std::string(c) + "\tT");
    pGrade->ApplySelected();
}

// Grids begin read-only and select whole rows. The constructor opens gd_Lanca for editing
// afterwards and gives gd_Itens lists for three of its columns.
TDbGrid* Grade(QWidget* pPai, const char* pNome, TDataSet* pDados) {
    auto* g = new TDbGrid(pPai);
    g->setObjectName(pNome);
    g->SetDataSet(pDados);
    g->SetReadOnly(true);
    g->SetRowSelect(true);
    g->SetEditing(false);
    return g;
}

// Created without a parent, since addTab hands the page over to the tab widget.
QWidget* Pagina(QTabWidget* pAbas, const char* pNome, const char* pTitulo) {
    auto* w = new QWidget;
    w->setObjectName(pNome);
    pAbas->addTab(w, QString::fromUtf8(pTitulo));
    return w;
}

// Not bound to a dataset, so a load has to fill it and a reset has to clear it.
QLineEdit* Leitura(QWidget* pPai, const char* pNome) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    e->setReadOnly(true);
    SetControlColor(e, clBtnFace);
    return e;
}

} // namespace

// The controls come first, then the columns, then the connections that use them. The
// application-wide event filter is installed near the end, because eventFilter compares against
// controls that must exist by then.
TFrmConNot::TFrmConNot(QWidget* pParent) : QWidget(pParent), dm_(DmConsultaNota()) {
    setObjectName("frmConNot");
    setWindowTitle(QString::fromUtf8("Manutenção de Notas"));
    setMinimumSize(589, 404);
    auto* raiz = new QVBoxLayout(this);

    // the key and the tool buttons
    auto* topo = new QHBoxLayout;
    Edfilial = new TMappedComboBox(this);
    Edfilial->setObjectName("Edfilial");
    EdECF = new QLineEdit(this);
    EdECF->setObjectName("EdECF");
    EdECF->setMaxLength(3);
    cb_Serie = new QComboBox(this);
    cb_Serie->setObjectName("cb_Serie");
    cb_Serie->setEditable(true);
    CampoMaiusculo(cb_Serie->lineEdit());
    Ednota = new QLineEdit(this);
    Ednota->setObjectName("Ednota");
    Ednota->setMaxLength(6);
    Edfilial->setMinimumWidth(160);
    EdECF->setFixedWidth(50);
    cb_Serie->setFixedWidth(60);
    Ednota->setFixedWidth(80);
    for (const auto& [rotulo, controle] : {std::pair<const char*, QWidget*>{"Filial:", Edfilial},
                                           {"ECF:", EdECF},
                                           {"Série:", cb_Serie},
                                           {"Nota:", Ednota}}) {
        topo->addWidget(new QLabel(QString::fromUtf8(rotulo), this));
        topo->addWidget(controle);
    }
    btBusca = new QPushButton(QStringLiteral("&Busca"), this);
    btBusca->setObjectName("btBusca");
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    btDesfaz->setObjectName("btDesfaz");
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setObjectName("btOk");
    btMenu = new QToolButton(this);
    btMenu->setObjectName("btMenu");
    btMenu->setArrowType(Qt::DownArrow);
    btMenu->setPopupMode(QToolButton::InstantPopup);
    Menu = new TRBPopupMenu(this);
    Menu->setObjectName("Menu");
    btMenu->setMenu(Menu);
    btnFinanceiro = new QPushButton(QStringLiteral("Financeiro"), this);
    btnFinanceiro->setObjectName("btnFinanceiro");
    topo->addStretch();
    raiz->addLayout(topo);

    auto* estado = new QHBoxLayout;
    for (QPushButton* b : {btBusca, btDesfaz, btOk, btnFinanceiro}) {
        b->setAutoDefault(false);
        estado->addWidget(b);
        // The arrow belongs beside O&K, since its menu offers variants of the same save.
        if (b == btOk)
            estado->addWidget(btMenu);
    }
    lb_Devolucao = new QLabel(this);
    lb_Devolucao->setObjectName("lb_Devolucao");
    lb_Estorno = new QLabel(this);
    lb_Estorno->setObjectName("lb_Estorno");
    for (QLabel* l : {lb_Devolucao, lb_Estorno})
        l->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    CB_IMPRIM = new QCheckBox(QString::fromUtf8("Disponível para impressão"), this);
    CB_IMPRIM->setObjectName("CB_IMPRIM");
    auto* rgKit = new QGroupBox(QStringLiteral("Produtos Kit"), this);
    rgKit->setObjectName("rgKit");
    auto* lk = new QHBoxLayout(rgKit);
    rbItens = new QRadioButton(QStringLiteral("Itens"), rgKit);
    rbItens->setObjectName("rbItens");
    rbHeaders = new QRadioButton(QStringLiteral("Headers"), rgKit);
    rbHeaders->setObjectName("rbHeaders");
    rbImpresso = new QRadioButton(QStringLiteral("Impresso"), rgKit);
    rbImpresso->setObjectName("rbImpresso");
    // Ticked before the toggled handlers are connected, so this does not reach MudaModoKit.
    rbItens->setChecked(true);
    for (QRadioButton* r : {rbItens, rbHeaders, rbImpresso})
        lk->addWidget(r);
    estado->addWidget(lb_Devolucao);
    estado->addWidget(lb_Estorno);
    estado->addStretch();
    estado->addWidget(CB_IMPRIM);
    estado->addWidget(rgKit);
    raiz->addLayout(estado);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    raiz->addWidget(PageControl1, 1);

    tsDados = Pagina(PageControl1, "tsDados", "&1 - Dados da Nota");
    auto* ld = new QGridLayout(tsDados);
    int i = 0;
    for (const TCampoDados& c : kCamposDados) {
        auto* e = new TDbEdit(tsDados);
        e->setObjectName(QString("DB") + c.Campo);
        e->SetDataField(&dm_.Venda, c.Campo);
        e->SetEditReadOnly(true);
        SetControlColor(e, clBtnFace);
        // Kept so that locking, refreshing and Campo() can go through these edits without naming
        // them.
        campos_.push_back(e);
        // Entry i stands in row i / 3, with its label in column (i % 3) * 2 and the edit beside
        // it: entry 7 lands in row 2, columns 2 and 3.
        ld->addWidget(new QLabel(QString::fromUtf8(c.Rotulo), tsDados), i / 3, (i % 3) * 2);
        ld->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    // Always below the last entry: 24 entries fill rows 0 to 7 and linha becomes 9; a 25th would
    // stand in row 8 and linha would still be 9.
    int linha = i / 3 + 1;
    cb_apeven = new TMappedComboBox(tsDados);
    cb_apeven->setObjectName("cb_apeven");
    cb_vdd_principal = new TMappedComboBox(tsDados);
    cb_vdd_principal->setObjectName("cb_vdd_principal");
    DBCODCTR = new TMappedComboBox(tsDados);
    DBCODCTR->setObjectName("DBCODCTR");
    ld->addWidget(new QLabel(QStringLiteral("Vendedor:"), tsDados), linha, 0);
    ld->addWidget(cb_apeven, linha, 1);
    ld->addWidget(new QLabel(QStringLiteral("Vendedor Principal:"), tsDados), linha, 2);
    ld->addWidget(cb_vdd_principal, linha, 3);
    ld->addWidget(new QLabel(QString::fromUtf8("Unidade de Negócios"), tsDados), linha, 4);
    ld->addWidget(DBCODCTR, linha++, 5);
    DBCMSIND = new QDoubleSpinBox(tsDados);
    DBCMSIND->setObjectName("DBCMSIND");
    DBCMSIND->setRange(0, 99);
    DBCMSIND->setSingleStep(1);
    DBCMSIND->setDecimals(2);
    ed_IndFil = new TMappedComboBox(tsDados);
    ed_IndFil->setObjectName("ed_IndFil");
    cd_Indicador = new QLineEdit(tsDados);
    cd_Indicador->setObjectName("cd_Indicador");
    cd_Indicador->setMaxLength(6);
    btIndicador = new QPushButton(QStringLiteral("..."), tsDados);
    btIndicador->setObjectName("btIndicador");
    btIndicador->setAutoDefault(false);
    edNomInd = Leitura(tsDados, "edNomInd");
    auto* indicador = new QHBoxLayout;
    indicador->addWidget(ed_IndFil, 1);
    indicador->addWidget(cd_Indicador);
    indicador->addWidget(btIndicador);
    indicador->addWidget(edNomInd, 2);
    ld->addWidget(new QLabel(QStringLiteral("Indicador:"), tsDados), linha, 0);
    ld->addLayout(indicador, linha, 1, 1, 3);
    ld->addWidget(new QLabel(QString::fromUtf8("% de comissão para indicador:"), tsDados), linha, 4);
    ld->addWidget(DBCMSIND, linha++, 5);
    // editingFinished also comes when the focus just passes through, so the code is compared with
    // the stored CODGUI first. It is padded as the key is: "123" becomes three blanks and 123.
    connect(cd_Indicador, &QLineEdit::editingFinished, this, [this] {
        const std::string codigo = Trim(TextOf(cd_Indicador));
        if (cd_Indicador->isEnabled() && Carregada() && !codigo.empty() &&
            PreencheEsquerda(codigo, U' ', 6) != dm_.Venda.FieldByName("CODGUI").AsString())
            AlteraIndicador(ed_IndFil->Value(), PreencheEsquerda(codigo, U' ', 6));
    });
    // Hands over an empty key, which leaves the choice to PesquisaIndicador.
    connect(btIndicador, &QPushButton::clicked, this, [this] { AlteraIndicador(std::string(), std::string()); });
    auto* gbDocumento = new QGroupBox(QString::fromUtf8("Documento para Cupons Fiscais de Venda ao Consumidor (Nota "
                                                        "Fiscal Paulista, Viva Nota, etc.)"),
                                      tsDados);
    gbDocumento->setObjectName("gbDocumento");
    auto* lgd = new QHBoxLayout(gbDocumento);
    ck_docnfp = new QCheckBox(QString::fromUtf8("Não exportar documento deste cliente"), gbDocumento);
    ck_docnfp->setObjectName("ck_docnfp");
    ed_docnfp = new TDbEdit(gbDocumento);
    ed_docnfp->setObjectName("ed_docnfp");
    ed_docnfp->SetDataField(&dm_.Venda, "DOCNFP");
    ed_docnfp->setMaxLength(14);
    // Digits only and at most 14; the empty text is valid too, so the field can be cleared.
    ed_docnfp->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,14}")), ed_docnfp));
    lgd->addWidget(ck_docnfp);
    lgd->addWidget(ed_docnfp, 1);
    ld->addWidget(gbDocumento, linha++, 0, 1, 6);
    ld->setRowStretch(linha, 1);
    // One handler for both lists; EscolheVendedor tells by the pointer which pair of fields to
    // write.
    for (TMappedComboBox* l : {cb_apeven, cb_vdd_principal})
        l->OnCloseUp = [this](TMappedComboBox& c, bool) { EscolheVendedor(&c); };
    // Closing the list without a value leaves CODCTR as it was.
    DBCODCTR->OnCloseUp = [this](TMappedComboBox& c, bool) {
        if (!Carregada() || c.Value().empty())
            return;
        // A field can be set only while the dataset is being edited. An edit already under way is
        // kept, together with the changes it holds; the other handlers follow the same pattern.
        if (dm_.Venda.State() == dsBrowse)
            dm_.Venda.Edit();
        dm_.Venda.FieldByName("CODCTR").SetAsString(c.Value());
    };
    // Waits for the end of the input, so the commission is worked out once and not at each step of
    // the spin box.
    connect(DBCMSIND, &QDoubleSpinBox::editingFinished, this, [this] { AlteraComissaoIndicador(DBCMSIND->value()); });
    connect(ck_docnfp, &QCheckBox::clicked, this, [this](bool pMarcado) { MarcaDocumentoConsumidor(pMarcado); });

    tsItens = Pagina(PageControl1, "tsItens", "&2 - Itens");
    auto* li = new QVBoxLayout(tsItens);
    // the lists edit the item cells in the grid
    const auto listaItem = [this](const char* pNome) {
        auto* c = new TMappedComboBox(tsItens);
        c->setObjectName(pNome);
        // Hidden and without a place in the layout: the grid shows three of these lists inside its
        // cells, while DBSITIPI and DBTRAIMP only lend their texts to TextoDominioItem.
        c->hide();
        return c;
    };
    DBCODENQ = listaItem("DBCODENQ");
    DBCODCES = listaItem("DBCODCES");
    DBUSUVDD = listaItem("DBUSUVDD");
    DBSITIPI = listaItem("DBSITIPI");
    DBTRAIMP = listaItem("DBTRAIMP");
    DBUSUVDD->OnCloseUp = [this](TMappedComboBox&, bool) { EscolheVendedorItem(); };
    gd_Itens = Grade(tsItens, "gd_Itens", &dm_.qrDin_Itens);
    gd_Itens->OnRowChanged = [this](TDbGrid&) { AtualizaItemAtual(); };
    // The names must be those of the grid's columns, because TextoDominioItem asks for the control
    // by the field's name.
    gd_Itens->AttachCellControl("USUVDD", DBUSUVDD);
    gd_Itens->AttachCellControl("CODENQ", DBCODENQ);
    gd_Itens->AttachCellControl("CODCES", DBCODCES);
    gd_Itens->SetCellColor([this](TDataSet& pItens, TField& pCampo) { return CorItem(pItens, pCampo); });
    gd_Itens->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& pTela, TField& pCampo, TGridDrawState) {
        TextoDominioItem(pTela, pCampo);
    };
    li->addWidget(gd_Itens);
    // The list is narrowed to the item's NCM when it opens and made whole again when it closes.
    // The two handlers belong together and pass the state through cestFiltrado_.
    DBCODCES->OnDropDown = [this](TMappedComboBox&) { CestDropDown(); };
    DBCODCES->OnCloseUp = [this](TMappedComboBox&, bool) { CestCloseUp(); };
    DBCODENQ->OnCloseUp = [this](TMappedComboBox& c, bool) {
        TDataSet& i = dm_.qrDin_Itens;
        if (!i.Active() || i.IsEmpty() || c.Value().empty())
            return;
        if (i.State() == dsBrowse)
            i.Edit();
        i.FieldByName("CODENQ").SetAsString(c.Value());
    };

    tsDocEletronico = Pagina(PageControl1, "tsDocEletronico", "&3 - Doc. Eletrônico");
    auto* le = new QGridLayout(tsDocEletronico);
    le->addWidget(new QLabel(QString::fromUtf8("Situação no SEFAZ:"), tsDocEletronico), 0, 0);
    DBFLGNFE = new TMappedComboBox(tsDocEletronico);
    DBFLGNFE->setObjectName("DBFLGNFE");
    DBFLGNFE->setEnabled(false);
    le->addWidget(DBFLGNFE, 0, 1);
    i = 1;
    for (const TCampoDados& c : kCamposEletronicos) {
        auto* e = new TDbEdit(tsDocEletronico);
        e->setObjectName(QString("DB") + c.Campo);
        e->SetDataField(&dm_.Venda, c.Campo);
        e->SetEditReadOnly(true);
        SetControlColor(e, clBtnFace);
        campos_.push_back(e);
        le->addWidget(new QLabel(QString::fromUtf8(c.Rotulo), tsDocEletronico), i, 0);
        le->addWidget(e, i++, 1);
    }
    le->setRowStretch(i, 1);

    tsObservacoes = Pagina(PageControl1, "tsObservacoes", "&4 - Observações");
    auto* lo = new QVBoxLayout(tsObservacoes);
    DBOBSERV = new TDbMemo(tsObservacoes);
    DBOBSERV->setObjectName("DBOBSERV");
    DBOBSERV->SetDataField(&dm_.Venda, "OBSERV");
    DBOBSFIS = new TDbMemo(tsObservacoes);
    DBOBSFIS->setObjectName("DBOBSFIS");
    DBOBSFIS->SetDataField(&dm_.Venda, "OBSFIS");
    lo->addWidget(new QLabel(QString::fromUtf8("Observação Registro"), tsObservacoes));
    lo->addWidget(DBOBSERV);
    lo->addWidget(new QLabel(QString::fromUtf8("Observação Fiscal"), tsObservacoes));
    lo->addWidget(DBOBSFIS);

    tsParcelas = Pagina(PageControl1, "tsParcelas", "&5 - Parcelas");
    auto* lp = new QVBoxLayout(tsParcelas);
    gd_Parcelas = Grade(tsParcelas, "gd_Parcelas", &dm_.qrDin_Parcelas);
    // Moving to another instalment changes the panel below to that instalment's cheque or account
    // entries.
    gd_Parcelas->OnRowChanged = [this](TDbGrid&) { AplicaParcela(); };
    lp->addWidget(gd_Parcelas, 1);
    pnPagamento = new QWidget(tsParcelas);
    pnPagamento->setObjectName("pnPagamento");
    auto* lpg = new QVBoxLayout(pnPagamento);
    lpg->setContentsMargins(0, 0, 0, 0);
    pcPagamento = new QTabWidget(pnPagamento);
    pcPagamento->setObjectName("pcPagamento");
    tsCheques = Pagina(pcPagamento, "Cheques", "Cheques");
    tsContaCorrente = Pagina(pcPagamento, "ContaCorrente", "Conta Corrente");
    gd_Cheques = Grade(tsCheques, "gd_Cheques", &dm_.qrCheques);
    (new QVBoxLayout(tsCheques))->addWidget(gd_Cheques);
    gd_Lanca = Grade(tsContaCorrente, "gd_Lanca", &dm_.qrLanca);
    auto* lcc = new QVBoxLayout(tsContaCorrente);
    auto* tipo = new QHBoxLayout;
    cbTipCCC = new TMappedComboBox(tsContaCorrente);
    cbTipCCC->setObjectName("cbTipCCC");
    cbTipCCC->OnCloseUp = [this](TMappedComboBox&, bool) { EscolheTipoLancamento(); };
    tipo->addWidget(new QLabel(QStringLiteral("Tipo Conta Corrente:"), tsContaCorrente));
    tipo->addWidget(cbTipCCC, 1);
    lcc->addLayout(tipo);
    lcc->addWidget(gd_Lanca);
    lpg->addWidget(pcPagamento);
    lp->addWidget(pnPagamento, 1);

    tsPersonalizado = Pagina(PageControl1, "tsPersonalizado", "&6 - Personalizado");
    pnPersonalizado = new TRecordViewPanel(tsPersonalizado);
    pnPersonalizado->setObjectName("pnPersonalizado");
    pnPersonalizado->SetReadOnly(true);
    (new QVBoxLayout(tsPersonalizado))->addWidget(pnPersonalizado);

    tsAlteracoes = Pagina(PageControl1, "tsAlteracoes", "&7 - Alterações");
    auto* la = new QVBoxLayout(tsAlteracoes);
    gd_Log = Grade(tsAlteracoes, "gd_Log", &dm_.qr_Log);
    auto* msglog = new TDbMemo(tsAlteracoes);
    msglog->setObjectName("DBMSGLOG");
    msglog->SetDataField(&dm_.qr_Log, "MSGLOG");
    msglog->SetEditReadOnly(true);
    la->addWidget(gd_Log, 2);
    la->addWidget(msglog, 1);

    tsAutorizacoes = Pagina(PageControl1, "tsAutorizacoes", "&8 - Autorizações");
    gd_Aut = Grade(tsAutorizacoes, "gd_Aut", &dm_.qr_Aut);
    (new QVBoxLayout(tsAutorizacoes))->addWidget(gd_Aut);

    tsOperacoes = Pagina(PageControl1, "tsOperacoes", "&9 - Operações");
    auto* lop = new QVBoxLayout(tsOperacoes);
    gd_Ope = Grade(tsOperacoes, "gd_Ope", &dm_.qr_Ope);
    lop->addWidget(gd_Ope, 2);
    for (const char* campo : {"TIPOPE", "DOCUME"}) {
        auto* m = new TDbMemo(tsOperacoes);
        m->setObjectName(QString("DB") + campo);
        m->SetDataField(&dm_.qr_Ope, campo);
        m->SetEditReadOnly(true);
        lop->addWidget(m, 1);
    }

    tsVendedores = Pagina(PageControl1, "tsVendedores", "Vendedores");
    auto* lvd = new QVBoxLayout(tsVendedores);
    auto* botoesVendedor = new QHBoxLayout;
    btIncluiVendedor = new QPushButton(QStringLiteral("Inclui"), tsVendedores);
    btIncluiVendedor->setObjectName("btIncluiVendedor");
    btIncluiVendedor->setToolTip(QStringLiteral("Incluir item de grade"));
    btExcluiVendedor = new QPushButton(QStringLiteral("Exclui"), tsVendedores);
    btExcluiVendedor->setObjectName("btExcluiVendedor");
    btExcluiVendedor->setToolTip(QStringLiteral("Excluir item de grade"));
    DBCHAVE_VEN = new TMappedComboBox(tsVendedores);
    DBCHAVE_VEN->setObjectName("DBCHAVE_VEN");
    for (QPushButton* b : {btIncluiVendedor, btExcluiVendedor}) {
        b->setAutoDefault(false);
        botoesVendedor->addWidget(b);
    }
    botoesVendedor->addWidget(new QLabel(QStringLiteral("Vendedor:"), tsVendedores));
    botoesVendedor->addWidget(DBCHAVE_VEN, 1);
    lvd->addLayout(botoesVendedor);
    gd_Vendedores = Grade(tsVendedores, "gd_Vendedores", &dm_.qrVendedores);
    // The list follows the current row and is emptied when there is none, so it does not go on
    // showing a seller of a former row.
    gd_Vendedores->OnRowChanged = [this](TDbGrid&) {
        TDataSet& d = dm_.qrVendedores;
        DBCHAVE_VEN->SetValue(d.Active() && !d.IsEmpty() ? d.FieldByName("CHAVE").AsString() : std::string());
    };
    lvd->addWidget(gd_Vendedores);
    connect(btIncluiVendedor, &QPushButton::clicked, this, [this] { IncluiVendedor(); });
    connect(btExcluiVendedor, &QPushButton::clicked, this, [this] { ExcluiVendedor(); });
    DBCHAVE_VEN->OnCloseUp = [this](TMappedComboBox&, bool) { EscolheVendedorExtra(); };

    tsVendasFaturadas = Pagina(PageControl1, "tsVendasFaturadas", "Vendas Faturadas");
    gd_VendasFaturadas = Grade(tsVendasFaturadas, "gd_VendasFaturadas", &dm_.qrVendasFaturadas);
    (new QVBoxLayout(tsVendasFaturadas))->addWidget(gd_VendasFaturadas);

    tsCarta = Pagina(PageControl1, "tsCarta", "Carta de Correção Eletrônica");
    auto* lc = new QVBoxLayout(tsCarta);
    auto* botoesCarta = new QHBoxLayout;
    // Both buttons answer with the same message; nothing is written or printed from this page.
    for (const char* b : {"Inclui", "Imprimir Carta"}) {
        auto* bt = new QPushButton(QString::fromUtf8(b), tsCarta);
        bt->setAutoDefault(false);
        connect(bt, &QPushButton::clicked, this, [] {
            ExibeMensagem("Opção disponível apenas no sistema de retaguarda.", "Erro", TTipoMensagem::Erro);
        });
        botoesCarta->addWidget(bt);
    }
    botoesCarta->addStretch();
    lc->addLayout(botoesCarta);
    gd_Carta = Grade(tsCarta, "gd_Carta", &dm_.qrCartaConsulta);
    lc->addWidget(gd_Carta, 2);
    auto* textoCarta = new TDbMemo(tsCarta);
    textoCarta->setObjectName("DBTEXTOC");
    textoCarta->SetDataField(&dm_.qrCartaConsulta, "TEXTOC");
    textoCarta->SetEditReadOnly(true);
    lc->addWidget(textoCarta, 1);

    // These columns are fixed. Those of gd_Itens and gd_Parcelas are set at each load, once their
    // results are open.
    Colunas(gd_Log, kColunasLog);
    Colunas(gd_Aut, kColunasAut);
    Colunas(gd_Ope, kColunasOpe);
    Colunas(gd_VendasFaturadas, kColunasFaturadas);
    Colunas(gd_Carta, kColunasCarta);
    Colunas(gd_Cheques, kColunasCheques);
    Colunas(gd_Lanca, kColunasLanca);
    Colunas(gd_Vendedores, kColunasVendedores);

    // the customer, the addresses and the vehicle below the tabs
    auto* cliente = new QGridLayout;
    Edfilcli = new TMappedComboBox(this);
    Edfilcli->setObjectName("Edfilcli");
    Maskcli = new QLineEdit(this);
    Maskcli->setObjectName("Maskcli");
    Maskcli->setMaxLength(6);
    btCliente = new QPushButton(QStringLiteral("..."), this);
    btCliente->setObjectName("btCliente");
    btCliente->setAutoDefault(false);
    btCliente->setFixedWidth(30);
    Maskcli->setFixedWidth(80);
    edNomCli = Leitura(this, "edNomCli");
    edUltNom = Leitura(this, "edUltNom");
    cliente->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    cliente->addWidget(Edfilcli, 0, 1);
    cliente->addWidget(Maskcli, 0, 2);
    cliente->addWidget(btCliente, 0, 3);
    cliente->addWidget(edNomCli, 0, 4);
    cliente->addWidget(edUltNom, 0, 5);
    cbEndEnt = new QComboBox(this);
    cbEndEnt->setObjectName("cbEndEnt");
    cbEndCob = new QComboBox(this);
    cbEndCob->setObjectName("cbEndCob");
    cbEndFat = new QComboBox(this);
    cbEndFat->setObjectName("cbEndFat");
    cliente->addWidget(new QLabel(QStringLiteral("Entrega:"), this), 1, 0);
    cliente->addWidget(cbEndEnt, 1, 1, 1, 5);
    cliente->addWidget(new QLabel(QString::fromUtf8("Cobrança:"), this), 2, 0);
    cliente->addWidget(cbEndCob, 2, 1, 1, 5);
    cliente->addWidget(new QLabel(QStringLiteral("Faturamento:"), this), 3, 0);
    cliente->addWidget(cbEndFat, 3, 1, 1, 5);
    edPlaca = Leitura(this, "edPlaca");
    edKm = Leitura(this, "edKm");
    cliente->addWidget(new QLabel(QStringLiteral("Placa:"), this), 4, 0);
    cliente->addWidget(edPlaca, 4, 1);
    cliente->addWidget(new QLabel(QStringLiteral("Km:"), this), 4, 2);
    cliente->addWidget(edKm, 4, 3);
    cliente->setColumnStretch(4, 2);
    cliente->setColumnStretch(5, 1);
    raiz->addLayout(cliente);

    connect(EdECF, &QLineEdit::editingFinished, this, [this] { EdECFExit(); });
    // Ignored during a load, when the focus may move on its own. The code is padded to the six
    // characters of the key.
    connect(Maskcli, &QLineEdit::editingFinished, this, [this] {
        if (Maskcli->isEnabled() && !carregando_ && Carregada())
            AlteraCliente(Edfilcli->Value(), PreencheEsquerda(Trim(TextOf(Maskcli)), U' ', 6));
    });
    // With an empty key AlteraCliente goes on to the partner search when its look-up finds no row.
    connect(btCliente, &QPushButton::clicked, this, [this] { AlteraCliente(std::string(), std::string()); });
    // activated comes only from a choice of the user, so filling the lists in code does not write
    // address fields.
    for (QComboBox* l : {cbEndEnt, cbEndCob, cbEndFat})
        connect(l, &QComboBox::activated, this, [this, l] { EscolheEndereco(l); });
    // Digits only, without a limit on their number, so a length has to be checked elsewhere if it
    // matters.
    for (const char* c : {"CHAVEA", "CHVCAN", "SATCAN"})
        if (TDbEdit* e = Campo(c))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    // Loads once the focus has left the field. editingFinished can also arrive while the field
    // still has it, and then nothing happens. carregando_ keeps the focus changes around the
    // search from starting another load.
    connect(Ednota, &QLineEdit::editingFinished, this, [this] {
        if (!carregando_ && Ednota->hasFocus() == false)
            Carrega();
    });
    Ednota->installEventFilter(this);
    connect(btBusca, &QPushButton::clicked, this, [this] { Busca(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { Desfaz(); });
    // The print flag is set before Grava, which reads it after the commit. F12 calls Grava without
    // setting it and so follows the last choice, or the default of showEvent.
    connect(btOk, &QPushButton::clicked, this, [this] {
        imprimeAposGravar_ = false;
        Grava();
    });
    // Read by the menu through Menu->DataSet; showEvent opens it afresh before it rebuilds the
    // menu.
    qr_CFG.SetConnection(&dm_.Conexao());
    qr_CFG.Name = "qr_CFG";
    qr_CFG.SQL().SetText("SELECT RBPATH FROM KV_CFG");
    TRBMenuItem& salva = Menu->Items().Add("Salva", "Salva");
    salva.OnClick = [this](TRBMenuItem&) {
        imprimeAposGravar_ = false;
        Grava();
    };
    TRBMenuItem& imprime = Menu->Items().Add("SalvaeImprime", "Salva e Imprime");
    // The two entries differ in alfabetica_ only, which ImprimeSegundaVia hands to
    // ConfigRelatorio.
    imprime.Add("Padrao", "Padrão").OnClick = [this](TRBMenuItem&) {
        imprimeAposGravar_ = true;
        alfabetica_ = false;
        Grava();
    };
    imprime.Add("Alfabetica", "Alfabética").OnClick = [this](TRBMenuItem&) {
        imprimeAposGravar_ = true;
        alfabetica_ = true;
        Grava();
    };
    Menu->SetRBIniVar("NOTAS");
    // Must stay the first entry: ImprimeSegundaVia takes RBList[0] as the root when no template
    // was chosen.
    Menu->RBList.Add("<< RAIZ >>=\\SEGVIA\\");
    Menu->DataSet = &qr_CFG;
    Menu->OnRBEventItem = [this](TRBMenuItem&) {
        modeloEscolhido_ = Menu->CaminhoEscolhido();
        Grava();
    };
    connect(btnFinanceiro, &QPushButton::clicked, this, [this] { Financeiro(); });
    connect(gd_Parcelas->View(), &QAbstractItemView::doubleClicked, this, [this] { DetalhesCheque(); });
    // The one grid that is edited cell by cell. It is opened as a whole here, and
    // AplicaRegraLancamentos locks its columns again for each row.
    gd_Lanca->SetReadOnly(false);
    gd_Lanca->SetEditing(true);
    gd_Lanca->SetRowSelect(false);
    gd_Lanca->OnRowChanged = [this](TDbGrid&) { AplicaRegraLancamentos(); };
    const std::pair<QRadioButton*, TModoKit> modos[] = {
        {rbItens, mkItens}, {rbHeaders, mkHeaders}, {rbImpresso, mkImpresso}};
    // A change of mode makes two buttons emit toggled; only the one that goes on may call
    // MudaModoKit.
    for (const auto& [botao, modo] : modos)
        connect(botao, &QRadioButton::toggled, this, [this, modo](bool pMarcado) {
            if (pMarcado)
                MudaModoKit(modo);
        });
    // clicked comes from the user only, so showing a document's IMPRIM in the box does not write
    // the field back.
    connect(CB_IMPRIM, &QCheckBox::clicked, this, [this](bool pMarcado) {
        if (!Carregada())
            return;
        if (dm_.Venda.State() == dsBrowse)
            dm_.Venda.Edit();
        dm_.Venda.FieldByName("IMPRIM").SetAsString(pMarcado ? "T" : "F");
        btDesfaz->setEnabled(true);
    });

    // the form sees the keys first (F4, F12, Esc, Enter); as an MDI child it watches its own controls' keys
    qApp->installEventFilter(this);

    dmDominio().CarregaComboPadrao(*cbTipCCC, 73);
    multiplosVendedores_ = dm_.MultiplosVendedores();
    // removeTab takes the page out of the tabs but does not delete it, so DesabilitaEditaveis can
    // still reach its controls.
    if (!multiplosVendedores_)
        PageControl1->removeTab(PageControl1->indexOf(tsVendedores));
    // Comes after all the controls exist, because it walks through those of each part of the
    // window.
    Reinicia();
    resize(1000, 640);
}

// A window can be destroyed without a close event, for example together with its parent, and then
// its datasets are closed only here.
TFrmConNot::~TFrmConNot() {
    dm_.FechaTudo();
}

// An open result without a row counts as not loaded. The handlers ask this before they read or set
// fields of Venda.
bool TFrmConNot::Carregada() const {
    return dm_.Venda.Active() && !dm_.Venda.IsEmpty();
}

// Runs at each showing, so that the lists hold the codes of that moment. What the user had in the
// branch and series boxes is carried over.
void TFrmConNot::Prepara() {
    // Read before the list is loaded again and set back after it; when it is empty the session's
    // branch is proposed.
    const std::string filial = Edfilial->Value();
    dmDominio().CarregaComboPadrao(*Edfilial, 31);
    Edfilial->SetValue(filial.empty() ? Sessao().FilialAtual : filial);
    dmDominio().CarregaComboPadrao(*Edfilcli, 31);
    dmDominio().CarregaComboPadrao(*cb_apeven, 55);
    dmDominio().CarregaComboPadrao(*cb_vdd_principal, 55);
    dmDominio().CarregaComboPadrao(*DBCODCTR, 38);
    dmDominio().CarregaComboPadrao(*DBCODENQ, 161);
    dmDominio().CarregaComboPadrao(*DBUSUVDD, 55);
    dmDominio().CarregaComboPadrao(*DBCHAVE_VEN, 55);
    dmDominio().CarregaComboPadrao(*ed_IndFil, 31);
    dmDominio().CarregaComboPadrao(*DBCODCES, 164);
    // The CEST list has just been loaded whole, so the flag must say so, or the next closing would
    // load it once more.
    cestFiltrado_ = false;
    dmDominio().CarregaCombo(*DBSITIPI, 158, "CODARQ = 'PRO' AND NOMCPO = 'SITIPI'");
    dmDominio().CarregaCombo(*DBTRAIMP, 156, "CODARQ = 'IVE' AND NOMCPO = 'TRAIMP'");
    dmDominio().CarregaCombo(*DBFLGNFE, 156, "CODARQ = 'VEN' AND NOMCPO = 'FLGNFE'");
    PageControl1->setCurrentIndex(0);
    // clear() empties the editor of the box too, so the typed series is saved and put back.
    const QString serie = cb_Serie->currentText();
    cb_Serie->clear();
    for (const std::string& s : dm_.Series())
        cb_Serie->addItem(QString::fromStdString(s));
    cb_Serie->setEditText(serie);
    pnPagamento->hide();
    PageControl1->setTabVisible(PageControl1->indexOf(tsVendasFaturadas), false);
}

// "7" becomes "007". An empty field stays empty, so that leaving it does not turn it into an ECF
// of zeros.
void TFrmConNot::EdECFExit() {
    const std::string ecf = Trim(TextOf(EdECF));
    if (!ecf.empty())
        EdECF->setText(QString::fromStdString(PreencheEsquerda(ecf, U'0', 3)));
}

// Empties the key first, so that LocalizaNota starts without one instead of with the key of the
// last document.
void TFrmConNot::Busca() {
    Edfilial->setCurrentIndex(-1);
    cb_Serie->setEditText(QString());
    EdECF->clear();
    Ednota->clear();
    Carrega();
}

// True only when a document is open and shown. LocalizaNota receives the typed key and also
// supplies the CRO; the key it leaves in the variables, not the typed one, goes back to the
// controls and is opened. When it declines, the data module has not been touched yet.
bool TFrmConNot::Carrega() {
    carregando_ = true;
    // Its destructor clears the flag on each way out, early returns and exceptions included. A
    // flag left set would block the later loads.
    struct TFim {
        bool& b;
        ~TFim() { b = false; }
    } fim{carregando_};
    std::string filial = Edfilial->Value();
    // The series is filled on the right to two characters and the number on the left to six: "1"
    // becomes "1" and a blank, "123" becomes three blanks and 123.
    std::string serie = PreencheDireita(Trim(cb_Serie->currentText().toStdString()), U' ', 2);
    std::string ecf = TextOf(EdECF);
    std::string numero = PreencheEsquerda(Trim(TextOf(Ednota)), U' ', 6);
    int cro = 0;
    if (!frmLocalizaNF().LocalizaNota(filial, serie, ecf, numero, cro))
        return false;
    Edfilial->SetValue(filial);
    cb_Serie->setEditText(QString::fromStdString(Trim(serie)));
    EdECF->setText(QString::fromStdString(ecf));
    Ednota->setText(QString::fromStdString(Trim(numero)));
    // Trimmed and padded once more, so the key has the stored widths whatever form LocalizaNota
    // left it in.
    if (!dm_.AbreVenda(filial, PreencheDireita(Trim(serie), U' ', 2), ecf, PreencheEsquerda(Trim(numero), U' ', 6),
                       cro)) {
        ExibeMensagem("Esta nota não existe!", "Aviso", TTipoMensagem::Aviso);
        Reinicia();
        return false;
    }
    TDataSet& v = dm_.Venda;
    for (const char* c :
         {"VLRNOT", "VLRLIQ", "DESCON", "DESCONTO_PER", "DESCONTO_VAL", "BASUBS1", "SUBSTT1", "CMSIND_PER"})
        DefineFormatoCampo(v.FieldByName(c), 10, 2, false, 0);
    DefineFormatoCampo(v.FieldByName("VLRSEG1"), 10, 2, false, 0);
    for (const char* c : {"VLRFRE1", "VLRADU"})
        DefineFormatoCampo(v.FieldByName(c), 12, 2, false, 0);
    // Nothing is painted while the pages fill. Both the normal end and the catch must turn
    // painting on again, and the catch does so before its message, or the window would stay frozen
    // behind it.
    setUpdatesEnabled(false);
    try {
        CarregaDocumento();
    } catch (const std::exception& e) {
        setUpdatesEnabled(true);
        ExibeMensagem(std::string("Erro ao abrir nota fiscal.") + "\n\r" + e.what(), "Erro", TTipoMensagem::Erro);
        // Part of the pages may already show the new document, so the data is closed and the
        // screen emptied instead of leaving a mixture.
        dm_.FechaTudo();
        MostraVazio();
        Edfilial->setFocus();
        return false;
    }
    setUpdatesEnabled(true);
    return true;
}

// The order matters. The entries are scanned before the customer is opened or locked, and the
// indicator is opened before HabilitaEditaveis shows its name. MostraCampos comes late, because
// earlier steps may have changed Venda. An exception from one of the steps ends in Carrega, which
// empties the screen.
void TFrmConNot::CarregaDocumento() {
    TDbDataSet& v = dm_.Venda;
    // 1. the items and the related-billing line
    ExibeItens();
    AdicionaNotaRelacionada();
    // 2. instalments, operations, extra sellers
    dm_.AbreParcelas();
    dm_.AbreOperacoes();
    DefineFormatoCampo(dm_.qr_Ope.FieldByName("VLROPE"), 16, 2, true, 0);
    dm_.AbreVendedores();
    // 3. the three address lists
    PreparaEndereco(cbEndEnt, dm_.qrEndEnt, "FILENT", "ENDENT");
    PreparaEndereco(cbEndFat, dm_.qrEndFat, "FILFAT", "ENDFAT");
    PreparaEndereco(cbEndCob, dm_.qrEndCob, "FILCOB", "ENDCOB");
    // 4. instalment formats
    for (const char* c : {"Vlr. Pago", "Vlr. Parcela", "Vlr. Corrigido", "Vlr. Desconto"})
        if (TField* f = dm_.qrDin_Parcelas.FindField(c))
            DefineFormatoCampo(*f, 10, 2, false, 0);
    // Hidden, yet needed in the result: AplicaParcela builds its filters from these columns, and
    // DetalhesCheque finds the cheque by SEQCHE.
    for (const char* c : {"CODFIL", "SEQCHE", "NUMPAR", "SEQAUX", "SUBAUX"})
        if (TField* f = dm_.qrDin_Parcelas.FindField(c))
            f->SetVisible(false);
    gd_Parcelas->ApplySelected();
    // 5. the customisable row and, for series "CC", the billed sales
    dm_.AbreNotaTP();
    const bool faturadas = Trim(v.FieldByName("CODSER").AsString()) == "CC";
    PageControl1->setTabVisible(PageControl1->indexOf(tsVendasFaturadas), faturadas);
    if (faturadas) {
        dm_.AbreVendasFaturadas();
        for (const char* c : {"VLRLIQ", "VLRNOT", "DESCON"})
            DefineFormatoCampo(dm_.qrVendasFaturadas.FieldByName(c), 10, 2, false, 0);
    }
    // 6. the customisable panel
    ConfiguraPainelRegistro(dm_.Conexao(), "PVEN", *pnPersonalizado, dm_.qrNotaTP, "CODFIL,SEQUEN,");
    // 7. cheques and entries
    dm_.AbreCheques();
    dm_.AbreLancamentos();
    // Settled once for the whole document, because AplicaParcela later filters the entries by
    // instalment and a "P" outside the current one would go unseen.
    possuiStatusP_ = false;
    for (dm_.qrLanca.First(); !dm_.qrLanca.Eof(); dm_.qrLanca.Next())
        possuiStatusP_ = possuiStatusP_ || dm_.qrLanca.FieldByName("STATUS").AsString() == "P";
    dm_.qrLanca.First();
    DefineFormatoCampo(dm_.qrLanca.FieldByName("VLRLAN"), 10, 2, true, 0);
    AplicaRegraLancamentos();
    // 8. the customer may change with permission 195 and no entry of status "P"
    const bool alteraCliente = Sessao().Permitido(kPermissaoAlterarCliente) && !possuiStatusP_;
    HabilitaCliente(alteraCliente);
    if (alteraCliente && v.State() == dsBrowse)
        v.Edit();
    // 9. the payment panel
    MostraPagamento();
    // 10. log, authorisations, indicator
    dm_.AbreLog();
    dm_.AbreAutorizacoes();
    // HabilitaEditaveis reads the indicator's name from the result opened here, so this cannot
    // move below it.
    dm_.AbreIndicador(v.FieldByName("FILGUI").AsString(), v.FieldByName("CODGUI").AsString());
    // 11. the correction letters when the database offers them
    const bool cartas = ExisteFuncaoBanco(dm_.Conexao(), "CEE");
    tsCarta->setEnabled(cartas);
    if (cartas)
        dm_.AbreCartas();
    else
        dm_.qrCartaConsulta.Close();
    // 12. what the permissions and the model let the user change
    HabilitaEditaveis();
    // 13. the address lists follow the (unchanged) customer
    for (QComboBox* l : {cbEndEnt, cbEndCob, cbEndFat})
        if (l->count() > 0) {
            l->setEnabled(true);
            SetControlColor(l, clInfoBk);
        }
    // 14. what a loaded document shows
    clienteLido_ = v.FieldByName("FILCLI").AsString() + v.FieldByName("CODCLI").AsString();
    MostraCampos();
    PageControl1->setCurrentIndex(0);
    CB_IMPRIM->setEnabled(true);
    // CorItem and AtualizaItemAtual take an enabled btOk as leave to edit the items, so it must be
    // set before the call to AtualizaItemAtual below.
    btOk->setEnabled(true);
    btnFinanceiro->setEnabled(true);
    dm_.qrDin_Itens.First();
    AtualizaItemAtual();
    for (TDbMemo* m : {DBOBSERV, DBOBSFIS}) {
        m->setEnabled(true);
        m->SetEditReadOnly(false);
        SetControlColor(m, clInfoBk);
    }
}

// Opens the items in the current kit mode and builds the grid's columns anew from the result. It
// runs at each load, since MudaModoKit loads the document again after changing the mode.
void TFrmConNot::ExibeItens() {
    dm_.AbreItens(modoKit_);
    TDataSet& i = dm_.qrDin_Itens;
    for (const char* c : {"Valor~Item", "Valor Item~não Totalizável", "Valor Líquido~Proporcional", "Valor~Unitário"})
        DefineFormatoCampo(i.FieldByName(c), 10, 2, false, 0);
    DefineFormatoCampo(i.FieldByName("COMIND"), 9, 2, false, 0);
    for (const char* c : {"BAS_II", "VLR_II", "VLRADU", "VLRPISCRE", "VLRCOFCRE", "VLRANT"})
        DefineFormatoCampo(i.FieldByName(c), 12, 2, false, 0);
    for (const char* c : {"PERPISCRE", "PERCOFCRE", "VLR_CM", "VLRCMG"})
        DefineFormatoCampo(i.FieldByName(c), 12, 4, false, 0);
    // what the users look at first, then every other column of the list; the key columns stay out of sight
    gd_Itens->Selected().Clear();
    for (const char* c : kColunasItens)
        gd_Itens->Selected().Add(std::string(c) + "\tT");
    for (const char* c : kColunasItensEditaveis)
        gd_Itens->Selected().Add(c);
    for (const char* c : kColunasItensDominio)
        gd_Itens->Selected().Add(std::string(c) + "\tT");
    // Cuts an entry at its first tab, which leaves the field name: "SITIPI", a tab and the rest
    // gives "SITIPI".
    const auto nomeDe = [](const char* c) { return std::string(c).substr(0, std::string(c).find('\t')); };
    // A column found in none of the lists is appended with width 12 and its own name as the title,
    // so a new column of the query shows up without a change here.
    for (int n = 0; n < i.FieldCount(); ++n) {
        TField& f = i.Fields(n);
        const std::string nome = f.FieldName();
        bool listado = false;
        for (const char* c : kColunasItens)
            listado = listado || nomeDe(c) == nome;
        for (const char* c : kColunasItensEditaveis)
            listado = listado || nomeDe(c) == nome;
        for (const char* c : kColunasItensDominio)
            listado = listado || nomeDe(c) == nome;
        for (const char* c : {"CODFIL", "SEQUEN", "NUMITE", "FILVDD", "CODVDD", "APEVDD"})
            listado = listado || nome == c;
        if (!listado)
            gd_Itens->Selected().Add(nome + "\t12\t" + nome + "\tT");
    }
    gd_Itens->ApplySelected();
}

namespace {

// The IPI legal-framework ranges by IPI situation (exclusive bounds), in the order they are checked.
struct TFaixaIPI {
    // Two situation codes that share one range of framework codes.
    int Situacao1, Situacao2;
    int Minimo, Maximo;
    const char* Texto;
};
// Since the bounds are exclusive, 300 and 400 admit 301 to 399. Situation 2 or 52 with framework
// 350 fits, with 300 or 999 it does not. A situation that is not in the table is not tested.
constexpr TFaixaIPI kFaixasIPI[] = {
    {2, 52, 300, 400, "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: "},
    {4, 54, 0, 100, "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade no Item: "},
    {5, 55, 100, 200, "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão no Item: "},
};

} // namespace

// Returns one line for each item whose framework does not fit its situation, and an empty text
// when there is nothing to object to; Grava stops on a text that is not empty. Items without
// CODENQ are passed over.
std::string TFrmConNot::IncompatibilidadesIPI(TDataSet& pItens) {
    std::string linhas;
    if (!pItens.Active())
        return linhas;
    // The scan moves the cursor the grid shows, so the user's row is remembered and restored at
    // the end.
    const TBookmark marca = pItens.GetBookmark();
    for (pItens.First(); !pItens.Eof(); pItens.Next()) {
        const std::string codigo = Trim(pItens.FieldByName("CODENQ").AsString());
        if (codigo.empty())
            continue;
        const int situacao = StrToIntDef(Trim(pItens.FieldByName("SITIPI").AsString()), 0);
        // Text that is no number counts as 0, which lies outside all three ranges, so such a code
        // is reported for the listed situations.
        const int enquadramento = StrToIntDef(codigo, 0);
        for (const TFaixaIPI& f : kFaixasIPI)
            if ((situacao == f.Situacao1 || situacao == f.Situacao2) &&
                !(enquadramento > f.Minimo && enquadramento < f.Maximo))
                linhas += std::string("\r\n") + f.Texto + pItens.FieldByName("NUMITE").AsString();
    }
    if (pItens.BookmarkValid(marca))
        pItens.GotoBookmark(marca);
    return linhas;
}

// Tells Grava through pReabre whether the commissions must be reopened, and returns false when
// that is not allowed any more. A save that touches neither sellers nor indicator passes without
// asking the database about paid commissions.
bool TFrmConNot::VerificaComissoes(bool& pReabre) {
    TDataSet& v = dm_.Venda;
    auto junta = [&v](const char* a, const char* b) {
        return v.FieldByName(a).AsString() + v.FieldByName(b).AsString();
    };
    // Compares the fields with the OLD_ columns the document was read with. A seller changed and
    // then set back counts as unchanged, while for the extra sellers a pending change is enough.
    pReabre = junta("FILVEN", "CODVEN") != junta("OLD_FILVEN", "OLD_CODVEN") ||
              junta("FILVDP", "CODVDP") != junta("OLD_FILVDP", "OLD_CODVDP") ||
              junta("FILGUI", "CODGUI") != junta("OLD_FILGUI", "OLD_CODGUI") ||
              v.FieldByName("CMSIND").AsString() != v.FieldByName("OLD_CMSIND").AsString() ||
              (dm_.qrVendedores.Active() && dm_.qrVendedores.UpdatesPending());
    if (pReabre && dm_.ComissoesPagas() > 0) {
        ExibeMensagem(
            std::string("Não é permitido alterar os vendedores/indicador dessa venda porque existem comissões "
                        "já pagas ou autorizadas.") +
                "\r\n" + "Verifique em Principal->A Pagar->Comissões",
            "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    return true;
}

// Needs a document number, a type and a value in each entry, tested in that order. The scan stops
// at the first entry that lacks one, and its message is the only one shown.
bool TFrmConNot::VerificaLancamentos() {
    TDataSet& l = dm_.qrLanca;
    if (!l.Active() || l.IsEmpty())
        return true;
    // The panel may be showing the entries of one instalment only. The filter is lifted so that
    // the others are checked as well, and then put back.
    const bool filtrado = l.Filtered();
    l.SetFiltered(false);
    const char* aviso = nullptr;
    for (l.First(); !l.Eof() && !aviso; l.Next()) {
        if (Trim(l.FieldByName("NUMDOC").AsString()).empty())
            aviso = "Existem lançamentos em conta corrente sem um número de documento definido";
        else if (l.FieldByName("TIPCCC").IsNull())
            aviso = "Existem lançamentos em conta corrente sem um tipo de conta definido";
        else if (l.FieldByName("VLRLAN").IsNull())
            aviso = "Existem lançamentos em conta corrente sem um valor definido";
    }
    l.SetFiltered(filtrado);
    if (aviso) {
        ExibeMensagem(aviso, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    return true;
}

// Steps 2 to 6 and 9, 10: the warnings that stop the save with nothing written.
bool TFrmConNot::VerificaGravacao() {
    TDataSet& v = dm_.Venda;
    const bool carregada = Carregada();
    if (!carregada || Trim(v.FieldByName("FILCLI").AsString()).empty() ||
        Trim(v.FieldByName("CODCLI").AsString()).empty()) {
        ExibeMensagem("Informe os dados do cliente", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // clienteLido_ holds branch and code as they were loaded. The addresses are demanded only when
    // the customer was exchanged, so a document stored without them can still be corrected.
    const bool outroCliente = v.FieldByName("FILCLI").AsString() + v.FieldByName("CODCLI").AsString() != clienteLido_;
    if (outroCliente &&
        (cbEndEnt->currentText().isEmpty() || cbEndCob->currentText().isEmpty() || cbEndFat->currentText().isEmpty())) {
        ExibeMensagem("Informe os endereços do cliente", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    if (Trim(v.FieldByName("FILVEN").AsString() + v.FieldByName("CODVEN").AsString()).empty()) {
        ExibeMensagem("Informe o vendedor!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // The indicator is optional; refused is a branch without a code, which would store half a key.
    if (!Trim(v.FieldByName("FILGUI").AsString()).empty() && Trim(v.FieldByName("CODGUI").AsString()).empty()) {
        ExibeMensagem("Informe o código do indicador!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // Compares the texts on show and not the keys, so two address records that read alike count as
    // the same address.
    if (cbEndEnt->currentText() != cbEndFat->currentText() && Trim(v.FieldByName("OBSFIS").AsString()).empty()) {
        ExibeMensagem("Endereço de entrega diferente do endereço de fatura, Favor preencher o Campo Observação fiscal!",
                      "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    return true;
}

// True only after the commit. A check that fails ends the save before the transaction starts, and
// a failed write is rolled back; in both cases the document stays open with its edits. The steps
// are numbered across this method and VerificaGravacao.
bool TFrmConNot::Grava() {
    // 1. the edit of the current control is posted
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w)) {
        // When the save is started by a key, the focus has not left the control and its text may
        // not have reached the field yet.
        if (auto* e = dynamic_cast<TDbEdit*>(w))
            e->UpdateRecord();
        if (auto* m = dynamic_cast<TDbMemo*>(w))
            m->UpdateRecord();
    }
    for (TDbMemo* m : {DBOBSERV, DBOBSFIS})
        if (m->isEnabled())
            m->UpdateRecord();
    if (!VerificaGravacao())
        return false;
    // 7. the extra seller being edited
    if (multiplosVendedores_ && dm_.qrVendedores.Active() && IsEditing(dm_.qrVendedores))
        dm_.qrVendedores.Post();
    // 8. commissions already paid or authorised refuse a change of sellers
    bool reabre = false;
    if (!VerificaComissoes(reabre))
        return false;
    // 9, 10. entries and IPI codes
    if (!VerificaLancamentos())
        return false;
    if (const std::string linhas = IncompatibilidadesIPI(dm_.qrDin_Itens); !linhas.empty()) {
        ExibeMensagem(linhas, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // 11. one transaction for the commissions, the document, its entries, sellers and items
    btOk->setEnabled(false);
    // Both stay off while writing, so the save is not started twice. Afterwards the catch turns
    // them on again, or Reinicia leaves them off.
    btDesfaz->setEnabled(false);
    TDbConnection& db = dm_.Conexao();
    // The document is written first, then the rows that belong to it. A dataset that is edited on
    // this screen and missing here would not be saved.
    std::vector<TDataSet*> gravados = {&dm_.Venda, &dm_.qrLanca, &dm_.qrVendedores, &dm_.qrDin_Itens};
    try {
        db.StartTransaction();
        if (reabre)
            dm_.ReabreComissoes();
        for (TDataSet* d : gravados) {
            if (!d->Active())
                continue;
            // An edit still open is posted, so that it becomes part of the changes ApplyUpdates
            // sends.
            if (IsEditing(*d))
                d->Post();
            // AplicaParcela may have filtered the entries to one instalment; the filter is lifted
            // so that changes to the others are sent too.
            const bool filtrado = d->Filtered();
            d->SetFiltered(false);
            d->ApplyUpdates();
            d->SetFiltered(filtrado);
        }
        db.Commit();
    } catch (const std::exception& e) {
        // StartTransaction itself may have been what failed, and then there is nothing to roll
        // back.
        if (db.InTransaction())
            db.Rollback();
        // the document and its edits stay, so that the user can save again or undo
        ExibeMensagem(std::string("Erro na gravação dos dados. Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
        btOk->setEnabled(true);
        btDesfaz->setEnabled(true);
        return false;
    }
    // The pending changes are given up only after the commit. Done inside the loop above, a later
    // rollback would leave the screen believing that they were stored.
    for (TDataSet* d : gravados)
        if (d->Active())
            d->CommitUpdates();
    btnFinanceiro->setEnabled(false);
    if (reabre)
        ExibeMensagem("As comissões relacionadas a esta venda serão reabertas na tela de comissões!", "Informação",
                      TTipoMensagem::Informacao);
    // the document is committed: a failed print leaves it saved
    if (imprimeAposGravar_) {
        // Caught separately, so that a printing error is not reported as a failed save and the
        // screen is still emptied.
        try {
            ImprimeSegundaVia();
        } catch (const std::exception& e) {
            ExibeMensagem(e.what(), "Erro", TTipoMensagem::Erro);
        }
    }
    // 12. the screen empties
    Reinicia();
    return true;
}

void TFrmConNot::AdicionaNotaRelacionada() {
    std::string texto;
    try {
        texto = dm_.TextoNotaRelacionada();
    } catch (const std::exception&) {
        // the note is a courtesy: a failure leaves the observation as it is
        return;
    }
    if (texto.empty())
        return;
    TDataSet& v = dm_.Venda;
    const std::string observacao = v.FieldByName("OBSERV").AsString();
    // once only: a stored observation that already holds the line is left as it is
    if (observacao.find(texto) != std::string::npos)
        return;
    if (v.State() == dsBrowse)
        v.Edit();
    // Only the open dataset is changed: the added line reaches the database with the next Grava
    // and is lost with Desfaz. It is put on a line of its own below an existing observation.
    v.FieldByName("OBSERV").SetAsString(observacao.empty() ? texto : observacao + "\n" + texto);
}

// Fills one address list for the document's customer and selects the stored address. The entries
// follow the order of the query, because EscolheEndereco later turns a list position into a record
// number. A customer without addresses leaves the list disabled, provided that the document's
// branch field is not null.
void TFrmConNot::PreparaEndereco(QComboBox* pLista, TDbDataSet& pQuery, const char* pFilial, const char* pNumero) {
    TDbDataSet& v = dm_.Venda;
    const QSignalBlocker bloqueio(pLista);
    pLista->clear();
    pLista->setEnabled(true);
    dm_.AbreEnderecos(pQuery, v.FieldByName("FILCLI").AsString(), v.FieldByName("CODCLI").AsString());
    for (pQuery.First(); !pQuery.Eof(); pQuery.Next())
        pLista->addItem(QString::fromStdString(pQuery.FieldByName("ENDERECO").AsString()));
    pLista->setCurrentIndex(-1);
    TField& filial = v.FieldByName(pFilial);
    // Null and blank differ here: null leaves the list without a selection, whereas a blank branch
    // takes the first address and writes its key into the document.
    if (filial.IsNull())
        return;
    if (pQuery.IsEmpty()) {
        pLista->setEnabled(false);
        return;
    }
    pQuery.First();
    pLista->setCurrentIndex(0);
    if (v.State() == dsBrowse)
        v.Edit();
    if (Trim(filial.AsString()).empty()) {
        filial.SetAsString(pQuery.FieldByName("CODFIL").AsString());
        v.FieldByName(pNumero).SetAsInteger(pQuery.FieldByName("NUMEND").AsInteger());
    }
    // With a single address the first entry is already the right one. With several, the stored
    // pair of branch and number is looked for from the first record on.
    if (pQuery.RecordCount() > 1) {
        const std::string codfil = filial.AsString();
        const int numend = v.FieldByName(pNumero).AsInteger();
        for (; !pQuery.Eof(); pQuery.Next())
            if (pQuery.FieldByName("CODFIL").AsString() == codfil && pQuery.FieldByName("NUMEND").AsInteger() == numend)
                break;
        // No record has the stored key: the last one is shown, while the document's fields keep
        // what they held.
        if (pQuery.Eof())
            pQuery.Last();
        // Record numbers start at 1 and list positions at 0: record 3 is entry 2.
        pLista->setCurrentIndex(pQuery.RecNo() - 1);
    }
}

void TFrmConNot::HabilitaCliente(bool pHabilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{Edfilcli, Maskcli}) {
        w->setEnabled(pHabilita);
        SetControlColor(w, pHabilita ? clInfoBk : clBtnFace);
    }
    btCliente->setVisible(pHabilita);
}

// Shows the panel before calling AplicaParcela, which returns at once while the panel is hidden.
void TFrmConNot::MostraPagamento() {
    const bool mostra =
        (dm_.qrLanca.Active() && !dm_.qrLanca.IsEmpty()) || (dm_.qrCheques.Active() && !dm_.qrCheques.IsEmpty());
    pnPagamento->setVisible(mostra);
    if (mostra)
        AplicaParcela();
}

// Picks the page by the instalment: one with SEQCHE shows its cheque, another shows the account
// entries. isVisibleTo asks whether the panel would be visible with its page in front, so the
// filters are also set while another tab is open.
void TFrmConNot::AplicaParcela() {
    TDataSet& p = dm_.qrDin_Parcelas;
    if (!p.Active() || p.IsEmpty() || !pnPagamento->isVisibleTo(tsParcelas))
        return;
    try {
        const std::string seqche = p.FieldByName("SEQCHE").AsString();
        if (!seqche.empty()) {
            pcPagamento->setCurrentWidget(tsCheques);
            // Keys are quoted, but NUMPAR is compared as a number. With made-up values the filter
            // reads CODFIL = '001' AND SEQUEN = '55' AND NUMPAR = 2 AND SUBPAR = '0'.
            dm_.qrCheques.SetFilter("CODFIL = '" + p.FieldByName("CODFIL").AsString() + "' AND SEQUEN = '" + seqche +
                                    "' AND NUMPAR = " + p.FieldByName("NUMPAR").AsString() + " AND SUBPAR = '" +
                                    p.FieldByName("SUBAUX").AsString() + "'");
            dm_.qrCheques.SetFiltered(true);
            return;
        }
        pcPagamento->setCurrentWidget(tsContaCorrente);
        if (!dm_.qrLanca.Active())
            return;
        // Removed before the test below, which would otherwise look at what the previous
        // instalment's filter had left.
        dm_.qrLanca.SetFiltered(false);
        std::string filtro = "CODVEN = '" + p.FieldByName("CODFIL").AsString() + "' AND SEQVEN = '" +
                             p.FieldByName("SEQAUX").AsString() + "'";
        // The current entry decides: when it carries an instalment number and a sub-number the
        // filter is narrowed to the instalment, otherwise the entries of the whole sale are shown.
        if (!dm_.qrLanca.IsEmpty() && !Trim(dm_.qrLanca.FieldByName("NUMPAR").AsString()).empty() &&
            !Trim(dm_.qrLanca.FieldByName("SUBPAR").AsString()).empty())
            filtro += " AND NUMPAR = " + p.FieldByName("NUMPAR").AsString() + " AND SUBPAR = '" +
                      p.FieldByName("SUBAUX").AsString() + "'";
        dm_.qrLanca.SetFilter(filtro);
        dm_.qrLanca.SetFiltered(true);
        // Filtering can change the current entry, and with it the rights on the columns.
        AplicaRegraLancamentos();
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro filtrando dados: ") + e.what(), "Erro", TTipoMensagem::Erro);
    }
}

// Null when no edit is bound to the field, so callers test the result before using it.
TDbEdit* TFrmConNot::Campo(const char* pCampo) const {
    for (TDbEdit* e : campos_)
        if (e->DataField() == pCampo)
            return e;
    return nullptr;
}

namespace {

// An edit bound to a field becomes read-only, which still lets its text be selected and copied;
// other controls are disabled. The colour tells the user which of them can be changed.
void Editavel(QWidget* pControle, bool pEditavel, const QColor& pCor = clWindow) {
    if (auto* e = dynamic_cast<TDbEdit*>(pControle))
        e->SetEditReadOnly(!pEditavel);
    else
        pControle->setEnabled(pEditavel);
    SetControlColor(pControle, pEditavel ? pCor : clBtnFace);
}

} // namespace

// Fills the controls that are not bound to a field and opens them according to permission,
// document model and FINANC. It expects Venda and the indicator's look-up to be open already. What
// it opens, DesabilitaEditaveis must lock again.
void TFrmConNot::HabilitaEditaveis() {
    TDataSet& v = dm_.Venda;
    const TSessao& s = Sessao();
    const bool vendedor = s.Permitido(kPermissaoTrocaVendedor);
    cb_apeven->SetValue(v.FieldByName("USUVEN").AsString());
    cb_vdd_principal->SetValue(v.FieldByName("USUVENP").AsString());
    DBCODCTR->SetValue(v.FieldByName("CODCTR").AsString());
    Editavel(cb_apeven, vendedor, clInfoBk);
    Editavel(cb_vdd_principal, vendedor);
    Editavel(DBCODCTR, true);
    const bool indicador = s.Permitido(kPermissaoIndicador) && v.FieldByName("FINANC").AsString() == "T";
    {
        const QSignalBlocker b(DBCMSIND);
        DBCMSIND->setValue(v.FieldByName("CMSIND_PER").AsFloat());
    }
    Editavel(DBCMSIND, indicador);
    ed_IndFil->SetValue(v.FieldByName("FILGUI").AsString());
    cd_Indicador->setText(QString::fromStdString(v.FieldByName("CODGUI").AsString()));
    edNomInd->setText(QString::fromStdString(dm_.qr_Parceiro.Active() && !dm_.qr_Parceiro.IsEmpty()
                                                 ? dm_.qr_Parceiro.FieldByName("NOMCLI").AsString()
                                                 : std::string()));
    for (QWidget* w : std::initializer_list<QWidget*>{ed_IndFil, cd_Indicador})
        Editavel(w, indicador);
    btIndicador->setVisible(indicador);
    for (QWidget* w : std::initializer_list<QWidget*>{DBCHAVE_VEN, btIncluiVendedor, btExcluiVendedor})
        Editavel(w, multiplosVendedores_ && vendedor);
    const std::string modelo = Trim(v.FieldByName("MODNOT").AsString());
    // A model other than "1", an empty one included, lets the consumer's document be changed.
    const bool consumidor = modelo != "1";
    const bool naoExporta = v.FieldByName("DOCNFP").AsString() == kDocumentoNaoExportado;
    {
        const QSignalBlocker b(ck_docnfp);
        ck_docnfp->setChecked(naoExporta);
    }
    Editavel(ck_docnfp, consumidor);
    // The number stays locked as long as the box says that it is not exported; unticking the box
    // opens it.
    Editavel(ed_docnfp, consumidor && !naoExporta);
    ed_docnfp->Refresh();
    for (const char* c : kCamposEletronicosEditaveis)
        if (TDbEdit* e = Campo(c))
            Editavel(e, true);
    for (const char* c : kCamposSatEditaveis)
        if (TDbEdit* e = Campo(c))
            Editavel(e, modelo == "59");
}

// The counterpart of HabilitaEditaveis. A control opened at load and missing here would stay open
// on the empty screen. The lists are also left without a selection, so that no value of the last
// document remains in view.
void TFrmConNot::DesabilitaEditaveis() {
    for (QWidget* w : std::initializer_list<QWidget*>{cb_apeven, cb_vdd_principal, DBCODCTR, DBCMSIND, ck_docnfp,
                                                      ed_IndFil, cd_Indicador, DBCHAVE_VEN, btIncluiVendedor,
                                                      btExcluiVendedor, DBUSUVDD, cbTipCCC})
        Editavel(w, false);
    cd_Indicador->clear();
    edNomInd->clear();
    btIndicador->setVisible(false);
    ed_docnfp->SetEditReadOnly(true);
    SetControlColor(ed_docnfp, clBtnFace);
    for (TDbEdit* e : campos_) {
        e->SetEditReadOnly(true);
        SetControlColor(e, clBtnFace);
    }
    for (TMappedComboBox* l : {cb_apeven, cb_vdd_principal, DBCODCTR})
        l->setCurrentIndex(-1);
    const QSignalBlocker b(ck_docnfp);
    ck_docnfp->setChecked(false);
}

// The parameters are copies on purpose, because the partner search puts the chosen key into them.
// A new customer brings its name and its first address of each kind into the document; nothing is
// stored before Grava.
void TFrmConNot::AlteraCliente(std::string pFilial, std::string pCodigo) {
    TDbDataSet& busca = dm_.qrBusca;
    TDataSet& v = dm_.Venda;
    auto abre = [&busca](const std::string& f, const std::string& c) {
        busca.Close();
        busca.ParamByName("FILCLI").SetAsString(f);
        busca.ParamByName("CODCLI").SetAsString(c);
        busca.Open();
    };
    // 1, 2. the customer of the key, or the one chosen in the search
    abre(pFilial, pCodigo);
    // Tells apart the two ways the document's own customer can come back. Chosen in the search, it
    // ends the method. Typed, it goes on, and a name that has changed in the register since is
    // taken over.
    bool pelaBusca = false;
    if (busca.IsEmpty()) {
        if (!frmAchaPar().PesquisaParceiro(pFilial, pCodigo, false))
            return;
        frmAchaPar().ObtemPKParceiro(pFilial, pCodigo);
        abre(pFilial, pCodigo);
        pelaBusca = true;
    }
    // 3. nothing, or the document's own customer chosen again
    const std::string filcli = busca.FieldByName("FILCLI").AsString(), codcli = busca.FieldByName("CODCLI").AsString();
    const bool mesmo = filcli == v.FieldByName("FILCLI").AsString() && codcli == v.FieldByName("CODCLI").AsString();
    if (busca.IsEmpty() || (pelaBusca && mesmo))
        return;
    // 4. the address lists follow the customer
    for (QComboBox* l : {cbEndEnt, cbEndCob, cbEndFat}) {
        l->setEnabled(true);
        SetControlColor(l, clInfoBk);
    }
    // 5. the document's own customer
    if (mesmo && busca.FieldByName("NOMCLI").AsString() == v.FieldByName("NOMCLI").AsString() &&
        busca.FieldByName("ULTNOM").AsString() == v.FieldByName("ULTNOM").AsString())
        return;
    // 6. the new customer and its first address in each pair
    if (v.State() == dsBrowse)
        v.Edit();
    btDesfaz->setEnabled(true);
    // Key and names are taken from the same row, so the document does not show one customer's name
    // beside another's key.
    for (const char* c : {"FILCLI", "CODCLI", "NOMCLI", "ULTNOM"})
        v.FieldByName(c).SetAsString(busca.FieldByName(c).AsString());
    // The field pairs must agree with those in CarregaDocumento and EscolheEndereco, or one
    // address would be read from one pair and written to another.
    const std::tuple<QComboBox*, TDbDataSet*, const char*, const char*> pares[] = {
        {cbEndEnt, &dm_.qrEndEnt, "FILENT", "ENDENT"},
        {cbEndCob, &dm_.qrEndCob, "FILCOB", "ENDCOB"},
        {cbEndFat, &dm_.qrEndFat, "FILFAT", "ENDFAT"}};
    for (const auto& [lista, query, filial, numero] : pares) {
        const QSignalBlocker bloqueio(lista);
        lista->clear();
        lista->setEnabled(true);
        dm_.AbreEnderecos(*query, filcli, codcli);
        for (query->First(); !query->Eof(); query->Next())
            lista->addItem(QString::fromStdString(query->FieldByName("ENDERECO").AsString()));
        // Without addresses the list stays empty, and VerificaGravacao then refuses to save the
        // changed customer.
        if (query->IsEmpty()) {
            lista->setEnabled(false);
            SetControlColor(lista, clBtnFace);
            continue;
        }
        query->First();
        lista->setCurrentIndex(0);
        v.FieldByName(filial).SetAsString(query->FieldByName("CODFIL").AsString());
        v.FieldByName(numero).SetAsInteger(query->FieldByName("NUMEND").AsInteger());
    }
    Edfilcli->SetValue(filcli);
    Maskcli->setText(QString::fromStdString(codcli));
    edNomCli->setText(QString::fromStdString(v.FieldByName("NOMCLI").AsString()));
    edUltNom->setText(QString::fromStdString(v.FieldByName("ULTNOM").AsString()));
}

// Writes the key of the address the user picked. All three lists share this handler, and the table
// finds the query and the fields of the one that called.
void TFrmConNot::EscolheEndereco(QComboBox* pLista) {
    const std::tuple<QComboBox*, TDbDataSet*, const char*, const char*> pares[] = {
        {cbEndEnt, &dm_.qrEndEnt, "FILENT", "ENDENT"},
        {cbEndCob, &dm_.qrEndCob, "FILCOB", "ENDCOB"},
        {cbEndFat, &dm_.qrEndFat, "FILFAT", "ENDFAT"}};
    for (const auto& [lista, query, filial, numero] : pares) {
        if (lista != pLista || !Carregada() || !query->Active() || query->IsEmpty() || lista->currentIndex() < 0)
            continue;
        const QSignalBlocker bloqueio(lista);
        // Entry 0 of the list is record 1 of the query, which holds only while both keep the same
        // order.
        query->SetRecNo(lista->currentIndex() + 1);
        // A record without an address number cannot be referred to, so the document keeps its
        // previous address.
        if (query->FieldByName("NUMEND").IsNull())
            return;
        TDataSet& v = dm_.Venda;
        if (v.State() == dsBrowse)
            v.Edit();
        v.FieldByName(filial).SetAsString(query->FieldByName("CODFIL").AsString());
        v.FieldByName(numero).SetAsInteger(query->FieldByName("NUMEND").AsInteger());
    }
}

void TFrmConNot::EscolheVendedor(TMappedComboBox* pLista) {
    if (!Carregada())
        return;
    TDataSet& v = dm_.Venda;
    const bool principal = pLista == cb_vdd_principal;
    const std::string codigo = pLista->Value();
    if (v.State() == dsBrowse)
        v.Edit();
    // The list's value is the branch in three characters followed by the user code: "001A12" gives
    // "001" and "A12". CODVEN and CODVDP take the rest whatever its length.
    v.FieldByName(principal ? "FILVDP" : "FILVEN").SetAsString(Copy(codigo, 1, 3));
    v.FieldByName(principal ? "CODVDP" : "CODVEN").SetAsString(Copy(codigo, 4));
}

// Keeps percentage and amount in step: 2.5 with a VLRLIQ of 1000 gives a CMSIND of 25.
// VerificaComissoes compares the amount, so this is also what makes a new percentage reopen the
// commissions.
void TFrmConNot::AlteraComissaoIndicador(double pPercentual) {
    if (!Carregada())
        return;
    TDataSet& v = dm_.Venda;
    if (v.State() == dsBrowse)
        v.Edit();
    v.FieldByName("CMSIND_PER").SetAsFloat(pPercentual);
    // kept at full precision
    v.FieldByName("CMSIND").SetAsFloat(pPercentual * v.FieldByName("VLRLIQ").AsFloat() / 100);
}

// Ticking puts the marker into DOCNFP. Unticking brings back the value read with the document from
// OLD_DOCNFP, where the text "NULL" stands for a field that was null. A number typed since the
// load is not recovered.
void TFrmConNot::MarcaDocumentoConsumidor(bool pMarcado) {
    if (!Carregada())
        return;
    TDataSet& v = dm_.Venda;
    if (v.State() == dsBrowse)
        v.Edit();
    if (pMarcado)
        v.FieldByName("DOCNFP").SetAsString(kDocumentoNaoExportado);
    else if (const std::string lido = v.FieldByName("OLD_DOCNFP").AsString(); lido != "NULL")
        v.FieldByName("DOCNFP").SetAsString(lido);
    else
        v.FieldByName("DOCNFP").SetValue(Variant());
    ed_docnfp->SetEditReadOnly(pMarcado);
    SetControlColor(ed_docnfp, pMarcado ? clBtnFace : clWindow);
    ed_docnfp->Refresh();
}

// Leaves the new row open and empty; EscolheVendedorExtra fills and posts it once a seller is
// picked from the list.
void TFrmConNot::IncluiVendedor() {
    if (!Carregada() || !dm_.qrVendedores.Active())
        return;
    dm_.qrVendedores.Append();
}

// Removes the row from the result; the database follows when Grava applies the changes.
void TFrmConNot::ExcluiVendedor() {
    TDataSet& d = dm_.qrVendedores;
    if (d.Active() && !d.IsEmpty())
        d.Delete();
}

void TFrmConNot::EscolheVendedorExtra() {
    TDataSet& d = dm_.qrVendedores;
    const std::string codigo = DBCHAVE_VEN->Value();
    // A dataset without rows is accepted while a row is being inserted, or the first extra seller
    // could not be chosen.
    if (!d.Active() || codigo.empty() || (!IsEditing(d) && d.IsEmpty()))
        return;
    if (d.State() == dsBrowse)
        d.Edit();
    d.FieldByName("FILVDD").SetAsString(Copy(codigo, 1, 3));
    d.FieldByName("CODVDD").SetAsString(Copy(codigo, 4));
    d.FieldByName("CHAVE").SetAsString(codigo);
    // CODFIL takes the session's branch, whereas FILVEN and SEQVEN below tie the row to the sale
    // by the sale's own key.
    d.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
    d.FieldByName("FILVEN").SetAsString(dm_.Venda.FieldByName("CODFIL").AsString());
    d.FieldByName("SEQVEN").SetAsString(dm_.Venda.FieldByName("SEQUEN").AsString());
    d.Post();
}

void TFrmConNot::EscolheVendedorItem() {
    TDataSet& i = dm_.qrDin_Itens;
    const std::string codigo = DBUSUVDD->Value();
    if (!i.Active() || i.IsEmpty() || codigo.empty())
        return;
    if (i.State() == dsBrowse)
        i.Edit();
    // Both halves of the key are set together. The edit stays open here; Grava posts it if nothing
    // has done so before.
    i.FieldByName("FILVDD").SetAsString(Copy(codigo, 1, 3));
    i.FieldByName("CODVDD").SetAsString(Copy(codigo, 4));
}

// Asks PesquisaIndicador for the indicator and stores its key, the parameters being copies that
// the search can fill. AbreIndicador then runs for the new key, because the name on show comes
// from that look-up.
void TFrmConNot::AlteraIndicador(std::string pFilial, std::string pCodigo) {
    if (!Carregada())
        return;
    TDataSet& v = dm_.Venda;
    const bool escolhido = frmAchaPar().PesquisaIndicador(pFilial, pCodigo);
    if (v.State() == dsBrowse)
        v.Edit();
    // A search without a result also removes the indicator from the document, as null and not as
    // empty text, and this counts as a change for VerificaComissoes.
    if (!escolhido) {
        v.FieldByName("FILGUI").SetValue(Variant());
        v.FieldByName("CODGUI").SetValue(Variant());
        cd_Indicador->clear();
        edNomInd->clear();
        ExibeMensagem("Indicador não existe!", "Aviso", TTipoMensagem::Aviso);
        ed_IndFil->setFocus();
        return;
    }
    ed_IndFil->SetValue(pFilial);
    cd_Indicador->setText(QString::fromStdString(pCodigo));
    dm_.AbreIndicador(pFilial, pCodigo);
    edNomInd->setText(QString::fromStdString(
        dm_.qr_Parceiro.IsEmpty() ? std::string() : dm_.qr_Parceiro.FieldByName("NOMCLI").AsString()));
    v.FieldByName("FILGUI").SetAsString(pFilial);
    v.FieldByName("CODGUI").SetAsString(pCodigo);
}

// Writes the type of the current entry only. The list itself is enabled by AplicaRegraLancamentos,
// which checks the permission and the entry's status, so neither is tested again here.
void TFrmConNot::EscolheTipoLancamento() {
    TDataSet& l = dm_.qrLanca;
    const std::string codigo = cbTipCCC->Value();
    if (!l.Active() || l.IsEmpty() || codigo.empty())
        return;
    if (l.State() == dsBrowse)
        l.Edit();
    l.FieldByName("TIPCCC").SetAsInteger(StrToIntDef(codigo, 0));
}

// Brings the lists and the column locks in line with the current item. A list and its column must
// get the same answer, because the list serves as the editor of the cell. Without an item, or with
// btOk disabled, all three columns are locked.
void TFrmConNot::AtualizaItemAtual() {
    TDataSet& i = dm_.qrDin_Itens;
    const bool item = i.Active() && !i.IsEmpty() && btOk->isEnabled();
    DBCODENQ->SetValue(item ? i.FieldByName("CODENQ").AsString() : std::string());
    DBCODCES->SetValue(item ? i.FieldByName("CODCES").AsString() : std::string());
    DBCODENQ->setEnabled(item);
    SetControlColor(DBCODENQ, item ? clInfoBk : clBtnFace);
    const bool vendedor = item && Sessao().Permitido(kPermissaoTrocaVendedor);
    DBUSUVDD->SetValue(item ? i.FieldByName("USUVDD").AsString() : std::string());
    DBUSUVDD->setEnabled(vendedor);
    SetControlColor(DBUSUVDD, vendedor ? clInfoBk : clBtnFace);
    // a CEST only for an item with an NCM
    const bool ncm = item && !Trim(i.FieldByName("CODNCM").AsString()).empty();
    DBCODCES->setEnabled(ncm);
    SetControlColor(DBCODCES, ncm ? clWindow : clBtnFace);
    gd_Itens->SetColumnReadOnly("USUVDD", !vendedor);
    gd_Itens->SetColumnReadOnly("CODENQ", !item);
    gd_Itens->SetColumnReadOnly("CODCES", !ncm);
}

// Repeats the rules of AtualizaItemAtual as colours, so a change to one must be made in the other.
// The CEST is judged by the NCM of the row being drawn and not of the current item.
QColor TFrmConNot::CorItem(TDataSet& pItens, TField& pCampo) const {
    if (!btOk->isEnabled())
        return QColor();
    const std::string nome = UpperCase(pCampo.FieldName());
    if (nome == "CODENQ" || (nome == "USUVDD" && Sessao().Permitido(kPermissaoTrocaVendedor)))
        return clInfoBk;
    if (nome == "CODCES") {
        TField* ncm = pItens.FindField("CODNCM");
        return ncm && !Trim(ncm->AsString()).empty() ? clWindow : clBtnFace;
    }
    return clBtnFace;
}

// Paints the description in place of the stored code. The list's lines hold the text, a tab and
// the code: a cell with "50" finds the line that ends in "50" after the tab and shows what stands
// before it. A code that is not in the list gets no text painted here.
void TFrmConNot::TextoDominioItem(TGridCanvas& pTela, TField& pCampo) {
    const std::string nome = UpperCase(pCampo.FieldName());
    // The two domain columns have lists of their own; for the others the grid is asked for an
    // attached control, and a column without one is left as it is.
    TMappedComboBox* lista = nome == "SITIPI"   ? DBSITIPI
                             : nome == "TRAIMP" ? DBTRAIMP
                                                : dynamic_cast<TMappedComboBox*>(gd_Itens->CellControl(nome));
    if (!lista || pCampo.IsNull())
        return;
    const std::string codigo = Trim(pCampo.AsString());
    for (int k = 0; k < lista->Items().Count(); ++k) {
        const std::string linha = lista->Items()[k];
        const auto tab = linha.find('\t');
        if (tab != std::string::npos && Trim(linha.substr(tab + 1)) == codigo) {
            pTela.FillCell();
            pTela.Painter().drawText(pTela.Rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                     QString::fromStdString(linha.substr(0, tab)));
            return;
        }
    }
}

// Narrows the list just before it opens to the CEST codes that suit the item's NCM.
void TFrmConNot::CestDropDown() {
    TDataSet& i = dm_.qrDin_Itens;
    const std::string ncm = i.Active() && !i.IsEmpty() ? Trim(i.FieldByName("CODNCM").AsString()) : std::string();
    if (ncm.empty()) {
        // Without an NCM the whole list is wanted; it is read again only if a former opening had
        // narrowed it.
        if (cestFiltrado_)
            dmDominio().CarregaComboPadrao(*DBCODCES, 164);
        cestFiltrado_ = false;
        return;
    }
    // the item's NCM is a literal of the list's condition, its quotes doubled
    const std::string literal = "'" + StringReplace(ncm, "'", "''", rfReplaceAll) + "'";
    // Loading replaces the entries, so the current value is remembered and selected again
    // afterwards.
    const std::string valor = DBCODCES->Value();
    // An entry fits when its CODNCM is the beginning of the item's NCM, or '*' for all of them:
    // 84713012 is matched by 8471 and 847130, but not by 8473.
    dmDominio().CarregaCombo(*DBCODCES, 164, "(CXN.CODNCM = '*' OR " + literal + " LIKE CXN.CODNCM || '%')");
    DBCODCES->SetValue(valor);
    cestFiltrado_ = true;
}

void TFrmConNot::CestCloseUp() {
    // Code and text are read before the list is loaded again, since that discards the user's
    // selection.
    const std::string codigo = DBCODCES->Value();
    const std::string texto = DBCODCES->currentText().toStdString();
    // The whole list is needed again because TextoDominioItem takes the texts of the CEST cells
    // from it, and other items may have codes outside the narrowed one.
    if (cestFiltrado_) {
        dmDominio().CarregaComboPadrao(*DBCODCES, 164);
        DBCODCES->SetValue(codigo);
    }
    cestFiltrado_ = false;
    TDataSet& i = dm_.qrDin_Itens;
    // Picking the code the item already has does not open an edit, so it does not count as a
    // change.
    if (!i.Active() || i.IsEmpty() || codigo.empty() || codigo == i.FieldByName("CODCES").AsString())
        return;
    if (i.State() == dsBrowse)
        i.Edit();
    // The list marks a deactivated code in its text. Choosing one leaves the item without a CEST;
    // the code it had before is not restored.
    if (texto.find("--> Desativado") != std::string::npos) {
        ExibeMensagem("Este código está desativado!", "Aviso", TTipoMensagem::Aviso);
        i.FieldByName("CODCES").SetValue(Variant());
        DBCODCES->setCurrentIndex(-1);
        return;
    }
    i.FieldByName("CODCES").SetAsString(codigo);
}

// Works out the rights for the current entry. With 197 alone, document, value, complement and
// plates open while the type stays locked; with 196 the type opens as well. It has to run again
// whenever the current entry can have changed.
void TFrmConNot::AplicaRegraLancamentos() {
    TDataSet& l = dm_.qrLanca;
    // the load-time rule holds on every row: the rights are checked, and an entry of status "P" stays locked
    const bool atual = l.Active() && !l.IsEmpty();
    const bool livre = atual && l.FieldByName("STATUS").AsString() != "P";
    const bool tipo = livre && Sessao().Permitido(kPermissaoTipoLancamento);
    const bool valores =
        livre && (Sessao().Permitido(kPermissaoTipoLancamento) || Sessao().Permitido(kPermissaoValorLancamento));
    // Locks each column first, so that a column added to the query is read-only until it is opened
    // on purpose.
    for (int i = 0; l.Active() && i < l.FieldCount(); ++i)
        gd_Lanca->SetColumnReadOnly(l.Fields(i).FieldName(), true);
    gd_Lanca->SetColumnReadOnly("TIPCCC", !tipo);
    cbTipCCC->SetValue(atual ? l.FieldByName("TIPCCC").AsString() : std::string());
    cbTipCCC->setEnabled(tipo);
    SetControlColor(cbTipCCC, tipo ? clWindow : clBtnFace);
    for (const char* c : kColunasLancamentoEditaveis)
        gd_Lanca->SetColumnReadOnly(c, !valores);
}

void TFrmConNot::Financeiro() {
    if (!Carregada())
        return;
    try {
        Servico<ILancamentosFinanceiros>().MostraLancamentos("REC", dm_.Venda.FieldByName("CODFIL").AsString(),
                                                             dm_.Venda.FieldByName("SEQUEN").AsString(), std::string(),
                                                             std::string());
    } catch (const std::exception& e) {
        ExibeMensagem(e.what(), "Erro", TTipoMensagem::Erro);
    }
}

// Shows the cheque behind the current instalment, or says that the instalment was not paid by
// cheque.
void TFrmConNot::DetalhesCheque() {
    TDataSet& p = dm_.qrDin_Parcelas;
    if (!p.Active() || p.IsEmpty())
        return;
    if (Trim(p.FieldByName("SEQCHE").AsString()).empty()) {
        ExibeMensagem("Meio de Pagamento não é cheque!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // A dataset of its own, gone when the method ends, so that qrCheques keeps its rows and its
    // filter.
    TDbDataSet cheque(&dm_.Conexao());
    cheque.Name = "qrCheque";
    // The condition passed here names the two parameters that are bound below; they have to be
    // changed together.
    MontaSQLHistorico(dm_.Conexao(), "KV", cheque, "CHR", "CHR.CODFIL = :CODFIL AND CHR.SEQUEN = :SEQUEN");
    // the instalment's cheque key, bound as parameters
    cheque.Close();
    cheque.ParamByName("CODFIL").SetAsString(p.FieldByName("CODFIL").AsString());
    cheque.ParamByName("SEQUEN").SetAsString(p.FieldByName("SEQCHE").AsString());
    cheque.Open();
    RecordPanelDemo().ExibeRegistro(&cheque, "Detalhes do Cheque", false);
}

// Fills by hand the controls that have no field of their own and refreshes the bound ones. Setting
// IMPRIM's box is done with its signals blocked.
void TFrmConNot::MostraCampos() {
    TDataSet& v = dm_.Venda;
    lb_Devolucao->setText(QString::fromStdString(v.FieldByName("TIPO_DEVOLUCAO").AsString()));
    lb_Estorno->setText(QString::fromStdString(v.FieldByName("TIPO_ESTORNO").AsString()));
    {
        const QSignalBlocker b(CB_IMPRIM);
        CB_IMPRIM->setChecked(v.FieldByName("IMPRIM").AsString() == "T");
    }
    DBFLGNFE->SetValue(v.FieldByName("FLGNFE").AsString());
    Edfilcli->SetValue(v.FieldByName("FILCLI").AsString());
    Maskcli->setText(QString::fromStdString(v.FieldByName("CODCLI").AsString()));
    edNomCli->setText(QString::fromStdString(v.FieldByName("NOMCLI").AsString()));
    edUltNom->setText(QString::fromStdString(v.FieldByName("ULTNOM").AsString()));
    edPlaca->setText(QString::fromStdString(v.FieldByName("PLACAS").AsString()));
    edKm->setText(QString::fromStdString(v.FieldByName("QTD_KM").AsString()));
    for (TDbEdit* e : campos_)
        e->Refresh();
    DBOBSERV->Refresh();
    DBOBSFIS->Refresh();
}

// Puts the controls in the state without a document and leaves the datasets alone. Callers close
// the data first, so that the Refresh at the end finds nothing to show.
void TFrmConNot::MostraVazio() {
    DesabilitaEditaveis();
    for (TMappedComboBox* l : {DBCODENQ, DBCODCES}) {
        l->setCurrentIndex(-1);
        l->setEnabled(false);
        SetControlColor(l, clBtnFace);
    }
    btnFinanceiro->setEnabled(false);
    btDesfaz->setEnabled(false);
    // Also locks the item cells, because CorItem and AtualizaItemAtual go by this button.
    btOk->setEnabled(false);
    btBusca->setEnabled(true);
    for (QComboBox* l : {cbEndEnt, cbEndCob, cbEndFat}) {
        l->clear();
        l->setEnabled(false);
        SetControlColor(l, clBtnFace);
    }
    HabilitaCliente(false);
    for (QLineEdit* e : {Maskcli, edNomCli, edUltNom, edPlaca, edKm})
        e->clear();
    Edfilcli->setCurrentIndex(-1);
    lb_Devolucao->clear();
    lb_Estorno->clear();
    CB_IMPRIM->setEnabled(false);
    PageControl1->setTabVisible(PageControl1->indexOf(tsVendasFaturadas), false);
    tsCarta->setEnabled(false);
    pnPagamento->hide();
    for (TDbMemo* m : {DBOBSERV, DBOBSFIS}) {
        m->SetEditReadOnly(true);
        m->setEnabled(false);
        SetControlColor(m, clBtnFace);
    }
    for (TDbEdit* e : campos_)
        e->Refresh();
}

// Closes the data before emptying the controls. The key at the top is left standing, so the next
// document can be reached by changing part of it.
void TFrmConNot::Reinicia() {
    dm_.FechaTudo();
    MostraVazio();
    // The constructor calls this too, before the window is visible, when setting the focus would
    // be out of place.
    if (Edfilial->isVisible() && Edfilial->isEnabled())
        Edfilial->setFocus();
}

// Counts changes waiting to be applied as well as an edit still in progress. Being in edit is not
// enough, since CarregaDocumento may open an edit on Venda without the user having typed anything.
bool TFrmConNot::HaAlteracoes() const {
    auto alterado = [](TDataSet& d) {
        return d.Active() &&
               (d.UpdatesPending() || d.Modified() || d.State() == dsInsert || (d.State() == dsEdit && d.Modified()));
    };
    return alterado(dm_.Venda) || alterado(dm_.qrLanca) || alterado(dm_.qrDin_Itens);
}

void TFrmConNot::Desfaz() {
    for (TDbMemo* m : {DBOBSERV, DBOBSFIS})
        m->setEnabled(false);
    // The question is asked only when something would be lost; an answer other than yes keeps the
    // document.
    if (HaAlteracoes() && ExibeMensagem("Foram alterados dados da venda. Deseja abandonar as alterações?",
                                        "Abandono de alteração", TTipoMensagem::SimNao) != idYes)
        return;
    Reinicia();
}

// Switching the kit mode loads the document again, because the items are read per mode. Pending
// edits would not survive that, hence the question.
void TFrmConNot::MudaModoKit(TModoKit pModo) {
    if (pModo == modoKit_)
        return;
    // a pending edit is not lost without a question
    if (Carregada() && HaAlteracoes() &&
        ExibeMensagem("Foram alterados dados da venda. Deseja abandonar as alterações?", "Abandono de alteração",
                      TTipoMensagem::SimNao) != idYes) {
        QRadioButton* anterior = modoKit_ == mkItens ? rbItens : modoKit_ == mkHeaders ? rbHeaders : rbImpresso;
        // The former button is ticked again without a signal. The other button goes off by itself,
        // and the handler ignores that signal.
        const QSignalBlocker b(anterior);
        anterior->setChecked(true);
        return;
    }
    // Set before the load, since ExibeItens opens the items with it.
    modoKit_ = pModo;
    if (Carregada())
        Carrega();
}

bool TFrmConNot::PodeFechar() {
    if (!btDesfaz->isEnabled())
        return true;
    return !HaAlteracoes() || ExibeMensagem("Foram alterados dados da venda. Deseja abandonar as alterações?",
                                            "Abandono de alteração", TTipoMensagem::SimNao) == idYes;
}

void TFrmConNot::closeEvent(QCloseEvent* pEvento) {
    if (!PodeFechar()) {
        pEvento->ignore();
        return;
    }
    // A closed window may go on existing and be shown again, so the data is not left open until
    // the destructor.
    dm_.FechaTudo();
    pEvento->accept();
}

void TFrmConNot::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A spontaneous show comes from the window system, for example after minimising. Preparing the
    // screen then would reload the lists and change the page under an open document.
    if (pEvento->spontaneous())
        return;
    // The default for a save by F12 until O&K or a menu entry sets something else.
    imprimeAposGravar_ = true;
    alfabetica_ = false;
    Prepara();
    try {
        qr_CFG.Close();
        qr_CFG.Open();
        Menu->AtualizaMenu();
    } catch (const std::exception&) {
        // without the report folder the menu keeps its fixed items
    }
    Edfilial->setFocus();
}

// Sees the events of the whole application, so it must hand on whatever is not a plain key press
// inside this window. Returning true takes the key away from the control.
bool TFrmConNot::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // Queued, because a mouse press that gives the focus places the cursor afterwards and would
    // undo the selection at once.
    if (pObjeto == Ednota && pEvento->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(Ednota, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType())
        return QWidget::eventFilter(pObjeto, pEvento);
    auto* alvo = static_cast<QWidget*>(pObjeto);
    // Keys of other windows pass through. So do keys pressed while a modal dialog is open, or F12
    // there could save the document behind it.
    if ((alvo != this && !isAncestorOf(alvo)) || QApplication::activeModalWidget())
        return QWidget::eventFilter(pObjeto, pEvento);
    const auto* tecla = static_cast<QKeyEvent*>(pEvento);
    // The keypad flag is disregarded so that the Enter of the numeric block works; combinations
    // with Shift, Ctrl or Alt pass on.
    if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(pObjeto, pEvento);
    switch (tecla->key()) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            Busca();
        return true;
    case Qt::Key_F12:
        // on the empty screen too: the save's first check answers it
        Grava();
        return true;
    case Qt::Key_Escape:
        // Inside an MDI area the frame has to be closed. It closes this widget in turn, so
        // closeEvent still decides whether that may happen.
        if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
            janela->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // the memos and open lists keep their Enter
        if (qobject_cast<QPlainTextEdit*>(alvo) || qobject_cast<QAbstractItemView*>(alvo))
            return QWidget::eventFilter(pObjeto, pEvento);
        // Enter moves on like Tab, which also ends the input in the field and so sets off its
        // editingFinished handler.
        focusNextChild();
        return true;
    default:
        return QWidget::eventFilter(pObjeto, pEvento);
    }
}

void RegistraJanelaConNot() {
    GaranteJanela<TFrmConNot>("TFrmConNot");
}

// Grava calls this between the commit and Reinicia, because the report is fed from the datasets
// that are still open for the document.
void TFrmConNot::ImprimeSegundaVia() {
    dm_.AbreFilial(Edfilial->Value());
    dm_.AbreServicosAdicionais();
    textoExtenso_ = dm_.ConfigRelatorio(alfabetica_);
    // the chosen template, else the second copies' folder
    const std::string raiz = Menu->RBList.Count() ? Menu->RBList[0] : std::string();
    // A template chosen from the menu wins; otherwise the path is looked up under the root that
    // stands first in the menu's list.
    const std::string modelo =
        modeloEscolhido_.empty() ? ObtemCaminhoRelatorio(dm_.Conexao(), raiz, "") : modeloEscolhido_;
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmReportConNot>(dm_);
    // A plain pointer into the form, valid only as long as the form lives. The two handlers below
    // capture it and are stored in the report itself.
    auto* relatorio = &static_cast<TfrmReportConNot&>(*formulario).rpConNot;
    const std::string extenso = textoExtenso_;
    const int frete = dm_.Venda.FieldByName("FREPOR").AsInteger();
    // The text is captured as a copy and put in when the element is printed. The test for null
    // lets the event pass when the report has no such value.
    relatorio->Events.Print["ppExtenso"] = [relatorio, extenso] {
        if (Variant* v = relatorio->Value("ppExtenso"))
            *v = Variant(extenso);
    };
    // Just two texts exist: 1 prints "1 - Emit.", and any other value of FREPOR prints "2 -
    // Dest.".
    relatorio->Events.Print["ppFrete"] = [relatorio, frete] {
        if (Variant* v = relatorio->Value("ppFrete"))
            *v = Variant(std::string(frete == 1 ? "1 - Emit." : "2 - Dest."));
    };
    auto janela =
        std::make_unique<TFRMRELATORIOS>(this, TClasseFormularioRelatorio{}, formulario, "rpConNot", "dsConNot", modelo,
                                         "", dm_.Venda.FieldByName("FILCLI").AsString(),
                                         dm_.Venda.FieldByName("CODCLI").AsString(), "", "", "", false, false, "");
    // Opened modally only if the construction has not already made the window visible.
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}
