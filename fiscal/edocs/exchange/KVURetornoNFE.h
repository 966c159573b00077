#pragma once

#include "fiscal/edocs/exchange/KVURetornoStatusNFE.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// What a consultation or correction request asks for.
enum class TEnumTipCon { tcDidizAZu, tcSEFAZ, tcSER };

// The exchange folder shared with the external NF-e emitter: names of the exchange files, the request
// files the library writes (".erp") and the emitter's answers it waits for and reads.
class TRetornoNFE {
public:
    // An answer is looked for up to pTentativas times, each after a pause of pPausaMs.
    explicit TRetornoNFE(int pTentativas = 30, int pPausaMs = 3000);

    // Base names: a prefix, then CNPJ (14), series (3) and note number (9), or CNPJ (14) and voiding id (10),
    // each trimmed and filled on the left with "0"; a longer value stays whole. A value that is not digits
    // after trimming raises before any file is touched.
    std::string NomeArquivoERP(const std::string& pCgcfil, const std::string& pSerext,
                               const std::string& pNumnot) const;
    std::string NomeArquivoAutorizacao(const std::string& pCgcfil, const std::string& pSerext,
                                       const std::string& pNumnot) const;
    std::string NomeArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                    const std::string& pNumnot) const;
    std::string NomeArquivoCancelamento(const std::string& pCgcfil, const std::string& pSerext,
                                        const std::string& pNumnot) const;
    std::string NomeArquivoCorrecao(const std::string& pCgcfil, const std::string& pSerext,
                                    const std::string& pNumnot) const;
    std::string NomeArquivoInutilizacao(const std::string& pCgcfil, const std::string& pId) const;

    // Request writers: each clears the files of the previous exchange of its kind and writes the request
    // ".erp" (lines ended by CR LF, Windows-1252). A value holding a line break, or a character that
    // Windows-1252 lacks, is refused before any file is touched.
    void CriaArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext, const std::string& pNumnot,
                             TEnumTipCon pTipCon, const std::string& pPatNfe) const;
    // Begins with EF BB BF.
    void CriaArquivoCancelamento(const std::string& pCgcfil, const std::string& pSerext, const std::string& pNumnot,
                                 const std::string& pPatNfe, const std::string& pJust) const;
    // pJust is the correction text.
    void CriaArquivoCorrecao(const std::string& pCgcfil, const std::string& pSerext, const std::string& pNumnot,
                             const std::string& pPatNfe, const std::string& pJust, TEnumTipCon pIdsre) const;
    // Begins with EF BB BF.
    void CriaArquivoInutilizacao(const std::string& pId, const std::string& pUf, const std::string& pAno,
                                 const std::string& pCgcfil, const std::string& pSerext, const std::string& pNumIni,
                                 const std::string& pNumFim, const std::string& pJust,
                                 const std::string& pPatNfe) const;

    // Answer readers; null when the answer did not appear in time. The authorisation answer ".aut" is left as
    // it is; every other answer is renamed with ".ok" appended once read.
    std::unique_ptr<TRetornoStatusNFE> LeArquivoAutorizacao(const std::string& pCgcfil, const std::string& pSerext,
                                                            const std::string& pNumnot,
                                                            const std::string& pPatNfe) const;
    std::unique_ptr<TRetornoStatusNFE> LeArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                                         const std::string& pNumnot, const std::string& pPatNfe) const;
    std::unique_ptr<TRetornoStatusNFE> LeArquivoCancelamento(const std::string& pCgcfil, const std::string& pSerext,
                                                             const std::string& pNumnot,
                                                             const std::string& pPatNfe) const;
    std::unique_ptr<TRetornoStatusNFE> LeArquivoCorrecao(const std::string& pCgcfil, const std::string& pSerext,
                                                         const std::string& pNumnot, const std::string& pPatNfe) const;
    std::unique_ptr<TRetornoStatusNFE> LeArquivoInutilizacao(const std::string& pCgcfil, const std::string& pId,
                                                             const std::string& pPatNfe) const;

    // Waits for one answer file given by its full name and reads it; null when it never appeared.
    std::unique_ptr<TRetornoStatusNFE> LeArquivo(const std::string& pPatNfe,
                                                 const std::string& pNomeArquivoCompleto) const;

    // Deletes the stale files of one request kind (1 consultation, 2 cancellation, 3 voiding,
    // 4 correction) for the full name without extension; any other kind deletes nothing.
    void DeletaArquivo(const std::string& pFileName, int pTipOpe) const;

private:
    void ValidaCaminho(const std::string& pPatNfe) const;
    // Steps of a request writer once its lines are known: folder, name, old files, the file.
    void GravaRequisicao(const std::string& pPatNfe, const std::string& pNomeBase, int pTipOpe,
                         const std::string& pTexto, bool pMarcaUtf8) const;
    // Steps of an answer reader: folder, name, wait and read, then ".ok" appended when asked.
    std::unique_ptr<TRetornoStatusNFE> LeResposta(const std::string& pPatNfe, const std::string& pNomeBase,
                                                  const char* pExtensao, bool pMarcaLida) const;

    int FTentativas;
    int FPausaMs;
};

// Answer files larger than this are refused unread.
inline constexpr std::size_t TamanhoMaximoRetornoNFE = 1024 * 1024;

// True when the value, trimmed, holds digits only (an empty value included): what may reach a file name.
bool SoDigitos(const std::string& pValor);

// The lines of an answer file read into its fields (CR LF or LF line ends; a line that is no UTF-8 is
// taken as Windows-1252).
TRetornoStatusNFE LeTextoRetorno(std::string_view pTexto);

// The tag of an answer line: from its first character through the first ">", when it holds "<" and ">".
std::string ExtraiTag(const std::string& pLinha);
// The trimmed text behind the tag, when the tag occurs in the line.
std::string ExtraiValor(const std::string& pLinha, const std::string& pTag);
