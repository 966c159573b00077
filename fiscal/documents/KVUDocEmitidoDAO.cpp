/*
 * Turns one wide joined row of a sales document into a tree of domain objects, with name lookup on
 * columns and tables that pair each column with a setter. A load by fiscal number first finds the
 * branch and sequence, then goes the same way as a load by key: options are stored in members, the
 * header query runs, and its row is mapped. The identification is read first because later steps
 * test the model and use the key. A full load then adds partner, addresses, freight, linked
 * records and taxes, while items and bonuses follow their own options. The option members are
 * shared state, so they must be set before the internal query method is called.
 */
#include "fiscal/documents/KVUDocEmitidoDAO.h"

#include "fiscal/dataaccess/KVUBonusDAO.h"
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUDeclaracaoImportacaoDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO_campos.h"
#include "fiscal/documents/KVURecebimentoDAO.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/taxrecords/KVUImpostosFilial.h"
#include "shared/taxrecords/KVUImpostosUF.h"

namespace docemitidodao {

namespace {

// Folds ASCII letters only: 'N' is 78, so 78 - 65 + 97 gives 110, 'n'. Other bytes, accented ones
// included, pass unchanged and the locale plays no part. The hash and the comparison below both go
// through it, which keeps them consistent.
char Minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Must agree with TNomeIgual: names that compare equal have to hash equal, or a lookup would
// search the wrong bucket. With both folding case, "MODNOT" asked for in code finds the column the
// select calls modnot.
size_t TCampos::TNomeHash::operator()(std::string_view pNome) const noexcept {
    // FNV-1a over the lower-cased bytes.
    size_t h = 14695981039346656037ull;
    for (char c : pNome) {
        // The cast keeps a byte of 128 or more from being sign-extended where char is signed,
        // which would flip the upper bits of the hash as well.
        h ^= static_cast<unsigned char>(Minuscula(c));
        // The product overflows by design; unsigned arithmetic simply wraps around.
        h *= 1099511628211ull;
    }
    return h;
}

// Comparing the lengths first also keeps the loop in bounds, since it indexes b with positions
// taken from a.
bool TCampos::TNomeIgual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Minuscula(a[i]) != Minuscula(b[i]))
            return false;
    return true;
}

// Indexes the query's columns once, so that mapping a row doesn't scan the column list for each
// field. What is stored are addresses of the query's own field objects: the query must outlive
// this object, and ConsultaInterna relies on the same objects giving the new row's values after
// Next.
TCampos::TCampos(TDbQuery& pQuery) {
    for (int i = 0; i < pQuery.FieldCount(); ++i) {
        const TDbField& f = pQuery.Fields(i);
        FCampos.emplace(f.FieldName(), &f);
    }
}

// A name that isn't in the result set raises an error carrying that name instead of giving an
// empty value, so a column dropped from the select shows up at the first read.
const TDbField& TCampos::operator()(std::string_view pNome) const {
    const auto it = FCampos.find(pNome);
    if (it == FCampos.end())
        throw EDbError("Campo '" + std::string(pNome) + "' não encontrado");
    return *it->second;
}

// For numbers kept in text columns, where blanks may surround the digits or fill the whole column:
// "   123" gives 123, while an empty or all-blank text gives 0. A result of 0 therefore doesn't
// tell a missing number from a stored zero.
int InteiroDoTexto(const std::string& pTexto) {
    const std::string t = Trim(pTexto);
    return t.empty() ? 0 : StrToInt(t);
}

} // namespace docemitidodao

using namespace docemitidodao;

