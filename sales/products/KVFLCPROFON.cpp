/*
 * Runs a modal product search by sound: the typed text goes to a database function, and the
 * matching products fill a grid. PesquisaFonetica resets the state, lets FormShow prepare the box,
 * and shows the dialog. Pesquisa then fills the dataset, and grid movement keeps FILMAT and CODMAT
 * on the current row through AtualizaSelecao. Confirma takes the reference from that row, so it
 * needs the dataset still open; the dataset is closed only after the dialog ends.
 */
#include "sales/products/KVFLCPROFON.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// A null connection falls back to the application's main database, so the query has a connection
// either way.
TdmAchaProFon::TdmAchaProFon(TDbConnection* pConexao) : qrDin_Produto(pConexao ? pConexao : &dmGeral().Db) {
    qrDin_Produto.Name = "qrDin_Produto";
}

// Oracle reads rows from a function only through TABLE, giving "from TABLE ( produtos_nomes(1,
// :TEXTO) )"; other banks name the function directly in the from clause. The text stays a bind
// parameter, filled in by Pesquisa under the name TEXTO.
std::string SqlPesquisaFonetica(uint8_t pTipoBanco) {
    const std::string funcao = "produtos_nomes(1, :TEXTO)";
    return "select FILMAT,CODMAT, REFPRO, DESMAT, ESPMAT, NOMDIV, NOMSUB from tv_ipr\n"
           " where (filmat, codmat) in (select filmat, codmat from " +
           (pTipoBanco == vendalo::tbOracle ? "TABLE ( " + funcao + " )" : funcao) +
           ")\n"
           " order by DESMAT, ESPMAT";
}

