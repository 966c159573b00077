#pragma once

#include "platform/dfe/NFeModel.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TACBrNFe;
class TCfgEmpresa;
class TDocEmitidoEletronico;
class TDocEmitidoItem;
class TEndereco;
class TParceiro;
class TTransacao;

// Turns the issued electronic document of a transaction into a signed and schema-validated NF-e or NFC-e.
class TGeradorNfe {
public:
    // The CSRT arrives deciphered; it goes to the component only, never to a log.
    TGeradorNfe(const std::string& pPathCertificado, const std::string& pSenhaCertificado, const std::string& pCSC,
                const std::string& pIdCSC, bool pVersaoBeta, TEnumModeloDocumento pModelo,
                const TCfgEmpresa* pCfgEmpresa, int pIdCSRT, const std::string& pCSRT);
    ~TGeradorNfe();
    TGeradorNfe(const TGeradorNfe&) = delete;
    TGeradorNfe& operator=(const TGeradorNfe&) = delete;

    // tfOk with the XML, or tfErro with "**ABORTE** Erro ao Validar XML: " and the component's text when
    // signing or validation fails. Bad data of the document raises and produces no XML.
    TRetorno GeraXMLDocEmitidoEletronico(TParceiro* emissor, TEndereco* endEmissor, TTransacao* pTransacao,
                                         TDateTime pDataEmissao, TDateTime pDataSaidaEntrada,
                                         TDateTime pDataContingencia, const std::string& pMotivoContingencia,
                                         bool pHomologacao, bool pGravaXML, bool pGeraInfRespTec,
                                         bool pGeravIcmsSubstituto);

    const std::string& Out_XMLDocEmitidoEletronico() const { return FXMLDocEmitidoEletronico; }

    // The return finality (4) for the CFOPs of returns, else 1 (normal).
    static int FinalidadePorCFOP(const std::string& pCFOP);
    // The first six hexadecimal digits of AssinaturaUid of the number under company 0 (0 to 16777215).
    static int GeraCodigoNumerico(int pNumero);

private:
    struct TContexto;
    void GerarDocEmitidoEletronico(TContexto& c);
    void ValidaParticipantes(nfe::TNFe& n) const;
    // Steps of GerarDocEmitidoEletronico.
    void Ide(TContexto& c);
    void Emitente(TContexto& c);
    void Destinatario(TContexto& c);
    void Totais(TContexto& c);
    void Transporte(TContexto& c);
    void Entrega(TContexto& c);
    static void Intermediador(TContexto& c);
    void Itens(TContexto& c);
    // A return item without its origin quantity is refused before anything is filled.
    static void ConfereDevolucao(const TDocEmitidoEletronico& doc);
    void Item(TContexto& c, TDocEmitidoItem& item, int nItem);
    void Cobranca(TContexto& c);
    void Pagamentos(TContexto& c);

    std::unique_ptr<TACBrNFe> FAcbrNfe;
    std::string FXMLDocEmitidoEletronico;
    bool FVersaoBeta = false;
};
