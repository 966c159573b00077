#pragma once

#include <string>
#include <string_view>
#include <vector>

// The texts of a cached dataset's update statements over one table: the parameters are the row's fields (":FIELD"),
// the key's the values read (":OLD_FIELD").
namespace comandos_tabela {

using TColunas = std::vector<std::string_view>;

// A column written from another field of the row.
struct TOrigem {
    std::string_view coluna, campo;
};
using TOrigens = std::vector<TOrigem>;

inline std::string Campo(std::string_view coluna, const TOrigens& origens) {
    for (const TOrigem& o : origens)
        if (o.coluna == coluna)
            return std::string(o.campo);
    return std::string(coluna);
}

inline std::string Insercao(std::string_view tabela, const TColunas& colunas, const TOrigens& origens = {}) {
    std::string nomes, valores;
    for (std::string_view c : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + std::string(c);
        valores += (valores.empty() ? ":" : ", :") + Campo(c, origens);
    }
    return "INSERT INTO " + std::string(tabela) + " (" + nomes + ")\nVALUES (" + valores + ")";
}

inline std::string Chave(const TColunas& chave) {
    std::string sql;
    for (std::string_view c : chave)
        sql += (sql.empty() ? "\nWHERE " : " AND ") + std::string(c) + " = :OLD_" + std::string(c);
    return sql;
}

inline std::string Alteracao(std::string_view tabela, const TColunas& colunas, const TColunas& chave,
                             const TOrigens& origens = {}) {
    std::string sets;
    for (std::string_view c : colunas)
        sets += (sets.empty() ? "" : ",\n    ") + std::string(c) + " = :" + Campo(c, origens);
    return "UPDATE " + std::string(tabela) + " SET\n    " + sets + Chave(chave);
}

inline std::string Exclusao(std::string_view tabela, const TColunas& chave) {
    return "DELETE FROM " + std::string(tabela) + Chave(chave);
}

} // namespace comandos_tabela
