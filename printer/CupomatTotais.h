#pragma once

#include <string>

// The printer's totals, rates, payment methods, non-fiscal totalisers, partial totalisers and the
// last reduction Z, in fixed-width texts. Texts are UTF-8 here; the exports in exports/ convert
// them at the boundary.

int Korvel_FI_GrandeTotal(char* pTotal);
int Korvel_FI_Cancelamentos(char* pTotal);
int Korvel_FI_Descontos(char* pTotal);
int Korvel_FI_Acrescimos(char* pTotal);
int Korvel_FI_RetornoAliquotas(char* pAliquotas);
int Korvel_FI_VerificaIndiceAliquotasIss(char* pIndices);
int Korvel_FI_ValorFormaPagamento(const std::string& pFormaPagamento, char* pValor);
int Korvel_FI_ValorFormaPagamentoMFD(const std::string& pFormaPagamento, char* pValor);
// The total as a text the library keeps until it is unloaded; "-5" with the port closed, "0"
// after a recorded failure. Windows-1252, as handed to the caller.
const char* Korvel_FI_ValorFormaPagamentoMFDRetorno(const std::string& pFormaPagamento);
int Korvel_FI_VerificaFormasPagamento(char* pFormas);
int Korvel_FI_VerificaFormasPagamentoMFD(char* pFormas);
int Korvel_FI_VerificaTotalizadoresNaoFiscais(char* pTotalizadores);
int Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD(char* pTotalizadores);
int Korvel_FI_VerificaTotalizadoresParciaisMFD(char* pTotalizadores);
int Korvel_FI_DadosUltimaReducao(char* pDados);
int Korvel_FI_DadosUltimaReducaoEstendido(const std::string& pArquivo);
int Korvel_FI_DataHoraReducao(char* pData, char* pHora);
