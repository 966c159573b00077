#pragma once

#include "platform/rtl/Currency.h"

#include <cstdint>
#include <string>

enum class TEmunTipoRecCli : uint8_t {
    trParcela,
    trChequeProprio,
    trTitulo,
    trCorrespondenteBancario,
    trContaCorrente,
    trChequeTerceiro,
    trLimiteDeCredito,
    trOutros
};

// A customer debt settled at the checkout; its kinds below read their parts from the key.
class TRecebimentoDeCliente {
public:
    virtual ~TRecebimentoDeCliente() = default;

    std::string Documento;
    TEmunTipoRecCli Tipo = TEmunTipoRecCli::trParcela;
    // "1" to "7" give the first seven kinds in order, any other text trOutros.
    void SetTipoStr(const std::string& Value);
    std::string Chave;
    std::string Parcela;
    Currency ValorOriginal;
    Currency Desconto;
    Currency Multa;
    Currency Juros;
    Currency Abatimento;
    Currency Acrescimos;
    Currency ValorRecebido;
    Currency SaldoDevedor;
    int UltimaSubParcela = 0;
    Currency ValorRestante;
    // Acrescimos + Juros + Multa - Desconto - Abatimento.
    Currency DescontoAcrescimo() const { return Acrescimos + Juros + Multa - Desconto - Abatimento; }
    std::string Observacao;
};

class TRecebimentoDeClienteParcela : public TRecebimentoDeCliente {
public:
    std::string Filial() const;
    std::string Sequenciador() const;
    std::string Parcela() const;
};

class TRecebimentoDeClienteCheque : public TRecebimentoDeCliente {
public:
    std::string Filial() const;
    std::string Sequenciador() const;
};

class TRecebimentoDeClienteCC : public TRecebimentoDeCliente {
public:
    std::string Filial() const;
    std::string Sequenciador() const;
};

class TRecebimentoDeClienteLimiteDeCredito : public TRecebimentoDeCliente {
public:
    std::string FilialCliente() const;
    std::string CodidoCliente() const;
    // Raises the conversion error when characters 10 on are not an integer.
    int TipoCCC() const;
};
