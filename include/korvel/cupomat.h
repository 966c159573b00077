/* Cupomat: fiscal-printer library (libcupomat.so), loaded by the checkout program.
 *
 * Texts: every const char* argument is an 8-bit text in Windows-1252, ended by a zero byte; a null
 * argument reads as an empty text. Integers are 32-bit.
 *
 * Results: every function answers a code: 1 success; 0 failure, whose code and message
 * Korvel_RetornoImpressora then gives; -5 the port is not open; other negative codes are refusals of a
 * function's own. Korvel_FI_Colunas answers the printer's line width, and two functions answer a text
 * (below). No failure leaves a function.
 *
 * Answers: a char* argument is the caller's buffer, which receives an answer text in Windows-1252 and
 * its zero byte; an int* argument receives a number. The library takes no buffer size: each answer is cut
 * to its width (characters, the zero byte not counted), so the buffer holds width + 1 bytes. The caller
 * owns every buffer; the library keeps no pointer it was given. The texts that
 * Korvel_FI_ValorFormaPagamentoMFDRetorno and Korvel_FI_MensagemPoucoPapel answer belong to the library:
 * each stays readable and unchanged until the library is unloaded, and the caller never frees it.
 *
 * Answer widths (function, answer, width):
 *   Korvel_RetornoImpressora                              mensagem       200
 *   Korvel_FI_VersaoDll                                   versao         20
 *   Korvel_Versao                                         versao         20
 *   Korvel_FI_SubTotal                                    subtotal       14
 *   Korvel_FI_NumeroCupom                                 numero         10
 *   Korvel_FI_NumeroSerie                                 numero         20
 *   Korvel_FI_NumeroSerieMFD                              numero         20
 *   Korvel_FI_CNPJMFD                                     cnpj           20
 *   Korvel_FI_CGC_IE                                      cnpj           20
 *   Korvel_FI_CGC_IE                                      ie             20
 *   Korvel_FI_NumeroIntervencoes                          numero         6
 *   Korvel_FI_ContadorCupomFiscalMFD                      contador       6
 *   Korvel_FI_NumeroCaixa                                 numero         4
 *   Korvel_FI_DataHoraImpressora                          data           6
 *   Korvel_FI_DataHoraImpressora                          hora           6
 *   Korvel_FI_DataHoraImpressoraSimp                      datahora       12
 *   Korvel_FI_DataMovimento                               data           6
 *   Korvel_FI_NumeroReducoes                              numero         4
 *   Korvel_FI_ContadorRelatoriosGerenciaisMFD             contador       6
 *   Korvel_FI_NumeroOperacoesNaoFiscais                   numero         6
 *   Korvel_FI_ContadorComprovantesCreditoMFD              contador       4
 *   Korvel_FI_VerificaTruncamento                         flag           1
 *   Korvel_FI_VersaoFirmware                              versao         4
 *   Korvel_FI_VersaoFirmwareMFD                           versao         20
 *   Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional  datahora       19
 *   Korvel_FI_ModeloImpressora                            modelo         20
 *   Korvel_FI_MarcaModeloTipoImpressoraMFD                marca          20
 *   Korvel_FI_MarcaModeloTipoImpressoraMFD                modelo         20
 *   Korvel_FI_GrandeTotal                                 total          18
 *   Korvel_FI_Cancelamentos                               total          18
 *   Korvel_FI_Descontos                                   total          18
 *   Korvel_FI_Acrescimos                                  total          18
 *   Korvel_FI_RetornoAliquotas                            aliquotas      79
 *   Korvel_FI_VerificaIndiceAliquotasIss                  indices        50
 *   Korvel_FI_ValorFormaPagamento                         valor          18
 *   Korvel_FI_ValorFormaPagamentoMFD                      valor          18
 *   Korvel_FI_VerificaFormasPagamento                     formas         1160
 *   Korvel_FI_VerificaFormasPagamentoMFD                  formas         920
 *   Korvel_FI_VerificaTotalizadoresNaoFiscais             totalizadores  399
 *   Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD          totalizadores  399
 *   Korvel_FI_VerificaTotalizadoresParciaisMFD            totalizadores  1001
 *   Korvel_FI_DadosUltimaReducao                          dados          648
 *   Korvel_FI_DataHoraReducao                             data           6
 *   Korvel_FI_DataHoraReducao                             hora           12
 *   Korvel_FI_LeituraChequeMFD                            cmc7           34
 *
 * Answer codes that differ from the general ones (function, its only answers; "count" for a number):
 *   Korvel_FI_PathDll                                     0
 *   Korvel_IdentificaConsumidor                           0 8 9
 *   Korvel_FI_Colunas                                     count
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
CUPOMAT_API int Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD(const char* p1, const char* p2, const char* p3,
                                                               const char* p4, const char* p5, const char* p6);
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
CUPOMAT_API int Korvel_FI_ArquivoMFD(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5,
                                     int p6);
CUPOMAT_API int Korvel_FI_FormatoDadosMFD(const char* p1, const char* p2, const char* p3, const char* p4,
                                          const char* p5, const char* p6, const char* p7);
CUPOMAT_API int Korvel_GeraRegistrosTipoE(const char* p1, const char* p2, const char* p3, const char* p4);

/* Counters, identity, clock and state. Korvel_FI_NumeroCupom answers the COO with six digits or more;
 * Korvel_FI_VerificaImpressoraLigada answers 1 on line, 0 off line, -5 with the port closed. */
