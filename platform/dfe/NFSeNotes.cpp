/*
 * Reads NFS-e XML into notes: each gets its source XML, the RPS fields as text and, when the city
 * has issued it, the NFS-e. LoadFromString chooses by the root element's name between a single
 * RPS, a batch and a city's answer, then passes the elements to LerRps and NFSeDe. LerNFSe is the
 * short way for one NFS-e, without a note around it.
 */
#include "platform/dfe/NFSeNotes.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/ElementXml.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/XmlError.h"

namespace {

// The text of the first descendant of that name, empty without one.
std::string Texto(const TXMLElement& pPai, const std::string& pNome) {
    if (pPai.IsNull())
        return {};
    const TXMLElement e = pPai.FindElementNS(pNome, NFSeNamespace);
    return e.IsNull() ? std::string() : Trim(e.Text());
}

// A child's text only, so that a number deeper in the declaration is never taken.
std::string TextoDireto(const TXMLElement& pPai, const std::string& pNome) {
    // pPai must not be null here, unlike in Texto; NFSeDe tests inf before it calls.
    const TXMLElement e = pPai.FirstElementNS(pNome, NFSeNamespace);
    return e.IsNull() ? std::string() : Trim(e.Text());
}

TXMLElement Filho(const TXMLElement& pPai, const std::string& pNome) {
    return pPai.IsNull() ? TXMLElement() : pPai.FindElementNS(pNome, NFSeNamespace);
}

// A missing group does not raise: Filho gives a null element, Texto turns that into empty text,
// and the field stays empty. Amounts and rates stay as the text of the XML, with no conversion or
// rounding.
TRPSNFSe LerRps(const TXMLElement& pRps) {
    TRPSNFSe r;
    const TXMLElement id = Filho(pRps, "IdentificacaoRps");
    r.Numero = Texto(id, "Numero");
    r.Serie = Texto(id, "Serie");
    r.Tipo = Texto(id, "Tipo");
    // the first DataEmissao in document order is the RPS's own (Competencia comes after it)
    r.DataEmissao = XmlToDateTimeDef(Texto(pRps, "DataEmissao"));
    const TXMLElement prestador = Filho(pRps, "Prestador");
    r.PrestadorCnpj = Texto(prestador, "Cnpj");
    r.PrestadorInscricaoMunicipal = Texto(prestador, "InscricaoMunicipal");
    const TXMLElement tomador = Filho(pRps, "TomadorServico");
    r.TomadorDocumento = Texto(tomador, "Cnpj");
    // A taker is identified by either a company or a personal number, so Cpf is read only when
    // there is no Cnpj.
    if (r.TomadorDocumento.empty())
        r.TomadorDocumento = Texto(tomador, "Cpf");
    r.TomadorRazaoSocial = Texto(tomador, "RazaoSocial");
    const TXMLElement servico = Filho(pRps, "Servico");
    r.ItemListaServico = Texto(servico, "ItemListaServico");
    r.Discriminacao = Texto(servico, "Discriminacao");
    r.CodigoMunicipio = Texto(servico, "CodigoMunicipio");
    r.ValorServicos = Texto(servico, "ValorServicos");
    r.Aliquota = Texto(servico, "Aliquota");
    r.ValorIss = Texto(servico, "ValorIss");
    return r;
}

std::unique_ptr<TNFSe> NFSeDe(const TXMLElement& pNfse) {
    const TXMLElement inf = Filho(pNfse, "InfNfse");
    if (inf.IsNull())
        return nullptr;
    auto n = std::make_unique<TNFSe>();
    n->Numero = TextoDireto(inf, "Numero");
    n->CodigoVerificacao = TextoDireto(inf, "CodigoVerificacao");
    n->DataEmissao = XmlToDateTimeDef(TextoDireto(inf, "DataEmissao"));
    // The whole Nfse element is kept, not just InfNfse, so what stands beside InfNfse is kept too.
    n->XML = ElementXml(pNfse);
    return n;
}

TXMLDocument Le(const std::string& pXML) {
    try {
        return TXMLDocument::Parse(pXML, true);
    } catch (const EXMLError& e) {
        throw EDFeError("XML da NFS-e inválido: " + e.Message());
    }
}

} // namespace

