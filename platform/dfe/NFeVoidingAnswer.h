#pragma once

#include <string>
#include <string_view>

// The tax authority's answer to a request voiding a range of NF-e or NFC-e numbers (element
// retInutNFe of the published layout): alone, inside a message envelope, or in its processed form
// (procInutNFe), which also carries the request and so the justification.
class TNFeVoidingAnswer {
public:
    // True when the text holds such an answer; otherwise false and every field empty. Never raises
    // for the text's content.
    bool LoadFromText(std::string_view text);

    std::string Environment;   // tpAmb: "1" production, "2" homologation
    int StatusCode = 0;        // cStat
    std::string Reason;        // xMotivo
    std::string Justification; // xJust of the request; empty without it
    std::string CNPJ;
    int Model = 0; // mod: 55 or 65
    int Series = 0;
    int FirstNumber = 0;  // nNFIni
    int LastNumber = 0;   // nNFFin
    std::string Protocol; // nProt; empty when the request was refused

private:
    void Clear();
};
