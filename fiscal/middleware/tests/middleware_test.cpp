/*
 * Exercises the middleware object shared by the whole process, then the start-up of the library.
 * GetMiddleware hands out the same object on each call, so what one test sets is still there for
 * the next. The first test expects nothing to be loaded yet and therefore has to run before
 * anything sets the configuration, the base or the controls. The message tests install a list of
 * their own, and the test of the dated rules puts the earlier settings back when it ends.
 */
#include "fiscal/middleware/KVUBase.h"
#include "fiscal/middleware/KVUCSRT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUControles.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUInicializacaoBiblioteca.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Paths.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/base/KVUMensagemValidacaoList.h"
#include "shared/log/KVUKorvelLog.h"
#include "shared/system/KVUArquivosChave.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Gives the text of the TKorvelException that f raises. If f returns normally the result is
// "nada", which matches no expected message, so a missing refusal shows up as a failed comparison.
// Exceptions of other types pass through.
template <typename F> std::string Recusa(F f) {
    try {
        f();
    } catch (const TKorvelException& e) {
        return e.Message();
    }
    return "nada";
}

class CfgContada : public TCfgMiddleware {
public:
    explicit CfgContada(int& pLiberadas) : FLiberadas(pLiberadas) {}
    ~CfgContada() override { ++FLiberadas; }

private:
    int& FLiberadas;
};

TEST(Middleware, HeldObjectsRefuseUntilSetAndASecondSetFreesTheFirst) {
    TMiddleware& m = GetMiddleware();
    EXPECT_EQ(&m, &GetMiddleware());
    EXPECT_EQ(Recusa([&] { m.Config(); }), "Configurações ainda não foram carregadas.");
    EXPECT_EQ(Recusa([&] { m.Base(); }), "Base ainda não foi carregada.");
    EXPECT_EQ(Recusa([&] { m.Controles(); }), "Controles ainda não foram carregados.");
    EXPECT_EQ(m.Ini(), nullptr);
    ASSERT_NE(m.ListaCSRT(), nullptr);
    EXPECT_EQ(m.ListaCSRT()->Count(), 0);
    EXPECT_EQ(TMiddleware::VersaoBPL(), "2.5");

    int liberadas = 0;
    auto primeira = std::make_unique<CfgContada>(liberadas);
    // The address is noted before the move, because primeira is empty afterwards.
    TCfgMiddleware* p = primeira.get();
    m.SetConfig(std::move(primeira));
    EXPECT_EQ(m.Config(), p);
    // The second object is built while the middleware still holds the first, so the two addresses
    // must differ. One destruction counted means that the first was freed by the replacement.
    m.SetConfig(std::make_unique<CfgContada>(liberadas));
    EXPECT_EQ(liberadas, 1);
    EXPECT_NE(m.Config(), p);

    m.SetBase(std::make_unique<TBase>());
    m.SetBase(std::make_unique<TBase>());
    m.Base()->Versao = 3;
    EXPECT_EQ(m.Base()->Versao, 3);
    m.SetControles(std::make_unique<TControles>());
    EXPECT_NE(m.Controles(), nullptr);

    // Replacing the settings hands the previous ones back.
    auto ini = std::make_unique<TIniMiddleware>();
    TIniMiddleware* i = ini.get();
    EXPECT_EQ(m.SetIni(std::move(ini)), nullptr);
    EXPECT_EQ(m.SetIni(std::make_unique<TIniMiddleware>()).get(), i);
    // Leaves the middleware without settings, which the test of the dated rules relies on for its
    // first two expectations.
    m.SetIni(nullptr);
}

TEST(Middleware, DebugMessagesOnlyWhileDebuggingAndTheErrorReport) {
    TMiddleware& m = GetMiddleware();
    m.SetMensagemValidacaoList(std::make_unique<TMensagemValidacaoList>());
    m.RegistraLog(tpDebug, "oculta");
    EXPECT_EQ(m.MensagemValidacaoList()->Count(), 0);
    m.SetDebug(true);
    m.RegistraLog(tpDebug, "visível");
    m.SetDebug(false);
    ASSERT_EQ(m.MensagemValidacaoList()->Count(), 1);
    EXPECT_EQ(m.MensagemValidacaoList()->Items(0)->Chave, "visível");
    EXPECT_FALSE(m.IsExecucaoComErros());
    EXPECT_EQ(m.RelatorioDeErros(), "");

    // A ready-made debug message is filtered like a text one. The list holds 1 message, this one
    // is dropped, "primeiro" makes 2 and the batch of two makes 4.
    auto debug = std::make_unique<TMensagemValidacao>("d");
    debug->Tipo = tpDebug;
    m.RegistraLog(std::move(debug));
    m.RegistraLog(tpErro, "primeiro");
    TMensagemValidacaoList lote;
    lote.AddNew(tpAviso, "a", "aviso");
    lote.AddNew(tpErro, "b", "segundo");
    m.RegistraLog(lote);
    // Registering a batch moves its messages out, leaving the caller's list empty.
    EXPECT_EQ(lote.Count(), 0);
    EXPECT_EQ(m.MensagemValidacaoList()->Count(), 4);
    EXPECT_TRUE(m.IsExecucaoComErros());
    // The report takes the tpErro messages in order, with CRLF between them and none at the end;
    // the warning is left out.
    EXPECT_EQ(m.RelatorioDeErros(), "primeiro\r\nsegundo");
}

