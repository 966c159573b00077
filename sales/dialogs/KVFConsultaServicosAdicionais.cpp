/*
 * Searches the additional services of KV_SAV by criteria that the user ticks, and shows the rows
 * in a grid. One base dialog serves the main screen and the standalone one: avulsos_ chooses the
 * wording, the visible groups and the shape of the SQL. A search runs Verifica, MontaConsulta and
 * the opening of Resultado in that order, and ModoResultado then locks the criteria until the user
 * undoes the search. The main screen adds a second grid with the change log, which is filtered to
 * the current service each time the result moves.
 */
#include "sales/dialogs/KVFConsultaServicosAdicionais.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbParam.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/dialogs/KVDConsultaServicosAdicionais.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The wording of a check: the main screen's first, the standalone screen's second.
struct TTexto {
    const char* Principal;
    const char* Avulsos;
    // kFilialParceiro.Em(true) gives the standalone wording with capitals, "Selecione a Filial do
    // Parceiro.", and Em(false) the main screen's.
    const char* Em(bool pAvulsos) const { return pAvulsos ? Avulsos : Principal; }
};

constexpr TTexto kFilialParceiro{"Selecione a filial do parceiro.", "Selecione a Filial do Parceiro."};
constexpr TTexto kCodigoParceiro{"Informe o código do parceiro.", "Informe o Código do Parceiro."};
constexpr TTexto kCodigoAvulso{"Informe o código avulso.", "Informe o Código Avulso."};
constexpr TTexto kDataInicial{"Selecione a data inicial do campo \"Data de Inclusão\"!",
                              "Selecione a Data Inicial do campo \"Data de Inclusão\"."};
constexpr TTexto kDataInvertida{"Data inicial do campo \"Data de Inclusão\" não pode ser maior que a final!",
                                "Data Inicial do campo \"Data de Inclusão\" não pode ser maior que a Final."};
constexpr TTexto kTipoServico{"Informe o tipo do serviço adicional.", "Informe o tipo do Serviço Adicional."};
constexpr TTexto kNumeroContrato{"Informe o número sequencial do contrato.",
                                 "Informe o Número Sequencial do Contrato."};

// The sortings of the main screen, in the list's order.
constexpr const char* kOrdenacoes[][2] = {
    {"Sem Ordenação", "U.DATINC DESC"},
    {"Data de atualização", "U.ATU_EM DESC"},
    {"Filial + Tipo + Data de Inclusão", "U.CODFIL, U.CODSAD, U.DATINC DESC"},
    {"Filial + Tipo + Data de Atualização", "U.CODFIL, U.CODSAD, U.ATU_EM DESC"},
};

// One origin of the main screen's union: its letter, text, join, document key, customer and the document
// columns the criteria of one origin test.
struct TOrigem {
    const char* Letra;
    const char* Texto;
    const char* Juncao;
    const char* Chave;
    const char* Cliente;
    const char* Documento;
};

// The entries become branches of one UNION ALL, so each must deliver the same columns in the same
// order, with NULL for the documents it does not have. The key is built in SQL: branch 01, order
// 00000123 and item 2 give "01/00000123-2". Third-party receipts carry no customer here, so they
// show no customer name and never match the partner criterion.
constexpr TOrigem kOrigens[] = {
    {"O", "Orçamento",
     "JOIN KV_ORC ORC ON ORC.CODFIL = SAV.FILPED AND ORC.TIPPED = SAV.TIPPED AND ORC.NUMPED = SAV.NUMPED",
     "ORC.CODFIL || '/' || ORC.NUMPED || '-' || SAV.NUMITE", "ORC.FILCLI AS DOC_FILCLI, ORC.CODCLI AS DOC_CODCLI",
     "ORC.CODFIL AS ORC_CODFIL, ORC.NUMPED AS ORC_NUMPED, NULL AS VEN_CODFIL, NULL AS VEN_CODSER, "
     "NULL AS VEN_NUMECF, NULL AS VEN_NUMNOT, NULL AS RTT_CODAVU"},
    {"V", "Venda", "JOIN KV_VEN VEN ON VEN.CODFIL = SAV.FILVEN AND VEN.SEQUEN = SAV.SEQVEN",
     "VEN.CODFIL || '/' || VEN.NUMNOT || '-' || SAV.NUMIVE", "VEN.FILCLI AS DOC_FILCLI, VEN.CODCLI AS DOC_CODCLI",
     "NULL AS ORC_CODFIL, NULL AS ORC_NUMPED, VEN.CODFIL AS VEN_CODFIL, VEN.CODSER AS VEN_CODSER, "
     "VEN.NUMECF AS VEN_NUMECF, VEN.NUMNOT AS VEN_NUMNOT, NULL AS RTT_CODAVU"},
    {"R", "Recebimento de Terceiros", "JOIN KV_RTT RTT ON RTT.CODFIL = SAV.FILRTT AND RTT.SEQUEN = SAV.SEQRTT",
     "RTT.CODFIL || '/' || RTT.CODAVU", "NULL AS DOC_FILCLI, NULL AS DOC_CODCLI",
     "NULL AS ORC_CODFIL, NULL AS ORC_NUMPED, NULL AS VEN_CODFIL, NULL AS VEN_CODSER, NULL AS VEN_NUMECF, "
     "NULL AS VEN_NUMNOT, RTT.CODAVU AS RTT_CODAVU"},
};

