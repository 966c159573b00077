// Stock counts against the test cluster: headers and items as written to KV_INV and KV_IIN, the checks before an
// item is made, the balances summed from KV_SAL, and the headers read back through the loader.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUInventarioLoadQueryDAO.h"
#include "fiscal/documents/KVUInventarioSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"
#include "shared/domain/KVUProdutoServico.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Cells of branch 001 by SEQUEN: 1 a plain product with balances in stocks 0 and 2 of branch 001 and one of branch
// 002, 2 a kit, 3 the box of 6 of a packaging group whose sold size is 1, 4 a product without balance rows.
constexpr const char* Catalogo = R"(
INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Loja Centro'), ('002', 'Loja Rio');
INSERT INTO td_mul (codtab, desmul) VALUES (0, 'Loja'), (2, 'Depósito');
INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (10, 'Embalagens', '1');
INSERT INTO kv_sub (codsub, codite, nomite, fatcon) VALUES (10, '1', 'Unidade', 1), (10, '6', 'Caixa 6', 6);
INSERT INTO kv_pro (filmat, codmat, desmat) VALUES ('001', '   10', 'Tinta'), ('001', '   20', 'Kit pintura'),
                                                   ('001', '   30', 'Parafuso'), ('001', '   40', 'Rolo');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen)
     VALUES ('001', '   10', '1', '1', '0000000001'), ('001', '   20', '1', '1', '0000000002'),
            ('001', '   30', '1', '6', '0000000003'), ('001', '   30', '1', '1', '0000000005'),
            ('001', '   40', '1', '1', '0000000004');
INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite)
     VALUES ('001', '   20', '1', '1', 1, '001', '   10', '1', '1', 2);
INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)
     VALUES ('001', '001', '   10', '1', '1', 0, 5, 1), ('001', '001', '   10', '1', '1', 2, 7.25, 2),
            ('002', '001', '   10', '1', '1', 0, 100, 50), ('001', '001', '   20', '1', '1', 0, 3, 0),
            ('001', '001', '   30', '1', '6', 0, 3, 0);
)";

// Each test runs with its own database handle, a freshly loaded catalogue, one connection and one
// writer. Tests write through the writer and check through SQL on the database handle, so stored
// rows are compared without going through the code under test.
class Inventario : public ::testing::Test {
protected:
    // The catalogue goes in before the connection opens, and the connection takes its server, name
    // and user from the same database handle, so writer and checks look at the same rows.
    void SetUp() override {
        PreparaAmbienteDocumentos();
        d.Exec(Catalogo);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetInventarioSaveDAO(con.get());
    }
    // The writer was built on the raw pointer of the connection, so it goes first; the connection
    // goes next, while the database it is attached to still exists as a member.
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // The key is the branch followed by the ten-character SEQUEN: "0000000001" becomes
    // "0010000000001", the form the error texts of the writer quote as well.
    std::unique_ptr<TProdutoServico> Produto(const std::string& pSequen) {
        return GetLojaneUtilDAO(con->Controlador())->ProdutoServicoDAO()->CodigoProduto("001" + pSequen);
    }

    // An open count of branch 001 by user 001/000007, of the stock given ("" every stock).
    std::unique_ptr<TInventario> NovoInventario(const std::string& pSequencia, const std::string& pEstoque,
                                                const std::string& pCodigoExterno) {
        // The creation moment is fixed at 02/03/2026 09:30, so the read-back can compare it as
        // text. An empty sequence leaves the numbering to the insert.
        return TInventario::NewInventario("001", pSequencia, std::make_unique<TEstoque>(pEstoque),
                                          std::make_unique<TUsuario>("001000007"),
                                          EncodeDateTime(2026, 3, 2, 9, 30, 0, 0), pCodigoExterno, "Contagem de março");
    }

