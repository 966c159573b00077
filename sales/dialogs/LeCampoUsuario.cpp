/*
 * Reads one KV_USU column for the user with the given branch and code, which are bound as
 * parameters, while the column name is checked and joined to the SQL text.
 */
#include "sales/dialogs/LeCampoUsuario.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "sales/shell/KVFPRINC.h"

#include <algorithm>
#include <cctype>

std::string LeCampoUsuario(const std::string& FilUsu, const std::string& CodUsu, const std::string& Campo,
                           TDbConnection* pConexao) {
    // SQL cannot bind a column name, hence this check: "APEUSU" passes, while "1A", "A B" and an
    // empty name throw.
    const bool identificador =
        !Campo.empty() && !std::isdigit(static_cast<unsigned char>(Campo[0])) &&
        std::all_of(Campo.begin(), Campo.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    if (!identificador)
        throw Exception("Campo de usuário inválido: " + Campo);
    TDbQuery q(pConexao ? pConexao : &frmMenu()->DBGeral);
    q.SQL().SetText("SELECT " + Campo + " FROM KV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU");
    q.ParamByName("FILUSU").SetAsString(FilUsu);
    q.ParamByName("CODUSU").SetAsString(CodUsu);
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}
