/*
 * Creates the PAF-ECF file writer and the Bloco X component already filled in, or refuses with a
 * message that names the missing value. Both builders work in the same order: copy the arguments,
 * let the software house's settings replace blank developer values, then check what resulted. The
 * Bloco X builder can go on to apply a company's settings, a step that can also be called alone on
 * an existing component. Objects under construction are held by unique_ptr, so a failed check
 * releases them and the caller gets nothing.
 */
#include "fiscal/paf/components/KVUKorvelACBrUtilPAF.h"

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/registers/ACBrPAF.h"
#include "fiscal/paf/services/KVUDesenvolvedorPAF.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"

#include <optional>

namespace {

// The software house's settings, read once when a blank value asks for them. Settings that cannot be
// read give no default, so the value stays blank and the checks below answer for it.
class TPadraoDesenvolvedor {
public:
    // pValor unless it is blank, else the setting's value.
    std::string Ou(const std::string& pValor, std::string TDesenvolvedorPAF::*pCampo) {
        // Trimming only decides whether the value is blank. A value with content is returned as it
        // came, so " 123 " keeps its blanks, and the settings are not read for it.
        return Trim(pValor).empty() ? Campo(pCampo) : pValor;
    }

private:
    // The pointer to member picks the field, so one lookup serves every developer value.
    std::string Campo(std::string TDesenvolvedorPAF::*pCampo) {
        return Le() ? (*FDesenvolvedor).*pCampo : std::string();
    }
    // Marked as read before the attempt, so a failure is not tried again: five blank values cost
    // one read, not five.
    bool Le() {
        if (!FLido) {
            FLido = true;
            try {
                // The read takes place in the constructor. Only the platform's Exception counts as
                // unreadable settings; an exception of another type passes on to the caller.
                FDesenvolvedor.emplace();
            } catch (const Exception&) {
                FDesenvolvedor.reset();
            }
        }
        return FDesenvolvedor.has_value();
    }
    bool FLido = false;
    std::optional<TDesenvolvedorPAF> FDesenvolvedor;
};

} // namespace

std::unique_ptr<TACBrPAF> TKorvelACBrHelperPAF::ACBrPAFNew(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                                           const std::string& pDesenvIM, const std::string& pDesenvNome,
                                                           const std::string& pDesenvUF,
                                                           const std::string& pFiscoraNome,
                                                           const std::string& pFiscoraVersao,
                                                           const std::string& pFiscoraLaudo) {
    auto paf = std::make_unique<TACBrPAF>();
    paf->SetAssinarArquivo(false);

    TRegistroZ2& z2 = paf->PAF_Z().RegistroZ2();
    // One object serves the five fields, so they share a single read. It lives only for this call,
    // and the next call reads the settings again.
    TPadraoDesenvolvedor padrao;
    z2.CNPJ = padrao.Ou(pDesenvCnpj, &TDesenvolvedorPAF::CNPJ);
    z2.RAZAOSOCIAL = padrao.Ou(pDesenvNome, &TDesenvolvedorPAF::RazaoSocial);
    z2.IE = padrao.Ou(pDesenvIE, &TDesenvolvedorPAF::IE);
    z2.UF = padrao.Ou(pDesenvUF, &TDesenvolvedorPAF::UF);
    z2.IM = padrao.Ou(pDesenvIM, &TDesenvolvedorPAF::IM);
    // The check looks at the register and not at the argument, because a blank argument may have
    // been filled by the default. A blank IE, UF or IM is accepted.
    if (IsBlank(z2.CNPJ))
        throw Exception("CNPJ da empresa desenvolvedora do PAF-ECF não informado.");
    if (IsBlank(z2.RAZAOSOCIAL))
        throw Exception("Razão Social da empresa desenvolvedora do PAF-ECF não informado.");

    TRegistroZ3& z3 = paf->PAF_Z().RegistroZ3();
    z3.NOME = pFiscoraNome;
    z3.VERSAO = pFiscoraVersao;
    z3.LAUDO = pFiscoraLaudo;
    // The program's values have no default. The order of the checks decides which message the user
    // sees: with all three blank, it is the one about the laudo.
    if (IsBlank(z3.LAUDO))
        throw Exception("Número do Laudo do PAF-ECF não informado.");
    if (IsBlank(z3.NOME))
        throw Exception("Nome comercial do PAF-ECF não informado.");
    if (IsBlank(z3.VERSAO))
        throw Exception("Versão do PAF-ECF não informado.");
    return paf;
}

