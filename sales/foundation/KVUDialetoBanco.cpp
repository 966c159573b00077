/*
 * Builds the SQL text that differs between Oracle and PostgreSQL, choosing by one process-wide
 * kind that each builder reads when it is called. The kind starts as Oracle, so SetTipoBancoSQL
 * has to run before the first statement for another server. For a kind other than these two the
 * statement builders return empty text, which callers have to expect. Names, expressions and
 * argument lists go in as given; quoting is done for the password statements and inside SQLArvore.
 */
#include "sales/foundation/KVUDialetoBanco.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/Exception.h"

#include <atomic>

namespace vendalo {

namespace {

// Atomic, so a thread that reads the kind while another sets it gets a whole value. Any byte is
// accepted; unknown ones end in the default branches.
std::atomic<uint8_t> tipoBanco{tbOracle};

constexpr std::string_view kCrLf = "\r\n";

// Changes ASCII letters only, whatever the locale; the bytes of an accented UTF-8 letter pass
// unchanged.
std::string Maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string Minusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Doubles every occurrence of the quote character.
std::string Dobra(std::string_view s, char aspa) {
    std::string r;
    r.reserve(s.size() + 2);
    for (char c : s) {
        r += c;
        if (c == aspa)
            r += c;
    }
    return r;
}

// Only the quote needs doubling, since a backslash is an ordinary character in an Oracle literal.
std::string TextoOracle(std::string_view s) {
    return "'" + Dobra(s, '\'') + "'";
}

// Code that takes the statement as a zero-terminated string would stop at such a character, so the
// text is refused instead of being cut.
void RecusaZero(std::string_view s) {
    if (s.find('\0') != std::string_view::npos)
        throw Exception("Texto com caractere nulo não pode ser enviado ao banco de dados.");
}

// An Oracle identifier that needs no quotes: a letter, then letters, digits, "_", "$" or "#".
bool IdentificadorSimples(std::string_view s) {
    // The size counts bytes, which equal characters here because the tests below accept ASCII
    // only.
    if (s.empty() || s.size() > 128)
        return false;
    auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letra(s[0]))
        return false;
    for (char c : s)
        if (!letra(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$' && c != '#')
            return false;
    return true;
}

// " t." before the first column and ",t." for every comma.
std::string PrefixaColunas(std::string_view colunas) {
    // Works on the commas alone, without parsing: "cod,nome" becomes " t.cod,t.nome". A comma
    // inside a function call would be prefixed as well, so the list has to hold plain column
    // names.
    if (colunas.empty())
        return {};
    std::string r = " t.";
    for (char c : colunas) {
        if (c == ',')
            r += ",t.";
        else
            r += c;
    }
    return r;
}

} // namespace

void SetTipoBancoSQL(uint8_t tipo) {
    tipoBanco.store(tipo);
}

uint8_t GetTipoBancoSQL() {
    return tipoBanco.load();
}

std::string NomeTipoBanco() {
    switch (GetTipoBancoSQL()) {
    case tbOracle:
        return "Oracle";
    case tbPostgreSQL:
        return "PostGreSQL";
    case tbInterBase:
        return "bdInterBase";
    case tbSQLServer:
        return "SQLServer";
    case tbMySQL:
        return "MySQL";
    default:
        return "Nenhum";
    }
}

// PL/SQL cannot evaluate an expression without putting the value somewhere, hence the variable v;
// a result that does not fit its 254 raises an error.
std::string SqlExpressaoBanco(std::string_view expressao) {
    switch (GetTipoBancoSQL()) {
    case tbOracle:
        return "DECLARE v varchar2(254); BEGIN v:= " + std::string(expressao) + "; END;";
    case tbPostgreSQL:
        return "select " + std::string(expressao) + ";";
    default:
        return {};
    }
}

// For P and "1,2" this gives "BEGIN P(1,2); END;" on Oracle and "select P(1,2) ;" on PostgreSQL,
// where P has to be a function because SELECT cannot call a procedure.
std::string BlocoProcedimentoSQL(std::string_view procedimento, std::string_view argumentos) {
    const std::string chamada = std::string(procedimento) + "(" + std::string(argumentos) + ")";
    switch (GetTipoBancoSQL()) {
    case tbOracle:
        return "BEGIN " + chamada + "; END;";
    case tbPostgreSQL:
        return "select " + chamada + " ;";
    default:
        return {};
    }
}

// This is the case in which each of the two servers keeps names written without quotes, so the
// result matches their catalogues.
std::string IdentificadorBanco(std::string_view identificador) {
    return GetTipoBancoSQL() == tbPostgreSQL ? Minusculas(identificador) : Maiusculas(identificador);
}

// Running the statement uses up a value, even when the transaction is rolled back later. The text
// holds at most ten digits.
std::string SQLProximoValorSequencia(std::string_view sequencia) {
    switch (GetTipoBancoSQL()) {
    case tbOracle:
        return "SELECT CAST(" + std::string(sequencia) + ".NextVal AS VARCHAR(10)) as SEQUEN FROM dual";
    case tbPostgreSQL:
        return "SELECT CAST(NextVal('" + std::string(sequencia) + "'" + ") AS VARCHAR(10)) as SEQUEN";
    default:
        return {};
    }
}

std::string SQLUsuarioDBA() {
    if (GetTipoBancoSQL() != tbOracle)
        return {};
    return "SELECT GRANTEE FROM DBA_ROLE_PRIVS WHERE GRANTEE = :GRANTEE AND GRANTED_ROLE = 'DBA'";
}

// The Oracle form starts with AND, so it has to follow an existing WHERE condition; the PostgreSQL
// form belongs at the end, after any ORDER BY. Oracle counts ROWNUM before it sorts. The letter in
// onde has to be a capital.
std::string LimiteLinhasSQL(int linhas, std::string_view onde) {
    const uint8_t tipo = GetTipoBancoSQL();
    if (tipo == tbOracle && (onde == "O" || onde == "T"))
        return "   AND ROWNUM<=" + std::to_string(linhas);
    if (tipo == tbPostgreSQL && (onde == "P" || onde == "T"))
        return " LIMIT " + std::to_string(linhas);
    return {};
}

// The quotes preserve the case, so PostgreSQL finds the name only in its exact stored spelling.
std::string AspasIdentificadorPg(std::string_view identificador) {
    RecusaZero(identificador);
    return "\"" + Dobra(identificador, '"') + "\"";
}

std::string AspasLiteralPg(std::string_view texto) {
    RecusaZero(texto);
    std::string r;
    r.reserve(texto.size() + 4);
    // The E prefix makes the backslash an escape character whatever the server's settings, so
    // doubling it is correct. The text a\b' becomes E'a\\b'''.
    if (texto.find('\\') != std::string_view::npos)
        r += 'E';
    r += '\'';
    for (char c : texto) {
        r += c;
        if (c == '\'' || c == '\\')
            r += c;
    }
    r += '\'';
    return r;
}

std::string SQLAlteraSenhaBanco(std::string_view usuario, std::string_view senha) {
    switch (GetTipoBancoSQL()) {
    case tbOracle:
        // Oracle takes neither a quoted user name here nor any way to escape '"' in the password.
        if (!IdentificadorSimples(usuario))
            throw Exception("Nome de usuário inválido para o banco de dados: " + std::string(usuario));
        RecusaZero(senha);
        if (senha.find('"') != std::string_view::npos)
            throw Exception("A senha do banco de dados não pode conter aspas duplas.");
        return "ALTER USER " + std::string(usuario) + " IDENTIFIED BY \"" + std::string(senha) + "\"";
    case tbPostgreSQL:
        return "ALTER USER " + AspasIdentificadorPg(usuario) + " WITH PASSWORD " + AspasLiteralPg(senha);
    default:
        return {};
    }
}

std::string SQLAlteraSenhaBanco(TDbConnection& conexao, std::string_view usuario, std::string_view senha) {
    if (GetTipoBancoSQL() != tbPostgreSQL)
        return SQLAlteraSenhaBanco(usuario, senha);
    // Checked before the encryption, because the later check in AspasLiteralPg sees only the
    // encrypted text.
    RecusaZero(usuario);
    RecusaZero(senha);
    return SQLAlteraSenhaBanco(usuario, conexao.EncryptPassword(std::string(usuario), std::string(senha)));
}

std::string ColunaIdLinha() {
    switch (GetTipoBancoSQL()) {
    case tbOracle:
        return "ROWID";
    case tbPostgreSQL:
        return "CTID";
    default:
        return {};
    }
}

void DefineParametroMemo(TDbParam& parametro, std::string_view texto) {
    // An empty memo is NULL, as Oracle stores it.
    if (texto.empty()) {
        parametro.SetDataType(ftMemo);
        parametro.Clear();
        return;
    }
    parametro.SetAsMemo(texto);
}

std::string SQLArvore(std::string_view colunas, std::string_view tabela, std::string_view codigo, std::string_view pai,
                      std::string_view inicio, bool colunasArvore) {
    const std::string C(colunas), T(tabela), K(codigo), P(pai);
    std::string sql;
    auto linha = [&sql](const std::string& texto) {
        if (!sql.empty())
            sql += kCrLf;
        sql += texto;
    };

    switch (GetTipoBancoSQL()) {
    case tbOracle:
        linha(
            "SELECT " +
            (colunasArvore ? K + " as codigo, " + P + " as codpai, level as nivel, rownum as ordem " : std::string()) +
            C);
        linha("  FROM " + T);
        // PRIOR stands on the key, so the walk goes downwards: a row is added when its parent
        // equals the key of the row above it.
        linha("CONNECT BY PRIOR (" + K + ") = (" + P + ")");
        if (!inicio.empty())
            linha("  START WITH (" + K + ") = (" + TextoOracle(inicio) + ")");
        else
            linha("  START WITH (" + P + ") is null ");
        return sql;

    case tbPostgreSQL: {
        // The inner query travels as a text literal of connectby(): everything in it has its quotes
        // doubled, and so has the start key, which is a literal argument of its own.
        const std::string inicioLiteral = inicio.empty() ? std::string("NULL") : Dobra(inicio, '\'');
        // Without a start key the added 'NULL' row takes place 1 and level 0. The first real row
        // then has place 2, lowered to ordem 1, and nivel 1, as rownum and level give on Oracle.
        if (colunasArvore) {
            linha("SELECT   c.conn_codigo as codigo, case c.conn_codpai when 'NULL' then null ");
            linha("                               else c.conn_codpai");
            linha("   end as codpai, c.level as nivel, c.ordem-1 as ordem , " + PrefixaColunas(C));
        } else {
            linha("SELECT " + PrefixaColunas(C));
        }
        // connectby() starts from a single key, so an extra row 'NULL' is made the parent of all
        // rows without one. The query stands where the function expects a table name. It needs
        // dual and a to_char with one argument, which the database has to provide because plain
        // PostgreSQL has neither.
        linha("  FROM connectby('(select to_char(''NULL'') as filho, ");
        linha("                           to_char(null) as pai,");
        linha("                           0 as ordem          ");
        linha("                      from dual");
        linha("                    union all  ");
        linha("                    select to_char(" + Dobra(K, '\'') + ") as filho,");
        linha("                           coalesce(to_char(" + Dobra(P, '\'') + "),''NULL'') as pai,");
        linha("                           0 as ordem          ");
        // The 0 sets no depth limit, and '~' separates the keys in the path column arvore.
        linha(" from " + Dobra(T, '\'') + " int) tab', 'filho', 'pai', 'ordem','" + inicioLiteral + "', 0, '~')");
        linha("       AS c (conn_codigo VARCHAR, conn_codpai VARCHAR, level int, arvore text, ordem int)");
        // connectby() returns only keys and positions, so the asked columns come from joining the
        // table again.
        linha("       INNER JOIN " + T + " t ON c.conn_codigo  = (" + K + ")");
        linha(" where conn_codigo<>'NULL' ");
        return sql;
    }

    default:
        return {};
    }
}

} // namespace vendalo
