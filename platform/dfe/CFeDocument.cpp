/*
 * Reads CF-e documents, both the input an application writes and the CF-e a device returns.
 * TCFeDocument::Load checks the root and extracts the fields common to both through TLeitorCFe.
 * For an input, TLeitorEntrada first reads the complete groups into a TCFeVenda or
 * TCFeCancelamento, which TCFe and TCFeCanc then take over. Problems found in the XML come out as
 * EDFeError with the root's name in the message. Values are gathered in local objects and stored
 * last, so a refused text leaves the previous content in place.
 */
#include "platform/dfe/CFeDocument.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeKinds.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/TXMLDocument.h"

#include <initializer_list>

namespace {

// Numbers in the XML are read with a decimal point, whatever separators are in use elsewhere.
constexpr TFormatSettings PointSettings = [] {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = '\0';
    return fs;
}();

// Reads the elements of one document, refusing it at the first one missing.
class TLeitorCFe {
public:
    TLeitorCFe(TXMLElement infCFe, std::string raiz) : FInf(infCFe), FRaiz(std::move(raiz)) {}

    // Walks down from infCFe one name at a time. The path in the message grows with it and so ends
    // at the first missing step: {"ide", "cNF"} without ide reports infCFe/ide. With obrigatorio
    // false the null element is returned and the caller must test it. Elements in a namespace do
    // not match.
    TXMLElement Elemento(std::initializer_list<const char*> caminho, bool obrigatorio = true) const {
        TXMLElement e = FInf;
        std::string nome = "infCFe";
        for (const char* parte : caminho) {
            nome += std::string("/") + parte;
            e = e.FirstElementNS(parte, "");
            if (e.IsNull()) {
                if (obrigatorio)
                    throw EDFeError(FRaiz + " sem o elemento <" + nome + ">.");
                return e;
            }
        }
        return e;
    }
    // Presence is required, content is not: an empty element gives empty text.
    std::string Texto(std::initializer_list<const char*> caminho) const { return Elemento(caminho).Text(); }

    // The caller passes the name for the message, as the path is used only for the search.
    int Inteiro(std::initializer_list<const char*> caminho, const char* nome) const {
        int v = 0;
        if (!TryStrToInt(Texto(caminho), v))
            throw EDFeError(FRaiz + " com " + nome + " inválido.");
        return v;
    }

    TDateTime Data(std::initializer_list<const char*> caminho) const {
        const std::string s = Texto(caminho);
        int y = 0, m = 0, d = 0;
        TDateTime v;
        // The length is tested first because substr throws when its start lies beyond the end.
        // "20240315" splits into 2024, 3 and 15, and TryEncodeDate then refuses days the calendar
        // lacks.
        if (s.size() != 8 || !TryStrToInt(s.substr(0, 4), y) || !TryStrToInt(s.substr(4, 2), m) ||
            !TryStrToInt(s.substr(6, 2), d) || !TryEncodeDate(y, m, d, v))
            throw EDFeError(FRaiz + " com data de emissão \"" + s + "\" inválida.");
        return v;
    }

    TDateTime Hora(std::initializer_list<const char*> caminho) const {
        const std::string s = Texto(caminho);
        int h = 0, m = 0, sec = 0;
        TDateTime v;
        // Six digits as HHMMSS: "103005" is 10:30:05. The length test guards the substr calls here
        // as well.
        if (s.size() != 6 || !TryStrToInt(s.substr(0, 2), h) || !TryStrToInt(s.substr(2, 2), m) ||
            !TryStrToInt(s.substr(4, 2), sec) || !TryEncodeTime(h, m, sec, 0, v))
            throw EDFeError(FRaiz + " com hora de emissão \"" + s + "\" inválida.");
        return v;
    }

private:
    TXMLElement FInf;
    std::string FRaiz;
};

// The groups of the application's input, read as the writer writes them: each element it always writes is
// required, each it writes only with a value may be absent.
class TLeitorEntrada {
public:
    // Finds infCFe but does not check the root's name; TCFeDocument::Load does that when the same
    // text is loaded afterwards.
    TLeitorEntrada(const std::string& texto, const char* raiz) : FRaiz(raiz) {
        try {
            FDoc = TXMLDocument::Parse(texto, true);
        } catch (const EXMLError& e) {
            throw EDFeError(FRaiz + " inválido: " + e.Message());
        }
        // A document without a root is treated like one without infCFe.
        FInf = FDoc.DocumentElement() ? FDoc.DocumentElement().FirstElementNS("infCFe", "") : TXMLElement();
        if (FInf.IsNull())
            throw EDFeError(FRaiz + " sem o elemento <infCFe>.");
    }

