/*
 * Hands out the next record code of a branch by pairing a counter row in KV_COD with a check that
 * the numbered table does not hold that code yet. The public functions pack their arguments into a
 * request and a form and run one TGeradorCodigo, which makes a limited number of tries. A try
 * returns a final code, or 0 after possibly leaving something for the next one: a new counter row,
 * a moved counter or a remembered highest code. The counter is moved by comparing its previous
 * value, so a parallel program costs a try instead of causing a duplicate.
 */
#include "sales/foundation/KVUNovoCodigo.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using vendalo::IdentificadorBanco;

namespace {

// A try that creates the counter row or meets a taken code ends without a result, so even an
// undisturbed request can need two.
constexpr int MaximoTentativas = 5;

// A number as the server wrote it (a numeric, or a text of digits with blanks around it).
double NumeroDoCampo(const TDbField& pCampo) {
    if (pCampo.IsNull())
        return 0;
    const std::string texto = Trim(pCampo.Text());
    double valor = 0;
    // from_chars takes no leading blanks and stops at the first character it cannot use, hence the
    // trim before and the end check after: " 42 " gives 42, while "42A" and an empty text throw.
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc() || fim != texto.data() + texto.size())
        throw EConvertError("'" + texto + "' não é um valor numérico válido");
    return valor;
}

// The fraction is dropped before padding: 42 with size 6 and fill '0' gives "000042". Ocupado
// searches for this text and Executa stores it, so both must use the same size and fill.
std::string TextoCodigo(double pCodigo, int pTamanho, char32_t pPreenche) {
    return PadLeft(IntToStr(static_cast<int64_t>(pCodigo)), pTamanho, pPreenche);
}

// One aggregate query, which yields a row even when the branch has no records; COALESCE turns that
// case into 0. Table and column names cannot be bound as parameters and go through
// IdentificadorBanco, while branch and series are bound.
double MaiorCodigo(TDbConnection& pConexao, const std::string& pTabela, int pTamanho, const std::string& pSerie,
                   const std::string& pFilial, const std::string& pCampoSerie, const std::string& pCampoCodigo,
                   const std::string& pCampoFilial, bool pUni) {
    const std::string tabela = UpperCase(Trim(pTabela));
    const std::string codigo = IdentificadorBanco(pCampoCodigo);
    std::string expressao;
    // For KV_OPE and KV_LID the sign is dropped and zeros go in front, because a text maximum
    // places '9' above '10', whereas '000009' sorts below '000010'. For KV_FIN in the Uni form the
    // first seven characters are the number, so '000004201000' gives 42. The last branch compares
    // the column as it is, so text codes there rely on being padded to one width.
    if (tabela == "KV_OPE" || tabela == "KV_LID")
        expressao = "COALESCE(MAX(LPAD(ABS(" + codigo + ")," + IntToStr(pTamanho) + ",'0')),'0')";
    else if (tabela == "KV_TPR")
        expressao = "COALESCE(MAX(" + codigo + "),0)";
    else if (pUni && tabela == "KV_FIN")
        expressao = "CAST(SUBSTR(COALESCE(MAX(" + codigo + "),'0000000'),1,7) AS NUMERIC)";
    else if (pUni && (tabela == "KV_ORC" || tabela == "KV_PRO" || tabela == "KV_SLI"))
        // a row another program wrote with letters in its code is no number of this counter
        expressao = "COALESCE(MAX(CASE WHEN LENGTH(TRIM(" + codigo + ")) > 0 AND COALESCE(LENGTH(LTRIM(TRIM(" + codigo +
                    "), '0123456789')), 0) = 0 THEN CAST(TRIM(" + codigo + ") AS NUMERIC) END), 0)";
    else
        expressao = "COALESCE(MAX(" + codigo + "),'0')";

    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT " + expressao + " AS MAIOR");
    q.SQL().Add("  FROM " + IdentificadorBanco(pTabela));
    q.SQL().Add(" WHERE " + IdentificadorBanco(pCampoFilial) + " = :FIL");
    if (!pCampoSerie.empty())
        q.SQL().Add("   AND " + IdentificadorBanco(pCampoSerie) + " = :SER");
    q.ParamByName("FIL").SetAsString(pFilial);
    if (!pCampoSerie.empty())
        q.ParamByName("SER").SetAsString(pSerie);
    q.Open();
    return NumeroDoCampo(q.FieldByName("MAIOR"));
}

