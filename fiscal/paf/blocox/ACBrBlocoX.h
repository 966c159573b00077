#pragma once

#include "fiscal/paf/blocox/ACBrBlocoXConfiguracoes.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Estoque.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Identificacao.h"
#include "fiscal/paf/blocox/ACBrBlocoX_ReducaoZ.h"

#include <memory>
#include <string>

struct TEnderecosBlocoX;
class TACBrBlocoX_WebServices;

// The one object through which the Bloco X documents are built and signed: the two documents, the
// identification parts and the settings (certificate, web services, files, layout version).
class TACBrBlocoX {
public:
    TACBrBlocoX();
    ~TACBrBlocoX();
    TACBrBlocoX(const TACBrBlocoX&) = delete;
    TACBrBlocoX& operator=(const TACBrBlocoX&) = delete;

    TACBrBlocoX_Estoque& Estoque() const { return *FEstoque; }
    TACBrBlocoX_ReducaoZ& ReducoesZ() const { return *FReducoesZ; }
    TACBrBlocoX_PafEcf& PafEcf() const { return *FPafEcf; }
    TACBrBlocoX_Estabelecimento& Estabelecimento() const { return *FEstabelecimento; }
    TACBrBlocoX_ECF& ECF() const { return *FECF; }

    TConfiguracoesBlocoX& Configuracoes() const { return *FConfiguracoes; }
    // Replaces the settings; a null one is refused.
    void SetConfiguracoes(std::unique_ptr<TConfiguracoesBlocoX> pConfiguracoes);

    // The state's addresses, read from the library's settings file on first use.
    TEnderecosBlocoX& Enderecos() const;
    // The web-service requests, made on first use.
    TACBrBlocoX_WebServices& WebServices();

    // Signs the whole document with the configured certificate (PKCS #12 file and password); the
    // Signature becomes the last child of the root element pRaiz. The password never reaches a text.
    std::string AssinarXML(const std::string& pXML, const std::string& pRaiz, bool pComDeclaracao) const;

private:
    std::unique_ptr<TConfiguracoesBlocoX> FConfiguracoes;
    std::unique_ptr<TACBrBlocoX_Estoque> FEstoque;
    std::unique_ptr<TACBrBlocoX_ReducaoZ> FReducoesZ;
    std::unique_ptr<TACBrBlocoX_PafEcf> FPafEcf;
    std::unique_ptr<TACBrBlocoX_Estabelecimento> FEstabelecimento;
    std::unique_ptr<TACBrBlocoX_ECF> FECF;
    mutable std::unique_ptr<TEnderecosBlocoX> FEnderecos;
    std::unique_ptr<TACBrBlocoX_WebServices> FWebServices;
};
