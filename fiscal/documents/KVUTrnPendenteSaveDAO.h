#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <cstdint>
#include <string>

class TConexaoLojaneBancoDAO;
class TTransacao;
class TTransacaoBancoDAO;

enum class TEnumSituacaoTrnPendente { stpPendente, stpCancelado, stpOK };

// A checkout transaction parked in KV_TRN, with its markup and error text, to be taken in later.
class TTrnPendente {
public:
    // Empty, pending.
    TTrnPendente() = default;
    // Pending, with the branch, ECF, checkout id, series, COO, markup and the moment of now; MgErro is left empty.
    explicit TTrnPendente(const TTransacao& pTransacao);

    std::string Filial;
    std::string NumeroECF;
    std::string Sequen;
    int64_t Transacao_id = 0;
    std::string Serie;
    std::string Documento;
    std::string XMLTransacao;
    std::string MgErro;
    TDateTime DataInclusao;
    TEnumSituacaoTrnPendente SituacaoTrnPendente = TEnumSituacaoTrnPendente::stpPendente;

    // "P" pending, "C" cancelled, "1" done.
    std::string getSituacaoTrnPendenteStr() const;
    // The inverse; any other text leaves the situation as it is.
    void SetSituacaoTrnPendenteStr(const std::string& pSituacao);
};

// Writes a pending transaction once, inside the caller's transaction.
class TTrnPendenteSaveDAO : public TSaveDAO {
public:
    explicit TTrnPendenteSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TTrnPendenteSaveDAO() override;

    TConexaoLojaneBancoDAO* DB = nullptr;    // not owned
    TTransacaoBancoDAO* Transacao = nullptr; // the connection's

    bool ExisteTrnPendente(const TTrnPendente& pTrnPendente);
    // tfOk (Sequen given), tfJaExiste (nothing written) or tfErro ("Erro ao gravar Financeiro" + branch + sequence
    // + ":" + message, logged); never raises.
    TRetorno PersisteTrnPendente(TTrnPendente& pTrnPendente);

private:
    TRetorno Grava(TTrnPendente& pTrnPendente);
};
