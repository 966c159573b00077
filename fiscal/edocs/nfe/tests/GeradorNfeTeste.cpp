/*
 * Builds the complete sample notes that the generator's tests and benchmark start from. The
 * constructor sets up a transaction, a document, an issuer and a recipient that are valid
 * together, and the other methods add items and payments or move the issuer. Callers then change
 * single fields through the returned references or the public members and finish with Gera, which
 * passes everything to a generator made by NovoGerador. The objects point at one another, so the
 * note must outlive the generation.
 */
#include "fiscal/edocs/nfe/tests/GeradorNfeTeste.h"

#include "platform/testsupport/TestCertificates.h"
#include "shared/domain/KVUPagamento.h"

namespace geradorteste {

// The document's key is "001" followed by the number, so the default note 1234 gets "0011234".
TNotaTeste::TNotaTeste(TEnumModeloDocumento pModelo, int pNumero) {
    const auto& certs = korvel::test::TestCertificates::Get();
    Transacao = std::make_unique<TTransacao>();
    Doc = std::make_unique<TDocEmitidoEletronico>(Variant(std::string("001") + std::to_string(pNumero)));
    Doc->Modelo = pModelo;
    Doc->Documento = pNumero;
    Doc->SerieFiscal = "1";
    Doc->VersaoSchema = TEnumVersaoNfe::vn400;
    Doc->FinalidadeNfe = TEnumFinalidadeNfe::fnNormal;
    Doc->ConsumidorFinal = true;
    // Doc keeps the address of this object's own member, and Transacao keeps the address of Doc,
    // so a TNotaTeste must stay where it was built and not be moved.
    Doc->Destinatario = &Destinatario;
    Transacao->DocEmitido = Doc.get();

    Emissor = std::make_unique<TParceiro>();
    Emissor->Documento = certs.CompanyCnpj;
    // A state registration that passes the check for SP; the same number ending in 5 is what the
    // tests use as an invalid one.
    Emissor->SetDocumento2("110042490114");
    Emissor->RazaoSocial = "EMPRESA DE TESTE LTDA";
    Emissor->NomeFantasia = "LOJA TESTE";
    Emissor->RegimeTributario = TEnumRegimeTributario::rtRegimeNormal;
    EndEmissor = std::make_unique<TEndereco>();
    EndEmissor->Logradouro = "RUA DAS FLORES";
    EndEmissor->Numero = "100";
    EndEmissor->Bairro = "CENTRO";
    EndEmissor->CodIbg = 3550308;
    EndEmissor->Cidade = "SAO PAULO";
    EndEmissor->SiglaUF = "SP";
    // The postal code is a number, so its leading zero is lost: 1001000 stands for 01001000.
    EndEmissor->CEP = 1001000;
    EndEmissor->CodPai = 1058;
    EndEmissor->Pais = "Brasil";
    EndEmissor->SetTelefone("1133334444");

    Destinatario.Documento = "12345678909";
    Destinatario.Nome = "CLIENTE DE TESTE";
    Destinatario.Logradouro = "AVENIDA PAULISTA";
    Destinatario.Numero = "1000";
    Destinatario.Bairro = "BELA VISTA";
    Destinatario.CodigoMunicipio = 3550308;
    Destinatario.NomeMunicipio = "SAO PAULO";
    Destinatario.SiglaUF = "SP";
    Destinatario.CEP = 1310100;
    Destinatario.CodigoPais = 1058;
    Destinatario.NomePais = "Brasil";
}

TDocEmitidoEletronicoItem& TNotaTeste::Item(const std::string& pCodigo, Currency pQtd, double pPreco) {
    auto item = std::make_unique<TDocEmitidoEletronicoItem>();
    // Numbered before the item is added, so the first one gets 1.
    item->NumeroItem = Doc->Itens()->Count() + 1;
    item->Produto = std::make_unique<TProdutoServico>();
    item->Produto->CodigoFiscal = pCodigo;
    item->Produto->NomPro = "PRODUTO " + pCodigo;
    item->Produto->SetCodNcm("39269090");
    item->Unidade = std::make_unique<TMedida>("UN");
    item->UnidadeTributada = std::make_unique<TMedida>("UN");
    item->Cfop = "5102";
    item->Quantidade = pQtd;
    item->QuantidadeTributada = pQtd;
    item->ValorUnitario = pPreco;
    item->ValorUnitarioTributado = pPreco;
    // The amounts all derive from quantity times price. For 2 at 10.00 the base is 20.00, ICMS at
    // 18% is 3.60, PIS at 1.65% is 0.33 and COFINS at 7.6% is 1.52.
    item->ValorTotalSemIPI = pQtd * pPreco;
    item->CST_ICMS = "000";
    item->BaseICMS = pQtd * pPreco;
    item->AliquotaICMS = Currency(18);
    item->ValorICMS = pQtd * pPreco * 0.18;
    item->CST_IPI = "99";
    item->CST_PIS = "01";
    item->BasePIS = pQtd * pPreco;
    item->AliquotaPIS = Currency(1.65);
    item->ValorPIS = pQtd * pPreco * 0.0165;
    item->CST_COFINS = "01";
    item->BaseCOFINS = pQtd * pPreco;
    item->AliquotaCOFINS = Currency(7.6);
    item->ValorCOFINS = pQtd * pPreco * 0.076;
    // The reference is taken before the move, which empties the local pointer; the item itself
    // stays at the same address, owned by the document's list.
    TDocEmitidoEletronicoItem& r = *item;
    Doc->Itens()->Add(std::move(item));
    return r;
}

// Starts from a material item of quantity 1 and replaces what differs: ICMS goes to zero and ISS
// is charged at 5%, so a service of 50.00 carries 2.50. PIS and COFINS stay as Item set them.
TDocEmitidoEletronicoItem& TNotaTeste::Servico(const std::string& pCodigo, const std::string& pCodSrv, double pValor) {
    TDocEmitidoEletronicoItem& item = Item(pCodigo, Currency(1), pValor);
    item.TipoProduto = TEnumTipoProduto::tfServico;
    item.Produto->CodSrv = pCodSrv;
    item.Cfop = "5933";
    item.BaseICMS = Currency();
    item.ValorICMS = Currency();
    item.BaseISS = Currency(pValor);
    item.AliquotaISS = Currency(5);
    item.ValorISS = Currency(pValor * 0.05);
    item.ExigibilidadeISSQN = TEnumExigibilidadeISS::TEnumExigibilidadeISS_Exigivel;
    return item;
}

// Only state, municipality code and city change. The SP state registration stays, which is why
// tests with other states use a beta generator.
void TNotaTeste::EmitenteEm(const std::string& pUF, int pCodIbg, const std::string& pCidade) {
    EndEmissor->SiglaUF = pUF;
    EndEmissor->CodIbg = pCodIbg;
    EndEmissor->Cidade = pCidade;
}

void TNotaTeste::Pagamento(TEnumTipoPagamento pTipo, Currency pValor) {
    auto p = std::make_unique<TPagamento>();
    p->IndicadorPagamento = TEnumIndicadorPagamento::TEnumIndicadorPagamento_AVista;
    p->TipoPagamento = pTipo;
    p->ValorPagamento = pValor;
    Transacao->ListaPagamentos.Add(std::move(p));
}

TRetorno TNotaTeste::Gera(TGeradorNfe& pGerador, bool pInfRespTec, bool pvIcmsSubstituto, bool pHomologacao,
                          TDateTime pEmissao) {
    // An empty date is zero and selects a fixed moment, 18 December 2026 at 10:30, so that notes
    // do not depend on the day of the run.
    const TDateTime emissao =
        static_cast<double>(pEmissao) > 0 ? pEmissao : TDateTime(EncodeDate(2026, 12, 18) + EncodeTime(10, 30, 0, 0));
    // The empty date and text after the two emission dates mean that the note is not issued in
    // contingency.
    return pGerador.GeraXMLDocEmitidoEletronico(Emissor.get(), EndEmissor.get(), Transacao.get(), emissao, emissao,
                                                TDateTime(), "", pHomologacao, false, pInfRespTec, pvIcmsSubstituto);
}

// An empty password means the certificate's own, and any other text makes signing fail on purpose.
// The CSRT id is 1 when a CSRT is given and 0 otherwise.
std::unique_ptr<TGeradorNfe> NovoGerador(TEnumModeloDocumento pModelo, const std::string& pSenha,
                                         const std::string& pCSRT, bool pVersaoBeta) {
    const auto& certs = korvel::test::TestCertificates::Get();
    return std::make_unique<TGeradorNfe>(certs.CompanyPkcs12, pSenha.empty() ? certs.CompanyPkcs12Password : pSenha,
                                         CSC, IdCSC, pVersaoBeta, pModelo, nullptr, pCSRT.empty() ? 0 : 1, pCSRT);
}

} // namespace geradorteste