    // The outcome comes back as a value, so a test can compare both type and message of a refusal.
    // A test that needs a transaction around several calls opens it itself.
    TRetorno Grava(TInventario& pInv, TEnumTipoOperacaoDAO pOperacao = TEnumTipoOperacaoDAO::todInsert) {
        TRetorno r;
        dao->PersisteInventario(pInv, pOperacao, r);
        return r;
    }

    // The argument type picks this overload for items; the result is handled as for headers.
    TRetorno Grava(TInventarioItem& pItem, TEnumTipoOperacaoDAO pOperacao = TEnumTipoOperacaoDAO::todInsert) {
        TRetorno r;
        dao->PersisteItem(pItem, pOperacao, r);
        return r;
    }

    // Members are destroyed in reverse order, so this order also releases writer, connection and
    // database in the right sequence if TearDown has not reset them.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TInventarioSaveDAO> dao;
};

// Follows one header through its states: without number, inserted, inserted again, then update and
// delete. After that come a closed header and one that fails, both in a shared transaction.
TEST_F(Inventario, HeaderWrittenOnceRefusedChangesAndReadBack) {
    auto inv = NovoInventario("", "", "EXT-1");
    // Without a sequence the key is the bare branch. The insert fills in the sequence of this same
    // object, and the key grows with it.
    EXPECT_EQ(inv->Chave, "001");
    const TRetorno r = Grava(*inv);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    ASSERT_FALSE(inv->Sequencia().empty());
    EXPECT_EQ(inv->Chave, "001" + inv->Sequencia());
    // The object now carries its number, so a second insert is recognised as a repeat and reported
    // instead of creating another header.
    EXPECT_EQ(Grava(*inv).Tipo, tfJaExiste);

    struct Caso {
        TEnumTipoOperacaoDAO Operacao;
        TEnumRetorno Tipo;
        std::string Mensagem;
    };
    // Both refusal messages quote the full key, which is known only after the insert has numbered
    // the header.
    const std::string chave = inv->Chave;
    const Caso casos[] = {
        {TEnumTipoOperacaoDAO::todUpdate, tfErro,
         "Erro ao atualizar o inventário (" + chave + "): Operação de alteração não suportada"},
        {TEnumTipoOperacaoDAO::todDelete, tfErro,
         "Erro ao excluir o inventário (" + chave + "): Operação de exclusão não suportada"},
    };
    // The header exists here, so these calls get past the existence check and meet the refusal of
    // the operation itself, which is tfErro and not tfNaoExiste.
    for (const auto& c : casos) {
        const TRetorno rc = Grava(*inv, c.Operacao);
        EXPECT_EQ(rc.Tipo, c.Tipo);
        EXPECT_EQ(rc.Mensagem, c.Mensagem);
    }
    // The sequence is padded to ten characters like a stored one, but no such row exists.
    // Existence is therefore checked before the operation: a missing header gives tfNaoExiste
    // where an existing one gives tfErro.
    auto ausente = NovoInventario("     99999", "", "EXT-X");
    EXPECT_EQ(Grava(*ausente, TEnumTipoOperacaoDAO::todUpdate).Tipo, tfNaoExiste);
    EXPECT_EQ(Grava(*ausente, TEnumTipoOperacaoDAO::todDelete).Tipo, tfNaoExiste);

    // A closed count with its closer, of stock 2; a stock key that is not a number fails inside the result and the
    // transaction goes on.
    auto fechado = NovoInventario("", "2", "EXT-2");
    // State, closer and closing moment are set on the object before its only insert, because a
    // header cannot be updated through the writer afterwards.
    fechado->SetSituacao("E");
    fechado->UsuarioEncerrante = std::make_unique<TUsuario>("001000008");
    fechado->DataEncerramento = EncodeDateTime(2026, 3, 3, 18, 0, 0, 0);
    auto invalido = NovoInventario("", "X", "EXT-3");
    // The failing header goes first on purpose. PostgreSQL refuses further statements in a
    // transaction once one has failed, so the second insert and the commit succeed only if the bad
    // key has not left the transaction aborted.
    con->StartTransaction();
    EXPECT_EQ(Grava(*invalido).Tipo, tfErro);
    ASSERT_EQ(Grava(*fechado).Tipo, tfOk);
    con->Commit();
    // COALESCE is needed because joining text with NULL gives NULL, and string_agg skips NULL: the
    // open header EXT-1, without stock or closer, would vanish from the result. EXT-3 must be
    // absent altogether.
    EXPECT_EQ(d.Texto("SELECT string_agg(codext || ':' || flgest || ':' || coalesce(codmul::text, '-') || ':' || "
                      "coalesce(filenc || codenc, '-') || ':' || coalesce(to_char(datenc, 'DD/MM HH24:MI'), '-'), ',' "
                      "ORDER BY codext) FROM kv_inv"),
              "EXT-1:A:-:-:-,EXT-2:E:2:001000008:03/03 18:00");
    EXPECT_TRUE(dao->ExisteInventario(std::string("EXT-2")));
    EXPECT_FALSE(dao->ExisteInventario(std::string("EXT-3")));

    // Read back by external code and through the loader: the same header.
    for (int via = 0; via < 2; ++via) {
        // The first pass looks the header up by external code, the second by branch and sequence;
        // the same expectations then serve both paths.
        std::unique_ptr<TInventario> lido;
        if (via == 0) {
            lido = dao->CarregaInventario("EXT-2");
        } else {
            auto load = TFabricaLojaneDAO::GetInventarioLoadDAO(con->TransacaoBancoDAO(), "001", fechado->Sequencia());
            ASSERT_EQ(load->List->Count(), 1);
            // Extract hands the header over to the local pointer, so it outlives the loader, which
            // is destroyed at the end of this block.
            lido = load->List->Extract(0);
        }
        EXPECT_EQ(lido->Chave, fechado->Chave);
        EXPECT_EQ(lido->GetSituacaoToText(), "Encerrado");
        EXPECT_EQ(lido->UsuarioCriador->Chave, "001000007");
        EXPECT_EQ(lido->UsuarioEncerrante->Chave, "001000008");
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", lido->DataCriacao), "02/03/2026 09:30");
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", lido->DataEncerramento), "03/03/2026 18:00");
        EXPECT_EQ(lido->Descricao, "Contagem de março");
        EXPECT_EQ(lido->Estoque->Chave, "2");
        EXPECT_EQ(lido->CodigoExterno, "EXT-2");
        // Both moments are compared as text down to the second, so a difference in fractions of a
        // second does not count.
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", lido->DataAtualizacao),
                  FormatDateTime("dd/mm/yyyy hh:nn:ss", fechado->DataAtualizacao));
        EXPECT_EQ(lido->ItemList.Count(), 0);
    }
    // An unknown external code raises instead of returning null. ADD_FAILURE records the failure
    // if nothing is thrown, and the test still runs on.
    try {
        dao->CarregaInventario("EXT-9");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Inventário \"EXT-9\" não encontrado: EXT-9");
    }
}

