// The DAV item writes: insert, full update, delete, numbering, renumbering and the goods separation's copy and
// quantity update of an item.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO_comum.h"
#include "fiscal/dataaccess/KVUProdutoServicoDAO.h"
#include "platform/db/RowCopy.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <vector>

using namespace orcamentodao;

namespace {

// The item columns in the sequence of the insert statement.
const char* const ColunasInsercaoItem[] = {
    "CODFIL", "TIPPED", "NUMPED",    "NUMITE", "QTDITE", "FLGEST",    "NUMFOR", "CODAMB", "ATU_EM",    "FILUSU",
    "CODUSU", "DUMMY",  "DATINC",    "ASSINA", "CODUID", "FILORI",    "TIPORI", "NUMORI", "ITEORI",    "ORDITE",
    "PROSUG", "TIPDET", "FILMAT",    "CODMAT", "CODCOR", "CODTAM",    "VLRENT", "VLRITE", "DESCON",    "VLRCUS",
    "VLRPGT", "PROMOC", "DESRAT",    "VLRFRE", "SUBFRE", "VLRFREORI", "SUBTSF", "VLRSEG", "FILRES",    "CODMUL",
    "FILFOR", "CODFOR", "FILLOT",    "SEQLOT", "VLRABA", "MONTAR",    "FLGIVO", "FLGENC", "QTDENT",    "ENTREG",
    "TIPENT", "FILEND", "NUMEND",    "PERENT", "SERITE", "FILPAR",    "CODPAR", "TIPPAR", "FILEQP",    "SEQEQP",
    "RESULT", "TIPPGT", "QTDORI",    "CONCLU", "CODTER", "FILIVE",    "SEQIVE", "NUMIVE", "COOVEN",    "ECFVEN",
    "OBSERV", "PERIPI", "DESICM",    "BASICM", "VLRICM", "BASSUB",    "VLRSUB", "BASSTC", "VLRSTC",    "MVAVEN",
    "TAXICM", "TAXSUB", "REDICM",    "REDSUB", "ISEICM", "ICMTIP",    "BASIPI", "VLRIPI", "VLRIPIFRE", "CUSPRO",
    "BASPIS", "BASCOF", "VLRPIS",    "VLRCOF", "VLRIRR", "VLRSOC",    "VLRCOM", "VLROPE", "VLROPEFIX", "VLRLUC",
    "PERLUC", "CUSMAR", "PEROPEFIX", "PERMCP", "VLRMCP", "PERMCO",    "VLRMCO", "FILILI", "SEQILI",    "NUMILI",
    "GARANT", "NUMCRE", "ORICRE",
};

// The full update leaves the key, the display position, the external request and the partner columns as stored.
bool ForaDaAtualizacao(std::string_view pColuna) {
    // Compared by content and by exact case, so a name must be spelled here as it is in
    // ColunasInsercaoItem. The partner columns have to be in this list because their binding gives
    // null: with them in the SET list, each update would wipe what is stored.
    for (const char* c :
         {"CODFIL", "TIPPED", "NUMPED", "NUMITE", "ORDITE", "NUMCRE", "ORICRE", "FILPAR", "CODPAR", "TIPPAR"})
        if (pColuna == c)
            return true;
    return false;
}

// Filters the insert list and keeps its sequence, so a column added there joins the full update
// too unless ForaDaAtualizacao names it. With the present lists, 113 insert columns less the 10
// held back leave 103 to set. The returned pointers refer to string literals and outlive the
// vector.
std::vector<const char*> ColunasAtualizacaoItem() {
    std::vector<const char*> colunas;
    for (const char* c : ColunasInsercaoItem)
        if (!ForaDaAtualizacao(c))
            colunas.push_back(c);
    return colunas;
}

// Decides whether a linked object counts as filled in. A key made only of blanks is treated like
// an empty one, and the columns fed by that link then go as null instead of as empty codes. The
// object itself has to exist, since the bindings dereference the accessors before calling this.
bool TemChave(const TKorvelObject& pObjeto) {
    return !Trim(pObjeto.Chave).empty();
}

// The cast yields null when the sale item has no document or holds one of another class, so
// callers must test the result before reading the branch or sequence from it.
TDocEmitido* DocumentoVenda(TOrcamentoItem& i) {
    return dynamic_cast<TDocEmitido*>(i.ItemVenda()->DocEmitido);
}

using V = TValorParametro;
using I = TOrcamentoItem;
using F = TFormaParametro;

// The item binding: parameter, form, value. FILPAR, CODPAR and TIPPAR have no value in an item.
const TParametroRegistro<TOrcamentoItem> ParametrosItem[] = {
    {"codfil", F::Texto, [](I& i) -> V { return Txt(i.Orcamento()->Filial); }},
    {"tipped", F::Texto, [](I& i) -> V { return Txt(TEnum::TipoPedidoToStr(i.Orcamento()->TipoPedido)); }},
    {"numped", F::Texto, [](I& i) -> V { return Txt(i.Orcamento()->NumeroPedido()); }},
    {"numite", F::Inteiro, [](I& i) -> V { return Num(i.NumeroItem); }},
    {"ordite", F::Inteiro, [](I& i) -> V { return Num(i.OrdemItem); }},
    {"qtdite", F::Valor, [](I& i) -> V { return Vlr(i.QtdItem); }},
    {"qtdent", F::Valor, [](I& i) -> V { return Vlr(i.QtdEntregue); }},
    {"qtdori", F::Valor, [](I& i) -> V { return Vlr(i.QtdOrigem); }},
    {"flgest", F::Texto,
     [](I& i) -> V {
         // An item whose situation converts to an empty code is stored as "A", so this binding
         // does not send FLGEST as an empty text.
         const std::string codigo = TEnum::SituacaoItemOrcamentoToStr(i.SituacaoItemOrcamento);
         return Txt(codigo.empty() ? "A" : codigo);
     }},
    {"numfor", F::Texto, [](I& i) -> V { return Txt(i.NumeroExterno); }},
    {"dummy", F::Texto, [](I& i) -> V { return Txt(i.Dummy); }},
    {"assina", F::Texto, [](I& i) -> V { return Txt(i.Assinatura); }},
    {"cooven", F::Texto, [](I& i) -> V { return Txt(i.COOVenda); }},
    {"observ", F::Texto, [](I& i) -> V { return Txt(i.Observacao); }},
    {"filres", F::Texto, [](I& i) -> V { return Txt(i.FilialReserva); }},
    {"codamb", F::Inteiro, [](I& i) -> V { return TemChave(*i.Ambiente()) ? Num(i.Ambiente()->Codigo) : Nulo(); }},
    {"atu_em", F::DataHora, [](I& i) -> V { return Dat(i.AtualizadoEm); }},
    {"datinc", F::DataHora, [](I& i) -> V { return Dat(i.DataInclusao); }},
    {"entreg", F::DataHora, [](I& i) -> V { return Dat(i.DataEntrega); }},
    {"filusu", F::Texto,
     [](I& i) -> V { return TemChave(*i.Usuario()) ? Txt(TUsuarioHelper::ExtraiFilusuDaChave(i.Usuario()->Chave)) : Nulo(); }},
    {"codusu", F::Texto,
     [](I& i) -> V { return TemChave(*i.Usuario()) ? Txt(TUsuarioHelper::ExtraiCodusuDaChave(i.Usuario()->Chave)) : Nulo(); }},
    {"coduid", F::Inteiro, [](I& i) -> V { return Num(i.UsuarioID()->Codigo); }},
    {"filori", F::Texto, [](I& i) -> V { return TemChave(*i.Origem()) ? Txt(i.Origem()->Orcamento()->Filial) : Nulo(); }},
    {"tipori", F::Texto,
     [](I& i) -> V {
         // The origin's order is reached only after the key test. An item without origin therefore
         // leaves FILORI, TIPORI, NUMORI and ITEORI all null, and not partly filled.
         return TemChave(*i.Origem()) ? Txt(TEnum::TipoPedidoToStr(i.Origem()->Orcamento()->TipoPedido)) : Nulo();
     }},
    {"numori", F::Texto,
     [](I& i) -> V { return TemChave(*i.Origem()) ? Txt(i.Origem()->Orcamento()->NumeroPedido()) : Nulo(); }},
    {"iteori", F::Inteiro, [](I& i) -> V { return TemChave(*i.Origem()) ? Num(i.Origem()->NumeroItem) : Nulo(); }},
    {"prosug", F::Texto, [](I& i) -> V { return TF(i.ProdutoSugerido); }},
    {"flgenc", F::Texto, [](I& i) -> V { return TF(i.Encomendado); }},
    {"conclu", F::Texto, [](I& i) -> V { return TF(i.Concluido); }},
    {"garant", F::Texto, [](I& i) -> V { return TF(i.CobertoPelaGarantia); }},
    {"tipdet", F::Texto, [](I& i) -> V { return Txt(TEnum::TipoDetalheItemOrcToStr(i.TipoDetalhe)); }},
    {"promoc", F::Texto, [](I& i) -> V { return Txt(TEnum::PromocaoItemOrcToStr(i.Promocao)); }},
    {"montar", F::Texto, [](I& i) -> V { return Txt(TEnum::MontagemItemOrcToStr(i.Montagem)); }},
    {"flgivo", F::Texto, [](I& i) -> V { return Txt(TEnum::SituacaoSeparacaoOrcToStr(i.SituacaoSeparacao)); }},
    {"tipent", F::Texto, [](I& i) -> V { return Txt(TEnum::TipoEntregaItemOrcToStr(i.TipoEntrega)); }},
    {"perent", F::Texto, [](I& i) -> V { return Txt(TEnum::PeriodoEntregaToStr(i.PeriodoEntrega)); }},
    {"tippgt", F::Texto, [](I& i) -> V { return Txt(TEnum::TipoPagamentoItemOrcToStr(i.TipoPagamento)); }},
    {"oricre", F::Texto,
     [](I& i) -> V { return Txt(TEnum::OrigemRequisicaoExternaToStr(i.OrigemRequisicaoExterna)); }},
    {"filmat", F::Texto,
     [](I& i) -> V { return TemChave(*i.ProdutoServico()) ? Txt(i.ProdutoServico()->Filmat) : Nulo(); }},
    {"codmat", F::Texto,
     [](I& i) -> V { return TemChave(*i.ProdutoServico()) ? Txt(i.ProdutoServico()->Codmat) : Nulo(); }},
    {"codcor", F::Inteiro,
     [](I& i) -> V { return TemChave(*i.ProdutoServico()) ? Num(i.ProdutoServico()->Codcor) : Nulo(); }},
    {"codtam", F::Inteiro,
     [](I& i) -> V { return TemChave(*i.ProdutoServico()) ? Num(i.ProdutoServico()->Codtam) : Nulo(); }},
    {"vlrent", F::Valor, [](I& i) -> V { return Vlr(i.vEntregue); }},
    {"vlrite", F::Valor, [](I& i) -> V { return Vlr(i.vUnitario); }},
    {"descon", F::Valor, [](I& i) -> V { return Vlr(i.DescAcresc); }},
    {"vlrcus", F::Valor, [](I& i) -> V { return Vlr(i.vTotal); }},
    {"vlrpgt", F::Valor, [](I& i) -> V { return Vlr(i.vTotalSemDesc); }},
    {"desrat", F::Valor, [](I& i) -> V { return Vlr(i.VlrDescAcrescRateado); }},
    {"vlrfre", F::Valor, [](I& i) -> V { return Vlr(i.VlrFrete); }},
    {"subfre", F::Valor, [](I& i) -> V { return Vlr(i.VlrSubsidioFrete); }},
    {"vlrfreori", F::Valor, [](I& i) -> V { return Vlr(i.VlrFreteOriginal); }},
    {"subtsf", F::Valor, [](I& i) -> V { return Vlr(i.SubsidioTabelaFrete); }},
    {"vlrseg", F::Valor, [](I& i) -> V { return Vlr(i.VlrSeguro); }},
    {"vlraba", F::Valor, [](I& i) -> V { return Vlr(i.VlrAbatimentoLote); }},
    // CODMUL is an integer column: the "0" of an item without stock record goes as the text the server turns.
    {"codmul", F::Texto,
     [](I& i) -> V { return TemChave(*i.Estoque()) ? Txt(std::to_string(i.Estoque()->Codigo)) : Txt("0"); }},
    {"filfor", F::Texto, [](I& i) -> V { return TemChave(*i.Fornecedor()) ? Txt(i.Fornecedor()->FilCli) : Nulo(); }},
    {"codfor", F::Texto, [](I& i) -> V { return TemChave(*i.Fornecedor()) ? Txt(i.Fornecedor()->CodCli) : Nulo(); }},
    {"fillot", F::Texto, [](I& i) -> V { return TemChave(*i.Lote()) ? Txt(i.Lote()->Filial()) : Nulo(); }},
    {"seqlot", F::Texto, [](I& i) -> V { return TemChave(*i.Lote()) ? Txt(i.Lote()->Sequen()) : Nulo(); }},
    {"filend", F::Texto, [](I& i) -> V { return TemChave(*i.Endereco()) ? Txt(i.Endereco()->CodFil) : Nulo(); }},
    {"numend", F::Inteiro, [](I& i) -> V { return TemChave(*i.Endereco()) ? Num(i.Endereco()->NumEnd) : Nulo(); }},
    {"serite", F::Inteiro,
     [](I& i) -> V { return TemChave(*i.ServicoVinculado()) ? Num(i.ServicoVinculado()->NumeroItem) : Nulo(); }},
    {"filpar", F::Texto, [](I&) -> V { return Nulo(); }},
    {"codpar", F::Texto, [](I&) -> V { return Nulo(); }},
    {"tippar", F::Texto, [](I&) -> V { return Nulo(); }},
    {"fileqp", F::Texto, [](I& i) -> V { return TemChave(*i.Equipamento()) ? Txt(i.Equipamento()->Filial) : Nulo(); }},
    {"seqeqp", F::Texto, [](I& i) -> V { return TemChave(*i.Equipamento()) ? Txt(i.Equipamento()->Sequen) : Nulo(); }},
    {"result", F::Inteiro, [](I& i) -> V { return TemChave(*i.Resultado()) ? Num(i.Resultado()->Codigo) : Nulo(); }},
    {"codter", F::Inteiro, [](I& i) -> V { return TemChave(*i.Terminal()) ? Num(i.Terminal()->Codigo) : Nulo(); }},
    {"filive", F::Texto,
     [](I& i) -> V {
         // Two conditions must hold for a value: the sale item has a key and its document is a
         // TDocEmitido. If either fails the column is null.
         TDocEmitido* d = DocumentoVenda(i);
         return TemChave(*i.ItemVenda()) && d ? Txt(d->Filial) : Nulo();
     }},
    {"seqive", F::Texto,
     [](I& i) -> V {
         // Same pair of conditions as for FILIVE, so branch and sequence of the sale document are
         // both present or both null. NUMIVE, in contrast, depends on the key alone.
         TDocEmitido* d = DocumentoVenda(i);
         return TemChave(*i.ItemVenda()) && d ? Txt(d->Sequen) : Nulo();
     }},
    {"numive", F::Inteiro, [](I& i) -> V { return TemChave(*i.ItemVenda()) ? Num(i.ItemVenda()->NumeroItem) : Nulo(); }},
    {"ecfven", F::Texto, [](I& i) -> V { return TemChave(*i.ECFVenda()) ? Txt(i.ECFVenda()->Numero) : Nulo(); }},
    {"peripi", F::Valor, [](I& i) -> V { return Vlr(i.PercIPI); }},
    {"desicm", F::Valor, [](I& i) -> V { return Vlr(i.VlrIsencaoICMS); }},
    {"basicm", F::Valor, [](I& i) -> V { return Vlr(i.BaseICMS); }},
    {"vlricm", F::Valor, [](I& i) -> V { return Vlr(i.VlrICMS); }},
    {"bassub", F::Valor, [](I& i) -> V { return Vlr(i.BaseST); }},
    {"vlrsub", F::Valor, [](I& i) -> V { return Vlr(i.VlrST); }},
    {"basstc", F::Valor, [](I& i) -> V { return Vlr(i.BaseSTCompra); }},
    {"vlrstc", F::Valor, [](I& i) -> V { return Vlr(i.VlrSTCompra); }},
    {"mvaven", F::Valor, [](I& i) -> V { return Vlr(i.MVAVenda); }},
    {"taxicm", F::Valor, [](I& i) -> V { return Vlr(i.PercICMS); }},
    {"taxsub", F::Valor, [](I& i) -> V { return Vlr(i.PercST); }},
    {"redicm", F::Valor, [](I& i) -> V { return Vlr(i.RedBaseICMS); }},
    {"redsub", F::Valor, [](I& i) -> V { return Vlr(i.RedBaseICMSST); }},
    {"iseicm", F::Valor, [](I& i) -> V { return Vlr(i.VlrICMSIsento); }},
    {"icmtip", F::Texto,
     [](I& i) -> V {
         // An empty taxation code is written as "0", in the same way that an empty situation
         // becomes "A".
         const std::string codigo = TEnum::TipoTributacaoToStr(i.TipoTributacao);
         return Txt(codigo.empty() ? "0" : codigo);
     }},
    {"basipi", F::Valor, [](I& i) -> V { return Vlr(i.BaseIPI); }},
    {"vlripi", F::Valor, [](I& i) -> V { return Vlr(i.VlrIPI); }},
    {"vlripifre", F::Valor, [](I& i) -> V { return Vlr(i.VlrIPIFrete); }},
    {"cuspro", F::Valor, [](I& i) -> V { return Vlr(i.CustoProduto); }},
    {"baspis", F::Valor, [](I& i) -> V { return Vlr(i.BasePIS); }},
    {"bascof", F::Valor, [](I& i) -> V { return Vlr(i.BaseCOFINS); }},
    {"vlrpis", F::Valor, [](I& i) -> V { return Vlr(i.VlrPIS); }},
    {"vlrcof", F::Valor, [](I& i) -> V { return Vlr(i.VlrCOFINS); }},
    {"vlrirr", F::Valor, [](I& i) -> V { return Vlr(i.VlrIRRF); }},
    {"vlrsoc", F::Valor, [](I& i) -> V { return Vlr(i.VlrCSLL); }},
    {"vlrcom", F::Valor, [](I& i) -> V { return Vlr(i.VlrComissao); }},
    {"vlrope", F::Valor, [](I& i) -> V { return Vlr(i.VlrDespesaOperacional); }},
    {"vlropefix", F::Valor, [](I& i) -> V { return Vlr(i.VlrDespOperFixa); }},
    {"vlrluc", F::Valor, [](I& i) -> V { return Vlr(i.VlrLucro); }},
    {"perluc", F::Valor, [](I& i) -> V { return Vlr(i.PercLucro); }},
    {"cusmar", F::Valor, [](I& i) -> V { return Vlr(i.CustoMarkup); }},
    {"peropefix", F::Valor, [](I& i) -> V { return Vlr(i.PercDespOperFixa); }},
    {"permcp", F::Valor, [](I& i) -> V { return Vlr(i.PercMargemContribPro); }},
    {"vlrmcp", F::Valor, [](I& i) -> V { return Vlr(i.VlrMargemContribPro); }},
    {"permco", F::Valor, [](I& i) -> V { return Vlr(i.PercMargemContribOrc); }},
    {"vlrmco", F::Valor, [](I& i) -> V { return Vlr(i.VlrMargemContribOrc); }},
    {"filili", F::Texto,
     [](I& i) -> V { return TemChave(*i.ItemListaPresente()) ? Txt(i.ItemListaPresente()->Filial) : Nulo(); }},
    {"seqili", F::Texto,
     [](I& i) -> V { return TemChave(*i.ItemListaPresente()) ? Txt(i.ItemListaPresente()->Sequen) : Nulo(); }},
    {"numili", F::Inteiro,
     [](I& i) -> V { return TemChave(*i.ItemListaPresente()) ? Num(i.ItemListaPresente()->NumeroItem) : Nulo(); }},
    {"numcre", F::Texto, [](I& i) -> V { return Txt(i.ContadorRequisicaoExterna); }},
};

// Picks out one item by its four key columns. The leading blank matters, because the text is
// appended straight after a table name or a SET list. The parameter names match rows of
// ParametrosItem, so the same binding that fills the columns also fills the key.
const std::string CondicaoItem =
    " WHERE CODFIL = :codfil AND TIPPED = :tipped AND NUMPED = :numped AND NUMITE = :numite";

// Runs a short item statement on a query of its own that is released on return. It serves the
// delete and the position update; the two long statements go through ExecutaItemGuardado, which
// keeps its query between calls.
void ExecutaItem(TConexaoLojaneBancoDAO* pDB, const std::string& pTexto, TOrcamentoItem& pItem) {
    auto q = pDB->NewQuery();
    q->SQL().Add(pTexto);
    // The texts are fixed: planned once per connection.
    q->SetAutoPrepare(true);
    // The whole table is offered although the text names only a few parameters: the delete uses
    // four of them, the position update five.
    AtribuiParametros(*q, pItem, ParametrosItem);
    q->ExecSQL();
}

} // namespace

