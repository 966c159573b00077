/*
 * Generates the reduction Z and stock XML documents, keeps them in the middleware database, sends
 * them to the state's web service and words the warnings about those still pending. Generation
 * fills a TACBrBlocoX from the store database and ends by saving it to a file. Inclusion takes the
 * signed text, checks its kind and its place in the sequence, and inserts it inside a transaction.
 * Transmission walks the pending records, sends those without a receipt number, asks again about
 * those that have one, and writes the answer back record by record. The two database connections
 * are reached through Lojane() and Middleware(), which raise when a connection was not given.
 */
#include "fiscal/paf/blocox/KVUServicoBlocoX.h"

#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Consultas.h"
#include "fiscal/paf/blocox/ACBrBlocoX_WebServices.h"
#include "fiscal/paf/blocox/KVUBlocoXDAO.h"
#include "fiscal/paf/components/KVUKorvelACBrUtilPAF.h"
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUParceiro.h"

#include <exception>

#include <fmt/format.h>

namespace {

const char* const kQuebra = "\r\n";

// Logs a failure to the plain log under the operation's name and raises it again unchanged.
template <class F> auto RegistraFalha(const char* pMetodo, F&& pCorpo) -> decltype(pCorpo()) {
    // The return type is that of the body, so bodies that return nothing work too, as the
    // transmission methods need. Only failures derived from std::exception are logged; anything
    // else passes through unlogged.
    try {
        return pCorpo();
    } catch (const std::exception& e) {
        // The second argument is where other calls pass the trace setting; failures pass true, so
        // they do not depend on it.
        GravaLog(std::string(pMetodo) + " - " + e.what(), true);
        // A bare throw keeps the exception's own type, which throwing a copy of e would cut down
        // to std::exception.
        throw;
    }
}

// A store load whose failure becomes pErro, a line break and the cause.
template <class F> auto Carrega(const char* pErro, F&& pCarrega) -> decltype(pCarrega()) {
    try {
        return pCarrega();
    } catch (const std::exception& e) {
        // The new exception is a plain Exception, so callers can no longer tell the cause by its
        // type, only by the text after the line break. Where Carrega runs inside RegistraFalha,
        // the log gets this composed text.
        throw Exception(std::string(pErro) + kQuebra + e.what());
    }
}

// Counts the records of a pending list and lets the list go at the end of the statement, so only
// the number outlives the call. A failed load is raised, never answered as a count.
template <class F> int Pendencias(F&& pCarrega) {
    try {
        return pCarrega()->Count();
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro ao verificar pendências de envio no Middleware.") + kQuebra + e.what());
    }
}

// The text of a date as the month-end check compares it.
std::string TextoData(TDateTime pData) {
    return FormatDateTime("dd/mm/yyyy", pData);
}

// Comparing the texts drops the time of day, which EndOfTheMonth sets to the last instant of the
// day. 28/02/2023 is a month end; 28/02/2024 is not, because that month ends on 29/02/2024.
bool UltimoDiaDoMes(TDateTime pData) {
    return TextoData(pData) == TextoData(EndOfTheMonth(pData));
}

// The totaliser of the document that an item's code goes under: the one of the same name, else the first
// whose first character or whose text from the third character on is the code; none for an item whose
// code no totaliser takes. Each item goes under one totaliser only, so that it is reported once.
TACBrBlocoX_Totalizador* TotalizadorDoItem(const TACBrBlocoX_Totalizadores& pTotalizadores,
                                           const std::string& pCodigo) {
    // The exact names are tried over the whole list before any looser match. With "01T1800" listed
    // before "T1800", the code "T1800" goes under the second, although the first also matches from
    // its third character on.
    for (const auto& t : pTotalizadores)
        if (t->Identificacao == pCodigo)
            return t.get();
    // An item without a code goes under no other totaliser: a short name has no text from the third
    // character, and that empty text is no code.
    if (pCodigo.empty())
        return nullptr;
    // Copy counts characters from 1: the code "F" matches "F1" by its first character, and "T1800"
    // matches "01T1800" from the third on. When several totalisers match, list order decides.
    for (const auto& t : pTotalizadores)
        if (Copy(t->Identificacao, 1, 1) == pCodigo || Copy(t->Identificacao, 3) == pCodigo)
            return t.get();
    // CarregaReducaoZ takes null as the sign to leave the item out of the document.
    return nullptr;
}

// Conversion to double is the last step: differences such as GTFinal - GTInicial are worked out in
// Currency first, so binary rounding does not enter the subtraction.
double Valor(Currency pValor) {
    return pValor.ToDouble();
}

} // namespace

// Turns a connection pointer that may be null into a reference, so the loading methods can use the
// result without testing it.
TConexaoLojaneBancoDAO& TServicoBlocoX::Lojane() const {
    if (DBLojane() == nullptr)
        throw Exception("Conexão com a retaguarda não informada.");
    return *DBLojane();
}

// The counterpart of Lojane() for the middleware. Both DAO makers below go through it, so a
// missing connection shows up as an exception in the operation that first needs a DAO.
TConexaoMiddlewareBancoDAO& TServicoBlocoX::Middleware() const {
    if (DBMiddleware() == nullptr)
        throw Exception("Conexão com o Middleware não informada.");
    return *DBMiddleware();
}

// The parameters are checked before any database access, and the file is written last, so a
// failure while loading never reaches SaveToFile.
void TServicoBlocoX::GeracaoFiscoReducaoZ(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                          const std::string& pDesenvIM, const std::string& pDesenvNome,
                                          const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                          const std::string& pFiscoraCredenciamento, const std::string& pFilial,
                                          const std::string& pNumEcf, int pNumCRZ, int pNumCRO,
                                          const std::string& pFileName, bool bAssinar) {
    ComPrefixo("ERRO ao gerar XML da Redução Z:", [&] {
        ValidaParametrosReducaoZ(pFilial, pNumEcf, pNumCRZ, pFileName);
        // The developer and software texts come from the caller here and no company settings are
        // passed; the web service methods do the reverse, with blank texts and the settings from
        // CfgEmpresa.
        auto blocoX = TKorvelACBrHelperPAF::ACBrBlocoXNew(pDesenvCnpj, pDesenvIE, pDesenvIM, pDesenvNome, pFiscoraNome,
                                                          pFiscoraVersao, pFiscoraCredenciamento, true, true, nullptr);
        CarregaEstabelecimento(*blocoX, pFilial);
        CarregaECF(*blocoX, pFilial, pNumEcf, pFiscoraCredenciamento);
        CarregaReducaoZ(*blocoX, pFilial, pNumCRO, pNumCRZ, pNumEcf);
        blocoX->ReducoesZ().SaveToFile(pFileName, bAssinar);
    });
}

