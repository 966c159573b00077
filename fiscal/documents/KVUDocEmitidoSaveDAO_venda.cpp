// The KV_VEN header of an issued document: its column table and the look-ups done before binding it.
#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO_colunas.h"
#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <array>

namespace docemitidosave {

// A document without a fiscal nature is not an import. The answer is kept in the context, where it
// reverses the sign of VLRLIQ and VLRNOT, can reverse DESRAT, and makes TIPTRO "-".
bool EhImportacao(const TDocEmitido& pDoc) {
    return pDoc.NaturezaFiscal && pDoc.NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
}

// Composite keys carry the branch in their first three characters, and Copy counts from 1. For
// "0010000123" the result is "001"; an empty key gives an empty branch.
std::string FilialDaChave(const std::string& pChave) {
    return Copy(pChave, 1, 3);
}

// Takes everything after the three branch characters, so "0010000123" gives "0000123". The 99 is
// just a length beyond the end of the key, since Copy stops where the text stops.
std::string CodigoDaChave(const std::string& pChave) {
    return Copy(pChave, 4, 99);
}

namespace {

using C = TContextoVenda;
using V = TValorColuna;
// Given as the third member of an entry for columns where zero means that there is no value, such
// as the dates, CODCRT and the SAT fields. Other entries keep the default of TColunaSQL.
constexpr TNuloColuna Zero = TNuloColuna::QuandoZero;

// The pointer may be null for a document without freight, so each column getter tests it before
// use. Their fallbacks differ: amounts become zero, texts become empty and INDFRE becomes 9.
const TFrete* Frete(const C& c) {
    return c.Doc.Frete;
}

// With no user the key is empty, which makes both FILUSU and CODUSU empty without a separate test
// in the table.
std::string ChaveUsuario(const C& c) {
    return c.Doc.Usuario ? c.Doc.Usuario->Chave : std::string();
}

// An absent price table yields an empty key; FILPRE then becomes empty and CODPRE falls back to 0
// through StrParaIntPadrao.
std::string ChaveTabela(const C& c) {
    return c.Doc.TabelaDePrecos ? c.Doc.TabelaDePrecos->Chave : std::string();
}

// Serves the branch and number columns of all three addresses, chosen by pFilial. For an unknown
// address the branch is an empty string, but the number is a typed NULL, so it cannot be taken for
// an actual address number.
V Endereco(const TEnderecoGravado& e, bool pFilial) {
    if (!e.Conhecido)
        return pFilial ? V(std::string()) : V::Nulo<int>();
    return pFilial ? V(e.Filial) : V(e.Numero);
}

// The document's discount or surcharge, by the first matching case.
Currency DescontoRateado(const C& c) {
    const TDocEmitido& d = c.Doc;
    const Currency rateado = d.DescAcrescRateado;
    // For a coupon, a non-zero apportioned value wins. Otherwise Abs makes the stored sign of the
    // discount irrelevant: surcharge 2 with discount 10 or -10 gives -8 in both cases.
    if (d.Modelo == TEnumModeloDocumento::mdCupomFiscal)
        return rateado != Currency() ? rateado : Currency(d.Acrescimo) - Abs(d.Descontos);
    // Returns and reprints add the discount with the sign it already has, so surcharge 2 and
    // discount -10 give -8. This test comes before the import test, which means that an import
    // that is also a return is not negated.
    if (d.Devolucao || d.ReimpressaoCFemNF)
        return rateado != Currency() ? rateado : Currency(d.Acrescimo) + Currency(d.Descontos);
    // The total is negated to agree with VLRLIQ and VLRNOT, which are also negated for imports: a
    // total of -5 is stored as 5.
    if (c.Importacao)
        return -d.DescontoAcrescimoTotal();
    return d.DescontoAcrescimoTotal();
}

// An explicit flag on the document has priority. Without one, the presence of an authorization key
// is enough for "1", and only then does the class of the document decide.
V FlagNfe(const C& c) {
    const TDocEmitido& d = c.Doc;
    if (d.FlagNfe != TEnumFlagNfe::fnNulo)
        return TEnum::FlagNfeToStr(d.FlagNfe);
    if (!d.ChaveAutorizacao.empty())
        return "1";
    // With neither flag nor key, an electronic document gets an empty flag and the others get "0".
    // The distinction depends on the runtime type, not on the Modelo field.
    return dynamic_cast<const TDocEmitidoEletronico*>(&d) ? "" : "0";
}

// The coupon test comes first and gives the fixed series "CF". Electronic documents use their
// internal series filled to two positions, the same form the updates by number search for; any
// other class stores an empty series.
V Serie(const C& c) {
    if (dynamic_cast<const TCupomFiscal*>(&c.Doc))
        return "CF";
    if (dynamic_cast<const TDocEmitidoEletronico*>(&c.Doc))
        return PreencheDireita(c.Doc.SerieInterna, U' ', 2);
    return "";
}

// Coupons are numbered by Coo and electronic documents by Documento, both right-aligned in six
// positions, so 42 is stored behind four spaces. The updates by number pad their argument the same
// way and depend on this width.
V Numero(const C& c) {
    if (const auto* cupom = dynamic_cast<const TCupomFiscal*>(&c.Doc))
        return PreencheEsquerda(IntToStr(cupom->Coo), U' ', 6);
    if (dynamic_cast<const TDocEmitidoEletronico*>(&c.Doc))
        return PreencheEsquerda(IntToStr(c.Doc.Documento), U' ', 6);
    return "";
}

// The document's own nature comes first, provided its key is filled in, then the configured
// default. With no configuration object the code is 0.
V Natureza(const C& c) {
    const TNatureza* n = c.Doc.NaturezaFiscal.get();
    if (n && !n->Chave.empty())
        return StrParaInt(n->Chave);
    return c.Configuracoes ? c.Configuracoes->CodigoNatureza : 0;
}

// Tells whether the freight falls to the recipient, a third party or the recipient's own
// transport. EMIDES stores the answer; a document without freight counts as false.
bool EmitenteDestinatario(const C& c) {
    if (!Frete(c))
        return false;
    const TEnumModalidadeFrete m = Frete(c)->FreteModalidade;
    return m == TEnumModalidadeFrete::tfDestinatario || m == TEnumModalidadeFrete::tfTerceiro ||
           m == TEnumModalidadeFrete::tfProprioDestinatario;
}

// A return takes precedence over the nature, so a return whose nature is a reversal still gives 4.
// A reversal alone gives 3, and everything else, including a document with no nature, gives 1.
int FinalidadeNfe(const C& c) {
    if (c.Doc.Devolucao)
        return 4;
    const TNatureza* n = c.Doc.NaturezaFiscal.get();
    return n && n->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Estorno ? 3 : 1;
}

// Each entry pairs a column with the function that produces its value, and this one table drives
// both the INSERT text and the parameter binding. The functions receive a const context and do no
// look-ups, so anything that needs the database must be placed in TContextoVenda beforehand. The
// explicit V return type lets entries yield strings, numbers, dates or currency alike. Optional
// objects such as Plano, Conta or Fatura are tested for null inside the entry, which supplies its
// own substitute.
const auto Colunas = std::to_array<TColunaSQL<C>>({
    {"CODFIL", [](const C& c) -> V { return c.Doc.Filial; }},
    {"SEQUEN", [](const C& c) -> V { return c.Doc.Sequen; }},
    {"DUMMY", [](const C&) -> V { return "I"; }},
    {"FLGEST", [](const C& c) -> V { return c.Doc.GetSituacaoDocStr(); }},
    {"FLGTIP", [](const C& c) -> V { return TEnum::TipoParceiroToInt(c.Doc.TipoPessoa); }},
    {"TIPNOT", [](const C& c) -> V { return TEnum::TipoNotaToStr(c.Doc.TipoNota); }},
    {"CODSER", Serie},
    {"CODPGT", [](const C& c) -> V { return c.Doc.Plano ? c.Doc.Plano->Codigo : ""; }},
    {"CODUSU", [](const C& c) -> V { return CodigoDaChave(ChaveUsuario(c)); }},
    {"CODVEN", [](const C& c) -> V { return CodigoDaChave(c.ChaveVendedor); }},
    {"FILCLI", [](const C& c) -> V { return c.FilCli; }},
    {"FILPGT", [](const C& c) -> V { return c.Doc.Plano ? c.Doc.Plano->Filial : ""; }},
    {"FILPRE", [](const C& c) -> V { return FilialDaChave(ChaveTabela(c)); }},
    {"FILUSU", [](const C& c) -> V { return FilialDaChave(ChaveUsuario(c)); }},
    {"FILVEN", [](const C& c) -> V { return FilialDaChave(c.ChaveVendedor); }},
    {"NUMECF", [](const C& c) -> V { return c.Doc.NumeroECF; }},
    {"CODCLI", [](const C& c) -> V { return c.CodCli; }},
    {"NUMNOT", Numero},
    {"DATHOR", [](const C& c) -> V { return c.Doc.DataHora; }, Zero},
    {"CODCTR",
     [](const C& c) -> V { return c.Doc.UnidadeDeNegocios ? StrParaIntPadrao(c.Doc.UnidadeDeNegocios->Chave, 0) : 0; }},
    {"CODNAT", Natureza},
    {"CODPRE", [](const C& c) -> V { return StrParaIntPadrao(CodigoDaChave(ChaveTabela(c)), 0); }},
    {"COMSOB", [](const C& c) -> V { return c.Doc.GetComissaoSobreInt(); }},
    {"VLRLIQ", [](const C& c) -> V { return c.Importacao ? -c.Doc.TotalDocumento() : c.Doc.TotalDocumento(); }},
    {"VLRNOT", [](const C& c) -> V { return c.Importacao ? -c.Doc.TotalItens() : c.Doc.TotalItens(); }},
    {"AUTENT", [](const C&) -> V { return "F"; }},
    {"CONSFI", [](const C& c) -> V { return BoolParaTF(c.Doc.ConsumidorFinal); }},
    {"EMIDES", [](const C& c) -> V { return BoolParaTF(EmitenteDestinatario(c)); }},
    {"EXPORT", [](const C&) -> V { return "F"; }},
    {"FINANC", [](const C& c) -> V { return c.Doc.NaturezaFiscal ? BoolParaTF(c.Doc.NaturezaFiscal->Financ) : ""; }},
    {"TRIBUT", [](const C& c) -> V { return c.Doc.NaturezaFiscal ? BoolParaTF(c.Doc.NaturezaFiscal->Tribut) : ""; }},
    {"LANVEN", [](const C& c) -> V { return c.Doc.NaturezaFiscal ? BoolParaTF(c.Doc.NaturezaFiscal->LanVen) : ""; }},
    {"FILCOB", [](const C& c) -> V { return Endereco(c.Cobranca, true); }},
    {"FILENT", [](const C& c) -> V { return Endereco(c.Entrega, true); }},
    {"FILFAT", [](const C& c) -> V { return Endereco(c.Faturamento, true); }},
    {"FILGUI", [](const C& c) -> V { return c.Doc.Indicador ? c.Doc.Indicador->FilCli : ""; }},
    {"CODGUI", [](const C& c) -> V { return c.Doc.Indicador ? c.Doc.Indicador->CodCli : ""; }},
    {"FILTRA",
     [](const C& c) -> V { return Frete(c) && Frete(c)->Transportador ? Frete(c)->Transportador->FilCli : ""; }},
    {"CODTRA",
     [](const C& c) -> V { return Frete(c) && Frete(c)->Transportador ? Frete(c)->Transportador->CodCli : ""; }},
    {"NUMCON", [](const C& c) -> V { return Frete(c) ? Frete(c)->ConhecimentoFrete : ""; }},
    {"SEQFAT", [](const C& c) -> V { return c.Doc.Fatura ? c.Doc.Fatura->Sequen.Texto() : ""; }},
    {"PROPGT", [](const C& c) -> V { return c.Doc.DataHora; }, Zero},
    {"NROIMP", [](const C&) -> V { return 0; }},
    {"ENDCOB", [](const C& c) -> V { return Endereco(c.Cobranca, false); }},
    {"ENDENT", [](const C& c) -> V { return Endereco(c.Entrega, false); }},
    {"ENDFAT", [](const C& c) -> V { return Endereco(c.Faturamento, false); }},
    {"ESPECI", [](const C& c) -> V { return c.Especie >= 1 ? V(c.Especie) : V::Nulo<int>(); }},
    {"PRAMED", [](const C& c) -> V { return c.Doc.PrazoMedio; }},
    {"SIGNAT", [](const C&) -> V { return 1; }},
    {"BASUBS", [](const C& c) -> V { return c.Doc.BaseST; }},
    {"DESCON", [](const C&) -> V { return Currency(); }},
    {"NUMVOL", [](const C& c) -> V { return c.NumVol; }},
    {"PERCOM", [](const C& c) -> V { return c.Doc.ComissaoParcelas; }},
    {"PERENT", [](const C& c) -> V { return c.Doc.ComissaoEntrada; }},
    {"PESBRU", [](const C& c) -> V { return c.PesBru; }},
    {"PESLIQ", [](const C& c) -> V { return c.PesLiq; }},
    {"RETIDO", [](const C&) -> V { return Currency(); }},
    {"SUBSTT", [](const C& c) -> V { return c.Doc.ValorST; }},
    {"VLRFRE", [](const C& c) -> V { return Frete(c) ? Frete(c)->ValorFrete : Currency(); }},
    {"VLRSEG", [](const C& c) -> V { return Frete(c) ? Frete(c)->ValorSeguro : Currency(); }},
    {"VINCUL", [](const C& c) -> V { return BoolParaTF(c.Doc.Vinculada); }},
    {"MARCAS", [](const C& c) -> V { return c.Marcas; }},
    {"OBSERV", [](const C& c) -> V { return c.Doc.Observacao; }},
    {"TIPTRO", [](const C& c) -> V { return c.Doc.Devolucao || c.Importacao ? "-" : "+"; }},
    {"UFLOJA", [](const C& c) -> V { return BoolParaTF(c.Doc.InternoDoEstado); }},
    {"CODDEV", [](const C& c) -> V { return c.Doc.MotivoDevolucao ? c.Doc.MotivoDevolucao->Codigo : 0; }},
    {"VLRCOF", [](const C& c) -> V { return c.Doc.ValorPisCofinsCsllRetido(); }},
    {"PLAFRE", [](const C& c) -> V { return Frete(c) && Frete(c)->Veiculo ? Frete(c)->Veiculo->Placa : ""; }},
    {"UF_FRE", [](const C& c) -> V { return Frete(c) && Frete(c)->Veiculo ? Frete(c)->Veiculo->UF : ""; }},
    {"IMPRIM", [](const C& c) -> V { return BoolParaTF(c.Doc.Imprim); }},
    {"DATFIS", [](const C& c) -> V { return c.Doc.DataFiscal; }, Zero},
    {"AUTINT", [](const C&) -> V { return ""; }},
    {"ORIVEN", [](const C&) -> V { return ""; }},
    {"AVISTA", [](const C& c) -> V { return BoolParaTF(c.Doc.AVista); }},
    {"CNT_RO", [](const C&) -> V { return 0; }},
    {"FUNRUR", [](const C& c) -> V { return c.Doc.ValorFunRural; }},
    {"OUTTAX", [](const C& c) -> V { return c.Doc.ValorOutrasTaxas; }},
    {"DOCNFP", [](const C& c) -> V { return c.Doc.DocumentoParticipante; }},
    {"FILCTA", [](const C& c) -> V { return c.Doc.Conta ? c.Doc.Conta->Filial : ""; }},
    {"SEQCTA", [](const C& c) -> V { return c.Doc.Conta ? c.Doc.Conta->Sequencia : ""; }},
    {"TIPCTA", [](const C& c) -> V { return c.Doc.Conta ? TEnum::TipoContaToStr(c.Doc.Conta->Tipo) : ""; }},
    {"TITAVU", [](const C&) -> V { return "F"; }},
    {"CODAVU", [](const C& c) -> V { return c.Doc.CodigoTituloAvulso; }},
    {"FILAGC", [](const C& c) -> V { return c.Doc.CompromissoRepetitivo ? c.Doc.CompromissoRepetitivo->Filial : ""; }},
    {"SEQAGC", [](const C& c) -> V { return c.Doc.CompromissoRepetitivo ? c.Doc.CompromissoRepetitivo->Sequen : ""; }},
    {"FILVDP", [](const C& c) -> V { return c.Doc.VendedorPrincipal ? c.Doc.VendedorPrincipal->GetFilial() : ""; }},
    {"CODVDP", [](const C& c) -> V { return c.Doc.VendedorPrincipal ? c.Doc.VendedorPrincipal->GetCodigo() : ""; }},
    {"CMSIND", [](const C& c) -> V { return c.Doc.ComissaoIndicador; }},
    {"FLGNFE", FlagNfe},
    {"QTDITE", [](const C& c) -> V { return c.Doc.Itens() ? c.Doc.Itens()->Count() : 0; }},
    {"SEREXT", [](const C& c) -> V { return c.Doc.SerieFiscal; }},
    {"BASICM", [](const C& c) -> V { return c.Doc.BaseICMS; }},
    {"VLRICM", [](const C& c) -> V { return c.Doc.ValorICMS; }},
    {"VLRPIS", [](const C& c) -> V { return c.Doc.ValorPISRetido; }},
    {"BASISS", [](const C& c) -> V { return c.Doc.BaseISS; }},
    {"VLRISS", [](const C& c) -> V { return c.Doc.ValorISS; }},
    {"VLRCSL", [](const C& c) -> V { return c.Doc.ValorCSLLRetido; }},
    {"BASIRR", [](const C& c) -> V { return c.Doc.BaseIRR; }},
    {"VLRIRR", [](const C& c) -> V { return c.Doc.ValorIRR; }},
    {"OBSFIS", [](const C& c) -> V { return c.Doc.ObservacaoFiscal; }},
    {"VLRCFI", [](const C& c) -> V { return c.Doc.ValorCOFINSRetido; }},
    {"BAS_ST_COM", [](const C& c) -> V { return c.Doc.BaseStCompra; }},
    {"VLR_ST_COM", [](const C& c) -> V { return c.Doc.ValorStCompra; }},
    {"VERNFE", [](const C& c) -> V { return TEnum::VersaoNfeToStr(c.Doc.VersaoSchema); }},
    {"CODCRT", [](const C& c) -> V { return TEnum::RegimeTributarioToInt(c.Doc.RegimeTributario); }, Zero},
    {"DETTIP", [](const C& c) -> V { return TEnum::DetTipoParceiroToStr(c.Doc.DetTipoParceiro); }},
    {"DESRAT", [](const C& c) -> V { return DescontoRateado(c); }},
    {"DESICM", [](const C& c) -> V { return c.Doc.ValorIsencaoICMS; }},
    {"CHAVEA", [](const C& c) -> V { return c.Doc.ChaveAutorizacao; }},
    {"INDFRE",
     [](const C& c) -> V { return Frete(c) ? StrParaInt(TEnum::ModalidadeFreteToStr(Frete(c)->FreteModalidade)) : 9; }},
    {"FINNFE", [](const C& c) -> V { return FinalidadeNfe(c); }},
    {"ORICAN", [](const C& c) -> V { return c.Doc.Situacao == TEnumSituacaoDocEmitido::tfCancelada ? "1" : ""; }},
    {"VLRSAD", [](const C& c) -> V { return c.Doc.ValorServicoAdicional; }},
    {"VLRIBP", [](const C& c) -> V { return c.Doc.ImpostosTotais; }},
    {"FLGEXT", [](const C&) -> V { return "F"; }},
    {"VLRFLX", [](const C& c) -> V { return c.Doc.ValorJurosFlex; }},
    {"NOTMAN", [](const C& c) -> V { return c.Doc.NrNotaManual; }},
    {"MODNOT", [](const C& c) -> V { return TEnum::ModeloDocumentoToCodigo(c.Doc.Modelo); }},
    {"FILEST", [](const C& c) -> V { return c.Doc.NFEstorno ? c.Doc.NFEstorno->Filial.Texto() : ""; }},
    {"SEQEST", [](const C& c) -> V { return c.Doc.NFEstorno ? c.Doc.NFEstorno->Sequen.Texto() : ""; }},
    {"ECFEST", [](const C& c) -> V { return c.Doc.NFEstorno ? c.Doc.NFEstorno->NumeroECF.Texto() : ""; }},
    {"IMPEST", [](const C& c) -> V { return TEnum::SitImpressaoEstornoToStr(c.Doc.SituacaoImpEst); }},
    {"TIPESP", [](const C& c) -> V { return TEnum::TipoNfEspecialToStr(c.Doc.TipoNFEspecial); }},
    {"MOTCAN", [](const C& c) -> V { return c.Doc.MotivoCancelamento; }},
    {"FILORI", [](const C& c) -> V { return c.Doc.NFOrigem ? c.Doc.NFOrigem->Filial.Texto() : ""; }},
    {"SEQORI", [](const C& c) -> V { return c.Doc.NFOrigem ? c.Doc.NFOrigem->Sequen.Texto() : ""; }},
    {"VLRIBPFED", [](const C& c) -> V { return c.Doc.ImpostosFederais; }},
    {"VLRIBPEST", [](const C& c) -> V { return c.Doc.ImpostosEstaduais; }},
    {"VLRIBPMUN", [](const C& c) -> V { return c.Doc.ImpostosMunicipais; }},
    {"CHVIBP", [](const C& c) -> V { return c.Doc.ChaveIBPT; }},
    {"FONIBP", [](const C& c) -> V { return c.Doc.FonteIBPT; }},
    {"TRN_ID",
     [](const C& c)
         -> V { return c.Transacao ? V(static_cast<long long>(c.Transacao->IdNoServidor)) : V::Nulo<long long>(); }},
    {"VLRADU", [](const C& c) -> V { return c.Doc.ValorDespesasAduaneiras; }},
    {"DOCIMP", [](const C& c) -> V { return c.Doc.NumeroDocumentoImportacao; }},
    {"TIPIMP", [](const C& c) -> V { return TEnum::TipoDocumentoImportacaoToStr(c.Doc.TipoDocumentoImportacao); }},
    {"RECIBO", [](const C& c) -> V { return BoolParaTF(c.Doc.Recibo); }},
    {"PROAUT", [](const C& c) -> V { return c.Doc.ProtocoloDeAutorizacao; }},
    {"DATAUT", [](const C& c) -> V { return c.Doc.DataHoraDeAutorizacao; }, Zero},
    {"SATSER", [](const C& c) -> V { return c.Doc.SATSerie; }, Zero},
    {"SATCFE", [](const C& c) -> V { return c.Doc.SATCFe; }, Zero},
});

// Stops the build when an entry is added or dropped without adjusting the count. Because the SQL
// text comes from the same table, a lost entry would otherwise vanish from the INSERT and the
// binding together, with no mismatch to reveal it.
static_assert(Colunas.size() == 140);

} // namespace

// Gives a view of the static table without copying it or exposing its size in the type. The view
// stays valid for as long as the program runs.
std::span<const TColunaSQL<TContextoVenda>> ColunasVenda() {
    return Colunas;
}

// Names and placeholders are generated from the same table in the same order, so CODFIL lines up
// with :CODFIL and so on down the list. The values must be bound by PreencheParametrosVenda, which
// walks that table too.
std::string InsertVenda() {
    return "INSERT INTO KV_VEN (" + ListaColunas(ColunasVenda()) + ") VALUES (" + ListaColunas(ColunasVenda(), ":") +
           ")";
}

// This text is written by hand, not derived from a column table. A change to a column must
// therefore be made in both lists here and wherever the parameters are bound.
std::string InsertVendedor() {
    return "INSERT INTO KV_VDD (CODFIL, FILVEN, SEQVEN, FILVDD, CODVDD, TIPVDD, VLRBAS) "
           "VALUES (:CODFIL, :FILVEN, :SEQVEN, :FILVDD, :CODVDD, :TIPVDD, :VLRBAS)";
}

} // namespace docemitidosave