// A kept item statement: its text parsed once, the table's rows it names found once.
struct orcamentodao::TGravacaoItem {
    // Owned here and kept for as long as the DAO holds the struct, so that later items reuse the
    // same query.
    std::unique_ptr<TDbQuery> Query;
    // Each pair joins a parameter of Query with the table row that supplies its value. The
    // parameter pointers are obtained from Query and not owned here, so they belong with this
    // query only: replacing it or its text means building the list again.
    std::vector<std::pair<TDbParam*, const TParametroRegistro<TOrcamentoItem>*>> Parametros;
};

namespace {

// Sets up the query on the first call and afterwards only assigns values and executes. pTexto is
// read only during that first call, so a given pGravacao must always be used with the same
// statement; a different text passed later would be ignored.
void ExecutaItemGuardado(TConexaoLojaneBancoDAO* pDB, std::unique_ptr<TGravacaoItem>& pGravacao,
                         const std::string& pTexto, TOrcamentoItem& pItem) {
    // An empty pointer means that this DAO has not yet run the statement.
    if (!pGravacao) {
        // Built in a local and handed over at the end. If creating the query or looking up a
        // parameter throws, pGravacao stays empty and the next call starts again, instead of
        // finding a half-filled parameter list.
        auto g = std::make_unique<TGravacaoItem>();
        g->Query = pDB->NewQuery();
        g->Query->SQL().Add(pTexto);
        // The texts are fixed: planned once per connection.
        g->Query->SetAutoPrepare(true);
        // Keeps only the rows whose parameter occurs in the text, which lets one table serve both
        // insert and update. The search runs from table to text, so a parameter in the text with
        // no row in ParametrosItem is not assigned here: a new column needs an entry in both
        // lists.
        for (const auto& p : ParametrosItem)
            if (TDbParam* param = g->Query->FindParam(p.Nome))
                g->Parametros.emplace_back(param, &p);
        pGravacao = std::move(g);
    }
    // Every kept parameter is assigned again for each item, nulls included. This is what prevents
    // a value of the previous item from remaining in the reused query.
    for (const auto& [param, p] : pGravacao->Parametros)
        AtribuiParametro(*param, p->Forma, p->Valor(pItem));
    pGravacao->Query->ExecSQL();
}

// Branch, type code and number joined, the key text of the item messages.
std::string ChaveCabecalho(TOrcamentoItem& pItem) {
    // The three parts are joined without separators, so the result is meant for reading in a
    // message and cannot be split back reliably.
    TOrcamento& o = *pItem.Orcamento();
    return o.Filial + TEnum::TipoPedidoToStr(o.TipoPedido) + o.NumeroPedido();
}

} // namespace

