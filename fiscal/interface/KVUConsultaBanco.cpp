/*
 * Runs SQL from a caller's file in three ways and answers with a text, for success and failure
 * alike. ConsultarNoBanco splits a script into commands and sends each to a query, execute or
 * rollback handler; ExecutarNoBanco runs the whole file as one statement and commits it;
 * ConsultarNoBancoAssinc hands the work to a thread object with the caller's credentials. The
 * first two open the library connection and return without closing it, so the disconnect belongs
 * to their caller. SalvaConsultaXML turns the open query of a script into the answer file.
 */
#include "fiscal/interface/KVUConsultaBanco.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUPassoExportacao.h"
#include "fiscal/middleware/KVULeituraArquivo.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "shared/async/KVUExecutorComandos.h"
#include "shared/async/KVUThreadConsultaBanco.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/log/KVUKorvelLog.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

const char* const Quebra = "\r\n";
const std::string Consultar = "ERRO: [Consultar no Banco] ";
const std::string Executar = "ERRO: [Executar no Banco] ";
const std::string Assinc = "ERRO: [Consultar no Banco Assinc] ";

// Logs the failure and hands the same text back, so a caller can log and answer in one return
// statement.
std::string Registra(const std::string& texto) {
    RegistraLog(texto, nlErro);
    return texto;
}

void Conecta(const std::string& prefixo, const std::string& pServidor, const std::string& pBanco,
             const std::string& pTipo, const std::string& pUsuario, const std::string& pSenha,
             const std::string& pRegistra) {
    // Only the exact text "T" asks for the access row; "t", "S" or an empty text connect without
    // it.
    PassoExportacao(prefixo + "ao conectar-se com o banco de dados:", [&] {
        ConectaBanco(MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha), pRegistra == "T");
    });
}

// Conecta must have succeeded before this is called, because the query is bound to the library
// connection that exists at this moment.
std::unique_ptr<TDbQuery> NovaQuery(const std::string& prefixo) {
    return PassoExportacao(prefixo + "ao criar query dinâmica:", [] {
        TDbConnection* conn = ConexaoFiscora();
        if (conn == nullptr)
            throw std::logic_error("sem conexão com o banco de dados");
        return std::make_unique<TDbQuery>(conn);
    });
}

// Takes off one final semicolon and nothing else: "SELECT 1;" becomes "SELECT 1", "SELECT 1;;"
// keeps one, and a text ending in a blank after the semicolon is unchanged.
std::string SemPontoVirgulaFinal(std::string s) {
    if (!s.empty() && s.back() == ';')
        s.pop_back();
    return s;
}

} // namespace

