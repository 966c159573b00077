/*
 * Carries the data of a bill received for another company, from its bar code and dates to the
 * amounts and the authorisation. The two kinds derived from it add no fields and differ from the
 * base only by their type; both inherit its constructors.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A bill of another company received at the checkout.
class TRecebimentoDeTerceiro : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequenciador;
    std::string CodigoAvulso;
    std::string NrContrato;
    std::string Parcela;
    std::string Barras;
    // A plain key number, 0 until it is filled; no object is held for it.
    int CorrespondenteBancarioChave = 0;
    TDateTime DataVencimento;
    TDateTime DataPagamento;
    Currency ValorDocumento;
    Currency ValorDesconto;
    Currency ValorDeducoes;
    Currency ValorJurosMultas;
    Currency ValorAcrescimos;
    Currency ValorCobrado;
    std::string NrAutorizacao;
    std::string Documento;
    std::string CodigoBanco;
    // A new record starts as rtAberto, with Estorno false.
    TEnumStatusRecebimentoTerceiro Situacao = TEnumStatusRecebimentoTerceiro::rtAberto;
    std::string Observacao;
    bool Estorno = false;
};

// A phone top-up.
class TRecebimentoDeTerceiroRecarga : public TRecebimentoDeTerceiro {
public:
    using TRecebimentoDeTerceiro::TRecebimentoDeTerceiro;
};

// A gas voucher.
class TRecebimentoDeTerceiroValeGas : public TRecebimentoDeTerceiro {
public:
    using TRecebimentoDeTerceiro::TRecebimentoDeTerceiro;
};
