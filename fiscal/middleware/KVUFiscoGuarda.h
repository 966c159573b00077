#pragma once

#include "fiscal/middleware/KVUReciboBlocoX.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>

// A Bloco X file kept in the middleware store until the state's service accepts it, with the receipt
// of its last sending. The record owns its receipt; the constructor gives it an empty one.
class TFiscoGuarda : public TKorvelObject {
public:
    explicit TFiscoGuarda(std::string pChave = std::string());
    ~TFiscoGuarda() override;
    TFiscoGuarda(const TFiscoGuarda&) = delete;
    TFiscoGuarda& operator=(const TFiscoGuarda&) = delete;

    int Id = 0;
    std::string Filial;
    std::string XMLArquivo;
    TDateTime DataEnvio; // 0: not sent
    std::string MensagemErro;
    TDateTime DataInclusao;
    TDateTime DataAtualizacao;

    // Possibly none.
    TReciboBlocoX* Recibo() const noexcept { return FRecibo.get(); }
    // Frees the receipt held.
    void SetRecibo(std::unique_ptr<TReciboBlocoX> pRecibo) noexcept { FRecibo = std::move(pRecibo); }

private:
    std::unique_ptr<TReciboBlocoX> FRecibo;
};

// The file of one reduction Z of a fiscal printer.
class TFiscoReducaoZGuarda : public TFiscoGuarda {
public:
    using TFiscoGuarda::TFiscoGuarda;

    std::string NumeroECF;
    int ContadorReducaoZ = 0;         // CRZ
    int ContadorReinicioOperacao = 0; // CRO
    TDateTime DataMovimentoReducaoZ;

    // Branch and printer padded to 3, CRZ and CRO to 6 digits; a longer part stays whole.
    std::string ChaveReducaoZ() const;
};

// The stock file of a branch for one stock date.
class TFiscoEstoqueGuarda : public TFiscoGuarda {
public:
    using TFiscoGuarda::TFiscoGuarda;

    TDateTime DataEstoque;

    // Branch padded to 3 and the stock date as DDMMYYYY.
    std::string ChaveEstoque() const;
};

using TListaFiscoReducaoZGuarda = TKorvelList<TFiscoReducaoZGuarda>;
using TListaFiscoEstoqueGuarda = TKorvelList<TFiscoEstoqueGuarda>;
