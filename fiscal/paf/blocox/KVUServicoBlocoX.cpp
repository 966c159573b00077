#include "fiscal/paf/blocox/KVUServicoBlocoX.h"

#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/KVUBlocoXDAO.h"
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUParceiro.h"

#include <exception>

namespace {

const char* const kQuebra = "\r\n";

bool Vazio(const std::string& s) {
    return Trim(s).empty();
}

// Runs pCorpo; any failure becomes one with the prefix, a line break and the cause's message.
template <class F> void ComPrefixo(const char* pPrefixo, F&& pCorpo) {
    try {
        pCorpo();
    } catch (const std::exception& e) {
        throw Exception(std::string(pPrefixo) + kQuebra + e.what());
    }
}

// Logs the failure of a check to the plain log under the check's name and raises it again unchanged.
template <class F> bool RegistraFalha(const char* pMetodo, F&& pCorpo) {
    try {
        return pCorpo();
    } catch (const std::exception& e) {
        GravaLog(std::string(pMetodo) + " - " + e.what(), true);
        throw;
    }
}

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

bool UltimoDiaDoMes(TDateTime pData) {
    return TextoData(pData) == TextoData(EndOfTheMonth(pData));
}

// The totaliser of the document that an item's code goes under: the one of the same name, else the first
// whose first character or whose text from the third character on is the code; none for an item whose
// code no totaliser takes. Each item goes under one totaliser only, so that it is reported once.
TACBrBlocoX_Totalizador* TotalizadorDoItem(const TACBrBlocoX_Totalizadores& pTotalizadores,
                                           const std::string& pCodigo) {
    for (const auto& t : pTotalizadores)
        if (t->Identificacao == pCodigo)
            return t.get();
    // An item without a code goes under no other totaliser: a short name has no text from the third
    // character, and that empty text is no code.
    if (pCodigo.empty())
        return nullptr;
    for (const auto& t : pTotalizadores)
        if (Copy(t->Identificacao, 1, 1) == pCodigo || Copy(t->Identificacao, 3) == pCodigo)
            return t.get();
    return nullptr;
}

double Valor(Currency pValor) {
    return pValor.ToDouble();
}

} // namespace

TConexaoLojaneBancoDAO& TServicoBlocoX::Lojane() const {
    if (DBLojane() == nullptr)
        throw Exception("Conexão com a retaguarda não informada.");
    return *DBLojane();
}

TConexaoMiddlewareBancoDAO& TServicoBlocoX::Middleware() const {
    if (DBMiddleware() == nullptr)
        throw Exception("Conexão com o Middleware não informada.");
    return *DBMiddleware();
}

void TServicoBlocoX::GeracaoFiscoReducaoZ(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                          const std::string& pDesenvIM, const std::string& pDesenvNome,
                                          const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                          const std::string& pFiscoraCredenciamento, const std::string& pFilial,
                                          const std::string& pNumEcf, int pNumCRZ, int pNumCRO,
                                          const std::string& pFileName, bool bAssinar) {
    ComPrefixo("ERRO ao gerar XML da Redução Z:", [&] {
        ValidaParametrosReducaoZ(pFilial, pNumEcf, pNumCRZ, pFileName);
        auto blocoX = TKorvelACBrHelper::ACBrBlocoXNew(pDesenvCnpj, pDesenvIE, pDesenvIM, pDesenvNome, pFiscoraNome,
                                                       pFiscoraVersao, pFiscoraCredenciamento, true, true, nullptr);
        CarregaEstabelecimento(*blocoX, pFilial);
        CarregaECF(*blocoX, pFilial, pNumEcf, pFiscoraCredenciamento);
        CarregaReducaoZ(*blocoX, pFilial, pNumCRO, pNumCRZ, pNumEcf);
        blocoX->ReducoesZ().SaveToFile(pFileName, bAssinar);
    });
}

void TServicoBlocoX::GeracaoFiscoEstoque(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                         const std::string& pDesenvIM, const std::string& pDesenvNome,
                                         const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                         const std::string& pFiscoraCredenciamento, const std::string& pFilial,
                                         TDateTime pDatEst, const std::string& pFileName, bool bAssinar) {
    ComPrefixo("ERRO ao gerar XML de Estoque:", [&] {
        ValidaParametrosEstoque(pFilial, pDatEst, pFileName);
        auto blocoX = TKorvelACBrHelper::ACBrBlocoXNew(pDesenvCnpj, pDesenvIE, pDesenvIM, pDesenvNome, pFiscoraNome,
                                                       pFiscoraVersao, pFiscoraCredenciamento, true, true, nullptr);
        CarregaEstabelecimento(*blocoX, pFilial);
        CarregaEstoque(*blocoX, pFilial, pDatEst);
        blocoX->Estoque().SaveToFile(pFileName, bAssinar);
    });
}

