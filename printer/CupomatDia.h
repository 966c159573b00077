#pragma once

#include <string>

// The fiscal day (reading X, reduction Z, opening and closing) and the fiscal-memory readings. Texts
// are UTF-8 here; the exports in exports/ convert them at the boundary.

int Korvel_FI_LeituraX();
int Korvel_FI_ReducaoZ(const std::string& pData, const std::string& pHora);
int Korvel_FI_ReducaoZImpAntiga(const std::string& pData, const std::string& pHora);
int Korvel_FI_AberturaDoDia(const std::string& pValor, const std::string& pFormaPagamento);
int Korvel_FI_FechamentoDoDia();

// The eight fiscal-memory readings; pFlag is ignored by the forms without one.
int Korvel_FI_LeituraMemoriaFiscalData(const std::string& pInicial, const std::string& pFinal);
int Korvel_FI_LeituraMemoriaFiscalDataMFD(const std::string& pInicial, const std::string& pFinal,
                                          const std::string& pFlag);
int Korvel_FI_LeituraMemoriaFiscalReducao(const std::string& pInicial, const std::string& pFinal);
int Korvel_FI_LeituraMemoriaFiscalReducaoMFD(const std::string& pInicial, const std::string& pFinal,
                                             const std::string& pFlag);
int Korvel_FI_LeituraMemoriaFiscalSerialData(const std::string& pInicial, const std::string& pFinal);
int Korvel_FI_LeituraMemoriaFiscalSerialDataMFD(const std::string& pInicial, const std::string& pFinal,
                                                const std::string& pFlag);
int Korvel_FI_LeituraMemoriaFiscalSerialReducao(const std::string& pInicial, const std::string& pFinal);
int Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD(const std::string& pInicial, const std::string& pFinal,
                                                   const std::string& pFlag);
