#pragma once

#include "fiscal/edocs/components/KVUContaBancaria.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TDbQuery;
class TEnderecoDAO;
class TParceiroDAO;

// The bank accounts titles are issued from (KV_CTB with its bearer, agreement, wallet and bank), their remittance
// counters, the rejection reasons a bank reports and the situation a bank's return code stands for. Statements run
// in the caller's transaction, which it never starts or ends.
class TContaBancariaDAO : public TLojaneDAO {
public:
    explicit TContaBancariaDAO(TConexaoLojaneBancoDAO* pDB);
    ~TContaBancariaDAO() override;

    // Each refuses an unset value: "Propriedade <name> não configurada para o objeto da classe TContaBancariaDAO.".
    TParceiroDAO* ParceiroDAO() const;
    void SetParceiroDAO(std::unique_ptr<TParceiroDAO> Value);
    TEnderecoDAO* EnderecoDAO() const;
    void SetEnderecoDAO(std::unique_ptr<TEnderecoDAO> Value);

    // The account, or none. Bank, agency, account, beneficiary and agreement match however they are stored
    // (padded or not); each filter but the bank only when given, the wallet when pCodigoCarteira >= 0. Of several
    // accounts the one of the lowest FILCTA, SEQCTA. With pCodFilTitular, the holder is that branch's partner of
    // code 0 with its addresses. A code the strict conversions do not know raises the invalid-enumerator error.
    std::unique_ptr<TContaBancaria>
    CarregaContaBancaria(const std::string& pCodigoBanco, const std::string& pNumeroAgencia,
                         const std::string& pNumeroContaCorrente, int pCodigoCarteira,
                         const std::string& pCodFilTitular, const std::string& pCodigoCedente,
                         const std::string& pCodigoConvenio, const std::string& pApelidoCarteiraBanco,
                         const std::string& pCodigoCarteiraBanco);
    // The counters as given: of the account and wallet (KV_CTBXCCB.SEQREM) and of the bank (TD_BCO.PRXREM).
    void AtualizaSequenciaRemessaContaBancaria(const TContaBancaria& pContaBancaria, int pProximaSequencia);
    void AtualizaProximaSequenciaRemessaBanco(const std::string& pCodigoBanco, int pProximaSequencia);
    // The title's new situation for the bank's return code (not a number: 0); empty when not registered.
    std::string ConsultaNovaSituacaoBancoFromCodigoRetorno(const std::string& pCodigoBanco,
                                                           const std::string& pCodigoRetorno);
    // Inserts the reason unless the bank already has it or the bank is not in TD_BCO; a failure raises
    // "Erro ao incluir novo motivo de rejeição!", CR LF and the error's message.
    void PersisteMotivoRejeicaoBanco(const std::string& pCodigoBanco, const std::string& pCodigoMotivo,
                                     const std::string& pDescricaoMotivo);

private:
    std::unique_ptr<TContaBancaria> NovaContaBancaria(TDbQuery& pQuery, const std::string& pCodFilTitular);

    std::unique_ptr<TParceiroDAO> FParceiroDAO;
    std::unique_ptr<TEnderecoDAO> FEnderecoDAO;
};