// The kept insert and update statements start out empty and are built when first used.
TOrcamentoDAO::TOrcamentoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

// Defined here and not in the class because the members holding the kept statements are
// unique_ptrs to TGravacaoItem. Destroying them needs the complete type, which only exists after
// the struct above.
TOrcamentoDAO::~TOrcamentoDAO() = default;

// Draws the next NUMCRE of the given branch and returns it as text padded with zeros on the left
// to nine positions: 123 becomes "000000123".
std::string TOrcamentoDAO::ProximoContadorRequisicaoExterna(const std::string& pFilial) {
    // The counter is identified by "CRE" and the branch, and is tied to column NUMCRE of KV_IOR.
    // The call receives this DAO's own connection.
    const double numero = GetLojaneUtilDAO(Controlador)
                              ->Proximo_KV_COD("CRE", "Contador de Requisição Externa [CRE]", "CODFIL", "NUMCRE", "",
                                               pFilial, "", "", 9, true, "KV_IOR", " ", FDB->Conn());
    // The number arrives as a double. Passing it through Currency gives a plain decimal text
    // before the padding, with no exponent.
    return PreencheEsquerda(CurrToStr(Currency(numero)), U'0', 9);
}

// Completes the item before an insert: product codes, external request number and timestamp. The
// results are written into the caller's object, where the parameter bindings read them, so this
// has to run before the values are assigned.
void TOrcamentoDAO::PreparaInsercaoItem(TOrcamentoItem& pOrcamentoItem) {
    TLojaneUtilDAO* util = GetLojaneUtilDAO(Controlador);
    TProdutoServico& produto = *pOrcamentoItem.ProdutoServico();
    // A product may come with only its key filled. The four product columns are bound from the
    // separate codes, so these are looked up first. An empty Filmat is the sign that they are
    // missing; once filled, a second insert with the same object skips the lookup.
    if (TemChave(produto) && produto.Filmat.empty()) {
        auto achado = util->ProdutoServicoDAO()->CodigoProduto(produto.Chave);
        produto.Filmat = achado->Filmat;
        produto.Codmat = achado->Codmat;
        produto.Codtam = achado->Codtam;
        produto.Codcor = achado->Codcor;
    }
    // A number that is already there is kept together with its origin; only an item without one
    // draws from the counter. Number and origin are set as a pair. The full update leaves both
    // columns alone, so what the insert stores here survives later updates.
    if (pOrcamentoItem.ContadorRequisicaoExterna.empty()) {
        pOrcamentoItem.ContadorRequisicaoExterna = ProximoContadorRequisicaoExterna(pOrcamentoItem.Orcamento()->Filial);
        pOrcamentoItem.OrigemRequisicaoExterna = util->GetOrigemRequisicaoExterna();
    }
    // Replaces whatever timestamp the item carried, so the object and the stored row agree after
    // the insert.
    pOrcamentoItem.AtualizadoEm = util->GetAgora();
}

