// The import tables (TI_) and their control (KV_IED) against the test cluster: pending rows read with their
// creation time cut to the second, outcomes written only to rows still pending, old imported rows deleted, and
// the control rows loaded in import order and updated on their import side only.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUControleImpExpLoadQueryDAO.h"
#include "fiscal/documents/KVUControleImpExpSaveDAO.h"
#include "fiscal/documents/KVUImpInventarioDAO.h"
#include "fiscal/documents/KVUImpInventarioItemDAO.h"
#include "fiscal/documents/KVUImpRegistroDAO.h"
#include "fiscal/documents/KVUImpRomaneioDAO.h"
#include "fiscal/documents/KVUImpSeparacaoDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Rows are seeded with plain SQL through d, read or written through DAOs that work on con, and
// then checked with plain SQL again, so a DAO is not judged by its own reading. For the TI_
// tables, ConsultaPendentes yields objects, the test sets a status and perhaps a reason on them,
// and PersisteRegistro finds the row again by its key. The control rows go through a load DAO and
// a save DAO that reports in a TRetorno. Steps within a test build on each other: later checks
// count on the rows earlier steps left.
std::string Hora(TDateTime p) {
    return FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", p);
}

class ImportacaoTabelas : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Members are destroyed in reverse order, so a connection still open is dropped before the
    // database object it points to.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(ImportacaoTabelas, SeparationsPendingUpdatedOnceAndDeletedAfterTheirDays) {
    auto dao = TFabricaLojaneDAO::NewImpSeparacaoDAO(con.get());
    // Nothing has been seeded yet: each of the four queries has to answer with an empty list, not
    // with an error.
    EXPECT_TRUE(dao->ConsultaPendentes().empty());
    EXPECT_TRUE(TFabricaLojaneDAO::NewImpRomaneioDAO(con.get())->ConsultaPendentes().empty());
    EXPECT_TRUE(TFabricaLojaneDAO::NewImpInventarioDAO(con.get())->ConsultaPendentes().empty());
    EXPECT_TRUE(TFabricaLojaneDAO::NewImpInventarioItemDAO(con.get())->ConsultaPendentes().empty());

    // Two rows of one key written in the same second, a later pending row, and one of the key already in error.
    d.Exec(R"(
INSERT INTO ti_sep (codfil, sequen, datcri, contem, qtdfal, rom_codext, status)
VALUES ('001', '         7', '2026-03-02 10:00:00.400', 12, 1.5, 'ROM-9', 0),
       ('001', '         7', '2026-03-02 10:00:00.700', 12, 1.5, 'ROM-9', 0),
       ('001', '         8', '2026-03-02 11:00:00', 3, 0, NULL, 0),
       ('001', '         7', '2026-03-02 10:00:00.100', 1, 0, NULL, 2);
)");
    auto pendentes = dao->ConsultaPendentes();
    // Four rows went in and three come back, because the one with status 2 is not pending.
    ASSERT_EQ(pendentes.size(), 3u);
    // This refers to an object held by pendentes, which is reassigned further down. Whatever is
    // needed from it must be copied before that, as resultado does.
    const TImpSeparacao& primeiro = *pendentes[0];
    EXPECT_EQ(primeiro.Sequen, "         7");
    // Whichever of the two rows comes first, its .400 or .700 is gone. Both therefore carry the
    // same creation time, which lets a single outcome reach both of them below.
    EXPECT_EQ(Hora(primeiro.DataCriacao), "02/03/2026 10:00:00.000");
    EXPECT_EQ(primeiro.Contem, Currency(12));
    EXPECT_EQ(primeiro.QtdFaltas, Currency(1.5));
    EXPECT_EQ(primeiro.StatusImportacao, TEnumStatusImportacao::siImportar);
    // Without the back office's manifests the separation carries no manifest code.
    EXPECT_EQ(primeiro.CodigoExternoRomaneio, "");
    EXPECT_EQ(pendentes[2]->Sequen, "         8");

    // Built from the key fields alone, to show that the write needs no object that came from the
    // query.
    TImpSeparacao resultado;
    resultado.Filial = primeiro.Filial;
    resultado.Sequen = primeiro.Sequen;
    resultado.DataCriacao = primeiro.DataCriacao;
    resultado.StatusImportacao = TEnumStatusImportacao::siErro;
    // 290 x and ten ç make 300 characters, of which the setter keeps 255. The cut falls inside the
    // run of x, so the size in bytes here and the length in characters read from the table are
    // both 255.
    resultado.SetMotivoRejeicao(std::string(290, 'x') + "çççççççççç");
    EXPECT_EQ(resultado.MotivoRejeicao().size(), 255u);
    dao->PersisteRegistro(resultado);
    // In order of creation: the .100 row already in error keeps its missing reason (2:0), the .400
    // and .700 rows both take the outcome (2:255), and the 11:00 row is untouched (0:0). The first
    // has the same key and second as the next two, so only its status kept the write away.
    EXPECT_EQ(d.Texto("SELECT string_agg(status || ':' || coalesce(length(motrej), 0), ',' ORDER BY datcri) FROM "
                      "ti_sep"),
              "2:0,2:255,2:255,0:0");
    // No longer pending: left as it is.
    resultado.StatusImportacao = TEnumStatusImportacao::siOk;
    resultado.SetMotivoRejeicao("");
    dao->PersisteRegistro(resultado);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM ti_sep WHERE status = 1"), 0);

    // With this row in kv_fun the same query also yields the manifest code. The first read meets a
    // NULL rom_codext and must still return the row; the second must return ROM-3. No ti_rom row
    // has that code, so it comes from the separation itself.
    d.Exec("INSERT INTO kv_fun (nomfun) VALUES ('TI_ROM')");
    pendentes = dao->ConsultaPendentes();
    ASSERT_EQ(pendentes.size(), 1u);
    d.Exec("UPDATE ti_sep SET rom_codext = 'ROM-3' WHERE sequen = '         8'");
    EXPECT_EQ(dao->ConsultaPendentes()[0]->CodigoExternoRomaneio, "ROM-3");

    // Imported three days ago goes; imported yesterday, in error three days ago and pending stay.
    d.Exec(R"(
UPDATE ti_sep SET status = 2, datimp = add_day(agora(), -3) WHERE sequen = '         7';
INSERT INTO ti_sep (codfil, sequen, datcri, status, datimp)
VALUES ('002', '         1', agora(), 1, add_day(agora(), -3)), ('002', '         2', agora(), 1, add_day(agora(), -1));
)");
    dao->ExcluiRegistrosImportados(2);
    // Each piece is branch, trimmed sequence and status, so 0017:2 is sequence 7 of branch 001 in
    // error. Of six rows only sequence 1 of branch 002 is gone: imported, and three days old
    // against a limit of 2.
    EXPECT_EQ(d.Texto("SELECT string_agg(codfil || trim(sequen) || ':' || status, ',' ORDER BY codfil, sequen, "
                      "datcri) FROM ti_sep"),
              "0017:2,0017:2,0017:2,0018:0,0022:1");
}

