/*
 * Searches customers' lists and loads the items of a chosen one. MontaLista rebuilds the search
 * statement from the criteria and leaves it closed for the caller, while AbreCliente and AbreItens
 * reopen fixed statements with new parameters. The item rows carry an extra mark and quantity that
 * are not table columns, edited under cached updates.
 */
#include "sales/dialogs/KVDLCLIS.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVDDB.h"
#include "shared/db/KVUSQLAD.h"

TdmAchaLis::TdmAchaLis() {
    qrDin_Lista.Name = "qrDin_Lista";
    qr_Cliente.Name = "qr_Cliente";
    qrDin_ListaItens.Name = "qrDin_ListaItens";
    for (TDbDataSet* q : {&qrDin_Lista, &qr_Cliente, &qrDin_ListaItens})
        q->SetConnection(&dmGeral().Db);
    // the marks and quantities stay in the dialog
    qrDin_ListaItens.SetCachedUpdates(true);
    qr_Cliente.SQL().SetText("SELECT NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    // VIRTUAL starts as 'F' and QTD as the same given quantity on each row; the casts give both a
    // definite type and size. QTDCOM is the part of the item already used up: 10 listed with a
    // balance of 4 gives 6. The inner join leaves out items whose product cell is not in
    // TV_IPR_FAST.
    qrDin_ListaItens.SQL().SetText(
        R"(SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, CAST(:QTD AS NUMERIC(16,4)) AS QTD, SAL.CODFIL, SAL.SEQUEN,
       SAL.NUMITE, SAL.CODEXT, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.QTDITE, SAL.QTDRES,
       CAST(SAL.QTDITE - SAL.SALDO AS NUMERIC(16,4)) AS QTDCOM, SAL.SALDO,
       CAST(CASE WHEN SAL.SITMOV = 'N' THEN 'Normal' ELSE 'Cancelado' END AS VARCHAR(10)) AS SITUACAO,
       IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV AS DIVISAO, IPR.ITESUB AS SUBDIVISAO
  FROM TV_LIS_SAL SAL
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = SAL.FILMAT AND IPR.CODMAT = SAL.CODMAT AND IPR.CODCOR = SAL.CODCOR
                      AND IPR.CODTAM = SAL.CODTAM
 WHERE SAL.CODFIL = :CODFIL AND SAL.SEQUEN = :SEQUEN AND SAL.SITMOV = 'N'
 ORDER BY SAL.NUMITE)");
}

void TdmAchaLis::MontaLista(const TCriteriosLista& c) {
    qrDin_Lista.Close();
    // The customer restricts the search only when its switch is on and both halves of the key are
    // filled.
    const bool cliente = c.Cliente && !Trim(c.FilCli).empty() && !Trim(c.CodCli).empty();
    const bool inicia = !Trim(c.ListaInicia).empty();
    const bool contem = !Trim(c.ListaContem).empty();
    TSqlAdd sql(&qrDin_Lista.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT LIS.CODFIL, LIS.SEQUEN, LIS.CODEXT, LIS.FILCLI, LIS.CODCLI, CLI.NOMCLI, CLI.ULTNOM, LIS.DESLIS,");
    sql.Add("       LIS.DATVAL, CAST(CASE WHEN LIS.FLGEST = 'A' THEN 'Aberta' ELSE 'Cancelada' END AS VARCHAR(10))"
            " AS SITUACAO");
    sql.Add("  FROM KV_LIS LIS");
    sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = LIS.FILCLI AND CLI.CODCLI = LIS.CODCLI");
    sql.Add(" WHERE 1 = 1");
    sql.Add("   AND LIS.FILCLI = :FILCLI AND LIS.CODCLI = :CODCLI", cliente);
    sql.Add("   AND UPPER(LIS.DESLIS) LIKE :LISINI", inicia);
    sql.Add("   AND UPPER(LIS.DESLIS) LIKE :LISCON", contem);
    // Situacao 1 keeps open lists and 2 cancelled ones; with other values neither condition is
    // added, so both kinds come back.
    sql.Add("   AND LIS.FLGEST = 'A'", c.Situacao == 1);
    sql.Add("   AND LIS.FLGEST = 'C'", c.Situacao == 2);
    if (!c.Validade.empty()) {
        std::string validade;
        // The entries are alternatives, so they are joined with OR inside one pair of parentheses.
        // AND binds tighter than OR, and without them a second entry would bring in lists of other
        // customers or situations. Each entry must be a complete SQL condition.
        for (const std::string& condicao : c.Validade)
            validade += (validade.empty() ? "" : " OR ") + condicao;
        sql.Add("   AND (" + validade + ")");
    }
    sql.Add(" ORDER BY LIS.FILCLI, LIS.CODCLI, LIS.DATVAL, LIS.DESLIS");
    sql.SetParam("FILCLI", c.FilCli);
    sql.SetParam("CODCLI", c.CodCli);
    // The typed text is put in upper case to match UPPER(LIS.DESLIS) in the statement.
    sql.SetParam("LISINI", PadraoIniciaCom(UpperCase(c.ListaInicia)));
    sql.SetParam("LISCON", PadraoContem(UpperCase(c.ListaContem)));
}

void TdmAchaLis::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    qr_Cliente.Close();
    qr_Cliente.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_Cliente.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_Cliente.Open();
}

void TdmAchaLis::AbreItens(const std::string& pCodFil, const std::string& pSequen, const std::string& pQuantidade) {
    qrDin_ListaItens.Close();
    // Blank or non-numeric text becomes a quantity of zero rather than an error. The set is closed
    // first, so Open runs the query again with the new values.
    qrDin_ListaItens.ParamByName("QTD").SetAsCurrency(StrToCurrDef(Trim(pQuantidade), Currency()));
    qrDin_ListaItens.ParamByName("CODFIL").SetAsString(pCodFil);
    qrDin_ListaItens.ParamByName("SEQUEN").SetAsString(pSequen);
    qrDin_ListaItens.Open();
}

TdmAchaLis& dmAchaLis() {
    return ModuloDados<TdmAchaLis>("TdmAchaLis");
}
