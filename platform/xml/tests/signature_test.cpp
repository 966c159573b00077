/*
 * Checks signing and verifying in both directions against xmlsec1: what TXMLSigner signs must
 * verify there, and what xmlsec1 signs must verify with TXMLVerifier. Keys and certificates are
 * made once with openssl on the first call of Keys() and shared by all tests. Two document shapes
 * are used, one signed whole and one signed by the Id of an inner element. Refusals are tested by
 * altering a signed text that was valid before, or by asking for trust in an unrelated CA. Both
 * outside programs must be available to run.
 */
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestPlaces.h"
#include "platform/xml/TXMLSigner.h"
#include "platform/xml/TXMLVerifier.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using korvel::test::RunProgram;
using namespace xmltest;

namespace {

const char* const Password = "Senha#Teste77";
const char* const NfeNs = "http://www.portalfiscal.inf.br/nfe";

// A CA, a store certificate it issued (key and PKCS #12) and a second, unrelated CA, made once for the
// program's tests: in the process's folder, as a test's own temporary folder goes when the test ends.
struct TKeys {
    std::string Ca, Leaf, LeafKey, P12, OtherCa;
    // The order of the commands matters: the CA must exist before it can issue the store
    // certificate from the request, and the PKCS #12 file is packed from the finished key and
    // certificate. The store certificate lasts 2 days and its CA 3, so it does not outlive its
    // issuer.
    TKeys() {
        const std::string d = korvel::test::ProcessFolder() + "kvsig/";
        std::filesystem::create_directories(d);
        Ca = d + "ca.pem";
        Leaf = d + "loja.pem";
        LeafKey = d + "loja.key";
        P12 = d + "loja.p12";
        OtherCa = d + "outra.pem";
        Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "ca.key", "-out", Ca, "-days",
             "3", "-subj", "/CN=AC de Teste"});
        Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", LeafKey, "-out", d + "loja.csr", "-subj",
             "/CN=Loja de Teste"});
        Run({"openssl", "x509", "-req", "-in", d + "loja.csr", "-CA", Ca, "-CAkey", d + "ca.key", "-CAcreateserial",
             "-out", Leaf, "-days", "2"});
        Run({"openssl", "pkcs12", "-export", "-inkey", LeafKey, "-in", Leaf, "-out", P12, "-passout",
             std::string("pass:") + Password});
        Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "outra.key", "-out", OtherCa,
             "-days", "3", "-subj", "/CN=Outra AC"});
    }
    // A failed command throws with its output, which stops the setup there instead of leaving
    // later tests to fail on absent files.
    static void Run(const std::vector<std::string>& argv) {
        auto r = RunProgram(argv);
        if (r.ExitCode != 0)
            throw std::runtime_error(argv[0] + " " + argv[1] + ": " + r.Output);
    }
};

// The language makes this static once, even when threads call together. If the constructor throws,
// nothing is kept and the next call tries again.
const TKeys& Keys() {
    static TKeys keys;
    return keys;
}

// The text has no line break, which lets a test assert that the only one after the signature
// starts is the last character of the file.
std::string BlocoX() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ReducaoZ Versao=\"1.0\"><Mensagem><Estabelecimento><Ie>123</Ie>"
           "</Estabelecimento><DadosReducaoZ><CRZ>0007</CRZ><Descricao>Arroz &amp; feijão</Descricao></DadosReducaoZ>"
           "</Mensagem></ReducaoZ>";
}

// The Id of infNFe is what the signature refers to: the reference holds # followed by this value.
std::string Nfe() {
    return std::string("<NFe xmlns=\"") + NfeNs +
           "\"><infNFe Id=\"NFe35240100000000000000550010000000011000000019\" versao=\"4.00\"><ide><cUF>35</cUF>"
           "</ide><det nItem=\"1\"><prod><xProd>Arroz</xProd></prod></det></infNFe></NFe>";
}

// Without a DTD xmlsec1 does not know that Id is an identifier, so for a reference by Id the
// option names the attribute and the element that carries it. The CA is passed as trusted, so a
// true result covers the certificate as well as the signature.
bool XmlsecVerifies(const std::string& text, bool byId) {
    TTempFile f("kvsig", ".xml");
    WriteFile(f.Path(), text);
    std::vector<std::string> argv = {"xmlsec1", "--verify", "--trusted-pem", Keys().Ca};
    if (byId) {
        argv.push_back("--id-attr:Id");
        argv.push_back(std::string(NfeNs) + ":infNFe");
    }
    argv.push_back(f.Path());
    auto r = RunProgram(argv);
    return r.ExitCode == 0;
}

// With no CA the check covers only the signature and the certificate it carries; giving one also
// asks that the certificate be issued under it.
TXMLVerifyResult OurVerify(const std::string& text, const std::string& ca = "") {
    TXMLVerifier v;
    if (!ca.empty())
        v.TrustCAFile(ca);
    return v.Verify(TXMLDocument::Parse(text));
}

} // namespace

