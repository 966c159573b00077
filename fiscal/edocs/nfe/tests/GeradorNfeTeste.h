#pragma once

#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>
#include <string>

namespace geradorteste {

// A transaction with its issued document and everything the generator reads, owned in one place: an issuer
// in SP (the test certificate's CNPJ) and a recipient in SP with a CPF.
struct TNotaTeste {
    TNotaTeste(TEnumModeloDocumento pModelo = TEnumModeloDocumento::mdNFe, int pNumero = 1234);

    std::unique_ptr<TTransacao> Transacao;
    std::unique_ptr<TDocEmitidoEletronico> Doc;
    TDestinatario Destinatario;
    std::unique_ptr<TParceiro> Emissor;
    std::unique_ptr<TEndereco> EndEmissor;
    std::unique_ptr<TFrete> Frete;
    std::unique_ptr<TEndereco> Entrega;

    // A material item of CST 000 taxed by rate; quantity pQtd at pPreco.
    TDocEmitidoEletronicoItem& Item(const std::string& pCodigo, Currency pQtd, double pPreco);
    // A service item of the given service-list code.
    TDocEmitidoEletronicoItem& Servico(const std::string& pCodigo, const std::string& pCodSrv, double pValor);
    // The issuing branch moved to another municipality.
    void EmitenteEm(const std::string& pUF, int pCodIbg, const std::string& pCidade);
    // A payment of the transaction.
    void Pagamento(TEnumTipoPagamento pTipo, Currency pValor);

    TRetorno Gera(TGeradorNfe& pGerador, bool pInfRespTec = false, bool pvIcmsSubstituto = false,
                  bool pHomologacao = true, TDateTime pEmissao = TDateTime());
};

// The generator of the test certificate (homologation, CSC "CSC-TESTE" of id "000001", CSRT id 1).
std::unique_ptr<TGeradorNfe> NovoGerador(TEnumModeloDocumento pModelo = TEnumModeloDocumento::mdNFe,
                                         const std::string& pSenha = "", const std::string& pCSRT = "",
                                         bool pVersaoBeta = false);

inline constexpr const char* CSC = "CSC-TESTE-0123456789";
inline constexpr const char* IdCSC = "000001";

} // namespace geradorteste
