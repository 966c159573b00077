#pragma once

#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"

#include <QDialog>

#include <cstdint>
#include <exception>
#include <string>

class EDbError;
class QObject;
class QPushButton;
class QTextEdit;

// A violated constraint decoded from its name.
struct TmsgDBErro {
    // 0 primary key, 1 foreign key, 2 check, 3 not null, 4 alternate key, 5 unique
    uint8_t Tipo = 0;
    std::string NomeTabela;     // physical name of the constraint's table, or its code
    std::string NomeSegundo;    // kind 1: physical name of the referenced table; 2 to 5: the column code
    std::string UsuarioTabela;  // the table's name for users
    std::string UsuarioSegundo; // kind 1: the referenced table's name for users; 2 to 5: the column's
};

// The constraint name a server text names ("PK_USU"); false when it names none.
bool ExtraiNomeRestricao(const std::string& pTexto, std::string& pNome);
// "NN_" + the folded table code + "_" + column, for a not-null violation without a constraint name
// ("kv_usu", "codusu" give NN_USU_CODUSU); false for a table outside the schema's prefixes.
bool NomeRestricaoNaoNulo(const std::string& pTabela, const std::string& pColuna, std::string& pNome);
// The native code of a server error: the number of a leading "ORA-NNNNN:" of its primary message, else 0.
int CodigoNativoErro(const EDbError& pErro);

// Where every error that escapes an event, and every dataset error, ends: logged, and database errors
// turned into a sentence for the salesperson naming the tables and columns by their users' names.
class TfrmMsgDBError : public QDialog {
public:
    // The dictionary look-ups run on pConexao, or on the main window's DBGeral when null.
    explicit TfrmMsgDBError(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);
    ~TfrmMsgDBError() override;

    QTextEdit* Quadro;
    QPushButton* btDetalhe;
    QPushButton* btOk;

    // The program's handler of unhandled errors (installed at creation).
    void TrataErroBanco(QObject* Sender, const std::exception& E);
    TDataAction AbortaErroDataSet(TDataSet& DataSet, const std::exception& E);
    TUpdateAction AbortaErroAtualizacao(TDataSet& DataSet, const std::exception& E, TUpdateKind UpdateKind);

    void ExibeErroMotor(const EDbError& E);
    static bool MensagemAplicacao(const EDbError& E, std::string& pTexto);
    // Translates the constraint of the error on show; false when none is recognised.
    bool MontaMensagemRestricao(std::string& pTexto);
    bool DecodificaRestricao(const std::string& pNome, TmsgDBErro& pRegistro);

    void FormActivate();
    void btDetalheClick();

    const std::string& TextoTraduzido() const { return traduzido_; }
    const std::string& TextoOriginal() const { return original_; }

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    TDbConnection& Conexao();
    bool LocalizaTabela(const std::string& pCodigo, std::string& pFisico, std::string& pUsuario);
    void LocalizaColuna(const std::string& pTabela, const std::string& pCodigo, std::string& pColuna,
                        std::string& pUsuario);
    void Mostra(const std::string& pTexto);

    TDbConnection* conexao_;
    TDbQuery DicionarioTbl;
    TDbQuery DicionarioCol;
    const EDbError* erro_ = nullptr; // the error on show
    std::string traduzido_, original_;
    bool mostrandoTraducao_ = false;
    bool instalado_ = false;
};
