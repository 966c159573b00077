// The DAV header and payment writes, and the table binding every DAV write shares.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO_comum.h"
#include "fiscal/dataaccess/KVUUsuarioDAO.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"
#include "shared/domain/KVUTransacao.h"

#include <stdexcept>
#include <vector>

using namespace orcamentodao;

namespace orcamentodao {

// Turns one binding row into a typed parameter. The form, not the value, picks which member of
// pValor is read, so a row must pair its form with the matching maker: Txt under Inteiro would
// send the untouched Inteiro member, 0. A NULL still gets a data type in each branch.
void AtribuiParametro(TDbParam& pParam, TFormaParametro pForma, const TValorParametro& pValor) {
    switch (pForma) {
    case TFormaParametro::Texto:
        // Clearing first makes NULL the starting point: a parameter bound before cannot keep its
        // old text when the new one is empty. For example, Txt("") ends as NULL, just as Nulo()
        // does, while Txt("0") is sent as text.
        pParam.Clear();
        if (!pValor.Nulo && !pValor.Texto.empty())
            pParam.SetAsString(pValor.Texto);
        // The type is set last, after the value, so that it is ftUnknown on both paths and the
        // server chooses the type from the column.
        pParam.SetDataType(ftUnknown);
        return;
    case TFormaParametro::Inteiro:
        if (pValor.Nulo) {
            pParam.Clear();
            pParam.SetDataType(ftInteger);
        } else {
            // The value is narrowed to 32 bits here, so a row of this form must stay within
            // -2147483648 to 2147483647. A number that can grow past that needs Inteiro64.
            pParam.SetAsInteger(static_cast<int32_t>(pValor.Inteiro));
        }
        return;
    case TFormaParametro::Inteiro64:
        if (pValor.Nulo) {
            pParam.Clear();
            pParam.SetDataType(ftLargeint);
        } else {
            // No cast here: the full 64 bits go through. The trn_id row of the header binding
            // depends on it for the server's transaction id.
            pParam.SetAsLargeInt(pValor.Inteiro);
        }
        return;
    case TFormaParametro::Valor:
        // Only an explicit Nulo() gives NULL for an amount. Vlr of zero goes out as 0, so a
        // freight or discount of nothing is stored as zero and not as an absent value.
        if (pValor.Nulo) {
            pParam.Clear();
            pParam.SetDataType(ftCurrency);
        } else {
            pParam.SetAsCurrency(pValor.Valor);
        }
        return;
    case TFormaParametro::Data:
    case TFormaParametro::DataHora:
        // Both date forms treat the zero date as "not filled in". The test is on the exact value
        // 0, so a Val of 0.5, the zero day at noon, would still be sent.
        if (pValor.Nulo || pValor.Data.Val == 0) {
            pParam.Clear();
            // The NULL keeps the type its form would have had: ftDate for datval, ftDateTime for
            // ped_em.
            pParam.SetDataType(pForma == TFormaParametro::Data ? ftDate : ftDateTime);
        } else if (pForma == TFormaParametro::Data) {
            pParam.SetAsDate(pValor.Data);
        } else {
            pParam.SetAsDateTime(pValor.Data);
        }
        return;
    }
}

// Builds both lists in one pass so that column and parameter stay paired by position. {"CODFIL",
// "TIPPED"} gives "(CODFIL, TIPPED) VALUES (:codfil, :tipped)". The names are joined into the text
// as they are, so they must come from fixed tables and not from user input. An empty span would
// give "() VALUES ()", which is not a valid statement.
std::string ColunasValoresSQL(std::span<const char* const> pColunas) {
    std::string colunas, valores;
    for (const char* c : pColunas) {
        // One test serves both separators, since the two strings are filled together and are empty
        // only before the first column.
        if (!colunas.empty()) {
            colunas += ", ";
            valores += ", ";
        }
        colunas += c;
        // The lower-case name is the spelling used by the rows of ParametrosOrcamento, which is
        // how a value finds its parameter.
        valores += ":" + LowerCase(c);
    }
    return "(" + colunas + ") VALUES (" + valores + ")";
}

// Builds the SET list of an update: {"FLGEST", "NUMBLO"} gives "FLGEST = :flgest, NUMBLO =
// :numblo". An empty span gives an empty text, so the caller must have at least one column to set.
std::string AtribuicoesSQL(std::span<const char* const> pColunas) {
    std::string sql;
    for (const char* c : pColunas) {
        if (!sql.empty())
            sql += ", ";
        // The std::string around the name is needed for the concatenation: a const char* and a
        // literal cannot be added to each other.
        sql += std::string(c) + " = :" + LowerCase(c);
    }
    return sql;
}

} // namespace orcamentodao

