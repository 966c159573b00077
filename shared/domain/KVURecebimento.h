#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>
#include <vector>

class TItemTEF;
class TCheque;
class TPendencia;

// One instalment receivable of a document. Owns its linked return and its plan, and what was handed over with
// the Assume operations; its other links are references.
class TRecebimento : public TKorvelObject {
public:
    explicit TRecebimento(std::string pChave = std::string());
    ~TRecebimento() override;
    TRecebimento(const TRecebimento&) = delete;
    TRecebimento& operator=(const TRecebimento&) = delete;

    // Link a record made for this receivable alone (a reader's) and keep it until the receivable goes.
    void AssumeDocEmitido(std::unique_ptr<TKorvelObject> Value);
    void AssumeUsuario(std::unique_ptr<TUsuario> Value);
    // The card instalment with the card operation it points to.
    void AssumeItemTEF(std::unique_ptr<TItemTEF> Value, std::unique_ptr<TKorvelObject> pTEF);
    void AssumeCheque(std::unique_ptr<TCheque> Value);

    TKorvelObject* DocEmitido = nullptr;
    // Trimmed, cut to 2 and left-padded with blanks to 2; a blank value stays empty.
    const std::string& NumeroParcela() const { return FNumeroParcela; }
    void SetNumeroParcela(const std::string& Value);
    const std::string& NumeroSubParcela() const { return FNumeroSubParcela; }
    void SetNumeroSubParcela(const std::string& Value);
    Currency ValorParcela;
    TEnumSituacaoRecebimento Situacao = TEnumSituacaoRecebimento::paAberto;
    TDateTime DataVencimento;
    TDateTime DataPagamento;
    Currency ValorPago;
    int CodigoPortador = 0;
    // Trimmed, cut to 8.
    const std::string& CupomFiscal() const { return FCupomFiscal; }
    void SetCupomFiscal(const std::string& Value);
    int CodigoMoeda = 0;
    Currency ValorDesconto;
    Currency ValorTaxas;
    TUsuario* Usuario = nullptr;
    int SinalAtivo = 0;
    TItemTEF* ItemTEF = nullptr;
    TCheque* Cheque = nullptr;
    // Trimmed, cut to 5.
    const std::string& CodigoOutros() const { return FCodigoOutros; }
    void SetCodigoOutros(const std::string& Value);
    // Cut to 2 and padded like NumeroParcela, a blank value too (two blanks).
    const std::string& SubParcelaOriginal() const { return FSubParcelaOriginal; }
    void SetSubParcelaOriginal(const std::string& Value);
    bool AVista = false;
    std::unique_ptr<TKorvelObject> DevolucaoVinculada;
    std::unique_ptr<TPlanoDePagamento> Plano;
    TPendencia* Pendencia = nullptr;
    std::string Observacao;
    std::string NossoNumero;
    bool Update = false;

private:
    void Guarda(std::unique_ptr<TKorvelObject> pObjeto);

    std::vector<std::unique_ptr<TKorvelObject>> FProprios;
    std::string FNumeroParcela;
    std::string FNumeroSubParcela;
    std::string FCupomFiscal;
    std::string FCodigoOutros;
    std::string FSubParcelaOriginal;
};

// Due date, earliest first, dates without their time.
class TRecebimentoComparerVencimento {
public:
    static int Compare(const TRecebimento* a, const TRecebimento* b);
};

// Instalment and sub-instalment text without regard to case, the larger first.
class TRecebimentoComparerParcela {
public:
    static int Compare(const TRecebimento* a, const TRecebimento* b);
};

class TListaRecebimento : public TKorvelList<TRecebimento> {
public:
    using TKorvelList<TRecebimento>::TKorvelList;

    void OrderByVencimento();
    // Sorts in place by a comparer's Compare (negative: the first goes first).
    template <class TComparer> void Sort() { Ordena(&TComparer::Compare); }

private:
    void Ordena(int (*pCompare)(const TRecebimento*, const TRecebimento*));
};

class TRecebimentoHelper {
public:
    static std::string ConcatenaChave(const std::string& pCodfil, const std::string& pSequen,
                                      const std::string& pNumpar, const std::string& pSubpar);
    static int GetNrUltimaSubParcela(const TListaRecebimento* pLista);
    // Raises when the list is absent; nullptr when no receivable has the two numbers.
    static TRecebimento* GetRecebimentoPelaParcela(const TListaRecebimento* pLista, int pNumeroParcela,
                                                   int pNumeroSubParcela);
};