    // Builds a separate object and changes nothing else, so a refusal halfway has no effect on the
    // document being loaded.
    TCFeVenda Venda() const {
        TCFeVenda v;
        v.infCFe.versaoDadosEnt = Valor(FInf.Attribute("versaoDadosEnt"), "infCFe@versaoDadosEnt");
        v.ide = Ide();
        const TXMLElement emit = Filho(FInf, "emit");
        v.Emit.CNPJ = Texto(emit, "CNPJ");
        v.Emit.IE = Texto(emit, "IE");
        v.Emit.IM = Opcional(emit, "IM");
        // An absent element arrives as empty text and passes only if one of the kinds has an empty
        // code.
        v.Emit.cRegTribISSQN = Codigo(Opcional(emit, "cRegTribISSQN"), TpcnRegTribISSQNToCodigo,
                                      TpcnRegTribISSQN::RTISSNenhum, "cRegTribISSQN");
        v.Emit.indRatISSQN =
            Codigo(Texto(emit, "indRatISSQN"), TpcnindRatISSQNToCodigo, TpcnindRatISSQN::irNao, "indRatISSQN");
        v.Dest = Dest();
        // Must follow the line above, which assigns the whole Dest with an empty name. The name is
        // read here because Dest also serves the cancellation, which has no use for it.
        v.Dest.xNome = Opcional(Filho(FInf, "dest"), "xNome");
        // The group may be absent, but once it is there its elements are required, except xCpl.
        if (const TXMLElement e = FInf.FirstElementNS("entrega", "")) {
            v.Entrega = {Texto(e, "xLgr"),    Texto(e, "nro"),  Opcional(e, "xCpl"),
                         Texto(e, "xBairro"), Texto(e, "xMun"), Texto(e, "UF")};
        }
        // Items are added in document order; nItem comes from the attribute and not from the
        // position.
        for (const TXMLElement& det : FInf.Elements("det"))
            v.Det.push_back(Det(det));
        const TXMLElement total = Filho(FInf, "total");
        if (const TXMLElement da = total.FirstElementNS("DescAcrEntr", "")) {
            v.Total.DescAcrEntr.vDescSubtot = ValorOpcional(da, "vDescSubtot");
            v.Total.DescAcrEntr.vAcresSubtot = ValorOpcional(da, "vAcresSubtot");
        }
        v.Total.vCFeLei12741 = Valor(Texto(total, "vCFeLei12741"), "vCFeLei12741");
        if (const TXMLElement pgto = FInf.FirstElementNS("pgto", ""))
            for (const TXMLElement& mp : pgto.Elements("MP")) {
                TCFeMP m;
                m.cMP = Codigo(Texto(mp, "cMP"), TpcnCodigoMPToCodigo, TpcnCodigoMP::mpOutros, "cMP");
                m.vMP = Valor(Texto(mp, "vMP"), "vMP");
                const std::string admc = Opcional(mp, "cAdmC");
                // Without a card administrator the code is 0. A text that is present must be a
                // number.
                m.cAdmC = admc.empty() ? 0 : Inteiro(admc, "cAdmC");
                v.Pagto.push_back(m);
            }
        if (const TXMLElement adic = FInf.FirstElementNS("infAdic", ""))
            v.InfAdic.infCpl = Opcional(adic, "infCpl");
        return v;
    }

