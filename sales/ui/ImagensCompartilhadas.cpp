/*
 * Keeps the forms' picture lists in function-local statics, so callers share the same objects.
 */
#include "sales/ui/ImagensCompartilhadas.h"

TImageList& ImagensFormularios16() {
    static TImageList lista;
    return lista;
}

TImageList& ImagensFormularios24() {
    static TImageList lista;
    return lista;
}

TImageList*& ListaImagensBotoes() {
    static TImageList* lista = nullptr;
    return lista;
}
