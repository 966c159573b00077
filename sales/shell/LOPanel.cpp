/*
 * Places controls by rules: each has four, for left, top, right or width, and bottom or height,
 * relative to the panel, to another control or to its present place. Layout turns the rules into
 * known edge values and linear equations (Prepara, CriaEquacao), sorts these so that each comes
 * after the ones it depends on (Resolve), then computes them and writes the bounds back. The
 * sorted equations are kept, so a mere change of the panel's size only computes them again; mudou_
 * forces a new build. The rules can also be written to a flat list and read back, where controls
 * are named by position and bound later.
 */
#include "sales/shell/LOPanel.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kSemMetricas = "Relative control has no layout metrics !";

// Rule slots 0 and 2 belong to the horizontal axis, 1 and 3 to the vertical one.
bool Horizontal(int pTipo) {
    return pTipo == 0 || pTipo == 2;
}

// Adds a term, or adds to the coefficient of one already there; false when there is no room.
bool SomaTermo(TConstraint& pE, TLayoutVariavel* pV, double pCoef) {
    // The search for the same edge comes first, so an edge takes up one slot at most. CriaEquacao
    // can ignore the result: a reference brings two terms at most and the control's own opposite
    // edge a third.
    for (int i = 0; i < 3; ++i)
        if (pE.Termo[i] == pV) {
            pE.Coef[i] += pCoef;
            return true;
        }
    for (int i = 0; i < 3; ++i)
        if (!pE.Termo[i]) {
            pE.Termo[i] = pV;
            pE.Coef[i] = pCoef;
            return true;
        }
    return false;
}

} // namespace

TLayoutPanel::TLayoutPanel() {
    // The panel's edges are inputs and have no equation, so they count as known from the start;
    // DescartaEquacoes leaves them alone.
    for (auto& v : painel_)
        v.Conhecida = true;
}

TLayoutPanel::~TLayoutPanel() = default;

void TLayoutPanel::AdicionaFilho(TLayoutControle* pFilho) {
    // The pointer is only borrowed; the control must be taken out with RemoveFilho before it goes
    // away.
    filhos_.push_back(pFilho);
}

TChildMetrics* TLayoutPanel::MetricasDe(const TLayoutControle* pFilho) const {
    for (const auto& m : metricas_)
        if (m->Controle == pFilho)
            return m.get();
    return nullptr;
}

std::unique_ptr<TChildMetrics> TLayoutPanel::MetricasPadrao(TLayoutControle* pFilho, bool pBordas) const {
    auto m = std::make_unique<TChildMetrics>();
    m->Controle = pFilho;
    if (pFilho)
        m->Nome = pFilho->Nome;
    // Each default rule keeps what the control has now. With pBordas the last two keep the right
    // and bottom edges, which Prepara can read off directly; without it they keep width and
    // height, which need equations.
    const int bordas[4] = {lbEsquerda, lbTopo, pBordas ? lbDireita : lbLargura, pBordas ? lbBase : lbAltura};
    for (int i = 0; i < 4; ++i)
        m->Regras[i] = TLayoutRegra{nullptr, bordas[i], false, bordas[i], ltManter, 0};
    return m;
}

void TLayoutPanel::DescartaEquacoes() {
    // Frees the equations, so the bare Equacao pointers in the metrics must be cleared along with
    // them.
    pendentes_.clear();
    resolvidas_.clear();
    for (auto& m : metricas_) {
        m->Preparado = false;
        for (TLayoutVariavel* v : {&m->Esquerda, &m->Topo, &m->Direita, &m->Base}) {
            v->Equacao = nullptr;
            v->Conhecida = false;
        }
    }
}

void TLayoutPanel::DefineRegras(TLayoutControle* pFilho, const TLayoutRegra (&pRegras)[4], const int (&pLimites)[4]) {
    Bloqueia();
    mudou_ = true;
    DescartaEquacoes();
    TChildMetrics* m = MetricasDe(pFilho);
    if (!m) {
        metricas_.push_back(MetricasPadrao(pFilho, false));
        m = metricas_.back().get();
    }
    std::copy(std::begin(pRegras), std::end(pRegras), m->Regras);
    std::copy(std::begin(pLimites), std::end(pLimites), m->Limites);
    // A control that is referred to needs metrics of its own, or CriaEquacao throws. A null
    // reference stands for the panel and needs none.
    for (const TLayoutRegra& r : pRegras)
        if (r.Ref && r.Tipo >= ltPercentual && r.Tipo <= ltEm && !MetricasDe(r.Ref))
            metricas_.push_back(MetricasPadrao(r.Ref, true));
    Desbloqueia();
}

