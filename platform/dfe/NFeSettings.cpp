/*
 * Gives the dotted text of a layout version, with "4.00" for any value outside the enum.
 */
#include "platform/dfe/NFeSettings.h"

std::string VersaoDFToStr(TpcnVersaoDF versao) {
    switch (versao) {
    case TpcnVersaoDF::ve200:
        return "2.00";
    case TpcnVersaoDF::ve300:
        return "3.00";
    case TpcnVersaoDF::ve310:
        return "3.10";
    case TpcnVersaoDF::ve400:
        return "4.00";
    }
    return "4.00";
}