std::unique_ptr<TACBrBlocoX>
TKorvelACBrHelperPAF::ACBrBlocoXNew(const std::string& pDesenvCnpj, const std::string& /*pDesenvIE*/,
                                    const std::string& /*pDesenvIM*/, const std::string& pDesenvNome,
                                    const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                    const std::string& pFiscoraCredenciamento, bool pValidaDesenvolvedor,
                                    bool pValidaFiscora, const TCfgEmpresa* pCfgEmpresa) {
    auto blocoX = std::make_unique<TACBrBlocoX>();
    blocoX->Configuracoes().VersaoER = TVersaoER::erv0206;

    TACBrBlocoX_PafEcf& paf = blocoX->PafEcf();
    TPadraoDesenvolvedor padrao;
    // The defaults are looked up even when validation is off. The flag only decides whether a
    // value that is still blank raises or is left blank.
    paf.CnpjDesenvolvedor = padrao.Ou(pDesenvCnpj, &TDesenvolvedorPAF::CNPJ);
    paf.NomeEmpresarialDesenvolvedor = padrao.Ou(pDesenvNome, &TDesenvolvedorPAF::RazaoSocial);
    if (pValidaDesenvolvedor) {
        if (IsBlank(paf.CnpjDesenvolvedor))
            throw Exception("CNPJ da empresa desenvolvedora do PAF-ECF não informado.");
        if (IsBlank(paf.NomeEmpresarialDesenvolvedor))
            throw Exception("Nome Empresarial (Razão Social) da empresa desenvolvedora do PAF-ECF não informado.");
    }

    paf.NumeroCredenciamento = pFiscoraCredenciamento;
    paf.NomeComercial = pFiscoraNome;
    paf.Versao = pFiscoraVersao;
    // The accreditation number is checked first, then the name, then the version, so only the
    // first blank one is reported.
    if (pValidaFiscora) {
        if (IsBlank(paf.NumeroCredenciamento))
            throw Exception(
                "Número do credenciamento do PAF-ECF na unidade federativa que autorizou seu uso não informado.");
        if (IsBlank(paf.NomeComercial))
            throw Exception("Nome comercial do PAF-ECF não informado.");
        if (IsBlank(paf.Versao))
            throw Exception("Versão do PAF-ECF não informado.");
    }

    // Without a company the component keeps its own defaults. With one, an error in its settings
    // also ends this call, and the component is released.
    if (pCfgEmpresa)
        ConfiguracaoTACBrBlocoXCfgEmpresa(blocoX.get(), pCfgEmpresa);
    return blocoX;
}

void TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(TACBrBlocoX* ACBrBlocoX, const TCfgEmpresa* pCfgEmpresa) {
    // The company is checked before the component, so when both are null the message is the one
    // about the company.
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    if (!ACBrBlocoX)
        throw Exception("ACBrBlocoX não informado!");
    // A reference, so the lines below change the component itself. They run in sequence: if one of
    // the two helper calls raises, the settings already written stay and the save options below
    // are not reached.
    TConfiguracoesBlocoX& cfg = ACBrBlocoX->Configuracoes();

    // The web services first: their SSL type is the key a missing MiddlewareLocal.ini is created with.
    TKorvelACBrHelper::ConfiguracaoWebServices(&cfg.WebServices, pCfgEmpresa, std::nullopt);
    TKorvelACBrHelper::ConfiguracaoCertificado(&cfg.Geral, &cfg.Certificados, pCfgEmpresa->Certificado->Caminho,
                                               pCfgEmpresa->Certificado->Senha);

    // This switch and the one under Arquivos are separate settings, and both are turned on here.
    cfg.Geral.Salvar = true;

    cfg.Arquivos.AdicionarLiteral = false;
    cfg.Arquivos.Salvar = true;
    cfg.Arquivos.SepararPorCNPJ = true;
    cfg.Arquivos.SepararPorModelo = true;
    cfg.Arquivos.SepararPorAno = true;
    cfg.Arquivos.SepararPorMes = true;
    cfg.Arquivos.SepararPorDia = true;
    // An empty save path stays empty: a lone delimiter would name the root folder.
    cfg.Arquivos.PathSalvar =
        pCfgEmpresa->PathSalvar.empty() ? std::string() : IncludeTrailingPathDelimiter(pCfgEmpresa->PathSalvar);
}

std::unique_ptr<TACBrPAF> TKorvelACBrHelperPAF::ACBrPAFNew2() {
    return std::make_unique<TACBrPAF>();
}
