/*
 * Loads a stored order (DAV): the header from KV_ORC, the items from KV_IOR and the payments from
 * KV_RDV. LerOrcamento reads them in that order, since items and payments are filtered by key
 * fields the header fills. Header and items go through tables of column groups and small functions
 * that LeColunas applies to a row, while payments are assigned directly. The item table is split
 * into a shared and a plain part, so another reading can reuse the shared one and supply the rest
 * itself. A header row with the fiscal columns is handed on to MontaOrcamentoFiscal.
 */
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"

#include "fiscal/dataaccess/KVUColunasConsulta.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO_comum.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUTransacao.h"

using namespace orcamentodao;
using colunas::Inteiro;
using colunas::Logico;

namespace {

// Columns selected for the header. MapaOrcamento reads them by name, so their order here is free,
// but a column used by that map has to be listed or LerOrcamento will not have it.
// CamposOrcamentoSQL adds the computed NUMDAV to this list.
const char* const ColunasOrcamento[] = {
    "CODFIL",    "TIPPED",    "NUMPED",    "FLGEST",     "NATURE",    "TIPENT",     "CODPGT", "CODUSU", "CODVEN",
    "FILALC",    "FILCLI",    "FILPGT",    "FILPRE",     "FILUSU",    "FILVEN",     "CODCLI", "ATU_EM", "DATPRI",
    "DATVAL",    "PED_EM",    "NUMCOB",    "NUMENT",     "NUMFAT",    "CODFIN",     "CODPRE", "QTDPAR", "VLRDES",
    "VLRPAR",    "VLRTOT",    "DESCLI",    "EMIDES",     "RESERV",    "CODAPR",     "FILAPR", "FILCOB", "FILENT",
    "FILFAT",    "FILREG",    "FILTRA",    "LABORI",     "LOJORI",    "NUMECF",     "NUMORI", "CODTRA", "CUPFIS",
    "NUMNOT",    "CODREG",    "DATENT",    "ESPECI",     "SIGNAT",    "TIPOBS",     "NUMLOR", "NUMLOT", "NUMVOL",
    "ABATIM",    "PESBRU",    "PESLIQ",    "SINAL",      "SINALP",    "VLRFRE",     "VLRSEG", "CODEXT", "MARCAS",
    "NUMBLO",    "NUMAUT",    "NUMRES",    "NUMSER",     "OBSERV",    "OBSORC",     "DATSEG", "APROVA", "CHVAPR",
    "APRCLI",    "CODVPE",    "MSGVPE",    "PLACAS",     "QTD_KM",    "SEPARA",     "CODCTR", "COMAND", "FILGUI",
    "CODGUI",    "CODSEQ",    "TELEVE",    "CODSER",     "DOCNFP",    "DATAPR",     "CANPRE", "PREDAV", "VLRADI",
    "FILADI",    "SEQADI",    "NOMCLI",    "DDDCLI",     "TELCLI",    "NUMPED_PAF", "ASSINA", "CODUID", "CODEMP",
    "CODRAS",    "CODSVE",    "DATENV",    "ENVECO",     "PRZENT",    "FLGECO",     "ORCIMP", "COOORC", "CODNAT",
    "VLRSAD",    "CODVEI",    "CODFRE",    "PESBRU_ENT", "JURPAR",    "FLGBON",     "DESVOL", "PLACAT", "PERMCPTOT",
    "VLRMCPTOT", "PERMCOTOT", "VLRMCOTOT", "PERLUCTOT",  "VLRLUCTOT", "NUMPED_RE",  "EMAILC", "FILEQP", "SEQEQP",
    "FILWOR",    "SEQWOR",    "TRNECF",    "TRN_ID",
};

// Item columns taken from KV_IOR alone. The product's sequence number is not among them:
// LeItensOrcamento joins KV_GRA and adds it as GRA_SEQUEN. CODFIL, TIPPED and NUMPED are needed
// although the order is already known, because the entries for the linked service and the ECF
// build keys from them.
const char* const ColunasItemSimples[] = {
    "CODFIL",     "TIPPED", "NUMPED", "NUMITE",    "QTDITE", "FLGEST", "NUMFOR",    "CODAMB", "ATU_EM", "FILUSU",
    "CODUSU",     "DUMMY",  "DATINC", "ASSINA",    "CODUID", "FILORI", "TIPORI",    "NUMORI", "ITEORI", "NUMITE_PAF",
    "FLGEST_PAF", "PROSUG", "TIPDET", "FILMAT",    "CODMAT", "CODCOR", "CODTAM",    "VLRENT", "VLRITE", "DESCON",
    "VLRCUS",     "VLRPGT", "PROMOC", "DESRAT",    "VLRFRE", "SUBFRE", "VLRFREORI", "SUBTSF", "VLRSEG", "FILRES",
    "CODMUL",     "FILFOR", "CODFOR", "FILLOT",    "SEQLOT", "VLRABA", "MONTAR",    "FLGIVO", "FLGENC", "QTDENT",
    "ENTREG",     "TIPENT", "FILEND", "NUMEND",    "PERENT", "SERITE", "FILPAR",    "CODPAR", "TIPPAR", "FILEQP",
    "SEQEQP",     "RESULT", "TIPPGT", "QTDORI",    "CONCLU", "CODTER", "FILIVE",    "SEQIVE", "NUMIVE", "COOVEN",
    "ECFVEN",     "OBSERV", "PERIPI", "DESICM",    "BASICM", "VLRICM", "BASSUB",    "VLRSUB", "BASSTC", "VLRSTC",
    "MVAVEN",     "TAXICM", "TAXSUB", "REDICM",    "REDSUB", "ISEICM", "ICMTIP",    "BASIPI", "VLRIPI", "VLRIPIFRE",
    "CUSPRO",     "BASPIS", "BASCOF", "VLRPIS",    "VLRCOF", "VLRIRR", "VLRSOC",    "VLRCOM", "VLROPE", "VLROPEFIX",
    "VLRLUC",     "PERLUC", "CUSMAR", "PEROPEFIX", "PERMCP", "VLRMCP", "PERMCO",    "VLRMCO", "FILILI", "SEQILI",
    "NUMILI",     "GARANT",
};

// Payment columns; LePagamentosOrcamento picks its fields from them by name, without a mapping
// table.
const char* const ColunasPagamento[] = {
    "CODFIL", "SEQUEN", "TIPPED", "NUMPED", "DATINC", "ATU_EM", "TIPRDV", "NUMDOC", "DATVEN", "DATEMI",
    "VLRDOC", "QTDPAR", "VLRJUR", "DATPAG", "NUMCPV", "NUMCAR", "CODNAC", "LOGREF", "BANEMI", "CIDTIT",
    "ENDTIT", "CEPTIT", "ESTTIT", "NUMTRN", "ID_TRN", "NUMAUT", "EXTCAR", "NOSNUM", "VLDCAR",
};

// An address of the header's customer: the branch and number columns give its key.
void LeEndereco(TEndereco& e, const TColunasConsulta& c, const char* pFilial, const char* pNumero) {
    // Branch and number are read once and used both in the key and in the fields, so the two
    // cannot differ. The owner comes from FILCLI and CODCLI of the same row, which ties this
    // helper to header rows; the plain item select has no such columns.
    const std::string filial = c[pFilial].AsString();
    const int numero = Inteiro(c[pNumero]);
    e.Chave = TEnderecoHelper::MontaChave(filial, numero);
    e.FilCli = c["FILCLI"].AsString();
    e.CodCli = c["CODCLI"].AsString();
    e.CodFil = filial;
    e.NumEnd = numero;
}

// A partner given by its branch and code columns.
void LeParceiro(TParceiro& p, const TColunasConsulta& c, const char* pFilial, const char* pCodigo) {
    p.FilCli = c[pFilial].AsString();
    p.CodCli = c[pCodigo].AsString();
    // The key is built from the fields filled above, so those assignments must stay ahead of it.
    p.Chave = TParceiroHelper::MontaChave(p.FilCli, p.CodCli);
}

// A record keyed by one integer column: the key is the column's text.
template <class T> void LeCodigo(T& r, const TDbField& f) {
    // For a column holding 12 the key becomes "12" and Codigo 12. Only these two fields are set;
    // nothing else of the referenced record is read.
    r.Chave = f.AsString();
    r.Codigo = Inteiro(f);
}

// The header row into its record, in the sequence of the mapping of the stored DAV.
const TColunaRegistro<TOrcamento> MapaOrcamento[] = {
    {"CODFIL, TIPPED, NUMPED",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.Filial = c["CODFIL"].AsString();
         const std::string tipo = c["TIPPED"].AsString();
         o.TipoPedido = TEnum::TipoPedidoFromStr(tipo);
         o.SetNumeroPedido(c["NUMPED"].AsString());
         // The key takes the stored TIPPED text, not the enum, so it is formed from the database
         // code while the record field holds the converted value.
         o.Chave = TOrcamentoHelper::MontaChave(o.Filial, tipo, c["NUMPED"].AsString());
     }},
    {"FLGEST", [](TOrcamento& o, const TColunasConsulta& c) { o.SituacaoOrc = SituacaoOrcLida(c["FLGEST"]); }},
    {"NUMPED_PAF, NUMPED_RE",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.SetNumeroPedidoPaf(c["NUMPED_PAF"].AsString());
         o.SetNumeroPedidoRE(c["NUMPED_RE"].AsString());
     }},
    {"PED_EM, DATVAL, ATU_EM",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.PedidoEm = c["PED_EM"].AsDateTime();
         o.DataValidade = c["DATVAL"].AsDateTime();
         o.AtualizadoEm = c["ATU_EM"].AsDateTime();
     }},
    {"NUMBLO", [](TOrcamento& o, const TColunasConsulta& c) { o.NumeroComanda = c["NUMBLO"].AsString(); }},
    {"SIGNAT", [](TOrcamento& o, const TColunasConsulta& c) { o.SigNat = Inteiro(c["SIGNAT"]); }},
    {"FILUSU, CODUSU",
     [](TOrcamento& o, const TColunasConsulta& c) {
         // Only the user's key is set here. The accessor's result is dereferenced without a test,
         // here and in the similar entries below, so TOrcamento has to supply an object for each
         // of these references.
         o.UsuarioOrc()->Chave = TUsuarioHelper::MontaChave(c["FILUSU"].AsString(), c["CODUSU"].AsString());
     }},
    {"FILALC", [](TOrcamento& o, const TColunasConsulta& c) { o.FilialAlocada = c["FILALC"].AsString(); }},
    {"ASSINA", [](TOrcamento& o, const TColunasConsulta& c) { o.AssinaturaOrc = c["ASSINA"].AsString(); }},
    {"CODUID", [](TOrcamento& o, const TColunasConsulta& c) { LeCodigo(*o.UsuarioIDOrc(), c["CODUID"]); }},
    {"CODEMP", [](TOrcamento& o, const TColunasConsulta& c) { o.CodigoEmpresa = Inteiro(c["CODEMP"]); }},
    {"ORCIMP", [](TOrcamento& o, const TColunasConsulta& c) { o.OrcImpresso = Logico(c["ORCIMP"]); }},
    {"CODSEQ", [](TOrcamento& o, const TColunasConsulta& c) { o.SetSeqNSU(c["CODSEQ"].AsString()); }},
    {"PLACAS, QTD_KM",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.PlacaVeiculoCliente = c["PLACAS"].AsString();
         o.KmVeiculoCliente = c["QTD_KM"].AsString();
     }},
    {"DOCNFP, NOMCLI, DDDCLI, TELCLI, EMAILC",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.DocNfp = c["DOCNFP"].AsString();
         o.NomeClienteOrc = c["NOMCLI"].AsString();
         o.DDDFoneClienteOrc = c["DDDCLI"].AsString();
         o.NumFoneClienteOrc = c["TELCLI"].AsString();
         o.EmailClienteOrc = c["EMAILC"].AsString();
     }},
    {"VLRSEG, VLRFRE, VLRADI, VLRDES, VLRTOT, VLRSAD",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.ValorSeguro = c["VLRSEG"].AsCurrency();
         o.ValorFrete = c["VLRFRE"].AsCurrency();
         o.ValorAdiantamento = c["VLRADI"].AsCurrency();
         o.ValorDescAcresc = c["VLRDES"].AsCurrency();
         o.ValorTotalOrc = c["VLRTOT"].AsCurrency();
         o.ValorServicosAdicionais = c["VLRSAD"].AsCurrency();
     }},
    {"CODFIN", [](TOrcamento& o, const TColunasConsulta& c) { LeCodigo(*o.FinanceiroDom(), c["CODFIN"]); }},
    {"DATPRI, DATSEG",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.DataPrimeiroVencimento = c["DATPRI"].AsDateTime();
         o.DataSegundoVencimento = c["DATSEG"].AsDateTime();
     }},
    {"SINAL, QTDPAR, VLRPAR, JURPAR",
     [](TOrcamento& o, const TColunasConsulta& c) {
         // SINAL is a currency amount; SIGNAT, read above as an integer, is a separate column
         // despite the similar name.
         o.ValorEntrada = c["SINAL"].AsCurrency();
         o.NumeroParcelas = Inteiro(c["QTDPAR"]);
         o.ValorDemaisParcelas = c["VLRPAR"].AsCurrency();
         o.ValorJurosAbatimParcelas = c["JURPAR"].AsCurrency();
     }},
    {"RESERV, NUMRES",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.ReservaOrc = Logico(c["RESERV"]);
         o.NumeroReserva = c["NUMRES"].AsString();
     }},
    {"TIPENT", [](TOrcamento& o,
                  const TColunasConsulta& c) { o.TipoEntrega = TEnum::TipoEntregaFromStr(c["TIPENT"].AsString()); }},
    {"TELEVE, EMIDES",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.Televendas = Logico(c["TELEVE"]);
         o.FretePorContaDestinatario = Logico(c["EMIDES"]);
     }},
    {"DATENT", [](TOrcamento& o, const TColunasConsulta& c) { o.DataPrevisaoEntrega = c["DATENT"].AsDateTime(); }},
    {"PESBRU, PESLIQ, PESBRU_ENT",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.PesoBrutoOrc = c["PESBRU"].AsCurrency();
         o.PesoLiquidoOrc = c["PESLIQ"].AsCurrency();
         o.PesoBrutoEntrega = c["PESBRU_ENT"].AsCurrency();
     }},
    {"CODVEI, CODFRE",
     [](TOrcamento& o, const TColunasConsulta& c) {
         LeCodigo(*o.Veiculo(), c["CODVEI"]);
         LeCodigo(*o.PoliticaFrete(), c["CODFRE"]);
     }},
    {"PLACAT, NUMVOL, MARCAS, ESPECI, DESVOL",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.PlacaVeiculoTransportadora = c["PLACAT"].AsString();
         o.QtdVolumesTransportadora = c["NUMVOL"].AsString();
         o.MarcaTransportadora = c["MARCAS"].AsString();
         o.EspecieVolumesTransportadora = c["ESPECI"].AsString();
         o.NumeracaoVolumesTransportadora = c["DESVOL"].AsString();
     }},
    {"PERMCPTOT, VLRMCPTOT, PERMCOTOT, VLRMCOTOT, PERLUCTOT, VLRLUCTOT",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.PerMcpTot = c["PERMCPTOT"].AsCurrency();
         o.VlrMcpTot = c["VLRMCPTOT"].AsCurrency();
         o.PerMcoTot = c["PERMCOTOT"].AsCurrency();
         o.VlrMcoTot = c["VLRMCOTOT"].AsCurrency();
         o.PerLucroTot = c["PERLUCTOT"].AsCurrency();
         o.VlrLucroTot = c["VLRLUCTOT"].AsCurrency();
     }},
    {"SEPARA", [](TOrcamento& o, const TColunasConsulta& c) { o.NecessitaSeparacao = Logico(c["SEPARA"]); }},
    {"CODSER, OBSERV, OBSORC",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.SerieInterna = c["CODSER"].AsString();
         o.ObservacaoVenda = c["OBSERV"].AsString();
         o.ObservacaoOrc = c["OBSORC"].AsString();
     }},
    {"APROVA, CHVAPR, APRCLI, DATAPR",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.SituacaoAprovacaoCredito = TEnum::SituacaoAprovacaoCreditoFromStr(c["APROVA"].AsString());
         LeCodigo(*o.AprovacaoCredito(), c["CHVAPR"]);
         o.AprovacaoOrcPeloCliente = TEnum::AprovacaoOrcPeloClienteFromStr(c["APRCLI"].AsString());
         o.DataAprovacao = c["DATAPR"].AsDateTime();
     }},
    {"CODVPE, MSGVPE",
     [](TOrcamento& o, const TColunasConsulta& c) {
         LeCodigo(*o.VendaPerdida(), c["CODVPE"]);
         o.ObservacaoVendaPerdida = c["MSGVPE"].AsString();
     }},
    {"CODRAS, CODSVE, DATENV, ENVECO, PRZENT, FLGECO",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.CodigoRastreio = c["CODRAS"].AsString();
         o.CodigoServicoCorreios = Inteiro(c["CODSVE"]);
         o.DataEnviadoParaCliente = c["DATENV"].AsDateTime();
         o.PendenteEnvioEcommerce = Logico(c["ENVECO"]);
         o.PrazoEntregaEmDias = c["PRZENT"].AsString();
         o.SituacaoEcommerce = TEnum::SituacaoEcommerceFromStr(c["FLGECO"].AsString());
     }},
    {"FLGBON", [](TOrcamento& o, const TColunasConsulta& c) { o.DavCriadoPelaTelaBonus = Logico(c["FLGBON"]); }},
    {"FILPRE, CODPRE",
     [](TOrcamento& o, const TColunasConsulta& c) {
         TTabelaDePrecos& t = *o.TabelaDePrecosOrc();
         t.Filial = c["FILPRE"].AsString();
         t.Codigo = Inteiro(c["CODPRE"]);
         // A price table is identified by branch and code together. Codigo is the integer form,
         // while the key takes the text of CODPRE.
         t.Chave = TTabelaDePrecosHelper::MontaChave(t.Filial, c["CODPRE"].AsString());
     }},
    {"CODFIL, TRNECF, TRN_ID",
     [](TOrcamento& o, const TColunasConsulta& c) {
         // Transacao() is declared with a more general type, so the concrete fields need this
         // cast. A static_cast does no run-time check: the order must really hold a TTransacao
         // here, and the included header must give its full definition.
         auto& t = static_cast<TTransacao&>(*o.Transacao());
         t.NumeroECF = c["TRNECF"].AsString();
         t.IdNoServidor = c["TRN_ID"].AsLargeInt();
         // The key's branch is the order's own CODFIL, as the entry reads no separate branch for
         // the transaction. TRN_ID is handled as a large integer, so do not narrow it on the way
         // to the key.
         t.Chave = TTransacaoHelper::MontaChave(c["CODFIL"].AsString(), t.NumeroECF, t.IdNoServidor);
     }},
    {"FILWOR, SEQWOR",
     [](TOrcamento& o, const TColunasConsulta& c) {
         TTarefa& t = *o.Tarefa();
         t.Filial = c["FILWOR"].AsString();
         t.Sequen = c["SEQWOR"].AsString();
         t.Chave = TTarefaHelper::MontaChave(t.Filial, t.Sequen);
     }},
    {"FILEQP, SEQEQP",
     [](TOrcamento& o, const TColunasConsulta& c) {
         TEquipamento& e = *o.Equipamento();
         e.Filial = c["FILEQP"].AsString();
         e.Sequen = c["SEQEQP"].AsString();
         e.Chave = TEquipamentoHelper::MontaChave(e.Filial, e.Sequen);
     }},
    {"FILVEN, CODVEN",
     [](TOrcamento& o, const TColunasConsulta& c) {
         o.UsuarioVendedor()->Chave = TUsuarioHelper::MontaChave(c["FILVEN"].AsString(), c["CODVEN"].AsString());
     }},
    {"FILGUI, CODGUI",
     [](TOrcamento& o, const TColunasConsulta& c) { LeParceiro(*o.ParceiroIndicador(), c, "FILGUI", "CODGUI"); }},
    {"FILTRA, CODTRA",
     [](TOrcamento& o, const TColunasConsulta& c) { LeParceiro(*o.ParceiroTransportadora(), c, "FILTRA", "CODTRA"); }},
    {"FILCOB, NUMCOB",
     [](TOrcamento& o, const TColunasConsulta& c) { LeEndereco(*o.EnderecoCobranca(), c, "FILCOB", "NUMCOB"); }},
    {"FILENT, NUMENT",
     [](TOrcamento& o, const TColunasConsulta& c) { LeEndereco(*o.EnderecoEntrega(), c, "FILENT", "NUMENT"); }},
    {"FILFAT, NUMFAT",
     [](TOrcamento& o, const TColunasConsulta& c) { LeEndereco(*o.EnderecoFatura(), c, "FILFAT", "NUMFAT"); }},
    {"FILPGT, CODPGT",
     [](TOrcamento& o, const TColunasConsulta& c) {
         TPlanoDePagamento& p = *o.PlanoDePagamento();
         p.Filial = c["FILPGT"].AsString();
         p.Codigo = c["CODPGT"].AsString();
         p.Chave = TPlanoDePagamentoHelper::MontaChave(p.Filial, p.Codigo);
     }},
    {"COOORC", [](TOrcamento& o, const TColunasConsulta& c) { o.NumeroCOO = c["COOORC"].AsString(); }},
    {"FILCLI, CODCLI",
     [](TOrcamento& o, const TColunasConsulta& c) { LeParceiro(*o.ParceiroCliente(), c, "FILCLI", "CODCLI"); }},
};

