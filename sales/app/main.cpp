#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/ParametrosPrograma.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // before anything may copy them: the passwords of an unattended login leave the argument memory
    CapturaParametros(argc, argv);
    QApplication aplicacao(argc, argv);
    RegistraModulosVendalo();
    if (!ConfereModulosVendalo())
        return 1;
    return ExecutaVendalo(aplicacao);
}
