/*
 * Builds what the document tests work on: the settings, the rows and the documents in memory. The
 * environment function comes first, then CadastroDocumentos, then CadastroLeitura, which updates
 * the branch row the former inserted. NovoCupom and NovaNFeImportacao both pass through Cabecalho
 * and AdicionaItem, and use the same branch, partner, plan and product codes as the rows, so a
 * saved document finds its joins. The fixture owns what the document points to by raw pointer and
 * must live as long as the document is in use.
 */
#include "fiscal/documents/tests/support/DocumentosTeste.h"

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/TDateTime.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "signing/SigningSettings.h"

#include <cstdlib>

namespace korvel::test {

// Each variable is set before its reload, since a reload that ran first could not see the new
// path. The last argument of setenv, 1, replaces a value already present in the environment.
void PreparaAmbienteDocumentos() {
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    TSigningSettings::Reload();
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable,
             KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.settings", 1);
    TConfiguracaoFiscora::Recarrega();
    // The configuration is filled in before the middleware takes ownership of it; after the move,
    // cfg is null.
    auto cfg = std::make_unique<TCfgMiddleware>();
    cfg->BancodeDados->FTipo = 1;
    GetMiddleware().SetConfig(std::move(cfg));
}

// Takes back the middleware configuration and nothing else: the two environment variables and the
// settings loaded from them stay in place for the rest of the process.
void LiberaAmbienteDocumentos() {
    GetMiddleware().SetConfig(nullptr);
}

// Partner codes are six characters, padded with blanks on the left, so code 42 is written with
// four blanks before it. The same padded form has to be used in the keys of the documents built
// below.
void CadastroDocumentos(DaoTestDatabase& d) {
    d.Exec(R"(
INSERT INTO td_fil (codfil, nomfil, ufloja) VALUES ('001', 'Loja Centro', 'SP');
INSERT INTO kv_cfg (natven, vc_filcli, vc_codcli) VALUES (5, '001', '     1');
INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '     1', 'Consumidor'), ('001', '    42', 'Cliente'),
                                                  ('001', '    77', 'Fornecedor exterior');
)");
}

// Needs the branch row of CadastroDocumentos: without it the first UPDATE would match nothing and
// raise no error, leaving the branch without its document number.
void CadastroLeitura(DaoTestDatabase& d) {
    // The products go in before the cells and the tax rows, which are selected from kv_pro. The
    // series 30 to 39 plus codes 10 and 20 make 12 products, hence 12 cells and, with two states
    // each, 24 tax rows. lpad without a fill character pads with blanks.
    d.Exec(R"(
UPDATE td_fil SET cgcfil = '11222333000181', codibg = 3550308 WHERE codfil = '001';
INSERT INTO td_fil (codfil, nomfil, ufloja, cgcfil) VALUES ('002', 'Loja Rio', 'RJ', '22333444000155');
INSERT INTO td_ser (codser, desser, modnot, serext) VALUES ('CF', 'Cupom', '2D', NULL), ('1 ', 'NF-e', '55', '1'),
                                                           ('1', 'NFC-e', '65', '1');
INSERT INTO kv_pla (filpgt, codpgt, despgt) VALUES ('001', '000001', 'A vista');
INSERT INTO td_ctr (codtab, desctr) VALUES (3, 'Varejo');
INSERT INTO kv_usu (filusu, codusu, nomusu) VALUES ('001', '000001', 'Caixa'), ('001', '000002', 'Ana'),
                                                   ('001', '000003', 'Bruno');
INSERT INTO kv_tpr (codfil, codpre, despre) VALUES ('001', 1, 'Tabela geral');
INSERT INTO td_med (codtab, unimed) VALUES (1, 'UN'), (2, 'CX');
INSERT INTO td_mul (codtab, desmul) VALUES (0, 'Loja');
INSERT INTO kv_pro (filmat, codmat, desmat, unidad, codncm, oripro)
SELECT '001', lpad(c::text, 6), 'Produto ' || c, 1, '32091000', 0 FROM generate_series(30, 39) c
UNION ALL VALUES ('001', '    10', 'Tinta', 1, '32091000', 0), ('001', '    20', 'Pintura', 1, NULL, 0);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) SELECT filmat, codmat, '1', '1', NULL FROM kv_pro;
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, sigest, codcep, codlog, nomcid, codpai)
VALUES ('001', '    77', '001', 2, 'Rua A', '10', 'Centro', 'SP', '01310', '100', 'Sao Paulo', '1058');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18), (2, 20);
INSERT INTO td_est (estado, pericm) VALUES ('SP', 18), ('RJ', 20);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, resicm)
SELECT filmat, codmat, uf, 0, CASE uf WHEN 'SP' THEN 1 ELSE 2 END FROM kv_pro, (VALUES ('SP'), ('RJ')) u (uf);
)");
}

