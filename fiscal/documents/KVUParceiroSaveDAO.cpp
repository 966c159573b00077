/*
 * Stores a partner in KV_CLI, its addresses in KV_END and its contact data in KV_SPC, and logs
 * each partner write in TL_CLI. PersisteParceiro drives it: it leaves out the anonymous consumer,
 * looks for an existing partner or draws a new key, writes the partner, then its addresses. The
 * key must be settled first, because addresses, log and contact data are all stored under it. Two
 * column tables produce both the statement texts and the parameter values, so an insert and an
 * update fill a column by the same rule.
 */
#include "fiscal/documents/KVUParceiroSaveDAO.h"

#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUTransacao.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using V = TValorColuna;
using TNulo = TNuloColuna;

// ESTRAN and FLGNAC are both decided against this code. A partner whose country is 0 counts as
// foreign in ESTRAN, since only this exact value gives "F".
constexpr int kPaisBrasil = 1058;

// What the rules of KV_CLI read from. It holds a reference and a pointer, so it must not outlive
// the call that fills the parameters; T may be null, and LABORATORIO is then 0.
struct TLinhaParceiro {
    const TParceiro& P;
    const TTransacao* T;
};

// An address row needs its partner too: the customer key comes from the partner, as do the
// fallbacks for user, country and address branch.
struct TLinhaEndereco {
    const TParceiro& P;
    const TEndereco& A;
};

std::string FilialDe(const TUsuario* u) {
    return u ? u->GetFilial() : std::string();
}
std::string CodigoDe(const TUsuario* u) {
    return u ? u->GetCodigo() : std::string();
}
// The address's own user goes first, then the partner's. The result can still be null, which
// FilialDe and CodigoDe turn into empty text.
const TUsuario* UsuarioDoEndereco(const TLinhaEndereco& l) {
    return l.A.Usuario ? l.A.Usuario.get() : l.P.Usuario.get();
}
// The postal code as 8 digits, left-padded with "0".
std::string CEP8(const TEndereco& a) {
    // The number has lost its leading zeros, and the column rules cut by position: 1234567 becomes
    // "01234567", stored as CODCEP "01234" and CODLOG "567". Without the padding the cut would
    // fall one digit too far to the right.
    return PreencheEsquerda(std::to_string(a.CEP), U'0', 8);
}
bool PessoaFisica(const TParceiro& p) {
    return p.TipoPessoa == TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
}

