/*
 * Loads the text of a note, finds its NFe and infNFe elements and copies the fields the services
 * need into FNFe. The XML document is the master copy: setters and signing change the document,
 * then Alterou marks the text as stale and has Ler fill FNFe again. XMLOriginal returns the loaded
 * bytes while nothing has changed and serializes the document on demand afterwards. Signature and
 * schema checks also work on the document, never on FNFe.
 */
#include "platform/dfe/NFeNote.h"

#include "platform/dfe/AccessKey.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/IssuerTimeZone.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Canonical.h"
#include "platform/xml/TXMLSigner.h"
#include "platform/xml/TXMLVerifier.h"

#include <initializer_list>

namespace {

// XML amounts use a point whatever the user's regional settings, so "1234.50" must parse the same
// everywhere.
constexpr TFormatSettings PointSettings = [] {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = '\0';
    return fs;
}();

// Walks down one name per step and takes the first match at each level. A missing level yields a
// null element, and the walk stops before searching inside it, so callers can pass a long path
// without testing each part.
TXMLElement Child(TXMLElement parent, std::initializer_list<const char*> path) {
    for (const char* name : path) {
        if (parent.IsNull())
            break;
        parent = parent.FirstElementNS(name, NFeNamespace);
    }
    return parent;
}

// A missing element and an empty one both give an empty text, so callers cannot tell them apart.
std::string Text(TXMLElement parent, std::initializer_list<const char*> path) {
    TXMLElement e = Child(parent, path);
    return e.IsNull() ? std::string() : e.Text();
}

// Numbers the schema checks; a malformed one reads as 0 here so that the note still loads and Validar names it.
int Int(TXMLElement parent, std::initializer_list<const char*> path) {
    int value = 0;
    return TryStrToInt(Text(parent, path), value) ? value : 0;
}

// Follows the same rule as Int: text that does not parse becomes zero and loading goes on.
Currency Amount(TXMLElement parent, std::initializer_list<const char*> path) {
    Currency value;
    return TryStrToCurr(Text(parent, path), value, PointSettings) ? value : Currency();
}

// Tries the three identifications in turn and moves on when a text is empty, so an empty CNPJ
// element does not hide a filled CPF.
std::string CnpjOrCpf(TXMLElement parent) {
    std::string doc = Text(parent, {"CNPJ"});
    if (doc.empty())
        doc = Text(parent, {"CPF"});
    if (doc.empty())
        doc = Text(parent, {"idEstrangeiro"});
    return doc;
}

bool StartsWithDeclaration(const std::string& text) {
    // Skips a UTF-8 byte order mark, then blanks. The position cannot pass the end of the text, so
    // the comparison below is valid even for an empty string.
    size_t p = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
        ++p;
    return text.compare(p, 5, "<?xml") == 0;
}

} // namespace

// FDeclaracao is computed from FXML, not from the parameter, which has already been moved from.
// This works because FXML is declared before FDeclaracao in the class; reordering those members
// would break it.
TNotaFiscal::TNotaFiscal(std::string text, TXMLDocument document)
    : FXML(std::move(text)), FDeclaracao(StartsWithDeclaration(FXML)), FDocumento(std::move(document)) {}

TNotaFiscal::~TNotaFiscal() = default;

std::unique_ptr<TNotaFiscal> TNotaFiscal::FromText(std::string text) {
    TXMLDocument document;
    try {
        // Parses without giving up the text, because the untouched bytes are later kept as the
        // note's original.
        document = TXMLDocument::Parse(text);
    } catch (const EXMLError& e) {
        throw EDFeError("XML da NF-e inválido: " + e.Message());
    }
    TXMLElement root = document.DocumentElement();
    TXMLElement nfe;
    // Both accepted roots must be in the NF-e namespace; the right name in another namespace, or
    // in none, is refused below.
    if (root && root.NamespaceURI() == NFeNamespace && root.LocalName() == "NFe")
        nfe = root;
    else if (root && root.NamespaceURI() == NFeNamespace && root.LocalName() == "nfeProc")
        nfe = root.FirstElementNS("NFe", NFeNamespace);
    if (nfe.IsNull())
        throw EDFeError("XML não contém uma NF-e: elemento raiz <" + (root ? root.Name() : std::string()) + ">.");
    TXMLElement infNFe = nfe.FirstElementNS("infNFe", NFeNamespace);
    if (infNFe.IsNull())
        throw EDFeError("NF-e sem o grupo <infNFe>.");

    // The elements were found before the document is moved into the note, so this relies on
    // TXMLElement handles surviving that move. Plain new is used because the constructor is
    // private and out of reach of make_unique.
    std::unique_ptr<TNotaFiscal> nota(new TNotaFiscal(std::move(text), std::move(document)));
    nota->FNFeElemento = nfe;
    nota->FInfNFe = infNFe;
    nota->Ler();
    return nota;
}

