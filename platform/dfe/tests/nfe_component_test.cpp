/*
 * Takes NF-e notes through loading, signing, editing, schema validation and signature checking on
 * TACBrNFe, then covers processed events and the XML date helpers. Certificate and schema settings
 * live in the component's configuration and are read when an operation needs them, so tests may
 * change them between calls. Loaded text is kept verbatim beside the parsed fields, and an edit
 * changes both. Results are also checked with xmlsec1 and xmllint, so that signing and verifying
 * cannot merely agree with each other.
 */
#include "platform/dfe/AccessKey.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/dfe/tests/DFeTestSupport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/Canonical.h"
#include "platform/xml/TXMLSigner.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dfetest;
using korvel::test::TestCertificates;

namespace {

// The key reads 35 (state), 2403 (year and month), 11222333000181 (issuer), 55 (model), 001
// (series), 000001234 (number), 1 (emission type, index 34), 20240315 (numeric code) and 0 (check
// digit, index 43). The tests below index into these positions.
const char* const Chave3Itens = "35240311222333000181550010000012341202403150";

// Signing needs the certificate file and its password, Validar needs the schema folder; tests that
// want a missing certificate must act before calling this.
void UseCompanyCertificate(TACBrNFe& nfe) {
    nfe.Configuracoes().Certificados.ArquivoPFX = TestCertificates::Get().CompanyPkcs12;
    nfe.Configuracoes().Certificados.Senha = TestCertificates::Get().CompanyPkcs12Password;
    nfe.Configuracoes().Arquivos.PathSchemas = SchemaFolder();
}

// Signs on a component of its own and returns only the text, so a caller starts from a freshly
// loaded note with no edit or certificate state carried over.
std::string SignedNote() {
    TACBrNFe nfe;
    UseCompanyCertificate(nfe);
    nfe.NotasFiscais.LoadFromString(ReadData("nfe_3itens.xml"));
    nfe.NotasFiscais.Assinar();
    return nfe.NotasFiscais[0].XMLOriginal();
}

// The canonical note without its signature.
std::string CanonicalUnsigned(const std::string& text) {
    TXMLDocument doc = TXMLDocument::Parse(text);
    // The signature has to go before canonicalizing, because its digest and value differ between
    // otherwise equal notes. Canonical form evens out quoting and attribute order but keeps
    // whitespace between elements, so a stray line break would still show as a difference.
    RemoveSignatures(doc.DocumentElement());
    return Canonicalize(doc, TCanonicalForm::C14N10);
}

} // namespace

