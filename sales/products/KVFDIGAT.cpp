/*
 * Lets the user type quantities into a colour-by-size matrix of one product and turns each filled
 * cell into a text line for the caller. DigitaItensAtacado drives the whole exchange: it looks the
 * code up, opens the price and matrix queries, runs the window and validates what was collected.
 * While the window is open, gd_ReferenciaCellChanged keeps the labels and the cell's lock in step
 * with the cursor, and btOkClick gathers the cells into Entradas. The matrix rows and the detail
 * query are matched by the pair CODCOR and CODTAM.
 */
#include "sales/products/KVFDIGAT.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/PainelGrade.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// The name has to be longer than the prefix, because callers cut the size code out of it with
// substr(2); a bare "T_" is no size column.
bool ColunaTamanhoDe(const TField* f) {
    return f && f->FieldName().size() > 2 && AnsiUpperCase(f->FieldName().substr(0, 2)) == "T_";
}

} // namespace

TdmDigitacaoAtacado::TdmDigitacaoAtacado(TDbConnection* pConexao) : TdmAchaRef(pConexao) {
    // the typed quantities stay in the copy, never in the database
    qrDin_Grid.SetCachedUpdates(true);
}

TfrmDigitacaoAtacado::TfrmDigitacaoAtacado(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmDigitacaoAtacado");
    setWindowTitle(QStringLiteral("Digitação Para Atacado"));
    auto* raiz = new QVBoxLayout(this);
    TPainelGrade painel;
    CriaTopoGrade(*this, *raiz, painel, true);
    edDesMat = painel.edDesMat;
    edEspMat = painel.edEspMat;
    pn_Saldo = painel.pn_Saldo;
    lbReferencia = painel.lbReferencia;
    lbPromocional = painel.lbPromocional;
    lbPreco = painel.lbPreco;
    lbQtdEst = painel.lbQtdEst;
    lbReserv = painel.lbReserv;
    lbSalRea = painel.lbSalRea;
    lbEmbalagens = painel.lbEmbalagens;

    gd_Referencia = new TDbGrid(this);
    gd_Referencia->setObjectName("gd_Referencia");
    gd_Referencia->SetDataSet(&dm.qrDin_Grid);
    gd_Referencia->OnCellChanged = [this](TDbGrid&) { gd_ReferenciaCellChanged(); };
    // an emptied cell is zero
    gd_Referencia->OnFieldChanged = [](TDbGrid&, TField& f) {
        if (ColunaTamanhoDe(&f) && f.IsNull())
            f.SetAsFloat(0);
    };
    // A size cell with no text is painted grey; a typed zero still shows text or is formatted by
    // its field, so the test is on the displayed text and not on the value.
    gd_Referencia->SetCellColor([](TDataSet&, TField& f) {
        return ColunaTamanhoDe(&f) && Trim(f.DisplayText()).empty() ? QColor(Qt::lightGray) : QColor();
    });
    raiz->addWidget(gd_Referencia, 1);

    CriaBotoesGrade(*this, *raiz, painel, "  O&K");
    btCancela = painel.btCancela;
    btOk = painel.btOk;
    connect(btCancela, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F12), this), &QShortcut::activated, this, [this] { btOkClick(); });
    resize(760, 480);
}

TfrmDigitacaoAtacado::~TfrmDigitacaoAtacado() = default;

