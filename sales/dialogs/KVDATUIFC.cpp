/*
 * Keeps the computed supplier taxes of KV_IFC in step with the changes queued in TM_IFC. A run
 * marks the queued changes for its session, reads them as pairs of origin and key, and hands each
 * pair to ProcessaRegistro, which turns it into a query over the affected rows. Tax calculation
 * simulates a purchase of one unit through the TImpostos engine. Until ProcessaListas runs,
 * inclusions and updates are only collected in the object's lists; it then deletes, inserts,
 * calculates the new rows and updates, in that order. LimpaListas has to empty the lists between
 * runs, because ProcessaListas leaves them filled.
 */
#include "sales/dialogs/KVDATUIFC.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/tax/KVUImpostos.h"

#include <fmt/printf.h>

#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// The joins are all LEFT, so a KV_IFC row is still returned when its supplier record, branch or
// price is missing. PXF_EXISTE tells a missing price row from one that holds zeros. IFO_REDICM is
// the reduction that goes into the calculation, while I.REDICM is an earlier result, so the alias
// has to stay. A branch with REGTRI 'S' gets DFIL_REGTRILUC 'S' whatever its TIPLUC, and one that
// is not found falls to 'P'.
const char* const kSelectIFC =
    "SELECT I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM, I.FILFOR, I.CODFOR, I.UF_ORI, I.FILCMP,"
    " I.OUTTAX, I.VLRFRE, I.VLRSEG, I.BASIPI, I.VLRIPI, I.VLRIPIFRE, I.REDICM, I.BASICM, I.PERICM, I.VLRICM,"
    " I.BAS_ST, I.VLR_ST, I.DESRAT, I.LUCMVA,"
    " O.FLGSUB, O.ICMTIP, O.PERIPI, O.PERICM_INT_ORIG, O.PERICM_INT_DEST, O.PERICM_FOR_DEST,"
    " O.REDICM AS IFO_REDICM, O.FLGRED_ICM_P_ST, O.PERMVA, O.ORIPRO,"
    " C.DESCON AS FOR_DESCON, C.CODFRE AS CLI_CODFRE, C.CODFRE_ENC AS CLI_CODFRE_ENC,"
    " C.NOMCLI AS CLI_NOMCLI, C.ULTNOM AS CLI_ULTNOM, G.PESBRU AS GRA_PESBRU,"
    " P.ORIPRO AS PRO_ORIPRO, P.TIPPRO AS PRO_TIPPRO, P.SUBFRE AS PRO_SUBFRE, P.DESFRE AS PRO_DESFRE,"
    " P.DESMAT AS PRO_DESMAT, P.SIGNAT AS PRO_SIGNAT, R.FLGENC AS DRGC_FLGENC,"
    " F.REGTRI AS DFIL_REGTRI, F.IE_FIL AS DFIL_IE_FIL, F.UFLOJA AS DFIL_UFLOJA, F.DESIPI AS DFIL_DESIPI,"
    " CASE WHEN F.REGTRI = 'S' THEN 'S' WHEN F.TIPLUC = 'R' THEN 'R' ELSE 'P' END AS DFIL_REGTRILUC,"
    " I.FILCMP || '0' AS CHAVE_FIL,"
    " X.PRESIM AS PXF_PRESIM, X.DACSIM AS PXF_DACSIM, X.FRESIM AS PXF_FRESIM,"
    " CASE WHEN X.FILMAT IS NULL THEN 0 ELSE 1 END AS PXF_EXISTE"
    " FROM KV_IFC I"
    " LEFT JOIN KV_IFO O ON O.FILMAT = I.FILMAT AND O.CODMAT = I.CODMAT AND O.FILFOR = I.FILFOR"
    " AND O.CODFOR = I.CODFOR AND O.UF_ORI = I.UF_ORI"
    " LEFT JOIN KV_CLI C ON C.FILCLI = I.FILFOR AND C.CODCLI = I.CODFOR"
    " LEFT JOIN KV_GRA G ON G.FILMAT = I.FILMAT AND G.CODMAT = I.CODMAT"
    // compared as stored, so that the cell is found through its key
    " AND G.CODCOR = TO_CHAR(I.CODCOR) AND G.CODTAM = TO_CHAR(I.CODTAM)"
    " LEFT JOIN KV_PRO P ON P.FILMAT = I.FILMAT AND P.CODMAT = I.CODMAT"
    " LEFT JOIN TD_RGC R ON R.CODTAB = P.CODRGC"
    " LEFT JOIN TD_FIL F ON F.CODFIL = I.FILCMP"
    " LEFT JOIN KV_PXF X ON X.FILMAT = I.FILMAT AND X.CODMAT = I.CODMAT AND X.CODCOR = I.CODCOR"
    " AND X.CODTAM = I.CODTAM AND X.FILFOR = I.FILFOR AND X.CODFOR = I.CODFOR AND X.TIPFOR = 'F'";

// A move to another purchasing branch reads only the keys of the rows it re-creates.
const char* const kSelectChaveIFC =
    "SELECT I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM, I.FILFOR, I.CODFOR, I.UF_ORI, I.FILCMP FROM KV_IFC I";

// Shared by the update and by the existence test of the insert, so both identify a row by the same
// eight columns. LigaChave binds these parameters.
const char* const kChaveIFC = "FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"
                              " AND FILFOR = :FILFOR AND CODFOR = :CODFOR AND UF_ORI = :UF_ORI AND FILCMP = :FILCMP";

// A part of a change's key: parameter, first position (from 1), length (0: to the end), compared as a number.
struct TParteChave {
    const char* Param;
    int Inicio;
    int Tamanho;
    bool Numero;
};

// Which KV_IFC rows a change touches: origin, filter over qr_IFC and the key parts it binds.
struct TOrigemIFC {
    const char* Origem;
    const char* Filtro;
    std::array<TParteChave, 8> Partes;
    int NumPartes;
};

// Positions in the fixed-width key that ChaveIFC also builds: product in 1 to 8, colour in 9 to
// 13, size in 14 to 18, supplier in 19 to 27. The "IFC" origin adds the state in 28 and 29 and the
// branch in 30 to 32. Changing one width shifts the parts after it.
constexpr TParteChave kFilMat{"FILMAT", 1, 3, false};
constexpr TParteChave kCodMat{"CODMAT", 4, 5, false};
constexpr TParteChave kCodCor{"CODCOR", 9, 5, true};
constexpr TParteChave kCodTam{"CODTAM", 14, 5, true};
constexpr TParteChave kFilFor{"FILFOR", 19, 3, false};
constexpr TParteChave kCodFor{"CODFOR", 22, 6, false};

