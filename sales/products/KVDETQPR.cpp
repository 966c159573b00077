#include "sales/products/KVDETQPR.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

#include <memory>

TdmEtiquetasProd::TdmEtiquetasProd(TDbConnection* pConexao) : Conexao(pConexao ? pConexao : &dmGeral().Db) {
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(Conexao);
    DinProduto.Name = "DinProduto";
    qrImpressao.Name = "qrImpressao";
    // edits of the label rows stay on the screen
    DinProduto.SetCachedUpdates(true);
    qrImpressao.SetCachedUpdates(true);
    qr_CFG.SQL().SetText("SELECT COALESCE(CLASS1,'1ª CLASSE') AS CLASS1, COALESCE(CLASS2,'2ª CLASSE') AS CLASS2,"
                         " COALESCE(CLASS3,'3ª CLASSE') AS CLASS3, COALESCE(CLASS4,'4ª CLASSE') AS CLASS4,"
                         " COALESCE(LENGTH(CLASS1),0) AS TAMCL1, COALESCE(LENGTH(CLASS2),0) AS TAMCL2,"
                         " COALESCE(LENGTH(CLASS3),0) AS TAMCL3, COALESCE(LENGTH(CLASS4),0) AS TAMCL4 FROM KV_CFG");
    qrConfig.SQL().SetText("SELECT FILPRE, CODPRE FROM KV_CFG");
    qrCabecGrid.SQL().SetText("SELECT CLASS1,CLASS2,CLASS3,CLASS4 FROM KV_CFG");
    qrTabelaPrecos.SQL().SetText("SELECT * FROM KV_TPR WHERE SIGNAT >= 0");
    qrTabelaSegundoPreco.SQL().SetText("SELECT * FROM KV_TPR WHERE SIGNAT >= 0");
    Marca.SQL().SetText("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR");
    qr_Produto.SQL().SetText("SELECT DESMAT FROM KV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
    qrCliente.SQL().SetText("SELECT DISTINCT FILCLI,CODCLI,NOMCLI,ULTNOM,ATUCUS FROM TV_FOR"
                            " WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI");
}

namespace {

class TModuloEtiquetasProd final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dm.DataSets(); }
    TdmEtiquetasProd dm;
};

} // namespace

void RegistraModuloEtiquetasProd() {
    if (!FormularioRegistrado("TdmEtiquetasProd"))
        RegistraFormulario("TdmEtiquetasProd", [] { return std::make_unique<TModuloEtiquetasProd>(); });
}

TdmEtiquetasProd& dmEtiquetasProd() {
    RegistraModuloEtiquetasProd();
    return static_cast<TModuloEtiquetasProd&>(CriaFormulario("TdmEtiquetasProd")).dm;
}
