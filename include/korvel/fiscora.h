/* Fiscora: fiscal library (libfiscora.so), loaded by the checkout program.
 *
 * Texts: every char argument and result is an 8-bit text in Windows-1252, ended by a zero byte; a null
 * argument reads as an empty text. Integers are 32-bit. Flags are texts, "T" for true.
 *
 * Results: every const char* result is a new block of the library's own heap. The library never frees
 * it and has no release function: it stays valid until the library is unloaded, and the caller must not
 * free it. No failure leaves a function: a failure is the result text, beginning with "ERRO" and the
 * operation's name in square brackets ("Erro ao " for TestaConexao).
 *
 * Database arguments: most functions take the same five texts first: server, database, server kind
 * ("PG" or "PostgreSQL"), user and password. Each call opens its own connection and
 * closes it before it returns; two calls that connect must not run at the same time.
 */
#ifndef KORVEL_FISCORA_H
#define KORVEL_FISCORA_H

#if defined(__GNUC__)
#define FISCORA_API __attribute__((visibility("default")))
#else
#define FISCORA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every export is declared here; the library exports only what this header declares. */

/* Connection test and version. Versao writes the version text (at most 23 characters) and its zero byte
 * into the caller's buffer, which must hold 24 bytes; getVersaoDll answers the same text. */
FISCORA_API const char* TestaConexao(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                     const char* pSenha, const char* pRegistra);
FISCORA_API void Versao(char* pBuffer);
FISCORA_API const char* getVersaoDll(void);

/* SQL script files run on the back-office database for the caller; the queries write their answers as
 * XML files. ConsultarNoBancoAssinc answers at once and goes on on a worker thread with a connection of
 * its own. */
FISCORA_API const char* ConsultarNoBanco(const char* pServidor, const char* pBanco, const char* pTipo,
                                         const char* pUsuario, const char* pSenha, const char* pArqSQL,
                                         const char* pArqRetorno, const char* pRegistra);
FISCORA_API const char* ExecutarNoBanco(const char* pServidor, const char* pBanco, const char* pTipo,
                                        const char* pUsuario, const char* pSenha, const char* pTipoExecucao,
                                        const char* pArqSQL, const char* pRegistra);
FISCORA_API const char* ConsultarNoBancoAssinc(const char* pServidor, const char* pBanco, const char* pTipo,
                                               const char* pUsuario, const char* pSenha, const char* pArqSQL,
                                               const char* pPathRetorno, const char* pRegistra);

/* DAVs: ImprimeDAV prints one DAV (kind "O", "S" or "P") into pPasta + pArquivo; MesclarOrc merges the
 * items listed in an item file into a new quote and answers "00" and its eight-digit number. */
FISCORA_API const char* ImprimeDAV(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                   const char* pSenha, const char* pPasta, const char* pArquivo, const char* pFilial,
                                   const char* pTipoDAV, const char* pNumero);
FISCORA_API const char* MesclarOrc(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                   const char* pSenha, const char* pArquivo);

/* The next number of a counter (a blank branch, series or key is none), in decimal. */
FISCORA_API const char* GeraProximoNumeroSequencial(const char* pServidor, const char* pBanco, const char* pTipo,
                                                    const char* pUsuario, const char* pSenha, const char* pFilial,
                                                    const char* pTabela, const char* pSerie, const char* pChave);

/* The cashier day of a checkout. FechamentoCaixaOnline takes the opening date as DD/MM/YYYY and, on success
 * only, writes "T" (no other ECF of the branch closed that day) or "F" and a zero byte into pResultado,
 * which must hold 2 bytes. */
FISCORA_API const char* AberturaCaixaOnline(const char* pServidor, const char* pBanco, const char* pTipo,
                                            const char* pUsuario, const char* pSenha, const char* pRegistra,
                                            const char* pFilial, const char* pNumEcf, const char* pFilUsu,
                                            const char* pCodUsu);
FISCORA_API const char* FechamentoCaixaOnline(const char* pServidor, const char* pBanco, const char* pTipo,
                                              const char* pUsuario, const char* pSenha, const char* pRegistra,
                                              const char* pFilial, const char* pNumEcf, const char* pFilUsu,
                                              const char* pCodUsu, const char* pDataAbertura, char* pResultado);

