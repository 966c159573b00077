#pragma once

#include "platform/dfe/CFeModel.h"

#include <string>

// The input XML that a SAT device receives for a sale and for a cancellation, with only the tags the
// application supplies (the device adds the rest); indented by pIdentacao blanks a level when above 0.
std::string GerarXMLCFe(const TCFeVenda& pCFe, int pIdentacao);
std::string GerarXMLCFeCanc(const TCFeCancelamento& pCFeCanc, int pIdentacao);
