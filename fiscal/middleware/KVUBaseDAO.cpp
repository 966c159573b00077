/*
 * Brings the store's schema up to the newest version and keeps the triggers that log changes to
 * selected tables. MigraBase drives it: it creates the version record if absent, runs the
 * outstanding version scripts in order, then recreates the control triggers. The log functions are
 * dropped before the first outstanding script and generated anew from the catalogue after the
 * last, so they match the migrated columns. The remaining methods read the version record or store
 * a processing date.
 */
#include "fiscal/middleware/KVUBaseDAO.h"

#include "fiscal/middleware/KVUBaseDAO_scripts.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

// The tables whose changes are written to logs, in this sequence.
constexpr std::array<std::string_view, 9> kTabelasLog = {
    "configuracao", "email", "emailanexo", "evento", "fiscoestoque", "fiscoreducaoz", "guarda", "inutilizacao", "csrt"};

// Columns whose change is logged without the old and new values: the configuration document holds
// passwords and activation codes in clear.
struct TColunaSemValores {
    std::string_view Tabela;
    std::string_view Coluna;
};
// The pair must be spelled as the catalogue returns it, in lower case. A listed column still gets
// a log row when it changes, with NULL in log_de and log_para.
constexpr std::array<TColunaSemValores, 1> kColunasSemValores = {{{"configuracao", "cfg_config"}}};

bool SemValores(const std::string& pTabela, const std::string& pColuna) {
    for (const auto& c : kColunasSemValores)
        if (c.Tabela == pTabela && c.Coluna == pColuna)
            return true;
    return false;
}

// The generated functions splice catalogue names into their text: only plain lower-case names pass.
const std::string& NomeSimples(const std::string& pNome) {
    // An empty name is refused too, so a table without a primary key stops the generation. The
    // result refers to the argument itself: with a temporary, copy it or use it within the same
    // expression.
    if (pNome.empty() || pNome.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        throw TKorvelException("Nome inesperado no catálogo do banco: \"" + pNome + "\".");
    return pNome;
}

// Gives the table names quoted and separated by commas, as 'configuracao', 'email', ready for an
// IN list. The names are constants of this code, so they need no escaping.
std::string ListaTabelasLog() {
    std::string lista;
    for (std::string_view t : kTabelasLog) {
        if (!lista.empty())
            lista += ", ";
        lista += "'" + std::string(t) + "'";
    }
    return lista;
}

// First of three pieces that make one script per table. An insert or delete is logged as a single
// row with an empty column name; the text ends inside the UPDATE branch, which the column pieces
// fill and FimFuncaoLog closes.
std::string CabecalhoFuncaoLog(const std::string& t, const std::string& k) {
    return fmt::format(R"(/*-- SEQ 0001 --*/
CREATE OR REPLACE FUNCTION tg_log_{0}() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('{0}', NEW.{1}, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('{0}', OLD.{1}, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
)",
                       t, k);
}

// One test per column, so an update that changes three columns writes three log rows, and one that
// changes none writes none.
std::string ColunaFuncaoLog(const std::string& t, const std::string& k, const std::string& c) {
    const bool semValores = SemValores(t, c);
    return fmt::format(R"(        IF Equal(OLD.{2}, NEW.{2}) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('{0}', NEW.{1}, statement_timestamp(), '{2}', {3}, {4}, 'A');
        END IF;
)",
                       t, k, c, semValores ? "NULL" : "OLD." + c + "::text",
                       semValores ? "NULL" : "NEW." + c + "::text");
}

// RETURN NULL is fine here because PostgreSQL ignores the result of an AFTER row trigger. The
// trigger is created after the function it names.
std::string FimFuncaoLog(const std::string& t) {
    return fmt::format(R"(    END IF;
    RETURN NULL;
END;
$BODY$ LANGUAGE plpgsql;
/*-- SEQ 0002 --*/
CREATE TRIGGER tg_log_{0} AFTER INSERT OR UPDATE OR DELETE ON {0} FOR EACH ROW EXECUTE PROCEDURE tg_log_{0}();
)",
                       t);
}

} // namespace

TScriptErrorAction TBaseDAO::TrataErroScript(const EDbError& E, const std::string& pSQL) {
    return RegistraErroScript("Erro ao migrar base.", E, pSQL);
}

