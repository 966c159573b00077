/*
 * Stores a fiscal printer's Z reduction by inserting one KV_ECF row per totaliser and then closing
 * days in TR_ECF. PersisteReducaoZ is the entry point: it runs Grava under a savepoint and turns
 * an exception that reaches it into a logged tfErro. Grava asks ExisteReducaoZ first and stops
 * with tfJaExiste when rows are found, so that test has to stay ahead of the inserts. One column
 * table drives both the text of the insert and the binding of its values, reading each row through
 * a TLinhaTotalizador.
 */
#include "fiscal/documents/KVUReducaoZSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUReducaoZ.h"

#include <array>

namespace {

// One totaliser of its reduction, with the printer's serial looked up for it.
struct TLinhaTotalizador {
    // Both references point at the caller's objects, so a row must not outlive the reduction;
    // Grava builds one per loop pass and drops it at the end of that pass.
    const TReducaoZ& Reducao;
    const TReducaoZTotalizador& Totalizador;
    std::string NumeroSerie;
};

using L = TLinhaTotalizador;
using V = TValorColuna;

// The rate's order counts for an ICMS rate and for an ISS one.
V OrdemAliquota(const L& l) {
    // A totaliser with Tiptot "M" and order 3 stores 3 in ORDALI; one that meets neither condition
    // stores NULL, even if its OrdemAliquota holds a number.
    if (l.Totalizador.Tiptot() == "M" || l.Totalizador.Tipo == "S")
        return l.Totalizador.OrdemAliquota;
    return V::Nulo<int>();
}

// The key column of KV_ECF: the printer's own totaliser name, else the one the files give it, else its kind.
std::string TotalizadorParcial(const TReducaoZTotalizador& t) {
    if (!t.TotalizadorParcial.empty())
        return t.TotalizadorParcial;
    // With no printer name and an empty Totali, a totaliser of Tipo "S" gets "S" as its TOTPAR.
    const std::string totali = t.Totali();
    return totali.empty() ? t.Tipo : totali;
}

// KV_ECF, in the order of its insert; TOTPAR closes it, the table's key needing it.
const auto ColunasTotalizador = std::to_array<TColunaSQL<L>>({
    {"CODFIL", [](const L& l) -> V { return l.Reducao.Filial; }},
    {"NUMECF", [](const L& l) -> V { return l.Reducao.NumeroECF; }},
    {"DATOPE", [](const L& l) -> V { return DateOf(l.Reducao.DataOperacao); }, TNuloColuna::QuandoZero},
    {"TOTALI", [](const L& l) -> V { return l.Totalizador.Totali(); }},
    {"CNT_RZ", [](const L& l) -> V { return l.Reducao.CRZ; }},
    {"CNTOPE", [](const L& l) -> V { return l.Reducao.CupomFinal; }},
    {"VLRTOT", [](const L& l) -> V { return l.Totalizador.ValorTotal; }},
    {"VLR_GT", [](const L& l) -> V { return l.Reducao.GTFinal; }},
    {"NUMSER", [](const L& l) -> V { return l.NumeroSerie; }},
    {"VLRBAS", [](const L& l) -> V { return l.Totalizador.ValorBase; }},
    {"TIPTOT", [](const L& l) -> V { return l.Totalizador.Tiptot(); }},
    {"CODSER", [](const L&) -> V { return "CF"; }},
    {"CNT_RO", [](const L& l) -> V { return l.Reducao.CRO; }},
    {"ORDALI", OrdemAliquota},
    {"TOTPAR", [](const L& l) -> V { return TotalizadorParcial(l.Totalizador); }},
});

} // namespace

TReducaoZSaveDAO::TReducaoZSaveDAO(TConexaoLojaneBancoDAO* pDB) : DB(pDB), Transacao(pDB->TransacaoBancoDAO()) {
    // PersisteReducaoZ passes this connection to the savepoint helper, so it must be set before
    // anything is written.
    Conn = pDB->Conn();
}

bool TReducaoZSaveDAO::ExisteReducaoZ(const TReducaoZ& pReducaoZ) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS QTD FROM KV_ECF");
    // The reduction counter CNT_RZ takes no part in the match: rows of the same branch, ECF, day
    // and CRO count as this reduction whatever their CNT_RZ is.
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND DATOPE = :DATOPE AND CNT_RO = :CNT_RO");
    sql.SetParam("CODFIL", pReducaoZ.Filial);
    sql.SetParam("NUMECF", pReducaoZ.NumeroECF);
    sql.SetParam("DATOPE", TDate(pReducaoZ.DataOperacao));
    sql.SetParam("CNT_RO", pReducaoZ.CRO);
    q->Open();
    // COUNT gives one row even when nothing matches, so QTD can be read without testing for an
    // empty result.
    return q->FieldByName("QTD").AsInteger() > 0;
}