    TCFeCancelamento Cancelamento() const {
        TCFeCancelamento c;
        // An absent key is not refused here but in TCFeDocument::Load, which demands chCanc for a
        // CFeCanc.
        c.ChaveCancelamento = FInf.Attribute("chCanc");
        c.ide = Ide();
        c.Dest = Dest();
        return c;
    }

private:
    // The document is kept beside FInf because the elements read later belong to it.
    TXMLDocument FDoc;
    TXMLElement FInf;
    std::string FRaiz;

    // The message names parent and child, such as emit/CNPJ, not the full path.
    TXMLElement Filho(const TXMLElement& pai, const char* nome) const {
        TXMLElement e = pai.FirstElementNS(nome, "");
        if (e.IsNull())
            throw EDFeError(FRaiz + " sem o elemento <" + pai.LocalName() + "/" + nome + ">.");
        return e;
    }
    std::string Texto(const TXMLElement& pai, const char* nome) const { return Filho(pai, nome).Text(); }
    // Absent and empty elements give the same result, so callers treat both as not informed.
    static std::string Opcional(const TXMLElement& pai, const char* nome) {
        const TXMLElement e = pai.FirstElementNS(nome, "");
        return e.IsNull() ? std::string() : e.Text();
    }
    Currency Valor(const std::string& texto, const char* nome) const {
        Currency v;
        if (!TryStrToCurr(texto, v, PointSettings))
            throw EDFeError(FRaiz + " com " + nome + " \"" + texto + "\" inválido.");
        return v;
    }
    // Not informed means zero, but a text that is no number is still refused by Valor.
    Currency ValorOpcional(const TXMLElement& pai, const char* nome) const {
        const std::string t = Opcional(pai, nome);
        return t.empty() ? Currency() : Valor(t, nome);
    }
    double Real(const std::string& texto, const char* nome) const {
        double v = 0;
        if (!TryStrToFloat(texto, v, PointSettings))
            throw EDFeError(FRaiz + " com " + nome + " \"" + texto + "\" inválido.");
        return v;
    }
    int Inteiro(const std::string& texto, const char* nome) const {
        int v = 0;
        if (!TryStrToInt(texto, v))
            throw EDFeError(FRaiz + " com " + nome + " \"" + texto + "\" inválido.");
        return v;
    }
    // The value of a kind whose code is the text (the kind's values run from 0 to pUltimo).
    template <class E>
    E Codigo(const std::string& texto, std::string (*paraCodigo)(E), E pUltimo, const char* nome) const {
        // Compares the text with the code of one value after another, so the kind needs values
        // without gaps from 0 and pUltimo must be its last one. A value added after pUltimo would
        // not be recognised until the callers pass it. If two values share a code, the lower one
        // is returned.
        for (int i = 0; i <= static_cast<int>(pUltimo); ++i)
            if (paraCodigo(static_cast<E>(i)) == texto)
                return static_cast<E>(i);
        throw EDFeError(FRaiz + " com " + nome + " \"" + texto + "\" inválido.");
    }

    TCFeIdeEntrada Ide() const {
        const TXMLElement ide = Filho(FInf, "ide");
        // The braces fill the members in the order they are declared. They are also evaluated from
        // left to right, so a missing CNPJ is reported before a missing signAC.
        return {Texto(ide, "CNPJ"), Texto(ide, "signAC"), Inteiro(Texto(ide, "numeroCaixa"), "numeroCaixa")};
    }
    TCFeDest Dest() const {
        const TXMLElement dest = Filho(FInf, "dest");
        // CNPJ goes before CPF. The dest group itself is required, but with neither inside the
        // buyer is simply left without a document.
        std::string doc = Opcional(dest, "CNPJ");
        if (doc.empty())
            doc = Opcional(dest, "CPF");
        return {doc, ""};
    }

