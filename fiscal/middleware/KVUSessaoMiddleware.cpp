#include "fiscal/middleware/KVUSessaoMiddleware.h"

#include "fiscal/middleware/KVUKorvelACBrHelper.h"

TSessaoMiddleware::TSessaoMiddleware(const std::string& pChave) : TKorvelObject(pChave) {}

TSessaoMiddleware::~TSessaoMiddleware() = default;

TConsultaCNPJ& TSessaoMiddleware::ACBrConsultaCNPJ() {
    if (!FACBrConsultaCNPJ)
        FACBrConsultaCNPJ = TKorvelACBrHelper::ACBrConsultaCNPJNew();
    return *FACBrConsultaCNPJ;
}

TConsultaCPF& TSessaoMiddleware::ACBrConsultaCPF() {
    if (!FACBrConsultaCPF)
        FACBrConsultaCPF = TKorvelACBrHelper::ACBrConsultaCPFNew();
    return *FACBrConsultaCPF;
}

void TSessaoMiddleware::ACBrConsultaCNPJFree() {
    FACBrConsultaCNPJ.reset();
}

void TSessaoMiddleware::ACBrConsultaCPFFree() {
    FACBrConsultaCPF.reset();
}