// Filters may use the aliases of kSelectIFC, such as C or P, except the one of "CFG", which runs
// on kSelectChaveIFC and has only I. NumPartes has to match the filled entries of Partes, because
// the binding loops stop there. For "IFO" the parts bind the lookup in KV_IFO and not the filter
// shown beside them.
const TOrigemIFC kOrigens[] = {
    {"DFIL", "I.FILCMP = :FILCMP", {{{"FILCMP", 1, 3, false}}}, 1},
    // the key is the supplier record (CODFIL, SEQUEN); the filter takes its product, supplier and state
    {"IFO",
     "I.FILMAT = :FILMAT AND I.CODMAT = :CODMAT AND I.FILFOR = :FILFOR AND I.CODFOR = :CODFOR"
     " AND I.UF_ORI = :UF_ORI",
     {{{"CODFIL", 1, 3, false}, {"SEQUEN", 4, 10, false}}},
     2},
    {"PRO", "I.FILMAT = :FILMAT AND I.CODMAT = :CODMAT", {{kFilMat, kCodMat}}, 2},
    {"PXF",
     "I.FILMAT = :FILMAT AND I.CODMAT = :CODMAT AND I.CODCOR = :CODCOR AND I.CODTAM = :CODTAM"
     " AND I.FILFOR = :FILFOR AND I.CODFOR = :CODFOR",
     {{kFilMat, kCodMat, kCodCor, kCodTam, kFilFor, kCodFor}},
     6},
    {"CLI", "I.FILFOR = :FILFOR AND I.CODFOR = :CODFOR", {{{"FILFOR", 1, 3, false}, {"CODFOR", 4, 6, false}}}, 2},
    {"IFC",
     "I.FILMAT = :FILMAT AND I.CODMAT = :CODMAT AND I.CODCOR = :CODCOR AND I.CODTAM = :CODTAM"
     " AND I.FILFOR = :FILFOR AND I.CODFOR = :CODFOR AND I.UF_ORI = :UF_ORI AND I.FILCMP = :FILCMP",
     {{kFilMat, kCodMat, kCodCor, kCodTam, kFilFor, kCodFor, {"UF_ORI", 28, 2, false}, {"FILCMP", 30, 3, false}}},
     8},
    {"CFG", "1 = 1", {}, 0},
    {"DFRE", "(C.CODFRE = :CODFRE OR C.CODFRE_ENC = :CODFRE)", {{{"CODFRE", 1, 0, true}}}, 1},
    {"GRA",
     "I.FILMAT = :FILMAT AND I.CODMAT = :CODMAT AND I.CODCOR = :CODCOR AND I.CODTAM = :CODTAM",
     {{kFilMat, kCodMat, kCodCor, kCodTam}},
     4},
    {"DRGC", "P.CODRGC = :CODRGC", {{{"CODRGC", 1, 0, true}}}, 1},
};

// The comparison is exact, including case. A null result makes ProcessaRegistro leave the change
// without effect.
const TOrigemIFC* BuscaOrigem(const std::string& pOrigem) {
    for (const auto& o : kOrigens)
        if (pOrigem == o.Origem)
            return &o;
    return nullptr;
}

// Colour and size are padded with spaces in the key, so they are trimmed before conversion:
// positions 9 to 13 holding "12   " bind the integer 12. Text parts are bound exactly as cut, with
// any spaces they hold.
void LigaParte(TDbQuery& pQuery, const TParteChave& pParte, const std::string& pRegist) {
    const std::string texto =
        pParte.Tamanho ? Copy(pRegist, pParte.Inicio, pParte.Tamanho) : Copy(pRegist, pParte.Inicio);
    if (pParte.Numero)
        pQuery.ParamByName(pParte.Param).SetAsInteger(StrToInt(Trim(texto)));
    else
        pQuery.ParamByName(pParte.Param).SetAsString(texto);
}

// Serves both cm_Inclusao and cm_Atualizacao, so a new key column has to be added here, in
// kChaveIFC and in the insert's column list together.
void LigaChave(TDbQuery& pQuery, const TChaveIFC& c) {
    pQuery.ParamByName("FILMAT").SetAsString(c.FilMat);
    pQuery.ParamByName("CODMAT").SetAsString(c.CodMat);
    pQuery.ParamByName("CODCOR").SetAsInteger(c.CodCor);
    pQuery.ParamByName("CODTAM").SetAsInteger(c.CodTam);
    pQuery.ParamByName("FILFOR").SetAsString(c.FilFor);
    pQuery.ParamByName("CODFOR").SetAsString(c.CodFor);
    pQuery.ParamByName("UF_ORI").SetAsString(c.UF_Ori);
    pQuery.ParamByName("FILCMP").SetAsString(c.FilCmp);
}

// Computed columns of KV_IFC and the item value each takes, in the order of TAtualizacaoIFC::Valores.
struct TColunaIFC {
    const char* Coluna;
    double (*Valor)(const TImpostosItemDocumento&);
};
// The index links this table to TAtualizacaoIFC::Valores: MontaAtualizacaoIFC fills position i
// from entry i and ProcessaListas binds it to the column of entry i. A new column also means
// raising the 14 in the loops that walk the table.
const TColunaIFC kColunasIFC[14] = {
    {"OUTTAX", [](const TImpostosItemDocumento& i) { return i.OutrasTaxasRateado; }},
    {"VLRFRE", [](const TImpostosItemDocumento& i) { return i.ValorFreteRateado; }},
    {"VLRSEG", [](const TImpostosItemDocumento& i) { return i.ValorSeguroRateado; }},
    {"BASIPI", [](const TImpostosItemDocumento& i) { return i.BaseIPI; }},
    {"VLRIPI", [](const TImpostosItemDocumento& i) { return i.ValorIPI; }},
    {"VLRIPIFRE", [](const TImpostosItemDocumento& i) { return i.ValorIPIFrete; }},
    {"REDICM", [](const TImpostosItemDocumento& i) { return i.RegraAliqRedICMS; }},
    {"BASICM", [](const TImpostosItemDocumento& i) { return i.BaseICMS; }},
    {"PERICM", [](const TImpostosItemDocumento& i) { return i.RegraAliqICMS; }},
    {"VLRICM", [](const TImpostosItemDocumento& i) { return i.ValorICMS; }},
    {"BAS_ST", [](const TImpostosItemDocumento& i) { return i.BaseST; }},
    {"VLR_ST", [](const TImpostosItemDocumento& i) { return i.ValorST; }},
    {"DESRAT", [](const TImpostosItemDocumento& i) { return i.DescAcrescRateado; }},
    {"LUCMVA", [](const TImpostosItemDocumento& i) { return i.RegraMVAOperacao; }},
};

