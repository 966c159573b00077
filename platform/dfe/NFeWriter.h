#pragma once

#include "platform/dfe/NFeModel.h"

#include <string>

// How a note is written beyond its fields.
struct TNFeWriterOptions {
    std::string Versao = "4.00"; // "3.10" or "4.00"
    bool RetirarAcentos = true;
    bool ForcarvICMSSubstituto = false; // vICMSSubstituto also when 0 (rejection 938)
    // NFC-e: the QR code (version 2) and the query page; both addresses of the state. A note issued off-line
    // (tpEmis 9) carries the day, vNF and the DigestValue of its infNFe in the QR code; without DigestValue the
    // group infNFeSupl is left out.
    std::string IdCSC, CSC, URLQRCode, URLChave, DigestValue;
    // The technical-responsible code; IdCSRT 0 leaves idCSRT and hashCSRT out.
    int IdCSRT = 0;
    std::string CSRT;
};

// The access key (44 digits) of the note's ide and emit fields.
std::string ChaveNFeDe(const nfe::TNFe& pNFe);
// cHashQRCode: upper-case hexadecimal SHA-1 of "key|2|tpAmb|idCSC" followed by the CSC (idCSC without leading
// zeros).
std::string HashQRCodeNFCe(const std::string& pChave, int pTpAmb, const std::string& pIdCSC, const std::string& pCSC);
// The parameter p of the QR code: on-line "key|2|tpAmb|idCSC|hash"; off-line (tpEmis 9)
// "key|2|tpAmb|day|vNF|hex of DigestValue|idCSC|hash", the hash over the same text before it with the CSC
// in place of "|hash".
std::string ParametroQRCodeNFCe(const nfe::TNFe& pNFe, const std::string& pChave, const std::string& pIdCSC,
                                const std::string& pCSC, const std::string& pDigestValue);
// hashCSRT: Base64 of the SHA-1 of the CSRT followed by the key.
std::string HashCSRT(const std::string& pCSRT, const std::string& pChave);

// The unsigned NFe element of the published layout, with its declaration; the writer follows the layout's
// element order, number formats and the rule that optional groups without content are left out.
std::string GerarXMLNFe(const nfe::TNFe& pNFe, const TNFeWriterOptions& pOpcoes);