TEST(XmlSignature, SignedDocumentsVerifyWithXmlsec1AndRefuseAChangedByte) {
    TXMLSigner signer = TXMLSigner::FromPkcs12File(Keys().P12, Password);
    for (auto algorithm : {TXMLSignatureAlgorithm::RsaSha1, TXMLSignatureAlgorithm::RsaSha256}) {
        // One signer serves all four combinations, so the algorithm set here must take effect at
        // the next signing.
        signer.Algorithm = algorithm;
        for (bool byId : {false, true}) {
            SCOPED_TRACE(std::string(byId ? "Id" : "whole") +
                         (algorithm == TXMLSignatureAlgorithm::RsaSha1 ? " sha1" : " sha256"));
            TXMLDocument doc = TXMLDocument::Parse(byId ? Nfe() : BlocoX());
            TXMLElement root = doc.DocumentElement();
            if (byId)
                signer.SignElement(doc, root.FirstElement("infNFe"));
            else
                signer.SignDocument(doc);
            // The signature is the last child of the root in both forms.
            std::vector<TXMLElement> children = root.Elements();
            ASSERT_EQ(children.back().LocalName(), "Signature");
            TXMLElement reference = children.back().FirstElement("SignedInfo").FirstElement("Reference");
            // An empty URI refers to the whole document; otherwise the reference is # and the Id
            // of the signed element.
            EXPECT_EQ(reference.Attribute("URI"), byId ? "#" + root.FirstElement("infNFe").Attribute("Id") : "");
            // The digest follows the signature algorithm: choosing RsaSha1 also gives a SHA-1
            // digest, and RsaSha256 a SHA-256 one.
            EXPECT_EQ(reference.FirstElement("DigestMethod").Attribute("Algorithm"),
                      algorithm == TXMLSignatureAlgorithm::RsaSha1 ? "http://www.w3.org/2000/09/xmldsig#sha1"
                                                                   : "http://www.w3.org/2001/04/xmlenc#sha256");

            const std::string text = doc.SaveToText();
            // No line breaks inside the signature either (the serialiser adds the last one).
            EXPECT_EQ(text.find('\n', text.find("<Signature")), text.size() - 1);
            EXPECT_TRUE(XmlsecVerifies(text, byId));
            TXMLVerifyResult ours = OurVerify(text, Keys().Ca);
            EXPECT_TRUE(ours.Valid) << ours.Reason;

            // One letter changes, in content the signature covers in both documents. The check
            // that the text differs guards against a replacement that found nothing, which would
            // leave a valid signature.
            const std::string changed = StringReplace(text, ">Arroz", ">Arroy");
            ASSERT_NE(changed, text);
            EXPECT_FALSE(XmlsecVerifies(changed, byId));
            // No CA is passed, so the refusal must come from the altered content and not from
            // trust.
            TXMLVerifyResult refused = OurVerify(changed);
            EXPECT_FALSE(refused.Valid);
            EXPECT_FALSE(refused.Reason.empty());
        }
    }
}

