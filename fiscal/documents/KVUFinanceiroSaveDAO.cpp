/*
 * Builds financial postings for cash counts, withdrawals, reinforcements and bonus redemptions,
 * and writes them to KV_FIN. Each GetFinanceiro method looks up the accounts and fills a
 * TFinanceiro; PersisteFinanceiro then passes it to Grava through GravaSobPontoDeSalvamento. Grava
 * inserts one row or a pair of legs, or updates an open transit leg, depending on the origin
 * account's type and on FlagFinanceiro. SetParamFinanceiro binds one leg, guided by the Pernas
 * table. Amount signs are applied per leg, and the flag can change between two legs, so the order
 * of the executions matters.
 */
#include "fiscal/documents/KVUFinanceiroSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "fiscal/documents/KVUSangriaOuReforcoLoadQueryDAO.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUFechaCaixa.h"
#include "shared/domain/KVUFinanceiro.h"
#include "shared/domain/KVUSangriaOuReforco.h"
#include "shared/domain/KVUTransacao.h"

#include <array>

namespace {

using TFlag = TEnumFlagFinanceiro;
using V = TValorColuna;

// Grava builds the insert from these names, using each as column and parameter. The insert branch
// of SetParamFinanceiro together with its common tail must give a value to every one of them.
const char* const ColunasInsert[] = {"CODFIL", "SEQUEN", "TIPGER", "TIPNUM", "CODUSU", "FILGER", "FILNUM", "FILUSU",
                                     "SEQGER", "SEQNUM", "DATOPE", "VLRMOV", "SEQTRN", "CODCTR", "CODCUS", "NUMDOC",
                                     "OBSERV", "FLGFIN", "CHVTRN", "CODMOE", "DATFIS", "SIGNAT", "FILCHR", "SEQCHR",
                                     "FILCCC", "SEQCCC", "ORILAN", "FILREC", "NUMECF", "TRN_ID", "DOC_ID"};

// The account triples of one leg.
enum class TContaPerna { Nenhuma, Origem, Destino, Gerencial, DestinoOuTransito };

// SetParamFinanceiro picks a leg by its position in Pernas, so the entries must stay in the order
// of the leg numbers that Grava passes. Of Sinal only the sign counts: a negative one inverts the
// amount.
struct TPerna {
    int Perna;
    bool Sequen; // SEQUEN the posting's key, else NULL for the schema to give
    bool SeqTrn; // SEQTRN the posting's key
    TContaPerna Ger;
    TContaPerna Num;
    int Sinal;
};

// The legs of a posting, as data.
constexpr std::array<TPerna, 3> Pernas{{
    {0, true, false, TContaPerna::Gerencial, TContaPerna::Origem, -1},
    {1, false, true, TContaPerna::Gerencial, TContaPerna::DestinoOuTransito, 1},
    {2, true, false, TContaPerna::Origem, TContaPerna::Destino, 1},
}};

// A key such as "001000042" splits into branch "001" and code "000042". A null user yields empty
// text in both helpers.
std::string FilialUsuario(const TUsuario* u) {
    return u ? u->Chave.substr(0, 3) : std::string();
}
std::string CodigoUsuario(const TUsuario* u) {
    // The size is tested before the cut, since substr throws when it starts past the end of the
    // text.
    return u && u->Chave.size() > 3 ? u->Chave.substr(3) : std::string();
}

// Reads the current row of q, so call it while the query is open and has a row. The three
// arguments are column aliases, which lets one query deliver several accounts.
std::unique_ptr<TConta> Conta(TDbQuery& q, const std::string& pFilial, const std::string& pSequencia,
                              const std::string& pTipo) {
    auto conta = std::make_unique<TConta>();
    conta->Filial = q.FieldByName(pFilial).AsString();
    conta->Sequencia = q.FieldByName(pSequencia).AsString();
    conta->Tipo = TEnum::TipoContaFromStr(q.FieldByName(pTipo).AsString());
    return conta;
}

// The parts every new posting starts with: empty accounts, no update.
std::unique_ptr<TFinanceiro> NovoFinanceiro(const std::string& pChave) {
    // Both accounts exist from the start, so a path that sets only one, such as the confirmation
    // of a reinforcement, still leaves a non-null origin for Grava to test.
    auto f = std::make_unique<TFinanceiro>(Variant(pChave));
    f->ContaOrigem = f->Assume(std::make_unique<TConta>());
    f->ContaDestino = f->Assume(std::make_unique<TConta>());
    f->Update = false;
    return f;
}

// Assume gives the posting ownership of the accounts, while the members are the plain pointers
// through which they are read.
void Contas(TFinanceiro& f, std::unique_ptr<TConta> pOrigem, std::unique_ptr<TConta> pDestino) {
    f.ContaOrigem = f.Assume(std::move(pOrigem));
    f.ContaDestino = f.Assume(std::move(pDestino));
}

// A missing account becomes three empty texts, so its parameters still get a value.
void SetParamConta(TSqlAdd& sql, const char* pFil, const char* pSeq, const char* pTip, const TConta* c) {
    sql.SetParam(pFil, c ? c->Filial : std::string());
    sql.SetParam(pSeq, c ? c->Sequencia : std::string());
    sql.SetParam(pTip, c ? TEnum::TipoContaToStr(c->Tipo) : std::string());
}

// Used for NUMDOC and for DOC_ID, in the insert as well as in the condition of the update, so both
// statements cut a document the same way.
std::string Primeiros20(const std::string& pTexto) {
    return Copy(pTexto, 1, 20);
}

// The fiscal date of the transaction wins when it is set, that is above zero. Otherwise the time
// is dropped from pData: 45000.75 becomes 45000.
TDateTime DataFiscalOu(const TTransacao* t, TDateTime pData) {
    return t && t->DataFiscal.Val > 0 ? t->DataFiscal : DateOf(pData);
}

} // namespace