// Each parameter is named after its column, giving "OUTTAX = :OUTTAX, VLRFRE = :VLRFRE" and so on,
// which lets ProcessaListas bind by column name. None of the computed columns is part of the key,
// so the names in SET and WHERE cannot clash.
std::string TextoAtualizacao() {
    std::string sql = "UPDATE KV_IFC SET ";
    for (int i = 0; i < 14; ++i) {
        if (i)
            sql += ", ";
        sql += std::string(kColunasIFC[i].Coluna) + " = :" + kColunasIFC[i].Coluna;
    }
    return sql + " WHERE " + kChaveIFC;
}

// Compares the supplier's state with the state of the purchasing branch. The answer chooses
// between the interstate and the internal ICMS rates, both in the engine's input and in the checks
// made before it.
bool EstadosDiferentes(const TLinhaIFC& l) {
    return l.Chave.UF_Ori != l.DFilUFLoja;
}

// The engine's input of one row; each line sets one property as the purchase simulation wants it.
struct TEntradaImpostos {
    const char* Objeto;
    const char* Propriedade;
    void (*Aplica)(TImpostos&, const TLinhaIFC&, const TPrecoSimulado&);
};
using L = const TLinhaIFC&;
using P = const TPrecoSimulado&;
// The purchase is put to the engine as a sale made by the supplier: Filial gets the supplier's
// state, while Parceiro gets the purchasing branch's registration and key. Entries run from top to
// bottom. DescAcres is a percentage of the simulated price turned into an amount, so a price of
// 200 with DacSim 5 gives 10.
const TEntradaImpostos kEntrada[] = {
    {"Configuracoes", "ChaveParceiroVendaAoConsumidor",
     [](TImpostos& t, L, P) { t.Configuracoes->SetChaveParceiroVendaAoConsumidor("0"); }},
    {"Configuracoes", "TransporteMercadoriasICMS",
     [](TImpostos& t, L, P) { t.Configuracoes->TransporteMercadoriasICMS = true; }},
    {"Configuracoes", "NumeroCasasDecimais", [](TImpostos& t, L, P) { t.Configuracoes->NumeroCasasDecimais = 4; }},
    {"Documento", "ValorFrete", [](TImpostos& t, L, P p) { t.Documento->ValorFrete = p.FreSim; }},
    {"Documento", "DescAcres", [](TImpostos& t, L, P p) { t.Documento->DescAcres = p.PreSim * p.DacSim / 100; }},
    {"Documento", "OutrasTaxas", [](TImpostos& t, L, P) { t.Documento->OutrasTaxas = 0; }},
    {"Documento", "ValorSeguro", [](TImpostos& t, L, P) { t.Documento->ValorSeguro = 0; }},
    {"Documento", "UsaPoliticaFrete", [](TImpostos& t, L, P) { t.Documento->UsaPoliticaFrete = false; }},
    {"Documento", "ForcaBaseIPIPrecoSimulado",
     [](TImpostos& t, L, P) { t.Documento->ForcaBaseIPIPrecoSimulado = true; }},
    {"Filial", "UFLoja", [](TImpostos& t, L l, P) { t.Documento->Filial->UFLoja = l.Chave.UF_Ori; }},
    {"Filial", "BaseICMSMajorada", [](TImpostos& t, L, P) { t.Documento->Filial->BaseICMSMajorada = false; }},
    {"Filial", "ReducaoBaseICMSConsumidorFinal",
     [](TImpostos& t, L, P) { t.Documento->Filial->ReducaoBaseICMSConsumidorFinal = true; }},
    {"Filial", "Substituta", [](TImpostos& t, L l, P) { t.Documento->Filial->Substituta = LeBooleano(l.FlgSub); }},
    {"Filial", "RegimeTributario",
     [](TImpostos& t, L l, P) {
         // A value other than "S" or "R", an empty one included, counts as Presumido, which agrees
         // with the ELSE of the CASE in kSelectIFC.
         t.Documento->Filial->RegimeTributario = l.DFilRegTriLuc == "S"   ? EnumRegimeTributario::rtSimples
                                                 : l.DFilRegTriLuc == "R" ? EnumRegimeTributario::rtReal
                                                                          : EnumRegimeTributario::rtPresumido;
     }},
    {"Filial", "DestacaIPI", [](TImpostos& t, L l, P) { t.Documento->Filial->DestacaIPI = LeBooleano(l.DFilDesIPI); }},
    {"Parceiro", "Simples", [](TImpostos& t, L l, P) { t.Documento->Parceiro->Simples = LeBooleano(l.DFilRegTri); }},
    {"Parceiro", "Isento", [](TImpostos& t, L, P) { t.Documento->Parceiro->Isento = false; }},
    {"Parceiro", "InscEstadual", [](TImpostos& t, L l, P) { t.Documento->Parceiro->InscEstadual = l.DFilIEFil; }},
    {"Parceiro", "ChaveParceiro", [](TImpostos& t, L l, P) { t.Documento->Parceiro->SetChaveParceiro(l.ChaveFil); }},
    {"Parceiro", "TipoDocumento",
     [](TImpostos& t, L, P) { t.Documento->Parceiro->TipoDocumento = TEnumTipoDocumento::TEnumTipoDocumento_IE; }},
    {"Parceiro", "TipoParceiro",
     [](TImpostos& t, L, P) { t.Documento->Parceiro->TipoParceiro = TEnumTipoParceiro::TEnumTipoParceiro_Juridica; }},
    {"Natureza", "CalcTribut", [](TImpostos& t, L, P) { t.Documento->Natureza->CalcTribut = true; }},
    {"Natureza", "SerieVinculada", [](TImpostos& t, L, P) { t.Documento->Natureza->SerieVinculada.clear(); }},
    {"Natureza", "TipoNatureza",
     [](TImpostos& t, L, P) { t.Documento->Natureza->TipoNatureza = TEnumTipoNatureza::TEnumTipoNatureza_Venda; }},
    {"UFOrigem", "SiglaUF", [](TImpostos& t, L l, P) { t.Documento->UFOrigem->SetSiglaUF(l.Chave.UF_Ori); }},
    {"UFDestino", "SiglaUF", [](TImpostos& t, L l, P) { t.Documento->UFDestino()->SetSiglaUF(l.DFilUFLoja); }},
    {"UFDestino", "AliqICMS, AliqICMSInterno, AliqICMSImportacao",
     [](TImpostos& t, L l, P) {
         // The three destination rates get the same value, so the engine finds it whichever one it
         // reads. With an interstate rate of 12 and an internal one of 18, a supplier in another
         // state sets 12 in all three, and one in the branch's own state sets 18.
         const double aliq = EstadosDiferentes(l) ? l.PerICMForDest : l.PerICMIntDest;
         TImpostosUF& uf = *t.Documento->UFDestino();
         uf.AliqICMS = uf.AliqICMSInterno = uf.AliqICMSImportacao = aliq;
     }},
    {"UFDestino", "NormalInterno", [](TImpostos& t, L, P) { t.Documento->UFDestino()->NormalInterno = false; }},
};