// The origin item of a copied item: its own header key and item number.
void LeOrigem(TOrcamentoItem& i, const TColunasConsulta& c) {
    // The source order is written through the origin item's own header reference, not through the
    // order being loaded. Branch, type and number go into both keys, and the item key adds ITEORI:
    // with ITEORI 2 the origin is item 2 of that source order.
    TOrcamentoItem& origem = *i.Origem();
    TOrcamento& cabecalho = *origem.Orcamento();
    const std::string filial = c["FILORI"].AsString();
    const std::string tipo = c["TIPORI"].AsString();
    const std::string numero = c["NUMORI"].AsString();
    cabecalho.Chave = TOrcamentoHelper::MontaChave(filial, tipo, numero);
    cabecalho.Filial = filial;
    cabecalho.TipoPedido = TEnum::TipoPedidoFromStr(tipo);
    cabecalho.SetNumeroPedido(numero);
    origem.NumeroItem = Inteiro(c["ITEORI"]);
    // NumeroItem has to be set before this line, which builds the key from it.
    origem.Chave = TOrcamentoItemHelper::MontaChave(filial, tipo, numero, origem.NumeroItem);
}

void LeQuantidades(TOrcamentoItem& i, const TColunasConsulta& c) {
    // Kept out of the shared table because the other item reading fills quantities in its own way;
    // adding these columns there would make both readings assign them.
    i.QtdItem = c["QTDITE"].AsCurrency();
    i.QtdEntregue = c["QTDENT"].AsCurrency();
    i.QtdOrigem = c["QTDORI"].AsCurrency();
}

} // namespace

