/*
 * Shows one product's stock balance per branch, with promotions, pending deliveries and pending
 * quantities by nature beside it. HabilitaPesquisa switches the form between two modes: product
 * and date are open for editing, or locked after a successful btPesquisarClick until
 * sbDesfazClick. The balance columns are built from ativos_, the active stocks that FormShow
 * loads, so that list must exist before a search. filial_ remembers the branch row the user last
 * stood on and is kept in the ini file. Keys reach the form through an application-wide event
 * filter.
 */
#include "sales/products/KVFSLEST.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFSaldoNatureza.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Background colours for the product and date fields: kInfoBk while they can be edited, kBtnFace
// while a result locks them.
const QString kInfoBk = QStringLiteral("background-color: #ffffe1;");
const QString kBtnFace = QStringLiteral("background-color: #f0f0f0;");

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
    return b;
}

// Turns an index from 0 into the field suffix, which counts from 1: N(0) is "1", so the first
// stock uses QTD1, RES1, SLD1 and LOC1.
std::string N(size_t n) {
    return std::to_string(n + 1);
}

} // namespace

TfrmSalEst::TfrmSalEst(QWidget* pParent) : QWidget(pParent), dm(dmSalEst()) {
    setObjectName("frmSalEst");
    setWindowTitle(QStringLiteral("Saldo Estoque"));
    setMinimumSize(582, 326);
    resize(980, 560);
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QGroupBox(this);
    esquerda->setObjectName("pnProduto");
    esquerda->setFixedWidth(290);
    auto* coluna = new QVBoxLayout(esquerda);
    auto* f = new QFormLayout;
    ComboDlgProduto = new TComboDlg(esquerda);
    ComboDlgProduto->setObjectName("ComboDlgProduto");
    ComboDlgProduto->setMaxLength(20);
    CampoMaiusculo(ComboDlgProduto);
    f->addRow(QStringLiteral("Produto:"), ComboDlgProduto);
    lbDesmat = Rotulo(esquerda, "lbDesmat");
    lbEspmat = Rotulo(esquerda, "lbEspmat");
    lbRefpro = Rotulo(esquerda, "lbRefpro");
    // the product view names the division and subdivision by their items
    lbNomdiv = new QLabel(QStringLiteral("Divisão:"), esquerda);
    lbNomdiv->setObjectName("lbNomdiv");
    lbItediv = Rotulo(esquerda, "lbItediv");
    lbNomsub = new QLabel(QStringLiteral("Subdivisão:"), esquerda);
    lbNomsub->setObjectName("lbNomsub");
    lbItesub = Rotulo(esquerda, "lbItesub");
    lbDepart = Rotulo(esquerda, "lbDepart");
    for (QLabel* l : {lbDesmat, lbEspmat})
        l->setWordWrap(true);
    f->addRow(QStringLiteral("Descrição:"), lbDesmat);
    f->addRow(QStringLiteral("Especificação:"), lbEspmat);
    f->addRow(QStringLiteral("Referência:"), lbRefpro);
    f->addRow(lbNomdiv, lbItediv);
    f->addRow(lbNomsub, lbItesub);
    f->addRow(QStringLiteral("Departamento:"), lbDepart);
    // Four caption and value pairs. FormShow fills the captions from the configuration and
    // MostraDetalhe fills the values from the product's CLASS1 to CLASS4.
    for (int i = 0; i < 4; ++i) {
        lbClasse[i] = Rotulo(esquerda, ("lbClasse" + std::to_string(i + 1)).c_str());
        lbValorClasse[i] = Rotulo(esquerda, ("lbValorClasse" + std::to_string(i + 1)).c_str());
        f->addRow(lbClasse[i], lbValorClasse[i]);
    }
    edFinal = new TOptionalDateEdit(esquerda);
    edFinal->setObjectName("edFinal");
    f->addRow(QStringLiteral("Saldo até Dia:"), edFinal);
    coluna->addLayout(f);
    btPesquisar = Botao(esquerda, "btPesquisar", QStringLiteral("Pesquisar"),
                        QStringLiteral("Pesquisa saldo em estoque do produto conforme dados informados. Via teclado "
                                       "use F4."));
    sbDesfaz = Botao(esquerda, "sbDesfaz", QStringLiteral("&Cancelar"),
                     QStringLiteral("Cancela a pesquisa. Via teclado use Esc."));
    coluna->addWidget(btPesquisar);
    coluna->addWidget(sbDesfaz);
    coluna->addStretch();
    raiz->addWidget(esquerda);

    auto* direita = new QVBoxLayout;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    auto* porFilial = new QWidget(PageControl1);
    porFilial->setObjectName("tsPorFilial");
    auto* pf = new QVBoxLayout(porFilial);
    auto* linhaPreco = new QHBoxLayout;
    lbPreco = new QLabel(QStringLiteral("Preço de Venda no Varejo:"), porFilial);
    lbPreco->setObjectName("lbPreco");
    lbValorPreco = Rotulo(porFilial, "lbValorPreco");
    RecalculaSaldo = Botao(porFilial, "RecalculaSaldo", QStringLiteral("&Recalcula"),
                           QStringLiteral("Recalcula saldo por filial do produto"));
    linhaPreco->addWidget(lbPreco);
    linhaPreco->addWidget(lbValorPreco);
    linhaPreco->addStretch();
    linhaPreco->addWidget(RecalculaSaldo);
    pf->addLayout(linhaPreco);
    griditens = new TDbGrid(porFilial);
    griditens->setObjectName("griditens");
    // No columns are listed here, unlike the grids below: they depend on the active stocks and are
    // set by DefineColunas.
    griditens->SetDataSet(&dm.qrDin_Saldo);
    griditens->SetReadOnly(true);
    griditens->SetEditing(false);
    griditens->SetShowFooter(true);
    griditens->SetMinTitleLines(4);
    pf->addWidget(griditens, 1);
    PageControl1->addTab(porFilial, QStringLiteral("Por Filial"));
    freSaldoNatureza = new TfreSaldoNatureza(PageControl1);
    PageControl1->addTab(freSaldoNatureza, QStringLiteral("Pendente por Natureza"));
    gdEntregas = new TDbGrid(PageControl1);
    gdEntregas->setObjectName("gdEntregas");
    gdEntregas->SetDataSet(&dm.qr_EntregasPendentes);
    gdEntregas->SetReadOnly(true);
    gdEntregas->SetEditing(false);
    // The fifth part of an entry names the group the column belongs to, here the order or the
    // supplier.
    for (const char* l :
         {"CODFIL\t5\tFilial\tT\tPedido", "NUMPED\t10\tNúmero\tT\tPedido", "DATPED\t10\tData\tT\tPedido",
          "DATENT\t10\tData Prevista\tT\tPedido", "QTDITE\t10\tQuantidade\tT\tPedido",
          "SITUACAO\t10\tSituacao\tT\tPedido", "FILFOR\t5\tFilial\tT\tFornecedor", "CODFOR\t8\tCódigo\tT\tFornecedor",
          "NOMCLI\t30\tNome\tT\tFornecedor"})
        gdEntregas->Selected().Add(l);
    PageControl1->addTab(gdEntregas, QStringLiteral("Entregas Pendentes"));
    direita->addWidget(PageControl1, 1);
    gbPromocoes = new QGroupBox(QStringLiteral("Promoções"), this);
    gbPromocoes->setObjectName("gbPromocoes");
    auto* pr = new QVBoxLayout(gbPromocoes);
    gdPromocoes = new TDbGrid(gbPromocoes);
    gdPromocoes->setObjectName("gdPromocoes");
    gdPromocoes->SetDataSet(&dm.qrDin_Promocoes);
    gdPromocoes->SetReadOnly(true);
    gdPromocoes->SetEditing(false);
    for (const char* l : {"TABELA\t20\tTabela\tT", "PLANO\t15\tPlano\tT", "PROMOCAO\t10\tPromoção\tT",
                          "DATINI\t10\tData Inicial\tT", "VALIDADE\t10\tData Final\tT", "FILPRO\t15\tFilial\tT"})
        gdPromocoes->Selected().Add(l);
    cbFilialPromocao = new TMappedComboBox(gbPromocoes);
    cbFilialPromocao->setObjectName("cbFilialPromocao");
    // Hidden because it is no control of its own: it is attached to the FILPRO cells of the grid,
    // and FormShow loads its items.
    cbFilialPromocao->hide();
    gdPromocoes->AttachCellControl("FILPRO", cbFilialPromocao);
    pr->addWidget(gdPromocoes);
    direita->addWidget(gbPromocoes);
    raiz->addLayout(direita, 1);

    // an error of an event goes to the program's handler: a failed recalculation among them
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(sbDesfaz, &QPushButton::clicked, this, [this] { RunGuarded([this] { sbDesfazClick(); }); });
    connect(RecalculaSaldo, &QPushButton::clicked, this, [this] { RunGuarded([this] { RecalculaSaldoClick(); }); });
    // Connected after the tabs were added, since adding the first tab to a QTabWidget already
    // emits currentChanged.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { PageControl1Change(); }); });
    // Qt emits editingFinished on Enter as well as on leaving the field. The focus test lets
    // through just the real exit; Enter is dealt with in TrataTecla, and without the test the
    // product would be looked up twice.
    connect(ComboDlgProduto, &QLineEdit::editingFinished, this, [this] {
        if (!ComboDlgProduto->hasFocus())
            RunGuarded([this] { ComboDlgProdutoExit(); });
    });
    ComboDlgProduto->OnCustomDlg = [this](TComboDlg&) { ComboDlgProdutoCustomDlg(); };
    griditens->OnRowChanged = [this](TDbGrid&) { griditensRowChanged(); };
    MostraPromocoes(false);
    // Installed on the application so that F4, Escape and Enter are seen before the focused child
    // widget gets them. eventFilter must therefore sort out the keys of other windows.
    qApp->installEventFilter(this);
}

