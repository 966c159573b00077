/* Cupomat: fiscal-printer library (libcupomat.so), loaded by the checkout program.
 *
 * Texts: every const char* argument is an 8-bit text in Windows-1252, ended by a zero byte; a null
 * argument reads as an empty text. Integers are 32-bit.
 *
 * Results: every function answers a code: 1 success; 0 failure, whose code and message
 * Korvel_RetornoImpressora then gives; -5 the port is not open; other negative codes are refusals of a
 * function's own. No failure leaves a function.
 *
 * Answers: a char* argument is the caller's buffer, which receives an answer text in Windows-1252 and
 * its zero byte; an int* argument receives a number. The library takes no buffer size: each answer is cut
 * to its width (characters, the zero byte not counted), so the buffer holds width + 1 bytes. The caller
 * owns every buffer; the library keeps no pointer it was given and hands out no memory of its own.
 *
 * Answer widths (function, answer, width):
 *   Korvel_RetornoImpressora  mensagem  200
 *   Korvel_FI_VersaoDll       versao    20
 *   Korvel_Versao             versao    20
 *   Korvel_FI_SubTotal        subtotal  14
 *
 * State: one printer for the whole process, chosen by Korvel_DefineModelo and opened by
 * Korvel_FI_AbrePortaSerial; call one function at a time.
 */
#ifndef KORVEL_CUPOMAT_H
#define KORVEL_CUPOMAT_H

#if defined(__GNUC__)
#define CUPOMAT_API __attribute__((visibility("default")))
#else
#define CUPOMAT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every export is declared here; the library exports only what this header declares. */

/* Printer, port and versions. Korvel_FI_PathDll answers 0 whatever happens. */
CUPOMAT_API int Korvel_DefineModelo(const char* pModelo, const char* pPorta, int pTimeOut);
CUPOMAT_API int Korvel_FI_AbrePortaSerial(void);
CUPOMAT_API int Korvel_FI_FechaPortaSerial(void);
CUPOMAT_API int Korvel_FI_DefineVelocidade(int pVelocidade);
CUPOMAT_API int Korvel_FI_PathDll(const char* pPasta);
CUPOMAT_API int Korvel_RetornoImpressora(int* pCodigo, char* pMensagem);
CUPOMAT_API int Korvel_FI_VersaoDll(char* pVersao);
CUPOMAT_API int Korvel_Versao(char* pVersao);

/* Fiscal coupon: opening, items and cancellation. Korvel_IdentificaConsumidor answers 0 on success, 9 when
 * the port is not open and 8 on any failure. */
CUPOMAT_API int Korvel_FI_AbreCupom(const char* pDocumento);
CUPOMAT_API int Korvel_FI_AbreCupomMFD(const char* pDocumento, const char* pNome, const char* pEndereco);
CUPOMAT_API int Korvel_IdentificaConsumidor(const char* pDocumento, const char* pNome, const char* pEndereco);
CUPOMAT_API int Korvel_FI_VendeItem(const char* pCodigo, const char* pDescricao, const char* pAliquota,
                                    const char* pTipoQuantidade, const char* pQuantidade, const char* pCasasDecimais,
                                    const char* pValorUnitario, const char* pTipoDesconto, const char* pDesconto);
CUPOMAT_API int Korvel_FI_VendeItemDepartamento(const char* pCodigo, const char* pDescricao, const char* pAliquota,
                                                const char* pValorUnitario, const char* pQuantidade,
                                                const char* pAcrescimo, const char* pDesconto,
                                                const char* pIndiceDepartamento, const char* pUnidadeMedida);
CUPOMAT_API int Korvel_FI_AumentaDescricaoItem(const char* pTexto);
CUPOMAT_API int Korvel_FI_CancelaItemGenerico(const char* pNumeroItem);
CUPOMAT_API int Korvel_FI_CancelaItemAnterior(void);
CUPOMAT_API int Korvel_AcrescimoDescontoItemMFD(int pItem, const char* pTipo, const char* pValor);
CUPOMAT_API int Korvel_CancelaAcrescimoDescontoItemMFD(int pItem, const char* pTipo);
CUPOMAT_API int Korvel_FI_CancelaCupom(void);
CUPOMAT_API int Korvel_FI_CancelaCupomMFD(const char* pNaoUsado1, const char* pNaoUsado2, const char* pNaoUsado3);