TEST(XmlSignature, VerifiesWhatXmlsec1SignedFromATemplate) {
    // The DigestValue, SignatureValue and X509Certificate elements are left empty for xmlsec1 to
    // fill in. The enveloped-signature transform leaves the signature itself out of the digest,
    // which is needed because it sits inside the document it signs.
    const std::string templ =
        "<?xml version=\"1.0\"?><ReducaoZ Versao=\"1.0\"><Mensagem><CRZ>0001</CRZ></Mensagem>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/></Reference></SignedInfo>"
        "<SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature></ReducaoZ>";
    TTempFile in("kvsig", ".xml"), out("kvsig", ".xml");
    WriteFile(in.Path(), templ);
    auto r =
        RunProgram({"xmlsec1", "--sign", "--pkcs12", Keys().P12, "--pwd", Password, "--output", out.Path(), in.Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    const std::string signedText = ReadFile(out.Path());

    // The first check takes the certificate from the signature and asks no trust, the second adds
    // the CA, and the third is given the certificate from a file.
    EXPECT_TRUE(OurVerify(signedText).Valid);
    EXPECT_TRUE(OurVerify(signedText, Keys().Ca).Valid);
    TXMLVerifier given;
    given.UseCertificateFile(Keys().Leaf);
    given.TrustCAFile(Keys().Ca);
    EXPECT_TRUE(given.Verify(TXMLDocument::Parse(signedText)).Valid);

    // A certificate outside the trusted CA file is refused when trust is asked.
    EXPECT_FALSE(OurVerify(signedText, Keys().OtherCa).Valid);
    // Giving the certificate directly does not make it trusted: with a CA set, its issuer is still
    // checked.
    TXMLVerifier untrusted;
    untrusted.UseCertificateFile(Keys().Leaf);
    untrusted.TrustCAFile(Keys().OtherCa);
    EXPECT_FALSE(untrusted.Verify(TXMLDocument::Parse(signedText)).Valid);
    // Another given certificate does not check the signature.
    TXMLVerifier wrongCert;
    // This is a well-formed certificate, but its key is not the one that signed.
    wrongCert.UseCertificateFile(Keys().Ca);
    EXPECT_FALSE(wrongCert.Verify(TXMLDocument::Parse(signedText)).Valid);
}

TEST(XmlSignature, ExternalReferencesAndOtherTransformsAreRefused) {
    TXMLSigner signer = TXMLSigner::FromPkcs12File(Keys().P12, Password);
    TXMLDocument doc = TXMLDocument::Parse(BlocoX());
    signer.SignDocument(doc);
    signer.SignDocument(doc); // the earlier signature is replaced, not repeated
    EXPECT_EQ(doc.DocumentElement().Elements("Signature").size(), 1u);
    const std::string text = doc.SaveToText();
    // The signed text must be valid before it is altered, or the refusals below would show
    // nothing.
    ASSERT_TRUE(OurVerify(text).Valid);

    TWatchedPort listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/conteudo.xml";
    // Changing the URI alters SignedInfo too, so the refusal alone does not tell whether the
    // address was visited; the connection count does.
    TXMLVerifyResult external =
        OurVerify(StringReplace(text, "<Reference URI=\"\">", "<Reference URI=\"" + url + "\">"));
    EXPECT_FALSE(external.Valid);
    EXPECT_FALSE(external.Reason.empty());
    EXPECT_EQ(listener.Connections.load(), 0);

    // The search text starts at the Transform element, so a CanonicalizationMethod with the same
    // algorithm is left alone.
    const std::string xslt =
        StringReplace(text, "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>",
                      "<Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xslt-19991116\"/>");
    ASSERT_NE(xslt, text);
    EXPECT_FALSE(OurVerify(xslt).Valid);
    EXPECT_FALSE(OurVerify(BlocoX()).Valid); // no signature at all
}

TEST(XmlSignature, WrongPasswordKeepsThePasswordOutOfTheMessage) {
    // The wrong password is a distinct text, so the message can be searched for it and for the
    // right one. The message must still say that the PKCS #12 file was the trouble.
    const std::string wrong = "SenhaErrada#991";
    try {
        TXMLSigner::FromPkcs12File(Keys().P12, wrong);
        ADD_FAILURE() << "no error";
    } catch (const EXMLError& e) {
        EXPECT_EQ(e.Message().find(wrong), std::string::npos);
        EXPECT_EQ(e.Message().find(Password), std::string::npos);
        EXPECT_NE(e.Message().find("PKCS #12"), std::string::npos) << e.Message();
    }
    // This overload takes the content itself, not a path; bytes that are no PKCS #12 container
    // raise the same error type.
    EXPECT_THROW(TXMLSigner::FromPkcs12("not a pkcs12", Password), EXMLError);
    TXMLDocument readOnly = TXMLDocument::Parse(BlocoX(), true);
    // Signing adds an element to the tree, so a read-only document is refused.
    EXPECT_THROW(TXMLSigner::FromPkcs12File(Keys().P12, Password).SignDocument(readOnly), EXMLError);
}

TEST(XmlSignature, EightThreadsParseSignAndVerify) {
    // The file is read, and the keys made, before the threads start. The threads share this text
    // for reading only, and each builds its own signer, documents and verifiers.
    const std::string p12 = ReadFile(Keys().P12);
    // Each thread writes its own int, which needs no lock. A vector<bool> would pack several
    // results into one word and make those writes collide.
    std::vector<int> ok(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            TXMLSigner signer = TXMLSigner::FromPkcs12(p12, Password);
            // Even threads use SHA-1 and odd ones SHA-256, so both algorithms run at the same
            // time.
            signer.Algorithm = t % 2 ? TXMLSignatureAlgorithm::RsaSha256 : TXMLSignatureAlgorithm::RsaSha1;
            int good = 0;
            for (int i = 0; i < 10; ++i) {
                // Each pass signs a different text, for example Item 307 in thread 3 on pass 7, so
                // a result mixed up between threads would not verify. An exception leaving this
                // function would end the whole program, as nothing in the thread catches it.
                TXMLDocument doc =
                    TXMLDocument::Parse(StringReplace(Nfe(), "Arroz", "Item " + std::to_string(t * 100 + i)));
                signer.SignElement(doc, doc.DocumentElement().FirstElement("infNFe"));
                TXMLVerifyResult r = OurVerify(doc.SaveToText(), Keys().Ca);
                good += r.Valid ? 1 : 0;
            }
            ok[static_cast<size_t>(t)] = good;
        });
    // The results may be read only after every thread has been joined.
    for (auto& th : threads)
        th.join();
    for (int good : ok)
        EXPECT_EQ(good, 10);
}
