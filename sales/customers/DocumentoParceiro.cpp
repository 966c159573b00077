/*
 * Decides who may open and change a partner, tells whether edits are still unsaved and carries out
 * part of the save's writes. The datasets cache their edits: Aplica posts and applies one cache
 * and remembers it in FAplicados, AssentaAplicados settles the remembered ones after the commit,
 * and AbandonaGravacao just forgets them, so IniciaGravacao has to come first in a save.
 * AssentaLeitura belongs at the end of a load, because HaAlteracoes later compares open rows with
 * its copy. The SQL, registration and name rules at the end are static and use no state of the
 * object.
 */
#include "sales/customers/DocumentoParceiro.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/InscricaoEstadual.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUUpSQL.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"

#include <algorithm>

namespace {

constexpr const char* kRegistroAlterado =
    "Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.";

// A column the dataset lacks reads as empty text, so callers cannot tell it from an empty column.
std::string T(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

// Permission numbers count from 1, so permission 45 is the character at index 44. A number beyond
// the end of the text is denied, as is any mark other than a capital S.
bool Posicao(const std::string& pPermissoes, int pNumero) {
    return pNumero >= 1 && pNumero <= static_cast<int>(pPermissoes.size()) && pPermissoes[pNumero - 1] == 'S';
}

// The key columns of the free-field tables.
bool ChaveLivre(const std::string& pColuna) {
    for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "NUMEND"})
        if (pColuna == c)
            return true;
    return false;
}

void Executa(TDbConnection& pConexao, const std::string& pSql,
             std::initializer_list<std::pair<const char*, std::string>> pTextos) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    for (const auto& [nome, valor] : pTextos)
        q.ParamByName(nome).SetAsString(valor);
    q.ExecSQL();
}

// Name endings that go with the surname.
const char* const kSufixos[] = {"FILHO",    "FILHA",  "NETO",   "NETA", "SOBRINHO",
                                "SOBRINHA", "JUNIOR", "JÚNIOR", "JR.",  "JR"};

} // namespace

TDocumentoParceiro::TDocumentoParceiro(TdmParceiro& pDados, TTelaParceiro& pTela) : dm(pDados), tela(pTela) {}

bool TDocumentoParceiro::Prossegue(bool pCriando) {
    TSessao& s = Sessao();
    // Any setting other than exactly "0", empty text included, asks for a user at each operation.
    if (ConfigTexto("Config", "SenhaOperacao") != "0") {
        std::string filial, codigo, permissoes;
        const int resultado = tela.PedeAutorizacao(Permissao::CadastroParceiros, filial, codigo, permissoes);
        if (resultado == 0) {
            FPodeAlterarFinanceiro = Posicao(permissoes, Permissao::AlterarLimiteCC);
            // kept until the next login
            s.Permissoes[Permissao::ClienteConsumidor - 1] = Posicao(permissoes, Permissao::ClienteConsumidor);
            return true;
        }
        // Creating has no lesser form: without full authorization it is refused, while opening an
        // existing partner may still fall back to consultation.
        if (pCriando)
            return false;
        // Result 2 refuses outright, whatever the permissions say; any other nonzero result still
        // allows consultation when the typed user holds that permission.
        FSomenteConsulta = resultado != 2 && Posicao(permissoes, Permissao::ConsultaParceiro);
        return FSomenteConsulta;
    }
    if (s.Permitido(Permissao::CadastroParceiros)) {
        FPodeAlterarFinanceiro = s.Permitido(Permissao::AlterarLimiteCC);
        return true;
    }
    if (!pCriando && s.Permitido(Permissao::ConsultaParceiro)) {
        FSomenteConsulta = true;
        return true;
    }
    tela.Avisa("Usuário não tem permissão para acessar o cadastro de parceiros!", "Aviso", TTipoMensagem::Aviso);
    return false;
}

void TDocumentoParceiro::ReiniciaAcesso() {
    FPodeAlterarFinanceiro = Sessao().Permitido(Permissao::AlterarLimiteCC);
    FSomenteConsulta = false;
}