// pDB is used immediately and must not be null. It is kept as a plain pointer and has to outlive
// this object.
TFinanceiroSaveDAO::TFinanceiroSaveDAO(TConexaoLojaneBancoDAO* pDB)
    : DB(pDB), TransacaoBanco(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

TLojaneUtilDAO* TFinanceiroSaveDAO::Util() const {
    return GetLojaneUtilDAO(Controlador());
}

// Both legs of a posting carry the same branch, fiscal date and document, so the count may exceed
// 1; one row is enough for true.
bool TFinanceiroSaveDAO::ExisteFinanceiro(const TFinanceiro& pFinanceiro) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS QTD FROM KV_FIN WHERE CODFIL = :CODFIL AND DATFIS = :DATFIS AND DOC_ID = :DOC_ID");
    sql.SetParam("CODFIL", pFinanceiro.Filial);
    sql.SetParam("DATFIS", pFinanceiro.DataFiscal);
    sql.SetParam("DOC_ID", pFinanceiro.DocumentoID);
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

// Goes through the counts of the closing and stops at the first posting that fails. Exceptions
// raised while a posting is built, such as a missing account, also come back as tfErro.
TRetorno TFinanceiroSaveDAO::PersisteFechamentoCaixa(const TFechaCaixa* pFechaCaixa,
                                                     const TConfiguracoes* pConfiguracoes,
                                                     const TTransacao* pTransacao) {
    try {
        // Step 1.
        if (!pFechaCaixa)
            throw TKorvelException("TFinanceiroSaveDAO.PersisteFechamentoCaixa - Fechamento de caixa não informado");
        // Step 2: cash and other means only.
        for (int i = 0; i < pFechaCaixa->CaixaContagens.Count(); ++i) {
            const TContagem& contagem = *pFechaCaixa->CaixaContagens[i];
            if (contagem.TipoMeio != TEnumTipoMeio::tmOutros && contagem.TipoMeio != TEnumTipoMeio::tmMoedaCorrente &&
                contagem.TipoMeio != TEnumTipoMeio::tmMoedaEstrangeira)
                continue;
            for (bool diferenca : {false, true}) {
                // One count can give two postings, or none. Counted 100.00 with a difference of
                // -5.00 gives both; counted 0 with -5.00 gives only the difference; counted 100.00
                // with no difference gives only the first.
                if (diferenca ? contagem.ValorDiferenca() == Currency() : !(contagem.ValorContado > Currency()))
                    continue;
                auto financeiro = GetFinanceiroContagemCaixa(contagem, *pFechaCaixa, diferenca, pTransacao);
                // PersisteFinanceiro returns its errors instead of throwing, so the result is
                // turned back into an exception here to leave both loops. It has already logged
                // the message.
                if (TRetorno r = PersisteFinanceiro(*financeiro, pConfiguracoes, pTransacao); r.Tipo == tfErro)
                    throw TKorvelException(r.Mensagem);
            }
        }
    } catch (const std::exception& e) {
        return {tfErro, e.what()};
    }
    // Step 3.
    return {tfOk, "OK"};
}

// The origin is the account behind the ECF. D selects the destination and the amount: the user's
// difference account with the inverted difference, or a branch account with the counted value. The
// result is not saved yet, but its key has been drawn.
std::unique_ptr<TFinanceiro> TFinanceiroSaveDAO::GetFinanceiroContagemCaixa(const TContagem& K, const TFechaCaixa& C,
                                                                            bool D, const TTransacao* T) {
    // Step 1.
    auto f = NovoFinanceiro(C.Chave);
    // Step 2.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT DFIL.TESFIL AS FIL_FILFEC, DFIL.TESSEQ AS FIL_SEQFEC, DFIL.TESTIP AS FIL_TIPFEC,");
        sql.Add("       DFIL.FILOUT AS FIL_FILOUT, DFIL.SEQOUT AS FIL_SEQOUT, DFIL.TIPOUT AS FIL_TIPOUT,");
        sql.Add("       USU.FILDIF AS USU_FILDIF, USU.SEQDIF AS USU_SEQDIF, USU.TIPDIF AS USU_TIPDIF,");
        sql.Add("       CTAECF.CODFIL AS ECF_FILCTA, CTAECF.SEQUEN AS ECF_SEQCTA, CTAECF.TIPCTA AS ECF_TIPCTA");
        // The three tables have no join condition between them; the WHERE clause restricts each
        // one separately by branch, ECF and user. The inner joins drop the row when the ECF has no
        // account.
        sql.Add("  FROM TD_FIL DFIL CROSS JOIN TD_ECF DECF CROSS JOIN KV_USU USU");
        sql.Add(" INNER JOIN TD_COB COB ON DECF.PORECF = COB.CODTAB");
        sql.Add(" INNER JOIN KV_CTA CTAECF ON COB.FILCTA = CTAECF.CODFIL AND COB.SEQCTA = CTAECF.SEQUEN");
        sql.Add(" WHERE DFIL.CODFIL = :CODFIL AND DECF.FILECF = :CODFIL AND DECF.NUMECF = :NUMECF");
        sql.Add("   AND USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU");
        sql.SetParam("CODFIL", C.Filial);
        sql.SetParam("NUMECF", C.NumeroECF);
        sql.SetParam("FILUSU", FilialUsuario(C.Usuario));
        sql.SetParam("CODUSU", CodigoUsuario(C.Usuario));
    }
    q->Open();
    // Without a row campo returns empty text, so the account check in either branch below raises
    // an error before a posting with empty accounts can be built.
    const bool achou = !q->IsEmpty();
    auto campo = [&](const char* nome) { return achou ? q->FieldByName(nome).AsString() : std::string(); };
    auto conta = [&](const char* fil, const char* seq, const char* tip) {
        return achou ? Conta(*q, fil, seq, tip) : std::make_unique<TConta>();
    };
    // Step 3.
    auto origem = conta("ECF_FILCTA", "ECF_SEQCTA", "ECF_TIPCTA");
    std::unique_ptr<TConta> destino;
    if (D) {
        // Step 4.
        if (Trim(campo("USU_FILDIF")).empty())
            throw TKorvelException("Conta para Diferenças de Caixa não informada no cadastro do usuário [" +
                                   FilialUsuario(C.Usuario) + CodigoUsuario(C.Usuario) + "]");
        destino = conta("USU_FILDIF", "USU_SEQDIF", "USU_TIPDIF");
        f->Documento = "DIFERENÇA";
        // The sign is inverted: a difference of -5.00 is posted as 5.00, and one of 3.00 as -3.00.
        f->Valor = -K.ValorDiferenca();
    } else {
        // Step 5.
        if (Trim(campo("FIL_FILFEC")).empty())
            throw TKorvelException("Conta para Tesouraria não informada na Filial [" + C.Filial + "]");
        // The separate account applies only to tmOutros and only when the branch has one;
        // everything else goes to the treasury account.
        if (K.TipoMeio == TEnumTipoMeio::tmOutros && !Trim(campo("FIL_FILOUT")).empty())
            destino = conta("FIL_FILOUT", "FIL_SEQOUT", "FIL_TIPOUT");
        else
            destino = conta("FIL_FILFEC", "FIL_SEQFEC", "FIL_TIPFEC");
        f->Documento = "FECHAMENTO";
        f->Valor = K.ValorContado;
    }
    // The lambdas above read from the open query, so both accounts must be built before this
    // point.
    q->Close();
    Contas(*f, std::move(origem), std::move(destino));
    // Step 6.
    if (K.TipoMeio == TEnumTipoMeio::tmOutros) {
        f->Documento += " OUTROS";
        // A key of 0 has no description to look up. The text may grow past what is stored:
        // "FECHAMENTO OUTROS VALE" reaches NUMDOC as "FECHAMENTO OUTROS VA", 20 characters.
        if (K.MeioChave != 0)
            f->Documento += " " + Util()->GetDescricaoTD("TD_OUT", "DESCAR", "CODTAB", K.MeioChave);
        f->Documento = Trim(f->Documento);
    } else {
        f->Documento += " " + Util()->GetDescricaoTD("TD_MOE", "DESMOE", "CODTAB", K.MeioChave);
    }
    // Step 7.
    f->Filial = C.Filial;
    // Drawn after the account checks, so a missing account raises its error before a key is taken.
    f->Sequen = Util()->ProximoCodigo("KV_FIN", C.Filial);
    f->Data = C.DataFechamento;
    f->UnidadeDeNegocio = f->Assume(std::make_unique<TUnidadeDeNegocio>(T ? T->UnidadeDeNegociosChave : ""));
    f->CentroCusto = f->Assume(std::make_unique<TCentroCusto>("0"));
    f->Usuario = C.Usuario;
    f->FlagFinanceiro = TFlag::ttfSimples;
    f->DataFiscal = DataFiscalOu(T, C.DataFechamento);
    return f;
}