// Follows the same path as the reduction Z but has no ECF to load, and its date must be the last
// day of a month.
void TServicoBlocoX::GeracaoFiscoEstoque(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                         const std::string& pDesenvIM, const std::string& pDesenvNome,
                                         const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                         const std::string& pFiscoraCredenciamento, const std::string& pFilial,
                                         TDateTime pDatEst, const std::string& pFileName, bool bAssinar) {
    ComPrefixo("ERRO ao gerar XML de Estoque:", [&] {
        ValidaParametrosEstoque(pFilial, pDatEst, pFileName);
        auto blocoX = TKorvelACBrHelperPAF::ACBrBlocoXNew(pDesenvCnpj, pDesenvIE, pDesenvIM, pDesenvNome, pFiscoraNome,
                                                          pFiscoraVersao, pFiscoraCredenciamento, true, true, nullptr);
        CarregaEstabelecimento(*blocoX, pFilial);
        CarregaEstoque(*blocoX, pFilial, pDatEst);
        blocoX->Estoque().SaveToFile(pFileName, bAssinar);
    });
}

// Stops at the first missing value, so the user gets one message at a time. A reduction number of
// 0 counts as not given.
void TServicoBlocoX::ValidaParametrosReducaoZ(const std::string& pFilial, const std::string& pNumEcf, int pNumCRZ,
                                              const std::string& pFileName) {
    if (IsBlank(pFilial))
        throw Exception("Filial não informada.");
    if (IsBlank(pNumEcf))
        throw Exception("Número do ECF não informada.");
    if (pNumCRZ == 0)
        throw Exception("Número da Redução Z não informada.");
    if (IsBlank(pFileName))
        throw Exception("Arquivo de destino não informada.");
}

void TServicoBlocoX::ValidaParametrosEstoque(const std::string& pFilial, TDateTime pDatEst,
                                             const std::string& pFileName) {
    if (IsBlank(pFilial))
        throw Exception("Filial não informada.");
    // An unset date has the value 0, which is 30/12/1899. It has to be caught before the month-end
    // test, which would also refuse it but with a misleading message.
    if (pDatEst.Val == 0)
        throw Exception("Data do Estoque não informada.");
    if (!UltimoDiaDoMes(pDatEst))
        throw Exception("Data informada deve ser o último dia do mês.");
    if (IsBlank(pFileName))
        throw Exception("Arquivo de destino não informada.");
}

// Copies the branch's registration into the document and then checks the copied fields. A raise
// can leave the document partly filled, which does no harm because both callers hold it in a local
// variable and drop it.
void TServicoBlocoX::CarregaEstabelecimento(TACBrBlocoX& pBlocoX, const std::string& pFilial) {
    ComPrefixo("ERRO ao consultar dados do Estabelecimento:", [&] {
        auto emitente = GetLojaneUtilDAO(Lojane().Controlador())->DadosEmitente(pFilial);
        if (!emitente)
            throw Exception("Filial não localizado.");
        TACBrBlocoX_Estabelecimento& e = pBlocoX.Estabelecimento();
        e.Cnpj = emitente->Documento;
        e.NomeEmpresarial = emitente->RazaoSocial;
        e.Ie = emitente->InscricaoEstadual;
        if (IsBlank(e.Cnpj))
            throw Exception("CNPJ do estabelecimento usuário do ECF não informado.");
        if (IsBlank(e.Ie))
            throw Exception("Inscrição Estadual do estabelecimento, usuário do ECF não informado.");
        if (IsBlank(e.NomeEmpresarial))
            throw Exception("Nome Empresarial (Razão Social) do estabelecimento usuário do ECF não informado.");
    });
}

// Takes the first ECF found for the branch and number, and requires each text it copies from the
// store record to be filled in.
void TServicoBlocoX::CarregaECF(TACBrBlocoX& pBlocoX, const std::string& pFilial, const std::string& pNumEcf,
                                const std::string& pNumeroCredenciamento) {
    ComPrefixo("ERRO ao consultar dados do ECF:", [&] {
        auto dao = TFabricaLojaneDAO::GetECFLoadDAO(Lojane().TransacaoBancoDAO(), pFilial, pNumEcf);
        if (dao->List->Count() == 0)
            throw Exception("ECF não localizado.");
        // This reference points into the DAO's List, so dao has to live until the fields below
        // have been copied.
        const TECF& ecf = *dao->List->Items(0);
        TACBrBlocoX_ECF& e = pBlocoX.ECF();
        e.Caixa = ecf.Numero;
        e.Marca = ecf.Marca();
        e.Modelo = ecf.Modelo;
        e.NumeroFabricacao = ecf.NumeroFabricacao;
        e.Tipo = ecf.Tipo;
        e.Versao = ecf.VersaoSoftware;
        // The accreditation number is the one value here that comes from the caller instead of the
        // store's ECF record, and it is not among the fields checked below.
        e.NumeroCredenciamento = pNumeroCredenciamento;
        if (IsBlank(e.Caixa))
            throw Exception("Número do ECF não informado.");
        if (IsBlank(e.Marca))
            throw Exception("Marca do ECF não informado.");
        if (IsBlank(e.Modelo))
            throw Exception("Modelo do ECF não informado.");
        if (IsBlank(e.NumeroFabricacao))
            throw Exception("Número de fabricação do ECF não informado.");
        if (IsBlank(e.Tipo))
            throw Exception("Tipo do ECF não informado.");
        if (IsBlank(e.Versao))
            throw Exception("Versão do Software Básico do ECF não informado.");
    });
}