bool TDocumentoParceiro::PodeAlterarParceiro() const {
    // Without an open customer row or configuration row there is nothing to compare, and the
    // change is allowed.
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0 || !dm.Cfg.Active() || dm.Cfg.RecordCount() == 0)
        return true;
    // The code is compared trimmed, so "12 " and "12" are the same partner, while the branch has
    // to match exactly.
    const bool consumidor =
        dm.Clientes.FieldByName("FILCLI").AsString() == dm.Cfg.FieldByName("VC_FILCLI").AsString() &&
        Trim(dm.Clientes.FieldByName("CODCLI").AsString()) == Trim(dm.Cfg.FieldByName("VC_CODCLI").AsString());
    return !consumidor || Sessao().Permitido(Permissao::ClienteConsumidor);
}

bool TDocumentoParceiro::HaAlteracoes() const {
    // Updates already in a cache count even when their values equal the load's; ComoLido can
    // excuse only a row still being edited.
    for (const TDataSet* d : {&dm.Enderecos, &dm.Parentes, &dm.Veiculo, &dm.SPC, &dm.qrlim, &dm.qrdxc, &dm.qrdoe,
                              &dm.qrdru, &dm.qrBonus, &dm.qrEndPref, &dm.qrDesCon, &dm.qr_cbp, &dm.Clientes})
        if (d->Active() && (d->UpdatesPending() || (IsEditing(*d) && d->Modified() && !ComoLido(*d))))
            return true;
    return false;
}

void TDocumentoParceiro::AssentaLeitura() {
    FLidos.clear();
    for (TDataSet* d : {static_cast<TDataSet*>(&dm.Clientes), static_cast<TDataSet*>(&dm.SPC)}) {
        // Only a row the load left in edit or insert needs a copy. The values are taken as they
        // are now, so defaults set after this call would count as changes by the user.
        if (!d->Active() || !IsEditing(*d))
            continue;
        std::vector<std::string> valores;
        for (int i = 0; i < d->FieldCount(); ++i)
            valores.push_back(d->Fields(i).AsString());
        FLidos.emplace_back(d, std::move(valores));
    }
}

// A dataset without a copy, or whose number of fields has changed since, is reported as different,
// so doubt leads to a question about saving rather than to lost edits.
bool TDocumentoParceiro::ComoLido(const TDataSet& pDados) const {
    for (const auto& [dados, valores] : FLidos) {
        if (dados != &pDados)
            continue;
        if (static_cast<int>(valores.size()) != dados->FieldCount())
            return false;
        for (int i = 0; i < dados->FieldCount(); ++i)
            if (dados->Fields(i).AsString() != valores[i])
                return false;
        return true;
    }
    return false;
}

std::string TDocumentoParceiro::Cfg(const char* pCampo) const {
    if (!dm.Cfg.Active() || dm.Cfg.RecordCount() == 0)
        return {};
    return Trim(dm.Cfg.FieldByName(pCampo).AsString());
}

void TDocumentoParceiro::IniciaGravacao() {
    FAplicados.clear();
}

void TDocumentoParceiro::Aplica(TDataSet& pDados) {
    if (!pDados.Active())
        return;
    // Posting comes before the pending check because a row still being edited joins the cache only
    // when posted; in the other order, a sole open edit would be skipped.
    if (IsEditing(pDados))
        pDados.Post();
    if (!pDados.UpdatesPending())
        return;
    pDados.ApplyUpdates();
    MarcaAplicado(pDados);
}

void TDocumentoParceiro::AplicaComVersao(TDataSet& pDados) {
    try {
        Aplica(pDados);
    } catch (const EDbError& e) {
        // The case is recognised by the exact text of the error, so that text and this one have to
        // change together; other database errors pass through untouched.
        if (std::string(e.what()) == "Falha na atualização")
            throw Exception(kRegistroAlterado);
        throw;
    }
}

void TDocumentoParceiro::MarcaAplicado(TDataSet& pDados) {
    if (std::find(FAplicados.begin(), FAplicados.end(), &pDados) == FAplicados.end())
        FAplicados.push_back(&pDados);
}

