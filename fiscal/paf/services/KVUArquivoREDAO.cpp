/*
 * Reads the external requests of a branch and period with a single query and turns each row into
 * an object. The query joins two sources, the current items and the log of removed ones, and
 * translates the stored state letters before the rows leave the database. The loop then maps the
 * columns one to one, the enumerations through their text converters.
 */
#include "fiscal/paf/services/KVUArquivoREDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"

std::unique_ptr<TListaRequisicaoExternaPAF>
TArquivoREDAO::LoadListRequisicaoExterna(const std::string& pFilial, TDateTime pDataInicial, TDateTime pDataFinal) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT REQ.CODFIL, REQ.TIPPED,");
        // Several stored letters fold into one reported state: A, R and T become R, E and O become
        // A, and C becomes D. Other letters, and NULL, end as X.
        sql.Add("       CASE WHEN REQ.FLGEST_PAF IN ('A', 'R', 'T') THEN 'R'");
        sql.Add("            WHEN REQ.FLGEST_PAF IN ('E', 'O') THEN 'A'");
        sql.Add("            WHEN REQ.FLGEST_PAF = 'C' THEN 'D'");
        sql.Add("            ELSE 'X' END AS STATUS,");
        // Exactly one of the two number columns is filled, since the inner queries let through
        // only types O and P.
        sql.Add("       CASE WHEN REQ.TIPPED = 'O' THEN REQ.NUMPED_PAF ELSE '' END AS NUMDAV,");
        sql.Add("       CASE WHEN REQ.TIPPED = 'P' THEN REQ.NUMPED_PAF ELSE '' END AS NUM_PV,");
        sql.Add("       REQ.NUMITE, REQ.NUMCRE, REQ.ORICRE, REQ.CONCCF, REQ.VLRCUS, REQ.SERECF, REQ.PED_EM");
        sql.Add("  FROM (SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED_PAF, ORC.PED_EM, IOR.FLGEST_PAF, IOR.NUMITE,");
        sql.Add("               IOR.NUMCRE, COALESCE(IOR.ORICRE, 'O') AS ORICRE, 0 AS CONCCF, IOR.VLRCUS, ECF.SERECF");
        sql.Add("          FROM KV_IOR IOR");
        sql.Add("         INNER JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED");
        sql.Add("                              AND ORC.NUMPED = IOR.NUMPED");
        // A left join, so that an item whose DAV has no matching ECF is still listed, without a
        // serial number.
        sql.Add("          LEFT JOIN TD_ECF ECF ON ECF.FILECF = ORC.CODFIL AND ECF.NUMECF = ORC.NUMECF");
        sql.Add("         WHERE ORC.CODFIL = :CODFIL");
        // The upper bound is exclusive and one day later: a final date of 31/01 at midnight takes
        // in everything before 01/02, whatever the time of day.
        sql.Add("           AND ORC.PED_EM >= :DATINI AND ORC.PED_EM < ADD_DAY(:DATFIM, 1)");
        sql.Add("           AND ORC.TIPPED IN ('O', 'P')");
        sql.Add("           AND IOR.NUMCRE IS NOT NULL");
        // Both halves must give the same columns in the same order. ALL keeps equal rows, so two
        // alike requests stay two.
        sql.Add("         UNION ALL");
        // A removed item has no current state, so the constant C stands in for it and comes out as
        // D above.
        sql.Add("        SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED_PAF, ORC.PED_EM, 'C' AS FLGEST_PAF, LOG.NUMITE,");
        sql.Add("               LOG.NUMCRE, COALESCE(LOG.ORICRE, 'O') AS ORICRE, 0 AS CONCCF, LOG.VLRITE AS VLRCUS,");
        // The typed NULL keeps this column compatible with the serial number of the first half.
        sql.Add("               CAST(NULL AS VARCHAR(20)) AS SERECF");
        sql.Add("          FROM TL_IOR_PAF LOG");
        sql.Add("         INNER JOIN KV_ORC ORC ON ORC.CODFIL = LOG.CODFIL AND ORC.TIPPED = LOG.TIPPED");
        sql.Add("                              AND ORC.NUMPED = LOG.NUMPED");
        sql.Add("         WHERE ORC.CODFIL = :CODFIL");
        sql.Add("           AND ORC.PED_EM >= :DATINI AND ORC.PED_EM < ADD_DAY(:DATFIM, 1)");
        sql.Add("           AND ORC.TIPPED IN ('O', 'P')");
        // Only log entries of type E are taken; the others in the log do not count as removals
        // here.
        sql.Add("           AND LOG.TIPLOG = 'E'");
        sql.Add("           AND LOG.NUMCRE IS NOT NULL) REQ");
        sql.Add(" ORDER BY REQ.NUMCRE");
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("DATINI", pDataInicial);
        sql.SetParam("DATFIM", pDataFinal);
    });

    auto lista = std::make_unique<TListaRequisicaoExternaPAF>();
    // The fields are looked up once, before the loop, and then read the value of whichever row the
    // query stands on.
    TDbField& origem = q->FieldByName("ORICRE");
    TDbField& status = q->FieldByName("STATUS");
    TDbField& codigo = q->FieldByName("NUMCRE");
    TDbField& dav = q->FieldByName("NUMDAV");
    TDbField& preVenda = q->FieldByName("NUM_PV");
    TDbField& ccf = q->FieldByName("CONCCF");
    TDbField& valor = q->FieldByName("VLRCUS");
    TDbField& serie = q->FieldByName("SERECF");
    for (q->First(); !q->Eof(); q->Next()) {
        auto r = std::make_unique<TRequisicaoExternaPAF>();
        r->Origem = TEnum::OrigemRequisicaoExternaFromStr(origem.AsString());
        r->Status = TEnum::StatusRequisicaoExternaFromStr(status.AsString());
        r->Codigo = codigo.AsInt64();
        r->DAV = dav.AsString();
        r->PreVenda = preVenda.AsString();
        r->CCF = ccf.AsInteger();
        r->ValorTotal = valor.AsCurrency();
        r->ECFNumeroFabricacao = serie.AsString();
        // Moving the pointer hands the object over to the list; r is empty afterwards.
        lista->push_back(std::move(r));
    }
    return lista;
}
