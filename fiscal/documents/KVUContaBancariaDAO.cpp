/*
 * Looks up the bank account a title is issued from and keeps the data that goes with it:
 * remittance counters, return codes and rejection reasons. The load runs one joined query with
 * optional filters, copies its first row into a TContaBancaria and, when a holder's branch is
 * given, fetches the holder through the partner and address DAOs, which must have been set by
 * then. The updates and the insert each build their statement and run it on the shared connection.
 * Bank, agency and account codes pass through the same padding helpers throughout, so a caller may
 * give them with or without leading zeros.
 */
#include "fiscal/documents/KVUContaBancariaDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/KVUEnumeradores.h"

#include <exception>

namespace {

// Key columns as the back office pads them: trimmed, then filled on the left with "0".
std::string Banco(const std::string& v) {
    // "1" and " 001 " both become "001"; an empty code becomes "000".
    return PreencheEsquerda(Trim(v), U'0', 3);
}
std::string Agencia(const std::string& v) {
    // "123" becomes "00123".
    return PreencheEsquerda(Trim(v), U'0', 5);
}
std::string Conta(const std::string& v) {
    // "45678" becomes "0000045678".
    return PreencheEsquerda(Trim(v), U'0', 10);
}

} // namespace

TContaBancariaDAO::TContaBancariaDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

// Defined here because the header only forward-declares the partner and address DAOs, and
// destroying their unique_ptr needs the complete types.
TContaBancariaDAO::~TContaBancariaDAO() = default;

TParceiroDAO* TContaBancariaDAO::ParceiroDAO() const {
    // Checked on use and not in the constructor, so an account loaded without a holder needs
    // neither DAO.
    if (!FParceiroDAO)
        throw TKorvelException("Propriedade ParceiroDAO não configurada para o objeto da classe TContaBancariaDAO.");
    return FParceiroDAO.get();
}

void TContaBancariaDAO::SetParceiroDAO(std::unique_ptr<TParceiroDAO> Value) {
    // Takes ownership and destroys the DAO held before, so a pointer obtained earlier from
    // ParceiroDAO() must not be kept across this call.
    FParceiroDAO = std::move(Value);
}

TEnderecoDAO* TContaBancariaDAO::EnderecoDAO() const {
    if (!FEnderecoDAO)
        throw TKorvelException("Propriedade EnderecoDAO não configurada para o objeto da classe TContaBancariaDAO.");
    return FEnderecoDAO.get();
}

void TContaBancariaDAO::SetEnderecoDAO(std::unique_ptr<TEnderecoDAO> Value) {
    // The DAO held before is destroyed here too, and pointers to it become invalid.
    FEnderecoDAO = std::move(Value);
}

