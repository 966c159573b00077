#include "sales/customers/KVFLCCID.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

constexpr TRegistroDescricao kRegistro{"TV_CID", "CODCID", "DESCID", "Código", "Doença", true};

class TModulo final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dm.DataSets(); }
    Tdmlccid dm;
};

} // namespace

Tdmlccid::Tdmlccid(TDbConnection* pConexao) : TdmPesquisaDescricao(kRegistro, pConexao ? pConexao : &dmGeral().Db) {}

Tfrmlccid::Tfrmlccid(QWidget* pParent) : TfrmPesquisaDescricao(dmlccid(), "frmlccid", "Pesquisa Doenças") {
    if (pParent)
        setParent(pParent, windowFlags());
}

void RegistraLccid() {
    if (!FormularioRegistrado("Tdmlccid"))
        RegistraFormulario("Tdmlccid", [] { return std::make_unique<TModulo>(); });
    if (!FormularioRegistrado("Tfrmlccid"))
        RegistraJanela<Tfrmlccid>("Tfrmlccid");
}

Tdmlccid& dmlccid() {
    RegistraLccid();
    return static_cast<TModulo&>(CriaFormulario("Tdmlccid")).dm;
}

Tfrmlccid& frmlccid() {
    RegistraLccid();
    return static_cast<TJanelaAplicacao<Tfrmlccid>&>(CriaFormulario("Tfrmlccid")).Formulario();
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
