/*
 * Checks the XML transaction binding by parsing or building documents, reading them through the
 * typed interfaces and comparing single values, whole-tree dumps and saved text. GetTransacoes
 * gives the root interface of a TXMLDocument, and the nested members and lists are reached from
 * there. Reading is not passive: on a writable document it adds absent members, so the order of
 * reads shapes the text saved later, while a document parsed read-only keeps its text. Fixtures
 * come from the source tree, and temporary files and differing dumps go to the build tree. The
 * well-formedness checks run the external xmllint program.
 */
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "fiscal/intake/TransacoesDump.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// The folder comes from the KORVEL_SOURCE_DIR macro, so the working directory of the test run
// plays no part in the path put together here.
std::string DataPath(const std::string& name) {
    return std::string(KORVEL_SOURCE_DIR) + "/fiscal/intake/tests/data/" + name;
}

// Binary mode keeps line endings as stored, which the byte-for-byte dump comparisons rely on. A
// file that cannot be opened gives an empty string and no error here, so the failure shows up
// later in the test that uses the text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Leaves PresentOnly as TTransacoesDump sets it, unlike DumpPresentes. This walk also reads absent
// members and so adds them to a writable document.
std::string Dump(IXMLTransacoesType* root) {
    TTransacoesDump dump;
    DumpTransacoes(root, dump);
    return dump.Text;
}

// Returns an empty string when xmllint exits with 0 and its output otherwise. Comparing the result
// with "" therefore prints the parser's own message when a test fails.
std::string Lint(const std::string& text) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file in the shared build folder.
    const std::string path = std::string(KORVEL_BINARY_DIR) + "/transacoes_lint_" + std::to_string(getpid()) + ".xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it. A named stream could still hold text in its buffer during the
    // run.
    std::ofstream(path, std::ios::binary) << text;
    const auto lint = korvel::test::RunProgram({"xmllint", "--noout", path});
    std::remove(path.c_str());
    return lint.ExitCode == 0 ? "" : lint.Output;
}

} // namespace

// The checked-in document of a sale, a cancellation and a cash closing, read member by member.
TEST(XMLTransacoes, FixtureReadsThroughEveryMemberOfTheTables) {
    const std::string text = ReadFile(DataPath("transacoes.xml"));
    EXPECT_EQ(Lint(text), "");
    TXMLDocument doc = TXMLDocument::Parse(text);
    IXMLTransacoesType* root = GetTransacoes(doc);
    // ASSERT rather than EXPECT, because the lines below index items 0 to 2 and must not run on a
    // shorter list.
    ASSERT_EQ(root->Transacao()->Count(), 3);

    IXMLTransacaoType* venda = root->Transacao()->Items(0);
    EXPECT_EQ(venda->Id(), "90001");
    EXPECT_EQ(venda->VersaoSistema(), "5.7.r12");
    IXMLDocEmitidoType* doc1 = venda->Operacao()->DocEmitido();
    ASSERT_EQ(doc1->DocEmitidoItens()->Count(), 2);
    // The accented letter also checks the encoding: the binding must return the same bytes as this
    // literal holds.
    EXPECT_EQ(doc1->DocEmitidoItens()->Items(1)->ProdutoNome(), "Rolo de lã 23 cm");
    EXPECT_EQ(doc1->DocEmitidoComissoes()->Items(0)->AssinaturaOK(), "True");
    EXPECT_EQ(venda->LancamentosFinanceiros()->Items(0)->Detalhamento()->TEF()->Bandeira(), "visa");
    EXPECT_EQ(venda->LancamentosFinanceiros()->Items(1)->Detalhamento()->Cheques()->Count(), 2);
    EXPECT_EQ(
        root->Transacao()->Items(1)->Operacao()->Cancelamento()->CancelamentoDevolucaoItens()->Items(0)->Quantidade(),
        "1");
    EXPECT_EQ(root->Transacao()->Items(2)->Operacao()->FechaCaixa()->CaixaContagens()->Items(1)->Meio(), "C");

    const std::string dump = Dump(root);
    const std::string expected = ReadFile(DataPath("transacoes.dump"));
    // On a difference the actual dump is left in the build folder, where it can be compared with
    // the checked-in one by a diff tool.
    if (dump != expected)
        std::ofstream(std::string(KORVEL_BINARY_DIR) + "/transacoes.dump", std::ios::binary) << dump;
    // Comparing inside EXPECT_TRUE keeps GoogleTest from printing both complete dumps on failure;
    // the message gives the path instead.
    EXPECT_TRUE(dump == expected) << "the dump differs; it was written to " << KORVEL_BINARY_DIR << "/transacoes.dump";
    // Reading made the absent members, empty, in the document's namespace; it is still well formed.
    EXPECT_EQ(Lint(doc.SaveToText()), "");
    // The second dump walks the document after the first has filled it in. Equality shows that a
    // created empty member reads the same as an absent one.
    EXPECT_TRUE(Dump(GetTransacoes(doc)) == expected);
}

