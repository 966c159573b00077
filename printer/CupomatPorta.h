#pragma once

#include <string>

// The exports that set up, open and close the printer and report versions. Texts are UTF-8 here;
// the exports in exports/ convert them at the boundary.

int Korvel_DefineModelo(const std::string& pModelo, const std::string& pPorta, int pTimeOut);
int Korvel_FI_AbrePortaSerial();
int Korvel_FI_FechaPortaSerial();
int Korvel_FI_DefineVelocidade(int pVelocidade);
int Korvel_FI_PathDll(const std::string& pPasta);
int Korvel_RetornoImpressora(int* pCodigo, char* pMensagem);
int Korvel_FI_VersaoDll(char* pVersao);
int Korvel_Versao(char* pVersao);
int CopiaVersaoDll(char* pBuffer, const std::string& pNomeExport);

// The signing handler attached to the component: the files leave this library unsigned.
void OnPAFCalcEADVazio(const std::string& pArquivo);

inline constexpr int DLL_PROCESS_DETACH = 0;
// The unload procedure that Korvel_DefineModelo installs; the library's unload step runs it.
void MyDLLProc(int pReason);
