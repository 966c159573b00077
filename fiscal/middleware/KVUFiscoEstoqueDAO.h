#pragma once

#include "fiscal/middleware/KVUFiscoGuardaDAO.h"
#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>

// What sets the stock files (table fiscoestoque) apart.
struct TTabelaFiscoEstoque {
    using TRegistro = TFiscoEstoqueGuarda;
    static const TTabelaFiscoGuarda Nomes;
    static const char* Checa(const TRegistro& pRegistro);
    // branch-DD/MM/YYYY
    static std::string ChaveMensagem(const TRegistro& pRegistro);
    static void PreencheChave(TSqlAdd& pSQL, const TRegistro& pRegistro);
    static void PreencheInsercao(TSqlAdd& pSQL, const TRegistro& pRegistro);
    static std::unique_ptr<TRegistro> Cria(TDbQuery& pQuery);
    static int ProximoId(TUtilDAO& pUtilDAO);
};

extern template class TFiscoGuardaDAO<TTabelaFiscoEstoque>;

// The stored stock files of the branches.
class TFiscoEstoqueDAO : public TFiscoGuardaDAO<TTabelaFiscoEstoque> {
public:
    using TFiscoGuardaDAO::TFiscoGuardaDAO;

    // Virtual so that a test can stand in for the store's answer.
    virtual TRetorno GravaFiscoEstoque(TFiscoEstoqueGuarda* pFisco, TEnumTipoOperacaoDAO pTipo) {
        return Grava(pFisco, pTipo);
    }
    bool ExisteFiscoEstoque(const TFiscoEstoqueGuarda* pFisco) { return Existe(pFisco); }
    std::unique_ptr<TFiscoEstoqueGuarda> LoadFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque);
    // The file of the greatest stock date of the branch.
    std::unique_ptr<TFiscoEstoqueGuarda> LoadFiscoEstoqueUltimoEnvio(const std::string& pFilial);
    std::unique_ptr<TFiscoEstoqueGuarda> LoadFiscoEstoqueUltimoRegistro(const std::string& pFilial);
    // Blank branch: every one.
    std::unique_ptr<TListaFiscoEstoqueGuarda> LoadListFiscoEstoqueEnvioPendente(const std::string& pFilial);

private:
    std::unique_ptr<TFiscoEstoqueGuarda> LoadUltimo(const std::string& pFilial, bool pEnviados);
};