// A document made through the binding is well formed and reads back what was written, in list order.
TEST(XMLTransacoes, DocumentBuiltThroughTheBindingReadsBack) {
    // Starts with no document element; GetTransacoes makes it on the next line.
    TXMLDocument doc;
    IXMLTransacoesType* root = GetTransacoes(doc);
    root->SetFilial("001");
    root->SetLaboratorio("True");
    // The item with Id 2 is added first and the one with Id 1 is then inserted at index 0, so the
    // saved order 1, 2 proves that Insert places the element and does not just append it.
    IXMLTransacaoType* segunda = root->Transacao()->Add();
    segunda->SetId("2");
    IXMLTransacaoType* primeira = root->Transacao()->Insert(0);
    primeira->SetId("1");
    // The ampersand and angle brackets have to be escaped on saving and restored on parsing; Lint
    // and the read-back below check one side each.
    primeira->SetObservacao("Troco & <nota>");
    primeira->Participante()->SetEMail("a@b.c");
    IXMLDocEmitidoItensType* itens = primeira->Operacao()->DocEmitido()->DocEmitidoItens();
    itens->SetQtd("2");
    // B is added and A is then inserted before it, so Items(1) is B when ValorICMS is set. The
    // read-back expects 1.50 at index 1 for that reason.
    itens->Add()->SetItem("B");
    itens->Insert(0)->SetItem("A");
    itens->Items(1)->SetValorICMS("1.50");
    // One chain creates each level from the posting down to the instalment, with Add for list
    // items and plain reads for single members.
    primeira->LancamentosFinanceiros()->Add()->Detalhamento()->CartaoManual()->Parcelas()->Add()->SetValor("9.90");

    const std::string text = doc.SaveToText();
    EXPECT_EQ(Lint(text), "");
    // The second argument opens the document read-only, so the reads below cannot add the members
    // they look for.
    TXMLDocument back = TXMLDocument::Parse(text, true);
    IXMLTransacoesType* r = GetTransacoes(back);
    EXPECT_EQ(r->Filial(), "001");
    EXPECT_EQ(r->Laboratorio(), "True");
    ASSERT_EQ(r->Transacao()->Count(), 2);
    IXMLTransacaoType* t = r->Transacao()->Items(0);
    EXPECT_EQ(t->Id(), "1");
    EXPECT_EQ(r->Transacao()->Items(1)->Id(), "2");
    EXPECT_EQ(t->Observacao(), "Troco & <nota>");
    EXPECT_EQ(t->Participante()->eMail(), "a@b.c");
    IXMLDocEmitidoItensType* i = t->Operacao()->DocEmitido()->DocEmitidoItens();
    EXPECT_EQ(i->Qtd(), "2");
    ASSERT_EQ(i->Count(), 2);
    EXPECT_EQ(i->Items(0)->Item(), "A");
    EXPECT_EQ(i->Items(1)->Item(), "B");
    EXPECT_EQ(i->Items(1)->ValorICMS(), "1.50");
    EXPECT_EQ(t->LancamentosFinanceiros()->Items(0)->Detalhamento()->CartaoManual()->Parcelas()->Items(0)->Valor(),
              "9.90");
}

