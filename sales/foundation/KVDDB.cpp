/*
 * Sets up the program's shared database connection and the queries attached to it. The constructor
 * prepares defaults and a sample cached-update query without opening anything; ConectaBanco then
 * picks the provider, fills in the server and opens the connection. dmGeral() hands the same
 * object to each caller, so reconnecting affects everything that uses its Db.
 */
#include "sales/foundation/KVDDB.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

// Db is declared before the queries, so it exists when they take its address and outlives them on
// destruction.
TdmGeral::TdmGeral() : qrGeral(&Db), qr_Modelo(&Db), up_Modelo(&Db) {
    Db.SetProviderName("Oracle");
    Db.SetPort(5432);
    Db.SetLoginPrompt(false);
    Db.SpecificOptions().Add("Oracle.Direct=True");
    Db.SpecificOptions().Add("PostgreSQL.Charset=latin1");
    qrGeral.Name = "qrGeral";
    qr_Modelo.Name = "qr_Modelo";
    qr_Modelo.SQL().Add("SELECT *");
    qr_Modelo.SQL().Add("FROM TABELA");
    qr_Modelo.SetCachedUpdates(true);
    up_Modelo.SetDataSet(&qr_Modelo);
    up_Modelo.InsertSQL().Add("insert into TABELA");
    up_Modelo.InsertSQL().Add("  (CODFIL, SEQUEN, COLUN1, COLUN2, COLUN3)");
    up_Modelo.InsertSQL().Add("values");
    up_Modelo.InsertSQL().Add("  (:CODFIL, :SEQUEN, :COLUN1, :COLUN2, :COLUN3)");
    up_Modelo.ModifySQL().Add("update TABELA");
    up_Modelo.ModifySQL().Add("set");
    up_Modelo.ModifySQL().Add("  COLUN1 = :COLUN1,");
    up_Modelo.ModifySQL().Add("  COLUN2 = :COLUN2,");
    up_Modelo.ModifySQL().Add("  COLUN3 = :COLUN3");
    up_Modelo.ModifySQL().Add("where");
    up_Modelo.ModifySQL().Add("  CODFIL = :OLD_CODFIL and");
    up_Modelo.ModifySQL().Add("  SEQUEN = :OLD_SEQUEN");
    up_Modelo.DeleteSQL().Add("delete from TABELA");
    up_Modelo.DeleteSQL().Add("where");
    up_Modelo.DeleteSQL().Add("  CODFIL = :OLD_CODFIL and");
    up_Modelo.DeleteSQL().Add("  SEQUEN = :OLD_SEQUEN");
}

void TdmGeral::ConectaBanco(int pTipoBanco, const std::string& pServidor, const std::string& pDatabase,
                            const std::string& pUsuario, const std::string& pSenha) {
    // Closed before the settings change; an invalid kind therefore leaves the connection closed.
    Db.Close();
    switch (pTipoBanco) {
    case 0:
        Db.SetProviderName("Oracle");
        // Host srv with database orcl gives "srv:1521:orcl"; the port is fixed here and
        // PortaPostgreSQL plays no part.
        Db.SetServer(pServidor + ":1521:" + pDatabase);
        break;
    case 1: {
        Db.SetProviderName("PostgreSQL");
        Db.SetDatabase(pDatabase);
        std::string server = pServidor;
        int port = PortaPostgreSQL;
        // "db1:5433" gives server db1 and port 5433; "db1:x" still loses the suffix but keeps
        // PortaPostgreSQL, because StrToIntDef falls back to it.
        if (auto colon = server.rfind(':'); colon != std::string::npos) {
            port = StrToIntDef(server.substr(colon + 1), port);
            server.resize(colon);
        }
        Db.SetServer(server);
        Db.SetPort(port);
        Db.SpecificOptions().SetValue("PostgreSQL.Charset", "LATIN1");
        break;
    }
    default:
        throw Exception("Parâmetro pTipoBanco inválido.");
    }
    Db.SetUsername(pUsuario);
    Db.SetPassword(pSenha);
    Db.Open();
}

TdmGeral& dmGeral() {
    static TdmGeral instance;
    return instance;
}