    TCFeDet Det(const TXMLElement& det) const {
        TCFeDet d;
        d.nItem = Inteiro(det.Attribute("nItem"), "det@nItem");
        const TXMLElement prod = Filho(det, "prod");
        // A reference into d, so filling p fills the item that is returned; i below works the same
        // way.
        TCFeProd& p = d.Prod;
        p.cProd = Texto(prod, "cProd");
        p.cEAN = Opcional(prod, "cEAN");
        p.xProd = Texto(prod, "xProd");
        p.NCM = Opcional(prod, "NCM");
        p.CFOP = Texto(prod, "CFOP");
        p.uCom = Texto(prod, "uCom");
        p.qCom = Valor(Texto(prod, "qCom"), "qCom");
        p.vUnCom = Real(Texto(prod, "vUnCom"), "vUnCom");
        p.indRegra = Codigo(Texto(prod, "indRegra"), TpcnindRegraToCodigo, TpcnindRegra::irTruncamento, "indRegra");
        p.vDesc = ValorOpcional(prod, "vDesc");
        p.vOutro = ValorOpcional(prod, "vOutro");

        const TXMLElement imposto = Filho(det, "imposto");
        TCFeImposto& i = d.Imposto;
        i.vItem12741 = Valor(Texto(imposto, "vItem12741"), "vItem12741");
        // ICMS may be absent, and its fields then keep their defaults. Where it exists it must
        // hold a group, whose own name does not matter: the first child is read.
        if (const TXMLElement icms = imposto.FirstElementNS("ICMS", "")) {
            const std::vector<TXMLElement> grupos = icms.Elements();
            if (grupos.empty())
                throw EDFeError(FRaiz + " sem o grupo do ICMS do item " + std::to_string(d.nItem) + ".");
            const TXMLElement& g = grupos.front();
            i.ICMS.orig = Codigo(Texto(g, "Orig"), TpcnOrigemMercadoriaToCodigo,
                                 TpcnOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70, "Orig");
            // CSOSN decides which code is read. If it is present CST is not looked at and keeps
            // its default; if not, CST becomes required.
            const std::string csosn = Opcional(g, "CSOSN");
            if (csosn.empty())
                i.ICMS.CST = Codigo(Texto(g, "CST"), TpcnCSTIcmsToCodigo, TpcnCSTIcms::cstVazio, "CST");
            else
                i.ICMS.CSOSN = Codigo(csosn, TpcnCSOSNIcmsToCodigo, TpcnCSOSNIcms::csosnVazio, "CSOSN");
            i.ICMS.pICMS = ValorOpcional(g, "pICMS");
        }
        // The pointer to member tells the shared function which rate field to fill, the one thing
        // in which the PIS and COFINS types differ for it.
        Contribuicao(imposto, "PIS", TpcnCstPisToCodigo, TpcnCstPis::pis99, &TCFePIS::pPIS, i.PIS);
        Contribuicao(imposto, "COFINS", TpcnCstCofinsToCodigo, TpcnCstCofins::cof99, &TCFeCOFINS::pCOFINS, i.COFINS);
        d.infAdProd = Opcional(det, "infAdProd");
        return d;
    }
    // PIS or COFINS: the one group inside (PISAliq, PISNT, ...) and what it holds.
    template <class T, class E>
    void Contribuicao(const TXMLElement& imposto, const char* tributo, std::string (*paraCodigo)(E), E pUltimo,
                      Currency T::*pAliquota, T& t) const {
        const TXMLElement g = Grupo(imposto, tributo);
        // The temporary name for the message lives until the statement ends, so its c_str() stays
        // valid during the call.
        t.CST = Codigo(Texto(g, "CST"), paraCodigo, pUltimo, (std::string("CST do ") + tributo).c_str());
        t.vBC = ValorOpcional(g, "vBC");
        // The element's name is built from the tax: "p" and "PIS" give pPIS.
        t.*pAliquota = ValorOpcional(g, (std::string("p") + tributo).c_str());
        t.qBCProd = ValorOpcional(g, "qBCProd");
        t.vAliqProd = ValorOpcional(g, "vAliqProd");
    }
    // The one group inside PIS or COFINS.
    TXMLElement Grupo(const TXMLElement& imposto, const char* tributo) const {
        // Two separate refusals: Filho raises if the tax element is missing, and the test below if
        // it is there without a group.
        const std::vector<TXMLElement> grupos = Filho(imposto, tributo).Elements();
        if (grupos.empty())
            throw EDFeError(FRaiz + " sem o grupo do " + tributo + ".");
        return grupos.front();
    }
};

} // namespace

