#pragma once

#include "fiscal/documents/KVURomaneio.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TParceiroDAO;

// Delivery manifests KV_ROM. Statements run in the caller's transaction, which it never starts or ends.
class TRomaneioDAO : public TLojaneDAO {
public:
    explicit TRomaneioDAO(TConexaoLojaneBancoDAO* pDB);
    ~TRomaneioDAO() override;

    // Refuses an unset value: "Propriedade ParceiroDAO não configurada para o objeto da classe TRomaneioDAO.".
    TParceiroDAO* ParceiroDAO() const;
    void SetParceiroDAO(std::unique_ptr<TParceiroDAO> Value);

    // The manifest of the key, or of the external code (branch and sequence not looked at), or none.
    std::unique_ptr<TRomaneio> Consulta(const std::string& pCodfil, const std::string& pSequen);
    std::unique_ptr<TRomaneio> ConsultaPeloCodigoExterno(const std::string& pCodigoExterno);
    // Whether separated rows (FLGEST "P") are on the manifest.
    bool ConsultaExisteSeparacoesVinculadas(const std::string& pFilialRomaneio, const std::string& pSequenRomaneio);
    // Updates the manifest when its Sequen is set, else inserts it (the database gives the sequence, which the
    // record does not learn).
    void PersisteRegistro(TRomaneio& pRomaneio);

private:
    std::unique_ptr<TRomaneio> ConsultaRomaneio(const std::string& pCodfil, const std::string& pSequen,
                                                const std::string& pCodigoExterno);
    void AtualizaRomaneio(TRomaneio& pRomaneio);
    void InsereRomaneio(TRomaneio& pRomaneio);

    std::unique_ptr<TParceiroDAO> FParceiroDAO;
};
