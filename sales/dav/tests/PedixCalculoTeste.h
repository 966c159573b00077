/*
 * Runs the recalculation of the DAV window against a demo database, with the window's steps either
 * executed or just logged. The fixture opens the database, creates the window and loads DAV
 * 00000012 before each test, then undoes this in reverse. Data module, connection and session are
 * reached through global functions, so whatever stays open would carry over to the next test.
 */
#pragma once

#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ItensCalculoTeste.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

// With SoRegistra the steps of the recalculation chain are recorded by name instead of run.
class TPedixCalculo : public TfrmPedix {
public:
    // Holds the names in the order the steps were reached; nothing here clears it, so a test that
    // runs two chains sees both.
    std::vector<std::string> Chamadas;
    bool SoRegistra = false;
    // The steps of the trigger's own are recorded by name instead of run.
    bool RegistraProprios = false;

    // The two flags are independent, and with both off the window behaves as TfrmPedix does. A
    // recorded step changes no data and its caller's name is not kept.
    void ExecutaPasso(TPassoCalculo pPasso, const std::string& pChamador) override {
        if (SoRegistra)
            Chamadas.push_back(NomePasso(pPasso));
        else
            TfrmPedix::ExecutaPasso(pPasso, pChamador);
    }
    // When recording, pProprio is not called, so the trigger's own work is left out as well.
    void ExecutaPassoProprio(TPassoCalculo pPasso, const std::function<void(TPassoCalculo)>& pProprio) override {
        if (RegistraProprios)
            Chamadas.push_back(NomePasso(pPasso));
        else
            TfrmPedix::ExecutaPassoProprio(pPasso, pProprio);
    }
};

using ::TValores;

class TotaisPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        dmGeral().Db.ExecSQL("SELECT carrega_demo_planos()");
        Sessao().FilialAtual = "001";
        // A virtual call, possible here because the fixture is fully built by the time SetUp runs;
        // a derived fixture can supply its own window.
        tela = NovaTela();
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
        // Reopened without its filter, so plans it would hide can be found too.
        dm.qr_Plano.Close();
        dm.qr_Plano.SetFiltered(false);
        dm.qr_Plano.Open();
        tela->AbreQueryParcelas();
        // The helpers write to items 1 to 6, so any other count stops the test before its body
        // runs.
        ASSERT_EQ(dm.qr_Item.RecordCount(), 6);
    }
    // The window goes first, while the datasets it works on still exist. They belong to the shared
    // data module and outlive the fixture, so they are closed by hand before the connection.
    void TearDown() override {
        tela.reset();
        TdmPedix& dm = dmPedix();
        for (TDataSet* d : {static_cast<TDataSet*>(&dm.qr_Pedido), static_cast<TDataSet*>(&dm.qr_Item),
                            static_cast<TDataSet*>(&dm.qr_Plano), static_cast<TDataSet*>(&dm.qr_Parcelas)})
            d->Close();
        dmGeral().Db.Close();
    }

    virtual std::unique_ptr<TPedixCalculo> NovaTela() { return std::make_unique<TPedixCalculo>(); }

    static void Define(TDataSet& d, const TValores& valores) { DefineValores(d, valores); }
    static void DefineItem(int numite, const TValores& valores) { calculo::DefineItem(dmPedix(), numite, valores); }
    static void PlanoDeSeisItens() { calculo::PlanoDeSeisItens(dmPedix()); }
    static double Valor(const char* campo) { return dmPedix().qr_Pedido.FieldByName(campo).AsFloat(); }
    void ItensConhecidos() { calculo::ItensConhecidos(dmPedix()); }

    // Members are destroyed in reverse order, so the environment declared first outlives the
    // database and the windows.
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixCalculo> tela;
};

} // namespace korvel::test