void TLayoutPanel::RemoveFilho(TLayoutControle* pFilho) {
    filhos_.erase(std::remove(filhos_.begin(), filhos_.end(), pFilho), filhos_.end());
    auto it = std::find_if(metricas_.begin(), metricas_.end(), [&](const auto& m) { return m->Controle == pFilho; });
    if (it == metricas_.end())
        return;
    // The equations hold pointers into the metrics that are about to be erased, so they go first.
    DescartaEquacoes();
    mudou_ = true;
    const TChildMetrics& r = **it;
    // Hands over the removed control's own reference, while type and value of the rule stay. If B
    // stood 5 after A's right edge and A referred to C, B now stands 5 after C's right edge. If A
    // had no reference, B also takes over A's reference edge, as it now refers to the panel.
    auto aponta = [](TLayoutRegra& pRegra, const TLayoutRegra& pDeR) {
        pRegra.Ref = pDeR.Ref;
        if (!pDeR.Ref)
            pRegra.RefBorda = pDeR.RefBorda;
    };
    for (auto& m : metricas_) {
        if (m.get() == &r)
            continue;
        for (int i = 0; i < 2; ++i)
            if (m->Regras[i].Ref == pFilho)
                aponta(m->Regras[i], r.Regras[i]);
        for (int i = 2; i < 4; ++i) {
            TLayoutRegra& regra = m->Regras[i];
            if (regra.Ref != pFilho)
                continue;
            // A size taken from the removed control falls back to keeping the present size. If
            // instead the removed control had a size rule in this slot, that rule names no edge to
            // follow, so its left or top rule is used.
            const int tamanho = i == 2 ? lbLargura : lbAltura;
            if (regra.Borda == tamanho)
                regra = TLayoutRegra{nullptr, tamanho, false, tamanho, ltManter, 0};
            else if (r.Regras[i].Borda == tamanho)
                aponta(regra, r.Regras[i - 2]);
            else
                aponta(regra, r.Regras[i]);
        }
    }
    // Must come last: r refers to the entry erased here.
    metricas_.erase(it);
}

int TLayoutPanel::ValorRegra(const TLayoutRegra& pR) const {
    if (!pR.UnidadeFonte)
        return pR.Valor;
    // Font units are eighths of the font height, rounded by the added 4: a value of 3 with a font
    // height of 13 gives (39 + 4) / 8 = 5.375, so 5.
    return static_cast<int>(std::trunc((static_cast<double>(pR.Valor) * AlturaFonte + 4) / 8));
}

TLayoutVariavel& TLayoutPanel::Var(TChildMetrics* pM, int pBorda) {
    if (!pM)
        return painel_[pBorda];
    // The edge constants double as indexes, here and in painel_, so this order must match them.
    TLayoutVariavel* v[4] = {&pM->Esquerda, &pM->Topo, &pM->Direita, &pM->Base};
    return *v[pBorda];
}

