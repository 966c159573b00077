/*
 * Hands out the next number for database rows and for NF-e invoices. Plain codes come from a
 * sequence, a database function or a MAX query over FDB, while Proximo_KV_COD keeps counters in
 * the KV_COD table and runs on the connection its caller passes. GetNumNot picks between the
 * middleware service and the NUMNOT.DBF file for an invoice number; GetNumNotKV_COD is a separate
 * entry built on Proximo_KV_COD. These three invoice routes all end in NovaGuardaNFe, which wraps
 * the number in a TGuarda owned by the caller. Failures to get a number are reported as
 * TKorvelException with a Portuguese message.
 */
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUIdentificadorSQL.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUClientKorvelMiddlewareService.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUAPIResult.h"

#include <cmath>
#include <filesystem>

namespace {

// Passes, not collisions: creating the counter row, finding a candidate taken and losing the
// update to another session each use up one of the five.
constexpr int kTentativasKV_COD = 5;
constexpr int kTentativasMiddleware = 5;

// Truncates toward zero, so 42.9 gives "42" and -1 gives "-1". Codes travel as double, and going
// through int64_t keeps a decimal point or exponent out of the text that is compared with the key
// column.
std::string SemDecimais(double pValor) {
    return IntToStr(static_cast<int64_t>(std::trunc(pValor)));
}

// A statement of its own on pConn, written and bound by pMonta and opened (or run).
template <class F> std::unique_ptr<TDbQuery> Consulta(TDbConnection* pConn, F&& pMonta) {
    // pMonta runs to its end before the query is returned, so the lambdas passed here may capture
    // locals by reference. Opening or executing is left to the caller, who can still set
    // auto-prepare first.
    auto q = std::make_unique<TDbQuery>(pConn);
    TSqlAdd sql(q.get(), false);
    pMonta(sql);
    return q;
}

// The target table and key columns of one Proximo_KV_COD call. KV_LID is numbered in its third key, KV_TPR and
// the external requests of KV_IOR in a numeric second key; the others in a text column.
struct TNumeracaoKV_COD {
    // Table and key names are concatenated into the SQL text, which is why Proximo_KV_COD passes
    // them through IdentificadorSQL first; the Valor fields are only ever bound as parameters.
    std::string Tabela, Chave1, Chave2, Chave3, Valor1, Valor2, Valor3;
    bool UsaChave3 = false;
    // With LID set the number lives in Chave3, so a KV_LID caller must name a third key even
    // though UsaChave3 is not consulted in the LID branches.
    bool LID = false;
    bool TPR = false;

    // Key 1, and key 3 when used (KV_LID: key 2 in its place).
    void Condicoes(TSqlAdd& sql) const {
        sql.Add(" WHERE " + Chave1 + " = :CHAVE1");
        sql.SetParam("CHAVE1", Valor1);
        if (LID) {
            sql.Add("   AND " + Chave2 + " = :CHAVE2");
            sql.SetParam("CHAVE2", Valor2);
        } else if (UsaChave3) {
            sql.Add("   AND " + Chave3 + " = :CHAVE3");
            sql.SetParam("CHAVE3", Valor3);
        }
    }

    // Highest code in use under the same keys, or 0 when there are no rows. KV_LID takes absolute
    // values, so -7 counts as 7. In the text case MAX compares characters before the cast, so it
    // finds the highest number only if codes are padded to one width: "    10" sorts after "
    // 9", but "10" sorts before "9".
    double MaiorCodigo(TDbConnection* pConn) const {
        auto q = Consulta(pConn, [&](TSqlAdd& sql) {
            if (LID)
                sql.Add("SELECT COALESCE(MAX(ABS(" + Chave3 + ")), 0) AS MAIOR FROM " + Tabela);
            else if (TPR)
                sql.Add("SELECT COALESCE(MAX(" + Chave2 + "), 0) AS MAIOR FROM " + Tabela);
            else
                sql.Add("SELECT CAST(COALESCE(MAX(" + Chave2 + "), '0') AS NUMERIC) AS MAIOR FROM " + Tabela);
            Condicoes(sql);
        });
        q->Open();
        return q->FieldByName("MAIOR").AsFloat();
    }

