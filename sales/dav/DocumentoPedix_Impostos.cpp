// The DAV document's freight-subsidy percentage of a product for a customer.
#include "sales/dav/DocumentoPedix.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/KVDPEDIX.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

#include <memory>
#include <utility>

namespace {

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