namespace {

// The header columns in the sequence of the insert statement.
const char* const ColunasInsercaoOrcamento[] = {
    "CODFIL",    "TIPPED",    "NUMPED",    "FLGEST",    "NUMBLO",    "FILPRE",     "CODPRE",     "PED_EM", "DATVAL",
    "ATU_EM",    "SIGNAT",    "FILUSU",    "CODUSU",    "FILALC",    "NUMPED_PAF", "ASSINA",     "CODUID", "CODEMP",
    "ORCIMP",    "COOORC",    "CODSEQ",    "PLACAS",    "QTD_KM",    "FILCLI",     "CODCLI",     "DOCNFP", "NOMCLI",
    "DDDCLI",    "TELCLI",    "EMAILC",    "FILCOB",    "NUMCOB",    "FILENT",     "NUMENT",     "FILFAT", "NUMFAT",
    "VLRFRE",    "VLRADI",    "VLRDES",    "VLRTOT",    "VLRSAD",    "FILPGT",     "CODPGT",     "CODFIN", "DATPRI",
    "DATSEG",    "SINAL",     "QTDPAR",    "VLRPAR",    "JURPAR",    "RESERV",     "NUMRES",     "TIPENT", "TELEVE",
    "EMIDES",    "DATENT",    "PESBRU",    "PESLIQ",    "CODVEI",    "CODFRE",     "PESBRU_ENT", "FILTRA", "CODTRA",
    "PLACAT",    "NUMVOL",    "MARCAS",    "ESPECI",    "DESVOL",    "FILGUI",     "CODGUI",     "FILVEN", "CODVEN",
    "PERMCPTOT", "VLRMCPTOT", "PERMCOTOT", "VLRMCOTOT", "PERLUCTOT", "VLRLUCTOT",  "SEPARA",     "CODSER", "OBSERV",
    "OBSORC",    "APROVA",    "CHVAPR",    "APRCLI",    "DATAPR",    "CODVPE",     "MSGVPE",     "CODRAS", "CODSVE",
    "DATENV",    "ENVECO",    "PRZENT",    "FLGECO",    "FILEQP",    "SEQEQP",     "FILWOR",     "SEQWOR", "TRNECF",
    "TRN_ID",    "NUMPED_RE",
};

// What only an insert writes: the key, the PAF and web numbers, the signature and the access row.
bool SoNaInsercao(std::string_view pColuna) {
    // The comparison is on the whole name and is case-sensitive, so entries must be written
    // exactly as in ColunasInsercaoOrcamento. Key columns belong here because the update finds its
    // row by them in the WHERE clause and must not also set them.
    for (const char* c : {"CODFIL", "TIPPED", "NUMPED", "NUMPED_PAF", "ASSINA", "CODUID", "CODEMP", "NUMPED_RE"})
        if (pColuna == c)
            return true;
    return false;
}

// Derives the update's columns from the insert's, in the same sequence. A column added to
// ColunasInsercaoOrcamento is therefore updated too, unless SoNaInsercao also names it. The vector
// holds pointers to string literals, which outlive it.
std::vector<const char*> ColunasAtualizacaoOrcamento() {
    std::vector<const char*> colunas;
    for (const char* c : ColunasInsercaoOrcamento)
        if (!SoNaInsercao(c))
            colunas.push_back(c);
    return colunas;
}

// Together with Codigo, splits one user key into the two columns the table keeps: FILUSU and
// CODUSU for the user, FILVEN and CODVEN for the seller. Both read the same Chave, so the pair
// stays consistent.
std::string Filial(const std::string& pChave) {
    return TUsuarioHelper::ExtraiFilusuDaChave(pChave);
}
std::string Codigo(const std::string& pChave) {
    return TUsuarioHelper::ExtraiCodusuDaChave(pChave);
}

// "00000000" for an empty number.
std::string OitoDigitos(const std::string& pNumero) {
    // The padding has a second effect: the text is never empty, so NUMPED_PAF and NUMPED_RE are
    // stored as zeros where the Texto form would otherwise send NULL. "123" becomes "00000123".
    return PreencheEsquerda(pNumero, U'0', 8);
}

using V = TValorParametro;
using O = TOrcamento;
using F = TFormaParametro;

// The header binding: parameter, form, value.
const TParametroRegistro<TOrcamento> ParametrosOrcamento[] = {
    {"codfil", F::Texto, [](O& o) -> V { return Txt(o.Filial); }},
    {"tipped", F::Texto, [](O& o) -> V { return Txt(TEnum::TipoPedidoToStr(o.TipoPedido)); }},
    {"numped", F::Texto, [](O& o) -> V { return Txt(o.NumeroPedido()); }},
    {"flgest", F::Texto, [](O& o) -> V { return Txt(TEnum::SituacaoOrcToStr(o.SituacaoOrc)); }},
    {"numblo", F::Texto, [](O& o) -> V { return Txt(o.NumeroComanda); }},
    {"filpre", F::Texto, [](O& o) -> V { return Txt(o.TabelaDePrecosOrc()->Filial); }},
    {"codpre", F::Inteiro, [](O& o) -> V { return Num(o.TabelaDePrecosOrc()->Codigo); }},
    {"ped_em", F::DataHora, [](O& o) -> V { return Dat(o.PedidoEm); }},
    {"atu_em", F::DataHora, [](O& o) -> V { return Dat(o.AtualizadoEm); }},
    {"datapr", F::DataHora, [](O& o) -> V { return Dat(o.DataAprovacao); }},
    {"datval", F::Data, [](O& o) -> V { return Dat(o.DataValidade); }},
    {"datpri", F::Data, [](O& o) -> V { return Dat(o.DataPrimeiroVencimento); }},
    {"datseg", F::Data, [](O& o) -> V { return Dat(o.DataSegundoVencimento); }},
    {"datent", F::Data, [](O& o) -> V { return Dat(o.DataPrevisaoEntrega); }},
    {"datenv", F::Data, [](O& o) -> V { return Dat(o.DataEnviadoParaCliente); }},
    {"signat", F::Inteiro, [](O& o) -> V { return Num(o.SigNat); }},
    {"filusu", F::Texto, [](O& o) -> V { return Txt(Filial(o.UsuarioOrc()->Chave)); }},
    {"codusu", F::Texto, [](O& o) -> V { return Txt(Codigo(o.UsuarioOrc()->Chave)); }},
    {"filalc", F::Texto, [](O& o) -> V { return Txt(o.FilialAlocada); }},
    {"numped_paf", F::Texto, [](O& o) -> V { return Txt(OitoDigitos(o.NumeroPedidoPaf())); }},
    {"numped_re", F::Texto, [](O& o) -> V { return Txt(OitoDigitos(o.NumeroPedidoRE())); }},
    {"assina", F::Texto, [](O& o) -> V { return Txt(o.AssinaturaOrc); }},
    {"coduid", F::Inteiro, [](O& o) -> V { return Num(o.UsuarioIDOrc()->Codigo); }},
    {"codemp", F::Inteiro, [](O& o) -> V { return Num(o.CodigoEmpresa); }},
    {"orcimp", F::Texto, [](O& o) -> V { return TF(o.OrcImpresso); }},
    {"reserv", F::Texto, [](O& o) -> V { return TF(o.ReservaOrc); }},
    {"televe", F::Texto, [](O& o) -> V { return TF(o.Televendas); }},
    {"emides", F::Texto, [](O& o) -> V { return TF(o.FretePorContaDestinatario); }},
    {"separa", F::Texto, [](O& o) -> V { return TF(o.NecessitaSeparacao); }},
    {"enveco", F::Texto, [](O& o) -> V { return TF(o.PendenteEnvioEcommerce); }},
    {"flgbon", F::Texto, [](O& o) -> V { return TF(o.DavCriadoPelaTelaBonus); }},
    {"cooorc", F::Texto, [](O& o) -> V { return Txt(o.NumeroCOO); }},
    {"codseq", F::Texto, [](O& o) -> V { return Txt(o.SeqNSU()); }},
    {"placas", F::Texto, [](O& o) -> V { return Txt(o.PlacaVeiculoCliente); }},
    {"qtd_km", F::Texto, [](O& o) -> V { return Txt(o.KmVeiculoCliente); }},
    {"filcli", F::Texto, [](O& o) -> V { return Txt(o.ParceiroCliente()->FilCli); }},
    {"codcli", F::Texto, [](O& o) -> V { return Txt(o.ParceiroCliente()->CodCli); }},
    {"docnfp", F::Texto, [](O& o) -> V { return Txt(o.DocNfp); }},
    {"nomcli", F::Texto, [](O& o) -> V { return Txt(o.NomeClienteOrc); }},
    {"dddcli", F::Texto, [](O& o) -> V { return Txt(o.DDDFoneClienteOrc); }},
    {"telcli", F::Texto, [](O& o) -> V { return Txt(o.NumFoneClienteOrc); }},
    {"emailc", F::Texto, [](O& o) -> V { return Txt(o.EmailClienteOrc); }},
    {"filcob", F::Texto, [](O& o) -> V { return Txt(o.EnderecoCobranca()->CodFil); }},
    {"numcob", F::Inteiro, [](O& o) -> V { return Num(o.EnderecoCobranca()->NumEnd); }},
    {"filent", F::Texto, [](O& o) -> V { return Txt(o.EnderecoEntrega()->CodFil); }},
    {"nument", F::Inteiro, [](O& o) -> V { return Num(o.EnderecoEntrega()->NumEnd); }},
    {"filfat", F::Texto, [](O& o) -> V { return Txt(o.EnderecoFatura()->CodFil); }},
    {"numfat", F::Inteiro, [](O& o) -> V { return Num(o.EnderecoFatura()->NumEnd); }},
    {"vlrfre", F::Valor, [](O& o) -> V { return Vlr(o.ValorFrete); }},
    {"vlradi", F::Valor, [](O& o) -> V { return Vlr(o.ValorAdiantamento); }},
    {"vlrdes", F::Valor, [](O& o) -> V { return Vlr(o.ValorDescAcresc); }},
    {"vlrtot", F::Valor, [](O& o) -> V { return Vlr(o.ValorTotalOrc); }},
    {"vlrsad", F::Valor, [](O& o) -> V { return Vlr(o.ValorServicosAdicionais); }},
    {"filpgt", F::Texto, [](O& o) -> V { return Txt(o.PlanoDePagamento()->Filial); }},
    {"codpgt", F::Texto, [](O& o) -> V { return Txt(o.PlanoDePagamento()->Codigo); }},
    {"codfin", F::Inteiro, [](O& o) -> V { return Num(o.FinanceiroDom()->Codigo); }},
    {"sinal", F::Valor, [](O& o) -> V { return Vlr(o.ValorEntrada); }},
    {"qtdpar", F::Inteiro, [](O& o) -> V { return Num(o.NumeroParcelas); }},
    {"vlrpar", F::Valor, [](O& o) -> V { return Vlr(o.ValorDemaisParcelas); }},
    {"jurpar", F::Valor, [](O& o) -> V { return Vlr(o.ValorJurosAbatimParcelas); }},
    {"numres", F::Texto, [](O& o) -> V { return Txt(o.NumeroReserva); }},
    {"tipent", F::Texto, [](O& o) -> V { return Txt(TEnum::TipoEntregaToStr(o.TipoEntrega)); }},
    {"pesbru", F::Valor, [](O& o) -> V { return Vlr(o.PesoBrutoOrc); }},
    {"pesliq", F::Valor, [](O& o) -> V { return Vlr(o.PesoLiquidoOrc); }},
    {"pesbru_ent", F::Valor, [](O& o) -> V { return Vlr(o.PesoBrutoEntrega); }},
    {"codvei", F::Inteiro, [](O& o) -> V { return o.Veiculo()->Chave.empty() ? Nulo() : Num(o.Veiculo()->Codigo); }},
    {"codfre", F::Inteiro,
     [](O& o) -> V { return o.PoliticaFrete()->Chave.empty() ? Nulo() : Num(o.PoliticaFrete()->Codigo); }},
    {"filtra", F::Texto, [](O& o) -> V { return Txt(o.ParceiroTransportadora()->FilCli); }},
    {"codtra", F::Texto, [](O& o) -> V { return Txt(o.ParceiroTransportadora()->CodCli); }},
    {"placat", F::Texto, [](O& o) -> V { return Txt(o.PlacaVeiculoTransportadora); }},
    {"numvol", F::Texto, [](O& o) -> V { return Txt(o.QtdVolumesTransportadora); }},
    {"marcas", F::Texto, [](O& o) -> V { return Txt(o.MarcaTransportadora); }},
    {"especi", F::Texto, [](O& o) -> V { return Txt(o.EspecieVolumesTransportadora); }},
    {"desvol", F::Texto, [](O& o) -> V { return Txt(o.NumeracaoVolumesTransportadora); }},
    {"filgui", F::Texto, [](O& o) -> V { return Txt(o.ParceiroIndicador()->FilCli); }},
    {"codgui", F::Texto, [](O& o) -> V { return Txt(o.ParceiroIndicador()->CodCli); }},
    {"filven", F::Texto, [](O& o) -> V { return Txt(Filial(o.UsuarioVendedor()->Chave)); }},
    {"codven", F::Texto, [](O& o) -> V { return Txt(Codigo(o.UsuarioVendedor()->Chave)); }},
    {"permcptot", F::Valor, [](O& o) -> V { return Vlr(o.PerMcpTot); }},
    {"vlrmcptot", F::Valor, [](O& o) -> V { return Vlr(o.VlrMcpTot); }},
    {"permcotot", F::Valor, [](O& o) -> V { return Vlr(o.PerMcoTot); }},
    {"vlrmcotot", F::Valor, [](O& o) -> V { return Vlr(o.VlrMcoTot); }},
    {"perluctot", F::Valor, [](O& o) -> V { return Vlr(o.PerLucroTot); }},
    {"vlrluctot", F::Valor, [](O& o) -> V { return Vlr(o.VlrLucroTot); }},
    {"codser", F::Texto, [](O& o) -> V { return Txt(o.SerieInterna); }},
    {"observ", F::Texto, [](O& o) -> V { return Txt(o.ObservacaoVenda); }},
    {"obsorc", F::Texto, [](O& o) -> V { return Txt(o.ObservacaoOrc); }},
    {"aprova", F::Texto, [](O& o) -> V { return Txt(TEnum::SituacaoAprovacaoCreditoToStr(o.SituacaoAprovacaoCredito)); }},
    {"chvapr", F::Inteiro, [](O& o) -> V { return Num(o.AprovacaoCredito()->Codigo); }},
    {"aprcli", F::Texto, [](O& o) -> V { return Txt(TEnum::AprovacaoOrcPeloClienteToStr(o.AprovacaoOrcPeloCliente)); }},
    {"codvpe", F::Inteiro,
     [](O& o) -> V { return o.VendaPerdida()->Chave.empty() ? Nulo() : Num(o.VendaPerdida()->Codigo); }},
    {"msgvpe", F::Texto,
     [](O& o) -> V { return o.VendaPerdida()->Chave.empty() ? Nulo() : Txt(o.ObservacaoVendaPerdida); }},
    {"codras", F::Texto, [](O& o) -> V { return Txt(o.CodigoRastreio); }},
    {"codsve", F::Inteiro, [](O& o) -> V { return Num(o.CodigoServicoCorreios); }},
    {"przent", F::Texto, [](O& o) -> V { return Txt(o.PrazoEntregaEmDias); }},
    {"flgeco", F::Texto, [](O& o) -> V { return Txt(TEnum::SituacaoEcommerceToStr(o.SituacaoEcommerce)); }},
    {"fileqp", F::Texto, [](O& o) -> V { return o.Equipamento()->Chave.empty() ? Nulo() : Txt(o.Equipamento()->Filial); }},
    {"seqeqp", F::Texto, [](O& o) -> V { return o.Equipamento()->Chave.empty() ? Nulo() : Txt(o.Equipamento()->Sequen); }},
    {"filwor", F::Texto, [](O& o) -> V { return o.Tarefa()->Chave.empty() ? Nulo() : Txt(o.Tarefa()->Filial); }},
    {"seqwor", F::Texto, [](O& o) -> V { return o.Tarefa()->Chave.empty() ? Nulo() : Txt(o.Tarefa()->Sequen); }},
    {"trnecf", F::Texto,
     [](O& o) -> V {
         // The cast is unchecked and the pointer is dereferenced before the key is tested, so
         // Transacao() must give a real TTransacao even for a DAV without a transaction. The empty
         // Chave is what marks that case.
         const auto& t = static_cast<const TTransacao&>(*o.Transacao());
         return t.Chave.empty() ? Nulo() : Txt(t.NumeroECF);
     }},
    {"trn_id", F::Inteiro64,
     [](O& o) -> V {
         const auto& t = static_cast<const TTransacao&>(*o.Transacao());
         // Without a transaction the id must go as NULL: Num(0) would store a zero, because
         // integer forms keep it. This row and trnecf test the same key, so both columns are
         // filled or both are NULL.
         return t.Chave.empty() ? Nulo() : Num(t.IdNoServidor);
     }},
};

// Sets the columns of the KV_RDV insert and, through them, its parameters. The names must match
// those in ParametrosPagamento: a binding row whose parameter the statement lacks is skipped
// without an error, and a column with no binding row goes in as NULL.
const char* const ColunasInsercaoPagamento[] = {
    "CODFIL", "SEQUEN", "TIPPED", "NUMPED", "DATINC", "ATU_EM", "TIPRDV", "NUMDOC", "DATVEN", "DATEMI",
    "VLRDOC", "QTDPAR", "VLRJUR", "DATPAG", "NUMCPV", "NUMCAR", "CODNAC", "LOGREF", "BANEMI", "CIDTIT",
    "ENDTIT", "CEPTIT", "ESTTIT", "NUMTRN", "ID_TRN", "NUMAUT", "EXTCAR", "NOSNUM", "VLDCAR",
};

using P = TOrcamentoPagamento;

// Gives the DAV header that a payment belongs to, from which the binding takes the payment's
// branch, type and number. The reference is borrowed from the payment; the caller does not own it.
TOrcamento& CabecalhoPagamento(const P& p) {
    // A dynamic_cast of a null pointer gives null, so a payment with no header and one whose
    // header is of another type both end in the exception below.
    auto* o = dynamic_cast<TOrcamento*>(p.Orcamento());
    if (!o)
        throw TKorvelException("Orçamento do pagamento não informado.");
    return *o;
}

// The payment binding; SEQUEN, DATINC, ATU_EM, NUMDOC, DATEMI and LOGREF get no value and go NULL.
const TParametroRegistro<TOrcamentoPagamento> ParametrosPagamento[] = {
    {"CODFIL", F::Texto, [](P& p) -> V { return Txt(CabecalhoPagamento(p).Filial); }},
    {"NUMPED", F::Texto, [](P& p) -> V { return Txt(CabecalhoPagamento(p).NumeroPedido()); }},
    {"TIPPED", F::Texto, [](P& p) -> V { return Txt(TEnum::TipoPedidoToStr(CabecalhoPagamento(p).TipoPedido)); }},
    {"TIPRDV", F::Texto, [](P& p) -> V { return Txt(TEnum::RecebimentoOrcToStr(p.TipoDeRecebimento)); }},
    {"DATVEN", F::DataHora, [](P& p) -> V { return Dat(p.DataDeVencimento); }},
    {"DATPAG", F::DataHora, [](P& p) -> V { return Dat(p.DataDePagamento); }},
    {"VLRDOC", F::Valor, [](P& p) -> V { return Vlr(p.ValorDocumento); }},
    {"QTDPAR", F::Valor, [](P& p) -> V { return Vlr(p.NumeroDeParcelas); }},
    {"VLRJUR", F::Valor, [](P& p) -> V { return Vlr(p.ValorJuros); }},
    {"NUMCPV", F::Inteiro, [](P& p) -> V { return Num(p.NumeroDoComprovanteDeVenda); }},
    {"NUMAUT", F::Inteiro, [](P& p) -> V { return Num(p.NumeroDeAutorizacao); }},
    {"NUMCAR", F::Texto, [](P& p) -> V { return Txt(p.NumeroCartao); }},
    {"CODNAC", F::Texto, [](P& p) -> V { return Txt(p.CodigoDaNacionalidadeDoEmissor); }},
    {"BANEMI", F::Texto, [](P& p) -> V { return Txt(p.CodigoDoBancoEmissor); }},
    {"CIDTIT", F::Texto, [](P& p) -> V { return Txt(p.CidadeDoTitular); }},
    {"ENDTIT", F::Texto, [](P& p) -> V { return Txt(p.EnderecoDoTitular); }},
    {"CEPTIT", F::Texto, [](P& p) -> V { return Txt(p.CepDoTitular); }},
    {"ESTTIT", F::Texto, [](P& p) -> V { return Txt(p.EstadoDoTitular); }},
    {"NUMTRN", F::Texto, [](P& p) -> V { return Txt(p.NumeroDaTransacao); }},
    {"ID_TRN", F::Texto, [](P& p) -> V { return Txt(p.CodigoDeIdentificacaoDaTransacao); }},
    {"EXTCAR", F::Texto, [](P& p) -> V { return Txt(p.CodigoExternoCartao); }},
    {"NOSNUM", F::Texto, [](P& p) -> V { return Txt(p.NossoNumeroBoleto); }},
    {"VLDCAR", F::Texto, [](P& p) -> V { return Txt(p.ValidadeCartao); }},
};

// Runs the statement with the record's binding; the unbound parameters stay NULL.
template <class T, size_t N>
void Executa(TConexaoLojaneBancoDAO* pDB, const std::string& pTexto, T& pRegistro,
             const TParametroRegistro<T> (&pTabela)[N]) {
    // Each call gets its own query, so no parameter value carries over from one record to the
    // next. It is freed on return, also when ExecSQL throws.
    auto q = pDB->NewQuery();
    // The text must be in place before the binding runs, because AtribuiParametros looks up the
    // parameters that the statement names. That lookup is also what lets one table serve
    // statements that use only a few of its rows.
    q->SQL().Add(pTexto);
    q->SetAutoPrepare(true);
    AtribuiParametros(*q, pRegistro, pTabela);
    // Nothing is committed here: the write belongs to whatever transaction the connection has at
    // that moment.
    q->ExecSQL();
}

} // namespace