TDocumentoTeste::TDocumentoTeste() = default;
TDocumentoTeste::~TDocumentoTeste() = default;

// Doc must already be set. The line holds a raw pointer to a user owned by Vendedores; growth of
// the vector moves the unique_ptrs and not the users, so the pointers of earlier lines stay valid.
void TDocumentoTeste::AdicionaComissao(const std::string& pCodigo, Currency pValor) {
    Vendedores.push_back(std::make_unique<TUsuario>("001" + pCodigo));
    auto linha = std::make_unique<TComissaoVenda>(pCodigo);
    linha->Vendedor = Vendedores.back().get();
    linha->Valor = pValor;
    Doc->Comissoes.Add(std::move(linha));
}

// pValor is the total of the line, not a unit price: the coupon's first item is 2 units for 20 in
// all. CFOP 5102 is a default that callers may overwrite through the returned reference.
TDocEmitidoItem& AdicionaItem(TDocEmitido& pDoc, int pNumero, const std::string& pCodmat, Currency pQuantidade,
                              Currency pValor) {
    auto item = std::make_unique<TDocEmitidoItem>(pDoc.Chave + std::to_string(pNumero), &pDoc);
    item->NumeroItem = pNumero;
    item->Produto = std::make_unique<TProdutoServico>();
    item->Produto->Filmat = "001";
    item->Produto->Codmat = pCodmat;
    item->Produto->Codcor = 1;
    item->Produto->Codtam = 1;
    item->Quantidade = pQuantidade;
    item->ValorTotalSemIPI = pValor;
    item->Cfop = "5102";
    item->DescricaoItem = "Item " + pCodmat;
    // Taken before the move, which hands over ownership without relocating the object, so the
    // reference remains good while the document keeps the item.
    TDocEmitidoItem& novo = *item;
    pDoc.Itens()->Add(std::move(item));
    return novo;
}

namespace {

// What every fixture document shares: branch, user, customer, plan, price table and business unit.
void Cabecalho(TDocumentoTeste& t, std::unique_ptr<TDocEmitido> pDoc) {
    t.Doc = std::move(pDoc);
    TDocEmitido& d = *t.Doc;
    d.Filial = "001";
    d.NumeroECF = "001";
    d.DataHora = EncodeDateTime(2026, 3, 15, 10, 20, 30, 0);
    d.DataFiscal = EncodeDate(2026, 3, 15);
    d.Situacao = TEnumSituacaoDocEmitido::tfQuitada;
    d.AssumeUsuario(std::make_unique<TUsuario>("001000001"));
    // Branch and padded partner code joined, the key of customer 42 in CadastroDocumentos.
    d.AssumeParticipante(std::make_unique<TParceiro>("001    42"));
    d.Plano = std::make_unique<TPlanoDePagamento>();
    d.Plano->Filial = "001";
    d.Plano->Codigo = "000001";
    // The price table, and the business unit below, belong to the fixture; the document gets raw
    // pointers.
    t.Tabela = std::make_unique<TTabelaDePrecos>("0011");
    d.TabelaDePrecos = t.Tabela.get();
    t.Unidade = std::make_unique<TUnidadeDeNegocio>("3");
    d.UnidadeDeNegocios = t.Unidade.get();
    t.Configuracoes.CodigoNatureza = 5;
}

} // namespace

std::unique_ptr<TDocumentoTeste> NovoCupom() {
    auto r = std::make_unique<TDocumentoTeste>();
    TDocumentoTeste& t = *r;
    auto cupom = std::make_unique<TCupomFiscal>(Variant(std::string("001001123")));
    // The counters are set while the pointer still has the coupon's own type; after Cabecalho the
    // document is reached as a TDocEmitido.
    cupom->Coo = 123;
    cupom->Cro = 2;
    cupom->Ccf = 50;
    Cabecalho(t, std::move(cupom));
    TDocEmitido& d = *t.Doc;
    d.Modelo = TEnumModeloDocumento::mdCupomFiscal;
    d.NaturezaFiscal = std::make_unique<TNatureza>("7");
    d.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Venda;
    d.Observacao = "Venda de balcão";
    d.SerieFiscal = "ECF";
    d.ChaveAutorizacao = "35260311222333000181650010000001231000001234";

    // The taxes follow from the total of 20: IPI at 10 % is 2 and ICMS at 18 % is 3.60.
    TDocEmitidoItem& bem = AdicionaItem(d, 1, "    10", Currency(2), Currency(20));
    bem.AliquotaIPI = Currency(10);
    bem.ValorIPI = Currency(2);
    bem.BaseIPI = Currency(20);
    bem.AliquotaICMS = Currency(18);
    bem.BaseICMS = Currency(20);
    bem.ValorICMS = Currency(3.6);
    bem.Vendedor = std::make_unique<TUsuario>("001000002");

    // On the total of 15, 5 % of ISS gives 0.75 and the 2 % of Tax002 gives 0.30.
    TDocEmitidoItem& servico = AdicionaItem(d, 2, "    20", Currency(1), Currency(15));
    servico.TipoProduto = TEnumTipoProduto::tfServico;
    servico.AliquotaISS = Currency(5);
    servico.ValorISS = Currency(0.75);
    servico.Tax002 = Currency(2);
    servico.Vlr002 = Currency(0.3);
    servico.Cfop = "5933";

    // The commission value is the sum of both items, 20 + 15. Its user has the same code as the
    // goods item's salesman but is a separate object.
    t.AdicionaComissao("000002", Currency(35));
    return r;
}

