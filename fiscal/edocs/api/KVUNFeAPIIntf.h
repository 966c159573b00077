/*
 * Abstract contract for authorising, cancelling and querying fiscal documents, called through a
 * base pointer that the invocation registry hands out. Answers leave in three forms: a TAPIResult
 * owned by the caller, a SAT record returned by value, or a plain string, date or flag. The JSON
 * dispatcher spells each operation and parameter name again as a literal, so a rename here
 * compiles cleanly yet leaves the old name as the key callers must send.
 */
#pragma once

#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "platform/rtl/TDateTime.h"
#include "shared/json/KVUAPIResult.h"

#include <memory>
#include <string>

// The invokable NF-e service interface: its identity and name are the keys of the invocation registry,
// and the invoker binds its operations and parameters by name. Operations in the interface's order.
inline constexpr const char* IdentidadeINFeAPI = "{61423CE2-3F29-49B2-8308-44C3F106C945}";
inline constexpr const char* NomeINFeAPI = "INFeAPI";

class INFeAPI {
public:
    // Instances are destroyed through std::unique_ptr<INFeAPI>, so without a virtual destructor
    // deleting the implementation would be undefined behaviour.
    virtual ~INFeAPI() = default;

    // The integer after pCodser is spelled pNomNot here but pNumnot in the other operations that
    // take it; the JSON key follows that spelling.
    virtual std::unique_ptr<TAPIResult>
    AutenticaSEFAZ(const std::string& pCodfil, const std::string& pCnpj, const std::string& pNumecf,
                   const std::string& pCodser, int pNomNot, const std::string& pXML, const std::string& pXMLTransacao,
                   int pMensageriaDFe, const std::string& pPathSalvarMensageriaDFe, const std::string& pCanhotoNFe,
                   const std::string& pEmailPara, bool pImpressaoAutomatica, bool pPermiteNFeOffLine,
                   const std::string& pImpressora) = 0;
    virtual TDateTime HoraSefazOnline(const std::string& pCNPJ) = 0;
    virtual TRetornoAutenticaSAT AutenticaCFeSAT(const std::string& pCodfil, const std::string& pNumecf,
                                                 const std::string& pCodser, int pNumnot,
                                                 const std::string& pXMLTransacao, const std::string& pEmailpara) = 0;
    virtual TRetornoCancelaSAT CancelarCFeSAT(const std::string& pCodfil, const std::string& pNumecf,
                                              const std::string& pCodser, int pNumnot) = 0;
    virtual std::string ValidaArqNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                    int pNumnot, const std::string& pConteudoERP, const std::string& pQuebraLinha) = 0;
    virtual std::string AutenticaArqNF(const std::string& pCodfil, const std::string& pNumecf,
                                       const std::string& pCodser, int pNumnot, const std::string& pConteudoERP,
                                       const std::string& pQuebraLinha, const std::string& pEmailPara,
                                       const std::string& pImpressora) = 0;
    // pcStat is an output: the dispatcher passes in 0 and returns whatever is left there beside
    // the result.
    virtual std::string ConsultaNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                   int pNumnot, int& pcStat, int pTimeOut) = 0;
    // Lookup is case-sensitive, so "Cfe" here and "CFe" in AutenticaCFeSAT are not
    // interchangeable.
    virtual TRetornoAutenticaSAT AutenticaCfeSATArqNF(const std::string& pCodfil, const std::string& pNumecf,
                                                      const std::string& pCodser, int pNumnot,
                                                      const std::string& pConteudoERP, const std::string& pQuebraLinha,
                                                      const std::string& pEmailPara) = 0;
    virtual bool SATAtivo() = 0;
    virtual std::unique_ptr<TAPIResult> ConsultaStatusOperacionalSAT(int pNumeroSerie) = 0;
};
