#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TConsultaCNPJ;
class TConsultaCPF;

// A live session of a middleware client (table sessao), keyed by its id in decimal. It holds the look-up
// components its requests use, made once on first read; one request thread at a time.
class TSessaoMiddleware : public TKorvelObject {
public:
    explicit TSessaoMiddleware(const std::string& pChave);
    ~TSessaoMiddleware() override;
    TSessaoMiddleware(const TSessaoMiddleware&) = delete;
    TSessaoMiddleware& operator=(const TSessaoMiddleware&) = delete;

    int VersaoLayout = 0;
    int CodigoEmpresa = 0;
    std::string Assinatura;
    std::string NomeSistema;
    TDateTime DataSolicitacao;
    std::string NomeMaquina;
    std::string VersaoSistema;
    std::string UserOS;
    int VersaoBase = 0;

    // Made through TRegistroConsultaCadastro on first read and kept; raises when nobody registered a maker.
    TConsultaCNPJ& ACBrConsultaCNPJ();
    TConsultaCPF& ACBrConsultaCPF();
    // Free the component, so that the next read makes a new one.
    void ACBrConsultaCNPJFree();
    void ACBrConsultaCPFFree();

    TEnumConexaoMiddlewareTipoRetorno TipoRetorno =
        TEnumConexaoMiddlewareTipoRetorno::TEnumConexaoMiddlewareTipoRetorno_Simples;
    std::string CNPJ;

private:
    std::unique_ptr<TConsultaCNPJ> FACBrConsultaCNPJ;
    std::unique_ptr<TConsultaCPF> FACBrConsultaCPF;
};