// Builds one equation of the form target edge = sum of coefficient times edge, plus a constant.
// First comes the quantity referred to, then the rule's type changes it, and last a centre or size
// is turned into an edge, since only edges are variables.
void TLayoutPanel::CriaEquacao(TChildMetrics& pM, int pTipo) {
    const TLayoutRegra& r = pM.Regras[pTipo];
    const bool horiz = Horizontal(pTipo);
    const TLayoutControle& c = *pM.Controle;
    auto e = std::make_unique<TConstraint>();
    int alvo;
    if (pTipo == 0)
        alvo = r.Borda == lbDireita ? lbDireita : lbEsquerda;
    else if (pTipo == 1)
        alvo = r.Borda == lbBase ? lbBase : lbTopo;
    else
        alvo = pTipo == 2 ? lbDireita : lbBase;

    if (r.Tipo >= ltPercentual && r.Tipo <= ltEm) {
        TChildMetrics* ref = nullptr;
        if (r.Ref) {
            ref = MetricasDe(r.Ref);
            if (!ref)
                throw ELayoutBadRelCtl(kSemMetricas);
        }
        const int inicio = horiz ? lbEsquerda : lbTopo, fim = horiz ? lbDireita : lbBase;
        // Edges are inclusive pixels, so a size is end - start + 1: left 10 and right 59 make a
        // width of 50. That is where the constant 1 comes from.
        switch (r.RefBorda) {
        case lbCentro:
            SomaTermo(*e, &Var(ref, inicio), 0.5);
            SomaTermo(*e, &Var(ref, fim), 0.5);
            break;
        case lbLargura:
            SomaTermo(*e, &Var(ref, lbDireita), 1);
            SomaTermo(*e, &Var(ref, lbEsquerda), -1);
            e->Constante = 1;
            break;
        case lbAltura:
            SomaTermo(*e, &Var(ref, lbBase), 1);
            SomaTermo(*e, &Var(ref, lbTopo), -1);
            e->Constante = 1;
            break;
        default:
            SomaTermo(*e, &Var(ref, r.RefBorda), 1);
        }
    }
    const double valor = ValorRegra(r);
    switch (r.Tipo) {
    case ltPercentual:
        // Half of the width from 10 to 59 becomes 0.5 * 59 - 0.5 * 10 + 0.5 = 25; the constant has
        // to be scaled too.
        e->Coef[0] *= valor / 100;
        e->Constante *= valor / 100;
        if (r.RefBorda == lbCentro || r.RefBorda == lbLargura || r.RefBorda == lbAltura)
            e->Coef[1] *= valor / 100;
        break;
    case ltAntes:
        // The extra 1 leaves exactly the given number of pixels free: 5 before an edge at 100
        // gives 94, with 95 to 99 empty. ltDepois mirrors this, so 5 after 59 gives 65.
        e->Constante += -(valor + 1);
        break;
    case ltDepois:
        e->Constante += valor + 1;
        break;
    case ltEm:
    case ltAbsoluto:
        e->Constante += valor;
        break;
    default: { // keep
        const int tam = horiz ? c.Width : c.Height, pos = horiz ? c.Left : c.Top;
        e->Constante = r.Borda == lbCentro ? tam * 0.5 + pos : tam;
    }
    }

    const int defineDoPrimeiro = pM.Regras[horiz ? 0 : 1].Borda;
    const int inicioEixo = horiz ? lbEsquerda : lbTopo, fimEixo = horiz ? lbDireita : lbBase;
    const int tamanhoEixo = horiz ? lbLargura : lbAltura;
    // An edge is twice the centre minus the opposite edge. In a panel from 0 to 199, a control
    // with its right edge at 124 gets left = 199 - 124 = 75. In the last two slots the target is
    // the edge that the first rule of the axis has not fixed.
    if (r.Borda == lbCentro) {
        int outra;
        if (pTipo < 2) {
            outra = alvo == inicioEixo ? fimEixo : inicioEixo;
        } else if (defineDoPrimeiro == fimEixo) {
            alvo = inicioEixo;
            outra = fimEixo;
        } else {
            alvo = fimEixo;
            outra = inicioEixo;
        }
        for (double& k : e->Coef)
            k *= 2;
        e->Constante *= 2;
        SomaTermo(*e, &Var(&pM, outra), -1);
    } else if (r.Borda == tamanhoEixo) {
        // The end edge is the given one here, so start = end - size + 1: a size of 50 ending at 59
        // starts at 10. The branch below does the reverse, 10 + 50 - 1 = 59.
        if (pTipo < 2 || defineDoPrimeiro == fimEixo) {
            for (double& k : e->Coef)
                k = -k;
            e->Constante = -e->Constante + 1;
            SomaTermo(*e, &Var(&pM, fimEixo), 1);
            alvo = inicioEixo;
        } else {
            e->Constante -= 1;
            SomaTermo(*e, &Var(&pM, inicioEixo), 1);
            alvo = fimEixo;
            // a centred start edge uses this end edge: put this equation into it
            TConstraint* eIni = Var(&pM, inicioEixo).Equacao;
            int ia = -1;
            for (int i = 0; eIni && i < 3; ++i)
                if (eIni->Termo[i] == &Var(&pM, fimEixo))
                    ia = i;
            // Start and end would wait for each other, so the end is replaced in the start's
            // equation. For a width of 50 centred between 0 and 199, start = 199 - end and end =
            // start + 49, so 2 * start = 150 and start = 75. The divisor 1 - a is that 2, a being
            // -1.
            if (ia >= 0) {
                const double a = eIni->Coef[ia];
                TConstraint novo = *eIni;
                novo.Termo[ia] = nullptr;
                novo.Coef[ia] = 1;
                novo.Constante += a * e->Constante;
                // With more than three terms the start equation stays as it was, and Resolve then
                // throws because of the circle.
                bool cabe = true;
                for (int i = 0; i < 3; ++i)
                    if (e->Termo[i] && e->Termo[i] != &Var(&pM, inicioEixo))
                        cabe = cabe && SomaTermo(novo, e->Termo[i], a * e->Coef[i]);
                if (cabe) {
                    novo.Constante /= 1 - a;
                    for (double& k : novo.Coef)
                        k /= 1 - a;
                    *eIni = novo;
                }
            }
        }
    }
    e->Alvo = &Var(&pM, alvo);
    e->Inicio = alvo == lbEsquerda || alvo == lbTopo;
    // The opposite edge, from which Layout works out the size to hold against the limits. Limits 0
    // and 1 are the least and greatest width, 2 and 3 the height.
    e->Par = &Var(&pM, alvo == inicioEixo ? fimEixo : inicioEixo);
    e->Minimo = pM.Limites[horiz ? 0 : 2];
    e->Maximo = pM.Limites[horiz ? 1 : 3];
    // The bare pointer stays valid while the equation moves between the lists, because only its
    // unique_ptr is moved.
    e->Alvo->Equacao = e.get();
    pendentes_.push_back(std::move(e));
}

