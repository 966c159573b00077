#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/TXMLSchemaSet.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TXMLSigner;

inline const std::string NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

// What the services read of a note (layouts 3.10 and 4.00); absent values read as empty or 0.
struct TNFeInfNFe {
    std::string ID; // "NFe" followed by the access key
    std::string Versao;
};

struct TNFeIde {
    int cUF = 0;
    std::string cNF;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
    TDateTime dhEmi;
    int tpNF = 0;
    int tpEmis = 0;
    int cDV = 0;
    int tpAmb = 0;
    int finNFe = 0;
    TDateTime dhCont;
    std::string xJust;
};

struct TNFeEnderEmit {
    std::string UF;
};

struct TNFeEmit {
    std::string CNPJCPF;
    std::string xNome;
    TNFeEnderEmit EnderEmit;
};

struct TNFeDest {
    std::string CNPJCPF;
    std::string xNome;
    std::string Email;
};

struct TNFeProd {
    std::string cProd;
    std::string xProd;
    Currency qCom;
    Currency vProd;
};

struct TNFeDetItem {
    int nItem = 0;
    TNFeProd Prod;
};

struct TNFeICMSTot {
    Currency vNF;
};

struct TNFeTotal {
    TNFeICMSTot ICMSTot;
};

// The authority's protocol of a processed note (nfeProc/protNFe/infProt); empty for a bare NFe.
struct TNFeProcNFe {
    int tpAmb = 0;
    std::string chNFe;
    TDateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
};

struct TNFe {
    TNFeInfNFe infNFe;
    TNFeIde Ide;
    TNFeEmit Emit;
    TNFeDest Dest;
    std::vector<TNFeDetItem> Det;
    TNFeTotal Total;
    TNFeProcNFe procNFe;
};

// One note as loaded: an NFe, or an nfeProc holding it with its protocol. The note is never rebuilt from its
// fields: its text stays the loaded one until an edit or a signature changes it.
class TNotaFiscal {
public:
    // Text that is not XML, that holds no NFe or whose NFe has no infNFe raises EDFeError.
    static std::unique_ptr<TNotaFiscal> FromText(std::string text);
    ~TNotaFiscal();
    TNotaFiscal(const TNotaFiscal&) = delete;
    TNotaFiscal& operator=(const TNotaFiscal&) = delete;

    const TNFe& NFe() const { return FNFe; }
    // The loaded text, byte for byte, until something changes; then the changed document.
    const std::string& XMLOriginal() const;
    bool Alterada() const { return FAlterada; }
    // The 44 digits of infNFe@Id.
    std::string Chave() const;
    const TXMLDocument& Documento() const { return FDocumento; }

    // Edits of the contingency fields. A new emission form (a code of the layout: 1 to 7 or 9) moves the key's
    // position 35, its check digit, infNFe@Id and ide/cDV with it; dhCont is the UTC instant as the issuer's
    // clock shows it, with that zone's offset; a zero date or an empty justification removes its element.
    void SetTpEmis(int codigo);
    void SetDhContUTC(TDateTime instanteUTC);
    void SetXJust(const std::string& valor);

    // The note's own signature, checked with the certificate it carries; false with the reason otherwise.
    bool VerificarAssinatura(std::string& erro) const;
    // Signs infNFe by its Id; the Signature closes the NFe element, replacing an earlier one.
    void Assinar(const TXMLSigner& signer);
    // The NFe element against a schema (the nfeProc envelope is not part of it).
    std::vector<TXMLValidationError> ValidarSchema(const TXMLSchemaSet& schema) const;

private:
    TNotaFiscal(std::string text, TXMLDocument document);
    void Ler();
    void Alterou();
    TXMLElement Ide() const;
    TXMLElement FilhoIde(const std::string& nome, bool criar);

    mutable std::string FXML;
    mutable bool FAlterada = false;
    mutable bool FTextoVelho = false; // the text no longer follows the document
    bool FDeclaracao = true;
    TXMLDocument FDocumento;
    TXMLElement FNFeElemento;
    TXMLElement FInfNFe;
    TNFe FNFe;
};
