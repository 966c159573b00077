#pragma once

#include "platform/data/TDataSet.h"
#include "platform/report/TReport.h"
#include "platform/rtl/TDateTime.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TDmHisMov;

// The print of the movement list "Histórico de Movimentação do Produto" over the rows of TDmHisMov.
class TrelHisMov final : public TFormularioRelatorio {
public:
    explicit TrelHisMov(TDmHisMov& pDm);

    // The page header's texts: the period as typed, the branch and the product's division names.
    void Prepara(const std::string& pInicio, const std::string& pFim, const std::string& pCodFil);

    TReport rpHisMov;
    // One row: TITULO, EMPRESA, FILIAL, NOMDIV, NOMSUB, VERSAO.
    TDataSet Cabecalho;

private:
    TDmHisMov& dm_;
};

// The template the print holds.
const std::string& ModeloHistoricoMovimentacao();
