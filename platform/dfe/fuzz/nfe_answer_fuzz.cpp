// The state services' answers as they arrive over the wire: whatever the text, reading it as each service's
// answer gives the answer element with a numeric cStat, or the reader's own error; its fields and dates read
// without failing.

#include "platform/dfe/NFeWebServices.h"
#include "platform/testsupport/FuzzChecks.h"
#include "platform/xml/ElementXml.h"
#include "platform/xml/TXMLGroupReader.h"

#include <string>

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string texto(AsText(data, size));
    for (const char* elemento :
         {"retConsStatServ", "retEnviNFe", "retConsReciNFe", "retConsSitNFe", "retInutNFe", "retEnvEvento"}) {
        OwnErrorsOnly("LerRespostaNFe", [&] {
            const TNFeRespostaSOAP r = LerRespostaNFe(texto, "NFeFuzz", elemento);
            Check(!r.Elemento.IsNull(), "an answer without its element was accepted");
            Check(r.Elemento.LocalName() == elemento, "the answer element has another name");
            for (const char* campo : {"cStat", "xMotivo", "tMed", "nRec", "chNFe"})
                (void)r.Campo(campo);
            for (const char* campo : {"dhRecbto", "dhRetorno"})
                (void)DataHoraFilho(r.Elemento, campo);
            for (TXMLElement e : r.Elemento.Elements())
                (void)DataHoraFilho(e.FirstElementNS("infProt", "http://www.portalfiscal.inf.br/nfe"), "dhRecbto");
            const std::string xml = ElementXml(r.Elemento);
            Check(!xml.empty(), "the answer element wrote no markup");
        });
    }
    OwnErrorsOnly("TXMLGroupReader::ParseDateTimeLocal", [&] { (void)TXMLGroupReader::ParseDateTimeLocal(texto); });
    return 0;
}
