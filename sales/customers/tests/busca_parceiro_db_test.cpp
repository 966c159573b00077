// The partner look-ups the sales screens use until the full search dialog takes their place, on the private
// cluster.
#include "sales/customers/BuscaParceiro.h"

#include "platform/data/TDataSet.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/ui/ListaEscolha.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks how a partner key is settled: taken as it stands when it fits the kind asked for,
// otherwise chosen from a list by name, or left to a full search once one is installed. The list
// is answered by a callback in TListaEscolha::Resposta(), so no window waits for a user. That
// callback, the installed search, the SQL dialect and the connection are shared by the whole
// program, so they have to be put back.
class BuscaParceiros : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        // All three names begin with "mar" when case is ignored, so only the kind can keep the
        // first two out of the carriers' list.
        dmGeral().Db.ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, TIPPAR, SIGNAT) VALUES"
                             " ('001', '000010', 'Maria', 'Souza', 0, NULL, 2),"
                             " ('001', '000011', 'MARIANA', 'D''Ávila', 0, NULL, 2),"
                             " ('001', '000020', 'Marítima Cargas', NULL, 1, 'T', 2)");
    }
    void TearDown() override {
        // The callback refers to local variables of the test, which are gone by now.
        TListaEscolha::Resposta() = nullptr;
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(BuscaParceiros, KeyFoundDirectlyElseChosenByName) {
    // A key of the view's kind is taken without the list.
    int listas = 0;
    std::vector<std::string> nomes;
    std::string filtro;
    TListaEscolha::Resposta() = [&](TListaEscolha& l) {
        ++listas;
        l.Filtra(filtro);
        nomes.clear();
        for (int i = 0; i < l.gdLista->rowCount(); ++i)
            nomes.push_back(l.gdLista->item(i, 0)->text().toStdString());
        // the last row in the list's own order
        return l.Escolhe(l.gdLista->rowCount() - 1);
    };
    std::string f = "001", c = "000010";
    EXPECT_TRUE(PesquisaParceiro(f, c, true));
    EXPECT_EQ(listas, 0);
    f = "001", c = "000020";
    EXPECT_TRUE(PesquisaTransportadora(f, c));
    EXPECT_EQ(listas, 0);

    // Not a carrier, or no key: the list by the name typed, a quote being part of the name.
    struct Caso {
        bool (*Pesquisa)(std::string&, std::string&);
        const char* Chave;
        const char* Filtro;
        std::vector<std::string> Nomes;
        // Null when nothing is chosen; the key must then come back as it went in.
        const char* Escolhido;
    } casos[] = {
        {PesquisaTransportadora, "001000010", "mar", {"Marítima Cargas"}, "001000020"},
        {PesquisaIndicador, "", "mariana", {"MARIANA"}, "001000011"},
        {PesquisaIndicador, "001999999", "' OR '1'='1", {}, nullptr},
    };
    for (const Caso& k : casos) {
        f = std::string(k.Chave).substr(0, 3);
        // "001000010" splits into "001" and "000010". The empty key needs the guard because
        // substr(3) on an empty string throws.
        c = *k.Chave ? std::string(k.Chave).substr(3) : std::string();
        filtro = k.Filtro;
        listas = 0;
        const bool achou = k.Pesquisa(f, c);
        EXPECT_EQ(listas, 1) << k.Filtro;
        // Sorted because the order of the list is not what is being checked.
        std::sort(nomes.begin(), nomes.end());
        EXPECT_EQ(nomes, k.Nomes) << k.Filtro;
        EXPECT_EQ(achou, k.Escolhido != nullptr) << k.Filtro;
        EXPECT_EQ(f + c, k.Escolhido ? k.Escolhido : k.Chave) << k.Filtro;
    }

    // The full search takes the place of the list once installed.
    TBuscaParceiro antes = DefineBuscaParceiro([](TTipoBuscaParceiro t, std::string& fil, std::string& cod, bool novo) {
        fil = "002";
        cod = novo && t == TTipoBuscaParceiro::Parceiro ? "NOVO" : "OUTRO";
        return true;
    });
    f.clear(), c.clear();
    EXPECT_TRUE(PesquisaParceiro(f, c, true));
    EXPECT_EQ(f + c, "002NOVO");
    EXPECT_FALSE(DefineBuscaParceiro(antes) == nullptr);
    f.clear(), c.clear();
    // With the earlier state back the list answers again, and a filter that matches no name gives
    // false.
    filtro = "zzz";
    EXPECT_FALSE(PesquisaParceiro(f, c, false));
}

} // namespace
