/*
 * Sets up the data sets behind the report mail window: address lookup, in-memory recipient list,
 * sender lookup, sequence number, and the two mail tables. A single shared instance is built
 * without a connection, so DefineConexao must run before any of the queries is opened.
 */
#include "sales/shell/kvdreeml.h"

TdmRelacaoEmails::TdmRelacaoEmails()
    : qr_Emails(nullptr), qrUsuario(nullptr), qrDin_SeqMail(nullptr), qrMail(nullptr), qrAnexos(nullptr) {
    qr_Emails.Name = "qr_Emails";
    qr_Emails.SQL().Add("SELECT CLI.E_MCON AS E_MAIL");
    qr_Emails.SQL().Add("  FROM KV_CLI CLI");
    qr_Emails.SQL().Add(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI AND CLI.E_MCON IS NOT NULL");
    // UNION ALL keeps duplicates, so an address stored both on the customer and on a contact is
    // listed twice.
    qr_Emails.SQL().Add("UNION ALL");
    qr_Emails.SQL().Add("SELECT CON.E_MAIL");
    qr_Emails.SQL().Add("  FROM KV_CON CON");
    qr_Emails.SQL().Add(" WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND CON.E_MAIL IS NOT NULL");
    qr_Emails.SQL().Add("UNION ALL");
    qr_Emails.SQL().Add("SELECT SPC.E_MAIL");
    qr_Emails.SQL().Add("  FROM KV_SPC SPC");
    qr_Emails.SQL().Add(" WHERE SPC.FILCLI = :FILCLI AND SPC.CODCLI = :CODCLI AND SPC.E_MAIL IS NOT NULL");

    qr_RelEmail.Name = "qr_RelEmail";
    qr_RelEmail.AddField("E_MAIL", ftString, 254).SetDisplayLabel("E-mail");
    qr_RelEmail.SetCachedUpdates(true);

    qrUsuario.Name = "qrUsuario";
    qrUsuario.SQL().Add("SELECT E_MAIL FROM KV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU");

    qrDin_SeqMail.Name = "qrDin_SeqMail";

    qrMail.Name = "qrMail";
    // The condition is never true, so opening the query yields the table's columns and no rows.
    qrMail.SQL().Add("SELECT * FROM KV_MAI WHERE 1 = 0");

    qrAnexos.Name = "qrAnexos";
    qrAnexos.SQL().Add("SELECT CODFIL, SEQUEN, NOMANX, ANEXO, SEQMAI FROM KV_ANX WHERE 1 = 0");
    qrAnexos.SetCachedUpdates(true);
    upAnexos.InsertSQL().Add("INSERT INTO KV_ANX (CODFIL, SEQUEN, NOMANX, ANEXO, SEQMAI)");
    upAnexos.InsertSQL().Add("VALUES (:CODFIL, :SEQUEN, :NOMANX, :ANEXO, :SEQMAI)");
    upAnexos.SetDataSet(&qrAnexos);
}

// qr_RelEmail is left out because its rows live in memory only; upAnexos needs the connection
// itself for its INSERT.
void TdmRelacaoEmails::DefineConexao(TDbConnection* pConexao) {
    for (TDbDataSet* q : {&qr_Emails, &qrUsuario, &qrDin_SeqMail, &qrMail, &qrAnexos})
        q->SetConnection(pConexao);
    upAnexos.SetConnection(pConexao);
}

TdmRelacaoEmails& dmRelacaoEmails() {
    static TdmRelacaoEmails instance;
    return instance;
}
