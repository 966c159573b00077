#pragma once

#include "sales/dialogs/KVFConsultaServicosAdicionais.h"

#include <string>

class TdmConsultaServicosAdicionaisAvulsos;

// "Consulta de Serviços Adicionais Avulsos": finds standalone service sales and hands the chosen code to the
// standalone-sale screen.
class TfrmConsultaServicosAdicionaisAvulsos final : public TConsultaServicosAdicionaisBase {
public:
    explicit TfrmConsultaServicosAdicionaisAvulsos(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    QPushButton* bt_OK;
    std::string CodigoAvulsoSelecionado;

    // Clears the chosen code, shows the dialog modally; true when it closed with OK.
    bool SelecionaServicoAvulso();
    // Double click on the grid and OK.
    void bt_OKClick();

protected:
    TDbDataSet& Resultado() override;
    void ModoResultado(bool pResultado) override;

private:
    TdmConsultaServicosAdicionaisAvulsos& dm_;
};

// The application's instance (registered on first use).
TfrmConsultaServicosAdicionaisAvulsos& FrmConsultaServicosAdicionaisAvulsos();
