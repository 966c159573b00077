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
    GaranteModulo<TModulo>("Tdmlccid");
    GaranteJanela<Tfrmlccid>("Tfrmlccid");
}

Tdmlccid& dmlccid() {
    RegistraLccid();
    return Modulo<TModulo>("Tdmlccid").dm;
}

Tfrmlccid& frmlccid() {
    RegistraLccid();
    return JanelaAplicacao<Tfrmlccid>("Tfrmlccid");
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