// Returns either a new posting or, for an identified reinforcement, an update of the movement that
// is still open. Both accounts are looked up first in either case, so a missing one stops the
// confirmation too.
std::unique_ptr<TFinanceiro> TFinanceiroSaveDAO::GetFinanceiroSangriaOuReforco(const TSangriaOuReforco& M) {
    // Step 1.
    auto f = NovoFinanceiro(M.Chave);
    // Step 2.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT CTACAI.CODFIL AS CAI_FILCTA, CTACAI.SEQUEN AS CAI_SEQCTA, CTACAI.TIPCTA AS CAI_TIPCTA,");
        sql.Add("       CTAECF.CODFIL AS ECF_FILCTA, CTAECF.SEQUEN AS ECF_SEQCTA, CTAECF.TIPCTA AS ECF_TIPCTA");
        sql.Add("  FROM TD_CAI CAI");
        sql.Add(" INNER JOIN KV_CTA CTACAI ON CAI.FILCAI = CTACAI.CODFIL AND CAI.SEQCAI = CTACAI.SEQUEN");
        sql.Add(" CROSS JOIN TD_ECF ECF");
        sql.Add(" INNER JOIN TD_COB COB ON ECF.PORECF = COB.CODTAB");
        sql.Add(" INNER JOIN KV_CTA CTAECF ON COB.FILCTA = CTAECF.CODFIL AND COB.SEQCTA = CTAECF.SEQUEN");
        sql.Add(" WHERE CAI.CODTAB = :CODTAB AND ECF.FILECF = :FILECF AND ECF.NUMECF = :NUMECF");
        sql.SetParam("CODTAB", M.CodigoCaixa);
        sql.SetParam("FILECF", M.Filial);
        sql.SetParam("NUMECF", M.NumeroECF);
    }
    q->Open();
    // Without both accounts the posting would move money out of no account into none.
    if (q->IsEmpty())
        throw TKorvelException("Conta para Sangria/Reforço não localizada: código de caixa [" +
                               std::to_string(M.CodigoCaixa) + "], ECF [" + M.Filial + "-" + M.NumeroECF + "]");
    auto contaCaixa = Conta(*q, "CAI_FILCTA", "CAI_SEQCTA", "CAI_TIPCTA");
    auto contaECF = Conta(*q, "ECF_FILCTA", "ECF_SEQCTA", "ECF_TIPCTA");
    q->Close();

    if (M.Uso == TEnumUsoCaixa::ucReforco && M.Identificada) {
        // Step 3: confirms the open transit leg of the withdrawal.
        TSangriaOuReforcoLoadQueryDAO abertos(M.Documento, TransacaoBanco);
        if (abertos.List->Count() == 0)
            throw TKorvelException("Reforço não localizado: " + M.Documento);
        // The first open movement supplies branch, key, document and amount. The amount must come
        // from there and not from M, because the UPDATE in Grava finds its row by DOC_ID and
        // VLRMOV.
        const TSangriaOuReforco& aberto = *(*abertos.List)[0];
        f->Update = true;
        f->Filial = aberto.Filial;
        f->Sequen = aberto.Sequenciador;
        f->Documento = aberto.Documento;
        f->DocumentoID = aberto.Documento;
        f->Valor = aberto.Valor;
        // This flag makes Grava execute once, whatever the type of the empty origin account.
        f->FlagFinanceiro = TFlag::tfReforcoConfirmado;
        // The update writes this account into FILNUM, SEQNUM and TIPNUM, so the ECF account takes
        // the place of the transit account there.
        f->ContaDestino = f->Assume(std::move(contaECF));
        f->UsuarioRecebimento = M.Usuario;
        f->DataRecebimento = M.Data;
        f->Observacao = M.Historico;
        return f;
    }
    // Step 4.
    if (contaCaixa->Tipo != TEnumTipoConta::ttfGerencial)
        Contas(*f, std::move(contaECF), std::move(contaCaixa));
    else
        Contas(*f, std::move(contaCaixa), std::move(contaECF));
    f->Filial = M.Filial;
    f->Sequen = Util()->ProximoCodigo("KV_FIN", M.Filial);
    f->Data = M.Data;
    // Stored without sign, so -50.00 becomes 50.00. The leg adds the direction later: in a two-leg
    // posting the origin gets -50.00 and the destination 50.00.
    f->Valor = M.Valor < Currency() ? -M.Valor : M.Valor;
    f->UnidadeDeNegocio = f->Assume(std::make_unique<TUnidadeDeNegocio>(std::to_string(M.UnidadeDeNegociosChave)));
    f->CentroCusto = f->Assume(std::make_unique<TCentroCusto>("0"));
    f->Observacao = M.Historico;
    f->ChaveTransacao = M.Identificacao;
    f->DataFiscal = M.DataFiscal;
    f->Usuario = M.Usuario;
    // An identified movement is routed through the transit account when it is written in two legs;
    // ttfSimples sends the second leg straight to the destination.
    f->FlagFinanceiro = M.Identificada ? TFlag::tfReforcoSangria : TFlag::ttfSimples;
    f->Documento = M.Documento;
    f->DocumentoID = M.Documento;
    return f;
}

