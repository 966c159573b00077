/*
 * Holds in memory the payment postings of a transaction: a base record with the amounts they have
 * in common and one derived record for each payment means. A derived record adds plain fields, an
 * owning list of instalments, cheques or titles, or nothing at all. Hardly anything is computed
 * here: the net value and the sum of the cheques are worked out on each call from public fields.
 * No total is kept in step with its parts, so code that changes one amount has to update the
 * others itself.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUListaObjetos.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <string>

// A financial posting of a transaction; the kinds below add the detail of one payment means.
class TLancamentoFinanceiro : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    // The derived classes do not set this, so whoever creates a posting must make it agree with
    // the class chosen.
    TEnumTipoMeio TipoMeio = TEnumTipoMeio{};
    std::string PlanoChave;
    std::string MotivoPrecoChave;
    std::string ConcorrenteChave;
    Currency Valor;
    Currency ValorTroco;
    // The discount and surcharge fields do not enter: a Valor of 100.00 with a ValorTroco of 20.00
    // gives 80.00, whatever ValorDesconto holds.
    Currency ValorLiquido() const { return Valor - ValorTroco; }
    Currency ValorDesconto;
    Currency ValorAcrescimo;
    Currency ValorDescAcreRestante;
    Currency DescontoPromocao;
    // The posting is the change given back.
    bool Troco = false;
    int CRO = 0;
    int COO = 0;
    int GNF = 0;
    int CCF = 0;
    int GRG = 0;
    int CDC = 0;
    bool UltimoLancamento = false;
    // Some kinds below declare a flag of their own, such as AssinaturaOKCambio; setting one leaves
    // the other as it was.
    bool AssinaturaOK = false;
    std::string Observacao;
};

// A card instalment of a posting.
class TParcelaLancamentoFinanceiro {
public:
    TDateTime Vencimento;
    Currency Valor;
    // Stored as given, not derived from the position in the list.
    int Numero = 0;
    Currency ValorTaxa;
};

// An instalment of a booklet posting.
class TLancamentoFinanceiroCarneParcela : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TDateTime Vencimento;
    Currency Valor;
    std::string PortadorChave;
    bool AssinaturaOk = false;
};

// A cheque of a cheque posting; the cheque record made from it is not its own.
class TLancamentoFinanceiroChequesCheque : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    // Being an integer it drops leading zeros, while the bank, branch and account texts below keep
    // theirs.
    int Numero = 0;
    TDateTime Vencimento;
    Currency Valor;
    int Compensacao = 0;
    std::string Banco;
    std::string Agencia;
    std::string DigitoAgencia;
    std::string C1;
    std::string Conta;
    std::string DigitoConta;
    std::string C3;
    std::string Documento;
    std::string Autorizacao;
    std::string CMC7;
    bool AssinaturaOk = false;
    // Not freed here and null until set; its owner must keep the cheque alive while this pointer
    // is in use.
    TCheque* ChequeGerado = nullptr;
};

// A bank title of a titles posting.
class TLancamentoFinanceiroTitulosTitulo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TDateTime Vencimento;
    Currency Valor;
    std::string NossoNumero;
    std::string PortadorChave;
    bool AssinaturaOk = false;
};

// Adds no field to the base: the class alone tells this kind from the others.
class TLancamentoFinanceiroDinheiro : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;
};

class TLancamentoFinanceiroCambio : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    // The original value, the rate and the converted value are stored side by side; none is
    // recalculated when another changes.
    std::string MoedaChave;
    Currency ValorOriginal;
    Currency Cotacao;
    Currency ValorCambio;
    bool AssinaturaOKCambio = false;
};

class TLancamentoFinanceiroCartaoManual : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    std::string Cartao;
    std::string AnoValidade;
    std::string MesValidade;
    std::string NSU;
    std::string Autorizacao;
    // Separate from the inherited Valor; a change to one does not reach the other.
    Currency ValorCartaoManual;
    std::string CartaoChave;
    std::string PortadorChave;
    bool AssinaturaOKCartaoManual = false;
    // The list holds unique_ptr elements, so a posting with such a list can be moved from or
    // pointed to, but not copied.
    TListaObjetos<TParcelaLancamentoFinanceiro> Parcelas;
};

class TLancamentoFinanceiroCarne : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    TListaObjetos<TLancamentoFinanceiroCarneParcela> Parcelas;
};

class TLancamentoFinanceiroContaCorrente : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    std::string TipoContaCorrente;
    std::string ContaCorrenteChave;
    Currency ValorContaCorrente;
    std::string Complemento;
    std::string ParticipanteChave;
    std::string ParticipanteDocumento;
    bool AssinaturaOKContaCorrente = false;
    Currency BonusContaCorrente;
};

class TLancamentoFinanceiroCheques : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    // No element may be null, because the sum below dereferences each one without a test.
    TListaObjetos<TLancamentoFinanceiroChequesCheque> Cheques;

    // The cheques' values summed in list order; 0 without cheques.
    Currency GetValorTotalCheques() const {
        // The result is not compared with the inherited Valor: cheques of 50.00 and 30.00 give
        // 80.00 even when Valor says otherwise.
        Currency total;
        for (const auto& cheque : Cheques)
            total += cheque->Valor;
        return total;
    }
};

class TLancamentoFinanceiroOutrosMeios : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    std::string OutrosMeiosChave;
    Currency ValorOutrosMeios;
    std::string DocumentoOutrosMeios;
    bool AssinaturaOKOutrosMeios = false;
};

class TLancamentoFinanceiroTEF : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    std::string AutorizacaoTEF;
    TDateTime DataHoraTEF;
    int64_t LoteTEF = 0;
    std::string NSUTEF;
    Currency ValorTEF;
    // Kept beside ValorTEF and not added to it or taken from it here.
    Currency SaqueTEF;
    Currency PremioTEF;
    std::string SituacaoTEF;
    std::string CartaoChaveTEF;
    std::string ModalidadeTEF;
    std::string PortadorChave;
    bool AssinaturaOKTEF = false;
    TListaObjetos<TParcelaLancamentoFinanceiro> Parcelas;
};

class TLancamentoFinanceiroTitulos : public TLancamentoFinanceiro {
public:
    using TLancamentoFinanceiro::TLancamentoFinanceiro;

    TListaObjetos<TLancamentoFinanceiroTitulosTitulo> Titulos;
};
