#pragma once

#include "platform/dfe/CFeModel.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// What the services read of a CF-e SAT of sale (CFe) or of cancellation (CFeCanc), as the device returned it.
struct TCFeIde {
    std::string CNPJ; // the software house's
    int numeroCaixa = 0;
    std::string cNF;
    int nserieSAT = 0;
    int nCFe = 0;
    TDateTime dEmi; // date only
    TDateTime hEmi; // time only
};

struct TCFeFields {
    std::string ID; // infCFe@Id: "CFe" followed by the access key
    TCFeIde Ide;
    std::string EmitCNPJ;
    std::string DestCNPJCPF; // empty for a sale without an identified buyer
    Currency vCFe;
};

// One CF-e document, kept as loaded: never rebuilt from its fields.
class TCFeDocument {
public:
    // Loads the text; text that is not XML, another root element, or a missing element that the readers need
    // raises EDFeError naming it, and the document stays as it was.
    void LoadFromString(std::string text);
    void LoadFromFile(const std::string& path);
    virtual void Clear();

    bool Carregado() const { return !FXML.empty(); }
    const std::string& XMLOriginal() const { return FXML; }
    const TCFeFields& Campos() const { return FCampos; }
    // The cancelled sale's key (infCFe@chCanc) of a cancellation; empty for a sale.
    const std::string& chCanc() const { return FchCanc; }

protected:
    explicit TCFeDocument(const char* raiz) : FRaiz(raiz) {}
    virtual ~TCFeDocument() = default;
    TCFeDocument(const TCFeDocument&) = default;
    TCFeDocument& operator=(const TCFeDocument&) = default;
    // The application's input (no infCFe Id, none of what the device adds): kept as loaded, with ide, emit/CNPJ
    // and dest read; a missing emit/CNPJ raises as above.
    void LoadInputFromString(std::string text);

private:
    void Load(std::string text, bool entrada);
    const char* FRaiz;
    std::string FXML;
    TCFeFields FCampos;
    std::string FchCanc;
};

// A sale: the document as loaded, and the groups the application fills to write one.
class TCFe : public TCFeDocument, public TCFeVenda {
public:
    TCFe() : TCFeDocument("CFe") {}
    // Loads a CF-e returned by the device (infCFe with Id) as LoadFromString, or else the application's input.
    void LoadAny(std::string text);
    // The application's input as LoadInputFromString of the document, and every group the writer fills read
    // back from it; a value that does not read raises EDFeError and nothing changes.
    void LoadInputFromString(std::string text);
    // The text just written from these groups becomes the document held; the groups stay as filled, the
    // values the input layout leaves to the device (cRegTrib, vRatAcr, ...) included.
    void LoadWrittenInput(std::string text) { TCFeDocument::LoadInputFromString(std::move(text)); }
    // Both the loaded document and the filled groups.
    void Clear() override;
};

// A cancellation: the document as loaded, and what the application fills to write one.
class TCFeCanc : public TCFeDocument, public TCFeCancelamento {
public:
    TCFeCanc() : TCFeDocument("CFeCanc") {}
    // As TCFe's: the cancelled key, ide and the buyer's document read back too.
    void LoadInputFromString(std::string text);
    void Clear() override;
};