// Posts from the account configured for bonus redemption to the account behind the ECF. The
// posting starts without a key text because the credit gives it none; Sequen is drawn only after
// the accounts have been found.
std::unique_ptr<TFinanceiro> TFinanceiroSaveDAO::GetFinanceiroResgateBonus(const TContaCorrente& E,
                                                                           const TTransacao& T) {
    // Step 1.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT DCTA.FILCTA AS CTA_FILDIF, DCTA.SEQCTA AS CTA_SEQDIF, DCTA.TIPCTA AS CTA_TIPDIF,");
        sql.Add("       CTAECF.CODFIL AS ECF_FILCTA, CTAECF.SEQUEN AS ECF_SEQCTA, CTAECF.TIPCTA AS ECF_TIPCTA");
        sql.Add("  FROM TD_CTA DCTA CROSS JOIN TD_ECF ECF");
        sql.Add(" INNER JOIN TD_COB COB ON ECF.PORECF = COB.CODTAB");
        sql.Add(" INNER JOIN KV_CTA CTAECF ON COB.FILCTA = CTAECF.CODFIL AND COB.SEQCTA = CTAECF.SEQUEN");
        sql.Add(" WHERE DCTA.CFGCOL = 'RESGATE_BONUS' AND ECF.FILECF = :FILECF AND ECF.NUMECF = :NUMECF");
        sql.SetParam("FILECF", T.Filial);
        sql.SetParam("NUMECF", T.NumeroECF);
    }
    q->Open();
    if (q->IsEmpty())
        throw TKorvelException("Conta para Resgate de Bônus não localizada: ECF [" + T.Filial + "-" + T.NumeroECF +
                               "]");
    // Step 2.
    auto f = NovoFinanceiro("");
    Contas(*f, Conta(*q, "CTA_FILDIF", "CTA_SEQDIF", "CTA_TIPDIF"),
           Conta(*q, "ECF_FILCTA", "ECF_SEQCTA", "ECF_TIPCTA"));
    q->Close();
    f->Filial = T.Filial;
    f->Sequen = Util()->ProximoCodigo("KV_FIN", T.Filial);
    f->Data = T.Fim;
    // The amount ends up zero or negative whatever the sign of the credit: 50.00 and -50.00 both
    // give -50.00.
    f->Valor = E.Valor < Currency() ? E.Valor : -E.Valor;
    f->UnidadeDeNegocio = f->Assume(std::make_unique<TUnidadeDeNegocio>(T.UnidadeDeNegociosChave));
    f->CentroCusto = f->Assume(std::make_unique<TCentroCusto>("0"));
    f->Usuario = T.Usuario;
    f->FlagFinanceiro = TFlag::ttfSimples;
    f->Documento = "RESGATE DE BÔNUS";
    f->DataFiscal = DataFiscalOu(&T, T.Fim);
    return f;
}

