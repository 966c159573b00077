// The remittance instructions of the title DAO: pruning, selection for a remittance file, marking as sent,
// linking to the stored file and the existence tests.
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

#include <initializer_list>
#include <optional>

namespace {

// Manages the bank instructions of titles kept in KV_IXT: it retires pending ones that are
// redundant, selects those for a remittance, marks them as sent, links them to a stored file and
// answers existence tests. DATENV holds the state shared by these methods: null is pending, a
// timestamp is sent. Selection and bulk marking both take their conditions from CondicoesRemessa,
// so a change there affects both alike. Branch and sequence values go through Filial and Sequen
// first, which pad them to the form used as keys, such as "1" to "001".
std::string Filial(const std::string& p) {
    return PreencheEsquerda(p, U'0', 3);
}
// Sequences are filled with blanks, not zeros: "42" becomes eight blanks followed by "42".
// Instruction and title sequences both take this form.
std::string Sequen(const std::string& p) {
    return PreencheEsquerda(p, U' ', 10);
}

// Has to run before the account is dereferenced, since the methods below receive it as a pointer
// and pass it on by reference.
void ExigeConta(const TContaBancaria* pConta) {
    if (!pConta)
        throw TKorvelException("Conta Bancária não informada!");
}

// A value made only of blanks counts as missing. Without this test it would be padded and sent to
// the database as if it were a key.
void ExigeFilialSequen(const std::string& pFilial, const std::string& pSequen) {
    if (Trim(pFilial).empty())
        throw TKorvelException("Filial não informado!");
    if (Trim(pSequen).empty())
        throw TKorvelException("Sequência não informada!");
}

// The account filter on the columns of pAlias.
void FiltroConta(TSqlAdd& sql, const std::string& pAlias, const TContaBancaria& c) {
    // The alias is joined into the SQL text, so it has to be a constant from the code; the
    // account's values are bound. The text starts with AND and therefore needs a WHERE before it.
    sql.Add("   AND " + pAlias + ".CODBCO = :CODBCO AND " + pAlias + ".NUMAGE = :NUMAGE AND " + pAlias +
            ".CTACRR = :CTACRR AND " + pAlias + ".CODCCB = :CODCCB");
    // Bank, agency and account are compared as zero-filled text of 3, 5 and 10 characters, so
    // agency "123" is sought as "00123". The portfolio code is bound unpadded.
    sql.SetParam("CODBCO", PreencheEsquerda(c.CodigoBanco(), U'0', 3));
    sql.SetParam("NUMAGE", PreencheEsquerda(c.NumeroAgencia, U'0', 5));
    sql.SetParam("CTACRR", PreencheEsquerda(c.ContaCorrente, U'0', 10));
    sql.SetParam("CODCCB", c.CodigoCarteira);
}

// Step 2 of the selection, without its order: the account, the branch when given, the three alternatives on the
// row's own codes and the listed remittance codes.
void CondicoesRemessa(TSqlAdd& sql, const std::string& pFilial, const TContaBancaria& c,
                      const TStringList* pListaCodigoRemessa) {
    // The condition that is always true lets each later one start with AND, whichever of the
    // optional ones are present.
    sql.Add(" WHERE 1 = 1");
    FiltroConta(sql, "IXT", c);
    if (!Trim(pFilial).empty()) {
        sql.Add("   AND IXT.CODFIL = :CODFIL");
        sql.SetParam("CODFIL", Filial(pFilial));
    }
    // The CASE gives 1 for a row to keep. An inclusion due yesterday gives 0 and one due today
    // gives 1, because TRUNC removes the time of day. A due-date change faces the same date test
    // but not the FLGTIT one, and other codes pass.
    sql.Add("   AND (CASE WHEN IXT.CODREM = IXT.INT_INC_TIT THEN");
    // COALESCE is needed because a null FLGTIT compared with 'C' is neither true nor false, and
    // the row would drop to ELSE 0.
    sql.Add("                  CASE WHEN IXT.DATVEN >= TRUNC(AGORA()) AND COALESCE(IXT.FLGTIT, ' ') <> 'C'");
    sql.Add("                       THEN 1 ELSE 0 END");
    sql.Add("             WHEN IXT.CODREM = IXT.INT_ALT_DAT THEN");
    sql.Add("                  CASE WHEN IXT.DATVEN >= TRUNC(AGORA()) THEN 1 ELSE 0 END");
    sql.Add("             ELSE 1 END) = 1");
    // A null or empty list means no restriction by code. The count test also prevents an empty "IN
    // ()", which is not valid SQL.
    if (pListaCodigoRemessa && pListaCodigoRemessa->Count() > 0) {
        std::string lista;
        // Builds one placeholder per code: two codes give ":CODREM0, :CODREM1". The loop that
        // binds the values must use the same indexes.
        for (int i = 0; i < pListaCodigoRemessa->Count(); ++i)
            lista += (i ? ", :CODREM" : ":CODREM") + std::to_string(i);
        sql.Add("   AND IXT.CODREM IN (" + lista + ")");
        for (int i = 0; i < pListaCodigoRemessa->Count(); ++i)
            sql.SetParam("CODREM" + std::to_string(i), PreencheEsquerda((*pListaCodigoRemessa)[i], U'0', 2));
    }
}

// Codes are members of a set of 0 to 255: a code (or a configured member) outside that range is in no set.
bool EmConjunto(std::optional<int> pCodigo, std::initializer_list<std::optional<int>> pConjunto) {
    // The range test comes before the comparison, so code 300 is not found even when 300 is
    // configured. A null code belongs to no set either.
    if (!pCodigo || *pCodigo < 0 || *pCodigo > 255)
        return false;
    // Configured codes that are null are skipped, so an unset configuration column matches no
    // instruction.
    for (const auto& m : pConjunto)
        if (m && *m == *pCodigo)
            return true;
    return false;
}

// Keeps a null column apart from the number zero, which EmConjunto would accept as a code.
std::optional<int> Codigo(TDbQuery& q, const char* pColuna) {
    const TDbField& f = q.FieldByName(pColuna);
    if (f.IsNull())
        return std::nullopt;
    return f.AsInteger();
}

bool Sim(TDbQuery& q, const char* pColuna) {
    return q.FieldByName(pColuna).AsString() == "T";
}

// One flag of the row's title: 'T' when an instruction of the title meets the condition.
std::string Marca(const std::string& pNome, const std::string& pCondicao) {
    // The subquery is tied to the row's title, not to the row itself, so all instructions of one
    // title get the same flag. pCondicao must use the alias LIXT for them and may refer to CFG of
    // the outer query.
    return "       CASE WHEN EXISTS (SELECT 1 FROM KV_IXT LIXT WHERE LIXT.CODFIL = IXT.CODFIL AND LIXT.SEQTIT = "
           "IXT.SEQTIT AND " +
           pCondicao + ") THEN 'T' ELSE 'F' END AS " + pNome;
}

} // namespace

