#pragma once

#include "platform/db/TDbConnection.h"
#include "shared/dao/KVUParamCfgSistema.h"

#include <memory>
#include <string>

// Reads one system parameter of KV_PCS / KV_IPC. The value comes from the most specific active level:
// series, then ECF, then branch, then the general value; a blank argument leaves its level out.
class TFabricaParamCfgSistema {
public:
    static std::unique_ptr<TParamCfgSistemaTxt>
    GetParametroTxt(TDbConnection& pConnection, const std::string& pNomeParametro, const std::string& pFilial,
                    const std::string& pFilialECF, const std::string& pNumeroECF, const std::string& pSerie);
    static std::unique_ptr<TParamCfgSistemaNum>
    GetParametroNum(TDbConnection& pConnection, const std::string& pNomeParametro, const std::string& pFilial,
                    const std::string& pFilialECF, const std::string& pNumeroECF, const std::string& pSerie);
    static std::unique_ptr<TParamCfgSistemaInt>
    GetParametroInt(TDbConnection& pConnection, const std::string& pNomeParametro, const std::string& pFilial,
                    const std::string& pFilialECF, const std::string& pNumeroECF, const std::string& pSerie);
    static std::unique_ptr<TParamCfgSistemaBoo>
    GetParametroBoo(TDbConnection& pConnection, const std::string& pNomeParametro, const std::string& pFilial,
                    const std::string& pFilialECF, const std::string& pNumeroECF, const std::string& pSerie);
    static std::unique_ptr<TParamCfgSistemaDat>
    GetParametroDat(TDbConnection& pConnection, const std::string& pNomeParametro, const std::string& pFilial,
                    const std::string& pFilialECF, const std::string& pNumeroECF, const std::string& pSerie);
};