// Joins the column names with the prefix, as in "SAV.CODFIL, SAV.SEQUEN". Without pCancelamento
// the three cancellation columns are left out. The outer SELECT of the main screen reads its U.
// columns from this list, so a column removed from ColunasServicoAdicional breaks that query if it
// is named there.
std::string ColunasSav(const char* pPrefixo, bool pCancelamento) {
    std::string colunas;
    for (const std::string& c : ColunasServicoAdicional()) {
        if (!pCancelamento && (c == "VLRCAN" || c == "DATCAN" || c == "CDIMEI"))
            continue;
        colunas += std::string(colunas.empty() ? "" : ", ") + pPrefixo + c;
    }
    return colunas;
}

void Liga(QWidget* pControle, bool pLigado) {
    pControle->setEnabled(pLigado);
    SetControlColor(pControle, pLigado ? clWindow : clBtnFace);
}

} // namespace

// Builds the controls of both screens and hides what the standalone one does not use. The controls
// exist in either case, so shared code may touch them without testing for null. The dataset behind
// Resultado belongs to the derived screen and is not touched here, because that part of the object
// does not exist yet.
TConsultaServicosAdicionaisBase::TConsultaServicosAdicionaisBase(bool pAvulsos, TDbConnection* pConexao,
                                                                 QWidget* pParent)
    : QDialog(pParent), pn_Criterios(new QGroupBox(this)), ck_Parceiro(new QCheckBox("Código", this)),
      ck_Venda(new QCheckBox("Venda", this)), ck_DAV(new QCheckBox("DAV", this)),
      ck_CodigoAvulso(new QCheckBox("Código Avulso", this)), ck_DataInclusao(new QCheckBox("Data de Inclusão", this)),
      ck_TipoServico(new QCheckBox("Tipo do Serviço Adicional", this)),
      ck_NumSer(new QCheckBox("Número de Série do Produto Vinculado", this)),
      ck_NumSeq(new QCheckBox("Número Sequencial do Contrato", this)),
      ck_Valor(new QCheckBox("Valor do Seguro (R$)", this)), cb_FilPar(new TMappedComboBox(this)),
      cb_FilVen(new TMappedComboBox(this)), cb_FilDav(new TMappedComboBox(this)),
      cb_TipoServico(new TMappedComboBox(this)), ed_CodPar(new TComboDlg(this)), ed_NumDav(new TComboDlg(this)),
      ed_NomPar(new QLineEdit(this)), ed_CodSer(new QLineEdit(this)), ed_NumEcf(new QLineEdit(this)),
      ed_NumNot(new QLineEdit(this)), ed_CodigoAvulso(new QLineEdit(this)), ed_NumSer(new QLineEdit(this)),
      ed_NumSeq(new QLineEdit(this)), dt_De(new TOptionalDateEdit(this)), dt_Ate(new TOptionalDateEdit(this)),
      ed_ValorDe(new TDbEdit(this)), ed_ValorAte(new TDbEdit(this)), rg_Ordenacao(new QComboBox(this)),
      bt_Pesquisar(new QPushButton("&Pesquisar F4", this)), bt_Desfaz(new QPushButton("&Desfaz Esc", this)),
      gd_Resultado(new TDbGrid(this)), avulsos_(pAvulsos), conexao_(pConexao),
      dmValores_(dmConsultaServicosAdicionais()) {
    // gd_Resultado is not in this list: the derived screen names it, as the main one does with
    // "gd_ConsultaSAV".
    const std::pair<QObject*, const char*> nomes[] = {{pn_Criterios, "pn_Criterios"},
                                                      {ck_Parceiro, "ck_Parceiro"},
                                                      {ck_Venda, "ck_Venda"},
                                                      {ck_DAV, "ck_DAV"},
                                                      {ck_CodigoAvulso, "ck_CodigoAvulso"},
                                                      {ck_DataInclusao, "ck_DataInclusao"},
                                                      {ck_TipoServico, "ck_TipoServico"},
                                                      {ck_NumSer, "ck_NumSer"},
                                                      {ck_NumSeq, "ck_NumSeq"},
                                                      {ck_Valor, "ck_Valor"},
                                                      {cb_FilPar, "cb_FilPar"},
                                                      {cb_FilVen, "cb_FilVen"},
                                                      {cb_FilDav, "cb_FilDav"},
                                                      {cb_TipoServico, "cb_TipoServico"},
                                                      {ed_CodPar, "ed_CodPar"},
                                                      {ed_NumDav, "ed_NumDav"},
                                                      {ed_NomPar, "ed_NomPar"},
                                                      {ed_CodSer, "ed_CodSer"},
                                                      {ed_NumEcf, "ed_NumEcf"},
                                                      {ed_NumNot, "ed_NumNot"},
                                                      {ed_CodigoAvulso, "ed_CodigoAvulso"},
                                                      {ed_NumSer, "ed_NumSer"},
                                                      {ed_NumSeq, "ed_NumSeq"},
                                                      {dt_De, "dt_De"},
                                                      {dt_Ate, "dt_Ate"},
                                                      {ed_ValorDe, "ed_ValorDe"},
                                                      {ed_ValorAte, "ed_ValorAte"},
                                                      {rg_Ordenacao, "rg_Ordenacao"},
                                                      {bt_Pesquisar, "bt_Pesquisar"},
                                                      {bt_Desfaz, "bt_Desfaz"}};
    for (const auto& [objeto, nome] : nomes)
        objeto->setObjectName(nome);
    for (QPushButton* b : {bt_Pesquisar, bt_Desfaz})
        b->setAutoDefault(false);
    ed_NomPar->setReadOnly(true);
    ed_CodSer->setMaxLength(2);
    ed_NumEcf->setMaxLength(3);
    ed_NumNot->setMaxLength(8);
    // the contract number is a whole number
    ed_NumSeq->setValidator(new QIntValidator(0, 999999999, ed_NumSeq));
    // The two amounts live in the fields of qr_ValorSeguro. Verifica and MontaConsulta read them
    // from there and not from the editors, so the dataset must be open while the dialog is in use.
    ed_ValorDe->SetDataField(&dmValores_.qr_ValorSeguro, "VALOR1");
    ed_ValorAte->SetDataField(&dmValores_.qr_ValorSeguro, "VALOR2");
    for (const auto& o : kOrdenacoes)
        rg_Ordenacao->addItem(QString::fromUtf8(o[0]));
    gd_Resultado->SetReadOnly(true);

    auto* grade = new QGridLayout(pn_Criterios);
    int linha = 0;
    // Puts the tick box and its fields into a titled group and places it in the next cell of a
    // two-column grid. The counter gives row linha / 2 and column linha % 2, so the third group
    // (linha = 2) lands in row 1, column 0. The order of the calls below is therefore the order on
    // the screen.
    auto grupo = [&](const char* pTitulo, QCheckBox* pMarca,
                     std::initializer_list<std::pair<const char*, QWidget*>> pCampos) {
        auto* g = new QGroupBox(QString::fromUtf8(pTitulo), pn_Criterios);
        auto* l = new QHBoxLayout(g);
        l->addWidget(pMarca);
        for (const auto& [rotulo, campo] : pCampos) {
            if (*rotulo)
                l->addWidget(new QLabel(QString::fromUtf8(rotulo), g));
            l->addWidget(campo);
        }
        grade->addWidget(g, linha / 2, linha % 2);
        ++linha;
        return g;
    };
    grupo("Parceiro", ck_Parceiro, {{"", cb_FilPar}, {"", ed_CodPar}, {"", ed_NomPar}});
    QGroupBox* venda = grupo("Venda", ck_Venda,
                             {{"Filial", cb_FilVen}, {"Série", ed_CodSer}, {"ECF", ed_NumEcf}, {"Nota", ed_NumNot}});
    QGroupBox* dav = grupo("DAV", ck_DAV, {{"Filial", cb_FilDav}, {"Número", ed_NumDav}});
    grupo("Código Avulso", ck_CodigoAvulso, {{"", ed_CodigoAvulso}});
    grupo("Data de Inclusão", ck_DataInclusao, {{"De", dt_De}, {"Até", dt_Ate}});
    grupo("Tipo do Serviço Adicional", ck_TipoServico, {{"", cb_TipoServico}});
    QGroupBox* serie = grupo("Número de Série do Produto Vinculado", ck_NumSer, {{"", ed_NumSer}});
    grupo("Número Sequencial do Contrato", ck_NumSeq, {{"", ed_NumSeq}});
    QGroupBox* valor = grupo("Valor do Seguro (R$)", ck_Valor, {{"De", ed_ValorDe}, {"Até", ed_ValorAte}});
    // The sorting is not a criterion, but grupo needs a tick box. This one is hidden and stays
    // unticked, so Verifica does not count it as a filter.
    QGroupBox* ordem = grupo("Ordenação", new QCheckBox(this), {{"", rg_Ordenacao}});
    ordem->findChild<QCheckBox*>()->hide();
    // Verifica and MontaConsulta skip the sale, DAV, serial number and amount criteria on the
    // standalone screen to match these hidden groups. A group added to this list needs the same
    // test there.
    if (avulsos_)
        for (QGroupBox* g : {venda, dav, serie, valor, ordem})
            g->hide();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bt_Pesquisar);
    botoes->addWidget(bt_Desfaz);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(pn_Criterios);
    tudo->addLayout(botoes);
    tudo->addWidget(gd_Resultado, 1);

    // Any tick refreshes all the groups, so no box needs to know which fields belong to it.
    for (QCheckBox* c : {ck_Parceiro, ck_Venda, ck_DAV, ck_CodigoAvulso, ck_DataInclusao, ck_TipoServico, ck_NumSer,
                         ck_NumSeq, ck_Valor})
        connect(c, &QCheckBox::toggled, this, [this] { AtualizaCriterios(); });
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_Desfaz, &QPushButton::clicked, this, [this] { bt_DesfazClick(); });
    // These handlers pad or complete a code once the user leaves its field, so the criteria are
    // built from the finished form.
    connect(ed_CodPar, &QLineEdit::editingFinished, this, [this] { ed_CodParExit(); });
    ed_CodPar->OnCustomDlg = [this](TComboDlg&) { ed_CodParCustomDlg(); };
    connect(ed_NumDav, &QLineEdit::editingFinished, this, [this] { ed_NumDavExit(); });
    ed_NumDav->OnCustomDlg = [this](TComboDlg&) { ed_NumDavCustomDlg(); };
    connect(ed_NumNot, &QLineEdit::editingFinished, this, [this] { ed_NumNotExit(); });
}

