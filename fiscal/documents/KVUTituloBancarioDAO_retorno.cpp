// The bank returns of the title DAO: header, batch and detail rows of a return file as read.
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "fiscal/documents/KVURetornoBancario.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

#include <functional>

namespace {

// Stores a bank return already read into memory as one header row in KV_HTB, one batch row in
// KV_LTB and one row per title in KV_RTB. PersisteRetornoBancario checks the whole object and then
// runs the three steps in that order. The header must come first, because it assigns the return's
// sequence when there is none, and the other two write it as SEQARQ. Each step runs inside Etapa,
// which puts the name of the table in front of an error. ValidaCodigoRetornoCobranca is
// independent of this path and examines the table of return codes.
constexpr const char* PrefixoRetorno = "Erro ao gravar Retorno Bancário:";

// A step's statements under a savepoint of the caller's transaction, so that the rows of the steps before stay;
// a failure raised again under the step's prefix.
void Etapa(TDbConnection* pConn, const char* pPrefixo, const std::function<void()>& pEtapa) {
    try {
        GravaSobPontoDeSalvamento(pConn, [&] {
            // A step signals failure only by throwing, so reaching the line after it means success
            // and a fixed result can be returned.
            pEtapa();
            return TRetorno{tfOk, {}};
        });
    } catch (const std::exception& e) {
        // Only the message text survives the new exception. With the outer method, a failed insert
        // reads as the general prefix, then the step's prefix, then the original message.
        throw TKorvelException(pPrefixo + std::string(e.what()));
    }
}

// What the header, the batch and each detail row need; checked before the first insert.
void ValidaRetorno(const TRetornoBancario& r) {
    // The order matters: the account must be known to exist before its holder is read.
    if (!r.ContaBancaria)
        throw TKorvelException("Conta bancária do retorno não informada.");
    if (!r.ContaBancaria->Titular())
        throw TKorvelException("Titular da conta bancária não informado.");
    // All titles are checked up front, so a missing payer in the last one stops the return before
    // the header is written. A return without titles passes and stores only header and batch.
    for (const auto& t : r.TitulosBancario)
        if (!t->Sacado())
            throw TKorvelException("Sacado do título " + t->Chave + " não informado.");
}

// The columns of the header and of the batch that name the account and its holder.
void ParametrosConta(TSqlAdd& sql, const TContaBancaria& c) {
    // Dereferences the holder without a test and so depends on ValidaRetorno having run.
    sql.SetParam("CBANCO", c.CodigoBanco());
    sql.SetParam("CODAGE", c.NumeroAgencia);
    sql.SetParam("DIGAGE", c.DigitoAgencia);
    sql.SetParam("COD_CC", c.ContaCorrente);
    // The account digit comes from DigitoContaCorrenteCalc, not from the field
    // DigitoContaCorrente; the detail rows use the same call and should stay in step.
    sql.SetParam("DIG_CC", c.DigitoContaCorrenteCalc());
    sql.SetParam("CONVEN", Copy(c.CodigoConvenio, 1, 20));
    sql.SetParam("DOCEMP", c.Titular()->Documento);
    // Longer names are cut to 30 characters and the agreement code to 20, without an error.
    sql.SetParam("NOMEMP", Copy(c.Titular()->RazaoSocial, 1, 30));
    sql.SetParam("TIPDOC", TEnum::TipoParceiroToInt(c.Titular()->TipoPessoa));
}

// The title's key when it has the form branch "/" sequence, else empty (stored as NULL).
std::string IdentificacaoEmpresa(const TTituloBancario& t) {
    const std::string chave = Trim(t.Chave);
    // The fourth character must be the slash and something must follow it: "001/42" is accepted,
    // while "1/42" and "001/" are not.
    if (Length(chave) >= 5 && Copy(chave, 4, 1) == "/")
        return Copy(t.Chave, 1, 25);
    return std::string();
}

} // namespace

