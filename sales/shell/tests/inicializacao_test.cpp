// Start-up: the single-instance rule, the start-up table and the binding of the dataset errors.
#include "sales/shell/Inicializacao.h"

#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/RunProgram.h"
#include "sales/shell/InstanciaUnica.h"
#include "sales/shell/Versao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

namespace {

using korvel::test::TAmbienteShell;

// Checks how the program starts: a second copy gives way to the first, the forms of the start-up
// table are created in order, and the error events of the datasets are bound. In the
// single-instance tests this process takes the lock as the first copy, and the second runs either
// as a separate program or through ExecutaVendalo in the same process. The form tests register
// factories by class name, create the forms through the table or one by one, and then look them up
// by name. Registration has to come before creation, and creation before the error events are
// bound.
TEST(InstanciaUnica, SecondCopyAsksTheFirstToComeForwardAndEndsWithZero) {
    TAmbienteShell ambiente;
    // A stored handle other than zero leads the second copy to ask the first one; the next test
    // shows the message that appears without it.
    TIniFile(ArquivoRegistroIni()).WriteInteger("Pedix", "Handle", 4711);
    // this test is the first copy: it holds the lock and listens on the socket
    TInstanciaUnica primeira(IdentificadorSistema());
    // The lock must be held before the program is launched, or that copy would become the first
    // one.
    ASSERT_TRUE(primeira.Adquire());
    int pedidos = 0;
    primeira.Escuta([&pedidos] { ++pedidos; });

    // RunProgram waits for the program to end, so it runs on another thread while this one keeps
    // handling events. Waiting here instead would leave the second copy's request unanswered.
    auto segunda = std::async(std::launch::async, [] { return korvel::test::RunProgram({KORVEL_VENDALO_PATH}, 60); });
    while (segunda.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The program may end before its request has been handled here, so up to 50 more rounds are
    // allowed.
    for (int i = 0; i < 50 && pedidos == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto resultado = segunda.get();
    EXPECT_EQ(resultado.ExitCode, 0) << resultado.Output;
    EXPECT_EQ(pedidos, 1);
}

TEST(InstanciaUnica, WithoutAStoredHandleTheSecondCopyShowsTheMessageAndReturnsZero) {
    // A missing handle and a stored zero must behave alike.
    for (const bool gravaZero : {false, true}) {
        // Created anew in each round, so exactly one message is expected each time.
        TAmbienteShell ambiente;
        if (gravaZero)
            TIniFile(ArquivoRegistroIni()).WriteInteger("Pedix", "Handle", 0);
        TInstanciaUnica primeira(IdentificadorSistema());
        ASSERT_TRUE(primeira.Adquire());

        EXPECT_EQ(ExecutaVendalo(korvel::test::UiApp()), 0);
        ASSERT_EQ(ambiente.Mensagens.size(), 1u);
        EXPECT_EQ(ambiente.Mensagens[0].Text, "Não foi possível carregar o Korvel Lojane Pedix.\r\n"
                                              "Feche um ou mais aplicativos e tente novamente.");
        EXPECT_EQ(ambiente.Mensagens[0].Caption, "Korvel Lojane Pedix");
        EXPECT_EQ(ambiente.Mensagens[0].Icon, miError);
    }
}

TEST(InstanciaUnica, ALockLeftByAnEndedCopyIsTakenOver) {
    TAmbienteShell ambiente;
    // a lock file naming a process that does not exist
    {
        FILE* f = fopen(TInstanciaUnica::ArquivoTrava(IdentificadorSistema()).c_str(), "w");
        ASSERT_TRUE(f);
        fputs("999999999\nvendalo\n", f);
        // Closing the file flushes it, so the text is on disk before the lock is tried.
        fclose(f);
    }
    TInstanciaUnica copia(IdentificadorSistema());
    EXPECT_TRUE(copia.Adquire());
}

// Notes its class name while being constructed, which turns the order of creation into a list that
// can be compared.
struct TModuloTeste final : TModuloAplicacao {
    TModuloTeste(std::vector<std::string>& pOrdem, const std::string& pClasse) { pOrdem.push_back(pClasse); }
};

TEST(FormulariosInicio, AreCreatedInTheTableOrderAndThePrintFormsOnlyWithAPrinter) {
    const std::set<std::string> impressao = {"TFrmimpBar", "TFrmimpLin", "TrelHisMov"};
    ASSERT_EQ(FormulariosInicio().size(), 115u);
    EXPECT_EQ(FormulariosInicio().front().Classe, "TdmDominio");
    EXPECT_EQ(FormulariosInicio().back().Classe, "TfrmLocalizaNF");
    for (const bool impressora : {true, false}) {
        TAmbienteShell ambiente;
        std::vector<std::string> ordem, pelaJanela;
        // The class name is copied into each factory, while ordem is only referenced and must live
        // until the forms have been created.
        for (const TFormularioInicio& f : FormulariosInicio())
            RegistraFormulario(f.Classe, [&ordem, c = f.Classe] { return std::make_unique<TModuloTeste>(ordem, c); });
        // For part of the table the creation is handed to this function, which must create the
        // form itself; otherwise the class would be missing from ordem. The same 17 classes are
        // expected with and without a printer.
        CriaFormulariosInicio(impressora, [&pelaJanela](const std::string& c) {
            pelaJanela.push_back(c);
            CriaFormulario(c);
        });

        std::vector<std::string> esperada;
        for (const TFormularioInicio& f : FormulariosInicio())
            if (impressora || !impressao.count(f.Classe))
                esperada.push_back(f.Classe);
        EXPECT_EQ(ordem, esperada);
        ASSERT_EQ(pelaJanela.size(), 17u);
        EXPECT_EQ(pelaJanela.front(), "TfrmAchaLot");
        EXPECT_EQ(pelaJanela.back(), "TfrmLocalizaNF");
        // A form is found by its class name without the leading T, whatever the case: FRMACHALOT
        // finds TfrmAchaLot.
        EXPECT_NE(LocalizaFormulario("FRMACHALOT"), nullptr);
        EXPECT_EQ(LocalizaFormulario("frmNaoExiste"), nullptr);
        EXPECT_EQ(FormulariosCriados().size(), esperada.size());
    }
}

TEST(FormulariosInicio, AnUnregisteredClassIsSkippedAtStartUpAndNamedWhenAskedFor) {
    TAmbienteShell ambiente;
    // Nothing has been registered, so the whole table is passed over without an exception.
    CriaFormulariosInicio(true, nullptr);
    EXPECT_TRUE(FormulariosCriados().empty());
    try {
        CriaFormulario("TfrmSenha");
        // Reached only if the line above did not throw.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Formulário não disponível: TfrmSenha");
    }
}

// The datasets are members and DataSets() returns their addresses, so the pointers are good only
// while the module lives.
struct TModuloDados final : TModuloAplicacao {
    TDataSet A, B;
    std::vector<TDataSet*> DataSets() override { return {&A, &B}; }
};

TEST(ErrosBanco, EveryListedDatasetHasItsFourErrorEventsBound) {
    TAmbienteShell ambiente;
    RegistraFormulario("TdmTeste", [] { return std::make_unique<TModuloDados>(); });
    RegistraModulosBase();
    int erros = 0, atualizacoes = 0;
    // The first handler serves the edit, post and delete errors, the second the update errors.
    // Both count their calls and return an abort answer that the events must pass on.
    DefineTratadoresErroBanco({[&erros](TDataSet&, const std::exception&) {
                                   ++erros;
                                   return daAbort;
                               },
                               [&atualizacoes](TDataSet&, const std::exception&, TUpdateKind) {
                                   ++atualizacoes;
                                   return uaAbort;
                               }});
    auto& dados = static_cast<TModuloDados&>(CriaFormulario("TdmTeste"));
    CriaFormulario("TdmGeral");
    // Called once both modules exist, since it is their datasets that receive the events.
    LigaErrosBanco();

    std::vector<TDataSet*> todos = {&dados.A, &dados.B};
    for (TDataSet* d : LocalizaFormulario("dmGeral")->DataSets())
        todos.push_back(d);
    ASSERT_EQ(todos.size(), 4u);
    const std::runtime_error falha("falha");
    for (TDataSet* d : todos) {
        // Stops the test before an event that was left unset could be called.
        ASSERT_TRUE(d->OnEditError && d->OnPostError && d->OnDeleteError && d->OnUpdateError);
        EXPECT_EQ(d->OnEditError(*d, falha), daAbort);
        d->OnPostError(*d, falha);
        d->OnDeleteError(*d, falha);
        EXPECT_EQ(d->OnUpdateError(*d, falha, ukModify), uaAbort);
    }
    // Four datasets with three events each give 12, and the single update event of each gives 4.
    EXPECT_EQ(erros, 12);
    EXPECT_EQ(atualizacoes, 4);
}

} // namespace