// KV_CLI, in the order of the table of SetParamParceiro.
const auto ColunasParceiro = std::to_array<TColunaSQL<TLinhaParceiro>>({
    {"DATNAS", [](const TLinhaParceiro& l) -> V { return l.P.DatNas; }},
    {"DATOPE", [](const TLinhaParceiro& l) -> V { return l.P.DataOperacao; }},
    {"ESTCIV", [](const TLinhaParceiro& l) -> V { return TEnum::EstadoCivilToInt(l.P.EstadoCivil); }},
    {"FLGTIP", [](const TLinhaParceiro& l) -> V { return static_cast<int>(l.P.TipoPessoa); }},
    {"ULTCOM", [](const TLinhaParceiro& l) -> V { return l.P.DataOperacao; }},
    {"CODSEX", [](const TLinhaParceiro& l) -> V { return TEnum::SexoToInt(l.P.CodSex); }},
    {"OBSOUT", [](const TLinhaParceiro& l) -> V { return l.P.Observ; }},
    {"NOMCLI", [](const TLinhaParceiro& l) -> V { return l.P.RazaoSocial; }},
    {"ULTNOM", [](const TLinhaParceiro& l) -> V { return l.P.NomeFantasia; }},
    {"INSEST", [](const TLinhaParceiro& l) -> V { return l.P.Documento2(); }},
    {"TIPDOC", [](const TLinhaParceiro& l) -> V { return PessoaFisica(l.P) ? "RG" : "IE"; }},
    {"CODPAI", [](const TLinhaParceiro& l) -> V { return l.P.CodigoPais; }},
    {"ID_DAT", [](const TLinhaParceiro& l) -> V { return l.P.Documento2Emissao; }},
    {"ID_EST", [](const TLinhaParceiro& l) -> V { return l.P.Documento2Uf; }},
    {"ID_ORG", [](const TLinhaParceiro& l) -> V { return l.P.Documento2Orgao; }},
    {"ESTRAN", [](const TLinhaParceiro& l) -> V { return l.P.CodigoPais != kPaisBrasil ? "T" : "F"; }},
    {"FILUSU", [](const TLinhaParceiro& l) -> V { return FilialDe(l.P.Usuario.get()); }},
    {"CODUSU", [](const TLinhaParceiro& l) -> V { return CodigoDe(l.P.Usuario.get()); }},
    {"ISENTO", [](const TLinhaParceiro& l) -> V { return l.P.Revenda ? "F" : "T"; }},
    {"FIL_CK", [](const TLinhaParceiro& l) -> V { return l.P.ChaveCheckout() ? l.P.ChaveCheckout()->Filial : ""; }},
    {"ECF_CK", [](const TLinhaParceiro& l) -> V { return l.P.ChaveCheckout() ? l.P.ChaveCheckout()->NumeroECF : ""; }},
    {"COD_CK", [](const TLinhaParceiro& l) -> V { return l.P.ChaveCheckout() ? l.P.ChaveCheckout()->Chave : 0; },
     TNulo::QuandoZero},
    {"NUMDOC", [](const TLinhaParceiro& l) -> V { return l.P.Documento; }},
    {"FILCLI", [](const TLinhaParceiro& l) -> V { return l.P.FilCli; }},
    {"CODCLI", [](const TLinhaParceiro& l) -> V { return l.P.CodCli; }},
    {"LABORATORIO", [](const TLinhaParceiro& l) -> V { return l.T && l.T->Laboratorio ? 1 : 0; }},
    {"CODFID", [](const TLinhaParceiro& l) -> V { return l.P.FidelizacaoChave; }, TNulo::QuandoZero},
    {"E_MCON", [](const TLinhaParceiro& l) -> V { return PessoaFisica(l.P) ? std::string() : l.P.eMail; }},
    {"SUFRAM", [](const TLinhaParceiro& l) -> V { return l.P.Sufram; }},
    {"DETTIP", [](const TLinhaParceiro& l) -> V { return TEnum::DetTipoParceiroToStr(l.P.DetalheTipoParceiro); }},
    {"ENTISE",
     [](const TLinhaParceiro& l) -> V {
         // "T" needs both conditions: a state government partner that is also marked exempt. The
         // exempt mark on another kind of partner is stored as "F".
         return l.P.DetalheTipoParceiro == TEnumDetTipoParceiro::dtpGovernoEst && l.P.EntidadeIsenta ? "T" : "F";
     }},
    {"SIMPLE",
     [](const TLinhaParceiro& l) -> V {
         return l.P.RegimeTributario == TEnumRegimeTributario::rtSimplesNacional ? "T" : "F";
     }},
    {"VALOR1", [](const TLinhaParceiro& l) -> V { return l.P.ValorLimiteCredito; }},
    {"DENEGA", [](const TLinhaParceiro& l) -> V { return TEnum::ParceiroDenegadoToInt(l.P.Denegado); }},
    {"CODEXT", [](const TLinhaParceiro& l) -> V { return l.P.CodigoExterno; }},
});
// These columns pick the row in the WHERE of the update and are left out of its SET. They stay in
// the column table, so their values are still bound.
const char* const ChaveParceiro[] = {"FILCLI", "CODCLI"};

