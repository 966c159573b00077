#pragma once

#include <string>

// The MFD and PAF-ECF file exports: binary downloads, E-register text files, the MFD mirror and the
// type E register file. Texts are UTF-8 here; the exports in exports/ convert them at the boundary.

// Waits, at most 101 readings of 2 s, until the printer can serve a download; reports nothing.
void AguardaECFLivre(const std::string& pLocal);
// Removes the EAD line that ends the file; a failure is only traced.
void RetiraEADArquivo(const std::string& pArquivo, const std::string& pLocal);
// The text and binary names derived from the caller's file: its name up to its first "." followed by
// "TXT" and "BIN" (a name without "." takes ".TXT" and ".BIN"), in the caller's folder.
std::pair<std::string, std::string> NomesArquivosPAF(const std::string& pArquivo);

int Korvel_FI_DownloadMFD(const std::string& pArquivo, const std::string& pTipoDownload, const std::string& pInicial,
                          const std::string& pFinal);
int Korvel_FI_ArquivoMF(const std::string& pArquivo, const std::string& pDataInicial, const std::string& pDataFinal);
int Korvel_FI_ArquivoMFD(const std::string& pArquivo, const std::string& pInicial, const std::string& pFinal,
                         const std::string& pTipoDownload, const std::string& pUsuario, int pTipoGeracao);
int Korvel_FI_FormatoDadosMFD(const std::string& pArquivoOrigem, const std::string& pArquivoDestino,
                              const std::string& pTipoFormato, const std::string& pTipoDownload,
                              const std::string& pInicial, const std::string& pFinal);
int Korvel_GeraRegistrosTipoE(const std::string& pTipoDownload, const std::string& pArquivoTXT,
                              const std::string& pInicial, const std::string& pFinal);
