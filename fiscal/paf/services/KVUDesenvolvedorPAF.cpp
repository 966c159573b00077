/*
 * Loads the software house's identification from one section of the settings file and refuses to
 * construct an object with a required value missing.
 */
#include "fiscal/paf/services/KVUDesenvolvedorPAF.h"

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"

#include <filesystem>

TDesenvolvedorPAF::TDesenvolvedorPAF() : TDesenvolvedorPAF(CaminhoConfiguracaoFiscora()) {}

TDesenvolvedorPAF::TDesenvolvedorPAF(const std::string& pArquivo) {
    std::error_code ec;
    // With the error code given, a path that cannot be examined does not throw here but ends in
    // the same message as a missing file.
    if (!std::filesystem::is_regular_file(pArquivo, ec))
        throw Exception("Arquivo de configuração não encontrado: " + pArquivo);
    const TIniFile ini(pArquivo);
    // Trims before testing, so a required key holding only blanks counts as absent. Optional keys
    // come back empty.
    const auto le = [&](const char* pChave, bool pObrigatorio) {
        std::string valor = Trim(ini.ReadString(Secao, pChave, ""));
        if (pObrigatorio && valor.empty())
            throw Exception(std::string("Configuração [") + Secao + "] " + pChave + " ausente em " + pArquivo);
        return valor;
    };
    CNPJ = le("CNPJ", true);
    IE = le("IE", true);
    IM = le("IM", false);
    RazaoSocial = le("RazaoSocial", true);
    UF = le("UF", true);
    Endereco = le("Endereco", true);
    Complemento = le("Complemento", false);
    Bairro = le("Bairro", true);
    Cidade = le("Cidade", true);
    Telefone = le("Telefone", true);
    Contato = le("Contato", true);
}