// Draws the next order number of a branch. Each type has its own code, "ORC", "DOS" or "PRE",
// which goes into the counter call and its description, such as "Orçamento [ORC]".
std::string TOrcamentoDAO::ProximoNumeroPedido(const std::string& pFilial, TEnumTipoPedido pTipoPedido) {
    std::string apelido;
    switch (pTipoPedido) {
    case TEnumTipoPedido::tpDAV:
        apelido = "ORC";
        break;
    case TEnumTipoPedido::tpDAVOS:
        apelido = "DOS";
        break;
    case TEnumTipoPedido::tpPrevenda:
        apelido = "PRE";
        break;
    default:
        // Any other type stops here, before the counter is touched, so no number is used up for an
        // order that cannot be stored.
        throw std::runtime_error("TIPPED inválido para gerar novo código de orçamento na KV_COD.");
    }
    // The counter is called with the connection of this DAO, the same one that later runs the
    // insert.
    const double numero = GetLojaneUtilDAO(Controlador)
                              ->Proximo_KV_COD(apelido, "Orçamento [" + apelido + "]", "CODFIL", "NUMPED", "", pFilial,
                                               "", "", 8, true, "KV_ORC", " ", FDB->Conn());
    // The counter's double goes through Currency to get plain digits, with no exponent, and is
    // then padded to the eight characters NUMPED uses: 1234 becomes "00001234".
    return PreencheEsquerda(CurrToStr(Currency(numero)), U'0', 8);
}

