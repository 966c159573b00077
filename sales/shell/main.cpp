#include "sales/shell/Inicializacao.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication aplicacao(argc, argv);
    return ExecutaVendalo(aplicacao);
}