// What differs between the two forms of the routine.
struct TFormaNovoCodigo {
    // Also turns on the SAN handling, and makes the generator remember the highest code instead of
    // writing it to the counter when a code is taken.
    bool Uni = false;
    char32_t Preenche = U' ';
    TDbConnection* Conexao = nullptr; // the counter's connection
};

// Arguments of one request. The public functions fill it by position, so the field order must
// match their initialiser lists. The strings are copies, while Destino remains the caller's
// dataset and must live until Executa returns.
struct TPedidoNovoCodigo {
    bool TransacaoPropria;
    // The CODTAB value in KV_COD, and the source of the table name when Tabela is empty.
    std::string Contador;
    std::string Descricao;
    std::string Tabela;
    bool MostraMensagem;
    int Tamanho;
    std::string Serie;
    std::string Filial;
    // Empty takes the series out of the statements and leaves the series field of Destino alone.
    std::string CampoSerie;
    std::string CampoCodigo;
    std::string CampoFilial;
    TDbDataSet& Destino;
};

// Serves a single request: the constructor settles connection and table, Executa drives the tries
// and delivers the result. base_, temBase_ and criado_ carry what one try learned into the next.
// The request is held by reference and must outlive the generator.
class TGeradorCodigo {
public:
    TGeradorCodigo(const TPedidoNovoCodigo& pPedido, const TFormaNovoCodigo& pForma)
        : p_(pPedido), forma_(pForma), conexao_(pForma.Conexao ? *pForma.Conexao : *pPedido.Destino.Connection()) {
        // A table named by the caller wins, yet san_ depends on the counter alone, so the SAN code
        // format applies even then. The counter is compared without regard to case but appended to
        // "KV_" as passed.
        if (!p_.Tabela.empty())
            tabela_ = p_.Tabela;
        else if (forma_.Uni && UpperCase(p_.Contador) == "SAN")
            tabela_ = "KV_FIN";
        else
            tabela_ = "KV_" + p_.Contador;
        san_ = forma_.Uni && UpperCase(p_.Contador) == "SAN";
    }

    double Executa() {
        double resultado = 0;
        // An own transaction cannot be started on top of one already open on Destino's connection,
        // so nothing is read or written.
        if (p_.TransacaoPropria && p_.Destino.Connection()->InTransaction())
            resultado = -1;
        else
            resultado = Tentativas();

        // Both 0 and -1 land here and show in the message title. In the caller's transaction an
        // active Destino drops its pending edit and is put on a new record.
        if (resultado < 1) {
            if (p_.MostraMensagem)
                ExibeMensagem("Não foi possível encontrar o próximo código para " + p_.Descricao,
                              "Erro nº " + FloatToStr(resultado), TTipoMensagem::Erro);
            if (!p_.TransacaoPropria && p_.Destino.Active()) {
                if (IsEditing(p_.Destino))
                    p_.Destino.Cancel();
                p_.Destino.Insert();
            }
        } else if (!p_.TransacaoPropria && !san_) {
            // Not reached for SAN: there the result is just the number, and the full code still
            // needs the branch and "000", so the row is left untouched.
            p_.Destino.FieldByName(p_.CampoCodigo).SetAsString(TextoCodigo(resultado, p_.Tamanho, forma_.Preenche));
            if (TField* signat = p_.Destino.FindField("SIGNAT"))
                signat->SetAsInteger(2);
            p_.Destino.FieldByName(p_.CampoFilial).SetAsString(p_.Filial);
            if (!p_.CampoSerie.empty())
                p_.Destino.FieldByName(p_.CampoSerie).SetAsString(p_.Serie);
        }
        return resultado;
    }

private:
    // Up to five tries; the code of the first final one, else 0 (a try that is not final never
    // hands out its value: it was not checked, or another program moved the counter meanwhile).
    double Tentativas() {
        for (int tentativa = 1; tentativa <= MaximoTentativas; ++tentativa) {
            if (p_.TransacaoPropria)
                conexao_.StartTransaction();
            try {
                const double codigo = Tentativa();
                // A try that gave 0 is committed too, because the counter row or value it wrote is
                // what the next try starts from.
                if (p_.TransacaoPropria)
                    conexao_.Commit();
                if (codigo >= 1)
                    return codigo;
            } catch (const EDbCommitInDoubt&) {
                throw; // the counter may or may not have moved: no code can be trusted
            } catch (const ETentativaPerdida&) {
                // The loop goes on after this. In the caller's transaction Desfaz does nothing,
                // and rolling back stays the caller's decision.
                Desfaz();
            } catch (...) {
                // Other errors, such as a counter text that is no number, are not retried.
                Desfaz();
                throw;
            }
        }
        return 0;
    }

