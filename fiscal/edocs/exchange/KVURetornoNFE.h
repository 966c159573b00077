#pragma once

#include "fiscal/edocs/exchange/KVURetornoStatusNFE.h"

#include <memory>
#include <string>

// What a consultation request asks for.
enum class TEnumTipCon { tcDidizAZu, tcSEFAZ, tcSER };

// The exchange folder shared with the external NF-e emitter: names of the exchange files, the request
// files the library writes (".erp") and the emitter's answers it waits for and reads.
class TRetornoNFE {
public:
    // An answer is looked for up to pTentativas times, each after a pause of pPausaMs.
    explicit TRetornoNFE(int pTentativas = 30, int pPausaMs = 3000);

    // Base names: a prefix, then CNPJ (14), series (3) and note number (9), each trimmed and filled on
    // the left with "0"; a longer value stays whole.
    std::string NomeArquivoERP(const std::string& pCgcfil, const std::string& pSerext,
                               const std::string& pNumnot) const;
    std::string NomeArquivoAutorizacao(const std::string& pCgcfil, const std::string& pSerext,
                                       const std::string& pNumnot) const;
    std::string NomeArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                    const std::string& pNumnot) const;

    // Clears the files of the previous consultation and writes the status request ".erp".
    void CriaArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext, const std::string& pNumnot,
                             TEnumTipCon pTipCon, const std::string& pPatNfe) const;

    // The authorisation answer ".aut" (left as it is), or null when it did not appear in time.
    std::unique_ptr<TRetornoStatusNFE> LeArquivoAutorizacao(const std::string& pCgcfil, const std::string& pSerext,
                                                            const std::string& pNumnot,
                                                            const std::string& pPatNfe) const;
    // The status answer ".stat", renamed with ".ok" appended once read; null when it did not appear.
    std::unique_ptr<TRetornoStatusNFE> LeArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                                         const std::string& pNumnot, const std::string& pPatNfe) const;

    // Waits for one answer file given by its full name and reads it; null when it never appeared.
    std::unique_ptr<TRetornoStatusNFE> LeArquivo(const std::string& pPatNfe,
                                                 const std::string& pNomeArquivoCompleto) const;

    // Deletes the stale files of one request kind (1 consultation, 2 cancellation, 3 voiding,
    // 4 correction) for the full name without extension; any other kind deletes nothing.
    void DeletaArquivo(const std::string& pFileName, int pTipOpe) const;

private:
    void ValidaCaminho(const std::string& pPatNfe) const;

    int FTentativas;
    int FPausaMs;
};

// The tag of an answer line: from its first character through the first ">", when it holds "<" and ">".
std::string ExtraiTag(const std::string& pLinha);
// The trimmed text behind the tag, when the tag occurs in the line.
std::string ExtraiValor(const std::string& pLinha, const std::string& pTag);