void TServicoBlocoX::ValidaParametrosReducaoZ(const std::string& pFilial, const std::string& pNumEcf, int pNumCRZ,
                                              const std::string& pFileName) {
    if (Vazio(pFilial))
        throw Exception("Filial não informada.");
    if (Vazio(pNumEcf))
        throw Exception("Número do ECF não informada.");
    if (pNumCRZ == 0)
        throw Exception("Número da Redução Z não informada.");
    if (Vazio(pFileName))
        throw Exception("Arquivo de destino não informada.");
}

void TServicoBlocoX::ValidaParametrosEstoque(const std::string& pFilial, TDateTime pDatEst,
                                             const std::string& pFileName) {
    if (Vazio(pFilial))
        throw Exception("Filial não informada.");
    if (pDatEst.Val == 0)
        throw Exception("Data do Estoque não informada.");
    if (!UltimoDiaDoMes(pDatEst))
        throw Exception("Data informada deve ser o último dia do mês.");
    if (Vazio(pFileName))
        throw Exception("Arquivo de destino não informada.");
}

void TServicoBlocoX::CarregaEstabelecimento(TACBrBlocoX& pBlocoX, const std::string& pFilial) {
    ComPrefixo("ERRO ao consultar dados do Estabelecimento:", [&] {
        auto emitente = GetLojaneUtilDAO(Lojane().Controlador())->DadosEmitente(pFilial);
        if (!emitente)
            throw Exception("Filial não localizado.");
        TACBrBlocoX_Estabelecimento& e = pBlocoX.Estabelecimento();
        e.Cnpj = emitente->Documento;
        e.NomeEmpresarial = emitente->RazaoSocial;
        e.Ie = emitente->InscricaoEstadual;
        if (Vazio(e.Cnpj))
            throw Exception("CNPJ do estabelecimento usuário do ECF não informado.");
        if (Vazio(e.Ie))
            throw Exception("Inscrição Estadual do estabelecimento, usuário do ECF não informado.");
        if (Vazio(e.NomeEmpresarial))
            throw Exception("Nome Empresarial (Razão Social) do estabelecimento usuário do ECF não informado.");
    });
}

void TServicoBlocoX::CarregaECF(TACBrBlocoX& pBlocoX, const std::string& pFilial, const std::string& pNumEcf,
                                const std::string& pNumeroCredenciamento) {
    ComPrefixo("ERRO ao consultar dados do ECF:", [&] {
        auto dao = TFabricaLojaneDAO::GetECFLoadDAO(Lojane().TransacaoBancoDAO(), pFilial, pNumEcf);
        if (dao->List->Count() == 0)
            throw Exception("ECF não localizado.");
        const TECF& ecf = *dao->List->Items(0);
        TACBrBlocoX_ECF& e = pBlocoX.ECF();
        e.Caixa = ecf.Numero;
        e.Marca = ecf.Marca();
        e.Modelo = ecf.Modelo;
        e.NumeroFabricacao = ecf.NumeroFabricacao;
        e.Tipo = ecf.Tipo;
        e.Versao = ecf.VersaoSoftware;
        e.NumeroCredenciamento = pNumeroCredenciamento;
        if (Vazio(e.Caixa))
            throw Exception("Número do ECF não informado.");
        if (Vazio(e.Marca))
            throw Exception("Marca do ECF não informado.");
        if (Vazio(e.Modelo))
            throw Exception("Modelo do ECF não informado.");
        if (Vazio(e.NumeroFabricacao))
            throw Exception("Número de fabricação do ECF não informado.");
        if (Vazio(e.Tipo))
            throw Exception("Tipo do ECF não informado.");
        if (Vazio(e.Versao))
            throw Exception("Versão do Software Básico do ECF não informado.");
    });
}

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
            doc.VendaBrutaDiaria = Valor(rz->GTFinal - rz->GTInicial);
            doc.GT = Valor(rz->GTFinal);

            for (const auto& t : *rz->Totalizadores()) {
                TACBrBlocoX_Totalizador& novo = doc.TotalizadoresParciais.Add();
                novo.Identificacao = t->TotalizadorParcial;
                novo.Valor = t->ValorBase > Currency(0) ? Valor(t->ValorBase) : Valor(t->ValorTotal);
            }

            auto produtos = dao->LoadListProdutosServicos(pFilial, pNumEcf, pNumCRZ, pNumCRO, rz->DataOperacao);
            for (const auto& p : *produtos) {
                TACBrBlocoX_Totalizador* t = TotalizadorDoItem(doc.TotalizadoresParciais, p->TotalizadorParcial);
                if (t == nullptr)
                    continue;
                if (p->TipoProduto == "0")
                    AdicionaProduto(*p, &t->Produtos.Add(), nullptr);
                else
                    AdicionaProduto(*p, nullptr, &t->Servicos.Add());
            }
        }
    });
}