using namespace docemitidosave;

namespace {

// The salesman of the first item, else of the first commission line, else the user.
std::string ChaveVendedor(const TDocEmitido& pDoc) {
    // Only the first item is examined. If it has no salesman but the second one does, the search
    // moves on to the commission lines and the second item is ignored.
    const TListaDocEmitidoItem* itens = pDoc.Itens();
    if (itens && itens->Count() > 0) {
        const TDocEmitidoItem* primeiro = (*itens)[0];
        // A salesman object with an empty key counts as absent, because FILVEN and CODVEN are both
        // cut from this key and would end up empty.
        if (primeiro->Vendedor && !primeiro->Vendedor->Chave.empty())
            return primeiro->Vendedor->Chave;
    }
    if (pDoc.Comissoes.Count() > 0) {
        const TComissaoVenda* linha = pDoc.Comissoes[0];
        if (linha->Vendedor && !linha->Vendedor->Chave.empty())
            return linha->Vendedor->Chave;
    }
    // Last resort: FILVEN and CODVEN then repeat FILUSU and CODUSU. Without a user the key is
    // empty, and so are both columns.
    return pDoc.Usuario ? pDoc.Usuario->Chave : std::string();
}

// An own key gives branch and number; a checkout key is looked up; anything else is unknown.
TEnderecoGravado EnderecoGravado(TEndereco* pEndereco, const TParceiro* pParticipante, TLojaneUtilDAO& pUtil) {
    // Returned untouched when the address is missing, its checkout key is incomplete or the
    // look-up fails. Endereco turns that state into an empty branch and a NULL number.
    TEnderecoGravado r;
    if (!pEndereco)
        return r;
    // A key starting with "**" is not split into branch and number; such an address has to go
    // through the checkout key below.
    if (!pEndereco->Chave.empty() && !StartsStr("**", pEndereco->Chave)) {
        r.Filial = FilialDaChave(pEndereco->Chave);
        // Copy without a length takes the rest of the key, so "0012" gives branch "001" and number
        // 2.
        r.Numero = StrParaInt(Copy(pEndereco->Chave, 4));
        r.Conhecido = true;
        return r;
    }
    const TParceiroChaveCheckout* checkout = pEndereco->ChaveAlternativaParceiro();
    // All the parts are required: a branch, an ECF number and a non-zero alternative address key.
    // With one missing, the database is not queried.
    if (!checkout || checkout->Filial.empty() || checkout->NumeroECF.empty() ||
        pEndereco->ChaveAlternativaEndereco == 0)
        return r;
    // BuscaEndereco is given an object rather than a pointer, so an empty partner takes the place
    // of a missing participant.
    const TParceiro semParticipante;
    if (pUtil.EnderecoDAO()->BuscaEndereco(*pEndereco, pParticipante ? *pParticipante : semParticipante,
                                           TEnumTipoBuscaParceiro::tbCodigoCheckout)) {
        // The result is read back from the address object passed to the look-up, and only after it
        // returned true. This is why pEndereco is not const.
        r.Filial = pEndereco->CodFil;
        r.Numero = pEndereco->NumEnd;
        r.Conhecido = true;
    }
    return r;
}

// Accumulates into the context instead of returning totals, so it must run once per context; a
// second call would double the volumes and weights. Without freight the context keeps its initial
// values.
void SomaVolumes(const TFrete* pFrete, TContextoVenda& c) {
    if (!pFrete)
        return;
    for (int i = 0; i < pFrete->VolumeList.Count(); ++i) {
        const TVolume* v = pFrete->VolumeList[i];
        c.NumVol += v->Quantidade;
        c.PesBru += v->PesoBruto;
        c.PesLiq += v->PesoLiquido;
        // Trim removes the leading space on the first mark and the trailing one when a mark is
        // blank. Marks "A", "" and "B" give "A B"; repeated marks are kept as they come.
        c.Marcas = Trim(c.Marcas + " " + v->Marca);
        // The last volume with a valid code wins: codes 3, 0 and 5 leave 5. If none qualifies, the
        // context value is not touched, and ESPECI is written as NULL when it is below 1.
        if (v->Especie && v->Especie->Codigo >= 1)
            c.Especie = v->Especie->Codigo;
    }
    // The cut to 30 characters is made once all marks are joined, so it may fall in the middle of
    // a mark.
    c.Marcas = Copy(c.Marcas, 1, 30);
}

} // namespace