namespace orcamentodao {

// Turns the stored status code into the enum, handling three extra codes before the shared
// conversion; "X" gives Cancelado and "Y" gives Vendido, for example. The result no longer shows
// which code was stored, so a caller that must tell "R" from the ordinary open code has to read
// the column itself.
TEnumSituacaoOrc SituacaoOrcLida(const TDbField& f) {
    // The DAV screen keeps "R" (shown as open) and "X" (given up), the sale link "Y": read as the states they
    // stand for, never rewritten here; any other code outside the four raises in the shared conversion.
    const std::string codigo = f.AsString();
    // The comparisons are exact, without trimming, and have to come before SituacaoOrcFromStr,
    // since that conversion raises on codes outside its own four.
    if (codigo == "R")
        return TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto;
    if (codigo == "X")
        return TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado;
    if (codigo == "Y")
        return TEnumSituacaoOrc::TEnumSituacaoOrc_Vendido;
    return TEnum::SituacaoOrcFromStr(codigo);
}

// Builds the column part of a SELECT with each name under the table alias: "IOR" with CODFIL and
// TIPPED gives "IOR.CODFIL, IOR.TIPPED". An empty span gives an empty text, so callers that append
// a comma and more columns need at least one name. The names enter the SQL as they are and must be
// fixed names, not user input.
std::string ListaSQL(const std::string& pAlias, std::span<const char* const> pColunas) {
    std::string sql;
    for (const char* coluna : pColunas) {
        if (!sql.empty())
            sql += ", ";
        sql += pAlias + "." + coluna;
    }
    return sql;
}

// What both item readings share: the item mapping of the stored DAV less the columns each reads its own way.
const TColunaRegistro<TOrcamentoItem> MapaItemComum[] = {
    {"NUMITE", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.NumeroItem = Inteiro(c["NUMITE"]); }},
    {"FLGEST, FLGEST_PAF",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.SituacaoItemOrcamento = TEnum::SituacaoItemOrcamentoFromStr(c["FLGEST"].AsString());
         i.SituacaoItemOrcamentoPAF = TEnum::SituacaoItemOrcamentoFromStr(c["FLGEST_PAF"].AsString());
     }},
    {"NUMFOR", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.NumeroExterno = c["NUMFOR"].AsString(); }},
    {"CODAMB", [](TOrcamentoItem& i, const TColunasConsulta& c) { LeCodigo(*i.Ambiente(), c["CODAMB"]); }},
    {"ATU_EM, DATINC, ENTREG",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.AtualizadoEm = c["ATU_EM"].AsDateTime();
         i.DataInclusao = c["DATINC"].AsDateTime();
         i.DataEntrega = c["ENTREG"].AsDateTime();
     }},
    {"FILUSU, CODUSU",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.Usuario()->Chave = TUsuarioHelper::MontaChave(c["FILUSU"].AsString(), c["CODUSU"].AsString());
     }},
    {"DUMMY, ASSINA",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.Dummy = c["DUMMY"].AsString();
         i.Assinatura = c["ASSINA"].AsString();
     }},
    {"NUMITE_PAF", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.NumeroItemPAF = Inteiro(c["NUMITE_PAF"]); }},
    {"TIPDET",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.TipoDetalhe = TEnum::TipoDetalheItemOrcFromStr(c["TIPDET"].AsString());
     }},
    {"FILMAT, SEQUEN, CODMAT, CODCOR, CODTAM",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         TProdutoServico& p = *i.ProdutoServico();
         // The product sequence is not a column of the item; it comes from a join, and the queries
         // sharing this map may name it in two ways. GRA_SEQUEN, the alias used by
         // LeItensOrcamento, is tried first with Busca, which yields null when the column is
         // absent; then GRASEQUEN is taken. A new query for this map must provide one of the two.
         const TDbField* sequen = c.Busca("GRA_SEQUEN");
         if (!sequen)
             sequen = &c["GRASEQUEN"];
         p.Filmat = c["FILMAT"].AsString();
         // The key uses branch and sequence, not CODMAT, CODCOR and CODTAM, which are only filled
         // as fields.
         p.Chave = TProdutoServicoHelper::MontaChave(p.Filmat, sequen->AsString());
         p.Codmat = c["CODMAT"].AsString();
         p.Codcor = Inteiro(c["CODCOR"]);
         p.Codtam = Inteiro(c["CODTAM"]);
     }},
    {"VLRENT, VLRITE",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.vEntregue = c["VLRENT"].AsCurrency();
         i.vUnitario = c["VLRITE"].AsCurrency();
     }},
    {"DESCON, VLRCUS, VLRPGT",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         // The column names do not show where the amounts go: VLRCUS feeds vTotal and VLRPGT feeds
         // vTotalSemDesc, while the product cost comes from CUSPRO further down.
         i.DescAcresc = c["DESCON"].AsCurrency();
         i.vTotal = c["VLRCUS"].AsCurrency();
         i.vTotalSemDesc = c["VLRPGT"].AsCurrency();
     }},
    {"PROMOC", [](TOrcamentoItem& i,
                  const TColunasConsulta& c) { i.Promocao = TEnum::PromocaoItemOrcFromStr(c["PROMOC"].AsString()); }},
    {"DESRAT, VLRFRE, SUBFRE, VLRFREORI, SUBTSF, VLRSEG",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.VlrDescAcrescRateado = c["DESRAT"].AsCurrency();
         i.VlrFrete = c["VLRFRE"].AsCurrency();
         i.VlrSubsidioFrete = c["SUBFRE"].AsCurrency();
         i.VlrFreteOriginal = c["VLRFREORI"].AsCurrency();
         i.SubsidioTabelaFrete = c["SUBTSF"].AsCurrency();
         i.VlrSeguro = c["VLRSEG"].AsCurrency();
     }},
    {"FILRES", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.FilialReserva = c["FILRES"].AsString(); }},
    {"CODMUL", [](TOrcamentoItem& i, const TColunasConsulta& c) { LeCodigo(*i.Estoque(), c["CODMUL"]); }},
    {"FILFOR, CODFOR",
     [](TOrcamentoItem& i, const TColunasConsulta& c) { LeParceiro(*i.Fornecedor(), c, "FILFOR", "CODFOR"); }},
    {"FILLOT, SEQLOT",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         TLote& l = *i.Lote();
         l.SetFilial(c["FILLOT"].AsString());
         l.SetSequen(c["SEQLOT"].AsString());
         // The key is made from the lot's getters, so both setters have to run first.
         l.Chave = TLoteHelper::MontaChave(l.Filial(), l.Sequen());
     }},
    {"VLRABA", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.VlrAbatimentoLote = c["VLRABA"].AsCurrency(); }},
    {"MONTAR", [](TOrcamentoItem& i,
                  const TColunasConsulta& c) { i.Montagem = TEnum::MontagemItemOrcFromStr(c["MONTAR"].AsString()); }},
    {"FLGIVO",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.SituacaoSeparacao = TEnum::SituacaoSeparacaoOrcFromStr(c["FLGIVO"].AsString());
     }},
    {"TIPENT",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.TipoEntrega = TEnum::TipoEntregaItemOrcFromStr(c["TIPENT"].AsString());
     }},
    {"FILEND, NUMEND",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         // Unlike LeEndereco, this sets no customer branch or code, since the plain item select
         // does not carry them; code that needs the owner has to take it from the order header.
         TEndereco& e = *i.Endereco();
         e.CodFil = c["FILEND"].AsString();
         e.NumEnd = Inteiro(c["NUMEND"]);
         e.Chave = TEnderecoHelper::MontaChave(e.CodFil, e.NumEnd);
     }},
    {"PERENT",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.PeriodoEntrega = TEnum::PeriodoEntregaFromStr(c["PERENT"].AsString());
     }},
    {"FILEQP, SEQEQP",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         TEquipamento& e = *i.Equipamento();
         e.Filial = c["FILEQP"].AsString();
         e.Sequen = c["SEQEQP"].AsString();
         e.Chave = TEquipamentoHelper::MontaChave(e.Filial, e.Sequen);
     }},
    // The result gets its key too, so that a loaded item written back keeps its RESULT.
    {"RESULT", [](TOrcamentoItem& i, const TColunasConsulta& c) { LeCodigo(*i.Resultado(), c["RESULT"]); }},
    {"SERITE",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         // A null or blank SERITE means the item has no linked service, and the early return
         // leaves ServicoVinculado() uncalled. Otherwise the number refers to an item of the same
         // order: with SERITE 3 the key is built from this row's CODFIL, TIPPED and NUMPED plus 3.
         const TDbField& serite = c["SERITE"];
         if (serite.IsNull() || Trim(serite.Text()).empty())
             return;
         TOrcamentoItem& servico = *i.ServicoVinculado();
         servico.NumeroItem = Inteiro(serite);
         servico.Chave = TOrcamentoItemHelper::MontaChave(c["CODFIL"].AsString(), c["TIPPED"].AsString(),
                                                          c["NUMPED"].AsString(), servico.NumeroItem);
     }},
    {"TIPPGT",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.TipoPagamento = TEnum::TipoPagamentoItemOrcFromStr(c["TIPPGT"].AsString());
     }},
    {"CODTER", [](TOrcamentoItem& i, const TColunasConsulta& c) { LeCodigo(*i.Terminal(), c["CODTER"]); }},
    {"FILIVE, SEQIVE, NUMIVE",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         TDocEmitidoItem& venda = *i.ItemVenda();
         // The sale item's document is reached through a more general type, so the cast relies on
         // a TDocEmitido being there; nothing checks it at run time.
         auto& documento = static_cast<TDocEmitido&>(*venda.DocEmitido);
         const std::string filial = c["FILIVE"].AsString();
         const std::string sequen = c["SEQIVE"].AsString();
         // The sale document is identified by FILIVE and SEQIVE, and its item by the same pair
         // plus NUMIVE.
         documento.Chave = TDocEmitidoHelper::MontaChave(filial, sequen);
         documento.Filial = filial;
         documento.Sequen = sequen;
         venda.NumeroItem = Inteiro(c["NUMIVE"]);
         venda.Chave = TDocEmitidoItemHelper::MontaChave(filial, sequen, venda.NumeroItem);
     }},
    {"COOVEN", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.COOVenda = c["COOVEN"].AsString(); }},
    {"ECFVEN",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         TECF& ecf = *i.ECFVenda();
         // The item stores only the ECF number, so the branch is taken from the order's CODFIL.
         ecf.Filial = c["CODFIL"].AsString();
         ecf.Numero = c["ECFVEN"].AsString();
         ecf.Chave = TECFHelper::MontaChave(ecf.Filial, ecf.Numero);
     }},
    {"OBSERV", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.Observacao = c["OBSERV"].AsString(); }},
    {"PERIPI, DESICM, BASICM, VLRICM, BASSUB, VLRSUB",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         // The tax figures are taken as stored; nothing is recalculated on loading. BASSUB and
         // VLRSUB must stay apart from the purchase pair BASSTC and VLRSTC in the next entry.
         i.PercIPI = c["PERIPI"].AsCurrency();
         i.VlrIsencaoICMS = c["DESICM"].AsCurrency();
         i.BaseICMS = c["BASICM"].AsCurrency();
         i.VlrICMS = c["VLRICM"].AsCurrency();
         i.BaseST = c["BASSUB"].AsCurrency();
         i.VlrST = c["VLRSUB"].AsCurrency();
     }},
    {"BASSTC, VLRSTC, MVAVEN, TAXICM, TAXSUB, REDICM, REDSUB",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.BaseSTCompra = c["BASSTC"].AsCurrency();
         i.VlrSTCompra = c["VLRSTC"].AsCurrency();
         i.MVAVenda = c["MVAVEN"].AsCurrency();
         i.PercICMS = c["TAXICM"].AsCurrency();
         i.PercST = c["TAXSUB"].AsCurrency();
         i.RedBaseICMS = c["REDICM"].AsCurrency();
         i.RedBaseICMSST = c["REDSUB"].AsCurrency();
     }},
    {"ISEICM", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.VlrICMSIsento = c["ISEICM"].AsCurrency(); }},
    {"ICMTIP",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.TipoTributacao = TEnum::TipoTributacaoFromStr(c["ICMTIP"].AsString());
     }},
    {"BASIPI, VLRIPI, VLRIPIFRE",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.BaseIPI = c["BASIPI"].AsCurrency();
         i.VlrIPI = c["VLRIPI"].AsCurrency();
         i.VlrIPIFrete = c["VLRIPIFRE"].AsCurrency();
     }},
    {"CUSPRO", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.CustoProduto = c["CUSPRO"].AsCurrency(); }},
    {"BASPIS, BASCOF, VLRPIS, VLRCOF, VLRIRR, VLRSOC, VLRCOM, VLROPE, VLROPEFIX, VLRLUC",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.BasePIS = c["BASPIS"].AsCurrency();
         i.BaseCOFINS = c["BASCOF"].AsCurrency();
         i.VlrPIS = c["VLRPIS"].AsCurrency();
         i.VlrCOFINS = c["VLRCOF"].AsCurrency();
         i.VlrIRRF = c["VLRIRR"].AsCurrency();
         i.VlrCSLL = c["VLRSOC"].AsCurrency();
         i.VlrComissao = c["VLRCOM"].AsCurrency();
         i.VlrDespesaOperacional = c["VLROPE"].AsCurrency();
         i.VlrDespOperFixa = c["VLROPEFIX"].AsCurrency();
         i.VlrLucro = c["VLRLUC"].AsCurrency();
     }},
    {"PERLUC, PEROPEFIX, PERMCP, VLRMCP, PERMCO, VLRMCO",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         i.PercLucro = c["PERLUC"].AsCurrency();
         i.PercDespOperFixa = c["PEROPEFIX"].AsCurrency();
         // PERMCP and VLRMCP are the margin for the product, PERMCO and VLRMCO the one for the
         // order. Each comes as a percentage and an amount, and the names differ by one letter.
         i.PercMargemContribPro = c["PERMCP"].AsCurrency();
         i.VlrMargemContribPro = c["VLRMCP"].AsCurrency();
         i.PercMargemContribOrc = c["PERMCO"].AsCurrency();
         i.VlrMargemContribOrc = c["VLRMCO"].AsCurrency();
     }},
    {"CUSMAR", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.CustoMarkup = c["CUSMAR"].AsCurrency(); }},
    {"FILILI, SEQILI, NUMILI",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         TListaPresenteItem& l = *i.ItemListaPresente();
         l.Filial = c["FILILI"].AsString();
         l.Sequen = c["SEQILI"].AsString();
         l.NumeroItem = Inteiro(c["NUMILI"]);
         // The key needs all three columns and reads them back from the fields, so it comes after
         // the assignments.
         l.Chave = TListaPresenteItemHelper::MontaChave(l.Filial, l.Sequen, l.NumeroItem);
     }},
    {"GARANT", [](TOrcamentoItem& i, const TColunasConsulta& c) { i.CobertoPelaGarantia = Logico(c["GARANT"]); }},
};

