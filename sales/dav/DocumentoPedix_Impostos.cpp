// The DAV document's taxes of an item: its tax attributes, package costs and margin from its product detail, and
// the freight-subsidy percentage of a product for a customer.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/AtributosFiscaisItem.h"
#include "sales/dav/ColunasImpostos.h"
#include "sales/dav/KVDPEDIX.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

#include <iterator>
#include <memory>
#include <utility>

namespace {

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

std::string Texto(TDataSet& d, const char* c) {
    return d.FieldByName(c).AsString();
}

void Copia(TDataSet& pDestino, const char* pColuna, TDataSet& pOrigem, const std::string& pColunaOrigem) {
    pDestino.FieldByName(pColuna).SetValue(pOrigem.FieldByName(pColunaOrigem).Value());
}

// The freight-subsidy selections: table name and the parameter of its code.
constexpr std::pair<const char*, const char*> kSelecoesSubsidio[] = {
    {"TD_CL1", "CLASSE1"},      {"TD_CL2", "CLASSE2"},    {"TD_CL3", "CLASSE3"},    {"TD_CL4", "CLASSE4"},
    {"TD_DEP", "DEPARTAMENTO"}, {"TD_CT1", "CATEGORIA1"}, {"TD_CT2", "CATEGORIA2"}, {"TD_CT3", "CATEGORIA3"}};

} // namespace

double TDocumentoPedix::PercentualSubsidioFrete(int Classe1, int Classe2, int Classe3, int Classe4, int Departamento,
                                                int Categoria1, int Categoria2, int Categoria3,
                                                const std::string& Filial) {
    const std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT MAX(PERSUB) AS PERSUB FROM (");
    bool primeira = true;
    for (const auto& [tabela, parametro] : kSelecoesSubsidio) {
        sql.Add(std::string(primeira ? "" : " UNION ALL ") +
                "SELECT TSF.PERSUB FROM KV_TSF TSF WHERE TSF.CODFIL = :FILIAL" + " AND TSF.TABELA = :T_" + parametro +
                " AND TSF.CODTAB = :" + parametro);
        primeira = false;
    }
    sql.Add(") SUBSIDIOS");
    sql.SetParam("FILIAL", Filial);
    const int codigos[] = {Classe1, Classe2, Classe3, Classe4, Departamento, Categoria1, Categoria2, Categoria3};
    for (size_t n = 0; n < std::size(kSelecoesSubsidio); ++n) {
        const std::string parametro = kSelecoesSubsidio[n].second;
        sql.SetParam("T_" + parametro, kSelecoesSubsidio[n].first);
        sql.SetParam(parametro, codigos[n]);
    }
    q->Open();
    return q->FieldByName("PERSUB").AsFloat();
}

double TDocumentoPedix::PercentualSubstituicao(const std::string& Class1, const std::string& Class2,
                                               const std::string& Class3, const std::string& Class4,
                                               const std::string& Depart, const std::string& Categ1,
                                               const std::string& Categ2, const std::string& Categ3,
                                               const std::string& CodFil) {
    auto codigo = [](const std::string& t) { return StrToIntDef(Trim(t), 0); };
    return PercentualSubsidioFrete(codigo(Class1), codigo(Class2), codigo(Class3), codigo(Class4), codigo(Depart),
                                   codigo(Categ1), codigo(Categ2), codigo(Categ3), CodFil);
}

void TDocumentoPedix::AtualizaAtributosFiscaisItem(TDataSet& pItem, TDataSet& pDetalhe) {
    TDataSet& Item = pItem;
    TDataSet& Detalhe = pDetalhe;
    // 1.
    EnsureEditing(Item);
    {
        const std::vector<TField*> somenteLeitura = ColunasSomenteLeitura(Item);
        TImpostosGravaveis gravaveis(somenteLeitura);
        // 2. to 5.
        CopiaAtributosFiscais(Item, Detalhe, {std::begin(kOrigemEMunicipio), std::end(kOrigemEMunicipio)},
                              {std::begin(kFederais), std::end(kFederais)});
        // 6. Package costs.
        auto talvez = [&](const char* c) { return Detalhe.FindField(c) ? Texto(Detalhe, c) : std::string(); };
        const std::string filPre = talvez("FILPRE"), codPre = talvez("CODPRE");
        CalculaCustoEmbalagem(Item, FilialPedido, Texto(Item, "FILMAT"), Texto(Item, "CODMAT"), Texto(Item, "CODCOR"),
                              Texto(Item, "CODTAM"), filPre, codPre);
        // 7.
        for (const char* c : {"PERSOC", "PERCOM", "PERFIX"})
            Copia(Item, c, Detalhe, c);
        Copia(Item, "PEROPEFIX", Detalhe, "PERFIX");
        Copia(Item, "PERVAR", Detalhe, "PERVAR");
        // 8.
        CalculaMargemProjetada(Item, &Detalhe);
    }
    // 9. The row stays in edit mode.
}
