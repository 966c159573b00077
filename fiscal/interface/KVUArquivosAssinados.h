#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUProdutoServico.h"

#include <memory>
#include <string>

// The PAF-ECF files that end with an EAD record. Each one is written into a fresh temporary file by its
// writer service, then copied to its destination and signed there. Every failure is answered as the export's
// prefix, the step's words, CR LF and the cause, logged; the temporary file stays.

std::string GeraTXT_TabIndiceTecnicoProducao(const std::string& pServidor, const std::string& pBanco,
                                             const std::string& pTipo, const std::string& pUsuario,
                                             const std::string& pSenha, const std::string& pPasta,
                                             const std::string& pArquivo, const std::string& pChavePrivada);

// Answers the name of the file written beside pSaida, without its folder.
std::string GeraTXT_VendasPeriodoSintegraBD(const std::string& pServidor, const std::string& pBanco,
                                            const std::string& pTipo, const std::string& pUsuario,
                                            const std::string& pSenha, const std::string& pFilial,
                                            const std::string& pDataInicial, const std::string& pDataFinal,
                                            const std::string& pSaida, const std::string& pChavePrivada,
                                            const std::string& pPrefixo);

// Answers the path of the register file.
std::string GeraTXT_RegistrosFiscora(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                     const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                                     const std::string& pChavePrivada, const std::string& pFilial,
                                     const std::string& pDataInicial, const std::string& pDataFinal,
                                     const std::string& pArquivoProdutos, const std::string& pNumeroECF,
                                     const std::string& pNomeAplicativo, const std::string& pVersaoAplicativo,
                                     const std::string& pMD5ArquivoAutenticacao, const std::string& pGeraBlocoP,
                                     const std::string& pGeraBlocoE);

std::string GeraTXT_VendasIdentificadas(const std::string& pServidor, const std::string& pBanco,
                                        const std::string& pTipo, const std::string& pUsuario,
                                        const std::string& pSenha, const std::string& pSaida,
                                        const std::string& pChavePrivada, const std::string& pFilial,
                                        const std::string& pMes, const std::string& pAno, const std::string& pCNPJ_CPF,
                                        const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                        const std::string& pDesenvIM, const std::string& pDesenvNome,
                                        const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                        const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo);

// Answers the path of the file written into pPasta.
std::string GeraArquivoRequisicaoExterna(const std::string& pServidor, const std::string& pBanco,
                                         const std::string& pTipo, const std::string& pUsuario,
                                         const std::string& pSenha, const std::string& pPasta,
                                         const std::string& pChavePrivada, const std::string& pFilial,
                                         const std::string& pDia, const std::string& pMes, const std::string& pAno,
                                         const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                         const std::string& pDesenvIM, const std::string& pDesenvNome,
                                         const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                         const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo);

// The Sintegra file beside pSaida (its folder: everything up to its last "/", "\" or ":"): pPrefixo and the
// moment as ddmmyyyyhhnnss, then ".TXT".
std::string NomeArquivoSintegra(const std::string& pSaida, const std::string& pPrefixo, TDateTime pMomento);

// One line of the product list of the register file: branch (characters 1 to 3), code (up to the first
// "-"), colour and size (after the first and the second "-", 0 when not a number).
std::unique_ptr<TProdutoServico> LeProdutoRegistros(const std::string& pLinha);
std::unique_ptr<TKorvelList<TProdutoServico>> LeListaProdutosRegistros(const std::string& pArquivo);

// The period of the register file: the last date "Z" (any case) asks for the reduction Z of the first date.
struct TPeriodoRegistros {
    TDateTime DataInicial;
    TDateTime DataFinal;
    bool ReducaoZ = false;
};
TPeriodoRegistros PeriodoRegistrosFiscora(const std::string& pDataInicial, const std::string& pDataFinal);