/* Coupon closing: subtotal, increase or discount, payments and footer. The payments answer -24 for a
 * payment method that the printer does not have. */
CUPOMAT_API int Korvel_FI_SubTotal(char* pSubTotal);
CUPOMAT_API int Korvel_FI_IniciaFechamentoCupom(const char* pAcrescimoDesconto, const char* pTipo, const char* pValor);
CUPOMAT_API int Korvel_FI_IniciaFechamentoCupomMFD(const char* pAcrescimoDesconto, const char* pTipo,
                                                   const char* pValorAcrescimo, const char* pValorDesconto);
CUPOMAT_API int Korvel_FI_EfetuaFormaPagamento(const char* pFormaPagamento, const char* pValor);
CUPOMAT_API int Korvel_FI_EfetuaFormaPagamentoMFD(const char* pFormaPagamento, const char* pValor,
                                                  const char* pNaoUsado1, const char* pNaoUsado2);
CUPOMAT_API int Korvel_FI_EfetuaFormaPagamentoImpAntiga(const char* pFormaPagamento, const char* pValor);
CUPOMAT_API int Korvel_FI_TerminaFechamentoCupom(const char* pMensagem);
CUPOMAT_API int Korvel_FI_InfoRodapeCupom(const char* pTexto1, const char* pTexto2, const char* pTexto3,
                                          const char* pTexto4, const char* pTexto5, const char* pTexto6,
                                          const char* pTexto7, const char* pTexto8, const char* pTexto9,
                                          const char* pTexto10, const char* pTexto11, const char* pTexto12,
                                          const char* pTexto13, const char* pTexto14, const char* pTexto15,
                                          const char* pTexto16, const char* pTexto17, const char* pTexto18,
                                          const char* pTexto19, const char* pTexto20, const char* pTexto21);

/* Non-fiscal documents, the fiscal day, fiscal-memory readings and the MFD and PAF-ECF files. */
CUPOMAT_API int Korvel_FI_AbreComprovanteNaoFiscalVinculado(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5, const char* p6);
CUPOMAT_API int Korvel_FI_UsaComprovanteNaoFiscalVinculado(const char* p1);
CUPOMAT_API int Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF(const char* p1);
CUPOMAT_API int Korvel_FI_FechaComprovanteNaoFiscalVinculado(void);
CUPOMAT_API int Korvel_FI_EstornoNaoFiscalVinculadoMFD(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_SegundaViaNaoFiscalVinculadoMFD(void);
CUPOMAT_API int Korvel_FI_AbreRelatorioGerencialMFD(const char* p1);
CUPOMAT_API int Korvel_FI_RelatorioGerencial(const char* p1);
CUPOMAT_API int Korvel_FI_FechaRelatorioGerencial(void);
CUPOMAT_API int Korvel_FI_RecebimentoNaoFiscal(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_Sangria(const char* p1);
CUPOMAT_API int Korvel_FI_Suprimento(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_AberturaDoDia(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_FechamentoDoDia(void);
CUPOMAT_API int Korvel_FI_LeituraX(void);
CUPOMAT_API int Korvel_FI_ReducaoZ(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_ReducaoZImpAntiga(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalData(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalDataMFD(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalReducao(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalReducaoMFD(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalSerialData(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalSerialDataMFD(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalSerialReducao(const char* p1, const char* p2);
CUPOMAT_API int Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_DownloadMFD(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5);
CUPOMAT_API int Korvel_FI_ArquivoMF(const char* p1, const char* p2, const char* p3);
CUPOMAT_API int Korvel_FI_ArquivoMFD(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5, int p6);
CUPOMAT_API int Korvel_FI_FormatoDadosMFD(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5, const char* p6, const char* p7);
CUPOMAT_API int Korvel_GeraRegistrosTipoE(const char* p1, const char* p2, const char* p3, const char* p4);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_CUPOMAT_H */