// Each table seeded with two rows holds a pair that differs in little more than its code, so a
// write matching on too few columns would change both and show in the final texts.
TEST_F(ImportacaoTabelas, ManifestsCountsAndCountItemsByTheirOwnKeys) {
    d.Exec(R"(
INSERT INTO ti_rom (codfil, codext, datcri, filmot, codmot, placa, flgest)
VALUES ('001', 'ROM-1', '2026-03-02 08:00:00.250', '001', '000010', 'ABC1D23', 'A'),
       ('001', 'ROM-2', '2026-03-02 08:00:00.250', '001', '000011', 'XYZ9K88', 'A');
INSERT INTO ti_inv (codext, codfil, apeusu, datcri, desinv, desest)
VALUES ('INV-1', '001', 'ANA', '2026-03-02 09:00:00.900', 'Contagem geral', 'Loja');
INSERT INTO ti_iin (inv_codext, gra_codext, gra_refuni, qtdcon, datcri)
VALUES ('INV-1', 'EXT-1', NULL, 7.5, '2026-03-02 09:00:01'), ('INV-1', NULL, 'REF-2', 2, '2026-03-02 09:00:01');
)");
    auto romaneios = TFabricaLojaneDAO::NewImpRomaneioDAO(con.get());
    auto roms = romaneios->ConsultaPendentes();
    ASSERT_EQ(roms.size(), 2u);
    EXPECT_EQ(roms[1]->CodigoExterno, "ROM-2");
    EXPECT_EQ(roms[1]->CodigoMotorista, "000011");
    EXPECT_EQ(roms[1]->Placa, "XYZ9K88");
    EXPECT_EQ(roms[1]->SituacaoRomaneio, "A");
    roms[1]->StatusImportacao = TEnumStatusImportacao::siOk;
    roms[1]->DataImportacao = EncodeDateTime(2026, 3, 2, 12, 0, 0, 0);
    // ROM-1 has the same branch and creation time, so the external code alone keeps this write off
    // it.
    romaneios->PersisteRegistro(*roms[1]);

    auto inventarios = TFabricaLojaneDAO::NewImpInventarioDAO(con.get());
    auto invs = inventarios->ConsultaPendentes();
    ASSERT_EQ(invs.size(), 1u);
    EXPECT_EQ(invs[0]->Usuario, "ANA");
    EXPECT_EQ(invs[0]->Descricao, "Contagem geral");
    EXPECT_EQ(invs[0]->SubEstoque, "Loja");
    invs[0]->StatusImportacao = TEnumStatusImportacao::siOk;
    inventarios->PersisteRegistro(*invs[0]);

    auto itens = TFabricaLojaneDAO::NewImpInventarioItemDAO(con.get());
    auto iins = itens->ConsultaPendentes();
    ASSERT_EQ(iins.size(), 2u);
    EXPECT_EQ(iins[0]->CodExternoProduto, "EXT-1");
    EXPECT_EQ(iins[0]->QuantidadeContada, Currency(7.5));
    EXPECT_EQ(iins[1]->CodExternoProduto, "");
    EXPECT_EQ(iins[1]->RefUnicaProduto, "REF-2");
    // Each row is found with the code it leaves empty.
    iins[0]->StatusImportacao = TEnumStatusImportacao::siErro;
    iins[0]->SetMotivoRejeicao("Produto não encontrado");
    itens->PersisteRegistro(*iins[0]);
    iins[1]->StatusImportacao = TEnumStatusImportacao::siOk;
    itens->PersisteRegistro(*iins[1]);

    // ROM-2:1:12:00 reads as code, status and import time, the last being the noon set on the
    // object. ROM-1 stays pending, and its dash stands for a NULL time.
    EXPECT_EQ(d.Texto("SELECT string_agg(codext || ':' || status || ':' || coalesce(to_char(datimp, 'HH24:MI'), "
                      "'-'), ',' ORDER BY codext) FROM ti_rom"),
              "ROM-1:0:-,ROM-2:1:12:00");
    EXPECT_EQ(d.Inteiro("SELECT status FROM ti_inv"), 1);
    // Ordered by quantity, so REF-2 with 2 comes before EXT-1 with 7.5. The dash shows that an
    // item written without a reason has NULL there, not an empty text.
    EXPECT_EQ(d.Texto("SELECT string_agg(coalesce(gra_codext, gra_refuni) || ':' || status || ':' || "
                      "coalesce(motrej, '-'), ',' ORDER BY qtdcon) FROM ti_iin"),
              "REF-2:1:-,EXT-1:2:Produto não encontrado");
}

