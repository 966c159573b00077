#pragma once

#include "platform/data/TDbDataSet.h"

#include <QDialog>

#include <string>

class QLabel;
class QTextEdit;
class QToolButton;
class TDbConnection;
class TDbGrid;

// The states of the financial update, in the order of the table that gives each one's look.
enum class TEstadoAtualizacao { Inicio, Atualizando, SemTesouraria, SemChequeTroco, Auditoria, Atualizado, Erro };

// "Atualização Financeira": runs the database routines of the financial process and shows the audit diagnostics.
class TfrmAtualizaFinanc : public QDialog {
public:
    explicit TfrmAtualizaFinanc(QWidget* pParent = nullptr, TDbConnection* pConexao = nullptr);

    // True when no cheque-change account is in use or every active branch has one. A database error is shown
    // and counts as true; pErro, when given, receives it.
    static bool VerificaContasChequeTroco(TDbConnection* pConexao = nullptr, std::string* pErro = nullptr);

    // Steps 1 to 6 of the update (F12).
    void bt_AtualizarClick();
    void bt_SairClick();
    void MostraEstado(TEstadoAtualizacao pEstado);
    TEstadoAtualizacao Estado() const { return estado_; }
    // MSGERR of the current diagnostic in the rich-text viewer.
    void gd_DiagDblClick();

    TDbDataSet qr_Dia;
    std::vector<TDataSet*> DataSets() { return {&qr_Dia}; }

    QLabel* im_Status;
    QTextEdit* mm_Mensagem;
    QToolButton *bt_Atualizar, *bt_Sair;
    TDbGrid* gd_Diag;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void done(int pResultado) override;

private:
    TDbConnection& Conexao();
    void Repinta();
    // Shows the step's error (kind 0) and keeps it for the end of the run.
    void Falha(const std::string& pMensagem);
    void CriaTEF();
    // -1 on a database error of the check.
    int ContaFiliaisSemTesouraria();
    int ContaPendentes();
    void AtualizaFinanceiro();

    TDbConnection* conexao_;
    TEstadoAtualizacao estado_ = TEstadoAtualizacao::Inicio;
    std::string ultimoErro_;
};

TfrmAtualizaFinanc& frmAtualizaFinanc();
void RegistraJanelaAtualizaFinanc();
