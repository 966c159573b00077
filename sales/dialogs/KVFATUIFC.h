#pragma once

#include "sales/dialogs/KVDATUIFC.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

// "Atualizando Simulação de Compra": works the change queue of the supplier taxes off in one transaction
// on the main connection. In automatic mode it runs when activated and closes itself when done.
class TfrmAtualizaIFC : public QDialog {
public:
    explicit TfrmAtualizaIFC(QWidget* pParent = nullptr);
    ~TfrmAtualizaIFC() override;

    bool Automatico = false;

    int QuantidadePendente();
    void ExecutaAtualizacao();
    // 'A' start, 'I' running, 'P' writing, 'S' done, 'E' error.
    void MostraEstado(char pEstado);
    void AjustaTamanho(char pEstado);

    TdmAtualizaIFC& dm() { return *FDm; }
    bool PermiteTentarNovamente() const { return FPermiteRetentar; }
    QLabel* Imagem() const { return img_Estado; }
    QPlainTextEdit* Mensagem() const { return mm_Mensagem; }
    QPlainTextEdit* Log() const { return mm_Log; }
    QProgressBar* Progresso() const { return ProgressBar; }
    QWidget* PainelProgresso() const { return pn_ProgressBar; }
    int ImagemAtual() const { return FImagem; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* pObj, QEvent* e) override;

private:
    void FormActivate();
    bool FormKeyDown(int pKey);
    void Repinta();

    std::unique_ptr<TdmAtualizaIFC> FDm;
    QLabel* img_Estado;
    QPlainTextEdit* mm_Mensagem;
    QPlainTextEdit* mm_Log;
    QWidget* pn_ProgressBar;
    QProgressBar* ProgressBar;
    bool FPermiteRetentar = false;
    bool FAtivado = false;
    int FImagem = 0;
};