// The deletion lists are emptied here and not where GravaLimites runs them, so a save that is
// rolled back deletes the same rows again on the next attempt.
void TDocumentoParceiro::AssentaAplicados() {
    for (TDataSet* d : FAplicados)
        if (d->Active())
            d->CommitUpdates();
    FAplicados.clear();
    dm.LimitesExcluidos.clear();
    dm.FiliaisLimiteExcluidas.clear();
}

void TDocumentoParceiro::AbandonaGravacao() {
    FAplicados.clear();
}

void TDocumentoParceiro::GravaConjuges(bool pNovo) {
    TDbDataSet& c = dm.Clientes;
    TDbConnection& db = dm.Conexao();
    const std::string filcon = T(c, "FILCON"), codcon = T(c, "CODCON");
    // Clears the link of other customers who name the same spouse. If A now names B while C still
    // does, C loses the link; the rows of A and of B themselves are left out by the two NOT
    // conditions.
    const auto liberaConjuge = [&] {
        Executa(db,
                "UPDATE KV_CLI SET FILCON = NULL, CODCON = NULL WHERE FILCON = :FILCON AND CODCON = :CODCON"
                " AND NOT (FILCLI = :FILCON AND CODCLI = :CODCON) AND NOT (FILCLI = :FILCLI AND CODCLI = :CODCLI)",
                {{"FILCON", filcon}, {"CODCON", codcon}, {"FILCLI", T(c, "FILCLI")}, {"CODCLI", T(c, "CODCLI")}});
    };
    // A row not yet in the table has no former spouse to release, so only the new one matters.
    if (pNovo || c.UpdateStatus() == usInserted || c.State() == dsInsert) {
        if (!Trim(filcon).empty() && !Trim(codcon).empty())
            liberaConjuge();
        return;
    }
    // The value before the edit shows whether the spouse changed, so this has to run while the
    // dataset still holds its old values, before AssentaAplicados.
    const std::string antigaFil =
        c.FieldByName("FILCON").OldValue().IsClear() ? std::string() : VarToStr(c.FieldByName("FILCON").OldValue());
    const std::string antigoCod =
        c.FieldByName("CODCON").OldValue().IsClear() ? std::string() : VarToStr(c.FieldByName("CODCON").OldValue());
    if (antigaFil + antigoCod == filcon + codcon)
        return;
    // On a change from B to D, B's own row loses its link first, then the others naming D lose
    // theirs. When the spouse is just removed, the second step has nothing to do.
    if (!Trim(antigoCod).empty())
        Executa(db, "UPDATE KV_CLI SET FILCON = NULL, CODCON = NULL WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI",
                {{"FILCLI", antigaFil}, {"CODCLI", antigoCod}});
    if (!Trim(codcon).empty())
        liberaConjuge();
}

void TDocumentoParceiro::GravaContatoBoleto(const Variant& pContato) {
    TDbDataSet& c = dm.Clientes;
    if (c.Active() && !IsEditing(c))
        c.Edit();
    // The row takes the contact so that it agrees with the table; the statement below does the
    // writing, as nothing here applies the cache.
    c.FieldByName("CONBOL").SetValue(pContato);
    c.Post();
    Executa(dm.Conexao(), "UPDATE KV_CLI SET CONBOL = :CONBOL WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI",
            {{"CONBOL", VarToStr(pContato)}, {"FILCLI", T(c, "FILCLI")}, {"CODCLI", T(c, "CODCLI")}});
}

