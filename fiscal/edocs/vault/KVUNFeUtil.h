#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TAPIResult;
class TGuarda;

// Classifies what the state's NF-e service answered: the stored XML of a vault row, the status codes
// (cStat) and the messaging layer's error texts, and turns an authorisation's outcome into the envelope.
class TNFeHelper {
public:
    TNFeHelper() = delete;

    static bool XMLComAutorizacaoDeUso(const std::string& pXML);
    static bool XMLComUsoDenegado(const std::string& pXML);
    static bool StatusDenegado(int pcStat);
    // Rejections caused by registration data.
    static bool RejeicaoCadastral(int pcStat);
    // Both write their finding to the plain log.
    static bool RetornoSefazOffLine(const std::string& pMsgRetornoMensageriaSefaz);
    static bool RetornoSefazErroNaoCatalogado(const std::string& pMsgRetornoMensageriaSefaz);

    // The answer of an authorisation from the row's state; Conteudo.Int is always the code. A null row
    // raises.
    static std::unique_ptr<TAPIResult> TrataRetornoAutenticaSEFAZ(const TGuarda* pGuarda,
                                                                  TEnumModeloDocumento pModeloDoc,
                                                                  bool pPermiteNfeOffLine, int pCodigoRetornoSefaz);
};
