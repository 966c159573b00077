#pragma once

#include <string>

// What the DAV screen asks of the plans-and-products window: a product's totals under the two reference
// plans of the workstation. The window registers its implementation at start-up.

struct TValoresPlanosReferencia {
    // Total of the product under each reference plan (installment x installments + entry) and the plan's DE1IDE.
    double TotalPlano1 = 0, TotalPlano2 = 0, TaxaPlano1 = 0, TaxaPlano2 = 0;
};

class IPlanosProduto {
public:
    virtual ~IPlanosProduto() = default;
    // Opens the product of the reference and its plans for the price table and the user's branch, and computes
    // the plans whose DESPGT equals the titles of the two reference columns.
    virtual TValoresPlanosReferencia CalculeTotal(const std::string& RefPro, const std::string& FilPre,
                                                  const std::string& CodPre, const std::string& FilLog,
                                                  const std::string& TituloPlano1, const std::string& TituloPlano2) = 0;
};

// Null until the window registers; the registrant keeps ownership.
void RegistraPlanosProduto(IPlanosProduto* pPlanos);
IPlanosProduto* PlanosProduto();