bool TBaseDAO::TabelaExiste(const std::string& pSchema, const std::string& pTabela) {
    auto q = CriaQuery();
    q->SQL().Add("SELECT CASE WHEN EXISTS (SELECT 1 FROM information_schema.tables");
    q->SQL().Add(" WHERE table_schema = :SCHEMA AND table_name = :TABELA) THEN 'T' ELSE 'F' END AS EXISTE");
    q->ParamByName("SCHEMA").SetAsString(pSchema);
    q->ParamByName("TABELA").SetAsString(pTabela);
    q->Open();
    return q->FieldByName("EXISTE").AsString() == "T";
}

bool TBaseDAO::ViewExiste(const std::string& pSchema, const std::string& pView) {
    auto q = CriaQuery();
    q->SQL().Add("SELECT CASE WHEN EXISTS (SELECT 1 FROM information_schema.views");
    q->SQL().Add(" WHERE table_schema = :SCHEMA AND table_name = :VIEW) THEN 'T' ELSE 'F' END AS EXISTE");
    q->ParamByName("SCHEMA").SetAsString(pSchema);
    q->ParamByName("VIEW").SetAsString(pView);
    q->Open();
    return q->FieldByName("EXISTE").AsString() == "T";
}

// Returns 0 both without the table and with an empty one, which makes MigraBase start at version
// 1.
int TBaseDAO::GetVersaoBase() {
    if (!TabelaExiste("public", "base"))
        return 0;
    auto q = CriaQuery();
    q->SQL().Add("SELECT bas_verbas FROM base LIMIT 1");
    q->Open();
    return q->IsEmpty() ? 0 : q->FieldByName("bas_verbas").AsInteger();
}

// The result is never null: without a table or a row, the record keeps its zeros.
std::unique_ptr<TBase> TBaseDAO::GetBase() {
    auto base = std::make_unique<TBase>();
    if (!TabelaExiste("public", "base"))
        return base;
    auto q = CriaQuery();
    q->SQL().Add("SELECT bas_verbas, bas_vercon, bas_verbassis FROM base LIMIT 1");
    q->Open();
    if (!q->IsEmpty()) {
        base->Versao = q->FieldByName("bas_verbas").AsInteger();
        base->VersaoConsultaRetaguarda = q->FieldByName("bas_vercon").AsInteger();
        base->VersaoBaseSistema = q->FieldByName("bas_verbassis").AsInteger();
    }
    return base;
}

bool TBaseDAO::AtualizaDataProcessaNFSe(TDateTime pData) {
    try {
        auto q = CriaQuery();
        // There is no WHERE, so every row of controles gets the date. A database error leaves as
        // TKorvelException, so the method never returns false.
        q->SQL().Add("UPDATE controles SET ctl_ultdatnfse = :DATA");
        q->ParamByName("DATA").SetAsDateTime(pData);
        q->ExecSQL();
        return true;
    } catch (const EDbError& e) {
        throw TKorvelException("Erro ao gravar Data da última atualização de processa NFS-e: " + e.Message());
    }
}

void TBaseDAO::MigraVersao(int pVersao) {
    if (pVersao < 1 || pVersao > ScriptsBase::NumeroVersoes)
        throw TKorvelException(fmt::format("Versão de base inexistente: {}.", pVersao));
    // Versions count from 1 and the array from 0: version 1 runs Versoes[0].
    ExecutaScript(ScriptsBase::Versoes[pVersao - 1]);
}

void TBaseDAO::RemoveFuncoesLog() {
    if (!ViewExiste("public", "user_tables"))
        return;
    auto q = CriaQuery();
    q->SQL().Add("SELECT table_name FROM user_tables WHERE table_name IN (" + ListaTabelasLog() + ")");
    q->Open();
    // The names are collected first, so the drops below follow the order of kTabelasLog and pass
    // over tables this database lacks. CASCADE is needed because each trigger depends on its
    // function.
    std::vector<std::string> existentes;
    for (; !q->Eof(); q->Next())
        existentes.push_back(q->FieldByName("table_name").AsString());
    for (std::string_view t : kTabelasLog)
        if (std::find(existentes.begin(), existentes.end(), t) != existentes.end())
            ExecutaScript("/*-- IGNORE ERRO --*/\nDROP FUNCTION tg_log_" + std::string(t) + "() CASCADE;");
}

