/*
 * Binds the generic description look-up to table TV_CID. RegistraLccid enters the data module and
 * the window under the names that dmlccid and frmlccid look up. A code found by the module leaves
 * its row in qr_codigo, from which Escolhe copies the choice into Codigo and Descricao.
 */
#include "sales/customers/KVFLCCID.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

constexpr TRegistroDescricao kRegistro{"TV_CID", "CODCID", "DESCID", "Código", "Doença", true};

} // namespace

Tdmlccid::Tdmlccid(TDbConnection* pConexao) : TdmPesquisaDescricao(kRegistro, pConexao ? pConexao : &dmGeral().Db) {}

Tfrmlccid::Tfrmlccid(QWidget* pParent) : TfrmPesquisaDescricao(dmlccid(), "frmlccid", "Pesquisa Doenças") {
    // The one-argument setParent would reset the window flags; passing the current ones keeps
    // them.
    if (pParent)
        setParent(pParent, windowFlags());
}

void RegistraLccid() {
    GaranteModulo<TModuloDados<Tdmlccid>>("Tdmlccid");
    GaranteJanela<Tfrmlccid>("Tfrmlccid");
}

Tdmlccid& dmlccid() {
    return ModuloDados<Tdmlccid>("Tdmlccid");
}

Tfrmlccid& frmlccid() {
    return JanelaPesquisa<Tfrmlccid>("Tfrmlccid");
}

bool Tfrmlccid::LocalizaCodigo(const std::string& pCodigo) {
    if (!dm_.LocalizaCodigo(Variant(pCodigo)))
        return false;
    Escolhe(dm_.qr_codigo);
    return true;
}

void Tfrmlccid::Escolhe(TDataSet& pLinha) {
    Codigo = pLinha.FieldByName("CODCID").AsString();
    Descricao = pLinha.FieldByName("DESCID").AsString();
}
