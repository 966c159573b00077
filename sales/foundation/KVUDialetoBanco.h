#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TDbConnection;
class TDbParam;

// The sales program's database kind and the statements that differ between its two servers.
// The shared SQL builder has its own kind (0/1); the sales program keeps this byte.
namespace vendalo {

// Kinds of the byte: 0 Oracle, 1 PostgreSQL; 2 to 4 only name a server.
enum : uint8_t {
    tbOracle = 0,
    tbPostgreSQL = 1,
    tbInterBase = 2,
    tbSQLServer = 3,
    tbMySQL = 4,
};

void SetTipoBancoSQL(uint8_t tipo);
uint8_t GetTipoBancoSQL();

// "Oracle", "PostGreSQL", "bdInterBase", "SQLServer", "MySQL" or "Nenhum".
std::string NomeTipoBanco();

// A statement that evaluates the expression on the server.
std::string SqlExpressaoBanco(std::string_view expressao);
// A statement that calls the procedure with the argument list.
std::string BlocoProcedimentoSQL(std::string_view procedimento, std::string_view argumentos);
// The identifier in the server's case: lower on PostgreSQL, upper on any other kind.
std::string IdentificadorBanco(std::string_view identificador);
// SELECT of the sequence's next value as the text column SEQUEN.
std::string SQLProximoValorSequencia(std::string_view sequencia);
// Oracle: the DBA role test of the grantee bound as :GRANTEE; empty elsewhere.
std::string SQLUsuarioDBA();
// Row limit: onde "O" Oracle only, "P" PostgreSQL only, "T" both.
std::string LimiteLinhasSQL(int linhas, std::string_view onde);

// Password change of a database user. The name is an identifier and the password a literal, both
// quoted for the server; on Oracle a name that is not a plain identifier, or a password holding a
// double quote, is refused (Exception).
std::string SQLAlteraSenhaBanco(std::string_view usuario, std::string_view senha);
// The same for the connection's server: on PostgreSQL the password goes already encrypted by the
// client library, so the statement (which a server log may record) holds no clear password.
std::string SQLAlteraSenhaBanco(TDbConnection& conexao, std::string_view usuario, std::string_view senha);

// "ROWID" on Oracle, "CTID" on PostgreSQL (the row's place, valid within the reading transaction).
std::string ColunaIdLinha();

// Sets the parameter to the text as a memo; an empty text is NULL.
void DefineParametroMemo(TDbParam& parametro, std::string_view texto);

// Hierarchical SELECT of a tree table from the start key (raw value; quoted here) and all its
// descendants, or from the rows without parent when no start key is given. With colunasArvore the
// columns codigo, codpai, nivel and ordem come first. Lines are joined by CR LF.
std::string SQLArvore(std::string_view colunas, std::string_view tabela, std::string_view codigo, std::string_view pai,
                      std::string_view inicio, bool colunasArvore);

// Quoting by libpq's rules for a UTF-8 connection: an identifier in double quotes, a text literal in
// single quotes (E'...' with doubled backslashes when it holds one). A zero character is refused.
std::string AspasIdentificadorPg(std::string_view identificador);
std::string AspasLiteralPg(std::string_view texto);

} // namespace vendalo