std::unique_ptr<TContaBancaria>
TContaBancariaDAO::CarregaContaBancaria(const std::string& pCodigoBanco, const std::string& pNumeroAgencia,
                                        const std::string& pNumeroContaCorrente, int pCodigoCarteira,
                                        const std::string& pCodFilTitular, const std::string& pCodigoCedente,
                                        const std::string& pCodigoConvenio, const std::string& pApelidoCarteiraBanco,
                                        const std::string& pCodigoCarteiraBanco) {
    // The optional clauses are added one by one, then the parameters are set. A filter's clause
    // and its parameter must agree on the padding width, 3, 5, 10 or 20, or equal codes stop
    // matching.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CTB.FILCTA, CTB.SEQCTA, CTB.CODBCO, CTB.NUMAGE, CTB.DIGAGE, CTB.CTACRR, CTB.DIGCRR,");
        sql.Add("       CTB.NUMAGE_NOSNUM, CTB.DIGAGE_NOSNUM, DCOB.CODCCB, DCOB.TIPCOB, BXC.CODCNV, BXC.SEQREM,");
        sql.Add(
            "       BXC.CODCED, BXC.CODMOD, BXC.CODTRA, BXC.LAYREM, BXC.CODGER, CCB.TIPDOC, CCB.FRMCAD, CCB.EMIBLQ,");
        sql.Add(
            "       CCB.CARBCO, CCB.CARCCB, CCB.LOCPAG, CRB.APECRB, DBCO.NBANCO AS NOMBCO, DBCO.PRXREM, BXC.LAYBOL,");
        sql.Add("       CCB.DTRBLQ");
        sql.Add("  FROM KV_CTB CTB");
        sql.Add("  JOIN TD_COB DCOB ON CTB.TIPCTA = DCOB.TIPCTA AND CTB.FILCTA = DCOB.FILCTA");
        sql.Add("                  AND CTB.SEQCTA = DCOB.SEQCTA AND CTB.TIPCTB = DCOB.TIPCTB");
        sql.Add("  JOIN KV_CTBXCCB BXC ON BXC.CODBCO = CTB.CODBCO AND BXC.NUMAGE = CTB.NUMAGE");
        sql.Add("                     AND BXC.CTACRR = CTB.CTACRR AND BXC.CODCCB = DCOB.CODCCB");
        sql.Add("  JOIN KV_CCB CCB ON CCB.CODBCO = BXC.CODBCO AND CCB.CODCCB = BXC.CODCCB");
        // The outer joins keep an account whose wallet has no KV_CRB row or whose bank is not in
        // TD_BCO; their columns then come back NULL. A filter on APECRB does drop the accounts
        // without a KV_CRB row.
        sql.Add("  LEFT JOIN KV_CRB CRB ON CRB.CODTAB = CCB.CODCRB");
        sql.Add("  LEFT JOIN TD_BCO DBCO ON DBCO.CBANCO = CTB.CODBCO");
        // The bank is the one filter that cannot be left out. Padding the column as well as the
        // parameter lets a stored "1" match a given "001".
        sql.Add(" WHERE LPAD(TRIM(CTB.CODBCO), 3, '0') = :CODBCO");
        if (!Trim(pNumeroAgencia).empty())
            sql.Add("   AND LPAD(TRIM(CTB.NUMAGE), 5, '0') = :NUMAGE");
        if (!Trim(pNumeroContaCorrente).empty())
            sql.Add("   AND LPAD(TRIM(CTB.CTACRR), 10, '0') = :CTACRR");
        // Zero is a wallet code like the others; a negative number asks for whichever wallet comes
        // first in the order below.
        if (pCodigoCarteira >= 0)
            sql.Add("   AND CCB.CODCCB = :CODCCB");
        if (!Trim(pCodigoCedente).empty())
            sql.Add("   AND LPAD(TRIM(BXC.CODCED), 20, '0') = :CODCED");
        if (!Trim(pCodigoConvenio).empty())
            sql.Add("   AND LPAD(TRIM(BXC.CODCNV), 20, '0') = :CODCNV");
        // The nickname and the bank's own wallet code are compared without trimming or padding the
        // column.
        if (!Trim(pApelidoCarteiraBanco).empty())
            sql.Add("   AND CRB.APECRB = :APECRB");
        if (!Trim(pCodigoCarteiraBanco).empty())
            sql.Add("   AND CCB.CARBCO = :CARBCO");
        // Of several matching accounts always the same one.
        sql.Add(" ORDER BY CTB.FILCTA, CTB.SEQCTA, DCOB.CODCCB");
        // All eight parameters are set whichever clauses were added, so this relies on SetParam
        // accepting a name that the text does not contain.
        sql.SetParam("CODBCO", Banco(pCodigoBanco));
        sql.SetParam("NUMAGE", Agencia(pNumeroAgencia));
        sql.SetParam("CTACRR", Conta(pNumeroContaCorrente));
        sql.SetParam("CODCCB", pCodigoCarteira);
        sql.SetParam("CODCED", PreencheEsquerda(Trim(pCodigoCedente), U'0', 20));
        sql.SetParam("CODCNV", PreencheEsquerda(Trim(pCodigoConvenio), U'0', 20));
        sql.SetParam("APECRB", pApelidoCarteiraBanco);
        sql.SetParam("CARBCO", pCodigoCarteiraBanco);
    });
    if (q->IsEmpty())
        return nullptr;
    // Only the row the cursor stands on is read, so the ORDER BY decides which account is
    // returned.
    return NovaContaBancaria(*q, pCodFilTitular);
}

