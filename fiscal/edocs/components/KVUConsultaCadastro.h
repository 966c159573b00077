#pragma once

#include "fiscal/middleware/KVURegistroConsultaCadastro.h"

#include <string>

// The settings shared by the CNPJ and CPF look-ups.
class TACBrConsultaCadastro {
public:
    std::string ProxyHost;
    std::string ProxyPort; // decimal text
    std::string ProxyUser;
    std::string ProxyPass;
};

// The CNPJ look-up of the tax authority's public page. That page is made for people (it asks for a captcha),
// so the query is not offered here: Consulta raises.
class TACBrConsultaCNPJ : public TConsultaCNPJ, public TACBrConsultaCadastro {
public:
    bool PesquisarIBGE = true;
    bool Consulta(const std::string& pCNPJ, const std::string& pCaptcha);
};

// The CPF look-up, the CNPJ one's twin.
class TACBrConsultaCPF : public TConsultaCPF, public TACBrConsultaCadastro {
public:
    bool Consulta(const std::string& pCPF, const std::string& pDataNascimento, const std::string& pCaptcha);
};