// State data of the product in one state: the parts the origin and destination share.
std::unique_ptr<TImpostosEstaduais> ImpostosEstaduais(const TLinhaIFC& l, double pAliqICMS) {
    // Only the ICMS rate differs between the two states at this point. The reduction percentages
    // are not set here, because AdicionaItemFornecedor gives them to the destination alone.
    auto e = std::make_unique<TImpostosEstaduais>();
    e->AliqICMS = pAliqICMS;
    e->SitTrib = TEnum::TipoTributacaoFromStr(l.IcmTip);
    e->CalcSub = TEnum::CalcSubFromStr(l.FlgSub);
    e->MVAInterno = l.PerMVA;
    e->Regime = TEnumRegimeUF::TEnumRegimeUF_Normal;
    e->AplicacaoRedAliq = TEnumAplicacaoRedAliq::TEnumAplicacaoRedAliq_SomenteContribuintes;
    e->AplicacaoRedICMSConsumidorFinal =
        TEnumAplicacaoRedICMSConsumidorFinal::TEnumAplicacaoRedICMSConsumidorFinal_Todos;
    return e;
}

// Throws a new Exception with the prefix before the old message, so prefixes pile up as an error
// passes through nested methods. Being noreturn, it lets QuantidadePendente end its catch block
// without returning a value.
[[noreturn]] void Relanca(const std::string& pPrefixo, const std::exception& e) {
    throw Exception(pPrefixo + e.what());
}

} // namespace

// Only the first character counts, in either case: "T", "true" and "Y" are true, while "1" and an
// empty text are false.
bool LeBooleano(const std::string& pTexto) {
    return !pTexto.empty() && (pTexto[0] == 'T' || pTexto[0] == 't' || pTexto[0] == 'Y' || pTexto[0] == 'y');
}

// Produces the layout that the "IFC" entry of kOrigens cuts apart. Padding colour and size to five
// characters keeps keys distinct: without it, colour 1 with size 23 and colour 12 with size 3
// would both read "123". The text parts are joined as they are, so they must already have their
// full width.
std::string ChaveIFC(const TChaveIFC& c) {
    return c.FilMat + c.CodMat + PadRight(IntToStr(c.CodCor), 5) + PadRight(IntToStr(c.CodTam), 5) + c.FilFor +
           c.CodFor + c.UF_Ori + c.FilCmp;
}

// The sub-objects have to exist before the loop, because the entries of kEntrada write through
// their pointers without testing them. The document comes back without an item, which
// CalculaImpostosFornecedor adds after validating it. The caller owns the result.
std::unique_ptr<TImpostos> MontaDocumentoFornecedor(const TLinhaIFC& pLinha, const TPrecoSimulado& pPreco) {
    auto impostos = std::make_unique<vendalo::TImpostos>();
    impostos->Configuracoes = std::make_unique<TImpostosConfiguracoes>();
    impostos->Documento = std::make_unique<TImpostosDocumento>();
    impostos->Documento->Filial = std::make_unique<TImpostosFilial>();
    impostos->Documento->Parceiro = std::make_unique<TImpostosParceiro>();
    impostos->Documento->Natureza = std::make_unique<TImpostosNatureza>();
    impostos->Documento->UFOrigem = std::make_unique<TImpostosUF>();
    impostos->Documento->SetUFDestino(std::make_unique<TImpostosUF>());
    for (const auto& e : kEntrada)
        e.Aplica(*impostos, pLinha, pPreco);
    return impostos;
}

// The item is moved into the document's list, so the returned pointer is not to be deleted and
// lasts no longer than pImpostos.
TImpostosItemDocumento* AdicionaItemFornecedor(TImpostos& pImpostos, const TLinhaIFC& l, const TPrecoSimulado& p) {
    auto item = std::make_unique<TImpostosItemDocumento>();
    // Colour and size are not padded here, unlike in ChaveIFC. This key only has to find the item
    // again inside its own document, which receives a single item.
    item->ChaveItem = l.Chave.FilMat + l.Chave.CodMat + IntToStr(l.Chave.CodCor) + IntToStr(l.Chave.CodTam);
    item->ChaveParaErro = l.Chave.FilMat + "/" + l.Chave.CodMat;
    item->SetPrecoVenda(p.PreSim);
    // One unit at the simulated price, so the amounts stored in KV_IFC are for one unit.
    item->SetQuantidadeVendida(1);
    item->ValorFreteRateado = p.FreSim;
    item->SetPrecoUnitarioSemVariacoes(p.PreSim);

    auto produto = std::make_unique<TImpostosProduto>();
    // Codes 1 to 8 are cast directly to the enumeration. Anything else, such as 0 or 9, is taken
    // as national.
    produto->OrigemProduto = l.OriPro >= 1 && l.OriPro <= 8 ? static_cast<TEnumOrigemProduto>(l.OriPro)
                                                            : TEnumOrigemProduto::TEnumOrigemProduto_0_Nacional;
    // For different states with an interstate rate of 12 and an internal destination rate of 18,
    // the origin gets 12 and the destination 18. Within one state the origin uses its own internal
    // rate.
    produto->ImpIufOrigem = ImpostosEstaduais(l, EstadosDiferentes(l) ? l.PerICMForDest : l.PerICMIntOrig);
    produto->ImpIufDestino = ImpostosEstaduais(l, l.PerICMIntDest);
    TImpostosEstaduais& dest = *produto->ImpIufDestino;
    // KV_IFO has a single reduction percentage, so it fills the five variants and the same
    // reduction applies whichever one the engine picks.
    dest.PercRedAliqICMS = dest.PercRedAliqICMS07 = dest.PercRedAliqICMS12 = dest.PercRedAliqICMSSTSimples =
        dest.PercRedAliqICMSConsumidorFinal = l.RedICM;
    dest.ReduzBaseICMSProprio = LeBooleano(l.FlgRedIcmPST);
    produto->ImpostosFederais = std::make_unique<TImpostosFederais>();
    produto->ImpostosFederais->AliqIPI = l.PerIPI;
    produto->ImpostosFederais->RetemPisCofCSSL = false;
    item->ProdutoServico = std::move(produto);
    return pImpostos.Documento->ItemDocumentoList.Add(std::move(item));
}

