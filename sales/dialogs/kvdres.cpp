/*
 * Prepares the statements that copy a customer from the external view TV_CLI_EXT into KV_CLI and
 * KV_END. The caller opens qrDinCliExt with the external code and the new keys, for which
 * ProximoCodigoCliente can supply the customer code. InsereCliente and InsereEndereco then copy
 * from its current row, so it must stay open on that row through both. The column lists drive the
 * select, the inserts and the copying alike.
 */
#include "sales/dialogs/kvdres.h"

#include "platform/db/TDbField.h"
#include "platform/db/TDbParam.h"

#include <array>

namespace {

// A name added here enters the select, the insert and the copy loop together, so it must exist
// under the same name in both TV_CLI_EXT and KV_CLI. Values are matched by name, so the order is
// free.
constexpr std::array kColunasCliente = {"NOMCLI", "ULTNOM", "NUMDOC", "DOCCON", "DATNAS", "ESTCIV", "HOMPGE", "FLGTIP",
                                        "INSEST", "CODSEX", "CATEG1", "CATEG2", "CATEG3", "DATA01", "DATA02", "DATA03",
                                        "DATOPE", "IMPRIM", "VALOR1", "TOTATR", "TOTPAR", "MAIATR", "FILPLA", "CODPLA",
                                        "PORPAD", "ULTCOM", "SIGNAT", "CONJUG", "NASCON", "SEXCON", "FILVEN", "CODVEN",
                                        "CODEXT", "FILVIN", "CODVIN", "TIPDOC", "NOMIMG", "ISENHA", "SALBON", "ICM_CF"};

// CODFIL of the address key is the address branch FILEND of KV_END.
constexpr std::array kColunasEndereco = {"TIPEND", "ENDCOB", "ENDCOR", "NUMDOC", "INSEST", "ENDERE", "COMPLE",
                                         "CODCEP", "CODDDD", "NUMFON", "NUMFAX", "LOCTRA", "REGIAO", "CODLOG",
                                         "FLGNAC", "ESTRAN", "CODCID", "CONTAT", "NUMERO", "BAIRRO"};

// Each name gets a leading comma, so the result can only follow another column: A and B with the
// prefix "X." give ", X.A, X.B".
template <size_t N> std::string Lista(const std::array<const char*, N>& pColunas, const char* pPrefixo) {
    std::string s;
    for (const char* c : pColunas)
        s += std::string(", ") + pPrefixo + c;
    return s;
}

// Carries the value over by its type, so dates and numbers do not pass through text. A null clears
// the parameter, which also removes the value left by an earlier insert.
void CopiaCampo(TDbField& pCampo, TDbParam& pParam) {
    if (pCampo.IsNull()) {
        pParam.Clear();
        return;
    }
    switch (pCampo.DataType()) {
    case ftDate:
    case ftDateTime:
        pParam.SetAsDateTime(pCampo.AsDateTime());
        break;
    case ftSmallint:
    case ftInteger:
        pParam.SetAsInteger(pCampo.AsInteger());
        break;
    case ftFloat:
    case ftBCD:
    case ftCurrency:
        pParam.SetAsFloat(pCampo.AsFloat());
        break;
    default:
        pParam.SetAsString(pCampo.AsString());
    }
}

} // namespace

