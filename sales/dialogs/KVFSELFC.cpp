/*
 * Lets the user pick one tinting manufacturing and turns it into fixed-width text lines for the
 * caller. SelecionaFabricacoes keeps the branch and the caller's list while the dialog runs;
 * btPesquisarClick builds and opens the query behind the grid, and btOKClick reads the colourants
 * of the grid's current row and formats both. The lines are gathered in a local list first and
 * reach the caller's list only when every one could be written.
 */
#include "sales/dialogs/KVFSELFC.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each entry holds field name, width, title and a final T, separated by tabs. The array order is
// the column order, and a field named here must be in the SELECT of btPesquisarClick.
const char* const kColunas[] = {"CODFIL\t4\tFilial\tT", "ID\t10\tNúmero\tT",      "APEUSU\t12\tVendedor\tT",
                                "DATINC\t18\tData\tT",  "DESMAT\t30\tProduto\tT", "QTDMOV\t10\tQuantidade\tT",
                                "VLRMOV\t12\tTotal\tT"};

// The product columns both queries read from the product view, with the cell's smallest EAN code.
const std::string kColunasProduto = R"(IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV AS DIVISAO,
       IPR.ITESUB AS SUBDIVISAO, IPR.SIGNAT, IPR.REFBAS, IPR.FLGSER,
       CAST((SELECT MIN(EAN.CODEAN) FROM KV_EAN EAN WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT
               AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM) AS VARCHAR(20)) AS CODEAN)";

// One field of a line: the value's text trimmed and right-aligned in its width. A wider value would shift the
// fields after it, so the manufacturing is refused instead.
std::string Campo(const std::string& pValor, int pLargura, const char* pNome) {
    // Trimming comes before the length test, so padding stored in the database does not count: "
    // 12 " in a width of 5 becomes "   12", while a six-character code in that width throws. An
    // empty value gives a field of blanks.
    const std::string valor = Trim(pValor);
    if (Length(valor) > pLargura)
        throw Exception(std::string("O valor \"") + valor + "\" do campo " + pNome + " não cabe nas " +
                        std::to_string(pLargura) + " posições da linha da fabricação.");
    return PreencheEsquerda(valor, U' ', pLargura);
}

std::string Texto(TDataSet& d, const char* c) {
    return d.FieldByName(c).AsString();
}

} // namespace

TfrmSelfColor::TfrmSelfColor(QWidget* pParent, TDbConnection* pConexao) : TDialogoPesquisa(pParent), dm(pConexao) {
    setObjectName("frmSelfColor");
    setWindowTitle(QStringLiteral("Pesquisa Fabricações SelfColor"));
    auto* raiz = new QVBoxLayout(this);
    auto* filtros = new QHBoxLayout;

    gbVendedor = new QGroupBox(QStringLiteral("Vendedor"), this);
    auto* lv = new QHBoxLayout(gbVendedor);
    chVendedor = new QCheckBox(QStringLiteral("Vendedor"), gbVendedor);
    chVendedor->setObjectName("chVendedor");
    cbvendedor = new TMappedComboBox(gbVendedor);
    cbvendedor->setObjectName("cbvendedor");
    lv->addWidget(chVendedor);
    lv->addWidget(cbvendedor, 1);
    connect(chVendedor, &QCheckBox::toggled, this, [this] { chVendedorClick(); });
    filtros->addWidget(gbVendedor, 1);

    gbPeriodo = new QGroupBox(QStringLiteral("Período"), this);
    auto* lp = new QGridLayout(gbPeriodo);
    dtde = new TOptionalDateEdit(gbPeriodo);
    dtde->setObjectName("dtde");
    dtate = new TOptionalDateEdit(gbPeriodo);
    dtate->setObjectName("dtate");
    lp->addWidget(new QLabel(QStringLiteral("De:"), gbPeriodo), 0, 0);
    lp->addWidget(dtde, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Até:"), gbPeriodo), 0, 2);
    lp->addWidget(dtate, 0, 3);
    filtros->addWidget(gbPeriodo);
    raiz->addLayout(filtros);

    auto* botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setToolTip(QStringLiteral("Localiza produtos conforme os dados informados. Via teclado use F4."));
    btOK = new QPushButton(QStringLiteral("   O&K"), this);
    btOK->setToolTip(QStringLiteral("Escolhe o produto. Via teclado use F12"));
    for (QPushButton* b : {btPesquisar, btOK}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });

    gdSelfColor = new TDbGrid(this);
    gdSelfColor->setObjectName("gdSelfColor");
    gdSelfColor->SetDataSet(&dm.qr_BaseCor);
    for (const char* c : kColunas)
        gdSelfColor->Selected().Add(c);
    gdSelfColor->SetReadOnly(true);
    gdSelfColor->SetRowSelect(true);
    gdSelfColor->SetEditing(false);
    gdSelfColor->ApplySelected();
    raiz->addWidget(gdSelfColor, 1);

    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    // Confirming by key goes through the double-click handler, which does nothing without a result
    // row; the OK button calls btOKClick, which reports the missing choice instead.
    teclas.Confirm = [this] { gdSelfColorDblClick(); };
    teclas.CanConfirm = [this] { return btOK->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gdSelfColor->View();
    InstalaTeclas(std::move(teclas));
    chVendedorClick();
    resize(760, 460);
}

TfrmSelfColor::~TfrmSelfColor() = default;

bool TfrmSelfColor::SelecionaFabricacoes(TStringList& Lista, const std::string& Filial) {
    filial_ = Filial;
    lista_ = &Lista;
    // The destructor runs on every way out, exceptions included, so lista_ is not left pointing at
    // the caller's list. The rows can be closed here because btOKClick has already copied their
    // text.
    struct TFecha {
        TfrmSelfColor& f;
        ~TFecha() {
            f.lista_ = nullptr;
            f.dm.qr_BaseCor.Close();
            f.dm.qr_Colorantes.Close();
        }
    } fecha{*this};
    return ShowModalDialog(*this) == QDialog::Accepted;
}

void TfrmSelfColor::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; the seller list is reloaded only when the program shows the dialog.
    if (!pEvento->spontaneous())
        FormShow();
}

