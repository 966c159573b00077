/* A caller linked against the installed library through its header and pkg-config file. */
#include <korvel/cupomat.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <version text>\n", argv[0]);
        return 2;
    }
    char versao[21];
    int codigo = -1;
    char mensagem[201] = "";
    int ok = Korvel_FI_VersaoDll(versao) == 1 && strcmp(versao, argv[1]) == 0;
    if (!ok)
        fprintf(stderr, "Korvel_FI_VersaoDll gave \"%s\", expected \"%s\"\n", versao, argv[1]);
    /* a success leaves code 0 in the last-error record */
    if (Korvel_RetornoImpressora(&codigo, mensagem) != 1 || codigo != 0) {
        fprintf(stderr, "Korvel_RetornoImpressora gave code %d\n", codigo);
        ok = 0;
    }
    return ok ? 0 : 1;
}
