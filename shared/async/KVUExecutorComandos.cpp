#include "shared/async/KVUExecutorComandos.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"

#include <algorithm>

EComandoNaoReconhecido::EComandoNaoReconhecido(const std::string& pComando)
    : TKorvelException("Comando SQL não reconhecido:" + pComando), FComando(pComando) {}

EComandoSemFim::EComandoSemFim(const std::string& pComando)
    : TKorvelException("Comando SQL sem ';' no fim do arquivo:" + pComando), FComando(pComando) {}

std::vector<TComandoSQL> SeparaComandos(const TStringList& pLinhas) {
    std::vector<TComandoSQL> comandos;
    TComandoSQL atual;
    for (int i = 0; i < pLinhas.Count(); ++i) {
        const std::string& linha = pLinhas[i];
        if (atual.Tipo == TTipoComando::Nenhum) {
            const std::string maiusculas = UpperCase(linha);
            if (ContainsStr(maiusculas, "EXECUTE"))
                atual.Tipo = TTipoComando::Execute;
            else if (ContainsStr(maiusculas, "SELECT"))
                atual.Tipo = TTipoComando::Select;
            else if (ContainsStr(maiusculas, "ROLLBACK"))
                atual.Tipo = TTipoComando::Rollback;
        }
        atual.Texto += "\r\n" + TrimRight(linha);
        const bool ultima = i == pLinhas.Count() - 1;
        if (!ContainsStr(linha, ";") && !(ultima && atual.Tipo == TTipoComando::Select))
            continue;
        // Joined to the next statement it would run unseen.
        if (atual.Tipo == TTipoComando::Nenhum)
            throw EComandoNaoReconhecido(atual.Texto);
        comandos.push_back(std::move(atual));
        atual = TComandoSQL();
    }
    // Left out, it would be committed as if it had run.
    if (atual.Tipo != TTipoComando::Nenhum)
        throw EComandoSemFim(atual.Texto);
    return comandos;
}

void ExecutaComandosSQL(const std::vector<TComandoSQL>& pComandos, TDbConnection& pConn, const TAcoesComandos& pAcoes) {
    if (!pConn.InTransaction())
        pConn.StartTransaction();
    for (const auto& c : pComandos) {
        switch (c.Tipo) {
        case TTipoComando::Select:
            pAcoes.Consulta(c.Texto);
            break;
        case TTipoComando::Execute:
            pAcoes.Chamada(c.Texto);
            break;
        case TTipoComando::Rollback:
            pAcoes.Rollback();
            break;
        case TTipoComando::Nenhum:
            break;
        }
    }
    if (pConn.InTransaction())
        pConn.Commit();
}

std::unique_ptr<TMemTable> TabelaDoResultado(TDbQuery& q) {
    const int n = q.FieldCount();
    std::vector<int> larguras(static_cast<size_t>(n), 1);
    std::vector<std::vector<Variant>> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<Variant> linha;
        linha.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const TDbField& f = q.Fields(i);
            if (f.IsNull()) {
                linha.push_back(Variant::Null());
                continue;
            }
            switch (f.DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
                linha.emplace_back(f.AsInt64());
                break;
            case ftFloat:
                linha.emplace_back(f.AsFloat());
                break;
            case ftCurrency:
            case ftBCD:
                linha.emplace_back(f.AsCurrency());
                break;
            case ftBoolean:
                linha.emplace_back(f.AsBoolean());
                break;
            case ftTime:
                linha.emplace_back(f.AsDateTime());
                break;
            case ftBlob:
                linha.emplace_back(f.AsBytes());
                break;
            default: {
                std::string s = f.AsString();
                if (f.DataType() != ftDate && f.DataType() != ftDateTime)
                    larguras[static_cast<size_t>(i)] = std::max(larguras[static_cast<size_t>(i)], Length(s));
                linha.emplace_back(std::move(s));
                break;
            }
            }
        }
        linhas.push_back(std::move(linha));
    }

    auto t = std::make_unique<TMemTable>();
    for (int i = 0; i < n; ++i) {
        const TDbField& f = q.Fields(i);
        switch (f.DataType()) {
        case ftDate:
        case ftDateTime:
            t->AddFieldDef(f.FieldName(), ftString, 20);
            break;
        case ftString:
        case ftMemo:
        case ftUnknown:
            t->AddFieldDef(f.FieldName(), ftString, larguras[static_cast<size_t>(i)]);
            break;
        default:
            t->AddFieldDef(f.FieldName(), f.DataType(), f.Size(), f.Precision(), f.Scale());
            break;
        }
    }
    for (auto& l : linhas)
        t->AppendRecord(std::move(l));
    return t;
}
