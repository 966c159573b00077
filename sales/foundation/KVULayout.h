#pragma once

#include "platform/rtl/TStringList.h"

#include <string>

class TDataSet;
class TDbConnection;
class TDbDataSet;
class TRecordViewPanel;

// Queries built from the back office's layout dictionary (KV_LAY, KV_ARQ, KV_DOM), the history variants
// of the customer and invoice screens, field formats and titles from the dictionary, and the date period.

// The SELECT of a table code: the dictionary's columns under their users' names, list values through
// joins with their list tables, domain descriptions from KV_DOM. pFamilia "TD" reads the dictionary of
// "D" + code; the table code is the main table's alias. pExcluidos: column names joined by "-".
// A failing dictionary read raises EAbort (the caller's action ends without a message).
std::string MontaSQLLayout(TDbConnection& pConexao, const std::string& pFamilia, const std::string& pCodigo,
                           const TStringList& pCamposExtras, const std::string& pExcluidos,
                           const std::string& pCondicao, const std::string& pJuncoes);

// The history query of one record kind ("REC", "PAG", "IOR", "IVE", "IPE", "ICO" or any other table code),
// put into the query through AtualizaSQLQuery.
void MontaSQLHistorico(TDbConnection& pConexao, const std::string& pFamilia, TDbDataSet& pQuery,
                       const std::string& pTipo, const std::string& pCondicao);
// The text MontaSQLHistorico puts into the query.
std::string SQLHistorico(TDbConnection& pConexao, const std::string& pFamilia, const std::string& pTipo,
                         const std::string& pCondicao);

// Replaces the query's text when it differs (closing it first), then opens it when it is closed.
void AtualizaSQLQuery(TDbDataSet& pQuery, const std::string& pSQL);

// Display formats of the numeric columns ("F") of a table code for the query's fields named by the
// dictionary column pColuna ("NOMUSU" or "NOMCPO").
void AplicaLayoutCampos(TDbConnection& pConexao, TDataSet& pQuery, const std::string& pCodigo,
                        const std::string& pColuna);
void AplicaLayoutCamposUni(TDbConnection& pConexao, TDataSet& pQuery, const std::string& pCodigo,
                           const std::string& pColuna);

// Lines and control types of a record panel from TP_LAY: one line per field of the query not in
// pExcluidos (names each followed by ","), the fields' labels from the dictionary.
struct TLayoutPainel {
    TStringList Linhas;
    // "FIELD;CheckBox;T;F" for the Y/L columns.
    TStringList TiposControle;
};
TLayoutPainel LayoutPainelRegistro(TDbConnection& pConexao, const std::string& pCodigo, TDataSet& pQuery,
                                   const std::string& pExcluidos);
// Puts the layout into the panel and binds it to the query; the panel is shown when it has a line.
void ConfiguraPainelRegistro(TDbConnection& pConexao, const std::string& pCodigo, TRecordViewPanel& pPainel,
                             TDataSet& pQuery, const std::string& pExcluidos);

// True when TP_LAY marks the column as not nullable (PODNUL "F").
bool CampoObrigatorio(TDbConnection& pConexao, const std::string& pCodigo, const std::string& pCampo);

// The date-period condition of the query screens is SqlPeriodoData of shared/base/KVUFuncoes.h.
