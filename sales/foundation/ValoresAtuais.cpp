/*
 * Holds in memory the values one caller leaves for another to read. Every setter and getter goes
 * through a single static record, so a value stays until the next set overwrites it or the program
 * ends. Each two-part setter stores its filial and code in one call, so reading both getters
 * afterwards gives the parts of the same selection. The getters return copies, which a later set
 * does not change.
 */
#include "sales/foundation/ValoresAtuais.h"

namespace {

// User-interface thread only, as the screens that use them.
struct TValoresAtuais {
    std::string produto;
    std::string filialParceiro, codigoParceiro;
    std::string filialClienteHistorico, codigoClienteHistorico;
    std::string filialNota, serieNota, ecfNota, numeroNota;
};

// The record is built on the first call, so it exists even when a static initializer of another
// source file asks for it.
TValoresAtuais& Valores() {
    static TValoresAtuais valores;
    return valores;
}

} // namespace

void DefineProdutoAtual(const std::string& pReferencia) {
    Valores().produto = pReferencia;
}
std::string ObtemProdutoAtual() {
    return Valores().produto;
}

void DefineParceiroAtual(const std::string& pFilial, const std::string& pCodigo) {
    Valores().filialParceiro = pFilial;
    Valores().codigoParceiro = pCodigo;
}
std::string ObtemFilialParceiroAtual() {
    return Valores().filialParceiro;
}
std::string ObtemCodigoParceiroAtual() {
    return Valores().codigoParceiro;
}

void DefineClienteHistorico(const std::string& pFilial, const std::string& pCodigo) {
    Valores().filialClienteHistorico = pFilial;
    Valores().codigoClienteHistorico = pCodigo;
}
std::string ObtemFilialClienteHistorico() {
    return Valores().filialClienteHistorico;
}
std::string ObtemCodigoClienteHistorico() {
    return Valores().codigoClienteHistorico;
}

std::string ObtemFilialNotaAtual() {
    return Valores().filialNota;
}
std::string ObtemSerieNotaAtual() {
    return Valores().serieNota;
}
std::string ObtemECFNotaAtual() {
    return Valores().ecfNota;
}
std::string ObtemNumeroNotaAtual() {
    return Valores().numeroNota;
}
