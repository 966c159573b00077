#pragma once

#include "fiscal/edocs/vault/KVURetornoSituacaoGuardaParaNFSe.h"
#include "fiscal/edocs/vault/KVUServicoNFeClass.h"

#include <memory>
#include <string>

// The vault row of one document key and its state.
class TServicoConsultaGuarda : public TServicoNFeClass {
public:
    TServicoConsultaGuarda(TConexaoMiddlewareBancoDAO* pDB, TGuardaDAO* pGuardaDAO);

    std::string Filial;
    std::string NumeroECF;
    std::string SerieInterna;
    int NumeroNota = 0;

    // The row, or null.
    std::unique_ptr<TGuarda> Guarda();
    // Both raise when the key has no row.
    std::string SituacaoGuarda();
    std::unique_ptr<TRetornoSituacaoGuardaParaNFSe> SituacaoGuardaParaNFSe();

private:
    std::unique_ptr<TGuarda> GuardaExistente();
};
