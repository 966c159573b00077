// The screen's search of the customer's commercial agreement for an item: the agreement dialog, whose choice holds
// while the DAV is open.
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/Format.h"
#include "sales/dialogs/KVFLCDXC.h"

int TfrmPedix::BuscaAcordoComercial(const std::string& FilCli, const std::string& CodCli, const std::string& RefPro,
                                    const std::string& DesMat, const std::string& EspMat, double VlrEnt,
                                    const std::string& FilMat, const std::string& CodMat, const std::string& CodCor,
                                    const std::string& CodTam, const std::string& Class1, const std::string& Class2,
                                    const std::string& Class3, const std::string& Class4, const std::string& CodFil,
                                    const std::string& FilPgt, const std::string& CodPgt, std::string& Tipo,
                                    double& Valor, std::string& FilPgtAcordo, std::string& CodPgtAcordo) {
    // The choice made for a product under the same customer, value and plan holds while the DAV is open: the
    // pricing that runs again for one change does not ask again.
    std::string chave;
    for (const std::string* parte :
         {&FilCli, &CodCli, &RefPro, &FilMat, &CodMat, &CodCor, &CodTam, &CodFil, &FilPgt, &CodPgt})
        chave += *parte + '\x1f';
    chave += FloatToStr(VlrEnt);
    if (const auto lembrado = AcordosEscolhidos.find(chave); lembrado != AcordosEscolhidos.end()) {
        Tipo = lembrado->second.Tipo;
        Valor = lembrado->second.Valor;
        FilPgtAcordo = lembrado->second.FilPgt;
        CodPgtAcordo = lembrado->second.CodPgt;
        return lembrado->second.Resultado;
    }
    Currency acordo;
    const int resultado = frmAchaAcordoComercial().BuscaAcordo(
        FilCli, CodCli, RefPro, DesMat, EspMat, Currency(VlrEnt), FilMat, CodMat, CodCor, CodTam, Class1, Class2,
        Class3, Class4, CodFil, FilPgt, CodPgt, Tipo, acordo, FilPgtAcordo, CodPgtAcordo);
    Valor = acordo.ToDouble();
    AcordosEscolhidos[chave] = {resultado, Tipo, Valor, FilPgtAcordo, CodPgtAcordo};
    return resultado;
}
