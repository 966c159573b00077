#include "fiscal/intake/KVUTransacaoLoadDAO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the destruction of its transactions, so that the test sees the list free them.
struct TContador {
    int Livres = 0;
};

class TTransacaoContada : public TTransacao {
public:
    TTransacaoContada(const std::string& chave, TContador& contador) : TTransacao(chave), FContador(contador) {}
    ~TTransacaoContada() override { ++FContador.Livres; }

private:
    TContador& FContador;
};

// A loader fed its keys before it is asked for the transactions; a query would show in Queries.
class TTransacaoLoadTeste : public TTransacaoLoadDAO {
public:
    explicit TTransacaoLoadTeste(TContador& contador) : FContador(contador) {}
    std::vector<std::string> Chaves;
    int Queries = 0;

    void AbreQuery() override { ++Queries; }
    void CarregaLista() override { ++Queries; }
    std::unique_ptr<TKorvelList<TTransacao>> newTransacoes() override {
        auto lista = std::make_unique<TKorvelList<TTransacao>>();
        for (const std::string& chave : Chaves)
            lista->Add(std::make_unique<TTransacaoContada>(chave, FContador));
        return lista;
    }

private:
    TContador& FContador;
};

} // namespace

TEST(TransacaoLoadDAO, MadeWithoutQueryAndListFoundByOwnKeys) {
    TContador contador;
    auto loader = std::make_unique<TTransacaoLoadTeste>(contador);
    EXPECT_EQ(loader->Queries, 0);
    EXPECT_EQ(loader->Query, nullptr);
    EXPECT_FALSE(loader->destruirLista());

    loader->Chaves = {"90001", "90002", "90001"};
    std::unique_ptr<TKorvelList<TTransacao>> lista = loader->newTransacoes();
    loader.reset(); // the list outlives its loader
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->GetPelaChave(Variant(std::string("90001"))), (*lista)[0]);
    EXPECT_EQ(lista->GetPelaChave(Variant(std::string("99999"))), nullptr);
    EXPECT_FALSE(lista->Exists(Variant(std::string("99999"))));

    // Added under another key, the transaction keeps its own.
    lista->Add(std::make_unique<TTransacaoContada>("90004", contador), Variant(std::string("outra")));
    EXPECT_FALSE(lista->Exists(Variant(std::string("outra"))));
    EXPECT_EQ(lista->GetPelaChave(Variant(std::string("90004"))), (*lista)[3]);

    EXPECT_EQ(TKorvelList<TTransacao>().GetPelaChave(Variant(std::string("90001"))), nullptr);
    lista.reset();
    EXPECT_EQ(contador.Livres, 4);
}
