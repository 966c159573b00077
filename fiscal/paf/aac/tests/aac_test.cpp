/*
 * Tests the auxiliary file component against real files in a temporary folder. The fixture
 * prepares one component with enough data to be saved. The tests then save, update or damage its
 * file and look at the result in two ways: as plain text, through a cipher written here, or
 * through a second component that opens the file afresh. Reading with a fresh component matters
 * because the first one still holds its values in memory and would hide data that was never
 * written. Failures are checked by exception type and often by the exact message.
 */
#include "fiscal/paf/aac/ACBrAAC.h"

#include "platform/rtl/Crc16.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kChave = "Chave-De-Teste-9";

// The file's cipher, written apart from the component's.
std::string Xor(const std::string& bytes, const std::string& chave) {
    // A byte equal to its key byte stays as it is, since the XOR would turn it into zero. The same
    // function enciphers and deciphers: with key byte 0x43, "[" (0x5B) becomes 0x18 and then 0x5B
    // again. Only a zero byte in the plain text would not come back, and the INI text has none.
    // The key must not be empty, because its size is the divisor.
    std::string r = bytes;
    for (size_t i = 0; i < r.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (r[i] != k)
            r[i] = static_cast<char>(r[i] ^ k);
    }
    return r;
}

// Nanoseconds let a test notice a rewrite within the same second; a file that cannot be examined
// gives -1.
int64_t MTimeNs(const std::string& arquivo) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Each test gets a new fixture object, and so its own folder and component. No file exists until
// the test saves or writes one.
class AACTest : public ::testing::Test {
protected:
    void SetUp() override { Prepara(aac); }

    // Supplies what a save demands under the default switches: company name, CNPJ, application
    // name and version. Some values are given in raw form, such as the dotted CNPJ and the
    // lower-case MD5, so that the expected file text also shows what the setters do to them.
    // Nothing is written here.
    void Prepara(TACBrAAC& a) {
        a.OnGetChave = [](std::string& chave) { chave = kChave; };
        a.SetNomeArquivoAux(Arquivo());
        TACBrECFIdentificacaoPAF& id = a.IdentPAF();
        id.Empresa().SetCNPJ("11.222.333/0001-81");
        id.Empresa().SetRazaoSocial("Software Casa Ltda");
        id.Empresa().SetIE("ISENTO");
        id.Empresa().SetUf("SC");
        id.Paf().Nome = "Vendalo";
        id.Paf().SetVersao("1.0");
        id.Paf().PrincipalExe().SetNome("vendalo");
        id.Paf().PrincipalExe().SetMD5("d41d8cd98f00b204e9800998ecf8427e");
        id.Paf().TipoDesenvolvimento = TACBrPAFTipoDesenvolvimento::tpdExclusivoProprio;
        id.Paf().IntegracaoFiscora = TACBrPAFTipoIntegracao::tpiNaoIntegra;
        id.Paf().RealizaPreVenda = true;
        id.Paf().TrocoEmCartao = true;
        id.NumeroLaudo = "ABC1234567";
        id.DataLaudo = EncodeDate(2024, 3, 5);
        id.ArquivoListaAutenticados().SetMD5("0123456789abcdef0123456789abcdef");
    }

    // The returned reference stays valid while more printers are added, because the list holds
    // pointers to its entries. A test can therefore still change a field, as one does with the
    // CRO.
    TACBrAACECF& NovoECF(TACBrAAC& a, const std::string& serie, double gt) {
        TACBrAACECF& e = a.IdentPAF().ECFsAutorizados().New();
        e.NumeroSerie = serie;
        e.CRO = 2;
        e.SetValorGT(gt);
        e.DtHrAtualizado = EncodeDateTime(2024, 1, 31, 23, 59, 58, 0);
        e.CNI = 5;
        return e;
    }