// Only the timestamp is renewed. Unlike the insert, the product codes are not looked up here, so
// an item whose product has a key but empty codes would have those empty codes written over the
// stored ones.
void TOrcamentoDAO::PreparaAtualizacaoItem(TOrcamentoItem& pOrcamentoItem) {
    pOrcamentoItem.AtualizadoEm = GetLojaneUtilDAO(Controlador)->GetAgora();
}

// Inserts the item under the NumeroItem and OrdemItem it already has. Numbering is the caller's
// task, as GravaItemOrcamento does it. Errors leave as exceptions.
void TOrcamentoDAO::InserirOrcamentoItem(TOrcamentoItem& pOrcamentoItem) {
    // The text is put together once for the whole program, while the prepared query in
    // FInsercaoItem belongs to each DAO.
    static const std::string texto = "INSERT INTO KV_IOR " + ColunasValoresSQL(ColunasInsercaoItem);
    // Must come before the execution, since the bindings read the codes, the counter and the
    // timestamp from the item at that moment.
    PreparaInsercaoItem(pOrcamentoItem);
    ExecutaItemGuardado(FDB, FInsercaoItem, texto, pOrcamentoItem);
}

// Writes all updatable columns from the object, whether they changed or not. The item must
// therefore be completely loaded: a field left at its initial value replaces the stored one. For
// quantities, values and flags alone there is UpdateItemOrcamento.
void TOrcamentoDAO::AtualizarOrcamentoItem(TOrcamentoItem& pOrcamentoItem) {
    // The SET list omits the key columns, but their parameters still occur in CondicaoItem and so
    // are found and bound like the rest.
    static const std::string texto =
        "UPDATE KV_IOR SET " + AtribuicoesSQL(ColunasAtualizacaoItem()) + "\n" + CondicaoItem;
    PreparaAtualizacaoItem(pOrcamentoItem);
    ExecutaItemGuardado(FDB, FAtualizacaoItem, texto, pOrcamentoItem);
}

