/*
 * Shows the balances of one product reference in a grid with a row per branch and nature and a
 * column per active stock type. TfreSaldoNatureza draws on the three queries of a
 * TdmSaldoNatureza, either the one passed in or the registered one. A load reads the active types
 * first, writes the text of the final query from them, then lays out the grid columns to match.
 * FechaConsultas has to run before each load, because the load opens the item and type queries
 * without closing them.
 */
#include "sales/products/KVFSaldoNatureza.h"

#include "platform/rtl/Format.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// The column of a stock type: "T_" and the code, a leading minus written "_".
std::string ColunaTipo(int pCodigo) {
    // Code 12 gives "T_12" and -3 gives "T__3", so 3 and -3 stay distinct. A minus left in the
    // name would be read by SQL as a subtraction.
    std::string codigo = std::to_string(pCodigo);
    if (!codigo.empty() && codigo[0] == '-')
        codigo[0] = '_';
    return "T_" + codigo;
}

} // namespace

// A null connection makes all three queries use dmGeral().Db. Only two texts are fixed here;
// qr_ConsultaFinal gets its text at each load, since its columns depend on the active types.
TdmSaldoNatureza::TdmSaldoNatureza(TDbConnection* pConexao)
    : qr_Item(pConexao ? pConexao : &dmGeral().Db), qr_PrimeiraDimensao(pConexao ? pConexao : &dmGeral().Db),
      qr_ConsultaFinal(pConexao ? pConexao : &dmGeral().Db) {
    qr_Item.Name = "qr_Item";
    qr_PrimeiraDimensao.Name = "qr_PrimeiraDimensao";
    qr_ConsultaFinal.Name = "qr_ConsultaFinal";
    qr_Item.SQL().SetText("SELECT PRO.DESMAT, PRO.ESPMAT, GRA.REFPRO,\n"
                          "SALDOEMTRANSITO(GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) AS TRANSITO\n"
                          "FROM KV_GRA GRA\n"
                          "INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT\n"
                          "WHERE GRA.REFPRO = :ParRefPro");
    // KV_GRA and TD_MUL have no join condition, so the cell is repeated for each active type: one
    // cell and three types give three rows. The load relies on the reference matching a single
    // cell, as a second one would repeat the T_ column names. The order by CODTAB becomes the
    // column order of the grid.
    qr_PrimeiraDimensao.SQL().SetText("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, MUL.*\n"
                                      "FROM KV_GRA GRA, TD_MUL MUL\n"
                                      "WHERE GRA.REFPRO = :ParRefPro\n"
                                      "AND MUL.MULATI = 'T'\n"
                                      "ORDER BY MUL.CODTAB");
}

void RegistraModuloSaldoNatureza() {
    // The name must stay equal to the one dmSaldoNatureza looks up.
    GaranteModulo<TModuloDados<TdmSaldoNatureza>>("TdmSaldoNatureza");
}

TdmSaldoNatureza& dmSaldoNatureza() {
    return ModuloDados<TdmSaldoNatureza>("TdmSaldoNatureza");
}

// dm is a reference bound once, so a data module passed in must outlive the widget.
TfreSaldoNatureza::TfreSaldoNatureza(QWidget* pParent, TdmSaldoNatureza* pDm)
    : QWidget(pParent), dm(pDm ? *pDm : dmSaldoNatureza()) {
    setObjectName("freSaldoNatureza");
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto* caixa = new QGroupBox(QStringLiteral("Saldos"), this);
    caixa->setObjectName("gbSaldos");
    auto* l = new QVBoxLayout(caixa);
    auto* f = new QFormLayout;
    lbDesmat = new QLabel(caixa);
    lbEspmat = new QLabel(caixa);
    lbRefpro = new QLabel(caixa);
    lbTransito = new QLabel(caixa);
    lbTransito->setObjectName("lbTransito");
    f->addRow(QStringLiteral("Produto:"), lbDesmat);
    f->addRow(QStringLiteral("Especificação:"), lbEspmat);
    f->addRow(QStringLiteral("Referência:"), lbRefpro);
    f->addRow(QStringLiteral("Em trânsito:"), lbTransito);
    l->addLayout(f);
    gd_Saldos = new TDbGrid(caixa);
    gd_Saldos->setObjectName("gd_Saldos");
    // Bound once to the final query; a load changes only its text and the visible columns.
    gd_Saldos->SetDataSet(&dm.qr_ConsultaFinal);
    gd_Saldos->SetReadOnly(true);
    gd_Saldos->SetEditing(false);
    l->addWidget(gd_Saldos, 1);
    raiz->addWidget(caixa);
}