void TNotasFiscaisNFSe::Clear() {
    // Destroys the notes, so pointers got from Items are invalid afterwards.
    FItens.clear();
    NumeroLote.clear();
    Transacao = false;
}

TNotaFiscalNFSe* TNotasFiscaisNFSe::Items(int pIndice) const {
    if (pIndice < 0 || pIndice >= Count())
        return nullptr;
    return FItens[static_cast<size_t>(pIndice)].get();
}

void TNotasFiscaisNFSe::LoadFromString(const std::string& pXML) {
    const TXMLDocument doc = Le(pXML);
    const TXMLElement raiz = doc.DocumentElement();
    if (raiz.IsNull() || raiz.NamespaceURI() != NFSeNamespace)
        throw EDFeError("XML da NFS-e inválido: o elemento raiz não é do modelo nacional (" + NFSeNamespace + ").");
    // New notes gather here and join FItens only at the end, so a text that raises halfway leaves
    // the notes already loaded untouched.
    std::vector<std::unique_ptr<TNotaFiscalNFSe>> novas;
    auto adiciona = [&](const TXMLElement& pRps, std::unique_ptr<TNFSe> pNFSe) {
        auto nota = std::make_unique<TNotaFiscalNFSe>();
        nota->XMLOriginal = ElementXml(pRps);
        nota->Rps = LerRps(pRps);
        nota->SetNFSe(std::move(pNFSe));
        novas.push_back(std::move(nota));
    };
    const std::string nome = raiz.LocalName();
    if (nome == "Rps") {
        adiciona(raiz, nullptr);
    } else if (nome == "EnviarLoteRpsEnvio") {
        const TXMLElement lista = Filho(raiz, "ListaRps");
        // Without a ListaRps the loop runs over an empty vector, and the check for no notes below
        // reports it.
        for (const TXMLElement& rps : lista.IsNull() ? std::vector<TXMLElement>() : lista.Elements())
            if (rps.LocalName() == "Rps")
                adiciona(rps, nullptr);
    } else {
        // an answer: each NFS-e with the RPS it declares
        std::vector<TXMLElement> nfses;
        if (nome == "Nfse")
            nfses.push_back(raiz);
        std::vector<TXMLElement> comps;
        if (nome == "CompNfse")
            comps.push_back(raiz);
        else if (const TXMLElement lista = Filho(raiz, "ListaNfse"); !lista.IsNull())
            comps = lista.Elements();
        // An entry of the list counts only when it has an Nfse as direct child; other elements are
        // passed over.
        for (const TXMLElement& comp : comps)
            if (const TXMLElement n = comp.FirstElementNS("Nfse", NFSeNamespace); !n.IsNull())
                nfses.push_back(n);
        for (const TXMLElement& n : nfses) {
            const TXMLElement declaracao = Filho(n, "DeclaracaoPrestacaoServico");
            auto nota = std::make_unique<TNotaFiscalNFSe>();
            // An NFS-e without its declaration still becomes a note, with empty RPS fields.
            // AtribuiNFSe can then match it only when one note was sent and one came back.
            if (!declaracao.IsNull())
                nota->Rps = LerRps(declaracao);
            nota->XMLOriginal = ElementXml(n);
            nota->SetNFSe(NFSeDe(n));
            novas.push_back(std::move(nota));
        }
    }
    if (novas.empty())
        throw EDFeError("XML da NFS-e inválido: nenhum RPS ou NFS-e em " + nome + ".");
    // Loading adds to the notes present: a text with three RPS and then one with two leave five.
    // Call Clear first to start a new batch.
    for (auto& n : novas)
        FItens.push_back(std::move(n));
}

std::unique_ptr<TNFSe> LerNFSe(const std::string& pXML) {
    const TXMLDocument doc = Le(pXML);
    TXMLElement e = doc.DocumentElement();
    if (!e.IsNull() && e.LocalName() == "CompNfse")
        e = e.FirstElementNS("Nfse", NFSeNamespace);
    // Null means XML that holds no Nfse; text that is not XML raises EDFeError in Le instead.
    if (e.IsNull() || e.LocalName() != "Nfse")
        return nullptr;
    return NFSeDe(e);
}
