// A state-registration checker for the tests: "12345678" is valid (0), any other number answers itself as the
// code, and the state "XX" answers the length of the registration.
#include "platform/rtl/Export.h"

#include <cstdlib>
#include <cstring>

extern "C" KORVEL_EXPORT unsigned char ConsisteInscricaoEstadual(const char* pInscricao, const char* pUF) {
    if (!pInscricao || !pUF)
        return 3;
    if (std::strcmp(pUF, "XX") == 0)
        return static_cast<unsigned char>(std::strlen(pInscricao));
    if (std::strcmp(pInscricao, "12345678") == 0)
        return 0;
    return static_cast<unsigned char>(std::atoi(pInscricao));
}
