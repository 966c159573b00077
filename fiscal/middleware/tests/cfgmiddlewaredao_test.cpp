/*
 * Checks how the middleware configuration is saved to the configuracao table and loaded from it
 * through the DAOs. Carrega and Grava both work on the fixture's Transacao(), so a test can save,
 * load and query the table in turn. The signing keys are set before the base fixture starts, as
 * the saved document holds enciphered members.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "fiscal/middleware/KVUCfgMiddlewareHelper.h"
#include "shared/json/KVUJSON.h"
#include "signing/SigningSettings.h"

#include <cstdlib>

namespace {

class CfgMiddlewareDAO : public LojaMigrada {
protected:
    void SetUp() override {
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        LojaMigrada::SetUp();
    }
    // LiberaLista hands the list over, so the caller owns it.
    std::unique_ptr<TListDAO<TCfgMiddleware>::TLista> Carrega() {
        return TFabricaMiddlewareDAO::GetConfiguracoesMiddlewareDAO(Transacao())->LiberaLista();
    }
    TRetorno Grava(const TCfgMiddleware& cfg) {
        TRetorno r;
        TFabricaMiddlewareDAO::GetConfiguracoesMiddlewareSaveDAO(Transacao())->PersisteConfiguracoesMiddleware(cfg, r);
        return r;
    }
};

TEST_F(CfgMiddlewareDAO, SavingKeepsOneRowThatLoadsBackEqual) {
    EXPECT_EQ(Carrega()->Count(), 0);
    TCfgMiddleware cfg;
    cfg.WebServicePorta = 9090;
    auto empresa = std::make_unique<TCfgEmpresa>();
    empresa->CNPJ = "12345678000199";
    empresa->Token = "segredo";
    cfg.ListaCfgEmpresa.push_back(std::move(empresa));
    EXPECT_EQ(Grava(cfg).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM configuracao"), 1);
    // The second save must replace the row instead of adding one.
    cfg.WebServicePorta = 9091;
    EXPECT_EQ(Grava(cfg).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM configuracao"), 1);
    // The token is stored enciphered, so its clear text must not appear in the column.
    EXPECT_EQ(Texto("SELECT cfg_config FROM configuracao").find("segredo"), std::string::npos);

    auto lista = Carrega();
    ASSERT_EQ(lista->Count(), 1);
    const TCfgMiddleware* lida = lista->Items(0);
    EXPECT_EQ(std::to_string(lida->Id), Texto("SELECT cfg_id FROM configuracao"));
    EXPECT_EQ(lida->Chave, std::to_string(lida->Id));
    EXPECT_EQ(TCfgMiddlewareHelper::toJSON(*lida), TCfgMiddlewareHelper::toJSON(cfg));
}

TEST_F(CfgMiddlewareDAO, RowsWithoutAnObjectDocument) {
    Exec("INSERT INTO configuracao(cfg_config) VALUES ('')");
    Exec("INSERT INTO configuracao(cfg_config) VALUES ('não é JSON')");
    auto lista = Carrega();
    // Of the two rows one is passed over and the other loads with the defaults. An array is valid
    // JSON but no object, and makes the whole load raise.
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->Items(0)->WebServicePorta, 8080);
    Exec("INSERT INTO configuracao(cfg_config) VALUES ('[1]')");
    EXPECT_THROW(Carrega(), EInvalidCast);
}

TEST_F(CfgMiddlewareDAO, AFailedSaveIsAnsweredLoggedAndLeavesTheTransaction) {
    // The failed save must leave this transaction open for its owner. The rollback at the end also
    // gives the table its name back.
    con->Conn()->StartTransaction();
    Exec("ALTER TABLE configuracao RENAME TO configuracao_x");
    TCfgMiddleware cfg;
    cfg.Id = 7;
    const TRetorno r = Grava(cfg);
    EXPECT_EQ(r.Tipo, tfErro);
    // What follows the colon depends on the database, so only the start is compared.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar as configurações do Middleware 7:", 0), 0u) << r.Mensagem;
    EXPECT_NE(LogAplicacao().find(r.Mensagem), std::string::npos);
    EXPECT_TRUE(con->Conn()->InTransaction());
    con->Conn()->Rollback();
}

} // namespace
