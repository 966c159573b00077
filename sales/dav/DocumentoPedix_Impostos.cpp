// The DAV document's taxes: the engine's run over the item or detail rows with its write-back and totals, an
// item's tax attributes, package costs and margin from its product detail, and the freight-subsidy percentage of
// a product for a customer.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/AtributosFiscaisItem.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/ColunasImpostos.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ModeloImpostosPedix.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TabelasModeloImpostos.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUFuncaoBanco.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/tax/KVUImpostos.h"

#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using campos_linha::Numero;

using colunas_impostos::ColunasSomenteLeitura;
using colunas_impostos::TImpostosGravaveis;

// AtualizaAtributosFiscaisItem, step 2: the origin set (MVAVEN besides IUF_MVAVEN) and the municipal data.
constexpr const char* kOrigemEMunicipio[] = {"IUF_REGESP", "ICM_RESICM",    "IUF_SUBTRI", "IUF_CALSUB", "IES_ICMSES",
                                             "IRE_ICMSRE", "IRE_REDCON",    "IRE_APLCON", "IR1_ICMSR1", "IR2_ICMSR2",
                                             "IUF_REDSIM", "IUF_FLGRED",    "IUF_MVAVEN", "IUF_MVAC07", "IUF_MVAC12",
                                             "IME_ICMSME", "IUF_PERSRV",    "IUF_INSAGR", "IUF_ICMISE", "IUF_REDICM",
                                             "IUF_REDINT", "IUF_REGESPIMP", "IMU_CODCID", "IMU_SITTRI", "ISS_RESISS"};

// Step 5: the federal data, the costs and PRO_FOR060.
constexpr const char* kFederais[] = {
    "IPI_RESIPI", "IRR_RESIRR", "PRO_ISEPIS",    "PRO_SUBFED",    "PRO_ORIPRO", "PRO_RETCOF", "PRO_COD_EX",
    "PRO_SITIPI", "PRO_SITPIS", "PRO_VLRPIS",    "PRO_VLRCOF",    "PRO_VENPIS", "PRO_VENCOF", "PRO_TIPMPB",
    "PRO_CODENQ", "PRO_IIPTPR", "PRO_VENPISIMP", "PRO_VENCOFIMP", "CUSPRO",     "CUSMAR",     "PRO_FOR060"};

// For columns that must exist; optional ones are tried with FindField first, as talvez does in
// AtualizaAtributosFiscaisItem.
std::string Texto(TDataSet& d, const char* c) {
    return d.FieldByName(c).AsString();
}

// Passes the value as a Variant, not as text, so number formatting plays no part in the copy.
void Copia(TDataSet& pDestino, const char* pColuna, TDataSet& pOrigem, const std::string& pColunaOrigem) {
    pDestino.FieldByName(pColuna).SetValue(pOrigem.FieldByName(pColunaOrigem).Value());
}

// The freight-subsidy selections: table name and the parameter of its code.
constexpr std::pair<const char*, const char*> kSelecoesSubsidio[] = {
    {"TD_CL1", "CLASSE1"},      {"TD_CL2", "CLASSE2"},    {"TD_CL3", "CLASSE3"},    {"TD_CL4", "CLASSE4"},
    {"TD_DEP", "DEPARTAMENTO"}, {"TD_CT1", "CATEGORIA1"}, {"TD_CT2", "CATEGORIA2"}, {"TD_CT3", "CATEGORIA3"}};

// Cleared when the DAV is delivered to another state (VLRITESUB then takes VLRITE).
constexpr const char* kColunasInterestadual[] = {
    "REDICM", "REDSUB", "BASSTC", "VLRSTC", "MVAVEN", "DESRAT", "VLRSEG",    "TAXICM", "TAXSUB",
    "BASICM", "VLRICM", "BASIPI", "VLRIPI", "BASSUB", "VLRSUB", "VLRIPIFRE", "BASPIS", "BASCOF",
    "VLRPIS", "VLRCOF", "VLRIRR", "VLRSOC", "VLRCOM", "VLROPE", "VLROPEFIX", "VLRLUC", "PERLUC"};

// Cleared on a kit header or an item whose detail rows carry the taxes (DESRAT and VLRSEG are apportioned).
constexpr const char* kColunasSemImpostos[] = {
    "VLRITESUB", "REDICM", "REDSUB", "BASSTC",    "VLRSTC",    "MVAVEN", "TAXICM",    "TAXSUB", "BASICM", "VLRICM",
    "BASIPI",    "VLRIPI", "BASSUB", "VLRSUB",    "VLRIPIFRE", "BASPIS", "BASCOF",    "VLRPIS", "VLRCOF", "VLRIRR",
    "VLRSOC",    "VLRCOM", "VLROPE", "VLROPEFIX", "VLRLUC",    "PERLUC", "PEROPEFIX", "PERMCO", "VLRMCO"};

// A column found by name on its first use and kept while the dataset's fields stay the same.
class TCampoLigado {
public:
    // Holds a reference to the dataset and the bare name pointer, so the dataset must outlive the
    // object and the name should be a literal.
    TCampoLigado(TDataSet& pDados, const char* pNome) : dados_(pDados), nome_(pNome) {}
    TField& operator()() {
        // A new FieldsVersion means the fields were rebuilt and the kept pointer may refer to one
        // that is gone.
        if (!campo_ || versao_ != dados_.FieldsVersion()) {
            campo_ = &dados_.FieldByName(nome_);
            versao_ = dados_.FieldsVersion();
        }
        return *campo_;
    }
    // Goes through the call operator, so each read checks the version first.
    double Real() { return (*this)().AsFloat(); }

private:
    TDataSet& dados_;
    const char* nome_;
    TField* campo_ = nullptr;
    unsigned versao_ = 0;
};