    // A failed write of the counter row: the try is used up.
    struct ETentativaPerdida {};

    // Called from the catch handlers, so a database error of the rollback itself is swallowed and
    // the first error stays the one that counts.
    void Desfaz() noexcept {
        if (p_.TransacaoPropria && conexao_.InTransaction()) {
            try {
                conexao_.Rollback();
            } catch (const EDbError&) {
                // the transaction is gone with the failed try either way
            }
        }
    }

    // One try: the free code, or 0 when the try is not final.
    double Tentativa() {
        // Reads the counter, picks a candidate, checks it against the numbered table and then
        // moves the counter. With the counter at 41 and 42 free, the update from 41 to 42 hits the
        // row and 42 is returned.
        TDbQuery contador(&conexao_);
        contador.SQL().Add("SELECT FILCOD, CODTAB, CODSER, ULTCOD FROM KV_COD");
        contador.SQL().Add(" WHERE FILCOD = :FIL AND CODTAB = :TAB");
        if (!p_.CampoSerie.empty())
            contador.SQL().Add("   AND CODSER = :SER");
        // Inside a transaction the row stays ours until commit, so two programs never read the same value.
        if (conexao_.InTransaction())
            contador.SQL().Add("   FOR UPDATE");
        contador.ParamByName("FIL").SetAsString(p_.Filial);
        contador.ParamByName("TAB").SetAsString(p_.Contador);
        if (!p_.CampoSerie.empty())
            contador.ParamByName("SER").SetAsString(p_.Serie);
        contador.Open();

        // First use for this branch: the row starts from the highest code in the table and a later
        // try hands out the number. With highest 41 the Uni form stores 42, setting it aside,
        // while the other form stores 41 and lets the normal path step to 42.
        if (contador.IsEmpty()) {
            const double maior = Maior();
            Escreve([&](TDbQuery& q) {
                q.SQL().Add("INSERT INTO KV_COD (CODTAB, FILCOD, ULTCOD" +
                            std::string(p_.CampoSerie.empty() ? "" : ", CODSER") + ")");
                q.SQL().Add("VALUES (:TAB, :FIL, :ULT" + std::string(p_.CampoSerie.empty() ? "" : ", :SER") + ")");
                q.ParamByName("ULT").SetAsFloat(forma_.Uni ? maior + 1 : maior);
            });
            // Set after the write, since a failed insert leaves through ETentativaPerdida and must
            // not count as a created row.
            base_ = maior;
            temBase_ = true;
            criado_ = forma_.Uni;
            return 0;
        }

        const double ultimo = NumeroDoCampo(contador.FieldByName("ULTCOD"));
        if (criado_) {
            // The row made in the last try set aside highest + 1 for this program alone; another program
            // that moved the counter since then took the numbers after it, so this one is still ours.
            criado_ = false;
            // With base_ 41 this hands out 42, and the counter needs no write because the row was
            // created holding that value.
            if (!Ocupado(base_ + 1))
                return base_ + 1;
        }
        double candidato = ultimo + 1;
        if (forma_.Uni && temBase_)
            candidato = std::max(base_, ultimo) + 1; // never behind what another program took
        // The counter lags behind the table. With counter 10, code 11 taken and highest 41, the
        // Uni form keeps 41 in base_ and its next try moves the counter from 10 to 42. The other
        // form writes 41 now and its next try starts there; the result of that update is ignored,
        // because a counter moved by another program is simply read again.
        if (Ocupado(candidato)) {
            const double maior = Maior();
            if (forma_.Uni) {
                base_ = maior;
                temBase_ = true;
            } else {
                AtualizaContador(maior, ultimo);
            }
            return 0;
        }
        return AtualizaContador(candidato, ultimo) ? candidato : 0;
    }

