/*
 * Looks up customers' equipment and the tree of equipment types on the main window's database.
 * AbreEquipamento opens one record by key, while MontaPesquisa only prepares the customer's list
 * and leaves the opening to the caller. For a type with its components, the list takes its type
 * keys from the recursive statement of SQLTiposDescendentes. TiposEquipamento reads the tree one
 * level at a time.
 */
#include "sales/dialogs/KVDLCEQP.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFPRINC.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Fetched at each use, so the data module can be constructed before the main window exists; a
// query without that window raises an exception.
TDbConnection* Geral() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Banco de dados Geral não disponível.");
    return &menu->DBGeral;
}

const char* const kSelecaoEquipamento =
    R"(SELECT EQP.CODFIL, EQP.SEQUEN, EQP.DESEQP, EQP.NUMSER, EQP.OBSERV, TEQ.DESTIP, TEQ.IMGEQP
  FROM KV_EQP EQP
  LEFT JOIN KV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ AND TEQ.SEQUEN = EQP.SEQTEQ)";

// Stands for the start key in the tree statement until it becomes the parameter.
constexpr const char* kMarcaInicio = "#INICIO#";

} // namespace

TdmBusEqui::TdmBusEqui() {
    qr_buseqp.Name = "qr_buseqp";
    qr_eqp.Name = "qr_eqp";
    qr_teq.Name = "qr_teq";
}

// SQLArvore receives a marker as its start key, and the quoted marker in its text is then
// replaced, quotes included, by the parameter. If the marker is not found the function throws,
// since the search would otherwise run from a meaningless key.
std::string SQLTiposDescendentes() {
    std::string sql =
        vendalo::SQLArvore("CODFIL,SEQUEN", "KV_TEQ", "CODFIL||SEQUEN", "FILTEQ||SEQTEQ", kMarcaInicio, false);
    const std::string literal = std::string("'") + kMarcaInicio + "'";
    const size_t p = sql.find(literal);
    if (p == std::string::npos)
        throw Exception("SQLArvore sem a chave inicial.");
    // The cast gives the parameter an explicit text type on PostgreSQL; other databases take it
    // bare.
    sql.replace(p, literal.size(),
                vendalo::GetTipoBancoSQL() == vendalo::tbPostgreSQL ? "CAST(:INICIO AS TEXT)" : ":INICIO");
    return sql;
}

void TdmBusEqui::AbreEquipamento(const std::string& pCodFil, const std::string& pSequen) {
    qr_buseqp.Close();
    qr_buseqp.SetConnection(Geral());
    TSqlAdd sql(&qr_buseqp.Query(), false);
    sql.ClearSQL();
    sql.Add(kSelecaoEquipamento);
    sql.Add(" WHERE EQP.CODFIL = :CODFIL AND EQP.SEQUEN = :SEQUEN");
    sql.SetParam("CODFIL", pCodFil);
    sql.SetParam("SEQUEN", pSequen);
    qr_buseqp.Open();
}

void TdmBusEqui::MontaPesquisa(const std::string& pFilCli, const std::string& pCodCli, const std::string& pFilTeq,
                               const std::string& pSeqTeq, bool pComponentes) {
    qr_buseqp.Close();
    qr_buseqp.SetConnection(Geral());
    // The type counts as given when either half of its key is filled.
    const bool tipo = !Trim(pFilTeq + pSeqTeq).empty();
    TSqlAdd sql(&qr_buseqp.Query(), false);
    sql.ClearSQL();
    sql.Add(kSelecaoEquipamento);
    sql.Add(" WHERE EQP.FILCLI = :FILCLI AND EQP.CODCLI = :CODCLI");
    // The subquery must yield CODFIL and SEQUEN in that order, to pair with FILTEQ and SEQTEQ.
    if (tipo && pComponentes)
        sql.Add("   AND (EQP.FILTEQ, EQP.SEQTEQ) IN (" + SQLTiposDescendentes() + ")");
    else if (tipo)
        sql.Add("   AND EQP.FILTEQ = :FILTEQ AND EQP.SEQTEQ = :SEQTEQ");
    sql.Add(" ORDER BY EQP.CODFIL, EQP.SEQUEN");
    sql.SetParam("FILCLI", pFilCli);
    sql.SetParam("CODCLI", pCodCli);
    // The start key is both halves joined without a separator, as in CODFIL||SEQUEN: '01' and
    // '0005' give '010005'. The halves are not trimmed, so any padding must match the stored
    // columns.
    sql.SetParam("INICIO", pFilTeq + pSeqTeq);
    sql.SetParam("FILTEQ", pFilTeq);
    sql.SetParam("SEQTEQ", pSeqTeq);
}

std::vector<TTipoEquipamento> TdmBusEqui::TiposEquipamento(const std::string& pFilPai, const std::string& pSeqPai) {
    TDbQuery q(Geral());
    // Root types have null parent columns, which no equality can match, so they need the IS NULL
    // form and no parameter.
    const bool raiz = Trim(pFilPai + pSeqPai).empty();
    q.SQL().SetText(std::string("SELECT CODFIL, SEQUEN, DESTIP, IMGEQP FROM KV_TEQ WHERE ") +
                    (raiz ? "FILTEQ IS NULL AND SEQTEQ IS NULL" : "FILTEQ || SEQTEQ = :PAI") + " ORDER BY DESTIP");
    if (!raiz)
        q.ParamByName("PAI").SetAsString(pFilPai + pSeqPai);
    q.Open();
    std::vector<TTipoEquipamento> tipos;
    for (; !q.Eof(); q.Next())
        tipos.push_back({q.FieldByName("CODFIL").AsString(), q.FieldByName("SEQUEN").AsString(),
                         q.FieldByName("DESTIP").AsString(), q.FieldByName("IMGEQP").AsInteger()});
    return tipos;
}

TdmBusEqui& dmBusEqui() {
    return ModuloDados<TdmBusEqui>("TdmBusEqui");
}
