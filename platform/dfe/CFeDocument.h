#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// What the services read of a CF-e SAT of sale (CFe) or of cancellation (CFeCanc), as the device returned it.
struct TCFeIde {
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
    void Clear();

    bool Carregado() const { return !FXML.empty(); }
    const std::string& XMLOriginal() const { return FXML; }
    const TCFeFields& Campos() const { return FCampos; }
    // The cancelled sale's key (infCFe@chCanc) of a cancellation; empty for a sale.
    const std::string& chCanc() const { return FchCanc; }

protected:
    explicit TCFeDocument(const char* raiz) : FRaiz(raiz) {}

private:
    const char* FRaiz;
    std::string FXML;
    TCFeFields FCampos;
    std::string FchCanc;
};

class TCFe : public TCFeDocument {
public:
    TCFe() : TCFeDocument("CFe") {}
};

class TCFeCanc : public TCFeDocument {
public:
    TCFeCanc() : TCFeDocument("CFeCanc") {}
};
