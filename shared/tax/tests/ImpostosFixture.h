#pragma once

#include "shared/tax/KVUImpostos.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

// A tax calculation described by one JSON document: settings, branch, partner, nature, states and
// items, each section over the defaults of a plain sale within SP by a normal-regime branch.
std::unique_ptr<TImpostos> MontaImpostos(const nlohmann::json& pCaso);

// Differences between the expected values of the case ("esperado" of the document and of each
// item) and the calculated records; empty when all match.
std::vector<std::string> ComparaEsperado(const nlohmann::json& pCaso, const TImpostos& pImpostos);

nlohmann::json LeJson(const std::string& pArquivo);

} // namespace korvel::test
