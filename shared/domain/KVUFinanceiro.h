#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUConta.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUUnidadeDeNegocio.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>
#include <vector>

// A cost centre, known by its key only.
class TCentroCusto : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
};

// A financial transfer between two accounts; owns its current-account entry and its cheque.
class TFinanceiro : public TKorvelObject {
public:
    explicit TFinanceiro(const Variant& pChave = Variant())
        : TKorvelObject(VarToStr(pChave)), Cheque(std::make_unique<TCheque>()),
          ContaCorrente(std::make_unique<TContaCorrente>()) {}

    std::string Filial;
    std::string Sequen;
    TConta* ContaOrigem = nullptr;
    TConta* ContaDestino = nullptr;
    TUsuario* Usuario = nullptr;
    TUsuario* UsuarioRecebimento = nullptr;
    TDateTime Data;
    Currency Valor;
    std::string SequenciaAnterior;
    TUnidadeDeNegocio* UnidadeDeNegocio = nullptr;
    TCentroCusto* CentroCusto = nullptr;
    std::string Documento;
    std::string Observacao;
    TEnumFlagFinanceiro FlagFinanceiro = TEnumFlagFinanceiro{};
    std::string ChaveTransacao;
    TDateTime DataFiscal;
    TDateTime DataRecebimento;
    std::unique_ptr<TCheque> Cheque;
    std::unique_ptr<TContaCorrente> ContaCorrente;
    std::string DocumentoID;
    // The row exists and is to be updated.
    bool Update = false;

    // Keeps a part the posting made for itself (its accounts, unit, cost centre); the pointers above may
    // point to it.
    template <class T> T* Assume(std::unique_ptr<T> pParte) {
        T* parte = pParte.get();
        FPartes.push_back(std::move(pParte));
        return parte;
    }

private:
    std::vector<std::unique_ptr<TKorvelObject>> FPartes;
};