namespace {

// The header statement: KV_VEN with its customer, branch, series, plan, business unit and salesman (inner), and
// price table, addresses, carrier, cities, countries, species, credit data and invoice (left). The address tables
// key their branch as FILEND.
constexpr const char* kSelectCabecalho =
    "SELECT ven.codfil, ven.sequen, ven.numecf, ven.codser, ven.numnot, ven.serext, ven.chavea, ven.flgest, "
    "coalesce(ven.modnot,to_char(ser.modnot)) as modnot, "
    "ven.atu_em, ven.dathor, ven.datsai, ven.propgt, ven.datfis, "
    "ven.basubs, ven.substt, ven.descon, ven.percom, ven.perent, ven.retido, ven.vlrcfi, ven.funrur, ven.outtax, "
    "ven.cmsind, ven.basicm, ven.vlricm, ven.vlrpis, ven.basiss, ven.vlriss, ven.vlrcsl, ven.basirr, ven.vlrirr, "
    "ven.bas_st_com, ven.vlr_st_com, ven.desrat, ven.desicm, ven.vlrsad, ven.vlribp, ven.vlrflx, ven.vlribpfed, "
    "ven.vlribpest, ven.vlribpmun, ven.vlradu, "
    "ven.qtdren, ven.nroimp, ven.pramed, ven.signat, ven.codnsu, "
    "ven.flgtip, ven.tipnot, ven.comsob, ven.tiptro, ven.flgnfe, ven.codcrt, ven.dettip, ven.orican, ven.tipesp, "
    "ven.impest, ven.vernfe, ven.tipimp, "
    "ven.autent, ven.consfi, ven.export, ven.vincul, ven.ufloja, ven.imprim, ven.avista, ven.titavu, ven.flgext, "
    "ven.recibo, "
    "ven.observ, ven.docnfp, ven.codavu, ven.assina, ven.datstr, ven.obsfis, ven.notman, ven.motcan, ven.chvibp, "
    "ven.fonibp, ven.docimp, "
    "ven.filcli, ven.codcli, cli.isento, cli.simple, coalesce(efat.insest,cli.insest) as insest, cli.tipdoc, "
    "cli.flgtip as cli_flgtip, coalesce(efat.numdoc,cli.numdoc) as numdoc, cli.nomcli, cli.ultnom, cli.sufram, "
    "case when cli.flgtip = 0 then spc.e_mail else cli.e_mcon end as e_mail, cli.codpai, "
    "ven.filpgt, ven.codpgt, pla.despgt, ven.filpre, ven.codpre, tpr.despre, "
    "ven.indfre, ven.emides, ven.numcon, ven.vlrfre, ven.vlrseg, ven.plafre, ven.uf_fre, "
    "tra.cod_rntc as tra_codrntc, ven.filtra, ven.codtra, ven.codfre, ven.pesbru, ven.pesliq, ven.numvol, "
    "ven.marcas, ven.especi, desp.especi as desp_especi, "
    "ven.filcob, ven.endcob, ven.filent, ven.endent, ven.filfat, ven.endfat, "
    "eent.endere as eent_endere, eent.numero as eent_numero, eent.comple as eent_comple, "
    "eent.bairro as eent_bairro, eent.codcep as eent_codcep, eent.codlog as eent_codlog, "
    "eent.codpai as eent_codpai, eent.codddd as eent_codddd, eent.numfon as eent_numfon, "
    "eent.nomcid as eent_nomcid, eent.sigest as eent_sigest, eent.numdoc as eent_numdoc, "
    "coalesce(eent.codibg, ment.codibg) as ment_codibg, pent.despai as pent_despai, "
    "efat.endere as efat_endere, efat.numero as efat_numero, efat.comple as efat_comple, "
    "efat.bairro as efat_bairro, efat.codcep as efat_codcep, efat.codlog as efat_codlog, "
    "efat.codpai as efat_codpai, efat.codddd as efat_codddd, efat.numfon as efat_numfon, "
    "efat.nomcid as efat_nomcid, efat.sigest as efat_sigest, efat.numdoc as efat_numdoc, "
    "efat.insmun as efat_insmun, coalesce(efat.codibg, mfat.codibg) as mfat_codibg, pfat.despai as pfat_despai, "
    "cast((select min(log.tiplog) from KV_LOG log where log.codcep = efat.codcep||efat.codlog) as varchar(15)) "
    "as efat_tiplog, "
    "ven.codctr, ctr.desctr, ven.filcta, ven.seqcta, ven.tipcta, ven.seqfat, fat.numecf as fat_numecf, "
    "fat.codser as fat_codser, fat.numnot as fat_numnot, ven.codfin, ven.filagc, ven.seqagc, ven.filest, "
    "ven.seqest, ven.ecfest, ven.filori, ven.seqori, ven.codnat, ven.coddev, ven.filusu, ven.codusu, ven.filven, "
    "ven.codven, vdd.nomusu as nomvdd, ven.filgui, ven.codgui, ven.coduid, ven.filvdp, ven.codvdp, "
    "fil.ufloja as fil_ufloja "
    "FROM KV_VEN ven "
    "inner join KV_CLI cli on cli.filcli = ven.filcli and cli.codcli = ven.codcli "
    "inner join TD_FIL fil on fil.codfil = ven.codfil "
    "inner join TD_SER ser on ser.codser = ven.codser "
    "inner join KV_PLA pla on ven.filpgt = pla.filpgt and ven.codpgt = pla.codpgt "
    "inner join TD_CTR ctr on ven.codctr = ctr.codtab "
    "inner join KV_USU vdd on vdd.filusu = ven.filven and vdd.codusu = ven.codven "
    "left join KV_TPR tpr on ven.filpre = tpr.codfil and ven.codpre = tpr.codpre "
    "left join KV_END eent on eent.filcli = ven.filcli and eent.codcli = ven.codcli and eent.filend = ven.filent "
    "and eent.numend = ven.endent "
    "left join KV_CLI tra on tra.filcli = ven.filtra and tra.codcli = ven.codtra "
    "left join KV_MUN ment on ment.codigo = eent.codcid "
    "left join TD_PAI pent on pent.codpai = eent.codpai "
    "left join KV_END efat on efat.filcli = ven.filcli and efat.codcli = ven.codcli and efat.filend = ven.filfat "
    "and efat.numend = ven.endfat "
    "left join KV_MUN mfat on mfat.codigo = efat.codcid "
    "left join TD_PAI pfat on pfat.codpai = efat.codpai "
    "left join TD_ESP desp on desp.codtab = ven.especi "
    "left join KV_SPC spc on spc.filcli = cli.filcli and spc.codcli = cli.codcli "
    "left join KV_VEN fat on fat.codfil = ven.filfat and fat.sequen = ven.seqfat "
    "cross join KV_CFG cfg ";

using D = TDocEmitido;
using F = const TDbField&;

// Exactly an upper-case "T" is true; an empty text, "F" or "t" all give false.
bool ComT(F f) {
    return f.AsString() == "T";
}

// Step 2: the identification, read in every load.
const TLeitura<D> kIdentificacao[] = {
    {"CODFIL", [](D& d, F f) { d.Filial = f.AsString(); }},
    {"SEQUEN", [](D& d, F f) { d.Sequen = f.AsString(); }},
    {"NUMECF", [](D& d, F f) { d.NumeroECF = f.AsString(); }},
    {"CODSER", [](D& d, F f) { d.SerieInterna = f.AsString(); }},
    {"NUMNOT", [](D& d, F f) { d.Documento = InteiroDoTexto(f.AsString()); }},
    {"SEREXT", [](D& d, F f) { d.SerieFiscal = f.AsString(); }},
    {"CHAVEA", [](D& d, F f) { d.ChaveAutorizacao = f.AsString(); }},
    {"FLGEST", [](D& d, F f) { d.Situacao = TEnum::SituacaoDocEmitidoFromStr(f.AsString()); }},
    {"MODNOT", [](D& d, F f) { d.Modelo = TEnum::ModeloDocumentoFromCodigo(f.AsString()); }},
};

// The rest of the header of a full load, by kind, in the order of the mapping.
const TLeitura<D> kDatas[] = {
    {"ATU_EM", [](D& d, F f) { d.AtualizadoEm = f.AsDateTime(); }},
    {"DATHOR", [](D& d, F f) { d.DataHora = f.AsDateTime(); }},
    {"DATSAI", [](D& d, F f) { d.DataSaida = f.AsDateTime(); }},
    {"PROPGT", [](D& d, F f) { d.DataProximoVenc = f.AsDateTime(); }},
    {"DATFIS", [](D& d, F f) { d.DataFiscal = f.AsDateTime(); }},
};

// An entry works only if its column is in kSelectCabecalho, so a new value needs a change in both
// places. The setters don't depend on one another, and their order carries no meaning for the
// result.
const TLeitura<D> kValores[] = {
    {"BASUBS", [](D& d, F f) { d.BaseST = f.AsCurrency(); }},
    {"SUBSTT", [](D& d, F f) { d.ValorST = f.AsCurrency(); }},
    {"DESCON", [](D& d, F f) { d.PercDescAcresc = f.AsCurrency(); }},
    {"PERCOM", [](D& d, F f) { d.ComissaoParcelas = f.AsCurrency(); }},
    {"PERENT", [](D& d, F f) { d.ComissaoEntrada = f.AsCurrency(); }},
    {"RETIDO", [](D& d, F f) { d.ValorImpostoRetido = f.AsCurrency(); }},
    {"VLRCFI", [](D& d, F f) { d.ValorCOFINSRetido = f.AsCurrency(); }},
    {"FUNRUR", [](D& d, F f) { d.ValorFunRural = f.AsCurrency(); }},
    {"OUTTAX", [](D& d, F f) { d.ValorOutrasTaxas = f.AsCurrency(); }},
    {"CMSIND", [](D& d, F f) { d.ComissaoIndicador = f.AsCurrency(); }},
    {"BASICM", [](D& d, F f) { d.BaseICMS = f.AsCurrency(); }},
    {"VLRICM", [](D& d, F f) { d.ValorICMS = f.AsCurrency(); }},
    {"VLRPIS", [](D& d, F f) { d.ValorPISRetido = f.AsCurrency(); }},
    {"BASISS", [](D& d, F f) { d.BaseISS = f.AsCurrency(); }},
    {"VLRISS", [](D& d, F f) { d.ValorISS = f.AsCurrency(); }},
    {"VLRCSL", [](D& d, F f) { d.ValorCSLLRetido = f.AsCurrency(); }},
    {"BASIRR", [](D& d, F f) { d.BaseIRR = f.AsCurrency(); }},
    {"VLRIRR", [](D& d, F f) { d.ValorIRR = f.AsCurrency(); }},
    {"BAS_ST_COM", [](D& d, F f) { d.BaseStCompra = f.AsCurrency(); }},
    {"VLR_ST_COM", [](D& d, F f) { d.ValorStCompra = f.AsCurrency(); }},
    {"DESRAT", [](D& d, F f) { d.DescAcrescRateado = f.AsCurrency(); }},
    {"DESICM", [](D& d, F f) { d.ValorIsencaoICMS = f.AsCurrency(); }},
    {"VLRSAD", [](D& d, F f) { d.ValorServicoAdicional = f.AsCurrency(); }},
    {"VLRIBP", [](D& d, F f) { d.ImpostosTotais = f.AsCurrency(); }},
    {"VLRFLX", [](D& d, F f) { d.ValorJurosFlex = f.AsCurrency(); }},
    {"VLRIBPFED", [](D& d, F f) { d.ImpostosFederais = f.AsCurrency(); }},
    {"VLRIBPEST", [](D& d, F f) { d.ImpostosEstaduais = f.AsCurrency(); }},
    {"VLRIBPMUN", [](D& d, F f) { d.ImpostosMunicipais = f.AsCurrency(); }},
    {"VLRADU", [](D& d, F f) { d.ValorDespesasAduaneiras = f.AsCurrency(); }},
};

// These columns are read directly as integers, unlike NUMNOT in the identification, which is read
// as text and goes through InteiroDoTexto.
const TLeitura<D> kInteiros[] = {
    {"QTDREN", [](D& d, F f) { d.QtdRenegociacao = f.AsInteger(); }},
    {"NROIMP", [](D& d, F f) { d.NrImpressoes = f.AsInteger(); }},
    {"PRAMED", [](D& d, F f) { d.PrazoMedio = f.AsInteger(); }},
    {"SIGNAT", [](D& d, F f) { d.SigNat = f.AsInteger(); }},
    {"CODNSU", [](D& d, F f) { d.CodigoNSU = f.AsInteger(); }},
};

// The conversion follows how the code is read: FLGTIP, COMSOB and CODCRT as integers, the others
// as text. FLGTIP is the document's own column; the customer's column of the same name is selected
// as CLI_FLGTIP and goes to the partner. FLGEST is also in kIdentificacao with the same
// conversion, so a change to one entry belongs in the other too.
const TLeitura<D> kEnumeracoes[] = {
    {"FLGEST", [](D& d, F f) { d.Situacao = TEnum::SituacaoDocEmitidoFromStr(f.AsString()); }},
    {"FLGTIP", [](D& d, F f) { d.TipoPessoa = TEnum::TipoParceiroFromInt(f.AsInteger()); }},
    {"TIPNOT", [](D& d, F f) { d.TipoNota = TEnum::TipoNotaFromStr(f.AsString()); }},
    {"COMSOB", [](D& d, F f) { d.ComissaoSobre = TEnum::ComisaoSobrefromInt(f.AsInteger()); }},
    {"TIPTRO", [](D& d, F f) { d.TipoVenda = TEnum::TipoVendaFromStr(f.AsString()); }},
    {"FLGNFE", [](D& d, F f) { d.FlagNfe = TEnum::FlagNfeFromStr(f.AsString()); }},
    {"CODCRT", [](D& d, F f) { d.RegimeTributario = TEnum::RegimeTributarioFromInt(f.AsInteger()); }},
    {"DETTIP", [](D& d, F f) { d.DetTipoParceiro = TEnum::DetTipoParceiroFromStr(f.AsString()); }},
    {"ORICAN", [](D& d, F f) { d.OrigemCancelamento = TEnum::OrigemCancelamentoFromStr(f.AsString()); }},
    {"TIPESP", [](D& d, F f) { d.TipoNFEspecial = TEnum::TipoNfEspecialFromStr(f.AsString()); }},
    {"IMPEST", [](D& d, F f) { d.SituacaoImpEst = TEnum::SitImpressaoEstornoFromStr(f.AsString()); }},
    {"VERNFE", [](D& d, F f) { d.VersaoSchema = TEnum::VersaoNfeFromStr(f.AsString()); }},
    {"TIPIMP", [](D& d, F f) { d.TipoDocumentoImportacao = TEnum::TipoDocumentoImportacaoFromStr(f.AsString()); }},
};

// UFLOJA is the document's T flag, not a state code. The branch's state comes from a column of the
// same name in TD_FIL, selected as FIL_UFLOJA, and that one picks the tax records.
const TLeitura<D> kFlags[] = {
    {"AUTENT", [](D& d, F f) { d.Autenticada = ComT(f); }},
    {"CONSFI", [](D& d, F f) { d.ConsumidorFinal = ComT(f); }},
    {"EXPORT", [](D& d, F f) { d.Exportada = ComT(f); }},
    {"VINCUL", [](D& d, F f) { d.Vinculada = ComT(f); }},
    {"UFLOJA", [](D& d, F f) { d.InternoDoEstado = ComT(f); }},
    {"IMPRIM", [](D& d, F f) { d.Imprim = ComT(f); }},
    {"AVISTA", [](D& d, F f) { d.AVista = ComT(f); }},
    {"TITAVU", [](D& d, F f) { d.TituloAvulso = ComT(f); }},
    {"FLGEXT", [](D& d, F f) { d.Externa = ComT(f); }},
    {"RECIBO", [](D& d, F f) { d.Recibo = ComT(f); }},
};

// Copied as text with no conversion, including columns such as DATSTR and NOTMAN, so blanks and
// leading zeros stay as the field delivers them.
const TLeitura<D> kTextos[] = {
    {"OBSERV", [](D& d, F f) { d.Observacao = f.AsString(); }},
    {"DOCNFP", [](D& d, F f) { d.DocumentoParticipante = f.AsString(); }},
    {"CODAVU", [](D& d, F f) { d.CodigoTituloAvulso = f.AsString(); }},
    {"ASSINA", [](D& d, F f) { d.Assinatura = f.AsString(); }},
    {"DATSTR", [](D& d, F f) { d.DataStr = f.AsString(); }},
    {"OBSFIS", [](D& d, F f) { d.ObservacaoFiscal = f.AsString(); }},
    {"NOTMAN", [](D& d, F f) { d.NrNotaManual = f.AsString(); }},
    {"MOTCAN", [](D& d, F f) { d.MotivoCancelamento = f.AsString(); }},
    {"CHVIBP", [](D& d, F f) { d.ChaveIBPT = f.AsString(); }},
    {"FONIBP", [](D& d, F f) { d.FonteIBPT = f.AsString(); }},
    {"DOCIMP", [](D& d, F f) { d.NumeroDocumentoImportacao = f.AsString(); }},
};

using P = TParceiro;
// Some of these values are already decided in the select. INSEST and NUMDOC take the invoicing
// address's value and fall back to the customer's when that is null; E_MAIL comes from KV_SPC when
// the customer's flgtip is 0 and from e_mcon otherwise. The partner can thus differ from the plain
// customer record.
const TLeitura<P> kParticipante[] = {
    {"ISENTO", [](P& p, F f) { p.Isento = ComT(f); }},
    {"SIMPLE",
     [](P& p, F f) {
         // The column holds only a yes or no, so everything but "T" ends up as the normal regime.
         p.RegimeTributario =
             ComT(f) ? TEnumRegimeTributario::rtSimplesNacional : TEnumRegimeTributario::rtRegimeNormal;
     }},
    {"INSEST", [](P& p, F f) { p.InscricaoEstadual = f.AsString(); }},
    {"TIPDOC", [](P& p, F f) { p.TipoDocumento = f.AsString(); }},
    {"CLI_FLGTIP", [](P& p, F f) { p.TipoPessoa = TEnum::TipoParceiroFromInt(f.AsInteger()); }},
    {"NUMDOC", [](P& p, F f) { p.Documento = f.AsString(); }},
    {"NOMCLI", [](P& p, F f) { p.RazaoSocial = f.AsString(); }},
    {"ULTNOM", [](P& p, F f) { p.NomeFantasia = f.AsString(); }},
    {"SUFRAM", [](P& p, F f) { p.Sufram = f.AsString(); }},
    {"E_MAIL", [](P& p, F f) { p.eMail = f.AsString(); }},
    {"CODPAI", [](P& p, F f) { p.CodigoPais = InteiroDoTexto(f.AsString()); }},
};

// Builds the whole freight branch for each full load, with vehicle, carrier, policy and one
// volume. A document without a carrier still gets a carrier object, so a non-null pointer doesn't
// show that there is one.
std::unique_ptr<TFrete> NovoFrete(const TCampos& c) {
    auto frete = std::make_unique<TFrete>();
    const std::string indfre = c.Texto("INDFRE");
    // INDFRE decides whenever it is filled, and EMIDES is then not looked at. With INDFRE empty,
    // EMIDES "F" gives tfEmitente, and any other value, an empty one included, gives
    // tfDestinatario.
    if (!indfre.empty())
        frete->FreteModalidade = TEnum::ModalidadeFreteFromStr(indfre);
    else
        frete->FreteModalidade =
            c.Texto("EMIDES") == "F" ? TEnumModalidadeFrete::tfEmitente : TEnumModalidadeFrete::tfDestinatario;
    frete->ConhecimentoFrete = c.Texto("NUMCON");
    frete->ValorFrete = c.Valor("VLRFRE");
    frete->ValorSeguro = c.Valor("VLRSEG");
    frete->Veiculo = std::make_unique<KVUFrete::TVeiculo>();
    frete->Veiculo->Placa = c.Texto("PLAFRE");
    frete->Veiculo->UF = c.Texto("UF_FRE");
    // The registration hangs on the vehicle here, but its column comes from the carrier's row in
    // KV_CLI, joined by FILTRA and CODTRA.
    frete->Veiculo->RNTC = c.Texto("TRA_CODRNTC");
    frete->Transportador = std::make_unique<TParceiro>(c.Texto("FILTRA") + c.Texto("CODTRA"));
    // The constructor gets the code as text for the object's key, and Codigo then gets the same
    // column as a number. The species below follows the same pattern.
    frete->Politica = std::make_unique<TPoliticaFrete>(c.Texto("CODFRE"));
    frete->Politica->Codigo = c.Inteiro("CODFRE");
    // The header has one set of weight, count and marking columns, so the list gets exactly one
    // volume. It is filled first because the move into the list leaves this pointer empty.
    auto volume = std::make_unique<TVolume>();
    volume->PesoBruto = c.Valor("PESBRU");
    volume->PesoLiquido = c.Valor("PESLIQ");
    volume->Quantidade = c.Inteiro("NUMVOL");
    volume->Marca = c.Texto("MARCAS");
    volume->Especie = std::make_unique<TEspecie>(c.Texto("ESPECI"));
    volume->Especie->Codigo = c.Inteiro("ESPECI");
    volume->Especie->Descricao = c.Texto("DESP_ESPECI");
    frete->VolumeList.Add(std::move(volume));
    return frete;
}

// The delivery (EENT_) or invoicing (EFAT_) address; the invoicing one also has its municipal registration and
// street type.
std::unique_ptr<TEndereco> NovoEndereco(const TCampos& c, const char* pFilial, const char* pNumero,
                                        const std::string& pPrefixo, const char* pMunicipio, const char* pPais) {
    // The identity joins branch and number with no separator, as for the other linked objects
    // here: "01" and "3" give "013".
    auto e = std::make_unique<TEndereco>(c.Texto(pFilial) + c.Texto(pNumero));
    // Builds the alias from prefix and column: "EENT_" and "ENDERE" make "EENT_ENDERE". Each alias
    // in the select must keep this form for both addresses.
    const auto col = [&](const char* pNome) { return pPrefixo + pNome; };
    e->FilCli = c.Texto("FILCLI");
    e->CodCli = c.Texto("CODCLI");
    e->CodFil = c.Texto(pFilial);
    e->NumEnd = c.Inteiro(pNumero);
    e->Documento = c.Texto(col("NUMDOC"));
    e->SiglaUF = c.Texto(col("SIGEST"));
    e->Logradouro = c.Texto(col("ENDERE"));
    e->Numero = c.Texto(col("NUMERO"));
    e->Comple = c.Texto(col("COMPLE"));
    e->Bairro = c.Texto(col("BAIRRO"));
    // The municipality code and the country name have aliases outside the prefix scheme,
    // MENT_CODIBG and PENT_DESPAI for delivery, so the caller passes them in full. The code is the
    // address's own, or the municipality table's when that is null.
    e->CodIbg = c(pMunicipio).AsInt64();
    e->Cidade = c.Texto(col("NOMCID"));
    // The two texts are joined before the conversion: "01310" and "100" make "01310100", stored as
    // 1310100. The leading zero is gone from the number, so whoever prints it has to pad it again.
    e->CEP = InteiroDoTexto(c.Texto(col("CODCEP")) + c.Texto(col("CODLOG")));
    e->CodPai = InteiroDoTexto(c.Texto(col("CODPAI")));
    e->Pais = c.Texto(pPais);
    e->SetDDD(c.Texto(col("CODDDD")));
    e->SetTelefone(c.Texto(col("NUMFON")));
    // Only the invoicing address has these two columns in the select; asking for them with the
    // delivery prefix would name columns that don't exist.
    if (pPrefixo == "EFAT_") {
        e->InsMun = c.Texto("EFAT_INSMUN");
        e->TipoLogradouro = c.Texto("EFAT_TIPLOG");
    }
    return e;
}

// The recipient, from the partner and the invoicing address already built.
std::unique_ptr<TDestinatario> NovoDestinatario(const TParceiro& p, const TEndereco& fat) {
    auto r = std::make_unique<TDestinatario>();
    // Identity data comes from the partner, location data from the address. The document number
    // still fits the address, because the partner's NUMDOC already prefers the one of the
    // invoicing address.
    r->Documento = p.Documento;
    r->Nome = p.RazaoSocial;
    r->Logradouro = fat.Logradouro;
    r->Numero = fat.Numero;
    r->Complemento = fat.Comple;
    r->Bairro = fat.Bairro;
    // Narrowed from 64 bits to int, so the code has to fit the int range.
    r->CodigoMunicipio = static_cast<int>(fat.CodIbg);
    r->NomeMunicipio = fat.Cidade;
    r->SiglaUF = fat.SiglaUF;
    r->CEP = fat.CEP;
    // An empty country column has become 0 through InteiroDoTexto, and the test at the end treats
    // 0 like 1058. A code such as 249 marks the customer as foreign.
    r->CodigoPais = fat.CodPai;
    r->NomePais = fat.Pais;
    r->InsMun = fat.InsMun;
    r->TipoLogradouro = fat.TipoLogradouro;
    // Area code and number are joined with nothing between them.
    r->Telefone = fat.DDD() + fat.Telefone();
    r->InscricaoEstadual = p.InscricaoEstadual;
    r->Suframa = p.Sufram;
    r->Email = p.eMail;
    // 1058 is Brazil; no country counts as domestic.
    r->ClienteEstrangeiro = fat.CodPai >= 1 && fat.CodPai != 1058;
    return r;
}

// Makes a reference that carries just the key of another document; nothing is loaded for it here.
// It is created even when both columns are empty, so callers should look at Filial and Sequen, not
// at the pointer, to learn whether a link exists.
std::unique_ptr<TDocEmitido> DocumentoDe(const TCampos& c, const char* pFilial, const char* pSequen) {
    auto d = std::make_unique<TDocEmitido>(Variant(c.Texto(pFilial) + c.Texto(pSequen)));
    d->Filial = c.Texto(pFilial);
    d->Sequen = c.Texto(pSequen);
    return d;
}

// The linked records of the mapping, in its order; instalments when asked for.
void LeVinculos(TDocEmitido& d, const TCampos& c, TLojaneUtilDAO& pUtil) {
    // Ownership passes to the document first, and the description is then set through the
    // document's member. The reverse order would go through a member that doesn't hold the new
    // object yet.
    d.AssumeUnidadeDeNegocios(std::make_unique<TUnidadeDeNegocio>(c.Texto("CODCTR")));
    d.UnidadeDeNegocios->Descricao = c.Texto("DESCTR");
    d.Conta = std::make_unique<TConta>(c.Texto("FILCTA") + c.Texto("SEQCTA"));
    d.Conta->Filial = c.Texto("FILCTA");
    d.Conta->Sequencia = c.Texto("SEQCTA");
    d.Conta->Tipo = TEnum::TipoContaFromStr(c.Texto("TIPCTA"));
    // FILFAT serves two joins: with SEQFAT it finds the invoice in KV_VEN, and with ENDFAT it is
    // part of the invoicing address's key. The number and series below come from the invoice's own
    // row through the left join.
    d.Fatura = DocumentoDe(c, "FILFAT", "SEQFAT");
    d.Fatura->NumeroECF = c.Texto("FAT_NUMECF");
    d.Fatura->SerieInterna = c.Texto("FAT_CODSER");
    d.Fatura->Documento = InteiroDoTexto(c.Texto("FAT_NUMNOT"));
    d.FinanceiroDom = std::make_unique<TFinanceiroDom>(c.Texto("CODFIN"));
    d.FinanceiroDom->Codigo = InteiroDoTexto(c.Texto("CODFIN"));
    d.CompromissoRepetitivo = std::make_unique<TCompromissoRepetitivo>(c.Texto("FILAGC") + c.Texto("SEQAGC"));
    d.CompromissoRepetitivo->Filial = c.Texto("FILAGC");
    d.CompromissoRepetitivo->Sequen = c.Texto("SEQAGC");
    // The reversal document gets its ECF number from a column of this document, not from a join,
    // and the origin document below gets its key alone.
    d.NFEstorno = DocumentoDe(c, "FILEST", "SEQEST");
    d.NFEstorno->NumeroECF = c.Texto("ECFEST");
    d.NFOrigem = DocumentoDe(c, "FILORI", "SEQORI");
    // These two are looked up through the utility DAO by numeric code, since the header select
    // brings only the codes and not their descriptions.
    d.NaturezaFiscal = pUtil.DadosNatureza(c.Inteiro("CODNAT"));
    d.MotivoDevolucao = pUtil.DadosMotivoDevolucao(c.Inteiro("CODDEV"));
    d.AssumeUsuario(std::make_unique<TUsuario>(c.Texto("FILUSU") + c.Texto("CODUSU")));
    // Of the users linked here only the salesman has a name, taken from the KV_USU join; the
    // others carry just their key.
    d.AssumeVendedor(std::make_unique<TUsuario>(c.Texto("FILVEN") + c.Texto("CODVEN")));
    d.Vendedor->Nome = c.Texto("NOMVDD");
    d.AssumeIndicador(std::make_unique<TParceiro>(c.Texto("FILGUI") + c.Texto("CODGUI")));
    d.UsuarioID = std::make_unique<TUsuarioID>(c.Texto("CODUID"));
    d.UsuarioID->Codigo = c.Inteiro("CODUID");
    d.VendedorPrincipal = std::make_unique<TUsuario>(c.Texto("FILVDP") + c.Texto("CODVDP"));
}

} // namespace

