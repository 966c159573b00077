/*
 * Turns the one-digit kind text into the enumeration and cuts the receipt key, Chave, into its
 * parts by fixed position. The accessors keep nothing: each call reads Chave again, so the key
 * must be filled first. Copy counts characters from 1.
 */
#include "shared/domain/KVURecebimentoDeCliente.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

void TRecebimentoDeCliente::SetTipoStr(const std::string& Value) {
    static constexpr TEmunTipoRecCli Tipos[] = {
        TEmunTipoRecCli::trParcela,        TEmunTipoRecCli::trChequeProprio,
        TEmunTipoRecCli::trTitulo,         TEmunTipoRecCli::trCorrespondenteBancario,
        TEmunTipoRecCli::trContaCorrente,  TEmunTipoRecCli::trChequeTerceiro,
        TEmunTipoRecCli::trLimiteDeCredito};
    // The size is tested first, so an empty text never reaches Value[0]. "3" gives index 2,
    // trTitulo; "8" and "12" both give trOutros.
    if (Value.size() == 1 && Value[0] >= '1' && Value[0] <= '7')
        Tipo = Tipos[Value[0] - '1'];
    else
        Tipo = TEmunTipoRecCli::trOutros;
}

std::string TRecebimentoDeClienteParcela::Filial() const {
    return Copy(Chave, 1, 3);
}
std::string TRecebimentoDeClienteParcela::Sequenciador() const {
    return Copy(Chave, 4, 10);
}
// Characters 14 and 15, after 3 of branch and 10 of sequence. On this type the method hides the
// base field of the same name.
std::string TRecebimentoDeClienteParcela::Parcela() const {
    return Copy(Chave, 14, 2);
}

std::string TRecebimentoDeClienteCheque::Filial() const {
    return Copy(Chave, 1, 3);
}
std::string TRecebimentoDeClienteCheque::Sequenciador() const {
    return Copy(Chave, 4, 10);
}

std::string TRecebimentoDeClienteCC::Filial() const {
    return Copy(Chave, 1, 3);
}
std::string TRecebimentoDeClienteCC::Sequenciador() const {
    return Copy(Chave, 4, 10);
}

std::string TRecebimentoDeClienteLimiteDeCredito::FilialCliente() const {
    return Copy(Chave, 1, 3);
}
std::string TRecebimentoDeClienteLimiteDeCredito::CodidoCliente() const {
    return Copy(Chave, 4, 6);
}
int TRecebimentoDeClienteLimiteDeCredito::TipoCCC() const {
    return StrToInt(Copy(Chave, 10));
}