// Fills a local struct and assigns it only at the end, so an exception midway leaves the previous
// FNFe whole. Starting from an empty struct also clears the value of an element that an edit
// removed.
void TNotaFiscal::Ler() {
    TNFe n;
    TXMLElement inf = FInfNFe;
    n.infNFe.ID = inf.Attribute("Id");
    n.infNFe.Versao = inf.Attribute("versao");

    TXMLElement ide = Child(inf, {"ide"});
    n.Ide.cUF = Int(ide, {"cUF"});
    n.Ide.cNF = Text(ide, {"cNF"});
    n.Ide.mod = Int(ide, {"mod"});
    n.Ide.serie = Int(ide, {"serie"});
    n.Ide.nNF = Int(ide, {"nNF"});
    n.Ide.dhEmi = XmlToDateTimeDef(Text(ide, {"dhEmi"}));
    n.Ide.tpNF = Int(ide, {"tpNF"});
    n.Ide.tpEmis = Int(ide, {"tpEmis"});
    n.Ide.cDV = Int(ide, {"cDV"});
    n.Ide.tpAmb = Int(ide, {"tpAmb"});
    n.Ide.finNFe = Int(ide, {"finNFe"});
    n.Ide.dhCont = XmlToDateTimeDef(Text(ide, {"dhCont"}));
    n.Ide.xJust = Text(ide, {"xJust"});

    TXMLElement emit = Child(inf, {"emit"});
    n.Emit.CNPJCPF = CnpjOrCpf(emit);
    n.Emit.xNome = Text(emit, {"xNome"});
    n.Emit.EnderEmit.UF = Text(emit, {"enderEmit", "UF"});

    TXMLElement dest = Child(inf, {"dest"});
    n.Dest.CNPJCPF = CnpjOrCpf(dest);
    n.Dest.xNome = Text(dest, {"xNome"});
    n.Dest.Email = Text(dest, {"email"});

    // NextElement steps to whatever sibling follows, not to the next det, so the other groups of
    // infNFe are passed over by name.
    for (TXMLElement det = inf.FirstElementNS("det", NFeNamespace); det; det = det.NextElement()) {
        if (det.LocalName() != "det")
            continue;
        TNFeDetItem item;
        TryStrToInt(det.Attribute("nItem"), item.nItem);
        item.Prod.cProd = Text(det, {"prod", "cProd"});
        item.Prod.xProd = Text(det, {"prod", "xProd"});
        item.Prod.qCom = Amount(det, {"prod", "qCom"});
        item.Prod.vProd = Amount(det, {"prod", "vProd"});
        n.Det.push_back(std::move(item));
    }
    n.Total.ICMSTot.vNF = Amount(inf, {"total", "ICMSTot", "vNF"});

    // A root other than the NFe element means an nfeProc envelope. For a bare NFe the protocol
    // fields stay at their defaults.
    TXMLElement root = FDocumento.DocumentElement();
    if (root != FNFeElemento) {
        TXMLElement prot = Child(root, {"protNFe", "infProt"});
        n.procNFe.tpAmb = Int(prot, {"tpAmb"});
        n.procNFe.chNFe = Text(prot, {"chNFe"});
        n.procNFe.dhRecbto = XmlToDateTimeDef(Text(prot, {"dhRecbto"}));
        n.procNFe.nProt = Text(prot, {"nProt"});
        n.procNFe.digVal = Text(prot, {"digVal"});
        n.procNFe.cStat = Int(prot, {"cStat"});
        n.procNFe.xMotivo = Text(prot, {"xMotivo"});
    }
    FNFe = std::move(n);
}

// Serializes at most once per change, and a later change replaces the contents behind the returned
// reference. Copy the string if it must outlive an edit.
const std::string& TNotaFiscal::XMLOriginal() const {
    if (FTextoVelho) {
        FXML = FDocumento.SaveToText(FDeclaracao);
        FTextoVelho = false;
    }
    return FXML;
}

// Cuts the three letters from "NFe" plus key. An Id without that prefix comes back unchanged, and
// the digits are not checked here.
std::string TNotaFiscal::Chave() const {
    const std::string& id = FNFe.infNFe.ID;
    return id.size() > 3 && id.compare(0, 3, "NFe") == 0 ? id.substr(3) : id;
}

