/*
 * Joins the settings, the loaded notes, the city's services and the DANFSE report into one
 * component. SetConfigMunicipio fills in the service addresses from the city file, so it comes
 * after CodigoMunicipio is set and before the calls that send, query or cancel. Those calls go to
 * FWebServices, which reads the settings and notes back from this object.
 */
#include "platform/dfe/NFSeComponent.h"

#include "platform/dfe/DFeError.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"

TACBrNFSe::TACBrNFSe() : FWebServices(std::make_unique<TNFSeWebServices>(*this)) {}
TACBrNFSe::~TACBrNFSe() = default;

void TACBrNFSe::SetDANFSE(std::unique_ptr<TACBrNFSeDANFSeClass> pDANFSE) {
    FDANFSE = std::move(pDANFSE);
}

void TACBrNFSe::SetConfigMunicipio() {
    TGeralConfNFSe& geral = FConfiguracoes.Geral;
    const std::string arquivo = geral.PathIniCidades.empty()
                                    ? std::string()
                                    : IncludeTrailingPathDelimiter(geral.PathIniCidades) + "Cidades.ini";
    // Only a missing file leads to the installed copy; a file that exists but does not list the
    // city raises below.
    const bool proprio = !arquivo.empty() && FileExists(arquivo);
    const TIniFile cidades = proprio ? TIniFile(arquivo) : TIniFile::FromText(CidadesNFSeInstaladas());
    const std::string secao = std::to_string(geral.CodigoMunicipio);
    const std::string provedor = cidades.ReadString(secao, "Provedor", "");
    // Checked before the first assignment, so a failed lookup leaves the earlier city's name,
    // provider and addresses in place.
    if (geral.CodigoMunicipio <= 0 || provedor.empty())
        throw EDFeError("Município " + secao + " não encontrado no arquivo de cidades " +
                        (proprio ? arquivo : std::string("instalado")) + ".");
    geral.xMunicipio = cidades.ReadString(secao, "Nome", "");
    geral.xUF = cidades.ReadString(secao, "UF", "");
    geral.xProvedor = provedor;
    geral.URLProducao = cidades.ReadString(secao, "URLProducao", "");
    geral.URLHomologacao = cidades.ReadString(secao, "URLHomologacao", "");
}

void TACBrNFSe::Enviar(const std::string& pLote, bool pImprimir) {
    FWebServices->EnviaLote(pLote);
    if (!pImprimir || !FDANFSE)
        return;
    // A city that answered with a protocol alone has given no NFS-e yet, so those notes are
    // skipped.
    for (int i = 0; i < NotasFiscais.Count(); ++i)
        if (const TNotaFiscalNFSe* nota = NotasFiscais.Items(i); nota->NFSe())
            FDANFSE->ImprimirDANFSEPDF(*nota);
}

void TACBrNFSe::TestarEnvio(const std::string& pLote) {
    if (FConfiguracoes.WebServices.Ambiente != TDFeEnvironment::Homologation)
        throw EDFeError("Envio de teste só no ambiente de homologação.");
    FWebServices->EnviaLote(pLote);
}

void TACBrNFSe::ConsultarLoteRps(const std::string& pLote, const std::string& pProtocolo) {
    FWebServices->ConsultaLote(pLote, pProtocolo);
}

void TACBrNFSe::CancelarNFSe(const std::string& pCodigoCancelamento) {
    FWebServices->CancelaNFSe(pCodigoCancelamento);
}