// Removes the one row with the item's key. The positions of the remaining items are not closed up;
// ReordenaItensDoOrcamento does that. Errors leave as exceptions.
void TOrcamentoDAO::ExcluirOrcamentoItem(TOrcamentoItem& pOrcamentoItem) {
    ExecutaItem(FDB, "DELETE FROM KV_IOR" + CondicaoItem, pOrcamentoItem);
}

// Changes the display position and nothing else: the item number stays, and ATU_EM is not renewed.
void TOrcamentoDAO::AtualizaOrdemItem(TOrcamentoItem& pOrcamentoItem) {
    ExecutaItem(FDB, "UPDATE KV_IOR SET ORDITE = :ordite" + CondicaoItem, pOrcamentoItem);
}

// Returns the highest item number of the order plus one. Gaps are not filled: with items 1, 2 and
// 5 the result is 6. If item 5 is deleted first, the result is 3, so a number can come back after
// a deletion. Nothing is reserved, so the item has to be inserted before the next number is
// requested.
int TOrcamentoDAO::GeraNovoNumite(TOrcamento& pOrcamento) {
    auto q = AbreConsulta(
        FDB,
        [&](TSqlAdd& sql) {
            // An aggregate without GROUP BY returns exactly one row, which is why the field is
            // read below without testing for a result.
            sql.Add("SELECT MAX(NUMITE) + 1 AS NUMITE FROM KV_IOR");
            sql.Add(" WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
            sql.MoveToQuery();
            sql.SetParam("CODFIL", pOrcamento.Filial);
            sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pOrcamento.TipoPedido));
            sql.SetParam("NUMPED", pOrcamento.NumeroPedido());
        },
        true);
    return q->FieldByName("NUMITE").AsInteger();
}

