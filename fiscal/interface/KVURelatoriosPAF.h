#pragma once

#include "fiscal/paf/services/KVUServicoArquivoFiscora.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUECF.h"

#include <memory>
#include <string>

// The PAF-ECF reports without an EAD record and the Bloco X documents, each written by its service of the
// PAF-ECF files over a connection of its own. Every failure is answered as the export's worded text, logged.

std::string GeraTXT_DAV_Emitidos(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                 const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                                 const std::string& pArquivo, const std::string& pDataInicial,
                                 const std::string& pDataFinal, const std::string& pTipoDAV, int pNumeroColunas,
                                 const std::string& pFilial);

std::string GeraTXT_IDENT_Fiscora(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                  const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                                  const std::string& pArquivo, const std::string& pFilial, int pNumeroColunas,
                                  const std::string& pNumeroLaudo, const std::string& pNomeAplicativo,
                                  const std::string& pVersaoAplicativo, const std::string& pNomePrincipalExecutavel,
                                  const std::string& pMD5ArquivoAutenticacao, const std::string& pListaArquivos,
                                  const std::string& pNomeArquivoAutenticacao,
                                  const std::string& pMD5PrincipalExecutavel, const std::string& pArquivoSeriesECF,
                                  const std::string& pDataLaudo);

std::string GeraTXT_Parametros_Configuracao(const std::string& pServidor, const std::string& pBanco,
                                            const std::string& pTipo, const std::string& pUsuario,
                                            const std::string& pSenha, const std::string& pPasta,
                                            const std::string& pArquivo, const std::string& pFilial);

std::string GeraXML_BlocoX_ReducaoZ(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                    const std::string& pUsuario, const std::string& pSenha, const std::string& pSaida,
                                    const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                    const std::string& pDesenvIM, const std::string& pDesenvNome,
                                    const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                    const std::string& pCredenciamento, const std::string& pFilial,
                                    const std::string& pNumeroECF, int pCRZ, int pCRO);

std::string GeraXML_BlocoX_Estoque(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                   const std::string& pUsuario, const std::string& pSenha, const std::string& pSaida,
                                   const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                   const std::string& pDesenvIM, const std::string& pDesenvNome,
                                   const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                   const std::string& pCredenciamento, const std::string& pFilial,
                                   const std::string& pDataEstoque);

// The answers of the exports of files no longer produced, logged.
std::string MetodoDescontinuado(const std::string& pTexto);

// The program files of the identification report: CR LF becomes ";", the text is split as a delimited
// list (";", blanks, double quotes group), and the trimmed non-empty items pair into name and digest; a
// name without a digest at the end is dropped.
std::unique_ptr<TKorvelList<TArquivo>> LeListaArquivosIdentificacao(const std::string& pLista);
// One ECF per trimmed line of the serial list file, the line as its serial.
std::unique_ptr<TKorvelList<TECF>> LeListaECFsIdentificacao(const std::string& pArquivo);