// KV_END, in the order of the table of SetParamEndereco. The address branch is the column FILEND.
const auto ColunasEndereco = std::to_array<TColunaSQL<TLinhaEndereco>>({
    {"NUMDOC", [](const TLinhaEndereco& l) -> V { return l.A.Documento; }},
    {"CODCEP", [](const TLinhaEndereco& l) -> V { return CEP8(l.A).substr(0, 5); }},
    {"CODLOG", [](const TLinhaEndereco& l) -> V { return CEP8(l.A).substr(5, 3); }},
    {"FLGNAC",
     [](const TLinhaEndereco& l) -> V {
         // A country on the address decides alone; only 0 passes the question to the partner.
         // Address 0 with partner 1058 gives "F", while an address with another country gives "T"
         // even for a partner from Brazil.
         const bool nacional = l.A.CodPai == kPaisBrasil || (l.A.CodPai == 0 && l.P.CodigoPais == kPaisBrasil);
         return nacional ? "F" : "T";
     }},
    {"CODCID", [](const TLinhaEndereco& l) -> V { return l.A.CodigoMunicipio; }},
    {"NOMCID", [](const TLinhaEndereco& l) -> V { return l.A.Cidade; }},
    {"SIGEST", [](const TLinhaEndereco& l) -> V { return l.A.SiglaUF; }},
    {"NUMERO", [](const TLinhaEndereco& l) -> V { return l.A.Numero; }},
    {"ENDERE", [](const TLinhaEndereco& l) -> V { return l.A.Logradouro; }},
    {"COMPLE", [](const TLinhaEndereco& l) -> V { return l.A.Comple; }},
    {"BAIRRO", [](const TLinhaEndereco& l) -> V { return l.A.Bairro; }},
    {"CODDDD", [](const TLinhaEndereco& l) -> V { return l.A.DDD(); }},
    {"NUMFON", [](const TLinhaEndereco& l) -> V { return l.A.Telefone(); }},
    {"INSEST", [](const TLinhaEndereco& l) -> V { return l.A.Documento2; }},
    {"FILUSU", [](const TLinhaEndereco& l) -> V { return FilialDe(UsuarioDoEndereco(l)); }},
    {"CODUSU", [](const TLinhaEndereco& l) -> V { return CodigoDe(UsuarioDoEndereco(l)); }},
    {"FIL_CK",
     [](const TLinhaEndereco& l)
         -> V { return l.A.ChaveAlternativaParceiro() ? l.A.ChaveAlternativaParceiro()->Filial : ""; }},
    {"ECF_CK",
     [](const TLinhaEndereco& l)
         -> V { return l.A.ChaveAlternativaParceiro() ? l.A.ChaveAlternativaParceiro()->NumeroECF : ""; }},
    {"COD_CK", [](const TLinhaEndereco& l) -> V { return l.A.ChaveAlternativaEndereco; }, TNulo::QuandoZero},
    {"CODPAI", [](const TLinhaEndereco& l) -> V { return l.A.CodPai; }},
    {"TIPEND", [](const TLinhaEndereco& l) -> V { return l.A.Tipo; }},
    {"INSMUN", [](const TLinhaEndereco& l) -> V { return l.A.InsMun; }},
    {"CODIBG", [](const TLinhaEndereco& l) -> V { return static_cast<long long>(l.A.CodIbg); }, TNulo::QuandoZero},
    {"FILCLI", [](const TLinhaEndereco& l) -> V { return l.P.FilCli; }},
    {"CODCLI", [](const TLinhaEndereco& l) -> V { return l.P.CodCli; }},
    {"FILEND", [](const TLinhaEndereco& l) -> V { return l.A.CodFil.empty() ? l.P.FilCli : l.A.CodFil; }},
    {"NUMEND", [](const TLinhaEndereco& l) -> V { return l.A.NumEnd; }},
    {"CODEXT", [](const TLinhaEndereco& l) -> V { return l.A.CodigoExterno; }},
    {"NOMREC", [](const TLinhaEndereco& l) -> V { return l.A.NomeRecebedor; }},
});
// FILEND is part of the key, so its fallback to the partner's branch when CodFil is empty applies
// to the WHERE of an update as well as to an insert.
const char* const ChaveEndereco[] = {"FILCLI", "CODCLI", "FILEND", "NUMEND"};

// The columns an update sets: all but the key.
template <class C, size_t N, size_t K>
std::vector<TColunaSQL<C>> SemChave(const std::array<TColunaSQL<C>, N>& pColunas, const char* const (&pChave)[K]) {
    // Names are compared as text, not as pointers, and the columns left keep the table's order.
    // Only the SET list is built from this result; the parameters are filled from the full table,
    // which is how the key values reach the WHERE.
    std::vector<TColunaSQL<C>> colunas;
    for (const TColunaSQL<C>& c : pColunas)
        if (std::none_of(std::begin(pChave), std::end(pChave), [&](const char* k) { return std::string(k) == c.Nome; }))
            colunas.push_back(c);
    return colunas;
}