// Goes through the pending instructions of the account and marks as sent those that need not go to
// the bank. The decision rests on flags computed by the query for the whole title, plus what the
// loop has already seen of that title's changes.
void TTituloBancarioDAO::ProcessaInstrucaoBancarias(const std::string& pFilial, const TContaBancaria* pContaBancaria) {
    // Step 1.
    ExigeConta(pContaBancaria);
    // Step 2.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CAST(IXT.CODFIL||'/'||TRIM(IXT.SEQTIT) AS VARCHAR(15)) AS CHAVE, IXT.CODFIL, IXT.SEQUEN,");
        sql.Add("       IXT.SEQTIT, IXT.REMBCO, IXT.DATENV, CFG.INT_INC_TIT, CFG.INT_ALT_DAT, CFG.INT_ALT_VLR,");
        sql.Add("       CFG.INT_PAG_CAR, CFG.INT_CAN_TIT, CFG.INT_CON_DES, CFG.INT_CAN_DES, CFG.INT_PRT_TIT,");
        sql.Add("       CFG.INT_S_B_PRT, CFG.INT_S_C_PRT,");
        sql.Add(Marca("INCLUSAO_PENDENTE", "LIXT.DATENV IS NULL AND LIXT.REMBCO = CFG.INT_INC_TIT") + ",");
        sql.Add(Marca("BAIXACANCELAMENTO_PENDENTE",
                      "LIXT.DATENV IS NULL AND LIXT.REMBCO IN (CFG.INT_PAG_CAR, CFG.INT_CAN_TIT)") +
                ",");
        sql.Add(
            Marca("ALTERACAO_PENDENTE", "LIXT.DATENV IS NULL AND LIXT.REMBCO IN (CFG.INT_ALT_DAT, CFG.INT_ALT_VLR)") +
            ",");
        sql.Add(Marca("INCLUSAO_ENVIADA", "LIXT.DATENV IS NOT NULL AND LIXT.REMBCO = CFG.INT_INC_TIT"));
        sql.Add("  FROM KV_IXT IXT");
        sql.Add("  JOIN KV_TIT TIT ON TIT.CODFIL = IXT.CODFIL AND TIT.SEQUEN = IXT.SEQTIT");
        // Puts the configured codes on each row and relies on KV_CFG having a single row. With
        // two, each instruction would come twice and the second copy of a change would be taken
        // for a repeat.
        sql.Add(" CROSS JOIN KV_CFG CFG");
        sql.Add(" WHERE IXT.DATENV IS NULL");
        FiltroConta(sql, "TIT", *pContaBancaria);
        if (!Trim(pFilial).empty()) {
            sql.Add("   AND TIT.CODFIL = :CODFIL");
            sql.SetParam("CODFIL", Filial(pFilial));
        }
        // Rows of one title must stay together, because the loop remembers only the last title
        // with a change. CODREM then decides the order within the title.
        sql.Add(" ORDER BY IXT.CODFIL, IXT.SEQTIT, IXT.CODREM");
    });
    // Step 3: the due-date and value changes seen of the last title that had a change.
    std::string chaveAlteracao;
    bool dataVista = false;
    bool valorVista = false;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::optional<int> codigo = Codigo(*q, "REMBCO");
        const auto inc = Codigo(*q, "INT_INC_TIT");
        const auto altDat = Codigo(*q, "INT_ALT_DAT");
        const auto altVlr = Codigo(*q, "INT_ALT_VLR");
        const auto pagCar = Codigo(*q, "INT_PAG_CAR");
        const auto canTit = Codigo(*q, "INT_CAN_TIT");
        const bool inclusaoPendente = Sim(*q, "INCLUSAO_PENDENTE");
        const bool baixaPendente = Sim(*q, "BAIXACANCELAMENTO_PENDENTE");
        bool marca = false;
        // A pending inclusion and a pending write-off or cancellation annul each other, so both
        // are marked. With only one side pending, the row stays for the remittance.
        if (EmConjunto(codigo, {inc, canTit, pagCar})) {
            marca = inclusaoPendente && baixaPendente;
        } else if (inclusaoPendente || baixaPendente) {
            // Any other code is dropped while an inclusion or a write-off is pending. A title with
            // inclusion, value change and cancellation all pending thus has all three marked.
            marca = true;
        } else if (Sim(*q, "INCLUSAO_ENVIADA")) {
            const std::string chave = q->FieldByName("CHAVE").AsString();
            // A new title starts with nothing seen; otherwise its first change would be marked
            // because of the title before it.
            if (chave != chaveAlteracao) {
                chaveAlteracao = chave;
                dataVista = false;
                valorVista = false;
            }
            // Due-date and value changes are tracked separately. Any other code gives a null
            // pointer and the row stays pending.
            bool* vista = EmConjunto(codigo, {altDat})   ? &dataVista
                          : EmConjunto(codigo, {altVlr}) ? &valorVista
                                                         : nullptr;
            if (vista) {
                // The first change of each kind stays pending and later ones are marked. With two
                // date changes and one value change, only the second date change is marked.
                marca = *vista;
                *vista = true;
            }
        }
        if (marca)
            SetaInstrucaoBancariaComoEnvida(q->FieldByName("CODFIL").AsString(), q->FieldByName("SEQUEN").AsString());
    }
}

