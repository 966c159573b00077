/*
 * Models a card operation and the instalments it is split into. TTEF owns its items through
 * ItensTEF, and an item can point back to its operation through TEF. The client and the user are
 * only referred to.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <string>

// The item needs just the name for its pointer, while TTEF below needs the whole item for its
// list.
class TTEF;

// One instalment of a card operation.
class TItemTEF : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    bool Update = false;
    int NumeroItem = 0;
    Currency ValorItem;
    Currency ValorTaxa;
    Currency ValorTaxaRestante;
    TEnumSituacaoItemTEF Situacao = TEnumSituacaoItemTEF::siAberto;
    TDateTime DataVencimento;
    TDateTime DataPagamento;
    // Does not own the operation; null until set, and valid only while that operation lives.
    TTEF* TEF = nullptr;
};

// One card operation; owns its instalments only.
class TTEF : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    bool Update = false;
    std::string Filial;
    std::string Sequen;
    std::string NumeroECF;
    int64_t Trn_id = 0;
    std::string ValidadeCartao;
    std::string NumeroAutorizacao;
    std::string NumeroCartao;
    std::string NSU;
    TEnumTipoOperacaoTEF TipoOperacao = TEnumTipoOperacaoTEF::toCredito;
    TDateTime DataTransacao;
    bool Manual = false;
    Currency ValorOperacao;
    int PortadorChave = 0;
    TEnumTipoCobrancaTEF TipoCobranca = TEnumTipoCobrancaTEF::tcPortadores;
    int CartaoChave = 0;
    // Borrowed, as is Usuario: destroying the operation leaves both objects alone.
    TParceiro* Cliente = nullptr;
    TUsuario* Usuario = nullptr;
    TDateTime DataFiscal;
    int64_t NumeroLote = 0;
    TKorvelList<TItemTEF> ItensTEF;
    int NumeroParcelas = 0;
    std::string RedeAutorizacao;
    std::string BandeiraCartao;
};