Tdmres::Tdmres(TDbConnection* pConexao)
    : qrres(pConexao), qrcli(pConexao), qrDinCliExt(pConexao), qrinscli(pConexao), qrinsend(pConexao), qrend(pConexao),
      qrcep(pConexao), qrProximo(pConexao), conexao_(pConexao) {
    qrres.SQL().SetText("SELECT * FROM TV_RES_EXT WHERE CODEXT = :CODEXT");
    qrcli.SQL().SetText("SELECT * FROM KV_CLI WHERE CODEXT = :CODEXT");
    // The new keys go in as parameters and come back as columns, so one row holds all that both
    // inserts need. The casts give these bare parameters a type.
    qrDinCliExt.SQL().SetText("SELECT CAST(:FILCLI AS VARCHAR(3)) AS FILCLI, CAST(:CODCLI AS VARCHAR(6)) AS CODCLI,"
                              " CAST(:CODFIL AS VARCHAR(3)) AS CODFIL, CAST(:NUMEND AS VARCHAR(10)) AS NUMEND" +
                              Lista(kColunasCliente, "") + ", DESEND" + Lista(kColunasEndereco, "") +
                              " FROM TV_CLI_EXT WHERE CODEXT = :CODEXT");
    std::string colunas = "FILCLI, CODCLI" + Lista(kColunasCliente, ""), valores = ":FILCLI, :CODCLI";
    for (const char* c : kColunasCliente)
        valores += std::string(", :") + c;
    qrinscli.SQL().SetText("INSERT INTO KV_CLI (" + colunas + ") VALUES (" + valores + ")");
    colunas = "FILCLI, CODCLI, FILEND, NUMEND" + Lista(kColunasEndereco, "");
    valores = ":FILCLI, :CODCLI, :CODFIL, :NUMEND";
    for (const char* c : kColunasEndereco)
        valores += std::string(", :") + c;
    qrinsend.SQL().SetText("INSERT INTO KV_END (" + colunas + ") VALUES (" + valores + ")");
    qrend.SQL().SetText("SELECT EN.*, TD.DESEND FROM KV_END EN LEFT JOIN TD_END TD ON EN.TIPEND = TD.CODTAB"
                        " WHERE EN.FILCLI = :FILCLI AND EN.CODCLI = :CODCLI AND EN.FILEND = :CODFIL");
    // Sorted by the distance between the given postal code and the start of each range, so the
    // first row is the closest. For 01310000, a range starting at 01300000 (10000 away) comes
    // before one starting at 01000000 (310000 away).
    qrcep.SQL().SetText("SELECT CODIGO, ABS(TO_NUMBER(CEPINI) - TO_NUMBER(:CEPINF)) AS DISTANCIA FROM KV_MUN"
                        " WHERE CEPINI <= :CEPINF AND CODCEP >= :CEPINF ORDER BY 2");
    // The highest code of the branch plus one, padded on the left with blanks to six characters:
    // after 41 comes "    42", and a branch without customers starts at "     1". The codes are
    // compared as numbers, so padding does not affect the maximum.
    qrProximo.SQL().SetText(
        "SELECT LPAD(COALESCE(MAX(TO_NUMBER(CODCLI)), 0) + 1, 6, ' ') AS CODCLI FROM KV_CLI WHERE FILCLI = :FILCLI");
}

std::string Tdmres::ProximoCodigoCliente(const std::string& pFilial) {
    qrProximo.Close();
    qrProximo.ParamByName("FILCLI").SetAsString(pFilial);
    qrProximo.Open();
    std::string codigo = qrProximo.FieldByName("CODCLI").AsString();
    qrProximo.Close();
    return codigo;
}

bool Tdmres::InsereCliente() {
    qrinscli.ParamByName("FILCLI").SetAsString(qrDinCliExt.FieldByName("FILCLI").AsString());
    qrinscli.ParamByName("CODCLI").SetAsString(qrDinCliExt.FieldByName("CODCLI").AsString());
    for (const char* c : kColunasCliente)
        CopiaCampo(qrDinCliExt.FieldByName(c), qrinscli.ParamByName(c));
    qrinscli.ExecSQL();
    // False when the insert ran but stored no row.
    return qrinscli.RowsAffected() > 0;
}

void Tdmres::InsereEndereco() {
    // CODFIL fills the column FILEND, as the insert statement pairs the two.
    for (const char* c : {"FILCLI", "CODCLI", "CODFIL"})
        qrinsend.ParamByName(c).SetAsString(qrDinCliExt.FieldByName(c).AsString());
    qrinsend.ParamByName("NUMEND").SetAsInteger(qrDinCliExt.FieldByName("NUMEND").AsInteger());
    for (const char* c : kColunasEndereco)
        CopiaCampo(qrDinCliExt.FieldByName(c), qrinsend.ParamByName(c));
    // Runs after the copy loop because it replaces the CODCID copied there. Without a postal code,
    // or with no municipality found, the external value stays.
    const std::string cep = qrDinCliExt.FieldByName("CODCEP").AsString();
    if (!cep.empty()) {
        qrcep.Close();
        qrcep.ParamByName("CEPINF").SetAsString(cep);
        qrcep.Open();
        if (!qrcep.IsEmpty())
            qrinsend.ParamByName("CODCID").SetAsString(qrcep.FieldByName("CODIGO").AsString());
        qrcep.Close();
    }
    qrinsend.ExecSQL();
}