// Copies the current row, without moving the cursor, and adds the holder if a branch was given.
std::unique_ptr<TContaBancaria> TContaBancariaDAO::NovaContaBancaria(TDbQuery& pQuery,
                                                                     const std::string& pCodFilTitular) {
    const auto texto = [&](const char* pColuna) { return pQuery.FieldByName(pColuna).AsString(); };
    auto conta = std::make_unique<TContaBancaria>();
    conta->SetCodigoBanco(texto("CODBCO"));
    conta->NomeBanco = texto("NOMBCO");
    conta->NumeroAgencia = texto("NUMAGE");
    conta->DigitoAgencia = texto("DIGAGE");
    conta->ContaCorrente = texto("CTACRR");
    conta->DigitoContaCorrente = texto("DIGCRR");
    conta->CodigoModalidade = texto("CODMOD");
    conta->CodigoCedente = texto("CODCED");
    conta->CodigoConvenio = texto("CODCNV");
    conta->CodigoTransmissao = texto("CODTRA");
    conta->CodigoGeracao = texto("CODGER");
    conta->SequenciaRemessa = pQuery.FieldByName("SEQREM").AsInteger();
    // CARBCO feeds both Carteira and CodigoCarteiraBanco, while CodigoCarteira is the numeric
    // CODCCB, the key the remittance counter is updated by.
    conta->Carteira = texto("CARBCO");
    conta->CodigoCarteiraBanco = texto("CARBCO");
    conta->CodigoCarteira = pQuery.FieldByName("CODCCB").AsInteger();
    conta->ApelidoCarteira = texto("APECRB");
    conta->CaracteristicaCarteira = TEnum::CaracteristicaCarteiraFromStr(texto("CARCCB"));
    conta->LocalPagamento = texto("LOCPAG");
    conta->TipoDocumento = TEnum::TipoDocumentoTituloBancarioFromStr(texto("TIPDOC"));
    conta->TipoCarteira = TEnum::TipoCarteiraTituloBancarioFromStr(texto("FRMCAD"));
    conta->ResponEmissao = TEnum::ResponEmissaoTituloBancarioFromStr(texto("EMIBLQ"));
    conta->LayoutBoleto = TEnum::LayoutBoletoFromStr(texto("LAYBOL"));
    conta->LayoutRemessa = TEnum::LayoutRemessaFromInt(pQuery.FieldByName("LAYREM").AsInteger());
    conta->DistribuicaoBoleto = TEnum::DistribuicaoBoletoFromStr(texto("DTRBLQ"));

    // The holder: the branch's own partner record, code 0, with its addresses.
    if (!Trim(pCodFilTitular).empty()) {
        // When the branch has no such partner the account is still returned, without a holder
        // being set.
        if (auto titular = ParceiroDAO()->carregaParceiro(pCodFilTitular, "0")) {
            // The address key comes from the partner just loaded, so the partner has to be read
            // first.
            auto enderecos =
                EnderecoDAO()->carregaEnderecos(titular->FilCli, titular->CodCli, titular->FilEnd, titular->NumEnd);
            // Whatever addresses the partner came with are dropped, so that none appears twice.
            titular->EnderecoList().Clear();
            // Extract removes the first address and hands it over, so the count falls to zero and
            // the order is kept: A, B, C are moved as A, then B, then C. A null list is skipped.
            while (enderecos && enderecos->Count() > 0)
                titular->EnderecoList().Add(enderecos->Extract(0));
            conta->SetTitular(std::move(titular));
        }
    }
    return conta;
}