TRetorno TReducaoZSaveDAO::PersisteReducaoZ(const TReducaoZ& pReducaoZ) {
    TRetorno r;
    try {
        r = GravaSobPontoDeSalvamento(Conn, [&] { return Grava(pReducaoZ); });
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao gravar a Redução Z" + pReducaoZ.Chave + ":" + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

TRetorno TReducaoZSaveDAO::Grava(const TReducaoZ& pReducaoZ) {
    // Step 1.
    if (ExisteReducaoZ(pReducaoZ))
        return {tfJaExiste, {}};
    // Step 2.
    auto q = CriaQuery();
    TLojaneUtilDAO* util = GetLojaneUtilDAO(Controlador());
    // A null list skips only the inserts; the TR_ECF updates below still run.
    if (const TListaReducaoZTotalizador* totalizadores = pReducaoZ.Totalizadores()) {
        TSqlAdd sql(q.get(), true);
        // Names and ":" placeholders come from the same array, so a column added there enters the
        // list, the values and the binding together.
        sql.Add("INSERT INTO KV_ECF (" + ListaColunas<L>(ColunasTotalizador) + ")");
        sql.Add(" VALUES (" + ListaColunas<L>(ColunasTotalizador, ":") + ")");
        // The text is set once, ahead of the loop; each pass only binds new values and executes.
        sql.MoveToQuery();
        for (int i = 0; i < totalizadores->Count(); ++i) {
            const L linha{pReducaoZ, *(*totalizadores)[i], util->NumeroSerieECF(pReducaoZ.Filial, pReducaoZ.NumeroECF)};
            PreencheColunas<L>(sql, ColunasTotalizador, linha);
            q->ExecSQL();
        }
    }
    // Step 3: the reduction's own day; no row is no error.
    const TDate dia(pReducaoZ.DataOperacao);
    {
        TSqlAdd sql(q.get(), true);
        sql.Add("UPDATE TR_ECF SET QTD_NF = :QTD_NF, INTERV = :INTERV, DIAFEC = 'X', CUPINI = :CUPINI,");
        sql.Add("       CUPFIM = :CUPFIM, GT_INI = :GT_INI, GT_FIM = :GT_FIM");
        sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND DATOPE = :DATOPE AND CNT_RO = :CNT_RO");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pReducaoZ.Filial);
        sql.SetParam("NUMECF", pReducaoZ.NumeroECF);
        sql.SetParam("DATOPE", dia, true);
        sql.SetParam("CNT_RO", pReducaoZ.CRO);
        sql.SetParam("QTD_NF", pReducaoZ.QuantidadeNF);
        // INTERV receives the same restart counter that selects the row through CNT_RO.
        sql.SetParam("INTERV", pReducaoZ.CRO);
        sql.SetParam("CUPINI", pReducaoZ.CupomInicial);
        sql.SetParam("CUPFIM", pReducaoZ.CupomFinal);
        sql.SetParam("GT_INI", pReducaoZ.GTInicial);
        sql.SetParam("GT_FIM", pReducaoZ.GTFinal);
        q->ExecSQL();
    }
    // Step 4: the days this printer left open up to the reduction's, never another printer's or a later one.
    {
        TSqlAdd sql(q.get(), true);
        sql.Add("UPDATE TR_ECF SET DIAFEC = 'X'");
        // CNT_RO is not filtered here, so open days under another restart counter are closed too,
        // which step 3 does not reach.
        sql.Add(" WHERE DIAFEC IS NULL AND CODFIL = :CODFIL AND NUMECF = :NUMECF AND DATOPE < :DATOPE");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pReducaoZ.Filial);
        sql.SetParam("NUMECF", pReducaoZ.NumeroECF);
        // The bound is the following midnight and is exclusive: for a reduction of the 10th at
        // 14:30 it is the 11th at 00:00, so a row of the 10th is included whatever its time.
        sql.SetParam("DATOPE", TDateTime(DateOf(pReducaoZ.DataOperacao).Val + 1));
        q->ExecSQL();
    }
    // Step 5.
    return {tfOk, {}};
}
