/*
 * Inserts, updates and reads tasks in the KV_WOR table. One column list, ColunasTarefa, pairs each
 * column with the rule that gets its value from a task, and the SQL text and the parameters of
 * both writes are generated from it, so they cannot drift apart. Reading uses the same list for
 * its SELECT but fills the task field by field, so a new column must also be added in LerTarefa. A
 * row is identified by branch and sequence, and the sequence is drawn at insertion.
 */
#include "fiscal/documents/KVUTarefaDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "platform/rtl/StrUtils.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUTarefa.h"

#include <array>

namespace {

using V = TValorColuna;
using TNulo = TNuloColuna;

// A code reference is written only when it has a key.
template <class T> V CodigoComChave(T* p) {
    // The key decides, not the code: a code of 0 with a key is written as 0, and any code without
    // a key as an integer null.
    return p->Chave.empty() ? V::Nulo<int>() : V(p->Codigo);
}

// The sub-records a rule reads are created on first read.
struct TLinhaTarefa {
    // A non-const reference, so that rules receiving a const TLinhaTarefa can still call the
    // accessors that create sub-records.
    TTarefa& T;
};

// KV_WOR, in the table's sequence; the key comes first.
const auto ColunasTarefa = std::to_array<TColunaSQL<TLinhaTarefa>>({
    {"codfil", [](const TLinhaTarefa& l) -> V { return l.T.Filial; }},
    {"sequen", [](const TLinhaTarefa& l) -> V { return l.T.Sequen; }},
    {"fatura", [](const TLinhaTarefa& l) -> V { return TEnum::CobrancaDeTarefaToStr(l.T.Cobranca); }},
    {"filreg", [](const TLinhaTarefa& l) -> V { return Copy(l.T.UsuarioRegistrador()->Chave, 1, 3); }},
    {"codreg", [](const TLinhaTarefa& l) -> V { return Copy(l.T.UsuarioRegistrador()->Chave, 4, 99); }},
    {"filres", [](const TLinhaTarefa& l) -> V { return Copy(l.T.UsuarioResponsavel()->Chave, 1, 3); }},
    {"codres", [](const TLinhaTarefa& l) -> V { return Copy(l.T.UsuarioResponsavel()->Chave, 4, 99); }},
    {"filprj", [](const TLinhaTarefa& l) -> V { return l.T.PacoteDeTrabalho()->Filial; }},
    {"seqprj", [](const TLinhaTarefa& l) -> V { return l.T.PacoteDeTrabalho()->Sequen; }},
    {"atu_em", [](const TLinhaTarefa& l) -> V { return l.T.AtualizadoEm; }, TNulo::QuandoZero},
    {"priori", [](const TLinhaTarefa& l) -> V { return l.T.Prioridade; }},
    {"conclu", [](const TLinhaTarefa& l) -> V { return l.T.PercentualDeConclusao; }},
    {"modulo", [](const TLinhaTarefa& l) -> V { return CodigoComChave(l.T.Modulo()); }},
    {"signat", [](const TLinhaTarefa& l) -> V { return l.T.Signat; }},
    {"tiptar", [](const TLinhaTarefa& l) -> V { return CodigoComChave(l.T.Tipo()); }},
    {"tipcws",
     [](const TLinhaTarefa& l) -> V { return TEnum::ClassificacaoDeTipoDeTarefaToStr(l.T.ClassificacaoDoTipo); }},
    {"tarpre", [](const TLinhaTarefa& l) -> V { return l.T.HorasPrevistas; }},
    {"fimprt", [](const TLinhaTarefa& l) -> V { return l.T.DataFimProjetada; }, TNulo::QuandoZero},
    {"versao", [](const TLinhaTarefa& l) -> V { return l.T.Versao; }},
    {"flgsit", [](const TLinhaTarefa& l) -> V { return CodigoComChave(l.T.Situacao()); }},
    {"destar", [](const TLinhaTarefa& l) -> V { return l.T.Titulo; }},
    {"tarefa", [](const TLinhaTarefa& l) -> V { return l.T.Solicitacao; }},
    {"docume", [](const TLinhaTarefa& l) -> V { return l.T.Documentacao; }},
});
// Count of leading key columns, codfil and sequen. The UPDATE skips this many entries, so the key
// must stay at the front of the list, or key columns would end up in the SET clause.
constexpr size_t kChave = 2;

} // namespace

TLojaneUtilDAO* TTarefaDAO::Util() const {
    return GetLojaneUtilDAO(Controlador);
}

// The caller's task gets its new Sequen and Chave here, replacing any it had. They are assigned
// before the insert runs and remain on the object if it fails.
void TTarefaDAO::InserirTarefa(TTarefa& pTarefa) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), true);
        sql.Add("INSERT INTO KV_WOR (" + ListaColunas<TLinhaTarefa>(ColunasTarefa) + ")");
        sql.Add(" VALUES (" + ListaColunas<TLinhaTarefa>(ColunasTarefa, ":") + ")");
        sql.MoveToQuery();
        // Must precede the binding, which reads Sequen from the task.
        GeraChaveTarefa(pTarefa);
        SetParamTarefa(pTarefa, sql);
    }
    q->ExecSQL();
}

