#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"

#include <cstdint>
#include <memory>
#include <string>

class TDocEmitido;
class TDocEmitidoItem;

enum class TEnumDevolucaoTipoOperacao : uint8_t { dtoDevolucao, dtoEstorno, dtoDevolucaoCancelamento };

// One returned line and the original document line it comes from.
class TDevolucaoItem : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string FilialDocOrigem;
    std::string SequenDocOrigem;
    int SigNatDocOrigem = 0;
    int NumiteDocOrigem = 0;
    TDocEmitidoItem* DocEmitidoItem = nullptr;
    Currency QtdDevolver;
    Currency QtdDevolvida;
    Currency PerComissao;
    Currency QtdPendente;
    Currency QtdDevRemessa;
    Currency QtdRemessa;
};

// A return of goods of one sale; owns its partner, its lines and the trading partner handed over to it,
// never the note or the transaction.
class TDevolucao : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    // The return's own only when handed over through AssumeParceiroTrn.
    TParceiro* ParceiroTrn = nullptr;
    void AssumeParceiroTrn(std::unique_ptr<TParceiro> Value) {
        FParceiroTrnProprio = std::move(Value);
        ParceiroTrn = FParceiroTrnProprio.get();
    }
    std::unique_ptr<TParceiro> Parceiro;
    TEnumDevolucaoTipoOperacao TipoOperacao = TEnumDevolucaoTipoOperacao::dtoDevolucao;
    // A return reason is required.
    bool MotivoObrigatorio = true;
    int MotivoChave = 0;
    TKorvelList<TDevolucaoItem> Itens;
    Currency PerComissaoParcelas;
    Currency PerComissaoEntrada;
    TDocEmitido* NotaDevolucao = nullptr;
    TKorvelObject* Transacao = nullptr;

private:
    std::unique_ptr<TParceiro> FParceiroTrnProprio;
};
