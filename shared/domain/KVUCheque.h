#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPortador.h"
#include "shared/domain/KVUUsuario.h"

#include <cstdint>
#include <memory>
#include <string>

enum class TEnumSituacaoCheque : uint8_t {
    scADepositar,
    scCancelado,
    scCobrado,
    scCompensado,
    scCustodiado,
    scDepositado,
    scCustArquivo,
    scDevolvido,
    scIncobravel,
    scPreDescontado,
    screservado,
    scSubstituido
};

// A cheque received. Usuario and Cliente are the transaction's objects, never the cheque's; Portador and
// PortadorOriginal are its own only when handed over through AssumePortador and AssumePortadorOriginal.
class TCheque : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
    TEnumSituacaoCheque SituacaoCheque = TEnumSituacaoCheque::scADepositar;
    // The situation's letter; writing an unknown letter leaves the situation as it was.
    std::string SituacaoChequeStr() const;
    void SetSituacaoChequeStr(const std::string& Value);
    TPortador* Portador = nullptr;
    TUsuario* Usuario = nullptr;
    TParceiro* Cliente = nullptr;
    std::string CodigoBancario;
    std::string Agencia;
    std::string NumeroCheque;
    std::string NumeroConta;
    std::string Documento;
    TDateTime AtualizadoEm;
    TDateTime Vencimento;
    std::string NumeroECF;
    TDateTime DataOperacao;
    TDateTime Pagamento;
    int NumeroDeposito = 0;
    int Alinea = 0;
    std::string Dummy;
    std::string Autorizacao;
    std::string ObservacaoLog;
    std::string CMC7;
    Currency ValorCheque;
    Currency ValorDiferenca;
    Currency ValorOriginal;
    std::string Placas;
    std::string SeqCancelamento;
    std::string SerieCheque;
    TDateTime DataFiscal;
    TPortador* PortadorOriginal = nullptr;
    Currency ValorTroco;
    bool Update = false;

    // The cheque keeps what is handed over until it goes; the plain pointer is set to it.
    void AssumePortador(std::unique_ptr<TPortador> Value);
    void AssumePortadorOriginal(std::unique_ptr<TPortador> Value);

private:
    std::unique_ptr<TPortador> FPortadorProprio;
    std::unique_ptr<TPortador> FPortadorOriginalProprio;
};