// Completes the record before an insert: order number, seller key and time stamp. It changes the
// caller's object, so the caller can read the new number from it afterwards. It must run before
// the binding, which reads these same fields.
void TOrcamentoDAO::PreparaInsercaoOrcamento(TOrcamento& pOrcamento) {
    TLojaneUtilDAO* util = GetLojaneUtilDAO(Controlador);
    const bool web =
        TFabricaParamCfgSistema::GetParametroBoo(*FDB->Conn(), "USA_PEDIX_DESK_WEB", pOrcamento.Filial, "", "", "")
            ->Valor;
    // "00000000" stands for "no number yet". With USA_PEDIX_DESK_WEB on for the branch, a new
    // number is drawn even if the record already has one: "00000015" is kept when the parameter is
    // off and replaced when it is on.
    if (pOrcamento.NumeroPedido() == "00000000" || web)
        pOrcamento.SetNumeroPedido(ProximoNumeroPedido(pOrcamento.Filial, pOrcamento.TipoPedido));
    TUsuario& vendedor = *pOrcamento.UsuarioVendedor();
    // FILVEN and CODVEN are cut from the seller's Chave, so a seller known only by nickname needs
    // the key looked up first. A key already present is left alone, and with neither key nor name
    // there is nothing to look up.
    if (vendedor.Chave.empty() && !vendedor.Nome.empty()) {
        auto usuario = util->UsuarioDAO()->ConsultaUsuarioPeloApelido(vendedor.Nome);
        vendedor.Chave = usuario->Chave;
    }
    // The stamp comes from the utility DAO, as in the update, so both writes take ATU_EM from one
    // source.
    pOrcamento.AtualizadoEm = util->GetAgora();
}