TConsultaServicosAdicionaisBase::~TConsultaServicosAdicionaisBase() = default;

TDbConnection& TConsultaServicosAdicionaisBase::Conexao() {
    return ConexaoGeral(conexao_);
}

void TConsultaServicosAdicionaisBase::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// Runs at each showing: reloads the lists, opens the amounts that closeEvent closed and returns to
// the criteria state with no result open.
void TConsultaServicosAdicionaisBase::FormShow() {
    TdmDominio dominio(&Conexao());
    for (TMappedComboBox* c : {cb_FilPar, cb_FilVen, cb_FilDav})
        dominio.CarregaComboPadrao(*c, 31);
    dominio.CarregaComboPadrao(*cb_TipoServico, 124);
    dmValores_.AbreValorSeguro();
    ModoResultado(false);
}

// A field is usable only when its box is ticked and the panel is enabled. While a result is shown
// the panel is off, so even the fields of ticked criteria turn grey. The ticks themselves stay,
// and undoing the search brings the same criteria back.
void TConsultaServicosAdicionaisBase::AtualizaCriterios() {
    const std::pair<QCheckBox*, std::vector<QWidget*>> criterios[] = {
        {ck_Parceiro, {cb_FilPar, ed_CodPar}},
        {ck_Venda, {cb_FilVen, ed_CodSer, ed_NumEcf, ed_NumNot}},
        {ck_DAV, {cb_FilDav, ed_NumDav}},
        {ck_CodigoAvulso, {ed_CodigoAvulso}},
        {ck_DataInclusao, {dt_De, dt_Ate}},
        {ck_TipoServico, {cb_TipoServico}},
        {ck_NumSer, {ed_NumSer}},
        {ck_NumSeq, {ed_NumSeq}},
        {ck_Valor, {ed_ValorDe, ed_ValorAte}},
    };
    const bool painel = pn_Criterios->isEnabled();
    for (const auto& [marca, campos] : criterios)
        for (QWidget* w : campos)
            Liga(w, painel && marca->isChecked());
    // The partner's name is filled in by ed_CodParExit and is read-only, so it keeps the grey
    // colour even when its group is ticked.
    SetControlColor(ed_NomPar, clBtnFace);
}

