/*
 * Looks up users in KV_USU, checks and changes their passwords, and holds the program back during
 * maintenance. Look-up and login check derive the same search key and share one SELECT that skips
 * deactivated users. A stored MD5 digest decides the login when there is one, otherwise two older
 * numeric codes do; changing a password writes the digest and blanks those codes. AlteraSenha does
 * not apply the password rules itself, so a caller must run ValidaSenha first. No state is kept
 * between calls.
 */
#include "sales/foundation/KVUUsuarios.h"

#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/GeraMD5.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Which column identifies the user and with what value.
struct TChaveUsuario {
    std::string Coluna;
    std::string Valor;
};

// The trimmed text is tried as a number first: " 123 " gives CODEXT = "0000000123", while "caixa"
// gives APEUSU = "CAIXA". A nickname made up of digits alone is therefore looked up as an external
// code.
TChaveUsuario ChaveUsuario(const std::string& pUsuario) {
    const std::string texto = Trim(pUsuario);
    int64_t numero = 0;
    if (TryStrToInt64(texto, numero))
        return {"CODEXT", PadLeft(texto, 10, U'0')};
    return {"APEUSU", UpperCase(texto)};
}

// The user's row by its look-up key; only users that are not deactivated.
void SelecionaUsuario(TDbQuery& pQuery, const std::string& pColunas, const TChaveUsuario& pChave) {
    // Column names are joined into the text because SQL cannot bind them; they come from constants
    // in this file, while the typed value goes in as a parameter.
    pQuery.SQL().Add("SELECT " + pColunas);
    pQuery.SQL().Add("  FROM KV_USU");
    pQuery.SQL().Add(" WHERE " + pChave.Coluna + " = :USUARIO");
    // A null SIGNAT counts as 0, hence as active. The WHERE clause comes last so that a caller can
    // append further AND conditions, as ValidaSenhaUsuario does.
    pQuery.SQL().Add("   AND COALESCE(SIGNAT,0) >= 0");
    pQuery.ParamByName("USUARIO").SetAsString(pChave.Valor);
}

// Both the login check and AlteraSenha go through here, so trimming and hex form must stay the
// same for stored digests to keep matching.
std::string Md5Senha(const std::string& pSenha) {
    return MD5ParaHexa(GeraMD5(Trim(pSenha)));
}

// These three tests compare plain ASCII ranges, so the bytes of an accented UTF-8 letter fail them
// all and ValidaSenha refuses such a password.
bool Digito(char c) {
    return c >= '0' && c <= '9';
}
bool Minuscula(char c) {
    return c >= 'a' && c <= 'z';
}
bool Maiuscula(char c) {
    return c >= 'A' && c <= 'Z';
}

// Three characters of one kind (digits, lower-case or upper-case letters), each one after or each one
// before the previous.
bool TemSequencia(const std::string& pSenha) {
    // Writing i + 2 < size() instead of i < size() - 2 keeps the unsigned size from wrapping on
    // texts shorter than two characters.
    for (size_t i = 0; i + 2 < pSenha.size(); ++i) {
        const char a = pSenha[i], b = pSenha[i + 1], c = pSenha[i + 2];
        const bool mesmoTipo = (Digito(a) && Digito(b) && Digito(c)) ||
                               (Minuscula(a) && Minuscula(b) && Minuscula(c)) ||
                               (Maiuscula(a) && Maiuscula(b) && Maiuscula(c));
        if (!mesmoTipo)
            continue;
        // "abc" and "321" match; "135" does not, nor does "890", since the step from 9 to 0 is not
        // one.
        if ((b == a + 1 && c == b + 1) || (b == a - 1 && c == b - 1))
            return true;
    }
    return false;
}

// Looks for the same character three times in a row, upper and lower case being different: "777"
// matches, "7797" and "aAa" do not.
bool TemRepeticao(const std::string& pSenha) {
    for (size_t i = 0; i + 2 < pSenha.size(); ++i)
        if (pSenha[i] == pSenha[i + 1] && pSenha[i + 1] == pSenha[i + 2])
            return true;
    return false;
}