    // Tells whether a row already uses the candidate. The number is bound for KV_LID and the TPR
    // case, and pTexto for text keys, where the padding has to match the stored form or an
    // existing row would not be found.
    bool Ocupado(TDbConnection* pConn, double pCandidato, const std::string& pTexto) const {
        auto q = Consulta(pConn, [&](TSqlAdd& sql) {
            sql.Add("SELECT 1 FROM " + Tabela + " WHERE " + Chave1 + " = :CHAVE1");
            sql.SetParam("CHAVE1", Valor1);
            if (LID) {
                sql.Add("   AND " + Chave2 + " = :CHAVE2 AND " + Chave3 + " = :CANDIDATO");
                sql.SetParam("CHAVE2", Valor2);
                sql.SetParam("CANDIDATO", static_cast<long long>(pCandidato));
            } else {
                sql.Add("   AND " + Chave2 + " = :CANDIDATO");
                if (TPR)
                    sql.SetParam("CANDIDATO", static_cast<long long>(pCandidato));
                else
                    sql.SetParam("CANDIDATO", pTexto);
                if (UsaChave3) {
                    sql.Add("   AND " + Chave3 + " = :CHAVE3");
                    sql.SetParam("CHAVE3", Valor3);
                }
            }
        });
        q->SetAutoPrepare(true);
        q->Open();
        return !q->IsEmpty();
    }
};

} // namespace

// The sequence name is part of the statement text, so it goes through IdentificadorSQL. Both
// dialects select from dual; PostgreSQL has no such table built in, so the schema must provide
// one. Each call advances the sequence, even if the caller then drops the value.
std::string TLojaneUtilDAO::NextVal(const std::string& pNomeSeq) {
    const std::string& seq = IdentificadorSQL(pNomeSeq);
    const int tipo = GetMiddleware().Config()->BancodeDados->FTipo;
    std::string texto;
    if (tipo == 0)
        texto = "SELECT CAST(" + seq + ".NEXTVAL AS VARCHAR(10)) AS PROXIMO FROM dual";
    else if (tipo == 1)
        texto = "SELECT CAST(nextval('" + seq + "') AS VARCHAR(10)) AS PROXIMO FROM dual";
    else
        throw TKorvelException("Tipo de banco de dados " + IntToStr(tipo) +
                               " sem sequências: configure Oracle (0) ou PostgreSQL (1).");
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) { sql.Add(texto); });
    return q->FieldByName("PROXIMO").AsString();
}

// The numbering rule lives in the database function ProximoCodigo; here the table and branch are
// only bound and the result is returned as text.
std::string TLojaneUtilDAO::ProximoCodigo(const std::string& pTabela, const std::string& pCodfil) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT ProximoCodigo(:TABELA, :CODFIL) AS NEXTVAL FROM DUAL");
        sql.SetParam("TABELA", pTabela);
        sql.SetParam("CODFIL", pCodfil);
    });
    return q->FieldByName("NEXTVAL").AsString();
}