TEST(ACBrNFe, LoadingKeepsEachTextByteForByteAndReadsItsFields) {
    TACBrNFe nfe;
    const std::string nota = ReadData("nfe_3itens.xml");
    const std::string proc = ReadData("nfeproc_autorizada.xml");
    const std::string v310 = ReadData("nfe_v310.xml");
    nfe.NotasFiscais.LoadFromString(nota);
    nfe.NotasFiscais.LoadFromString(proc);
    nfe.NotasFiscais.LoadFromFile(DataPath("nfe_v310.xml"));
    // Loads append: three calls give three notes, in call order.
    ASSERT_EQ(nfe.NotasFiscais.Count(), 3);
    EXPECT_EQ(nfe.NotasFiscais[0].XMLOriginal(), nota);
    EXPECT_EQ(nfe.NotasFiscais[1].XMLOriginal(), proc); // single quotes, a character reference, line breaks
    EXPECT_EQ(nfe.NotasFiscais[2].XMLOriginal(), v310);
    EXPECT_FALSE(nfe.NotasFiscais[1].Alterada());

    const TNFe& n = nfe.NotasFiscais[0].NFe();
    EXPECT_EQ(n.infNFe.ID, std::string("NFe") + Chave3Itens);
    EXPECT_EQ(n.infNFe.Versao, "4.00");
    EXPECT_EQ(n.Emit.CNPJCPF, "11222333000181");
    EXPECT_EQ(n.Emit.EnderEmit.UF, "SP");
    EXPECT_EQ(n.Ide.cUF, 35);
    EXPECT_EQ(n.Ide.mod, 55);
    EXPECT_EQ(n.Ide.serie, 1);
    EXPECT_EQ(n.Ide.nNF, 1234);
    EXPECT_EQ(n.Ide.dhEmi, EncodeDateTime(2024, 3, 15, 10, 30, 0, 0));
    EXPECT_EQ(n.Ide.tpNF, 1);
    EXPECT_EQ(n.Ide.tpEmis, 1);
    EXPECT_EQ(n.Ide.tpAmb, 2);
    EXPECT_EQ(n.Ide.finNFe, 1);
    EXPECT_EQ(n.Dest.CNPJCPF, "11444777000161");
    EXPECT_EQ(n.Dest.xNome, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    EXPECT_EQ(n.Dest.Email, "compras@cliente.com.br");
    // This must stop the test on failure, since Det[2] below would read past the end of a shorter
    // list.
    ASSERT_EQ(n.Det.size(), 3u);
    EXPECT_EQ(n.Det[2].nItem, 3);
    EXPECT_EQ(n.Det[2].Prod.cProd, "1003");
    EXPECT_EQ(n.Det[2].Prod.qCom, Currency(4));
    EXPECT_EQ(n.Det[2].Prod.vProd, Currency(52));
    EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(22 + 36 + 52));
    // A bare NFe has no protocol, so these fields stay empty; the next note, wrapped with its
    // protocol, fills them.
    EXPECT_TRUE(n.procNFe.nProt.empty());
    EXPECT_EQ(nfe.NotasFiscais[0].Chave(), Chave3Itens);

    const TNFe& p = nfe.NotasFiscais[1].NFe();
    EXPECT_EQ(p.Ide.nNF, 1234);
    EXPECT_EQ(p.procNFe.chNFe, Chave3Itens);
    EXPECT_EQ(p.procNFe.nProt, "135240000012345");
    EXPECT_EQ(p.procNFe.dhRecbto, EncodeDateTime(2024, 3, 15, 10, 31, 12, 0));
    EXPECT_EQ(p.procNFe.cStat, 100);
    EXPECT_EQ(p.procNFe.xMotivo, "Autorizado o uso da NF-e");

    const TNFe& o = nfe.NotasFiscais[2].NFe();
    EXPECT_EQ(o.infNFe.Versao, "3.10");
    EXPECT_EQ(o.Emit.CNPJCPF, "87654321000155");
    EXPECT_EQ(o.Emit.EnderEmit.UF, "RS");
    EXPECT_EQ(o.Ide.cUF, 43);
    EXPECT_EQ(o.Ide.serie, 2);
    EXPECT_EQ(o.Ide.nNF, 4567);
    EXPECT_EQ(o.Ide.tpNF, 0);
    EXPECT_EQ(o.Ide.finNFe, 4);
    EXPECT_EQ(o.Ide.dhEmi, EncodeDateTime(2014, 6, 2, 8, 15, 0, 0));
    // The same field holds either document: 14 digits for the first note's recipient, 11 here.
    EXPECT_EQ(o.Dest.CNPJCPF, "12345678909");
}

