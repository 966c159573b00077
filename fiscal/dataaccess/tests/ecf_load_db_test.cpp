/*
 * Loads fiscal printers from TD_ECF through TECFLoadQueryDAO and checks which rows are picked and
 * how their columns become object fields. The fixture opens a test database, inserts five printers
 * and lends its transaction to the loader. The load runs inside the loader's constructor, so a
 * test changes rows first, builds the loader next and then reads its List.
 */
#include "fiscal/dataaccess/KVUEcfLoadDAO.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace korvel::test;

class EcfLoad : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestConnection(conn, db);
        conn.ExecSQL("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF, VQ7T_HOMOL, ECFTIP, MARECF, MODECF, VSWECF, "
                     "DSWECF, CODMOD, CODFAB, ECFMFA, ARRTRU) VALUES "
                     "(1, '001', '002', 'BE0000000000000001', 'T', 'ECF-IF', 'MARCA', 'MOD 1', '010203', "
                     "TIMESTAMP '2024-05-06 07:08:09', '03', 'MF', 'A', 'A'), "
                     "(2, '001', '003', 'BE-0002', 'F', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T'), "
                     "(3, '002', '001', 'BE/0003', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                     "(4, '002', '002', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                     "(5, '003', '001', 'BE0000000000000005', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                     "NULL)");
    }

    // The order of these members matters: the transaction keeps a pointer to the connection, so it
    // is declared after it and destroyed before it.
    PgTestDatabase db;
    TDbConnection conn;
    TTransacaoBancoDAO transacao{&conn};
};

TEST_F(EcfLoad, OnePrinterOfABranchWithEveryColumn) {
    TECFLoadQueryDAO dao("001", &transacao, "002");
    ASSERT_EQ(dao.List->Count(), 1);
    const TECF& e = *dao.List->Items(0);
    EXPECT_EQ(e.Chave, "001002");
    EXPECT_EQ(e.Filial, "001");
    EXPECT_EQ(e.Numero, "002");
    EXPECT_TRUE(e.EmHomologacao);
    EXPECT_EQ(e.NumeroFabricacao, "BE0000000000000001");
    EXPECT_EQ(e.Tipo, "ECF-IF");
    EXPECT_EQ(e.Marca(), "MARCA");
    EXPECT_EQ(e.Modelo, "MOD 1");
    EXPECT_EQ(e.VersaoSoftware, "010203");
    EXPECT_EQ(e.DataSoftware, EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
    EXPECT_EQ(e.CodigoModelo, "03");
    EXPECT_EQ(e.CodigoFabricante, "MF");
    EXPECT_EQ(e.MFAdicional, "A");
    EXPECT_EQ(e.ArredondaTrunca, TEnumECFArredondaTrunca::TEnumECFArredondaTruncaArredonda);
    EXPECT_EQ(e.Portador, nullptr);

    // The two flag columns read 'T' differently: in VQ7T_HOMOL it means true, in ARRTRU it means
    // truncate. Printer 003 holds 'F' and 'T', which gives false and Trunca.
    TECFLoadQueryDAO outra("001", &transacao, "003");
    ASSERT_EQ(outra.List->Count(), 1);
    EXPECT_FALSE(outra.List->Items(0)->EmHomologacao);
    EXPECT_EQ(outra.List->Items(0)->ArredondaTrunca, TEnumECFArredondaTrunca::TEnumECFArredondaTruncaTrunca);

    // A printer that isn't there gives an empty list, not an error.
    TECFLoadQueryDAO nenhuma("001", &transacao, "009");
    EXPECT_EQ(nenhuma.List->Count(), 0);
}

// With a blank branch the printer number is ignored too: "002" is passed, yet 003001 is listed.
// Rows whose serial is null or holds '-' or '/' drop out, which leaves rows 1 and 5 of the five.
TEST_F(EcfLoad, BlankBranchListsPlainSerialsOnly) {
    TECFLoadQueryDAO dao("   ", &transacao, "002");
    std::vector<std::string> chaves;
    for (const auto& e : *dao.List)
        chaves.push_back(e->Chave);
    // Sorting keeps the check free of the order in which the rows were loaded.
    std::sort(chaves.begin(), chaves.end());
    EXPECT_EQ(chaves, (std::vector<std::string>{"001002", "003001"}));
    // Row 5 has a null ARRTRU and must give the Nulo value; either position is accepted, since no
    // order is assumed.
    EXPECT_EQ(dao.List->Items(0)->ArredondaTrunca == TEnumECFArredondaTrunca::TEnumECFArredondaTruncaNulo ||
                  dao.List->Items(1)->ArredondaTrunca == TEnumECFArredondaTrunca::TEnumECFArredondaTruncaNulo,
              true);
}

TEST_F(EcfLoad, UnknownRoundingCodeFailsTheLoad) {
    conn.ExecSQL("UPDATE TD_ECF SET ARRTRU = 'X' WHERE CODTAB = 1");
    try {
        TECFLoadQueryDAO dao("001", &transacao, "002");
        // Reached only if the constructor accepts the code 'X' instead of throwing.
        ADD_FAILURE() << "carregou ARRTRU inválido";
    } catch (const EEnumeradorInvalido& e) {
        EXPECT_EQ(std::string(e.what()), "Valor de enumerador \"X\" inválido para TEnumECFArredondaTrunca.");
    }
}

} // namespace

// The stored brand has 25 characters, 24 plus the appended 'S', and Marca() gives back the first
// 20.
TEST_F(EcfLoad, BrandIsCutToTwentyCharacters) {
    conn.ExecSQL("UPDATE TD_ECF SET MARECF = 'FABRICANTE DE IMPRESSORA' || 'S' WHERE CODTAB = 1");
    TECFLoadQueryDAO dao("001", &transacao, "002");
    ASSERT_EQ(dao.List->Count(), 1);
    EXPECT_EQ(dao.List->Items(0)->Marca(), "FABRICANTE DE IMPRES");
}