    std::string Arquivo() const { return pasta.Path() + "aac.dat"; }
    std::string Texto() const { return Xor(ReadFileBytes(Arquivo()), kChave); }
    // Writes the text exactly as given, without adding a CRC line, so a test decides itself
    // whether there is one and whether it matches.
    void GravaTexto(const std::string& texto) const { WriteFileBytes(Arquivo(), Xor(texto, kChave)); }

    // A component that opens the file as it stands.
    std::unique_ptr<TACBrAAC> Leitor() const {
        // All switches keep their defaults, so the file must hold every section they require. An
        // exception from the opening passes on to the test. The component is returned by pointer
        // because it cannot be copied.
        auto l = std::make_unique<TACBrAAC>();
        l->OnGetChave = [](std::string& chave) { chave = kChave; };
        l->SetNomeArquivoAux(Arquivo());
        l->AbrirArquivo();
        return l;
    }

    // Declared before the component, so the folder object is destroyed after it.
    TTempDirectory pasta{"aactest"};
    TACBrAAC aac;
};

TEST_F(AACTest, SavedTextIsTheIniTextClosedByItsCRC) {
    NovoECF(aac, "BE01", 1234.56);
    aac.Params().Add("Loja=1");
    aac.SalvarArquivo();

    // The whole text is compared, so the order of sections and keys, the CRLF line ends and the
    // empty values are all fixed here. The enums appear as ordinals: tpdExclusivoProprio is 1 and
    // tpiNaoIntegra is 3. The value under [CHK] is a CRC of company name, CNPJ, IE, application
    // name, version and executable MD5, joined without separators.
    const std::string corpo =
        "[SH]\r\nCNPJ=11222333000181\r\nNome=Software Casa Ltda\r\nCep=\r\nCidade=\r\nContato=\r\nEmail=\r\n"
        "Endereco=\r\nIE=ISENTO\r\nIM=\r\nTelefone=\r\nUf=SC\r\n\r\n"
        "[PAF]\r\nNome=Vendalo\r\nVersao=1.0\r\nLinguagem=\r\nBancoDados=\r\nSistemaOperacional=\r\n"
        "NumeroLaudo=ABC1234567\r\nEmissaoLaudo=05/03/2024\r\nNumeroCredencimento=\r\nVersaoER=\r\n"
        "NomeExe=vendalo\r\nMD5Exe=D41D8CD98F00B204E9800998ECF8427E\r\nTipoFuncionamento=0\r\n"
        "TipoDesenvolvimento=1\r\nIntegracaoFiscora=3\r\nPerfilRequisitos=\r\nUFContribuinte=\r\n"
        "RealizaPreVenda=1\r\nRealizaDAVECF=0\r\nRealizaDAVNaoFiscal=0\r\nRealizaDAVOS=0\r\nDAVConfAnexoII=0\r\n"
        "RealizaLancamentoMesa=0\r\nIndiceTecnicoProd=0\r\nBarSimilarECFRestaurante=0\r\nBarSimilarECFComum=0\r\n"
        "BarSimilarBalanca=0\r\nUsaImpressoraNaoFiscal=0\r\nDAVDiscrFormula=0\r\nImpedeVendaVlrZero=0\r\n"
        "AcumulaVolumeDiario=0\r\nArmazenaEncerranteIniFinal=0\r\nEmiteContrEncerrAposREDZLEIX=0\r\n"
        "IntegradoComBombas=0\r\nCriaAbastDivergEncerrante=0\r\nCadastroPlacaBomba=0\r\nTransportePassageiro=0\r\n"
        "TotalizaValoresLista=0\r\nTransfPreVenda=0\r\nTransfDAV=0\r\nRecompoeGT=0\r\nRecompoeNumSerie=0\r\n"
        "EmitePED=0\r\nCupomMania=0\r\nMinasLegal=0\r\nNotaLegalDF=0\r\nParaibaLegal=0\r\nTrocoEmCartao=1\r\n"
        "MD5=0123456789ABCDEF0123456789ABCDEF\r\n\r\n"
        "[ECFs]\r\nECF_0000=BE01|2|1234,56|20240131235958|5\r\n\r\n"
        "[Params]\r\nL_0000=Loja=1\r\n\r\n"
        "[CHK]\r\nCRC16=" +
        IntToStr(Crc16Arc("Software Casa Ltda11222333000181ISENTOVendalo1.0D41D8CD98F00B204E9800998ECF8427E")) +
        "\r\n\r\n";
    // The closing CRC, in decimal, covers everything before its own line, including the blank line
    // after [CHK].
    EXPECT_EQ(Texto(), corpo + "CRC:" + IntToStr(Crc16Arc(corpo)) + "\r\n");
    EXPECT_GT(aac.DtHrArquivo().Val, 0);
    EXPECT_FALSE(aac.ArquivoInvalido());
}