void TServicoBlocoX::CarregaEstoque(TACBrBlocoX& pBlocoX, const std::string& pFilial, TDateTime pDatEst) {
    ComPrefixo("ERRO ao consultar dados do Estoque de Produtos:", [&] {
        TACBrBlocoX_Estoque& doc = pBlocoX.Estoque();
        doc.DataReferencia = pDatEst;
        auto dao = TFabricaPAFDAO::GetBlocoXDAO(&Lojane());
        auto produtos = dao->LoadListEstoqueProdutosServicos(pFilial, 0, pDatEst);
        doc.Produtos.Reserve(produtos->Count());
        for (const auto& p : *produtos)
            AdicionaProduto(*p, &doc.Produtos.Add(), nullptr);
    });
}

void TServicoBlocoX::AdicionaProduto(const TProdutoServicoBlocoX& pProduto, TACBrBlocoX_Produto* pNovoProduto,
                                     TACBrBlocoX_Servico* pNovoServico) {
    if (pNovoProduto != nullptr)
        PreencheProduto(*pNovoProduto, pProduto);
    else if (pNovoServico != nullptr)
        PreencheProduto(*pNovoServico, pProduto);
}

void TServicoBlocoX::PreencheProduto(TACBrBlocoX_Produto& pEntrada, const TProdutoServicoBlocoX& pProduto) {
    TACBrBlocoX_Codigo& c = pEntrada.Codigo;
    if (Ean13Valid(pProduto.CodigoProprio))
        c.Tipo = TACBrBlocoX_TipoCodigo::tpcEAN;
    else if (GtinValid(pProduto.CodigoProprio))
        c.Tipo = TACBrBlocoX_TipoCodigo::tpcGTIN;
    else
        c.Tipo = TACBrBlocoX_TipoCodigo::tpcProprio;
    c.CodigoProprio = pProduto.CodigoProprio;
    c.CodigoCEST = pProduto.CodigoCEST;
    c.CodigoNCMSH = pProduto.CodigoNCMSH;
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
    pEntrada.SituacaoTributaria = StrToSitTributaria(pProduto.SituacaoTributaria);
    pEntrada.Ippt = StrToIppt(pProduto.Ippt);
    pEntrada.IndicadorArredondamento = pProduto.IndicadorArredondamento;
}

bool TServicoBlocoX::PermiteGeracaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF, int pNumCRZ,
                                                 int pNumCRO, int& pNumPendencias) {
    pNumPendencias = -1;
    return RegistraFalha("TServicoBlocoX.PermiteGeracaoFiscoReducaoZ", [&] {
        auto dao = TFabricaMiddlewareDAO::GetFiscoReducaoZDAO(Middleware().TransacaoBancoDAO());
        auto chave = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(pFilial, pNumECF, pNumCRZ, pNumCRO);
        if (dao->ExisteFiscoReducaoZ(chave.get()))
            return false;
        auto ultimo = dao->LoadFiscoReducaoZUltimoRegistro(pFilial, pNumECF);
        if (ultimo && (pNumCRZ > ultimo->ContadorReducaoZ + 1 || pNumCRO < ultimo->ContadorReinicioOperacao))
            return false;
        pNumPendencias = 0;
        pNumPendencias = Pendencias([&] { return dao->LoadListFiscoReducaoZEnvioPendente(pFilial, pNumECF); });
        return true;
    });
}

bool TServicoBlocoX::PermiteGeracaoFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque,
                                                int& pNumPendencias) {
    pNumPendencias = -1;
    return RegistraFalha("TServicoBlocoX.PermiteGeracaoFiscoEstoque", [&] {
        auto dao = TFabricaMiddlewareDAO::GetFiscoEstoqueDAO(Middleware().TransacaoBancoDAO());
        auto chave = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda(pFilial, pDataEstoque);
        if (dao->ExisteFiscoEstoque(chave.get()))
            return false;
        auto ultimo = dao->LoadFiscoEstoqueUltimoRegistro(pFilial);
        if (ultimo && IncDay(pDataEstoque, -1).Val < ultimo->DataEstoque.Val)
            return false;
        pNumPendencias = 0;
        if (!UltimoDiaDoMes(pDataEstoque))
            throw Exception("Data informada deve ser o último dia do mês.");
        pNumPendencias = Pendencias([&] { return dao->LoadListFiscoEstoqueEnvioPendente(pFilial); });
        return true;
    });
}