// Builds one title object per selected instruction and hands the list over to the caller. Nothing
// is marked as sent here.
std::unique_ptr<TKorvelList<TTituloBancario>>
TTituloBancarioDAO::ConsultaTituloBancarioParaRemessa(const std::string& pFilial, TContaBancaria* pContaBancaria,
                                                      const TStringList* pListaCodigoRemessa) {
    // Step 1.
    ExigeConta(pContaBancaria);
    // Step 2.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT IXT.CONTROLE AS CHAVE, IXT.* FROM TV_IXT_CB02 IXT");
        CondicoesRemessa(sql, pFilial, *pContaBancaria, pListaCodigoRemessa);
        sql.Add(" ORDER BY IXT.CODREM, IXT.CODFIL, IXT.CODBCO");
    });
    // Step 3.
    auto titulos = std::make_unique<TKorvelList<TTituloBancario>>();
    for (q->First(); !q->Eof(); q->Next()) {
        auto t = NovoTituloBancario(pContaBancaria, *q, false);
        // SEQUEN identifies the instruction and SEQTIT the title. Marking or linking a single
        // instruction needs the former, the existence tests the latter.
        t->SequenInstrucao = q->FieldByName("SEQUEN").AsString();
        t->SetSequen(q->FieldByName("SEQTIT").AsString());
        t->SetCodigoRemessa(q->FieldByName("CODREM").AsString());
        titulos->Add(std::move(t));
    }
    return titulos;
}

