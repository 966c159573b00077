/*
 * Compares Canonicalize byte for byte with results obtained elsewhere: the output of xmllint for
 * the forms that keep comments, and stored files or literal texts for the rest. The xmllint
 * program must be available to run. The same input file serves both tests, so a change to it also
 * changes the stored results and the literals.
 */
#include "platform/testsupport/RunProgram.h"
#include "platform/xml/Canonical.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace xmltest;

TEST(XmlCanonical, FormsWithCommentsEqualXmllint) {
    const std::string input = DataPath("c14n_input.xml");
    TXMLDocument doc = TXMLDocument::LoadFromFile(input);
    struct Case {
        TCanonicalForm Form;
        const char* Option;
    } cases[] = {
        {TCanonicalForm::C14N10Comments, "--c14n"},
        {TCanonicalForm::C14N11Comments, "--c14n11"},
        {TCanonicalForm::ExcC14N10Comments, "--exc-c14n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Option);
        auto lint = korvel::test::RunProgram({"xmllint", c.Option, input});
        // A failed run would leave an error text in Output, so the comparison is made only after
        // exit code 0.
        ASSERT_EQ(lint.ExitCode, 0) << lint.Output;
        EXPECT_EQ(Canonicalize(doc, c.Form), lint.Output);
    }
}

TEST(XmlCanonical, WithoutCommentsAndSubtree) {
    TXMLDocument doc = TXMLDocument::LoadFromFile(DataPath("c14n_input.xml"));
    EXPECT_EQ(Canonicalize(doc, TCanonicalForm::C14N10), ReadFile(DataPath("c14n_without_comments.xml")));

    // A subtree carries the namespaces in scope (inclusive) or only those it uses (exclusive).
    TXMLElement sub = doc.DocumentElement().FirstElement("b:sub");
    EXPECT_EQ(Canonicalize(doc, sub, TCanonicalForm::C14N10), ReadFile(DataPath("c14n_subtree.xml")));
    EXPECT_EQ(Canonicalize(doc, sub, TCanonicalForm::ExcC14N10),
              "<b:sub xmlns:b=\"urn:b\"><c2>sem namespace</c2></b:sub>");
    // Listing "a" keeps its declaration although nothing in the subtree uses that prefix; without
    // the list, the call above drops it.
    EXPECT_EQ(Canonicalize(doc, sub, TCanonicalForm::ExcC14N10, {"a"}),
              "<b:sub xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><c2>sem namespace</c2></b:sub>");
    TXMLElement item = doc.DocumentElement().FirstElement("a:item");
    // The b declaration stays here because the attribute b:attr uses it.
    EXPECT_EQ(Canonicalize(doc, item, TCanonicalForm::ExcC14N10Comments),
              "<a:item xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" id=\"i1\" b:attr=\"aspas &quot;duplas&quot;\">"
              "<!-- dentro -->texto &amp; mais</a:item>");
}
