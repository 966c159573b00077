#pragma once

#include <string>

// The printer's counters, identity, clock, movement date and state flags, read into the caller's
// buffers. Texts are UTF-8 here; the exports in exports/ convert them at the boundary.

int Korvel_FI_NumeroCupom(char* pNumero);
int Korvel_FI_NumeroSerie(char* pNumero);
int Korvel_FI_NumeroSerieMFD(char* pNumero);
int Korvel_FI_CNPJMFD(char* pCNPJ);
int Korvel_FI_CGC_IE(char* pCNPJ, char* pIE);
int Korvel_FI_NumeroIntervencoes(char* pNumero);
int Korvel_FI_ContadorCupomFiscalMFD(char* pContador);
int Korvel_FI_NumeroCaixa(char* pNumero);
int Korvel_FI_DataHoraImpressora(char* pData, char* pHora);
int Korvel_FI_DataHoraImpressoraSimp(char* pDataHora);
int Korvel_FI_DataMovimento(char* pData);
int Korvel_FI_NumeroReducoes(char* pNumero);
int Korvel_FI_ContadorRelatoriosGerenciaisMFD(char* pContador);
int Korvel_FI_NumeroOperacoesNaoFiscais(char* pNumero);
int Korvel_FI_ContadorComprovantesCreditoMFD(char* pContador);
int Korvel_FI_VerificaTruncamento(char* pFlag);
int Korvel_FI_FlagsFiscais(int* pFlags);
int Korvel_FI_StatusEstendidoMFD(int* pStatus);
int Korvel_FI_VersaoFirmware(char* pVersao);
int Korvel_FI_VersaoFirmwareMFD(char* pVersao);
int Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(char* pDataHora);
int Korvel_FI_ModeloImpressora(char* pModelo);
int Korvel_FI_MarcaModeloTipoImpressoraMFD(char* pMarca, char* pModelo, const std::string& pTipo);
int Korvel_FI_VerificaImpressoraLigada();
int Korvel_FI_Colunas();
