#pragma once

#include "platform/data/TDataSet.h"
#include "platform/report/TReport.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TDmhispro;

// The chart print of the product history: the product's header and the charts "Valores:", "Quantidades:" and
// "Giro:" of the history's chart and turnover queries, as bars or as lines.
class TFrmimpGrafico : public TFormularioRelatorio {
public:
    TFrmimpGrafico(TDmhispro& pDm, const std::string& pModelo, const std::string& pArquivo);

    // The header's division names; false when there is nothing to print.
    bool Prepara();
    // Prepara, then the printer set-up and, for each copy chosen there, a print of one copy; false when empty or
    // cancelled.
    bool Imprime();

    TReport rpGrafico;
    // One row: NOMDIV, NOMSUB (trimmed, followed by ":").
    TDataSet Cabecalho;

private:
    TDmhispro& dm_;
};

class TFrmimpBar final : public TFrmimpGrafico {
public:
    explicit TFrmimpBar(TDmhispro& pDm);
};

class TFrmimpLin final : public TFrmimpGrafico {
public:
    explicit TFrmimpLin(TDmhispro& pDm);
};

// The templates the prints hold.
const std::string& ModeloHistoricoProdutoBarras();
const std::string& ModeloHistoricoProdutoLinhas();

// The two print forms in the form registry, over the history's data module.
void RegistraRelatoriosHisPro();
