#include "sales/foundation/MensagemErroBanco.h"

#include "platform/db/DbError.h"
#include "platform/rtl/Exception.h"
#include "shared/log/KVULogErro.h"

#include <array>
#include <string_view>

namespace {

struct TMotivo {
    std::string_view Estado; // SQLSTATE, or its class of two characters
    std::string_view Texto;
};

// The first line whose state is the error's state or its class.
constexpr std::array<TMotivo, 14> kMotivos{{
    {"23503", "o registro está ligado a outros registros"},
    {"23505", "já existe um registro com a mesma chave"},
    {"23502", "falta um dado obrigatório"},
    {"23514", "um dado está fora dos valores permitidos"},
    {"23", "os dados não respeitam as regras do banco de dados"},
    {"22", "um dado não está no formato esperado"},
    {"42501", "o usuário do banco de dados não tem permissão para isso"},
    {"40001", "outra estação alterou os mesmos dados ao mesmo tempo; tente de novo"},
    {"40P01", "outra estação alterou os mesmos dados ao mesmo tempo; tente de novo"},
    {"55P03", "os dados estão em uso por outra estação; tente de novo"},
    {"57014", "o servidor interrompeu a operação por tempo esgotado"},
    {"08", "a conexão com o banco de dados foi perdida"},
    {"53", "o servidor de banco de dados está sem recursos"},
    {"42", "o banco de dados não reconheceu a instrução do programa"},
}};

// Oracle reports no state, only its own number.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kEstadosOracle{{
    {"ORA-00001", "23505"},
    {"ORA-02291", "23503"},
    {"ORA-02292", "23503"},
    {"ORA-01400", "23502"},
    {"ORA-01722", "22P02"},
    {"ORA-00054", "55P03"},
}};

std::string Estado(const EDbError& pErro) {
    if (!pErro.SqlState().empty())
        return pErro.SqlState();
    // both sides as views: a std::string made of what() would die before the search
    const std::string_view texto =
        pErro.Info().Message.empty() ? std::string_view(pErro.what()) : std::string_view(pErro.Info().Message);
    for (const auto& [codigo, estado] : kEstadosOracle)
        if (texto.find(codigo) != std::string_view::npos)
            return std::string(estado);
    return {};
}

std::string_view Motivo(const EDbError& pErro) {
    if (dynamic_cast<const EDbCommitInDoubt*>(&pErro))
        return "a conexão caiu durante a gravação; confira se os dados foram gravados";
    if (dynamic_cast<const EDbConnectionError*>(&pErro))
        return "não foi possível falar com o banco de dados";
    const std::string estado = Estado(pErro);
    for (const TMotivo& m : kMotivos)
        if (!estado.empty() && estado.compare(0, m.Estado.size(), m.Estado) == 0)
            return m.Texto;
    return "o banco de dados recusou a operação";
}

} // namespace

std::string MensagemErro(const std::exception& pErro, const std::string& pOperacao) {
    const auto* banco = dynamic_cast<const EDbError*>(&pErro);
    // a database error the program raised itself (no server state, no server number) is already its own text
    if (!banco || (Estado(*banco).empty() && !dynamic_cast<const EDbConnectionError*>(banco) &&
                   !dynamic_cast<const EDbCommitInDoubt*>(banco) &&
                   std::string_view(banco->what()).find("ORA-") == std::string_view::npos))
        return pErro.what();
    // the back office's own functions raise their messages for the user (as Oracle's numbers from 20000 on)
    if (banco->SqlState() == "P0001" && !banco->Info().Message.empty())
        return banco->Info().Message;
    const std::string operacao = pOperacao.empty() ? "concluir a operação" : pOperacao;
    try {
        std::string original = banco->what();
        if (!banco->ConstraintName().empty())
            original += "\r\nRestrição: " + banco->ConstraintName();
        if (!banco->SqlState().empty())
            original += "\r\nSQLSTATE: " + banco->SqlState();
        GravaLogErro(original, "Erro", operacao);
    } catch (const EInOutError&) {
        // an error log that cannot be written does not hide the message
    }
    return "Não foi possível " + operacao + ": " + std::string(Motivo(*banco)) + ".";
}