TEST_F(ImportacaoTabelas, AStoredStatusOutsideTheEnumerationIsRefused) {
    TDbQuery q(con->Conn());
    // Literal columns under the names of the import columns let LeImportacao be tried alone, with
    // a status of 5 and no table behind it.
    q.SQL().Add("SELECT agora() AS DATCRI, 5 AS STATUS, NULL AS MOTREJ, NULL AS DATIMP");
    q.Open();
    TImpSeparacao r;
    try {
        LeImportacao(r, q);
        // Reached only when no exception came. It records the failure without throwing, so the
        // handler below sees nothing but errors of the reading.
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Opção inválida para TEnumStatusImportacao.");
    }
}

TEST_F(ImportacaoTabelas, ControlRowsInImportOrderAndTheirImportSideWritten) {
    // The table is emptied first, so the count and the order below depend on these five rows
    // alone.
    d.Exec(R"(
DELETE FROM kv_ied;
INSERT INTO kv_ied (tabela, import, export, inclui, exclui, altera, mantem, ultimp, ultexp, qtdimp, qtdexp, totimp,
                    totexp, cntimp, cntexp, dialim)
VALUES ('IIN', 'T', 'F', 'T', 'F', 'T', 'F', NULL, NULL, 0, 0, 0, 0, 0, 0, 5),
       ('SEP', 'T', 'T', 'T', 'T', 'F', 'T', '2026-03-01 10:00:00', '2026-03-01 11:00:00', 4, 6, 40, 60,
        3, 7, 10),
       ('CLI', 'T', 'T', 'T', 'T', 'T', 'T', NULL, NULL, 0, 0, 0, 0, 0, 0, 1),
       ('ROM', 'T', 'F', 'F', 'F', 'F', 'F', NULL, NULL, 9000000000, 0, 0, 0, 0, 0, 2),
       ('INV', 'T', 'F', 'F', 'F', 'F', 'F', NULL, NULL, 0, 0, 0, 0, 0, 0, 3);
)");
    auto load = TFabricaLojaneDAO::GetControleImpExpLoadDAO(con->TransacaoBancoDAO());
    ASSERT_EQ(load->List->Count(), 4);
    std::string ordem;
    for (const auto& c : *load->List)
        ordem += c->Tabela() + ":" + c->Descricao() + ";";
    // The rows went in as IIN, SEP, CLI, ROM, INV, and the expected order is neither that nor the
    // alphabetical one. CLI is left out although its import flag is on.
    EXPECT_EQ(ordem, "ROM:romaneios;SEP:separações de mercadorias;INV:inventários;IIN:itens dos inventários;");
    // Nine thousand million does not fit in 32 bits, so the quantity has to stay 64 bits wide from
    // column to field.
    EXPECT_EQ(load->List->Items(0)->QuantUltimaImportacao, 9000000000LL);
    // The pointer leads into the loaded list: load must outlive it, and the changes made below
    // alter the listed object itself.
    TControleImpExp* sep = load->List->GetPelaChave(Variant("SEP"));
    ASSERT_NE(sep, nullptr);
    EXPECT_TRUE(sep->Exporta);
    EXPECT_FALSE(sep->Altera);
    EXPECT_TRUE(sep->MantemDadosImportados);
    EXPECT_EQ(sep->ContadorExportacao, 7);
    EXPECT_EQ(sep->DiaLimite, 10);
    TControleImpExp outra;
    outra.SetTabela("CLI");
    // A table without a description of its own answers with its code.
    EXPECT_EQ(outra.Descricao(), "CLI");

    auto save = TFabricaLojaneDAO::GetControleImpExpSaveDAO(con->TransacaoBancoDAO());
    TRetorno r;
    // Operacao has not been set yet, and the message shows that a new save DAO starts on
    // insertion. The refusal arrives in r, not as an exception.
    save->PersisteControleImpExp(*sep, r);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao inserir o controle de importação e exportação \"SEP\": Operação de inserção não "
                          "suportada");
    save->Operacao = TEnumTipoOperacaoDAO::todDelete;
    save->PersisteControleImpExp(*sep, r);
    EXPECT_EQ(r.Mensagem, "Erro ao excluir o controle de importação e exportação \"SEP\": Operação de exclusão não "
                          "suportada");

    save->Operacao = TEnumTipoOperacaoDAO::todUpdate;
    sep->Altera = true;
    sep->Exporta = false;
    sep->UltimaImportacao = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    sep->QuantUltimaImportacao = 5;
    sep->QuantTotalImportacao = 45;
    sep->ContadorImportacao = 4;
    sep->DiaLimite = 15;
    sep->UltimaExportacao = EncodeDateTime(2026, 3, 2, 11, 0, 0, 0);
    sep->QuantUltimaExportacao = 99;
    sep->QuantTotalExportacao = 99;
    sep->ContadorExportacao = 99;
    // The same r has just carried two refusals, so tfOk here also shows that a successful call
    // replaces the earlier outcome.
    save->PersisteControleImpExp(*sep, r);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // TFTTTT is import, export, inclui, exclui, altera and mantem: the export flag is written
    // along with the others. Only the export time and figures keep their seeded values (01/03 11,
    // 6, 60, 7) against the 99s set on the object.
    EXPECT_EQ(d.Texto("SELECT import || export || inclui || exclui || altera || mantem || ' ' || "
                      "to_char(ultimp, 'DD/MM HH24') || ' ' || qtdimp || ' ' || totimp || ' ' || cntimp || ' ' || "
                      "dialim || ' ' || to_char(ultexp, 'DD/MM HH24') || ' ' || qtdexp || ' ' || totexp || ' ' || "
                      "cntexp FROM kv_ied WHERE tabela = 'SEP'"),
              "TFTTTT 02/03 10 5 45 4 15 01/03 11 6 60 7");

    TControleImpExp ausente;
    ausente.SetTabela("XYZ");
    // Operacao is still todUpdate. An update that finds no row for the code is reported as
    // tfNaoExiste, apart from tfErro.
    save->PersisteControleImpExp(ausente, r);
    EXPECT_EQ(r.Tipo, tfNaoExiste);
}

} // namespace
