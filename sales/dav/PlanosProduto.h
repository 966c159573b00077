#pragma once

#include "sales/foundation/Servico.h"

#include <memory>
#include <string>

// What the DAV screen asks of the plans-and-products window: a product's totals under the two reference
// plans of the workstation.

struct TValoresPlanosReferencia {
    // Total of the product under each reference plan (installment x installments + entry) and the plan's DE1IDE.
    double TotalPlano1 = 0, TotalPlano2 = 0, TaxaPlano1 = 0, TaxaPlano2 = 0;
};

// One window of a product's values under every plan.
class IJanelaPlanosProduto {
public:
    virtual ~IJanelaPlanosProduto() = default;
    // Loads the product of the reference; false when the reference is not found.
    virtual bool apresentaProduto(const std::string& RefPro, const std::string& FilPre, const std::string& CodPre,
                                  bool AtualizaValores, const std::string& Categ1, const std::string& Categ2,
                                  const std::string& Categ3, bool ProdutoPadraoTinta, const std::string& FilTin,
                                  const std::string& SeqTin) = 0;
    // Shows the window without waiting; it frees itself when closed.
    virtual void Mostra() = 0;
};

class IPlanosProduto {
public:
    static constexpr const char* Nome = "IPlanosProduto";
    virtual ~IPlanosProduto() = default;
    // A new window, caption "Valores do Produto por Plano de Pagamentos".
    virtual std::unique_ptr<IJanelaPlanosProduto> CriaJanela() = 0;
    // Shows the window without waiting; the application keeps it until it is closed.
    virtual void MostraJanela(std::unique_ptr<IJanelaPlanosProduto> Janela) = 0;
    // Opens the product of the reference and its plans for the price table and the user's branch, and computes
    // the plans whose DESPGT equals the titles of the two reference columns.
    virtual TValoresPlanosReferencia CalculeTotal(const std::string& RefPro, const std::string& FilPre,
                                                  const std::string& CodPre, const std::string& FilLog,
                                                  const std::string& TituloPlano1, const std::string& TituloPlano2) = 0;
};

// The plans-and-products window of the product searches.
IPlanosProduto& PlanosProdutoJanela();
