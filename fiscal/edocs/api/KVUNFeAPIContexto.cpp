/*
 * Supplies what the note operations share: the loaded settings, a vault session, the note key,
 * failure answers and two pieces of XML text work. Opening a TGuardaAberta goes through Ini(), so
 * it raises when no settings are loaded. Its DAOs are built on the transaction object of one
 * connection, so their writes commit or roll back together.
 */
#include "fiscal/edocs/api/KVUNFeAPIContexto.h"

#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

namespace nfeapi {

TIniMiddleware& Ini() {
    TIniMiddleware* ini = GetMiddleware().Ini();
    if (!ini)
        throw Exception("Configurações ainda não foram carregadas.");
    return *ini;
}

TGuardaAberta::TGuardaAberta() {
    const TIniGuardaLocal& g = *Ini().GuardaLocal();
    Conexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, g.host, g.database, g.usuario, g.senha);
    GuardaDAO = TFabricaMiddlewareDAO::GetGuardaDAO(Conexao->TransacaoBancoDAO());
    UtilDAO = TFabricaMiddlewareDAO::GetUtilDAO(Conexao->TransacaoBancoDAO());
    ControlesDAO = TFabricaMiddlewareDAO::GetControlesDAO(Conexao->TransacaoBancoDAO());
}

TGuardaAberta::~TGuardaAberta() {
    ControlesDAO.reset();
    UtilDAO.reset();
    GuardaDAO.reset();
    Conexao.reset();
}

// For example "1", "2", "3" and 45 give "1-2-3-45".
std::string ChaveNota(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser, int pNumnot) {
    return pCodfil + "-" + pNumecf + "-" + pCodser + "-" + std::to_string(pNumnot);
}

void Falha(TAPIResult& r, const std::string& pMsg, TEnumAPIResultCod pCod) {
    r.Controle().Err = true;
    r.Controle().Cod = pCod;
    r.Controle().Msg = pMsg;
}

void AnexaProtocoloConsulta(TMensageriaDFe& m) {
    const std::string prot = m.NFeConsulta().XMLprotNFe;
    if (prot.empty() || !m.NFe() || !m.NFe()->NFe().procNFe.nProt.empty())
        return;
    std::string nfe = m.NFe()->XMLOriginal();
    // The note's own XML declaration is cut off because it is placed inside nfeProc, and XML
    // allows a declaration just at the very start.
    if (nfe.rfind("<?xml", 0) == 0)
        nfe.erase(0, nfe.find("?>") + 2);
    m.ACBrNFe().NotasFiscais.Replace(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + NFeNamespace +
                                            "\" versao=\"4.00\">" + Trim(nfe) + prot + "</nfeProc>");
}

std::string ChaveDoXML(const std::string& pXML) {
    constexpr std::string_view marca = "Id=\"NFe";
    const size_t p = pXML.find(marca);
    // The marker has 7 characters, so with p = 10 the text needs at least 61; a shorter one would
    // yield a truncated key.
    if (p == std::string::npos || pXML.size() < p + marca.size() + 44)
        return {};
    return pXML.substr(p + marca.size(), 44);
}

} // namespace nfeapi