// Draws the next code by reading the KV_COD counter, testing the following number against the
// target table, and storing it only if the counter is still as read. All statements run on pConn,
// so the counter moves within whatever transaction the caller has open there.
double TLojaneUtilDAO::Proximo_KV_COD(const std::string& pBaseApelido, const std::string& pBaseNome,
                                      const std::string& pChave1Nome, const std::string& pChave2Nome,
                                      const std::string& pChave3Nome, const std::string& pChave1Valor,
                                      const std::string& pChave2Valor, const std::string& pChave3Valor, int pChave2Tam,
                                      bool pExibeMensagem, const std::string& pNomeFisicoTabela,
                                      const std::string& pCharPreenche, TDbConnection* pConn) {
    TNumeracaoKV_COD n;
    // Without a physical name the table is derived from the alias: "VEN" gives "KV_VEN".
    n.Tabela = IdentificadorSQL(pNomeFisicoTabela.empty() ? "KV_" + pBaseApelido : pNomeFisicoTabela);
    n.Chave1 = IdentificadorSQL(pChave1Nome);
    n.Chave2 = IdentificadorSQL(pChave2Nome);
    n.UsaChave3 = !pChave3Nome.empty();
    if (n.UsaChave3)
        n.Chave3 = IdentificadorSQL(pChave3Nome);
    n.Valor1 = pChave1Valor;
    n.Valor2 = pChave2Valor;
    n.Valor3 = pChave3Valor;
    n.LID = SameText(n.Tabela, "KV_LID");
    // KV_IOR counts as numeric only when its second key is NUMCRE; with another second key it is
    // numbered as text.
    n.TPR = SameText(n.Tabela, "KV_TPR") || (SameText(n.Tabela, "KV_IOR") && SameText(n.Chave2, "NUMCRE"));
    // The third key separates counters only when it is not itself the number. For KV_LID the
    // counter row is found by branch and alias alone, though the searches in the target table also
    // filter by key 2.
    const bool serieNoContador = n.UsaChave3 && !n.LID;

    const auto condicaoContador = [&](TSqlAdd& sql) {
        sql.Add(" WHERE FILCOD = :FIL AND CODTAB = :TAB");
        sql.SetParam("FIL", pChave1Valor);
        // Counters are filed under the alias, not the physical table, so two aliases of one table
        // count separately and rely on Ocupado to notice each other's codes.
        sql.SetParam("TAB", pBaseApelido);
        if (serieNoContador) {
            sql.Add("   AND CODSER = :SER");
            sql.SetParam("SER", pChave3Valor);
        }
    };

    // Drawn for every item written: the counter's statements are prepared once per session.
    double candidato = -1;
    bool gravado = false;
    // The stored counter is the base on the first pass and after another session moved it on.
    bool relido = true;
    for (int tentativa = 1; tentativa <= kTentativasKV_COD && !gravado; ++tentativa) {
        auto contador = Consulta(pConn, [&](TSqlAdd& sql) {
            sql.Add("SELECT * FROM KV_COD");
            condicaoContador(sql);
        });
        contador->SetAutoPrepare(true);
        contador->Open();
        // No counter yet: it is created from the highest code in use, and the next pass does the
        // drawing. With a maximum of 41 the row is stored as 42; relido = false makes that pass
        // start from 41 and try 42, where starting from the stored value would skip to 43.
        if (contador->IsEmpty()) {
            candidato = n.MaiorCodigo(pConn);
            auto insere = Consulta(pConn, [&](TSqlAdd& sql) {
                sql.Add(serieNoContador ? "INSERT INTO KV_COD (CODTAB, FILCOD, ULTCOD, CODSER)"
                                        : "INSERT INTO KV_COD (CODTAB, FILCOD, ULTCOD)");
                sql.Add(serieNoContador ? "VALUES (:TAB, :FIL, :ULT, :SER)" : "VALUES (:TAB, :FIL, :ULT)");
                sql.SetParam("TAB", pBaseApelido);
                sql.SetParam("FIL", pChave1Valor);
                sql.SetParam("ULT", candidato + 1);
                sql.SetParam("SER", pChave3Valor);
            });
            insere->ExecSQL();
            relido = false;
            continue;
        }
        const double lido = contador->FieldByName("ULTCOD").AsFloat();
        // A counter at 10 gives 11 on the first pass. After a collision the base is the maximum
        // found in the table instead, so a maximum of 57 gives 58 although the counter still reads
        // 10.
        candidato = (relido ? lido : candidato) + 1;
        relido = false;
        std::string texto = SemDecimais(candidato);
        // Only the first character of pCharPreenche is used, and the cast keeps one above 127 from
        // turning negative. An empty string leaves the code unpadded.
        if (!n.LID && !pCharPreenche.empty())
            texto = PreencheEsquerda(texto, static_cast<unsigned char>(pCharPreenche[0]), pChave2Tam);
        if (n.Ocupado(pConn, candidato, texto)) {
            // The counter lags behind the table, so the next candidate jumps past the highest code
            // instead of stepping through taken ones one by one.
            candidato = n.MaiorCodigo(pConn);
            continue;
        }
        // Only over the value read: a session that moved the counter meanwhile (and held its row until it
        // committed) makes this pass read it again, so that two sessions never take one code.
        auto atualiza = Consulta(pConn, [&](TSqlAdd& sql) {
            sql.Add("UPDATE KV_COD SET ULTCOD = :ULT");
            condicaoContador(sql);
            // Compares with the value read in this pass, not with candidato - 1: after a jump from
            // 10 to 58 the row still holds 10, and any other comparison would match nothing.
            sql.Add("   AND ULTCOD = :LIDO");
            sql.SetParam("ULT", candidato);
            sql.SetParam("LIDO", lido);
        });
        atualiza->SetAutoPrepare(true);
        atualiza->ExecSQL();
        if (atualiza->RowsAffected() == 0) {
            // Another session moved the counter, so the local candidate is stale and the next pass
            // must start again from the stored value.
            relido = true;
            continue;
        }
        gravado = true;
    }
    // A code whose every candidate was taken would only meet a duplicate key in the caller's insert.
    if (!gravado || (candidato < 1 && pExibeMensagem))
        throw TKorvelException("Não foi possível encontrar o próximo código para " + pBaseNome + "\n" + "Erro nº " +
                               SemDecimais(candidato));
    return candidato;
}