// The tests run from hard refusals to a question. With TIPPRO 2, stock checking on, a balance of 3
// and a quantity of 5, the user is asked and only a yes accepts the item; with a balance of 5 it
// passes silently.
bool TfrmDigitacaoAtacado::ValidaItemAtacado(const std::string& pReferencia, char pFlgEst, double pPreco, double pSaldo,
                                             double pQuantidade, int pTipPro, bool pValidaEstoque) {
    if (pFlgEst == 'F') {
        ExibeMensagem("Produto " + pReferencia + " não está disponível nesta tabela de preços!", "Aviso",
                      TTipoMensagem::Aviso);
        return false;
    }
    if (!(pPreco > 0)) {
        ExibeMensagem("Produto " + pReferencia + " não tem um preço cadastrado!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // TIPPRO 1 skips the stock question, as does a caller that does not check stock, but neither
    // escapes the two refusals above.
    if (pTipPro == 1 || pSaldo >= pQuantidade || !pValidaEstoque)
        return true;
    return ExibeMensagem("Não existe estoque suficiente para o produto " + pReferencia + "! Continuar?", "Confirmação",
                         TTipoMensagem::SimNao) == idYes;
}

bool TfrmDigitacaoAtacado::DigitaItensAtacado(std::string& pCodigo, std::string&, double, const std::string& pCodFil,
                                              const std::string& pFilPre, int pCodPre, const std::string& pFilPgt,
                                              const std::string& pCodPgt, bool pAceita, TStringList& pLinhas) {
    // 1.
    const bool vldEstExt = Sessao().VLDESTEXT;
    const bool validaEstoque = Sessao().VALIDA_ESTOQUE_PEDIX;
    pLinhas.Clear();
    // Each way out of this method calls this, the exception path included, so no query stays open
    // between two products.
    auto fecha = [this] {
        for (TDataSet* d : dm.DataSets())
            d->Close();
    };
    bool algum = false;
    try {
        // 2.
        TDataSet& busca = dm.qrDin_Busca;
        MontaBuscaGrade(dm.qrDin_Busca, pCodigo, true);
        // 3. and 4.
        busca.First();
        // The empty result is tested first because the other tests read fields of the current
        // record. Only the first reason found is shown.
        std::string recusa;
        if (busca.IsEmpty())
            recusa = "Nenhum produto foi encontrado com este código!";
        else if (!busca.FieldByName("SIGNAT").IsNull() && busca.FieldByName("SIGNAT").AsFloat() < 0)
            recusa = "Produto está desativado!";
        else if (busca.FieldByName("CONTRA").AsString() == "S")
            recusa = "Não se pode incluir um produto do tipo contrato!";
        if (!recusa.empty()) {
            ExibeMensagem(recusa, "Aviso", TTipoMensagem::Aviso);
            fecha();
            return false;
        }
        // 5.
        if (busca.RecordCount() == 1 && busca.FieldByName("REFPRO").AsString() != "<...>") {
            // The code names one exact item, so no matrix is needed. The reference is copied
            // before fecha closes the query it comes from, and the single empty line tells the
            // caller to use pCodigo.
            pCodigo = busca.FieldByName("REFPRO").AsString();
            pLinhas.Add("");
            fecha();
            return true;
        }
        // 6. to 8.
        FILMAT = busca.FieldByName("FILMAT").AsString();
        CODMAT = busca.FieldByName("CODMAT").AsString();
        // The sizes are read before the matrix is built, since MontaMatrizGrade takes them and
        // FormShow later expects a T_ column for every one of them.
        Tamanhos = LeTamanhosGrade(dm.qrTitulo, FILMAT, CODMAT);
        TParametrosGrade g{FILMAT, CODMAT, pCodFil, pFilPre, pFilPgt, pCodPgt, pCodPre, vldEstExt};
        MontaConsultaGrade(dm.qrDin_Consulta, g);
        DefineFormatoCampo(dm.qrDin_Consulta.FieldByName("PRECOV"), 12, 2, true, 4);
        MontaMatrizGrade(dm.qrDin_Grid, g, Tamanhos, false);
        // 9.
        FormShow();
        if (ShowModalDialog(*this) != mrOk) {
            fecha();
            return false;
        }
        // 10.
        for (const TGrade& e : Entradas)
            if (ValidaItemAtacado(e.REFPRO, e.FLGEST, e.PRECO, e.SALDO, e.QUANTIDADE, e.TIPPRO, validaEstoque) ||
                pAceita) {
                // Validation runs before pAceita is looked at, so the messages appear even when
                // refused cells are taken. A reference AB1 with quantity 2 gives "AB1;2;".
                pLinhas.Add(e.REFPRO + ";" + FloatToStr(e.QUANTIDADE) + ";");
                algum = true;
            }
    } catch (...) {
        // The queries are closed before the error goes on to the caller.
        fecha();
        throw;
    }
    // 11.
    fecha();
    return algum;
}

// Needs the detail and matrix queries open and Tamanhos filled, because the columns and field
// formats are derived from them.
void TfrmDigitacaoAtacado::FormShow() {
    TDataSet& c = dm.qrDin_Consulta;
    pn_Saldo->setVisible(true);
    edDesMat->setText(QString::fromStdString(c.FieldByName("DESMAT").AsString()));
    edEspMat->setText(QString::fromStdString(c.FieldByName("ESPMAT").AsString()));
    TDataSet& m = dm.qrDin_Grid;
    TStringList& colunas = gd_Referencia->Selected();
    colunas.Clear();
    colunas.Add("ITEDIV\t20\t \tT");
    for (const TTamanhoGrade& t : Tamanhos) {
        // A size 02 named M with factor 2 gives the column T_02, width 14, headed "M~Fator: 2".
        colunas.Add("T_" + t.CODTAM + "\t14\t" + t.ITESUB + "~Fator: " + FormatFloat("0.####", t.FATCON) + "\tF");
        DefineFormatoCampo(m.FieldByName("T_" + t.CODTAM), 12, 2, false, 2);
    }
    m.FieldByName("ITEDIV").SetReadOnly(true);
    gd_Referencia->ApplySelected();
    gd_Referencia->SetFixedCols(1);
    gd_Referencia->SetEditing(true);
    // Drops what an earlier display collected before the first cell is shown.
    Entradas.clear();
    gd_ReferenciaCellChanged();
}

void TfrmDigitacaoAtacado::gd_ReferenciaCellChanged() {
    TField* f = gd_Referencia->SelectedField();
    TDataSet& c = dm.qrDin_Consulta;
    TDataSet& m = dm.qrDin_Grid;
    if (!ColunaTamanhoDe(f) || !c.Active() || m.IsEmpty())
        return;
    // The colour comes from the matrix row and the size from the column name, so T_02 looks for
    // CODTAM 02. Locate also moves the detail query to the record the labels below read.
    const bool achou =
        c.Locate("CODCOR;CODTAM", {Variant(m.FieldByName("CODCOR").AsString()), Variant(f->FieldName().substr(2))});
    // a cell the colour has not (empty in the matrix, such as an inactive one) takes no quantity
    f->SetReadOnly(!achou || f->IsNull());
    if (!achou)
        return;
    lbReferencia->setText(QString::fromStdString(c.FieldByName("REFPRO").AsString()));
    lbPromocional->setText(QString::fromStdString(c.FieldByName("PROMOC").AsString()));
    lbPreco->setText(QString::fromStdString(c.FieldByName("PRECOV").DisplayText()));
    lbQtdEst->setText(QString::fromStdString(c.FieldByName("QTDEST").DisplayText()));
    lbReserv->setText(QString::fromStdString(c.FieldByName("RESERV").DisplayText()));
    lbSalRea->setText(QString::fromStdString(c.FieldByName("SALREA").DisplayText()));
    lbEmbalagens->setVisible(c.FieldByName("EMBTEM").AsString() == "T");
}

// Walks every colour and size and keeps the cells above zero, taking price, balance and flags from
// the detail query at this moment.
void TfrmDigitacaoAtacado::btOkClick() {
    TDataSet& m = dm.qrDin_Grid;
    TDataSet& c = dm.qrDin_Consulta;
    // Posts the row still being edited, so that the last typed quantity is part of the walk.
    if (IsEditing(m))
        m.Post();
    Entradas.clear();
    gd_ReferenciaCellChanged();
    // The cursor row is remembered because the walk moves the same dataset the grid shows.
    const int linha = m.RecNo();
    m.DisableControls();
    for (m.First(); !m.Eof(); m.Next())
        for (const TTamanhoGrade& t : Tamanhos) {
            const double qtd = m.FieldByName("T_" + t.CODTAM).AsFloat();
            if (!(qtd > 0))
                continue;
            TGrade e;
            e.QUANTIDADE = qtd;
            if (c.Locate("CODCOR;CODTAM", {Variant(m.FieldByName("CODCOR").AsString()), Variant(t.CODTAM)})) {
                e.REFPRO = c.FieldByName("REFPRO").AsString();
                e.PRECO = c.FieldByName("PRECOV").AsFloat();
                e.SALDO = c.FieldByName("SALREA").AsFloat();
                const std::string flg = c.FieldByName("FLGEST").AsString();
                // An empty flag becomes a blank, since flg[0] of an empty string holds no flag
                // character.
                e.FLGEST = flg.empty() ? ' ' : flg[0];
                e.TIPPRO = c.FieldByName("TIPPRO").AsInteger();
                e.NOMIMG = c.FieldByName("NOMIMG").AsString();
            }
            Entradas.push_back(e);
        }
    if (linha > 0)
        m.SetRecNo(linha);
    m.EnableControls();
    // No quantity at all ends like a cancel, which makes DigitaItensAtacado return false.
    done(Entradas.empty() ? mrCancel : mrOk);
}

void RegistraJanelaDigitacaoAtacado() {
    GaranteJanela<TfrmDigitacaoAtacado>("TfrmDigitacaoAtacado");
}

TfrmDigitacaoAtacado& frmDigitacaoAtacado() {
    return JanelaPesquisa<TfrmDigitacaoAtacado>("TfrmDigitacaoAtacado");
}