// What only the plain item reading does.
const TColunaRegistro<TOrcamentoItem> MapaItemSimples[] = {
    {"QTDITE, QTDENT, QTDORI", LeQuantidades},
    {"CODUID", [](TOrcamentoItem& i, const TColunasConsulta& c) { LeCodigo(*i.UsuarioID(), c["CODUID"]); }},
    {"FILORI, TIPORI, NUMORI, ITEORI", LeOrigem},
    {"PROSUG, FLGENC, CONCLU",
     [](TOrcamentoItem& i, const TColunasConsulta& c) {
         // These flags and the other entries of this table are filled only by LeItensOrcamento. A
         // reading that goes through LeItemComum alone leaves them at the item's initial values.
         i.ProdutoSugerido = Logico(c["PROSUG"]);
         i.Encomendado = Logico(c["FLGENC"]);
         i.Concluido = Logico(c["CONCLU"]);
     }},
};

// Shared step for item readings that bring their own query. It leaves quantities, CODUID, origin,
// PROSUG, FLGENC and CONCLU unset, so the caller has to read these itself. The row must hold the
// columns the shared table asks for, including CODFIL, TIPPED and NUMPED.
void LeItemComum(TOrcamentoItem& pItem, const TColunasConsulta& pQuery) {
    LeColunas(pItem, pQuery, MapaItemComum);
}