// The columns of a list, found on their first use and kept as TCampoLigado keeps one.
class TCamposLigados {
public:
    template <size_t N>
    TCamposLigados(TDataSet& pDados, const char* const (&pNomes)[N]) : dados_(pDados), nomes_(pNomes, pNomes + N) {}
    const std::vector<TField*>& operator()() {
        if (campos_.empty() || versao_ != dados_.FieldsVersion()) {
            // Filled apart and moved in at the end: if a column is missing and FieldByName throws,
            // the old list and version stay and the next call searches again.
            std::vector<TField*> campos;
            campos.reserve(nomes_.size());
            for (const char* n : nomes_)
                campos.push_back(&dados_.FieldByName(n));
            campos_ = std::move(campos);
            versao_ = dados_.FieldsVersion();
        }
        return campos_;
    }

private:
    TDataSet& dados_;
    std::vector<const char*> nomes_;
    std::vector<TField*> campos_;
    unsigned versao_ = 0;
};

// The run totals of one calculation over the item rows.
struct TTotaisImpostos {
    double ST = 0, IPIFrete = 0, Itens = 0, DespFixa = 0, Margem = 0, Bruto = 0, DescRateado = 0, Lucro = 0;
    // Set once some item has a TIPDET; SomaTotaisDetalhes then takes the margins from the detail
    // rows.
    bool Detalhes = false;
};

// The margin columns both totals read.
struct TColunasMargem {
    explicit TColunasMargem(TDataSet& d)
        : VLROPEFIX(d, "VLROPEFIX"), VLRMCO(d, "VLRMCO"), VLRCUS(d, "VLRCUS"), DESRAT(d, "DESRAT"),
          VLRLUC(d, "VLRLUC") {}
    TCampoLigado VLROPEFIX, VLRMCO, VLRCUS, DESRAT, VLRLUC;

    // Amounts are rounded row by row before they are added: two rows of 1.004 give 2.00, where
    // rounding only the sum would give 2.01. VLRMCO is added unrounded.
    void Soma(TTotaisImpostos& t) {
        t.DespFixa += ArredondaValor(VLROPEFIX.Real(), 2);
        t.Margem += VLRMCO.Real();
        t.Bruto += ArredondaValor(VLRCUS.Real(), 2);
        t.DescRateado += ArredondaValor(DESRAT.Real(), 2);
        t.Lucro += ArredondaValor(VLRLUC.Real(), 2);
    }
};

// The columns SomaTotaisItem reads, found once per run.
struct TColunasTotaisItem {
    explicit TColunasTotaisItem(TDataSet& d)
        : FLGEST(d, "FLGEST"), QTDENT(d, "QTDENT"), QTDITE(d, "QTDITE"), VLRITE(d, "VLRITE"), ISEICM(d, "ISEICM"),
          VLRSUB(d, "VLRSUB"), VLRIPIFRE(d, "VLRIPIFRE"), TIPDET(d, "TIPDET"), Margem(d) {}
    TCampoLigado FLGEST, QTDENT, QTDITE, VLRITE, ISEICM, VLRSUB, VLRIPIFRE, TIPDET;
    TColunasMargem Margem;
};

// The columns of a run over a dataset, found on their first use and kept from one run to the next.
struct TColunasExecucao {
    // The key column is asked of ColunaChave because the same run serves item rows and detail
    // rows.
    explicit TColunasExecucao(TDataSet& d)
        : SomenteLeitura(ColunasSomenteLeitura(d)), Totais(d), VLRITE(d, "VLRITE"), VLRSUB(d, "VLRSUB"),
          VLRIPIFRE(d, "VLRIPIFRE"), VLRITESUB(d, "VLRITESUB"), DESRAT(d, "DESRAT"), VLRSEG(d, "VLRSEG"),
          FLGEST(d, "FLGEST"), Chave(d, modelo_impostos::ColunaChave(d)), HEADER_KIT(d, "HEADER_KIT"),
          TIPDET(d, "TIPDET"), TIPPRO(d, "TIPPRO"), ICMTIP(d, "ICMTIP"), Interestadual(d, kColunasInterestadual),
          SemImpostos(d, kColunasSemImpostos) {}
    const std::vector<TField*> SomenteLeitura;
    TColunasTotaisItem Totais;
    TCampoLigado VLRITE, VLRSUB, VLRIPIFRE, VLRITESUB, DESRAT, VLRSEG, FLGEST, Chave, HEADER_KIT, TIPDET, TIPPRO,
        ICMTIP;
    TCamposLigados Interestadual, SemImpostos;
};

std::shared_ptr<TColunasExecucao> ColunasExecucao(TDataSet& pItens) {
    // One store for the whole process, shared by the documents. The shared_ptr handed out keeps a
    // run's columns alive even if the store lets go of them meanwhile.
    static modelo_impostos::TLigacoesGuardadas<TColunasExecucao> guardadas;
    return guardadas.Para(pItens, [&] { return TColunasExecucao(pItens); });
}

