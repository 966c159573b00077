#pragma once

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// JSON form of one configuration class, driven by the class's table of members: fromJSON gives a new
// object (defaults for a missing or non-object value), toJSON a new object in the table's member order.
template <class C> class TCfgHelper {
public:
    static std::unique_ptr<C> fromJSON(const TJSONValue* pJSON);
    // A missing object is written with its defaults.
    static TJSONValue toJSON(const C* pObjeto);
    // The table's defaults, for the class's constructor.
    static void AplicaPadroes(C& pObjeto);
};

class TCfgCertificadoHelper : public TCfgHelper<TCfgCertificado> {};
class TCfgWebServiceHelper : public TCfgHelper<TCfgWebService> {};
class TCfgWebServiceNFSeHelper : public TCfgHelper<TCfgWebServiceNFSe> {};
class TCfgEmailHelper : public TCfgHelper<TCfgEmail> {};
class TCfgImpressaoNFeHelper : public TCfgHelper<TCfgImpressaoNFe> {};
class TCfgImpressaoNFSeHelper : public TCfgHelper<TCfgImpressaoNFSe> {};
class TCfgBoletoHelper : public TCfgHelper<TCfgBoleto> {};
class TCfgDadosNFSeHelper : public TCfgHelper<TCfgDadosNFSe> {};
class TCfgPosControleHelper : public TCfgHelper<TCfgPosControle> {};
class TCfgProxyHelper : public TCfgHelper<TCfgProxy> {};
class TCfgReplicacaoHelper : public TCfgHelper<TCfgReplicacao> {};
class TCfgInutilizacaoHelper : public TCfgHelper<TCfgInutilizacao> {};
class TCfgImportacaoHelper : public TCfgHelper<TCfgImportacao> {};
class TCfgImpCanSegHelper : public TCfgHelper<TCfgImpCanSeg> {};
class TCfgServicoImpressaoNFeHelper : public TCfgHelper<TCfgServicoImpressaoNFe> {};
class TCfgServicoNFSeHelper : public TCfgHelper<TCfgServicoNFSe> {};
class TCfgIntegracaoTabFisHelper : public TCfgHelper<TCfgIntegracaoTabFis> {};
class TCfgIntegracaoPosControleHelper : public TCfgHelper<TCfgIntegracaoPosControle> {};

class TCfgBancodeDadosHelper : public TCfgHelper<TCfgBancodeDados> {
public:
    // The check key of the connection settings: the first five digits of their keyed signature.
    static std::string getChave(const std::string& pHost, const std::string& pDatabase, const std::string& pUsuario);
};

class TCfgEmpresaHelper : public TCfgHelper<TCfgEmpresa> {
public:
    static bool IsVazio(const TCfgEmpresa& pEmpresa);
};

class TCfgSATHelper : public TCfgHelper<TCfgSAT> {
public:
    static bool IsVazio(const TCfgSAT& pSAT);
};

class TImpressoraHelper {
public:
    // The key comes from Chave, which is not written back.
    static std::unique_ptr<TImpressora> fromJSON(const TJSONValue* pJSON);
    static TJSONValue toJSON(const TImpressora* pImpressora);
    static TListaImpressora fromJSONArray(const TJSONValue* pArray);
    // The printers of the array under pNome (an empty list without it).
    static TListaImpressora ListaFromJSON(const TJSONValue* pJSON, const std::string& pNome);
    static TJSONValue ListaToJSON(const TListaImpressora* pLista);
};

class TCfgImpressoraHelper : public TImpressoraHelper {};

class TCfgMiddlewareHelper {
public:
    static std::unique_ptr<TCfgMiddleware> fromJSON(const TJSONValue* pJSON);
    // Only the companies with that CNPJ when pFiltroCNPJ is not blank.
    static TJSONValue toJSON(const TCfgMiddleware& pCfg, const std::string& pFiltroCNPJ = std::string());
};