// The object is not const because the header step may give it a sequence. If a later step fails,
// the rows of earlier steps are still in the caller's transaction, so the caller has to decide
// whether to roll back.
void TTituloBancarioDAO::PersisteRetornoBancario(TRetornoBancario& pRetornoBancario) {
    try {
        // Runs inside the try, so validation messages get the same general prefix as database
        // errors.
        ValidaRetorno(pRetornoBancario);
        PersisteHeaderRetorno(pRetornoBancario);
        PersisteLoteRetorno(pRetornoBancario);
        PersisteDetalheRetorno(pRetornoBancario, pRetornoBancario.TitulosBancario);
    } catch (const std::exception& e) {
        throw TKorvelException(PrefixoRetorno + std::string(e.what()));
    }
}

void TTituloBancarioDAO::PersisteHeaderRetorno(TRetornoBancario& r) {
    Etapa(FDB->Conn(), "Erro ao incluir na tabela de \"KV_HTB - Header do Arquivo de Retorno Bancário\":", [&] {
        // A sequence already present is kept. One assigned here stays in the object even if the
        // insert fails, so a second attempt with the same object uses the same number.
        if (Trim(r.Sequen()).empty())
            r.SetSequen(GetLojaneUtilDAO(Controlador)->GetProximaSequenKV_HTB());
        const TContaBancaria& c = *r.ContaBancaria;
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), false);
        // The column list and the VALUES list must keep the same order. Several columns, such as
        // TIPENV and QTDREG, are named but receive no value in this step.
        sql.Add("INSERT INTO KV_HTB (CODFIL, SEQUEN, CBANCO, TIPDOC, DOCEMP, CONVEN, CODAGE, DIGAGE, COD_CC, DIG_CC,");
        sql.Add("                    DIGA_C, NOMEMP, NOMBCO, TIPENV, DATGER, CODARQ, LAYARQ, DENARQ, CAMEMP, IDEVAN,");
        sql.Add("                    TIPSER, OCOCSP, QTDLOT, QTDREG, QTDCPC)");
        sql.Add(" VALUES (:CODFIL, :SEQUEN, :CBANCO, :TIPDOC, :DOCEMP, :CONVEN, :CODAGE, :DIGAGE, :COD_CC, :DIG_CC,");
        sql.Add("         :DIGA_C, :NOMEMP, :NOMBCO, :TIPENV, :DATGER, :CODARQ, :LAYARQ, :DENARQ, :CAMEMP, :IDEVAN,");
        sql.Add("         :TIPSER, :OCOCSP, :QTDLOT, :QTDREG, :QTDCPC)");
        sql.SetParam("CODFIL", r.Filial());
        sql.SetParam("SEQUEN", r.Sequen());
        ParametrosConta(sql, c);
        // Converted to upper case first and then cut to 30 characters.
        sql.SetParam("NOMBCO", Copy(UpperCase(c.NomeBanco), 1, 30));
        // TDate takes only the day, so the time at which the file was generated is not stored.
        sql.SetParam("DATGER", TDate(r.DataGeracaoArquivo), true);
        sql.SetParam("CODARQ", r.NumeroArquivo);
        q->ExecSQL();
    });
}

