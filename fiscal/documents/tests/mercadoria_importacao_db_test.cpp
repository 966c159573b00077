// Receiving imported goods, the stored import-declaration files and the stocks by description, against the test
// cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUArquivoDIDAO.h"
#include "fiscal/documents/KVUEstoqueDAO.h"
#include "fiscal/documents/KVUReceberMercadoriaImportacaoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Import invoice 100 of series "1" with two items in transit, one of them a cancelled movement, and one already
// received; sale invoice 200; invoices 300 and 400 of the import nature, cancelled ("C") and of an unknown state
// ("X"), each with an item in transit.
constexpr const char* Notas = R"(
INSERT INTO td_nat (codtab, nature, tipnat) VALUES (1, 'Importação', 'I'), (2, 'Venda', 'V');
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, flgest, codnat)
     VALUES ('001', '         1', '001', '1', '   100', 'A', 1), ('001', '         2', '001', '1', '   200', 'Q', 2),
            ('001', '         3', '001', '1', '   300', 'C', 1), ('001', '         4', '001', '1', '   400', 'X', 1);
INSERT INTO kv_ive (codfil, sequen, numite, sitmov, traimp)
     VALUES ('001', '         1', 1, 'N', '1'), ('001', '         1', 2, 'C', '1'), ('001', '         1', 3, 'N', '2'),
            ('001', '         2', 1, 'N', '1'), ('001', '         3', 1, 'N', '1'), ('001', '         4', 1, 'N', '1');
)";

// Holds a database with the shared records plus the invoices above, and a connection to it. Each
// test creates the data access objects it needs as locals, so they are gone before TearDown closes
// the connection.
class MercadoriaImportacao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        d.Exec(Notas);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Shows the whole table as one text, so an item changed by mistake is noticed too. "1.1:1"
    // reads as invoice 1, item 1, in transit; a final 2 means received. The padding of SEQUEN is
    // trimmed for reading only.
    std::string Transito() {
        return d.Texto("SELECT string_agg(trim(sequen) || '.' || numite || ':' || traimp, ',' ORDER BY sequen, numite) "
                       "FROM kv_ive");
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(MercadoriaImportacao, ReceivedOnceAndRefusedForOtherInvoices) {
    auto dao = TFabricaLojaneDAO::GetReceberMercadoriaImportacaoSaveDAO(con.get());
    // Item 1.2 is in transit with a cancelled movement, and 1.3 has been received before; neither
    // may change later.
    const std::string antes = "1.1:1,1.2:1,1.3:2,2.1:1,3.1:1,4.1:1";
    ASSERT_EQ(Transito(), antes);

    // The transaction belongs to the caller: both calls run inside it, and the rows are compared
    // after the commit.
    con->StartTransaction();
    TRetorno r = dao->ReceberMercadoriaImportacao("001", "001", "1", "   100");
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "OK");
    // The second call finds nothing left to receive on this invoice and still answers OK, so
    // repeating it does no harm.
    r = dao->ReceberMercadoriaImportacao("001", "001", "1", "   100");
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "OK");
    con->Commit();
    // Only 1.1 goes from 1 to 2. The cancelled movement 1.2 stays in transit, and so do the items
    // of the other invoices.
    const std::string depois = "1.1:2,1.2:1,1.3:2,2.1:1,3.1:1,4.1:1";
    EXPECT_EQ(Transito(), depois);

    struct Caso {
        const char* Numero;
        std::string Mensagem;
    };
    // Invoice 400 has the state "X" and gets the same refusal as the cancelled 300, so an unknown
    // state is not taken as valid. The number is quoted with its padding, hence the run of blanks
    // before 999.
    const Caso casos[] = {
        {"   200", "**ABORTE** Nota informada não é de importação"},
        {"   300", "**ABORTE** Nota informada encontra-se cancelada"},
        {"   400", "**ABORTE** Nota informada encontra-se cancelada"},
        {"   999", "**ABORTE** Nota não encontrada: Filial: 001 ECF: 001 Série: 1 Número:    999"},
    };
    // All refusals share one transaction. They come back as results and not as exceptions, and the
    // next lookup still works after each; the unchanged text after the commit shows that none of
    // them wrote anything.
    con->StartTransaction();
    for (const auto& c : casos) {
        r = dao->ReceberMercadoriaImportacao("001", "001", "1", c.Numero);
        EXPECT_EQ(r.Tipo, tfErro) << c.Numero;
        EXPECT_EQ(r.Mensagem, c.Mensagem) << c.Numero;
    }
    con->Commit();
    EXPECT_EQ(Transito(), depois);
}

TEST_F(MercadoriaImportacao, DIFilesAndStocksByDescription) {
    // Two stocks share the description "Depósito" and differ in MULATI, which makes the lookup
    // below choose. The one expected back also has NULL in SUGEST and MULWEB, so NULL there must
    // not stop the loading.
    d.Exec(R"(
INSERT INTO kv_loi (codfil, sequen, datinc, xmldoc, md5xml, arqxml)
     VALUES ('001', '         5', '2026-03-02 10:30:00', '<DI><nDI>2612345678</nDI></DI>',
             '0cc175b9c0f1b6a831c399e269772661', 'DI2612345678.xml');
INSERT INTO td_mul (codtab, desmul, mulati, sugest, mulweb) VALUES (0, 'Loja', 'T', 'T', 'F'), (3, 'Depósito', 'T', NULL, NULL),
                                                                   (4, 'Depósito', 'F', NULL, NULL);
)");
    auto arquivos = TFabricaLojaneDAO::GetArquivoDI(con.get());
    // The sequence is passed in its ten-character form, and the key of the file is the branch
    // followed by it unchanged.
    auto arq = arquivos->carregaArquivoDI("001", "         5");
    ASSERT_NE(arq, nullptr);
    EXPECT_EQ(arq->Chave, "001         5");
    EXPECT_EQ(arq->Codfil, "001");
    EXPECT_EQ(arq->Sequen, "         5");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", arq->Datinc), "02/03/2026 10:30");
    EXPECT_EQ(arq->XmlDoc, "<DI><nDI>2612345678</nDI></DI>");
    EXPECT_EQ(arq->Md5Xml, "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(arq->ArqXml, "DI2612345678.xml");
    // A missing file gives a null pointer, so callers must test for it; the stock lookup below
    // raises instead.
    EXPECT_EQ(arquivos->carregaArquivoDI("001", "         6"), nullptr);

    auto estoques = TFabricaLojaneDAO::NewEstoque(con.get());
    auto deposito = estoques->ConsultaEstoquePelaDescricao("Depósito");
    // Stock 4 has the same description but "F" in MULATI, so key 3 is the only right answer.
    EXPECT_EQ(deposito->Chave, "3");
    EXPECT_EQ(deposito->Descricao, "Depósito");
    try {
        estoques->ConsultaEstoquePelaDescricao("Vitrine");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Estoque \"Vitrine\" não encontrado.");
    }
}

} // namespace