void TfrmSelfColor::FormShow() {
    dmDominio().CarregaCombo(*cbvendedor, 55, "");
}

void TfrmSelfColor::chVendedorClick() {
    const bool ligado = chVendedor->isChecked();
    cbvendedor->setEnabled(ligado);
    SetControlColor(cbvendedor, ligado ? clWindow : clBtnFace);
}

void TfrmSelfColor::btPesquisarClick() {
    // Moving the focus makes the field being typed in finish its edit before its value is read.
    focusNextChild();
    // The period filter needs both dates; with one of them empty the search is not limited by
    // date.
    const bool periodo = !Trim(dtde->text().toStdString()).empty() && !Trim(dtate->text().toStdString()).empty();
    if (dtde->HasDate() && dtate->HasDate() && dtate->Date().Val < dtde->Date().Val) {
        ExibeMensagem("Data inicial maior que data final.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // The seller counts only with the box ticked and with both a shown text and a mapped code, so
    // a combo left blank does not narrow the search.
    const std::string vendedor = Trim(cbvendedor->Value());
    const bool porVendedor =
        !Trim(cbvendedor->currentText().toStdString()).empty() && !vendedor.empty() && chVendedor->isChecked();

    TDbDataSet& q = dm.qr_BaseCor;
    q.Close();
    TSqlAdd sql(&q.Query(), false);
    sql.ClearSQL();
    sql.Add(R"(SELECT BSC.CODFIL, BSC.ID, BSC.FILUSU, BSC.CODUSU, BSC.DATINC, BSC.ATU_EM, BSC.VLRMOV,
       BSC.QTDMOV, BSC.FLGEST, BSC.FILPRE, BSC.CODPRE, BSC.NUMPED, BSC.ITEPED, BSC.FILPED, BSC.TIPPED, BSC.FILMAT,
       BSC.CODMAT, BSC.CODCOR, BSC.CODTAM, BSC.PRECOV, BSC.COD_EMBALAGEM, BSC.COD_BASE, BSC.COD_GRUPO,
       BSC.COD_PRODUTO, BSC.TIP_FORMULA, BSC.COD_FORMULA, USU.APEUSU, )" +
            kColunasProduto);
    sql.Add("  FROM KV_BSC BSC");
    // The inner join drops manufacturings whose product is not in the view; the left join below
    // keeps those whose user is not found, with an empty seller.
    sql.Add("  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = BSC.FILMAT AND IPR.CODMAT = BSC.CODMAT"
            " AND IPR.CODCOR = BSC.CODCOR AND IPR.CODTAM = BSC.CODTAM");
    sql.Add("  LEFT JOIN KV_USU USU ON USU.FILUSU = BSC.FILUSU AND USU.CODUSU = BSC.CODUSU");
    sql.Add(" WHERE BSC.CODFIL = :CODFIL");
    if (periodo)
        sql.Add("   AND " + SqlPeriodoData("BSC.DATINC", dtde->Date(), dtate->Date()));
    if (porVendedor)
        sql.Add("   AND BSC.FILUSU = :FILUSU AND BSC.CODUSU = :CODUSU");
    // NVL turns a null FLGEST into a blank, since a null compared with 'C' would be unknown and
    // would drop the row.
    sql.Add("   AND NVL(BSC.FLGEST, ' ') <> 'C' AND BSC.FLGORI = 'S'");
    sql.Add("   AND BSC.FILPED IS NULL AND BSC.NUMPED IS NULL AND BSC.TIPPED IS NULL AND BSC.ITEPED IS NULL");
    sql.Add(" ORDER BY BSC.NUMPED, BSC.ID");
    sql.SetParam("CODFIL", filial_);
    // The same flag guards the clause above, so the parameters are set just when the SQL names
    // them. A value of "001000042" splits into FILUSU "001" and CODUSU "000042".
    if (porVendedor) {
        // the code is the branch (3) followed by the whole user code (6 here, not 3)
        sql.SetParam("FILUSU", Copy(vendedor, 1, 3));
        sql.SetParam("CODUSU", Copy(vendedor, 4, Length(vendedor)));
    }
    q.Open();
    DefineFormatoCampo(q.FieldByName("VLRMOV"), 12, 2, false, 0);
    // the columns in the designed order, now that the fields exist
    gdSelfColor->ApplySelected();
}

void TfrmSelfColor::gdSelfColorDblClick() {
    if (dm.qr_BaseCor.Active() && !dm.qr_BaseCor.IsEmpty())
        btOKClick();
}

// The widths 3, 10, 20, 18, 18, 3 and 5 add up to 77, so REFPRO starts at position 14 and FILPRE
// at 70. The fields have no separators: changing a width or the order moves everything after it.
std::string TfrmSelfColor::LinhaBase(TDataSet& b) {
    return Campo(Texto(b, "CODFIL"), 3, "CODFIL") + Campo(Texto(b, "ID"), 10, "ID") +
           Campo(Texto(b, "REFPRO"), 20, "REFPRO") + Campo(Texto(b, "PRECOV"), 18, "PRECOV") +
           Campo(Texto(b, "QTDMOV"), 18, "QTDMOV") + Campo(Texto(b, "FILPRE"), 3, "FILPRE") +
           Campo(Texto(b, "CODPRE"), 5, "CODPRE");
}

// Follows the base line up to position 77, with QTDITE in the place of QTDMOV, and adds NUMITE in
// 78 to 82. FILPRE and CODPRE come from the base row because the colourant query does not select
// them.
std::string TfrmSelfColor::LinhaColorante(TDataSet& c, TDataSet& b) {
    return Campo(Texto(c, "CODFIL"), 3, "CODFIL") + Campo(Texto(c, "ID"), 10, "ID") +
           Campo(Texto(c, "REFPRO"), 20, "REFPRO") + Campo(Texto(c, "PRECOV"), 18, "PRECOV") +
           Campo(Texto(c, "QTDITE"), 18, "QTDITE") + Campo(Texto(b, "FILPRE"), 3, "FILPRE") +
           Campo(Texto(b, "CODPRE"), 5, "CODPRE") + Campo(Texto(c, "NUMITE"), 5, "NUMITE");
}

void TfrmSelfColor::btOKClick() {
    setFocus();
    TDbDataSet& base = dm.qr_BaseCor;
    if (!base.Active() || base.IsEmpty()) {
        ExibeMensagem("Nenhuma produção foi selecionada", "Erro", TTipoMensagem::Erro);
        return;
    }
    // Emptied before the colourants are read, so a refused manufacturing leaves the caller with no
    // lines rather than those of an earlier choice.
    if (lista_)
        lista_->Clear();
    TStringList linhas;
    {
        base.DisableControls();
        // Turns the controls of the base dataset back on at the end of this block, also on the
        // early returns.
        struct TReliga {
            TDataSet& d;
            ~TReliga() { d.EnableControls(); }
        } religa{base};
        TDbDataSet& cor = dm.qr_Colorantes;
        cor.Close();
        cor.SQL().SetText(R"(SELECT CSC.CODFIL, CSC.ID, CSC.NUMITE, CSC.COD_COLOR, CSC.QTDITE, CSC.FILMAT,
       CSC.CODMAT, CSC.CODCOR, CSC.CODTAM, CSC.PRECOV, CSC.FILPED, CSC.TIPPED, CSC.NUMPED, CSC.ITEPED, )" +
                          kColunasProduto + R"(
  FROM KV_CSC CSC
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = CSC.FILMAT AND IPR.CODMAT = CSC.CODMAT AND IPR.CODCOR = CSC.CODCOR
                      AND IPR.CODTAM = CSC.CODTAM
 WHERE CSC.CODFIL = :CODFIL AND CSC.ID = :ID AND NVL(CSC.QTDITE, 0) > 0
 ORDER BY CSC.CODFIL, CSC.ID, CSC.NUMITE)");
        // CODFIL and ID of the current base row form the key. Colourants with a null or zero
        // quantity are filtered out, so a manufacturing with only such rows ends in the message
        // below.
        cor.ParamByName("CODFIL").SetAsString(Texto(base, "CODFIL"));
        cor.ParamByName("ID").SetAsInteger(base.FieldByName("ID").AsInteger());
        cor.Open();
        if (cor.IsEmpty()) {
            ExibeMensagem("Produção não contém nenhum item", "Erro", TTipoMensagem::Erro);
            return;
        }
        // Campo throws when a value is too wide; the lines built so far are then dropped with
        // linhas, and the dialog stays open for another choice.
        try {
            linhas.Add(LinhaBase(base));
            for (cor.First(); !cor.Eof(); cor.Next())
                linhas.Add(LinhaColorante(cor, base));
        } catch (const Exception& e) {
            ExibeMensagem(e.what(), "Erro", TTipoMensagem::Erro);
            return;
        }
    }
    if (lista_)
        lista_->AddStrings(linhas);
    accept();
}