// Writes a single batch for the whole return. It relies on the header step having left a sequence
// in the object.
void TTituloBancarioDAO::PersisteLoteRetorno(TRetornoBancario& r) {
    Etapa(FDB->Conn(), "Erro ao incluir na tabela de \"KV_LTB - Lote do Arquivo de Retorno Bancário\":", [&] {
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO KV_LTB (CODFIL, SEQARQ, CBANCO, CODLOT, LAYLOT, TIPDOC, DOCEMP, CONVEN, CODAGE, DIGAGE,");
        sql.Add("                    COD_CC, DIG_CC, DIGA_C, NOMEMP, INFOR1, INFOR2, SEQRET, DATGRA, DATCRE, QTDREG,");
        sql.Add("                    QTDTCS, VLRTCS, QTDTCV, VLRTCV, QTDTCO, QTDTCA, QTDTCD, VLRTCD, NUMAVI)");
        sql.Add(" VALUES (:CODFIL, :SEQARQ, :CBANCO, :CODLOT, :LAYLOT, :TIPDOC, :DOCEMP, :CONVEN, :CODAGE, :DIGAGE,");
        sql.Add("         :COD_CC, :DIG_CC, :DIGA_C, :NOMEMP, :INFOR1, :INFOR2, :SEQRET, :DATGRA, :DATCRE, :QTDREG,");
        sql.Add("         :QTDTCS, :VLRTCS, :QTDTCV, :VLRTCV, :QTDTCO, :QTDTCA, :QTDTCD, :VLRTCD, :NUMAVI)");
        sql.SetParam("CODFIL", r.Filial());
        sql.SetParam("SEQARQ", r.Sequen());
        // The detail rows carry the same fixed batch number, which ties them to this row.
        sql.SetParam("CODLOT", 1);
        ParametrosConta(sql, *r.ContaBancaria);
        // The same file number that the header stores in CODARQ.
        sql.SetParam("SEQRET", r.NumeroArquivo);
        sql.SetParam("DATGRA", TDate(r.DataGeracaoArquivo), true);
        sql.SetParam("DATCRE", TDate(r.DataCredito), true);
        q->ExecSQL();
    });
}

// Takes the titles as a separate list, but ValidaRetorno looked only at the list inside the
// return. A caller passing another list must make sure that each title has a payer.
void TTituloBancarioDAO::PersisteDetalheRetorno(TRetornoBancario& r, const TKorvelList<TTituloBancario>& pTitulos) {
    Etapa(FDB->Conn(), "Erro ao incluir na tabela de \"KV_RTB - Detalhe do Arquivo de Retorno Bancário\":", [&] {
        const TContaBancaria& c = *r.ContaBancaria;
        // One statement, prepared once and run per title.
        auto q = FDB->NewQuery();
        q->SetAutoPrepare(true);
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO KV_RTB (CODFIL, SEQARQ, CBANCO, CODLOT, SEQREG, CODMOV, CODAGE, DIGAGE, COD_CC, DIG_CC,");
        sql.Add("                    DIGA_C, NOSNUM, CARTEI, NUMDOC, DATVEN, VLRTIT, BCOCOB, AGECOB, DIGACC, IDEEMP,");
        sql.Add("                    CODMOE, TIPDOC, DOCCLI, NOMCLI, NUMCON, VLRTAR, MOTOCO, ACRESC, VLRDES, VLRABT,");
        sql.Add("                    VLRIOF, VLRPAG, VLRCRE, VLRO_D, VLRO_C, DATOCO, DATCRE, CODO_S, DATO_S, VLRO_S,");
        sql.Add("                    COMO_S, BCOCOR, NUMCOR, FLGEST, CODERR, DESRET, FLGNEW)");
        sql.Add(" VALUES (:CODFIL, :SEQARQ, :CBANCO, :CODLOT, :SEQREG, :CODMOV, :CODAGE, :DIGAGE, :COD_CC, :DIG_CC,");
        sql.Add("         :DIGA_C, :NOSNUM, :CARTEI, :NUMDOC, :DATVEN, :VLRTIT, :BCOCOB, :AGECOB, :DIGACC, :IDEEMP,");
        sql.Add("         :CODMOE, :TIPDOC, :DOCCLI, :NOMCLI, :NUMCON, :VLRTAR, :MOTOCO, :ACRESC, :VLRDES, :VLRABT,");
        sql.Add("         :VLRIOF, :VLRPAG, :VLRCRE, :VLRO_D, :VLRO_C, :DATOCO, :DATCRE, :CODO_S, :DATO_S, :VLRO_S,");
        sql.Add("         :COMO_S, :BCOCOR, :NUMCOR, :FLGEST, :CODERR, :DESRET, :FLGNEW)");
        // The text stays as it is for every title: its parameters are found without comparing it again.
        TSqlAdd::TParamRun valores(sql);
        // Numbers the rows in list order and restarts in each call: three titles get 1, 2 and 3.
        int seqreg = 0;
        for (const auto& t : pTitulos) {
            // Drops the values of the title before, so none can carry over into this row. For that
            // reason the account's values, equal for all titles, are set again inside the loop.
            sql.ClearValueParam();
            sql.SetParam("CODFIL", r.Filial());
            sql.SetParam("SEQARQ", r.Sequen());
            sql.SetParam("CBANCO", c.CodigoBanco());
            sql.SetParam("CODLOT", 1);
            sql.SetParam("SEQREG", ++seqreg);
            sql.SetParam("CODAGE", c.NumeroAgencia);
            sql.SetParam("DIGAGE", c.DigitoAgencia);
            sql.SetParam("COD_CC", c.ContaCorrente);
            sql.SetParam("DIG_CC", c.DigitoContaCorrenteCalc());
            sql.SetParam("DIGA_C", 0);
            sql.SetParam("CARTEI", IntToStr(c.CodigoCarteira));
            sql.SetParam("NOSNUM", Copy(t->NossoNumero(), 1, 20));
            // A key that is not in the branch and sequence form does not stop the row: the title
            // is stored without its identification.
            sql.SetParam("IDEEMP", IdentificacaoEmpresa(*t));
            sql.SetParam("NUMDOC", t->NumeroDocumento);
            sql.SetParam("CODMOV", t->CodigoOcorrencia);
            sql.SetParam("DATOCO", TDate(t->DataOcorrencia), true);
            sql.SetParam("DESRET", t->DescricaoOcorrencia);
            sql.SetParam("FLGNEW", t->SituacaoDeRetorno);
            sql.SetParam("MOTOCO", Copy(t->CodigoMotivoOcorrencia, 1, 10));
            // Only a paid title has a credit date: its own, else the day of the occurrence.
            const TDateTime credito = t->SituacaoDeRetorno != "P" ? TDateTime()
                                      : t->DataCredito.Val > 0    ? t->DataCredito
                                                                  : t->DataOcorrencia;
            // A title in situation "P" with no credit date and an occurrence on the 10th is stored
            // with the 10th. In any other situation the date stays unset, even if the title
            // carries one.
            sql.SetParam("DATCRE", TDate(credito), true);
            sql.SetParam("DATVEN", TDate(t->DataVencimento), true);
            sql.SetParam("VLRTIT", t->ValorDocumento);
            // The total of three amounts: interest 10, other credits 2 and other expenses 3 give
            // 15. The last two are also stored on their own in VLRO_C and VLRO_D, so adding those
            // columns to ACRESC would count them twice.
            sql.SetParam("ACRESC", t->ValorMoraJuros + t->ValorOutrosCreditos + t->ValorOutrasDespesas);
            sql.SetParam("VLRDES", t->ValorDesconto);
            sql.SetParam("VLRABT", t->ValorAbatimento);
            sql.SetParam("VLRCRE", t->ValorRecebido);
            sql.SetParam("VLRPAG", t->ValorPago);
            sql.SetParam("VLRTAR", t->ValorDespesaCobranca);
            sql.SetParam("VLRIOF", t->ValorIOF);
            sql.SetParam("VLRO_D", t->ValorOutrasDespesas);
            sql.SetParam("VLRO_C", t->ValorOutrosCreditos);
            sql.SetParam("DOCCLI", t->Sacado()->Documento);
            // The payer's name is cut to 40 characters, unlike the holder's, which is cut to 30.
            sql.SetParam("NOMCLI", Copy(t->Sacado()->RazaoSocial, 1, 40));
            sql.SetParam("TIPDOC", TEnum::TipoParceiroToInt(t->Sacado()->TipoPessoa));
            sql.SetParam("FLGEST", "E");
            sql.SetParam("CODMOE", 9);
            sql.SetParam("CODERR", 0);
            // A failure here leaves the loop and ends the step. The details share one savepoint,
            // so the rows of the titles before it do not remain either.
            q->ExecSQL();
        }
    });
}

// Tells whether the return codes are configured: the query names nine codes and the count must
// reach at least nine. With one row per code and a single FLGNEW left null, the count is 8 and the
// result false.
bool TTituloBancarioDAO::ValidaCodigoRetornoCobranca() {
    auto q = AbreConsultaLojane(FDB, [](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS QTD FROM TD_RET");
        sql.Add(" WHERE CODTAB IN (3, 6, 9, 17, 23, 24, 25, 26, 30) AND FLGNEW IS NOT NULL");
    });
    return q->FieldByName("QTD").AsInteger() > 8;
}
