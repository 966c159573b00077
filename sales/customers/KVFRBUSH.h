#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <map>
#include <string>

class TdmHistParc;

// The built-in layouts of the customer history's prints and of the registration sheet, over the pipelines of the
// history's data module.
class TfrmReportBuilderShared final : public TFormularioRelatorio {
public:
    explicit TfrmReportBuilderShared(TdmHistParc& pDados);

    TReport rpHisParVenda, rpHisParVendaItens, rpHisParCompra, rpHisParCadastros, rpHistParEventos, rpResumoFinanceiro,
        rpDivida;
    TReportDesigner dsHisParVenda, dsHisParVendaItens, dsHisParCompra, dsHisParCadastros, dsHistParEventos,
        dsResumoFinanceiro, dsDivida;
    // The designers' captions by designer name.
    std::map<std::string, std::string> Titulos;

private:
    // "plIDFCFG" without an identification row (no login): the fields print empty.
    TDbDataSet semIdentificacao_;
};

// The built-in templates.
const std::string& ModeloHisParVenda();
const std::string& ModeloHisParVendaItens();
const std::string& ModeloHisParCompra();
const std::string& ModeloHisParCadastros();
const std::string& ModeloHistParEventos();
const std::string& ModeloResumoFinanceiro();
const std::string& ModeloDivida();
const std::string& ModeloGraficoHiparFin();
