/*
 * Checks how the factory's connection, its controller and the data access objects hang together,
 * and who owns what. A connection carries a controller, the controller holds the shared query DAO,
 * and typed get and set functions guard that slot against an empty or foreign object. Marker
 * classes raise a flag when destroyed, which makes ownership visible. The fixture tests need a
 * database, while the ControladorLojane tests run without one.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace korvel::test;

// Turns an exception into its message so that texts can be compared directly. An empty result
// means that nothing was thrown; something not derived from std::exception passes through and
// fails the test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A DAO that isn't a TLojaneUtilDAO, used to trigger the type checks of the get and set functions.
class OutroDAO : public TObjetoDAO {};

// Marks its own destruction, so that ownership through the connection can be seen.
class UtilMarcado : public TLojaneUtilDAO {
public:
    UtilMarcado(TConexaoLojaneBancoDAO* pDB, bool& pLiberado) : TLojaneUtilDAO(pDB), FLiberado(pLiberado) {}
    ~UtilMarcado() override { FLiberado = true; }

private:
    // Refers to a flag of the test, which must outlive this object because the destructor writes
    // to it.
    bool& FLiberado;
};

class SubMarcado : public TLojaneDAO {
public:
    explicit SubMarcado(bool& pLiberado) : TLojaneDAO(nullptr), FLiberado(pLiberado) {}
    ~SubMarcado() override { FLiberado = true; }

private:
    bool& FLiberado;
};

class FabricaLojane : public ::testing::Test {
protected:
    // Opens a new connection on every call and hands it to the caller, whose local variable is
    // gone before the fixture drops the database.
    std::unique_ptr<TConexaoLojaneBancoDAO> Conecta() {
        return TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    DaoTestDatabase d;
};

TEST_F(FabricaLojane, ConnectionHoldsItsControllerAndSharedQueryDAO) {
    auto con = Conecta();
    ASSERT_NE(con->Controlador(), nullptr);
    // A borrowed pointer: the controller owns the object, so it isn't used again after the
    // replacement below.
    TLojaneUtilDAO* util = GetLojaneUtilDAO(con->Controlador());
    EXPECT_EQ(util->GetDB(), con.get());
    EXPECT_EQ(util->Controlador, nullptr);
    // Another shared-query DAO of the same connection is a new object.
    auto outro = TFabricaLojaneDAO::NewUtil(con.get());
    EXPECT_NE(outro.get(), util);
    EXPECT_EQ(outro->GetDB(), con.get());

    bool liberado = false;
    SetLojaneUtilDAO(con->Controlador(), std::make_unique<UtilMarcado>(con.get(), liberado));
    // The flag is declared after the connection and would go out of scope first. The explicit
    // reset destroys the connection, and the DAO with it, while the flag still exists.
    con.reset();
    EXPECT_TRUE(liberado);
}

TEST_F(FabricaLojane, ConnectionFailureIsTheConnectionsOwnError) {
    EXPECT_THROW(TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), "sem_esse_banco", d.db.User(), ""),
                 std::exception);
}

TEST(ControladorLojane, GetAndSetOfTheSharedQueryDAO) {
    TControlador controlador;
    EXPECT_EQ(Erro([&] { GetLojaneUtilDAO(&controlador); }), "FUtilBancoDAO não instanciado.");
    // The controller's own setter accepts any TObjetoDAO, so a wrong class can get into the slot
    // and is noticed when it is read through GetLojaneUtilDAO.
    controlador.SetUtilBancoDAO(std::make_unique<OutroDAO>());
    EXPECT_EQ(Erro([&] { GetLojaneUtilDAO(&controlador); }), "FUtilBancoDAO não é do tipo TLojaneUtilDAO.");

    auto util = std::make_unique<TLojaneUtilDAO>(nullptr);
    TLojaneUtilDAO* guardado = util.get();
    SetLojaneUtilDAO(&controlador, std::move(util));
    EXPECT_EQ(GetLojaneUtilDAO(&controlador), guardado);
    // Another class is refused and the field keeps its value; an empty value clears it.
    EXPECT_EQ(Erro([&] { SetLojaneUtilDAO(&controlador, std::make_unique<OutroDAO>()); }),
              "Não é permitido passar um objeto que não seja TLojaneUtilDAO para FUtilBancoDAO.");
    EXPECT_EQ(GetLojaneUtilDAO(&controlador), guardado);
    SetLojaneUtilDAO(&controlador, nullptr);
    // Read through the plain accessor, because GetLojaneUtilDAO throws on an empty slot.
    EXPECT_EQ(controlador.UtilBancoDAO(), nullptr);
}

// Reading a sub-DAO that was never set throws instead of returning null, and the message carries
// the property name so that the missing piece can be found.
TEST(ControladorLojane, UnsetSubDAOsNameTheirProperty) {
    TLojaneUtilDAO util(nullptr);
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"ParceiroDAO", [&] { util.ParceiroDAO(); }},
        {"EnderecoDAO", [&] { util.EnderecoDAO(); }},
        {"ProdutoServicoDAO", [&] { util.ProdutoServicoDAO(); }},
        {"UsuarioDAO", [&] { util.UsuarioDAO(); }},
        {"PlanoPagamentoDAO", [&] { util.PlanoPagamentoDAO(); }},
        {"TabelaIBPTDAO", [&] { util.TabelaIBPTDAO(); }},
    };
    for (const auto& [nome, le] : casos)
        EXPECT_EQ(Erro(le),
                  std::string("Propriedade ") + nome + " não configurada para o objeto da classe TLojaneUtilDAO.");
}

TEST(ControladorLojane, ASetSubDAOIsOwnedByItsHolder) {
    bool liberado = false;
    {
        // The inner block ends the holder's life before the flag is checked.
        TSubDAOLojane<SubMarcado> sub("SubDAO");
        auto dao = std::make_unique<SubMarcado>(liberado);
        SubMarcado* guardado = dao.get();
        sub.Set(std::move(dao));
        EXPECT_EQ(sub.Get(), guardado);
    }
    EXPECT_TRUE(liberado);
}

TEST_F(FabricaLojane, EcfLoaderOnTheConnectionsTransaction) {
    d.Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF) VALUES (1, '001', '002', 'BE01'), "
           "(2, '001', '003', 'BE-02')");
    auto con = Conecta();
    auto um = TFabricaLojaneDAO::GetECFLoadDAO(con->TransacaoBancoDAO(), "001", "002");
    ASSERT_EQ(um->List->Count(), 1);
    EXPECT_EQ(um->List->Items(0)->NumeroFabricacao, "BE01");
    // Empty branch and number switch to listing: 'BE-02' is left out for its hyphen, so one of the
    // two rows remains.
    auto todos = TFabricaLojaneDAO::GetECFLoadDAO(con->TransacaoBancoDAO(), "", "");
    ASSERT_EQ(todos->List->Count(), 1);
    EXPECT_EQ(todos->List->Items(0)->Chave, "001002");
    EXPECT_EQ(TFabricaLojaneDAO::GetECFLoadDAO(con->TransacaoBancoDAO(), "009", "001")->List->Count(), 0);
}

} // namespace
