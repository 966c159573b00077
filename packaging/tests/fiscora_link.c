/* A caller linked against the installed library through its header and pkg-config file. */
#include <korvel/fiscora.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <version text>\n", argv[0]);
        return 2;
    }
    const char* text = getVersaoDll();
    char buffer[24];
    Versao(buffer);
    if (text == NULL || strcmp(text, argv[1]) != 0 || strcmp(buffer, argv[1]) != 0) {
        fprintf(stderr, "getVersaoDll gave \"%s\", Versao \"%s\", expected \"%s\"\n", text != NULL ? text : "(null)",
                buffer, argv[1]);
        return 1;
    }
    return 0;
}