// This method takes CRO before CRZ, while the DAO's loads take CRZ before CRO. Both are int, so
// swapped arguments would compile and silently look up another reduction.
void TServicoBlocoX::CarregaReducaoZ(TACBrBlocoX& pBlocoX, const std::string& pFilial, int pNumCRO, int pNumCRZ,
                                     const std::string& pNumEcf) {
    ComPrefixo("ERRO ao consultar dados da Redução Z:", [&] {
        auto dao = TFabricaPAFDAO::GetBlocoXDAO(&Lojane());
        auto reducoes = dao->LoadListReducaoZ(pFilial, pNumEcf, pNumCRZ, pNumCRO);
        TACBrBlocoX_ReducaoZ& doc = pBlocoX.ReducoesZ();
        for (const auto& rz : *reducoes) {
            doc.DataReferencia = rz->DataOperacao;
            doc.DhEmissaoReducaoZ = rz->DataFechamento;
            doc.CRZ = static_cast<uint32_t>(rz->CRZ);
            doc.COO = static_cast<uint32_t>(rz->COO);
            doc.CRO = static_cast<uint32_t>(rz->CRO);
            // The day's gross sale is the growth of the grand total: from 10000.00 to 10500.00 it
            // is 500.00, while GT reports the final 10500.00.
            doc.VendaBrutaDiaria = Valor(rz->GTFinal - rz->GTInicial);
            doc.GT = Valor(rz->GTFinal);

            // The totalisers have to be in the document before the items are read, because
            // TotalizadorDoItem looks for each item's place among them.
            for (const auto& t : *rz->Totalizadores()) {
                TACBrBlocoX_Totalizador& novo = doc.TotalizadoresParciais.Add();
                novo.Identificacao = t->TotalizadorParcial;
                // The base value is preferred and the total is the fallback: base 80.00 with total
                // 100.00 reports 80.00, and base 0 with total 100.00 reports 100.00.
                novo.Valor = t->ValorBase > Currency(0) ? Valor(t->ValorBase) : Valor(t->ValorTotal);
            }

            // The items are asked for with this reduction's own operation date, besides the
            // numbers that selected the reduction.
            auto produtos = dao->LoadListProdutosServicos(pFilial, pNumEcf, pNumCRZ, pNumCRO, rz->DataOperacao);
            for (const auto& p : *produtos) {
                TACBrBlocoX_Totalizador* t = TotalizadorDoItem(doc.TotalizadoresParciais, p->TotalizadorParcial);
                // An item whose code fits no totaliser is passed over without an error, so it does
                // not appear in the document.
                if (t == nullptr)
                    continue;
                // Only the type "0" is a product; any other text, a blank one included, puts the
                // item among the services.
                if (p->TipoProduto == "0")
                    AdicionaProduto(*p, &t->Produtos.Add(), nullptr);
                else
                    AdicionaProduto(*p, nullptr, &t->Servicos.Add());
            }
        }
    });
}

// Stock items have no totaliser: each goes straight into the document's product list, whatever its
// TipoProduto. With no items the document carries just the reference date.
void TServicoBlocoX::CarregaEstoque(TACBrBlocoX& pBlocoX, const std::string& pFilial, TDateTime pDatEst) {
    ComPrefixo("ERRO ao consultar dados do Estoque de Produtos:", [&] {
        TACBrBlocoX_Estoque& doc = pBlocoX.Estoque();
        doc.DataReferencia = pDatEst;
        auto dao = TFabricaPAFDAO::GetBlocoXDAO(&Lojane());
        auto produtos = dao->LoadListEstoqueProdutosServicos(pFilial, 0, pDatEst);
        // The number of items is already known, so room is made once before the loop adds them.
        doc.Produtos.Reserve(produtos->Count());
        for (const auto& p : *produtos)
            AdicionaProduto(*p, &doc.Produtos.Add(), nullptr);
    });
}

// The caller names the destination by passing one pointer and leaving the other null. If both were
// given the product would win; with neither, nothing is written.
void TServicoBlocoX::AdicionaProduto(const TProdutoServicoBlocoX& pProduto, TACBrBlocoX_Produto* pNovoProduto,
                                     TACBrBlocoX_Servico* pNovoServico) {
    if (pNovoProduto != nullptr)
        PreencheProduto(*pNovoProduto, pProduto);
    else if (pNovoServico != nullptr)
        PreencheProduto(*pNovoServico, pProduto);
}

// Services are filled here too, through a reference to TACBrBlocoX_Produto, so TACBrBlocoX_Servico
// must stay convertible to that type. A field added here reaches products and services alike.
void TServicoBlocoX::PreencheProduto(TACBrBlocoX_Produto& pEntrada, const TProdutoServicoBlocoX& pProduto) {
    TACBrBlocoX_Codigo& c = pEntrada.Codigo;
    // The order matters: a thirteen-digit code with a right check digit, such as 1234567890128, is
    // an EAN-13 and also a GTIN. Testing EAN-13 first files it as tpcEAN; tpcGTIN is left for the
    // other lengths, and a code that passes neither test is the store's own.
    if (Ean13Valid(pProduto.CodigoProprio))
        c.Tipo = TACBrBlocoX_TipoCodigo::tpcEAN;
    else if (GtinValid(pProduto.CodigoProprio))
        c.Tipo = TACBrBlocoX_TipoCodigo::tpcGTIN;
    else
        c.Tipo = TACBrBlocoX_TipoCodigo::tpcProprio;
    c.CodigoProprio = pProduto.CodigoProprio;
    c.CodigoCEST = pProduto.CodigoCEST;
    c.CodigoNCMSH = pProduto.CodigoNCMSH;
    // Filled whatever type was chosen above, since it comes from its own accessor and not from
    // CodigoProprio.
    c.CodigoGTIN = pProduto.CodigoGTIN();
    pEntrada.Descricao = pProduto.Descricao;
    pEntrada.Unidade = pProduto.Unidade;
    pEntrada.Quantidade = Valor(pProduto.Quantidade);
    pEntrada.ValorUnitario = Valor(pProduto.ValorUnitario);
    pEntrada.ValorDesconto = Valor(pProduto.ValorDesconto);
    pEntrada.ValorAcrescimo = Valor(pProduto.ValorAcrescimo);
    pEntrada.ValorCancelamento = Valor(pProduto.ValorCancelamento);
    pEntrada.ValorTotalLiquido = Valor(pProduto.ValorTotalLiquido);
    pEntrada.Aliquota = Valor(pProduto.Aliquota);
    pEntrada.ValorTotalAquisicaoMercadoria = Valor(pProduto.ValorTotalAquisicaoMercadoria);
    pEntrada.QuantidadeTotalAquisicaoMercadoria = Valor(pProduto.QuantidadeTotalAquisicaoMercadoria);
    pEntrada.ValorTotalICMSDebitoFornecedor = Valor(pProduto.ValorTotalICMSDebitoFornecedor);
    pEntrada.ValorBaseCalculoICMSST = Valor(pProduto.ValorBaseCalculoICMSST);
    pEntrada.ValorTotalICMSST = Valor(pProduto.ValorTotalICMSST);
    // Tax situation and IPPT are held as text in the store record and go through converters,
    // unlike the rounding indicator, which is copied as it is.
    pEntrada.SituacaoTributaria = StrToSitTributaria(pProduto.SituacaoTributaria);
    pEntrada.Ippt = StrToIppt(pProduto.Ippt);
    pEntrada.IndicadorArredondamento = pProduto.IndicadorArredondamento;
}

