#pragma once

#include "fiscal/edocs/exchange/KVURetornoNFE.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <cstdint>
#include <memory>
#include <string>

// Cancels an issued NF-e through the external emitter's exchange files, or through the middleware of the
// branch and, failing that, of the head office.
class TCancelaNFE {
public:
    // Opens the back-office connection; a connection failure propagates.
    TCancelaNFE(const std::string& pServidor, const std::string& pDataBase, const std::string& pServerType,
                const std::string& pUserName, const std::string& pPassword);
    ~TCancelaNFE();
    TCancelaNFE(const TCancelaNFE&) = delete;
    TCancelaNFE& operator=(const TCancelaNFE&) = delete;

    // Asks the emitter for the note's status, then cancels it, voids its number or does nothing, as the
    // answer says. pDataEmissao is "DD/MM/YYYY". Raises on every failure.
    void CancelaDidizAZu(const std::string& pCodfilEmitente, const std::string& pSerext, const std::string& pNumnot,
                         const std::string& pDataEmissao, const std::string& pJust);

    // Cancels at the branch's middleware; a note its vault lacks is voided there, and else cancelled or voided
    // at the head office's. The connection ids are updated as the middleware client connects.
    static void CancelaMiddleware(const std::string& pIpMiddleFilial, const std::string& pPortaMiddleFilial,
                                  const std::string& pIpMiddleMatriz, const std::string& pPortaMiddleMatriz,
                                  const std::string& pCodfil, const std::string& pCnpj, const std::string& pNumecf,
                                  const std::string& pCodser, int pSerieFiscal, int pNumnot, TDateTime pData,
                                  const std::string& pJust, TEnumModeloDocumento pModelo, int64_t& pIdConexaoFilial,
                                  int64_t& pIdConexaoMatriz, std::string& pNumeroProtocolo, TDateTime& pDataRegistro,
                                  TEnumAPIResultCod& pEnumAPIResultCod, int& pcStat);

    // The cancellation event's protocol and registration time from a middleware answer; a blank "XMLEVENTO"
    // leaves both unchanged.
    static void GetProtocolo_DataEvento(const std::string& JSONRetorno, std::string& NumeroProtocolo,
                                        TDateTime& DataRegistro);

protected:
    // The chain-wide voiding counter ('INU', '001'), moved on and read in one transaction.
    int ProximoCodigoInutilizacao();

private:
    static std::unique_ptr<TJSONValue> MontaDadosCancelamento(const std::string& pCodfil, const std::string& pCnpj,
                                                              const std::string& pNumecf, const std::string& pCodser,
                                                              int pNumnot, TDateTime pData, const std::string& pJust);
    static std::unique_ptr<TJSONValue> MontaDadosInutilizacao(const std::string& pCnpj, const std::string& pJust,
                                                              TEnumModeloDocumento pModelo, int pNumeroInicial,
                                                              int pNumeroFinal, int pSerieFiscal);

    std::unique_ptr<TDbConnection> FDB;
    TRetornoNFE FRetorno;
};
