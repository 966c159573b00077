/*
 * Holds schema validation against xmllint, which must be available to run: the same invalid file
 * goes through both, and the errors must agree in number, order, element, line and message. A
 * second test gives a schema whose import points at a live loopback port and checks that loading
 * fails without a connection. Schemas are loaded by path and shared between callers asking for the
 * same one.
 */
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/xml/TXMLSchemaSet.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace xmltest;

TEST(XmlSchema, ErrorsMatchXmllint) {
    auto schema = TXMLSchemaSet::Load(DataPath("pedido.xsd"));
    EXPECT_EQ(TXMLSchemaSet::Load(DataPath("pedido.xsd")), schema); // compiled once per path
    EXPECT_TRUE(schema->Validate(TXMLDocument::LoadFromFile(DataPath("pedido_valido.xml"))).empty());

    const std::string invalid = DataPath("pedido_invalido.xml");
    auto errors = schema->Validate(TXMLDocument::LoadFromFile(invalid));
    auto lint = korvel::test::RunProgram({"xmllint", "--noout", "--schema", DataPath("pedido.xsd"), invalid});
    ASSERT_NE(lint.ExitCode, 0);
    // "file:LINE: element NAME: Schemas validity error : MESSAGE"
    std::regex line(R"(^.*:(\d+): element (\S+): Schemas validity error : (.*)$)");
    std::vector<TXMLValidationError> expected;
    std::istringstream out(lint.Output);
    for (std::string l; std::getline(out, l);) {
        std::smatch m;
        // The whole line must fit the pattern, so other output of xmllint is passed over. Its
        // lines carry no path, which is why that field stays empty here and is checked on its own
        // further down.
        if (std::regex_match(l, m, line))
            expected.push_back(TXMLValidationError{m[2], "", std::stoi(m[1]), m[3]});
    }
    // Without a fixed count, a change in the wording of xmllint could match nothing and leave two
    // empty lists to compare as equal.
    ASSERT_EQ(expected.size(), 4u) << lint.Output;
    // Equal sizes are required first, as the loop indexes both lists with the same i.
    ASSERT_EQ(errors.size(), expected.size());
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].Element, expected[i].Element);
        EXPECT_EQ(errors[i].Line, expected[i].Line);
        EXPECT_EQ(errors[i].Message, expected[i].Message);
    }
    // Positions in a path count from one, so this is the Valor of the second Item.
    EXPECT_EQ(errors[3].Path, "/Pedido/Item[2]/Valor");
}

TEST(XmlSchema, RemoteImportIsRefusedWithoutContact) {
    // The port really answers, so an attempted fetch would be counted instead of failing unseen.
    TWatchedPort listener;
    TTempDirectory dir("kvxsd");
    const std::string xsd = dir.Path() + "remoto.xsd";
    WriteFile(xsd, "<?xml version=\"1.0\"?>\n"
                   "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:r=\"urn:remoto\">"
                   "<xs:import namespace=\"urn:remoto\" schemaLocation=\"http://127.0.0.1:" +
                       std::to_string(listener.Port()) +
                       "/r.xsd\"/>"
                       "<xs:element name=\"a\" type=\"xs:string\"/></xs:schema>");
    try {
        TXMLSchemaSet::Load(xsd);
        ADD_FAILURE() << "no error";
    } catch (const EXMLError& e) {
        // The message must name the refused location, so that whoever supplied the schema can find
        // the import.
        EXPECT_NE(e.Message().find("http://127.0.0.1:"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(listener.Connections.load(), 0);
    EXPECT_THROW(TXMLSchemaSet::Load(dir.Path() + "nenhum.xsd"), EXMLError);
}