// Casting before MAX makes the comparison numeric, so padding inside SEQUEN does not affect the
// result. An empty table gives 1, returned right-aligned in ten characters.
std::string TLojaneUtilDAO::GetProximaSequenKV_HTB() {
    auto q = AbreConsultaLojane(FDB, [](TSqlAdd& sql) {
        sql.Add("SELECT COALESCE(MAX(CAST(TRIM(SEQUEN) AS NUMERIC)), 0) + 1 AS PROXIMO FROM KV_HTB");
    });
    return PreencheEsquerda(SemDecimais(q->FieldByName("PROXIMO").AsFloat()), U' ', 10);
}

// CODTAB is used as a number here, without cast or padding, and an empty table gives 1. The table
// name cannot be bound, hence IdentificadorSQL.
int TLojaneUtilDAO::GetProximoCodTab(const std::string& pTabela) {
    const std::string texto = "SELECT COALESCE(MAX(CODTAB), 0) + 1 AS PROXIMO FROM " + IdentificadorSQL(pTabela);
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) { sql.Add(texto); });
    return q->FieldByName("PROXIMO").AsInteger();
}

// Numbers starting with ### are left out because, being text, they could win the MAX without being
// a number. The series is padded to two characters for the comparison, so "1" is looked up as "1
// ". A result that does not parse gives 0.
int TLojaneUtilDAO::GetUltimaNota(const std::string& pCodfil, const std::string& pCodser) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT MAX(NUMNOT) AS NUMNOT FROM KV_VEN");
        sql.Add(" WHERE CODFIL = :CODFIL AND CODSER = :CODSER AND NUMNOT NOT LIKE '###%'");
        sql.SetParam("CODFIL", pCodfil);
        sql.SetParam("CODSER", PreencheDireita(pCodser, U' ', 2));
    });
    return StrToIntDef(Trim(q->FieldByName("NUMNOT").AsString()), 0);
}

// Builds the record in memory only, marked as not processed and not exported. The CNPJ is stored
// as given, so it stays empty when the caller passes none; the messaging setup is looked up by
// branch.
std::unique_ptr<TGuarda> TLojaneUtilDAO::NovaGuardaNFe(const std::string& pCnpj, const std::string& pCodfil,
                                                       const std::string& pCodser, const std::string& pNumecf,
                                                       int pNumnot) {
    auto guarda = std::make_unique<TGuarda>();
    guarda->CNPJ = pCnpj;
    guarda->SetCodfil(pCodfil);
    guarda->SetNumecf(pNumecf);
    guarda->SetCodser(pCodser);
    guarda->Numnot = pNumnot;
    guarda->Situacao = TEnumSituacaoGuarda::sgNaoProcessado;
    guarda->ModeloFiscal = TEnumModeloDocumento::mdNFe;
    guarda->Exportado = false;
    guarda->Mensageria = GetMensageriaDfe(pCodfil);
    return guarda;
}

