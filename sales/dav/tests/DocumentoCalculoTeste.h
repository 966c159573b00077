#pragma once

#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ItensCalculoTeste.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

// A DAV document on datasets of its own whose steps of other areas are recorded; the promotion totals keep the item
// totals as they are.
class TDocumentoCalculo : public TDocumentoPedix {
public:
    using TDocumentoPedix::TDocumentoPedix;
    std::vector<std::string> Chamadas;
    bool PromocaoFalha = false;
    bool SoRegistra = false;
    // The steps of the trigger's own are recorded by name instead of run.
    bool RegistraProprios = false;

    void TotaisProdutoPromocao(const std::string& FILPGT, const std::string& CODPGT, double&, double&, bool) override {
        Chamadas.push_back("TotaisProdutoPromocao " + FILPGT + CODPGT);
        if (PromocaoFalha)
            throw Exception("falha da promoção");
    }
    void ExecutaPasso(TPassoCalculo pPasso, const std::string& pChamador) override {
        if (SoRegistra)
            Chamadas.push_back(NomePasso(pPasso));
        else
            TDocumentoPedix::ExecutaPasso(pPasso, pChamador);
    }
    void ExecutaPassoProprio(TPassoCalculo pPasso, const std::function<void(TPassoCalculo)>& pProprio) override {
        if (RegistraProprios)
            Chamadas.push_back(NomePasso(pPasso));
        else
            TDocumentoPedix::ExecutaPassoProprio(pPasso, pProprio);
    }
    void GravaDavPreVenda(const std::string& pChamador) override { Chamadas.push_back("Grava " + pChamador); }
};

// DAV 00000012 of six items with its plan list and installments on a document without a window, answered by a
// recording screen.
class TotaisDocumento : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        dmGeral().Db.ExecSQL("SELECT carrega_demo_planos()");
        Sessao().FilialAtual = "001";
        doc = NovoDocumento();
        TdmPedix& dm = Dm();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
        dm.qr_Plano.Close();
        dm.qr_Plano.SetFiltered(false);
        dm.qr_Plano.Open();
        AbreParcelas();
        ASSERT_EQ(dm.qr_Item.RecordCount(), 6);
    }
    void TearDown() override {
        doc.reset();
        dmGeral().Db.Close();
    }

    virtual std::unique_ptr<TDocumentoCalculo> NovoDocumento() {
        return std::make_unique<TDocumentoCalculo>(tela, dmGeral().Db);
    }
    TdmPedix& Dm() { return doc->Dados(); }
    // The installments of the header's DAV, their value read-only as the installments grid shows it.
    void AbreParcelas() {
        TdmPedix& dm = Dm();
        TDbDataSet& p = dm.qr_Parcelas;
        p.Close();
        for (const char* chave : {"CODFIL", "TIPPED", "NUMPED"})
            p.ParamByName(chave).SetAsString(TDocumentoPedix::Campo(dm.qr_Pedido, chave));
        p.Open();
        doc->FormataCamposParcelas();
        p.FieldByName("VLRPAR").SetReadOnly(true);
    }
    static void Define(TDataSet& d, const TValores& valores) { DefineValores(d, valores); }
    void DefineItem(int numite, const TValores& valores) { calculo::DefineItem(Dm(), numite, valores); }
    void PlanoDeSeisItens() { calculo::PlanoDeSeisItens(Dm()); }
    double Valor(const char* campo) { return Dm().qr_Pedido.FieldByName(campo).AsFloat(); }
    void ItensConhecidos() { calculo::ItensConhecidos(Dm()); }

    TAmbienteShell ambiente;
    PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoCalculo> doc;
};

} // namespace korvel::test