// Chooses the write from the item's TipoOperacao and reports through pRetorno. Standard exceptions
// are caught, logged and turned into tfErro, so the caller has to check Tipo to notice a failed
// write.
void TOrcamentoDAO::GravaItemOrcamento(TOrcamentoItem& pItem, TRetorno& pRetorno) {
    try {
        switch (pItem.TipoOperacao) {
        case TEnumTipoOperacaoDAO::todInsert: {
            // The number is always taken from the database, and a NumeroItem set by the caller is
            // overwritten.
            const int numero = GeraNovoNumite(*pItem.Orcamento());
            pItem.NumeroItem = numero;
            // A new item goes to the position equal to its number. After earlier deletions this
            // can be higher than the count of items, for example position 6 in an order with three
            // items, until the order is renumbered.
            pItem.OrdemItem = numero;
            InserirOrcamentoItem(pItem);
            break;
        }
        case TEnumTipoOperacaoDAO::todUpdate:
            AtualizarOrcamentoItem(pItem);
            break;
        case TEnumTipoOperacaoDAO::todDelete:
            break;
        }
        // Assigned as a whole, so a message left in pRetorno by an earlier item is cleared.
        pRetorno = {tfOk, {}};
    } catch (const std::exception& e) {
        // After a failed insert the item keeps the number, counter and timestamp it was given
        // before the error.
        pRetorno.Tipo = tfErro;
        pRetorno.Mensagem = "Erro ao gravar item de orçamento: " + std::string(e.what());
        GravaLog(pRetorno.Mensagem, true);
    }
}

