/*
 * Holds the SQL for selling an additional service on its own and opens its three queries on
 * request. The constructor only assembles the statements and sets no connection, so Liga has to
 * run before the Abre methods. AbreServicos lists what can be sold, AbreCliente checks the buyer,
 * and AbreServico loads the sale, whose cached edits up_ServicoAdicional turns into an INSERT or
 * UPDATE on KV_SAV.
 */
#include "sales/dialogs/KVDSERAVU.h"

#include "sales/dialogs/PadraoPesquisa.h"

namespace {

// The columns the screen writes; the update writes them but CODFIL and CODAVU, plus NUMSEQ.
constexpr const char* kColunasInsercao[] = {"CODFIL", "CODAVU", "TIPVAL", "VALIDA", "VALSAD", "FLGEST",
                                            "NUMSER", "OBSERV", "DATINI", "DATFIM", "CODSAD", "VALSADORI",
                                            "SOMTOT", "FILCLI", "CODCLI", "PERIOF", "VLRIOF"};
constexpr const char* kColunasAlteracao[] = {"TIPVAL", "VALIDA", "VALSAD", "FLGEST",    "NUMSER", "OBSERV",
                                             "DATINI", "DATFIM", "CODSAD", "VALSADORI", "SOMTOT", "FILCLI",
                                             "CODCLI", "PERIOF", "VLRIOF", "NUMSEQ"};

// The arguments of both boleto functions: bank "000", the apportionment and the service of 5 digits, the code,
// the value and the inclusion date.
const std::string kArgumentosBoleto =
    "'000', LPAD(CAST(DSAD.CODRTT AS VARCHAR(5)), 5, '0'), LPAD(CAST(DSAD.CODTAB AS VARCHAR(5)), 5, '0'), "
    "SAV.CODAVU, SAV.VALSAD, SAV.DATINC";

} // namespace