// The last step of each edit and of signing. Skipping it would leave XMLOriginal returning the old
// text and NFe() the old values.
void TNotaFiscal::Alterou() {
    FAlterada = true;
    FTextoVelho = true;
    Ler();
}

TXMLElement TNotaFiscal::Ide() const {
    TXMLElement ide = FInfNFe.FirstElementNS("ide", NFeNamespace);
    if (ide.IsNull())
        throw EDFeError("NF-e sem o grupo <ide>.");
    return ide;
}

// An element of ide; dhCont and xJust are made where the layout puts them: after verProc (and dhCont before
// xJust), before the referenced notes.
TXMLElement TNotaFiscal::FilhoIde(const std::string& nome, bool criar) {
    TXMLElement ide = Ide();
    TXMLElement e = ide.FirstElementNS(nome, NFeNamespace);
    if (e || !criar)
        return e;
    TXMLElement antes = nome == "dhCont" ? ide.FirstElementNS("xJust", NFeNamespace) : TXMLElement();
    if (antes.IsNull())
        antes = ide.FirstElementNS("NFref", NFeNamespace);
    // Reuses the prefix of ide so the new element falls in the same namespace: under "n:ide" it
    // becomes "n:dhCont". Otherwise the lookup above would not find it next time.
    const std::string prefixo = ide.Prefix();
    return ide.InsertElement(prefixo.empty() ? nome : prefixo + ":" + nome, antes);
}

void TNotaFiscal::SetTpEmis(int codigo) {
    if (codigo < 1 || codigo > 9 || codigo == 8)
        throw EDFeError("Tipo de emissão " + std::to_string(codigo) + " inválido.");
    // The new key is worked out before the document is touched, so an Id that cannot be parsed
    // leaves the note as it was. The edit alters signed content, so the note must be signed again
    // afterwards.
    TChaveNFe chave = TChaveNFe::FromText(FNFe.infNFe.ID).ComTipoEmissao(codigo);
    FDocumento.CheckWritable();
    FilhoIde("tpEmis", true).SetText(std::to_string(codigo));
    FilhoIde("cDV", true).SetText(std::to_string(chave.Digito()));
    FInfNFe.SetAttribute("Id", "NFe" + chave.Chave());
    Alterou();
}

void TNotaFiscal::SetDhContUTC(TDateTime instanteUTC) {
    // Removing an absent element is harmless, but the note still counts as changed because Alterou
    // runs on both paths.
    if (instanteUTC == 0) {
        if (TXMLElement e = FilhoIde("dhCont", false))
            e.Remove();
    } else {
        TXMLElement emit = FInfNFe.FirstElementNS("emit", NFeNamespace);
        const std::string uf = Text(emit, {"enderEmit", "UF"});
        const int cMun = Int(emit, {"enderEmit", "cMun"});
        // State and municipality are both passed, and the offset is looked up for the converted
        // local time, so the written clock time and its offset belong together.
        const TDateTime local = IssuerTimeFromUTC(uf, cMun, instanteUTC);
        FilhoIde("dhCont", true).SetText(DateTimeToXml(local, IssuerZoneOffset(uf, cMun, local)));
    }
    Alterou();
}

void TNotaFiscal::SetXJust(const std::string& valor) {
    if (valor.empty()) {
        if (TXMLElement e = FilhoIde("xJust", false))
            e.Remove();
    } else {
        FilhoIde("xJust", true).SetText(valor);
    }
    Alterou();
}

bool TNotaFiscal::VerificarAssinatura(std::string& erro) const {
    TXMLVerifyResult r = TXMLVerifier().Verify(FDocumento, "Id");
    erro = r.Valid ? std::string() : r.Reason;
    return r.Valid;
}

// Signing changes the document too, so the cached text is dropped. If SignElement throws, the note
// is not marked as changed.
void TNotaFiscal::Assinar(const TXMLSigner& signer) {
    signer.SignElement(FDocumento, FInfNFe, "Id");
    Alterou();
}

std::vector<TXMLValidationError> TNotaFiscal::ValidarSchema(const TXMLSchemaSet& schema) const {
    // A bare NFe is already the document the schema describes and needs no copy.
    if (FDocumento.DocumentElement() == FNFeElemento)
        return schema.Validate(FDocumento);
    // The NFe of an nfeProc on its own, with the namespaces it inherits.
    TXMLDocument nfe = TXMLDocument::Parse(Canonicalize(FDocumento, FNFeElemento, TCanonicalForm::C14N10), true);
    return schema.Validate(nfe);
}
