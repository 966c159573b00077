#pragma once

#include <string>

// Non-fiscal documents: linked vouchers, managerial reports, non-fiscal receipts, withdrawal and
// supply. Values are plain decimal texts, 0 when unreadable. Texts are UTF-8 here; the exports in
// exports/ convert them at the boundary.

int Korvel_FI_AbreComprovanteNaoFiscalVinculado(const std::string& pFormaPagamento, const std::string& pValor,
                                                const std::string& pNumeroCupom);
int Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD(const std::string& pFormaPagamento, const std::string& pValor,
                                                   const std::string& pDocumento, const std::string& pNome,
                                                   const std::string& pEndereco);
int Korvel_FI_UsaComprovanteNaoFiscalVinculado(const std::string& pTexto);
int Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF(const std::string& pTexto);
// Always 1: a failure to close is ignored.
int Korvel_FI_FechaComprovanteNaoFiscalVinculado();
int Korvel_FI_EstornoNaoFiscalVinculadoMFD();
int Korvel_FI_SegundaViaNaoFiscalVinculadoMFD();
int Korvel_FI_AbreRelatorioGerencialMFD(const std::string& pIndice);
int Korvel_FI_RelatorioGerencial(const std::string& pTexto);
// 1 (or -5): a failure to close is ignored.
int Korvel_FI_FechaRelatorioGerencial();
int Korvel_FI_RecebimentoNaoFiscal(const std::string& pIndiceTotalizador, const std::string& pValor,
                                   const std::string& pFormaPagamento);
int Korvel_FI_Sangria(const std::string& pValor);
int Korvel_FI_Suprimento(const std::string& pValor, const std::string& pFormaPagamento);