void LeOrigemInformada(TOrcamentoItem& pItem, const TColunasConsulta& pQuery) {
    // FILORI decides whether an origin is given: with a blank branch Origem() is not touched. The
    // plain table calls LeOrigem directly, without this test.
    if (!Trim(pQuery["FILORI"].Text()).empty())
        LeOrigem(pItem, pQuery);
}

} // namespace orcamentodao

std::string TOrcamentoDAO::CamposOrcamentoSQL() {
    // NUMDAV is the PAF number filled to thirteen characters: "123" comes out as "0000000000123".
    // In Oracle TRIM turns a blank number into null and NVL then supplies '0', so an order without
    // a PAF number gets thirteen zeros instead of null. Any query using this list must give KV_ORC
    // the alias ORC.
    return ListaSQL("ORC", ColunasOrcamento) + ", LPAD(NVL(TRIM(ORC.NUMPED_PAF), '0'), 13, '0') AS NUMDAV";
}

std::unique_ptr<TOrcamento> TOrcamentoDAO::MontaOrcamento(TDbQuery* pQuery, bool pCarregaItens,
                                                          bool pCarregaAlteracoes) {
    // A null query gives a null order; otherwise this form only wraps the query and passes it on.
    // The current row is used, so the caller must have opened the query and checked that it is not
    // empty.
    if (!pQuery)
        return nullptr;
    return MontaOrcamento(TColunasConsulta(*pQuery), pCarregaItens, pCarregaAlteracoes);
}