// Values of the user, the linked customer and its contacts that a password must not contain.
std::vector<std::string> ValoresDoCliente(TDbConnection& pConexao, const std::string& pApelido) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT CON.DATNAS AS CONNAS, CON.CONTAT, CON.TELCON, CON.CELCON, CON.NUMFAX, CON.NOMTRA,");
    q.SQL().Add("       CLI.ID_DAT, CLI.ATU_EM, CLI.DATOPE, CLI.DATNAS, CLI.ULTCOM, CLI.NASCON,");
    q.SQL().Add("       CLI.NUMDOC, CLI.NOMCLI, CLI.ULTNOM, CLI.INSEST,");
    q.SQL().Add("       USU.NOMUSU, USU.APEUSU, USU.FILCLI, USU.CODCLI");
    q.SQL().Add("  FROM KV_USU USU");
    // The outer joins keep the user's own values even when no customer or contact is linked.
    // Several contacts give several rows that repeat the customer's values, which is harmless for
    // a containment test.
    q.SQL().Add("  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = USU.FILCLI AND CLI.CODCLI = USU.CODCLI");
    q.SQL().Add("  LEFT JOIN KV_CON CON ON CON.FILCLI = CLI.FILCLI AND CON.CODCLI = CLI.CODCLI");
    q.SQL().Add(" WHERE USU.APEUSU = :APEUSU");
    q.ParamByName("APEUSU").SetAsString(UpperCase(Trim(pApelido)));
    q.Open();
    static const char* const Datas[] = {"CONNAS", "ID_DAT", "ATU_EM", "DATOPE", "DATNAS", "ULTCOM", "NASCON"};
    static const char* const Textos[] = {"CONTAT", "TELCON", "CELCON", "NUMFAX", "NOMTRA", "NUMDOC", "NOMCLI",
                                         "ULTNOM", "INSEST", "NOMUSU", "APEUSU", "FILCLI", "CODCLI"};
    std::vector<std::string> valores;
    for (q.First(); !q.Eof(); q.Next()) {
        // Dates become day and month without the year, so the 5th of March forbids "0503" anywhere
        // in the password. Null dates are skipped.
        for (const char* d : Datas)
            if (!q.FieldByName(d).IsNull())
                valores.push_back(FormatDateTime("ddmm", q.FieldByName(d).AsDateTime()));
        for (const char* t : Textos)
            if (std::string v = Trim(q.FieldByName(t).AsString()); !v.empty())
                valores.push_back(std::move(v));
    }
    return valores;
}

} // namespace

TUsuarioLocalizado LocalizaUsuario(TDbConnection& pConexao, const std::string& pUsuario) {
    TDbQuery q(&pConexao);
    SelecionaUsuario(q, "FILUSU, CODUSU", ChaveUsuario(pUsuario));
    q.Open();
    // Encontrado starts as false, so without a row the caller gets an empty result and no
    // exception.
    TUsuarioLocalizado r;
    if (!q.IsEmpty()) {
        r.Encontrado = true;
        r.Filial = q.FieldByName("FILUSU").AsString();
        r.Codigo = q.FieldByName("CODUSU").AsString();
    }
    return r;
}

std::string CodificaSenha(const std::string& pFilial, const std::string& pCodigo, int pVariante,
                          const std::string& pSenha) {
    if (Trim(pSenha).empty() || Trim(pFilial).empty() || Trim(pCodigo).empty())
        return "";
    // The sum below runs over bytes, so the text must be in Windows-1252, where an accented letter
    // is one byte; in UTF-8 it would add two bytes and shift the later positions.
    const std::string texto = Utf8ToWin1252(pFilial + Trim(pSenha));
    long double soma = 0.0L;
    // Adds each byte and its position counted from 1. Branch "01" with password "abc" gives 391
    // for the bytes plus 15 for the positions, so soma is 406.
    for (size_t i = 0; i < texto.size(); ++i)
        soma = soma + static_cast<unsigned char>(texto[i]) + static_cast<long double>(i + 1);
    // With code "4" the root is 2, and variant 1 makes d = e * 2 * 406, about 2207.24. The long
    // double functions and literals matter, because the last digits kept depend on the precision.
    const long double raiz = sqrtl(static_cast<long double>(StrToInt64(Trim(pCodigo))));
    const long double d = expl(static_cast<long double>(pVariante)) * raiz * soma;
    const long double v = sqrtl(soma + d);
    const long double quociente = v / 10.0L;
    const long double fracao = quociente - truncl(quociente);
    // Continuing that case, v is about 51.1199, a tenth of it 5.11199, and the fraction gives up
    // to ten digits beginning 11199. Leading zeros are dropped, so stored codes vary in length.
    return IntToStr(static_cast<int64_t>(truncl(fracao * 10000000000.0L)));
}