// Takes one item from creation to insert, update and read-back, then repeats the count for a
// single stock to show that sums and numbering depend on the header.
TEST_F(Inventario, ItemsNumberedCountedAndSummedFromTheBalances) {
    auto todos = NovoInventario("", "", "EXT-1");
    ASSERT_EQ(Grava(*todos).Tipo, tfOk);
    auto produto = Produto("0000000001");
    // This only builds the item, with the balances taken at this moment. It has number 0 until
    // Grava inserts it and gives it the next number of its count.
    auto item = dao->NewInventarioItem(todos.get(), produto.get(), 7.5);
    EXPECT_EQ(item->NumeroItem(), 0);
    // Every stock of branch 001, none of branch 002.
    EXPECT_EQ(item->QuantEstoque, Currency(12.25));
    // The stock is 5 + 7.25 = 12.25 and the reserved quantity 1 + 2 = 3; the rows of branch 002
    // would have added 100 and 50.
    EXPECT_EQ(item->QuantReservada, Currency(3));
    ASSERT_EQ(Grava(*item).Tipo, tfOk);
    EXPECT_EQ(item->NumeroItem(), 1);
    EXPECT_EQ(item->Chave, todos->Chave + "1");
    // The query has neither filter nor aggregate, so it is used only while KV_IIN holds a single
    // row. The three dashes together stand for CONSEG, CONTER and CONQUA being NULL, the last one
    // for CONULT.
    const std::string linha = "SELECT numite || ':' || qtdest || ':' || reserv || ':' || conpri || ':' || "
                              "coalesce(conseg::text, '-') || coalesce(conter::text, '-') || "
                              "coalesce(conqua::text, '-') || ':' || coalesce(conult::text, '-') FROM kv_iin";
    EXPECT_EQ(d.Texto(linha), "1:12.2500:3.0000:7.5000:---:-");
    EXPECT_EQ(Grava(*item).Tipo, tfJaExiste);

    // The update fills CONULT and leaves the first count at 7.5 and the balances as they were at
    // insertion.
    item->UltimaContagem = Currency(8);
    ASSERT_EQ(Grava(*item, TEnumTipoOperacaoDAO::todUpdate).Tipo, tfOk);
    EXPECT_EQ(d.Texto(linha), "1:12.2500:3.0000:7.5000:---:8.0000");
    const TRetorno exclusao = Grava(*item, TEnumTipoOperacaoDAO::todDelete);
    EXPECT_EQ(exclusao.Mensagem,
              "Erro ao excluir o item de inventário (" + item->Chave + "): Operação de exclusão de item não suportada");

    // The loaded item points to the very header passed in, so the header must outlive it.
    auto lido = dao->CarregaItem(todos.get(), produto.get());
    EXPECT_EQ(lido->NumeroItem(), 1);
    EXPECT_EQ(lido->Inventario(), todos.get());
    EXPECT_EQ(lido->Produto->Chave, produto->Chave);
    EXPECT_EQ(lido->PrimeiraContagem, Currency(7.5));
    EXPECT_EQ(lido->UltimaContagem, Currency(8));
    EXPECT_EQ(lido->QuantEstoque, Currency(12.25));
    // Product 4 exists in the catalogue but was never counted, so the message comes from the
    // missing item and not from a missing product.
    auto semItem = Produto("0000000004");
    try {
        dao->CarregaItem(todos.get(), semItem.get());
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Produto \"0010000000004\" não foi encontrado no Inventário \"EXT-1\".");
    }

    // A count of stock 2 sums that stock only; its first item is number 1 too.
    auto deposito = NovoInventario("", "2", "EXT-2");
    ASSERT_EQ(Grava(*deposito).Tipo, tfOk);
    // The same product may not be in two open counts, so EXT-1 has to be closed before product 1
    // can enter EXT-2. It is closed by SQL because the writer refuses header updates.
    d.Exec("UPDATE kv_inv SET flgest = 'E' WHERE codext = 'EXT-1'");
    auto doDeposito = dao->NewInventarioItem(deposito.get(), produto.get(), 1);
    // Only the row of stock 2 is summed: 7.25 in stock and 2 reserved, without the 5 and 1 of
    // stock 0.
    EXPECT_EQ(doDeposito->QuantEstoque, Currency(7.25));
    EXPECT_EQ(doDeposito->QuantReservada, Currency(2));
    ASSERT_EQ(Grava(*doDeposito).Tipo, tfOk);
    EXPECT_EQ(doDeposito->NumeroItem(), 1);
}