TdmSERAVU::TdmSERAVU() {
    qr_ServicoAdicional.Name = "qr_ServicoAdicional";
    qr_TDSAD.Name = "qr_TDSAD";
    qr_Cliente.Name = "qr_Cliente";
    // The bar code expression is used twice: as its own column and as the last argument of
    // Aux_TrazLinhaDigitavel. Its text names SAV and DSAD, so the FROM clause must keep both
    // aliases. LPAD fixes the width: a CODRTT of 42 is passed as '00042'.
    const std::string codBarras = "Aux_TrazCodBarra(" + kArgumentosBoleto + ")";
    qr_ServicoAdicional.SQL().Add("SELECT SAV.*, CLI.ULTNOM, CLI.NOMCLI,");
    // These typed nulls, like VALIDADE below, give the dataset text fields to fill in memory; they
    // are absent from both column lists, so they are not written back.
    qr_ServicoAdicional.SQL().Add(
        "       CAST(NULL AS VARCHAR(150)) AS CHAVEREC, CAST(NULL AS VARCHAR(150)) AS CHAVECCC,");
    qr_ServicoAdicional.SQL().Add("       CAST(NULL AS VARCHAR(150)) AS VALIDADE,");
    qr_ServicoAdicional.SQL().Add("       Aux_TrazLinhaDigitavel(" + kArgumentosBoleto + ", " + codBarras +
                                  ") AS LIN_DIGITAVEL,");
    qr_ServicoAdicional.SQL().Add("       " + codBarras + " AS COD_BARRAS");
    qr_ServicoAdicional.SQL().Add("  FROM KV_SAV SAV");
    qr_ServicoAdicional.SQL().Add("  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = SAV.FILCLI AND CLI.CODCLI = SAV.CODCLI");
    qr_ServicoAdicional.SQL().Add("  LEFT JOIN TD_SAD DSAD ON DSAD.CODTAB = SAV.CODSAD");
    qr_ServicoAdicional.SQL().Add(" WHERE SAV.CODAVU = :CODAVU");
    qr_ServicoAdicional.SetCachedUpdates(true);
    up_ServicoAdicional.SetDataSet(&qr_ServicoAdicional);
    std::string colunas, valores, alteracoes;
    // Builds matching lists, "CODFIL, CODAVU, ..." and ":CODFIL, :CODAVU, ...", so each parameter
    // carries the name of its column.
    for (const char* c : kColunasInsercao) {
        colunas += std::string(colunas.empty() ? "" : ", ") + c;
        valores += std::string(valores.empty() ? ":" : ", :") + c;
    }
    for (const char* c : kColunasAlteracao)
        alteracoes += std::string(alteracoes.empty() ? "" : ", ") + c + " = :" + c;
    up_ServicoAdicional.InsertSQL().Add("INSERT INTO KV_SAV (" + colunas + ")");
    up_ServicoAdicional.InsertSQL().Add("VALUES (" + valores + ")");
    up_ServicoAdicional.ModifySQL().Add("UPDATE KV_SAV SET " + alteracoes);
    // The OLD_ parameters stand for the key as it was read, so the row is found by its stored key.
    up_ServicoAdicional.ModifySQL().Add(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");

    // the term word: " dia", " mes", " ano" for a length of 1, plural otherwise; unit 0 has no term
    const std::string termo =
        "CASE WHEN DSAD.TIPVAL = '0' THEN 'Sem Garantia' "
        "WHEN DSAD.VALIDA = 1 THEN CASE DSAD.TIPVAL WHEN '1' THEN ' dia' WHEN '2' THEN ' mes' ELSE ' ano' END "
        "ELSE CASE DSAD.TIPVAL WHEN '1' THEN ' dias' WHEN '2' THEN ' meses' ELSE ' anos' END END";
    // VALIDA 12 with TIPVAL '2' gives "12 meses", and 1 with '3' gives "1 ano". A TIPVAL other
    // than '0', '1' or '2', null included, is worded as years.
    qr_TDSAD.SQL().Add("SELECT DSAD.*,");
    qr_TDSAD.SQL().Add("       DSAD.DESSAD || ' - ' || COALESCE(CAST(DSAD.VALIDA AS VARCHAR(10)), '') || " + termo +
                       " AS DESCRICAO,");
    qr_TDSAD.SQL().Add("       COALESCE(CAST(DSAD.VALIDA AS VARCHAR(10)), '') || " + termo + " AS VALIDADE,");
    qr_TDSAD.SQL().Add("       AGORA() AS DATINI");
    qr_TDSAD.SQL().Add("  FROM TD_SAD DSAD");
    qr_TDSAD.SQL().Add(" WHERE DSAD.VENAVU = 'T' AND DSAD.VALSAD > 0");
    qr_TDSAD.SQL().Add(" ORDER BY DSAD.DESSAD, DSAD.CODTAB");

    // The join on 1 = 1 attaches the settings to the customer without a key; being a left join, it
    // still returns the customer when KV_CFG is empty, with VENDA null.
    qr_Cliente.SQL().Add(
        "SELECT CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CLI.ULTNOM, CFG.VC_FILCLI || CFG.VC_CODCLI AS VENDA");
    qr_Cliente.SQL().Add("  FROM KV_CLI CLI LEFT JOIN KV_CFG CFG ON 1 = 1");
    qr_Cliente.SQL().Add(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI");
}

// A query already on this connection is left as it is, open or not; only a change of connection
// closes it. Calling this again with the same connection therefore loses no loaded rows.
void TdmSERAVU::Liga(TDbConnection& pConexao) {
    for (TDbDataSet* q : {&qr_ServicoAdicional, &qr_TDSAD, &qr_Cliente})
        if (q->Connection() != &pConexao) {
            q->Close();
            q->SetConnection(&pConexao);
        }
    up_ServicoAdicional.SetConnection(&pConexao);
}

void TdmSERAVU::AbreServico(const std::string& pCodigoAvulso) {
    qr_ServicoAdicional.Close();
    qr_ServicoAdicional.ParamByName("CODAVU").SetAsString(pCodigoAvulso);
    qr_ServicoAdicional.Open();
}

void TdmSERAVU::AbreServicos() {
    qr_TDSAD.Close();
    qr_TDSAD.Open();
}

void TdmSERAVU::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    qr_Cliente.Close();
    qr_Cliente.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_Cliente.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_Cliente.Open();
}

void TdmSERAVU::Fecha() {
    qr_ServicoAdicional.Close();
    qr_TDSAD.Close();
    qr_Cliente.Close();
}

TdmSERAVU& dmSERAVU() {
    return ModuloDados<TdmSERAVU>("TdmSERAVU");
}