TfrmSalEst::~TfrmSalEst() {
    qApp->removeEventFilter(this);
}

void TfrmSalEst::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A widget receives a show event each time it is shown again, so the flag keeps the date, the
    // columns and the product from being reset after the first one.
    if (!mostrado_) {
        mostrado_ = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TfrmSalEst::closeEvent(QCloseEvent* pEvento) {
    FormClose();
    QWidget::closeEvent(pEvento);
}

void TfrmSalEst::resizeEvent(QResizeEvent* pEvento) {
    QWidget::resizeEvent(pEvento);
    FormResize();
}

// Prepares the form on its first showing. The date comes from the server's clock, not the
// workstation's, and floor cuts off the time of day: 45000.75 becomes 45000, midnight of that day.
// Stocks, columns and the remembered branch have to be ready before the end of the method, which
// may run a search at once.
void TfrmSalEst::FormShow() {
    // 1.
    edFinal->SetDate(TDateTime(std::floor(ObtemDataHoraServidor(*dm.Conexao).Val)));
    MostraPromocoes(false);
    // 2.
    ativos_ = dm.AbreEstoques();
    // DefineColunas drops a column whose field it does not find in qrDin_Saldo, so the empty
    // dataset has to be built before it is called.
    dm.MontaVazio(ativos_);
    DefineColunas();
    // 3.
    filial_ = LeGravaFilialIni(false, filial_);
    // 5. (before the search, which shows the class captions)
    dm.qr_CFG.Close();
    dm.qr_CFG.Open();
    // Without a configuration row, or with a blank caption, the label stays empty and gets no lone
    // colon; a caption "Marca" shows as "Marca:".
    for (int i = 0; i < 4; ++i) {
        const std::string legenda = dm.qr_CFG.IsEmpty()
                                        ? std::string()
                                        : Trim(dm.qr_CFG.FieldByName("CLASS" + std::to_string(i + 1)).AsString());
        lbClasse[i]->setText(legenda.empty() ? QString() : ToQString(legenda + ":"));
    }
    dmDominio().CarregaComboPadrao(*cbFilialPromocao, 31);
    // 4.
    const std::string produto = Trim(ObtemProdutoAtual());
    // When the session already has a current product, the form opens with its result and the focus
    // in the grid. Otherwise it starts in search mode with the cursor in the product field.
    if (!produto.empty()) {
        ComboDlgProduto->setText(ToQString(produto));
        SelecionaProduto(produto);
        btPesquisarClick();
        griditens->View()->setFocus();
    } else {
        HabilitaPesquisa(true);
        ComboDlgProduto->setFocus();
    }
}

void TfrmSalEst::FormClose() {
    dm.qrDin_Saldo.Close();
    dm.Detalhe.Close();
    dm.qr_Estoques.Close();
    // Saves the last branch for the next opening; the returned value is of no use here.
    LeGravaFilialIni(true, filial_);
}

// Reads or writes the remembered branch in one method. The section name ends with the user's
// alias, so users of the same ini file keep separate branches. On reading, a stored value wins;
// without the section a non-empty pValor is returned, else the session's current branch. On
// writing, pValor is returned unchanged.
std::string TfrmSalEst::LeGravaFilialIni(bool pGrava, const std::string& pValor) {
    TIniFile ini(ObtemArquivoIni());
    const std::string secao = "_frmSalEst" + Servico<IServicosPesquisa>().ApelidoUsuario();
    if (pGrava) {
        // Clears the whole section first, so Filial is the one key left in it.
        ini.EraseSection(secao);
        ini.WriteString(secao, "Filial", pValor);
        return pValor;
    }
    if (ini.SectionExists(secao))
        return ini.ReadString(secao, "Filial", Sessao().FilialAtual);
    return pValor.empty() ? Sessao().FilialAtual : pValor;
}

// The single switch between the two modes; true means search. resultado_ and the enabled state of
// btPesquisar change together here, and other handlers test one or the other, so neither should be
// set elsewhere.
void TfrmSalEst::HabilitaPesquisa(bool pLigado) {
    resultado_ = !pLigado;
    btPesquisar->setEnabled(pLigado);
    ComboDlgProduto->setEnabled(pLigado);
    edFinal->setEnabled(pLigado);
    sbDesfaz->setEnabled(!pLigado);
    RecalculaSaldo->setEnabled(!pLigado);
    for (QWidget* w : {static_cast<QWidget*>(ComboDlgProduto), static_cast<QWidget*>(edFinal)})
        w->setStyleSheet(pLigado ? kInfoBk : kBtnFace);
}

void TfrmSalEst::MostraPromocoes(bool pVisivel) {
    gbPromocoes->setFixedHeight(pVisivel ? 200 : 0);
    gbPromocoes->setVisible(pVisivel);
}

// Looks the text up and fills the product labels. PesquisaGrade receives referencia by reference
// and may replace it; when it returns false or leaves the text blank, the field and the labels
// stay as they were.
void TfrmSalEst::SelecionaProduto(const std::string& pTexto) {
    std::string referencia = pTexto;
    if (!frmAchaGra().PesquisaGrade(referencia, "", true) || Trim(referencia).empty())
        return;
    // a direct find returns the text as typed, the dialog the chosen reference
    ComboDlgProduto->setText(ToQString(Trim(referencia)));
    // Reads the reference back from the field instead of using the variable, because the field
    // cuts its text at 20 characters and the detail must belong to what is displayed.
    dm.AbreDetalhe(Trim(ComboDlgProduto->text().toStdString()));
    MostraDetalhe();
}

void TfrmSalEst::MostraDetalhe() {
    TDataSet& d = dm.Detalhe;
    // With the detail closed or without rows the lambda below yields empty text, so the labels of
    // the former product are cleared rather than left standing.
    const bool ha = d.Active() && !d.IsEmpty();
    auto campo = [&](const char* pNome) { return ha ? ToQString(Trim(d.FieldByName(pNome).AsString())) : QString(); };
    lbDesmat->setText(campo("DESMAT"));
    lbEspmat->setText(campo("ESPMAT"));
    lbRefpro->setText(campo("REFPRO"));
    lbItediv->setText(campo("NOMITDIV"));
    lbItesub->setText(campo("NOMITSUB"));
    lbDepart->setText(campo("DEPART"));
    for (int i = 0; i < 4; ++i)
        lbValorClasse[i]->setText(campo(("CLASS" + std::to_string(i + 1)).c_str()));
}

void TfrmSalEst::ComboDlgProdutoCustomDlg() {
    // A result on screen is cancelled first, which unlocks the product field and clears the old
    // balances before another product is chosen.
    if (resultado_)
        sbDesfazClick();
    SelecionaProduto("");
}

void TfrmSalEst::ComboDlgProdutoExit() {
    const std::string texto = Trim(ComboDlgProduto->text().toStdString());
    // Ignores an empty field, and a result on screen, whose product was already looked up.
    if (!texto.empty() && !resultado_)
        SelecionaProduto(texto);
}

// Rebuilds the grid's column list for the dataset now open. Each active stock gives four columns
// under its description: with "Loja" as the second stock these are QTD2, RES2, SLD2 and LOC2. The
// search calls this again after loading, since the dataset has been built anew by then.
void TfrmSalEst::DefineColunas() {
    TStringList& c = griditens->Selected();
    c.Clear();
    std::vector<std::string> linhas{"CODFIL\t3\t Filial \tT"};
    for (size_t i = 0; i < ativos_.size(); ++i) {
        const std::string g = "\t" + ativos_[i].Descricao;
        linhas.push_back("QTD" + N(i) + "\t10\tSaldo\tT" + g);
        linhas.push_back("RES" + N(i) + "\t10\tReserva~Atual\tT" + g);
        linhas.push_back("SLD" + N(i) + "\t10\tSaldo~Real\tT" + g);
        linhas.push_back("LOC" + N(i) + "\t30\tLocalizações\tT" + g);
    }
    linhas.push_back("QTDPED\t10\tPedido~Pendente\tT");
    linhas.push_back("DESMUL\t30\tEstoque\tT");
    // Takes the field name from the text before the first tab, "QTD1" out of "QTD1 10 Saldo T",
    // and leaves out columns the current dataset does not have.
    for (const std::string& l : linhas)
        if (dm.qrDin_Saldo.FindField(l.substr(0, l.find('\t'))))
            c.Add(l);
    griditens->ApplySelected();
}

// Formats the quantity fields of the open dataset; it is run again after each search and after a
// recalculation reopens the query. A missing stock field is skipped, but QTDPED is required.
void TfrmSalEst::FormataCampos() {
    TDataSet& s = dm.qrDin_Saldo;
    for (size_t i = 0; i < ativos_.size(); ++i)
        for (const char* p : {"QTD", "RES", "SLD"})
            if (TField* f = s.FindField(p + N(i)))
                DefineFormatoCampo(*f, 7, 4, true, 0);
    DefineFormatoCampo(s.FieldByName("QTDPED"), 7, 4, true, 0);
}

// Sums the quantity columns over the branches into the grid's footer; branches with 10, 5 and -2
// give 13. Unlike FormataCampos it needs each of the stock fields to exist, because it reads them
// with FieldByName. The cursor ends on the first row, so a caller that wants another row must move
// there afterwards.
void TfrmSalEst::CalculaTotais() {
    TDataSet& s = dm.qrDin_Saldo;
    std::vector<std::string> campos;
    for (size_t i = 0; i < ativos_.size(); ++i)
        for (const char* p : {"QTD", "RES", "SLD"})
            campos.push_back(p + N(i));
    campos.push_back("QTDPED");
    std::vector<double> somas(campos.size(), 0.0);
    // Keeps the grid from following the cursor through the whole loop; the controls are enabled
    // again once it is back on the first row.
    s.DisableControls();
    for (s.First(); !s.Eof(); s.Next())
        for (size_t i = 0; i < campos.size(); ++i)
            somas[i] += s.FieldByName(campos[i]).AsFloat();
    s.First();
    s.EnableControls();
    for (size_t i = 0; i < campos.size(); ++i)
        griditens->SetFooterValue(campos[i], FloatToStrF(somas[i], TFloatFormat::ffNumber, 10, 4));
}

// Validates the input, loads the balances for a past day or for today, and then fills the rest of
// the screen. A return before HabilitaPesquisa(false) leaves the form in search mode, so the user
// can correct the fields and try again.
void TfrmSalEst::btPesquisarClick() {
    const std::string referencia = Trim(ComboDlgProduto->text().toStdString());
    // 1.
    if (!referencia.empty() && dm.ReferenciaBasicaComGrade(referencia)) {
        // Refused because a basic reference with a grade does not point to a single cell, while
        // the promotions, price and deliveries below are all read for one grade key.
        ExibeMensagem("Não são permitidas pesquisas pela referência básica com produtos que usam grade. Por favor, "
                      "refaça sua pesquisa.",
                      "Informação", TTipoMensagem::Informacao);
        ComboDlgProduto->setFocus();
        return;
    }
    // 2.
    const bool kit = !referencia.empty() && dm.EhKit(referencia);
    // 3.
    if (referencia.empty()) {
        ExibeMensagem("Preencha o Campo Produto!", "Erro", TTipoMensagem::Erro);
        ComboDlgProduto->setFocus();
        return;
    }
    if (!edFinal->HasDate()) {
        ExibeMensagem("Preencha o Campo Data!", "Erro", TTipoMensagem::Erro);
        edFinal->setFocus();
        return;
    }
    const TDateTime agora = ObtemDataHoraServidor(*dm.Conexao);
    const TDateTime data = edFinal->Date();
    // The picked day is compared with the server's full date and time. At 45000.6, day 45000 is
    // accepted and 45001 is refused.
    if (data.Val > agora.Val) {
        ExibeMensagem("Data não pode ser maior que hoje!", "Erro", TTipoMensagem::Erro);
        edFinal->setFocus();
        return;
    }
    // 4. a day before the server's today is read from the movements
    if (std::floor(agora.Val) > std::floor(data.Val))
        dm.MontaDiaPassado(ativos_, referencia, data);
    else
        dm.MontaHoje(ativos_, referencia, data, kit);
    // 5.
    DefineColunas();
    TDataSet& s = dm.qrDin_Saldo;
    // Stops before the grade key is read, as there is no balance row to take it from.
    if (s.IsEmpty()) {
        ExibeMensagem("A pesquisa não retornou nenhum resultado", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 6.
    const TChaveGrade chave = dm.ChaveAtual();
    dm.AbrePromocoes(chave);
    MostraPromocoes(!dm.qrDin_Promocoes.IsEmpty());
    DefineFormatoCampo(dm.qrDin_Promocoes.FieldByName("PROMOCAO"), 10, 2, true, 0);
    gdPromocoes->ApplySelected();
    // 7.
    lbValorPreco->setText(ToQString(FormatFloat("###,###,##0.00", dm.PrecoVarejo(chave))));
    // sbDesfazClick hides this label, so a search after a cancel has to show it again.
    lbValorPreco->show();
    // 8. and 9.
    FormataCampos();
    // The totals walk through the rows while btPesquisar is still enabled, so griditensRowChanged
    // ignores the moves. Running them after HabilitaPesquisa(false) would let the first row
    // replace the remembered branch.
    CalculaTotais();
    // 10.
    HabilitaPesquisa(false);
    // Loaded again here because F4 can start the search while the cursor is still in the product
    // field, before its exit handler has looked up the typed reference.
    dm.AbreDetalhe(referencia);
    MostraDetalhe();
    // Search mode is off by now, so griditensRowChanged would accept row changes and store the
    // branch of each row visited in filial_, the very value the loop is looking for.
    griditens->SetEventsEnabled(false);
    bool achou = false;
    for (s.First(); !s.Eof(); s.Next())
        if (Trim(s.FieldByName("CODFIL").AsString()) == Trim(filial_)) {
            achou = true;
            break;
        }
    // The remembered branch has no row for this product. The cursor goes to the first one, yet
    // filial_ keeps its value, so the next product can still open on that branch.
    if (!achou)
        s.First();
    griditens->SetEventsEnabled(true);
    dm.AbreEntregas(chave);
    gdEntregas->ApplySelected();
    gdEntregas->SetSelectedField("CODFIL");
}

// Drops the result and returns to search mode. The product and date fields keep their contents,
// ready to be changed.
void TfrmSalEst::sbDesfazClick() {
    dm.qrDin_Saldo.Close();
    lbValorPreco->hide();
    dm.qrDin_Promocoes.Close();
    MostraPromocoes(false);
    HabilitaPesquisa(true);
    dm.Detalhe.Close();
    // Back to the branch tab. If another tab was open this runs PageControl1Change, which does
    // nothing for that tab; the queries by nature are therefore closed explicitly below.
    PageControl1->setCurrentIndex(0);
    freSaldoNatureza->FechaConsultas();
}

// Recalculates the balances after a user has identified themselves and then reads them again. The
// permission checked belongs to the user identified here, who need not be the one logged in.
void TfrmSalEst::RecalculaSaldoClick() {
    // 1.
    std::string filial, codigo, permissoes;
    if (Servico<IIdentificacaoUsuario>().IdentificaUsuario(filial, codigo, permissoes, true) != 0)
        return;
    // 2.
    if (permissoes.size() < 150 || permissoes[149] != 'S') {
        // The permission is the 150th character, index 149. A text of fewer than 150 characters
        // counts as a refusal, which also keeps the index within the string.
        ExibeMensagem("Usuário não tem permissão para recalcular saldo.", "Erro", TTipoMensagem::Erro);
        return;
    }
    // 3.
    TDbConnection* conexao = ConexaoRecalculo;
    // A connection set in ConexaoRecalculo comes first, then the main window's DBGeral when that
    // window exists, and last the module's own.
    if (!conexao)
        conexao = frmMenu() ? &frmMenu()->DBGeral : dm.Conexao;
    dm.RecalculaSaldos(*conexao, ativos_);
    // 4.
    griditens->SetEventsEnabled(false);
    // Reopening the same query picks up the new balances. Events are off because CalculaTotais
    // goes through the rows and would otherwise overwrite filial_ while the result is on screen.
    dm.qrDin_Saldo.Close();
    dm.qrDin_Saldo.Open();
    FormataCampos();
    CalculaTotais();
    griditens->SetEventsEnabled(true);
}

// The pending quantities by nature are loaded when their tab is opened, not with the search, and
// are read afresh on each visit.
void TfrmSalEst::PageControl1Change() {
    if (PageControl1->currentWidget() != freSaldoNatureza)
        return;
    freSaldoNatureza->FechaConsultas();
    freSaldoNatureza->CarregaSaldosNatureza(Trim(ComboDlgProduto->text().toStdString()));
}

void TfrmSalEst::griditensRowChanged() {
    // Records the branch just while a result is displayed, which a disabled btPesquisar signals.
    // Moves during loading or with the dataset closed do not count.
    if (!btPesquisar->isEnabled() && dm.qrDin_Saldo.Active() && !dm.qrDin_Saldo.IsEmpty())
        filial_ = dm.qrDin_Saldo.FieldByName("CODFIL").AsString();
}

void TfrmSalEst::FormResize() {
    // resize below triggers another resize event, which leads back here; ajustando_ ends that
    // second call. The limits apply to a form that stays on top, and they need the main window for
    // its measures.
    if (ajustando_ || !(windowFlags() & Qt::WindowStaysOnTopHint) || !frmMenu())
        return;
    ajustando_ = true;
    // The bound is the size of the background image, or of the main window when there is no image.
    // A form of 980 x 560 over an 800 x 600 image shrinks to 800 x 560.
    const QSize fundo = frmMenu()->ImagemFundo.isNull() ? frmMenu()->size() : frmMenu()->ImagemFundo.size();
    if (height() > fundo.height() || width() > fundo.width())
        resize(std::min(width(), fundo.width()), std::min(height(), fundo.height()));
    // The vertical position follows the main window's height: 770 gives 770 / 11 - 2 = 68.
    if (isMaximized())
        move(1, frmMenu()->height() / 11 - 2);
    ajustando_ = false;
}

bool TfrmSalEst::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // The filter sees the events of the whole application; the isWidgetType test is what makes the
    // cast to QWidget below valid.
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(pObjeto);
    // Lets the keys of other windows pass. isAncestorOf looks within the same window, so a dialog
    // opened over this form keeps its own Escape and Enter.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    auto* k = static_cast<QKeyEvent*>(pEvento);
    bool tratada = false;
    // If the handling throws, tratada stays false and the key goes on to the widget it was meant
    // for.
    RunGuarded([&] { tratada = TrataTecla(alvo, k->key(), k->modifiers()); });
    return tratada;
}

// Returns true when the key was used up here and false to let the target widget have it.
bool TfrmSalEst::TrataTecla(QWidget* pAlvo, int pTecla, Qt::KeyboardModifiers pModificadores) {
    switch (pTecla) {
    case Qt::Key_F4:
        // Ctrl+F4 opens the product dialog and plain F4 searches. The key is consumed even when
        // the button is disabled, so F4 over a result has no effect.
        if (pModificadores & Qt::ControlModifier)
            ComboDlgProdutoCustomDlg();
        else if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_Escape:
        // Escape works in two steps: the first press cancels a result, and one in search mode
        // closes the form. Inside an MDI area the surrounding subwindow is closed, as closing this
        // widget alone would leave its frame behind.
        if (sbDesfaz->isEnabled()) {
            sbDesfazClick();
            ComboDlgProduto->setFocus();
        } else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (pAlvo == ComboDlgProduto) {
            // The focus is still in the field, so the editingFinished handler has skipped this
            // step; the product is looked up here before the search uses it.
            ComboDlgProdutoExit();
            if (btPesquisar->isEnabled())
                btPesquisarClick();
            return true;
        }
        // Enter pressed inside one of the four grids is left to that grid instead of moving the
        // focus.
        for (TDbGrid* g : {griditens, gdEntregas, gdPromocoes, freSaldoNatureza->gd_Saldos})
            if (g->isAncestorOf(pAlvo))
                return false;
        // Elsewhere Enter acts as Tab and moves to the next field. The event sent passes through
        // this same filter again, but Tab falls into the default case and is let through, so there
        // is no loop.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(pAlvo, &tab);
        return true;
    }
    default:
        return false;
    }
}

void RegistraJanelaSalEst() {
    // The data modules are registered ahead of the window, whose constructor already takes
    // dmSalEst() and creates the frame of balances by nature.
    RegistraModuloSalEst();
    RegistraModuloSaldoNatureza();
    GaranteJanela<TfrmSalEst>("TfrmSalEst");
}