// Gathers in the context everything the column functions cannot work out for themselves, then
// binds the whole table. The statement in SqlAdd is expected to carry the placeholders produced by
// InsertVenda. Documento is not const because the address look-ups work on its own address
// objects.
void TDocEmitidoSaveDAO::PreencheParametrosVenda(TTransacaoBancoDAO*, TSqlAdd& SqlAdd, TDocEmitido& Documento,
                                                 const TConfiguracoes* Configuracoes, const TTransacao* Transacao) {
    TContextoVenda c(Documento, Configuracoes, Transacao);
    c.Importacao = EhImportacao(Documento);
    c.ChaveVendedor = ChaveVendedor(Documento);
    // A customer code made only of blanks is treated like a missing participant.
    if (Documento.Participante && !Trim(Documento.Participante->CodCli).empty()) {
        c.FilCli = Documento.Participante->FilCli;
        c.CodCli = Documento.Participante->CodCli;
    } else {
        // Branch and code are both taken from the walk-in consumer's key, so FILCLI and CODCLI
        // always refer to the same partner and are never mixed with a half-filled participant.
        const TParceiro consumidor(GetLojaneUtilDAO(Controlador())->getChaveParceiroVendaConsumidor());
        c.FilCli = consumidor.FilCli;
        c.CodCli = consumidor.CodCli;
    }
    TLojaneUtilDAO& util = *Util();
    // Each address is resolved on its own, so one may be unknown while the others are stored. The
    // look-ups receive the document's participant, not the consumer that may have replaced it in
    // FILCLI and CODCLI.
    c.Cobranca = EnderecoGravado(Documento.EnderecoDeCobranca, Documento.Participante, util);
    c.Entrega = EnderecoGravado(Documento.EnderecoDeEntrega, Documento.Participante, util);
    c.Faturamento = EnderecoGravado(Documento.EnderecoDeFaturamento, Documento.Participante, util);
    SomaVolumes(Documento.Frete, c);
    // Has to come last, because the column functions read the finished context. A field filled
    // after this call would not reach the statement.
    PreencheColunas(SqlAdd, ColunasVenda(), c);
}