// The count tells the caller how far the checks got. It stays -1 when the answer is false or an
// earlier look-up fails, is 0 when the count itself fails, and holds the number of pending records
// when the answer is true.
bool TServicoBlocoX::PermiteGeracaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF, int pNumCRZ,
                                                 int pNumCRO, int& pNumPendencias) {
    pNumPendencias = -1;
    return RegistraFalha("TServicoBlocoX.PermiteGeracaoFiscoReducaoZ", [&] {
        auto dao = FiscoReducaoZDAO();
        auto chave = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(pFilial, pNumECF, pNumCRZ, pNumCRO);
        if (dao->ExisteFiscoReducaoZ(chave.get()))
            return false;
        auto ultimo = dao->LoadFiscoReducaoZUltimoRegistro(pFilial, pNumECF);
        // With no earlier record any numbers are accepted. Otherwise, after CRZ 41 and CRO 3, CRZ
        // 42 passes and 43 is refused because 42 would be skipped; CRO 2 is refused because that
        // counter must not go back. A lower CRZ that is not stored yet still passes.
        if (ultimo && (pNumCRZ > ultimo->ContadorReducaoZ + 1 || pNumCRO < ultimo->ContadorReinicioOperacao))
            return false;
        // Set before the count, so that a failing count leaves 0 and not -1.
        pNumPendencias = 0;
        pNumPendencias = Pendencias([&] { return dao->LoadListFiscoReducaoZEnvioPendente(pFilial, pNumECF); });
        return true;
    });
}

// Uses the same convention for pNumPendencias as the reduction Z check: -1 means that the date was
// refused or a look-up failed.
bool TServicoBlocoX::PermiteGeracaoFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque,
                                                int& pNumPendencias) {
    pNumPendencias = -1;
    return RegistraFalha("TServicoBlocoX.PermiteGeracaoFiscoEstoque", [&] {
        auto dao = FiscoEstoqueDAO();
        auto chave = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda(pFilial, pDataEstoque);
        if (dao->ExisteFiscoEstoque(chave.get()))
            return false;
        auto ultimo = dao->LoadFiscoEstoqueUltimoRegistro(pFilial);
        // The date must be at least one day after the last stored stock. After 31/01/2024, asking
        // for 31/01/2024 again compares 30/01 with 31/01 and is refused, while 29/02/2024 passes.
        if (ultimo && IncDay(pDataEstoque, -1).Val < ultimo->DataEstoque.Val)
            return false;
        pNumPendencias = 0;
        // Unlike the refusals above, a date that is not a month end raises. It is tested after
        // them, so a date that is already stored or too early answers false and never gets this
        // message.
        if (!UltimoDiaDoMes(pDataEstoque))
            throw Exception("Data informada deve ser o último dia do mês.");
        pNumPendencias = Pendencias([&] { return dao->LoadListFiscoEstoqueEnvioPendente(pFilial); });
        return true;
    });
}

// Gives the caller a DAO of its own on the middleware connection's transaction object. Methods
// that read and then write keep one DAO for both steps.
std::unique_ptr<TFiscoReducaoZDAO> TServicoBlocoX::FiscoReducaoZDAO() {
    return TFabricaMiddlewareDAO::GetFiscoReducaoZDAO(Middleware().TransacaoBancoDAO());
}

// The stock counterpart, on the same transaction object, so the transaction steps of inclusion and
// transmission work alike for both kinds of document.
std::unique_ptr<TFiscoEstoqueDAO> TServicoBlocoX::FiscoEstoqueDAO() {
    return TFabricaMiddlewareDAO::GetFiscoEstoqueDAO(Middleware().TransacaoBancoDAO());
}

// ---- Storage ---------------------------------------------------------------------------------------------

namespace {

// The search is case-sensitive, so the text must already be in lower case and the fragment must be
// written in lower case as well.
bool Contem(const std::string& pMinusculo, const std::string& pTrecho) {
    return pMinusculo.find(pTrecho) != std::string::npos;
}

} // namespace

// The fragment has no closing bracket, so an element with attributes, such as <Signature
// xmlns="...">, is found too. Only the element's presence is tested here; the signature's value is
// not computed.
void TServicoBlocoX::VerificaAssinaturaXML(const std::string& pXML) {
    if (!Contem(LowerCase(pXML), "<signature"))
        throw Exception("XML sem assinatura.");
}

// The closing root tag tells the kind of document, so a stock XML is turned down here. The
// counters are compared as padded text: CRZ 42 must appear as <crz>0042</crz> and CRO 3 as
// <cro>003</cro>. The widths are minimums, so CRZ 12345 keeps its five digits.
void TServicoBlocoX::ValidaXMLReducaoZ(const std::string& pXML, int pNumCRZ, int pNumCRO) {
    const std::string xml = LowerCase(pXML);
    if (!Contem(xml, "</reducaoz>"))
        throw Exception("XML não reconhecido");
    if (!Contem(xml, fmt::format("<crz>{:04d}</crz>", pNumCRZ)))
        throw Exception("Contador de Redução Z do XML diferente do informado.");
    if (!Contem(xml, fmt::format("<cro>{:03d}</cro>", pNumCRO)))
        throw Exception("Contador de Reinicio de Operação do XML diferente do informado.");
}

// Only the kind of document is tested: the method is not given the stock date, so it cannot
// compare it with the text.
void TServicoBlocoX::ValidaXMLEstoque(const std::string& pXML) {
    if (!Contem(LowerCase(pXML), "</estoque>"))
        throw Exception("XML não reconhecido");
}

namespace {

// The write's result as inclusion takes it: raises for anything but ok.
void ConfirmaInclusao(const TRetorno& pRetorno, const char* pJaExiste, const char* pNaoGravado) {
    // Raising is what sends the inclusion methods to their Rollback; a plain return lets them go
    // on to Commit. An existing record gets the caller's fixed text, other failures the DAO's own
    // message when it has one.
    switch (pRetorno.Tipo) {
    case tfOk:
        return;
    case tfJaExiste:
        throw Exception(pJaExiste);
    default:
        // Any result but ok leaves the document unstored, so the caller must not take it for stored.
        throw Exception(IsBlank(pRetorno.Mensagem) ? std::string(pNaoGravado) : pRetorno.Mensagem);
    }
}

} // namespace