    double Maior() {
        return MaiorCodigo(conexao_, tabela_, p_.Tamanho, p_.Serie, p_.Filial, p_.CampoSerie, p_.CampoCodigo,
                           p_.CampoFilial, forma_.Uni);
    }

    // Moves the counter from the value read to the new one; false when another program moved it first.
    bool AtualizaContador(double pNovo, double pAnterior) {
        // The old value in the WHERE makes this a compare and swap: if two programs read 41, the
        // first update to 42 matches the row and the second matches none. It is the guard that
        // remains when no transaction holds the row.
        int linhas = 0;
        Escreve(
            [&](TDbQuery& q) {
                q.SQL().Add("UPDATE KV_COD SET ULTCOD = :ULT");
                q.SQL().Add(" WHERE FILCOD = :FIL AND CODTAB = :TAB AND ULTCOD = :ANT");
                if (!p_.CampoSerie.empty())
                    q.SQL().Add("   AND CODSER = :SER");
                q.ParamByName("ULT").SetAsFloat(pNovo);
                q.ParamByName("ANT").SetAsFloat(pAnterior);
            },
            &linhas);
        return linhas > 0;
    }

    // Runs one write to KV_COD. pMonta adds the text and its own values; the shared FIL, TAB and
    // SER are set here when the statement names them. A database error becomes ETentativaPerdida,
    // which costs one try instead of ending the request.
    template <class F> void Escreve(F&& pMonta, int* pLinhas = nullptr) {
        TDbQuery q(&conexao_);
        pMonta(q);
        if (TDbParam* fil = q.FindParam("FIL"))
            fil->SetAsString(p_.Filial);
        if (TDbParam* tab = q.FindParam("TAB"))
            tab->SetAsString(p_.Contador);
        if (TDbParam* ser = q.FindParam("SER"))
            ser->SetAsString(p_.Serie);
        try {
            q.ExecSQL();
        } catch (const EDbCommitInDoubt&) {
            // Kept apart from the other database errors: with the outcome unknown, repeating the
            // write is no option.
            throw;
        } catch (const EDbError&) {
            throw ETentativaPerdida();
        }
        if (pLinhas)
            *pLinhas = q.RowsAffected();
    }

    // Looks for the candidate in the text form in which it is stored. With size 7, fill '0' and
    // branch "01", SAN candidate 42 becomes "000004201000".
    bool Ocupado(double pCandidato) {
        std::string codigo = TextoCodigo(pCandidato, p_.Tamanho, forma_.Preenche);
        if (san_)
            codigo += p_.Filial + "000";
        // Destino is the caller's lookup query here. It is closed first so that the new values
        // take effect at Open, parameters it lacks are skipped, and it stays open on the last
        // candidate checked.
        if (p_.TransacaoPropria) {
            TDbDataSet& destino = p_.Destino;
            destino.Close();
            if (TDbParam* fil = destino.Params().FindParam(p_.CampoFilial))
                fil->SetAsString(p_.Filial);
            if (TDbParam* cod = destino.Params().FindParam(p_.CampoCodigo))
                cod->SetAsString(codigo);
            if (!p_.CampoSerie.empty())
                if (TDbParam* ser = destino.Params().FindParam(p_.CampoSerie))
                    ser->SetAsString(p_.Serie);
            destino.Open();
            return !destino.IsEmpty();
        }
        // Here Destino holds the record being filled, so the check needs a query of its own.
        TDbQuery q(&conexao_);
        q.SQL().Add("SELECT " + IdentificadorBanco(p_.CampoCodigo) + " FROM " + IdentificadorBanco(tabela_));
        q.SQL().Add(" WHERE " + IdentificadorBanco(p_.CampoFilial) + " = :FIL");
        q.SQL().Add("   AND " + IdentificadorBanco(p_.CampoCodigo) + " = :COD");
        if (!p_.CampoSerie.empty())
            q.SQL().Add("   AND " + IdentificadorBanco(p_.CampoSerie) + " = :SER");
        q.ParamByName("FIL").SetAsString(p_.Filial);
        q.ParamByName("COD").SetAsString(codigo);
        if (!p_.CampoSerie.empty())
            q.ParamByName("SER").SetAsString(p_.Serie);
        q.Open();
        return !q.IsEmpty();
    }