TRetorno TFinanceiroSaveDAO::PersisteSangriaOuReforco(TSangriaOuReforco& pMovimento,
                                                      const TConfiguracoes* pConfiguracoes,
                                                      const TTransacao* pTransacao) {
    // The movement owns the posting through FinanceiroGerado, and Financeiro only points to it, so
    // the two are set together. The lookup runs outside PersisteFinanceiro, so its exceptions
    // reach the caller and are not turned into tfErro.
    pMovimento.FinanceiroGerado = GetFinanceiroSangriaOuReforco(pMovimento);
    pMovimento.Financeiro = pMovimento.FinanceiroGerado.get();
    return PersisteFinanceiro(*pMovimento.Financeiro, pConfiguracoes, pTransacao);
}

TRetorno TFinanceiroSaveDAO::PersisteResgateBonus(const TContaCorrente& pCredito, TTransacao& pTransacao) {
    // The posting stays with the transaction after saving. No configuration is passed on, which
    // means the redemption account must be of type ttfGerencial: a two-leg posting would raise an
    // error in SetParamFinanceiro.
    pTransacao.BonusFinanceiro = GetFinanceiroResgateBonus(pCredito, pTransacao);
    return PersisteFinanceiro(*pTransacao.BonusFinanceiro, nullptr, &pTransacao);
}

