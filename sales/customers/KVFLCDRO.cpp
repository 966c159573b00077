/*
 * Binds the generic description look-up to table TV_DRO. RegistraLcdro enters the data module and
 * the window under the names that dmlcdro and frmlcdro look up. A code found leaves its row in
 * qr_codigo, which Escolhe copies into the public fields.
 */
#include "sales/customers/KVFLCDRO.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

constexpr TRegistroDescricao kRegistro{"TV_DRO", "CODDRO", "DESDRO", "Código", "Remédio", false};

} // namespace

Tdmlcdro::Tdmlcdro(TDbConnection* pConexao) : TdmPesquisaDescricao(kRegistro, pConexao ? pConexao : &dmGeral().Db) {}

Tfrmlcdro::Tfrmlcdro(QWidget* pParent) : TfrmPesquisaDescricao(dmlcdro(), "frmlcdro", "Pesquisa Remédios") {
    if (pParent)
        setParent(pParent, windowFlags());
}

void RegistraLcdro() {
    GaranteModulo<TModuloDados<Tdmlcdro>>("Tdmlcdro");
    GaranteJanela<Tfrmlcdro>("Tfrmlcdro");
}

Tdmlcdro& dmlcdro() {
    return ModuloDados<Tdmlcdro>("Tdmlcdro");
}

Tfrmlcdro& frmlcdro() {
    return JanelaPesquisa<Tfrmlcdro>("Tfrmlcdro");
}

bool Tfrmlcdro::LocalizaCodigo(int pCodigo) {
    if (!dm_.LocalizaCodigo(Variant(pCodigo)))
        return false;
    Escolhe(dm_.qr_codigo);
    return true;
}

void Tfrmlcdro::Escolhe(TDataSet& pLinha) {
    // The code is an integer throughout: the search value, this field read and Codigo.
    Codigo = pLinha.FieldByName("CODDRO").AsInteger();
    Descricao = pLinha.FieldByName("DESDRO").AsString();
}