std::string ConsultarNoBanco(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                             const std::string& pUsuario, const std::string& pSenha, const std::string& pArqSQL,
                             const std::string& pArqRetorno, const std::string& pRegistra) {
    try {
        // Tested first: a missing file costs no connection and no access row.
        if (!FileExists(pArqSQL))
            FalhaExportacao(Consultar + "Arquivo de consulta " + pArqSQL + " não existe.");
        Conecta(Consultar, pServidor, pBanco, pTipo, pUsuario, pSenha, pRegistra);
        auto q = NovaQuery(Consultar);
        q->SetParamCheck(true);
        TDbConnection& conn = *ConexaoFiscora();

        const std::string falhaArquivo = Consultar + "não foi possível abrir o arquivo " + pArqSQL + ":";
        std::vector<TComandoSQL> comandos;
        // The whole file is split before the first command runs, so an unknown or unterminated
        // command at the end stops the script with nothing executed. The two specific handlers
        // stand before std::exception, which would otherwise take their cases and lose the command
        // text.
        try {
            TStringList linhas;
            CarregaArquivoDoChamador(linhas, pArqSQL);
            comandos = SeparaComandos(linhas);
        } catch (const EComandoNaoReconhecido& e) {
            FalhaExportacao(Consultar +
                            "comando SQL não reconhecido (esperado SELECT, EXECUTE ou ROLLBACK):" + e.Comando());
        } catch (const EComandoSemFim& e) {
            FalhaExportacao(Consultar + "comando SQL sem ';' no fim do arquivo:" + e.Comando());
        } catch (const std::exception& e) {
            FalhaExportacao(falhaArquivo + Quebra + e.what());
        }

        // Holds the message of the last SELECT only. Each SELECT writes to the same pArqRetorno,
        // so after two of them the file and the message both belong to the second; a script
        // without SELECT answers an empty text.
        std::string resultado;
        bool acessoRegistrado = false;
        PassoExportacao(falhaArquivo, [&] {
            ExecutaComandosSQL(comandos, conn,
                               {[&](const std::string& sql) {
                                    PassoExportacao(Consultar + "ao executar Consulta:", [&] {
                                        // One query object serves the whole script, so it is
                                        // closed before its text is replaced and again after the
                                        // rows are saved.
                                        q->Close();
                                        q->SQL().SetText(SemPontoVirgulaFinal(sql));
                                        q->Open();
                                    });
                                    resultado = SalvaConsultaXML(*q, pArqRetorno);
                                    q->Close();
                                },
                                [&](const std::string& sql) {
                                    PassoExportacao(Consultar + "ao executar Função:", [&] {
                                        // The access row is written once per call, ahead of the
                                        // first EXECUTE, whatever pRegistra says. With three
                                        // EXECUTE commands only the first one writes it.
                                        if (!acessoRegistrado) {
                                            // Only the numeric kind is wanted here, so the record
                                            // is built with the other arguments empty and dropped
                                            // at once.
                                            RegistraAcessoDLL(
                                                ObtemUsuarioWindows(), ObtemNomeComputador(), ObtemVersaoFiscora(),
                                                MontaCfgBancoDados("", "", pTipo, "", "").FTipo, conn, "FISCORA.DLL");
                                            acessoRegistrado = true;
                                        }
                                        q->Close();
                                        q->SQL().SetText(PreparaComandoExecute(sql, pTipo));
                                        q->ExecSQL();
                                    });
                                },
                                [&] {
                                    PassoExportacao(Consultar + "ao efetuar RollBack:", [&] {
                                        // A ROLLBACK with no open transaction is accepted and does
                                        // nothing.
                                        if (conn.InTransaction())
                                            conn.Rollback();
                                    });
                                }});
        });
        return resultado;
    } catch (const EFalhaExportacao& e) {
        // the frame's disconnect rolls the open transaction back
        return e.what();
    }
}

namespace {

// A file left half written by a failed answer is not an answer.
void RemoveIncompleto(const std::string& pArquivo) noexcept {
    // The error_code overloads keep a failed removal from raising, so the original failure is the
    // one reported. The regular-file test keeps a directory or device of that name from being
    // removed.
    std::error_code ec;
    if (std::filesystem::is_regular_file(pArquivo, ec))
        std::filesystem::remove(pArquivo, ec);
}

} // namespace

// The old answer file is deleted before the rows are written, so a failed query cannot leave an
// earlier answer looking like the new one. The outer handler takes what the inner ones do not
// cover, such as a failure of the existence test, because an exception leaving a noexcept function
// would end the process.
std::string SalvaConsultaXML(TDbQuery& pQuery, const std::string& pArqRetorno) noexcept {
    try {
        if (FileExists(pArqRetorno)) {
            std::error_code ec;
            std::filesystem::remove(pArqRetorno, ec);
            if (ec)
                return Registra(Consultar + "ao deletar arquivo " + pArqRetorno + ":" + Quebra + ec.message());
        }
        int linhas = 0;
        try {
            TMemTable::TCelulaLimpa limpa;
            linhas = SalvaResultadoXML(pQuery, pArqRetorno, &limpa);
            // Linha counts from zero and is negative when no value was altered; a cleaned value in
            // row 0 is logged as "linha 1". The answer still counts as a success, and only the log
            // tells of the change.
            if (limpa.Linha >= 0)
                RegistraLog("Consultar no Banco " + pArqRetorno +
                                ": caracteres que o XML não admite foram retirados "
                                "do valor da coluna " +
                                limpa.Campo + ", linha " + std::to_string(limpa.Linha + 1) + ".",
                            nlAviso);
        } catch (const ELeituraResultado& e) {
            // A failure while reading rows is reported as a query error, any other as a file
            // error. Both remove the partial file before answering.
            RemoveIncompleto(pArqRetorno);
            return Registra(Consultar + "ao executar consulta:" + Quebra + e.what());
        } catch (const std::exception& e) {
            RemoveIncompleto(pArqRetorno);
            return Registra(Consultar + "ao criar arquivo " + pArqRetorno + ":" + Quebra + e.what());
        }
        return linhas == 0 ? "Nenhuma linha retornada." : std::to_string(linhas) + " linhas retornadas.";
    } catch (const std::exception& e) {
        return Registra(Consultar + "ao executar consulta:" + Quebra + e.what());
    }
}