TEST(Middleware, ConcurrentMessagesAreAllKept) {
    TMiddleware& m = GetMiddleware();
    m.SetMensagemValidacaoList(std::make_unique<TMensagemValidacaoList>());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&m] {
            for (int i = 0; i < 1000; ++i)
                m.RegistraLog(tpAviso, "aviso");
        });
    for (auto& t : threads)
        t.join();
    // Counted after all threads have joined: 8 threads with 1000 messages each. An addition lost
    // to a race would give fewer.
    EXPECT_EQ(m.MensagemValidacaoList()->Count(), 8000);
}

TEST(Middleware, DatedRulesFollowTheLocalSettings) {
    TMiddleware& m = GetMiddleware();
    EXPECT_FALSE(m.GerainfRespTec());
    EXPECT_FALSE(m.GeravIcmsSubstituto());
    auto ini = std::make_unique<TIniMiddleware>();
    TIniMiddleware* i = ini.get();
    std::unique_ptr<TIniMiddleware> anterior = m.SetIni(std::move(ini));
    // Settings whose date was not filled in leave the rule off, just as missing settings do.
    EXPECT_FALSE(m.GerainfRespTec());
    i->DataNT2018_005_CSRT = IncSecond(Now(), -1);
    EXPECT_TRUE(m.GerainfRespTec());
    EXPECT_FALSE(m.GeravIcmsSubstituto());
    // Each rule has its own date and starts once that moment has passed: 60 seconds ahead is still
    // off, one second ago is on.
    i->DataNT2018_005_vICMSSubstituto = IncSecond(Now(), 60);
    EXPECT_FALSE(m.GeravIcmsSubstituto());
    i->DataNT2018_005_vICMSSubstituto = IncSecond(Now(), -1);
    EXPECT_TRUE(m.GeravIcmsSubstituto());

    EXPECT_EQ(i->VersaoQRCode, "2");
    EXPECT_TRUE(i->CamposFatObrigatorios);
    EXPECT_EQ(i->SSLType, TSSLType::LT_TLSv1_2);
    TIniGuardaLocal* guarda = i->GuardaLocal();
    EXPECT_EQ(i->GuardaLocal(), guarda);
    // the process's middleware as the test found it, for the tests after it
    m.SetIni(std::move(anterior));
}

TEST(InicializacaoBiblioteca, SetsUpTheLibrarysState) {
    ASSERT_EQ(GetNivelLog(), nlErro);
    IniciaBibliotecaFiscora();
    EXPECT_EQ(GetNivelLog(), nlNenhum);
    const TIdentidadePrograma f = IdentidadePrograma();
    EXPECT_EQ(f.Codigo, "Fiscora");
    EXPECT_EQ(f.Titulo, "Dll Fiscora");
    EXPECT_EQ(f.NomeSemBrancos, "DllFiscora");
    EXPECT_EQ(f.DigitosVersao, "57");
    EXPECT_EQ(f.VersaoBanco, "220");
    EXPECT_EQ(ArquivoChavePrivada(), ExecutableDirectory() + "chvasn1.prv");
    EXPECT_EQ(ArquivoChavePublica(), ExecutableDirectory() + "chvasn1.pub");
    EXPECT_EQ(&GetMiddleware(), &GetMiddleware());
    EXPECT_NE(&TravaImpressaoDocumentos(), &TravaImpressaoPDF());
    // Identity and log level belong to the process and outlast the test, so both are set again
    // here. The level goes back to the nlErro that the assertion at the top requires.
    DefineIdentidadePrograma(IdentidadeVendalo());
    SetNivelLog(nlErro);
}

} // namespace
