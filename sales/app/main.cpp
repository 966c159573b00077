#include "platform/ui/MessageBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/ParametrosPrograma.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    // before anything may copy them: the passwords of an unattended login leave the argument memory
    CapturaParametros(argc, argv);
    QApplication aplicacao(argc, argv);
    RegistraModulosVendalo();
    try {
        VerificaModulosVendalo();
    } catch (const std::exception& e) {
        // a program built without one of its parts stops here, before any user meets it
        std::fprintf(stderr, "%s\n", e.what());
        const QString plataforma = QGuiApplication::platformName();
        if (plataforma != "offscreen" && plataforma != "minimal")
            ShowMessageBox({e.what(), IdentidadeVendalo().Titulo, miError, mbOK});
        return 1;
    }
    return ExecutaVendalo(aplicacao);
}