TEST_F(AACTest, OpensBackWhatItSaved) {
    NovoECF(aac, "BE01", 1234.56);
    // The trailing blank is deliberate: the serial must come back untrimmed, which is checked
    // below by index.
    NovoECF(aac, "BE02 ", 0.5).CRO = 9;
    NovoECF(aac, "BE03", 99999999.99);
    aac.Params().Add("primeira");
    aac.Params().Add("segunda=2");
    aac.IdentPAF().Paf().RecompoeGT = true;
    aac.SalvarArquivo();

    // Entries are numbered from zero without gaps, and no further numbered entry follows the last
    // one.
    const std::string texto = Texto();
    for (const char* chave : {"ECF_0000=", "ECF_0001=", "ECF_0002=", "L_0000=", "L_0001="})
        EXPECT_NE(texto.find(chave), std::string::npos) << chave;
    EXPECT_EQ(texto.find("ECF_0003"), std::string::npos);
    EXPECT_EQ(texto.find("L_0002"), std::string::npos);

    auto l = Leitor();
    const TACBrAACECFs& ecfs = l->IdentPAF().ECFsAutorizados();
    ASSERT_EQ(ecfs.Count(), 3);
    // Comparing the data lines covers all five fields of a printer in one step, with the grand
    // total and the date in their stored format.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ecfs.Objects(i).LinhaDados(), aac.IdentPAF().ECFsAutorizados().Objects(i).LinhaDados());
    EXPECT_EQ(ecfs.Objects(1).NumeroSerie, "BE02 ");
    EXPECT_EQ(l->Params().Text(), "primeira\r\nsegunda=2\r\n");
    TACBrECFIdentificacaoPAF& id = l->IdentPAF();
    EXPECT_EQ(id.Empresa().CNPJ(), "11222333000181");
    EXPECT_EQ(id.Empresa().RazaoSocial(), "Software Casa Ltda");
    EXPECT_EQ(id.Empresa().IE(), "ISENTO");
    EXPECT_EQ(id.Paf().Versao(), "1.0");
    EXPECT_EQ(id.Paf().PrincipalExe().MD5(), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(id.Paf().TipoDesenvolvimento, TACBrPAFTipoDesenvolvimento::tpdExclusivoProprio);
    EXPECT_EQ(id.Paf().IntegracaoFiscora, TACBrPAFTipoIntegracao::tpiNaoIntegra);
    EXPECT_TRUE(id.Paf().RealizaPreVenda);
    EXPECT_TRUE(id.Paf().RecompoeGT);
    EXPECT_TRUE(id.Paf().TrocoEmCartao);
    EXPECT_FALSE(id.Paf().RealizaDAVOS);
    EXPECT_EQ(id.DataLaudo.Val, EncodeDate(2024, 3, 5).Val);
    EXPECT_EQ(id.ArquivoListaAutenticados().MD5(), "0123456789ABCDEF0123456789ABCDEF");
}

TEST_F(AACTest, CRCLineIsCheckedWhenPresent) {
    NovoECF(aac, "BE01", 10);
    aac.SalvarArquivo();
    const std::string texto = Texto();
    const size_t crc = texto.rfind("CRC:");

    // Cutting the text just before "CRC:" leaves a file without a check line, which must still
    // open.
    GravaTexto(texto.substr(0, crc));
    EXPECT_EQ(Leitor()->IdentPAF().ECFsAutorizados().Objects(0).NumeroSerie, "BE01");

    std::string mudado = texto;
    // "BE01" becomes "XE01". The line is still well formed, so only the CRC can show the change.
    mudado[mudado.find("BE01")] = 'X';
    GravaTexto(mudado);
    // Leitor would lose the component when the opening throws, and its state after the failure is
    // examined here.
    TACBrAAC l;
    l.OnGetChave = [](std::string& chave) { chave = kChave; };
    l.SetNomeArquivoAux(Arquivo());
    try {
        l.AbrirArquivo();
        FAIL() << "opened a changed file";
    } catch (const EACBrAAC_ArquivoInvalido& e) {
        EXPECT_EQ(e.Message(), "Arquivo: " + Arquivo() + " inválido");
    }
    EXPECT_TRUE(l.ArquivoInvalido());
    // It stays invalid, and every operation that reads the printers tries again.
    EXPECT_THROW(l.AchaIndiceECF("BE01"), EACBrAAC_ArquivoInvalido);

    // A CRC line whose value is not a number counts as a mismatch, not as a missing line.
    GravaTexto(texto.substr(0, crc) + "CRC:abc\r\n");
    EXPECT_THROW(l.AbrirArquivo(), EACBrAAC_ArquivoInvalido);
}

TEST_F(AACTest, WithoutTheThreeSwitchesOnlyPrintersAndParamsAreNeeded) {
    aac.GravarDadosSH = false;
    aac.GravarDadosPAF = false;
    aac.GravarConfigApp = false;
    // The "*FIM*" entry ends the list: BE03 after it is not read, which is why one printer is
    // expected and not two.
    GravaTexto("[ECFs]\r\nECF_0000=BE01|1|2,5|20240101120000|0\r\nECF_0001=*FIM*\r\nECF_0002=BE03|1|0|0|0\r\n\r\n"
               "[Params]\r\nL_0000=um\r\n\r\n");
    aac.AbrirArquivo();
    ASSERT_EQ(aac.IdentPAF().ECFsAutorizados().Count(), 1);
    EXPECT_DOUBLE_EQ(aac.IdentPAF().ECFsAutorizados().Objects(0).ValorGT(), 2.5);
    EXPECT_EQ(aac.Params().Text(), "um\r\n");

    // An empty company name stops a save only while GravarDadosSH is on; here it is off and the
    // save goes through.
    aac.IdentPAF().Empresa().SetRazaoSocial("");
    aac.SalvarArquivo();
    const std::string texto = Texto();
    EXPECT_EQ(texto.find("[SH]"), std::string::npos);
    EXPECT_EQ(texto.find("[CHK]"), std::string::npos);
    EXPECT_EQ(texto.find("RealizaPreVenda"), std::string::npos);
    // The opened file had no [PAF], so no MD5 either.
    EXPECT_EQ(texto.substr(0, 23), "[PAF]\r\nMD5=\r\n\r\n[ECFs]\r\n");

    // Any one of them asks for its section.
    TACBrAAC l;
    // Only GravarDadosSH is left on, so the missing [SH] is the one thing that can make this
    // opening fail.
    l.OnGetChave = [](std::string& chave) { chave = kChave; };
    l.SetNomeArquivoAux(Arquivo());
    l.GravarConfigApp = false;
    l.GravarDadosPAF = false;
    EXPECT_THROW(l.AbrirArquivo(), EACBrAAC_ArquivoInvalido); // no [SH]
}

TEST_F(AACTest, GrandTotalUpdates) {
    NovoECF(aac, "BE01", 100);
    NovoECF(aac, "BE02", 200);
    NovoECF(aac, "BE03", 300);
    aac.SalvarArquivo();
    const int64_t antes = MTimeNs(Arquivo());
    const std::string bytes = ReadFileBytes(Arquivo());

    // 200.004 rounds to 200.00, the stored value, so no save takes place. The modification time is
    // compared as well as the bytes, since a rewrite with equal content would leave the bytes
    // alone.
    aac.AtualizarValorGT("BE02", 200.004);
    EXPECT_EQ(MTimeNs(Arquivo()), antes);
    EXPECT_EQ(ReadFileBytes(Arquivo()), bytes);

    aac.GravarTodosECFs = false;
    // 250.125 lies exactly between two cents and goes to the even one, 250.12. With
    // GravarTodosECFs off, BE01 and BE03 disappear from the file.
    aac.AtualizarValorGT("BE02", 250.125);
    auto l = Leitor();
    ASSERT_EQ(l->IdentPAF().ECFsAutorizados().Count(), 1);
    const TACBrAACECF& e = l->IdentPAF().ECFsAutorizados().Objects(0);
    EXPECT_EQ(e.NumeroSerie, "BE02");
    EXPECT_DOUBLE_EQ(e.ValorGT(), 250.12);
    EXPECT_EQ(e.CRO, 2);
    // The printer was created with a date of 31 January 2024, so a later one proves that the
    // update stamped it anew, while the CRO stayed.
    EXPECT_GT(e.DtHrAtualizado.Val, EncodeDate(2024, 2, 1).Val);

    try {
        aac.AtualizarValorGT("XX", 1);
        FAIL() << "updated an unknown printer";
    } catch (const EACBrAAC_NumSerieNaoEncontrado& e) {
        EXPECT_EQ(e.Message(), "Erro ao atualivar Valor do G.T.\r\n ECF: XX não encontrado");
    }
}

TEST_F(AACTest, GrandTotalChecks) {
    NovoECF(aac, "BE01", 100);
    aac.SalvarArquivo();
    const std::string bytes = ReadFileBytes(Arquivo());

    // The comparison is made on the rounded value, 100.00, yet the caller's variable keeps its
    // 100.004.
    double gt = 100.004;
    EXPECT_EQ(aac.VerificarGTECF("BE01", gt), 0);
    EXPECT_DOUBLE_EQ(gt, 100.004);

    gt = 101;
    EXPECT_EQ(aac.VerificarGTECF("BE01", gt), -2);
    EXPECT_DOUBLE_EQ(gt, 100);

    // Unknown printer: -1, also when the recomposition gives no CRO, and the file stays as it was.
    int chamadas = 0;
    // Counts its calls: the first check below runs with RecompoeNumSerie off and must not ask the
    // event, the second must, hence exactly one call.
    aac.VerificarRecomporNumSerie = [&](const std::string&, double, int& cro, int&) {
        ++chamadas;
        cro = 0;
    };
    gt = 5;
    EXPECT_EQ(aac.VerificarGTECF("XX", gt), -1);
    aac.IdentPAF().Paf().RecompoeNumSerie = true;
    EXPECT_EQ(aac.VerificarGTECF("XX", gt), -1);
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(ReadFileBytes(Arquivo()), bytes);

    // A CRO recomposes the printer into the file.
    aac.VerificarRecomporNumSerie = [](const std::string&, double, int& cro, int& cni) {
        cro = 4;
        cni = 8;
    };
    // The caller's total goes to the new printer rounded, 7.777 as 7.78, and the printer is added
    // behind BE01 at index 1.
    gt = 7.777;
    EXPECT_EQ(aac.VerificarGTECF("XX", gt), 0);
    auto l = Leitor();
    ASSERT_EQ(l->AchaIndiceECF("XX"), 1);
    EXPECT_EQ(l->IdentPAF().ECFsAutorizados().Objects(1).CRO, 4);
    EXPECT_EQ(l->IdentPAF().ECFsAutorizados().Objects(1).CNI, 8);
    EXPECT_DOUBLE_EQ(l->IdentPAF().ECFsAutorizados().Objects(1).ValorGT(), 7.78);

    // A recomposed grand total is stored; the caller keeps the old one.
    aac.IdentPAF().Paf().RecompoeGT = true;
    aac.VerificarRecomporValorGT = [](const std::string&, double& valor) { valor = 150; };
    // Three values are in play: the caller has 120, the file 100 and the event answers 150. The
    // check returns 0, the caller receives 100 and the file then holds 150.
    gt = 120;
    EXPECT_EQ(aac.VerificarGTECF("BE01", gt), 0);
    EXPECT_DOUBLE_EQ(gt, 100);
    EXPECT_DOUBLE_EQ(Leitor()->AchaECF("BE01")->ValorGT(), 150);
    // Giving back the stored value recomposes nothing.
    aac.VerificarRecomporValorGT = [](const std::string&, double&) {};
    // The caller still has 100 from the check before while the file now holds 150, so the totals
    // differ and the result is -2.
    EXPECT_EQ(aac.VerificarGTECF("BE01", gt), -2);
}

// The serial is stored with a trailing blank to separate the two searches: AchaECF ignores outer
// blanks but not case, while AchaIndiceECF needs the blank as well.
TEST_F(AACTest, SerialLookUps) {
    NovoECF(aac, "BE01 ", 1);
    aac.SalvarArquivo();
    ASSERT_NE(aac.AchaECF("BE01"), nullptr);
    EXPECT_EQ(aac.AchaECF(" BE01")->NumeroSerie, "BE01 ");
    EXPECT_EQ(aac.AchaECF("be01"), nullptr);
    EXPECT_EQ(aac.AchaIndiceECF("BE01"), -1);
    EXPECT_EQ(aac.AchaIndiceECF("BE01 "), 0);
}

TEST_F(AACTest, BackupOfThePreviousFile) {
    const std::string bak = pasta.Path() + "aac.bak";
    aac.SalvarArquivo();
    EXPECT_FALSE(FileExists(bak));
    const std::string primeiro = ReadFileBytes(Arquivo());
    // The added parameter makes the second file differ from the first, so the backup can be told
    // from the current file.
    aac.Params().Add("x");
    aac.SalvarArquivo();
    EXPECT_EQ(ReadFileBytes(bak), primeiro);
    // With backups off the existing ".bak" is neither refreshed nor deleted; it still holds the
    // first file after the third save.
    aac.CriarBAK = false;
    aac.EfetuarFlush = false;
    aac.Params().Add("y");
    aac.SalvarArquivo();
    EXPECT_EQ(ReadFileBytes(bak), primeiro);
    EXPECT_EQ(Leitor()->Params().Count(), 2);
}

// A forked child changes the total while this component still remembers the old one. This is done
// once with a backup and once without.
TEST_F(AACTest, FileRewrittenByAnotherProcessIsReadAgain) {
    NovoECF(aac, "BE01", 100);
    aac.SalvarArquivo();
    for (bool bak : {true, false}) {
        // Each round uses a total the file does not yet hold, 100 to 300 and then 300 to 400, so
        // stale memory would give -2 instead of 0.
        const double novo = bak ? 300 : 400;
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        // The child must not return into the test framework. It catches its exceptions, reports
        // only through its exit code and leaves by _exit, which runs no destructors, so the
        // fixture it shares with the parent is not torn down twice.
        if (filho == 0) {
            int codigo = 1;
            try {
                TACBrAAC outro;
                outro.OnGetChave = [](std::string& chave) { chave = kChave; };
                outro.SetNomeArquivoAux(Arquivo());
                outro.CriarBAK = bak;
                outro.AtualizarValorGT("BE01", novo);
                codigo = 0;
            } catch (const std::exception&) {
                codigo = 2;
            }
            ::_exit(codigo);
        }
        int estado = 0;
        // Waiting for the child guarantees that its file is complete before the parent checks the
        // total.
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
        double gt = novo;
        EXPECT_EQ(aac.VerificarGTECF("BE01", gt), 0) << bak;
    }
}

TEST_F(AACTest, CipherNeedsAKeyOrEvents) {
    TACBrAAC semChave;
    semChave.SetNomeArquivoAux(Arquivo());
    // Fills in all required data, and the key event is removed right after, so the absent key is
    // the only reason left for the save to fail.
    Prepara(semChave);
    semChave.OnGetChave = nullptr;
    try {
        semChave.SalvarArquivo();
        FAIL() << "saved without a key";
    } catch (const EACBrAAC_SemChave& e) {
        EXPECT_EQ(e.Message(), "Chave não informada ou Evento ACBrAAC.OnGetChave não programado");
    }
    EXPECT_FALSE(FileExists(Arquivo()));
    // An event that is set but leaves the key empty is treated like no event at all.
    semChave.OnGetChave = [](std::string&) {};
    EXPECT_THROW(semChave.Chave(), EACBrAAC_SemChave);

    // The events replace the built-in cipher.
    semChave.OnCrypt = [](const std::string& texto, std::string& r) { r = std::string(texto.rbegin(), texto.rend()); };
    // Reversing the bytes twice restores them, so one function can serve both directions. No key
    // is available at this point, which shows that the events work without one.
    semChave.OnDeCrypt = semChave.OnCrypt;
    NovoECF(semChave, "BE09", 9);
    semChave.SalvarArquivo();
    // Emptied so that the printer found below can only have come from the file.
    semChave.IdentPAF().ECFsAutorizados().Clear();
    semChave.AbrirArquivo();
    EXPECT_EQ(semChave.AchaIndiceECF("BE09"), 0);

    // Leaves the answer empty, which must raise an error rather than be taken for an empty file.
    // The same function is then used for enciphering.
    semChave.OnDeCrypt = [](const std::string&, std::string&) {};
    try {
        semChave.AbrirArquivo();
        FAIL() << "opened with an empty answer";
    } catch (const EACBrAAC_SemResposta& e) {
        EXPECT_EQ(e.Message(), "Evento ACBrACC.OnDeCrypt não informou a resposta");
    }
    semChave.OnCrypt = semChave.OnDeCrypt;
    try {
        semChave.SalvarArquivo();
        FAIL() << "saved with an empty answer";
    } catch (const EACBrAAC_SemResposta& e) {
        EXPECT_EQ(e.Message(), "Evento ACBrACC.OnCrypt não informou a resposta");
    }
}

TEST_F(AACTest, PlainTextNeverReachesTheDisk) {
    aac.ArqLOG = pasta.Path() + "aac.log";
    NovoECF(aac, "BE01", 100);
    aac.Params().Add("segredo");
    // Searches every file found in the folder, so the backup, the log and any leftover working
    // file are covered too. The step name tells which operation left the plain text behind.
    const auto confere = [&](const char* passo) {
        for (const std::string& nome : FindFiles(pasta.Path())) {
            const std::string bytes = ReadFileBytes(pasta.Path() + nome);
            for (const char* plano : {"[PAF]", "[ECFs]", "segredo", "Software Casa"})
                EXPECT_EQ(bytes.find(plano), std::string::npos) << passo << ": " << nome << " holds " << plano;
        }
    };
    aac.SalvarArquivo();
    confere("saved");
    // The second save has a previous file to keep, so a backup is now among the files searched.
    aac.SalvarArquivo();
    confere("saved again");
    aac.AbrirArquivo();
    confere("opened");
    aac.AtualizarValorGT("BE01", 200);
    confere("updated");

    TStringList log;
    log.LoadFromFile(aac.ArqLOG);
    ASSERT_GE(log.Count(), 4);
    // The time stamp "dd/mm hh:nn:ss:zzz" takes 5 + 1 + 8 + 1 + 3 = 18 characters, so the message
    // starts at offset 18. The next check confirms that width.
    EXPECT_EQ(log[0].substr(18), " - GravarArqRegistro");
    EXPECT_EQ(FormatDateTime("dd/mm hh:nn:ss:zzz", Now()).size(), 18u);
    EXPECT_NE(log.Text().find("AtualizarGTECF - NumSerie: BE01 - De:100,00 Para:200,00"), std::string::npos);
}

TEST_F(AACTest, NamesAndRequiredData) {
    TACBrAAC a;
    a.SetNomeArquivoAux("aac.dat");
    EXPECT_EQ(a.NomeCompleto(), ExecutableDirectory() + "aac.dat");
    // A backslash path counts as having a folder and is kept unchanged, even though the tests run
    // on a POSIX system.
    a.SetNomeArquivoAux("C:\\PAF\\aac.dat");
    EXPECT_EQ(a.NomeCompleto(), "C:\\PAF\\aac.dat");
    EXPECT_TRUE(a.ArquivoInvalido());

    a.SetNomeArquivoAux("");
    EXPECT_THROW(a.AbrirArquivo(), EACBrAAC_SemNomeArquivo);
    try {
        a.SalvarArquivo();
        FAIL();
    } catch (const EACBrAAC_SemNomeArquivo& e) {
        EXPECT_EQ(e.Message(), "Nome do Arquivo não Informado em: ACBrAAC.NomeArquivoAux");
    }

    a.SetNomeArquivoAux(pasta.Path() + "nenhum.dat");
    try {
        a.AbrirArquivo();
        FAIL();
    } catch (const EACBrAAC_ArqNaoEncontrado& e) {
        EXPECT_EQ(e.Message(),
                  "Arquivo Auxiliar Criptografado\r\n\"" + pasta.Path() + "nenhum.dat\"\r\nnão encontrado");
    }

    // With a key in place, the missing identification data is what stops the save. The company is
    // checked before the application, so the two messages appear one after the other as the data
    // is filled in.
    a.OnGetChave = [](std::string& chave) { chave = kChave; };
    try {
        a.SalvarArquivo();
        FAIL();
    } catch (const EACBrAAC_ArquivoInvalido& e) {
        EXPECT_EQ(e.Message(), "SH_RazaoSocial e/ou SH_CNPJ não informados");
    }
    a.IdentPAF().Empresa().SetCNPJ("11222333000181");
    a.IdentPAF().Empresa().SetRazaoSocial("Casa");
    try {
        a.SalvarArquivo();
        FAIL();
    } catch (const EACBrAAC_ArquivoInvalido& e) {
        EXPECT_EQ(e.Message(), "PAF_Nome e/ou PAF_Versao não informados");
    }
    EXPECT_FALSE(FileExists(pasta.Path() + "nenhum.dat"));

    // An opening or a saving skipped by its event touches nothing.
    a.OnAntesGravarArquivo = [](bool& continua) { continua = false; };
    // The application name and version are still missing, yet nothing is thrown: the event is
    // asked before the data is checked.
    a.SalvarArquivo();
    EXPECT_FALSE(FileExists(pasta.Path() + "nenhum.dat"));
}

TEST_F(AACTest, MD5OfTheAuthenticatedList) {
    aac.SalvarArquivo();
    int gravacoes = 0;
    aac.OnDepoisGravarArquivo = [&](TACBrAAC&) { ++gravacoes; };
    // This is the MD5 set by the fixture, written in upper case as the setter stores it, so
    // nothing changes and no save is counted.
    aac.AtualizarMD5("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(gravacoes, 0);

    aac.IdentPAF().OutrosArquivos().Add("outro.so");
    // Matches the main executable "vendalo" without regard to case, so its MD5 is carried over to
    // PrincipalExe. Both changes reach the file in a single save.
    aac.IdentPAF().OutrosArquivos().Add("VENDALO");
    aac.IdentPAF().OutrosArquivos().Objects(1).SetMD5("ffffffffffffffffffffffffffffffff");
    aac.AtualizarMD5("abcdefabcdefabcdefabcdefabcdefab");
    EXPECT_EQ(gravacoes, 1);
    auto l = Leitor();
    EXPECT_EQ(l->IdentPAF().ArquivoListaAutenticados().MD5(), "ABCDEFABCDEFABCDEFABCDEFABCDEFAB");
    EXPECT_EQ(l->IdentPAF().Paf().PrincipalExe().MD5(), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
}

} // namespace
