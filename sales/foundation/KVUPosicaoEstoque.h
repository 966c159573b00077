#pragma once

#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"

#include <map>
#include <string>
#include <vector>

class TDbConnection;
class TDbDataSet;
class TDbGrid;
class TDbQuery;

// Stock of a product reference per active branch and sub-stock, and what a grade cell, kit or lot has
// available.

// The stock position of a reference: QTDi, RESi, SLDi for the i-th sub-stock code of pSubestoques,
// values, totals, pending orders, transit, future notes and the five average costs, per branch and cell.
// Rebuilt from TR_MOV at the position date when the server's date is after pDataLimite, else read from
// KV_SAL. The statement takes the parameters :REFPRO (text) and :DATPOS (the position date).
std::string MontaSQLPosicaoEstoque(TDbConnection& pConexao, const std::string& pReferencia,
                                   const std::vector<int>& pSubestoques, bool pKit, TDateTime pDataPosicao,
                                   TDateTime pDataLimite);

// The statement of the product cost history: the opening row "SALDO ANTERIOR" of each cell from CUSTOMEDIO on the
// day before the start, then its average-cost movements (TV_CUSMED, or TV_CUSMEDGRU per day when grouped), of the
// given cell only (pUmProduto) or of the cells sold in the branch in the period. The values are the parameters
// :CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM (texts), :DATINI and :DATFIM (the first and last day as dates), which
// the caller binds. Empty for a database kind other than Oracle and PostgreSQL.
std::string MontaSQLMovimentacaoCusto(bool pAgrupado, bool pUmProduto);

// The per-branch stock of a typed reference, base reference or EAN code with columns per active sub-stock:
// the grid's column lines and the sums shown in its footers.
struct TSaldoSubestoques {
    TStringList Colunas;
    std::map<std::string, std::string> Rodapes;
};
// Builds, opens and formats pQuery (on pConexao); an error is shown and the result holds what was done.
TSaldoSubestoques CarregaSaldoSubestoques(TDbConnection& pConexao, TDbDataSet& pQuery, const std::string& pTexto);
// The same, laid out in the grid.
void CarregaSaldoSubestoques(TDbConnection& pConexao, TDbDataSet& pQuery, TDbGrid& pGrade, const std::string& pTexto);

// QTDEST of the lot's balance row in TV_SLT; 0 when there is none.
double ObtemSaldoLote(TDbConnection& pConexao, const std::string& pFilial, const std::string& pFilialLote,
                      const std::string& pSequenciaLote, int pSubestoque);

// What the DAV may take of a cell (or kit): the real balance (of the lot, with pLote), plus what this DAV
// already reserves of it unless pSemReservaPropria.
double ObtemSaldoKit(TDbConnection& pConexao, const std::string& pFilMat, const std::string& pCodMat,
                     bool pSemReservaPropria, bool pLote, const std::string& pTipPed, const std::string& pNumPed,
                     const std::string& pFilialPedido, const std::string& pCodLote, const std::string& pFilial,
                     const std::string& pCodTam, int pSubestoque, const std::string& pCodCor);
// The same on pQuery, which the caller keeps from one call to the next (with AutoPrepare on, planned once per
// session); its text is set here and it is left closed.
double ObtemSaldoKit(TDbQuery& pQuery, const std::string& pFilMat, const std::string& pCodMat, bool pSemReservaPropria,
                     bool pLote, const std::string& pTipPed, const std::string& pNumPed,
                     const std::string& pFilialPedido, const std::string& pCodLote, const std::string& pFilial,
                     const std::string& pCodTam, int pSubestoque, const std::string& pCodCor);
