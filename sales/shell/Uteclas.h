#pragma once

#include <QDialog>

#include <string>

class QGroupBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;

// The shortcut-keys help: the keys of every screen, and a page for the screen the user is in.
class TFormTeclas : public QDialog {
public:
    explicit TFormTeclas(QWidget* pParent = nullptr);

    QStackedWidget* nbteclas;
    QTabWidget* pcOrca;
    QGroupBox *gbTodas, *gbMenu;
    QToolButton *btAnterior, *btProximo, *btFechar;

    // The page for the active form and the main window's active child, as found now.
    void FormShow();
    // With a screen other than the main window and the login active, or an active child: the notebook shows,
    // on the page of the screen when it has one.
    void AjustaPagina(QWidget* pAtiva, QWidget* pFilhoAtivo);
    // Name of the notebook's current page ("Pedidos").
    std::string PaginaAtual() const;
    void SelecionaPagina(const std::string& pPagina);
    // The previous or next visible tab of pcOrca, going round.
    void btAnteriorClick();
    void btProximoClick();

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    void MudaAba(int pPasso);
};