std::unique_ptr<TDocumentoTeste> NovaNFeImportacao(int pItens) {
    auto r = std::make_unique<TDocumentoTeste>();
    TDocumentoTeste& t = *r;
    Cabecalho(t, std::make_unique<TDocEmitidoEletronico>(Variant(std::string("0010011456"))));
    TDocEmitido& d = *t.Doc;
    // Replaces the customer 42 that Cabecalho assigned with the foreign supplier.
    d.AssumeParticipante(std::make_unique<TParceiro>("001    77"));
    d.Modelo = TEnumModeloDocumento::mdNFe;
    d.SerieInterna = "1";
    d.SerieFiscal = "1";
    d.Documento = 456;
    d.FlagNfe = TEnumFlagNfe::fnNulo;
    d.NaturezaFiscal = std::make_unique<TNatureza>("30");
    d.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
    d.NaturezaFiscal->Financ = true;
    d.NaturezaFiscal->Tribut = true;
    d.NumeroDocumentoImportacao = "2612345678";
    d.ValorDespesasAduaneiras = Currency(12.5);

    t.Frete = std::make_unique<TFrete>();
    t.Frete->FreteModalidade = TEnumModalidadeFrete::tfDestinatario;
    t.Frete->ValorFrete = Currency(10);
    t.Frete->Transportador = std::make_unique<TParceiro>("001    88");
    // Two volume rows with different weights, 14.75 gross and 14 net together. The second brand
    // ends in a blank and its kind has code 0, so both edge values pass through the tests.
    struct {
        int64_t Quantidade;
        double Bruto, Liquido;
        const char* Marca;
        int Especie;
    } const volumes[] = {{2, 10.5, 10, "ACME", 1}, {3, 4.25, 4, "Caixa ", 0}};
    for (const auto& v : volumes) {
        auto volume = std::make_unique<TVolume>();
        volume->Quantidade = v.Quantidade;
        volume->PesoBruto = Currency(v.Bruto);
        volume->PesoLiquido = Currency(v.Liquido);
        volume->Marca = v.Marca;
        volume->Especie = std::make_unique<TEspecie>();
        volume->Especie->Codigo = v.Especie;
        t.Frete->VolumeList.Add(std::move(volume));
    }
    d.Frete = t.Frete.get();
    t.Entrega = std::make_unique<TEndereco>("0012");
    d.EnderecoDeEntrega = t.Entrega.get();

    for (int i = 1; i <= pItens; ++i) {
        // The last digit cycles so that the product is one of those CadastroLeitura registers:
        // item 1 uses 31, item 10 uses 30 and item 11 uses 31 again. NumeroItem keeps counting.
        TDocEmitidoItem& item = AdicionaItem(d, i, "    3" + std::to_string(i % 10), Currency(4), Currency(100));
        item.Cfop = "3102";
        item.DocDescontoRateado = Currency(1);
        item.AliquotaICMS = Currency(18);
        item.BaseICMS = Currency(100);
        item.ValorICMS = Currency(18);
        item.BaseII = Currency(100);
        item.ValorII = Currency(14);
        auto di = std::make_unique<TMercadoriaDI>();
        di->Codfil = "001";
        di->Sequen = "0000000009";
        di->Numite = 1;
        // The items share declaration 0000000009 and its Numite 1; this number tells their lines
        // apart.
        di->NumeroSequencial = i;
        item.MercadoriaDI = std::move(di);
    }
    // Fixed at 200, the total of the default two items of 100; it does not follow pItens.
    t.AdicionaComissao("000003", Currency(200));
    return r;
}

} // namespace korvel::test