// SomaTotaisItem: the current row into the run totals, given its FLGEST and whether it has a TIPDET.
void SomaTotaisItem(TTotaisImpostos& t, TColunasTotaisItem& d, bool pEntidadeIsenta, const std::string& flgest,
                    bool pTemDetalhe) {
    // State E counts the delivered quantity, the others the ordered one: with QTDITE 5 and QTDENT
    // 3, an E row is valued on 3.
    const double q = flgest == "E" ? d.QTDENT.Real() : d.QTDITE.Real();
    double v = 0;
    if (flgest != "C") {
        const double bruto = d.VLRITE.Real() * q;
        // For an exempt entity ISEICM comes off the row's value before rounding: 3 x 10.00 less
        // 1.80 gives 28.20.
        v = ArredondaValor(pEntidadeIsenta ? bruto - d.ISEICM.Real() : bruto, 2);
        t.ST += d.VLRSUB.Real();
        t.IPIFrete += d.VLRIPIFRE.Real();
    }
    t.Itens += v;
    // The margins of such an item are on its detail rows. Adding its own as well would count them
    // twice, so it only raises the flag.
    if (pTemDetalhe) {
        t.Detalhes = true;
        return;
    }
    d.Margem.Soma(t);
}

// SomaTotaisDetalhes: the margins of the detail rows, when some item has them.
void SomaTotaisDetalhes(TTotaisImpostos& t, TDataSet& pDetalhes) {
    // Without an item that has details there is nothing to add, and the rows are not walked.
    if (!t.Detalhes || !pDetalhes.Active())
        return;
    TControlesDesligados desligados(pDetalhes);
    // With the filter off the rows of all items count, not just those of the item it was set to.
    pDetalhes.SetFiltered(false);
    TColunasMargem margem(pDetalhes);
    for (pDetalhes.First(); !pDetalhes.Eof(); pDetalhes.Next())
        margem.Soma(t);
}

// GravaTotaisImpostos: the header's tax and margin totals. The profit rate is clamped by its sign, as the
// item's is (a large loss stays negative).
void GravaTotaisImpostos(const TTotaisImpostos& t, TDataSet& pPedido) {
    EnsureEditing(pPedido);
    // Both percentages below share this base. With 180.00 gross and 20.00 apportioned it is
    // 200.00, and a margin of 50.00 gives 25.0000.
    const double base = t.Bruto + t.DescRateado;
    // Guards the divisions: a base that is zero at four places, or negative, gives rates of 0.
    const bool temBase = ArredondaValor(base, 4) > 0;
    // Totals that stay the same are not written again (each write repaints what shows the header).
    auto grava = [&](const char* c, double v) { EscreveSeMudou(pPedido.FieldByName(c), v); };
    grava("TOTSUB", t.ST);
    grava("TOTVLRIPIFRE", t.IPIFrete);
    // Goods, ST and freight IPI together: 100.00 + 8.00 + 2.00 gives 110.00.
    grava("TOTITESUB", t.Itens + t.ST + t.IPIFrete);
    // A negative margin shows as rate 0 here, while VLRMCOTOT on the next line keeps the negative
    // amount.
    grava("PERMCOTOT", temBase && t.Margem > 0 ? ArredondaValor(t.Margem / base * 100, 4) : 0);
    grava("VLRMCOTOT", t.Margem);
    double perluc = 0;
    if (temBase) {
        perluc = ArredondaValor(t.Lucro / base * 100, 4);
        // Written as a negated comparison so that a NaN is caught as well. A loss of 500.00 on a
        // base of 0.01 would be -5000000 percent and is held at -999999.9999.
        if (!(std::abs(perluc) < 999999.9999))
            perluc = perluc < 0 ? -999999.9999 : 999999.9999;
    }
    grava("PERLUCTOT", perluc);
    grava("VLRLUCTOT", t.Lucro);
}

} // namespace

// Writes a flag in the form the column has: a boolean value for numeric and boolean columns, T or
// F for text. Callers need not know the type.
void TDocumentoPedix::GravaLogico(TField& f, bool v) {
    if (f.IsNumeric() || f.DataType() == ftBoolean)
        f.SetValue(Variant(v));
    else
        f.SetAsString(v ? "T" : "F");
}

