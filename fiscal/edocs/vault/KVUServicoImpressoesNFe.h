#pragma once

#include "fiscal/edocs/vault/KVUServicoNFeClass.h"
#include "platform/rtl/TDateTime.h"

#include <string>

class TCfgEmpresa;
class TEventoNfe;
class TGuarda;

// Prints the NF-e of the vault and of an XML as DANFE and writes their PDF, as background tasks of the run
// time's pool under the middleware's print and PDF locks; the operations return without waiting. Also the
// synchronous PDF of an XML.
class TServicoImpressoesNFe : public TServicoNFeClass {
public:
    // Every own row of the CNPJ waiting for automatic printing, in list order; failures are only logged.
    void ExecutaImpressoesPendentes();
    // With the row's printer.
    void ImprimeNFeDaGuarda(TGuarda* pGuarda, bool pGeraExcecao);
    // Marks the row printed and starts its PDF and print tasks. A refused row raises with pGeraExcecao, else it
    // is logged and still marked printed.
    void ImprimeNFeDaGuarda(TGuarda* pGuarda, const std::string& pImpressora, bool pGeraExcecao);
    void ImprimeNFePeloXML(const std::string& pXMLSefaz, const std::string& pTextoCanhoto,
                           const std::string& pImpressora);
    // The PDF as base64 text (not compressed), made before returning.
    std::string GeraPDFPeloXML(const std::string& pXMLSefaz, const std::string& pTextoCanhoto);
    void ImprimeEventoDaGuarda(TGuarda* pGuarda, TEventoNfe* pEvento, const std::string& pImpressora);

    // What a DANFE task copies.
    struct TParametrosDANFE {
        std::string CNPJ, XML;
        TDateTime DataEnvio;
        std::string Chave, Impressora, Canhoto, Protocolo;
    };
    // What an event task copies.
    struct TParametrosEvento {
        std::string CNPJ, XMLNota, XMLEvento, Chave, Impressora;
    };

    // The company settings of a CNPJ, checked; the messages name pCNPJ.
    static const TCfgEmpresa* ObtemCfgEmpresa(const std::string& pCNPJ);

private:
    void VerificaGuarda(TGuarda* pGuarda) const;
    std::string DetalheGuarda(TGuarda* pGuarda) const;
    void MarcaImpressa(TGuarda* pGuarda);
    static std::string ChaveGuarda(TGuarda* pGuarda);

    static void NewTaskImpressao(const TParametrosDANFE& p);
    static void NewTaskImpressaoPDF(const TParametrosDANFE& p);
    static void NewTaskImpressaoEvento(const TParametrosEvento& p);
    static void NewTaskImpressaoPDFEvento(const TParametrosEvento& p);
};
