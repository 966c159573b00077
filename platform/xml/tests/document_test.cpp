/*
 * Covers the document from text to tree and back: parsing, errors with their line, building and
 * changing elements, saving, and look-ups by namespace. Most tests parse a literal, act on
 * TXMLElement handles and compare the saved text or the values read. The entity test adds a
 * temporary file and a counting loopback port, so that an outside fetch would leave a trace.
 * Failures are expected as EXMLError, with the message checked where a caller depends on it.
 */
#include "platform/rtl/TempFile.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace xmltest;

TEST(XmlDocument, WellFormedTextsReadBack) {
    struct Case {
        const char* Text;
        const char* Root;
        const char* Namespace;
        const char* Attribute; // name=value of the root
        const char* FirstChildText;
    } cases[] = {
        {"<a x=\"1\"><b>texto</b></a>", "a", "", "x=1", "texto"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
         "<infNFe Id=\"NFe1\" versao=\"4.00\"><ide>ação</ide></infNFe></NFe>",
         "NFe", "http://www.portalfiscal.inf.br/nfe", "", "ação"},
        {"<p:r xmlns:p=\"urn:p\" p:k=\"v\"><p:c><![CDATA[<não é marca> & mais]]></p:c></p:r>", "p:r", "urn:p", "k=v",
         "<não é marca> & mais"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>\xE7\xE3o</b></a>", "a", "", "", "ção"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TXMLDocument doc = TXMLDocument::Parse(c.Text);
        TXMLElement root = doc.DocumentElement();
        EXPECT_EQ(root.Name(), c.Root);
        EXPECT_EQ(root.NamespaceURI(), c.Namespace);
        // An empty entry skips the attribute check. The name is the local one: p:k in the third
        // case is asked for as "k".
        std::string attr = c.Attribute;
        if (!attr.empty()) {
            auto eq = attr.find('=');
            EXPECT_EQ(root.Attribute(attr.substr(0, eq)), attr.substr(eq + 1));
        }
        ASSERT_FALSE(root.Elements().empty());
        TXMLElement first = root.Elements()[0];
        // Goes down by the first child until an element has none: in the second case from infNFe
        // to ide, whose text is then compared.
        while (!first.Elements().empty())
            first = first.Elements()[0];
        EXPECT_EQ(first.Text(), c.FirstChildText);
    }
}

TEST(XmlDocument, MalformedTextRaisesWithLine) {
    struct Case {
        const char* Text;
        int Line;
    } cases[] = {
        {"<a>\n<b>\n</a>", 3}, {"<a x=\"1\" x=\"2\"/>", 1}, {"<a>\n\n\n&undefined;</a>", 4}, {"", 1}, {"<a/><b/>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            TXMLDocument::Parse(c.Text);
            ADD_FAILURE() << "no error";
        } catch (const EXMLError& e) {
            EXPECT_NE(e.Message().find("linha " + std::to_string(c.Line) + ":"), std::string::npos) << e.Message();
        }
    }
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverFetched) {
    TTempFile secret("kvxml", ".txt");
    // The file really exists and holds a marker, so a parser that expanded the entity would carry
    // the marker into the tree.
    WriteFile(secret.Path(), "SEGREDO-DO-DISCO");
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.Path() +
                       "\">]>\n<a><b>&e;</b></a>";
    // Such a document is accepted, not refused; the entity simply brings no file content. Both the
    // saved text and the element text are searched, as an expansion could show in either.
    TXMLDocument doc = TXMLDocument::Parse(text);
    EXPECT_EQ(doc.SaveToText().find("SEGREDO"), std::string::npos);
    EXPECT_EQ(doc.DocumentElement().Text().find("SEGREDO"), std::string::npos);

    TWatchedPort listener;
    std::string url = "http://127.0.0.1:" + std::to_string(listener.Port());
    // The DTD and the entity both point at the live port, so one counter covers the two ways of
    // fetching.
    std::string remote = "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"" + url + "/a.dtd\" [<!ENTITY r SYSTEM \"" +
                         url + "/r.txt\">]>\n<a d=\"1\">&r;</a>";
    TXMLDocument doc2 = TXMLDocument::Parse(remote);
    // The attribute shows that the rest of the document was still read, so the zero connections
    // are not due to an early failure.
    EXPECT_EQ(doc2.DocumentElement().Attribute("d"), "1");
    EXPECT_EQ(listener.Connections.load(), 0);
}

TEST(XmlDocument, BuildChangeRemoveAndSerialise) {
    TXMLDocument doc;
    TXMLElement root = doc.CreateDocumentElement("NFe", "http://www.portalfiscal.inf.br/nfe");
    TXMLElement inf = root.AddElement("infNFe");
    inf.SetAttribute("Id", "NFe35");
    inf.AddElement("ide").SetText("a < b & \"c\"");
    TXMLElement obs = inf.AddElement("obs");
    // Two closing brackets end a CDATA section only when followed by >, so this text fits in a
    // single section.
    obs.SetCData("x]]y");
    // The new element goes before the one given as second argument, which puts versao ahead of ide
    // in the saved text.
    TXMLElement first = inf.InsertElement("versao", inf.FirstElement("ide"));
    first.SetText("4.00");
    // No namespace was passed to AddElement; the child took that of its parent.
    EXPECT_EQ(inf.Elements("ide")[0].NamespaceURI(), "http://www.portalfiscal.inf.br/nfe");
    // The path is worked out at each call: obs has no index while it is alone and becomes obs[1],
    // counting from one, once a sibling of the same name is added. A path kept from earlier may
    // therefore be out of date.
    EXPECT_EQ(obs.Path(), "/NFe/infNFe/obs");
    inf.AddElement("obs");
    EXPECT_EQ(obs.Path(), "/NFe/infNFe/obs[1]");
    inf.Elements("obs")[1].Remove();
    // In element text < and & are escaped and the double quotes stay as they are.
    EXPECT_EQ(doc.SaveToText(false),
              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35\"><versao>4.00</versao>"
              "<ide>a &lt; b &amp; \"c\"</ide><obs><![CDATA[x]]y]]></obs></infNFe></NFe>\n");
    obs.Remove();
    inf.RemoveAttribute("Id");
    EXPECT_EQ(doc.SaveToText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe>"
              "<versao>4.00</versao><ide>a &lt; b &amp; \"c\"</ide></infNFe></NFe>\n");

    TXMLDocument readOnly = TXMLDocument::Parse("<a/>", true);
    EXPECT_THROW(readOnly.DocumentElement().SetAttribute("x", "1"), EXMLError);
}

// A file the disk refuses (/dev/full answers every write with ENOSPC) is an error, even for a text that fits
// in the stream's buffer.
TEST(XmlDocument, SavingToAFullDiskRaises) {
    TXMLDocument doc = TXMLDocument::Parse("<a/>");
    try {
        doc.SaveToFile("/dev/full");
        ADD_FAILURE() << "saved to a full disk";
    } catch (const EXMLError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
}

// Four children called x differ only in namespace, one of them taken out of the default namespace
// by xmlns="". For urn:a both the first and the last match, and the first in document order is
// returned.
TEST(XmlDocument, LookUpsByNamespaceIgnoreThePrefix) {
    TXMLDocument doc = TXMLDocument::Parse(
        "<s:Envelope xmlns:s=\"urn:env\"><s:Body><r xmlns=\"urn:a\"><x>sem</x>"
        "<b:x xmlns:b=\"urn:b\">b</b:x><x xmlns=\"\">vazio</x><a:x xmlns:a=\"urn:a\">a</a:x></r></s:Body>"
        "<b:y xmlns:b=\"urn:b\">fora</b:y></s:Envelope>");
    TXMLElement root = doc.DocumentElement();
    // FindElementNS searches the whole subtree, as r lies two levels down; FirstElementNS below
    // looks at direct children only.
    TXMLElement r = root.FindElementNS("r", "urn:a");
    ASSERT_TRUE(r);
    struct Case {
        const char* Ns;
        const char* Text; // of the first child "x" in that namespace, "-" for none
    } cases[] = {{"urn:a", "sem"}, {"urn:b", "b"}, {"", "vazio"}, {"urn:c", "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ns);
        TXMLElement x = r.FirstElementNS("x", c.Ns);
        EXPECT_EQ(x ? x.Text() : "-", c.Text);
    }
    // The element itself counts; the walk leaves its subtree only at its end.
    EXPECT_EQ(root.FindElementNS("Envelope", "urn:env"), root);
    // y comes after Body, so the walk must come back up out of that subtree to reach it. Started
    // from r, the search below must not climb past r.
    EXPECT_EQ(root.FindElementNS("y", "urn:b").Text(), "fora");
    EXPECT_FALSE(r.FindElementNS("y", "urn:b"));
    // An empty namespace means an element in no namespace; it does not stand for any namespace.
    EXPECT_FALSE(root.FindElementNS("Body", ""));
}
