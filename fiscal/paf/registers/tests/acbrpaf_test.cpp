/*
 * Drives the whole component from filled records to finished files and checks what lands in a
 * temporary folder: which lines, in what order, under which path and with what signature. The
 * fixture gives each test a fresh component with signing off, and its helpers fill in just enough
 * data for a line to appear. Files are read back either as decoded lines or as raw bytes where
 * line ends, encoding or the signature matter. A save empties the records, so a test that saves
 * twice fills them again in between or expects the U1 line alone.
 */
#include "fiscal/paf/registers/ACBrPAF.h"

#include "fiscal/paf/aac/ACBrAAC.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "signing/EadSigner.h"

#include <gtest/gtest.h>

namespace {

using korvel::test::RunProgram;

// The check digits 81 hold; a test that wants a validation error ends the number in 00 instead.
const std::string kCNPJ = "11222333000181";

std::vector<std::string> Linhas(const std::string& arquivo) {
    TStringList l;
    l.LoadFromFile(arquivo, TTextEncoding::Win1252);
    return l.Items();
}

// The register type of each line, in file order, without repeats in a row.
std::string Tipos(const std::string& arquivo) {
    std::string r;
    std::string anterior;
    for (const std::string& l : Linhas(arquivo)) {
        // Types of block R have three characters (R01), the others two (U1). An empty line gives
        // an empty type, since l[0] is then the terminating zero.
        const std::string tipo = l.substr(0, l[0] == 'R' ? 3 : 2);
        // Only neighbours are compared: U1 E2 E2 becomes "U1 E2", while a type that came back
        // later would show up a second time and reveal a broken order.
        if (tipo != anterior)
            r += tipo + " ";
        anterior = tipo;
    }
    return Trim(r);
}

class ACBrPAFTest : public ::testing::Test {
protected:
    // Signing is on by default and would ask for a key and add an EAD line, which would upset the
    // line counts and sizes below.
    void SetUp() override {
        paf.SetPath(pasta.Path());
        paf.SetAssinarArquivo(false);
    }

    void Cabecalho(TRegistroX1& r) {
        r.UF = "SC";
        r.CNPJ = kCNPJ;
        r.IE = "251040852";
        r.RAZAOSOCIAL = "LOJA EXEMPLO";
    }

    // Adds two lines, one D2 and its D3. The D1 header is filled again each time because a save
    // clears it too.
    void UmDAV(int numero) {
        Cabecalho(paf.PAF_D().RegistroD1());
        TRegistroD2& d2 = paf.PAF_D().RegistroD2().New();
        d2.NUM_DAV = IntToStr(numero);
        d2.DT_DAV = EncodeDate(2024, 1, 2);
        TRegistroD3& d3 = d2.RegistroD3.New();
        d3.NUM_ITEM = 1;
        d3.DESC_ITEM = "ITEM";
    }

