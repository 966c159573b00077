#pragma once

#include "platform/rtl/TDateTime.h"
#include "sales/customers/KVDRespQuest.h"

#include <QDialog>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

// "Questionário": one question at a time with its options built at run time, the answers of the run held in
// qrRespCli and in the controls of the question shown.
class TfrmRespQuest : public QDialog {
public:
    explicit TfrmRespQuest(TdmRespQuest* pDados = nullptr, QWidget* pParent = nullptr);

    TdmRespQuest& dm;
    QScrollArea* ScrollBoxPergunta;
    QWidget* Conteudo;
    QPlainTextEdit *reMsgPer, *reObsPer;
    QLabel *lbObsPer, *paNrPergunta;
    QSpinBox* seIrPara;
    QPushButton *btPrimeiro, *btAnterior, *btProximo, *btUltimo, *btLimpar, *btOk, *btSair;

    // Preparing: false when the window is not to be shown (unknown customer, nothing to ask).
    bool Prepara(const std::string& pFilCli, const std::string& pCodCli, const TContextosQuestionario& pContextos,
                 TDateTime pDatHor);
    void ExibePergunta(int pNumero, bool pGrava);
    void RecolheRespostas(bool pGrava);
    // False when a required comment is missing (that question is shown); a database error goes on.
    bool GravaRespostas();
    void OpcaoClicada(QAbstractButton* pOpcao);
    int Quantidade() const { return int(lista_.size()); }
    int Atual() const { return atual_; }
    bool Finalizado() const { return finalizado_; }
    // The entries "FILQUE(3) CODQUE(5) FILPER(3) CODPER(5)" in the order offered.
    const std::vector<std::string>& Lista() const { return lista_; }
    // Esc, "&Sair" and the window's close: the question about unsaved answers; false keeps the window.
    bool PodeFechar();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void MostraComentario(const std::string& pSufixo, bool pMostra);
    void CriaOpcoes(int pTopo);
    void CarregaRespostas();
    void AjustaBotoes();
    void Encerra();

    std::vector<std::string> lista_;
    int atual_ = 0;
    bool finalizado_ = true;
    std::string filCli_, codCli_;
    TContextosQuestionario contextos_;
    TDateTime datHor_;
    // The question shown, as located in qrDin_Perg.
    std::string filQue_, codQue_, filPer_, codPer_;
    int numIqv_ = 0;
};

TfrmRespQuest& frmRespQuest();
// Registers the window and its data module with the start-up's form registry.
void RegistraRespQuest();

// Asks the customer the questions of the contexts (each flag "T" or "F"); the answers of one run share the
// server's date and time when it started.
void RespondeQuestionario(const std::string& pFilCli, const std::string& pCodCli, const std::string& pREGMKT,
                          const std::string& pREGPRE, const std::string& pREGVEN, const std::string& pREGCLI,
                          const std::string& pREGSAC, const std::string& pREGWOR);