// Each case is meant to get past the checks before its own, so the message also tells which check
// came first.
TEST_F(Inventario, ItemsRefusedInThePartsOrder) {
    auto aberto = NovoInventario("", "", "EXT-1");
    ASSERT_EQ(Grava(*aberto).Tipo, tfOk);
    // This written item makes product 1 belong to another open count, which the later case for
    // EXT-2 depends on.
    auto item = dao->NewInventarioItem(aberto.get(), Produto("0000000001").get(), 2);
    ASSERT_EQ(Grava(*item).Tipo, tfOk);
    auto outro = NovoInventario("", "", "EXT-2");
    ASSERT_EQ(Grava(*outro).Tipo, tfOk);
    // This header is never stored; its state is set in memory only, so the refusal must come from
    // the object and not from a row.
    auto encerrado = NovoInventario("     99999", "", "EXT-3");
    encerrado->Situacao = TEnumSituacaoInventario::siEncerrado;
    TInventario semChave;

    struct Caso {
        // The header pointers are borrowed from the locals above. An empty Sequen means that no
        // product is passed.
        const char* Descricao;
        TInventario* Inventario;
        std::string Sequen;
        std::string Mensagem;
    };
    // The closed count is tried with no product at all, yet its state is what gets reported, so
    // the state is checked before the product. The kit and the package both have a balance of 3,
    // so their refusals cannot come from a missing balance.
    const Caso casos[] = {
        {"no count", nullptr, "0000000001", "Inventário inválido."},
        {"a count without key", &semChave, "0000000001", "Inventário inválido."},
        {"a closed count", encerrado.get(), "", "Inventário \"Encerrado\" não pode ser alterado."},
        {"no product", outro.get(), "", "Produto inválido."},
        {"a kit", outro.get(), "0000000002", "Produto é um KIT e não pode ser inserido em um inventário."},
        {"a package", outro.get(), "0000000003",
         "Produto com controle de embalagem não pode ser inserido em um inventário."},
        {"a product of another open count", outro.get(), "0000000001",
         "Produto já está cadastrado no inventário em aberto \"" + aberto->Chave + "\"."},
        {"a product without balance", outro.get(), "0000000004",
         "Saldo de estoque do produto \"0010000000004\" não encontrado."},
    };
    for (const auto& c : casos) {
        auto produto = c.Sequen.empty() ? nullptr : Produto(c.Sequen);
        try {
            dao->NewInventarioItem(c.Inventario, produto.get(), 1);
            ADD_FAILURE() << c.Descricao;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.Mensagem) << c.Descricao;
        }
    }

    // Once the other count is closed, the product may be counted again.
    d.Exec("UPDATE kv_inv SET flgest = 'E' WHERE codext = 'EXT-1'");
    // The call is the same one that was refused in the table; only the state of EXT-1 has changed,
    // so the check looks at open counts alone.
    EXPECT_NO_THROW(dao->NewInventarioItem(outro.get(), Produto("0000000001").get(), 1));

    // The item constructor accepts the general base type and checks the class at run time, so a
    // wrong parent compiles and is refused only here.
    try {
        TKorvelObject naoInventario("X");
        TInventarioItem invalido(1, &naoInventario);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Classe Inválida esperado TInventario");
    }
}

// Needs no database: the state letters and the key are worked out on the object alone.
TEST(InventarioSituacao, LettersAndTexts) {
    struct Caso {
        const char* Letra;
        const char* Lida;
        const char* Texto;
    };
    const Caso casos[] = {{"A", "A", "Aberto"}, {"E", "E", "Encerrado"}, {"C", "C", "Cancelado"}, {"X", "A", "Aberto"}};
    for (const auto& c : casos) {
        TInventario inv;
        // Starting from cancelled shows that the unknown letter "X" really sets the state to open,
        // rather than leaving the previous state in place.
        inv.Situacao = TEnumSituacaoInventario::siCancelado;
        inv.SetSituacao(c.Letra);
        EXPECT_EQ(inv.GetSituacaoToString(), c.Lida) << c.Letra;
        EXPECT_EQ(inv.GetSituacaoToText(), c.Texto) << c.Letra;
    }
    TInventario inv;
    // Each setter feeds the key: "001" and the ten-character sequence are joined with the padding
    // kept.
    inv.SetFilial("001");
    inv.SetSequencia("        12");
    EXPECT_EQ(inv.Chave, "001        12");
}

} // namespace