// The XML is checked before the transaction starts, so a wrong document costs no database work.
// Reading the last record and inserting the new one then share one transaction.
void TServicoBlocoX::InclusaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF, int pNumCRZ,
                                           int pNumCRO, TDateTime pDTMovRZ, const std::string& pXML) {
    try {
        VerificaAssinaturaXML(pXML);
        ValidaXMLReducaoZ(pXML, pNumCRZ, pNumCRO);
        StartTransaction();
        auto dao = FiscoReducaoZDAO();
        auto fisco = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(pFilial, pNumECF, pNumCRZ, pNumCRO);
        fisco->DataMovimentoReducaoZ = pDTMovRZ;
        fisco->XMLArquivo = pXML;
        auto ultimo = dao->LoadFiscoReducaoZUltimoRegistro(pFilial, pNumECF);
        // Mirrors the rule of PermiteGeracaoFiscoReducaoZ: after CRZ 41, number 43 raises because
        // 41 < 42, and 42 passes. A number already used, such as 41, also passes here and is left
        // to the insert, whose result ConfirmaInclusao turns into the "já existe" message.
        if (ultimo && (ultimo->ContadorReducaoZ < pNumCRZ - 1 || pNumCRO < ultimo->ContadorReinicioOperacao))
            throw Exception(std::string("Arquivo Fisco Redução Z fora de sequência.") + kQuebra +
                            "Última Redução Z: Filial: " + ultimo->Filial + " ECF: " + ultimo->NumeroECF + " CRZ: " +
                            IntToStr(ultimo->ContadorReducaoZ) + " CRO: " + IntToStr(ultimo->ContadorReinicioOperacao));
        ConfirmaInclusao(dao->GravaFiscoReducaoZ(fisco.get(), TEnumTipoOperacaoDAO::todInsert),
                         "Arquivo Fisco Redução Z já existe na base de dados.",
                         "Arquivo Fisco Redução Z não foi gravado na base de dados.");
        // Reached only after ConfirmaInclusao has accepted the write.
        Commit();
    } catch (const std::exception& e) {
        GravaLog(std::string("TServicoBlocoX.InclusaoFiscoReducaoZ - ") + e.what(), true);
        // Runs for failures of the XML checks as well, when StartTransaction has not been reached.
        // The cause is logged first, so it is on record even if the rollback raises in its turn.
        Rollback();
        throw;
    }
}

// Follows the same steps as the reduction Z inclusion, with the stock date in place of the
// counters. After a last stock of 31/01/2024, a date of 31/12/2023 that is not stored raises as
// out of sequence, while a stored one goes on to the insert.
void TServicoBlocoX::InclusaoFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque, const std::string& pXML) {
    try {
        VerificaAssinaturaXML(pXML);
        ValidaXMLEstoque(pXML);
        StartTransaction();
        auto dao = FiscoEstoqueDAO();
        auto fisco = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda(pFilial, pDataEstoque);
        fisco->XMLArquivo = pXML;
        auto ultimo = dao->LoadFiscoEstoqueUltimoRegistro(pFilial);
        // The stock of a date already stored is the last one or an earlier one: it is answered as existing,
        // not as out of sequence.
        if (ultimo && IncDay(pDataEstoque, -1).Val < ultimo->DataEstoque.Val && !dao->ExisteFiscoEstoque(fisco.get()))
            throw Exception(std::string("Arquivo Fisco Estoque fora de sequência.") + kQuebra +
                            "Último Estoque: Filial: " + ultimo->Filial +
                            " Data Estoque: " + FormatDateTime("dd/mm/yyyy", ultimo->DataEstoque));
        // For a date already stored, this is where the "já existe" answer is raised, from the
        // result of the insert.
        ConfirmaInclusao(dao->GravaFiscoEstoque(fisco.get(), TEnumTipoOperacaoDAO::todInsert),
                         "Arquivo Fisco Estoque já existe na base de dados.",
                         "Arquivo Fisco Estoque não foi gravado na base de dados.");
        Commit();
    } catch (const std::exception& e) {
        GravaLog(std::string("TServicoBlocoX.InclusaoFiscoEstoque - ") + e.what(), true);
        Rollback();
        throw;
    }
}

// ---- The state's web service -------------------------------------------------------------------------------

namespace {

// Without loaded settings tracing is off, so the web service replies are not asked to be logged.
bool GerarTrace() {
    const TIniMiddleware* ini = GetMiddleware().Ini();
    return ini != nullptr && ini->GerarTrace;
}

// The document as it goes to the state: its own bytes, which its declaration names (UTF-8 when it names
// none); a document declared in a single-byte code page goes in that code page.
std::string TextoParaEnvio(const std::string& pXML) {
    // The declaration counts only at the very first character; text that starts with anything else
    // goes out unchanged.
    if (pXML.rfind("<?xml", 0) != 0)
        return pXML;
    // Only the declaration is searched, so a code page named in the body has no effect. Without a
    // closing "?>" the whole text is taken.
    const std::string declaracao = LowerCase(pXML.substr(0, pXML.find("?>")));
    // The quotes are part of the search, so a name must match whole, in either quoting style.
    // ISO-8859-1 can share the Windows-1252 conversion because the two agree on the printable
    // characters of ISO-8859-1: "ã" goes from the two bytes C3 A3 to the single byte E3.
    for (const char* nome : {"iso-8859-1", "windows-1252", "latin1"})
        if (Contem(declaracao, std::string("\"") + nome + "\"") || Contem(declaracao, std::string("'") + nome + "'"))
            return Utf8ToWin1252(pXML);
    return pXML;
}

} // namespace

// A given CNPJ wins; a blank one is looked up from the branch in the store database. The result is
// never null, because a failed search raises. The pointer is handed on and not freed here.
TCfgEmpresa* TServicoBlocoX::CfgEmpresa(const std::string& pFilial, const std::string& pCNPJ) {
    TCfgEmpresa* cfg = nullptr;
    try {
        std::string cnpj = Trim(pCNPJ);
        if (cnpj.empty())
            cnpj = Trim(GetLojaneUtilDAO(Lojane().Controlador())->CNPJ(pFilial));
        cfg = GetMiddleware().Config()->getCfgEmpresa(cnpj);
    } catch (const std::exception&) {
        // A look-up that fails answers as one that finds nothing.
        cfg = nullptr;
    }
    // Several causes end in this one message: no settings for the CNPJ, a failed look-up, or a
    // missing store connection, whose own text is dropped by the catch above.
    if (cfg == nullptr)
        throw Exception("CNPJ não encontrado!");
    return cfg;
}

// The company's settings are resolved before the signature is tested, so a document lacking both
// reports the CNPJ. The reply is turned into a receipt while blocoX, which holds the service
// object, is still alive.
std::unique_ptr<TReciboBlocoX> TServicoBlocoX::WS_TransmitirArquivo(const std::string& pFilial, const std::string& pXML,
                                                                    const std::string& pCNPJ) {
    return RegistraFalha("TServicoBlocoX.WS_TransmitirArquivo", [&] {
        // Blank developer texts take the software house's settings.
        auto blocoX =
            TKorvelACBrHelperPAF::ACBrBlocoXNew("", "", "", "", "", "", "", false, false, CfgEmpresa(pFilial, pCNPJ));
        VerificaAssinaturaXML(pXML);
        TTransmitirArquivoBlocoX& transmitir = blocoX->WebServices().TransmitirArquivoBlocoX;
        // The conversion to the declared code page is made on the way out; the text in the stored
        // record is not changed.
        transmitir.SetXML(TextoParaEnvio(pXML));
        transmitir.Executar();
        GravaLog("TServicoBlocoX.WS_TransmitirArquivo - RetornoWS:" + transmitir.RetornoWS(), GerarTrace());
        return TReciboBlocoXHelper::fromACBrRetTransmitirBlocoX(&transmitir.RetTransmitirBlocoX());
    });
}

