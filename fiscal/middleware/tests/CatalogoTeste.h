#pragma once

// Stands in for the consumer of the back-office query catalogue: it prepares a catalogue text as the
// checkout's query service does (optional blocks, typed parameters, key lists) and runs it on a
// development back-office database. Rows of the catalogue are checked against the aliases listed for
// them in tests/consultas/<origin>_<code>.txt (one alias per line, in order; a line ":name=value" gives a
// parameter's sample value, keys of a set_ parameter separated by "|"; "#" starts a comment).

#include "fiscal/middleware/KVUConsultasRetaguarda.h"
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"

#include <fmt/format.h>

#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace catalogo {

inline const std::string& Pasta() {
    static const std::string pasta = KORVEL_SOURCE_DIR "/fiscal/middleware/tests/consultas/";
    return pasta;
}

inline std::string NomeLinha(const TConsultaRetaguardaTexto& c) {
    return fmt::format("{}_{:03}", c.Origem, c.Codigo);
}

inline const TConsultaRetaguardaTexto& Linha(char pOrigem, int pCodigo) {
    for (int i = 0; i < ConsultasRetaguarda::Numero; ++i)
        if (ConsultasRetaguarda::Textos[i].Origem == pOrigem && ConsultasRetaguarda::Textos[i].Codigo == pCodigo)
            return ConsultasRetaguarda::Textos[i];
    throw std::invalid_argument(fmt::format("no catalogue row {} {}", pOrigem, pCodigo));
}

// What the alias file of a row lists.
struct Esperado {
    std::vector<std::string> Aliases;
    std::map<std::string, std::string> Valores; // parameter name (no colon) -> sample value
};

inline Esperado LeEsperado(const TConsultaRetaguardaTexto& c) {
    const std::string arquivo = Pasta() + NomeLinha(c) + ".txt";
    if (!FileExists(arquivo))
        throw std::runtime_error(arquivo + " is missing");
    Esperado e;
    std::string texto = ReadFileBytes(arquivo);
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' '))
            linha.pop_back();
        if (linha.empty() || linha[0] == '#')
            continue;
        if (linha[0] == ':') {
            const size_t igual = linha.find('=');
            e.Valores[linha.substr(1, igual - 1)] = igual == std::string::npos ? "" : linha.substr(igual + 1);
        } else {
            e.Aliases.push_back(linha);
        }
    }
    return e;
}

// The text with every "/*<opcional>*/ ... /*</opcional>*/" block left out (markers included).
inline std::string SemOpcionais(const std::string& pSQL) {
    static const std::string abre = "/*<opcional>*/", fecha = "/*</opcional>*/";
    std::string r;
    size_t p = 0;
    for (;;) {
        const size_t a = pSQL.find(abre, p);
        if (a == std::string::npos)
            break;
        const size_t f = pSQL.find(fecha, a + abre.size());
        if (f == std::string::npos)
            throw std::runtime_error("optional block without its end");
        r += pSQL.substr(p, a - p);
        p = f + fecha.size();
    }
    if (pSQL.find(fecha, p) != std::string::npos)
        throw std::runtime_error("optional block end without its start");
    return r + pSQL.substr(p);
}

// One key format of C 64.
struct FormatoChave {
    std::string Separador, Pattern, Formato;
};

// The formats that C 64 returns, by Chv_Operacao.
inline std::map<int, FormatoChave> FormatosChaves(TDbConnection* pConn) {
    TDbQuery q(pConn);
    q.SQL().SetText(Linha('C', 64).SQL);
    q.Open();
    std::map<int, FormatoChave> r;
    for (q.First(); !q.Eof(); q.Next())
        r[q.FieldByName("Chv_Operacao").AsInteger()] = {q.FieldByName("Chv_Separador").AsString(),
                                                        q.FieldByName("Chv_Pattern").AsString(),
                                                        q.FieldByName("Chv_Formato").AsString()};
    return r;
}

// Writes the keys of a list through a format; a key that the pattern does not match whole is refused.
inline std::string EscreveChaves(const FormatoChave& pFormato, const std::vector<std::string>& pChaves) {
    const std::regex padrao(pFormato.Pattern);
    std::string r;
    for (const std::string& chave : pChaves) {
        if (!std::regex_match(chave, padrao))
            throw std::invalid_argument("key \"" + chave + "\" does not fit " + pFormato.Pattern);
        if (!r.empty())
            r += pFormato.Separador == "," ? "," : " " + pFormato.Separador + " ";
        r += std::regex_replace(chave, padrao, pFormato.Formato);
    }
    return r;
}