// Loads the order and gives its items the positions 1, 2, 3 and so on, in the sequence in which
// the loaded list holds them. There is no catch here: an error stops the loop and goes to the
// caller, with the earlier items already sent to the database.
void TOrcamentoDAO::ReordenaItensDoOrcamento(const std::string& pCodFil, TEnumTipoPedido pTipPed,
                                             const std::string& pNumPed) {
    auto orcamento = LerOrcamento(pCodFil, pTipPed, pNumPed);
    // An order that is not found is no error; there is simply nothing to renumber.
    if (!orcamento)
        return;
    int ordem = 0;
    // One update per item, including those whose position is already right.
    for (const auto& item : *orcamento->Itens()) {
        // Incremented before use, so the first item receives 1. Stored positions 1, 4 and 9,
        // listed in that sequence, become 1, 2 and 3. NUMITE is untouched, so references by item
        // number remain valid.
        item->OrdemItem = ++ordem;
        AtualizaOrdemItem(*item);
    }
}

// Creates an item as a copy of the stored row of pItemOrcamentoOld, then replaces number,
// position, quantities, values, situation, order flag and timestamp with those of pItemOrcamento.
// Everything else follows the old row, including branch, type and order number, so the copy lands
// in the old item's order. Other fields set in pItemOrcamento have no effect.
TRetorno TOrcamentoDAO::InsereItemOrcamento(TOrcamentoItem& pItemOrcamentoOld, TOrcamentoItem& pItemOrcamento) {
    TRetorno r{tfOk, {}};
    try {
        // Reads the row as stored, not the old object's fields, of which only the key is used. The
        // select is inside the try, so a failure here is reported like one of the insert.
        auto antigo = AbreConsulta(FDB, [&](TSqlAdd& sql) {
            sql.Add("SELECT * FROM KV_IOR");
            sql.Add(CondicaoItem);
            sql.MoveToQuery();
            TOrcamento& o = *pItemOrcamentoOld.Orcamento();
            sql.SetParam("codfil", o.Filial);
            sql.SetParam("tipped", TEnum::TipoPedidoToStr(o.TipoPedido));
            sql.SetParam("numped", o.NumeroPedido());
            // The number of the source item; the copy gets its own number further down.
            sql.SetParam("numite", pItemOrcamentoOld.NumeroItem);
        });
        auto q = FDB->NewQuery();
        // Fills q with the insert and the old row's values. It has to precede the assignments
        // below, which overwrite some of these parameters.
        PrepareRowCopy(*antigo, "KV_IOR", *q);
        // The new item's values over the copied ones.
        const auto novo = [&](const char* pNome, TFormaParametro pForma, const TValorParametro& pValor) {
            // A name without a parameter in the prepared insert is skipped silently, so a
            // misspelled column here would raise no error and leave the copied value in place.
            if (TDbParam* p = q->FindParam(pNome))
                AtribuiParametro(*p, pForma, pValor);
        };
        const TOrcamentoItem& i = pItemOrcamento;
        // The caller must supply a NumeroItem different from the old one, as no number is
        // generated here and the rest of the key is the same.
        novo("NUMITE", TFormaParametro::Inteiro, Num(i.NumeroItem));
        novo("ORDITE", TFormaParametro::Inteiro, Num(i.OrdemItem));
        novo("VLRITE", TFormaParametro::Valor, Vlr(i.vUnitario));
        novo("VLRCUS", TFormaParametro::Valor, Vlr(i.vTotal));
        novo("QTDITE", TFormaParametro::Valor, Vlr(i.QtdItem));
        novo("QTDENT", TFormaParametro::Valor, Vlr(i.QtdEntregue));
        novo("VLRENT", TFormaParametro::Valor, Vlr(i.vEntregue));
        novo("VLRPGT", TFormaParametro::Valor, Vlr(i.vTotalSemDesc));
        novo("FLGEST", TFormaParametro::Texto, Txt(TEnum::SituacaoItemOrcamentoToStr(i.SituacaoItemOrcamento)));
        // The time goes straight into the row; AtualizadoEm of the item object is not changed.
        novo("ATU_EM", TFormaParametro::DataHora, Dat(Now()));
        novo("FLGENC", TFormaParametro::Texto, TF(i.Encomendado));
        q->ExecSQL();
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        // Names the new item by its order key and number. The caller sees the failure only in the
        // returned TRetorno, since the exception ends here.
        r.Mensagem = "Erro ao inserir Item de Orçamento" + ChaveCabecalho(pItemOrcamento) + "-" +
                     std::to_string(pItemOrcamento.NumeroItem) + ":" + e.what();
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Updates position, quantities, values, situation and order flag of one item, and leaves product,
// tax, delivery and all other columns as stored. It is therefore suited to an item object in which
// only these fields and the key are filled.
TRetorno TOrcamentoDAO::UpdateItemOrcamento(TOrcamentoItem& pItemOrcamento) {
    TRetorno r{tfOk, {}};
    try {
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_IOR SET ORDITE = :ORDITE, VLRITE = :VLRITE, VLRCUS = :VLRCUS, QTDITE = :QTDITE,");
        sql.Add("       QTDENT = :QTDENT, VLRENT = :VLRENT, VLRPGT = :VLRPGT, FLGEST = :FLGEST, FLGENC = :FLGENC,");
        // The time is computed by the statement itself, so it needs no parameter, and the item
        // object keeps its old AtualizadoEm.
        sql.Add("       ATU_EM = Agora()");
        // The key is spelled out with this statement's own parameters, because the values below
        // are set one by one and do not come from ParametrosItem.
        sql.Add(" WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
        TOrcamento& o = *pItemOrcamento.Orcamento();
        sql.SetParam("CODFIL", o.Filial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(o.TipoPedido));
        sql.SetParam("NUMPED", o.NumeroPedido());
        sql.SetParam("NUMITE", pItemOrcamento.NumeroItem);
        sql.SetParam("ORDITE", pItemOrcamento.OrdemItem);
        sql.SetParam("VLRITE", pItemOrcamento.vUnitario);
        // The two totals, here and in VLRPGT, are converted to Currency before binding; the unit
        // and delivered values are passed as they are.
        sql.SetParam("VLRCUS", Currency(pItemOrcamento.vTotal));
        sql.SetParam("QTDITE", pItemOrcamento.QtdItem);
        sql.SetParam("QTDENT", pItemOrcamento.QtdEntregue);
        sql.SetParam("VLRENT", pItemOrcamento.vEntregue);
        sql.SetParam("VLRPGT", Currency(pItemOrcamento.vTotalSemDesc));
        sql.SetParam("FLGEST", TEnum::SituacaoItemOrcamentoToStr(pItemOrcamento.SituacaoItemOrcamento));
        // The explicit std::string keeps the flag a text. A bare const char* converts to bool more
        // readily than to std::string, which would matter if SetParam has an overload for bool.
        sql.SetParam("FLGENC", std::string(pItemOrcamento.Encomendado ? "T" : "F"));
        q->ExecSQL();
    } catch (const std::exception& e) {
        // As in the copy above, a failure is logged and returned as tfErro with the item's key,
        // and does not leave as an exception.
        r.Tipo = tfErro;
        r.Mensagem = "Erro ao atualizar Item do Orçamento " + ChaveCabecalho(pItemOrcamento) + "-" +
                     std::to_string(pItemOrcamento.NumeroItem) + ":" + e.what();
        GravaLog(r.Mensagem, true);
    }
    return r;
}
