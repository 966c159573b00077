// Session exports. The C++ session routines carry the same names and parameters, so this unit sees
// only the header and the draw beneath them.

#include "korvel/guardela.h"

#include "signing/SessionId.h"

extern "C" {

int ConectaEmp(int /*pCodemp*/) {
    return SorteiaIdSessao();
}

int Conecta() {
    return SorteiaIdSessao();
}

} // extern "C"