TDocEmitidoDAO::TDocEmitidoDAO(TConexaoLojaneBancoDAO* pDB)
    : TLojaneDAO(pDB), FBonusDAO(TFabricaLojaneDAO::GetBonusDAO(pDB)) {}

// Defined here and not in the header because the unique_ptr members hold types the header only
// forward-declares, and deleting them needs the full definitions included above.
TDocEmitidoDAO::~TDocEmitidoDAO() = default;

// The pointer returned is borrowed: this object keeps ownership, and a later call of the setter
// destroys the DAO it points to. The same holds for the two getters below.
TDeclaracaoImportacaoDAO* TDocEmitidoDAO::DeclaracaoImportacaoDAO() const {
    if (!FDeclaracaoImportacaoDAO)
        throw TKorvelException(
            "Propriedade DeclaracaoImportacaoDAO não configurada para o objeto da classe TDocEmitidoDAO.");
    return FDeclaracaoImportacaoDAO.get();
}

TRecebimentoDAO* TDocEmitidoDAO::RecebimentoDAO() const {
    if (!FRecebimentoDAO)
        throw TKorvelException("Propriedade RecebimentoDAO não configurada para o objeto da classe TDocEmitidoDAO.");
    return FRecebimentoDAO.get();
}

TBonusDAO* TDocEmitidoDAO::BonusDAO() const {
    if (!FBonusDAO)
        throw TKorvelException("Propriedade BonusDAO não configurada para o objeto da classe TDocEmitidoDAO.");
    return FBonusDAO.get();
}

