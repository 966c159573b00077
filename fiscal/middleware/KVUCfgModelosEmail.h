#pragma once

#include <string>

// The default mail templates of a company's mail settings; placeholders are "<#name>".
namespace ModeloEmail {
const std::string& NFCe();
const std::string& NFe();
const std::string& SAT();
const std::string& CancelamentoNFCe();
const std::string& CancelamentoNFe();
const std::string& CancelamentoSAT();
const std::string& Boleto();
} // namespace ModeloEmail
