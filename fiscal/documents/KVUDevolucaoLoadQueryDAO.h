#pragma once

#include "fiscal/intake/KVUDevolucaoLoadDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <memory>
#include <string>

// What can still be returned of sold items, read from KV_VEN and KV_IVE on the connection of a transaction DAO:
// sold minus what earlier returns took back, a reserving item's pending quantity, a shipment's own rule. Loaded
// in the constructor; the caller takes the list with LiberaLista.
class TDevolucaoLoadQueryDAO final : public TDevolucaoLoadDAO {
public:
    // The sales of a partner.
    TDevolucaoLoadQueryDAO(const std::string& pFilial, const std::string& pECF, const std::string& pFilialUsuario,
                           const std::string& pCodigoUsuario, const std::string& pFilialParceiro,
                           const std::string& pCodigoParceiro, bool pSomenteEletronicas, bool pDevolveVinculo,
                           TTransacaoBancoDAO* pTransacao);
    // One sale by branch, ECF, series and number.
    TDevolucaoLoadQueryDAO(const std::string& pFilial, const std::string& pECF, const std::string& pFilialUsuario,
                           const std::string& pCodigoUsuario, const std::string& pFilialNF, const std::string& pECFNF,
                           const std::string& pSerieNF, const std::string& pNumeroNF, bool pSomenteEletronicas,
                           bool pDevolveVinculo, TTransacaoBancoDAO* pTransacao);
    // One sale by branch and sequence.
    TDevolucaoLoadQueryDAO(const std::string& pFilial, const std::string& pECF, const std::string& pFilialUsuario,
                           const std::string& pCodigoUsuario, const std::string& pFilialNF,
                           const std::string& pSequenciadorNF, TTransacaoBancoDAO* pTransacao);

    void AbreQuery() override;
    void CarregaLista() override;
    std::unique_ptr<TDevolucao> NewDevolucao() override;
    TDevolucaoItem* NewItemDevolucao(TDevolucao* pDevolucao) override;
    // Null when no linked shipment note has anything returnable. Overwrites the loader's filters.
    std::unique_ptr<TKorvelList<TDevolucao>> GetRemessasVinculadas(const std::string& pCodFil,
                                                                   const std::string& pSequen) override;
    TDbQuery* GetQuery() const { return Query.get(); }

private:
    // The filters of one constructor; those it does not take stay empty.
    struct TFiltros {
        std::string Filial, ECF, CodigoUsuario, FilialUsuario, FilialParceiro, CodigoParceiro;
        bool SomenteEletronicas = false;
        std::string ECFNF, FilialNF, SerieNF, NumeroNF, SequenciadorNF;
        bool DevolveVinculo = false;
    };
    TDevolucaoLoadQueryDAO(const TFiltros& pFiltros, TTransacaoBancoDAO* pTransacao);
    void GuardaFiltros(const TFiltros& pFiltros);

    TTransacaoBancoDAO* FTransacao = nullptr;
    std::string FFilial;
    std::string FECF;
    std::string FCodigoUsuario;
    std::string FFilialUsuario;
    std::string FFilialParceiro;
    std::string FCodigoParceiro;
    bool FSomenteEletronicas = false;
    std::string FECFNF;
    std::string FFilialNF;
    std::string FSerieNF;
    std::string FNumeroNF;
    std::string FSequenciadorNF;
    bool FDevolveVinculo = false;
};