// The programs that hand partners over, named in the change log.
std::string NomePontoDeVenda() {
    // Read from the settings at each call, with "PDV" when the setting is absent. This name goes
    // into the message of an insert, the one from NomeCheckout into that of an update.
    return TConfiguracaoFiscora::Atual()->Texto("Parceiro", "NomePontoDeVenda", "PDV");
}
std::string NomeCheckout() {
    return TConfiguracaoFiscora::Atual()->Texto("Parceiro", "NomeCheckout", "PDV");
}

} // namespace

// pDB must not be null, as it is dereferenced at once. pTransacao may be: the partner then keeps
// the branch it came with, and LABORATORIO is stored as 0.
TParceiroSaveDAO::TParceiroSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB)
    : TransacaoBanco(pDB->TransacaoBancoDAO()), DB(pDB), Transacao(pTransacao) {
    Conn = pDB->Conn();
}

TLojaneUtilDAO* TParceiroSaveDAO::Util() const {
    return GetLojaneUtilDAO(Controlador());
}

// The anonymous consumer returns before anything is written, its addresses included. Gravar is
// tested separately for the partner and for each address, so addresses can be written for a
// partner whose own row is left as it is.
void TParceiroSaveDAO::PersisteParceiro(TParceiro& pParceiro) {
    // Step 1.
    if (EhConsumidor(pParceiro))
        return;
    // Steps 2 and 3.
    if (LocalizaParceiro(pParceiro)) {
        // Update is set on the partner itself, so the caller can tell afterwards whether it was
        // found or got a new key.
        pParceiro.Update = true;
    } else {
        NovaChave(pParceiro);
        pParceiro.Update = false;
    }
    // Step 4.
    if (pParceiro.Gravar) {
        if (pParceiro.Update)
            AtualizaParceiro(pParceiro);
        else
            InsereParceiro(pParceiro);
    }
    // Step 5.
    for (int i = 0; i < pParceiro.EnderecoList().Count(); ++i) {
        TEndereco& endereco = *pParceiro.EnderecoList()[i];
        if (endereco.Gravar)
            PersisteEndereco(pParceiro, endereco);
    }
}

bool TParceiroSaveDAO::EhConsumidor(const TParceiro& pParceiro) {
    // Both keys are compared as branch plus trimmed code, because codes are stored padded: branch
    // "01" with code "    12" gives "0112" on either side.
    const TParceiro consumidor(Util()->getChaveParceiroVendaConsumidor());
    const std::string chave = pParceiro.FilCli + Trim(pParceiro.CodCli);
    // The blank test comes first for partners that have no key yet: if the consumer's key were
    // blank too, the two would match and the partner would be dropped without being stored.
    return !Trim(chave).empty() && chave == consumidor.FilCli + Trim(consumidor.CodCli);
}

// Step 2: each search that finds the partner sets its FilCli and CodCli.
bool TParceiroSaveDAO::LocalizaParceiro(TParceiro& pParceiro) {
    // Picks the search by the strongest key the partner carries: its own code, then the checkout
    // key, the document and the external code.
    TParceiroDAO* parceiros = Util()->ParceiroDAO();
    const bool documento = !pParceiro.Documento.empty();
    // A lambda, so that the document searches run only when reached. The second one, through the
    // addresses, runs only if the first finds nothing.
    const auto porDocumento = [&] {
        return parceiros->BuscaParceiro(pParceiro, TEnumTipoBuscaParceiro::tbDocumento) ||
               parceiros->BuscaParceiro(pParceiro, TEnumTipoBuscaParceiro::tbParceiroDocumentoEndereco);
    };
    const TParceiroChaveCheckout* ck = pParceiro.ChaveCheckout();
    // With a complete key only the code is searched. A miss is final, even if the partner has a
    // document, and PersisteParceiro then gives it a new key.
    if (!Trim(pParceiro.FilCli).empty() && !Trim(pParceiro.CodCli).empty())
        return parceiros->BuscaParceiro(pParceiro, TEnumTipoBuscaParceiro::tbCodigo);
    // The checkout key counts only with its three parts filled, and 0 means no number. It is the
    // one branch with a fallback: after a miss the document is tried, if there is one.
    if (ck && !ck->Filial.empty() && !ck->NumeroECF.empty() && ck->Chave != 0)
        return parceiros->BuscaParceiro(pParceiro, TEnumTipoBuscaParceiro::tbCodigoCheckout) ||
               (documento && porDocumento());
    if (documento)
        return porDocumento();
    // Reached only by a partner without a document; one whose document was not found is not
    // searched by external code.
    if (!pParceiro.CodigoExterno.empty())
        return parceiros->BuscaParceiro(pParceiro, TEnumTipoBuscaParceiro::tbCodigoExterno);
    return false;
}

