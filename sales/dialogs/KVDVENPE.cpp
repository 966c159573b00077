/*
 * Gives the lost-sale screen its product and customer lookups and an empty KV_VPE dataset in which
 * to append the new sale. Liga must set the connection before an Abre method is called. Appended
 * rows wait in the cache of qrVendas until upVendas writes them with the INSERT built in the
 * constructor.
 */
#include "sales/dialogs/KVDVENPE.h"

#include "sales/dialogs/PadraoPesquisa.h"

namespace {

// The sixteen columns the counter dialog writes.
constexpr const char* kColunas[] = {"CODFIL", "SEQUEN", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "QTDPER", "CODVPE",
                                    "FILCLI", "CODCLI", "FILVDD", "CODVDD", "DATVPE", "OBSERV", "COMPLE", "CODCTR"};

} // namespace

TdmVendPerd::TdmVendPerd() {
    qrDinProduto.Name = "qrDinProduto";
    qrDinCliente.Name = "qrDinCliente";
    qrVendas.Name = "qrVendas";
    qrDinProduto.SQL().Add("SELECT * FROM TV_IPR_FAST WHERE REFPRO = :REFPRO");
    // The condition is there to bring the table's columns without loading stored sales.
    qrVendas.SQL().Add("SELECT * FROM KV_VPE WHERE SEQUEN IS NULL");
    qrVendas.SetCachedUpdates(true);
    upVendas.SetDataSet(&qrVendas);
    std::string colunas, valores;
    // Columns and parameters come from the same list, so "SEQUEN" always pairs with ":SEQUEN".
    for (const char* c : kColunas) {
        colunas += std::string(colunas.empty() ? "" : ", ") + c;
        valores += std::string(valores.empty() ? ":" : ", :") + c;
    }
    upVendas.InsertSQL().Add("INSERT INTO KV_VPE (" + colunas + ")");
    upVendas.InsertSQL().Add("VALUES (" + valores + ")");
}

// Only queries that change connection are closed; the others keep their rows.
void TdmVendPerd::Liga(TDbConnection& pConexao) {
    for (TDbDataSet* q : {&qrDinProduto, &qrDinCliente, &qrVendas})
        if (q->Connection() != &pConexao) {
            q->Close();
            q->SetConnection(&pConexao);
        }
    upVendas.SetConnection(&pConexao);
}

void TdmVendPerd::AbreProduto(const std::string& pReferencia) {
    qrDinProduto.Close();
    qrDinProduto.ParamByName("REFPRO").SetAsString(pReferencia);
    qrDinProduto.Open();
}

void TdmVendPerd::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    qrDinCliente.Close();
    // AbreClientePadrao puts a different text in this same query, so the text is set again on each
    // call, before its parameters are used.
    qrDinCliente.SQL().SetText("SELECT * FROM KV_CLI WHERE CODCLI = :CODCLI AND FILCLI = :FILCLI");
    qrDinCliente.ParamByName("CODCLI").SetAsString(pCodCli);
    qrDinCliente.ParamByName("FILCLI").SetAsString(pFilCli);
    qrDinCliente.Open();
}

void TdmVendPerd::AbreClientePadrao() {
    qrDinCliente.Close();
    // The WHERE ties the customer to the settings, so the result is empty when they name no
    // existing customer.
    qrDinCliente.SQL().SetText("SELECT CLI.*, CFG.VC_FILCLI, CFG.VC_CODCLI FROM KV_CLI CLI, KV_CFG CFG "
                               "WHERE CLI.FILCLI = CFG.VC_FILCLI AND CLI.CODCLI = CFG.VC_CODCLI");
    qrDinCliente.Open();
}

void TdmVendPerd::AbreVendas() {
    qrVendas.Close();
    qrVendas.Open();
}

void TdmVendPerd::Fecha() {
    qrVendas.Close();
    qrDinProduto.Close();
    qrDinCliente.Close();
}

TdmVendPerd& dmVendPerd() {
    return ModuloDados<TdmVendPerd>("TdmVendPerd");
}
