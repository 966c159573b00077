/*
 * Looks up a typed system parameter in two steps: ConfereDefinicao checks that the name has an
 * active definition of the requested type, then LeValor runs one query over the levels and keeps
 * the most specific row. The public methods differ only in the parameter class and in the lambda
 * that copies the value column; the GetParametro template does the rest. Unless something raises,
 * the caller gets an object even when nothing was found, and its two flags tell which step
 * succeeded.
 */
#include "shared/dao/KVUFabricaParamCfgSistema.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Holds references, not copies, so it must not outlive the caller's strings. The braced
// temporaries below live until the GetParametro call ends, which is long enough.
struct TNiveis {
    const std::string& Filial;
    const std::string& FilialECF;
    const std::string& NumeroECF;
    const std::string& Serie;
};

// Blanks alone count as not given, but the trimming serves the test only: the untrimmed text is
// what gets bound to the query.
bool Informado(const std::string& s) {
    return !Trim(s).empty();
}

// Sets EncontrouParametro, or raises when the active definition has another type.
bool ConfereDefinicao(TDbConnection& conn, TParamCfgSistema& p) {
    TDbQuery q(&conn);
    TSqlAdd sql(&q, false);
    // Grouping by type gives one row per type, however many active definitions share the name.
    sql.Add("SELECT PCS.TIPPCS, COUNT(*) AS QTDE ");
    sql.Add("  FROM KV_PCS PCS ");
    sql.Add(" WHERE PCS.NOMPCS = :NOMPCS ");
    sql.Add("   AND PCS.PCSATI = 'T' ");
    sql.Add(" GROUP BY PCS.TIPPCS ");
    sql.SetParam("NOMPCS", p.Nome());
    q.Open();
    // A missing definition is no error: the caller gets the object with both flags false.
    if (q.IsEmpty())
        return false;
    const TEnumParamCfgSistemaTipo gravado = TEnum::ParamCfgSistemaTipoFromStr(q.FieldByName("TIPPCS").AsString());
    // Each type has its own value column, so a text parameter asked for as an integer raises here
    // instead of being read from VLRINT. "Esperado" in the message is the stored type,
    // "Solicitado" the requested one.
    if (gravado != p.Tipo)
        throw Exception("Parâmetro [" + p.Nome() + "] criado com tipo incorreto.\r\nEsperado: " +
                        TEnum::ParamCfgSistemaTipo(gravado) + "\r\nSolicitado: " + TEnum::ParamCfgSistemaTipo(p.Tipo));
    p.EncontrouParametro = true;
    return true;
}

// Adds one level's SELECT. The caller passes the same primeiro to each call, which puts UNION ALL
// between the branches and not before the first. The constant ordem is what the outer query sorts
// by, lowest first.
void Nivel(TSqlAdd& sql, bool& primeiro, int ordem, const std::string& condicao) {
    if (!primeiro)
        sql.Add("  UNION ALL ");
    primeiro = false;
    sql.Add("SELECT IPC.VLRNUM, IPC.VLRINT, IPC.VLRTXT, IPC.VLRBOO, IPC.VLRDAT, " + std::to_string(ordem) +
            " AS ORDEM ");
    sql.Add("  FROM KV_IPC IPC ");
    sql.Add("  JOIN KV_PCS PCS ON PCS.ID_PCS = IPC.ID_PCS ");
    sql.Add(" WHERE PCS.NOMPCS = :NOMPCS ");
    sql.Add("   AND IPC.IPCATI = 'T' ");
    sql.Add(condicao);
}

// Opens the value row of the most specific level; false when none applies.
bool LeValor(TDbQuery& q, const TParamCfgSistema& p, const TNiveis& n) {
    // PostgreSQL limits the sorted rows with LIMIT. The other form needs an extra outer SELECT,
    // because ROWNUM is assigned before ORDER BY in the same query and would otherwise pick a row
    // before the sort.
    const bool pg = SameText(q.Connection()->ProviderName(), "PostgreSQL");
    TSqlAdd sql(&q, false);
    sql.Add(pg ? "SELECT V.* FROM ( " : "SELECT * FROM ( SELECT V.* FROM ( ");
    bool primeiro = true;
    // Added unconditionally, so the union has at least one branch. With branch "001" and series
    // "1" the union holds levels 4, 3 and 1; if the series has no active row, the branch row (3)
    // wins over the general one (4).
    Nivel(sql, primeiro, 4,
          "   AND PCS.PCSGER = 'T' AND IPC.FILIPC IS NULL AND IPC.FILECF IS NULL AND IPC.NUMECF IS NULL "
          "AND IPC.CODSER IS NULL ");
    if (Informado(n.Filial))
        Nivel(sql, primeiro, 3, "   AND PCS.PCSFIL = 'T' AND IPC.FILIPC = :FILIPC ");
    // Branch and number together identify the ECF, so either one blank leaves the level out.
    if (Informado(n.FilialECF) && Informado(n.NumeroECF))
        Nivel(sql, primeiro, 2, "   AND PCS.PCSECF = 'T' AND IPC.FILECF = :FILECF AND IPC.NUMECF = :NUMECF ");
    if (Informado(n.Serie))
        Nivel(sql, primeiro, 1, "   AND PCS.PCSSER = 'T' AND IPC.CODSER = :CODSER ");
    sql.Add(" ) V ORDER BY V.ORDEM ");
    sql.Add(pg ? " LIMIT 1 " : " ) WHERE ROWNUM = 1 ");
    sql.SetParam("NOMPCS", p.Nome());
    sql.SetParam("FILIPC", n.Filial);
    sql.SetParam("FILECF", n.FilialECF);
    sql.SetParam("NUMECF", n.NumeroECF);
    sql.SetParam("CODSER", n.Serie);
    q.Open();
    return !q.IsEmpty();
}

