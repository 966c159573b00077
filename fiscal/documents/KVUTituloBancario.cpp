/*
 * Normalises a bank slip title's text as it is set, so readers get fixed-width codes and messages
 * without bold tags. Messages are stored with their break marker and split only when a line form
 * is asked for. A change to QuebraDeLinha therefore also affects messages already set.
 */
#include "fiscal/documents/KVUTituloBancario.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

std::string SemNegrito(const std::string& pTexto) {
    return StringReplace(StringReplace(pTexto, "<b>", "", rfReplaceAll), "</b>", "", rfReplaceAll);
}

} // namespace

TTituloBancario::TTituloBancario(const std::string& pChave, TContaBancaria* pContaBancaria)
    : TKorvelObject(pChave), ContaBancaria(pContaBancaria), QuebraDeLinha("|"), FEspecieMoeda("R$") {}

void TTituloBancario::SetFilial(const std::string& Value) {
    FFilial = PreencheEsquerda(Trim(Value), U'0', 3);
}

void TTituloBancario::SetSequen(const std::string& Value) {
    // Blanks, not zeros, fill this one: "123" is stored as seven blanks and "123".
    FSequen = PreencheEsquerda(Trim(Value), U' ', 10);
}

void TTituloBancario::SetEspecieMoeda(const std::string& Value) {
    // Only the test trims; a value that is not blank is stored with its outer blanks.
    FEspecieMoeda = Trim(Value).empty() ? "R$" : Value;
}

void TTituloBancario::SetNossoNumero(const std::string& Value) {
    FNossoNumero = Trim(Value);
}

void TTituloBancario::SetCodigoRemessa(const std::string& Value) {
    FCodigoRemessa = PreencheEsquerda(Trim(Value), U'0', 2);
}

void TTituloBancario::SetInstrucao1(const std::string& Value) {
    FInstrucao1 = PreencheEsquerda(Trim(Value), U'0', 2);
}

void TTituloBancario::SetInstrucao2(const std::string& Value) {
    FInstrucao2 = PreencheEsquerda(Trim(Value), U'0', 2);
}

void TTituloBancario::SetMensagem(const std::string& Value) {
    FMensagem = SemNegrito(Value);
}

void TTituloBancario::SetMensagemInformativo(const std::string& Value) {
    FMensagemInformativo = SemNegrito(Value);
}

std::string TTituloBancario::EmLinhas(const std::string& pTexto) const {
    // With the marker "|", "A|B" becomes two lines; an empty marker leaves the text as it is.
    return QuebraDeLinha.empty() ? pTexto : StringReplace(pTexto, QuebraDeLinha, "\r\n", rfReplaceAll);
}

std::string TTituloBancario::MensagemEmLinhas() const {
    return EmLinhas(FMensagem);
}

std::string TTituloBancario::MensagemInformativoEmLinhas() const {
    return EmLinhas(FMensagemInformativo);
}
