#pragma once

#include "platform/rtl/TDateTime.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The security code of the technical responsible that a state issued, in its stored (enciphered) form.
class TCSRT {
public:
    int Id = 0;
    std::string CSRT;
    std::string UF;
    TDateTime DataAtualizacao;
    int IdCSRT = 0;
    TDateTime DataCSRT;

    // The code deciphered with the library's text cipher; raises when it is not a ciphered text.
    std::string CSRTDecrypt() const;
};

using TListaRegistrosCSRT = std::vector<std::unique_ptr<TCSRT>>;

// The code a document of one state carries: its identifier and the deciphered code, none (0 and empty) when the
// state has no code or there is no list.
struct TCSRTDocumento {
    int IdCSRT = 0;
    std::string CSRT;
};
class TListaCSRT;
TCSRTDocumento CSRTDaUF(const TListaCSRT* pLista, const std::string& pUF);

// The codes by state abbreviation; the list owns them.
class TListaCSRT {
public:
    // Replaces a record of the same state.
    void Add(std::unique_ptr<TCSRT> pCSRT);
    TCSRT* GetItem(const std::string& pUF) const;
    bool GetItem(const std::string& pUF, TCSRT*& pCSRT) const;
    int Count() const noexcept { return static_cast<int>(FItens.size()); }

private:
    std::map<std::string, std::unique_ptr<TCSRT>> FItens;
};
