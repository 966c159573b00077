#pragma once

#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/dav/KVDPEDIX.h"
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
    void DefineItem(int numite, const TValores& valores) {
        TDataSet& itens = Dm().qr_Item;
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(numite)));
        Define(itens, valores);
        itens.Post();
    }
    // The DAV's plan (four instalments, 25% down, the first in 30 days) over six items of 1000.
    void PlanoDeSeisItens() {
        Define(Dm().qr_Pedido, {{"VLRSAD", Variant(0.0)},
                                {"VLRFRE", Variant(0.0)},
                                {"FILCODPLA", Variant(std::string("001000010"))},
                                {"FILPGT", Variant(std::string("001"))},
                                {"CODPGT", Variant(std::string("000010"))},
                                {"TOTSUB", Variant(0.0)},
                                {"TOTVLRIPIFRE", Variant(0.0)},
                                {"VLRDES", Variant(0.0)},
                                {"PLA_PRAIDE", Variant(30)},
                                {"PLA_PARIDE", Variant(4)},
                                {"PLA_PRIIDE", Variant(25)},
                                {"PLA_DE1IDE", Variant(0.0)},
                                {"PLA_JURTOT", Variant(0.0)},
                                {"PLA_ENTVLR", Variant(std::string("F"))},
                                {"PLA_FLGESP", Variant(std::string("F"))}});
        for (int i = 1; i <= 6; ++i)
            DefineItem(i, {{"FLGEST", Variant(std::string(i == 1 ? "A" : "C"))},
                           {"QTDITE", Variant(1.0)},
                           {"VLRITE", Variant(1000.0)},
                           {"PROMOC", Variant(std::string("N"))},
                           {"VLRSUB", Variant(0.0)},
                           {"VLRIPIFRE", Variant(0.0)}});
    }
    double Valor(const char* campo) { return Dm().qr_Pedido.FieldByName(campo).AsFloat(); }

    // Open, cancelled, invoiced and promoted items; R4 stands in two open items, R1 in one open and one
    // cancelled.
    void ItensConhecidos() {
        const auto item = [](const char* flgest, double qtdite, double qtdent, double vlrite, double vlrent,
                             double iseicm, const char* promoc, double vlrcus, double pesliq, double pesbru,
                             const char* tipent, double totdes, double vlrmcp, double precov, const char* refpro) {
            return TValores{{"FLGEST", Variant(std::string(flgest))},
                            {"QTDITE", Variant(qtdite)},
                            {"QTDENT", Variant(qtdent)},
                            {"VLRITE", Variant(vlrite)},
                            {"VLRENT", Variant(vlrent)},
                            {"ISEICM", Variant(iseicm)},
                            {"PROMOC", Variant(std::string(promoc))},
                            {"VLRCUS", Variant(vlrcus)},
                            {"PESLIQ", Variant(pesliq)},
                            {"PESBRU", Variant(pesbru)},
                            {"TIPENT", Variant(std::string(tipent))},
                            {"TOTDES", Variant(totdes)},
                            {"TIPDET", Variant::Null()},
                            {"VLRMCP", Variant(vlrmcp)},
                            {"PRE_PRECOV", Variant(precov)},
                            {"REFPRO", Variant(std::string(refpro))},
                            {"VLRSUB", Variant(0.0)},
                            {"VLRIPIFRE", Variant(0.0)}};
        };
        DefineItem(1, item("A", 10, 0, 12.345, 12.345, 3, "N", 123.45, 1, 2, "1", 0.5, 5, 15, "R1"));
        DefineItem(2, item("C", 2, 0, 100, 100, 0, "Q", 200, 1, 1, "1", 1.25, 7, 120, "R1"));
        DefineItem(3, item("E", 5, 2, 10, 9, 0, "Q", 50, 2, 3, "0", 0, 3, 11, "R3"));
        DefineItem(4, item("A", 1, 0, 30, 30, 0, "Q", 30, 0, 0.5, "3", 0, 2, 40, "R4"));
        DefineItem(5, item("A", 2, 0, 5, 5, 0, "N", 10, 0, 0, "1", 0, 1, 6, "R4"));
        DefineItem(6, item("C", 0, 0, 0, 0, 0, "N", 0, 0, 0, "1", 0, 0, 0, "R6"));
        ASSERT_TRUE(Dm().qr_Item.Locate("NUMITE", Variant(3)));
    }

    TAmbienteShell ambiente;
    PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoCalculo> doc;
};

} // namespace korvel::test
