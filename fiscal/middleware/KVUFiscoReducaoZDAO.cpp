/*
 * Fits the shared data access to the table of reduction Z files by supplying the column lists, the
 * checks and the row conversion that the template calls. Writes pass through Grava, which runs
 * Checa before any SQL. A load by key puts the key parts into a temporary record and hands it to
 * LoadPelaChave. The latest file takes two queries: Maximos finds the greatest counters, and a
 * load by key then fetches the row that has them.
 */
#include "fiscal/middleware/KVUFiscoReducaoZDAO.h"

#include "fiscal/middleware/KVUFiscoGuardaDAO_impl.h"
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "platform/rtl/Format.h"

namespace {

// These columns pick the row in existence tests, updates, deletes and loads by key. PreencheChave
// has to set a parameter for each of them.
constexpr const char* kChave[] = {"fisred_codfilial", "fisred_numecf", "fisred_crz", "fisred_cro"};
// Le and Cria look fields up by name, so each column they read must be listed; its position does
// not matter to them.
constexpr const char* kColunas[] = {
    "fisred_id",       "fisred_codfilial", "fisred_numecf", "fisred_crz",    "fisred_cro",    "fisred_datareducaoz",
    "fisred_conteudo", "fisred_datenv",    "fisred_recibo", "fisred_msgret", "fisred_erro",   "fisred_datinc",
    "fisred_atu_em",   "fisred_xmlret",    "fisred_codprc", "fisred_msgprc", "fisred_codope", "fisred_msgope"};
// Without fisred_datinc and fisred_atu_em, a new row gets whatever the table itself gives those
// two columns.
constexpr const char* kInsercao[] = {"fisred_id",     "fisred_codfilial",    "fisred_numecf",   "fisred_crz",
                                     "fisred_cro",    "fisred_datareducaoz", "fisred_conteudo", "fisred_datenv",
                                     "fisred_recibo", "fisred_msgret",       "fisred_erro",     "fisred_xmlret",
                                     "fisred_codprc", "fisred_msgprc",       "fisred_codope",   "fisred_msgope"};
// The key and fisred_datareducaoz are absent, so an update cannot move a stored file to another
// key or movement date.
constexpr const char* kAtualizacao[] = {"fisred_conteudo", "fisred_datenv", "fisred_recibo", "fisred_msgret",
                                        "fisred_erro",     "fisred_atu_em", "fisred_codprc", "fisred_msgprc",
                                        "fisred_xmlret",   "fisred_codope", "fisred_msgope"};

// Lambdas without captures convert to this plain function pointer, which lets the list of checks
// be constexpr.
struct TChecagem {
    bool (*Falha)(const TFiscoReducaoZGuarda&);
    const char* Mensagem;
};

// In the order they are made.
constexpr TChecagem kChecagens[] = {
    {[](const TFiscoReducaoZGuarda& f) { return Trim(f.Filial).empty(); }, "Filial não informada."},
    {[](const TFiscoReducaoZGuarda& f) { return Trim(f.NumeroECF).empty(); }, "Número do ECF não informada."},
    {[](const TFiscoReducaoZGuarda& f) { return f.ContadorReducaoZ == 0; }, "Contador de Redução Z não informada."},
};

} // namespace

// Filled by position, in the order TTabelaFiscoGuarda declares its fields. Several neighbours have
// the same type, so swapping two of them would still compile.
const TTabelaFiscoGuarda TTabelaFiscoReducaoZ::Nomes{
    "fiscoreducaoz", "fisred_",    "sq_fisred_id",
    "Redução Z",     kChave,       kColunas,
    kInsercao,       kAtualizacao, "fisred_codfilial, fisred_numecf, fisred_crz, fisred_cro, fisred_datenv"};

const char* TTabelaFiscoReducaoZ::Checa(const TRegistro& r) {
    // The first failure decides: with both branch and printer blank, only the branch is reported.
    // ContadorReinicioOperacao is not checked, so 0 is accepted there.
    for (const TChecagem& c : kChecagens)
        if (c.Falha(r))
            return c.Mensagem;
    return nullptr;
}

std::string TTabelaFiscoReducaoZ::ChaveMensagem(const TRegistro& r) {
    // Unpadded, unlike ChaveReducaoZ: branch 1, printer 2, CRZ 15 and CRO 3 read 1-2-15-3.
    return r.Filial + "-" + r.NumeroECF + "-" + IntToStr(r.ContadorReducaoZ) + "-" +
           IntToStr(r.ContadorReinicioOperacao);
}

