#include "sales/products/KVFLCLOT.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/ui/ListaEscolha.h"

#include <string>

TLoteEscolhido TfrmAchaLot::PesquisaLote(const std::string& FILMAT, const std::string& CODMAT,
                                         const std::string& CODCOR, const std::string& CODTAM,
                                         const std::string& NUMLOT, const std::string& FILFOR,
                                         const std::string& CODFOR, QWidget* pParent) {
    TDbDataSet lotes(&dmGeral().Db);
    std::string sql = R"(SELECT LOT.CODFIL, LOT.SEQUEN, LOT.NUMLOT, LOT.FLGPON, LOT.PERABA, LOT.FILFOR, LOT.CODFOR,
       CLI.NOMCLI, CLI.ULTNOM, LOT.DATVAL,
       (SELECT SUM(SLT.QTDEST) FROM TV_SLT SLT WHERE SLT.FILLOT = LOT.CODFIL AND SLT.SEQLOT = LOT.SEQUEN) AS SALDO
  FROM KV_LOT LOT
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = LOT.FILFOR AND CLI.CODCLI = LOT.CODFOR
 WHERE LOT.FILMAT = :FILMAT AND LOT.CODMAT = :CODMAT AND LOT.CODCOR = :CODCOR AND LOT.CODTAM = :CODTAM
   AND LOT.LOTATI = 'T')";
    const bool porNumero = !Trim(NUMLOT).empty(), porFornecedor = !Trim(FILFOR).empty() && !Trim(CODFOR).empty();
    if (porNumero)
        sql += "\n   AND LOT.NUMLOT = :NUMLOT";
    if (porFornecedor)
        sql += "\n   AND LOT.FILFOR = :FILFOR AND LOT.CODFOR = :CODFOR";
    sql += "\n ORDER BY LOT.FILFOR, LOT.CODFOR, LOT.NUMLOT";
    lotes.SQL().SetText(sql);
    lotes.ParamByName("FILMAT").SetAsString(FILMAT);
    lotes.ParamByName("CODMAT").SetAsString(CODMAT);
    lotes.ParamByName("CODCOR").SetAsString(CODCOR);
    lotes.ParamByName("CODTAM").SetAsString(CODTAM);
    if (porNumero)
        lotes.ParamByName("NUMLOT").SetAsString(Trim(NUMLOT));
    if (porFornecedor) {
        lotes.ParamByName("FILFOR").SetAsString(FILFOR);
        lotes.ParamByName("CODFOR").SetAsString(CODFOR);
    }
    lotes.Open();
    TLoteEscolhido lote;
    if (lotes.IsEmpty())
        return lote;
    if (lotes.RecordCount() > 1) {
        std::string filtro;
        TListaEscolha lista("Pesquisa lote", lotes,
                            {{"NUMLOT", "Lote"},
                             {"NOMCLI", "Fornecedor"},
                             {"DATVAL", "Validade"},
                             {"SALDO", "Saldo"},
                             {"PERABA", "Abatimento"}},
                            [&lotes, &filtro](const std::string& pFiltro) {
                                // The typed text narrows the list to the lot numbers it starts.
                                filtro = Trim(pFiltro);
                                lotes.OnFilterRecord = [&filtro](TDataSet& d) {
                                    return d.FieldByName("NUMLOT").AsString().rfind(filtro, 0) == 0;
                                };
                                lotes.SetFiltered(!filtro.empty());
                            },
                            pParent);
        lista.Filtra("");
        if (!lista.Executa())
            return lote;
    }
    lote.FILLOT = lotes.FieldByName("CODFIL").AsString();
    lote.SEQLOT = lotes.FieldByName("SEQUEN").AsString();
    lote.NUMLOT = lotes.FieldByName("NUMLOT").AsString();
    lote.FLGPON = lotes.FieldByName("FLGPON").AsString();
    lote.PERABA = lotes.FieldByName("PERABA").AsFloat();
    lote.FILFOR = lotes.FieldByName("FILFOR").AsString();
    lote.CODFOR = lotes.FieldByName("CODFOR").AsString();
    lote.NOMFOR = lotes.FieldByName("NOMCLI").AsString();
    lote.ULTNOM = lotes.FieldByName("ULTNOM").AsString();
    return lote;
}
