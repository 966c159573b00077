// The state-registration checker the sales program loads beside itself. Answers: 0 valid, 1 wrong check
// digit, 3 no number, 4 invalid characters, 5 wrong number of digits, 6 unknown state.

#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Export.h"

extern "C" KORVEL_EXPORT unsigned char ConsisteInscricaoEstadual(const char* pInscricao, const char* pUF) {
    if (!pUF)
        return srUnknownState;
    return CheckStateRegistration(pInscricao ? pInscricao : "", pUF);
}