// The NUMNOT_GUA feature decides which source owns the numbering. There is no fallback from one to
// the other: a failure in the chosen source reaches the caller.
std::unique_ptr<TGuarda> TLojaneUtilDAO::GetNumNot(const std::string& pCnpj, const std::string& pCodfil,
                                                   const std::string& pCodser, const std::string& pNumecf) {
    if (GetExisteFuncionalidade("NUMNOT_GUA"))
        return GetNumNotMiddleware(pCnpj, pCodfil, pCodser, pNumecf);
    return GetNumNotDBF(pCnpj, pCodfil, pCodser, pNumecf);
}

std::unique_ptr<TGuarda> TLojaneUtilDAO::GetNumNotMiddleware(const std::string& pCnpj, const std::string& pCodfil,
                                                             const std::string& pCodser, const std::string& pNumecf) {
    const TDadosConexaoMiddleware dados = GetDadosConexaoMiddleware(pCodfil);
    TClientKorvelMiddlewareService cliente(dados);
    int64_t numero = 0;
    // Stops at the first positive number. An answer of 0 makes the loop send the last invoice
    // number found in KV_VEN to the service and ask again; a negative answer is retried without
    // touching the service's counter.
    for (int i = 1; i <= kTentativasMiddleware && numero <= 0; ++i) {
        const auto resposta = cliente.GetProximaNota(pCodfil, pCodser, 1);
        numero = resposta->Conteudo().Int;
        if (numero == 0)
            cliente.SetProximaNota(pCodfil, pCodser, GetUltimaNota(pCodfil, pCodser));
    }
    // A negative answer is no note number either.
    if (numero <= 0)
        throw TKorvelException("Não foi possível buscar a numeração da nota. Verifique se a comunicação com o "
                               "Middleware da Filial (" +
                               dados.IP + ":" + IntToStr(dados.Porta) + ") está funcionando corretamente.");
    return NovaGuardaNFe(pCnpj, pCodfil, pCodser, pNumecf, static_cast<int>(numero));
}

namespace {

// NUMNOT.DBF in the folder, whatever the case of its name on disk.
std::string ArquivoNumNot(const std::string& pPasta) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error code overload, a folder that cannot be opened yields an empty loop instead of
    // an exception. The upper-case path is then returned, and the failure surfaces when the table
    // is opened. On a case-sensitive file system the loop is what finds a name such as numnot.dbf.
    for (const auto& entrada : fs::directory_iterator(pPasta, ec))
        if (SameText(entrada.path().filename().string(), "NUMNOT.DBF"))
            return entrada.path().string();
    return (fs::path(pPasta) / "NUMNOT.DBF").string();
}

} // namespace

