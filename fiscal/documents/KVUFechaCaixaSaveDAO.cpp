/*
 * Saves a cash closing as one TR_CAI row plus one KV_CAI row for each line of its summary.
 * PersisteFechaCaixa runs Grava through GravaSobPontoDeSalvamento and turns an exception into a
 * tfErro result. Grava looks for an equal closing, draws the key, inserts the parent row and then
 * reuses one query for the summary lines. For TR_CAI a single column table drives both the SQL
 * text and the binding; for KV_CAI the name list gives the text and SetParamResumoCaixa the
 * values. Sequen ties the two tables together, so it must be set before parameters are bound.
 */
#include "fiscal/documents/KVUFechaCaixaSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUFechaCaixa.h"

#include <array>
#include <fmt/format.h>

namespace {

using V = TValorColuna;
using TNulo = TNuloColuna;

// The first 3 characters of the user key are the branch: "001000042" gives "001" here and "000042"
// from CodigoUsuario. A closing without a user gives empty text in both.
std::string FilialUsuario(const TFechaCaixa& f) {
    return f.Usuario ? f.Usuario->Chave.substr(0, 3) : std::string();
}
std::string CodigoUsuario(const TFechaCaixa& f) {
    // The length is tested first because substr throws when its start lies beyond the end of the
    // text. A key of 3 characters or fewer has no code part.
    return f.Usuario && f.Usuario->Chave.size() > 3 ? f.Usuario->Chave.substr(3, 99) : std::string();
}

// TR_CAI, in the order of its insert.
const auto ColunasFechaCaixa = std::to_array<TColunaSQL<TFechaCaixa>>({
    {"CODFIL", [](const TFechaCaixa& f) -> V { return f.Filial; }},
    {"SEQUEN", [](const TFechaCaixa& f) -> V { return f.Sequen; }},
    {"NUMECF", [](const TFechaCaixa& f) -> V { return f.NumeroECF; }},
    {"DATABE", [](const TFechaCaixa& f) -> V { return f.DataAbertura; }, TNulo::QuandoZero},
    {"DATFEC", [](const TFechaCaixa& f) -> V { return f.DataFechamento; }, TNulo::QuandoZero},
    {"FILUSU", [](const TFechaCaixa& f) -> V { return FilialUsuario(f); }},
    {"CODUSU", [](const TFechaCaixa& f) -> V { return CodigoUsuario(f); }},
    {"VLRFEC", [](const TFechaCaixa& f) -> V { return f.ValorFechamento(); }},
    {"VLRDIF", [](const TFechaCaixa& f) -> V { return f.ValorDiferenca(); }},
    {"ARQCAI", [](const TFechaCaixa&) -> V { return ""; }},
    {"ARQXLS", [](const TFechaCaixa&) -> V { return ""; }},
    {"CUPINI", [](const TFechaCaixa& f) -> V { return f.COOAbertura; }},
    {"CUPFIM", [](const TFechaCaixa& f) -> V { return f.COOFechamento; }},
    {"ID_INI", [](const TFechaCaixa& f) -> V { return static_cast<long long>(f.IdInicio); }},
    {"ID_FIM", [](const TFechaCaixa& f) -> V { return static_cast<long long>(f.IdFim); }},
    {"DATOPE", [](const TFechaCaixa& f) -> V { return f.DataOperacao; }, TNulo::QuandoZero},
    {"CAI_ID", [](const TFechaCaixa& f) -> V { return f.CaixaId; }},
    {"CNT_RO", [](const TFechaCaixa& f) -> V { return f.CRO; }},
});

// Insert uses each name both as column and as parameter, so a name added here also needs a value
// in SetParamResumoCaixa.
const char* const ColunasResumo[] = {"CODFIL", "SEQUEN", "ORIGEM", "CODSER", "CARTAO", "OUTROS",
                                     "CAMBIO", "CHEQUE", "TIPCCC", "CODCAI", "VLRLAN", "TIPCAR"};

// Which KV_CAI column carries a summary line's means, and what goes into it.
enum class TColunaMeio { Cheque, Outros, Cartao, ContaCorrente, CambioZero, CambioCodigo };

struct TMeioResumo {
    TEnumTipoMeio TipoMeio;
    TColunaMeio Coluna;
};

// No means is listed twice, so at most one entry applies to a summary line. A means without an
// entry keeps the null or empty presets of SetParamResumoCaixa.
constexpr std::array<TMeioResumo, 18> MeiosResumo{{
    {TEnumTipoMeio::tmCheque, TColunaMeio::Cheque},
    {TEnumTipoMeio::tmOutros, TColunaMeio::Outros},
    {TEnumTipoMeio::tmCartaoDebito, TColunaMeio::Cartao},
    {TEnumTipoMeio::tmCartaoCredito, TColunaMeio::Cartao},
    {TEnumTipoMeio::tmPosDebito, TColunaMeio::Cartao},
    {TEnumTipoMeio::tmPosCredito, TColunaMeio::Cartao},
    {TEnumTipoMeio::tmContaCorrente, TColunaMeio::ContaCorrente},
    {TEnumTipoMeio::tmQualquer, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmBoleto, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmCarteiraCarne, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmTEFs, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmMoedaCorrente, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmMoedaEstrangeira, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmValeCompra, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmPendencia, TColunaMeio::CambioZero},
    {TEnumTipoMeio::tmFidelidade, TColunaMeio::CambioCodigo},
    {TEnumTipoMeio::tmValePresenteViaTEF, TColunaMeio::CambioCodigo},
    {TEnumTipoMeio::tmValePresenteNativo, TColunaMeio::CambioCodigo},
}};

// Empty is 0; any other text that is not a number raises the conversion error.
int Inteiro(const std::string& pTexto) {
    return pTexto.empty() ? 0 : StrToInt(pTexto);
}

// The names {"A", "B"} and the table "T" give "INSERT INTO T (A, B) VALUES (:A, :B)". The
// emptiness tests keep a separator from leading either list.
std::string Insert(std::span<const char* const> pColunas, const char* pTabela) {
    std::string colunas, valores;
    for (const char* c : pColunas) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
        valores += (valores.empty() ? ":" : ", :") + std::string(c);
    }
    return fmt::format("INSERT INTO {} ({}) VALUES ({})", pTabela, colunas, valores);
}

} // namespace