// Looks up the subsidy of the branch for each of the eight classifications of a product, one UNION
// ALL branch apiece, and returns the highest, not the sum: matches of 5 and 8 give 8. The codes
// are bound as parameters; only the fixed names from kSelecoesSubsidio go into the SQL text.
double TDocumentoPedix::PercentualSubsidioFrete(int Classe1, int Classe2, int Classe3, int Classe4, int Departamento,
                                                int Categoria1, int Categoria2, int Categoria3,
                                                const std::string& Filial) {
    const std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT MAX(PERSUB) AS PERSUB FROM (");
    bool primeira = true;
    for (const auto& [tabela, parametro] : kSelecoesSubsidio) {
        // Each branch gets two parameters named after its pair: T_CLASSE1 for the table name and
        // CLASSE1 for the code.
        sql.Add(std::string(primeira ? "" : " UNION ALL ") +
                "SELECT TSF.PERSUB FROM KV_TSF TSF WHERE TSF.CODFIL = :FILIAL" + " AND TSF.TABELA = :T_" + parametro +
                " AND TSF.CODTAB = :" + parametro);
        primeira = false;
    }
    sql.Add(") SUBSIDIOS");
    sql.SetParam("FILIAL", Filial);
    // Must keep the order and length of kSelecoesSubsidio, because the loop below pairs the two by
    // position.
    const int codigos[] = {Classe1, Classe2, Classe3, Classe4, Departamento, Categoria1, Categoria2, Categoria3};
    for (size_t n = 0; n < std::size(kSelecoesSubsidio); ++n) {
        const std::string parametro = kSelecoesSubsidio[n].second;
        sql.SetParam("T_" + parametro, kSelecoesSubsidio[n].first);
        sql.SetParam(parametro, codigos[n]);
    }
    q->Open();
    // MAX without GROUP BY returns one row even when nothing matches, with PERSUB null, so there
    // is a row to read in either case.
    return q->FieldByName("PERSUB").AsFloat();
}

// Takes the codes as text and returns the freight-subsidy percentage of PercentualSubsidioFrete,
// whatever its own name suggests. A blank or non-numeric code becomes 0.
double TDocumentoPedix::PercentualSubstituicao(const std::string& Class1, const std::string& Class2,
                                               const std::string& Class3, const std::string& Class4,
                                               const std::string& Depart, const std::string& Categ1,
                                               const std::string& Categ2, const std::string& Categ3,
                                               const std::string& CodFil) {
    auto codigo = [](const std::string& t) { return StrToIntDef(Trim(t), 0); };
    return PercentualSubsidioFrete(codigo(Class1), codigo(Class2), codigo(Class3), codigo(Class4), codigo(Depart),
                                   codigo(Categ1), codigo(Categ2), codigo(Categ3), CodFil);
}

// Brings an item up to date from its product detail: fiscal columns first, then package costs,
// then rates, and the projected margin at the end, when all of those are on the row. The caller
// has to post the row.
void TDocumentoPedix::AtualizaAtributosFiscaisItem(TDataSet& pItem, TDataSet& pDetalhe) {
    TDataSet& Item = pItem;
    TDataSet& Detalhe = pDetalhe;
    // 1.
    EnsureEditing(Item);
    {
        const std::vector<TField*> somenteLeitura = ColunasSomenteLeitura(Item);
        // Opens the read-only tax columns for writing while it lives. The inner block ends that
        // before the method returns, so each write to those columns belongs inside it.
        TImpostosGravaveis gravaveis(somenteLeitura);
        // 2. to 5.
        CopiaAtributosFiscais(Item, Detalhe, {std::begin(kOrigemEMunicipio), std::end(kOrigemEMunicipio)},
                              {std::begin(kFederais), std::end(kFederais)});
        // 6. Package costs.
        auto talvez = [&](const char* c) { return Detalhe.FindField(c) ? Texto(Detalhe, c) : std::string(); };
        // Not every detail dataset has these two columns; a missing one is passed as empty text,
        // where FieldByName would fail.
        const std::string filPre = talvez("FILPRE"), codPre = talvez("CODPRE");
        CalculaCustoEmbalagem(Item, FilialPedido, Texto(Item, "FILMAT"), Texto(Item, "CODMAT"), Texto(Item, "CODCOR"),
                              Texto(Item, "CODTAM"), filPre, codPre);
        // 7.
        for (const char* c : {"PERSOC", "PERCOM", "PERFIX"})
            Copia(Item, c, Detalhe, c);
        // PERFIX reaches the item twice: under its own name in the loop above and as PEROPEFIX
        // here.
        Copia(Item, "PEROPEFIX", Detalhe, "PERFIX");
        Copia(Item, "PERVAR", Detalhe, "PERVAR");
        // 8.
        CalculaMargemProjetada(Item, &Detalhe);
    }
    // 9. The row stays in edit mode.
}

// Does not catch anything: CalculaImpostos turns a failure into a notice and skips the write-back.
void TDocumentoPedix::ExecutaMotorImpostos(TImpostos& pImpostos) {
    pImpostos.CalculaImpostos();
}

// Builds the model without its items, which ItensModeloImpostos adds later. The caller owns the
// result. With EfetuaRateio false, discount, freight and insurance go in as zero, so there is no
// amount to apportion.
std::unique_ptr<TImpostos> TDocumentoPedix::ModeloImpostos(TDataSet& Pedido, bool EfetuaRateio) {
    auto impostos = std::make_unique<vendalo::TImpostos>();
    impostos->Configuracoes = std::make_unique<TImpostosConfiguracoes>();
    impostos->Documento = std::make_unique<TImpostosDocumento>();
    modelo_impostos::PreencheCabecalho(*impostos, Pedido, MajorarBaseICMSProprioPart);
    TImpostosDocumento& doc = *impostos->Documento;
    doc.EfetuaRateio = EfetuaRateio;
    doc.DescAcres = EfetuaRateio ? Numero(Pedido, "VLRDES") : 0;
    doc.OutrasTaxas = 0;
    doc.UsaPoliticaFrete = false;
    if (EfetuaRateio) {
        TDbDataSet& dfre = Dados().qr_Dfre;
        // Closed before the parameter changes, since an open result would still belong to the
        // previous freight code.
        dfre.Close();
        // Asked on every run: prepared once per session.
        dfre.SetAutoPrepare(true);
        TField& codfre = Pedido.FieldByName("CODFRE");
        TDbParam& codtab = dfre.ParamByName("CODTAB");
        // A null CODFRE reads as 0 here; the next step replaces that with a real null so that it
        // does not match a policy with code 0.
        codtab.SetAsInteger(codfre.AsInteger());
        if (codfre.IsNull())
            codtab.SetRaw({}, true);
        dfre.Open();
        // A row found for the freight code means that the policy decides the freight.
        doc.UsaPoliticaFrete = !dfre.IsEmpty();
    }
    // Under a policy the header's freight is left out; CalculaImpostos takes it afterwards from
    // the items' shares.
    doc.ValorFrete = EfetuaRateio && !doc.UsaPoliticaFrete ? Numero(Pedido, "VLRFRE") : 0;
    doc.ValorSeguro = EfetuaRateio ? Numero(Pedido, "VLRSEG") : 0;
    doc.ValorEntrada = Numero(Pedido, "SINAL");
    // The instalments as one amount: 4 of 150.00 give 600.00.
    doc.ValorParcelas = Numero(Pedido, "VLRPAR") * Numero(Pedido, "QTDPAR");
    return impostos;
}

void TDocumentoPedix::ItensModeloImpostos(TImpostos& pImpostos, TDataSet& Pedido, TDataSet& Itens, TDataSet& Planos) {
    // Asked once per run and handed to the reader: whether the database has the PIS_S_ICMS
    // function.
    const bool retiraICMS = ExisteFuncaoBanco(Dados().Conexao(), "PIS_S_ICMS");
    const modelo_impostos::TLeitorItens leitor(Itens, modelo_impostos::ComissaoDoPlano(&Planos, Pedido), retiraICMS);
    TField &flgest = Itens.FieldByName("FLGEST"), &qtdite = Itens.FieldByName("QTDITE"),
           &tippro = Itens.FieldByName("TIPPRO");
    TControlesDesligados desligados(Itens);
    for (Itens.First(); !Itens.Eof(); Itens.Next()) {
        // Left out are rows in state C, quantities that are zero at four places (0.00004 counts as
        // none) and any TIPPRO other than 0. A blank or non-numeric TIPPRO reads as -1 and is left
        // out as well.
        if (flgest.AsString() == "C" || ArredondaValor(qtdite.AsFloat(), 4) <= 0 ||
            StrToIntDef(Trim(tippro.AsString()), -1) != 0)
            continue;
        // The reader takes its values from the row the dataset is on, so the item is built inside
        // the walk.
        pImpostos.Documento->ItemDocumentoList.Add(leitor.Item());
    }
}

// Runs the taxes over item rows or detail rows. It checks the configuration, builds the model from
// header and rows, runs the engine, writes the results to the rows and, for item rows, the totals
// to the header. Delivery to another state leaves early with the taxes cleared.
// AbreQueryConfigImpostos must have filled the header columns read by the checks. pRecalcula
// decides whether discount, freight and insurance are apportioned.
void TDocumentoPedix::CalculaImpostos(TDataSet& pCabecalho, TDataSet& pItens, TDataSet& pPlanos, bool pRecalcula) {
    TDataSet& Pedido = pCabecalho;
    TDataSet& Itens = pItens;
    const bool EfetuaRateio = pRecalcula;
    if (!Pedido.Active() || !Itens.Active())
        return;
    // The columns of the run, found once.
    const std::shared_ptr<TColunasExecucao> ligadas = ColunasExecucao(Itens);
    // ligadas holds the shared columns until the method ends; the references taken from them below
    // rely on that.
    TColunasExecucao& colunas = *ligadas;
    const std::vector<TField*>& somenteLeitura = colunas.SomenteLeitura;
    // The tax columns are read-only again after every run, whatever ends it.
    struct TSomenteLeituraAoFim {
        const std::vector<TField*>& campos;
        // A destructor, so that the early returns and an exception lock the columns as well.
        ~TSomenteLeituraAoFim() {
            for (TField* f : campos)
                f->SetReadOnly(true);
        }
    } somenteLeituraAoFim{somenteLeitura};
    // 1. Configuration gate.
    const bool chave = !Trim(Texto(Pedido, "CFG_CHAVEPARCEIRO")).empty();
    const bool natureza = !Trim(Texto(Pedido, "DNAT_TIPNAT")).empty();
    // Missing configuration is reported only for a numbered DAV that has items. A new, empty one
    // leaves without a message.
    const bool comMensagens = !Itens.IsEmpty() && !Trim(Texto(Pedido, "NUMPED")).empty();
    if (!comMensagens && (!chave || !natureza))
        return;
    if (!chave) {
        Tela().Informa("Informe o código do cliente destinado para Venda Ao Consumidor no KVConfig.", "Aviso",
                       TTipoMensagem::Aviso);
        return;
    }
    if (!natureza) {
        Tela().Informa("Informe a natureza de Venda Ao Consumidor no KVConfig.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2. Kind of rows; a run over no detail rows has nothing to write.
    const bool detalhes = UpperCase(Itens.Name) == "QR_IORXDET";
    // The kind is told by the dataset's name alone, so renaming a dataset changes how its rows are
    // treated. One with neither name still adds to the totals, but its TIPDET rows are not
    // cleared.
    const bool linhasItem = UpperCase(Itens.Name) == "QR_ITEM";
    if (detalhes && Itens.IsEmpty())
        return;
    // Stays empty for detail rows, an empty list or a row marked for removal. An item run then
    // ends on the first row.
    std::optional<Variant> voltaPara;
    if (!detalhes && !Itens.IsEmpty() && Texto(Itens, "ITEM_EXCLUIR") != "T")
        voltaPara = Itens.FieldByName("NUMITE").Value();
    TTotaisImpostos totais;
    const bool isenta = EntidadeIsenta;
    TColunasTotaisItem& colunasTotais = colunas.Totais;
    TCampoLigado &vlrite = colunas.VLRITE, &vlrsub = colunas.VLRSUB, &vlripifre = colunas.VLRIPIFRE,
                 &vlritesubLigado = colunas.VLRITESUB, &desrat = colunas.DESRAT, &vlrseg = colunas.VLRSEG;
    TCamposLigados &interestadual = colunas.Interestadual, &semImpostos = colunas.SemImpostos;
    // A run over detail rows adds nothing: the totals belong to the items.
    auto somaItem = [&] {
        if (!detalhes)
            SomaTotaisItem(totais, colunasTotais, isenta, colunasTotais.FLGEST().AsString(),
                           !colunasTotais.TIPDET().IsNull());
    };
    // The same, with the row's FLGEST and TIPDET already read.
    auto somaItemLido = [&](const std::string& flgest, bool temDetalhe) {
        if (!detalhes)
            SomaTotaisItem(totais, colunasTotais, isenta, flgest, temDetalhe);
    };
    // Ends an item run: detail margins are added first, because GravaTotaisImpostos works out its
    // rates from the finished sums.
    auto fecha = [&] {
        if (detalhes)
            return;
        SomaTotaisDetalhes(totais, Dados().qr_IORXDET);
        GravaTotaisImpostos(totais, Pedido);
    };
    // 3. Delivery to another state: no tax is computed.
    const std::string ufEntrega = Texto(Pedido, "EENT_SIGEST");
    // An empty delivery state counts as a delivery within the branch's own state.
    if (!ufEntrega.empty() && Texto(Pedido, "DFIL_UFLOJA") != ufEntrega) {
        {
            TControlesDesligados desligados(Itens);
            for (Itens.First(); !Itens.Eof(); Itens.Next()) {
                // Only the values that change are written: a row already cleared is not edited again.
                {
                    // Renewed on each row and gone before the row is summed, so the columns are
                    // open only while they are written.
                    TImpostosGravaveis gravaveis(somenteLeitura);
                    for (TField* f : interestadual())
                        EscreveSeMudou(*f, 0);
                    // Nulls are tested apart, so the values are compared only when both are
                    // present.
                    if (vlrite().IsNull() || vlritesubLigado().IsNull() ||
                        !(vlritesubLigado().Value() == vlrite().Value())) {
                        EnsureEditing(Itens);
                        vlritesubLigado().SetValue(vlrite().Value());
                    }
                }
                // Summed after the clearing, so the totals see zero ST and freight IPI.
                somaItem();
            }
        }
        // The header totals are written on this path too; otherwise they would keep the amounts of
        // an earlier run.
        fecha();
        return;
    }
    // The grid hears of the steps below once, when the run ends.
    TControlesDesligados controlesDaExecucao(Itens);
    // 4. Model header; the model lives until the end of this run.
    const std::unique_ptr<TImpostos> impostos = ModeloImpostos(Pedido, EfetuaRateio);
    TImpostosDocumento& doc = *impostos->Documento;
    // 5. Model items.
    if (!doc.Valida(impostos->Revisao())) {
        Tela().Informa("Houve inconsistência no cálculo de impostos |FImpostos.Documento.Valida|.", "Aviso",
                       TTipoMensagem::Aviso);
        return;
    }
    // Comes after Valida, so only a header that passed receives items.
    ItensModeloImpostos(*impostos, Pedido, Itens, pPlanos);
    // 6. Freight policy: the freight is the sum of the items' shares.
    if (doc.UsaPoliticaFrete) {
        // ValorFrete was set to 0 for a policy, so it has to be summed before the header receives
        // it.
        doc.AtualizaTotalFrete();
        EnsureEditing(Pedido);
        Pedido.FieldByName("VLRFRE").SetAsFloat(doc.ValorFrete);
        // EMIDES follows the freight just written: true only when it is above zero at four places.
        GravaLogico(Pedido.FieldByName("EMIDES"), ArredondaValor(Numero(Pedido, "VLRFRE"), 4) > 0);
    }
    // 7. Engine: any failure is shown and nothing is written; the next run starts afresh.
    try {
        ExecutaMotorImpostos(*impostos);
    } catch (const std::exception& e) {
        Tela().Informa(std::string("Os impostos não serão mais calculados, erro ao calcular impostos: ") + "\r\n" +
                           e.what(),
                       "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 8. Write-back.
    {
        const double peropefixFilial = doc.Filial->PercDespOperacionalFixa;
        modelo_impostos::TGravadorResultados gravador(Itens);
        TField &flgest = colunas.FLGEST(), &numite = colunas.Chave(), &headerKit = colunas.HEADER_KIT(),
               &tipdet = colunas.TIPDET(), &tippro = colunas.TIPPRO(), &vlritesub = colunas.VLRITESUB(),
               &icmtip = colunas.ICMTIP();
        // The model's items by key, the last of a key as TrazItemDocumentoByChave finds it.
        std::unordered_map<std::string, const TImpostosItemDocumento*> porChave;
        porChave.reserve(doc.ItemDocumentoList.Count());
        // Plain assignment lets a later item replace an earlier one with the same key. The
        // pointers are not owned; the model keeps the items until the run ends.
        for (const auto& i : doc.ItemDocumentoList)
            porChave[i->ChaveItem] = i.get();
        TControlesDesligados desligados(Itens);
        for (Itens.First(); !Itens.Eof(); Itens.Next()) {
            const std::string situacao = flgest.AsString();
            // Rows in state C keep their values and add nothing to the totals, which matches their
            // absence from the model.
            if (situacao == "C")
                continue;
            const auto achado = porChave.find(numite.AsString());
            // Null for a row that ItensModeloImpostos left out, for example one with quantity 0.
            const TImpostosItemDocumento* item = achado == porChave.end() ? nullptr : achado->second;
            // TIPDET is read once for both uses (neither is made on a run over detail rows).
            const bool temDetalhe = !detalhes && !tipdet.IsNull();
            // Only the values that change are written: a row the run leaves as it was is not edited.
            if (headerKit.AsString() == "T" || (linhasItem && temDetalhe)) {
                {
                    // The taxes of such a row are carried by other rows, so its own are zeroed. It
                    // keeps its shares of discount and insurance, or 0 when the model has no item
                    // for it.
                    TImpostosGravaveis gravaveis(somenteLeitura);
                    for (TField* f : semImpostos())
                        EscreveSeMudou(*f, 0);
                    EscreveSeMudou(desrat(), item ? item->DescAcrescRateado : 0);
                    EscreveSeMudou(vlrseg(), item ? item->ValorSeguroRateado : 0);
                    EscreveSeMudou(icmtip, "0");
                }
                somaItemLido(situacao, temDetalhe);
                continue;
            }
            // Price plus ST plus freight IPI: 100.00 + 8.00 + 2.00 gives 110.00. Rows without a
            // result from the engine get it too.
            EscreveSeMudou(vlritesub, vlrite.Real() + vlrsub.Real() + vlripifre.Real());
            // TIPPRO 1 takes no result from the engine and is summed with the values it has. A row
            // that is neither TIPPRO 1 nor in the model is not summed.
            if (StrToIntDef(Trim(tippro.AsString()), -1) == 1) {
                somaItemLido(situacao, temDetalhe);
            } else if (item) {
                {
                    TImpostosGravaveis gravaveis(somenteLeitura);
                    gravador.Grava(*item, peropefixFilial);
                }
                // After Grava, so that the totals take the results just written.
                somaItemLido(situacao, temDetalhe);
            }
        }
    }
    // 9.
    fecha();
    // 10. Back to the row the run started on.
    if (!detalhes) {
        TControlesDesligados desligados(Itens);
        // The starting row is looked up by its key; if it is not found, the run ends on the first
        // row.
        if (!voltaPara || !Itens.Locate("NUMITE", *voltaPara))
            Itens.First();
    }
}

// Loads the settings of the branch, its state, the user, the sales nature and the general
// configuration with one query and copies them to columns of the header. CalculaImpostos reads
// them there: CFG_CHAVEPARCEIRO and DNAT_TIPNAT for its gate, DFIL_UFLOJA for the test on the
// delivery state. The header is left in edit mode.
void TDocumentoPedix::AbreQueryConfigImpostos() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& q = dm.qr_UsoGeral;
    // qr_UsoGeral is a general-purpose query, so whatever it held is closed and its text cleared
    // before the new one is built.
    q.Close();
    TSqlAdd sql(&q.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT FIL.UFLOJA, FIL.BASICM_MAJ, FIL.RED_CF, EST.PERICM, EST.ICMINT, EST.ICMIMP, EST.ESTADO,");
    sql.Add("       EST.NORINT, EST.BASMAR, CFG.TRANSPICM AS CFG_TRANSPICM,");
    // Branch and customer code joined into one key. If it ends up blank, CalculaImpostos stops at
    // its configuration gate.
    sql.Add("       CAST(CFG.VC_FILCLI || CFG.VC_CODCLI AS VARCHAR(9)) AS CFG_CHAVEPARCEIRO,");
    sql.Add("       FIL.SUBSTITUTA, FIL.DESIPI AS DFIL_DESIPI,");
    sql.Add("       NAT.TRIBUT AS DNAT_TRIBUT, NAT.SERVIN AS DNAT_SERVIN, NAT.TIPNAT AS DNAT_TIPNAT,");
    sql.Add("       NAT.CSTNOR AS DNAT_CSTNOR, NAT.CST_ST AS DNAT_CST_ST, NAT.NATDEN AS DNAT_NATDEN,");
    sql.Add("       NAT.NATFOR AS DNAT_NATFOR, NAT.FINANC AS DNAT_FINANC, NAT.CONLOC AS DNAT_CONLOC,");
    sql.Add("       NVL(FIL.PEROPE, 0) AS PEROPE, NVL(FIL.PEROPEFIX, 0) AS PEROPEFIX,");
    // REGTRI S wins over TIPLUC: a branch with REGTRI S and TIPLUC R gives S. Without S, R gives R
    // and anything else, null included, gives P.
    sql.Add("       CAST(CASE WHEN FIL.REGTRI = 'S' THEN 'S' WHEN FIL.TIPLUC = 'R' THEN 'R' ELSE 'P' END AS CHAR(1))");
    sql.Add("            AS DFIL_REGTRILUC,");
    sql.Add("       USU.PERCOM AS VEND_PERCOM, CFG.PERPARICM AS CFG_PERPARICM, CFG.PERIPITRA AS CFG_PERIPITRA,");
    sql.Add("       CFG.PERIPIATA AS CFG_PERIPIATA, CFG.CLIREVSEMIE AS CFG_CLIREVSEMIE,");
    sql.Add("       CFG.CKPACONSFI AS CFG_CKPACONSFI, FIL.TRISIM AS DFIL_TRISIM, FIL.REGESP AS DFIL_REGESP,");
    sql.Add("       FIL.PERCRE AS DFIL_PERCRE, FIL.VENPIS AS DFIL_VENPIS, FIL.VENCOF AS DFIL_VENCOF,");
    sql.Add("       FIL.ALISIM_ICMS AS DFIL_ALISIM_ICMS, FIL.OBS_DES_ST AS DFIL_OBS_DES_ST,");
    sql.Add("       FIL.TIPCOM AS DFIL_TIPCOM, FIL.DESIPITRA AS DFIL_DESIPITRA");
    sql.Add("  FROM TD_FIL FIL");
    // Outer joins, so a missing state, user or nature leaves its columns null and the branch is
    // still returned.
    sql.Add("  LEFT JOIN TD_EST EST ON EST.ESTADO = FIL.UFLOJA");
    sql.Add("  LEFT JOIN KV_USU USU ON USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU");
    // Joined before TD_NAT, whose condition reads CFG.NATVEN. With no row in KV_CFG the query
    // would return nothing.
    sql.Add(" CROSS JOIN KV_CFG CFG");
    sql.Add("  LEFT JOIN TD_NAT NAT ON NAT.CODTAB = CFG.NATVEN");
    sql.Add(" WHERE FIL.CODFIL = :CODFIL");
    // The user is the one of the session, not the one stored on the DAV.
    sql.SetParam("FILUSU", Sessao().UsuarioFilial);
    sql.SetParam("CODUSU", Sessao().UsuarioCodigo);
    sql.SetParam("CODFIL", Texto(cab, "CODFIL"));
    q.Open();
    EnsureEditing(cab);
    auto comoTexto = [&](const char* destino, const char* origem) {
        cab.FieldByName(destino).SetAsString(q.FieldByName(origem).AsString());
    };
    auto comoReal = [&](const char* destino, const char* origem) {
        cab.FieldByName(destino).SetAsFloat(q.FieldByName(origem).AsFloat());
    };
    // Only the first character counts: T, t and S mean true, while a lower-case s, other letters
    // and empty text mean false. GravaLogico then writes it in the form of the target column.
    auto comoLogico = [&](const char* destino, const char* origem) {
        const std::string t = q.FieldByName(origem).AsString();
        GravaLogico(cab.FieldByName(destino), !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'S'));
    };
    comoTexto("DFIL_BASICM_MAJ", "BASICM_MAJ");
    comoTexto("DFIL_RED_CF", "RED_CF");
    comoTexto("DFIL_UFLOJA", "UFLOJA");
    comoLogico("DFIL_SUBSTITUTA", "SUBSTITUTA");
    comoTexto("DEST_PERICM", "PERICM");
    comoTexto("DEST_ICMINT", "ICMINT");
    comoTexto("DEST_ICMIMP", "ICMIMP");
    comoTexto("DEST_ESTADO", "ESTADO");
    comoTexto("DEST_NORINT", "NORINT");
    comoTexto("DEST_BASMAR", "BASMAR");
    // These have the same name in the query and on the header, so an alias changed in the SQL
    // above must change here and in the header's columns too.
    for (const char* c :
         {"DFIL_TRISIM", "DFIL_PERCRE", "DFIL_OBS_DES_ST", "DFIL_TIPCOM",       "DFIL_DESIPITRA",  "DNAT_TRIBUT",
          "DNAT_SERVIN", "DNAT_TIPNAT", "DNAT_CSTNOR",     "DNAT_CST_ST",       "DNAT_NATDEN",     "DNAT_NATFOR",
          "DNAT_FINANC", "DNAT_CONLOC", "CFG_TRANSPICM",   "CFG_CHAVEPARCEIRO", "CFG_CLIREVSEMIE", "CFG_CKPACONSFI",
          "PEROPE",      "PEROPEFIX",   "DFIL_REGTRILUC"})
        comoTexto(c, c);
    cab.FieldByName("DFIL_REGESP").SetAsInteger(q.FieldByName("DFIL_REGESP").AsInteger());
    // Copied as numbers rather than text, so the decimal separator plays no part.
    for (const char* c : {"DFIL_VENPIS", "DFIL_VENCOF", "DFIL_ALISIM_ICMS", "CFG_PERPARICM", "CFG_PERIPITRA",
                          "CFG_PERIPIATA", "VEND_PERCOM"})
        comoReal(c, c);
    // The query's FIL.DESIPI, stored as a flag and not as text like most of its neighbours.
    comoLogico("DFIL_DESIPI", "DFIL_DESIPI");
}