void TLayoutPanel::Prepara(TChildMetrics& pM) {
    if (pM.Preparado || !pM.Controle)
        return;
    const TLayoutControle& c = *pM.Controle;
    // The order matters: the equation of a left or top edge must exist before the size rule of the
    // same axis looks for it.
    for (int tipo = 0; tipo < 4; ++tipo) {
        const TLayoutRegra& r = pM.Regras[tipo];
        const bool horiz = Horizontal(tipo);
        const int pos = horiz ? c.Left : c.Top, tam = horiz ? c.Width : c.Height;
        const int inicio = horiz ? lbEsquerda : lbTopo, fim = horiz ? lbDireita : lbBase;
        // A kept or absolute edge is a plain number and is stored at once; an edge without an
        // equation counts as known in Resolve.
        if (tipo < 2) {
            if (r.Tipo == ltManter && r.Borda == inicio)
                Var(&pM, inicio).Valor = pos;
            else if (r.Tipo == ltManter && r.Borda == fim)
                Var(&pM, fim).Valor = pos + tam - 1;
            else if (r.Tipo == ltAbsoluto && r.Borda != lbCentro)
                Var(&pM, r.Borda == inicio ? inicio : fim).Valor = ValorRegra(r);
            else
                CriaEquacao(pM, tipo);
        } else if (r.Borda == fim && r.Tipo == ltManter) {
            Var(&pM, fim).Valor = pos + tam - 1;
        } else if (r.Borda == fim && r.Tipo == ltAbsoluto) {
            Var(&pM, fim).Valor = ValorRegra(r);
        } else {
            CriaEquacao(pM, tipo);
        }
    }
    pM.Preparado = true;
}

void TLayoutPanel::Resolve() {
    for (auto& m : metricas_)
        for (TLayoutVariavel* v : {&m->Esquerda, &m->Topo, &m->Direita, &m->Base})
            v->Conhecida = v->Equacao == nullptr;
    // Moves equations over once all their terms are known, so the order in resolvidas_ is the
    // order of computing. A target counts as known at once and can free others later in the same
    // pass.
    while (!pendentes_.empty()) {
        bool moveu = false;
        for (auto it = pendentes_.begin(); it != pendentes_.end();) {
            TConstraint& e = **it;
            const bool pronta = std::all_of(std::begin(e.Termo), std::end(e.Termo),
                                            [](const TLayoutVariavel* v) { return !v || v->Conhecida; });
            if (!pronta) {
                ++it;
                continue;
            }
            e.Alvo->Conhecida = true;
            // If the opposite edge is still open, the size can't be checked yet, so the limits are
            // switched off here; they can apply in the equation that settles the other edge later.
            if (!e.Par->Conhecida)
                e.Minimo = e.Maximo = 0;
            resolvidas_.push_back(std::move(*it));
            it = pendentes_.erase(it);
            moveu = true;
        }
        // A whole pass without progress means that the remaining equations wait for each other.
        if (!moveu)
            throw ELayoutIncomplete("Too complicated layout metrics !");
    }
}