// Takes ownership and destroys the DAO held before. Passing null leaves the property unset, and
// its getter throws again.
void TDocEmitidoDAO::SetDeclaracaoImportacaoDAO(std::unique_ptr<TDeclaracaoImportacaoDAO> Value) {
    FDeclaracaoImportacaoDAO = std::move(Value);
}

void TDocEmitidoDAO::SetRecebimentoDAO(std::unique_ptr<TRecebimentoDAO> Value) {
    FRecebimentoDAO = std::move(Value);
}

// Replaces the DAO made in the constructor, which is destroyed here.
void TDocEmitidoDAO::SetBonusDAO(std::unique_ptr<TBonusDAO> Value) {
    FBonusDAO = std::move(Value);
}

TLojaneUtilDAO* TDocEmitidoDAO::Util() const {
    return GetLojaneUtilDAO(Controlador);
}

// Works in two queries: a small one turns the fiscal number into branch and sequence, then the
// overload by key does the real load. Mapping thus lives in one place for both ways in.
std::unique_ptr<TDocEmitido> TDocEmitidoDAO::CarregaDocumentoEmitido(
    const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser, const std::string& pNumNot,
    int pCntro, bool pDocumentoResumido, bool pCarregaRecebimentos, bool pCarregaItens, bool pCarregaBonus) {
    // Steps 1 to 3.
    FDocumentoResumido = pDocumentoResumido;
    FCarregaRecebimentos = pCarregaRecebimentos;
    FCarregaItens = pCarregaItens;
    FCarregaBonus = pCarregaBonus;
    // Declared outside the block so that the key outlives the first query, which is released
    // before the wide one is opened.
    std::string codfil, sequen;
    {
        auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
            sql.Add("SELECT ven.codfil, ven.sequen FROM KV_VEN ven WHERE ven.codfil = :codfil AND ven.numecf = "
                    ":numecf AND ven.codser = :codser AND ven.numnot = :numnot");
            // Zero is a real counter value and does filter; only a negative argument leaves the
            // condition out.
            if (pCntro >= 0)
                sql.Add("AND ven.cnt_ro = :cnt_ro");
            sql.SetParam("codfil", pCodfil);
            sql.SetParam("numecf", pNumecf);
            // The comparison needs the stored width: the series is filled with blanks on the right
            // to 2 characters, the number on the left to 6. "1" becomes "1 " and "123" becomes
            // three blanks followed by 123, whatever blanks the caller passed.
            sql.SetParam("codser", PreencheDireita(Trim(pCodser), U' ', 2));
            sql.SetParam("numnot", PreencheEsquerda(Trim(pNumNot), U' ', 6));
            sql.SetParam("cnt_ro", pCntro);
        });
        // Step 4.
        if (q->IsEmpty())
            return nullptr;
        // Only the row the query opens on is read, even if several match. The values are copied to
        // strings because the query goes away with the block.
        codfil = q->FieldByName("CODFIL").AsString();
        sequen = q->FieldByName("SEQUEN").AsString();
    }
    return CarregaDocumentoEmitido(codfil, sequen, pDocumentoResumido, pCarregaRecebimentos, pCarregaItens,
                                   pCarregaBonus);
}

