// Stock checks of the DAV screen: the lot check on a change of quantity or lot and the balance panel's query. The
// validation of the whole DAV before saving is the document's (DocumentoPedix_Estoque.cpp).
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <string>
#include <vector>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

} // namespace

// Builds a table with one row per stock location and one column per active branch, then fits the
// grid to it. The branch list drives all of it: position i gives the parameter FILi, the SQL
// column and the grid column, so the list must keep its order from start to end.
void TfrmPedix::CalcEstoque(TDbDataSet& Query, TDbGrid& Grid, const std::string& REFPRO) {
    EscreveLogPedido("CalcEstoque", "1");
    TDbConnection& db = dmGeral().Db;
    const bool oracle = vendalo::GetTipoBancoSQL() == vendalo::tbOracle;
    struct TFilial {
        std::string Codigo, Nome;
    };
    std::vector<TFilial> filiais;
    {
        TDbDataSet fil(&db);
        fil.SQL().SetText("SELECT CODFIL, NOMFIL, FILATI FROM TD_FIL ORDER BY CODFIL");
        fil.Open();
        for (fil.First(); !fil.Eof(); fil.Next())
            if (Texto(fil, "FILATI") == "T")
                filiais.push_back({Texto(fil, "CODFIL"), Texto(fil, "NOMFIL")});
    }
    // A product with at least one row in KV_KIT is a kit. Its balance is calculated per branch by
    // SALDOKIT instead of being read from QTDEST.
    bool kit = false;
    {
        TDbDataSet k(&db);
        k.SQL().SetText(R"(SELECT COUNT(*) AS QTD
  FROM KV_GRA GRA
  JOIN KV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT AND KIT.CODCOR = GRA.CODCOR
                 AND KIT.CODTAM = GRA.CODTAM
 WHERE GRA.REFPRO = :REFPRO)");
        k.ParamByName("REFPRO").SetAsString(REFPRO);
        k.Open();
        kit = k.FieldByName("QTD").AsInteger() > 0;
    }
    // Branch names are the columns' names: quoted as identifiers, and refused where the database cannot quote
    // them. A branch without a name is titled by its code.
    std::string sql = "SELECT MUL.DESMUL";
    for (size_t i = 0; i < filiais.size(); ++i) {
        TFilial& f = filiais[i];
        // The code replaces the blank name in the list itself, so the grid title further down uses
        // it too.
        if (Trim(f.Nome).empty())
            f.Nome = f.Codigo;
        std::string coluna;
        if (oracle) {
            // An Oracle quoted identifier cannot contain a double quote, so such a name stops the
            // query before any SQL is run.
            if (f.Nome.find('"') != std::string::npos)
                throw Exception("O nome da filial " + f.Codigo + " (" + f.Nome +
                                ") contém aspas duplas e não pode ser usado como coluna do saldo por filial.");
            coluna = "\"" + f.Nome + "\"";
        } else {
            coluna = vendalo::AspasIdentificadorPg(f.Nome);
        }
        // Codes travel as parameters, while a column name cannot be one and has to be quoted into
        // the text. The first branch gives :FIL0 here and is bound as FIL0 below.
        const std::string p = ":FIL" + std::to_string(i);
        const std::string valor = kit ? "TRUNC(NVL(SALDOKIT(AGORA(), REF.FILMAT, REF.CODMAT, REF.CODCOR, REF.CODTAM, " +
                                            p + ", SAL.CODMUL), 0))"
                                      : "SAL.QTDEST";
        // The CASE lets only this branch's rows add to its column; the others add 0. Grouping by
        // location then leaves one total per branch.
        sql += ",\n       SUM(CASE WHEN SAL.CODFIL = " + p + " THEN " + valor + " ELSE 0 END) AS " + coluna;
    }
    sql += R"(
  FROM KV_GRA REF
  JOIN KV_SAL SAL ON SAL.FILMAT = REF.FILMAT AND SAL.CODMAT = REF.CODMAT
  JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL
 WHERE REF.REFPRO = :REFPRO
 GROUP BY MUL.DESMUL)";
    Query.Close();
    Query.SQL().SetText(sql);
    // Bound only after SetText, since the parameters come from the finished text.
    for (size_t i = 0; i < filiais.size(); ++i)
        Query.ParamByName("FIL" + std::to_string(i)).SetAsString(filiais[i].Codigo);
    Query.ParamByName("REFPRO").SetAsString(REFPRO);
    Query.Open();

    TStringList& colunas = Grid.Selected();
    colunas.Clear();
    colunas.Add("DESMUL\t10\tEstoque\tT");
    for (size_t i = 0; i < filiais.size(); ++i) {
        // Field 0 is DESMUL, so branch i is field i + 1: the first branch is field 1. The query
        // must be open for these fields to exist.
        TField& campo = Query.Fields(static_cast<int>(i) + 1);
        DefineFormatoCampo(campo, 12, 4, true, 0);
        colunas.Add(campo.FieldName() + "\t15\t" + filiais[i].Nome + "\tT\tSaldo Filial");
    }
    if (Grid.DataSet() != &Query)
        Grid.SetDataSet(&Query);
    // The new column list takes effect here, after the grid has its dataset.
    Grid.ApplySelected();
    EscreveLogPedido("CalcEstoque", "2");
}