TValidacaoUsuario ValidaSenhaUsuario(TDbConnection& pConexao, const std::string& pUsuario, const std::string& pSenha) {
    const TChaveUsuario chave = ChaveUsuario(pUsuario);
    const std::string colunas = "FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS, CSENHA";
    TDbQuery q(&pConexao);
    SelecionaUsuario(q, colunas, chave);
    q.Open();
    TValidacaoUsuario r;
    // An unknown user and a wrong password return the same empty, refused result.
    if (q.IsEmpty())
        return r;
    const std::string filial = q.FieldByName("FILUSU").AsString();
    const std::string codigo = q.FieldByName("CODUSU").AsString();
    const std::string csenha = Trim(q.FieldByName("CSENHA").AsString());
    // A filled CSENHA settles the matter alone; the older codes are not tried when the digest
    // differs.
    if (!csenha.empty()) {
        r.Aceito = csenha == Md5Senha(pSenha);
    } else {
        const std::string senha1 = CodificaSenha(filial, codigo, 1, pSenha);
        const std::string senha2 = CodificaSenha(filial, codigo, 2, pSenha);
        // An empty code means that password, branch or user code was blank, so it is refused
        // before it can be compared with a stored value.
        if (senha1.empty() || senha2.empty())
            return r;
        TDbQuery codigos(&pConexao);
        SelecionaUsuario(codigos, colunas, chave);
        // Branch and code pin the second query to the row already read, since the codes were
        // computed from that row's values.
        codigos.SQL().Add("   AND FILUSU = :FILUSU AND CODUSU = :CODUSU");
        codigos.SQL().Add("   AND SENHA1 = :SENHA1 AND SENHA2 = :SENHA2");
        codigos.ParamByName("FILUSU").SetAsString(filial);
        codigos.ParamByName("CODUSU").SetAsString(codigo);
        codigos.ParamByName("SENHA1").SetAsString(senha1);
        codigos.ParamByName("SENHA2").SetAsString(senha2);
        codigos.Open();
        r.Aceito = !codigos.IsEmpty();
    }
    if (r.Aceito) {
        r.Filial = filial;
        r.Codigo = codigo;
        r.Permissoes = q.FieldByName("PERMIS").AsString();
    }
    return r;
}

bool ConfereSenhaUsuario(TDbConnection& pConexao, const std::string& pUsuario, const std::string& pSenha) {
    return ValidaSenhaUsuario(pConexao, pUsuario, pSenha).Aceito;
}

std::string ValidaSenha(TDbConnection& pConexao, const std::string& pApelido, const std::string& pSenha,
                        const std::string& pConfirmacao) {
    if (pSenha.empty() || pConfirmacao.empty())
        return "A Senha é obrigatória!";
    if (Length(pSenha) < 6)
        return "A Senha deve ter no mínimo 6 caracteres!";
    // A blank fails this rule too, so an accepted password equals its trimmed form, the one
    // Md5Senha digests.
    for (char c : pSenha)
        if (!Digito(c) && !Minuscula(c) && !Maiuscula(c))
            return "A Senha pode apenas conter caracteres numéricos e alfanuméricos!";
    if (pSenha != pConfirmacao)
        return "A senha não confere com sua confirmação!";
    const std::string apelido = UpperCase(Trim(pApelido));
    if (!apelido.empty() && Pos(apelido, UpperCase(pSenha)) > 0)
        return "A senha não pode conter o apelido do usuário!";
    // The customer query comes after the tests that need no database, so it is skipped for a
    // password they already refuse.
    for (const std::string& valor : ValoresDoCliente(pConexao, pApelido))
        if (Pos(valor, pSenha) > 0)
            return "A senha não pode conter nomes relacionados ao cliente!";
    if (TemSequencia(pSenha))
        return "A senha não pode ser uma sequência de caracteres!";
    if (TemRepeticao(pSenha))
        return "A senha não pode ter uma sequência de números iguais!";
    return "";
}

bool SenhaExpirada(TDbConnection& pConexao, const std::string& pApelido) {
    TDbQuery cfg(&pConexao);
    cfg.SQL().Add("SELECT EXPIRAR_SENHA FROM KV_CFG");
    cfg.Open();
    // A missing row, a null or a number of days below 1 switches expiry off for all users.
    if (cfg.IsEmpty() || cfg.FieldByName("EXPIRAR_SENHA").IsNull() || cfg.FieldByName("EXPIRAR_SENHA").AsInteger() < 1)
        return false;
    TDbQuery q(&pConexao);
    // Selecting from DUAL yields a row even for an unknown nickname, whose VALSEN is then null and
    // counts as expired. The time is the database's, not the workstation's.
    q.SQL().Add("SELECT (SELECT VALSEN FROM KV_USU WHERE APEUSU = :APEUSU) AS VALSEN, AGORA() AS AGORA FROM DUAL");
    q.ParamByName("APEUSU").SetAsString(UpperCase(Trim(pApelido)));
    q.Open();
    if (q.FieldByName("VALSEN").IsNull())
        return true;
    return q.FieldByName("AGORA").AsDateTime().Val >= q.FieldByName("VALSEN").AsDateTime().Val;
}

