// Loading a "Transacoes" document of 1 000 sales of five items and two postings into transactions (factory,
// parse, newTransacoes), against the floor of libxml2 alone: the same text read with xmlReadMemory and every
// element and attribute visited.

#include "fiscal/intake/KVUFabricaCheckoutDAO.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Both benchmarks read the one text that these two size, 1 000 x 5 = 5 000 items, so a change here
// moves both times.
constexpr int Transacoes = 1000;
constexpr int ItensPorVenda = 5;

// The number n goes into the item's positions and the ends of its keys: Item(3) has ProdutoChave
// 001000003 and OrigemChave 200100003, nine characters as long as n has one digit. The amounts
// agree with one another: 2.000 x 10.00 = 20.00, of which 18.00% is 3.60, 2.50% is 0.50 and 1.65%
// is 0.33.
std::string Item(int n) {
    const std::string i = std::to_string(n);
    return "<DocEmitidoItem><Item>" + i + "</Item><ItemFiscal>" + i + "</ItemFiscal><ProdutoChave>00100000" + i +
           "</ProdutoChave><ProdutoNome>Produto de teste</ProdutoNome><NCM>84713012</NCM><EAN>7891234567895</EAN>"
           "<TipoProduto>0</TipoProduto><Unidade>UN</Unidade><Quantidade>2.000</Quantidade>"
           "<UnidadeTributada>UN</UnidadeTributada><QuantidadeTributada>2.000</QuantidadeTributada>"
           "<ValorUnitario>10.00</ValorUnitario><Desconto>1.00</Desconto><ValorTotal>20.00</ValorTotal>"
           "<ValorIPI>0.50</ValorIPI><BaseIPI>20.00</BaseIPI><AliquotaIPI>2.50</AliquotaIPI><CST_IPI>50</CST_IPI>"
           "<EnquadramentoIPI>99</EnquadramentoIPI><BaseICMS>20.00</BaseICMS><AliquotaICMS>18.00</AliquotaICMS>"
           "<ValorICMS>3.60</ValorICMS><CST_ICMS>00</CST_ICMS><OrigemProduto>0</OrigemProduto>"
           "<BasePIS>20.00</BasePIS><AliquotaPIS>1.65</AliquotaPIS><ValorPIS>0.33</ValorPIS><CST_PIS>01</CST_PIS>"
           "<BaseCOFINS>20.00</BaseCOFINS><AliquotaCOFINS>7.60</AliquotaCOFINS><ValorCOFINS>1.52</ValorCOFINS>"
           "<CST_COFINS>01</CST_COFINS><NaturezaFiscal>5102</NaturezaFiscal><LancaEstoque>B</LancaEstoque>"
           "<OrigemChave>20010000" +
           i + "</OrigemChave><OrigemItem>" + i +
           "</OrigemItem><ImpostosFederais>1.20</ImpostosFederais><ImpostosEstaduais>3.60</ImpostosEstaduais>"
           "</DocEmitidoItem>";
}

