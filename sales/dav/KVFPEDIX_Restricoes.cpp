// The customer dialogs the DAV screen opens: the restriction check of a new DAV and the simplified sales
// history.
#include "sales/dav/KVFPEDIX.h"

#include "platform/ui/ModalDialog.h"
#include "sales/dialogs/KVFLCHIVENSIM.h"
#include "sales/dialogs/kvfres.h"

bool TfrmPedix::VerificacaoRestricoes(std::string& FilCli, std::string& CodCli) {
    Tfrmres dialogo(nullptr, this);
    const int resultado = ShowModalDialog(dialogo);
    const TResultadoRestricao& r = Tfrmres::Resultado();
    Repassando = r.CompletarCadastro;
    if (resultado != QDialog::Accepted)
        return false;
    FilCli = r.FilCli;
    CodCli = r.CodCli;
    return true;
}

void TfrmPedix::MostraHistorico(const std::string& pFilAtu, const std::string& pFilCli, const std::string& pCodCli) {
    TfrmHistVenSim historico(nullptr, this);
    historico.MostraHistorico(pFilAtu, pFilCli, pCodCli);
}
