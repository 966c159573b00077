#pragma once

#include "platform/rtl/Exception.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

KORVEL_EXCEPTION_CLASS(ELayoutErr, Exception);
KORVEL_EXCEPTION_CLASS(ELayoutIncomplete, ELayoutErr);
KORVEL_EXCEPTION_CLASS(ELayoutBadRelCtl, ELayoutErr);

// A child as the layout sees it: its name and bounds in the panel's client area.
struct TLayoutControle {
    std::string Nome;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// Edge codes and kinds of a side rule.
enum TLayoutBorda { lbEsquerda = 0, lbTopo = 1, lbDireita = 2, lbBase = 3, lbCentro = 4, lbLargura = 5, lbAltura = 6 };
enum TLayoutTipo { ltManter = 0, ltPercentual = 1, ltAntes = 2, ltDepois = 3, ltEm = 4, ltAbsoluto = 5 };

// One side rule: Borda = Tipo(edge RefBorda of Ref, Valor). Ref null is the panel.
struct TLayoutRegra {
    TLayoutControle* Ref = nullptr;
    int Borda = lbEsquerda;
    bool UnidadeFonte = false;
    int RefBorda = lbEsquerda;
    int Tipo = ltManter;
    int Valor = 0;
    bool operator==(const TLayoutRegra&) const = default;
};

struct TConstraint;

struct TLayoutVariavel {
    int Valor = 0;
    TConstraint* Equacao = nullptr;
    bool Conhecida = false;
};

// target = constant + sum of coefficient x term.
struct TConstraint {
    TLayoutVariavel* Alvo = nullptr;
    TLayoutVariavel* Termo[3] = {nullptr, nullptr, nullptr};
    double Coef[3] = {1, 1, 1};
    double Constante = 0;
    TLayoutVariavel* Par = nullptr;
    bool Inicio = false;
    int Minimo = 0, Maximo = 0;
};

// The rules of one child: first horizontal, first vertical, second horizontal, second vertical; size bounds
// min width, max width, min height, max height (0 none).
struct TChildMetrics {
    std::string Nome;
    TLayoutControle* Controle = nullptr;
    TLayoutRegra Regras[4];
    int Limites[4] = {0, 0, 0, 0};
    bool Preparado = false;
    TLayoutVariavel Esquerda, Topo, Direita, Base;
    int IndiceRef[4] = {-1, -1, -1, -1}; // stored indexes until names are bound
};

// Places its children by relative rules; the bounds it computes go back into the children.
class TLayoutPanel {
public:
    using TItemStream = std::variant<int, std::string>;

    TLayoutPanel();
    ~TLayoutPanel();

    int ClientWidth = 0, ClientHeight = 0;
    int AlturaFonte = -11;
    std::function<void()> BeforeLayout, AfterLayout;

    // The children in child sequence (not owned).
    void AdicionaFilho(TLayoutControle* pFilho);
    // Removes a child and drops its metrics, re-pointing the rules that refer to it.
    void RemoveFilho(TLayoutControle* pFilho);
    const std::vector<TLayoutControle*>& Filhos() const { return filhos_; }

    const std::vector<std::unique_ptr<TChildMetrics>>& Metrics() const { return metricas_; }
    TChildMetrics* MetricasDe(const TLayoutControle* pFilho) const;
    // Replaces or creates the rules of one child; referred children without rules get keep-edge rules.
    void DefineRegras(TLayoutControle* pFilho, const TLayoutRegra (&pRegras)[4],
                      const int (&pLimites)[4] = {0, 0, 0, 0});

    bool LayoutEnabled() const { return bloqueio_ == 0; }
    void Bloqueia() { ++bloqueio_; }
    void Desbloqueia() {
        if (bloqueio_ > 0)
            --bloqueio_;
    }

    // One layout pass; prepares and solves only after a change.
    void Layout();

    std::vector<TItemStream> GravaChildMetrics();
    void LeChildMetrics(const std::vector<TItemStream>& pLista);

    // Number of prepare-and-solve rounds so far (a pass with nothing changed adds none).
    int Resolucoes() const { return resolucoes_; }

private:
    void DescartaEquacoes();
    void AssociaNomes();
    bool MudouFora() const;
    void Prepara(TChildMetrics& pM);
    void CriaEquacao(TChildMetrics& pM, int pTipo);
    void Resolve();
    int ValorRegra(const TLayoutRegra& pR) const;
    TLayoutVariavel& Var(TChildMetrics* pM, int pBorda);
    std::unique_ptr<TChildMetrics> MetricasPadrao(TLayoutControle* pFilho, bool pBordas) const;

    std::vector<TLayoutControle*> filhos_;
    std::vector<std::unique_ptr<TChildMetrics>> metricas_;
    std::vector<std::unique_ptr<TConstraint>> pendentes_, resolvidas_;
    TLayoutVariavel painel_[4];
    int bloqueio_ = 0;
    bool mudou_ = true;
    bool nomesPendentes_ = false;
    int resolucoes_ = 0;
};