/* Whether a PAF-ECF functionality applies in a state: "T" or "F" (no database arguments). A functionality
 * that the profile table does not know, or a state outside it, answers the failure text
 * ("ERRO [ConsultarPerfilEstado]: " and the reason) in every state. */
FISCORA_API const char* ConsultarPerfilEstado(const char* pFuncionalidade, const char* pEstado);

/* MP-Bem kits of an input file; the database arguments come after the two files. */
FISCORA_API const char* CarregaMPBem(const char* pArquivo, const char* pPastaRetorno, const char* pServidor,
                                     const char* pBanco, const char* pTipo, const char* pUsuario, const char* pSenha);

/* NF-e status through the emitter's exchange folder: on "OK" the status code goes to *pStatus and the
 * message (at most 255 bytes and its zero byte: a buffer of 256) to pMensagem. May block for about three
 * minutes. */
FISCORA_API const char* ConsultarStatusNFe(const char* pPasta, const char* pCnpj, const char* pSerie,
                                           const char* pNumero, int* pStatus, char* pMensagem);

/* NF-e cancellation through the emitter's exchange folder of the issuing branch (its TD_FIL row): the five
 * database arguments, then the issuing branch, the external series, the note number, the issue date
 * ("DD/MM/YYYY") and the justification (15 characters at least). The note is cancelled, or its number
 * voided, as the emitter's status answer says. Answers "" or "ERRO: [Gera Arquivo Cancelamento Nfe]" CR LF
 * and the reason; the failure is not logged. May block while the emitter answers, for as long as the
 * [NFe] waits of the settings allow (each answer is awaited on its own). */
FISCORA_API const char* GeraArquivoCancelamentoNfe(const char* pServidor, const char* pBanco, const char* pTipo,
                                                   const char* pUsuario, const char* pSenha,
                                                   const char* pCodfilEmitente, const char* pSerieExterna,
                                                   const char* pNumeroNota, const char* pDataEmissao,
                                                   const char* pJustificativa);

/* Base64: a file to a file of its Base64 text (zipped first when pCompacta is "T"), and a Base64 text
 * back to a file. */
FISCORA_API const char* EncodeFileBase64(const char* pEntrada, const char* pCompacta, const char* pSaida);
FISCORA_API const char* DecodeFileBase64(const char* pBase64, const char* pDescompacta, const char* pSaida);

/* PAF-ECF files that end with an EAD record, signed with the private key file pChavePrivada. Dates are
 * DD/MM/YYYY. GeraTXT_VendasPeriodoSintegraBD answers the name of the file written beside pSaida,
 * GeraTXT_RegistrosFiscora (last date "Z": the reduction Z of the first date) and
 * GeraArquivoRequisicaoExterna the path of the file written into pPasta; the others answer "". An
 * existing destination is replaced. */
FISCORA_API const char* GeraTXT_TabIndiceTecnicoProducao(const char* pServidor, const char* pBanco, const char* pTipo,
                                                         const char* pUsuario, const char* pSenha, const char* pPasta,
                                                         const char* pArquivo, const char* pChavePrivada);
FISCORA_API const char* GeraTXT_VendasPeriodoSintegraBD(const char* pServidor, const char* pBanco, const char* pTipo,
                                                        const char* pUsuario, const char* pSenha, const char* pFilial,
                                                        const char* pDataInicial, const char* pDataFinal,
                                                        const char* pSaida, const char* pChavePrivada,
                                                        const char* pPrefixo);
FISCORA_API const char*
GeraTXT_RegistrosFiscora(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                         const char* pSenha, const char* pPasta, const char* pChavePrivada, const char* pFilial,
                         const char* pDataInicial, const char* pDataFinal, const char* pArquivoProdutos,
                         const char* pNumeroECF, const char* pIgnorado1, const char* pIgnorado2, const char* pIgnorado3,
                         const char* pIgnorado4, const char* pNomeAplicativo, const char* pVersaoAplicativo,
                         const char* pMD5ArquivoAutenticacao, const char* pGeraBlocoP, const char* pGeraBlocoE);