// Switches between entering criteria and looking at a result. The panel must be switched before
// AtualizaCriterios is called, because that method reads the panel's state. Going back to the
// criteria also closes the result query.
void TConsultaServicosAdicionaisBase::ModoResultado(bool pResultado) {
    pn_Criterios->setEnabled(!pResultado);
    bt_Pesquisar->setEnabled(!pResultado);
    bt_Desfaz->setEnabled(pResultado);
    AtualizaCriterios();
    if (!pResultado)
        Resultado().Close();
}

// Checks the ticked criteria in the order of the screen and stops at the first problem, with one
// message and the focus on the field concerned. MontaConsulta counts on this having passed: it
// converts the service type and the contract number to integers without testing for empty text.
bool TConsultaServicosAdicionaisBase::Verifica() {
    auto falha = [](const char* pMensagem, QWidget* pCampo) {
        ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Aviso);
        if (pCampo->isEnabled())
            pCampo->setFocus();
        return false;
    };
    if (ck_Parceiro->isChecked()) {
        if (cb_FilPar->Value().empty())
            return falha(kFilialParceiro.Em(avulsos_), cb_FilPar);
        if (TrimmedTextOf(ed_CodPar).empty())
            return falha(kCodigoParceiro.Em(avulsos_), ed_CodPar);
    }
    if (!avulsos_ && ck_DAV->isChecked()) {
        if (cb_FilDav->Value().empty())
            return falha("Informe a filial do DAV.", cb_FilDav);
        if (TrimmedTextOf(ed_NumDav).empty())
            return falha("Informe o código do DAV.", ed_NumDav);
    }
    if (ck_CodigoAvulso->isChecked() && TrimmedTextOf(ed_CodigoAvulso).empty())
        return falha(kCodigoAvulso.Em(avulsos_), ed_CodigoAvulso);
    if (ck_DataInclusao->isChecked()) {
        // An empty final date is filled with today and stays visible in the field. The initial
        // date has no such default and must be given.
        if (!dt_Ate->HasDate())
            dt_Ate->SetDate(Date());
        if (!dt_De->HasDate())
            return falha(kDataInicial.Em(avulsos_), dt_De);
        // Only the days are compared, so the same day in both fields is a valid range.
        if (DateOf(dt_De->Date()).Val > DateOf(dt_Ate->Date()).Val)
            return falha(kDataInvertida.Em(avulsos_), dt_De);
    }
    if (ck_TipoServico->isChecked() && cb_TipoServico->Value().empty())
        return falha(kTipoServico.Em(avulsos_), cb_TipoServico);
    if (!avulsos_ && ck_NumSer->isChecked() && TrimmedTextOf(ed_NumSer).empty())
        return falha("Informe o número de série do produto vinculado.", ed_NumSer);
    if (ck_NumSeq->isChecked() && TrimmedTextOf(ed_NumSeq).empty())
        return falha(kNumeroContrato.Em(avulsos_), ed_NumSeq);
    if (!avulsos_ && ck_Valor->isChecked()) {
        TDataSet& v = dmValores_.qr_ValorSeguro;
        // The final amount is required and the initial one optional: an empty start with 500 as
        // the end searches everything up to 500. Equal amounts pass; 500 to 100 is refused.
        if (v.FieldByName("VALOR2").IsNull())
            return falha("Informe o valor do seguro final.", ed_ValorAte);
        if (!v.FieldByName("VALOR1").IsNull() && v.FieldByName("VALOR2").AsFloat() < v.FieldByName("VALOR1").AsFloat())
            return falha("O valor do seguro inicial não pode ser maior que o final.", ed_ValorDe);
    }
    bool algum = false;
    // Looks at the boxes through the widget tree, so a new criterion is counted without a change
    // here. isVisibleTo leaves out the boxes in groups that the standalone screen hides.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        algum = algum || (c->isChecked() && c->isVisibleTo(this));
    if (!algum) {
        ExibeMensagem("É necessário pelo menos um filtro para a pesquisa.", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // Branch, series and ECF without a note number can match a great many sales, so the user has
    // to confirm. Any answer but yes leaves the criteria open for editing.
    if (!avulsos_ && ck_Venda->isChecked() && !cb_FilVen->Value().empty() && !TrimmedTextOf(ed_CodSer).empty() &&
        !TrimmedTextOf(ed_NumEcf).empty() && TrimmedTextOf(ed_NumNot).empty() &&
        ExibeMensagem("Essa pesquisa fará uma busca demorada. Deseja continuar?", "Aviso", TTipoMensagem::SimNao) !=
            idYes)
        return false;
    return true;
}

// Turns the ticked criteria into conditions joined by AND, writes the SQL for the screen in use
// and binds the values. It leaves pConsulta closed; the caller opens it. What the user types goes
// in as parameters, and the text itself is put together from constants of this program.
void TConsultaServicosAdicionaisBase::MontaConsulta(TDbDataSet& pConsulta) {
    // the customer, the sale's branch... of the union or of the sale itself (standalone screen)
    const std::string u = avulsos_ ? "SAV." : "U.";
    std::vector<std::string> condicoes;
    using TValor = std::function<void(TDbParam&)>;
    // The values wait here as functions, because the parameters can be filled only after the full
    // text has been set. Each function captures its own copy of the value, so it does not depend
    // on the controls any more.
    std::vector<std::pair<std::string, TValor>> parametros;
    auto condicao = [&](const std::string& pTexto, const std::string& pParametro, TValor pValor) {
        condicoes.push_back(pTexto);
        if (!pParametro.empty())
            parametros.emplace_back(pParametro, std::move(pValor));
    };
    auto texto = [](std::string pValor) -> TValor { return [pValor](TDbParam& p) { p.SetAsString(pValor); }; };
    auto inteiro = [](int pValor) -> TValor { return [pValor](TDbParam& p) { p.SetAsInteger(pValor); }; };
    auto real = [](double pValor) -> TValor { return [pValor](TDbParam& p) { p.SetAsFloat(pValor); }; };
    auto data = [](TDateTime pValor) -> TValor { return [pValor](TDbParam& p) { p.SetAsDateTime(pValor); }; };
    // The main screen takes the customer from the order or sale behind the service (U.DOC_FILCLI,
    // U.DOC_CODCLI), the standalone one from the service row itself (SAV.FILCLI, SAV.CODCLI).
    if (ck_Parceiro->isChecked()) {
        const std::string cliente = avulsos_ ? "SAV." : "U.DOC_";
        if (!cb_FilPar->Value().empty())
            condicao(cliente + "FILCLI = :FILCLI", "FILCLI", texto(cb_FilPar->Value()));
        if (!TrimmedTextOf(ed_CodPar).empty())
            condicao("TRIM(" + cliente + "CODCLI) = :CODCLI", "CODCLI", texto(TrimmedTextOf(ed_CodPar)));
    }
    if (!avulsos_ && ck_Venda->isChecked()) {
        // The letter alone is already a condition: ticking the sale with all its fields empty
        // lists the services of every sale. It needs no parameter, hence the empty name.
        condicao("U.ORIGEM_LETRA = 'V'", "", nullptr);
        const std::pair<std::string, QLineEdit*> venda[] = {
            {"CODSER", ed_CodSer}, {"NUMECF", ed_NumEcf}, {"NUMNOT", ed_NumNot}};
        if (!cb_FilVen->Value().empty())
            condicao("U.VEN_CODFIL = :VEN_CODFIL", "VEN_CODFIL", texto(cb_FilVen->Value()));
        // One loop serves the three columns: with 123 in the note field it adds TRIM(U.VEN_NUMNOT)
        // = :VEN_NUMNOT. Trimming both sides makes the padding of the note number irrelevant to
        // the match.
        for (const auto& [coluna, campo] : venda)
            if (!TrimmedTextOf(campo).empty())
                condicao("TRIM(U.VEN_" + coluna + ") = :VEN_" + coluna, "VEN_" + coluna, texto(TrimmedTextOf(campo)));
    }
    if (!avulsos_ && ck_DAV->isChecked()) {
        condicao("U.ORIGEM_LETRA = 'O'", "", nullptr);
        if (!cb_FilDav->Value().empty())
            condicao("U.ORC_CODFIL = :ORC_CODFIL", "ORC_CODFIL", texto(cb_FilDav->Value()));
        // ORC_NUMPED is compared as stored, without TRIM, so the match relies on the zeros that
        // ed_NumDavExit puts in front.
        if (!TrimmedTextOf(ed_NumDav).empty())
            condicao("U.ORC_NUMPED = :ORC_NUMPED", "ORC_NUMPED", texto(TrimmedTextOf(ed_NumDav)));
    }
    // In the main screen the code belongs to a third-party receipt, so the origin is pinned to 'R'
    // and the receipt's column is tested. The standalone screen finds the code in the service row.
    if (ck_CodigoAvulso->isChecked()) {
        if (avulsos_) {
            condicao("SAV.CODAVU = :CODAVU", "CODAVU", texto(TrimmedTextOf(ed_CodigoAvulso)));
        } else {
            condicao("U.ORIGEM_LETRA = 'R'", "", nullptr);
            condicao("U.RTT_CODAVU = :CODAVU", "CODAVU", texto(TrimmedTextOf(ed_CodigoAvulso)));
        }
    }
    if (ck_DataInclusao->isChecked()) {
        // BETWEEN includes both ends, so the end is moved to the last second of its day: 86399 /
        // 86400 of a day is 23:59:59. With the same date in both fields the whole of that day is
        // searched. The second parameter is added directly because a single condition uses both.
        condicao(u + "DATINC BETWEEN :DATINC1 AND :DATINC2", "DATINC1", data(DateOf(dt_De->Date())));
        parametros.emplace_back("DATINC2", data(TDateTime(DateOf(dt_Ate->Date()).Val + 86399.0 / 86400.0)));
    }
    if (ck_TipoServico->isChecked())
        condicao(u + "CODSAD = :CODSAD", "CODSAD", inteiro(StrToInt(cb_TipoServico->Value())));
    if (!avulsos_ && ck_NumSer->isChecked())
        condicao("U.NUMSER = :NUMSER", "NUMSER", texto(TrimmedTextOf(ed_NumSer)));
    if (ck_NumSeq->isChecked())
        condicao(u + "NUMSEQ = :NUMSEQ", "NUMSEQ", inteiro(StrToInt(TrimmedTextOf(ed_NumSeq))));
    if (!avulsos_ && ck_Valor->isChecked()) {
        TDataSet& v = dmValores_.qr_ValorSeguro;
        if (!v.FieldByName("VALOR1").IsNull())
            condicao("U.VALSAD >= :VALOR1", "VALOR1", real(v.FieldByName("VALOR1").AsFloat()));
        if (!v.FieldByName("VALOR2").IsNull())
            condicao("U.VALSAD <= :VALOR2", "VALOR2", real(v.FieldByName("VALOR2").AsFloat()));
    }

    std::string sql;
    // The standalone query reads KV_SAV alone, limited to rows that have a CODAVU. Its LEFT JOIN
    // to TD_SAD keeps a service whose type is not registered, with an empty description, while the
    // inner join of the main query drops it.
    if (avulsos_) {
        sql =
            "SELECT " + ColunasSav("SAV.", false) +
            ", 'Recebimento de Terceiros' AS ORIGEM, DSAD.DESSAD, CLI.NOMCLI FROM KV_SAV SAV "
            "LEFT JOIN TD_SAD DSAD ON DSAD.CODTAB = SAV.CODSAD "
            "LEFT JOIN KV_CLI CLI ON CLI.FILCLI = SAV.FILCLI AND CLI.CODCLI = SAV.CODCLI WHERE SAV.CODAVU IS NOT NULL";
        for (const std::string& c : condicoes)
            sql += " AND " + c;
        sql += " ORDER BY SAV.CODAVU";
    } else {
        std::string uniao;
        // Each origin contributes the services that its join can match, so a service linked to
        // both an order and a sale appears once for each. The CASTs give the text columns one
        // length in all the branches.
        for (const TOrigem& o : kOrigens) {
            if (!uniao.empty())
                uniao += " UNION ALL ";
            uniao += "SELECT " + ColunasSav("SAV.", true) + ", '" + o.Letra + "' AS ORIGEM_LETRA, CAST('" + o.Texto +
                     "' AS VARCHAR(30)) AS ORIGEM, CAST(" + o.Chave + " AS VARCHAR(20)) AS CHAVE, " + o.Cliente + ", " +
                     o.Documento + " FROM KV_SAV SAV " + o.Juncao;
        }
        // The outer query adds the description, customer and status just once, over the finished
        // union. WHERE 1 = 1 lets every condition be appended with AND, even the first. Line
        // breaks in the note become spaces and the text is cut at 254 characters, so that it fits
        // on one grid line.
        sql = "SELECT U.CODFIL, U.SEQUEN, U.DATINC, U.VALSAD, U.NUMSER, U.NUMSEQ, CAST(DSAD.DESSAD AS VARCHAR(40)) "
              "AS DESSAD, U.ORIGEM, U.CHAVE, CLI.NOMCLI, DescricaoDominio('SAV', 'FLGEST', U.FLGEST) AS SITUACAO, "
              "U.VLRCAN, U.DATCAN, U.CDIMEI, CAST(SUBSTR(REPLACE(REPLACE(TRIM(Rtf2Txt(U.OBSERV)), CHR(13), ' '), "
              "CHR(10), ' '), 1, 254) AS VARCHAR(254)) AS OBSERV FROM (" +
              uniao +
              ") U JOIN TD_SAD DSAD ON DSAD.CODTAB = U.CODSAD "
              "LEFT JOIN KV_CLI CLI ON CLI.FILCLI = U.DOC_FILCLI AND CLI.CODCLI = U.DOC_CODCLI WHERE 1 = 1";
        for (const std::string& c : condicoes)
            sql += " AND " + c;
        // The list and kOrdenacoes share their order, so the index picks the clause: index 1 sorts
        // by U.ATU_EM DESC. With nothing selected the index is -1, and max turns it into the first
        // entry.
        sql += std::string(" ORDER BY ") + kOrdenacoes[std::max(0, rg_Ordenacao->currentIndex())][1];
    }
    // The old result is closed before its text is replaced, and the values follow last, since the
    // parameter names come from the new text.
    pConsulta.Close();
    pConsulta.SQL().SetText(sql);
    for (auto& [nome, valor] : parametros)
        valor(pConsulta.ParamByName(nome));
}

bool TConsultaServicosAdicionaisBase::bt_PesquisarClick() {
    // F4 does not move the focus, so the field being typed in would not have run its exit handler
    // yet. Moving on makes it pad its code before Verifica and MontaConsulta read it.
    focusNextChild();
    if (!Verifica())
        return false;
    TDbDataSet& consulta = Resultado();
    MontaConsulta(consulta);
    consulta.Open();
    // An empty result is closed again and the dialog stays in the criteria state, so the user can
    // change the filter without undoing first.
    if (consulta.IsEmpty()) {
        consulta.Close();
        ExibeMensagem("Nenhum registro satisfaz a condição.", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    DefineFormatoCampo(consulta.FieldByName("VALSAD"), 12, 2, false, 2);
    // The columns and the format need the fields of the open query, so they are applied after Open
    // and before the result is presented.
    gd_Resultado->ApplySelected();
    ModoResultado(true);
    gd_Resultado->setFocus();
    return true;
}

void TConsultaServicosAdicionaisBase::bt_DesfazClick() {
    ModoResultado(false);
}

// Completes the partner from the typed code. The search takes branch and code by reference and may
// change both, so both are written back to the controls before the name is read with the final
// key. If no customer row is found the name is cleared.
void TConsultaServicosAdicionaisBase::ed_CodParExit() {
    const std::string codigo = TrimmedTextOf(ed_CodPar);
    if (codigo.empty())
        return;
    std::string filial = cb_FilPar->Value();
    std::string cod = PadLeft(codigo, 6);
    ed_CodPar->setText(QString::fromStdString(cod));
    if (!PesquisaParceiro(filial, cod, false))
        return;
    cb_FilPar->SetValue(filial);
    ed_CodPar->setText(QString::fromStdString(cod));
    TDbQuery q(&Conexao());
    q.SQL().Add("SELECT NOMCLI FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    q.ParamByName("FILCLI").SetAsString(filial);
    q.ParamByName("CODCLI").SetAsString(cod);
    q.Open();
    ed_NomPar->setText(q.Eof() ? QString() : QString::fromStdString(q.FieldByName("NOMCLI").AsString()));
}

// A typed code is completed first. Only an empty field opens the search without a code, and its
// choice then passes through ed_CodParExit so that padding and name come out as for a typed one.
void TConsultaServicosAdicionaisBase::ed_CodParCustomDlg() {
    ed_CodParExit();
    if (TrimmedTextOf(ed_CodPar).empty()) {
        std::string filial = cb_FilPar->Value(), cod;
        if (PesquisaParceiro(filial, cod, false)) {
            ed_CodPar->setText(QString::fromStdString(cod));
            ed_CodParExit();
        }
    }
}

void TConsultaServicosAdicionaisBase::ed_NumDavExit() {
    const std::string numero = TrimmedTextOf(ed_NumDav);
    // The number is filled with zeros to eight places, so 123 becomes 00000123. Without a branch
    // it is left as typed.
    if (!numero.empty() && !cb_FilDav->Value().empty())
        ed_NumDav->setText(QString::fromStdString(PadLeft(numero, 8, U'0')));
}

void TConsultaServicosAdicionaisBase::ed_NumDavCustomDlg() {
    if (!frmAchaOrd().PesquisaDav("O,S,P,"))
        return;
    // The chosen DAV is the current row of the search module's query. Its number is copied as
    // stored and needs no padding here.
    TDataSet& pes = dmAchaOrd().qrDin_Pes;
    cb_FilDav->SetValue(pes.FieldByName("CODFIL").AsString());
    ed_NumDav->setText(QString::fromStdString(pes.FieldByName("NUMPED").AsString()));
}

void TConsultaServicosAdicionaisBase::ed_NumNotExit() {
    const std::string numero = TrimmedTextOf(ed_NumNot);
    if (!numero.empty())
        ed_NumNot->setText(QString::fromStdString(PadLeft(numero, 6)));
}

// F4 works only while criteria can be entered. Esc goes back one step at a time: the first press
// leaves the result, the next closes the dialog. It uses close() so that closeEvent runs and
// closes the queries. Enter moves to the next field as Tab does, and is not handed to QDialog,
// where it could press a default button.
void TConsultaServicosAdicionaisBase::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F4:
        if (bt_Pesquisar->isEnabled())
            bt_PesquisarClick();
        return;
    case Qt::Key_Escape:
        if (bt_Desfaz->isEnabled())
            bt_DesfazClick();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(pEvento);
    }
}

void TConsultaServicosAdicionaisBase::closeEvent(QCloseEvent* pEvento) {
    Resultado().Close();
    dmValores_.Fecha();
    QDialog::closeEvent(pEvento);
}

TfrmConsultaServicosAdicionais::TfrmConsultaServicosAdicionais(TDbConnection* pConexao, QWidget* pParent)
    : TConsultaServicosAdicionaisBase(false, pConexao, pParent), gd_LogSAV(new TDbGrid(this)),
      dm_(dmConsultaServicosAdicionais()) {
    setObjectName("frmConsultaServicosAdicionais");
    setWindowTitle("Consulta de Serviços Adicionais");
    gd_Resultado->setObjectName("gd_ConsultaSAV");
    gd_LogSAV->setObjectName("gd_LogSAV");
    gd_LogSAV->SetReadOnly(true);
    // The layout is the one the base built, so the log grid goes below the result grid, which
    // keeps the stretch.
    layout()->addWidget(gd_LogSAV);
    // The amounts that FormShow opens belong to this same module, so it has to be connected before
    // the first showing.
    dm_.Liga(Conexao());
    // SEQUEN has no column here, but the query must go on selecting it because FiltraLog uses it
    // to find the log rows.
    for (const char* c : {"CODFIL\t5\tFilial", "ORIGEM\t20\tOrigem do ~ Serviço Adicional", "CHAVE\t20\tDocumento",
                          "SITUACAO\t12\tSituação", "DESSAD\t30\tTipo de Serviço", "NOMCLI\t30\tCliente",
                          "VALSAD\t12\tValor do Serviço", "DATINC\t18\tData de ~ Inclusão",
                          "NUMSER\t20\tNúmero de Série ~ do Produto Vinculado",
                          "NUMSEQ\t12\tNúmero Sequencial ~ do Contrato", "DATCAN\t18\tData do ~ cancelamento",
                          "VLRCAN\t12\tValor restituído", "CDIMEI\t20\tIMEI do produto", "OBSERV\t60\tObservação"})
        gd_Resultado->Selected().Add(c);
    for (const char* c : {"DATOPE\t18\tData", "NOMUSU\t30\tNome do Usuário", "MSGLOG\t80\tMudança"})
        gd_LogSAV->Selected().Add(c);
    gd_Resultado->SetDataSet(&dm_.qrDin_ConsultaSAV);
    gd_LogSAV->SetDataSet(&dm_.qr_LogSAV);
    // Moving to another row or reloading the result filters the log again. FiltraLog changes only
    // the log dataset, which is not observed here, so it does not call itself.
    observador_ = dm_.qrDin_ConsultaSAV.AddObserver([this](TDataEvent pEvento, TField*) {
        if (pEvento == deDataSetScroll || pEvento == deDataSetChange)
            FiltraLog();
    });
}

TfrmConsultaServicosAdicionais::~TfrmConsultaServicosAdicionais() {
    // The data module is shared and can outlive this dialog, while the observer holds this
    // pointer. It is removed before Fecha, so that closing the queries no longer reaches
    // FiltraLog.
    dm_.qrDin_ConsultaSAV.RemoveObserver(observador_);
    dm_.Fecha();
}

TDbDataSet& TfrmConsultaServicosAdicionais::Resultado() {
    return dm_.qrDin_ConsultaSAV;
}

// On the way in, the log is opened and then filtered explicitly, because the result was opened
// while the log was still closed and the observer's calls had no effect. On the way out the log
// closes first, so the events from closing the result find it inactive and FiltraLog returns at
// once.
void TfrmConsultaServicosAdicionais::ModoResultado(bool pResultado) {
    if (pResultado) {
        dm_.AbreLog();
        gd_LogSAV->ApplySelected();
    } else
        dm_.qr_LogSAV.Close();
    TConsultaServicosAdicionaisBase::ModoResultado(pResultado);
    FiltraLog();
}

void TfrmConsultaServicosAdicionais::FiltraLog() {
    TDataSet& r = dm_.qrDin_ConsultaSAV;
    TDataSet& log = dm_.qr_LogSAV;
    if (!log.Active())
        return;
    // The old filter is lifted before the new one is set. Without a current service the log stays
    // unfiltered.
    log.SetFiltered(false);
    if (!r.Active() || r.IsEmpty())
        return;
    // quotes of the values doubled, so that a value cannot change the filter
    log.SetFilter("FILSAV = " + QuotedStr(r.FieldByName("CODFIL").AsString()) +
                  "AND SEQSAV = " + QuotedStr(r.FieldByName("SEQUEN").AsString()));
    // Branch 01 and sequence 000123 give FILSAV = '01'AND SEQSAV = '000123'; the closing quote
    // already separates the value from AND.
    log.SetFiltered(true);
}