// Step 3, not found: the transaction's branch and the branch's next customer number.
void TParceiroSaveDAO::NovaChave(TParceiro& pParceiro) {
    // The branch has to be set before the number is drawn, because the number is the next one of
    // that branch.
    if (Transacao)
        pParceiro.FilCli = Transacao->Filial;
    const double codigo = Util()->Proximo_KV_COD("CLI", "Parceiro", "FILCLI", "CODCLI", "", pParceiro.FilCli, "", "", 6,
                                                 true, "KV_CLI", " ", Conn);
    // The number arrives as a double, so it is rounded, not cut: a value just below 42 still gives
    // 42. Padded to six characters it becomes four blanks and "42".
    pParceiro.CodCli = PreencheEsquerda(std::to_string(std::llround(codigo)), U' ', 6);
}

// Completes the city data, makes sure the partner has a key, then writes the address. The order
// matters: the search for the address and the key columns of its row both depend on the partner's
// key.
void TParceiroSaveDAO::PersisteEndereco(TParceiro& pParceiro, TEndereco& pEndereco) {
    TEnderecoDAO* enderecos = Util()->EnderecoDAO();
    // Step 5.1.
    enderecos->BuscaMunicipioPeloCEP(pEndereco, CEP8(pEndereco));
    // Comes after the postal code search, so what this search sets on the address is what stays. A
    // code of 0 means there is nothing to search by.
    if (pEndereco.CodIbg > 0)
        enderecos->BuscaMunicipioPeloIBGE(pEndereco, pEndereco.CodIbg);
    // Step 5.2.
    if (Trim(pParceiro.FilCli).empty() || Trim(pParceiro.CodCli).empty())
        Util()->ParceiroDAO()->BuscaParceiro(pParceiro, TEnumTipoBuscaParceiro::tbDocumento);
    // Steps 5.3 and 5.4.
    pEndereco.Update = LocalizaEndereco(pParceiro, pEndereco);
    if (pEndereco.Update)
        AtualizaEndereco(pParceiro, pEndereco);
    else
        InsereEndereco(pParceiro, pEndereco);
}

// Only one search is made, chosen by the first key that is complete; unlike with the partner, no
// branch falls back on another. A miss leads to an insert, which gives the address a new number.
bool TParceiroSaveDAO::LocalizaEndereco(TParceiro& pParceiro, TEndereco& pEndereco) {
    TEnderecoDAO* enderecos = Util()->EnderecoDAO();
    const TParceiroChaveCheckout* ck = pEndereco.ChaveAlternativaParceiro();
    // NumEnd 0 means not numbered yet, so branch and number together are needed to search by code.
    if (!pEndereco.CodFil.empty() && pEndereco.NumEnd != 0)
        return enderecos->BuscaEndereco(pEndereco, pParceiro, TEnumTipoBuscaParceiro::tbCodigo);
    if (ck && !ck->Filial.empty() && !ck->NumeroECF.empty() && pEndereco.ChaveAlternativaEndereco != 0)
        return enderecos->BuscaEndereco(pEndereco, pParceiro, TEnumTipoBuscaParceiro::tbCodigoCheckout);
    if (!pEndereco.Documento.empty())
        return enderecos->BuscaEndereco(pEndereco, pParceiro, TEnumTipoBuscaParceiro::tbDocumento);
    if (!pEndereco.CodigoExterno.empty())
        return enderecos->BuscaEndereco(pEndereco, pParceiro, TEnumTipoBuscaParceiro::tbCodigoExterno);
    return false;
}