void TDocumentoParceiro::GravaLimites() {
    Aplica(dm.qrlim);
    for (const TChaveItemPortador& k : dm.FiliaisLimiteExcluidas) {
        dm.QrApagaItemChv.ParamByName("CODFIL").SetAsString(k.Filial);
        dm.QrApagaItemChv.ParamByName("SEQUEN").SetAsString(k.SEQUEN);
        dm.QrApagaItemChv.ExecSQL();
    }
    // Both statements run with the same old key before the next limit is taken, QrApagaItem first.
    for (const TChavePortador& k : dm.LimitesExcluidos)
        for (TDbDataSet* q : {&dm.QrApagaItem, &dm.QryApagaLimite}) {
            q->ParamByName("OLD_FILCLI").SetAsString(k.FILCLI);
            q->ParamByName("OLD_CODCLI").SetAsString(k.CODCLI);
            q->ParamByName("OLD_TIPCCC").SetAsInteger(k.TIPCCC);
            q->ExecSQL();
        }
    TDbDataSet& x = dm.qr_limxfil;
    if (x.Active()) {
        // The filter is lifted so that edited rows it hides are applied too, and its former state
        // returns on both paths, since a failed save leaves the user on the same screen.
        const bool filtrado = x.Filtered();
        x.SetFiltered(false);
        try {
            Aplica(x);
        } catch (...) {
            x.SetFiltered(filtrado);
            throw;
        }
        x.SetFiltered(filtrado);
    }
}

void TDocumentoParceiro::PreencheUpdate(TKORVELUpdateSQL& pUpdate, TDataSet& pDados, const std::string& pTabela) {
    const bool endereco = UpperCase(pTabela) == "TP_END";
    std::vector<std::string> colunas, chave = {"FILCLI", "CODCLI"};
    // A customer has several addresses, so the branch and number join the key; without them the
    // update and delete would reach every address row of the customer.
    if (endereco) {
        chave.push_back("CODFIL");
        chave.push_back("NUMEND");
    }
    for (int i = 0; i < pDados.FieldCount(); ++i) {
        const std::string nome = UpperCase(pDados.Fields(i).FieldName());
        if (nome != "ATU_EM")
            colunas.push_back(nome);
    }
    // For a table X with the columns FILCLI, CODCLI and COR, the modify text becomes UPDATE X SET
    // COR = :COR WHERE FILCLI = :OLD_FILCLI AND CODCLI = :OLD_CODCLI. Key columns are inserted but
    // never set, and the OLD_ parameters find the row by its key as read.
    std::string nomes, valores, sets, onde;
    for (const std::string& c : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
        if (!ChaveLivre(c))
            sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
    }
    for (const std::string& c : chave)
        onde += (onde.empty() ? " WHERE " : " AND ") + c + " = :OLD_" + c;
    pUpdate.InsertSQL().Clear();
    pUpdate.ModifySQL().Clear();
    pUpdate.DeleteSQL().Clear();
    pUpdate.InsertSQL().Add("INSERT INTO " + pTabela + " (" + nomes + ") VALUES (" + valores + ")");
    // A table with key columns alone gets no modify statement, as an UPDATE with an empty SET is
    // not valid SQL.
    if (!sets.empty())
        pUpdate.ModifySQL().Add("UPDATE " + pTabela + " SET " + sets + onde);
    pUpdate.DeleteSQL().Add("DELETE FROM " + pTabela + onde);
    // an empty text is written as one blank, any other empty value as null
    if (!IsEditing(pDados))
        return;
    for (int i = 0; i < pDados.FieldCount(); ++i) {
        TField& f = pDados.Fields(i);
        // Key columns and ATU_EM keep what they hold. A null number or date is passed over, being
        // null already, but a null text is not, so it too becomes one blank.
        if (ChaveLivre(UpperCase(f.FieldName())) || UpperCase(f.FieldName()) == "ATU_EM" ||
            !Trim(f.AsString()).empty() || (f.IsNull() && f.DataType() != ftString && f.DataType() != ftMemo))
            continue;
        if (f.DataType() == ftString || f.DataType() == ftMemo)
            f.SetAsString(" ");
        else
            f.Clear();
    }
}