void TLayoutPanel::AssociaNomes() {
    nomesPendentes_ = false;
    // Entries beyond the shorter of the two lists stay unbound for now.
    const size_t n = std::min(metricas_.size(), filhos_.size());
    auto porNome = [&](const std::string& pNome) -> TLayoutControle* {
        for (TLayoutControle* f : filhos_)
            if (pNome.size() == f->Nome.size() &&
                std::equal(pNome.begin(), pNome.end(), f->Nome.begin(), [](char a, char b) {
                    // The cast matters: std::tolower is undefined for negative values, which
                    // accented letters can give as plain char.
                    return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
                }))
                return f;
        return nullptr;
    };
    for (size_t i = 0; i < n; ++i) {
        TChildMetrics& m = *metricas_[i];
        if (!m.Controle) {
            m.Controle = porNome(m.Nome);
            // No child of that name: the one at the same position is taken.
            if (!m.Controle)
                m.Controle = filhos_[i];
        }
    }
    // A second loop, because a reference goes to the control of another entry, which must be bound
    // by then. An index out of range, such as -1, becomes null, the panel.
    for (size_t i = 0; i < n; ++i) {
        TChildMetrics& m = *metricas_[i];
        for (int k = 0; k < 4; ++k) {
            const int idx = m.IndiceRef[k];
            if (idx < 0 || idx >= static_cast<int>(filhos_.size()))
                m.Regras[k].Ref = nullptr;
            else if (idx < static_cast<int>(metricas_.size()) && metricas_[idx]->Controle)
                m.Regras[k].Ref = metricas_[idx]->Controle;
            else
                m.Regras[k].Ref = filhos_[idx];
        }
    }
}

// Tells whether a control was moved or sized since the last run, by comparing it with the computed
// edges. Just the keep rules matter, as they took their numbers from the control; the others are
// computed anew anyway.
bool TLayoutPanel::MudouFora() const {
    auto meio = [](int a, int b) { return std::lround((a + b) / 2.0); };
    for (const auto& m : metricas_) {
        if (!m->Controle || !m->Preparado)
            continue;
        const TLayoutControle& c = *m->Controle;
        for (int tipo = 0; tipo < 4; ++tipo) {
            const TLayoutRegra& r = m->Regras[tipo];
            if (r.Tipo != ltManter)
                continue;
            const bool horiz = Horizontal(tipo);
            const int pos = horiz ? c.Left : c.Top, tam = horiz ? c.Width : c.Height;
            const int ini = horiz ? m->Esquerda.Valor : m->Topo.Valor, fim = horiz ? m->Direita.Valor : m->Base.Valor;
            switch (r.Borda) {
            case lbEsquerda:
            case lbTopo:
                if (pos != ini)
                    return true;
                break;
            case lbDireita:
            case lbBase:
                if (pos + tam - 1 != fim)
                    return true;
                break;
            case lbCentro:
                if (meio(pos, pos + tam - 1) != meio(ini, fim))
                    return true;
                break;
            default:
                if (tam != fim - ini + 1)
                    return true;
            }
        }
    }
    return false;
}

void TLayoutPanel::Layout() {
    if (bloqueio_ > 0 || metricas_.empty())
        return;
    if (nomesPendentes_)
        AssociaNomes();
    // Called before the panel's size is read, so changes made in it still count in this run.
    if (BeforeLayout)
        BeforeLayout();
    painel_[0].Valor = 0;
    painel_[1].Valor = 0;
    painel_[2].Valor = ClientWidth - 1;
    painel_[3].Valor = ClientHeight - 1;
    // Compared before the edges are computed again, while they still hold the last result.
    if (!mudou_ && MudouFora()) {
        mudou_ = true;
        DescartaEquacoes();
    }
    if (mudou_) {
        mudou_ = false;
        DescartaEquacoes();
        for (auto& m : metricas_)
            Prepara(*m);
        ++resolucoes_;
        try {
            Resolve();
        } catch (...) {
            // Keeps the request alive, so the next call tries again instead of computing half a
            // set of equations.
            mudou_ = true;
            DescartaEquacoes();
            throw;
        }
    }
    for (const auto& e : resolvidas_) {
        double x = e->Constante;
        for (int i = 0; i < 3; ++i)
            if (e->Termo[i])
                x += e->Coef[i] * e->Termo[i]->Valor;
        // 34.5 becomes 34 and 35.5 becomes 36.
        int v = static_cast<int>(std::nearbyint(x)); // default rounding: halves to even
        const int par = e->Par->Valor;
        auto tamanho = [&] { return e->Inicio ? par - v + 1 : v - par + 1; };
        // Zero means no limit. The computed edge gives way and the opposite one stays: a left edge
        // at 40 with the right at 59 makes 20, and a minimum of 30 moves the left to 30. The
        // maximum is checked after, so it wins if the two conflict.
        if (e->Minimo > 0 && tamanho() < e->Minimo)
            v = e->Inicio ? par - e->Minimo + 1 : par + e->Minimo - 1;
        if (e->Maximo > 0 && tamanho() > e->Maximo)
            v = e->Inicio ? par - e->Maximo + 1 : par + e->Maximo - 1;
        e->Alvo->Valor = v;
    }
    Bloqueia();
    // Written only after all edges are computed, so a failed solve leaves the controls as they
    // were.
    for (const auto& m : metricas_) {
        if (!m->Controle)
            continue;
        TLayoutControle& c = *m->Controle;
        c.Left = m->Esquerda.Valor;
        c.Top = m->Topo.Valor;
        c.Width = m->Direita.Valor - m->Esquerda.Valor + 1;
        c.Height = m->Base.Valor - m->Topo.Valor + 1;
    }
    Desbloqueia();
    if (AfterLayout)
        AfterLayout();
}

