#pragma once

// An integer counter: the DAV screen numbers its items (NUMITE) and their display positions (ORDITE) with two.
class TSequence {
public:
    explicit TSequence(int pInicio = 0) : valor_(pInicio) {}
    int Proximo() { return ++valor_; }
    int Atual() const { return valor_; }
    void Define(int pValor) { valor_ = pValor; }
    void Zera() { valor_ = 0; }

private:
    int valor_;
};