// The queries and commands share the given connection, which has to stay alive as long as this
// object. Both commands get their text once here; afterwards only their parameters change.
TdmAtualizaIFC::TdmAtualizaIFC(TDbConnection* pDb)
    : FDb(pDb), qr_IFC(pDb), qr_Aux(pDb), cm_Inclusao(pDb), cm_Atualizacao(pDb) {
    // By default a warning goes to a message box. CalculaImpostosFornecedor calls this without
    // testing it, so a replacement must not be empty.
    OnAviso = [](const std::string& pMsg) { ExibeMensagem(pMsg, "Aviso", TTipoMensagem::Aviso); };
    // Run once per row of a rebuild: prepared once per session.
    qr_IFC.SetAutoPrepare(true);
    cm_Inclusao.SetAutoPrepare(true);
    cm_Atualizacao.SetAutoPrepare(true);
    // Inserts the key columns alone, selected from DUAL so that a WHERE can be attached. If the
    // row already exists, or the same key was queued twice, nothing is inserted and no duplicate
    // arises. The computed columns are filled later by cm_Atualizacao.
    cm_Inclusao.SQL().Add(std::string("INSERT INTO KV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI,"
                                      " FILCMP) SELECT :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR,"
                                      " :UF_ORI, :FILCMP FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KV_IFC WHERE ") +
                          kChaveIFC + ")");
    cm_Atualizacao.SQL().Add(TextoAtualizacao());
}

TdmAtualizaIFC::~TdmAtualizaIFC() = default;

// Returns 0 without looking at the queue when KV_CFG has no row or FPV_PRECO_SIMULADO is off.
// Otherwise it counts distinct pairs of origin and key, so three queued changes to the same
// product under the same origin count as one, just as AbrePendencias lists them.
int TdmAtualizaIFC::QuantidadePendente() {
    try {
        qr_Aux.SQL().Clear();
        qr_Aux.SQL().Add("SELECT FPV_PRECO_SIMULADO FROM KV_CFG");
        qr_Aux.Open();
        const bool simulado = !qr_Aux.IsEmpty() && LeBooleano(qr_Aux.FieldByName("FPV_PRECO_SIMULADO").AsString());
        qr_Aux.Close();
        if (!simulado)
            return 0;
        qr_Aux.SQL().Clear();
        qr_Aux.SQL().Add("SELECT COUNT(*) AS QTD FROM (SELECT DISTINCT ORIGEM, REGIST FROM TM_IFC"
                         " WHERE FLGEST = 'N') PENDENTES");
        qr_Aux.Open();
        const int n = qr_Aux.FieldByName("QTD").AsInteger();
        qr_Aux.Close();
        return n;
    } catch (const std::exception& e) {
        Relanca("Erro verificando número de atualizações. Erro: ", e);
    }
}

void TdmAtualizaIFC::MarcaPendencias() {
    // Taking the changes before reading them: a change queued meanwhile stays 'N' for the next run.
    TDbQuery q(FDb);
    // The session number keeps the marks of concurrent sessions apart. AbrePendencias and
    // ApagaProcessadas filter by it, so all three have to run on the same database session.
    q.SQL().Add("UPDATE TM_IFC SET FLGEST = 'P', USERID = USERENV('SESSIONID') WHERE FLGEST = 'N'");
    q.ExecSQL();
}

// Call it after MarcaPendencias, since it reads only rows already marked by this session. Marked
// rows that an interrupted run of the same session left behind are returned too. The pairs are
// copied out, so no cursor stays open while they are processed.
std::vector<std::pair<std::string, std::string>> TdmAtualizaIFC::AbrePendencias() {
    TDbQuery q(FDb);
    q.SQL().Add("SELECT DISTINCT ORIGEM, REGIST FROM TM_IFC WHERE FLGEST = 'P' AND USERID = USERENV('SESSIONID')"
                " ORDER BY ORIGEM, REGIST");
    q.Open();
    std::vector<std::pair<std::string, std::string>> pares;
    for (q.First(); !q.Eof(); q.Next())
        pares.emplace_back(q.FieldByName("ORIGEM").AsString(), q.FieldByName("REGIST").AsString());
    return pares;
}

// Belongs after ProcessaListas: once the marked rows are gone, a change that was not written could
// not be picked up again. Changes queued since MarcaPendencias are still 'N' and stay.
void TdmAtualizaIFC::ApagaProcessadas() {
    TDbQuery q(FDb);
    q.SQL().Add("DELETE FROM TM_IFC WHERE FLGEST = 'P' AND USERID = USERENV('SESSIONID')");
    q.ExecSQL();
}

// Needed before each new run. A leftover FExcluiTudo would make the next ProcessaListas empty
// KV_IFC, and leftover inclusions or updates would be written again.
void TdmAtualizaIFC::LimpaListas() {
    FExcluiTudo = false;
    FInclusoes.clear();
    FChavesIncluidas.clear();
    FAtualizacoes.clear();
}

// Returns an empty text when KV_CFG has no row or the branch is blank. It reuses qr_Aux, so a
// caller must have copied what it needs from that query first, as ProcessaRegistro does with the
// supplier record.
std::string TdmAtualizaIFC::FilialCompraConfigurada() {
    qr_Aux.SQL().Clear();
    qr_Aux.SQL().Add("SELECT FILCMP FROM KV_CFG");
    qr_Aux.Open();
    std::string filcmp = qr_Aux.IsEmpty() ? std::string() : qr_Aux.FieldByName("FILCMP").AsString();
    qr_Aux.Close();
    return filcmp;
}