void TTarefaDAO::AtualizarTarefa(TTarefa& pTarefa) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), true);
        // Only the columns after the key are assigned, so an update never changes a task's branch
        // or sequence.
        sql.Add("UPDATE KV_WOR SET " + ListaAtribuicoes<TLinhaTarefa>(
                                           std::span<const TColunaSQL<TLinhaTarefa>>(ColunasTarefa).subspan(kChave)));
        sql.Add(" WHERE codfil = :codfil AND sequen = :sequen");
        sql.MoveToQuery();
        // Binds the full list, key included; codfil and sequen feed the WHERE clause here.
        SetParamTarefa(pTarefa, sql);
    }
    q->ExecSQL();
}

std::unique_ptr<TTarefa> TTarefaDAO::LerTarefa(const std::string& pFilial, const std::string& pSequen) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + ListaColunas<TLinhaTarefa>(ColunasTarefa) + " FROM KV_WOR");
        sql.Add(" WHERE codfil = :codfil AND sequen = :sequen");
        sql.SetParam("codfil", pFilial);
        sql.SetParam("sequen", pSequen);
    });
    // A missing task is reported as a null pointer, not as an exception.
    if (q->IsEmpty())
        return nullptr;
    const auto texto = [&](const char* coluna) { return q->FieldByName(coluna).AsString(); };
    const auto inteiro = [&](const char* coluna) { return q->FieldByName(coluna).AsInteger(); };
    auto t = std::make_unique<TTarefa>(TTarefaHelper::MontaChave(pFilial, pSequen));
    t->Filial = texto("codfil");
    t->Sequen = texto("sequen");
    t->Cobranca = TEnum::CobrancaDeTarefaFromStr(texto("fatura"));
    // Joins what the write rules split: the first three characters of the user key are the branch,
    // the rest the code. A key "001000123" is stored as "001" and "000123".
    t->UsuarioRegistrador()->Chave = TUsuarioHelper::MontaChave(texto("filreg"), texto("codreg"));
    t->UsuarioResponsavel()->Chave = TUsuarioHelper::MontaChave(texto("filres"), texto("codres"));
    TPacoteDeTrabalho* pacote = t->PacoteDeTrabalho();
    pacote->Chave = TPacoteDeTrabalhoHelper::MontaChave(texto("filprj"), texto("seqprj"));
    pacote->Filial = texto("filprj");
    pacote->Sequen = texto("seqprj");
    t->AtualizadoEm = q->FieldByName("atu_em").AsDateTime();
    t->Prioridade = inteiro("priori");
    t->PercentualDeConclusao = inteiro("conclu");
    // The column's text doubles as the key. It has to be filled along with Codigo, since
    // CodigoComChave writes null when the key is empty and a later update would lose the module.
    // The type and the situation below follow the same rule.
    t->Modulo()->Chave = texto("modulo");
    t->Modulo()->Codigo = inteiro("modulo");
    t->Signat = inteiro("signat");
    t->Tipo()->Chave = texto("tiptar");
    t->Tipo()->Codigo = inteiro("tiptar");
    t->ClassificacaoDoTipo = TEnum::ClassificacaoDeTipoDeTarefaFromStr(texto("tipcws"));
    t->HorasPrevistas = inteiro("tarpre");
    t->DataFimProjetada = q->FieldByName("fimprt").AsDateTime();
    t->Versao = texto("versao");
    t->Situacao()->Chave = texto("flgsit");
    t->Situacao()->Codigo = inteiro("flgsit");
    t->Titulo = texto("destar");
    t->Solicitacao = texto("tarefa");
    t->Documentacao = texto("docume");
    return t;
}

// Filial must be set beforehand, as both the sequence and the composed key depend on it.
void TTarefaDAO::GeraChaveTarefa(TTarefa& pTarefa) {
    pTarefa.Sequen = ProximaSequenciaTarefa(pTarefa.Filial);
    pTarefa.Chave = TTarefaHelper::MontaChave(pTarefa.Filial, pTarefa.Sequen);
}

std::string TTarefaDAO::ProximaSequenciaTarefa(const std::string& pFilial) {
    return Util()->ProximoCodigo("KV_WOR", pFilial);
}

// Shared by insert and update. The task is taken as non-const because reading its columns may
// create sub-records in it.
void TTarefaDAO::SetParamTarefa(TTarefa& pTarefa, TSqlAdd& pSqlAdd) {
    PreencheColunas<TLinhaTarefa>(pSqlAdd, ColunasTarefa, TLinhaTarefa{pTarefa});
}
