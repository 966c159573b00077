/*
 * Opens and closes a checkout's cashier day as a row of KV_CCX, found by branch, ECF and opening
 * date, with FLGEST going from "A" to "F". Both operations check their parameters, connect through
 * the library's single connection, work in one transaction and commit as their last database step.
 * An exception from a statement leaves the transaction open and the connection in place for the
 * caller to clear.
 */
#include "fiscal/interface/KVUCaixaOnline.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <initializer_list>

namespace {

// Raises when a value is empty or only blanks, before connecting, so a bad call doesn't reach the
// database. Trim serves the test alone: the branch, ECF and user codes are bound as they came.
void ConfereParametros(std::initializer_list<const std::string*> pValores) {
    for (const std::string* v : pValores)
        if (Trim(*v).empty())
            throw Exception("parâmetros inválidos.");
}

TDbConnection& Conecta(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                       const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra) {
    try {
        // This step also writes the access record when pRegistra is "T", so a failure there gets
        // the same opening words.
        ConectaBanco(MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha), pRegistra == "T");
    } catch (const std::exception& e) {
        throw Exception("Erro ao conectar-se com o banco de dados:\r\n" + std::string(e.what()));
    }
    // The reference belongs to the library's state and holds until the next ConectaBanco or
    // DesconectaBanco. The access record commits a transaction of its own, so the work starts a
    // new one here.
    TDbConnection& conn = *ConexaoFiscora();
    if (!conn.InTransaction())
        conn.StartTransaction();
    return conn;
}

} // namespace

void AberturaCaixaOnline(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                         const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra,
                         const std::string& pFilial, const std::string& pNumEcf, const std::string& pFilUsu,
                         const std::string& pCodUsu) {
    ConfereParametros({&pFilial, &pNumEcf, &pFilUsu, &pCodUsu});
    TDbConnection& conn = Conecta(pServidor, pBanco, pTipo, pUsuario, pSenha, pRegistra);
    TDbQuery q(&conn);
    // One statement, so that two openings at once still leave one row.
    if (conn.ProviderName() == "Oracle") {
        q.SQL().SetText("MERGE INTO KV_CCX CCX USING DUAL\n"
                        "   ON (CCX.CODFIL = :CODFIL AND CCX.NUMECF = :NUMECF AND CCX.DATABE = TRUNC(Agora()))\n"
                        " WHEN NOT MATCHED THEN INSERT (CODFIL, NUMECF, DATABE, FLGEST, FILUSU, CODUSU)\n"
                        "      VALUES (:CODFIL, :NUMECF, TRUNC(Agora()), :FLGEST, :FILUSU, :CODUSU)");
    } else {
        // The conflict clause needs a unique key on the table: when the row is there already, the
        // insert is skipped and the first user and state stay.
        q.SQL().SetText("INSERT INTO KV_CCX (CODFIL, NUMECF, DATABE, FLGEST, FILUSU, CODUSU)\n"
                        "VALUES (:CODFIL, :NUMECF, TRUNC(Agora()), :FLGEST, :FILUSU, :CODUSU)\n"
                        "ON CONFLICT DO NOTHING");
    }
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.ParamByName("NUMECF").SetAsString(pNumEcf);
    q.ParamByName("FLGEST").SetAsString("A");
    q.ParamByName("FILUSU").SetAsString(pFilUsu);
    q.ParamByName("CODUSU").SetAsString(pCodUsu);
    q.ExecSQL();
    conn.Commit();
}

std::string FechamentoCaixaOnline(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                  const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra,
                                  const std::string& pFilial, const std::string& pNumEcf, const std::string& pFilUsu,
                                  const std::string& pCodUsu, const std::string& pDataAbertura) {
    ConfereParametros({&pFilial, &pNumEcf, &pFilUsu, &pCodUsu, &pDataAbertura});
    // Parsed before connecting; the dd/mm/yyyy text made here fits the TO_DATE mask of both
    // statements.
    const std::string abertura = FormatDateTime("dd/mm/yyyy", StrToDate(Trim(pDataAbertura)));
    TDbConnection& conn = Conecta(pServidor, pBanco, pTipo, pUsuario, pSenha, pRegistra);

    TDbQuery q(&conn);
    // The filter on "A" makes a repeated closing match no row, so the first closing's date and
    // user stay; the answer below is still worked out.
    q.SQL().SetText("UPDATE KV_CCX SET FLGEST = :FECHADO, DATFEC = TRUNC(Agora()), FILUSU = :FILUSU, CODUSU = :CODUSU\n"
                    " WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND FLGEST = :ABERTO\n"
                    "   AND DATABE = TO_DATE(:DATABE, 'DD/MM/YYYY')");
    q.ParamByName("FECHADO").SetAsString("F");
    q.ParamByName("FILUSU").SetAsString(pFilUsu);
    q.ParamByName("CODUSU").SetAsString(pCodUsu);
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.ParamByName("NUMECF").SetAsString(pNumEcf);
    q.ParamByName("ABERTO").SetAsString("A");
    q.ParamByName("DATABE").SetAsString(abertura);
    q.ExecSQL();

    TDbQuery outro(&conn);
    // Example: ECF 001 closes first and finds 0 other closed rows, which gives "T"; ECF 002 then
    // finds 1 and gets "F". Days still open aren't counted.
    outro.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_CCX\n"
                        " WHERE CODFIL = :CODFIL AND NUMECF <> :NUMECF AND FLGEST = :FECHADO\n"
                        "   AND DATABE = TO_DATE(:DATABE, 'DD/MM/YYYY')");
    outro.ParamByName("CODFIL").SetAsString(pFilial);
    outro.ParamByName("NUMECF").SetAsString(pNumEcf);
    outro.ParamByName("FECHADO").SetAsString("F");
    outro.ParamByName("DATABE").SetAsString(abertura);
    outro.Open();
    const std::string flag = outro.FieldByName("QTD").AsInteger() == 0 ? "T" : "F";
    outro.Close();
    conn.Commit();
    return flag;
}
