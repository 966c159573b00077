/*
 * Fits the generic TFiscoGuardaDAO to the table fiscoestoque, where Filial and DataEstoque
 * together form the key. TTabelaFiscoEstoque supplies what differs from table to table: names,
 * checks, key parameters, creation of a record and the next identifier. TFiscoEstoqueDAO adds the
 * searches, which reduce to a key lookup, a greatest date followed by a key lookup, or a list of
 * pending rows.
 */
#include "fiscal/middleware/KVUFiscoEstoqueDAO.h"

#include "fiscal/middleware/KVUFiscoGuardaDAO_impl.h"
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "platform/rtl/Format.h"

namespace {

// PreencheChave sets one parameter for each of these columns, so the two have to change together.
constexpr const char* kChave[] = {"fisest_codfilial", "fisest_dataestoque"};
constexpr const char* kColunas[] = {"fisest_id",     "fisest_codfilial", "fisest_dataestoque", "fisest_conteudo",
                                    "fisest_datenv", "fisest_recibo",    "fisest_msgret",      "fisest_erro",
                                    "fisest_datinc", "fisest_atu_em",    "fisest_codprc",      "fisest_msgprc",
                                    "fisest_xmlret", "fisest_codope",    "fisest_msgope"};
// Unlike kColunas, this list leaves out fisest_datinc and fisest_atu_em: both are read from the
// table but not named in the insert.
constexpr const char* kInsercao[] = {"fisest_id",     "fisest_codfilial", "fisest_dataestoque", "fisest_conteudo",
                                     "fisest_datenv", "fisest_recibo",    "fisest_msgret",      "fisest_erro",
                                     "fisest_codprc", "fisest_msgprc",    "fisest_xmlret",      "fisest_codope",
                                     "fisest_msgope"};
// The identifier, the key columns and fisest_datinc are absent because they stay as inserted.
// fisest_atu_em appears here although the insert does not name it.
constexpr const char* kAtualizacao[] = {"fisest_conteudo", "fisest_datenv", "fisest_recibo", "fisest_msgret",
                                        "fisest_erro",     "fisest_atu_em", "fisest_codprc", "fisest_msgprc",
                                        "fisest_xmlret",   "fisest_codope", "fisest_msgope"};

// One rule for a record: Falha returns true when the record breaks it, and Mensagem is the text
// for that case.
struct TChecagem {
    bool (*Falha)(const TFiscoEstoqueGuarda&);
    const char* Mensagem;
};

// The order decides which message is given: a record with neither Filial nor date reports "Filial
// não informada.".
constexpr TChecagem kChecagens[] = {
    {[](const TFiscoEstoqueGuarda& f) { return Trim(f.Filial).empty(); }, "Filial não informada."},
    {[](const TFiscoEstoqueGuarda& f) { return f.DataEstoque.Val == 0; }, "Data do Estoque não informada."},
};

} // namespace

// The values are matched by position, so each must stay in its place. Several neighbours have the
// same type, and swapping them would still compile.
const TTabelaFiscoGuarda TTabelaFiscoEstoque::Nomes{
    "fiscoestoque", "fisest_",    "sq_fisest_id",
    "Estoque",      kChave,       kColunas,
    kInsercao,      kAtualizacao, "fisest_codfilial, fisest_dataestoque, fisest_datenv"};

// Returns the message of the first broken rule, or null when the record passes them all.
const char* TTabelaFiscoEstoque::Checa(const TRegistro& r) {
    for (const TChecagem& c : kChecagens)
        if (c.Falha(r))
            return c.Mensagem;
    return nullptr;
}

// Names the record by its key in messages, for example "01-05/03/2024" for Filial 01 and 5 March
// 2024.
std::string TTabelaFiscoEstoque::ChaveMensagem(const TRegistro& r) {
    return r.Filial + "-" + FormatDateTime("dd/mm/yyyy", r.DataEstoque);
}

void TTabelaFiscoEstoque::PreencheChave(TSqlAdd& sql, const TRegistro& r) {
    sql.SetParam("fisest_codfilial", r.Filial);
    sql.SetParam("fisest_dataestoque", TDate(r.DataEstoque), true);
}

// This table adds no parameters of its own at this step.
void TTabelaFiscoEstoque::PreencheInsercao(TSqlAdd&, const TRegistro&) {}

// Only the two key columns are read from the row here.
std::unique_ptr<TFiscoEstoqueGuarda> TTabelaFiscoEstoque::Cria(TDbQuery& q) {
    return TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda(q.FieldByName("fisest_codfilial").AsString(),
                                                             q.FieldByName("fisest_dataestoque").AsDateTime());
}

int TTabelaFiscoEstoque::ProximoId(TUtilDAO& pUtilDAO) {
    return pUtilDAO.GetProximoFiscoEstoque();
}

// Explicit instantiation: the template's members come from the _impl header and are compiled here
// for this table, so other units can link to them without including that header.
template class TFiscoGuardaDAO<TTabelaFiscoEstoque>;

std::unique_ptr<TFiscoEstoqueGuarda> TFiscoEstoqueDAO::LoadFiscoEstoque(const std::string& pFilial,
                                                                        TDateTime pDataEstoque) {
    // A temporary record that carries only the two key fields, as LoadPelaChave looks the row up
    // by key.
    TFiscoEstoqueGuarda chave;
    chave.Filial = pFilial;
    chave.DataEstoque = pDataEstoque;
    return LoadPelaChave(chave);
}

// Works in two queries: the first finds the greatest fisest_dataestoque of the Filial, the second
// loads that row by its key. "Last" therefore means the latest stock date, not the latest sending:
// if the February stock is sent first and the January stock after it, the February row is
// returned.
std::unique_ptr<TFiscoEstoqueGuarda> TFiscoEstoqueDAO::LoadUltimo(const std::string& pFilial, bool pEnviados) {
    // No row gives the zero date, which is no stored row.
    auto q = Maximos("MAX(fisest_dataestoque) AS DATAESTOQUE", {{"fisest_codfilial", pFilial}}, pEnviados);
    return LoadFiscoEstoque(pFilial, q->FieldByName("DATAESTOQUE").AsDateTime());
}

std::unique_ptr<TFiscoEstoqueGuarda> TFiscoEstoqueDAO::LoadFiscoEstoqueUltimoEnvio(const std::string& pFilial) {
    return LoadUltimo(pFilial, true);
}

std::unique_ptr<TFiscoEstoqueGuarda> TFiscoEstoqueDAO::LoadFiscoEstoqueUltimoRegistro(const std::string& pFilial) {
    return LoadUltimo(pFilial, false);
}

// The filter holds only the Filial, so pending rows of any stock date can be listed.
std::unique_ptr<TListaFiscoEstoqueGuarda>
TFiscoEstoqueDAO::LoadListFiscoEstoqueEnvioPendente(const std::string& pFilial) {
    return ListaPendente({{"fisest_codfilial", pFilial}});
}
