/*
 * Checks typed access to XML through a small set of node classes. Bind ties the document element
 * to TXMLPedidoType, whose AfterConstruction registers which class serves which child name; the
 * accessors then look children up by those same names. On a writable document a read is not
 * passive: asking for an absent child adds an empty element, which shows in the saved text. On a
 * read-only document the same reads answer empty and leave the text as it was.
 */
#include "platform/xml/TXMLNode.h"

#include <gtest/gtest.h>

// A small binding written the way generated ones are: registrations by table, members by name.
namespace {

class TXMLItemType : public TXMLNode {
public:
    std::string Seq() { return GetAttribute("Seq"); }
    std::string Descricao() { return GetChildValue("Descricao"); }
    void SetSeq(const std::string& v) { SetAttribute("Seq", v); }
    void SetDescricao(const std::string& v) { SetChildValue("Descricao", v); }
};

class TXMLItensType : public TXMLNodeCollection {
public:
    // The class made here and the one Items casts to must stay the same; changing one means
    // changing the other.
    void AfterConstruction() override { RegisterItem("Item", MakeXMLNode<TXMLItemType>); }
    TXMLItemType* Items(int i) { return ItemAs<TXMLItemType>(i); }
};

class TXMLEntregaType : public TXMLNode {
public:
    std::string Cidade() { return GetChildValue("Cidade"); }
};

class TXMLPedidoType : public TXMLNode {
public:
    void AfterConstruction() override {
        RegisterChildNodes({{"Entrega", MakeXMLNode<TXMLEntregaType>}, {"Itens", MakeXMLNode<TXMLItensType>}});
        // The Nota elements repeat directly under Pedido with no list element around them, so the
        // collection is built over this node and kept in FNotas instead of being looked up as a
        // child.
        FNotas = TXMLNodeCollection::OnElement(*this, "Nota", MakeXMLNode<TXMLNode>);
    }
    std::string Numero() { return GetAttribute("Numero"); }
    std::string Xmlns() { return GetAttribute("xmlns"); }
    std::string Cliente() { return GetChildValue("Cliente"); }
    std::string Obs() { return GetChildValue("Obs"); }
    TXMLEntregaType* Entrega() { return Child<TXMLEntregaType>("Entrega"); }
    TXMLItensType* Itens() { return Child<TXMLItensType>("Itens"); }
    TXMLNodeCollection* Notas() { return FNotas.get(); }

private:
    std::unique_ptr<TXMLNodeCollection> FNotas;
};

// Each part serves a check: a repeated Cliente, an Obs with only a comment in it, an Item under
// another namespace between two of the list's own, and a text in CDATA with a bare ampersand.
const char* const Sample = "<Pedido xmlns=\"urn:pedido\" Numero=\"12\">"
                           "<Cliente>Ana</Cliente><Cliente>Bia</Cliente>"
                           "<Obs><!-- nada --></Obs>"
                           "<Entrega><Cidade>Santos</Cidade></Entrega>"
                           "<Itens><Item Seq=\"1\"><Descricao>Arroz</Descricao></Item>"
                           "<x:Item xmlns:x=\"urn:outro\" Seq=\"9\"/>"
                           "<Item Seq=\"2\"><Descricao><![CDATA[Feijão & cia]]></Descricao></Item></Itens>"
                           "<Nota>a</Nota><Nota>b</Nota>"
                           "</Pedido>";

TXMLPedidoType* Bind(TXMLDocument& doc) {
    return BindDocumentElement<TXMLPedidoType>(doc, "Pedido");
}

} // namespace

TEST(XmlBinding, ReadsMembersByNameAndNamespace) {
    TXMLDocument doc = TXMLDocument::Parse(Sample);
    TXMLPedidoType* p = Bind(doc);
    EXPECT_EQ(p->Numero(), "12");
    EXPECT_EQ(p->Xmlns(), "urn:pedido");
    EXPECT_EQ(p->Cliente(), "Ana"); // the first of two counts
    EXPECT_EQ(p->Entrega()->Cidade(), "Santos");
    // Pointers are compared, not contents: a second call must hand back the same bound object, so
    // a caller may keep the pointer while others ask again.
    EXPECT_EQ(p->Entrega(), p->Entrega());
    EXPECT_EQ(p->Itens(), p->Itens());
    // The item in another namespace is no item of the list.
    ASSERT_EQ(p->Itens()->Count(), 2);
    EXPECT_EQ(p->Itens()->Items(0)->Descricao(), "Arroz");
    EXPECT_EQ(p->Itens()->Items(1)->Seq(), "2");
    EXPECT_EQ(p->Itens()->Items(1)->Descricao(), "Feijão & cia");
    EXPECT_EQ(p->Itens()->Items(1), p->Itens()->Items(1));
    EXPECT_EQ(p->Notas()->Count(), 2);
    // Count is 2, so the indexes are 0 and 1, and 2 is the first one past the end.
    EXPECT_THROW(p->Itens()->Items(2), EListError);

    // Obs is present but holds a comment instead of plain text. That is an error naming the
    // element, unlike an absent child, which reads as empty.
    try {
        p->Obs();
        ADD_FAILURE() << "no error";
    } catch (const EXMLError& e) {
        EXPECT_NE(e.Message().find("\"Obs\""), std::string::npos) << e.Message();
    }

    // A document element of another name is not bound.
    TXMLDocument other = TXMLDocument::Parse("<pedido/>");
    EXPECT_THROW(Bind(other), EXMLError);
}

