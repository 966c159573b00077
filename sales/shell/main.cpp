/*
 * Starts the sales program: takes over the command line, creates the Qt application, runs the
 * registrations of the modules and hands control to ExecutaVendalo, whose result becomes the exit
 * code.
 */
#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/customers/RegistroPesquisas.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/RegistroDialogos.h"
#include "sales/followup/RegistroPesquisas.h"
#include "sales/products/RegistroPesquisas.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/ParametrosPrograma.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // before anything may copy them: the passwords of an unattended login leave the argument memory
    CapturaParametros(argc, argv);
    QApplication aplicacao(argc, argv);
    // All registrations run before ExecutaVendalo, so the screens, services and searches are
    // already known when the program's own run begins.
    RegistraModulosDav();
    RegistraTelaPedix();
    RegistraJanelaPlanosProduto();
    RegistraServicosClientes();
    RegistraPesquisasClientes();
    RegistraPesquisasProdutos();
    RegistraPesquisasAcompanhamento();
    RegistraServicosDialogos();
    RegistraPesquisasDialogos();
    return ExecutaVendalo(aplicacao);
}
