#include "sales/customers/KVFLCDRO.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

constexpr TRegistroDescricao kRegistro{"TV_DRO", "CODDRO", "DESDRO", "Código", "Remédio", false};

class TModulo final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dm.DataSets(); }
    Tdmlcdro dm;
};

} // namespace

Tdmlcdro::Tdmlcdro(TDbConnection* pConexao) : TdmPesquisaDescricao(kRegistro, pConexao ? pConexao : &dmGeral().Db) {}

Tfrmlcdro::Tfrmlcdro(QWidget* pParent) : TfrmPesquisaDescricao(dmlcdro(), "frmlcdro", "Pesquisa Remédios") {
    if (pParent)
        setParent(pParent, windowFlags());
}

void RegistraLcdro() {
    if (!FormularioRegistrado("Tdmlcdro"))
        RegistraFormulario("Tdmlcdro", [] { return std::make_unique<TModulo>(); });
    if (!FormularioRegistrado("Tfrmlcdro"))
        RegistraJanela<Tfrmlcdro>("Tfrmlcdro");
}

Tdmlcdro& dmlcdro() {
    RegistraLcdro();
    return static_cast<TModulo&>(CriaFormulario("Tdmlcdro")).dm;
}

Tfrmlcdro& frmlcdro() {
    RegistraLcdro();
    return static_cast<TJanelaAplicacao<Tfrmlcdro>&>(CriaFormulario("Tfrmlcdro")).Formulario();
}

bool Tfrmlcdro::LocalizaCodigo(int pCodigo) {
    if (!dm_.LocalizaCodigo(Variant(pCodigo)))
        return false;
    Escolhe(dm_.qr_codigo);
    return true;
}

void Tfrmlcdro::Escolhe(TDataSet& pLinha) {
    Codigo = pLinha.FieldByName("CODDRO").AsInteger();
    Descricao = pLinha.FieldByName("DESDRO").AsString();
}