// Asks what became of a document sent earlier. The question is itself a small signed XML that
// carries the receipt number, built here and then handed to the service.
std::unique_ptr<TReciboBlocoX> TServicoBlocoX::WS_ConsultarProcessamentoArquivo(const std::string& pFilial,
                                                                                const std::string& pRecibo,
                                                                                const std::string& pCNPJ) {
    return RegistraFalha("TServicoBlocoX.WS_ConsultarProcessamentoArquivo", [&] {
        auto blocoX =
            TKorvelACBrHelperPAF::ACBrBlocoXNew("", "", "", "", "", "", "", false, false, CfgEmpresa(pFilial, pCNPJ));
        // Keeps a pointer to blocoX, so it is declared after it and therefore destroyed before it.
        TACBrBlocoX_ConsultarProcessamentoArquivo documento(blocoX.get());
        documento.Recibo = pRecibo;
        documento.RemoverEncodingXMLAssinado = true;
        // The receipt number and the encoding option must be set before this call, because the XML
        // is built from them; the signed text is read only afterwards.
        documento.GerarXML(true);
        TConsultarProcessamentoArquivoBlocoX& consultar = blocoX->WebServices().ConsultarProcessamentoArquivoBlocoX;
        consultar.XML = documento.XMLAssinado();
        consultar.UsarCData = true;
        consultar.Executar();
        GravaLog("TServicoBlocoX.WS_ConsultarProcessamentoArquivo - RetornoWS:" + consultar.RetornoWS(), GerarTrace());
        return TReciboBlocoXHelper::fromACBrRetConsultaArquivoBlocoX(&consultar.Ret());
    });
}

// ---- Transmission ------------------------------------------------------------------------------------------

namespace {

using TCodProc = TEnumCodigoProcessamentoBlocoX;

// The receipt keeps the address of the record, not a copy, so the record must outlive it. That is
// why the transmission methods store the pending list in the same object as the receipts.
void PreencheRecibo(TReciboBlocoX& pRecibo, TFiscoReducaoZGuarda& pFisco) {
    pRecibo.FiscoReducaoZ = &pFisco;
    pRecibo.Filial = pFisco.Filial;
    pRecibo.NumeroECF = pFisco.NumeroECF;
    pRecibo.ContadorReducaoZ = pFisco.ContadorReducaoZ;
    pRecibo.ContadorReinicioOperacao = pFisco.ContadorReinicioOperacao;
}

// The overload for stock records; Transmite calls the same name for both kinds and the record's
// type picks the version.
void PreencheRecibo(TReciboBlocoX& pRecibo, TFiscoEstoqueGuarda& pFisco) {
    pRecibo.FiscoEstoque = &pFisco;
    pRecibo.Filial = pFisco.Filial;
    pRecibo.DataEstoque = pFisco.DataEstoque;
}

// The two processing states in which the state has taken the document. Transmite treats other
// states as a refusal or, for NaoDefinido, as no news about the processing.
bool AguardandoOuSucesso(TCodProc pCodigo) {
    return pCodigo == TCodProc::TEnumCodigoProcessamentoBlocoX_Aguardando ||
           pCodigo == TCodProc::TEnumCodigoProcessamentoBlocoX_Sucesso;
}

} // namespace

// Handles the pending records one at a time, in list order. A record without a receipt number is
// sent, one with a number is asked about after a waiting time, and one still inside that time gets
// no web call. pAtualiza then saves the record in each of these cases. A web failure or a failed
// save ends the loop, leaving the later records for another run.
template <class TDoc, class TLista>
void TServicoBlocoX::Transmite(const char* pMetodo, const char* pArquivo, TLista& pPendentes, const std::string& pCNPJ,
                               TListaReciboBlocoX& pRecibos, int& pNumPendencias,
                               const std::function<TRetorno(TDoc&)>& pAtualiza) {
    const std::string prefixo = std::string("TServicoBlocoX.") + pMetodo + " - TransmitirArquivo - ";
    const bool trace = GerarTrace();
    for (int i = 0; i < pPendentes.Count(); ++i) {
        TDoc& fisco = *pPendentes.Items(i);
        // A record never sent may have no receipt object; an empty one makes its number blank,
        // which leads to the sending branch below.
        if (fisco.Recibo() == nullptr)
            fisco.SetRecibo(std::make_unique<TReciboBlocoX>());
        TReciboBlocoX& guardado = *fisco.Recibo();
        // Each record has its own transaction, so the answers already committed stay stored when a
        // later record fails.
        StartTransaction();
        // A receipt of this step that is not yet in the result, and whether it took one off the pending.
        std::unique_ptr<TReciboBlocoX> naoDevolvido;
        bool processado = false;
        bool parar = false;
        try {
            std::unique_ptr<TReciboBlocoX> recibo;
            // Taken before the answer is copied into guardado: after that copy the stored number
            // is no longer blank, and the later test for a first sending would fail.
            const bool enviar = IsBlank(guardado.Numero);
            bool pediu = false;
            if (enviar) {
                recibo = WS_TransmitirArquivo(fisco.Filial, fisco.XMLArquivo, pCNPJ);
                pediu = true;
            } else if (FRelogio().Val > IncSecond(fisco.DataEnvio, 600).Val) {
                // A document sent at 10:00:00 is not yet asked about at 10:10:00, but is at
                // 10:10:01. Until then pediu stays false and the stored answer is left alone.
                recibo = WS_ConsultarProcessamentoArquivo(fisco.Filial, Trim(guardado.Numero), pCNPJ);
                pediu = true;
            }
            if (pediu) {
                // A missing receipt is handled like a failed call: its text is saved in the record
                // and the loop stops.
                if (!recibo)
                    throw Exception(std::string("Erro na transmissão do arquivo de ") + pArquivo +
                                    ": Recibo não encontrado no retorno.");
                GravaLog("oReciboBlocoX.Numero - " + recibo->Numero, trace);
                GravaLog("oReciboBlocoX.CodigoProcessamento - " +
                             TEnum::CodigoProcessamentoBlocoX(recibo->CodigoProcessamento),
                         trace);
                PreencheRecibo(*recibo, fisco);
                // Both parts are needed: a waiting state without a number could not be asked about
                // later, so it goes to the other branch.
                if (!IsBlank(recibo->Numero) && AguardandoOuSucesso(recibo->CodigoProcessamento)) {
                    TReciboBlocoXHelper::CopyDataReciboBlocoX(recibo.get(), &guardado);
                    // Only a sending sets the date, so the 600 seconds run from the sending and
                    // are not restarted by each question.
                    if (enviar) {
                        fisco.MensagemErro.clear();
                        fisco.DataEnvio = FRelogio();
                    }
                    // A waiting document stays in the count; only a finished one is taken off it.
                    // The flag lets a failed save put it back.
                    if (recibo->CodigoProcessamento == TCodProc::TEnumCodigoProcessamentoBlocoX_Sucesso) {
                        --pNumPendencias;
                        processado = true;
                    }
                    // The move leaves recibo empty, so whatever reads the receipt has to come
                    // before this line.
                    pRecibos.Add(std::move(recibo));
                } else {
                    // An undefined state brings no news of the processing, so the state and
                    // message stored earlier are kept.
                    if (recibo->CodigoProcessamento != TCodProc::TEnumCodigoProcessamentoBlocoX_NaoDefinido) {
                        // A refusal may still bring a number. Keeping it with its date makes the
                        // next run ask about this document instead of sending it again, since the
                        // choice rests on the number being blank.
                        if (IsBlank(guardado.Numero) && !IsBlank(recibo->Numero)) {
                            guardado.Numero = recibo->Numero;
                            fisco.DataEnvio = FRelogio();
                        }
                        guardado.CodigoProcessamento = recibo->CodigoProcessamento;
                        guardado.MensagemProcessamento = recibo->MensagemProcessamento;
                        // Adds the reason for the refusal to the receipt's message, from which the
                        // record's error text is taken below. A waiting state that came without a
                        // number adds nothing.
                        if (!AguardandoOuSucesso(recibo->CodigoProcessamento))
                            recibo->Mensagem += kQuebra + recibo->MensagemProcessamento;
                    }
                    guardado.CodigoOperacao = recibo->CodigoOperacao;
                    guardado.MensagemOperacao = recibo->MensagemOperacao;
                    guardado.XML = recibo->XML;
                    // The operation's message is used only when the operation was not ok and
                    // nothing else explains it. A refusal "X" with an empty Mensagem has become a
                    // line break and "X", so that text is stored. If the operation was ok and
                    // Mensagem is empty, an older error text is cleared.
                    fisco.MensagemErro =
                        recibo->CodigoOperacao != TEnumCodigoOperacaoBlocoX::TEnumCodigoOperacaoBlocoX_Ok &&
                                IsBlank(recibo->Mensagem)
                            ? recibo->MensagemOperacao
                            : recibo->Mensagem;
                    // This receipt is not returned in the normal case: the record already carries
                    // its content. It joins the result only if the save below fails.
                    naoDevolvido = std::move(recibo);
                }
            }
        } catch (const std::exception& e) {
            // The failure does not leave the loop body: its text goes into the record, which is
            // still saved, and parar ends the loop after that.
            GravaLog(prefixo + e.what(), true);
            fisco.MensagemErro = e.what();
            parar = true;
        }
        // A record that cannot be updated would lose the state's answer and be sent again: it ends the loop,
        // and its receipt goes back with the others.
        const TRetorno gravado = pAtualiza(fisco);
        if (gravado.Tipo != tfOk) {
            Rollback();
            GravaLog(prefixo + gravado.Mensagem, true);
            // The rollback leaves the record pending in the database, so the count has to agree.
            // Its receipt was already added to the result on success and is not added twice.
            if (processado)
                ++pNumPendencias;
            if (naoDevolvido)
                pRecibos.Add(std::move(naoDevolvido));
            break;
        }
        // Commits before parar is looked at, so that the error text of a failed call is stored
        // even though the loop then ends.
        Commit();
        if (parar)
            break;
    }
}

