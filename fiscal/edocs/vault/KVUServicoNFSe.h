#pragma once

#include "fiscal/edocs/vault/KVUServicoNFeClass.h"

#include <memory>
#include <string>

class TACBrNFSe;
class TControlesDAO;
class TServicoProximoLote;

// The NF-e of services of one issuer: records RPS in the vault, sends the pending ones to the city in batches
// of one, asks the city for the result of each batch, and cancels an authorised NFS-e. Failures of one row
// are kept in that row and the run goes on; a row that cannot be handled, or a refused save, ends the run.
class TServicoNFSe : public TServicoNFeClass {
public:
    TServicoNFSe();
    ~TServicoNFSe() override;

    TControlesDAO* ControlesDAO() const;
    void SetControlesDAO(TControlesDAO* Value) noexcept { FControlesDAO = Value; }
    TServicoProximoLote* ServicoProximoLote() const;
    void SetServicoProximoLote(TServicoProximoLote* Value) noexcept { FServicoProximoLote = Value; }

    void AutenticaNFSeAssinc(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                             int pNumnot, const std::string& pXML, const std::string& pMsgErro);
    void EnviaRPSsParaPrefeitura();
    void ConsultaRPSsNaPrefeitura();
    void CancelaNFSePeloRPS(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                            int pNumnot, const std::string& pMotivoCanc);

private:
    void PreparaComponente();
    std::unique_ptr<TGuarda> CarregaPorId(int pId);
    // A refused save ends the run with the store's message.
    void Salva(TGuarda& pGuarda);

    TControlesDAO* FControlesDAO = nullptr;             // not owned
    TServicoProximoLote* FServicoProximoLote = nullptr; // not owned
    std::unique_ptr<TACBrNFSe> FACBrNFSe;
};
