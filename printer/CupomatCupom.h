#pragma once

#include "platform/devices/FiscalPrinterCoupon.h"

#include <optional>
#include <string>

// The fiscal coupon's exports: opening, items, item adjustments and cancellations. Texts are UTF-8
// here; the exports in exports/ convert them at the boundary.

// The programmed rate whose sequence number the tax code reads as (the rate list is loaded when the
// component has none); none for a code that is no integer or a sequence without a rate.
std::optional<TFiscalPrinterRate> LocalizaAliquotaECF(const std::string& pAliquota);
// The tax code as the printer takes it: a number is the sequence of a programmed rate, sold as "T" and
// the rate's index; any other text goes unchanged. A number without a rate raises EFalhaSemResposta
// with "Alíquota não programada!".
std::string MapeiaAliquotaECF(const std::string& pAliquota);

int Korvel_FI_AbreCupom(const std::string& pDocumento);
int Korvel_FI_AbreCupomMFD(const std::string& pDocumento, const std::string& pNome, const std::string& pEndereco);
// 0 success, 9 port not open, 8 any failure; no reset, no log line, no record.
int Korvel_IdentificaConsumidor(const std::string& pDocumento, const std::string& pNome, const std::string& pEndereco);
int Korvel_FI_VendeItem(const std::string& pCodigo, const std::string& pDescricao, const std::string& pAliquota,
                        const std::string& pTipoQuantidade, const std::string& pQuantidade,
                        const std::string& pCasasDecimais, const std::string& pValorUnitario,
                        const std::string& pTipoDesconto, const std::string& pDesconto);
int Korvel_FI_VendeItemDepartamento(const std::string& pCodigo, const std::string& pDescricao,
                                    const std::string& pAliquota, const std::string& pValorUnitario,
                                    const std::string& pQuantidade, const std::string& pAcrescimo,
                                    const std::string& pDesconto, const std::string& pIndiceDepartamento,
                                    const std::string& pUnidadeMedida);
int Korvel_FI_AumentaDescricaoItem(const std::string& pTexto);
int Korvel_FI_CancelaItemGenerico(const std::string& pNumeroItem);
int Korvel_FI_CancelaItemAnterior();
int Korvel_AcrescimoDescontoItemMFD(int pItem, const std::string& pTipo, const std::string& pValor);
int Korvel_CancelaAcrescimoDescontoItemMFD(int pItem, const std::string& pTipo);
// Both answer 0 when the printer refuses: the failure is only traced, never recorded.
int Korvel_FI_CancelaCupom();
int Korvel_FI_CancelaCupomMFD();