FISCORA_API const char* GeraTXT_VendasIdentificadas(const char* pServidor, const char* pBanco, const char* pTipo,
                                                    const char* pUsuario, const char* pSenha, const char* pSaida,
                                                    const char* pChavePrivada, const char* pFilial, const char* pMes,
                                                    const char* pAno, const char* pCNPJ_CPF, const char* pDesenvCNPJ,
                                                    const char* pDesenvIE, const char* pDesenvIM,
                                                    const char* pDesenvNome, const char* pDesenvUF,
                                                    const char* pFiscoraNome, const char* pFiscoraVersao,
                                                    const char* pFiscoraLaudo);
FISCORA_API const char* GeraArquivoRequisicaoExterna(
    const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario, const char* pSenha,
    const char* pPasta, const char* pChavePrivada, const char* pFilial, const char* pDia, const char* pMes,
    const char* pAno, const char* pDesenvCNPJ, const char* pDesenvIE, const char* pDesenvIM, const char* pDesenvNome,
    const char* pDesenvUF, const char* pFiscoraNome, const char* pFiscoraVersao, const char* pFiscoraLaudo);

/* PAF-ECF reports without an EAD record, written to pPasta + pArquivo + ".txt"; pTipoDAV is "O", "S" or
 * "P". pListaArquivos holds name;digest pairs, pArquivoSeriesECF names a file of ECF serials, one a line. */
FISCORA_API const char* GeraTXT_DAV_Emitidos(const char* pServidor, const char* pBanco, const char* pTipo,
                                             const char* pUsuario, const char* pSenha, const char* pPasta,
                                             const char* pArquivo, const char* pDataInicial, const char* pDataFinal,
                                             const char* pTipoDAV, int pNumeroColunas, const char* pFilial);
FISCORA_API const char* GeraTXT_IDENT_Fiscora(const char* pServidor, const char* pBanco, const char* pTipo,
                                              const char* pUsuario, const char* pSenha, const char* pPasta,
                                              const char* pArquivo, const char* pFilial, const char* pIgnorado1,
                                              int pNumeroColunas, const char* pNumeroLaudo, const char* pNomeAplicativo,
                                              const char* pVersaoAplicativo, const char* pNomePrincipalExecutavel,
                                              const char* pMD5ArquivoAutenticacao, const char* pListaArquivos,
                                              const char* pIgnorado2, const char* pIgnorado3,
                                              const char* pNomeArquivoAutenticacao, const char* pMD5PrincipalExecutavel,
                                              const char* pArquivoSeriesECF, const char* pDataLaudo);
FISCORA_API const char* GeraTXT_Parametros_Configuracao(const char* pServidor, const char* pBanco, const char* pTipo,
                                                        const char* pUsuario, const char* pSenha, const char* pPasta,
                                                        const char* pArquivo, const char* pFilial);

/* Bloco X documents (unsigned XML) into pSaida, which is replaced. */
FISCORA_API const char* GeraXML_BlocoX_ReducaoZ(const char* pServidor, const char* pBanco, const char* pTipo,
                                                const char* pUsuario, const char* pSenha, const char* pSaida,
                                                const char* pDesenvCNPJ, const char* pDesenvIE, const char* pDesenvIM,
                                                const char* pDesenvNome, const char* pFiscoraNome,
                                                const char* pFiscoraVersao, const char* pCredenciamento,
                                                const char* pFilial, const char* pNumeroECF, int pCRZ, int pCRO);
FISCORA_API const char* GeraXML_BlocoX_Estoque(const char* pServidor, const char* pBanco, const char* pTipo,
                                               const char* pUsuario, const char* pSenha, const char* pSaida,
                                               const char* pDesenvCNPJ, const char* pDesenvIE, const char* pDesenvIM,
                                               const char* pDesenvNome, const char* pFiscoraNome,
                                               const char* pFiscoraVersao, const char* pCredenciamento,
                                               const char* pFilial, const char* pDataEstoque);

/* File kinds no longer produced: they answer a fixed failure text whatever their arguments. */
FISCORA_API const char* GeraTXT_VendasPeriodoSpedFiscalBD(const char*, const char*, const char*, const char*,
                                                          const char*, const char*, const char*, const char*,
                                                          const char*, const char*, const char*);
FISCORA_API const char* GeraTXT_VendasPeriodoSpedFiscalXML(const char*, const char*, const char*, const char*,
                                                           const char*, const char*);
FISCORA_API const char* GeraTXT_LFD(const char*, const char*, const char*, const char*, const char*, const char*,
                                    const char*, const char*, const char*, const char*);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_FISCORA_H */