// An update renews only the time stamp. The number must stay as it was read, because the WHERE
// clause finds the row by it, and the seller is not looked up again from the nickname.
void TOrcamentoDAO::PreparaAtualizacaoOrcamento(TOrcamento& pOrcamento) {
    pOrcamento.AtualizadoEm = GetLojaneUtilDAO(Controlador)->GetAgora();
}

void TOrcamentoDAO::InserirOrcamento(TOrcamento& pOrcamento) {
    // The text depends only on the column table, so it is built on the first call and shared by
    // later ones. Nothing taken from a record may go into it.
    static const std::string texto = "INSERT INTO KV_ORC " + ColunasValoresSQL(ColunasInsercaoOrcamento);
    // Must come before Executa, which reads NUMPED, the seller key and ATU_EM from the record. If
    // the insert then fails, the record still keeps the values set here.
    PreparaInsercaoOrcamento(pOrcamento);
    Executa(FDB, texto, pOrcamento, ParametrosOrcamento);
}

void TOrcamentoDAO::AtualizarOrcamento(TOrcamento& pOrcamento) {
    // The SET list begins with FLGEST, because the three key columns before it are left out by
    // SoNaInsercao. They appear only in the WHERE clause, and their values come from the same
    // binding table. The vector is a temporary that lives until the text is complete.
    static const std::string texto = "UPDATE KV_ORC SET " + AtribuicoesSQL(ColunasAtualizacaoOrcamento()) +
                                     "\n WHERE CODFIL = :codfil AND TIPPED = :tipped AND NUMPED = :numped";
    PreparaAtualizacaoOrcamento(pOrcamento);
    Executa(FDB, texto, pOrcamento, ParametrosOrcamento);
}