CUPOMAT_API int Korvel_FI_NumeroCupom(char* pNumero);
CUPOMAT_API int Korvel_FI_NumeroSerie(char* pNumero);
CUPOMAT_API int Korvel_FI_NumeroSerieMFD(char* pNumero);
CUPOMAT_API int Korvel_FI_CNPJMFD(char* pCNPJ);
CUPOMAT_API int Korvel_FI_CGC_IE(char* pCNPJ, char* pIE);
CUPOMAT_API int Korvel_FI_NumeroIntervencoes(char* pNumero);
CUPOMAT_API int Korvel_FI_ContadorCupomFiscalMFD(char* pContador);
CUPOMAT_API int Korvel_FI_NumeroCaixa(char* pNumero);
CUPOMAT_API int Korvel_FI_DataHoraImpressora(char* pData, char* pHora);
CUPOMAT_API int Korvel_FI_DataHoraImpressoraSimp(char* pDataHora);
CUPOMAT_API int Korvel_FI_DataMovimento(char* pData);
CUPOMAT_API int Korvel_FI_NumeroReducoes(char* pNumero);
CUPOMAT_API int Korvel_FI_ContadorRelatoriosGerenciaisMFD(char* pContador);
CUPOMAT_API int Korvel_FI_NumeroOperacoesNaoFiscais(char* pNumero);
CUPOMAT_API int Korvel_FI_ContadorComprovantesCreditoMFD(char* pContador);
CUPOMAT_API int Korvel_FI_VerificaTruncamento(char* pFlag);
CUPOMAT_API int Korvel_FI_FlagsFiscais(int* pFlags);
CUPOMAT_API int Korvel_FI_StatusEstendidoMFD(int* pStatus);
CUPOMAT_API int Korvel_FI_VersaoFirmware(char* pVersao);
CUPOMAT_API int Korvel_FI_VersaoFirmwareMFD(char* pVersao);
CUPOMAT_API int Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(const char* pNaoUsado1, char* pDataHora,
                                                                     const char* pNaoUsado2);
CUPOMAT_API int Korvel_FI_ModeloImpressora(char* pModelo);
CUPOMAT_API int Korvel_FI_MarcaModeloTipoImpressoraMFD(char* pMarca, char* pModelo, const char* pTipo);
CUPOMAT_API int Korvel_FI_VerificaImpressoraLigada(void);
CUPOMAT_API int Korvel_FI_Colunas(void);