std::string AlteraSenha(TDbConnection& pConexao, const std::string& pApelido, const std::string& pNovaSenha) {
    const std::string apelido = UpperCase(Trim(pApelido));
    const std::string digest = Md5Senha(pNovaSenha);
    try {
        pConexao.StartTransaction();
        TDbQuery cfg(&pConexao);
        // The database works out the new date and hands it over as text, so this mask must agree
        // with what StrToDate reads further down.
        cfg.SQL().Add("SELECT TO_CHAR(ADD_DAY(AGORA(), COALESCE(EXPIRAR_SENHA,0)),'DD/MM/YYYY') AS VALIDADE,");
        cfg.SQL().Add("       EXPIRAR_SENHA");
        cfg.SQL().Add("  FROM KV_CFG");
        cfg.Open();
        const bool expira = !cfg.IsEmpty() && !cfg.FieldByName("EXPIRAR_SENHA").IsNull();
        const std::string validade = cfg.FieldByName("VALIDADE").AsString();

        TDbQuery usu(&pConexao);
        usu.SQL().Add("SELECT CSENHA, VALSEN FROM KV_USU WHERE APEUSU = :APEUSU");
        usu.ParamByName("APEUSU").SetAsString(apelido);
        usu.Open();
        // Entering the current password again keeps the old expiry date, so that alone does not
        // extend it.
        const bool novaValidade = usu.FieldByName("CSENHA").AsString() != digest || usu.FieldByName("VALSEN").IsNull();

        TDbQuery upd(&pConexao);
        upd.SQL().Add("UPDATE KV_USU SET SENHA1 = :SENHA1, SENHA2 = :SENHA2, CSENHA = :CSENHA");
        if (!expira)
            upd.SQL().Add("     , VALSEN = NULL");
        else if (novaValidade)
            upd.SQL().Add("     , VALSEN = :VALSEN");
        upd.SQL().Add(" WHERE APEUSU = :APEUSU");
        upd.ParamByName("SENHA1").SetAsString("");
        upd.ParamByName("SENHA2").SetAsString("");
        upd.ParamByName("CSENHA").SetAsString(digest);
        // The parameter exists only when the VALSEN = :VALSEN line was added above, which is why
        // it is searched for instead of taken for granted.
        if (TDbParam* p = upd.FindParam("VALSEN"))
            p->SetAsDate(StrToDate(validade));
        upd.ParamByName("APEUSU").SetAsString(apelido);
        upd.ExecSQL();
        // An UPDATE that matches no row is no database error, so it is raised here to keep the
        // commit from being reached.
        if (upd.RowsAffected() == 0)
            throw Exception("Usuário " + apelido + " não encontrado.");
        pConexao.Commit();
    } catch (const std::exception& e) {
        // StartTransaction itself may have failed, leaving nothing to roll back.
        if (pConexao.InTransaction())
            pConexao.Rollback();
        return std::string("Não foi possível alterar a senha do sistema!") + "\r\n" + e.what();
    }

    // The database user's password changes in a second transaction, after the first is committed.
    // If this part fails the KV_USU change stands, and the message says so.
    try {
        if (ExisteUsuarioBanco(pConexao, apelido)) {
            pConexao.StartTransaction();
            pConexao.ExecSQL(vendalo::SQLAlteraSenhaBanco(pConexao, apelido, pNovaSenha));
            pConexao.Commit();
        }
    } catch (const std::exception& e) {
        if (pConexao.InTransaction())
            pConexao.Rollback();
        return std::string("A senha no sistema foi alterada. ") + "\r\n" +
               "Mas não foi possível alterar a senha no banco!" + "\r\n\r\n" + e.what();
    }
    return "";
}

bool ExisteUsuarioBanco(TDbConnection& pConexao, const std::string& pNome) {
    TDbQuery q(&pConexao);
    // The name is compared as given, so the caller must fold its case; AlteraSenha passes the
    // nickname in upper case.
    q.SQL().Add("SELECT USERNAME FROM ALL_USERS WHERE USERNAME = :USERNAME");
    q.ParamByName("USERNAME").SetAsString(pNome);
    q.Open();
    return !q.IsEmpty();
}

bool VerificaManutencao(TDbConnection& pConexao) {
    try {
        TDbQuery q(&pConexao);
        q.SQL().Add("SELECT MANUT FROM KV_IDF");
        q.Open();
        if (!q.IsEmpty()) {
            if (q.FieldByName("MANUT").AsString() != "T")
                return false;
            ExibeMensagem("O sistema está em manutenção. Tente novamente mais tarde.", "Aviso", TTipoMensagem::Aviso);
            return true;
        }
    } catch (const EDbError&) {
        // reported below, as a missing row is
    }
    // Reached only when the flag could not be read. Returning true holds the program back instead
    // of letting it run in an unknown state.
    ExibeMensagem("Erro na verificação de manutenção!", "Erro", TTipoMensagem::Erro);
    return true;
}
