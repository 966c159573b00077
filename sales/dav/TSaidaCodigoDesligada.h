#pragma once

// The code cell's exit detached for the life of the object; a nested run keeps it detached.
class TSaidaCodigoDesligada {
public:
    explicit TSaidaCodigoDesligada(bool& pDesligada) : desligada_(pDesligada), antes_(pDesligada) { desligada_ = true; }
    ~TSaidaCodigoDesligada() { desligada_ = antes_; }
    TSaidaCodigoDesligada(const TSaidaCodigoDesligada&) = delete;
    TSaidaCodigoDesligada& operator=(const TSaidaCodigoDesligada&) = delete;

private:
    bool& desligada_;
    bool antes_;
};
