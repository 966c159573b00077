// What the customer save shows on the screen: the name's captions while it splits the name, the screen back to
// browsing after the commit, the registration sheet and the questionnaire.
#include "sales/customers/KVFPARCEIRO.h"

#include "sales/customers/KVFRespQuest.h"

#include <QLabel>
#include <QTabWidget>

void TfrmParceiro::MostraNomeUnido(bool pUnido) {
    if (pUnido) {
        lbNome->setText("Nome completo (Nome/Sobrenome):");
        return;
    }
    lbNome->setText("Nome:");
    lbSobrenome->setText("Sobrenome:");
}

// Step 21, after the partner is read again.
void TfrmParceiro::TerminaGravacao() {
    const bool credito = Fichario->currentIndex() == pgCreditScore;
    DefineModoEdicao(false);
    if (credito)
        CarregaCreditScore();
    else
        Fichario->setCurrentIndex(pgIdentificacao);
}

// Step 24.
void TfrmParceiro::ImprimeFichaGravada() {
    if (FImprimeAposGravar)
        ImprimeFichaCadastral();
}

// Step 26.
void TfrmParceiro::RespondeQuestionario(const std::string& pFilial, const std::string& pCodigo) {
    ::RespondeQuestionario(pFilial, pCodigo, "F", "F", "F", "T", "F", "F");
}