// Only Id, COO and Numero vary from sale to sale. The totals add up: five items of 20.00 make
// 100.00, the postings of 40.00 and 60.00 make the same, and two instalments of 30.00 make up the
// second posting. Valor, TotalItens and Total are fixed text and do not follow ItensPorVenda.
std::string Venda(int id) {
    std::string itens;
    for (int i = 1; i <= ItensPorVenda; ++i)
        itens += Item(i);
    const std::string n = std::to_string(id);
    return "<Transacao Id=\"" + n + "\" COO=\"" + n +
           "\" Valor=\"100.00\"><Tipo>103</Tipo><VersaoSistema>X4.r12</VersaoSistema><VersaoBase>440</VersaoBase>"
           "<Inicio>2024-03-15 10:00:00</Inicio><Fim>2024-03-15 10:05:00</Fim><DataFiscal>2024-03-15</DataFiscal>"
           "<UsuarioChave>001JOAO</UsuarioChave><ParticipanteChave>001000123</ParticipanteChave>"
           "<Participante><TipoPessoa>0</TipoPessoa><Documento>12345678909</Documento>"
           "<RazaoSocial>Maria da Silva</RazaoSocial></Participante>"
           "<Enderecos><Endereco><Id>1</Id><Chave>0010007</Chave><CEP>12345</CEP><Logradouro>678</Logradouro>"
           "<NomeLogradouro>Rua das Flores</NomeLogradouro><Numero>10</Numero><Bairro>Centro</Bairro></Endereco>"
           "</Enderecos><Operacao><DocEmitido><Numero>" +
           n +
           "</Numero><Modelo>55</Modelo><SerieCodigo>1</SerieCodigo><TipoOperacao>-</TipoOperacao>"
           "<Finalidade>1</Finalidade><ParticipanteDocumento>12345678909</ParticipanteDocumento>"
           "<TotalItens>100.00</TotalItens><Total>100.00</Total><PlanoChave>001010</PlanoChave>"
           "<TabelaDePrecosChave>001005</TabelaDePrecosChave><Vendedores>Ana</Vendedores>"
           "<Emitente><CNPJ>11222333000181</CNPJ><RazaoSocial>Loja</RazaoSocial><UF>SP</UF></Emitente>"
           "<Destinatario><Nome>Maria da Silva</Nome><UF>SP</UF></Destinatario>"
           "<DocEmitidoItens>" +
           itens +
           "</DocEmitidoItens></DocEmitido></Operacao><LancamentosFinanceiros>"
           "<LancamentoFinanceiro Valor=\"40.00\"><TipoMeio>R</TipoMeio></LancamentoFinanceiro>"
           "<LancamentoFinanceiro Valor=\"60.00\"><TipoMeio>N</TipoMeio><Detalhamento><Carne>"
           "<ParcelaCarne><Vencimento>2024-04-15</Vencimento><Valor>30.00</Valor></ParcelaCarne>"
           "<ParcelaCarne><Vencimento>2024-05-15</Vencimento><Valor>30.00</Valor></ParcelaCarne>"
           "</Carne></Detalhamento></LancamentoFinanceiro></LancamentosFinanceiros></Transacao>";
}

// Built at the first call and kept until the process ends, so both benchmarks time the same bytes
// and the reference stays valid.
const std::string& Texto() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Transacoes Filial=\"001\" ECF=\"003\">";
        for (int i = 1; i <= Transacoes; ++i)
            t += Venda(i);
        return t + "</Transacoes>";
    }();
    return text;
}

// Factory, loader and list are made and destroyed inside each iteration, so their release is timed
// too, as xmlFreeDoc is in BM_Floor.
void BM_Carga(benchmark::State& state) {
    const std::string& text = Texto();
    int count = 0;
    for (auto _ : state) {
        TFabricaCheckoutDAO fabrica(TEnumTipoConexao::tcXML, text);
        // The loader is a temporary that is gone after this statement, so the list is used without
        // it; the factory lives to the end of the iteration.
        auto lista = fabrica.GetTransacaoDAO()->newTransacoes();
        count = lista->Count();
        benchmark::DoNotOptimize(lista);
    }
    // The count of the last iteration: 1000 shows that the time covers the whole document.
    state.counters["transacoes"] = count;
}
BENCHMARK(BM_Carga)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// Siblings are taken by the loop and children by recursion, so the stack grows with the nesting of
// elements and not with the 1 000 sales. The byte sum gives the visit a result to hand on: a Tipo
// of 103 adds 3.
size_t Walk(xmlNode* n) {
    size_t bytes = 0;
    for (; n != nullptr; n = n->next) {
        if (n->type == XML_TEXT_NODE && n->content != nullptr)
            bytes += std::strlen(reinterpret_cast<const char*>(n->content));
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // libxml2 keeps an attribute's value in child nodes of the attribute; the text of the
        // first is counted, so an Id of 12 adds 2.
        for (xmlAttr* a = n->properties; a != nullptr; a = a->next)
            if (a->children != nullptr && a->children->content != nullptr)
                bytes += std::strlen(reinterpret_cast<const char*>(a->children->content));
        bytes += Walk(n->children);
    }
    return bytes;
}

void BM_Floor(benchmark::State& state) {
    const std::string& text = Texto();
    for (auto _ : state) {
        // The length parameter is an int, which bounds the size of the text. XML_PARSE_NONET keeps
        // the parser off the network.
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(doc)));
        xmlFreeDoc(doc);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Building the text ahead of the runs leaves the calls inside the benchmarks with nothing to
    // do but fetch the reference.
    Texto();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio that is not positive prints nothing. Exactly 4.00 is still "ok", and "OVER" only
    // shows in the output: the exit code is 0 either way.
    if (const double x = reporter.Ratio("BM_Carga", "BM_Floor"); x > 0)
        std::printf("BM_Carga %.3f x BM_Floor (limit 4.00) %s\n", x, x <= 4.0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
