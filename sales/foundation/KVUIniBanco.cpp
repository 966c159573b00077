/*
 * Moves a user's ini settings between the local file and KV_INI.REGINI. GravaIniBanco stores the
 * file's lines and cuts them from the file; LeIniBanco writes them back and reloads the ini
 * object. The sections GERAL and IMP belong to the workstation: they are left out of the stored
 * text and kept in the file. KV_USU steers both ways: CFGINI "T" turns the storing on, while
 * FILINI and CODINI name another user whose settings are read instead. Both functions return empty
 * text when all went well and "Erro: " with the message when an exception was caught.
 */
#include "sales/foundation/KVUIniBanco.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <vector>

namespace {

bool SecaoDaEstacao(const std::string& pSecao, bool pGeral, bool pImp) {
    return (pGeral && SameText(pSecao, "GERAL")) || (pImp && SameText(pSecao, "IMP"));
}

// The name of a "[NAME]" line; empty for any other line.
std::string NomeSecao(const std::string& pLinha) {
    // "[ GERAL ]" gives "GERAL". "[]" gives empty text and so does not count as a header; the
    // section before it goes on.
    const std::string l = Trim(pLinha);
    if (l.size() >= 2 && l.front() == '[' && l.back() == ']')
        return Trim(l.substr(1, l.size() - 2));
    return "";
}

// The file's lines outside the workstation sections.
TStringList LinhasSemEstacao(const std::string& pArquivo) {
    TStringList todas;
    if (FileExists(pArquivo))
        todas.LoadFromFile(pArquivo);
    TStringList resto;
    // The state changes only at a header, so blank lines and comments go with the section above
    // them, and lines before the first header are kept.
    bool naEstacao = false;
    for (const std::string& linha : todas) {
        const std::string secao = NomeSecao(linha);
        if (!secao.empty())
            naEstacao = SecaoDaEstacao(secao, true, true);
        if (!naEstacao)
            resto.Add(linha);
    }
    return resto;
}

// The kept sections as header and value lines.
TStringList SecoesDaEstacao(const std::string& pArquivo, bool pGeral, bool pImp) {
    TIniFile ini(pArquivo);
    TStringList secoes;
    ini.ReadSections(secoes);
    // The whole result is collected in memory, which lets LimpaIniLocal overwrite the very file it
    // was read from.
    TStringList linhas;
    for (const std::string& secao : secoes) {
        if (!SecaoDaEstacao(secao, pGeral, pImp))
            continue;
        TStringList valores;
        ini.ReadSectionValues(secao, valores);
        linhas.Add("[" + secao + "]");
        linhas.AddStrings(valores);
    }
    return linhas;
}

// The counterpart of LeRegIni: a='x' is stored as a="x" and turned back when read. Each line, the
// last one too, ends in a single CR.
std::string TextoGravado(const TStringList& pLinhas) {
    std::string texto;
    for (const std::string& l : pLinhas)
        texto += StringReplace(l, "'", "\"", rfReplaceAll) + "\r";
    return texto;
}

struct TUsuarioIni {
    bool Existe = false;
    std::string CfgIni;
    std::string FilIni;
    std::string CodIni;
};

// All three values have to match one user. Without a row the fields stay empty, which
// GravaIniBanco and LeIniBanco both treat as storing turned off.
TUsuarioIni LeUsuario(TDbConnection& pConexao, const std::string& pApelido, const std::string& pFilial,
                      const std::string& pCodigo) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT USU.CFGINI, USU.FILINI, USU.CODINI");
    q.SQL().Add("  FROM KV_USU USU");
    q.SQL().Add(" WHERE USU.APEUSU = :APEUSU AND USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU");
    q.ParamByName("APEUSU").SetAsString(pApelido);
    q.ParamByName("FILUSU").SetAsString(pFilial);
    q.ParamByName("CODUSU").SetAsString(pCodigo);
    q.Open();
    TUsuarioIni u;
    if (!q.IsEmpty()) {
        u.Existe = true;
        // CFGINI is not trimmed and has to be exactly "T" later, while the other two are trimmed
        // so that a field of blanks counts as empty.
        u.CfgIni = q.FieldByName("CFGINI").AsString();
        u.FilIni = Trim(q.FieldByName("FILINI").AsString());
        u.CodIni = Trim(q.FieldByName("CODINI").AsString());
    }
    return u;
}