std::unique_ptr<TOrcamento> TOrcamentoDAO::MontaOrcamento(const TColunasConsulta& pQuery, bool pCarregaItens,
                                                          bool pCarregaAlteracoes, TConsultasReusadas* pReuso) {
    auto orcamento = std::make_unique<TOrcamento>();
    LeColunas(*orcamento, pQuery, MapaOrcamento);
    // The domain record starts invalid; only the signed list below has checks to clear it.
    orcamento->RegistroValido = true;
    // The presence of UID_ORCCODEMP, not its value, marks a row from the wider fiscal select.
    // CamposOrcamentoSQL does not produce it, so LerOrcamento takes the plain route. The two load
    // flags and pReuso act only in this branch: on a plain row, asking for items has no effect.
    if (pQuery.Tem("UID_ORCCODEMP"))
        MontaOrcamentoFiscal(*orcamento, pQuery, pCarregaItens, pCarregaAlteracoes, pReuso);
    return orcamento;
}

// Returns the order with items and payments, or null when there is no header row, in which case
// the other two tables are not queried. pNumPed is bound as received, without trimming or padding,
// so it must come in the stored format.
std::unique_ptr<TOrcamento> TOrcamentoDAO::LerOrcamento(const std::string& pCodFil, TEnumTipoPedido pTipPed,
                                                        const std::string& pNumPed) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + CamposOrcamentoSQL());
        sql.Add("  FROM KV_ORC ORC");
        sql.Add(" WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED");
        // The text is moved to the query before the parameters are set; the other selects of this
        // unit keep the same sequence.
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pCodFil);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipPed));
        sql.SetParam("NUMPED", pNumPed);
    });
    if (q->IsEmpty())
        return nullptr;
    // Both flags are false because items and payments are loaded by the calls below, not while the
    // header is assembled.
    auto orcamento = MontaOrcamento(TColunasConsulta(*q), false, false);
    // The header values are already in the record, so its query can be released before the next
    // ones open.
    q.reset();
    LeItensOrcamento(*orcamento, 0);
    LePagamentosOrcamento(*orcamento);
    return orcamento;
}