TEST(XmlBinding, AbsentMembersAreCreatedEmptyUnlessReadOnly) {
    const std::string text = "<Pedido Numero=\"1\"><Itens/></Pedido>";
    TXMLDocument doc = TXMLDocument::Parse(text);
    TXMLPedidoType* p = Bind(doc);
    EXPECT_EQ(p->Cliente(), "");
    EXPECT_EQ(p->Entrega()->Cidade(), "");
    EXPECT_EQ(p->Itens()->Count(), 0);
    // New elements stand after the existing Itens in the order the getters ran: Cliente first,
    // then Entrega with the Cidade that was asked of it. Itens was there already and is not
    // repeated. The false argument leaves out the XML declaration.
    EXPECT_EQ(doc.SaveToText(false), "<Pedido Numero=\"1\"><Itens/><Cliente/><Entrega><Cidade/></Entrega></Pedido>\n");

    // The second argument makes the document read-only; the text is saved before binding so that
    // any element added by the reads below would show as a difference.
    TXMLDocument ro = TXMLDocument::Parse(text, true);
    const std::string before = ro.SaveToText();
    TXMLPedidoType* q = Bind(ro);
    EXPECT_EQ(q->Cliente(), "");
    EXPECT_EQ(q->Obs(), "");
    EXPECT_EQ(q->Entrega()->Cidade(), "");
    // An absent Entrega still gets a node to read from, and the same one each time, though nothing
    // is added to the document.
    EXPECT_EQ(q->Entrega(), q->Entrega());
    EXPECT_EQ(q->Itens()->Count(), 0);
    EXPECT_EQ(q->Numero(), "1");
    EXPECT_EQ(ro.SaveToText(), before);
    EXPECT_THROW(q->Itens()->Add(), EXMLError);

    // An empty document gets its document element.
    TXMLDocument empty;
    TXMLPedidoType* e = Bind(empty);
    EXPECT_EQ(e->Numero(), "");
    EXPECT_EQ(e->Notas()->Count(), 0);
}

// The list grows from 2 to 2, 3 with Add, to 1, 2, 3 with Insert(0), and to 1, 2, 2b, 3 with
// Insert(2): the index given is the place the new item takes.
TEST(XmlBinding, AddAndInsertKeepTheirOrder) {
    TXMLDocument doc = TXMLDocument::Parse("<Pedido xmlns=\"urn:pedido\"><Itens><Item Seq=\"2\"/></Itens></Pedido>");
    TXMLItensType* itens = Bind(doc)->Itens();
    static_cast<TXMLItemType*>(itens->Add())->SetSeq("3");
    TXMLItemType* first = static_cast<TXMLItemType*>(itens->Insert(0));
    first->SetSeq("1");
    first->SetDescricao("Café & leite");
    static_cast<TXMLItemType*>(itens->Insert(2))->SetSeq("2b");
    EXPECT_EQ(itens->Items(0), first);

    // Reading the saved text back checks the order of the elements themselves, not just that of
    // the bound collection.
    TXMLDocument again = TXMLDocument::Parse(doc.SaveToText());
    TXMLItensType* read = Bind(again)->Itens();
    ASSERT_EQ(read->Count(), 4);
    const char* expected[] = {"1", "2", "2b", "3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read->Items(i)->Seq(), expected[i]);
    EXPECT_EQ(read->Items(0)->Descricao(), "Café & leite");
    // New items are in the list's namespace.
    EXPECT_EQ(again.DocumentElement().FirstElement("Itens").Elements()[0].NamespaceURI(), "urn:pedido");
}