// PROXCF holds the last number handed out: it is read, raised by one, written back, and the raised
// value is returned. A stored "    41" becomes "    42" and the invoice gets 42.
std::unique_ptr<TGuarda> TLojaneUtilDAO::GetNumNotDBF(const std::string& pCnpj, const std::string& pCodfil,
                                                      const std::string& pCodser, const std::string& pNumecf) {
    try {
        TCfgMiddleware* cfg = GetMiddleware().Config();
        // The company settings are found by CNPJ, so a missing one is first resolved from the
        // branch code. The guard built at the end still receives pCnpj as it was passed.
        TCfgEmpresa* empresa = cfg->getCfgEmpresa(pCnpj.empty() ? CNPJ(pCodfil) : pCnpj);
        if (empresa == nullptr)
            throw TKorvelException("Configuração de Middleware não encontrada para a Filial " + pCodfil);
        const std::string pasta = Trim(empresa->PathNumNot);
        const std::string nomeConfiguracao = "\"Path arquivo NUMNOT.DBF\"";
        if (pasta.empty())
            throw TKorvelException("Configuração " + nomeConfiguracao + " não definido na Filial " + empresa->CNPJ +
                                   " - " + empresa->Nome);
        if (!DirectoryExists(pasta))
            throw TKorvelException(nomeConfiguracao + " definido na Filial " + empresa->CNPJ + " - " + empresa->Nome +
                                   " não encontrado \"" + pasta + "\".");

        std::unique_ptr<DbfTable> tabela;
        // Only EDbfTable raised while opening gets this message with the folder; later errors go
        // to the outer handlers.
        try {
            tabela = std::make_unique<DbfTable>(ArquivoNumNot(pasta));
        } catch (const EDbfTable& e) {
            throw TKorvelException("Não foi possível gerar numeração para NF-e da Filial. \r\nErro ao tentar abrir "
                                   "arquivo DBF do diretório " +
                                   pasta + ": " + e.Message());
        }
        const int filial = tabela->FieldByName("FILIAL");
        const int codser = tabela->FieldByName("CODSER");
        const int proxcf = tabela->FieldByName("PROXCF");
        std::string numero = PreencheEsquerda("1", U' ', 6);
        int linha = -1;
        // Takes the first record that matches. The branch must be equal character for character,
        // while the series is compared without surrounding spaces, so "1" matches a stored "1 ".
        for (int i = 0; i < tabela->RecordCount() && linha < 0; ++i)
            if (tabela->ReadString(i, filial) == pCodfil && Trim(tabela->ReadString(i, codser)) == Trim(pCodser))
                linha = i;
        if (linha >= 0) {
            // A blank or non-numeric PROXCF counts as 0, so numbering for that record begins at 1.
            const int atual = StrToIntDef(Trim(tabela->ReadString(linha, proxcf)), 0);
            numero = PreencheEsquerda(IntToStr(atual + 1), U' ', 6);
            tabela->WriteString(linha, proxcf, numero);
        } else {
            // The first invoice of a branch and series adds its own record, already holding number
            // 1, so the next call finds it and returns 2.
            linha = tabela->Append();
            tabela->WriteString(linha, codser, pCodser);
            tabela->WriteString(linha, proxcf, numero);
            tabela->WriteString(linha, filial, pCodfil);
        }
        // The table is closed before the guard is built, so the file is not kept open during the
        // lookup made there.
        tabela->Close();
        return NovaGuardaNFe(pCnpj, pCodfil, pCodser, pNumecf, StrToIntDef(Trim(numero), 0));
    } catch (const TKorvelException&) {
        // Rethrown unchanged so the specific messages above survive; other standard exceptions are
        // converted below, leaving callers one type to handle.
        throw;
    } catch (const std::exception& e) {
        throw TKorvelException(e.what());
    }
}

std::unique_ptr<TGuarda> TLojaneUtilDAO::GetNumNotKV_COD(const std::string& /*pCnpj*/, const std::string& pCodfil,
                                                         const std::string& pCodser, const std::string& pNumecf,
                                                         TDbConnection* pConn) {
    try {
        // The second key is the number being sought, so its value is passed empty; CODSER as third
        // key gives each series its own counter. Width 6 and a space mean 42 is checked as "
        // 42". With the message flag false, a result below 1 does not throw here.
        const double proximo = Proximo_KV_COD("VEN", "Vendas", "CODFIL", "NUMNOT", "CODSER", pCodfil, "", pCodser, 6,
                                              false, "KV_VEN", " ", pConn);
        const int numero = StrToIntDef(Trim(PreencheEsquerda(SemDecimais(proximo), U' ', 6)), 0);
        // The guard is created with an empty CNPJ, since this route ignores that argument.
        return NovaGuardaNFe("", pCodfil, pCodser, pNumecf, numero);
    } catch (const TKorvelException&) {
        throw;
    } catch (const std::exception& e) {
        throw TKorvelException(e.what());
    }
}
