/*
 * Reads the active branches with a single query and turns each row into a TFilial, in branch code
 * order. The SQL already reduces the tax columns to a one-letter regime, which the loop converts
 * to the enum; the caller owns the returned list, which is empty when no row matches.
 */
#include "fiscal/documents/KVUFilialDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/documents/KVUFilial.h"
#include "shared/db/KVUSQLAD.h"

std::unique_ptr<TKorvelList<TFilial>> TFilialDAO::GetListaFiliaisAtivas(const std::string& pCnpj) {
    // Steps 1 and 2.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT dfil.codfil, dfil.cgcfil, dfil.razsoc, dfil.insmun, dest.estibg, cli.codnae,");
        // With regtri 'S', trisim 'O' gives 'E' and anything else, null included, gives 'S'.
        // Otherwise tipluc 'P' gives 'P' and the rest 'R'.
        sql.Add("       CASE WHEN dfil.regtri = 'S' THEN");
        sql.Add("              CASE WHEN COALESCE(dfil.trisim, 'X') = 'O' THEN 'E' ELSE 'S' END");
        sql.Add("            WHEN dfil.tipluc = 'P' THEN 'P' ELSE 'R' END AS regtri,");
        sql.Add("       dfil.nf_con, dfil.codibg, dfil.dddfil, dfil.fonfil");
        sql.Add("  FROM TD_FIL dfil");
        sql.Add("  JOIN KV_CLI cli ON cli.filcli = dfil.codfil AND cli.codcli = :CODCLI");
        // The left join keeps a branch whose state has no TD_EST row.
        sql.Add("  LEFT JOIN TD_EST dest ON dest.estado = dfil.ufloja");
        sql.Add(" WHERE dfil.filati = 'T'");
        sql.Add("   AND dfil.cgcfil = :CGCFIL", !pCnpj.empty());
        sql.Add(" ORDER BY dfil.codfil");
        // The leading spaces belong to the code being compared.
        sql.SetParam("CODCLI", "     0");
        sql.SetParam("CGCFIL", pCnpj);
    });
    // Step 3.
    auto lista = std::make_unique<TKorvelList<TFilial>>();
    for (; !q->Eof(); q->Next()) {
        const auto texto = [&](const char* coluna) { return q->FieldByName(coluna).AsString(); };
        auto f = std::make_unique<TFilial>(texto("codfil"));
        f->Codfil = texto("codfil");
        f->Cnpj = texto("cgcfil");
        f->RegimeTributario = TEnum::RegimeTributarioFromStr(texto("regtri"));
        f->RazaoSocial = texto("razsoc");
        f->InscricaoMunicipal = texto("insmun");
        f->CodigoUfIbge = q->FieldByName("estibg").AsInteger();
        f->CNAE = texto("codnae");
        f->GeraRPS = texto("nf_con") == "T";
        f->CodigoMunicipioIbge = texto("codibg");
        f->SetDDDFone(texto("dddfil"));
        f->SetNumFone(texto("fonfil"));
        lista->Add(std::move(f));
    }
    return lista;
}
