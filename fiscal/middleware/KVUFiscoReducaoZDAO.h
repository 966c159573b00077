#pragma once

#include "fiscal/middleware/KVUFiscoGuardaDAO.h"

#include <memory>
#include <string>

// What sets the reduction Z files (table fiscoreducaoz) apart.
struct TTabelaFiscoReducaoZ {
    using TRegistro = TFiscoReducaoZGuarda;
    static const TTabelaFiscoGuarda Nomes;
    // The message of the first check the record fails, or nullptr.
    static const char* Checa(const TRegistro& pRegistro);
    // The key as the failure messages give it: branch-printer-CRZ-CRO.
    static std::string ChaveMensagem(const TRegistro& pRegistro);
    static void PreencheChave(TSqlAdd& pSQL, const TRegistro& pRegistro);
    static void PreencheInsercao(TSqlAdd& pSQL, const TRegistro& pRegistro);
    // The record of the row's key columns and own columns.
    static std::unique_ptr<TRegistro> Cria(TDbQuery& pQuery);
    static int ProximoId(TUtilDAO& pUtilDAO);
};

extern template class TFiscoGuardaDAO<TTabelaFiscoReducaoZ>;

// The stored reduction Z files of the fiscal printers.
class TFiscoReducaoZDAO : public TFiscoGuardaDAO<TTabelaFiscoReducaoZ> {
public:
    using TFiscoGuardaDAO::TFiscoGuardaDAO;

    // Virtual so that a test can stand in for the store's answer.
    virtual TRetorno GravaFiscoReducaoZ(TFiscoReducaoZGuarda* pFisco, TEnumTipoOperacaoDAO pTipo) {
        return Grava(pFisco, pTipo);
    }
    // False for no record.
    bool ExisteFiscoReducaoZ(const TFiscoReducaoZGuarda* pFisco) { return Existe(pFisco); }
    std::unique_ptr<TFiscoReducaoZGuarda> LoadFiscoReducaoZ(const std::string& pFilial, const std::string& pNumeroECF,
                                                            int pContadorReducaoZ, int pContadorReinicioOperacao);
    // The file of the greatest CRZ and the greatest CRO, sought apart: none when they are not one row.
    std::unique_ptr<TFiscoReducaoZGuarda> LoadFiscoReducaoZUltimoEnvio(const std::string& pFilial,
                                                                       const std::string& pNumeroECF);
    std::unique_ptr<TFiscoReducaoZGuarda> LoadFiscoReducaoZUltimoRegistro(const std::string& pFilial,
                                                                          const std::string& pNumeroECF);
    // Blank branch or printer: every one.
    std::unique_ptr<TListaFiscoReducaoZGuarda> LoadListFiscoReducaoZEnvioPendente(const std::string& pFilial,
                                                                                  const std::string& pNumeroECF);

private:
    std::unique_ptr<TFiscoReducaoZGuarda> LoadUltimo(const std::string& pFilial, const std::string& pNumeroECF,
                                                     bool pEnviados);
};
