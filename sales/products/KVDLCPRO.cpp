#include "sales/products/KVDLCPRO.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

#include <memory>

TdmAchaPro::TdmAchaPro(TDbConnection* pConexao) : qr_Saldo(pConexao ? pConexao : &dmGeral().Db) {
    qr_Saldo.Name = "qr_Saldo";
}

namespace {

class TModuloAchaPro final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dm.DataSets(); }
    TdmAchaPro dm;
};

} // namespace

void RegistraModuloAchaPro() {
    if (!FormularioRegistrado("TdmAchaPro"))
        RegistraFormulario("TdmAchaPro", [] { return std::make_unique<TModuloAchaPro>(); });
}

TdmAchaPro& dmAchaPro() {
    RegistraModuloAchaPro();
    return static_cast<TModuloAchaPro&>(CriaFormulario("TdmAchaPro")).dm;
}
