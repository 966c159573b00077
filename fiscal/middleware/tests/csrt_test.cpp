/*
 * Checks how the codes in the csrt table are listed by state, looked up and replaced, and which
 * messages a refused write gives. The fixture tests share one DAO, made in SetUp on the store's
 * transaction, and confirm its writes with direct SQL. GravaCSRT finds the row by state and lets
 * the date decide whether the stored code gives way. The last test works in memory only and needs
 * the key file to be loaded before it ciphers anything.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "platform/rtl/Exception.h"
#include "shared/json/KVUTextoSessao.h"
#include "signing/SigningSettings.h"

#include <cstdlib>

namespace {

class CSRTDAO : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        dao = TFabricaMiddlewareDAO::GetCSRTDAO(Transacao());
    }
    std::unique_ptr<TCSRTDAO> dao;
};

// The date the migrated SP row carries, and so the one a write for SP has to exceed.
const TDateTime kDataMigracao = EncodeDate(2019, 3, 6);

TEST_F(CSRTDAO, StatesAreListedInOrderAndLoadedOneByOne) {
    // An empty filter and one of spaces both mean no filter. The strict comparison below also
    // rules out a state listed twice.
    for (const char* todos : {"", "  "}) {
        const auto lista = dao->GetCSRT(todos);
        ASSERT_EQ(lista.size(), 27u);
        EXPECT_EQ(lista.front()->UF, "AC");
        EXPECT_EQ(lista.back()->UF, "TO");
        for (size_t i = 1; i < lista.size(); ++i)
            EXPECT_LT(lista[i - 1]->UF, lista[i]->UF);
    }
    const auto sp = dao->GetCSRT("SP");
    ASSERT_EQ(sp.size(), 1u);
    EXPECT_EQ(sp[0]->DataCSRT.Val, kDataMigracao.Val);
    EXPECT_EQ(sp[0]->CSRT, "");
    EXPECT_EQ(sp[0]->IdCSRT, 0);
    EXPECT_GT(sp[0]->Id, 0);
    EXPECT_GT(sp[0]->DataAtualizacao.Val, 0);

    auto mg = dao->LoadCSRT("MG");
    ASSERT_TRUE(mg);
    EXPECT_EQ(mg->UF, "MG");
    EXPECT_EQ(dao->LoadCSRT("XX"), nullptr);
    EXPECT_TRUE(dao->ExisteCSRT("MG"));
    EXPECT_FALSE(dao->ExisteCSRT("XX"));

    // A missing record is answered without the store.
    Exec("ALTER TABLE csrt RENAME TO csrt_x");
    // With the table renamed a query raises, as the next line shows, so false here means that none
    // was sent. The cast selects the overload that takes a record.
    EXPECT_FALSE(dao->ExisteCSRT(static_cast<const TCSRT*>(nullptr)));
    EXPECT_THROW(dao->ExisteCSRT("MG"), EDbError);
}

TEST_F(CSRTDAO, ANewerDateReplacesTheCodeAndAnOlderOneLeavesIt) {
    TCSRT c;
    c.UF = "SP";
    c.CSRT = "cifrado-1";
    c.IdCSRT = 0;
    c.DataCSRT = kDataMigracao;
    // An equal date is not a newer one: the row keeps its NULL code.
    dao->GravaCSRT(&c);
    EXPECT_EQ(Texto("SELECT coalesce(crt_csrt, 'null') FROM csrt WHERE crt_uf = 'SP'"), "null");

    // One second later is enough, so the time of day takes part in the comparison. The zero IdCSRT
    // is stored as NULL.
    c.DataCSRT = EncodeDateTime(2019, 3, 6, 0, 0, 1, 0);
    dao->GravaCSRT(&c);
    EXPECT_EQ(Texto("SELECT crt_csrt || ',' || (crt_idcsrt IS NULL) || ',' || crt_datacsrt::text FROM csrt"
                    " WHERE crt_uf = 'SP'"),
              "cifrado-1,true,2019-03-06 00:00:01");

    c.CSRT = "cifrado-2";
    c.IdCSRT = 7;
    c.DataCSRT = EncodeDate(2018, 1, 1);
    // Neither the code nor the number 7 may get in with the 2018 date; both are stored by the 2024
    // write below.
    dao->GravaCSRT(&c);
    EXPECT_EQ(Texto("SELECT crt_csrt FROM csrt WHERE crt_uf = 'SP'"), "cifrado-1");
    c.DataCSRT = EncodeDate(2024, 1, 1);
    dao->GravaCSRT(&c);
    EXPECT_EQ(Texto("SELECT crt_csrt || ',' || crt_idcsrt FROM csrt WHERE crt_uf = 'SP'"), "cifrado-2,7");
    EXPECT_EQ(Inteiro("SELECT count(*) FROM csrt"), 27);

    TCSRT novo;
    novo.UF = "ZZ";
    novo.CSRT = "c";
    novo.DataCSRT = EncodeDate(2024, 1, 1);
    // A state without a row is inserted, as there is no stored date to compare with.
    dao->GravaCSRT(&novo);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM csrt WHERE crt_uf = 'ZZ'"), 1);
}

TEST_F(CSRTDAO, FailuresNameTheOperationAndTheState) {
    TCSRT semUF;
    semUF.DataCSRT = EncodeDate(2024, 1, 1);
    try {
        dao->GravaCSRT(&semUF);
        FAIL() << "stored a code without a state";
    } catch (const Exception& e) {
        // The parentheses hold the state, which is empty here; the cause follows the two prefixes.
        EXPECT_EQ(e.Message(), "Erro ao gravar o CSRT: Erro Interno ao inserir o CSRT (): UF não informada.");
    }
    TCSRT semData;
    semData.UF = "ZZ";
    try {
        dao->GravaCSRT(&semData);
        FAIL() << "stored a code without a date";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Erro ao gravar o CSRT: Erro Interno ao inserir o CSRT (ZZ): ", 0), 0u)
            << e.Message();
    }
}

TEST(CSRT, ListByStateAndTheDecipheredCode) {
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    // Must follow the setenv, since the ciphering and CSRTDecrypt below work with the keys loaded
    // here.
    TSigningSettings::Reload();
    auto c = std::make_unique<TCSRT>();
    c->UF = "SP";
    c->CSRT = CriptografaTextoSessao("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    EXPECT_EQ(c->CSRTDecrypt(), "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");

    TListaCSRT lista;
    // The list takes over the record and c is empty afterwards, so later access goes through
    // GetItem.
    lista.Add(std::move(c));
    auto rj = std::make_unique<TCSRT>();
    rj->UF = "RJ";
    lista.Add(std::move(rj));
    TCSRT* achado = nullptr;
    EXPECT_TRUE(lista.GetItem("SP", achado));
    EXPECT_EQ(achado->UF, "SP");
    // The pointer still holds SP from the call before; a failed search has to reset it to null.
    EXPECT_FALSE(lista.GetItem("MG", achado));
    EXPECT_EQ(achado, nullptr);
    EXPECT_EQ(lista.GetItem("RJ")->UF, "RJ");
    EXPECT_EQ(lista.Count(), 2);
}

} // namespace
