#pragma once

#include "shared/dao/KVUSaveDAO.h"

#include <string>

class TConexaoLojaneBancoDAO;
class TEndereco;
class TLojaneUtilDAO;
class TParceiro;
class TSqlAdd;
class TTransacao;
class TTransacaoBancoDAO;

// Stores a partner that a checkout transaction brings along: its KV_CLI row, a TL_CLI line, its KV_SPC contact
// row and its KV_END addresses, inside the connection's transaction. Nothing is caught; the walk-in consumer is
// never written.
class TParceiroSaveDAO : public TSaveDAO {
public:
    // pTransacao may be null.
    TParceiroSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB);

    TTransacaoBancoDAO* TransacaoBanco = nullptr; // the connection's
    TConexaoLojaneBancoDAO* DB = nullptr;         // not owned
    TTransacao* Transacao = nullptr;              // not owned; may be null

    // Finds the partner or gives it a new key, writes its row when Gravar, then each address to be written. The
    // partner's key and Update and the addresses' key, document, city and Update change in place.
    void PersisteParceiro(TParceiro& pParceiro);

    void InsereParceiro(TParceiro& pParceiro);
    void AtualizaParceiro(TParceiro& pParceiro);
    // Numbers the address after the partner's largest, then inserts it.
    void InsereEndereco(TParceiro& pParceiro, TEndereco& pEndereco);
    void AtualizaEndereco(TParceiro& pParceiro, TEndereco& pEndereco);
    // A natural person's contact row is inserted or updated; another kind's existing row is cleared.
    void PersisteParceiroSPC(TParceiro& pParceiro);

private:
    TLojaneUtilDAO* Util() const;
    bool EhConsumidor(const TParceiro& pParceiro);
    bool LocalizaParceiro(TParceiro& pParceiro);
    void NovaChave(TParceiro& pParceiro);
    void PersisteEndereco(TParceiro& pParceiro, TEndereco& pEndereco);
    bool LocalizaEndereco(TParceiro& pParceiro, TEndereco& pEndereco);
    void GravaLogParceiro(const TParceiro& pParceiro, const std::string& pTexto);
    void SetParamEndereco(TSqlAdd& pQuery, const TParceiro& pParceiro, const TEndereco& pEndereco);
    void SetParamParceiro(TSqlAdd& pQuery, const TParceiro& pParceiro);
};