// REGINI of a user's row for the module, with its quotes restored; found tells whether the row exists.
std::string LeRegIni(TDbConnection& pConexao, const std::string& pFilial, const std::string& pCodigo,
                     const std::string& pModulo, bool* pEncontrado = nullptr, std::string* pApelido = nullptr) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT INI.REGINI, USU.APEUSU");
    q.SQL().Add("  FROM KV_INI INI");
    // The inner join makes a settings row whose user is not in KV_USU count as not found.
    q.SQL().Add("  JOIN KV_USU USU ON USU.FILUSU = INI.FILUSU AND USU.CODUSU = INI.CODUSU");
    q.SQL().Add(" WHERE INI.FILUSU = :FILUSU AND INI.CODUSU = :CODUSU AND INI.MODULO = :MODULO");
    q.ParamByName("FILUSU").SetAsString(pFilial);
    q.ParamByName("CODUSU").SetAsString(pCodigo);
    q.ParamByName("MODULO").SetAsString(pModulo);
    q.Open();
    if (pEncontrado)
        *pEncontrado = !q.IsEmpty();
    if (pApelido)
        *pApelido = q.FieldByName("APEUSU").AsString();
    return StringReplace(q.FieldByName("REGINI").AsString(), "\"", "'", rfReplaceAll);
}

void SalvaIni(const std::string& pArquivo, const TStringList& pLinhas) {
    pLinhas.SaveToFile(pArquivo);
}

} // namespace

