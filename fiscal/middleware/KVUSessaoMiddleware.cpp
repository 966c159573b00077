/*
 * Creates each look-up component through the registry when it is first needed and keeps it in the
 * session until it is freed.
 */
#include "fiscal/middleware/KVUSessaoMiddleware.h"

#include "fiscal/middleware/KVURegistroConsultaCadastro.h"

TSessaoMiddleware::TSessaoMiddleware(const std::string& pChave) : TKorvelObject(pChave) {}

TSessaoMiddleware::~TSessaoMiddleware() = default;

TConsultaCNPJ& TSessaoMiddleware::ACBrConsultaCNPJ() {
    // If the registry raises, the pointer stays empty and the next read tries again.
    if (!FACBrConsultaCNPJ)
        FACBrConsultaCNPJ = TRegistroConsultaCadastro::ACBrConsultaCNPJNew();
    return *FACBrConsultaCNPJ;
}

TConsultaCPF& TSessaoMiddleware::ACBrConsultaCPF() {
    if (!FACBrConsultaCPF)
        FACBrConsultaCPF = TRegistroConsultaCadastro::ACBrConsultaCPFNew();
    return *FACBrConsultaCPF;
}

void TSessaoMiddleware::ACBrConsultaCNPJFree() {
    // References handed out earlier by ACBrConsultaCNPJ dangle after this.
    FACBrConsultaCNPJ.reset();
}

void TSessaoMiddleware::ACBrConsultaCPFFree() {
    FACBrConsultaCPF.reset();
}