// pDB is dereferenced at once and must not be null. The object keeps plain pointers, so the
// connection has to outlive it.
TFechaCaixaSaveDAO::TFechaCaixaSaveDAO(TConexaoLojaneBancoDAO* pDB) : DB(pDB), Transacao(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

TLojaneUtilDAO* TFechaCaixaSaveDAO::Util() const {
    return GetLojaneUtilDAO(Controlador());
}

// The user is split by the same two helpers that fill FILUSU and CODUSU in the insert, so the
// search compares the pieces that were stored.
bool TFechaCaixaSaveDAO::ExisteFechaCaixa(const TFechaCaixa& pFechaCaixa) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS QTD FROM TR_CAI");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND DATFEC = :DATFEC");
    sql.Add("   AND FILUSU = :FILUSU AND CODUSU = :CODUSU");
    sql.SetParam("CODFIL", pFechaCaixa.Filial);
    sql.SetParam("NUMECF", pFechaCaixa.NumeroECF);
    sql.SetParam("DATFEC", pFechaCaixa.DataFechamento);
    sql.SetParam("FILUSU", FilialUsuario(pFechaCaixa));
    sql.SetParam("CODUSU", CodigoUsuario(pFechaCaixa));
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

TRetorno TFechaCaixaSaveDAO::PersisteFechaCaixa(TFechaCaixa& pFechaCaixa, const TConfiguracoes* pConfiguracoes) {
    TRetorno r;
    try {
        // Grava reports "already exists" through its result and failures by throwing; standard
        // exceptions end in the handler below and do not reach the caller.
        r = GravaSobPontoDeSalvamento(Conn, [&] { return Grava(pFechaCaixa, pConfiguracoes); });
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao gravar o fechamento " + pFechaCaixa.Chave + ": " + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// The order matters: the duplicate check comes before the key is drawn, so an existing closing
// keeps its Sequen, and the parent row is inserted before the KV_CAI rows that repeat its branch
// and key.
TRetorno TFechaCaixaSaveDAO::Grava(TFechaCaixa& pFechaCaixa, const TConfiguracoes* pConfiguracoes) {
    // Step 1.
    if (ExisteFechaCaixa(pFechaCaixa))
        return {tfJaExiste, {}};
    // Steps 2 to 4.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), true);
        sql.Add("INSERT INTO TR_CAI (" + ListaColunas<TFechaCaixa>(ColunasFechaCaixa) + ")");
        sql.Add(" VALUES (" + ListaColunas<TFechaCaixa>(ColunasFechaCaixa, ":") + ")");
        sql.MoveToQuery();
        // The SEQUEN entry of the column table reads this member, so the key must be drawn before
        // SetParamFechaCaixa. It stays in the object even if a later insert fails.
        pFechaCaixa.Sequen = Util()->ProximoCodigo("TR_CAI", pFechaCaixa.Filial);
        SetParamFechaCaixa(Transacao, sql, pConfiguracoes, pFechaCaixa);
    }
    q->ExecSQL();
    // Steps 5 and 6.
    TSqlAdd sql(q.get(), true);
    sql.Add(Insert(ColunasResumo, "KV_CAI"));
    sql.MoveToQuery();
    // The statement is set up once and only rebound for each line. An empty summary leaves just
    // the TR_CAI row.
    for (int i = 0; i < pFechaCaixa.Resumo.Count(); ++i) {
        const TResumoCaixa& resumo = *pFechaCaixa.Resumo[i];
        // "ESCOLHA" is not a number, so without this test Inteiro would raise a bare conversion
        // error in place of this message.
        if (resumo.Codigo == "ESCOLHA")
            throw TKorvelException("Código do meio de pagamento da contagem não localizado");
        SetParamResumoCaixa(Transacao, sql, pConfiguracoes, resumo, pFechaCaixa);
        q->ExecSQL();
    }
    // Step 7.
    return {tfOk, {}};
}

void TFechaCaixaSaveDAO::SetParamFechaCaixa(TTransacaoBancoDAO*, TSqlAdd& pSqlAdd, const TConfiguracoes*,
                                            const TFechaCaixa& pFechaCaixa) {
    PreencheColunas<TFechaCaixa>(pSqlAdd, ColunasFechaCaixa, pFechaCaixa);
}

// Presets the optional columns, then fills those that the line's means and origin call for. For a
// withdrawal or reinforcement (coSangria, coReforco) Serie is read as a number into CODCAI, where
// empty text becomes 0; for other origins it goes to CODSER unchanged and CODCAI stays null.
void TFechaCaixaSaveDAO::SetParamResumoCaixa(TTransacaoBancoDAO*, TSqlAdd& pSqlAdd, const TConfiguracoes*,
                                             const TResumoCaixa& pResumo, const TFechaCaixa& pFechaCaixa) {
    // Steps 1 and 2.
    pSqlAdd.SetParam("CODFIL", pFechaCaixa.Filial);
    pSqlAdd.SetParam("SEQUEN", pFechaCaixa.Sequen);
    // The query is shared by all lines. Without these presets a cheque line followed by a card
    // line would leave the cheque's text in CHEQUE of the second row.
    for (const char* nome : {"CARTAO", "OUTROS", "CAMBIO", "TIPCCC", "CODCAI"})
        SetParamColuna(pSqlAdd, nome, V::Nulo<int>());
    for (const char* nome : {"CODSER", "CHEQUE", "TIPCAR"})
        pSqlAdd.SetParam(nome, std::string());
    // Steps 3 and 4.
    const int codigo = Inteiro(pResumo.Codigo);
    pSqlAdd.SetParam("ORIGEM", TEnum::CaixaOrigemToStr(pResumo.Origem));
    // Step 5.
    for (const TMeioResumo& meio : MeiosResumo) {
        if (meio.TipoMeio != pResumo.TipoMeio)
            continue;
        switch (meio.Coluna) {
        case TColunaMeio::Cheque:
            pSqlAdd.SetParam("CHEQUE", pResumo.Condicao);
            break;
        case TColunaMeio::Outros:
            pSqlAdd.SetParam("OUTROS", codigo);
            break;
        case TColunaMeio::Cartao: {
            pSqlAdd.SetParam("CARTAO", codigo);
            // Matters for difference lines only: tmPosCredito gives "C" and tmPosDebito gives "D",
            // while other origins take the text from Condicao.
            const bool credito =
                pResumo.TipoMeio == TEnumTipoMeio::tmCartaoCredito || pResumo.TipoMeio == TEnumTipoMeio::tmPosCredito;
            if (pResumo.Origem == TEnumCaixaOrigem::coDiferenca)
                pSqlAdd.SetParam("TIPCAR", credito ? "C" : "D");
            else
                pSqlAdd.SetParam("TIPCAR", pResumo.Condicao);
            break;
        }
        case TColunaMeio::ContaCorrente:
            pSqlAdd.SetParam("TIPCCC", codigo);
            break;
        case TColunaMeio::CambioZero:
            // Zero is a stored value here, distinct from the null that CAMBIO keeps for cheque,
            // card, account and other means.
            pSqlAdd.SetParam("CAMBIO", 0);
            break;
        case TColunaMeio::CambioCodigo:
            pSqlAdd.SetParam("CAMBIO", codigo);
            break;
        }
    }
    // Step 6.
    if (pResumo.Origem == TEnumCaixaOrigem::coSangria || pResumo.Origem == TEnumCaixaOrigem::coReforco)
        pSqlAdd.SetParam("CODCAI", Inteiro(pResumo.Serie));
    else
        pSqlAdd.SetParam("CODSER", pResumo.Serie);
    // Step 7.
    pSqlAdd.SetParam("VLRLAN", pResumo.Valor);
}