TEST(ACBrNFe, BadInputIsRefusedAndLeavesTheEarlierNote) {
    TACBrNFe nfe;
    nfe.NotasFiscais.LoadFromString(ReadData("nfe_3itens.xml"));
    // These two differ in what is missing: the first has the right namespace but no infNFe, the
    // second has infNFe but no namespace. The second is refused at the root although its name is
    // NFe, because the namespace is part of the match.
    const std::string semInf = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><outro/></NFe>";
    const std::string outroNs = "<NFe><infNFe Id=\"NFe1\"/></NFe>";
    struct TCase {
        std::string Text, Expected;
    } cases[] = {
        {"isto não é XML", "XML da NF-e inválido"},
        {"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe>", "XML da NF-e inválido"},
        {semInf, "NF-e sem o grupo <infNFe>."},
        {outroNs, "XML não contém uma NF-e: elemento raiz <NFe>."},
        {ReadData("cfe_venda.xml"), "XML não contém uma NF-e: elemento raiz <CFe>."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            nfe.NotasFiscais.LoadFromString(c.Text);
            ADD_FAILURE() << "loaded";
        } catch (const EDFeError& e) {
            EXPECT_NE(e.Message().find(c.Expected), std::string::npos) << e.Message();
        }
        // A refused text must not leave a half-read entry behind, so count and content are checked
        // after every case.
        ASSERT_EQ(nfe.NotasFiscais.Count(), 1);
        EXPECT_EQ(nfe.NotasFiscais[0].NFe().Ide.nNF, 1234);
    }
    EXPECT_THROW(nfe.NotasFiscais.LoadFromFile(DataPath("nao_existe.xml")), EDFeError);
    // With one note loaded, index 1 is the first one out of range.
    EXPECT_THROW(nfe.NotasFiscais.Items(1), EListError);
}

TEST(ACBrNFe, SignedNoteVerifiesWithXmlsec1AndPassesXmllint) {
    const std::string signedText = SignedNote();
    std::string out;
    // The external tool's output goes into out, which is printed only when the check fails.
    EXPECT_TRUE(Xmlsec1Verifies(signedText, out)) << out;
    EXPECT_TRUE(XmllintAccepts(signedText, out)) << out;
    // The signature closes the NFe and refers to infNFe; the rest of the note is the loaded one.
    EXPECT_NE(signedText.find("<Reference URI=\"#NFe" + std::string(Chave3Itens) + "\">"), std::string::npos);
    EXPECT_NE(signedText.find("</Signature></NFe>"), std::string::npos);
    // Signing may add the Signature element and nothing else: with signatures removed, both texts
    // must be canonically equal.
    EXPECT_EQ(CanonicalUnsigned(signedText), CanonicalUnsigned(ReadData("nfe_3itens.xml")));

    TACBrNFe nfe;
    UseCompanyCertificate(nfe);
    nfe.NotasFiscais.LoadFromString(signedText);
    std::string erros;
    EXPECT_TRUE(nfe.NotasFiscais.VerificarAssinatura(erros)) << erros;
    // Validar reports by raising, so the bare call is the assertion: an exception fails the test.
    nfe.NotasFiscais.Validar();
    // A note whose signature verifies is not signed again: its text stays the loaded one.
    nfe.NotasFiscais.Assinar();
    EXPECT_EQ(nfe.NotasFiscais[0].XMLOriginal(), signedText);
    EXPECT_FALSE(nfe.NotasFiscais[0].Alterada());
}

TEST(ACBrNFe, AChangedByteFailsTheOldSignatureAndAssinarSignsAgain) {
    const std::string signedText = SignedNote();
    const std::string changed = StringReplace(signedText, "PRODUTO DE TESTE 2", "PRODUTO DE TESTE 7");
    // Guards the replacement: had the product name not been found, the text would still carry a
    // good signature and the checks below would test nothing.
    ASSERT_NE(changed, signedText);
    std::string out;
    EXPECT_FALSE(Xmlsec1Verifies(changed, out));

    TACBrNFe nfe;
    UseCompanyCertificate(nfe);
    nfe.NotasFiscais.LoadFromString(changed);
    std::string erros;
    EXPECT_FALSE(nfe.NotasFiscais.VerificarAssinatura(erros));
    // The message identifies the note by its number and its Id, which lets a user find it among
    // several.
    EXPECT_NE(erros.find("Nota 1234 (NFe" + std::string(Chave3Itens) + ")"), std::string::npos) << erros;
    // Assinar checks the existing signature first; this one no longer matches the content, so it
    // is replaced rather than kept.
    nfe.NotasFiscais.Assinar();
    const std::string resigned = nfe.NotasFiscais[0].XMLOriginal();
    EXPECT_NE(resigned, changed);
    EXPECT_TRUE(nfe.NotasFiscais.VerificarAssinatura(erros)) << erros;
    EXPECT_TRUE(Xmlsec1Verifies(resigned, out)) << out;
    // The new signature must cover the changed text, not bring back the old one.
    EXPECT_NE(resigned.find("PRODUTO DE TESTE 7"), std::string::npos);
}