TRetorno TFinanceiroSaveDAO::PersisteFinanceiro(TFinanceiro& pFinanceiro, const TConfiguracoes* pConfiguracoes,
                                                const TTransacao* pTransacao) {
    try {
        // Grava signals failure only by throwing, so the lambda has nothing but success to report
        // and the error text is built in the handler.
        GravaSobPontoDeSalvamento(Conn, [&] {
            Grava(pFinanceiro, pConfiguracoes, pTransacao);
            return TRetorno{tfOk, {}};
        });
        return {tfOk, {}};
    } catch (const std::exception& e) {
        TRetorno r{tfErro, "Erro ao gravar Financeiro" + pFinanceiro.Chave + ":" + e.what()};
        GravaLog(r.Mensagem, true);
        return r;
    }
}

// Prepares one statement, update or insert, and executes it once or twice. It may change
// FlagFinanceiro on the caller's object.
void TFinanceiroSaveDAO::Grava(TFinanceiro& P, const TConfiguracoes* G, const TTransacao* T) {
    // Step 1.
    const std::unique_ptr<TConta> transito = Util()->GetContaTransito(P.Filial);
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), true);
    // Step 2.
    if (P.Update) {
        // The condition limits the update to a row still flagged 'A' with the same document and
        // amount. A new note goes above the existing one, separated by a line break; if there was
        // none, it stands alone.
        sql.Add("UPDATE KV_FIN SET FLGFIN = :FLGFIN, FILUSU_REC = :FILUSU_REC, CODUSU_REC = :CODUSU_REC,");
        sql.Add("       FILREC = :FILREC, DATREC = :DATREC, FILNUM = :FILNUM, SEQNUM = :SEQNUM, TIPNUM = :TIPNUM,");
        sql.Add("       NUMECF = :NUMECF, TRN_ID = :TRN_ID,");
        sql.Add(
            "       OBSERV = CASE WHEN OBSERV IS NULL THEN :OBSERV ELSE :OBSERV || CHR(13) || CHR(10) || OBSERV END");
        sql.Add(" WHERE DOC_ID = :DOC_ID AND VLRMOV = :VLRMOV AND FLGFIN = 'A'");
    } else {
        std::string colunas, valores;
        for (const char* c : ColunasInsert) {
            colunas += (colunas.empty() ? "" : ", ") + std::string(c);
            valores += (valores.empty() ? ":" : ", :") + std::string(c);
        }
        sql.Add("INSERT INTO KV_FIN (" + colunas + ")");
        sql.Add(" VALUES (" + valores + ")");
    }
    sql.MoveToQuery();
    auto executa = [&](int pPerna) {
        // The legs share the query, so the values of the previous one are cleared before the next
        // is bound.
        sql.ClearValueParam();
        SetParamFinanceiro(TransacaoBanco, sql, P, G, transito.get(), pPerna, T);
        q->ExecSQL();
    };
    // Step 3.
    if (P.ContaOrigem && P.ContaOrigem->Tipo == TEnumTipoConta::ttfGerencial &&
        P.FlagFinanceiro != TFlag::tfReforcoConfirmado) {
        // A management account as origin needs no balancing pair: a single row holds the origin in
        // the GER columns and the destination in the NUM columns.
        executa(2);
    } else if (P.FlagFinanceiro == TFlag::tfReforcoConfirmado) {
        // For an update SetParamFinanceiro does not look at the leg number; 1 is the transit leg
        // being confirmed.
        executa(1);
    } else {
        // The origin leg has to be written before the flag changes. An identified withdrawal of
        // 200.00 gives -200.00 on the origin with tfReforcoSangria, then 200.00 on the transit
        // account with tfReforcoEmAberto, which leaves the second row open for a later
        // confirmation.
        executa(0);
        if (P.FlagFinanceiro == TFlag::tfReforcoSangria)
            P.FlagFinanceiro = P.Update ? TFlag::tfReforcoConfirmado : TFlag::tfReforcoEmAberto;
        executa(1);
    }
}