    const TPedidoNovoCodigo& p_;
    TFormaNovoCodigo forma_;
    TDbConnection& conexao_;
    std::string tabela_;
    bool san_ = false;
    // Highest code found in the numbered table, valid once temBase_ is true; 0 alone cannot tell,
    // as an empty table also gives 0.
    double base_ = 0;
    bool temBase_ = false;
    // True from the try that inserted the counter row until the next one that finds it, which may
    // then claim base_ + 1.
    bool criado_ = false;
};

} // namespace

double MaiorCodigoTabela(TDbConnection& pConexao, const std::string& pTabela, int pTamanho, const std::string& pSerie,
                         const std::string& pFilial, const std::string& pCampoSerie, const std::string& pCampoCodigo,
                         const std::string& pCampoFilial) {
    return MaiorCodigo(pConexao, pTabela, pTamanho, pSerie, pFilial, pCampoSerie, pCampoCodigo, pCampoFilial, false);
}

// Differs from MaiorCodigoTabela for KV_FIN, where seven characters are read, and for KV_ORC,
// KV_PRO and KV_SLI, where codes with letters are skipped.
double MaiorCodigoTabelaUni(TDbConnection& pConexao, const std::string& pTabela, int pTamanho,
                            const std::string& pSerie, const std::string& pFilial, const std::string& pCampoSerie,
                            const std::string& pCampoCodigo, const std::string& pCampoFilial) {
    return MaiorCodigo(pConexao, pTabela, pTamanho, pSerie, pFilial, pCampoSerie, pCampoCodigo, pCampoFilial, true);
}

double GeraNovoCodigo(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                      const std::string& pTabela, bool pMostraMensagem, int pTamanho, const std::string& pSerie,
                      const std::string& pFilial, const std::string& pCampoSerie, const std::string& pCampoCodigo,
                      const std::string& pCampoFilial, TDbDataSet& pDestino) {
    // A named local, because the generator refers to it until Executa returns.
    const TPedidoNovoCodigo pedido{pTransacaoPropria, pContador,    pDescricao,   pTabela,
                                   pMostraMensagem,   pTamanho,     pSerie,       pFilial,
                                   pCampoSerie,       pCampoCodigo, pCampoFilial, pDestino};
    return TGeradorCodigo(pedido, TFormaNovoCodigo{false, U' ', nullptr}).Executa();
}

double NovoCodigo(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                  const std::string& pTabela, bool pMostraMensagem, int pTamanho, const std::string& pFilial,
                  const std::string& pCampoCodigo, const std::string& pCampoFilial, TDbDataSet& pDestino) {
    // The empty series column keeps CODSER out of the counter statements.
    return GeraNovoCodigo(pTransacaoPropria, pContador, pDescricao, pTabela, pMostraMensagem, pTamanho, "", pFilial, "",
                          pCampoCodigo, pCampoFilial, pDestino);
}

double GeraNovoCodigoUni(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                         char32_t pPreenche, TDbConnection* pConexao, const std::string& pTabela, bool pMostraMensagem,
                         int pTamanho, const std::string& pSerie, const std::string& pFilial,
                         const std::string& pCampoSerie, const std::string& pCampoCodigo,
                         const std::string& pCampoFilial, TDbDataSet& pDestino) {
    const TPedidoNovoCodigo pedido{pTransacaoPropria, pContador,    pDescricao,   pTabela,
                                   pMostraMensagem,   pTamanho,     pSerie,       pFilial,
                                   pCampoSerie,       pCampoCodigo, pCampoFilial, pDestino};
    return TGeradorCodigo(pedido, TFormaNovoCodigo{true, pPreenche, pConexao}).Executa();
}

double NovoCodigoUni(bool pTransacaoPropria, const std::string& pContador, const std::string& pDescricao,
                     char32_t pPreenche, TDbConnection* pConexao, const std::string& pTabela, bool pMostraMensagem,
                     int pTamanho, const std::string& pFilial, const std::string& pCampoCodigo,
                     const std::string& pCampoFilial, TDbDataSet& pDestino) {
    return GeraNovoCodigoUni(pTransacaoPropria, pContador, pDescricao, pPreenche, pConexao, pTabela, pMostraMensagem,
                             pTamanho, "", pFilial, "", pCampoCodigo, pCampoFilial, pDestino);
}