std::string TDocumentoParceiro::MensagemInscricaoEstadual(int pCodigo) {
    static const struct {
        int Codigo;
        const char* Texto;
    } kMensagens[] = {
        {1, "Resultado inválido."},     {2, "Tipo de documento desconhecido."},   {3, "Sem número do documento."},
        {4, "Caracteres inválidos."},   {5, "Número de dígitos inválidos."},      {6, "UF desconhecida."},
        {7, "Município desconhecido."}, {10, "Erro de certex.dll desconhecido."},
    };
    for (const auto& m : kMensagens)
        if (m.Codigo == pCodigo)
            return m.Texto;
    return {};
}

std::string TDocumentoParceiro::ValidaInscricaoEstadual(const std::string& pInscricao, const std::string& pUF,
                                                        const std::string& pVerificador) {
    if (pInscricao == "ISENTO")
        return {};
    // Only the dots are removed; hyphens, slashes and other marks reach the checker as typed.
    const std::string limpa = StringReplace(pInscricao, ".", "", rfReplaceAll);
    const int codigo = pVerificador.empty() ? ConsisteInscricaoEstadualDll(pUF, limpa, false)
                                            : ConsisteInscricaoEstadualArquivo(pVerificador, pUF, limpa, false);
    // Both 0 and 99 count as accepted.
    if (codigo == 0 || codigo == 99)
        return {};
    // With no state given, every refusal is told as the missing CEP, in place of the code's own
    // message such as "UF desconhecida.".
    if (Trim(pUF).empty())
        return "CEP não informado.";
    return MensagemInscricaoEstadual(codigo);
}

// With a blank as separator, "Ana Maria Silva Neto" gives four words and n = 5. NETO is a suffix,
// so the surname is "Silva Neto" and the first names are the 4 - 2 = 2 words before it, "Ana
// Maria". Without a suffix, "Ana Maria Silva" gives "Silva" and "Ana Maria".
std::string TDocumentoParceiro::SeparaNomeSobreNome(const std::string& pTexto, char pSeparador, bool pSobreNome,
                                                    bool pExigeDuasPalavras) {
    // The added blanks give the first and last words a separator on their outer side when the
    // separator is a blank.
    const std::string texto = " " + Trim(pTexto) + " ";
    // pieces from each separator up to the next; those of the separator alone are dropped
    std::vector<std::string> palavras;
    size_t inicio = texto.find(pSeparador);
    while (inicio != std::string::npos) {
        const size_t fim = texto.find(pSeparador, inicio + 1);
        if (fim == std::string::npos)
            break;
        if (fim > inicio + 1)
            palavras.push_back(texto.substr(inicio + 1, fim - inicio - 1));
        inicio = fim;
    }
    // n counts the separator positions that start a word, plus the closing one
    const size_t n = palavras.size() + 1;
    // A single word has n = 2 and is refused when two are required; otherwise "Ana" is returned as
    // the surname and the first names come out empty.
    if (palavras.empty() || (pExigeDuasPalavras && n <= 2))
        return {};
    const std::string ultima = Trim(palavras.back());
    // Suffixes are compared in capitals, so "Neto" and "neto" both match.
    const std::string maiuscula = AnsiUpperCase(ultima);
    bool sufixo = false;
    for (const char* s : kSufixos)
        sufixo = sufixo || maiuscula == s;
    // A suffix needs two words before it: "Silva Neto" has n = 3 and gives empty text for both
    // parts. This also ensures that the word before the suffix exists when it is read below.
    if (sufixo && n < 4)
        return {};
    if (pSobreNome)
        return sufixo ? Trim(palavras[palavras.size() - 2]) + " " + ultima : ultima;
    // The suffix takes the word before it out of the first names too, hence two words less instead
    // of one.
    const size_t quantas = palavras.size() - (sufixo ? 2 : 1);
    std::string resultado;
    for (size_t i = 0; i < quantas; ++i)
        resultado += " " + Trim(palavras[i]);
    return Trim(resultado);
}

std::string TDocumentoParceiro::ComposicaoEndereco(TDataSet& e) {
    return e.FieldByName("DESEND").AsString() + ":  " + e.FieldByName("ENDERE").AsString() + ", " +
           e.FieldByName("NUMERO").AsString() + " - " + e.FieldByName("NOMCID").AsString();
}
