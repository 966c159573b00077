/*
 * Runs the services against a PostgreSQL test database and compares the files they write with
 * expected text. The fixture gives each test a database, a connection and a temporary folder, and
 * points the settings variable at a checked-in file; a test inserts rows, calls the service and
 * reads the file back. The last tests cover ownership: a connection passed in stays open with its
 * transaction, while one opened from a configuration belongs to the service.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/paf/services/KVUServicoArquivoFiscora.h"
#include "fiscal/paf/services/KVUServicoPerfilFiscora.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/system/KVUSobreLojane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

using korvel::test::DaoTestDatabase;

std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

// A file that cannot be opened gives an empty string, not an error; binary mode keeps CR and LF as
// they were written.
std::string LeArquivo(const std::string& pCaminho) {
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// 8-bit text, CR LF after every line, the last one included, and no byte-order mark.
void ConfereTextoPAF(const std::string& pBytes) {
    // A failed ASSERT returns from this helper at once, so the check of the last two bytes is not
    // reached with an empty text, where size() - 2 would wrap around.
    ASSERT_FALSE(pBytes.empty());
    EXPECT_NE(pBytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(pBytes.substr(pBytes.size() - 2), "\r\n");
    for (size_t i = 0; i < pBytes.size(); ++i)
        if (pBytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && pBytes[i - 1] == '\r') << "LF sem CR na posição " << i;
        }
}

// The order in SetUp matters: the connection takes server, name and user from the database object,
// which must therefore exist first.
class ServicosPAF : public ::testing::Test {
protected:
    void SetUp() override {
        TSobreLojane::Restaura();
        ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
        d = std::make_unique<DaoTestDatabase>();
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d->Servidor(), d->db.Name(), d->db.User(), "");
    }
    // Unsets the variable whatever value the test left in it; SettingsFileMissingOrIncomplete
    // points it at files of its own.
    void TearDown() override {
        ::unsetenv(VariavelConfiguracaoFiscora);
        TSobreLojane::Restaura();
    }

    // The four arguments are the middleware connection and its configuration, then the back-office
    // connection and its configuration. Only the third is given here, so the service borrows
    // lojane and must not be used after the fixture lets it go.
    std::unique_ptr<TServicoArquivoFiscora> Servico() {
        return std::make_unique<TServicoArquivoFiscora>(nullptr, nullptr, lojane.get(), nullptr);
    }
    // CODFAB, CODMOD and VSWECF are the same for each row made here. The arguments go into the SQL
    // as they are, so they must not contain a single quote.
    void CriaECF(int pCodtab, const std::string& pFilial, const std::string& pNumero, const std::string& pSerie) {
        d->Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF, CODFAB, CODMOD, VSWECF, ARRTRU) VALUES (" +
                std::to_string(pCodtab) + ", '" + pFilial + "', '" + pNumero + "', '" + pSerie +
                "', 'MF', '03', '010203', 'A')");
    }

    // Members are destroyed in reverse order, so lojane goes before the database it is connected
    // to.
    std::unique_ptr<DaoTestDatabase> d;
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
    TTempDirectory dir;
};

TEST_F(ServicosPAF, RegisterFileNameFromThePrinterAndTheDay) {
    CriaECF(10, "001", "002", "AB00012345678901234X");
    auto s = Servico();
    TDateTime dia = EncodeDate(2025, 3, 14) + 0.6;
    // The clock reads dia by reference, so adding 1 below moves the service to the next day
    // without a second SetRelogio: 14032025 becomes 15032025. The fraction 0.6 is the time 14:24
    // and does not show in the name.
    s->SetRelogio([&] { return dia; });
    EXPECT_EQ(s->NomeArquivoRegistrosFiscora("001", "002"), "MF03011234567890123414032025.txt");
    dia = dia + 1;
    EXPECT_EQ(s->NomeArquivoRegistrosFiscora("001", "002"), "MF03011234567890123415032025.txt");

    const std::string desconhecido = Erro([&] { s->NomeArquivoRegistrosFiscora("001", "009"); });
    // rfind limited to position 0 matches only at the very start, so this is a prefix check; the
    // size check then asks for a cause behind the prefix.
    EXPECT_EQ(desconhecido.rfind("Erro ao carregar dados do ecf:\r\n", 0), 0u) << desconhecido;
    EXPECT_GT(desconhecido.size(), std::string("Erro ao carregar dados do ecf:\r\n").size());
    EXPECT_EQ(Erro([&] { s->NomeArquivoRegistrosFiscora(" ", "002"); }),
              "Erro ao carregar dados do ecf:\r\nparâmetros inválidos.");
}

class IdentificacaoPAF : public ServicosPAF {
protected:
    void SetUp() override {
        ServicosPAF::SetUp();
        auto a = std::make_unique<TArquivo>("1");
        a->Nome = "vendalo";
        a->MD5 = "0123456789ABCDEF0123456789ABCDEF";
        arquivos.Add(std::move(a));
        a = std::make_unique<TArquivo>("2");
        a->Nome = "libfiscora.so";
        a->MD5 = "FEDCBA9876543210FEDCBA9876543210";
        arquivos.Add(std::move(a));
    }
    // Holds the values that stay the same between tests; a test passes only the name, the width,
    // the serials, the target path and the file list.
    void Gera(TServicoArquivoFiscora& s, const std::string& pNome, int pColunas, const TKorvelList<TECF>* pECFs,
              const std::string& pArquivo, const TKorvelList<TArquivo>* pArquivos) {
        s.IdentificacaoFiscora("001", pNome, "5.7", "checkout", "11111111111111111111111111111111", "ABC1234567",
                               EncodeDate(2024, 11, 5), "autentica.txt", "22222222222222222222222222222222", pArquivos,
                               pECFs, "0206", pColunas, pArquivo);
    }
    static std::unique_ptr<TECF> ECF(const std::string& pSerie) {
        auto e = std::make_unique<TECF>(pSerie);
        e->NumeroFabricacao = pSerie;
        return e;
    }

    TKorvelList<TArquivo> arquivos;
};

// Layouts at 48 and 47 columns, each with names of 32 and 33 characters, equal the checked-in files.
TEST_F(IdentificacaoPAF, LayoutsEqualCheckedInFiles) {
    // One serial has blanks around it and one consists of blanks only; the checked-in files fix
    // what becomes of them.
    TKorvelList<TECF> ecfs;
    ecfs.Add(ECF(" BE0123456789012345 "));
    ecfs.Add(ECF("   "));
    ecfs.Add(ECF("BE9876543210987654"));
    // Both names contain three characters of two bytes each: n32 has 32 characters but 35 bytes in
    // UTF-8, so the assertion holds only because Length counts characters.
    const std::string n32 = "Vendalo Balcão de Vendas Ediçãoo";
    const std::string n33 = "Vendalo Balcão de Vendas Ediçãooo";
    ASSERT_EQ(Length(n32), 32);
    auto s = Servico();
    struct {
        int Colunas;
        const std::string* Nome;
        const char* Referencia;
    } casos[] = {{48, &n32, "identificacao_48_32.txt"},
                 {48, &n33, "identificacao_48_33.txt"},
                 {47, &n32, "identificacao_47_32.txt"},
                 {47, &n33, "identificacao_47_33.txt"}};
    for (const auto& c : casos) {
        const std::string arquivo = dir.Path() + c.Referencia;
        Gera(*s, *c.Nome, c.Colunas, &ecfs, arquivo, &arquivos);
        const std::string bytes = LeArquivo(arquivo);
        ConfereTextoPAF(bytes);
        EXPECT_EQ(bytes, LeArquivo(std::string(KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/") + c.Referencia))
            << c.Referencia;
    }
}

TEST_F(IdentificacaoPAF, SerialsFromTheDatabaseOnlyWhenNoneGiven) {
    // Of these six rows only 1 and 5 reach the file: rows 2 to 4 have a -, / or : in the serial
    // and row 6 has no serial. Row 5 belongs to branch 003 although Gera passes 001, so the list
    // is not limited to that branch.
    CriaECF(1, "001", "001", "BE0000000000000001");
    CriaECF(2, "001", "002", "BE-0000000000002");
    CriaECF(3, "002", "001", "BE/0000000000003");
    CriaECF(4, "002", "002", "BE:0000000000004");
    CriaECF(5, "003", "001", "BE0000000000000005");
    d->Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF) VALUES (6, '003', '002')");
    auto s = Servico();
    const std::string arquivo = dir.Path() + "id.txt";
    // Cuts out the lines between the heading and the underscores that follow. The heading is 26
    // characters plus CR LF, hence 28.
    const auto seriais = [&] {
        const std::string texto = Win1252ToUtf8(LeArquivo(arquivo));
        const auto ini = texto.find("Numero de fabricacao (ECF)\r\n") + 28;
        const auto fim = texto.find("____", ini);
        return texto.substr(ini, fim - ini);
    };
    // An empty list and a null pointer mean the same here: the serials come from the database. A
    // list with an entry, as in dados below, replaces them entirely.
    TKorvelList<TECF> nenhum;
    Gera(*s, "Vendalo", 48, &nenhum, arquivo, &arquivos);
    EXPECT_EQ(seriais(), "BE0000000000000001\r\nBE0000000000000005\r\n");
    Gera(*s, "Vendalo", 48, nullptr, arquivo, &arquivos);
    EXPECT_EQ(seriais(), "BE0000000000000001\r\nBE0000000000000005\r\n");

    TKorvelList<TECF> dados;
    dados.Add(ECF("XX0000000000000009"));
    Gera(*s, "Vendalo", 48, &dados, arquivo, &arquivos);
    EXPECT_EQ(seriais(), "XX0000000000000009\r\n");

    // The file list has no such fallback: empty and null are both refused, as is a blank name.
    TKorvelList<TArquivo> vazia;
    EXPECT_EQ(Erro([&] { Gera(*s, "Vendalo", 48, &dados, arquivo, &vazia); }),
              "Erro ao gerar arquivo\r\nparâmetros inválidos.");
    EXPECT_EQ(Erro([&] { Gera(*s, "Vendalo", 48, &dados, arquivo, nullptr); }),
              "Erro ao gerar arquivo\r\nparâmetros inválidos.");
    EXPECT_EQ(Erro([&] { Gera(*s, " ", 48, &dados, arquivo, &arquivos); }),
              "Erro ao gerar arquivo\r\nparâmetros inválidos.");
}

TEST_F(IdentificacaoPAF, SettingsFileMissingOrIncomplete) {
    // The service is built while the variable still names the complete file. The errors below
    // therefore show that the settings are read when the file is generated, and again at the
    // second call.
    auto s = Servico();
    TKorvelList<TECF> dados;
    dados.Add(ECF("XX0000000000000009"));
    const std::string ausente = dir.Path() + "nao_ha.ini";
    ::setenv(VariavelConfiguracaoFiscora, ausente.c_str(), 1);
    std::string erro = Erro([&] { Gera(*s, "Vendalo", 48, &dados, dir.Path() + "id.txt", &arquivos); });
    EXPECT_EQ(erro.rfind("Erro ao gerar arquivo\r\n", 0), 0u) << erro;
    EXPECT_NE(erro.find(ausente), std::string::npos) << erro;

    const std::string incompleto = dir.Path() + "fiscora.ini";
    WriteFileBytes(incompleto, "[Desenvolvedor]\r\nCNPJ=11222333000181\r\nIE=1\r\nUF=SP\r\nEndereco=R\r\n"
                               "Bairro=B\r\nCidade=C\r\nTelefone=1\r\nContato=X\r\n");
    ::setenv(VariavelConfiguracaoFiscora, incompleto.c_str(), 1);
    erro = Erro([&] { Gera(*s, "Vendalo", 48, &dados, dir.Path() + "id.txt", &arquivos); });
    EXPECT_NE(erro.find("RazaoSocial"), std::string::npos) << erro;
}

TEST_F(ServicosPAF, ConfigurationParametersFromTheBranchState) {
    auto s = Servico();
    EXPECT_EQ(Erro([&] { s->ParametrosConfiguracao("001", " "); }),
              "Erro ao consultar configurações:\r\nparâmetros inválidos.");
    // The state decides the letter: SC gives V for branch 001, while the NULL of branch 002 ends
    // in the same message as a blank path.
    d->Exec("INSERT INTO TD_FIL (CODFIL, NOMFIL, UFLOJA) VALUES ('001', 'Loja', 'SC'), ('002', 'Sem estado', NULL)");
    const std::string arquivo = dir.Path() + "parametros.txt";
    s->ParametrosConfiguracao("001", arquivo);
    EXPECT_EQ(LeArquivo(arquivo), "Perfil: V\r\n");
    // A branch without a state is refused by the profile service, and no file is written.
    const std::string outro = dir.Path() + "sem_estado.txt";
    EXPECT_EQ(Erro([&] { s->ParametrosConfiguracao("002", outro); }),
              "Erro ao consultar configurações:\r\nparâmetros inválidos.");
    EXPECT_TRUE(LeArquivo(outro).empty());
}

TEST_F(ServicosPAF, TechnicalProductionIndex) {
    const char* const cabecalho = "TAB. ÍNDICE TÉCNICO DE PRODUÇÃO\r\n"
                                  "Produto Próprio\r\n"
                                  "  Insumo                                                     Qtde. Un.\r\n";
    auto s = Servico();
    // With no rows inserted yet, the file still gets its three heading lines.
    const std::string arquivo = dir.Path() + "itp.txt";
    s->TabelaIndiceTecnicoProducao(arquivo);
    EXPECT_EQ(Win1252ToUtf8(LeArquivo(arquivo)), cabecalho);

    d->Exec("INSERT INTO TD_MED (CODTAB, UNIMED) VALUES (1, 'L')");
    d->Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT) VALUES ('001', '000001', 'Tinta Verde'), "
            "('001', '000002', 'Base Branca'), ('001', '000003', 'Pigmento'), ('001', '000004', 'Zinco')");
    // Unit 1 resolves to L through TD_MED, and the NULL unit of PG-01 leaves its column blank
    // without dropping the line. The blank after TV-18 must not show as a second one in the
    // output.
    d->Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, UNIDAD) VALUES "
            "('001', '000001', '1', '1', 'TV-18 ', 1), ('001', '000002', '1', '1', 'BB-18', 1), "
            "('001', '000003', '1', '1', 'PG-01', NULL), ('001', '000004', '1', '1', 'ZN', 1)");
    // PG-01 is inserted before BB-18 but expected after it, so the output order does not follow
    // insertion. Item 000004 has no row here and must not appear.
    d->Exec("INSERT INTO KV_ITP (FILMAT, CODMAT, CODCOR, CODTAM, FILINS, CODINS, CORINS, TAMINS, QTDINS) VALUES "
            "('001', '000001', '1', '1', '001', '000003', '1', '1', 1234.5), "
            "('001', '000001', '1', '1', '001', '000002', '1', '1', 1.5)");
    s->TabelaIndiceTecnicoProducao(arquivo);
    const std::string bytes = LeArquivo(arquivo);
    ConfereTextoPAF(bytes);
    // An input line has two blanks, reference and description padded to 51, the quantity
    // right-aligned in 13 and four characters for the unit. BB-18 Base Branca has 17 characters,
    // so 34 blanks follow it; 1234.5 becomes 1.234,5000, ten characters after three blanks.
    EXPECT_EQ(Win1252ToUtf8(bytes), std::string(cabecalho) +
                                        "TV-18 Tinta Verde\r\n"
                                        "  BB-18 Base Branca" +
                                        std::string(51 - 17, ' ') +
                                        "       1,5000  L \r\n"
                                        "  PG-01 Pigmento" +
                                        std::string(51 - 14, ' ') + "   1.234,5000    \r\n");

    EXPECT_EQ(Erro([&] { s->TabelaIndiceTecnicoProducao(""); }),
              "Erro ao consultar Tabela de Índice Técnico de Produção:\r\nparâmetros inválidos.");
}

TEST_F(ServicosPAF, DemoProductWithTwoInputs) {
    d->Exec("SELECT carrega_demo_paf_servicos()");
    auto s = Servico();
    const std::string arquivo = dir.Path() + "itp.txt";
    s->TabelaIndiceTecnicoProducao(arquivo);
    std::stringstream linhas(Win1252ToUtf8(LeArquivo(arquivo)));
    std::string linha;
    int n = 0;
    while (std::getline(linhas, linha))
        ++n;
    // Three heading lines, one product and its two inputs make 6; the LF at the very end starts no
    // further line.
    EXPECT_EQ(n, 6);
}

TEST_F(ServicosPAF, BorrowedConnectionsStayWithTheLender) {
    {
        auto s = Servico();
        EXPECT_EQ(s->DBLojane(), lojane.get());
        EXPECT_FALSE(s->ConexaoInternaLojane());
    }
    EXPECT_TRUE(lojane->VerificaConexao());

    // The middleware store: lent with an open transaction, then opened from its configuration.
    auto mw = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, d->Servidor(), d->db.Name(), d->db.User(), "");
    // The lender opens this transaction. StartTransaction, Commit and Rollback on the service must
    // leave it open, and so must the end of the service.
    mw->StartTransaction();
    {
        TServicoPerfilFiscora perfil; // ignores any connection
        TServicoArquivoFiscora s(mw.get(), nullptr, nullptr, nullptr);
        EXPECT_FALSE(s.ConexaoInternaMiddleware());
        s.StartTransaction();
        s.Commit();
        s.Rollback();
        EXPECT_TRUE(mw->InTransaction());
    }
    EXPECT_TRUE(mw->InTransaction());
    mw->Rollback();

    TIniGuardaLocal cfg;
    cfg.host = d->Servidor();
    cfg.database = d->db.Name();
    cfg.usuario = d->db.User();
    const auto sessoes = [&] {
        return d->Inteiro("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                          " AND backend_type = 'client backend'");
    };
    // Sessions already open are in both readings, so a difference of one is the connection the
    // service opened itself.
    const int antes = sessoes();
    {
        TClasseServicoPAF classe = &CriaServicoPAF<TServicoArquivoFiscora>;
        auto s = classe(nullptr, &cfg, nullptr, nullptr);
        ASSERT_NE(dynamic_cast<TServicoArquivoFiscora*>(s.get()), nullptr);
        EXPECT_TRUE(s->ConexaoInternaMiddleware());
        // The same address, not a copy: cfg has to live as long as the service may use it.
        EXPECT_EQ(s->CfgDBMiddleware(), &cfg);
        EXPECT_EQ(sessoes(), antes + 1);
        s->StartTransaction();
        EXPECT_TRUE(s->DBMiddleware()->InTransaction());
        s->Rollback();
        EXPECT_FALSE(s->DBMiddleware()->InTransaction());
    }
    // a closed session's backend leaves the list a moment after its client
    for (int i = 0; i < 250 && sessoes() != antes; ++i)
        usleep(20000);
    EXPECT_EQ(sessoes(), antes);
}

TEST_F(ServicosPAF, BackOfficeFromConfigurationIsOwnedWithItsController) {
    TCfgBancodeDados cfg;
    cfg.FTipo = 1;
    cfg.FHost = d->Servidor();
    cfg.FDatabase = d->db.Name();
    cfg.FUsuario = d->db.User();
    d->Exec("INSERT INTO TD_FIL (CODFIL, NOMFIL, UFLOJA) VALUES ('001', 'Loja', 'PI')");
    TServicoArquivoFiscora s(nullptr, nullptr, nullptr, &cfg);
    EXPECT_TRUE(s.ConexaoInternaLojane());
    EXPECT_EQ(s.CfgDBLojane(), &cfg);
    ASSERT_NE(s.DBLojane(), nullptr);
    // The data access object reached through the controller has to work on the very connection the
    // service opened, not on a second one.
    EXPECT_EQ(GetLojaneUtilDAO(s.DBLojane()->Controlador())->GetDB(), s.DBLojane());
    const std::string arquivo = dir.Path() + "parametros.txt";
    s.ParametrosConfiguracao("001", arquivo);
    EXPECT_EQ(LeArquivo(arquivo), "Perfil: W\r\n");

    // s is already connected, so the changed name is met by the next service, whose constructor
    // must throw instead of yielding an object without a connection.
    cfg.FDatabase = "sem_esse_banco";
    EXPECT_ANY_THROW(TServicoArquivoFiscora(nullptr, nullptr, nullptr, &cfg));
}

} // namespace