// Binds the parameters of one execution. The two branches fill what only the update or only the
// insert names, and the lines after them fill what both share.
void TFinanceiroSaveDAO::SetParamFinanceiro(TTransacaoBancoDAO*, TSqlAdd& sql, const TFinanceiro& P,
                                            const TConfiguracoes* G, const TConta* R, int pPerna, const TTransacao* T) {
    if (P.Update) {
        sql.SetParam("FILREC", P.Filial);
        sql.SetParam("DATREC", P.DataRecebimento, true);
        SetParamConta(sql, "FILNUM", "SEQNUM", "TIPNUM", P.ContaDestino);
        sql.SetParam("VLRMOV", P.Valor);
        sql.SetParam("FILUSU_REC", FilialUsuario(P.UsuarioRecebimento));
        sql.SetParam("CODUSU_REC", CodigoUsuario(P.UsuarioRecebimento));
    } else {
        // The checked access raises an exception for a leg number outside 0 to 2.
        const TPerna& perna = Pernas.at(static_cast<size_t>(pPerna));
        const bool simples = P.FlagFinanceiro == TFlag::ttfSimples;
        // Resolves an account only when the current leg asks for it, so a missing configuration or
        // transit account does not disturb a leg that has no use for it.
        auto conta = [&](TContaPerna c) -> const TConta* {
            switch (c) {
            case TContaPerna::Origem:
                return P.ContaOrigem;
            case TContaPerna::Destino:
                return P.ContaDestino;
            case TContaPerna::Gerencial:
                // Two legs meet in the configuration's management account.
                if (!G)
                    throw TKorvelException("Configurações não informadas para o lançamento em duas pernas");
                return G->contaTrn.get();
            case TContaPerna::DestinoOuTransito:
                if (simples)
                    return P.ContaDestino;
                if (!R || Trim(R->Filial).empty())
                    throw TKorvelException("Conta em trânsito não localizada");
                if (Trim(R->Sequencia).empty())
                    throw TKorvelException("Conta em trânsito não configurada");
                return R;
            case TContaPerna::Nenhuma:
                break;
            }
            return nullptr;
        };
        sql.SetParam("CODFIL", P.Filial);
        // The origin leg holds the key in SEQUEN, while the second leg leaves SEQUEN empty and
        // holds the same key in SEQTRN. With key "000123" that value links the pair.
        sql.SetParam("SEQUEN", perna.Sequen ? P.Sequen : std::string());
        sql.SetParam("SEQTRN", perna.SeqTrn ? P.Sequen : std::string());
        SetParamConta(sql, "FILNUM", "SEQNUM", "TIPNUM", conta(perna.Num));
        SetParamConta(sql, "FILGER", "SEQGER", "TIPGER", conta(perna.Ger));
        // Leg 0 inverts the amount and leg 1 keeps it, so a pair adds up to zero. Leg 2 also keeps
        // the sign it was given, which is how a bonus redemption stays negative.
        sql.SetParam("VLRMOV", perna.Sinal < 0 ? -P.Valor : P.Valor);
        sql.SetParam("DATOPE", P.Data, true);
        sql.SetParam("CODCTR", StrParaInt(P.UnidadeDeNegocio ? P.UnidadeDeNegocio->Chave : std::string()));
        sql.SetParam("CODCUS", StrParaInt(P.CentroCusto ? P.CentroCusto->Chave : std::string()));
        sql.SetParam("NUMDOC", Primeiros20(P.Documento));
        sql.SetParam("CHVTRN", P.ChaveTransacao);
        sql.SetParam("CODMOE", 0);
        sql.SetParam("DATFIS", P.DataFiscal, true);
        sql.SetParam("SIGNAT", 0);
        sql.SetParam("FILCHR", P.Cheque ? P.Cheque->Filial : std::string());
        sql.SetParam("SEQCHR", P.Cheque ? P.Cheque->Sequen : std::string());
        sql.SetParam("FILCCC", P.ContaCorrente ? P.ContaCorrente->Filial : std::string());
        sql.SetParam("SEQCCC", P.ContaCorrente ? P.ContaCorrente->Sequen : std::string());
        sql.SetParam("ORILAN", "C");
        sql.SetParam("FILUSU", FilialUsuario(P.Usuario));
        sql.SetParam("CODUSU", CodigoUsuario(P.Usuario));
        sql.SetParam("FILREC", std::string());
    }
    // Read at each execution, so the second leg picks up the flag that Grava changed after the
    // first.
    sql.SetParam("FLGFIN", TEnum::FlagFinanceiroToStr(P.FlagFinanceiro));
    sql.SetParam("NUMECF", T ? T->NumeroECF : std::string());
    // Without a transaction the column gets a typed null, not 0, which would look like a real
    // identifier.
    if (T)
        sql.SetParam("TRN_ID", static_cast<long long>(T->IdNoServidor));
    else
        SetParamColuna(sql, "TRN_ID", V::Nulo<long long>());
    sql.SetParam("DOC_ID", Primeiros20(P.DocumentoID));
    sql.SetParam("OBSERV", P.Observacao);
}
