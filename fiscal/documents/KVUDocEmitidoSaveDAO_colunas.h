#pragma once

// The column tables of the issued-document writer: the KV_VEN header and the KV_IVE item, each row a column
// with the rule of its value, in statement order.
#include "fiscal/documents/KVUColunasSQL.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/CurrencyAbs.h"

#include <cstdint>
#include <span>
#include <string>

class TConfiguracoes;
class TDocEmitido;
class TDocEmitidoItem;
class TTransacao;

namespace docemitidosave {

// Branch and number of a billing, delivery or invoicing address; both NULL when not known.
struct TEnderecoGravado {
    std::string Filial;
    int Numero = 0;
    bool Conhecido = false;
};

// What the header's rules read: the document and what was looked up for it before binding.
struct TContextoVenda {
    TContextoVenda(const TDocEmitido& pDoc, const TConfiguracoes* pConfiguracoes, const TTransacao* pTransacao)
        : Doc(pDoc), Configuracoes(pConfiguracoes), Transacao(pTransacao) {}

    const TDocEmitido& Doc;
    const TConfiguracoes* Configuracoes;
    const TTransacao* Transacao;
    bool Importacao = false;
    std::string ChaveVendedor;
    std::string FilCli;
    std::string CodCli;
    TEnderecoGravado Cobranca;
    TEnderecoGravado Entrega;
    TEnderecoGravado Faturamento;
    // The freight volumes summed.
    long long NumVol = 0;
    Currency PesBru;
    Currency PesLiq;
    std::string Marcas;
    int Especie = 0;
};

// What the item's rules read.
struct TContextoItem {
    TContextoItem(const TDocEmitidoItem& pItem, const TDocEmitido& pDoc, int pContador)
        : Item(pItem), Doc(pDoc), Contador(pContador) {}

    const TDocEmitidoItem& Item;
    const TDocEmitido& Doc;
    int Contador = 0;
    bool Servico = false;
    bool Importacao = false;
    // A return or a coupon reprinted as a note: discounts and surcharges keep their signs.
    bool SinalFixo = false;
    Currency VlrMov;
};

std::span<const TColunaSQL<TContextoVenda>> ColunasVenda();
// The four effective-ICMS columns close the table when they are asked for.
std::span<const TColunaSQL<TContextoItem>> ColunasItem(bool pICMSEfetivo);

// The inserts as the writer sends them.
std::string InsertVenda();
std::string InsertItem(bool pICMSEfetivo);
std::string InsertVendedor();

// A nature of kind import (TipNat "I").
bool EhImportacao(const TDocEmitido& pDoc);
// The first three characters of a branch-and-code key, and the code after them (at most 99 characters).
std::string FilialDaChave(const std::string& pChave);
std::string CodigoDaChave(const std::string& pChave);

} // namespace docemitidosave
