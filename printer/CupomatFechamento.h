#pragma once

#include <array>
#include <string>

// The coupon's closing: subtotal, its increase or discount, payments, footer and end. Texts are UTF-8
// here; the exports in exports/ convert them at the boundary.

int Korvel_FI_SubTotal(char* pSubTotal);
int Korvel_FI_IniciaFechamentoCupom(const std::string& pAcrescimoDesconto, const std::string& pTipo,
                                    const std::string& pValor);
int Korvel_FI_IniciaFechamentoCupomMFD(const std::string& pAcrescimoDesconto, const std::string& pTipo,
                                       const std::string& pValorAcrescimo, const std::string& pValorDesconto);
// -24 when no programmed payment method answers to the description.
int Korvel_FI_EfetuaFormaPagamento(const std::string& pFormaPagamento, const std::string& pValor);
int Korvel_FI_EfetuaFormaPagamentoMFD(const std::string& pFormaPagamento, const std::string& pValor);
int Korvel_FI_EfetuaFormaPagamentoImpAntiga(const std::string& pFormaPagamento, const std::string& pValor);
int Korvel_FI_TerminaFechamentoCupom(const std::string& pMensagem);
// The twenty-one footer texts, first to last.
int Korvel_FI_InfoRodapeCupom(const std::array<std::string, 21>& pArgumentos);

// The text before the first separator, taken off the text with the separator; without a separator
// the whole text, which is emptied.
std::string ProximoTrecho(std::string& pTexto, const std::string& pSeparador = ";");