// Returns the receipts together with the records they point to. pNumPendencias is -1 until the
// pending list is loaded, then its size, and at the end the number still waiting: 5 pending with 2
// finished gives 3.
std::unique_ptr<TListaReciboBlocoX> TServicoBlocoX::TransmissaoFiscoReducaoZ(const std::string& pFilial,
                                                                             const std::string& pNumECF,
                                                                             const std::string& pCNPJ,
                                                                             int& pNumPendencias) {
    auto recibos = std::make_unique<TListaReciboTransmissaoBlocoX>();
    pNumPendencias = -1;
    RegistraFalha("TServicoBlocoX.TransmissaoFiscoReducaoZ", [&] {
        try {
            auto dao = FiscoReducaoZDAO();
            // The list is kept in the result, not in a local, because the receipts refer to its
            // records after this method has returned.
            recibos->FiscosReducaoZ = Carrega("Não conseguiu verificar pendências de envio no Middleware.", [&] {
                return dao->LoadListFiscoReducaoZEnvioPendente(pFilial, pNumECF);
            });
            // Leaves only the lambda: the caller gets an empty result, with the count still at -1.
            if (!recibos->FiscosReducaoZ)
                return;
            pNumPendencias = recibos->FiscosReducaoZ->Count();
            Transmite<TFiscoReducaoZGuarda>("TransmissaoFiscoReducaoZ", "Fisco Redução Z", *recibos->FiscosReducaoZ,
                                            pCNPJ, *recibos, pNumPendencias, [&](TFiscoReducaoZGuarda& f) {
                                                return dao->GravaFiscoReducaoZ(&f, TEnumTipoOperacaoDAO::todUpdate);
                                            });
        } catch (const std::exception&) {
            // Web failures are absorbed inside Transmite, so this covers what is raised outside
            // its try block, such as a load or a save that throws instead of returning a result.
            Rollback();
            throw;
        }
    });
    // The object is handed over as its base type and will be deleted through it, so that base
    // needs a virtual destructor.
    return recibos;
}

// The same flow for stock, with one pending list for the whole branch because stock records have
// no ECF number.
std::unique_ptr<TListaReciboBlocoX>
TServicoBlocoX::TransmissaoFiscoEstoque(const std::string& pFilial, const std::string& pCNPJ, int& pNumPendencias) {
    auto recibos = std::make_unique<TListaReciboTransmissaoBlocoX>();
    pNumPendencias = -1;
    RegistraFalha("TServicoBlocoX.TransmissaoFiscoEstoque", [&] {
        try {
            auto dao = FiscoEstoqueDAO();
            recibos->FiscosEstoque = Carrega("Não conseguiu verificar pendências de envio no Middleware.",
                                             [&] { return dao->LoadListFiscoEstoqueEnvioPendente(pFilial); });
            if (!recibos->FiscosEstoque)
                return;
            pNumPendencias = recibos->FiscosEstoque->Count();
            Transmite<TFiscoEstoqueGuarda>(
                "TransmissaoFiscoEstoque", "Fisco Estoque", *recibos->FiscosEstoque, pCNPJ, *recibos, pNumPendencias,
                [&](TFiscoEstoqueGuarda& f) { return dao->GravaFiscoEstoque(&f, TEnumTipoOperacaoDAO::todUpdate); });
        } catch (const std::exception&) {
            Rollback();
            throw;
        }
    });
    return recibos;
}

// ---- Last records and the pending warning ------------------------------------------------------------------

