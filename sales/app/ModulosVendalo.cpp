/*
 * Fills the registry through which the program's folders reach each other's forms and services,
 * then checks that nothing required is absent. Lower folders ask for a service by its interface,
 * and the implementations from higher folders are entered here, which keeps the dependency
 * one-way. Registration has to run before the check, because the check only looks at what has been
 * registered so far. Gaps are gathered into a list, raised as one exception and finally turned
 * into a plain yes or no.
 */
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

#include <cstdio>

namespace {

// The error the call of an unregistered service raises.
template <class I> void Exige(std::vector<std::string>& pAusentes) {
    if (Registrado<I>())
        return;
    try {
        // Reached only for an unregistered service, where the call is expected to throw; its
        // message becomes the entry in the list.
        Servico<I>();
    } catch (const std::exception& e) {
        pAusentes.push_back(e.what());
    }
}

// The first parameter has no name because only its type matters: it carries the interface list,
// and the fold checks them from left to right.
template <class... I> void ExigeTodos(TServicos<I...>, std::vector<std::string>& pAusentes) {
    (Exige<I>(pAusentes), ...);
}

void ExigeFormulario(const std::string& pClasse, std::vector<std::string>& pAusentes) {
    if (!FormularioRegistrado(pClasse))
        pAusentes.push_back("Formulário não registrado: " + pClasse);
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
    Registra(ServicosPesquisaMenu());
    Registra(BloqueioAcessoClientes());
    Registra(IdentificacaoUsuarioDialogos());
    Registra(SolicitacaoAutorizacaoDialogos());
    Registra(DataPromessaDialogos());
    Registra(LancamentosFinanceiros());
    Registra(ValoresPedixTela());
    Registra(BuscaSimilarDialogos());
    Registra(PesquisaDavEtiquetas());
    Registra(DialogosParceiro());
    Registra(ParceiroDavTela());
    Registra(PesquisaGradeParceiro());
    Registra(DavSugestaoTela());
    Registra(PlanosProdutoJanela());
}

std::vector<std::string> ModulosAusentesVendalo() {
    std::vector<std::string> ausentes;
    // Services are listed first, then forms, and the search does not stop at the first gap.
    ExigeTodos(TServicosVendalo{}, ausentes);
    for (const std::string& classe : ClassesTelasJanelaPrincipal())
        ExigeFormulario(classe, ausentes);
    return ausentes;
}

void VerificaModulosVendalo() {
    const std::vector<std::string> ausentes = ModulosAusentesVendalo();
    if (ausentes.empty())
        return;
    std::string texto;
    // The newline goes before every entry but the first, so two gaps give two lines with no blank
    // one at either end.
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
        // Without an application object the name stays empty and no box is shown. The same goes
        // for the offscreen and minimal platforms, which have no visible screen for it; the text
        // has already gone to stderr by then.
        const QString plataforma = qGuiApp ? QGuiApplication::platformName() : QString();
        if (!plataforma.isEmpty() && plataforma != "offscreen" && plataforma != "minimal")
            ShowMessageBox({e.what(), IdentidadeVendalo().Titulo, miError, mbOK});
        return false;
    }
}
