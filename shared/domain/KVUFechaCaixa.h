#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <string>

enum class TEnumSituacaoFechaCaixa : uint8_t { fcAberto, fcFechado };

class TFechaCaixa;

// The count of one payment means within a cash closing.
class TContagem : public TKorvelObject {
public:
    // Raises when the closing is not given.
    TContagem(const Variant& pChave, TFechaCaixa* pFechaCaixa);

    Currency ValorApurado;
    Currency ValorCancelado;
    Currency ValorContado;
    Currency ValorFechamento() const { return ValorApurado - ValorCancelado; }
    // Positive when the drawer holds more than was recorded.
    Currency ValorDiferenca() const { return ValorContado - ValorFechamento(); }
    int QtdLancamentos = 0;
    bool AssinaturaOk = false;
    TEnumTipoMeio TipoMeio = TEnumTipoMeio{};
    int MeioChave = 0;
    TKorvelObject* FechaCaixa() const;

private:
    TFechaCaixa* FFechaCaixa;
};

// One line of the drawer's movement summary.
class TResumoCaixa : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TEnumCaixaOrigem Origem = TEnumCaixaOrigem{};
    std::string Serie;
    TEnumTipoMeio TipoMeio = TEnumTipoMeio{};
    std::string Condicao;
    std::string Codigo;
    Currency Valor;
};

// A cash closing with the operator's counts; owns its counts and summary lines, and the user handed over
// to it.
class TFechaCaixa : public TKorvelObject {
public:
    // The key given is ignored: a closing's key stays empty.
    explicit TFechaCaixa(const Variant& pChave = Variant());

    std::string Filial;
    std::string Sequen;
    std::string NumeroECF;
    TDateTime DataAbertura;
    TDateTime DataFechamento;
    TDateTime DataOperacao;
    // The closing's own user only when handed over through AssumeUsuario.
    TUsuario* Usuario = nullptr;
    void AssumeUsuario(std::unique_ptr<TUsuario> Value);
    TEnumSituacaoFechaCaixa Situacao = TEnumSituacaoFechaCaixa::fcAberto;
    TKorvelList<TContagem> CaixaContagens;
    TKorvelList<TResumoCaixa> Resumo;
    int COOAbertura = 0;
    int COOFechamento = 0;
    bool AssinaturaOk = false;
    Currency TotalValorApurado() const;
    Currency TotalValorCancelado() const;
    Currency TotalValorContado() const;
    Currency ValorFechamento() const { return TotalValorApurado() - TotalValorCancelado(); }
    Currency ValorDiferenca() const { return TotalValorContado() - ValorFechamento(); }
    int64_t IdInicio = 0;
    int64_t IdFim = 0;
    int CaixaId = 0;
    int CRO = 0;

private:
    std::unique_ptr<TUsuario> FUsuarioProprio;
};
