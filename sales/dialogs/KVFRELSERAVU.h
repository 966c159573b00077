#pragma once

#include "platform/report/TReport.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class QWidget;
class TDataSet;
class TDbConnection;

// The boleto of a standalone service sale: report rpSERAVU over the sale's row as the data source "dsSERAVU".
class TfrmRelatorioSERAVU final : public TFormularioRelatorio {
public:
    explicit TfrmRelatorioSERAVU(TDataSet& pServico);

    TReport rpSERAVU;
};

// The template rpSERAVU starts from.
const std::string& ModeloServicoAvulso();

// Shows the boleto of the sale's current row in the report window, modally, with the template of the print
// entry "mi_ImprimirBoleto=\SERVICOAVULSO" under the report folder.
void ImprimeServicoAvulso(TDbConnection& pConexao, TDataSet& pServico, QWidget* pDono);
