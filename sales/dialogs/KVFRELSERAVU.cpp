/*
 * Prints the boleto of a standalone service sale: ImprimeServicoAvulso resolves the template path,
 * builds the report form over the sale's dataset and passes both to the report window, naming the
 * report "rpSERAVU" as the constructor does.
 */
#include "sales/dialogs/KVFRELSERAVU.h"

#include "platform/data/TDataSet.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/shell/KVFRELAT.h"

#include <memory>
#include <utility>

TfrmRelatorioSERAVU::TfrmRelatorioSERAVU(TDataSet& pServico) {
    Name = "frmRelatorioSERAVU";
    rpSERAVU.Name = "rpSERAVU";
    rpSERAVU.AddDataSet("dsSERAVU", pServico);
    rpSERAVU.SetTemplate(ParseReportTemplate(ModeloServicoAvulso(), "ServicoAvulso.rtm"));
    RegistraRelatorio(rpSERAVU);
}

void ImprimeServicoAvulso(TDbConnection& pConexao, TDataSet& pServico, QWidget* pDono) {
    // the entry's "\" separates folders
    const std::string modelo = ObtemCaminhoRelatorio(pConexao, "mi_ImprimirBoleto=\\SERVICOAVULSO", "");
    // Declared before janela, so on return the window is destroyed ahead of this pointer.
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmRelatorioSERAVU>(pServico);
    auto janela =
        std::make_unique<TFRMRELATORIOS>(pDono, TClasseFormularioRelatorio{}, formulario, "rpSERAVU", "", modelo, "",
                                         pServico.FieldByName("FILCLI").AsString(),
                                         pServico.FieldByName("CODCLI").AsString(), "", "", "", false, false, "");
    // A window already visible after construction is not shown again.
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}