/* Totals, rates, payment methods, totalisers and the last reduction Z, in fixed-width texts. */
CUPOMAT_API int Korvel_FI_GrandeTotal(char* pTotal);
CUPOMAT_API int Korvel_FI_Cancelamentos(char* pTotal);
CUPOMAT_API int Korvel_FI_Descontos(char* pTotal);
CUPOMAT_API int Korvel_FI_Acrescimos(char* pTotal);
CUPOMAT_API int Korvel_FI_RetornoAliquotas(char* pAliquotas);
CUPOMAT_API int Korvel_FI_VerificaIndiceAliquotasIss(char* pIndices);
CUPOMAT_API int Korvel_FI_ValorFormaPagamento(const char* pFormaPagamento, char* pValor);
CUPOMAT_API int Korvel_FI_ValorFormaPagamentoMFD(const char* pFormaPagamento, char* pValor);
/* The total, "-5" with the port closed, or "0" after a failure. */
CUPOMAT_API const char* Korvel_FI_ValorFormaPagamentoMFDRetorno(const char* pFormaPagamento);
CUPOMAT_API int Korvel_FI_VerificaFormasPagamento(char* pFormas);
CUPOMAT_API int Korvel_FI_VerificaFormasPagamentoMFD(char* pFormas);
CUPOMAT_API int Korvel_FI_VerificaTotalizadoresNaoFiscais(char* pTotalizadores);
CUPOMAT_API int Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD(char* pTotalizadores);
CUPOMAT_API int Korvel_FI_VerificaTotalizadoresParciaisMFD(char* pTotalizadores);
CUPOMAT_API int Korvel_FI_DadosUltimaReducao(char* pDados);
CUPOMAT_API int Korvel_FI_DadosUltimaReducaoEstendido(const char* pArquivo);
CUPOMAT_API int Korvel_FI_DataHoraReducao(char* pData, char* pHora);

/* Programming, drawer, cheques, authentication and the component's messages. The cheque reading
 * answers -1 when it fails; Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms -2 for an index already in use;
 * Korvel_FI_NomeiaRelatorioGerencialMFD -10 for a printer without MFD. Korvel_FI_MensagemPoucoPapel
 * answers "-5" (component not active), "1", "2", "" (any other flag) or "0" (failure). */
CUPOMAT_API int Korvel_FI_ProgramaAliquota(const char* pAliquota, int pTipo);
CUPOMAT_API int Korvel_FI_ProgramaFormaPagamentoMFD(const char* pDescricao, const char* pVinculado);
CUPOMAT_API int Korvel_FI_ProgramaArredondamento(void);
CUPOMAT_API int Korvel_FI_ProgramaHorarioVerao(void);
CUPOMAT_API int Korvel_FI_AcionaGaveta(void);
CUPOMAT_API int Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms(int pIndice, const char* pNome);
CUPOMAT_API int Korvel_FI_NomeiaRelatorioGerencialMFD(const char* pIndice, const char* pNome);
CUPOMAT_API int Korvel_FI_ProgramaIdAplicativoMFD(const char* pNome);
CUPOMAT_API int Korvel_ExibeMensagem(const char* pFlag);
CUPOMAT_API const char* Korvel_FI_MensagemPoucoPapel(const char* pFlag);
CUPOMAT_API int Korvel_FI_LeituraChequeMFD(char* pCMC7);
CUPOMAT_API int Korvel_FI_ImprimeChequeMFDEx(const char* pBanco, const char* pValor, const char* pFavorecido,
                                             const char* pCidade, const char* pData, const char* pNaoUsado1,
                                             const char* pNaoUsado2);
CUPOMAT_API int Korvel_FI_AutenticacaoMFD(const char* pLinhas, const char* pTexto);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_CUPOMAT_H */
