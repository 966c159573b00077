#include "sales/foundation/KVUCaracterizacao.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/FuncoesGerais.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace {

constexpr char Usos[] = {'P', 'G', 'C', 'E'};

std::string Literal(const std::string& pValor) {
    return "'" + StringReplace(pValor, "'", "''", rfReplaceAll) + "'";
}

std::string Identificador(const std::string& pNome) {
    return "\"" + StringReplace(pNome, "\"", "\"\"", rfReplaceAll) + "\"";
}

bool Vazia(const TChaveCaracterizacao& pValores) {
    for (const std::string& v : pValores)
        if (!Trim(v).empty())
            return false;
    return true;
}

std::string PorUso(TDbConnection& pConexao, const TListasCaracterizacao& pListas, char pUso, const char* pTabela,
                   int pCampos, const TChaveCaracterizacao& pValores, const TChaveCaracterizacao& pColunas,
                   const char* pVazia) {
    if (Vazia(pValores))
        return pVazia;
    const std::string sql = MontaSQLCaracterizacao(pConexao, pListas, pUso, pTabela, pCampos, pValores, pColunas);
    return sql.empty() ? std::string(pVazia) : sql;
}

} // namespace

std::unique_ptr<TStringList> CarregaListaCaracterizacao(TDbConnection& pConexao, char pUso) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT LPAD(TO_CHAR(CODTAB),5,'0') AS CODCRT, DESCRT FROM TD_CRT");
    q.SQL().Add(" WHERE USODET = :USODET ORDER BY ORDCRT");
    q.ParamByName("USODET").SetAsString(std::string(1, pUso));
    q.Open();
    if (q.IsEmpty())
        return nullptr;
    auto lista = std::make_unique<TStringList>();
    for (q.First(); !q.Eof(); q.Next())
        lista->Add(q.FieldByName("CODCRT").AsString() + ";" +
                   StringReplace(q.FieldByName("DESCRT").AsString(), ";", "", rfReplaceAll) + ";");
    return lista;
}

const TStringList* ListaCaracterizacoes(TListasCaracterizacao& pListas, TDbConnection* pConexao, char pUso,
                                        char pComando) {
    static const TStringList nenhuma;
    switch (pComando) {
    case 'S':
        pListas.Listas.clear();
        if (pConexao)
            for (char uso : Usos)
                pListas.Listas[uso] = CarregaListaCaracterizacao(*pConexao, uso);
        return nullptr;
    case 'F':
        pListas.Listas.clear();
        return nullptr;
    case 'G': {
        if (std::find(std::begin(Usos), std::end(Usos), pUso) == std::end(Usos))
            return &nenhuma;
        const auto it = pListas.Listas.find(pUso);
        return it == pListas.Listas.end() ? nullptr : it->second.get();
    }
    default:
        return nullptr;
    }
}

void CarregaCaracterizacoes(TListasCaracterizacao& pListas, TDbConnection& pConexao) {
    ListaCaracterizacoes(pListas, &pConexao, ' ', 'S');
}

void LiberaCaracterizacoes(TListasCaracterizacao& pListas) {
    ListaCaracterizacoes(pListas, nullptr, ' ', 'F');
}

