#pragma once

#include <string>

class TDbConnection;
class TDbDataSet;

// New record codes from the per-branch (and per-series) counter rows of KV_COD, each one checked to be
// free in the numbered table before it is handed out. A result of 1 or more is the code; below 1 no
// code was obtained (-1: own transaction asked for while the caller holds one).
//
// With pTransacaoPropria every try runs in a transaction of its own and pDestino is the caller's
// parameterised query that tells whether a code is taken (its parameters named like the branch, code
// and series columns are set); without it the counter moves in the caller's transaction and the code
// is written into pDestino's current row (with SIGNAT 2 when it has that field).

// Highest code of the numbered table for the branch (and series), as a number.
double MaiorCodigoTabela(TDbConnection& pConexao, const std::string& pTabela, int pTamanho, const std::string& pSerie,
                         const std::string& pFilial, const std::string& pCampoSerie, const std::string& pCampoCodigo,
                         const std::string& pCampoFilial);
double MaiorCodigoTabelaUni(TDbConnection& pConexao, const std::string& pTabela, int pTamanho,
                            const std::string& pSerie, const std::string& pFilial, const std::string& pCampoSerie,
                            const std::string& pCampoCodigo, const std::string& pCampoFilial);

// Numbered table "KV_" + counter unless pTabela is given; codes padded with blanks to pTamanho.
double GeraNovoCodigo(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                      const std::string& pTabela, bool pMostraMensagem, int pTamanho, const std::string& pSerie,
                      const std::string& pFilial, const std::string& pCampoSerie, const std::string& pCampoCodigo,
                      const std::string& pCampoFilial, TDbDataSet& pDestino);

double NovoCodigo(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                  const std::string& pTabela, bool pMostraMensagem, int pTamanho, const std::string& pFilial,
                  const std::string& pCampoCodigo, const std::string& pCampoFilial, TDbDataSet& pDestino);

// The counter "SAN" numbers KV_FIN, whose codes are the padded number + branch + "000". The counter
// lives on pConexao, or on pDestino's connection when it is null.
double GeraNovoCodigoUni(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                         char32_t pPreenche, TDbConnection* pConexao, const std::string& pTabela, bool pMostraMensagem,
                         int pTamanho, const std::string& pSerie, const std::string& pFilial,
                         const std::string& pCampoSerie, const std::string& pCampoCodigo,
                         const std::string& pCampoFilial, TDbDataSet& pDestino);

double NovoCodigoUni(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                     char32_t pPreenche, TDbConnection* pConexao, const std::string& pTabela, bool pMostraMensagem,
                     int pTamanho, const std::string& pFilial, const std::string& pCampoCodigo,
                     const std::string& pCampoFilial, TDbDataSet& pDestino);