// Evaluates the selection again inside the UPDATE instead of taking a list of keys, so it needs
// the same branch, account and codes as the query that filled the remittance.
void TTituloBancarioDAO::SetaInstrucaoBancariaComoEnvida(const std::string& pFilial,
                                                         const TContaBancaria* pContaBancaria,
                                                         const TStringList* pListaCodigoRemessa) {
    ExigeConta(pContaBancaria);
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IXT SET DATENV = AGORA()");
    sql.Add(" WHERE DATENV IS NULL");
    // Only the text is added here; CondicoesRemessa binds CODFIL under the same test. The two
    // tests must stay alike, or the parameter would be left without a value.
    if (!Trim(pFilial).empty())
        sql.Add("   AND CODFIL = :CODFIL");
    sql.Add("   AND (CODFIL, SEQUEN) IN (SELECT IXT.CODFIL, IXT.SEQUEN FROM TV_IXT_CB02 IXT");
    CondicoesRemessa(sql, pFilial, *pContaBancaria, pListaCodigoRemessa);
    // Closes the subquery only after the shared conditions, which refer to its alias IXT.
    sql.Add(")");
    q->ExecSQL();
}

// Calling it again for the same instruction keeps the first timestamp, because only a null DATENV
// is updated. A key that matches nothing raises no error here.
void TTituloBancarioDAO::SetaInstrucaoBancariaComoEnvida(const std::string& pFilial, const std::string& pSequen) {
    ExigeFilialSequen(pFilial, pSequen);
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IXT SET DATENV = AGORA()");
    sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND DATENV IS NULL");
    sql.SetParam("CODFIL", Filial(pFilial));
    sql.SetParam("SEQUEN", Sequen(pSequen));
    q->ExecSQL();
}

// DATENV is not tested, so pending and sent instructions can both be linked, and a second call
// replaces the earlier link.
void TTituloBancarioDAO::PersisteVinculoInstrucaoComArquivoRemessa(const std::string& pFilial,
                                                                   const std::string& pSequen, int64_t pIdArquivo) {
    ExigeFilialSequen(pFilial, pSequen);
    if (pIdArquivo <= 0)
        throw TKorvelException("ID do arquivo não informado");
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IXT SET ID_AQV = :ID_AQV WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    q->ParamByName("ID_AQV").SetAsLargeInt(pIdArquivo);
    sql.SetParam("CODFIL", Filial(pFilial));
    sql.SetParam("SEQUEN", Sequen(pSequen));
    q->ExecSQL();
}

// pSequen is the sequence of the title here, not of the instruction. pCondicao becomes part of the
// SQL text, so it must be a constant, written on the aliases IXT and CFG.
bool TTituloBancarioDAO::ExisteInstrucao(const std::string& pFilial, const std::string& pSequen,
                                         const std::string& pCondicao) {
    ExigeFilialSequen(pFilial, pSequen);
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_IXT IXT CROSS JOIN KV_CFG CFG");
        sql.Add(" WHERE IXT.CODFIL = :CODFIL AND IXT.SEQTIT = :SEQTIT AND " + pCondicao);
        sql.SetParam("CODFIL", Filial(pFilial));
        sql.SetParam("SEQTIT", Sequen(pSequen));
    });
    // COUNT returns a row even when nothing matches, so the field can be read without testing for
    // an empty result.
    return q->FieldByName("QTD").AsInteger() > 0;
}

// Uses the same condition as the flag INCLUSAO_PENDENTE in ProcessaInstrucaoBancarias; a change to
// one belongs in the other too.
bool TTituloBancarioDAO::ExisteInstrucaoInclusaoPendente(const std::string& pFilial, const std::string& pSequen) {
    return ExisteInstrucao(pFilial, pSequen, "IXT.DATENV IS NULL AND IXT.REMBCO = CFG.INT_INC_TIT");
}

// Not the opposite of the pending test: a title without any inclusion gives false in both.
bool TTituloBancarioDAO::ExisteInstrucaoInclusaoEnviada(const std::string& pFilial, const std::string& pSequen) {
    return ExisteInstrucao(pFilial, pSequen, "IXT.DATENV IS NOT NULL AND IXT.REMBCO = CFG.INT_INC_TIT");
}

bool TTituloBancarioDAO::ExisteInstrucaoAlteracaoPendente(const std::string& pFilial, const std::string& pSequen) {
    return ExisteInstrucao(pFilial, pSequen, "IXT.DATENV IS NULL AND IXT.REMBCO IN (CFG.INT_ALT_DAT, CFG.INT_ALT_VLR)");
}

// One pending instruction of either code is enough for true.
bool TTituloBancarioDAO::ExisteInstrucaoBaixaOuCancelamentoPendente(const std::string& pFilial,
                                                                    const std::string& pSequen) {
    return ExisteInstrucao(pFilial, pSequen, "IXT.DATENV IS NULL AND IXT.REMBCO IN (CFG.INT_PAG_CAR, CFG.INT_CAN_TIT)");
}