std::unique_ptr<TFiscoReducaoZGuarda> TServicoBlocoX::UltimaTransmissaoFiscoReducaoZ(const std::string& pFilial,
                                                                                     const std::string& pNumECF) {
    // Loading sits inside logging, so the log line has the operation's name, the general message
    // and the cause. The DAO is a temporary that ends with the load; the record returned belongs
    // to the caller.
    return RegistraFalha("TServicoBlocoX.UltimaTransmissaoFiscoReducaoZ", [&] {
        return Carrega("Erro ao verificar última transmissão.",
                       [&] { return FiscoReducaoZDAO()->LoadFiscoReducaoZUltimoEnvio(pFilial, pNumECF); });
    });
}

// Asks for the last sending of the branch, which is a separate DAO query from the last record used
// for the sequence checks.
std::unique_ptr<TFiscoEstoqueGuarda> TServicoBlocoX::UltimaTransmissaoFiscoEstoque(const std::string& pFilial) {
    return RegistraFalha("TServicoBlocoX.UltimaTransmissaoFiscoEstoque", [&] {
        return Carrega("Erro ao verificar última transmissão.",
                       [&] { return FiscoEstoqueDAO()->LoadFiscoEstoqueUltimoEnvio(pFilial); });
    });
}

// Reads through the same query that the sequence checks of generation and inclusion use, so it
// shows the counters that the next document is measured against.
std::unique_ptr<TFiscoReducaoZGuarda> TServicoBlocoX::UltimoRegistroFiscoReducaoZ(const std::string& pFilial,
                                                                                  const std::string& pNumECF) {
    return RegistraFalha("TServicoBlocoX.UltimoRegistroFiscoReducaoZ", [&] {
        return Carrega("Erro ao verificar último registro.",
                       [&] { return FiscoReducaoZDAO()->LoadFiscoReducaoZUltimoRegistro(pFilial, pNumECF); });
    });
}

// Gives the record whose date the next stock must follow, by the query that the stock sequence
// checks use.
std::unique_ptr<TFiscoEstoqueGuarda> TServicoBlocoX::UltimoRegistroFiscoEstoque(const std::string& pFilial) {
    return RegistraFalha("TServicoBlocoX.UltimoRegistroFiscoEstoque", [&] {
        return Carrega("Erro ao verificar último registro.",
                       [&] { return FiscoEstoqueDAO()->LoadFiscoEstoqueUltimoRegistro(pFilial); });
    });
}

namespace {

// The warning of one kind of document: from Verifique pending on the supplier line, from Bloqueio on the
// blocking line.
struct TAvisoPendencias {
    // Starts with a space because it is joined directly to the number of pending files.
    const char* Arquivos;
    const char* Comando;
    // Must be below Bloqueio: the blocking line is tested first, so an equal or higher value would
    // never be reached.
    int Verifique;
    int Bloqueio;
    // The ordinal of the first transmission after the Bloqueio count: 9 goes with "10ª" and 4 with
    // "5ª". It is plain text, so it has to be changed by hand along with Bloqueio.
    const char* TransmissaoBloqueio;
};

// Reduction Z: 1 to 4 pending give the basic text, 5 to 8 add the supplier line, and 9 or more the
// blocking line.
constexpr TAvisoPendencias kAvisoReducaoZ{
    " ARQUIVOS COM INFORMAÇÕES DA REDUÇÃO Z DO PAF-ECF PENDENTES DE TRANSMISSÃO AO FISCO.",
    "TRANSMITIR ARQUIVO REDUÇÃO Z DDMMAAAA", 5, 9, "10ª"};
// Stock comes once a month, so the steps are closer: 1 pending gives the basic text, 2 and 3 the
// supplier line, and 4 or more the blocking line.
constexpr TAvisoPendencias kAvisoEstoque{
    " ARQUIVOS COM INFORMAÇÕES DO ESTOQUE MENSAL DO ESTABELECIMENTO PENDENTES DE TRANSMISSÃO AO FISCO.",
    "TRANSMITIR ARQUIVO ESTOQUE MENSAL MMAAAA", 2, 4, "5ª"};

// An empty text means that there is nothing to warn about, which covers zero and negative counts.
std::string TextoPendencias(const TAvisoPendencias& pAviso, int pNumPendencias) {
    if (pNumPendencias < 1)
        return std::string();
    std::string texto = "HÁ " + IntToStr(pNumPendencias) + pAviso.Arquivos + kQuebra +
                        "O CONTRIBUINTE PODE TRANSMITIR OS ARQUIVOS PELO MENU FISCAL POR MEIO DO COMANDO \"" +
                        pAviso.Comando + "\".";
    // The higher limit is tested first, since a count that reaches it also passes the lower one;
    // the blocking text already tells the user to contact the supplier, so just one of the two
    // lines is added.
    if (pNumPendencias >= pAviso.Bloqueio)
        texto += std::string(kQuebra) + "A PARTIR DA " + pAviso.TransmissaoBloqueio +
                 " TRANSMISSÃO PENDENTE, O SEU PROGRAMA SERÁ BLOQUEADO E SOMENTE SERÁ LIBERADO APÓS TODAS AS "
                 "TRANSMISSÕES SEREM REALIZADAS. VERIFIQUE URGENTEMENTE COM O FORNECEDOR DO PROGRAMA A SOLUÇÃO DA "
                 "PENDÊNCIA.";
    else if (pNumPendencias >= pAviso.Verifique)
        texto += std::string(kQuebra) + "VERIFIQUE COM O FORNECEDOR DO PROGRAMA A SOLUÇÃO DA PENDÊNCIA.";
    return texto;
}

} // namespace

// The count starts at 0 here, not at -1 as in the generation checks, so a failed load leaves 0
// behind along with the exception. The caller gets both the number and the text made from it.
std::string TServicoBlocoX::MensagemPendenciasFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF,
                                                            int& pNumPendencias) {
    pNumPendencias = 0;
    return RegistraFalha("TServicoBlocoX.MensagemPendenciasFiscoReducaoZ", [&] {
        pNumPendencias =
            Pendencias([&] { return FiscoReducaoZDAO()->LoadListFiscoReducaoZEnvioPendente(pFilial, pNumECF); });
        return TextoPendencias(kAvisoReducaoZ, pNumPendencias);
    });
}

// Counts the stock files of the whole branch and words them with the monthly limits; a failure is
// logged and raised as in the reduction Z version.
std::string TServicoBlocoX::MensagemPendenciasFiscoEstoque(const std::string& pFilial, int& pNumPendencias) {
    pNumPendencias = 0;
    return RegistraFalha("TServicoBlocoX.MensagemPendenciasFiscoEstoque", [&] {
        pNumPendencias = Pendencias([&] { return FiscoEstoqueDAO()->LoadListFiscoEstoqueEnvioPendente(pFilial); });
        return TextoPendencias(kAvisoEstoque, pNumPendencias);
    });
}