void TOrcamentoDAO::CancelarOrcamento(TOrcamento& pOrcamento) {
    // The statement names only the three key parameters, so the other rows of ParametrosOrcamento
    // are skipped and no other field of the record is written. The state is a literal in the text,
    // and SituacaoOrc in pOrcamento keeps its old value; a caller that goes on using the object
    // must account for that.
    Executa(FDB, "UPDATE KV_ORC SET FLGEST = 'C' WHERE CODFIL = :codfil AND TIPPED = :tipped AND NUMPED = :numped",
            pOrcamento, ParametrosOrcamento);
}

void TOrcamentoDAO::InserirOrcamentoPagamento(TOrcamentoPagamento& pPagamento) {
    // Built once, by a lambda that runs on the first call. It does not use ColunasValoresSQL
    // because the payment binding spells its parameters in upper case: the result starts "INSERT
    // INTO KV_RDV (CODFIL, SEQUEN, " and its values start ":CODFIL, :SEQUEN, ".
    static const std::string texto = [] {
        std::string colunas, valores;
        for (const char* c : ColunasInsercaoPagamento) {
            colunas += colunas.empty() ? "" : ", ";
            // The colon is part of the separator: the first name gets ":" and later ones ", :", so
            // the name itself can be appended unchanged.
            valores += valores.empty() ? ":" : ", :";
            colunas += c;
            valores += c;
        }
        return "INSERT INTO KV_RDV (" + colunas + ") VALUES (" + valores + ")";
    }();
    // Called only for its check, and the result is dropped. A payment without a header fails here,
    // before a query is created, and not halfway through the binding.
    CabecalhoPagamento(pPagamento);
    Executa(FDB, texto, pPagamento, ParametrosPagamento);
}
