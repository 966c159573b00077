/*
 * Checks the documents the Bloco X component writes, without a database. Two fill functions load a
 * component with a Z reduction and a stock sheet. The tests compare the saved files with reference
 * files byte by byte, probe edge cases of the generated text, and check the letter conversions and
 * the errors of the base class. The last two tests sign with a certificate made on the spot: one
 * has xmlsec1 accept the result and refuse an altered copy, the other searches errors and log
 * files for the password.
 */
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/ACBrBlocoXException.h"
#include "fiscal/paf/blocox/tests/CertificadoBlocoX.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/log/KVUKorvelLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using korvel::test::RunProgram;

namespace {

// Reads the reference file from the source tree through KORVEL_SOURCE_DIR, so the result does not
// depend on the working directory.
std::string Esperado(const std::string& pNome) {
    return ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/paf/blocox/tests/data/" + pNome);
}

void Identifica(TACBrBlocoX& b) {
    b.Estabelecimento().Ie = "123456789";
    b.PafEcf().NumeroCredenciamento = "ABC1234567890";
    b.ECF().NumeroFabricacao = "BE091010100011200001";
}

// Any value changed here must also change in reducaoz.xml, which is compared byte by byte. The
// second totaliser holds services only, which lets a later test empty it by clearing Servicos.
void PreencheReducao(TACBrBlocoX& b) {
    Identifica(b);
    TACBrBlocoX_ReducaoZ& z = b.ReducoesZ();
    z.DataReferencia = EncodeDate(2016, 3, 5);
    z.DhEmissaoReducaoZ = EncodeDateTime(2016, 3, 6, 1, 2, 3, 0);
    z.CRZ = 7;
    z.COO = 10;
    z.CRO = 1;
    z.VendaBrutaDiaria = 1234.5;
    z.GT = 0;
    TACBrBlocoX_Totalizador& t1 = z.TotalizadoresParciais.Add();
    t1.Identificacao = "01T1800";
    t1.Valor = 1000;
    TACBrBlocoX_Produto& p = t1.Produtos.Add();
    p.Descricao = "Arroz Tipo 1";
    p.Codigo.CodigoGTIN = "7891234567895";
    p.Codigo.CodigoCEST = "1234567";
    p.Codigo.CodigoNCMSH = "10063021";
    p.Codigo.CodigoProprio = "000123";
    p.Quantidade = 2;
    p.Unidade = "UN";
    p.ValorDesconto = 0.5;
    p.ValorTotalLiquido = 19.5;
    TACBrBlocoX_Totalizador& t2 = z.TotalizadoresParciais.Add();
    t2.Identificacao = "01S0500";
    t2.Valor = 234.5;
    TACBrBlocoX_Servico& s = t2.Servicos.Add();
    s.Descricao = "Instalacao";
    s.Codigo.CodigoGTIN = "ignorado";
    s.Codigo.CodigoProprio = "S01";
    s.Quantidade = 1;
    s.Unidade = "SV";
    s.ValorTotalLiquido = 234.5;
}

void PreencheEstoque(TACBrBlocoX& b) {
    Identifica(b);
    TACBrBlocoX_Estoque& e = b.Estoque();
    e.DataReferencia = EncodeDate(2016, 3, 31);
    TACBrBlocoX_Produto& a = e.Produtos.Add();
    a.Descricao = "A&B  d'Água";
    a.Codigo.CodigoNCMSH = "22011000";
    a.Codigo.CodigoProprio = "000777";
    a.Quantidade = -2.5;
    a.QuantidadeTotalAquisicaoMercadoria = 10;
    a.Unidade = "UN";
    a.ValorUnitario = 3.456;
    a.ValorTotalAquisicaoMercadoria = 34.56;
    a.ValorTotalICMSDebitoFornecedor = 4.15;
    // An unknown letter on purpose: it falls back to stIsento. The "t" given to StrToIppt below is
    // known and gives ipptTerceiros, whatever its case.
    a.SituacaoTributaria = StrToSitTributaria("x");
    a.Aliquota = 0;
    a.Ippt = StrToIppt("t");
    TACBrBlocoX_Produto& m = e.Produtos.Add();
    m.Descricao = "Agua Mineral 500ml";
    m.Codigo.CodigoGTIN = "7894900011517";
    m.Codigo.CodigoCEST = "0300100";
    m.Codigo.CodigoNCMSH = "22011000";
    m.Codigo.CodigoProprio = "000778";
    m.Quantidade = 5;
    m.QuantidadeTotalAquisicaoMercadoria = 12;
    m.Unidade = "UN";
    m.ValorUnitario = 1.2;
    m.ValorTotalAquisicaoMercadoria = 14.4;
    m.ValorTotalICMSDebitoFornecedor = 1.73;
    m.SituacaoTributaria = StrToSitTributaria("T");
    m.Aliquota = 0;
    m.IndicadorArredondamento = true;
    m.Ippt = StrToIppt("P");
}

bool XmllintAceita(const std::string& pArquivo) {
    return RunProgram({"xmllint", "--noout", pArquivo}).ExitCode == 0;
}

} // namespace