template <class P, class Ler>
std::unique_ptr<P> GetParametro(TDbConnection& conn, const std::string& nome, const TNiveis& niveis, Ler ler) {
    // The constructor of P sets the type that ConfereDefinicao compares, and raises on a blank
    // name before any query is run.
    auto p = std::make_unique<P>(nome);
    if (!ConfereDefinicao(conn, *p))
        return p;
    TDbQuery q(&conn);
    if (LeValor(q, *p, niveis)) {
        // Lets the caller tell a stored value from a default: an integer 0 with this flag false
        // means no row applied, with it true means 0 was stored.
        p->EncontrouItem = true;
        ler(*p, q);
    }
    return p;
}

} // namespace

std::unique_ptr<TParamCfgSistemaTxt>
TFabricaParamCfgSistema::GetParametroTxt(TDbConnection& pConnection, const std::string& pNomeParametro,
                                         const std::string& pFilial, const std::string& pFilialECF,
                                         const std::string& pNumeroECF, const std::string& pSerie) {
    // The braces fill TNiveis by position and its fields share one type, so two swapped arguments
    // would compile and search the wrong level.
    return GetParametro<TParamCfgSistemaTxt>(
        pConnection, pNomeParametro, {pFilial, pFilialECF, pNumeroECF, pSerie},
        [](TParamCfgSistemaTxt& p, TDbQuery& q) { p.Valor = q.FieldByName("VLRTXT").AsString(); });
}

std::unique_ptr<TParamCfgSistemaNum>
TFabricaParamCfgSistema::GetParametroNum(TDbConnection& pConnection, const std::string& pNomeParametro,
                                         const std::string& pFilial, const std::string& pFilialECF,
                                         const std::string& pNumeroECF, const std::string& pSerie) {
    return GetParametro<TParamCfgSistemaNum>(
        pConnection, pNomeParametro, {pFilial, pFilialECF, pNumeroECF, pSerie},
        [](TParamCfgSistemaNum& p, TDbQuery& q) { p.Valor = q.FieldByName("VLRNUM").AsCurrency(); });
}

std::unique_ptr<TParamCfgSistemaInt>
TFabricaParamCfgSistema::GetParametroInt(TDbConnection& pConnection, const std::string& pNomeParametro,
                                         const std::string& pFilial, const std::string& pFilialECF,
                                         const std::string& pNumeroECF, const std::string& pSerie) {
    return GetParametro<TParamCfgSistemaInt>(
        pConnection, pNomeParametro, {pFilial, pFilialECF, pNumeroECF, pSerie},
        [](TParamCfgSistemaInt& p, TDbQuery& q) { p.Valor = q.FieldByName("VLRINT").AsInteger(); });
}

std::unique_ptr<TParamCfgSistemaBoo>
TFabricaParamCfgSistema::GetParametroBoo(TDbConnection& pConnection, const std::string& pNomeParametro,
                                         const std::string& pFilial, const std::string& pFilialECF,
                                         const std::string& pNumeroECF, const std::string& pSerie) {
    // The boolean is kept as text; only an exact "T" is true, so an empty column gives false.
    return GetParametro<TParamCfgSistemaBoo>(
        pConnection, pNomeParametro, {pFilial, pFilialECF, pNumeroECF, pSerie},
        [](TParamCfgSistemaBoo& p, TDbQuery& q) { p.Valor = q.FieldByName("VLRBOO").AsString() == "T"; });
}

std::unique_ptr<TParamCfgSistemaDat>
TFabricaParamCfgSistema::GetParametroDat(TDbConnection& pConnection, const std::string& pNomeParametro,
                                         const std::string& pFilial, const std::string& pFilialECF,
                                         const std::string& pNumeroECF, const std::string& pSerie) {
    return GetParametro<TParamCfgSistemaDat>(
        pConnection, pNomeParametro, {pFilial, pFilialECF, pNumeroECF, pSerie},
        [](TParamCfgSistemaDat& p, TDbQuery& q) { p.Valor = q.FieldByName("VLRDAT").AsDateTime(); });
}
