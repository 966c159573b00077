/*
 * Builds the database side of a vehicle search. MontaVeiculos writes the SELECT that fits the
 * criteria and binds its values, but leaves opening qr_Vei to the caller; AbreTransportadora looks
 * up one carrier by branch and code and opens qr_Transp at once. Both take the connection from the
 * main window on each call and raise an exception while that window does not exist.
 */
#include "sales/dialogs/KVDLCVEI.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/shell/KVFPRINC.h"
#include "shared/db/KVUSQLAD.h"

TdmLocalizaVeiculo::TdmLocalizaVeiculo() {
    qr_Vei.Name = "qr_Vei";
    qr_Transp.Name = "qr_Transp";
    // the marks stay in the dialog
    qr_Vei.SetCachedUpdates(true);
    qr_Transp.SQL().SetText(R"(SELECT CLI.NOMCLI, CLI.ULTNOM, REL.TIPPAR
  FROM KV_CLI CLI
  JOIN KV_REL REL ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'T'
 WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI)");
}

namespace {

TDbConnection* Geral() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Banco de dados Geral não disponível.");
    return &menu->DBGeral;
}

} // namespace

void TdmLocalizaVeiculo::MontaVeiculos(const TCriteriosVeiculo& c) {
    qr_Vei.Close();
    qr_Vei.SetConnection(Geral());
    const bool placa = !Trim(c.Placa).empty();
    // The carrier key is branch plus code, so with only one of them filled the condition is left
    // out instead of matching half a key.
    const bool transportadora = !Trim(c.FilTransp).empty() && !Trim(c.CodTransp).empty();
    const bool marca = !Trim(c.Marca).empty();
    const bool modelo = !Trim(c.Modelo).empty();
    TSqlAdd sql(&qr_Vei.Query(), false);
    sql.ClearSQL();
    // VIRTUAL is a literal, 'F' in every fetched row, which the dialog can change in the cache.
    sql.Add("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, VEI.VEIATI,");
    sql.Add("       CAST(CASE WHEN REL.TIPPAR IS NOT NULL THEN CLI.NOMCLI END AS VARCHAR(60)) AS NOMTRA,");
    sql.Add("       VEI.PLACAS, VTP.DESVTP, VCR.DESCOR, VEI.MODVEI, VEI.MARVEI, VEI.ANOVEI, VEI.SIGEST, EST.NOMEST");
    sql.Add("  FROM KV_VEI VEI");
    sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = VEI.FILCLI AND CLI.CODCLI = VEI.CODCLI");
    // The inner join drops vehicles whose owner has no 'T' relation; the left join keeps them, and
    // the CASE above then leaves NOMTRA null.
    sql.Add(std::string(c.SomenteTransportadora ? "  JOIN" : "  LEFT JOIN") +
            " KV_REL REL ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'T'");
    sql.Add("  LEFT JOIN TD_VTP VTP ON VTP.CODTAB = VEI.CODTIP");
    sql.Add("  LEFT JOIN TD_VCR VCR ON VCR.CODTAB = VEI.CODCOR");
    sql.Add("  LEFT JOIN TD_EST EST ON EST.ESTADO = VEI.SIGEST");
    sql.Add(" WHERE VEI.VEIATI = 'T'");
    sql.Add("   AND VEI.PLACAS LIKE :PLACAS", placa);
    sql.Add("   AND VEI.FILCLI = :FILCLI AND VEI.CODCLI = :CODCLI", transportadora);
    sql.Add("   AND VEI.MARVEI LIKE :MARVEI", marca);
    sql.Add("   AND VEI.MODVEI LIKE :MODVEI", modelo);
    // NOMTRA is the alias from the select list; the plate orders the vehicles within one carrier.
    sql.Add(c.OrdemPlaca ? " ORDER BY VEI.PLACAS" : " ORDER BY NOMTRA, VEI.PLACAS");
    sql.SetParam("PLACAS", PadraoIniciaCom(c.Placa));
    sql.SetParam("FILCLI", c.FilTransp);
    sql.SetParam("CODCLI", c.CodTransp);
    sql.SetParam("MARVEI", PadraoIniciaCom(c.Marca));
    sql.SetParam("MODVEI", PadraoIniciaCom(c.Modelo));
}

void TdmLocalizaVeiculo::AbreTransportadora(const std::string& pFilCli, const std::string& pCodCli) {
    qr_Transp.Close();
    qr_Transp.SetConnection(Geral());
    qr_Transp.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_Transp.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_Transp.Open();
}

TdmLocalizaVeiculo& dmLocalizaVeiculo() {
    return ModuloDados<TdmLocalizaVeiculo>("TdmLocalizaVeiculo");
}