void TContaBancariaDAO::AtualizaSequenciaRemessaContaBancaria(const TContaBancaria& pContaBancaria,
                                                              int pProximaSequencia) {
    // The counter belongs to an account and wallet together, so the same account has a separate
    // sequence for each CODCCB. The new number is stored as given, with no check that it is higher
    // than the old one.
    auto q = FDB->NewQuery();
    {
        // The block ends the builder's life before the statement is run.
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_CTBXCCB SET SEQREM = :SEQREM");
        sql.Add(" WHERE CODBCO = :CODBCO AND NUMAGE = :NUMAGE AND CTACRR = :CTACRR AND CODCCB = :CODCCB");
        sql.SetParam("SEQREM", pProximaSequencia);
        sql.SetParam("CODBCO", Banco(pContaBancaria.CodigoBanco()));
        sql.SetParam("NUMAGE", Agencia(pContaBancaria.NumeroAgencia));
        sql.SetParam("CTACRR", Conta(pContaBancaria.ContaCorrente));
        sql.SetParam("CODCCB", pContaBancaria.CodigoCarteira);
    }
    ExecutaSobPontoDeSalvamento(FDB->Conn(), *q);
}

void TContaBancariaDAO::AtualizaProximaSequenciaRemessaBanco(const std::string& pCodigoBanco, int pProximaSequencia) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        // One counter for the whole bank, whatever the account or wallet.
        sql.Add("UPDATE TD_BCO SET PRXREM = :PRXREM WHERE CBANCO = :CBANCO");
        sql.SetParam("PRXREM", pProximaSequencia);
        sql.SetParam("CBANCO", Banco(pCodigoBanco));
    }
    ExecutaSobPontoDeSalvamento(FDB->Conn(), *q);
}

std::string TContaBancariaDAO::ConsultaNovaSituacaoBancoFromCodigoRetorno(const std::string& pCodigoBanco,
                                                                          const std::string& pCodigoRetorno) {
    // KV_RET translates the bank's return code into the internal CODRET, and TD_RET gives the
    // situation for that code.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT DRET.FLGNEW, RET.CODBCO, RET.RETBCO");
        sql.Add("  FROM TD_RET DRET JOIN KV_RET RET ON RET.CODRET = DRET.CODTAB");
        sql.Add(" WHERE RET.CODBCO = :CODBCO AND RET.RETBCO = :RETBCO");
        sql.SetParam("CODBCO", Banco(pCodigoBanco));
        // Compared as a number, so "06" and "6" find the same row, and text that is no number
        // looks for code 0.
        sql.SetParam("RETBCO", StrToIntDef(Trim(pCodigoRetorno), 0));
    });
    // A registered code whose FLGNEW is NULL also gives an empty text, so the caller cannot tell
    // it from an unregistered one.
    return q->IsEmpty() ? std::string() : q->FieldByName("FLGNEW").AsString();
}

void TContaBancariaDAO::PersisteMotivoRejeicaoBanco(const std::string& pCodigoBanco, const std::string& pCodigoMotivo,
                                                    const std::string& pDescricaoMotivo) {
    try {
        auto q = FDB->NewQuery();
        {
            TSqlAdd sql(q.get(), false);
            sql.Add("INSERT INTO TD_REJ (CODBCO, CODREJ, DESREJ)");
            // DUAL supplies a single row, which the two conditions let through or drop: a known
            // reason or an unknown bank inserts nothing and raises no error. Checking within the
            // INSERT saves a separate query.
            sql.Add("SELECT :CODBCO, :CODREJ, :DESREJ FROM DUAL");
            sql.Add(" WHERE NOT EXISTS (SELECT 1 FROM TD_REJ REJ WHERE REJ.CODBCO = :CODBCO AND REJ.CODREJ = :CODREJ)");
            sql.Add("   AND EXISTS (SELECT 1 FROM TD_BCO DBCO WHERE DBCO.CBANCO = :CODBCO)");
            sql.SetParam("CODBCO", Banco(pCodigoBanco));
            // Reasons that are not numbers share code 0, so for one bank only the first of them is
            // stored, with its description.
            sql.SetParam("CODREJ", StrToIntDef(Trim(pCodigoMotivo), 0));
            sql.SetParam("DESREJ", pDescricaoMotivo);
        }
        ExecutaSobPontoDeSalvamento(FDB->Conn(), *q);
    } catch (const std::exception& e) {
        // Only the message of the original error survives, not its type, so callers have a single
        // exception class to handle.
        throw TKorvelException(std::string("Erro ao incluir novo motivo de rejeição!\r\n") + e.what());
    }
}
