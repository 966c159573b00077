#include "sales/products/KVFLCGRA.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

[[noreturn]] void Ausente(const char* pRotina) {
    throw Exception(std::string("Operação ainda não disponível: ") + pRotina);
}

} // namespace

TfrmAchaGra::TfrmAchaGra(QWidget* pParent) : TDialogoPesquisa(pParent) {
    setObjectName("frmAchaGra");
    setWindowTitle("Pesquisa grade");
}

TfrmAchaGra::~TfrmAchaGra() = default;

bool TfrmAchaGra::PesquisaGrade(std::string&, const std::string&, bool, bool, bool, bool, const std::string&) {
    Ausente("TfrmAchaGra.PesquisaGrade");
}

bool TfrmAchaGra::LocalizaReferencia(const std::string&, const std::string&, const std::string&, bool) {
    Ausente("TfrmAchaGra.LocalizaReferencia");
}

bool TfrmAchaGra::SelecionaItensGrade(TStringList&, TStringList&, const std::string&, bool, const std::string&,
                                      const std::string&, int, const std::string&, const std::string&, bool, bool,
                                      bool, const std::string&, const std::string&, const std::string&) {
    Ausente("TfrmAchaGra.SelecionaItensGrade");
}

bool TfrmAchaGra::ObtemPKGrade(const std::string& pReferencia, std::string& FILMAT, std::string& CODMAT,
                               std::string& CODCOR, std::string& CODTAM) {
    if (Trim(pReferencia).empty())
        return false;
    TDbDataSet qrBuscas(&dmGeral().Db);
    qrBuscas.SQL().SetText("SELECT FILMAT,CODMAT,CODCOR,CODTAM\nFROM KV_GRA\nWHERE REFPRO = :REFPRO");
    qrBuscas.ParamByName("REFPRO").SetAsString(pReferencia);
    qrBuscas.Open();
    const bool achou = !qrBuscas.IsEmpty();
    if (achou) {
        FILMAT = qrBuscas.FieldByName("FILMAT").AsString();
        CODMAT = qrBuscas.FieldByName("CODMAT").AsString();
        CODCOR = qrBuscas.FieldByName("CODCOR").AsString();
        CODTAM = qrBuscas.FieldByName("CODTAM").AsString();
    }
    qrBuscas.Close();
    return achou;
}

void RegistraJanelaAchaGra() {
    if (!FormularioRegistrado("TfrmAchaGra"))
        RegistraJanela<TfrmAchaGra>("TfrmAchaGra");
}

TfrmAchaGra& frmAchaGra() {
    RegistraJanelaAchaGra();
    return static_cast<TJanelaAplicacao<TfrmAchaGra>&>(CriaFormulario("TfrmAchaGra")).Formulario();
}
