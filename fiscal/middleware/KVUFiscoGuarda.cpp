/*
 * Makes each stored record with an empty receipt and derives its text key by left-padding the
 * parts with zeros.
 */
#include "fiscal/middleware/KVUFiscoGuarda.h"

#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"

TFiscoGuarda::TFiscoGuarda(std::string pChave)
    : TKorvelObject(std::move(pChave)), FRecibo(std::make_unique<TReciboBlocoX>()) {}

TFiscoGuarda::~TFiscoGuarda() = default;

std::string TFiscoReducaoZGuarda::ChaveReducaoZ() const {
    // Branch 1, printer 2, CRZ 15 and CRO 3 give 001002000015000003.
    return PreencheEsquerda(Filial, U'0', 3) + PreencheEsquerda(NumeroECF, U'0', 3) +
           PreencheEsquerda(IntToStr(ContadorReducaoZ), U'0', 6) +
           PreencheEsquerda(IntToStr(ContadorReinicioOperacao), U'0', 6);
}

std::string TFiscoEstoqueGuarda::ChaveEstoque() const {
    return PreencheEsquerda(Filial, U'0', 3) + FormatDateTime("ddmmyyyy", DataEstoque);
}