// Works out which KV_IFC rows one change touches and queues their recalculation, their move to
// another branch or the creation of new ones. It writes nothing to the database. An unknown origin
// is ignored, and a failure is passed on with a prefix.
void TdmAtualizaIFC::ProcessaRegistro(const std::string& pOrigem, const std::string& pRegist) {
    try {
        const TOrigemIFC* origem = BuscaOrigem(pOrigem);
        if (!origem)
            return;
        std::string filCmp;
        std::string ifo[5]; // FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI of the supplier record
        qr_IFC.Close();
        qr_IFC.SQL().Clear();
        qr_IFC.SQL().Add(std::string(pOrigem == "CFG" ? kSelectChaveIFC : kSelectIFC) + " WHERE " + origem->Filtro);
        // The change carries only CODFIL and SEQUEN, which KV_IFC does not hold. The supplier
        // record is therefore read first, and its product, supplier and state become the
        // parameters of the filter.
        if (pOrigem == "IFO") {
            qr_Aux.SQL().Clear();
            qr_Aux.SQL().Add("SELECT FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI FROM KV_IFO"
                             " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
            for (int i = 0; i < origem->NumPartes; ++i)
                LigaParte(qr_Aux, origem->Partes[i], pRegist);
            qr_Aux.Open();
            // A supplier record that no longer exists gives no key to search by, so the change has
            // no effect on KV_IFC.
            if (qr_Aux.IsEmpty()) {
                qr_Aux.Close();
                return;
            }
            const char* campos[5] = {"FILMAT", "CODMAT", "FILFOR", "CODFOR", "UF_ORI"};
            for (int i = 0; i < 5; ++i) {
                ifo[i] = qr_Aux.FieldByName(campos[i]).AsString();
                qr_IFC.ParamByName(campos[i]).SetAsString(ifo[i]);
            }
            qr_Aux.Close();
            filCmp = FilialCompraConfigurada();
            // New rows need a purchasing branch. Without one in KV_CFG, the CODLOJ of KV_IDF is
            // used; if that is blank too, no rows are created below.
            if (filCmp.empty()) {
                qr_Aux.SQL().Clear();
                qr_Aux.SQL().Add("SELECT CODLOJ FROM KV_IDF");
                qr_Aux.Open();
                if (!qr_Aux.IsEmpty())
                    filCmp = qr_Aux.FieldByName("CODLOJ").AsString();
                qr_Aux.Close();
            }
        } else {
            for (int i = 0; i < origem->NumPartes; ++i)
                LigaParte(qr_IFC, origem->Partes[i], pRegist);
            if (pOrigem == "CFG")
                filCmp = FilialCompraConfigurada();
        }
        qr_IFC.Open();
        // Only a supplier record can create rows where none exist, and the null cell asks for the
        // whole grade of the product. For the other origins an empty result means there is nothing
        // to update.
        if (qr_IFC.IsEmpty()) {
            if (pOrigem == "IFO" && !filCmp.empty())
                IncluiImpostosFornecedor(ifo[0], ifo[1], ifo[2], ifo[3], ifo[4], filCmp, nullptr);
        } else if (pOrigem != "CFG") {
            // In this mode the branch argument is not used, since each row is recalculated under
            // the branch it already has.
            RecalculaImpostosFornecedor(TModoRecalculo::Recalcula, filCmp);
        } else if (!filCmp.empty()) {
            RecalculaImpostosFornecedor(TModoRecalculo::MoveFilial, filCmp);
        }
        qr_IFC.Close();
    } catch (const std::exception& e) {
        // Closes the query so that a failed change does not leave it open for the next one.
        qr_IFC.Close();
        Relanca("Erro ao processar registro. Erro: ", e);
    }
}

namespace {

// Columns of qr_IFC that a row's calculation reads, in the order of kCamposLinha.
enum TCampoLinha {
    // The first eight entries, up to cFilCmp, are the row's key and the only columns that
    // kSelectChaveIFC returns. TCamposLinha relies on this boundary, so a new calculation column
    // goes after cFilCmp.
    cFilMat,
    cCodMat,
    cCodCor,
    cCodTam,
    cFilFor,
    cCodFor,
    cUF_Ori,
    cFilCmp,
    cFlgSub,
    cIcmTip,
    cFlgRedIcmPST,
    cPerIPI,
    cPerICMIntOrig,
    cPerICMIntDest,
    cPerICMForDest,
    cRedICM,
    cPerMVA,
    cOriPro,
    cCliNomCli,
    cCliUltNom,
    cProDesMat,
    cProSignat,
    cDFilRegTri,
    cDFilIEFil,
    cDFilUFLoja,
    cDFilDesIPI,
    cDFilRegTriLuc,
    cChaveFil,
    cPxfExiste,
    cPxfPreSim,
    cPxfDacSim,
    cPxfFreSim,
    // Stays last, because its value is the number of columns and sizes both kCamposLinha and the
    // array of fields.
    cNumCamposLinha
};
// Matched to TCampoLinha by position alone: inserting a name without its enumerator, or in another
// place, would make later fields read the wrong column.
const char* const kCamposLinha[cNumCamposLinha] = {
    "FILMAT",          "CODMAT",          "CODCOR",          "CODTAM",     "FILFOR",          "CODFOR",
    "UF_ORI",          "FILCMP",          "FLGSUB",          "ICMTIP",     "FLGRED_ICM_P_ST", "PERIPI",
    "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST", "IFO_REDICM", "PERMVA",          "ORIPRO",
    "CLI_NOMCLI",      "CLI_ULTNOM",      "PRO_DESMAT",      "PRO_SIGNAT", "DFIL_REGTRI",     "DFIL_IE_FIL",
    "DFIL_UFLOJA",     "DFIL_DESIPI",     "DFIL_REGTRILUC",  "CHAVE_FIL",  "PXF_EXISTE",      "PXF_PRESIM",
    "PXF_DACSIM",      "PXF_FRESIM"};

// The fields of the open qr_IFC, looked up once per opening rather than once per row.
struct TCamposLinha {
    // With pSoChave the fields after cFilCmp are null, because the short SELECT does not return
    // them. Such an object may be used only through Chave, as the move to another branch does.
    TCamposLinha(TDbQuery& q, bool pSoChave) {
        for (int i = 0; i < cNumCamposLinha; ++i)
            F[i] = pSoChave && i > cFilCmp ? nullptr : &q.FieldByName(kCamposLinha[i]);
    }
    std::string S(TCampoLinha c) const { return F[c]->AsString(); }
    double D(TCampoLinha c) const { return F[c]->AsFloat(); }
    int I(TCampoLinha c) const { return F[c]->AsInteger(); }
    TChaveIFC Chave() const {
        return {S(cFilMat), S(cCodMat), I(cCodCor), I(cCodTam), S(cFilFor), S(cCodFor), S(cUF_Ori), S(cFilCmp)};
    }
    TDbField* F[cNumCamposLinha];
};

// Copies the current row into plain values, so it can still be calculated after the query has
// moved on or closed. It needs the columns of kSelectIFC, so the fields must have been looked up
// without pSoChave.
TLinhaIFC LeLinha(const TCamposLinha& c) {
    TLinhaIFC l;
    l.Chave = c.Chave();
    l.FlgSub = c.S(cFlgSub);
    l.IcmTip = c.S(cIcmTip);
    l.FlgRedIcmPST = c.S(cFlgRedIcmPST);
    l.PerIPI = c.D(cPerIPI);
    l.PerICMIntOrig = c.D(cPerICMIntOrig);
    l.PerICMIntDest = c.D(cPerICMIntDest);
    l.PerICMForDest = c.D(cPerICMForDest);
    l.RedICM = c.D(cRedICM);
    l.PerMVA = c.D(cPerMVA);
    l.OriPro = c.I(cOriPro);
    l.CliNomCli = c.S(cCliNomCli);
    l.CliUltNom = c.S(cCliUltNom);
    l.ProDesMat = c.S(cProDesMat);
    l.ProSignatNegativo = c.I(cProSignat) < 0;
    l.DFilRegTri = c.S(cDFilRegTri);
    l.DFilIEFil = c.S(cDFilIEFil);
    l.DFilUFLoja = c.S(cDFilUFLoja);
    l.DFilDesIPI = c.S(cDFilDesIPI);
    l.DFilRegTriLuc = c.S(cDFilRegTriLuc);
    l.ChaveFil = c.S(cChaveFil);
    // The price is read only when the KV_PXF row was found. Otherwise TemPreco is false and
    // RecalculaLinha passes over the row.
    l.TemPreco = c.I(cPxfExiste) == 1;
    if (l.TemPreco)
        l.Preco = {c.D(cPxfPreSim), c.D(cPxfDacSim), c.D(cPxfFreSim)};
    return l;
}

} // namespace

void TdmAtualizaIFC::RecalculaImpostosFornecedor(TModoRecalculo pModo, const std::string& pFilCmp) {
    // The "CFG" change selects the whole table, so deleting everything and queuing each row again
    // under the new branch amounts to a move. The deletion itself waits for ProcessaListas.
    if (pModo == TModoRecalculo::MoveFilial)
        FExcluiTudo = true;
    const TCamposLinha campos(qr_IFC, pModo == TModoRecalculo::MoveFilial);
    for (qr_IFC.First(); !qr_IFC.Eof(); qr_IFC.Next()) {
        if (pModo == TModoRecalculo::MoveFilial) {
            const TChaveIFC c = campos.Chave();
            // Passing the cell re-creates just this colour and size. A null one would queue the
            // product's whole grade again for every row read. Rows that differ only in their old
            // branch end up with the same key, and cm_Inclusao keeps one.
            const std::pair<int, int> celula{c.CodCor, c.CodTam};
            IncluiImpostosFornecedor(c.FilMat, c.CodMat, c.FilFor, c.CodFor, c.UF_Ori, pFilCmp, &celula);
            continue;
        }
        RecalculaLinha(LeLinha(campos));
    }
}

// Without a simulated price above zero nothing is queued, and the row keeps the values it has.
void TdmAtualizaIFC::RecalculaLinha(const TLinhaIFC& pLinha) {
    if (pLinha.TemPreco && pLinha.Preco.PreSim > 0)
        CalculaImpostosFornecedor(pLinha, pLinha.Preco);
}

// Only queues keys; ProcessaListas inserts them. A given pCelula yields one row, and a null one
// yields a row for each colour and size of the product in KV_GRA. A product with no grade there
// yields none.
void TdmAtualizaIFC::IncluiImpostosFornecedor(const std::string& pFilMat, const std::string& pCodMat,
                                              const std::string& pFilFor, const std::string& pCodFor,
                                              const std::string& pUF, const std::string& pFilCmp,
                                              const std::pair<int, int>* pCelula) {
    try {
        std::vector<std::pair<int, int>> celulas;
        if (pCelula) {
            celulas.push_back(*pCelula);
        } else {
            TDbQuery q(FDb);
            q.SQL().Add("SELECT CODCOR, CODTAM FROM KV_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                        " ORDER BY CODCOR, CODTAM");
            q.ParamByName("FILMAT").SetAsString(pFilMat);
            q.ParamByName("CODMAT").SetAsString(pCodMat);
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                celulas.emplace_back(StrToInt(Trim(q.FieldByName("CODCOR").AsString())),
                                     StrToInt(Trim(q.FieldByName("CODTAM").AsString())));
        }
        for (const auto& [cor, tam] : celulas) {
            TChaveIFC chave{pFilMat, pCodMat, cor, tam, pFilFor, pCodFor, pUF, pFilCmp};
            // Both lists receive the same row: FInclusoes drives the inserts and FChavesIncluidas
            // the recalculation. The key text has to be built first, because the next line moves
            // the parts out of chave.
            FChavesIncluidas.push_back(ChaveIFC(chave));
            FInclusoes.push_back(std::move(chave));
        }
    } catch (const std::exception& e) {
        Relanca("Erro ao inserir Impostos de Fornecedor Calculado. Erro: ", e);
    }
}

// Checks the rates the row needs, simulates the purchase in the engine and queues the result. An
// exception stops the run of the caller, whereas a document that fails validation only gives a
// warning.
void TdmAtualizaIFC::CalculaImpostosFornecedor(const TLinhaIFC& l, const TPrecoSimulado& pPreco) {
    // Products with a negative SIGNAT are not calculated, and their rows stay as they are.
    if (l.ProSignatNegativo)
        return;
    const std::string guia = "Guia Impostos de Fornecedores do Cadastro de Produtos.";
    const std::string produto =
        fmt::sprintf("Produto %s/%s %s. UF %s. Fornecedor %s/%s %s %s.", l.Chave.FilMat, l.Chave.CodMat, l.ProDesMat,
                     l.Chave.UF_Ori, l.Chave.FilFor, l.Chave.CodFor, l.CliNomCli, l.CliUltNom);
    // The rate is rounded to two decimals before the test, so 0.004 counts as not filled in while
    // 0.01 passes. Each message is a printf format taking the guide and the product in that order,
    // and its doubled percent sign prints as one.
    auto exige = [&](double pAliq, const char* pMensagem) {
        if (!(ArredondaValor(pAliq, 2) > 0))
            throw Exception(fmt::sprintf(pMensagem, guia, produto));
    };
    const char* intDest = "%% ICMS Interno no Destino não informado. %s %s";
    const char* intOrig = "%% ICMS Interno na Origem não informado. %s %s";
    const char* forDest = "%% ICMS Interestadual no Destino não informado. %s %s";
    // ICMTIP "0" and "3" need an internal rate: the destination's between different states, the
    // origin's within one state. Type "3" needs the interstate rate as well, in both situations.
    // Other types are calculated without these checks.
    if (EstadosDiferentes(l)) {
        if (l.IcmTip == "0" || l.IcmTip == "3")
            exige(l.PerICMIntDest, intDest);
    } else if (l.IcmTip == "0" || l.IcmTip == "3") {
        exige(l.PerICMIntOrig, intOrig);
    }
    if (l.IcmTip == "3")
        exige(l.PerICMForDest, forDest);

    std::unique_ptr<TImpostos> impostos = MontaDocumentoFornecedor(l, pPreco);
    // Validation runs while the document still has no item. When it fails no update is queued, so
    // the row keeps its former values and the run goes on.
    if (!impostos->Documento->Valida(TRevisaoImpostos::Vendalo)) {
        OnAviso("Houve inconsistência no cálculo de impostos |FImpostos.Documento.Valida|.");
        return;
    }
    // The key is kept as text and used after the calculation to look the item up again in the
    // document.
    const std::string chaveItem = AdicionaItemFornecedor(*impostos, l, pPreco)->ChaveItem;
    try {
        impostos->CalculaImpostos();
    } catch (const Exception& e) {
        throw Exception("Erro ao calcular impostos: \r\n" + e.Message());
    }
    MontaAtualizacaoIFC(*impostos, chaveItem, l.Chave);
}

void TdmAtualizaIFC::MontaAtualizacaoIFC(const TImpostos& pImpostos, const std::string& pChaveItem,
                                         const TChaveIFC& pChave) {
    // The values are copied out of the item because the document is destroyed when
    // CalculaImpostosFornecedor returns. If the key finds no item, no update is queued.
    const TImpostosItemDocumento* item = pImpostos.Documento->TrazItemDocumentoByChave(pChaveItem);
    if (!item)
        return;
    TAtualizacaoIFC a;
    a.Chave = pChave;
    for (int i = 0; i < 14; ++i)
        a.Valores[i] = kColunasIFC[i].Valor(*item);
    FAtualizacoes.push_back(std::move(a));
}

// Runs after the inserts, as it reads the new rows back together with their rates and prices. A
// product with 30 cells for one supplier, state and branch takes one query instead of 30. The
// results join FAtualizacoes, which ProcessaListas writes next.
void TdmAtualizaIFC::CalculaIncluidas() {
    try {
        if (FInclusoes.empty())
            return;
        // The new rows are read once per product, supplier, state and branch rather than one by one.
        const std::unordered_set<std::string> incluidas(FChavesIncluidas.begin(), FChavesIncluidas.end());
        // Rows read back, by ChaveIFC key. The set below holds the groups already queried, so
        // repeated cells of a group do not open the query again.
        std::unordered_map<std::string, TLinhaIFC> linhas;
        std::set<std::array<std::string, 6>> lidos;
        // After a bulk insert the planner's old row counts make it scan the whole grade once per row.
        constexpr size_t kInclusaoEmMassa = 1000;
        if (FInclusoes.size() >= kInclusaoEmMassa && SameText(FDb->ProviderName(), "PostgreSQL"))
            FDb->ExecSQL("ANALYZE KV_IFC");
        qr_IFC.Close();
        qr_IFC.SQL().Clear();
        // Colour and size are left out of the filter on purpose, so that one opening returns every
        // cell of the group.
        qr_IFC.SQL().Add(std::string(kSelectIFC) +
                         " WHERE I.FILMAT = :FILMAT AND I.CODMAT = :CODMAT AND I.FILFOR = :FILFOR"
                         " AND I.CODFOR = :CODFOR AND I.UF_ORI = :UF_ORI AND I.FILCMP = :FILCMP");
        for (const TChaveIFC& c : FInclusoes) {
            std::array<std::string, 6> grupo{c.FilMat, c.CodMat, c.FilFor, c.CodFor, c.UF_Ori, c.FilCmp};
            if (!lidos.insert(grupo).second)
                continue;
            const char* params[6] = {"FILMAT", "CODMAT", "FILFOR", "CODFOR", "UF_ORI", "FILCMP"};
            for (int i = 0; i < 6; ++i)
                qr_IFC.ParamByName(params[i]).SetAsString(grupo[i]);
            qr_IFC.Open();
            // Has to come after Open, because the fields are looked up for the current opening. It
            // is therefore built again for each group.
            const TCamposLinha campos(qr_IFC, false);
            for (qr_IFC.First(); !qr_IFC.Eof(); qr_IFC.Next()) {
                TLinhaIFC l = LeLinha(campos);
                std::string chave = ChaveIFC(l.Chave);
                // The group can also contain older rows that this run did not queue; they are
                // dropped here.
                if (incluidas.count(chave))
                    linhas.emplace(std::move(chave), std::move(l));
            }
            qr_IFC.Close();
        }
        // Follows the order in which the rows were queued, not the order of the map. A key with no
        // row read back is skipped.
        for (const std::string& chave : FChavesIncluidas) {
            auto it = linhas.find(chave);
            if (it != linhas.end())
                RecalculaLinha(it->second);
        }
    } catch (const std::exception& e) {
        qr_IFC.Close();
        Relanca("Erro ao processar registro. Erro: ", e);
    }
}

// The order of the steps matters: the deletion comes before the inserts, the inserts before
// CalculaIncluidas, which reads the rows back, and the updates come last because that call adds to
// their list.
void TdmAtualizaIFC::ProcessaListas() {
    try {
        // If it ran after the inserts it would remove the new rows too, and the existence test
        // would already have skipped keys still present from before.
        if (FExcluiTudo) {
            TDbQuery q(FDb);
            q.SQL().Add("DELETE FROM KV_IFC");
            q.ExecSQL();
        }
        for (const TChaveIFC& c : FInclusoes) {
            LigaChave(cm_Inclusao, c);
            cm_Inclusao.ExecSQL();
        }
        // Each new row is recalculated as its own "IFC" change would be; this queues its update.
        CalculaIncluidas();
        // Updates run in the order they were queued, so when two changes touched the same row the
        // later calculation remains. An update whose row was deleted above matches nothing and has
        // no effect.
        for (const TAtualizacaoIFC& a : FAtualizacoes) {
            for (int i = 0; i < 14; ++i)
                cm_Atualizacao.ParamByName(kColunasIFC[i].Coluna).SetAsFloat(a.Valores[i]);
            LigaChave(cm_Atualizacao, a.Chave);
            cm_Atualizacao.ExecSQL();
        }
    } catch (const std::exception& e) {
        Relanca("ProcessaListas: Erro ao processar registros de Impostos de Fornecedores Calculados.\r\n", e);
    }
}
