/* A caller that loads the library by name, as a checkout program does, with no header of it. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef char* (*TextFn)(const char*);
typedef char* (*VoidTextFn)(void);
typedef void (*FreeFn)(char*);

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <version text>\n", argv[0]);
        return 2;
    }
    void* lib = dlopen("libguardela.so", RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    TextFn md5 = NULL;
    VoidTextFn versao = NULL;
    FreeFn liberar = NULL;
    /* object pointers to function pointers the POSIX way */
    *(void**)&md5 = dlsym(lib, "MD5_String");
    *(void**)&versao = dlsym(lib, "VersaoDLL");
    *(void**)&liberar = dlsym(lib, "DllStrFree");
    if (md5 == NULL || versao == NULL || liberar == NULL) {
        fprintf(stderr, "export missing: %s\n", dlerror());
        return 1;
    }
    char* digest = md5("abc");
    char* text = versao();
    int ok = digest != NULL && strcmp(digest, "900150983CD24FB0D6963F7D28E17F72") == 0 && text != NULL &&
             strcmp(text, argv[1]) == 0;
    if (!ok)
        fprintf(stderr, "MD5_String gave %s, VersaoDLL gave %s\n", digest, text);
    liberar(digest);
    liberar(text);
    dlclose(lib);
    return ok ? 0 : 1;
}
