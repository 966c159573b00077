/*
 * Prepares the queries of a sales history: the list of sales, and the items and installments of
 * one sale. The two detail statements are fixed in the constructor and take the sale's CODFIL and
 * SEQUEN as parameters. MontaVendas rewrites the list statement from the filters and leaves it
 * closed. CodigoVendedor runs a short query of its own on the same connection.
 */
#include "sales/dialogs/KVDLCHIVENSIM.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Outer joins keep a sale whose seller, customer, nature or plan is not found. For the plan, if
// branches 01 and 03 both keep the code, a sale of branch 03 shows the plan of 03, and a sale of
// branch 02 shows that of 01. Without this choice the sale would appear once per branch.
const char* const kSelectVenda =
    "SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.CNT_RO, VEN.DATHOR, VEN.VLRLIQ,"
    " VEN.VLRNOT, VEN.FILCLI, VEN.CODCLI, VEN.CODUSU, VEN.FILVEN, VEN.CODVEN, USU.APEUSU, CLI.NOMCLI, CLI.ULTNOM,"
    " CLI.NUMDOC, NAT.NATURE, PLA.APEPGT, PLA.DESPGT"
    " FROM KV_VEN VEN"
    " LEFT JOIN KV_USU USU ON USU.FILUSU = VEN.FILVEN AND USU.CODUSU = VEN.CODVEN"
    " LEFT JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"
    " LEFT JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT"
    // one plan per sale: the sale's branch's when several branches keep the code, else the lowest branch's
    " LEFT JOIN KV_PLA PLA ON PLA.CODPGT = VEN.CODPGT AND PLA.FILPGT = (SELECT COALESCE(MAX(CASE WHEN"
    " P2.FILPGT = VEN.CODFIL THEN P2.FILPGT END), MIN(P2.FILPGT)) FROM KV_PLA P2 WHERE P2.CODPGT = VEN.CODPGT)";

} // namespace

// The queries are built from the argument because conexao_ is declared after them and is not yet
// set at that point.
TdmHistVenSim::TdmHistVenSim(TDbConnection* pConexao)
    : qr_Venda(pConexao), qr_Item(pConexao), qr_Parcela(pConexao), conexao_(pConexao) {
    // NULLIF turns a zero quantity into a null unit price instead of a division error; 10.00 over
    // 3 gives 3.3333. The COALESCE keeps items whose SITKIT is null, which a bare <> '3' would
    // drop.
    qr_Item.SQL().SetText(
        "SELECT IVE.NUMITE, IVE.FILMAT, IVE.CODMAT, IVE.CODEAN, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV,"
        " IPR.ITESUB, IVE.QTDMOV, QTDENTREGUE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) AS QTDENT,"
        " QTDDEVOLVIDA(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) AS QTDDEVOLVIDA,"
        " ROUND(IVE.VLRMOV / NULLIF(IVE.QTDMOV, 0), 4) AS VLRUNI, IVE.VLRMOV, IVE.QTDFUT, IVE.QTDPEN, IVE.ESTPEN,"
        " IVE.EMBQTD"
        " FROM KV_IVE IVE LEFT JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"
        " AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"
        " WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN AND COALESCE(IVE.SITKIT, ' ') <> '3'"
        " ORDER BY IVE.NUMITE");
    // PARCELA joins number and sub-number: installment 3 with SUBPAR ' 2' reads '3-2', and with '
    // 0' it reads '3' and a blank.
    qr_Parcela.SQL().SetText(
        "SELECT REC.NUMPAR, SUBSTR(TO_CHAR(REC.NUMPAR) || CASE WHEN REC.SUBPAR = ' 0' THEN ' '"
        " ELSE '-' || LTRIM(REC.SUBPAR) END, 1, 10) AS PARCELA, REC.SUBPAR, TO_NUMBER(REC.SUBPAR) AS NUMSUBPAR,"
        " REC.DATVEN, REC.PAGAME, REC.VLRPAR, REC.VLRPGT,"
        " (SELECT SUBSTR(DOM.DESDOM, 1, 30) FROM KV_DOM DOM WHERE DOM.CODARQ = 'REC' AND DOM.NOMCPO = 'FLGEST'"
        " AND DOM.CODCHR = REC.FLGEST) AS SITUACAO,"
        " (SELECT COB.DESCOB FROM TD_COB COB WHERE COB.CODTAB = REC.PORTAD) AS PORTADOR"
        " FROM KV_REC REC WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN"
        " ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN");
}