void TTabelaFiscoReducaoZ::PreencheChave(TSqlAdd& sql, const TRegistro& r) {
    // The parts go as the record holds them, not as ChaveReducaoZ pads them: branch "1" is passed
    // as "1", not as "001".
    sql.SetParam("fisred_codfilial", r.Filial);
    sql.SetParam("fisred_numecf", r.NumeroECF);
    sql.SetParam("fisred_crz", r.ContadorReducaoZ);
    sql.SetParam("fisred_cro", r.ContadorReinicioOperacao);
}

void TTabelaFiscoReducaoZ::PreencheInsercao(TSqlAdd& sql, const TRegistro& r) {
    // Set for inserts only; a zero movement date goes as NULL.
    sql.SetParam("fisred_datareducaoz", TDate(r.DataMovimentoReducaoZ), true);
}

std::unique_ptr<TFiscoReducaoZGuarda> TTabelaFiscoReducaoZ::Cria(TDbQuery& q) {
    // Made through the helper so that a record read from a row has its Chave, just like one made
    // by hand.
    auto f = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(
        q.FieldByName("fisred_codfilial").AsString(), q.FieldByName("fisred_numecf").AsString(),
        q.FieldByName("fisred_crz").AsInteger(), q.FieldByName("fisred_cro").AsInteger());
    f->DataMovimentoReducaoZ = q.FieldByName("fisred_datareducaoz").AsDateTime();
    return f;
}

int TTabelaFiscoReducaoZ::ProximoId(TUtilDAO& pUtilDAO) {
    return pUtilDAO.GetProximoFiscoReducaoZ();
}

// The header declares this instantiation extern, so units using the DAO take the members from here
// and would not link without it.
template class TFiscoGuardaDAO<TTabelaFiscoReducaoZ>;

std::unique_ptr<TFiscoReducaoZGuarda> TFiscoReducaoZDAO::LoadFiscoReducaoZ(const std::string& pFilial,
                                                                           const std::string& pNumeroECF,
                                                                           int pContadorReducaoZ,
                                                                           int pContadorReinicioOperacao) {
    // Serves only to carry the key parts, so Chave and the remaining fields are left at their
    // defaults.
    TFiscoReducaoZGuarda chave;
    chave.Filial = pFilial;
    chave.NumeroECF = pNumeroECF;
    chave.ContadorReducaoZ = pContadorReducaoZ;
    chave.ContadorReinicioOperacao = pContadorReinicioOperacao;
    return LoadPelaChave(chave);
}

std::unique_ptr<TFiscoReducaoZGuarda> TFiscoReducaoZDAO::LoadUltimo(const std::string& pFilial,
                                                                    const std::string& pNumeroECF, bool pEnviados) {
    // NULL maxima read as 0, which is no stored row.
    auto q = Maximos("MAX(fisred_crz) AS CRZ, MAX(fisred_cro) AS CRO",
                     {{"fisred_codfilial", pFilial}, {"fisred_numecf", pNumeroECF}}, pEnviados);
    // Rows with CRZ 10, CRO 1 and CRZ 12, CRO 2 give the maxima 12 and 2, and the second row is
    // loaded. Were the second row CRZ 5, CRO 2, the maxima 10 and 2 would match neither, and the
    // result would be null.
    return LoadFiscoReducaoZ(pFilial, pNumeroECF, q->FieldByName("CRZ").AsInteger(), q->FieldByName("CRO").AsInteger());
}

std::unique_ptr<TFiscoReducaoZGuarda> TFiscoReducaoZDAO::LoadFiscoReducaoZUltimoEnvio(const std::string& pFilial,
                                                                                      const std::string& pNumeroECF) {
    return LoadUltimo(pFilial, pNumeroECF, true);
}

std::unique_ptr<TFiscoReducaoZGuarda>
TFiscoReducaoZDAO::LoadFiscoReducaoZUltimoRegistro(const std::string& pFilial, const std::string& pNumeroECF) {
    // Unsent files count here too, so the result can be a file still waiting to go out.
    return LoadUltimo(pFilial, pNumeroECF, false);
}

std::unique_ptr<TListaFiscoReducaoZGuarda>
TFiscoReducaoZDAO::LoadListFiscoReducaoZEnvioPendente(const std::string& pFilial, const std::string& pNumeroECF) {
    // For branch 1 and a blank printer, only the branch condition enters the statement, and the
    // rows come ordered by printer, then CRZ and CRO.
    return ListaPendente({{"fisred_codfilial", pFilial}, {"fisred_numecf", pNumeroECF}});
}