// The key format that serves each list parameter.
inline int OperacaoDaLista(const std::string& pNome) {
    static const std::map<std::string, int> operacoes = {
        {"set_Clientes", 34},    {"set_Produtos", 41}, {"set_Lotes", 73},
        {"set_Documentos", 626}, {"set_Chaves", 64},   {"set_CodigoExterno", 64},
    };
    const auto it = operacoes.find(pNome);
    if (it == operacoes.end())
        throw std::invalid_argument("no key format for " + pNome);
    return it->second;
}

inline std::vector<std::string> Divide(const std::string& pTexto) {
    std::vector<std::string> r;
    size_t inicio = 0;
    for (;;) {
        const size_t fim = pTexto.find('|', inicio);
        r.push_back(pTexto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
        if (fim == std::string::npos)
            return r;
        inicio = fim + 1;
    }
}

// Sample values by parameter, where the row's file gives none.
inline std::string ValorPadrao(const std::string& pNome) {
    static const std::map<std::string, std::string> valores = {
        {"str_Filial", "001"},
        {"str_FilialProduto", "001"},
        {"str_FilialUnica", "001"},
        {"str_ECF", "001"},
        {"str_Numecf", "001"},
        {"str_Serie", "1"},
        {"str_Numero", "1"},
        {"int_Laboratorio", "1"},
        {"int_Grupo", "0"},
        {"int_QtdGrupos", "1"},
        {"set_Clientes", "001     1"},
        {"set_Produtos", "001         1"},
        {"set_Lotes", "001         1"},
        {"set_Documentos", "1"},
        {"set_Chaves", "1"},
        {"set_CodigoExterno", "1"},
    };
    const auto it = valores.find(pNome);
    if (it != valores.end())
        return it->second;
    if (pNome.rfind("str_", 0) == 0)
        return "1";
    if (pNome.rfind("dateHour_", 0) == 0)
        return pNome == "dateHour_Fim" ? "2100-01-01 00:00:00" : "2000-01-01 00:00:00";
    return "1";
}

inline TDateTime LeDataHora(const std::string& pTexto) {
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    if (std::sscanf(pTexto.c_str(), "%d-%d-%d %d:%d:%d", &a, &m, &d, &h, &n, &s) < 3)
        throw std::invalid_argument("bad date \"" + pTexto + "\"");
    return EncodeDateTime(a, m, d, h, n, s, 0);
}

// Prepares the text (with or without its optional blocks) and opens it on the connection.
inline void Abre(TDbQuery& q, const TConsultaRetaguardaTexto& c, const Esperado& e, bool pOpcionais,
                 const std::map<int, FormatoChave>& pFormatos) {
    std::string sql = pOpcionais ? std::string(c.SQL) : SemOpcionais(c.SQL);
    auto valor = [&](const std::string& nome) {
        const auto it = e.Valores.find(nome);
        return it != e.Valores.end() ? it->second : ValorPadrao(nome);
    };
    // Lists are written into the text; the other parameters are bound by the type their prefix names.
    for (const std::string& nome : ParseSqlParams(sql).Names) {
        if (nome.rfind("set_", 0) != 0)
            continue;
        const std::string lista = EscreveChaves(pFormatos.at(OperacaoDaLista(nome)), Divide(valor(nome)));
        for (size_t p; (p = sql.find(":" + nome)) != std::string::npos;)
            sql.replace(p, nome.size() + 1, lista);
    }
    q.SQL().SetText(sql);
    for (const std::string& nome : ParseSqlParams(sql).Names) {
        TDbParam& p = q.ParamByName(nome);
        const std::string v = valor(nome);
        if (nome.rfind("str_", 0) == 0)
            p.SetAsString(v);
        else if (nome.rfind("int64_", 0) == 0)
            p.SetAsLargeInt(std::stoll(v));
        else if (nome.rfind("int_", 0) == 0)
            p.SetAsInteger(std::stoi(v));
        else if (nome.rfind("real_", 0) == 0)
            p.SetAsFloat(std::stod(v));
        else if (nome.rfind("dateHour_", 0) == 0)
            p.SetAsDateTime(LeDataHora(v));
        else
            throw std::invalid_argument("parameter :" + nome + " has no type prefix");
    }
    q.Open();
}

// The result's column names in order.
inline std::vector<std::string> Colunas(TDbQuery& q) {
    std::vector<std::string> r;
    for (int i = 0; i < q.FieldCount(); ++i)
        r.push_back(q.Fields(i).FieldName());
    return r;
}

} // namespace catalogo
