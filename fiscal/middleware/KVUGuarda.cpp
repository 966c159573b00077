/*
 * Trims the key fields of a document as they are set, so blanks around a value never reach a
 * comparison, and builds its SAT, message and NFS-e parts on demand.
 */
#include "fiscal/middleware/KVUGuarda.h"

#include "platform/rtl/StrUtils.h"

void TGuarda::SetCodfil(const std::string& Value) {
    FCodfil = Trim(Value);
}

void TGuarda::SetNumecf(const std::string& Value) {
    FNumecf = Trim(Value);
}

void TGuarda::SetCodser(const std::string& Value) {
    FCodser = Trim(Value);
}

TGuardaSAT* TGuarda::SAT() {
    if (!FSAT)
        FSAT = std::make_unique<TGuardaSAT>();
    return FSAT.get();
}

TMensagemJson* TGuarda::MensagemJson() {
    if (!FMensagemJson)
        FMensagemJson = std::make_unique<TMensagemJson>();
    return FMensagemJson.get();
}

TGuardaNFSe* TGuarda::NFSe() {
    if (!FNFSe)
        FNFSe = std::make_unique<TGuardaNFSe>();
    return FNFSe.get();
}

std::string TGuarda::Impressora() const {
    // Decided at each read, so the printer may be set before the model.
    if (ModeloFiscal == TEnumModeloDocumento::mdNFe || ModeloFiscal == TEnumModeloDocumento::mdNFSe)
        return FImpressora;
    return std::string();
}
