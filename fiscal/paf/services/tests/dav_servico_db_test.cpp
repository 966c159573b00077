/*
 * Checks the issued-DAV report and the print of a single DAV from database to file: each test
 * seeds rows with SQL, calls TServicoDAVFiscora, and compares the bytes of the file or the text of
 * the exception. DAVFiscora builds the environment, database, connection and service, in that
 * order, and ImpressaoDAV adds one richly filled order on top. Output files and temporary files go
 * to separate folders, so the print tests can also check what is left behind. Files are read in
 * binary because line ends and single-byte characters are part of the expected result.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/paf/services/KVDDAVFiscora.h"
#include "fiscal/paf/services/KVUServicoDAVFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/system/KVUSobreLojane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using korvel::test::DaoTestDatabase;

// Returns a marker when nothing is thrown, so a missing error shows up as a failed text
// comparison. Only Exception is caught; any other type escapes and fails the test by itself.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

// A file that cannot be opened reads as an empty string, so a missing file appears as a content
// mismatch and not as an error here.
std::string LeArquivo(const std::string& pCaminho) {
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lines of a CR LF file; every line, the last one included, must end in CR LF.
std::vector<std::string> Linhas(const std::string& pBytes) {
    // Empty lines are kept: "a\r\n\r\n" gives "a" and "". Empty input gives no lines and passes
    // the check below.
    std::vector<std::string> linhas;
    size_t inicio = 0;
    for (size_t fim; (fim = pBytes.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
        linhas.push_back(pBytes.substr(inicio, fim - inicio));
    EXPECT_EQ(inicio, pBytes.size()) << "texto depois da última quebra de linha";
    return linhas;
}

std::string Referencia(const std::string& pNome) {
    return LeArquivo(std::string(KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/") + pNome);
}

// The files in a folder, by name.
std::vector<std::string> Arquivos(const std::string& pPasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pPasta))
        nomes.push_back(e.path().filename().string());
    // The directory iterator promises no order, so the names are sorted before tests compare them
    // with a fixed list.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The codcli values are padded with spaces to six characters, and the orders inserted later must
// use the same padded form to find their client.
const char* const Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil) VALUES ('001', 'SP', 0, '3550308', '11222333000181'),
       ('002', 'SP', 0, '3550308', '11222333000262');
INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip)
     VALUES ('001', '     1', 'Ana Maria', 'Souza', '12345678909', 0),
            ('001', '     2', 'Comercial Lima', NULL, '11222333000181', 1);
)";

class DAVFiscora : public ::testing::Test {
protected:
    void SetUp() override {
        // The TSobreLojane state outlives a single test, so it is restored both before and after
        // each one to keep tests independent of their order.
        TSobreLojane::Restaura();
        ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
        ::setenv("TMPDIR", tmp.Path().c_str(), 1);
        // The environment variables are set before the database, the connection and the service
        // are created, so none of them starts with the previous values.
        d = std::make_unique<DaoTestDatabase>();
        d->Exec(Cadastro);
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d->Servidor(), d->db.Name(), d->db.User(), "");
        servico = std::make_unique<TServicoDAVFiscora>(nullptr, nullptr, lojane.get(), nullptr);
    }
    void TearDown() override {
        // The service goes first, while the environment it was created under is still in place.
        servico.reset();
        ::unsetenv("TMPDIR");
        ::unsetenv(VariavelConfiguracaoFiscora);
        TSobreLojane::Restaura();
    }

    // A DAV of branch 001 with one item, whose sale COO is pCOOVenda.
    void DAV(const std::string& pTipo, const std::string& pNumero, const std::string& pTotal,
             const std::string& pEmissao, const std::string& pCOO, const std::string& pCOOVenda) {
        // An empty COO becomes SQL NULL and any other value a quoted string, which is how the
        // tests say that a DAV has no issue or sale coupon.
        auto texto = [](const std::string& s) { return s.empty() ? std::string("NULL") : "'" + s + "'"; };
        d->Exec("INSERT INTO kv_orc (codfil, tipped, numped, flgest, ped_em, vlrtot, cooorc, filcli, codcli, aprova,"
                " aprcli, tipent) VALUES ('001', '" +
                pTipo + "', '" + pNumero + "', 'A', '" + pEmissao + "', " + pTotal + ", " + texto(pCOO) +
                ", '001', '     1', 'A', '1', '0')");
        d->Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite,"
                " cooven) VALUES ('001', '" +
                pTipo + "', '" + pNumero + "', 1, '001', '   10', '1', '1', 1, " + pTotal + ", " + texto(pCOOVenda) +
                ")");
    }

    // The default period is the single day 5 March 2016. Each call uses the same file name, so the
    // returned text is the only copy a test should keep between calls.
    std::string Emitidos(TEnumTipoPedido pTipo, int pColunas, TDateTime pInicio = EncodeDate(2016, 3, 5),
                         TDateTime pFim = EncodeDate(2016, 3, 5)) {
        const std::string arquivo = dir.Path() + "emitidos.txt";
        servico->Gera_DAVEmitidos("001", pInicio, pFim, pTipo, pColunas, arquivo);
        return LeArquivo(arquivo);
    }

    // TMPDIR points at this folder, while the tests' requested outputs go to dir. Keeping them
    // apart lets a print test assert that this one ends empty.
    TTempDirectory tmp;
    TTempDirectory dir;
    // Members are destroyed in reverse order, so the database outlives the connection, and the
    // connection outlives the service holding a raw pointer to it.
    std::unique_ptr<DaoTestDatabase> d;
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
    std::unique_ptr<TServicoDAVFiscora> servico;
};

TEST_F(DAVFiscora, IssuedDavsAtFortyColumnsEqualTheCheckedInFile) {
    DAV("O", "00000123", "1234.50", "2016-03-05 10:00:00", "10", "15");
    EXPECT_EQ(Emitidos(TEnumTipoPedido::tpDAV, 40), Referencia("dav_emitidos_40.txt"));
}

TEST_F(DAVFiscora, IssuedDavLinesInOneOrTwoLinesNeverCut) {
    // The three orders cover both coupons present, both absent, and only the sale coupon present,
    // the last with an amount too long for the one-line layout.
    DAV("O", "00000123", "1234.50", "2016-03-05 10:00:00", "10", "15");
    DAV("O", "00000124", "9.9", "2016-03-05 11:00:00", "", "");
    DAV("O", "00000125", "123456789.25", "2016-03-05 12:00:00", "", "7");
    // At 60 columns a DAV normally takes one line, and one without coupons simply ends after the
    // date. The order of 123456789,25 does not fit and moves to the two-line form, where absent
    // coupons are written as 000000. At 39 every DAV takes two lines.
    const struct {
        int Colunas;
        std::vector<std::string> Davs;
    } casos[] = {
        {60,
         {"0000000123 ORCAMENTO  1234,50 05/03/2016 000010 000015", "0000000124 ORCAMENTO     9,90 05/03/2016",
          "0000000125 ORCAMENTO     123456789,25", "05/03/2016  000000 000007"}},
        {39,
         {"0000000123 ORCAMENTO          1234,50", "05/03/2016  000010 000015", "0000000124 ORCAMENTO             9,90",
          "05/03/2016  000000 000000", "0000000125 ORCAMENTO     123456789,25", "05/03/2016  000000 000007"}},
        // A width narrower than the fixed fields still writes every character.
        {10,
         {"0000000123 ORCAMENTO          1234,50", "05/03/2016  000010 000015", "0000000124 ORCAMENTO             9,90",
          "05/03/2016  000000 000000", "0000000125 ORCAMENTO     123456789,25", "05/03/2016  000000 000007"}},
    };
    for (const auto& c : casos) {
        const auto linhas = Linhas(Emitidos(TEnumTipoPedido::tpDAV, c.Colunas));
        // Five heading lines come before the DAVs: a rule, three lines of headings and another
        // rule. The count is asserted, not just expected, because the indexing below needs those
        // lines to exist.
        ASSERT_EQ(linhas.size(), 5 + c.Davs.size()) << c.Colunas;
        EXPECT_EQ(linhas[0], std::string(c.Colunas, '_'));
        EXPECT_EQ(linhas[4], std::string(c.Colunas, '_'));
        EXPECT_EQ(std::vector<std::string>(linhas.begin() + 5, linhas.end()), c.Davs) << c.Colunas;
    }
}

TEST_F(DAVFiscora, IssuedDavHeadingsByKind) {
    DAV("O", "00000123", "1234.50", "2016-03-05 10:00:00", "10", "15");
    DAV("S", "00000200", "50", "2016-03-05 10:30:00", "11", "");
    DAV("P", "00000300", "70", "2016-03-05 10:40:00", "", "");

    // Widths 48 and 47 lie on either side of a layout change: the number starts after 12 spaces at
    // 48 and after 7 at 47. Both DAV-OS layouts leave out the date and the coupons.
    auto os = Linhas(Emitidos(TEnumTipoPedido::tpDAVOS, 48));
    EXPECT_EQ(os, (std::vector<std::string>{std::string(48, '_'), "                  DAV-OS EMITIDOS",
                                            "            Numero       VL. Total(R$)    ", std::string(48, '_'),
                                            "            0000000200             50,00"}));
    os = Linhas(Emitidos(TEnumTipoPedido::tpDAVOS, 47));
    EXPECT_EQ(os, (std::vector<std::string>{std::string(47, '_'), "            DAV-OS EMITIDOS",
                                            "       Numero      VL. Total(R$)", std::string(47, '_'),
                                            "       0000000200            50,00"}));

    // The pre-sale lies inside the period, yet asking for that kind writes only the two rules,
    // with no headings and no order lines.
    EXPECT_EQ(Emitidos(TEnumTipoPedido::tpPrevenda, 40), std::string(40, '_') + "\r\n" + std::string(40, '_') + "\r\n");

    // Any other kind lists DAVs and DAV-OS together, each under its own name; pre-sales never.
    const auto todos = Linhas(Emitidos(TEnumTipoPedido::tpDAVNulo, 60));
    EXPECT_EQ(std::vector<std::string>(todos.begin() + 1, todos.begin() + 4),
              (std::vector<std::string>{"                        DAV EMITIDOS                        ",
                                        "Numero Titulo VL. Total(R$)", "Emissao COO Imp. COO CF."}));
    // The second order has issue coupon 11 and no sale coupon, hence 000011 000000: one coupon is
    // enough to print both fields.
    EXPECT_EQ(std::vector<std::string>(todos.begin() + 5, todos.end()),
              (std::vector<std::string>{"0000000123 ORCAMENTO  1234,50 05/03/2016 000010 000015",
                                        "0000000200 ORD. SERV    50,00 05/03/2016 000011 000000"}));
}

TEST_F(DAVFiscora, IssuedDavsOfWholeDaysAndTheirErrors) {
    // The four orders sit just before and just inside each end of the period of 5 to 6 March, so a
    // bound off by a fraction of a second changes the result.
    DAV("O", "00000001", "1", "2016-03-04 23:59:59.9", "", "");
    DAV("O", "00000002", "2", "2016-03-05 00:00:00", "", "");
    DAV("O", "00000003", "3", "2016-03-06 23:59:59.5", "", "");
    DAV("O", "00000004", "4", "2016-03-07 00:00:00", "", "");
    // The start carries 0.75 of a day, 18:00, but the order of 00:00 that day is still listed: the
    // time part is ignored. The end date likewise covers its whole day, up to the order at
    // 23:59:59.5.
    const auto linhas =
        Linhas(Emitidos(TEnumTipoPedido::tpDAV, 60, EncodeDate(2016, 3, 5) + 0.75, EncodeDate(2016, 3, 6)));
    ASSERT_EQ(linhas.size(), 7u);
    EXPECT_EQ(linhas[5].substr(0, 10), "0000000002");
    EXPECT_EQ(linhas[6].substr(0, 10), "0000000003");

    const std::string arquivo = dir.Path() + "erro.txt";
    const TDateTime dia = EncodeDate(2016, 3, 5);
    // A zero date at either end, a blank branch and a blank path are each refused with the same
    // message. The check after them shows that refusal comes before the output file is created.
    EXPECT_EQ(Erro([&] { servico->Gera_DAVEmitidos("001", 0, dia, TEnumTipoPedido::tpDAV, 40, arquivo); }),
              "parâmetros inválidos.");
    EXPECT_EQ(Erro([&] { servico->Gera_DAVEmitidos("001", dia, 0, TEnumTipoPedido::tpDAV, 40, arquivo); }),
              "parâmetros inválidos.");
    EXPECT_EQ(Erro([&] { servico->Gera_DAVEmitidos("  ", dia, dia, TEnumTipoPedido::tpDAV, 40, arquivo); }),
              "parâmetros inválidos.");
    EXPECT_EQ(Erro([&] { servico->Gera_DAVEmitidos("001", dia, dia, TEnumTipoPedido::tpDAV, 40, " "); }),
              "parâmetros inválidos.");
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    const std::string semPasta = Erro([&] {
        servico->Gera_DAVEmitidos("001", dia, dia, TEnumTipoPedido::tpDAV, 40, dir.Path() + "nada/emitidos.txt");
    });
    // Finding the prefix at position 0 means the text starts with it. What follows is only
    // required to be non-empty, so the test does not depend on its wording.
    EXPECT_EQ(semPasta.rfind("ERRO ao consultar dados das Vendas:\r\n", 0), 0u) << semPasta;
    EXPECT_GT(semPasta.size(), std::string("ERRO ao consultar dados das Vendas:\r\n").size());
}

// A DAV with a plan charging first-instalment interest, an RTF note, a billing address, two items (one cancelled,
// one delivered from the deposit with an equipment serial) and the coupon that sold one of them.
const char* const DAVImpressao = R"(
INSERT INTO kv_cfg (enviar_entrega) VALUES ('T');
INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu) VALUES ('001', '000007', 'CARLOS', 'Carlos Pereira');
INSERT INTO kv_pla (filpgt, codpgt, despgt, priide, jurtot) VALUES ('001', '000003', '1+2 Cartao', 10, 0);
INSERT INTO kv_mun (codigo, nomcid, sigest) VALUES ('3550308', 'Sao Paulo', 'SP');
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, codcid, sigest)
     VALUES ('001', '     1', '001', 2, 'Rua das Flores', '120', '3550308', 'SP');
INSERT INTO kv_mar (codmar, desmar) VALUES (4, 'Tramontina');
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO kv_pro (filmat, codmat, desmat, unidad, codmar)
     VALUES ('001', '   10', 'Panela de pressao 4,5 litros', 1, 4), ('001', '   20', 'Fogao 4 bocas', 1, NULL);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro)
     VALUES ('001', '   10', '1', '1', '1000101'), ('001', '   20', '0', '0', '2000000');
INSERT INTO kv_eqp (codfil, sequen, numser) VALUES ('001', '0000000044', 'SN-778899');
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot) VALUES ('001', '0000000901', '002', 'D1', '004321');
INSERT INTO kv_ive (codfil, sequen, numite) VALUES ('001', '0000000901', 1);
INSERT INTO kv_orc (codfil, tipped, numped, flgest, ped_em, vlrtot, vlrfre, vlrdes, sinal, qtdpar, vlrpar, datpri,
                    filcli, codcli, filpgt, codpgt, filven, codven, filcob, numcob, obsorc)
     VALUES ('001', 'O', '00000123', 'A', '2016-03-05 10:00:00', 1150, 10, -50, 150, 2, 500, '2016-04-05',
             '001', '     1', '001', '000003', '001', '000007', '001', 2,
             '{\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Entregar ap\''f3s as 14h\par na portaria}');
INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, flgest, qtdite, vlrite,
                    vlrcus, promoc, tipent, fileqp, seqeqp, filive, seqive, numive)
     VALUES ('001', 'O', '00000123', 1, 1, '001', '   10', '1', '1', 'A', 2, 400, 800, 'N', '3', '001', '0000000044',
             '001', '0000000901', 1),
            ('001', 'O', '00000123', 2, 2, '001', '   20', '0', '0', 'C', 1, 400, 400, 'T', '0', NULL, NULL,
             NULL, NULL, NULL);
)";

// Adds the printable order to the base fixture. Its amounts agree with each other: sinal 150 plus
// 2 instalments of 500 make the total of 1150, so change them together.
class ImpressaoDAV : public DAVFiscora {
protected:
    void SetUp() override {
        // The base set-up must run first, since it creates the database used on the next line.
        DAVFiscora::SetUp();
        d->Exec(DAVImpressao);
    }
    std::string Imprime(TEnumTipoPedido pTipo = TEnumTipoPedido::tpDAV, const std::string& pNumero = "00000123") {
        const std::string arquivo = dir.Path() + "dav.txt";
        servico->Gera_ImprimeDAV("001", pTipo, pNumero, arquivo);
        return LeArquivo(arquivo);
    }
};

TEST_F(ImpressaoDAV, PrintEqualsTheCheckedInFileWithoutEmptyLinesOrTheMargin) {
    const std::string impresso = Imprime();
    EXPECT_EQ(impresso, Referencia("imprime_dav.txt"));
    const auto linhas = Linhas(impresso);
    ASSERT_FALSE(linhas.empty());
    for (const std::string& l : linhas)
        EXPECT_FALSE(l.empty());
    EXPECT_EQ(linhas[0], "DOCUMENTO AUXILIAR DE VENDA - ORCAMENTO");
    // The byte F3 is the accented o in Latin-1 and Windows-1252, so this fixes the output as
    // single-byte text; in UTF-8 the letter would take two bytes.
    EXPECT_NE(impresso.find("Retira no Dep\xF3sito"), std::string::npos);
    // Item 2 is seeded with flgest 'C': a cancelled item stays in the print and is marked in its
    // description.
    EXPECT_NE(impresso.find("Cancelado - Fogao 4 bocas"), std::string::npos);

    // The renderer's own lines: the print keeps those with text, each without its first three characters.
    {
        // Renders the same order directly through the report, as an independent source for the
        // expected lines. The three queries are opened after Prepara and before Print.
        TdmDAVFiscora dm;
        dm.Prepara(lojane->Conn(), "001", "O", "00000123");
        dm.qrCabecalho.Open();
        dm.qrItens.Open();
        dm.qrDocumentos.Open();
        dm.rpDAV.DeviceType = "ReportTextFile";
        dm.rpDAV.TextFileName = dir.Path() + "renderizado.txt";
        // Keeps the report from asking the user for print options, which would stall an unattended
        // test.
        dm.rpDAV.ShowPrintDialog = false;
        dm.rpDAV.Print();
        std::vector<std::string> esperadas;
        for (const std::string& l : Linhas(LeArquivo(dm.rpDAV.TextFileName)))
            if (!l.empty()) {
                // Confirms that the three characters removed are blanks, so that dropping them
                // loses no text.
                EXPECT_EQ(l.substr(0, 3), "   ") << l;
                esperadas.push_back(l.substr(3));
            }
        EXPECT_EQ(linhas, esperadas);
    }
    // Only the temporary file's own name went; what the test left in the folder stays.
    EXPECT_TRUE(Arquivos(tmp.Path()).empty());
}

TEST_F(ImpressaoDAV, DeliveryKindsOnlyWhenTheSettingSendsThem) {
    // With the setting off, the delivery wording disappears but the equipment serial of the same
    // item is still printed, so the setting affects only the delivery kind.
    d->Exec("UPDATE kv_cfg SET enviar_entrega = 'F'");
    const std::string impresso = Imprime();
    EXPECT_EQ(impresso.find("Retira no Dep"), std::string::npos);
    EXPECT_NE(impresso.find("SN-778899"), std::string::npos);
}

TEST_F(ImpressaoDAV, RefusalsAndMissingRowsLeaveNoTemporaryFile) {
    const std::string plantado = tmp.Path() + "kvdav-plantado.txt";
    // A file resembling a temporary of the service is planted in its folder. It must survive with
    // its content, which shows that clean-up does not sweep files by name pattern.
    std::ofstream(plantado) << "do teste";
    const std::string arquivo = dir.Path() + "dav.txt";
    for (TEnumTipoPedido tipo : {TEnumTipoPedido::tpPrevenda, TEnumTipoPedido::tpDAVNulo})
        EXPECT_EQ(Erro([&] { servico->Gera_ImprimeDAV("001", tipo, "00000123", arquivo); }), "parâmetros inválidos.");
    EXPECT_EQ(Erro([&] { servico->Gera_ImprimeDAV("001", TEnumTipoPedido::tpDAV, " ", arquivo); }),
              "parâmetros inválidos.");
    const std::string naoEncontrado = "ERRO [Imprime DAV]:\r\nErro ao gerar Impressão:\r\nPedido não encontrado.";
    EXPECT_EQ(Erro([&] { servico->Gera_ImprimeDAV("001", TEnumTipoPedido::tpDAV, "00000999", arquivo); }),
              naoEncontrado);
    // The number exists, but as a DAV and not as a DAV-OS: the kind is part of the search, so the
    // order is not found.
    EXPECT_EQ(Erro([&] { servico->Gera_ImprimeDAV("001", TEnumTipoPedido::tpDAVOS, "00000123", arquivo); }),
              naoEncontrado);
    // Without its seller's user row the order counts as not found, with the same message as an
    // unknown number.
    d->Exec("DELETE FROM kv_usu WHERE codusu = '000007'");
    EXPECT_EQ(Erro([&] { servico->Gera_ImprimeDAV("001", TEnumTipoPedido::tpDAV, "00000123", arquivo); }),
              naoEncontrado);
    // Puts the user back so that the next call gets past the order lookup and reaches the check
    // for items.
    d->Exec("INSERT INTO kv_usu (filusu, codusu, nomusu) VALUES ('001', '000007', 'Carlos Pereira')");
    d->Exec("DELETE FROM kv_ior");
    EXPECT_EQ(Erro([&] { servico->Gera_ImprimeDAV("001", TEnumTipoPedido::tpDAV, "00000123", arquivo); }),
              "ERRO [Imprime DAV]:\r\nErro ao gerar Impressão:\r\nItens de pedidos não encontrado.");
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    // After all the refusals the planted file is the only entry, so none of the failed calls left
    // a temporary file.
    EXPECT_EQ(Arquivos(tmp.Path()), std::vector<std::string>{"kvdav-plantado.txt"});
    EXPECT_EQ(LeArquivo(plantado), "do teste");
}

TEST_F(ImpressaoDAV, AFileThatCannotBeWrittenIsATextFailure) {
    // The report can be produced here but its destination folder does not exist, so the message
    // names the TXT stage and not the print stage. The temporary file must be removed on this path
    // too.
    const std::string r =
        Erro([&] { servico->Gera_ImprimeDAV("001", TEnumTipoPedido::tpDAV, "00000123", dir.Path() + "nada/dav.txt"); });
    EXPECT_EQ(r.rfind("ERRO [Imprime DAV]:\r\nErro ao gerar TXT:\r\n", 0), 0u) << r;
    EXPECT_TRUE(Arquivos(tmp.Path()).empty());
}

} // namespace
