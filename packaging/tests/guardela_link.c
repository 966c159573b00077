/* A caller linked against the installed library through its header and pkg-config file. */
#include <korvel/guardela.h>

#include <stdio.h>
#include <string.h>

/* Takes over the library's block in result and releases it on a match or a mismatch, after the
   message has read it. */
static int check(const char* what, char* result, const char* expected) {
    int ok = result != NULL && strcmp(result, expected) == 0;
    if (!ok)
        fprintf(stderr, "%s gave \"%s\", expected \"%s\"\n", what, result != NULL ? result : "(null)", expected);
    DllStrFree(result);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <version text>\n", argv[0]);
        return 2;
    }
    int ok = check("MD5_String(\"abc\")", MD5_String("abc"), "900150983CD24FB0D6963F7D28E17F72");
    /* Unlike &&, the &= does not short-circuit, so the version is still checked after a wrong
       digest. */
    ok &= check("VersaoDLL()", VersaoDLL(), argv[1]);
    return ok ? 0 : 1;
}