// For the device's CF-e: the Id, the number, series, date and time of issue and the total are
// required.
void TCFeDocument::LoadFromString(std::string text) {
    Load(std::move(text), false);
}

// For the application's input, which may lack what the device adds.
void TCFeDocument::LoadInputFromString(std::string text) {
    Load(std::move(text), true);
}

// Reads both forms; entrada relaxes the checks. The text is parsed and examined first and is moved
// into the object only at the end.
void TCFeDocument::Load(std::string text, bool entrada) {
    TXMLDocument document;
    try {
        document = TXMLDocument::Parse(text, true);
    } catch (const EXMLError& e) {
        throw EDFeError(std::string("XML do ") + FRaiz + " inválido: " + e.Message());
    }
    TXMLElement root = document.DocumentElement();
    // The null test comes first, since the other two read the root. A root with the right name but
    // in a namespace is refused too.
    if (!root || root.LocalName() != FRaiz || !root.NamespaceURI().empty())
        throw EDFeError(std::string("XML não contém um <") + FRaiz + ">: elemento raiz <" +
                        (root ? root.Name() : std::string()) + ">.");
    TXMLElement inf = root.FirstElementNS("infCFe", "");
    if (inf.IsNull())
        throw EDFeError(std::string(FRaiz) + " sem o elemento <infCFe>.");
    const TLeitorCFe l(inf, FRaiz);

    TCFeFields c;
    c.ID = inf.Attribute("Id");
    // An input may come without Id; one that has it keeps it in the fields.
    if (c.ID.empty() && !entrada)
        throw EDFeError(std::string(FRaiz) + " sem o atributo <infCFe Id>.");
    std::string chCanc;
    // Only a cancellation names another CF-e. For a sale chCanc stays empty, and storing it below
    // clears any earlier key.
    if (std::string(FRaiz) == "CFeCanc") {
        chCanc = inf.Attribute("chCanc");
        if (chCanc.empty())
            throw EDFeError(std::string(FRaiz) + " sem o atributo <infCFe chCanc>.");
    }
    // Optional in both forms, so a CF-e without it leaves the field empty; CFe2CFeCanc then takes
    // the configured CNPJ.
    if (TXMLElement cnpj = l.Elemento({"ide", "CNPJ"}, false))
        c.Ide.CNPJ = cnpj.Text();
    // Presence is tested apart from the content: an absent number keeps the default, while one
    // that is no integer raises.
    if (!l.Elemento({"ide", "numeroCaixa"}, false).IsNull())
        c.Ide.numeroCaixa = l.Inteiro({"ide", "numeroCaixa"}, "numeroCaixa");
    // These come from the device, so asking for them in an input would refuse every sale not yet
    // sent.
    if (!entrada) {
        c.Ide.cNF = l.Texto({"ide", "cNF"});
        c.Ide.nserieSAT = l.Inteiro({"ide", "nserieSAT"}, "nserieSAT");
        c.Ide.nCFe = l.Inteiro({"ide", "nCFe"}, "nCFe");
        c.Ide.dEmi = l.Data({"ide", "dEmi"});
        c.Ide.hEmi = l.Hora({"ide", "hEmi"});
    }
    // The cancellation's input leaves emit empty.
    if (!entrada || std::string(FRaiz) != "CFeCanc")
        c.EmitCNPJ = l.Texto({"emit", "CNPJ"});
    // An absent dest is accepted, as is one without a document number; DestCNPJCPF is empty in
    // both cases.
    if (TXMLElement dest = l.Elemento({"dest"}, false)) {
        TXMLElement doc = dest.FirstElementNS("CNPJ", "");
        if (doc.IsNull())
            doc = dest.FirstElementNS("CPF", "");
        c.DestCNPJCPF = doc.IsNull() ? std::string() : doc.Text();
    }
    // An input is not asked for the total, and vCFe keeps its default there.
    if (!entrada && !TryStrToCurr(l.Texto({"total", "vCFe"}), c.vCFe, PointSettings))
        throw EDFeError(std::string(FRaiz) + " com vCFe inválido.");

    // Nothing is stored above this point. A new check belongs before it, or a refused text would
    // leave the XML and the fields out of step.
    FXML = std::move(text);
    FCampos = std::move(c);
    FchCanc = std::move(chCanc);
}