void TBaseDAO::RecriaGatilhosControle() {
    ExecutaScript(ScriptsBase::GatilhosControle);
}

void TBaseDAO::GeraGatilhosLog() {
    if (!ViewExiste("public", "user_tables"))
        return;
    const std::string lista = ListaTabelasLog();
    auto q = CriaQuery();
    // Group 1 yields the head of a table's function, group 2 one row per logged column, group 3
    // the end. The sort by table and group puts the pieces in the order they must be joined.
    // Columns ending in atu_em or lock are left out, so a change to those alone logs nothing.
    q->SQL().Add("SELECT t.table_name::text AS tabela, 1 AS grupo, ''::text AS coluna, t.primarykey AS chave");
    q->SQL().Add("  FROM user_tables t WHERE t.table_name IN (" + lista + ")");
    q->SQL().Add("UNION ALL");
    q->SQL().Add("SELECT c.table_name::text, 2, c.column_name::text, c.primarykey");
    q->SQL().Add("  FROM user_tab_columns c WHERE c.table_name IN (" + lista + ")");
    q->SQL().Add("   AND right(c.column_name, 6) <> 'atu_em' AND right(c.column_name, 4) <> 'lock'");
    q->SQL().Add("UNION ALL");
    q->SQL().Add("SELECT t.table_name::text, 3, ''::text, t.primarykey");
    q->SQL().Add("  FROM user_tables t WHERE t.table_name IN (" + lista + ")");
    q->SQL().Add("ORDER BY 1, 2, 3");
    q->Open();

    std::string tabela;
    std::string texto;
    for (; !q->Eof(); q->Next()) {
        const std::string t = NomeSimples(q->FieldByName("tabela").AsString());
        // A new table name means the previous table's script is complete, so it runs before the
        // next one is begun.
        if (t != tabela && !texto.empty()) {
            ExecutaScript(texto);
            texto.clear();
        }
        tabela = t;
        const std::string chaves = q->FieldByName("chave").AsString();
        // Only the first column of a composite key is logged: "a_id;b_id" gives "a_id". Without a
        // semicolon, find returns npos and the whole text is taken.
        const std::string k = NomeSimples(chaves.substr(0, chaves.find(';')));
        switch (q->FieldByName("grupo").AsInteger()) {
        case 1:
            texto += CabecalhoFuncaoLog(t, k);
            break;
        case 2:
            texto += ColunaFuncaoLog(t, k, NomeSimples(q->FieldByName("coluna").AsString()));
            break;
        default:
            texto += FimFuncaoLog(t);
            break;
        }
    }
    // The last table has no following row to set off its script.
    if (!texto.empty())
        ExecutaScript(texto);
}

void TBaseDAO::MigraBase() {
    try {
        // Reset first, so that the outcome of an earlier run is not taken for this one's.
        StatusExecucao = true;
        MensagemExecucao.clear();
        if (!TabelaExiste("public", "base")) {
            ExecutaScript(ScriptsBase::CriaBase);
            // A store older than its version record.
            if (TabelaExiste("public", "guarda"))
                ExecutaScript("BEGIN;\nUPDATE base SET bas_verbas = 1 WHERE bas_verbas < 1;\nEND;");
        }
        // With 3 read here and five versions known, scripts 4 and 5 run. A store marked as version
        // 1 above skips the first script.
        int versao = GetVersaoBase();
        bool migrou = false;
        for (int n = 1; n <= ScriptsBase::NumeroVersoes; ++n) {
            if (versao >= n)
                continue;
            // Done once, and only if a script is due; an up-to-date store keeps its log triggers.
            if (!migrou)
                RemoveFuncoesLog();
            migrou = true;
            MigraVersao(n);
            versao = n;
        }
        // Runs on every call, even when no version script was due.
        RecriaGatilhosControle();
        if (migrou)
            GeraGatilhosLog();
    } catch (const std::exception& e) {
        // The error is logged and passed on, so the caller sees the failure and no later script
        // runs.
        GravaLog("Erro em TBaseDAO.MigraBase.\r\n" + std::string(e.what()), true);
        throw;
    }
}
