/*
 * Sums the identified sales per document, leaving the grouping and all the filtering to the
 * database. Optional conditions are lines added under a flag, and the matching parameter is set
 * under the same flag. The loop only copies each result row into an object of the returned list.
 */
#include "fiscal/paf/services/KVUBlocoZDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/StrUtils.h"

std::unique_ptr<TKorvelList<TVendaIdentificada>> TBlocoZDAO::LoadListVendaIdentificada(const std::string& pFilial,
                                                                                       TDateTime pDatIni,
                                                                                       TDateTime pDatFim,
                                                                                       const std::string& pCNPJ_CPF) {
    // A value made up of blanks counts as not given, just like an empty one.
    const bool comFiltro = !Trim(pCNPJ_CPF).empty();
    const bool comFilial = !Trim(pFilial).empty();

    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT DOCUMENTO, SUM(VLRLIQ) AS VALOR");
        // The document typed at the sale comes first, and the customer's number is used only when
        // that one is NULL.
        sql.Add("  FROM (SELECT COALESCE(VEN.DOCNFP, CLI.NUMDOC) AS DOCUMENTO, VEN.VLRLIQ");
        sql.Add("          FROM KV_VEN VEN");
        sql.Add("         CROSS JOIN KV_CFG CFG");
        sql.Add("          LEFT JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI");
        // The walk-in customer is excluded in the join, not in the WHERE, so its sales stay in the
        // result when they carry a typed document.
        sql.Add("                              AND COALESCE(VEN.FILCLI, ' ') || COALESCE(VEN.CODCLI, ' ')");
        sql.Add("                               <> COALESCE(CFG.VC_FILCLI, ' ') || COALESCE(CFG.VC_CODCLI, ' ')");
        sql.Add("         WHERE COALESCE(VEN.DOCNFP, CLI.NUMDOC) IS NOT NULL");
        // Numbers made only of zeros, in the length of a CNPJ or a CPF, identify nobody and are
        // left out.
        sql.Add("           AND COALESCE(VEN.DOCNFP, CLI.NUMDOC) NOT IN ('00000000000000', '00000000000')");
        sql.Add("           AND (VEN.DOCNFP = :CNPJ_CPF OR CLI.NUMDOC = :CNPJ_CPF)", comFiltro);
        // The COALESCE keeps sales whose state is NULL, because a plain comparison with NULL would
        // drop them.
        sql.Add("           AND COALESCE(VEN.FLGEST, ' ') <> 'C'");
        sql.Add("           AND VEN.LANVEN = 'T'");
        sql.Add("           AND VEN.CODFIL = :CODFIL", comFilial);
        sql.Add("           AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM) VENDAS");
        sql.Add(" GROUP BY DOCUMENTO");
        sql.Add(" ORDER BY DOCUMENTO");
        // The parameter exists only if its line was added above, so the two conditions must stay
        // the same.
        if (comFiltro)
            sql.SetParam("CNPJ_CPF", pCNPJ_CPF);
        if (comFilial)
            sql.SetParam("CODFIL", pFilial);
        // Any time of day in the argument is dropped, so a start at 15:00 still takes in that
        // morning.
        sql.SetParam("DATINI", RecodeTime(pDatIni, 0, 0, 0, 0));
        // The whole last day, to the millisecond.
        sql.SetParam("DATFIM", RecodeTime(pDatFim, 23, 59, 59, 999));
    });

    auto lista = std::make_unique<TKorvelList<TVendaIdentificada>>();
    TDbField& documento = q->FieldByName("DOCUMENTO");
    TDbField& valor = q->FieldByName("VALOR");
    for (q->First(); !q->Eof(); q->Next()) {
        auto venda = std::make_unique<TVendaIdentificada>();
        venda->Documento = documento.AsString();
        venda->Valor = valor.AsCurrency();
        lista->Add(std::move(venda));
    }
    return lista;
}