std::string GravaIniBanco(TDbConnection& pConexao, const std::string& pArquivoIni, const std::string& pApelido,
                          const std::string& pFilial, const std::string& pCodigo, const std::string& pModulo) {
    try {
        const TUsuarioIni usuario = LeUsuario(pConexao, pApelido, pFilial, pCodigo);
        if (usuario.CfgIni != "T")
            return "";
        // A user who reads another's settings stores nothing, so the other user's row cannot be
        // overwritten from here; only the local file is cut down.
        if (!usuario.FilIni.empty() || !usuario.CodIni.empty()) {
            LimpaIniLocal(true, true, pArquivoIni);
            return "";
        }
        bool existe = false;
        LeRegIni(pConexao, pFilial, pCodigo, pModulo, &existe);
        // The text has to be taken before LimpaIniLocal, which removes these same lines from the
        // file.
        const std::string texto = TextoGravado(LinhasSemEstacao(pArquivoIni));
        LimpaIniLocal(true, true, pArquivoIni);

        // Used for a row that already exists and, on PostgreSQL, to fill in REGINI right after the
        // insert.
        auto atualiza = [&]() {
            TDbQuery upd(&pConexao);
            upd.SQL().Add("UPDATE KV_INI SET REGINI = :REGINI");
            upd.SQL().Add(" WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU AND MODULO = :MODULO");
            vendalo::DefineParametroMemo(upd.ParamByName("REGINI"), texto);
            upd.ParamByName("FILUSU").SetAsString(pFilial);
            upd.ParamByName("CODUSU").SetAsString(pCodigo);
            upd.ParamByName("MODULO").SetAsString(pModulo);
            upd.ExecSQL();
        };
        if (!existe) {
            // On PostgreSQL the new row is inserted without REGINI and the update follows; any
            // other kind sends the text with the insert.
            const bool postgres = vendalo::GetTipoBancoSQL() == vendalo::tbPostgreSQL;
            TDbQuery ins(&pConexao);
            ins.SQL().Add(std::string("INSERT INTO KV_INI (FILUSU, CODUSU, MODULO") + (postgres ? "" : ", REGINI") +
                          ")");
            ins.SQL().Add(std::string("VALUES (:FILUSU, :CODUSU, :MODULO") + (postgres ? "" : ", :REGINI") + ")");
            ins.ParamByName("FILUSU").SetAsString(pFilial);
            ins.ParamByName("CODUSU").SetAsString(pCodigo);
            ins.ParamByName("MODULO").SetAsString(pModulo);
            if (!postgres)
                vendalo::DefineParametroMemo(ins.ParamByName("REGINI"), texto);
            ins.ExecSQL();
            if (postgres)
                atualiza();
        } else {
            atualiza();
        }
        return "";
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

std::string LeIniBanco(TDbConnection& pConexao, TIniFile& pIni, const std::string& pApelido, const std::string& pFilial,
                       const std::string& pCodigo, const std::string& pModulo) {
    try {
        const std::string arquivo = pIni.FileName();
        const TUsuarioIni usuario = LeUsuario(pConexao, pApelido, pFilial, pCodigo);
        // Both fields are needed to find the other user; with only one of them filled, the user's
        // own row is read if CFGINI is "T".
        if (!usuario.FilIni.empty() && !usuario.CodIni.empty()) {
            std::string outroApelido;
            const std::string texto =
                LeRegIni(pConexao, usuario.FilIni, usuario.CodIni, pModulo, nullptr, &outroApelido);
            // Read before the file is rewritten, then appended after the database's lines, so the
            // workstation keeps its own sections.
            const TStringList estacao = SecoesDaEstacao(arquivo, true, true);
            LimpaIniLocal(true, true, arquivo);
            TStringList linhas;
            linhas.SetText(texto);
            TStringList resultado;
            // The stored lines may carry the other user's nickname, so it is exchanged for this
            // user's: with ANA and RUI, "Usuario=ANA" becomes "Usuario=RUI", while "BANANA" stays.
            for (const std::string& l : linhas)
                resultado.Add(outroApelido.empty() ? l : SubstituiPalavra(l, outroApelido, pApelido));
            resultado.AddStrings(estacao);
            SalvaIni(arquivo, resultado);
        } else if (usuario.CfgIni == "T") {
            const std::string texto = LeRegIni(pConexao, pFilial, pCodigo, pModulo);
            const TStringList estacao = SecoesDaEstacao(arquivo, true, true);
            LimpaIniLocal(true, true, arquivo);
            // Without stored text the file is left with its workstation sections alone.
            if (!texto.empty()) {
                TStringList resultado;
                resultado.SetText(texto);
                resultado.AddStrings(estacao);
                SalvaIni(arquivo, resultado);
            }
        }
        // The file was rewritten without going through pIni, so its values have to be read again.
        pIni.Reload();
        return "";
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

// With both flags false, or when the file has neither section, no lines are left to save.
void LimpaIniLocal(bool pMantemGeral, bool pMantemImp, const std::string& pArquivo) {
    SalvaIni(pArquivo, SecoesDaEstacao(pArquivo, pMantemGeral, pMantemImp));
}

namespace {

// From 0xC0 up, a character with separate upper and lower case counts as a letter: "É" does, "×"
// does not.
bool CaractereDePalavra(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_' ||
           (c >= 0xC0 && UpperCaseChar(c) != LowerCaseChar(c));
}

} // namespace

// pPosicao counts characters from 1, so the text is decoded first; byte offsets would drift after
// an accented letter. Only the neighbours are tested, not whether the word really stands there.
// ANA at 2 in "BANANA" fails because of the B before it, and at 1 in "ANA=1" it passes.
bool EhPalavraInteira(const std::string& pTexto, const std::string& pPalavra, int pPosicao) {
    const std::u32string texto = Utf8ToCodePoints(pTexto);
    const size_t tamanho = Utf8ToCodePoints(pPalavra).size();
    const size_t inicio = static_cast<size_t>(pPosicao - 1);
    if (inicio > 0 && inicio <= texto.size() && CaractereDePalavra(texto[inicio - 1]))
        return false;
    const size_t depois = inicio + tamanho;
    return depois >= texto.size() || !CaractereDePalavra(texto[depois]);
}

std::string SubstituiPalavra(const std::string& pTexto, const std::string& pPalavra, const std::string& pNova) {
    // An empty word has length 0 and could not move the search forward.
    if (pPalavra.empty())
        return pTexto;
    // The search ignores case by using upper-case copies, while the pieces are cut from pTexto, so
    // the positions have to be the same in both.
    const std::string maiusculo = UpperCase(pTexto);
    const std::string palavra = UpperCase(pPalavra);
    const int tamanho = Length(palavra);
    std::string resultado;
    int inicio = 1;
    // With ANA and RUI, "Ana;BANANA" first yields "RUI". The match at 6 lies inside a word, so
    // ";BANA" is copied unchanged, the search goes on at 9, and the rest "NA" completes
    // "RUI;BANANA".
    for (int p = Pos(palavra, maiusculo, inicio); p > 0; p = Pos(palavra, maiusculo, inicio)) {
        if (EhPalavraInteira(maiusculo, palavra, p))
            resultado += Copy(pTexto, inicio, p - inicio) + pNova;
        else
            resultado += Copy(pTexto, inicio, p - inicio + tamanho);
        inicio = p + tamanho;
    }
    return resultado + Copy(pTexto, inicio);
}