namespace {

// One row of the edge-case table. Read is a plain function pointer, so the lambdas in the table
// cannot capture anything.
struct TCaso {
    const char* What;
    const char* Xml;
    // Reads the case's value from the bound document ("!" + message when the read failed).
    std::string (*Read)(IXMLTransacoesType*);
    // Cases that check several values join them with a bar: "5|3" stands for a Qtd of 5 and a
    // Count of 3.
    const char* Expected;
};

// Needs at least one transaction in the document; the case with an empty root reads Count directly
// instead.
IXMLTransacaoType* First(IXMLTransacoesType* r) {
    return r->Transacao()->Items(0);
}

// Turns an EXMLError into text so that an expected failure can sit in the table like a value.
// Other exception types pass through to GoogleTest, and so does a failure of GetTransacoes, which
// runs before this function is entered.
std::string Try(IXMLTransacoesType* r, std::string (*read)(IXMLTransacoesType*)) {
    try {
        return read(r);
    } catch (const EXMLError& e) {
        return "!" + e.Message();
    }
}

// In the first row the count 0 is followed by four empty header values, each after its bar, which
// gives "0||||".
const TCaso Casos[] = {
    {"an empty document element binds with no transactions and empty header values", "<Transacoes/>",
     [](IXMLTransacoesType* r) {
         return std::to_string(r->Transacao()->Count()) + "|" + r->Filial() + "|" + r->ECF() + "|" + r->GeradoEm() +
                "|" + r->Assinatura();
     },
     "0||||"},
    {"only the Bloqueio children are the list's items",
     "<Transacoes><Transacao><Bloqueios><Bloqueio/><Endereco/><Bloqueio/></Bloqueios></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return std::to_string(First(r)->Bloqueios()->Count()); }, "2"},
    {"a text element holding an element cannot be read, and the failure names it",
     "<Transacoes><Transacao><Observacao>a<b/></Observacao></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return First(r)->Observacao(); },
     "!O elemento \"Observacao\" não contém um único nó de texto (/Transacoes/Transacao/Observacao)"},
    {"a text element holding a comment cannot be read",
     "<Transacoes><Transacao><Observacao>a<!-- b --></Observacao></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return First(r)->Observacao(); },
     "!O elemento \"Observacao\" não contém um único nó de texto (/Transacoes/Transacao/Observacao)"},
    {"Qtd is not compared with the items",
     "<Transacoes><Transacao><Operacao><DocEmitido><DocEmitidoItens Qtd=\"5\"><DocEmitidoItem/><DocEmitidoItem/>"
     "<DocEmitidoItem/></DocEmitidoItens></DocEmitido></Operacao></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) {
         IXMLDocEmitidoItensType* i = First(r)->Operacao()->DocEmitido()->DocEmitidoItens();
         return i->Qtd() + "|" + std::to_string(i->Count());
     },
     "5|3"},
    {"an Id written as a child element is not the attribute",
     "<Transacoes><Transacao><Id>7</Id></Transacao></Transacoes>", [](IXMLTransacoesType* r) { return First(r)->Id(); },
     ""},
    {"of two Participante the first counts",
     "<Transacoes><Transacao><Participante><Documento>1</Documento></Participante>"
     "<Participante><Documento>2</Documento></Participante></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return First(r)->Participante()->Documento(); }, "1"},
    {"AssinaturaOK of Comissao is found only in its own spelling",
     "<Transacoes><Transacao><Operacao><DocEmitido><DocEmitidoComissoes><Comissao><AssinaturaOk>x</AssinaturaOk>"
     "</Comissao><Comissao><AssinaturaOK>y</AssinaturaOK></Comissao></DocEmitidoComissoes></DocEmitido></Operacao>"
     "</Transacao></Transacoes>",
     [](IXMLTransacoesType* r) {
         // The first Comissao has only the spelling AssinaturaOk and reads empty, the second has
         // AssinaturaOK and reads y, hence "|y".
         IXMLDocEmitidoComissoesType* c = First(r)->Operacao()->DocEmitido()->DocEmitidoComissoes();
         return c->Items(0)->AssinaturaOK() + "|" + c->Items(1)->AssinaturaOK();
     },
     "|y"},
    {"AssinaturaOk of the others is found only in its own spelling",
     "<Transacoes><Transacao><AssinaturaOK>x</AssinaturaOK></Transacao><Transacao><AssinaturaOk>y</AssinaturaOk>"
     "</Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return First(r)->AssinaturaOk() + "|" + r->Transacao()->Items(1)->AssinaturaOk(); },
     "|y"},
    {"a Transacao below another element is not a transaction",
     "<Transacoes><Lote><Transacao Id=\"1\"/></Lote><Transacao Id=\"2\"/></Transacoes>",
     [](IXMLTransacoesType* r) { return std::to_string(r->Transacao()->Count()) + "|" + First(r)->Id(); }, "1|2"},
    {"VersaoSistema reads as its text",
     "<Transacoes><Transacao><VersaoSistema>5.7.r12</VersaoSistema></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return First(r)->VersaoSistema(); }, "5.7.r12"},
    {"children in the document element's default namespace are found",
     "<Transacoes xmlns=\"urn:x\" Filial=\"001\"><Transacao Id=\"3\"><CRO>4</CRO></Transacao></Transacoes>",
     [](IXMLTransacoesType* r) { return r->xmlns() + "|" + r->Filial() + "|" + First(r)->CRO(); }, "urn:x|001|4"},
    {"a Transacao in another namespace is not a transaction",
     "<Transacoes xmlns=\"urn:x\"><Transacao/><t:Transacao xmlns:t=\"urn:y\"/></Transacoes>",
     [](IXMLTransacoesType* r) { return std::to_string(r->Transacao()->Count()); }, "1"},
};

} // namespace

// Each row gets its own document, because a read may add elements that would change what a later
// row sees.
TEST(XMLTransacoes, EdgeCasesOfTheBinding) {
    for (const TCaso& c : Casos) {
        TXMLDocument doc = TXMLDocument::Parse(c.Xml);
        EXPECT_EQ(Try(GetTransacoes(doc), c.Read), c.Expected) << c.What;
    }
}

// The root name is matched with its exact case, and the singular Transacao is refused as well.
TEST(XMLTransacoes, DocumentElementOfAnotherNameFails) {
    for (const char* xml : {"<transacoes/>", "<TRANSACOES/>", "<Transacao/>"}) {
        TXMLDocument doc = TXMLDocument::Parse(xml);
        EXPECT_THROW(GetTransacoes(doc), EXMLError) << xml;
    }
    // A document without document element gets an empty "Transacoes".
    TXMLDocument empty;
    EXPECT_EQ(GetTransacoes(empty)->Transacao()->Count(), 0);
    // Depends on the GetTransacoes call above, which is what creates the element in the empty
    // document.
    EXPECT_EQ(empty.DocumentElement().Name(), "Transacoes");
}

// An absent member reads empty; the document then holds it, empty, unless it was opened read-only.
TEST(XMLTransacoes, AbsentMembersAreCreatedEmptyOnRead) {
    // Both parses below start from this text, so any difference in the saved result comes from the
    // read-only flag alone.
    const char* xml = "<Transacoes><Transacao Id=\"1\"/></Transacoes>";
    TXMLDocument doc = TXMLDocument::Parse(xml);
    IXMLTransacaoType* t = GetTransacoes(doc)->Transacao()->Items(0);
    EXPECT_EQ(t->Participante()->Documento(), "");
    // Compares pointers: reading a member twice must give the same object, not a second
    // Participante.
    EXPECT_EQ(t->Participante(), t->Participante());
    EXPECT_EQ(t->Bloqueios()->Count(), 0);
    // The exact text shows that Participante and Bloqueios were each made once and in the order
    // they were read. Bloqueios has no children, since asking for Count creates the list element
    // but no item.
    EXPECT_EQ(doc.SaveToText(false),
              "<Transacoes><Transacao Id=\"1\"><Participante><Documento/></Participante><Bloqueios/></Transacao>"
              "</Transacoes>\n");

    TXMLDocument ro = TXMLDocument::Parse(xml, true);
    IXMLTransacaoType* r = GetTransacoes(ro)->Transacao()->Items(0);
    EXPECT_EQ(r->Participante()->Documento(), "");
    // A chain of absent members still yields usable objects in read-only mode, so callers can go
    // down without null checks, although nothing is written to the document.
    EXPECT_EQ(r->Operacao()->DocEmitido()->DocEmitidoItens()->Count(), 0);
    EXPECT_EQ(ro.SaveToText(false), std::string(xml) + "\n");
}

namespace {

// The dump of the elements the document holds.
std::string DumpPresentes(IXMLTransacoesType* root) {
    TTransacoesDump dump;
    // Has to be set before the walk, which takes its settings from this object and collects the
    // text in it.
    dump.PresentOnly = true;
    DumpTransacoes(root, dump);
    return dump.Text;
}

} // namespace

// Postings with every detail, authorisations, logs and one transaction per other operation, each member
// holding a value that names it.
TEST(XMLTransacoes, OperationsFixtureReadsThroughEveryMember) {
    const std::string text = ReadFile(DataPath("operacoes.xml"));
    EXPECT_EQ(Lint(text), "");
    TXMLDocument doc = TXMLDocument::Parse(text);
    IXMLTransacoesType* root = GetTransacoes(doc);
    // Guards the indexes used below, which go up to 3.
    ASSERT_EQ(root->Transacao()->Count(), 15);

    IXMLLancamentoFinanceiroType* l = root->Transacao()->Items(0)->LancamentosFinanceiros()->Items(0);
    // The fixture values carry the names of their type and member, so a getter bound to the wrong
    // node returns visibly different text.
    EXPECT_EQ(l->Valor(), "LancamentoFinanceiro@Valor/4");
    EXPECT_EQ(l->Detalhamento()->Cambio()->MoedaChave(), "Cambio.MoedaChave/28");
    EXPECT_EQ(l->Detalhamento()->Carne()->Items(1)->Parcela(), "ParcelaCarne@Parcela/58");
    IXMLLOGType* log = root->Transacao()->Items(0)->LOGs()->Items(0);
    EXPECT_EQ(log->Operacao()->Reimpressao()->Acao(), "Reimpressao.Acao/145");
    IXMLOperacaoType* fecha = root->Transacao()->Items(1)->Operacao();
    EXPECT_EQ(fecha->FechaCaixa()->CaixaContagens()->Items(1)->Meio(), "Contagem@Meio/187");
    EXPECT_EQ(fecha->LeituraZ()->DiaTotalizadores()->Count(), 2);
    EXPECT_EQ(root->Transacao()->Items(3)->Operacao()->RetiradaDeCheques()->Items(0)->Numero(), "Cheque@Numero/294");

    const std::string dump = DumpPresentes(root);
    const std::string expected = ReadFile(DataPath("operacoes.dump"));
    if (dump != expected)
        std::ofstream(std::string(KORVEL_BINARY_DIR) + "/operacoes.dump", std::ios::binary) << dump;
    EXPECT_TRUE(dump == expected) << "the dump differs; it was written to " << KORVEL_BINARY_DIR << "/operacoes.dump";
}

// The same tree with every attribute written as a child element and every element value as an attribute:
// the same members are read, each empty.
TEST(XMLTransacoes, MembersWrittenInTheOtherKindReadEmpty) {
    const std::string text = ReadFile(DataPath("operacoes-invertidas.xml"));
    EXPECT_EQ(Lint(text), "");
    TXMLDocument doc = TXMLDocument::Parse(text);
    // Uses the dump of the regular fixture as the reference: the members and their order must
    // agree, and only the values may be gone.
    std::istringstream expected(ReadFile(DataPath("operacoes.dump")));
    std::istringstream dump(DumpPresentes(GetTransacoes(doc)));
    std::string e, d;
    int lines = 0;
    while (std::getline(expected, e)) {
        // Stops at the first missing line, because d would otherwise keep the previous line and
        // each later comparison would mislead.
        ASSERT_TRUE(std::getline(dump, d)) << "missing " << e;
        // Keeps the expected line up to and including the first " = ". For "a = b" find gives 1,
        // so 4 characters remain: "a = " with nothing after it.
        EXPECT_EQ(d, e.substr(0, e.find(" = ") + 3));
        ++lines;
    }
    // The loop ends with the expected lines, so surplus lines in the dump have to be looked for
    // separately.
    EXPECT_FALSE(std::getline(dump, d)) << "extra " << d;
    // A dump file that could not be read gives an empty string and a loop that never runs; this
    // lower bound keeps the test from passing that way.
    EXPECT_GT(lines, 500);
}

// Reading absent members of the operation and posting types makes them, empty.
TEST(XMLTransacoes, AbsentOperationMembersAreCreatedEmptyOnRead) {
    TXMLDocument doc = TXMLDocument::Parse("<Transacoes><Transacao Id=\"1\"/></Transacoes>");
    IXMLTransacaoType* t = GetTransacoes(doc)->Transacao()->Items(0);
    // The order of the reads from here on is the order of the elements in the expected text below,
    // so moving a line means changing that text.
    EXPECT_EQ(t->LancamentosFinanceiros()->Count(), 0);
    // Qtd is an attribute, so reading it leaves Qtd="" on Autorizacoes, whereas an element member
    // such as Tipo of Bonus leaves an empty child.
    EXPECT_EQ(t->Autorizacoes()->Qtd(), "");
    IXMLOperacaoType* o = t->Operacao();
    EXPECT_EQ(o->FechaCaixa()->Abertura()->COO(), "");
    EXPECT_EQ(o->LeituraZ()->DiaTotalizadores()->Count(), 0);
    EXPECT_EQ(o->RecargaTelefone()->TEFs()->TEF()->Parcelas()->Count(), 0);
    EXPECT_EQ(o->ContaCorrente()->Bonus()->Tipo(), "");
    EXPECT_EQ(o->RetiradaDeCheques()->Count(), 0);
    EXPECT_EQ(o->SangriaOuReforco()->Documento(), "");
    EXPECT_EQ(doc.SaveToText(false),
              "<Transacoes><Transacao Id=\"1\"><LancamentosFinanceiros/><Autorizacoes Qtd=\"\"/><Operacao>"
              "<FechaCaixa><Abertura COO=\"\"/></FechaCaixa><LeituraZ><DiaTotalizadores/></LeituraZ>"
              "<RecargaTelefone><TEFs><TEF><Parcelas/></TEF></TEFs></RecargaTelefone>"
              "<ContaCorrente><Bonus><Tipo/></Bonus></ContaCorrente><RetiradaDeCheques/>"
              "<SangriaOuReforco Documento=\"\"/></Operacao></Transacao></Transacoes>\n");
}