void TdmHistVenSim::MontaVendas(const TFiltroHistVenSim& f) {
    qr_Venda.Close();
    TSqlAdd sql(&qr_Venda.Query(), false);
    sql.ClearSQL();
    sql.Add(kSelectVenda);
    // The true condition lets each filter below start with AND, whichever of them are present.
    sql.Add("WHERE 1=1");
    // Adds a condition only when its switch is on and its value is not empty, and declares the
    // parameter before setting it, so text and parameters stay in step.
    auto condicao = [&sql](bool pLigado, const std::string& pValor, const char* pExpressao, const char* pParam) {
        if (!pLigado || pValor.empty())
            return;
        sql.Add(pExpressao);
        sql.NewParamStringIn(pParam);
        sql.SetParam(pParam, pValor);
    };
    condicao(f.Filial, f.CodFil, "AND VEN.CODFIL = :CODFIL", "CODFIL");
    condicao(f.Documento, f.CodSer, "AND VEN.CODSER = :CODSER", "CODSER");
    condicao(f.Documento, f.NumEcf, "AND VEN.NUMECF = :NUMECF", "NUMECF");
    condicao(f.Documento, f.NumNot, "AND VEN.NUMNOT = :NUMNOT", "NUMNOT");
    // A period needs both dates; a zero date counts as not filled, and one missing bound drops the
    // whole condition.
    if (f.Periodo && f.DataIni.Val != 0 && f.DataFim.Val != 0) {
        sql.Add("AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM");
        sql.NewParamDateTimeIn("DATINI");
        sql.NewParamDateTimeIn("DATFIM");
        // The bounds are widened to full days, so the same date in both fields covers 00:00:00 to
        // 23:59:59 of that day.
        sql.SetParam("DATINI", RecodeTime(f.DataIni, 0, 0, 0, 0));
        sql.SetParam("DATFIM", RecodeTime(f.DataFim, 23, 59, 59, 0));
    }
    // The seller's key has two parts, and half of it would match sellers of other branches, so
    // both must be filled. The customer below follows the same rule.
    if (f.Vendedor && !f.FilVen.empty() && !f.CodVen.empty()) {
        condicao(true, f.FilVen, "AND VEN.FILVEN = :FILVEN", "FILVEN");
        condicao(true, f.CodVen, "AND VEN.CODVEN = :CODVEN", "CODVEN");
    }
    if (f.Parceiro && !f.FilCli.empty() && !f.CodCli.empty()) {
        condicao(true, f.FilCli, "AND VEN.FILCLI = :FILCLI", "FILCLI");
        condicao(true, f.CodCli, "AND VEN.CODCLI = :CODCLI", "CODCLI");
    }
    sql.Add(f.PorDocumento ? "ORDER BY VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT" : "ORDER BY VEN.DATHOR DESC");
}

std::string TdmHistVenSim::CodigoVendedor(const std::string& pApelido) {
    TDbQuery q(conexao_);
    q.SQL().SetText("SELECT CODUSU FROM KV_USU WHERE APEUSU = :APEUSU");
    q.ParamByName("APEUSU").SetAsString(pApelido);
    q.Open();
    // When several users share the nickname, the first row returned decides.
    return q.IsEmpty() ? std::string() : q.FieldByName("CODUSU").AsString();
}

void TdmHistVenSim::FechaConsultas() {
    qr_Item.Close();
    qr_Parcela.Close();
    qr_Venda.Close();
}