std::string MontaSQLCaracterizacao(TDbConnection& pConexao, const TListasCaracterizacao& pListas, char pUso,
                                   const std::string& pTabela, int pCampos, const TChaveCaracterizacao& pValores,
                                   const TChaveCaracterizacao& pColunas) {
    // (code, description) of the owner's list
    std::vector<std::pair<std::string, std::string>> lista;
    const auto carregada = pListas.Listas.find(pUso);
    if (carregada == pListas.Listas.end() || !carregada->second)
        return "";
    for (const std::string& linha : *carregada->second) {
        const auto p = linha.find(';');
        lista.emplace_back(linha.substr(0, p), linha.substr(p + 1, linha.size() - p - 2));
    }
    std::vector<std::string> colunas;
    for (const std::string& c : pColunas)
        if (!c.empty())
            colunas.push_back(c);
    const bool endereco = pUso == 'E';

    TDbQuery q(&pConexao);
    std::string chave;
    for (int i = 0; i < pCampos; ++i)
        chave += std::string(chave.empty() ? "" : " || ") + ":C" + IntToStr(i + 1);
    q.SQL().Add("SELECT TRIM(" + chave + ") AS CHAVE,");
    for (size_t i = 0; i < colunas.size(); ++i)
        q.SQL().Add("       CAST(:C" + IntToStr(static_cast<int64_t>(i + 1)) + " AS VARCHAR(20)) AS " + colunas[i] +
                    ",");
    q.SQL().Add("       LPAD(TO_CHAR(DCRT.CODTAB),5,'0') AS CODCRT, DCRT.DESCRT AS DESCRT, CXT.DESCRT AS VLRCRT");
    q.SQL().Add("  FROM TD_CRT DCRT");
    q.SQL().Add("  LEFT OUTER JOIN " + pTabela + " CXT ON CXT.CODCRT = DCRT.CODTAB AND CXT.USODET = DCRT.USODET");
    for (size_t i = 0; i < colunas.size(); ++i) {
        const std::string p = ":C" + IntToStr(static_cast<int64_t>(i + 1));
        const bool numerica = endereco && i + 1 == colunas.size();
        q.SQL().Add("       AND CXT." + colunas[i] + " = " + (numerica ? "CAST(" + p + " AS NUMERIC)" : p));
    }
    q.SQL().Add(" WHERE DCRT.USODET = :USODET");
    std::string ordem;
    for (const std::string& c : colunas)
        ordem += c + ", ";
    q.SQL().Add(" ORDER BY " + ordem + "DCRT.ORDCRT");
    for (size_t i = 0; i < colunas.size(); ++i)
        q.ParamByName("C" + IntToStr(static_cast<int64_t>(i + 1))).SetAsString(pValores[i]);
    q.ParamByName("USODET").SetAsString(std::string(1, pUso));
    q.Open();
    if (q.IsEmpty())
        return "";

    // One row text per record key: its key values, then each characterisation's value or null.
    std::string resultado;
    std::string chaveAtual;
    bool primeira = true;
    std::vector<std::string> chaves;
    std::map<std::string, std::string> valores;
    auto fechaLinha = [&]() {
        std::string linha = "SELECT ";
        for (size_t i = 0; i < colunas.size(); ++i)
            linha += std::string(i ? "," : "") + Literal(chaves[i]) + " AS " + Identificador(colunas[i]);
        for (const auto& [codigo, descricao] : lista) {
            const auto v = valores.find(codigo);
            linha += ", " + (v == valores.end() ? std::string("null") : Literal(v->second)) + " AS " +
                     Identificador(descricao);
        }
        linha += " FROM DUAL";
        if (!resultado.empty())
            resultado += " UNION ALL ";
        resultado += linha;
    };
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string chave = q.FieldByName("CHAVE").AsString();
        if (primeira || chave != chaveAtual) {
            if (!primeira)
                fechaLinha();
            primeira = false;
            chaveAtual = chave;
            chaves.clear();
            for (const std::string& c : colunas)
                chaves.push_back(q.FieldByName(c).AsString());
            valores.clear();
        }
        if (!q.FieldByName("VLRCRT").IsNull())
            valores[q.FieldByName("CODCRT").AsString()] = q.FieldByName("VLRCRT").AsString();
    }
    fechaLinha();
    // the literals are quoted for the server as they are: a backslash prints as stored
    return resultado;
}

std::string MontaSQLCaracterizacaoProduto(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                          const TChaveCaracterizacao& pValores) {
    return PorUso(pConexao, pListas, 'P', "KV_CRTXPRO", 2, pValores, {"FILMAT", "CODMAT", "", ""},
                  "SELECT FILMAT, CODMAT FROM KV_CRTXPRO WHERE 1=0");
}

std::string MontaSQLCaracterizacaoGrade(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                        const TChaveCaracterizacao& pValores) {
    return PorUso(pConexao, pListas, 'G', "KV_CRTXGRA", 2, pValores, {"FILMAT", "CODMAT", "CODCOR", "CODTAM"},
                  "SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM KV_CRTXGRA  WHERE 1=0");
}

std::string MontaSQLCaracterizacaoCliente(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                          const TChaveCaracterizacao& pValores) {
    return PorUso(pConexao, pListas, 'C', "KV_CRTXCLI", 2, pValores, {"FILCLI", "CODCLI", "", ""},
                  "SELECT FILCLI, CODCLI FROM KV_CRTXCLI  WHERE 1=0");
}

std::string MontaSQLCaracterizacaoEndereco(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                           const TChaveCaracterizacao& pValores) {
    return PorUso(pConexao, pListas, 'E', "KV_CRTXEND", 4, pValores, {"FILCLI", "CODCLI", "FILEND", "NUMEND"},
                  "SELECT FILCLI, CODCLI, FILEND, NUMEND FROM KV_CRTXEND WHERE 1=0");
}
