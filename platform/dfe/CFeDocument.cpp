#include "platform/dfe/CFeDocument.h"

#include "platform/dfe/DFeError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/TXMLDocument.h"

#include <initializer_list>

namespace {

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
    std::string Texto(std::initializer_list<const char*> caminho) const { return Elemento(caminho).Text(); }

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
        if (s.size() != 8 || !TryStrToInt(s.substr(0, 4), y) || !TryStrToInt(s.substr(4, 2), m) ||
            !TryStrToInt(s.substr(6, 2), d) || !TryEncodeDate(y, m, d, v))
            throw EDFeError(FRaiz + " com data de emissão \"" + s + "\" inválida.");
        return v;
    }

    TDateTime Hora(std::initializer_list<const char*> caminho) const {
        const std::string s = Texto(caminho);
        int h = 0, m = 0, sec = 0;
        TDateTime v;
        if (s.size() != 6 || !TryStrToInt(s.substr(0, 2), h) || !TryStrToInt(s.substr(2, 2), m) ||
            !TryStrToInt(s.substr(4, 2), sec) || !TryEncodeTime(h, m, sec, 0, v))
            throw EDFeError(FRaiz + " com hora de emissão \"" + s + "\" inválida.");
        return v;
    }

private:
    TXMLElement FInf;
    std::string FRaiz;
};

} // namespace

void TCFeDocument::LoadFromString(std::string text) {
    TXMLDocument document;
    try {
        document = TXMLDocument::Parse(text, true);
    } catch (const EXMLError& e) {
        throw EDFeError(std::string("XML do ") + FRaiz + " inválido: " + e.Message());
    }
    TXMLElement root = document.DocumentElement();
    if (!root || root.LocalName() != FRaiz || !root.NamespaceURI().empty())
        throw EDFeError(std::string("XML não contém um <") + FRaiz + ">: elemento raiz <" +
                        (root ? root.Name() : std::string()) + ">.");
    TXMLElement inf = root.FirstElementNS("infCFe", "");
    if (inf.IsNull())
        throw EDFeError(std::string(FRaiz) + " sem o elemento <infCFe>.");
    const TLeitorCFe l(inf, FRaiz);

    TCFeFields c;
    c.ID = inf.Attribute("Id");
    if (c.ID.empty())
        throw EDFeError(std::string(FRaiz) + " sem o atributo <infCFe Id>.");
    std::string chCanc;
    if (std::string(FRaiz) == "CFeCanc") {
        chCanc = inf.Attribute("chCanc");
        if (chCanc.empty())
            throw EDFeError(std::string(FRaiz) + " sem o atributo <infCFe chCanc>.");
    }
    c.Ide.cNF = l.Texto({"ide", "cNF"});
    c.Ide.nserieSAT = l.Inteiro({"ide", "nserieSAT"}, "nserieSAT");
    c.Ide.nCFe = l.Inteiro({"ide", "nCFe"}, "nCFe");
    c.Ide.dEmi = l.Data({"ide", "dEmi"});
    c.Ide.hEmi = l.Hora({"ide", "hEmi"});
    c.EmitCNPJ = l.Texto({"emit", "CNPJ"});
    if (TXMLElement dest = l.Elemento({"dest"}, false)) {
        TXMLElement doc = dest.FirstElementNS("CNPJ", "");
        if (doc.IsNull())
            doc = dest.FirstElementNS("CPF", "");
        c.DestCNPJCPF = doc.IsNull() ? std::string() : doc.Text();
    }
    if (!TryStrToCurr(l.Texto({"total", "vCFe"}), c.vCFe, PointSettings))
        throw EDFeError(std::string(FRaiz) + " com vCFe inválido.");

    FXML = std::move(text);
    FCampos = std::move(c);
    FchCanc = std::move(chCanc);
}

void TCFeDocument::LoadFromFile(const std::string& path) {
    std::string text;
    try {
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