std::unique_ptr<TDocEmitido> TDocEmitidoDAO::CarregaDocumentoEmitido(const std::string& pCodfil,
                                                                     const std::string& pSequen,
                                                                     bool pDocumentoResumido, bool pCarregaRecebimentos,
                                                                     bool pCarregaItens, bool pCarregaBonus) {
    // ConsultaInterna takes nothing but the key and reads its options from these members, so they
    // are set before it runs. They keep their values after the call.
    FDocumentoResumido = pDocumentoResumido;
    FCarregaRecebimentos = pCarregaRecebimentos;
    FCarregaItens = pCarregaItens;
    FCarregaBonus = pCarregaBonus;
    // An empty key is a caller's mistake and raises an error, whereas a key that matches no row
    // gives null.
    if (pCodfil.empty() || pSequen.empty())
        throw TKorvelException("Parâmetros Filial e Sequenciador obrigatórios [getDocEmitidoPelaChave]");
    auto lista = ConsultaInterna(pCodfil, pSequen);
    // Extract takes the document out of the list, so that it survives the list's destruction at
    // the end of this method.
    return lista->Count() == 0 ? nullptr : lista->Extract(0);
}

// Maps each row in a fixed order: identification, then the rest of the header unless a summary was
// asked for, then items and bonuses. The result is empty, not null, when no row matches.
std::unique_ptr<TKorvelList<TDocEmitido>> TDocEmitidoDAO::ConsultaInterna(const std::string& pCodfil,
                                                                          const std::string& pSequen) {
    // A wide join whose planning outweighs reading the row: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB,
        [&](TSqlAdd& sql) {
            // The inner joins decide whether a document is found at all: without its customer,
            // branch, series, plan, business unit or salesman the row is missing. KV_CFG is
            // cross-joined, so the number of rows returned is multiplied by the rows in that
            // table.
            sql.Add(kSelectCabecalho);
            sql.Add("WHERE ven.codfil = :codfil AND ven.sequen = :sequen");
            sql.SetParam("codfil", pCodfil);
            sql.SetParam("sequen", pSequen);
        },
        true);
    // Built once, before the loop, since the columns are the same for every row.
    const TCampos c(*q);
    auto lista = std::make_unique<TKorvelList<TDocEmitido>>();
    for (; !q->Eof(); q->Next()) {
        // Steps 1 to 3; what fails below frees the document with its list.
        auto doc = std::make_unique<TDocEmitidoEletronico>(Variant(c.Texto("CODFIL") + c.Texto("SEQUEN")));
        // The mapping tables are written for the base type, hence this reference. It stays valid
        // when the pointer moves to the list, as the object itself doesn't move.
        TDocEmitido& d = *doc;
        // A summary gets its header from this table alone; the key it sets is also what the item
        // query is called with.
        Le(d, c, kIdentificacao);
        // Series "CF" supplies a model only where none could be read; a valid model stays. This
        // has to come before the tax records, whose destination state depends on the model.
        if (d.SerieInterna.Texto() == "CF" &&
            (d.Modelo == TEnumModeloDocumento::mdInvalido || d.Modelo == TEnumModeloDocumento::mdVazio))
            d.Modelo = TEnumModeloDocumento::mdCupomFiscal;
        // Step 4.
        if (!FDocumentoResumido) {
            TLojaneUtilDAO& util = *Util();
            Le(d, c, kDatas);
            Le(d, c, kValores);
            Le(d, c, kInteiros);
            Le(d, c, kEnumeracoes);
            Le(d, c, kFlags);
            Le(d, c, kTextos);
            // Filled completely before it is handed over, as the move leaves the local pointer
            // empty.
            auto participante = std::make_unique<TParceiro>(c.Texto("FILCLI") + c.Texto("CODCLI"));
            Le(*participante, c, kParticipante);
            d.AssumeParticipante(std::move(participante));
            d.Plano = std::make_unique<TPlanoDePagamento>(c.Texto("FILPGT") + c.Texto("CODPGT"));
            d.Plano->Filial = c.Texto("FILPGT");
            d.Plano->Codigo = c.Texto("CODPGT");
            d.Plano->Descricao = c.Texto("DESPGT");
            // The price table is a left join, but the object is made either way; a document
            // without one has an object with no useful code.
            d.AssumeTabelaDePrecos(std::make_unique<TTabelaDePrecos>(c.Texto("FILPRE") + c.Texto("CODPRE")));
            d.TabelaDePrecos->Filial = c.Texto("FILPRE");
            d.TabelaDePrecos->Codigo = c.Inteiro("CODPRE");
            d.TabelaDePrecos->Descricao = c.Texto("DESPRE");
            d.AssumeFrete(NovoFrete(c));
            // The select has no join for the billing address, so only its key parts are set,
            // without street or city.
            d.AssumeEnderecoDeCobranca(std::make_unique<TEndereco>(c.Texto("FILCOB") + c.Texto("ENDCOB")));
            d.EnderecoDeCobranca->FilCli = c.Texto("FILCLI");
            d.EnderecoDeCobranca->CodCli = c.Texto("CODCLI");
            d.EnderecoDeCobranca->CodFil = c.Texto("FILCOB");
            d.EnderecoDeCobranca->NumEnd = c.Inteiro("ENDCOB");
            d.AssumeEnderecoDeEntrega(NovoEndereco(c, "FILENT", "ENDENT", "EENT_", "MENT_CODIBG", "PENT_DESPAI"));
            d.AssumeEnderecoDeFaturamento(NovoEndereco(c, "FILFAT", "ENDFAT", "EFAT_", "MFAT_CODIBG", "PFAT_DESPAI"));
            // Needs both the partner and the invoicing address in place on the document, since it
            // dereferences them.
            d.AssumeDestinatario(NovoDestinatario(*d.Participante, *d.EnderecoDeFaturamento));
            LeVinculos(d, c, util);
            // Instalments belong to the full load, so a summary brings none even when they are
            // asked for. The instalment DAO must have been set, or its getter throws here.
            if (FCarregaRecebimentos)
                d.Recebimentos = RecebimentoDAO()->CarregaRecebimentos(&d);
            // The tax records close the full load.
            d.ImpostosFilial = util.DadosImpostosFilial(c.Texto("CODFIL"));
            d.ImpostosUFOrigem = util.DadosImpostosUF(c.Texto("FIL_UFLOJA"));
            const std::string entrega = c.Texto("EENT_SIGEST");
            d.ImpostosUFDestino = util.DadosImpostosUF(
                !entrega.empty() && d.Modelo == TEnumModeloDocumento::mdNFe ? entrega : c.Texto("FIL_UFLOJA"));
        }
        // Step 5.
        if (FCarregaItens)
            d.SetItens(ConsultaInternaItens(d.Filial, d.Sequen, &d));
        // Step 6.
        if (FCarregaBonus)
            if (auto bonus = BonusDAO()->CarregaBonusVenda(&d))
                for (auto& b : *bonus)
                    d.ListaBonus.push_back(std::move(b));
        // Items and bonuses above are attached to summaries too, as they depend only on their own
        // options. A null bonus list is skipped. The document enters the list last, so the list
        // holds only documents whose mapping went through.
        lista->Add(std::move(doc));
    }
    return lista;
}