// Appends the order's items to its list, sorted by item number. With pNumeroItem 0 the whole order
// is read, while 3 reads item 3 only. Filial, TipoPedido and the order number must already be set,
// as they form the filter. The list is not cleared first, so a second call adds the same items
// again.
void TOrcamentoDAO::LeItensOrcamento(TOrcamento& pOrcamento, int pNumeroItem) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + ListaSQL("IOR", ColunasItemSimples) + ", GRA.SEQUEN AS GRA_SEQUEN");
        sql.Add("  FROM KV_IOR IOR");
        // The join supplies GRA_SEQUEN for the product key. Being an inner join, it returns an
        // item only if KV_GRA has a row with the same FILMAT, CODMAT, CODCOR and CODTAM; without
        // one the item is not loaded.
        sql.Add(" INNER JOIN KV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT");
        sql.Add("                      AND GRA.CODCOR = IOR.CODCOR AND GRA.CODTAM = IOR.CODTAM");
        sql.Add(" WHERE IOR.CODFIL = :codfil AND IOR.TIPPED = :tipped AND IOR.NUMPED = :numped");
        // The second argument includes this condition only for a non-zero item number.
        sql.Add("   AND IOR.NUMITE = :numite", pNumeroItem != 0);
        sql.Add(" ORDER BY IOR.NUMITE");
        sql.MoveToQuery();
        sql.SetParam("codfil", pOrcamento.Filial);
        sql.SetParam("tipped", TEnum::TipoPedidoToStr(pOrcamento.TipoPedido));
        sql.SetParam("numped", pOrcamento.NumeroPedido());
        sql.SetParam("numite", pNumeroItem);
    });
    // Built once and reused for all rows: its fields follow the cursor, so after Next() the same
    // object reads the new row.
    const TColunasConsulta colunas(*q);
    for (; !q->Eof(); q->Next()) {
        auto item = std::make_unique<TOrcamentoItem>(&pOrcamento, true, true);
        // A full item needs both tables: the shared one, then the plain one with quantities, user
        // id, origin and flags.
        LeColunas(*item, colunas, MapaItemComum);
        LeColunas(*item, colunas, MapaItemSimples);
        pOrcamento.Itens()->Add(std::move(item));
    }
}