TEST(ACBrNFe, SvcContingencyEditMovesTheKeyAndTouchesNothingElse) {
    const std::string signedText = SignedNote();
    TACBrNFe nfe;
    UseCompanyCertificate(nfe);
    // The reference points at the note inside the list, so the edits below and the later Assinar
    // work on the same object.
    TNotaFiscal& nota = nfe.NotasFiscais.LoadFromString(signedText);
    nota.SetTpEmis(6);
    nota.SetDhContUTC(EncodeDateTime(2024, 3, 15, 13, 45, 0, 0)); // the server's UTC clock
    nota.SetXJust("Sem comunicação com SEFAZ.");
    EXPECT_TRUE(nota.Alterada());

    // The expected key is derived separately from the old one: the emission digit at index 34
    // becomes 6 and the check digit at index 43 is worked out again.
    const std::string novaChave = TChaveNFe::FromText(Chave3Itens).ComTipoEmissao(6).Chave();
    EXPECT_EQ(novaChave[34], '6');
    EXPECT_EQ(nota.Chave(), novaChave);
    EXPECT_EQ(nota.NFe().infNFe.ID, "NFe" + novaChave);
    EXPECT_EQ(nota.NFe().Ide.tpEmis, 6);
    EXPECT_EQ(nota.NFe().Ide.cDV, novaChave[43] - '0');
    // The setter takes UTC, while the layout wants local time with its offset: 13:45 less three
    // hours is 10:45, written as 10:45:00-03:00.
    EXPECT_EQ(nota.NFe().Ide.dhCont, EncodeDateTime(2024, 3, 15, 10, 45, 0, 0));
    EXPECT_EQ(nota.NFe().Ide.xJust, "Sem comunicação com SEFAZ.");

    // Signing comes after the last edit, since a later change to infNFe would invalidate the
    // digest again.
    nfe.NotasFiscais.Assinar(); // the edit broke the signature
    const std::string edited = nota.XMLOriginal();
    std::string out;
    EXPECT_TRUE(Xmlsec1Verifies(edited, out)) << out;
    EXPECT_TRUE(XmllintAccepts(edited, out)) << out;
    nfe.NotasFiscais.Validar();

    // Canonically the note differs from the loaded one only in the edited fields, the key, cDV and the signature.
    std::string expected = CanonicalUnsigned(signedText);
    const std::string antigoDV = std::string("<cDV>") + Chave3Itens[43] + "</cDV>";
    // With the signature gone, the key is replaced together with its NFe prefix, as it stands in
    // the Id attribute.
    expected = StringReplace(expected, std::string("NFe") + Chave3Itens, "NFe" + novaChave);
    // tpEmis and cDV are replaced as one adjacent pair, which also proves that nothing was
    // inserted between them.
    expected = StringReplace(expected, "<tpEmis>1</tpEmis>" + antigoDV,
                             "<tpEmis>6</tpEmis><cDV>" + novaChave.substr(43) + "</cDV>");
    // The contingency fields must follow verProc directly, dhCont before xJust, because the schema
    // fixes the order of elements.
    expected = StringReplace(expected, "<verProc>Korvel 1.0</verProc>",
                             "<verProc>Korvel 1.0</verProc><dhCont>2024-03-15T10:45:00-03:00</dhCont>"
                             "<xJust>Sem comunicação com SEFAZ.</xJust>");
    EXPECT_EQ(CanonicalUnsigned(edited), expected);

    // Back to normal: the contingency fields go, the first key returns.
    nota.SetTpEmis(1);
    // A zero date and an empty text remove their elements instead of writing them empty, which is
    // why the comparison below can match the first note.
    nota.SetDhContUTC(TDateTime());
    nota.SetXJust("");
    EXPECT_EQ(nota.Chave(), Chave3Itens);
    EXPECT_EQ(CanonicalUnsigned(nota.XMLOriginal()), CanonicalUnsigned(signedText));
    // A type the setter does not accept raises; 1 and 6 were accepted above.
    EXPECT_THROW(nota.SetTpEmis(8), EDFeError);
}