// Brings the metrics into the order of the children, since references are written as positions.
// Children without metrics get default ones, and metrics without a child are dropped.
std::vector<TLayoutPanel::TItemStream> TLayoutPanel::GravaChildMetrics() {
    std::vector<std::unique_ptr<TChildMetrics>> ordem;
    for (TLayoutControle* f : filhos_) {
        // Entries already moved out are null, hence the test of m.
        auto it =
            std::find_if(metricas_.begin(), metricas_.end(), [&](const auto& m) { return m && m->Controle == f; });
        if (it != metricas_.end())
            ordem.push_back(std::move(*it));
        else
            ordem.push_back(MetricasPadrao(f, false));
    }
    metricas_ = std::move(ordem);
    DescartaEquacoes();
    mudou_ = true;
    // A first number below -9 tells LeChildMetrics that names follow; the count comes second.
    std::vector<TItemStream> lista{-10, static_cast<int>(metricas_.size())};
    for (const auto& m : metricas_) {
        lista.emplace_back(m->Controle->Nome);
        for (const TLayoutRegra& r : m->Regras) {
            int idx = -1;
            if (r.Ref) {
                for (size_t i = 0; i < metricas_.size(); ++i)
                    if (metricas_[i]->Controle == r.Ref)
                        idx = static_cast<int>(i);
                if (idx < 0)
                    throw ELayoutBadRelCtl(kSemMetricas);
            }
            // LeChildMetrics reads these six in the same order, so the two must change together.
            for (int v : {idx, r.Borda, r.UnidadeFonte ? 1 : 0, r.RefBorda, r.Tipo, r.Valor})
                lista.emplace_back(v);
        }
        for (int l : m->Limites)
            lista.emplace_back(l);
    }
    return lista;
}

void TLayoutPanel::LeChildMetrics(const std::vector<TItemStream>& pLista) {
    size_t p = 0;
    // Reads the next number and steps on; a list that ends early or holds a name here throws.
    auto inteiro = [&]() {
        if (p >= pLista.size() || !std::holds_alternative<int>(pLista[p]))
            throw EStreamError("ChildMetrics: integer expected");
        return std::get<int>(pLista[p++]);
    };
    DescartaEquacoes();
    metricas_.clear();
    mudou_ = true;
    // Without the marker this first number is itself the count, and the entries have no names.
    int primeiro = inteiro();
    const bool comNomes = primeiro < -9;
    const int n = comNomes ? inteiro() : primeiro;
    for (int i = 0; i < n; ++i) {
        auto m = MetricasPadrao(nullptr, false);
        if (comNomes) {
            if (p >= pLista.size() || !std::holds_alternative<std::string>(pLista[p]))
                throw EStreamError("ChildMetrics: name expected");
            m->Nome = std::get<std::string>(pLista[p++]);
        }
        for (int k = 0; k < 4; ++k) {
            TLayoutRegra& r = m->Regras[k];
            // Kept as a bare index, because the controls are not bound yet; AssociaNomes turns it
            // into a pointer.
            m->IndiceRef[k] = inteiro();
            r.Borda = inteiro();
            r.UnidadeFonte = inteiro() != 0;
            r.RefBorda = inteiro();
            r.Tipo = inteiro();
            r.Valor = inteiro();
        }
        for (int& l : m->Limites)
            l = inteiro();
        metricas_.push_back(std::move(m));
    }
    nomesPendentes_ = true;
    if (!comNomes)
        AssociaNomes();
    // With fewer children than entries the layout waits for a later call of Layout, which binds
    // the names first.
    if (filhos_.size() >= metricas_.size())
        Layout();
}
