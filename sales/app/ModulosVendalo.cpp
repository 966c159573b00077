#include "sales/app/ModulosVendalo.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/MessageBox.h"
#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/customers/Kvfhipar.h"
#include "sales/customers/RegistroCadastro.h"
#include "sales/customers/RegistroPesquisas.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dav/ServicosDav.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/RegistroDialogos.h"
#include "sales/finance/RegistroTelas.h"
#include "sales/followup/RegistroPesquisas.h"
#include "sales/products/RegistroPesquisas.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/FormulariosAjuda.h"
#include "sales/shell/FormulariosLogin.h"
#include "sales/shell/FormulariosRelatorio.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/ui/ServicosPesquisa.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

template <class I> void Exige(std::vector<std::string>& pAusentes) {
    if (!Registrado<I>())
        pAusentes.push_back(std::string("Serviço não registrado: ") + I::Nome);
}

void ExigeFormulario(const std::string& pClasse, std::vector<std::string>& pAusentes) {
    const std::string falta = "Formulário não registrado: " + pClasse;
    if (!FormularioRegistrado(pClasse) && std::find(pAusentes.begin(), pAusentes.end(), falta) == pAusentes.end())
        pAusentes.push_back(falta);
}

} // namespace

void RegistraModulosVendalo() {
    UsaSenhaMiddlewareEstacao();
    // the shell's own forms
    RegistraModulosBase();
    RegistraFormulariosLogin();
    RegistraFormulariosRelatorio();
    RegistraFormulariosAjuda();
    // the screens of the folders above it
    RegistraModulosDav();
    RegistraTelaPedix();
    RegistraHistoricoParceiro();
    RegistraPesquisasClientes();
    RegistraCadastroClientes();
    RegistraPesquisasProdutos();
    RegistraPesquisasAcompanhamento();
    RegistraTelasFinanceiro();
    RegistraServicosDialogos();
    RegistraPesquisasDialogos();

    // what the lower folders call of the higher ones
    Registra<IServicosPesquisa>(ServicosPesquisaMenu());
    Registra<IBloqueioAcesso>(BloqueioAcessoClientes());
    Registra<IIdentificacaoUsuario>(IdentificacaoUsuarioDialogos());
    Registra<ISolicitacaoAutorizacao>(SolicitacaoAutorizacaoDialogos());
    Registra<IDataPromessa>(DataPromessaDialogos());
    Registra<ILancamentosFinanceiros>(LancamentosFinanceiros());
    Registra<IValoresPedix>(ValoresPedixTela());
    Registra<IBuscaSimilar>(BuscaSimilarDialogos());
    Registra<IPesquisaDavEtiquetas>(PesquisaDavEtiquetas());
    Registra<IDialogosParceiro>(DialogosParceiro());
    Registra<IParceiroDAV>(ParceiroDavTela());
    Registra<IPesquisaGradeParceiro>(PesquisaGradeParceiro());
    Registra<IDavSugestao>(DavSugestaoTela());
    Registra<IPlanosProduto>(PlanosProdutoJanela());
}

std::vector<std::string> ModulosAusentesVendalo() {
    std::vector<std::string> ausentes;
    Exige<IServicosPesquisa>(ausentes);
    Exige<IBloqueioAcesso>(ausentes);
    Exige<IIdentificacaoUsuario>(ausentes);
    Exige<ISolicitacaoAutorizacao>(ausentes);
    Exige<IDataPromessa>(ausentes);
    Exige<ILancamentosFinanceiros>(ausentes);
    Exige<IValoresPedix>(ausentes);
    Exige<IBuscaSimilar>(ausentes);
    Exige<IPesquisaDavEtiquetas>(ausentes);
    Exige<IDialogosParceiro>(ausentes);
    Exige<IParceiroDAV>(ausentes);
    Exige<IPesquisaGradeParceiro>(ausentes);
    Exige<IDavSugestao>(ausentes);
    Exige<IPlanosProduto>(ausentes);
    for (const std::string& classe : ClassesTelasJanelaPrincipal())
        ExigeFormulario(classe, ausentes);
    return ausentes;
}

void VerificaModulosVendalo() {
    const std::vector<std::string> ausentes = ModulosAusentesVendalo();
    if (ausentes.empty())
        return;
    std::string texto;
    for (const std::string& a : ausentes)
        texto += (texto.empty() ? "" : "\n") + a;
    throw Exception(texto);
}

bool ConfereModulosVendalo() {
    try {
        VerificaModulosVendalo();
        return true;
    } catch (const std::exception& e) {
        // a program built without one of its parts stops here, before any user meets it
        std::fprintf(stderr, "%s\n", e.what());
        const QString plataforma = qGuiApp ? QGuiApplication::platformName() : QString();
        if (!plataforma.isEmpty() && plataforma != "offscreen" && plataforma != "minimal")
            ShowMessageBox({e.what(), IdentidadeVendalo().Titulo, miError, mbOK});
        return false;
    }
}