void TParceiroSaveDAO::InsereParceiro(TParceiro& pParceiro) {
    auto q = CriaQuery(TransacaoBanco);
    {
        // Used with true, the text built here reaches the query through MoveToQuery, which
        // therefore comes before the parameters are set. The short statements below pass false and
        // have no such step.
        TSqlAdd sql(q.get(), true);
        sql.Add("INSERT INTO KV_CLI (" + ListaColunas<TLinhaParceiro>(ColunasParceiro) + ")");
        // Columns and parameters are listed from the same table, so each value lands under its own
        // name; the ":" prefix is the only difference.
        sql.Add(" VALUES (" + ListaColunas<TLinhaParceiro>(ColunasParceiro, ":") + ")");
        sql.MoveToQuery();
        SetParamParceiro(sql, pParceiro);
    }
    q->ExecSQL();
    // Follows the insert, so an exception there leaves no log entry and no contact data for a
    // partner that was not stored.
    GravaLogParceiro(pParceiro, "Inclusão de Parceiro via " + NomePontoDeVenda());
    PersisteParceiroSPC(pParceiro);
}

void TParceiroSaveDAO::AtualizaParceiro(TParceiro& pParceiro) {
    auto q = CriaQuery(TransacaoBanco);
    {
        TSqlAdd sql(q.get(), true);
        // The key columns are missing from the SET but appear in the WHERE, and SetParamParceiro
        // binds them along with the rest.
        sql.Add("UPDATE KV_CLI SET " + ListaAtribuicoes<TLinhaParceiro>(SemChave(ColunasParceiro, ChaveParceiro)) +
                ",");
        // A change counter that wraps: 5 becomes 6, 998 becomes 999, and 999 goes back to 0.
        // Negative values also restart at 0, and a NULL stays NULL, since NULL + 1 is NULL.
        sql.Add("       SIGNAT = CASE WHEN ABS(SIGNAT) = 999 THEN 0 WHEN SIGNAT < 0 THEN 0 ELSE (SIGNAT + 1) END,");
        // The update marks the row's origin through a database function; the insert leaves DUMMY
        // out.
        sql.Add("       DUMMY = CONSTANTE('VEM_DE_TGWCLI')");
        sql.Add(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        sql.MoveToQuery();
        SetParamParceiro(sql, pParceiro);
    }
    q->ExecSQL();
    GravaLogParceiro(pParceiro, "Alteração de Parceiro via " + NomeCheckout());
    PersisteParceiroSPC(pParceiro);
}

// The time is taken by the database through Agora(), not from the partner's DataOperacao. A
// partner without a user is logged with empty user columns.
void TParceiroSaveDAO::GravaLogParceiro(const TParceiro& pParceiro, const std::string& pTexto) {
    auto q = CriaQuery(TransacaoBanco);
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO TL_CLI (FILCLI, CODCLI, FILUSU, CODUSU, DATOPE, MSGLOG)");
    sql.Add(" VALUES (:FILCLI, :CODCLI, :FILUSU, :CODUSU, Agora(), :MSGLOG)");
    sql.SetParam("FILCLI", pParceiro.FilCli);
    sql.SetParam("CODCLI", pParceiro.CodCli);
    sql.SetParam("FILUSU", FilialDe(pParceiro.Usuario.get()));
    sql.SetParam("CODUSU", CodigoDe(pParceiro.Usuario.get()));
    sql.SetParam("MSGLOG", pTexto);
    q->ExecSQL();
}

// Four cases: a natural person gets a row inserted or updated, another kind with a row has its
// contact data emptied, and another kind without a row is left alone. The third covers a partner
// whose kind has changed since the row was written.
void TParceiroSaveDAO::PersisteParceiroSPC(TParceiro& pParceiro) {
    int linhas = 0;
    {
        auto q = CriaQuery(TransacaoBanco);
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_SPC WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        sql.SetParam("FILCLI", pParceiro.FilCli);
        sql.SetParam("CODCLI", pParceiro.CodCli);
        q->Open();
        // COUNT returns one row even when nothing matches, so the field can be read without
        // testing for an empty result.
        linhas = q->FieldByName("QTD").AsInteger();
    }
    const bool fisica = PessoaFisica(pParceiro);
    if (!fisica && linhas == 0)
        return;
    auto q = CriaQuery(TransacaoBanco);
    TSqlAdd sql(q.get(), false);
    // The early return has removed the case of another kind without a row, so the other branch can
    // rely on a row being there to update.
    if (fisica && linhas == 0) {
        sql.Add("INSERT INTO KV_SPC (FILCLI, CODCLI, E_MAIL, DDDCEL, NUMCEL)");
        sql.Add(" VALUES (:FILCLI, :CODCLI, :E_MAIL, :DDDCEL, :NUMCEL)");
    } else {
        sql.Add("UPDATE KV_SPC SET E_MAIL = :E_MAIL, DDDCEL = :DDDCEL, NUMCEL = :NUMCEL");
        sql.Add(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    }
    // Both statements use the same five parameter names, so one set of assignments serves either
    // of them.
    sql.SetParam("FILCLI", pParceiro.FilCli);
    sql.SetParam("CODCLI", pParceiro.CodCli);
    // Another kind keeps no contact data here.
    sql.SetParam("E_MAIL", fisica ? pParceiro.eMail : std::string());
    sql.SetParam("DDDCEL", fisica ? pParceiro.CelularDDD : std::string());
    sql.SetParam("NUMCEL", fisica ? pParceiro.Celular : std::string());
    q->ExecSQL();
}

// The number counts over all of the customer's addresses, whatever their branch. With 1 and 4
// stored the next is 5, gaps are not filled, and COALESCE makes the first one 1. Addresses
// inserted earlier in the same transaction are counted too, so several new ones get successive
// numbers.
void TParceiroSaveDAO::InsereEndereco(TParceiro& pParceiro, TEndereco& pEndereco) {
    {
        auto q = CriaQuery(TransacaoBanco);
        TSqlAdd sql(q.get(), false);
        sql.Add(
            "SELECT COALESCE(MAX(NUMEND), 0) + 1 AS NUMEND FROM KV_END WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        sql.SetParam("FILCLI", pParceiro.FilCli);
        sql.SetParam("CODCLI", pParceiro.CodCli);
        q->Open();
        // Replaces whatever number the address came with, and must happen before SetParamEndereco,
        // which reads it for NUMEND.
        pEndereco.NumEnd = q->FieldByName("NUMEND").AsInteger();
    }
    // DUMMY is left out: a new row carries no origin mark.
    auto q = CriaQuery(TransacaoBanco);
    {
        TSqlAdd sql(q.get(), true);
        sql.Add("INSERT INTO KV_END (" + ListaColunas<TLinhaEndereco>(ColunasEndereco) + ")");
        sql.Add(" VALUES (" + ListaColunas<TLinhaEndereco>(ColunasEndereco, ":") + ")");
        sql.MoveToQuery();
        SetParamEndereco(sql, pParceiro, pEndereco);
    }
    q->ExecSQL();
}

void TParceiroSaveDAO::AtualizaEndereco(TParceiro& pParceiro, TEndereco& pEndereco) {
    auto q = CriaQuery(TransacaoBanco);
    {
        TSqlAdd sql(q.get(), true);
        // Customer, address branch and number only pick the row and are never reassigned, so an
        // update cannot move an address to another customer.
        sql.Add("UPDATE KV_END SET " + ListaAtribuicoes<TLinhaEndereco>(SemChave(ColunasEndereco, ChaveEndereco)) +
                ",");
        sql.Add("       DUMMY = CONSTANTE('VEM_DE_TGWCLI')");
        sql.Add(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND FILEND = :FILEND AND NUMEND = :NUMEND");
        sql.MoveToQuery();
        SetParamEndereco(sql, pParceiro, pEndereco);
    }
    q->ExecSQL();
}

// Fills every column of the table, key included, so it serves the insert and the update alike.
void TParceiroSaveDAO::SetParamEndereco(TSqlAdd& pQuery, const TParceiro& pParceiro, const TEndereco& pEndereco) {
    PreencheColunas<TLinhaEndereco>(pQuery, ColunasEndereco, TLinhaEndereco{pParceiro, pEndereco});
}

// Adds the writer's transaction to the partner, since LABORATORIO is taken from it and not from
// the partner.
void TParceiroSaveDAO::SetParamParceiro(TSqlAdd& pQuery, const TParceiro& pParceiro) {
    PreencheColunas<TLinhaParceiro>(pQuery, ColunasParceiro, TLinhaParceiro{pParceiro, Transacao});
}