void TCFeDocument::LoadFromFile(const std::string& path) {
    std::string text;
    try {
        // Only the reading is inside the try, so its errors gain the path, while those of
        // LoadFromString pass on as they are and are not wrapped twice.
        text = ReadFileBytes(path);
    } catch (const Exception& e) {
        throw EDFeError(std::string("Não foi possível ler o arquivo do ") + FRaiz + " \"" + path +
                        "\": " + e.Message());
    }
    LoadFromString(std::move(text));
}

void TCFeDocument::Clear() {
    FXML.clear();
    FCampos = TCFeFields();
    FchCanc.clear();
}

void TCFe::LoadAny(std::string text) {
    // Only the device's CF-e carries the Id; a text that is no XML is refused by the input's reading.
    bool assinado = false;
    // The text is parsed once just to choose the reader and again by the reader, so it must not be
    // moved before the choice is made.
    try {
        const TXMLDocument d = TXMLDocument::Parse(text, true);
        const TXMLElement root = d.DocumentElement();
        const TXMLElement inf = root ? root.FirstElementNS("infCFe", "") : TXMLElement();
        // Presence alone counts: with an empty Id the text goes to LoadFromString, which refuses
        // it.
        assinado = inf && inf.HasAttribute("Id");
    } catch (const EXMLError&) {
        assinado = false;
    }
    if (assinado)
        LoadFromString(std::move(text));
    else
        LoadInputFromString(std::move(text));
}

void TCFe::LoadInputFromString(std::string text) {
    // Must run before the next line, which moves the text away. The sale waits in a local object
    // until the base has accepted the text too, so a refusal by either reader leaves both parts of
    // this object unchanged.
    TCFeVenda venda = TLeitorEntrada(text, "CFe").Venda();
    TCFeDocument::LoadInputFromString(std::move(text));
    // The cast limits the assignment to the sale's part, so the XML and fields just loaded are
    // kept.
    static_cast<TCFeVenda&>(*this) = std::move(venda);
}

void TCFeCanc::LoadInputFromString(std::string text) {
    // Same order as for the sale: read, let the base check, then assign. The base's check matters
    // here, as it is what refuses an empty chCanc.
    TCFeCancelamento cancelamento = TLeitorEntrada(text, "CFeCanc").Cancelamento();
    TCFeDocument::LoadInputFromString(std::move(text));
    static_cast<TCFeCancelamento&>(*this) = std::move(cancelamento);
}

// Both parts have to be emptied. The base's Clear does not touch the sale's groups, and items of
// the previous sale would otherwise stay in the next one.
void TCFe::Clear() {
    TCFeDocument::Clear();
    static_cast<TCFeVenda&>(*this) = TCFeVenda();
}

// Hides the base's Clear in the same way, so that the key of an earlier cancellation does not
// remain.
void TCFeCanc::Clear() {
    TCFeDocument::Clear();
    static_cast<TCFeCancelamento&>(*this) = TCFeCancelamento();
}
