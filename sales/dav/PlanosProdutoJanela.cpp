/*
 * Puts the products form and its data module behind the two interfaces, so that callers need
 * neither of their headers. Each TJanelaPlanos starts out owning one form: loading a product goes
 * straight to it, and showing it hands it over to Qt. CalculeTotal takes another path: it creates
 * no window here, runs the data module's queries and reads the result from ValoresPlanosProduto.
 */
#include "sales/dav/PlanosProduto.h"

#include "sales/products/KVDPLAPR.h"
#include "sales/products/KVFPLAPR.h"

namespace {

class TJanelaPlanos final : public IJanelaPlanosProduto {
public:
    bool apresentaProduto(const std::string& RefPro, const std::string& FilPre, const std::string& CodPre,
                          bool AtualizaValores, const std::string& Categ1, const std::string& Categ2,
                          const std::string& Categ3, bool ProdutoPadraoTinta, const std::string& FilTin,
                          const std::string& SeqTin) override {
        return Formulario->apresentaProduto(RefPro, FilPre, CodPre, AtualizaValores, Categ1, Categ2, Categ3,
                                            ProdutoPadraoTinta, FilTin, SeqTin);
    }
    void Mostra() override {
        // Ownership leaves Formulario here and it is null afterwards, so apresentaProduto has to
        // come before Mostra, and Mostra may run only once.
        TfrmPlanoseProdutos* f = Formulario.release();
        f->setAttribute(Qt::WA_DeleteOnClose, true); // the window frees itself when closed
        f->show();
    }
    std::unique_ptr<TfrmPlanoseProdutos> Formulario = std::make_unique<TfrmPlanoseProdutos>();
};

class TPlanosProduto final : public IPlanosProduto {
public:
    std::unique_ptr<IJanelaPlanosProduto> CriaJanela() override { return std::make_unique<TJanelaPlanos>(); }
    // Janela is destroyed when this call ends; the form outlives it because Mostra has released
    // it.
    void MostraJanela(std::unique_ptr<IJanelaPlanosProduto> Janela) override { Janela->Mostra(); }
    TValoresPlanosReferencia CalculeTotal(const std::string& RefPro, const std::string& FilPre,
                                          const std::string& CodPre, const std::string& FilLog,
                                          const std::string& TituloPlano1, const std::string& TituloPlano2) override {
        TdmPlanoseProduto& dm = dmPlanoseProduto();
        dm.AbreProduto(RefPro);
        if (!dm.qr_Produtos.IsEmpty()) {
            dm.AbrePlanos(FilPre, CodPre, FilLog);
            dm.CalculaPlanos(true, false, 0, TituloPlano1, TituloPlano2);
        }
        const TValoresPlanosProduto& v = ValoresPlanosProduto();
        return {v.ValorPlano1, v.ValorPlano2, v.PercPlano1, v.PercPlano2};
    }
};

} // namespace

IPlanosProduto& PlanosProdutoJanela() {
    static TPlanosProduto planos;
    return planos;
}