    // Declared before paf, so the component is destroyed first, while its folder still exists.
    TTempDirectory pasta{"paftest"};
    TACBrPAF paf;
};

TEST_F(ACBrPAFTest, EmptyRegisterFileHoldsTheU1LineAlone) {
    Cabecalho(paf.PAF_U().RegistroU1());
    EXPECT_TRUE(paf.SaveToFile_RegistrosPAF("vazio.txt"));
    const std::string bytes = ReadFileBytes(pasta.Path() + "vazio.txt");
    // The 94 characters of U1 and the two of its line end make 96, so nothing follows the line.
    ASSERT_EQ(bytes.size(), 96u);
    EXPECT_EQ(bytes.substr(0, 16), "U1" + kCNPJ);
    EXPECT_EQ(bytes.substr(94), "\r\n");
}

// The blocks are filled in an order unlike the expected one, which shows that the file's order
// comes from the component and not from the caller. D1, H1, E1 and P1 are filled as well and must
// be absent from the result.
TEST_F(ACBrPAFTest, BlocksFollowTheirFixedOrder) {
    Cabecalho(paf.PAF_U().RegistroU1());
    UmDAV(1);
    paf.PAF_J().RegistroJ1().New().CNPJ = kCNPJ;
    TRegistroR01& r01 = paf.PAF_R().RegistroR01().New();
    r01.CNPJ = kCNPJ;
    r01.NUM_FAB = "FAB1";
    paf.PAF_H().RegistroH2().New().CNPJ = kCNPJ;
    Cabecalho(paf.PAF_H().RegistroH1());
    Cabecalho(paf.PAF_E().RegistroE1());
    paf.PAF_E().RegistroE2().New().COD_MERC = "1";
    // Without this date the E3 line would be missing, as the next test shows.
    paf.PAF_E().RegistroE3().DT_EST = EncodeDate(2024, 1, 3);
    paf.PAF_P().RegistroP2().New().COD_MERC_SERV = "1";
    Cabecalho(paf.PAF_P().RegistroP1());
    paf.PAF_A().RegistroA2().New().DT = EncodeDate(2024, 1, 2);
    // Headers and trailers of the blocks are never written into the register file.
    Cabecalho(paf.PAF_B().RegistroB1());
    paf.SaveToFile_RegistrosPAF("ordem.txt");
    EXPECT_EQ(Tipos(pasta.Path() + "ordem.txt"), "U1 A2 P2 E2 E3 D2 D3 H2 R01 J1");
}

TEST_F(ACBrPAFTest, StockWithoutItsDateWritesNoE3) {
    Cabecalho(paf.PAF_E().RegistroE1());
    paf.PAF_E().RegistroE2().New().COD_MERC = "1";
    paf.PAF_E().RegistroE2().New().COD_MERC = "2";
    paf.SaveToFile_RegistrosPAF("estoque.txt");
    EXPECT_EQ(Tipos(pasta.Path() + "estoque.txt"), "U1 E2");
    // One U1 and two E2 lines; the count is needed because Tipos folds the repeated E2 into one.
    EXPECT_EQ(Linhas(pasta.Path() + "estoque.txt").size(), 3u);
}

TEST_F(ACBrPAFTest, SavingTwiceStartsFromEmptyRecords) {
    UmDAV(1);
    UmDAV(2);
    paf.SaveToFile_RegistrosPAF("primeiro.txt");
    // U1 and two pairs of D2 and D3.
    EXPECT_EQ(Linhas(pasta.Path() + "primeiro.txt").size(), 5u);
    UmDAV(3);
    paf.SaveToFile_RegistrosPAF("segundo.txt");
    const auto linhas = Linhas(pasta.Path() + "segundo.txt");
    ASSERT_EQ(linhas.size(), 3u);
    // NUM_DAV takes 13 columns from column 94. Finding 3 here, in a file of three lines, shows
    // that the first two DAVs did not come back.
    EXPECT_EQ(Trim(linhas[1].substr(93, 13)), "3");
    // The same name again: the old file goes first.
    paf.SaveToFile_RegistrosPAF("segundo.txt");
    // Nothing was filled since the last save, so U1 alone remains; appending to the old file would
    // have given four lines.
    EXPECT_EQ(Linhas(pasta.Path() + "segundo.txt").size(), 1u);
}

TEST_F(ACBrPAFTest, DefaultSettingsCloseTheFileWithAnEADThatOpenSSLVerifies) {
    // A 1024-bit key gives a signature of 128 bytes, which is 256 hexadecimal digits in the EAD
    // line. The option -traditional asks for the PKCS#1 form of the private key.
    auto r = RunProgram({"openssl", "genrsa", "-traditional", "-out", pasta.Path() + "key.pem", "1024"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    r = RunProgram({"openssl", "rsa", "-in", pasta.Path() + "key.pem", "-pubout", "-out", pasta.Path() + "pub.pem"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    const std::string pem = ReadFileBytes(pasta.Path() + "key.pem");

    // A separate component is needed because the fixture has already switched signing off in its
    // own.
    TACBrPAF padrao;
    EXPECT_TRUE(padrao.AssinarArquivo());
    padrao.SetPath(pasta.Path() + "saida");
    padrao.OnPAFGetKeyRSA = [&](std::string& chave) { chave = pem; };
    Cabecalho(padrao.PAF_U().RegistroU1());
    padrao.SaveToFile_RegistrosPAF("assinado.txt");

    const std::string bytes = ReadFileBytes(pasta.Path() + "saida/assinado.txt");
    // The search runs from the end and finds the line end before the EAD line; ead + 2 is
    // therefore where that line starts.
    const size_t ead = bytes.rfind("\r\nEAD");
    ASSERT_NE(ead, std::string::npos);
    const std::string registro = Trim(bytes.substr(ead + 2));
    // The three letters EAD and 256 digits.
    ASSERT_EQ(registro.size(), 259u);
    const std::string hexa = registro.substr(3);
    EXPECT_EQ(hexa.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos);
    std::string assinatura;
    for (size_t i = 0; i < hexa.size(); i += 2)
        assinatura += static_cast<char>(std::stoi(hexa.substr(i, 2), nullptr, 16));
    // The signature covers the file up to and including the line end before EAD, so the content is
    // cut after those two bytes; one byte more or less and openssl would refuse it.
    WriteFileBytes(pasta.Path() + "conteudo.txt", bytes.substr(0, ead + 2));
    WriteFileBytes(pasta.Path() + "assinatura.bin", assinatura);
    // The openssl program recomputes the MD5 digest and checks the signature without using the
    // component's own signer.
    r = RunProgram({"openssl", "dgst", "-md5", "-verify", pasta.Path() + "pub.pem", "-signature",
                    pasta.Path() + "assinatura.bin", pasta.Path() + "conteudo.txt"});
    EXPECT_EQ(Trim(r.Output), "Verified OK");

    // An EAD event replaces the signer.
    std::string chamado;
    // Signing is still on here. The event receives the full path, and the file it finds there must
    // hold no EAD line.
    padrao.OnPAFCalcEAD = [&](const std::string& arquivo) { chamado = arquivo; };
    padrao.SaveToFile_W("w.txt");
    EXPECT_EQ(chamado, pasta.Path() + "saida/w.txt");
    EXPECT_EQ(ReadFileBytes(chamado).find("EAD"), std::string::npos);
}

TEST_F(ACBrPAFTest, OutputPaths) {
    // A component without a path set writes beside the executable.
    TACBrPAF p;
    EXPECT_EQ(p.Path(), ExecutableDirectory());
    EXPECT_EQ(p.NomeArquivoCompleto(" arquivo.txt "), ExecutableDirectory() + "arquivo.txt");
    // Blanks around the path are dropped and the missing separator is added at its end.
    p.SetPath("  " + pasta.Path() + "a/b  ");
    EXPECT_EQ(p.Path(), pasta.Path() + "a/b/");
    EXPECT_EQ(p.NomeArquivoCompleto("x.txt"), pasta.Path() + "a/b/x.txt");
    EXPECT_TRUE(DirectoryExists(pasta.Path() + "a/b"));
    // A name that brings its own folder ignores Path, and that folder is created.
    EXPECT_EQ(p.NomeArquivoCompleto(pasta.Path() + "c/d/y.txt"), pasta.Path() + "c/d/y.txt");
    EXPECT_TRUE(DirectoryExists(pasta.Path() + "c/d"));
    // A path that already ends in a backslash is kept as it is, with no slash added.
    p.SetPath("C:\\PAF\\");
    EXPECT_EQ(p.Path(), "C:\\PAF\\");

    // A file to be counted after the refused saves, which must leave this folder as it was.
    WriteFileBytes(pasta.Path() + "a/b/guardado.txt", "x");
    // A name of blanks counts as no name, since names are trimmed.
    for (const char* vazio : {"", "   "}) {
        try {
            p.SaveToFile_RegistrosPAF(vazio);
            FAIL() << "saved without a name";
        } catch (const EACBrPAFException& e) {
            EXPECT_EQ(e.Message(), "Caminho ou nome do arquivo não informado!");
        }
    }
    EXPECT_EQ(FindFiles(pasta.Path() + "a/b").size(), 1u);

    // A plain file stands where the folder would have to be, so creating the folder fails and the
    // exception is expected.
    WriteFileBytes(pasta.Path() + "arquivo", "x");
    try {
        p.NomeArquivoCompleto(pasta.Path() + "arquivo/dentro.txt");
        FAIL() << "a file taken for a folder";
    } catch (const EACBrPAFException& e) {
        EXPECT_EQ(e.Message(), "Caminho do arquivo não existe!");
    }
}

TEST_F(ACBrPAFTest, SettingsReachEveryWriter) {
    // Negative sizes become 0, and the value is handed on to the block writers.
    paf.SetLinesBuffer(-3);
    EXPECT_EQ(paf.LinesBuffer(), 0);
    EXPECT_EQ(paf.PAF_TITP().LinhasBuffer(), 0);
    paf.SetLinesBuffer(2);
    EXPECT_EQ(paf.PAF_Z().LinhasBuffer(), 2);
    paf.SetTrimString(false);
    EXPECT_FALSE(paf.PAF_N().TrimString());
    std::vector<std::string> erros;
    paf.SetOnError([&](const std::string& m) { erros.push_back(m); });
    // The wrong check digits are reported once through the callback, and the save returns normally
    // instead of throwing.
    paf.PAF_U().RegistroU1().CNPJ = "11222333000100";
    paf.SaveToFile_RegistrosPAF("erro.txt");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("(U1)"), std::string::npos);
    // A replaced writer is the component's from then on.
    auto a = std::make_unique<TPAF_A>();
    // The address is taken before the move, because the unique_ptr is null afterwards and the
    // component owns the writer.
    TPAF_A* novo = a.get();
    paf.SetPAF_A(std::move(a));
    EXPECT_EQ(&paf.PAF_A(), novo);
}

// The component holds plain pointers to objects it does not own, so both orders of destruction are
// tried: the linked object first, then the component first.
TEST_F(ACBrPAFTest, LinksAreClearedWhenTheLinkedObjectGoes) {
    {
        TEadSigner ead;
        TACBrAAC aac;
        paf.SetEAD(&ead);
        paf.SetAAC(&aac);
        EXPECT_EQ(&paf.GetACBrEAD(), &ead);
        EXPECT_EQ(paf.AAC(), &aac);
    }
    EXPECT_EQ(paf.EAD(), nullptr);
    EXPECT_EQ(paf.AAC(), nullptr);
    // With no signer linked, the component supplies one of its own and returns the same object on
    // each call.
    TEadSigner& interno = paf.GetACBrEAD();
    EXPECT_EQ(&paf.GetACBrEAD(), &interno);

    // A component that goes first leaves nothing behind in the objects it watched.
    TEadSigner ead;
    {
        TACBrPAF outro;
        outro.SetEAD(&ead);
    }
    // Linking and unlinking the same signer once more touches whatever outro may have left
    // registered in it.
    paf.SetEAD(&ead);
    paf.SetEAD(nullptr);
}

TEST_F(ACBrPAFTest, NFileTakesTheIdentificationOfTheLinkedAAC) {
    // The handler supplies the key for the auxiliary file; lido below needs the same one to read
    // what was saved.
    const std::string chave = "k3y";
    TACBrAAC aac;
    aac.OnGetChave = [&](std::string& c) { c = chave; };
    aac.SetNomeArquivoAux(pasta.Path() + "paf.aac");
    TACBrECFIdentificacaoPAF& id = aac.IdentPAF();
    id.Empresa().SetCNPJ(kCNPJ);
    id.Empresa().SetRazaoSocial("Software Casa");
    id.Empresa().SetIE("ISENTO");
    id.Paf().Nome = "Vendalo";
    id.Paf().SetVersao("2.1");
    id.NumeroLaudo = "LAU0001";
    // The names are added out of order, one digest in small letters and the other with blanks
    // around it, so sorting, trimming and capitals can be seen in the lines.
    id.OutrosArquivos().Add("b.so");
    id.OutrosArquivos().Objects(0).SetMD5("92eb5ffee6ae2fec3ad71c777531578f");
    id.OutrosArquivos().Add("a.so");
    id.OutrosArquivos().Objects(1).SetMD5(" 0123456789abcdef0123456789abcdef ");
    aac.SalvarArquivo();

    paf.SetAAC(&aac);
    // IM has no source in the AAC and survives in N1, while the N3 record added next gives way to
    // the AAC's file list.
    paf.PAF_N().RegistroN1().IM = "999";
    paf.PAF_N().RegistroN3().New().NOME_ARQUIVO = "fica-de-fora.so";
    paf.SaveToFile_N("n.txt");

    const auto linhas = Linhas(pasta.Path() + "n.txt");
    ASSERT_EQ(linhas.size(), 5u);
    // Type and three fields of 14 characters make 44 columns; the name starts after them.
    EXPECT_EQ(linhas[0].substr(0, 44), "N1" + kCNPJ + PadRight("ISENTO", 14) + PadRight("999", 14));
    EXPECT_EQ(Trim(linhas[0].substr(44)), "SOFTWARE CASA");
    EXPECT_EQ(linhas[1].substr(0, 12), "N2LAU0001   ");
    EXPECT_EQ(Trim(linhas[1].substr(62)), "2.1");
    EXPECT_EQ(linhas[2], "N3" + PadRight("A.SO", 50) + "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(linhas[3], "N3" + PadRight("B.SO", 50) + "92EB5FFEE6AE2FEC3AD71C777531578F");
    EXPECT_EQ(linhas[4].substr(0, 2), "N9");

    // md5sum digests the finished file independently; its output begins with the 32 digits, in
    // small letters.
    auto md5 = RunProgram({"md5sum", pasta.Path() + "n.txt"});
    ASSERT_EQ(md5.ExitCode, 0);
    const std::string esperado = UpperCase(md5.Output.substr(0, 32));
    EXPECT_EQ(id.ArquivoListaAutenticados().MD5(), esperado);
    EXPECT_EQ(id.ArquivoListaAutenticados().Nome(), "n.txt");
    ASSERT_EQ(id.OutrosArquivos().Count(), 2);
    // The AAC's own list has been brought into the written order and form: b.so was added first
    // and is now second, its digest in capitals.
    EXPECT_EQ(id.OutrosArquivos().Objects(1).MD5(), "92EB5FFEE6AE2FEC3AD71C777531578F");

    // A second AAC reads the file from disk, which proves that the digest of the N file was saved
    // and not just set in memory.
    TACBrAAC lido;
    lido.OnGetChave = aac.OnGetChave;
    lido.SetNomeArquivoAux(aac.NomeArquivoAux());
    lido.AbrirArquivo();
    EXPECT_EQ(lido.IdentPAF().ArquivoListaAutenticados().MD5(), esperado);

    // Saved again with the records gone, the file holds N1, N2 and N9 of empty records and the AAC's data.
    paf.SetAAC(nullptr);
    paf.SaveToFile_N("n2.txt");
    EXPECT_EQ(Tipos(pasta.Path() + "n2.txt"), "N1 N2 N9");
}

TEST_F(ACBrPAFTest, TechnicalProductionIndexList) {
    TPAF_TITP& t = paf.PAF_TITP();
    t.Titulo = "ÍNDICE TÉCNICO DE PRODUÇÃO";
    t.DataHora = EncodeDateTime(2024, 3, 5, 14, 30, 59, 0);
    TTITP_Mercadoria& m = t.Mercadorias().New();
    m.Quantidade = 1;
    m.Codigo = "100";
    m.Ean = "7890000000017";
    m.Descricao = "PÃO CASEIRO";
    m.Unidade = "KG";
    m.CST = "060";
    m.Aliquota = 0;
    m.VlrUnitario = 12.9;
    TTITP_Insumo& farinha = m.Insumos.New();
    farinha.Quantidade = 0.75;
    farinha.Codigo = "200";
    farinha.Descricao = "FARINHA DE TRIGO";
    farinha.Unidade = "KG";
    farinha.CST = "000";
    farinha.Aliquota = 18;
    farinha.VlrUnitario = 4.5;
    TTITP_Insumo& fermento = m.Insumos.New();
    fermento.Quantidade = 0.02;
    fermento.Codigo = "201";
    fermento.Descricao = "FERMENTO";
    fermento.Unidade = "KG";
    fermento.CST = "000";
    fermento.Aliquota = 18;
    fermento.VlrUnitario = 30;
    paf.SaveToFile_TITP("titp.txt");
    // Compared byte for byte with a stored file, so blanks, line ends and the encoding of the
    // accented letters count too.
    EXPECT_EQ(ReadFileBytes(pasta.Path() + "titp.txt"),
              ReadFileBytes(KORVEL_SOURCE_DIR "/fiscal/paf/registers/tests/data/titp.txt"));
    EXPECT_EQ(t.Mercadorias().Count(), 0);
}

} // namespace
