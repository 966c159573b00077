/*
 * Keeps a copy of one DAV's rows as JSON text, one string per table, and can put the database back
 * to that copy. Tira stores the key and the strings that Le reads; Repoe reads again with the same
 * Le, compares, and rewrites the tables only if some text differs. The position in kTabelas ties
 * the parts together: Linhas[i] holds the rows of kTabelas[i], with the header at 0. A successful
 * Repoe keeps the copy, so it can be used again.
 */
#include "sales/dav/RetratoPedido.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"

#include <array>
#include <exception>
#include <utility>

namespace {

struct TTabelaRetrato {
    const char* Nome;
    const char* Filial; // the column that holds the DAV's branch
    const char* Ordem;
};

// Parents first: the items refer to the header, the purchase links to the items.
constexpr std::array<TTabelaRetrato, 5> kTabelas{{
    {"kv_orc", "codfil", "codfil"},
    {"kv_ior", "codfil", "numite"},
    {"kv_ivexipe", "codfil", "numite, sequen"},
    {"kv_iorxdet", "filped", "codfil, sequen"},
    {"kv_sav", "filped", "codfil, sequen"},
}};

// Reading, updating and deleting share this condition, so the rows replaced are chosen just as the
// rows copied were. For kv_sav it compares filped, not codfil, with the DAV's branch.
std::string Chave(const TTabelaRetrato& t) {
    return std::string(" WHERE ") + t.Filial + " = :CODFIL AND tipped = :TIPPED AND numped = :NUMPED";
}

void Parametros(TDbQuery& q, const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed) {
    for (const auto& [nome, valor] :
         {std::pair<const char*, const std::string&>{"CODFIL", pCodFil}, {"TIPPED", pTipPed}, {"NUMPED", pNumPed}})
        if (TDbParam* p = q.FindParam(nome))
            p->SetAsString(valor);
}

} // namespace

std::vector<std::string> TRetratoPedido::Le(TDbConnection& pDb) const {
    std::vector<std::string> linhas;
    TDbQuery q(&pDb);
    for (const TTabelaRetrato& t : kTabelas) {
        q.Close();
        // The fixed order makes two reads of unchanged rows give equal text, which Repoe relies
        // on. A table without rows gives '[]' instead of null, so Linhas has an entry for each
        // table.
        q.SQL().SetText(std::string("SELECT CAST(COALESCE(json_agg(t ORDER BY ") + t.Ordem + "), '[]') AS TEXT) FROM " +
                        t.Nome + " t" + Chave(t));
        Parametros(q, CodFil, TipPed, NumPed);
        q.Open();
        linhas.push_back(q.Fields(0).AsString());
    }
    q.Close();
    return linhas;
}

void TRetratoPedido::Tira(TDbConnection& pDb, const std::string& pCodFil, const std::string& pTipPed,
                          const std::string& pNumPed) {
    // The old copy goes first, so a call with an incomplete key leaves nothing that could be
    // restored.
    Esquece();
    if (pCodFil.empty() || pTipPed.empty() || pNumPed.empty())
        return;
    CodFil = pCodFil;
    TipPed = pTipPed;
    NumPed = pNumPed;
    try {
        Linhas = Le(pDb);
    } catch (...) {
        // A key without its rows would make Tirado true while Repoe indexes an empty Linhas.
        Esquece();
        throw;
    }
}

void TRetratoPedido::Esquece() noexcept {
    CodFil.clear();
    TipPed.clear();
    NumPed.clear();
    Linhas.clear();
}

bool TRetratoPedido::De(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed) const {
    // Without the Tirado test, three empty arguments would match a forgotten copy.
    return Tirado() && CodFil == pCodFil && TipPed == pTipPed && NumPed == pNumPed;
}

bool TRetratoPedido::Repoe(TDbConnection& pDb) {
    if (!Tirado())
        return false;
    // A transaction already open belongs to the caller, who then commits or rolls back; only one
    // started here is ended here.
    const bool propria = !pDb.InTransaction();
    if (propria)
        pDb.StartTransaction();
    try {
        if (Le(pDb) == Linhas) {
            if (propria)
                pDb.Rollback();
            return false;
        }
        TDbQuery q(&pDb);
        const auto executa = [&](const std::string& sql, const std::string* json) {
            q.Close();
            q.SQL().SetText(sql);
            Parametros(q, CodFil, TipPed, NumPed);
            if (json)
                q.ParamByName("LINHAS").SetAsString(*json);
            q.ExecSQL();
        };
        // The header keeps its row (the installments refer to it): its columns take the stored values back.
        if (Linhas[0] != "[]") {
            // The list read from the catalogue serves both sides of the update, so each column is
            // paired with its own stored value.
            q.SQL().SetText("SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) FROM pg_attribute"
                            " WHERE attrelid = CAST('kv_orc' AS regclass) AND attnum > 0 AND NOT attisdropped"
                            "   AND attgenerated = ''");
            q.Open();
            const std::string colunas = q.Fields(0).AsString();
            executa("UPDATE kv_orc SET (" + colunas + ") = (SELECT " + colunas +
                        " FROM json_populate_recordset(CAST(NULL AS kv_orc), CAST(:LINHAS AS json)))" +
                        Chave(kTabelas[0]),
                    &Linhas[0]);
        }
        // Children are deleted before their parents, from kv_sav back to kv_ior; stopping at 1
        // spares the header. The inserts then run forwards, so items exist before the rows that
        // refer to them.
        for (size_t i = kTabelas.size() - 1; i >= 1; --i)
            executa(std::string("DELETE FROM ") + kTabelas[i].Nome + Chave(kTabelas[i]), nullptr);
        for (size_t i = 1; i < kTabelas.size(); ++i)
            if (Linhas[i] != "[]")
                executa(std::string("INSERT INTO ") + kTabelas[i].Nome +
                            " SELECT * FROM json_populate_recordset(CAST(NULL AS " + kTabelas[i].Nome +
                            "), CAST(:LINHAS AS json))",
                        &Linhas[i]);
        if (propria)
            pDb.Commit();
    } catch (...) {
        if (propria && pDb.InTransaction())
            pDb.Rollback();
        throw;
    }
    return true;
}