TfrmAchaProFon::TfrmAchaProFon(QWidget* pParent) : TDialogoPesquisa(pParent) {
    setObjectName("frmAchaProFon");
    setWindowTitle(QStringLiteral("Pesquisa Fonética de produtos"));
    auto* raiz = new QVBoxLayout(this);
    pnFiltro = new QWidget(this);
    pnFiltro->setObjectName("pnFiltro");
    auto* filtro = new QHBoxLayout(pnFiltro);
    auto* paginas = new QTabWidget(pnFiltro);
    auto* geral = new QWidget(paginas);
    auto* linha = new QHBoxLayout(geral);
    linha->addWidget(new QLabel(QStringLiteral("Produto:"), geral));
    edNMProduto = new QLineEdit(geral);
    edNMProduto->setObjectName("edNMProduto");
    edNMProduto->setMaxLength(30);
    // textEdited fires for user typing but not for setText, so rewriting the text here doesn't
    // call the handler again. setText moves the cursor to the end, hence the saved position: a
    // letter typed in the middle of a word leaves the cursor right after it.
    connect(edNMProduto, &QLineEdit::textEdited, edNMProduto, [this](const QString& t) {
        const int p = edNMProduto->cursorPosition();
        edNMProduto->setText(t.toUpper());
        edNMProduto->setCursorPosition(p);
    });
    linha->addWidget(edNMProduto, 1);
    paginas->addTab(geral, QStringLiteral("Geral"));
    filtro->addWidget(paginas, 1);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), pnFiltro);
    btPesquisar->setToolTip(QStringLiteral("Localiza produtos conforme os dados informados. Via teclado use F4."));
    btPesquisar->setAutoDefault(false);
    filtro->addWidget(btPesquisar, 0, Qt::AlignBottom);
    raiz->addWidget(pnFiltro);
    spFiltro = new TkvSplitter("Filtro", TAlinhamento::Topo, this);
    spFiltro->setFixedHeight(8);
    raiz->addWidget(spFiltro);

    gd_Produto = new TDbGrid(this);
    gd_Produto->setObjectName("gd_Produto");
    gd_Produto->SetDataSet(&dm.qrDin_Produto);
    // Each entry starts with field name, width and title, separated by tabs. The field names have
    // to match columns of the select in SqlPesquisaFonetica.
    for (const char* c :
         {"FILMAT\t3\tFilial\tT", "CODMAT\t5\tCódigo\tT", "REFPRO\t20\tReferência\tT", "DESMAT\t30\tDescrição\tT",
          "ESPMAT\t30\tEspecificação\tT", "NOMDIV\t20\tDivisão\tT", "NOMSUB\t20\tSub-Divisão\tT"})
        gd_Produto->Selected().Add(c);
    gd_Produto->SetReadOnly(true);
    gd_Produto->SetRowSelect(true);
    gd_Produto->SetEditing(false);
    gd_Produto->ApplySelected();
    gd_Produto->SetFixedCols(3);
    gd_Produto->setEnabled(false);
    gd_Produto->OnRowChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    gd_Produto->OnCellChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    raiz->addWidget(gd_Produto, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btOk = new QPushButton(QStringLiteral("   O&K"), this);
    btOk->setToolTip(QStringLiteral("Escolhe o produto. Via teclado use F12"));
    btOk->setAutoDefault(false);
    botoes->addWidget(btOk);
    raiz->addLayout(botoes);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(btOk, &QPushButton::clicked, this, [this] { Confirma(); });

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.Confirm = [this] { Confirma(); };
    // Guards the keyboard route only; the OK button calls Confirma directly, which therefore
    // checks for a selection itself.
    teclas.CanConfirm = [this] { return dm.qrDin_Produto.Active(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gd_Produto->View();
    InstalaTeclas(std::move(teclas));
    resize(820, 460);
}

TfrmAchaProFon::~TfrmAchaProFon() = default;

// The result is always true, so callers tell the outcome from pTexto: the chosen product's
// reference, or an empty string when the dialog was cancelled.
bool TfrmAchaProFon::PesquisaFonetica(std::string& pTexto) {
    TextoInicial = pTexto;
    Referencia.clear();
    FILMAT.clear();
    CODMAT.clear();
    FormShow();
    const bool ok = ShowModalDialog(*this) == QDialog::Accepted;
    // every call starts without results
    dm.qrDin_Produto.Close();
    gd_Produto->setEnabled(false);
    pTexto = ok ? Referencia : std::string();
    return true;
}

// The box is filled from the service's phonetic text, while TextoInicial only decides whether to
// search at once. Upper case is applied here because the typing handler doesn't run for setText.
void TfrmAchaProFon::FormShow() {
    edNMProduto->setText(QString::fromStdString(AnsiUpperCase(Servico<IValoresPedix>().TextoFonetico())));
    if (!Trim(TextoInicial).empty())
        Pesquisa();
    else
        spFiltro->Expande();
}

void TfrmAchaProFon::Pesquisa() {
    const std::string texto = edNMProduto->text().toStdString();
    // Trimming serves only this test; the text is sent to the query with its outer blanks.
    if (Trim(texto).empty()) {
        ExibeMensagem("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa", "Erro",
                      TTipoMensagem::Erro);
        return;
    }
    TDbDataSet& q = dm.qrDin_Produto;
    q.Close();
    gd_Produto->setEnabled(false);
    TSqlAdd sql(&q.Query(), false);
    sql.ClearSQL();
    sql.Add(SqlPesquisaFonetica(vendalo::GetTipoBancoSQL()));
    sql.SetParam("TEXTO", texto);
    q.Open();
    // Drops the keys of the previous result, so a search that finds nothing leaves no product
    // selected.
    FILMAT.clear();
    CODMAT.clear();
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem("Nenhum produto satisfaz a condição", "Erro", TTipoMensagem::Erro);
        spFiltro->Expande();
        edNMProduto->setFocus();
        return;
    }
    gd_Produto->setEnabled(true);
    gd_Produto->View()->setFocus();
    AtualizaSelecao();
}

// With a closed or empty dataset both keys become empty, which Confirma reads as no selection.
void TfrmAchaProFon::AtualizaSelecao() {
    TDataSet& q = dm.qrDin_Produto;
    if (!q.Active() || q.IsEmpty()) {
        FILMAT.clear();
        CODMAT.clear();
        return;
    }
    FILMAT = q.FieldByName("FILMAT").AsString();
    CODMAT = q.FieldByName("CODMAT").AsString();
}

void TfrmAchaProFon::Confirma() {
    AtualizaSelecao();
    if (Trim(FILMAT + CODMAT).empty()) {
        ExibeMensagem("Nenhum produto foi selecionado", "Erro", TTipoMensagem::Erro);
        return;
    }
    // Copied now because PesquisaFonetica closes the dataset before it hands the reference back.
    Referencia = dm.qrDin_Produto.FieldByName("REFPRO").AsString();
    accept();
}

void RegistraJanelaAchaProFon() {
    GaranteJanela<TfrmAchaProFon>("TfrmAchaProFon");
}

// Uses the same name string as RegistraJanelaAchaProFon; change both together.
TfrmAchaProFon& frmAchaProFon() {
    return JanelaPesquisa<TfrmAchaProFon>("TfrmAchaProFon");
}