TEST(ACBrNFe, ValidarNamesEachErrorInTheAlertFormatAndFailsClosed) {
    TACBrNFe nfe;
    UseCompanyCertificate(nfe);
    // Removing nNF leaves the Id attribute intact, so the error below can still give the key while
    // the note number reads as 0.
    nfe.NotasFiscais.LoadFromString(StringReplace(SignedNote(), "<nNF>1234</nNF>", ""));
    try {
        nfe.NotasFiscais.Validar();
        ADD_FAILURE() << "valid";
    } catch (const EDFeError& e) {
        EXPECT_NE(e.Message().find("Falha na validação dos dados da nota 0 (NFe" + std::string(Chave3Itens) + ")"),
                  std::string::npos)
            << e.Message();
        // The schema expects nNF before dhEmi, so the report names dhEmi, the element found in its
        // place, and gives the missing one under "Expected".
        EXPECT_NE(e.Message().find("\nTAG:/NFe/infNFe/ide/dhEmi ID:/dhEmi() - Element "
                                   "'{http://www.portalfiscal.inf.br/nfe}dhEmi': This element is not expected. "
                                   "Expected is ( {http://www.portalfiscal.inf.br/nfe}nNF )."),
                  std::string::npos)
            << e.Message();
    }

    // The envelope of a processed note is not validated, its NFe is.
    TACBrNFe proc;
    UseCompanyCertificate(proc);
    proc.NotasFiscais.LoadFromString(ReadData("nfeproc_autorizada.xml"));
    try {
        proc.NotasFiscais.Validar();
        ADD_FAILURE() << "valid";
    } catch (const EDFeError& e) {
        // The path begins at /NFe, not at the envelope's root, which shows that the inner note was
        // validated on its own.
        EXPECT_NE(e.Message().find("TAG:/NFe/Signature/SignedInfo ID:/SignedInfo()"), std::string::npos) << e.Message();
    }

    // The process id in the name keeps test runs on the same machine from sharing the folder.
    const std::string empty = std::filesystem::temp_directory_path() / ("kvdfe-vazia-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    // An empty folder and one that does not exist must both raise instead of counting as "nothing
    // to complain about". The note still lacks nNF and would be rejected anyway, so the message
    // has to name the schema file to prove the reason.
    for (const std::string& folder : {empty, empty + "/nao-existe"}) {
        nfe.Configuracoes().Arquivos.PathSchemas = folder;
        try {
            nfe.NotasFiscais.Validar();
            ADD_FAILURE() << "no schema, yet valid";
        } catch (const EDFeError& e) {
            EXPECT_NE(e.Message().find(folder + "/nfe_v4.00.xsd"), std::string::npos) << e.Message();
        }
    }
    std::filesystem::remove_all(empty);
    nfe.Configuracoes().Arquivos.PathSchemas = "";
    EXPECT_THROW(nfe.NotasFiscais.Validar(), EDFeError);
}

TEST(ACBrNFe, CertificateProblemsAreClearAndKeepThePasswordOut) {
    TACBrNFe nfe;
    nfe.NotasFiscais.LoadFromString(ReadData("nfe_3itens.xml"));
    try {
        nfe.NotasFiscais.Assinar();
        ADD_FAILURE() << "signed without a certificate";
    } catch (const EDFeError& e) {
        // Naming the setting tells the user which one to fill in.
        EXPECT_NE(e.Message().find("ArquivoPFX"), std::string::npos) << e.Message();
    }
    UseCompanyCertificate(nfe);
    const std::string wrong = "Senha-Errada-4471";
    nfe.Configuracoes().Certificados.Senha = wrong;
    try {
        nfe.NotasFiscais.Assinar();
        ADD_FAILURE() << "signed with a wrong password";
    } catch (const EDFeError& e) {
        // The message withholds the password but gives the certificate's path, which is what the
        // user needs to correct the configuration.
        EXPECT_EQ(e.Message().find(wrong), std::string::npos);
        EXPECT_NE(e.Message().find(TestCertificates::Get().CompanyPkcs12), std::string::npos) << e.Message();
    }
    // Two failed signings must leave the loaded text untouched, byte for byte.
    EXPECT_EQ(nfe.NotasFiscais[0].XMLOriginal(), ReadData("nfe_3itens.xml"));
    // The right password afterwards signs: the failed certificate was not kept.
    nfe.Configuracoes().Certificados.Senha = TestCertificates::Get().CompanyPkcs12Password;
    nfe.NotasFiscais.Assinar();
    std::string erros;
    EXPECT_TRUE(nfe.NotasFiscais.VerificarAssinatura(erros)) << erros;
}

TEST(ACBrNFe, ProcessedEventsAreReadAsLoaded) {
    TACBrNFe nfe;
    const std::string text = ReadData("proc_evento_cancelamento.xml");
    const TProcEventoNFe& ev = nfe.EventoNFe.LoadFromString(text);
    EXPECT_EQ(ev.chNFe, Chave3Itens);
    EXPECT_EQ(ev.tpEvento, "110111");
    EXPECT_EQ(ev.nSeqEvento, 1);
    EXPECT_EQ(ev.xJust, "Venda desfeita a pedido do cliente");
    EXPECT_EQ(ev.cStat, 135);
    EXPECT_EQ(ev.nProt, "135240000067890");
    EXPECT_EQ(ev.dhRegEvento, EncodeDateTime(2024, 3, 15, 11, 0, 3, 0));
    EXPECT_EQ(ev.XMLOriginal, text);
    // A well-formed document of another kind and a truncated one both raise, and the count below
    // stays at 1 because neither is added.
    EXPECT_THROW(nfe.EventoNFe.LoadFromString(ReadData("nfe_3itens.xml")), EDFeError);
    EXPECT_THROW(nfe.EventoNFe.LoadFromString("<procEventoNFe"), EDFeError);
    EXPECT_EQ(nfe.EventoNFe.Count(), 1);
}

TEST(XmlDateTime, LayoutDatesReadAsWrittenAndWriteWithTheirZone) {
    TDateTime v;
    EXPECT_TRUE(TryXmlToDateTime("2024-03-15T10:30:00-03:00", v));
    EXPECT_EQ(v, EncodeDateTime(2024, 3, 15, 10, 30, 0, 0));
    EXPECT_TRUE(TryXmlToDateTime("2014-01-15T23:59:59", v));
    EXPECT_TRUE(TryXmlToDateTime("2014-01-15T23:59:59.250Z", v));
    EXPECT_TRUE(TryXmlToDateTime("2014-01-15", v));
    // A date without a time reads as midnight of that day.
    EXPECT_EQ(v, EncodeDate(2014, 1, 15));
    // These fail on an empty text, month 13, hour 25, a zone without two-digit hours and minutes,
    // and day-first order. The function answers false instead of raising.
    for (const char* bad : {"", "2014-13-01", "2014-01-15T25:00:00", "2014-01-15T10:00:00-3", "15/01/2014"})
        EXPECT_FALSE(TryXmlToDateTime(bad, v)) << bad;
    EXPECT_EQ(XmlDateTimeZone("2024-03-15T10:30:00-03:00"), "-03:00");
    EXPECT_EQ(XmlDateTimeZone("2024-03-15T10:30:00"), "");
    // The zone is appended as given without moving the clock: 07:08:09 stays 07:08:09.
    EXPECT_EQ(DateTimeToXml(EncodeDateTime(2024, 3, 5, 7, 8, 9, 0), "-02:00"), "2024-03-05T07:08:09-02:00");
}