// Appends the payments of the order, found by the same three key fields as the items, so the
// header has to be filled first. An order without payments leaves the list unchanged.
void TOrcamentoDAO::LePagamentosOrcamento(TOrcamento& pOrcamento) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + ListaSQL("RDV", ColunasPagamento));
        sql.Add("  FROM KV_RDV RDV");
        sql.Add(" WHERE RDV.CODFIL = :CODFIL AND RDV.TIPPED = :TIPPED AND RDV.NUMPED = :NUMPED");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pOrcamento.Filial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pOrcamento.TipoPedido));
        sql.SetParam("NUMPED", pOrcamento.NumeroPedido());
    });
    const TColunasConsulta c(*q);
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<TOrcamentoPagamento>(&pOrcamento);
        p->TipoDeRecebimento = TEnum::RecebimentoOrcFromStr(c["TIPRDV"].AsString());
        p->DataDeVencimento = c["DATVEN"].AsDateTime();
        p->DataDePagamento = c["DATPAG"].AsDateTime();
        p->ValorDocumento = c["VLRDOC"].AsCurrency();
        p->NumeroDeParcelas = c["QTDPAR"].AsCurrency();
        p->ValorJuros = c["VLRJUR"].AsCurrency();
        p->NumeroDeAutorizacao = Inteiro(c["NUMAUT"]);
        p->NumeroDoComprovanteDeVenda = Inteiro(c["NUMCPV"]);
        p->NumeroCartao = c["NUMCAR"].AsString();
        p->CodigoExternoCartao = c["EXTCAR"].AsString();
        p->ValidadeCartao = c["VLDCAR"].AsString();
        p->NossoNumeroBoleto = c["NOSNUM"].AsString();
        p->CodigoDaNacionalidadeDoEmissor = c["CODNAC"].AsString();
        p->CodigoDoBancoEmissor = c["BANEMI"].AsString();
        p->CidadeDoTitular = c["CIDTIT"].AsString();
        p->EnderecoDoTitular = c["ENDTIT"].AsString();
        p->CepDoTitular = c["CEPTIT"].AsString();
        p->EstadoDoTitular = c["ESTTIT"].AsString();
        p->NumeroDaTransacao = c["NUMTRN"].AsString();
        p->CodigoDeIdentificacaoDaTransacao = c["ID_TRN"].AsString();
        // The list takes ownership, so p is empty after this line; each row makes a new object.
        pOrcamento.Pagamentos()->Add(std::move(p));
    }
}