// Clears the labels too, because a load that finds no item does not touch them and would leave the
// texts of the previous product.
void TfreSaldoNatureza::FechaConsultas() {
    dm.qr_ConsultaFinal.Close();
    dm.qr_PrimeiraDimensao.Close();
    dm.qr_Item.Close();
    for (QLabel* r : {lbDesmat, lbEspmat, lbRefpro, lbTransito})
        r->clear();
}

void TfreSaldoNatureza::CarregaSaldosNatureza(const std::string& pReferencia) {
    // 1.
    dm.qr_PrimeiraDimensao.ParamByName("ParRefPro").SetAsString(pReferencia);
    dm.qr_PrimeiraDimensao.Open();
    dm.qr_Item.ParamByName("ParRefPro").SetAsString(pReferencia);
    dm.qr_Item.Open();
    if (!dm.qr_Item.IsEmpty()) {
        lbDesmat->setText(QString::fromStdString(dm.qr_Item.FieldByName("DESMAT").AsString()));
        lbEspmat->setText(QString::fromStdString(dm.qr_Item.FieldByName("ESPMAT").AsString()));
        lbRefpro->setText(QString::fromStdString(dm.qr_Item.FieldByName("REFPRO").AsString()));
        lbTransito->setText(
            QString::fromStdString(FormatFloat("#,##0.0000", dm.qr_Item.FieldByName("TRANSITO").AsFloat())));
    }
    // 2. every value bound; the type's code enters the column name only as an integer
    TDataSet& d = dm.qr_PrimeiraDimensao;
    std::string colunas, condicoes;
    std::vector<std::pair<std::string, std::string>> titulos;
    std::vector<std::pair<std::string, std::string>> parametros;
    int i = 0;
    // The row number i makes the parameter names unique. With types 1 and -2, the first column
    // uses :FILMAT0 to :CODTAM0 and is called T_1, the second uses :FILMAT1 to :CODTAM1 and is
    // called T__2.
    for (d.First(); !d.Eof(); d.Next(), ++i) {
        const int codigo = d.FieldByName("CODTAB").AsInteger();
        const std::string coluna = ColunaTipo(codigo), n = std::to_string(i);
        colunas += ",SALDOVINCULOFUTURO(FIL.CODFIL,NAT.CODTAB,:FILMAT" + n + ",:CODMAT" + n + ",:CODCOR" + n +
                   ",:CODTAM" + n + "," + std::to_string(codigo) + ") AS " + coluna;
        condicoes += " OR " + coluna + " >0 ";
        titulos.emplace_back(coluna, d.FieldByName("DESMUL").AsString());
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            parametros.emplace_back(c + n, d.FieldByName(c).AsString());
    }
    // 3.
    TDataSet& q = dm.qr_ConsultaFinal;
    // The previous result is closed before its text is replaced.
    q.Close();
    TSqlAdd sql(&dm.qr_ConsultaFinal.Query(), true);
    sql.ClearSQL();
    // The pivot is wrapped as SALDOS because a WHERE cannot use the column aliases of its own
    // SELECT; from outside, the T_ names are ordinary columns.
    sql.Add("SELECT * FROM (");
    sql.Add("SELECT FIL.CODFIL,NAT.NATURE AS NATUREZA");
    sql.Add(colunas);
    // No join condition here either: every branch is paired with every nature that has a NATFUD,
    // and the outer filter removes the pairs with nothing to show.
    sql.Add("FROM TD_NAT NAT, TD_FIL FIL");
    sql.Add("WHERE NAT.NATFUD IS NOT NULL) SALDOS");
    // A row stays when at least one type is above zero, as in "1=0 OR T_1 >0 OR T__2 >0". Starting
    // from 1=0 keeps the statement valid with no active type, and it then returns no rows.
    sql.Add("WHERE 1=0" + condicoes);
    sql.Add("ORDER BY CODFIL,NATUREZA");
    sql.MoveToQuery();
    for (const auto& [nome, valor] : parametros)
        sql.SetParam(nome, valor);
    q.Open();
    // 4.
    TStringList& c = gd_Saldos->Selected();
    // The column list is rebuilt at each load, since the T_ fields of the last result may no
    // longer exist. The field names must equal the aliases in the query.
    c.Clear();
    c.Add("CODFIL\t6\tFilial\tT");
    c.Add("NATUREZA\t30\tNatureza\tT");
    for (const auto& [coluna, titulo] : titulos)
        c.Add(coluna + "\t12\t" + titulo + "\tT");
    gd_Saldos->ApplySelected();
}
