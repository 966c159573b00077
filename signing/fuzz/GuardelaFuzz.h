#pragma once

#include <string>

// What the fuzz targets of the library's exports share: the exports as a partner program declares
// them, a session, the development settings and one RSA key pair.

extern "C" {
char* MD5_String(const char* pTexto);
char* MD5_Arquivo(const char* pArquivo);
char* AssinaturaTexto(int pId, const char* pHashConexao, const char* pTexto, const char* pCaminhoChavePrivada,
                      int pCodemp);
char* ConfereAssinaturaTexto(const char* pTexto, const char* pAssinatura);
char* ConfereAssinaturaTextoUid(int pId, int pCodemp, const char* pTexto, const char* pAssinatura);
char* AssinaturaArquivo(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                        const char* pCaminhoChavePrivada, int pNaoUsado);
char* ConfereAssinaturaArquivo(const char* pCaminhoArquivo, const char* pAssinatura, const char* pNaoUsado);
char* CalculaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                         const char* pCaminhoChavePrivada);
char* AdicionaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                          const char* pCaminhoChavePrivada, const char* pCaminhoArquivoRegistroEAD);
char* ConfereRegistroEAD(const char* pCaminhoArquivo, const char* pCaminhoChavePublica);
char* AdicionaRegistroASS(int pId, const char* pHashConexao, const char* pCaminhoRelatorio,
                          const char* pCaminhoAssinatura);
char* ConfereRegistroASS(const char* pCaminhoRelatorio, const char* pCaminhoAssinatura);
char* AssinaTab(const char* pTab, const char* pTexto, int pID, const char* pHashConexao,
                const char* pCaminhoChavePrivada, int pCodemp);
char* AssinaTabSessao(const char* pTab, const char* pUID_Texto, const char* pUID_Assina, const char* pTexto,
                      const char* pCaminhoChavePrivada);
char* CriptografaArquivo(const char* pArquivoOrigem, const char* pArquivoDestino);
char* DescriptografaArquivo(int pId, const char* pHashConexao, const char* pArquivoOrigem, const char* pArquivoDestino);
char* CriptografaTextoKorvel(const char* pTexto);
char* DescriptografaTextoKorvel(int pId, const char* pHashConexao, const char* pTexto);
char* CriptografaEmail(const char* pPathOrigem, const char* pNomeArquivoOrigem, const char* pPathDestino,
                       const char* pSubDiretorio, const char* pNomeArquivoDestino, int pApagaOrigem);
char* DescriptografaEmail(int pId, const char* pHashConexao, const char* pArquivo, const char* pArquivoDestino);
void DllStrFree(char* pResultado);
}

namespace korvel::fuzz {

// A session of company 0 (id and connection hash) over the development settings, and key files.
struct TGuardelaSession {
    int Id = 0;
    std::string Hash;
    std::string ChavePrivada; // the enciphered private key file the EAD exports read
    std::string ChavePublica; // its PEM public key
};

// Made once per process.
const TGuardelaSession& GuardelaSession();

// A result block taken as a partner takes it: its size must be its text's, then it is released.
std::string Take(const char* routine, char* result);

} // namespace korvel::fuzz
