/*
 * Checks at login whether the database is fit for use: one machine per user, server version,
 * invalid objects or disabled triggers, and age of the statistics. The process-wide database kind
 * picks the path, and a check that does not apply to that kind passes. Catalogue queries build the
 * list of repairs, so an empty list also means a healthy schema. Repairs need both the caller's
 * permission and the user's consent. The server and database names come from a separate query that
 * raises on other kinds.
 */
#include "sales/foundation/KVUVerificaBanco.h"

#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

using namespace vendalo;

namespace {

const char* const SemPrivilegios = "Não foi possível fazer verificação de rotina na base.\n"
                                   "Provavelmente por falta de privilégios.\n"
                                   "Reporte esse problema ao administrador do banco de dados.";

void Erro(const std::string& pMensagem) {
    ExibeMensagem(pMensagem, "Erro", TTipoMensagem::Erro);
}

// Any answer other than yes counts as a refusal, so no repair starts by default.
bool Pergunta(const std::string& pMensagem) {
    return ExibeMensagem(pMensagem, "Confirmação", TTipoMensagem::SimNao) == idYes;
}

// Oracle identifiers of the catalogue, quoted as they are stored.
std::string AspasOracle(const std::string& pNome) {
    // Quoting keeps the stored case, and an inner quote is doubled: A"B becomes "A""B".
    return "\"" + StringReplace(pNome, "\"", "\"\"", rfReplaceAll) + "\"";
}

// Repair commands of the invalid objects, disabled triggers and constraints of the Oracle schema, by rank.
std::vector<std::string> ComandosCorrecaoOracle(TDbConnection& pConexao) {
    // The result serves both as the list of repairs and as the test for whether anything is wrong.
    // It does not ask or change anything, so it can be run again after each pass.
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT DISTINCT TIPO, NOME, TABELA, ORDEM FROM (");
    // A package and its body both come out as PACKAGE with rank 1, because ALTER PACKAGE ...
    // COMPILE rebuilds the two together. DISTINCT then leaves one command for the pair.
    q.SQL().Add("  SELECT REPLACE(OBJECT_TYPE, ' BODY', '') AS TIPO, OBJECT_NAME AS NOME, NULL AS TABELA,");
    q.SQL().Add("         CASE OBJECT_TYPE WHEN 'PACKAGE' THEN 1 WHEN 'PACKAGE BODY' THEN 1 WHEN 'PROCEDURE' THEN 2");
    q.SQL().Add("              WHEN 'FUNCTION' THEN 3 WHEN 'VIEW' THEN 4 WHEN 'TRIGGER' THEN 5 ELSE 6 END AS ORDEM");
    q.SQL().Add("    FROM ALL_OBJECTS");
    q.SQL().Add("   WHERE OWNER = QUALDONO() AND STATUS <> 'VALID'");
    q.SQL().Add("     AND OBJECT_TYPE IN ('TRIGGER', 'VIEW', 'PACKAGE', 'PACKAGE BODY', 'FUNCTION', 'PROCEDURE')");
    q.SQL().Add("  UNION ALL");
    q.SQL().Add("  SELECT 'TRIGGER', TRIGGER_NAME, NULL, 7 FROM ALL_TRIGGERS");
    q.SQL().Add("   WHERE OWNER = QUALDONO() AND STATUS <> 'ENABLED'");
    q.SQL().Add("  UNION ALL");
    q.SQL().Add("  SELECT 'CONSTRAINT', CONSTRAINT_NAME, TABLE_NAME, 8 FROM ALL_CONSTRAINTS");
    // The escaped underscore is literal, so the table name needs two characters and then "_", as
    // in KV_VEN. A constraint that is enabled but not validated is listed too, since ENABLE
    // CONSTRAINT also validates the existing rows. Type O belongs to read-only views and has no
    // such command.
    q.SQL().Add("   WHERE OWNER = QUALDONO() AND TABLE_NAME LIKE '__!_%' ESCAPE '!'");
    q.SQL().Add("     AND (STATUS <> 'ENABLED' OR VALIDATED <> 'VALIDATED') AND CONSTRAINT_TYPE <> 'O')");
    q.Open();
    std::vector<std::pair<int, std::string>> comandos;
    for (q.First(); !q.Eof(); q.Next()) {
        const int ordem = q.FieldByName("ORDEM").AsInteger();
        const std::string nome = AspasOracle(q.FieldByName("NOME").AsString());
        std::string comando;
        if (ordem == 7)
            comando = "ALTER TRIGGER " + nome + " ENABLE";
        else if (ordem == 8)
            comando = "ALTER TABLE " + AspasOracle(q.FieldByName("TABELA").AsString()) + " ENABLE CONSTRAINT " + nome;
        else
            comando = "ALTER " + q.FieldByName("TIPO").AsString() + " " + nome + " COMPILE";
        comandos.emplace_back(ordem, comando);
    }
    // Pairs sort by rank and then by text, so compiling (1 to 5) comes before enabling triggers
    // (7) and constraints (8). The sort must precede unique, which removes only neighbouring
    // duplicates.
    std::sort(comandos.begin(), comandos.end());
    comandos.erase(std::unique(comandos.begin(), comandos.end()), comandos.end());
    std::vector<std::string> r;
    for (auto& c : comandos)
        r.push_back(std::move(c.second));
    return r;
}

bool CorrigeObjetosInvalidos(TDbConnection& pConexao) {
    if (!Pergunta("Há objeto(s) inválido(s) no banco.\nDeseja que o sistema tente corrigi-lo(s)?"))
        return false;
    // The list is read again on each pass, because compiling one object can make others valid or
    // invalid. An object that failed for want of another may compile in the next pass.
    for (int passo = 0; passo < 3; ++passo) {
        const std::vector<std::string> comandos = ComandosCorrecaoOracle(pConexao);
        if (comandos.empty())
            break;
        for (const std::string& comando : comandos) {
            try {
                pConexao.ExecSQL(comando);
            } catch (const EDbError&) {
                // the next pass, or the final check, tells what is left
            }
            // Lets the windows repaint during a long repair; without a Qt application object there
            // are no events to process.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        }
    }
    // Success is judged by a fresh look at the catalogue, not by whether the commands ran without
    // error.
    if (ComandosCorrecaoOracle(pConexao).empty())
        return true;
    Erro(
        "Após 3 tentativas, ainda restaram objetos inválidos no banco de dados!\nRecomenda-se uma intervenção manual.");
    return false;
}

// Schema and table stay apart because each must be quoted on its own before they are joined with a
// dot.
struct TTabelaPg {
    std::string Esquema;
    std::string Nome;
};

std::vector<TTabelaPg> TabelasComTriggerDesabilitada(TDbConnection& pConexao) {
    TDbQuery v(&pConexao);
    // "PostgreSQL " takes eleven characters, so position 12 is the first digit of the version:
    // "PostgreSQL 8.4" gives "8", while version 15 gives "1".
    v.SQL().Add("select substr(version(),12,1) as versao");
    v.Open();
    const bool versao8 = v.FieldByName("versao").AsString() == "8";

    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT DISTINCT N.NSPNAME AS TABLE_SCHEMA, C.RELNAME AS TABLE_NAME");
    q.SQL().Add("  FROM PG_TRIGGER T");
    q.SQL().Add("  JOIN PG_CLASS C ON C.OID = T.TGRELID");
    q.SQL().Add("  JOIN PG_NAMESPACE N ON N.OID = C.RELNAMESPACE");
    q.SQL().Add(" WHERE UPPER(PG_GET_USERBYID(C.RELOWNER)) = QUALDONO()");
    // The version digit chooses how TGENABLED is read: as a true or false value for 8, otherwise
    // as a letter code in which D means disabled.
    q.SQL().Add(versao8 ? "   AND NOT T.TGENABLED AND NOT T.TGISCONSTRAINT" : "   AND T.TGENABLED = 'D'");
    // With both underscores escaped this leaves out the schemas of temporary tables, such as
    // pg_temp_3.
    q.SQL().Add("   AND N.NSPNAME NOT LIKE 'pg!_temp!_%' ESCAPE '!'");
    q.SQL().Add("   AND (PG_HAS_ROLE(C.RELOWNER, 'USAGE')");
    q.SQL().Add("        OR HAS_TABLE_PRIVILEGE(C.OID, 'INSERT, UPDATE, DELETE, REFERENCES, TRIGGER'))");
    q.SQL().Add(" ORDER BY 2");
    q.Open();
    std::vector<TTabelaPg> r;
    for (q.First(); !q.Eof(); q.Next())
        r.push_back({q.FieldByName("TABLE_SCHEMA").AsString(), q.FieldByName("TABLE_NAME").AsString()});
    return r;
}

bool HabilitaTriggers(TDbConnection& pConexao, const std::vector<TTabelaPg>& pTabelas) {
    if (!Pergunta("Há triggers desabilitadas no banco.\nDeseja que o sistema tente habilitá-las?"))
        return false;
    try {
        // One command per table is enough however many triggers are off, which is why the query
        // returns distinct tables. The first failure ends the loop and the remaining tables are
        // not tried. ALL includes the internal triggers behind foreign keys, which PostgreSQL lets
        // only a superuser switch, hence the hint in the message.
        for (const TTabelaPg& t : pTabelas)
            pConexao.ExecSQL("alter table " + AspasIdentificadorPg(t.Esquema) + "." + AspasIdentificadorPg(t.Nome) +
                             " enable trigger all ");
        return true;
    } catch (const std::exception& e) {
        Erro(std::string("Não foi possível habilitar as triggers na base.\n"
                         "Provavelmente por falta de privilégios (createuser createdb).\n"
                         "Reporte esse problema ao administrador do banco de dados.\n") +
             e.what());
        return false;
    }
}

} // namespace

// Major and minor are compared as numbers, not as text, so "10." is later than "9.4" and "9.10"
// later than "9.6". Reading stops at the first character that is not a digit.
bool VersaoPostgreSQLAceita(const std::string& pVersao) {
    const std::string v = Trim(pVersao);
    size_t i = 0;
    int maior = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        maior = maior * 10 + (v[i++] - '0');
    // No leading digit, as in the empty text that ObtemVersaoPostgreSQL returns on failure, is
    // refused.
    if (i == 0)
        return false;
    if (maior != 9)
        return maior > 9;
    // A bare "9" leaves the minor at 0 and is refused.
    int menor = 0;
    if (i < v.size() && v[i] == '.')
        for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
            menor = menor * 10 + (v[i] - '0');
    return menor >= 4;
}

bool VerificaAcessoSimultaneo(TDbConnection& pConexao, const std::string& pUsuario) {
    if (GetTipoBancoSQL() != tbOracle)
        return false;
    const std::string usuario = UpperCase(pUsuario);
    try {
        TDbQuery q(&pConexao);
        // The inner query gives one row per machine, so the count is of machines and not of
        // sessions. Two windows on one computer count as 1.
        q.SQL().Add("SELECT COUNT(*) AS ACESSOS FROM (");
        q.SQL().Add("  SELECT MACHINE FROM V$SESSION");
        q.SQL().Add("   WHERE STATUS <> 'KILLED' AND USERNAME = :USUARIO AND UPPER(PROGRAM) = :PROGRAMA");
        q.SQL().Add("   GROUP BY MACHINE)");
        q.ParamByName("USUARIO").SetAsString(usuario);
        q.ParamByName("PROGRAMA").SetAsString(UpperCase(ExecutableName()));
        q.Open();
        if (q.IsEmpty()) {
            Erro("Erro na contagem de acessos!");
            return true;
        }
        // The session asking is itself in the count, so 1 is the normal answer and 2 means another
        // terminal.
        const bool outro = q.FieldByName("ACESSOS").AsInteger() > 1;
        if (outro)
            ExibeMensagem(Format("%s, você já está logado com esse módulo em outro terminal! Verifique.", usuario),
                          "Aviso", TTipoMensagem::Aviso);
        return outro;
    } catch (const std::exception&) {
        Erro("Erro na contagem de acessos!");
        // A failed count is answered like a second login, so the caller stops instead of going on
        // unchecked.
        return true;
    }
}

std::string ObtemVersaoPostgreSQL(TDbConnection& pConexao) {
    try {
        TDbQuery q(&pConexao);
        q.SQL().Add("select substr(version(),12,3) as versao");
        q.Open();
        return q.FieldByName("versao").AsString();
    } catch (const std::exception&) {
        Erro("Erro ao verificar versão do PostgreSQL.");
        return "";
    }
}

bool VerificaVersaoPostgreSQL(TDbConnection& pConexao) {
    if (GetTipoBancoSQL() != tbPostgreSQL)
        return true;
    // If the version cannot be read, the empty text is refused below, so a failed query counts as
    // an incompatible server.
    const std::string versao = ObtemVersaoPostgreSQL(pConexao);
    if (VersaoPostgreSQLAceita(versao))
        return true;
    Erro("Versão de banco incompatível: " + versao + "\n" + "Esperada versão: 9.5");
    return false;
}

// Both kinds follow the same steps: list the problems, pass if there are none, report and fail if
// repair is not permitted, otherwise ask and repair. Errors while listing are shown as a lack of
// privileges.
bool VerificaObjetosBanco(TDbConnection& pConexao, bool pPermiteCorrecao) {
    switch (GetTipoBancoSQL()) {
    case tbOracle: {
        std::vector<std::string> comandos;
        try {
            comandos = ComandosCorrecaoOracle(pConexao);
        } catch (const std::exception&) {
            Erro(SemPrivilegios);
            return false;
        }
        if (comandos.empty())
            return true;
        if (!pPermiteCorrecao) {
            Erro("Há objetos inválidos na base.\nInforme o administrador do banco de dados.");
            return false;
        }
        // The repair swallows database errors of single commands, but reading the catalogue again
        // between passes can still raise, and that is caught here.
        try {
            return CorrigeObjetosInvalidos(pConexao);
        } catch (const std::exception&) {
            Erro(SemPrivilegios);
            return false;
        }
    }
    case tbPostgreSQL: {
        std::vector<TTabelaPg> tabelas;
        try {
            tabelas = TabelasComTriggerDesabilitada(pConexao);
        } catch (const std::exception&) {
            Erro(SemPrivilegios);
            return false;
        }
        if (tabelas.empty())
            return true;
        if (!pPermiteCorrecao) {
            Erro("Há trigger desabilitadas na base.\nInforme o administrador do banco de dados.");
            return false;
        }
        return HabilitaTriggers(pConexao, tabelas);
    }
    default:
        return true;
    }
}

bool VerificaEstatisticas(TDbConnection& pConexao, bool pMostraMensagens) {
    if (GetTipoBancoSQL() != tbOracle)
        return true;
    // Returns false whether or not the message is shown, so a silent call gives the same answer as
    // a visible one.
    auto falha = [&](const std::string& pMensagem) {
        if (pMostraMensagens)
            ExibeMensagem(pMensagem, "Informação", TTipoMensagem::Informacao);
        return false;
    };
    try {
        TDbQuery q(&pConexao);
        // TRUNC drops the time, so whole days are compared: statistics gathered 15 days ago are
        // still current, those of 16 days ago are not.
        q.SQL().Add("SELECT CASE WHEN LAST_ANALYZED IS NULL THEN 'T' ELSE 'F' END AS VAZIO,");
        q.SQL().Add("       CASE WHEN TRUNC(LAST_ANALYZED) > TRUNC(SYSDATE) THEN 'T' ELSE 'F' END AS ERRO,");
        q.SQL().Add("       CASE WHEN TRUNC(LAST_ANALYZED) >= TRUNC(SYSDATE) - 15 THEN 'T' ELSE 'F' END AS ATUALIZADO");
        q.SQL().Add("  FROM ALL_TABLES");
        q.SQL().Add(" WHERE OWNER = QUALDONO() AND TABLE_NAME = 'KV_VEN'");
        q.Open();
        // One table stands for the whole schema. If it is not visible nothing can be concluded, so
        // the case is handed to the handler below, which reports that the check was not possible.
        if (q.IsEmpty())
            throw Exception("KV_VEN");
        // This test must come before the others: a null date makes their comparisons fall to 'F',
        // and the user would be told of old statistics instead of none.
        if (q.FieldByName("VAZIO").AsString() == "T")
            return falha("Não está sendo feita a coleta estatística do banco de dados!\n"
                         "Isso poderá comprometer a performance do sistema.");
        if (q.FieldByName("ERRO").AsString() == "T")
            return falha("Há uma inconsistência na data da última coleta estatística do banco de dados!\n"
                         "Informe o administrador de banco de dados.");
        if (q.FieldByName("ATUALIZADO").AsString() != "T")
            return falha("A coleta estatística do banco de dados não está sendo feita há mais de duas semanas!\n"
                         "Isso poderá comprometer a performance do sistema.");
        return true;
    } catch (const std::exception&) {
        return falha("Não foi possível verificar se as estatísticas do banco de dados estão sendo coletadas. "
                     "Provavelmente faltam privilégios. Informe o administrador de banco de dados");
    }
}

std::pair<std::string, std::string> GetConnDatabase(TDbConnection& pConexao) {
    const uint8_t tipo = GetTipoBancoSQL();
    // There is no query for other kinds, so the call raises before touching the connection.
    if (tipo != tbOracle && tipo != tbPostgreSQL)
        throw Exception("Função [GetConnDatabase] não implementada para o [" + NomeTipoBanco() + "].");
    TDbQuery q(&pConexao);
    if (tipo == tbPostgreSQL) {
        q.SQL().Add("select inet_server_addr() as ip, host(inet_server_addr()) as host,");
        q.SQL().Add("       current_database() as database");
    } else {
        q.SQL().Add("SELECT UTL_INADDR.get_host_address AS IP, UTL_INADDR.get_host_name AS HOST,");
        q.SQL().Add("       (SELECT VALUE FROM v$parameter WHERE NAME = 'service_names') AS SID");
        q.SQL().Add("  FROM DUAL");
    }
    q.Open();
    std::string servidor = q.FieldByName("IP").AsString();
    // A loopback address means the same on any machine and does not tell which server it is, so
    // the host name is taken instead.
    if (servidor == "127.0.0.1")
        servidor = q.FieldByName("HOST").AsString();
    // A session over a local socket has no server address.
    if (servidor.empty())
        servidor = pConexao.Server();
    // The two queries name the second value differently, so the field is chosen by kind again.
    return {servidor, q.FieldByName(tipo == tbPostgreSQL ? "DATABASE" : "SID").AsString()};
}