std::string PreparaComandoExecute(const std::string& pComando, const std::string& pTipoServidor) {
    return TThreadConsultaBanco::ConverteExecute(pComando, pTipoServidor);
}

// Without a connection, or with a provider other than "Oracle", the select form is used. The text
// "F(1)" becomes "select F(1);" or, on Oracle, a block that assigns F(1) to v, whose result must
// fit in 254 bytes. The text has to be a bare expression, as the semicolon is added here.
std::string MontaChamadaFuncao(const std::string& pTexto) {
    const TDbConnection* conn = ConexaoFiscora();
    if (conn != nullptr && conn->ProviderName() == "Oracle")
        return "DECLARE v varchar2(254); BEGIN v:= " + pTexto + "; END;";
    return "select " + pTexto + ";";
}

std::string ExecutarNoBanco(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                            const std::string& pUsuario, const std::string& pSenha, const std::string& pTipoExecucao,
                            const std::string& pArqSQL, const std::string& pRegistra) {
    try {
        if (!FileExists(pArqSQL))
            FalhaExportacao(Executar + "Arquivo de execução " + pArqSQL + " não existe.");
        Conecta(Executar, pServidor, pBanco, pTipo, pUsuario, pSenha, pRegistra);
        const std::string texto = PassoExportacao(Executar + "não foi possível abrir o arquivo " + pArqSQL + ":", [&] {
            TStringList linhas;
            CarregaArquivoDoChamador(linhas, pArqSQL);
            // Each line is preceded by a line break, so a file with the lines A and B gives a text
            // that starts with a break; an empty file gives an empty text.
            std::string t;
            for (int i = 0; i < linhas.Count(); ++i)
                t += Quebra + linhas[i];
            return t;
        });
        auto q = NovaQuery(Executar);
        TDbConnection& conn = *ConexaoFiscora();
        return PassoExportacao(Executar + "ao executar função/procedimento:", [&] {
            // A transaction already open is joined instead of nested. The commit comes only after
            // the statement has run, so a failing one leaves the transaction open for the
            // disconnect to roll back.
            if (!conn.InTransaction())
                conn.StartTransaction();
            // The text goes as it is: a ":" in it is no parameter.
            q->SetParamCheck(false);
            std::string mensagem;
            // "E" wraps the text as a function call and reports plain success; any other value
            // runs the text unchanged and reports the affected rows, where a count below 1,
            // negatives included, reads as none.
            if (pTipoExecucao == "E") {
                q->SQL().SetText(MontaChamadaFuncao(texto));
                q->ExecSQL();
                mensagem = "Função/Procedimento executado com sucesso.";
            } else {
                q->SQL().SetText(texto);
                q->ExecSQL();
                const int n = q->RowsAffected();
                mensagem = n < 1 ? "Nenhuma linha afetada." : std::to_string(n) + " linhas afetadas.";
            }
            conn.Commit();
            return mensagem;
        });
    } catch (const EFalhaExportacao& e) {
        return e.what();
    }
}

std::string ConsultarNoBancoAssinc(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                   const std::string& pUsuario, const std::string& pSenha, const std::string& pArqSQL,
                                   const std::string& pPathRetorno, const std::string& pRegistra) {
    // The library connection is not used here; the credentials go to the thread object instead. An
    // empty answer means only that the file passed the checks and Create raised nothing, not that
    // the query succeeded.
    if (!FileExists(pArqSQL))
        return Registra(Assinc + "Arquivo de consulta " + pArqSQL + " não existe.");
    try {
        ConfereArquivoDoChamador(pArqSQL); // read again by the query's own thread
        TThreadConsultaBanco::Create(pArqSQL, pPathRetorno, pServidor, pBanco, pTipo, pUsuario, pSenha,
                                     ObtemVersaoFiscora(), pRegistra == "T");
    } catch (const std::exception& e) {
        return Registra(Assinc + "não foi possível consultar." + Quebra + e.what());
    }
    return "";
}
