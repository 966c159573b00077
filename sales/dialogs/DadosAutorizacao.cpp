/*
 * Prepares two cached datasets for one document, its authorizations and its sellers, each with the
 * SQL that writes its changes back. The seller dataset's events fill in the document's keys on
 * insert and keep blank sellers out of the list.
 */
#include "sales/dialogs/DadosAutorizacao.h"

#include "platform/rtl/Exception.h"
#include "sales/shell/Sessao.h"

#include <string>

namespace {

// A missing dataset, a closed one or an unknown field all give an empty text, so inserting a
// seller does not fail here.
std::string CampoPedido(TDataSet* pPedido, const char* pCampo) {
    if (!pPedido || !pPedido->Active())
        return "";
    TField* f = pPedido->FindField(pCampo);
    return f ? f->AsString() : "";
}

} // namespace

TDadosAutorizacao::TDadosAutorizacao(TDbConnection* pConexao) {
    qrAUT.Name = "qrAUT";
    qrAUT.SetCachedUpdates(true);
    // MODULO and DATOPE are computed by the query, not read from the table. FLGEST_NOVO starts as
    // a copy of FLGEST and is in none of the write statements, so a change to it must be carried
    // to FLGEST to be saved.
    qrAUT.SQL().SetText(R"(SELECT AUT.CODFIL, AUT.SEQUEN, AUT.TIPAUT, AUT.FILUSU, AUT.CODUSU, AUT.FILCLI, AUT.CODCLI,
       AUT.FILMAT, AUT.CODMAT, AUT.CODCOR, AUT.CODTAM, AUT.COMPLE, AUT.NUMPED, AUT.TIPPED,
       CAST(TO_CHAR('OR') AS CHAR(2)) AS MODULO, AGORA() AS DATOPE, AUT.FLGEST, AUT.TAXDES, AUT.MSGERR,
       AUT.FLGEST AS FLGEST_NOVO,
       CAST((SELECT USU.APEUSU FROM KV_USU USU WHERE USU.FILUSU = AUT.FILUSU AND USU.CODUSU = AUT.CODUSU)
            AS VARCHAR(10)) AS APEUSU
  FROM KV_AUT AUT
 WHERE AUT.CODFIL = :CODFIL AND AUT.TIPPED = :TIPPED AND AUT.NUMPED = :NUMPED
 ORDER BY AUT.SEQUEN)");
    // SEQUEN is not supplied, so the database must assign it; updates and deletes later find the
    // row by it.
    updAut.InsertSQL().SetText(R"(INSERT INTO KV_AUT (CODFIL, TIPAUT, FILUSU, CODUSU, FILCLI, CODCLI, FILMAT, CODMAT,
       CODCOR, CODTAM, COMPLE, NUMPED, TIPPED, MODULO, DATOPE, FLGEST, TAXDES)
VALUES (:CODFIL, :TIPAUT, :FILUSU, :CODUSU, :FILCLI, :CODCLI, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :COMPLE, :NUMPED,
        :TIPPED, :MODULO, :DATOPE, :FLGEST, :TAXDES))");
    updAut.ModifySQL().SetText(R"(UPDATE KV_AUT SET DATOPE = :DATOPE, FLGEST = :FLGEST, FILCLI = :FILCLI,
       CODCLI = :CODCLI, FILUSU = :FILUSU, CODUSU = :CODUSU
 WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN)");
    // By the row's key: the old values of the empty product columns of a header rule never compare equal.
    updAut.DeleteSQL().SetText("DELETE FROM KV_AUT WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    updAut.SetDataSet(&qrAUT);

    qr_Vdd.Name = "qr_Vdd";
    qr_Vdd.SetCachedUpdates(true);
    // CHAVE joins branch, seller and a T or F for the user's status, such as 001000041T, exactly
    // ten characters.
    qr_Vdd.SQL().SetText(R"(SELECT VDD.*,
       CAST(VDD.FILVDD || VDD.CODVDD || CASE WHEN COALESCE(USU.SIGNAT, 0) >= 0 THEN 'T' ELSE 'F' END
            AS VARCHAR(10)) AS CHAVE
  FROM KV_VDD VDD
  JOIN KV_USU USU ON USU.FILUSU = VDD.FILVDD AND USU.CODUSU = VDD.CODVDD
 WHERE VDD.FILPED = :FILPED AND VDD.TIPPED = :TIPPED AND VDD.NUMPED = :NUMPED
 ORDER BY VDD.SEQUEN)");
    up_Vdd.InsertSQL().SetText(R"(INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVDD, CODVDD)
VALUES (:CODFIL, :FILPED, :TIPPED, :NUMPED, :FILVDD, :CODVDD))");
    up_Vdd.ModifySQL().SetText(
        "UPDATE KV_VDD SET FILVDD = :FILVDD, CODVDD = :CODVDD WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    up_Vdd.DeleteSQL().SetText("DELETE FROM KV_VDD WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    up_Vdd.SetDataSet(&qr_Vdd);
    qr_Vdd.BeforeInsert = [this](TDataSet&) { qr_VddBeforeInsert(); };
    qr_Vdd.AfterInsert = [this](TDataSet&) { qr_VddAfterInsert(); };
    qr_Vdd.AfterPost = [this](TDataSet&) { qr_VddAfterPost(); };

    for (TDbDataSet* q : {&qrAUT, &qr_Vdd})
        q->SetConnection(pConexao);
}

void TDadosAutorizacao::qr_VddBeforeInsert() {
    // Refuses a new row while the last one still has no seller; EAbort cancels the insert without
    // an error message.
    qr_Vdd.Last();
    if (!qr_Vdd.IsEmpty() && qr_Vdd.FieldByName("CHAVE").AsString().empty())
        throw EAbort("");
}

void TDadosAutorizacao::qr_VddAfterInsert() {
    // CODFIL is the branch of the logged-in user, whereas FILPED is that of the document.
    qr_Vdd.FieldByName("CODFIL").SetAsString(Sessao().UsuarioFilial);
    qr_Vdd.FieldByName("FILPED").SetAsString(CampoPedido(Pedido, "CODFIL"));
    qr_Vdd.FieldByName("TIPPED").SetAsString(CampoPedido(Pedido, "TIPPED"));
    qr_Vdd.FieldByName("NUMPED").SetAsString(CampoPedido(Pedido, "NUMPED"));
}

void TDadosAutorizacao::qr_VddAfterPost() {
    // CHAVE must be filled before Post, otherwise the row is removed immediately.
    if (qr_Vdd.FieldByName("CHAVE").AsString().empty())
        qr_Vdd.Delete();
}