TEST(BlocoXDocumentos, GravamOsArquivosEsperadosByteAByte) {
    // The lambdas are needed because ReducoesZ() and Estoque() return different derived types,
    // while the table holds one function pointer type that returns the base.
    struct {
        const char* Esperado;
        void (*Preenche)(TACBrBlocoX&);
        TACBrBlocoX_BaseFile& (*Documento)(TACBrBlocoX&);
    } casos[] = {
        {"reducaoz.xml", PreencheReducao, [](TACBrBlocoX& b) -> TACBrBlocoX_BaseFile& { return b.ReducoesZ(); }},
        {"estoque.xml", PreencheEstoque, [](TACBrBlocoX& b) -> TACBrBlocoX_BaseFile& { return b.Estoque(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Esperado);
        TACBrBlocoX b;
        c.Preenche(b);
        TTempFile arquivo("blocox", ".xml");
        // The target already has content, so saving has to replace it: any of this text left in
        // the file would break the byte comparison below.
        WriteFileBytes(arquivo.Path(), "um texto mais longo que o documento inteiro? não, mas um que será trocado");
        c.Documento(b).SaveToFile(arquivo.Path());
        EXPECT_EQ(ReadFileBytes(arquivo.Path()), Esperado(c.Esperado));
        // Saving without the signing argument must leave the signed text empty.
        EXPECT_TRUE(c.Documento(b).XMLAssinado().empty());
        EXPECT_TRUE(XmllintAceita(arquivo.Path()));
    }
}

TEST(BlocoXDocumentos, ReducaoSemTotalizadoresTotalizadorVazioEConvenio0909) {
    TACBrBlocoX b;
    PreencheReducao(b);
    TACBrBlocoX_ReducaoZ& z = b.ReducoesZ();
    z.ConvenioECF = TACBrBlocoX_ConvenioECF::cecfICMS0909;
    // A totaliser with no items is still written, with an empty ProdutosServicos element. The COO
    // of 10 is padded to nine digits under cecfICMS0909.
    z.TotalizadoresParciais.Items(1).Servicos.Clear();
    z.GerarXML();
    EXPECT_NE(z.XMLOriginal().find("<COO>000000010</COO>"), std::string::npos);
    EXPECT_NE(z.XMLOriginal().find("<Nome>01S0500</Nome><Valor>234.50</Valor><ProdutosServicos></ProdutosServicos>"),
              std::string::npos);

    // With no totalisers at all the whole element is left out, so DadosReducaoZ closes right after
    // GT. The second GerarXML must also replace the first text, or the old element would still be
    // found.
    z.TotalizadoresParciais.Clear();
    z.GerarXML();
    EXPECT_EQ(z.XMLOriginal().find("TotalizadoresParciais"), std::string::npos);
    EXPECT_NE(z.XMLOriginal().find("<GT>000000000000000000</GT></DadosReducaoZ></Ecf>"), std::string::npos);
}

TEST(BlocoXDocumentos, EnumeracoesLidasPelaLetraSemDistinguirCaixa) {
    // One letter goes through both conversions. Letters that a conversion does not know, and the
    // empty string, give stIsento and ipptProprio; "t" is the one row where both leave those
    // defaults.
    const struct {
        const char* Letra;
        TACBrBlocoX_SitTributaria Situacao;
        TACBrBlocoX_Ippt Ippt;
    } casos[] = {
        {"I", TACBrBlocoX_SitTributaria::stIsento, TACBrBlocoX_Ippt::ipptProprio},
        {"n", TACBrBlocoX_SitTributaria::stNaoTributado, TACBrBlocoX_Ippt::ipptProprio},
        {"F", TACBrBlocoX_SitTributaria::stSubstTributaria, TACBrBlocoX_Ippt::ipptProprio},
        {"t", TACBrBlocoX_SitTributaria::stTributado, TACBrBlocoX_Ippt::ipptTerceiros},
        {"S", TACBrBlocoX_SitTributaria::stISSQN, TACBrBlocoX_Ippt::ipptProprio},
        {"x", TACBrBlocoX_SitTributaria::stIsento, TACBrBlocoX_Ippt::ipptProprio},
        {"", TACBrBlocoX_SitTributaria::stIsento, TACBrBlocoX_Ippt::ipptProprio},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Letra);
        EXPECT_EQ(StrToSitTributaria(c.Letra), c.Situacao);
        EXPECT_EQ(StrToIppt(c.Letra), c.Ippt);
    }
    EXPECT_EQ(SitTributariaToStr(TACBrBlocoX_SitTributaria::stSubstTributaria), "Substituicao tributaria");
    EXPECT_EQ(SitTributariaToStr(TACBrBlocoX_SitTributaria::stISSQN), "Tributado pelo ISSQN");
    EXPECT_EQ(TipoCodigoToStr(TACBrBlocoX_TipoCodigo::tpcProprio), "Proprio");
}

TEST(BlocoXDocumentos, BaseSemGeracaoEPastaQueNaoExiste) {
    TACBrBlocoX b;
    // An object of the base class itself, with no document behind it, so generating and saving
    // must both fail with a named error.
    TACBrBlocoX_BaseFile base(&b);
    const struct {
        void (*Chama)(TACBrBlocoX_BaseFile&);
        const char* Mensagem;
    } casos[] = {
        {[](TACBrBlocoX_BaseFile& f) { f.GerarXML(false); }, "Método não implementado \"GerarXML\""},
        {[](TACBrBlocoX_BaseFile& f) { f.SaveToFile("x.xml", false); }, "Método não implementado \"SaveToFileName\""},
    };
    for (const auto& c : casos) {
        try {
            c.Chama(base);
            // Reached only when the call returns normally. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "sem erro: " << c.Mensagem;
        } catch (const EACBrBlocoXException& e) {
            EXPECT_STREQ(e.what(), c.Mensagem);
        }
    }

    TTempDirectory pasta("blocox");
    PreencheEstoque(b);
    // Saving must neither succeed nor create the absent folder on the way.
    EXPECT_ANY_THROW(b.Estoque().SaveToFile(pasta.Path() + "nao_existe/estoque.xml"));
    EXPECT_FALSE(DirectoryExists(pasta.Path() + "nao_existe"));
}

namespace {

// The certificate is self-signed, so it is handed to xmlsec1 as its own trusted root; without that
// the chain could not be verified.
bool Xmlsec1Aceita(const std::string& pTexto, const std::string& pCert) {
    TTempFile f("blocox_ass", ".xml");
    WriteFileBytes(f.Path(), pTexto);
    return RunProgram({"xmlsec1", "--verify", "--trusted-pem", pCert, f.Path()}).ExitCode == 0;
}

} // namespace

TEST(BlocoXDocumentos, AssinaturaConfereComXmlsec1ERecusaUmByteTrocado) {
    TCertificado cert;
    TACBrBlocoX b;
    b.Configuracoes().Certificados.ArquivoPFX = cert.Pfx;
    b.Configuracoes().Certificados.Senha = SenhaPfx;
    // Both documents live in one component and share its identification, which the second call
    // sets again to the same values.
    PreencheReducao(b);
    PreencheEstoque(b);

    for (TACBrBlocoX_BaseFile* doc : std::initializer_list<TACBrBlocoX_BaseFile*>{&b.ReducoesZ(), &b.Estoque()}) {
        doc->GerarXML(true);
        const std::string& assinado = doc->XMLAssinado();
        ASSERT_FALSE(assinado.empty());
        EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><", assinado));
        // The signature is the root's last child, after Mensagem.
        EXPECT_TRUE(EndsStr("</Signature></ReducaoZ>", assinado) || EndsStr("</Signature></Estoque>", assinado));
        // An empty URI makes the reference cover the whole document that holds the signature, so
        // the Ie changed below lies within the signed content.
        EXPECT_NE(assinado.find("<Reference URI=\"\">"), std::string::npos);
        EXPECT_TRUE(Xmlsec1Aceita(assinado, cert.Cert));

        const size_t ie = assinado.find("<Ie>123456789</Ie>");
        ASSERT_NE(ie, std::string::npos);
        std::string trocado = assinado;
        // "<Ie>" is four characters long, so ie + 4 is the first digit: 123456789 becomes
        // 923456789. The XML stays well formed, and only the signature check can refuse it.
        trocado[ie + 4] = '9';
        EXPECT_FALSE(Xmlsec1Aceita(trocado, cert.Cert));

        // The file gets the signed text.
        TTempFile arquivo("blocox", ".xml");
        doc->SaveToFile(arquivo.Path(), true);
        // The file ends with a line break that XMLAssinado does not contain. The text is read
        // again after saving, not taken from before it.
        EXPECT_EQ(ReadFileBytes(arquivo.Path()), doc->XMLAssinado() + "\r\n");
    }
}

TEST(BlocoXDocumentos, SenhaDoCertificadoNuncaEmLogNemEmErro) {
    TCertificado cert;
    TTempDirectory temp("blocox_log");
    const char* tmpAntes = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv. A null
    // pointer is remembered too: the variable is then removed at the end instead of being set to
    // empty.
    const std::string tmpAnterior = tmpAntes ? tmpAntes : "";
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    const TEnumNivelLog nivel = GetNivelLog();
    // The level is lowered to debug output for the signing attempts, so the search also covers the
    // most detailed messages.
    SetNivelLog(nlDepurar);

    TACBrBlocoX b;
    PreencheEstoque(b);
    b.Configuracoes().Certificados.ArquivoPFX = cert.Pfx;
    std::string erros;
    // The wrong password contains the right one at its end, so a single search for SenhaPfx finds
    // a leak of either. The right one comes second, which leaves a signed document for the check
    // below.
    for (const std::string& senha : {std::string("errada-") + SenhaPfx, std::string(SenhaPfx)}) {
        b.Configuracoes().Certificados.Senha = senha;
        try {
            b.Estoque().GerarXML(true);
        } catch (const std::exception& e) {
            // Catching here also lets the code below restore the log level and TMPDIR before any
            // check runs.
            erros += e.what();
        }
    }
    SetNivelLog(nivel);
    if (tmpAntes)
        ::setenv("TMPDIR", tmpAnterior.c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    EXPECT_FALSE(erros.empty()); // the wrong password was refused
    EXPECT_FALSE(b.Estoque().XMLAssinado().empty());
    EXPECT_EQ(erros.find(SenhaPfx), std::string::npos) << erros;
    for (const std::string& arquivo : FindFiles(temp.Path()))
        EXPECT_EQ(ReadFileBytes(temp.Path() + arquivo).find(SenhaPfx), std::string::npos) << arquivo;
}
