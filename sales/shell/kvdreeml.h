#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

// The report mail queue's queries, all on the main window's general database.
class TdmRelacaoEmails {
public:
    TdmRelacaoEmails();

    // The customer's addresses for the address picker (column E_MAIL).
    TDbDataSet qr_Emails;
    // The recipient list: rows in memory only, one text column E_MAIL.
    TDataSet qr_RelEmail;
    // The logged user's address.
    TDbDataSet qrUsuario;
    // The next value of sqmai as text (SEQUEN).
    TDbDataSet qrDin_SeqMail;
    // KV_MAI opened empty while mails are queued; nothing is written through it.
    TDbDataSet qrMail;
    // Cached inserts into KV_ANX.
    TDbDataSet qrAnexos;
    TKORVELUpdateSQL upAnexos;

    // Every query reads and writes through this connection from now on.
    void DefineConexao(TDbConnection* pConexao);

    std::vector<TDataSet*> DataSets() {
        return {&qr_Emails, &qr_RelEmail, &qrUsuario, &qrDin_SeqMail, &qrMail, &qrAnexos};
    }
};

TdmRelacaoEmails& dmRelacaoEmails();
