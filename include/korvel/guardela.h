/* Guardela: signing and cipher library (libguardela.so).
 *
 * Texts: every char argument and result is an 8-bit text in Windows-1252, ended by a zero byte; a null
 * argument reads as an empty text. Integers are 32-bit.
 *
 * Results: every char* result is a new block owned by the caller, who hands it to DllStrFree once it has
 * read it, and frees it no other way. A 32-bit size of the text lies just ahead of the pointer. An empty
 * result is an allocated empty text; null only when memory ran out. No failure leaves a function: it
 * becomes the function's result text (or 0 for ConectaEmp and Conecta).
 *
 * Sessions: the protected functions take a session id (pId) from ConectaEmp or Conecta and its
 * connection hash (pHashConexao), the 32 upper-case hex digits of the MD5 of the decimal id followed by
 * the company's key.
 */
#ifndef KORVEL_GUARDELA_H
#define KORVEL_GUARDELA_H

#if defined(__GNUC__)
#define GUARDELA_API __attribute__((visibility("default")))
#else
#define GUARDELA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sessions and version */
GUARDELA_API int ConectaEmp(int pCodemp);
GUARDELA_API int Conecta(void);
GUARDELA_API char* VersaoDLL(void);
GUARDELA_API void DllStrFree(char* pResultado);

/* Digests */
GUARDELA_API char* MD5_String(const char* pTexto);
GUARDELA_API char* MD5_Arquivo(const char* pArquivo);

/* Text, file and row signatures */
GUARDELA_API char* AssinaturaTexto(int pId, const char* pHashConexao, const char* pTexto,
                                   const char* pCaminhoChavePrivada, int pCodemp);
GUARDELA_API char* ConfereAssinaturaTexto(const char* pTexto, const char* pAssinatura);
GUARDELA_API char* ConfereAssinaturaTextoUid(int pId, int pCodemp, const char* pTexto, const char* pAssinatura);
GUARDELA_API char* AssinaturaArquivo(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                                     const char* pCaminhoChavePrivada, int pNaoUsado);
GUARDELA_API char* ConfereAssinaturaArquivo(const char* pCaminhoArquivo, const char* pAssinatura,
                                            const char* pNaoUsado);
GUARDELA_API char* AssinaTab(const char* pTab, const char* pTexto, int pID, const char* pHashConexao,
                             const char* pCaminhoChavePrivada, int pCodemp);
GUARDELA_API char* AssinaTabSessao(const char* pTab, const char* pUID_Texto, const char* pUID_Assina,
                                   const char* pTexto, const char* pCaminhoChavePrivada);

/* EAD records of fiscal files and signature files of reports */
GUARDELA_API char* CalculaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                                      const char* pCaminhoChavePrivada);
GUARDELA_API char* AdicionaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                                       const char* pCaminhoChavePrivada, const char* pCaminhoArquivoRegistroEAD);
GUARDELA_API char* ConfereRegistroEAD(const char* pCaminhoArquivo, const char* pCaminhoChavePublica);
GUARDELA_API char* AdicionaRegistroASS(int pId, const char* pHashConexao, const char* pCaminhoRelatorio,
                                       const char* pCaminhoAssinatura);
GUARDELA_API char* ConfereRegistroASS(const char* pCaminhoRelatorio, const char* pCaminhoAssinatura);

/* File, text and mail ciphers */
GUARDELA_API char* CriptografaArquivo(const char* pArquivoOrigem, const char* pArquivoDestino);
GUARDELA_API char* DescriptografaArquivo(int pId, const char* pHashConexao, const char* pArquivoOrigem,
                                         const char* pArquivoDestino);
GUARDELA_API char* CriptografaTextoKorvel(const char* pTexto);
GUARDELA_API char* DescriptografaTextoKorvel(int pId, const char* pHashConexao, const char* pTexto);
GUARDELA_API char* CriptografaEmail(const char* pPathOrigem, const char* pNomeArquivoOrigem, const char* pPathDestino,
                                    const char* pSubDiretorio, const char* pNomeArquivoDestino, int pApagaOrigem);
GUARDELA_API char* DescriptografaEmail(int pId, const char* pHashConexao, const char* pArquivo,
                                       const char* pArquivoDestino);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GUARDELA_H */
